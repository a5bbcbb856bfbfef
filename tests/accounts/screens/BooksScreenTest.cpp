/*
 * Drives the accounts screens offscreen over the test database: bank, expenses, fixed assets,
 * admin adjustment, cash book and cash flow. Each widget is found by object name, and the tests
 * check what the screens show, what they write and which report preview they open. Each test seeds
 * rows through the helpers below or the ledger functions, builds a screen on m_ctx, types and
 * clicks through the helpers, then reads grids, labels and row counts back. Messages a screen
 * raises go to the handler set in SetUp and collect in shown, so lastMessage is always the newest.
 * The screenshot tests at the end make pictures only on the SQLite run.
 */
#include "../AccountsFixture.h"

#include "accounts/BankLedger.h"
#include "accounts/screens/AccountsScreens.h"
#include "accounts/screens/AdminAdjScreen.h"
#include "accounts/screens/AssetScreen.h"
#include "accounts/screens/BankScreen.h"
#include "accounts/screens/CashBookScreen.h"
#include "accounts/screens/ExpenseScreen.h"
#include "common/ScreenTest.h"
#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenMessages.h"
#include "reports/screens/ReportPreview.h"

#include <QApplication>
#include <QComboBox>
#include "core/screens/DateBox.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace school;
using namespace school::accounts;
using school::test::kApr;

namespace {

// The books' screens over a fresh database: every right unless a test takes one away, the
// messages recorded instead of shown.
class BooksScreenTest : public test::AccountsTest {
protected:
    void SetUp() override
    {
        // When the base fixture skipped the test, nothing below is built; TearDown still runs and
        // resets null pointers.
        AccountsTest::SetUp();
        if (IsSkipped())
            return;
        m_app = std::make_unique<AppContext>();
        // The screens get their own connection from secondConnection, while the test's checks go
        // through db() and count.
        m_app->db = secondConnection();
        m_app->rights = UserRights::all();
        m_app->currentSession = QStringLiteral("2015-16");
        m_app->currentUser = QStringLiteral("tester");
        m_ctx = std::make_unique<ScreenContext>(ScreenContext{*m_app, nullptr});
        // Every message is recorded and answered true, so any question a screen asks is taken as
        // yes and no dialog waits for a user.
        ui::setMessageHandler([this](const ui::Message& m) {
            shown.push_back(m);
            return true;
        });
    }
    void TearDown() override
    {
        // The handler captures this, so it is cleared first; the context is reset before the
        // AppContext it was built from.
        ui::setMessageHandler({});
        m_ctx.reset();
        m_app.reset();
        AccountsTest::TearDown();
    }
    QString lastMessage() const { return shown.empty() ? QString() : shown.back().text; }
    // Clears the box, then types key by key so the screen's per-keystroke handlers run as they
    // would for a user; the live figures checked later (lblNet, txtTotal, lblRecords) depend on
    // that.
    void type(QWidget* w, const char* name, const QString& text)
    {
        auto* e = test::child<QLineEdit>(w, name);
        e->clear();
        QTest::keyClicks(e, text);
    }
    void click(QWidget* w, const char* name) { test::child<QPushButton>(w, name)->click(); }
    // Reads each row's display text in one column, so values come back formatted as the grid shows
    // them, e.g. "30,000.50".
    QStringList column(QWidget* w, const char* grid, int col)
    {
        auto* v = test::child<QTableView>(w, grid);
        QStringList out;
        for (int r = 0; r < v->model()->rowCount(); ++r)
            out << v->model()->index(r, col).data().toString();
        return out;
    }
    // Emits clicked before doubleClicked on the row's first cell, the order a real double click
    // gives, without needing mouse events offscreen.
    void doubleClickRow(QWidget* w, const char* grid, int row)
    {
        auto* v = test::child<QTableView>(w, grid);
        emit v->clicked(v->model()->index(row, 0));
        emit v->doubleClicked(v->model()->index(row, 0));
    }
    // Takes the last preview found among the widget's children; tests call it straight after a
    // print or report button.
    report::ReportPreview* lastPreview(QWidget* w)
    {
        const auto all = w->findChildren<report::ReportPreview*>();
        return all.isEmpty() ? nullptr : all.back();
    }
    // One picture per screen, on the SQLite run, into SCHOOL_SCREENSHOT_DIR (docs/screenshots).
    void grab(QWidget* w, const QString& name)
    {
        if (GetParam() != Dialect::SQLite)
            return;
        test::grabScreen(w, name + QStringLiteral(".png"));
    }
    // Two pupils in April: pupil 7 with receipts 11 and 12 of 1,500 and 500, and pupil 8 with
    // receipt 13 of 1,800, so 3,800 is received in all. currentFeeMonth is set last, so screens
    // opened afterwards show Apr-2015.
    void pupilWithReceipts()
    {
        addClassAndSection();
        db().exec("insert into FeeMonthCrt (SNO, Mont, Clos) values (1, 'Apr-2015', 0)");
        addPupil(7, "Sara Khan");
        addMonthRow(7, kApr, 1, 3000, 2000, QDate(2015, 4, 8));
        addReceipt(7, 1, kApr, QDate(2015, 4, 5), 11, 1500);
        addReceipt(7, 2, kApr, QDate(2015, 4, 8), 12, 500);
        addPupil(8, "Bilal Ahmed");
        addMonthRow(8, kApr, 1, 1800, 1800, QDate(2015, 4, 6));
        addReceipt(8, 1, kApr, QDate(2015, 4, 6), 13, 1800);
        m_app->currentFeeMonth = kApr;
    }
    // Seeds the bank with 150,000 and 42,500 deposited on 1 and 10 April and 60,000 withdrawn on
    // 12 April. It adds expenses of 4,200, 650, 1,200 and 300 (6,350) under three heads and one
    // salary of 25,000. The cash book and cash flow totals below are traced from these sums.
    void aMonthOfBooks()
    {
        addBank(1, "City Bank");
        const UserRights all = UserRights::all();
        const QDate d(2015, 4, 10);
        saveBankEntry(db(), all, {0, 1, d.addDays(-9), EntryKind::Deposit, "opening deposit", "150000", "u"});
        saveBankEntry(db(), all, {0, 1, d, EntryKind::Deposit, "fees of the week", "42500", "u"});
        saveBankEntry(db(), all, {0, 1, d.addDays(2), EntryKind::Withdrawal, "salaries", "60000", "u"});
        addHead(1, "Electricity");
        addHead(2, "Stationery");
        addHead(3, "Repairs");
        addExpense(1, d, 1, 4200);
        addExpense(2, d, 2, 650);
        addExpense(3, d.addDays(1), 3, 1200);
        addExpense(4, d.addDays(5), 2, 300);
        addEmployee(1, "Asma");
        addSalary(1, "Asma", "Apr-2015", d.addDays(2), 25000, 25000);
    }

    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<ScreenContext> m_ctx;
    // Every message raised since SetUp or the last clear, newest last.
    std::vector<ui::Message> shown;
};

TEST_P(BooksScreenTest, EveryScreenOpensFromTheRegistryAndBankReportsOpenTheStatement)
{
    // The screens are registered first, so find can look each one up by name.
    registerAccountsScreens();
    for (const char* name : {"frmBank", "frmExp", "frmFAss", "frmAdminAdj", "frmCashBook", "frmTrialB"}) {
        const ScreenFactory* f = ScreenRegistry::find(QString::fromLatin1(name));
        ASSERT_NE(f, nullptr) << name;
        // The factory returns a new widget that the unique_ptr owns and deletes at the end of each
        // pass.
        std::unique_ptr<QWidget> w((*f)(*m_ctx, OpenRequest{QString::fromLatin1(name), 0, {}}));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(name));
    }
    // The same factory given 4 in the request opens frmBank on its statement tab.
    std::unique_ptr<QWidget> stat((*ScreenRegistry::find("frmBank"))(*m_ctx, OpenRequest{"frmBank", 4, {}}));
    EXPECT_EQ(static_cast<BankScreen*>(stat.get())->currentTab(), BankScreen::StatementTab);
}

TEST_P(BooksScreenTest, BankScreenSavesABankItsEntriesAndTheTax)
{
    BankScreen s(*m_ctx);
    EXPECT_EQ(s.windowTitle(), "Bank Ledger");
    // Saving a bank with empty boxes is refused with a message.
    click(&s, "cmdSaveBank");
    EXPECT_EQ(lastMessage(), "Enter the Box please");
    type(&s, "txtCode", "3");
    type(&s, "txtName", "City Bank");
    type(&s, "txtAccNo", "0042-77");
    type(&s, "txtContact", "042-111");
    click(&s, "cmdSaveBank");
    EXPECT_EQ(column(&s, "grdBanks", 1), QStringList{"City Bank"});

    type(&s, "txtDetailDep", "fees");
    type(&s, "txtAmountDep", "30000.50");
    click(&s, "cmdSaveDep");
    EXPECT_EQ(column(&s, "grdDeposits", 3), QStringList{"30,000.50"});
    EXPECT_EQ(test::child<QLabel>(&s, "lblBalanceDep")->text(), "30,000.50");

    // Cleared so the message read next comes from this save and not from the earlier refusal.
    shown.clear();
    type(&s, "txtDetailWd", "cash");
    type(&s, "txtAmountWd", "25000");
    click(&s, "cmdSaveWd");
    // A 25,000 withdrawal adds a second row of 75.00, also named in a message, so the balance is
    // 30,000.50 − 25,000 − 75 = 4,925.50.
    EXPECT_TRUE(lastMessage().contains("75.00")) << lastMessage().toStdString();
    EXPECT_EQ(column(&s, "grdWithdrawals", 3), (QStringList{"25,000.00", "75.00"}));
    EXPECT_EQ(test::child<QLabel>(&s, "lblBalanceWd")->text(), "4,925.50");

    // A second save of the same screen changes the entry it saved, not a new one; below 25,000
    // its tax goes with it.
    type(&s, "txtAmountWd", "20000");
    click(&s, "cmdSaveWd");
    // Two rows remain, the deposit and the edited withdrawal, so the balance is 30,000.50 − 20,000
    // = 10,000.50.
    EXPECT_EQ(count("select count(*) from BStat"), 2);
    EXPECT_EQ(column(&s, "grdWithdrawals", 3), QStringList{"20,000.00"});
    EXPECT_EQ(test::child<QLabel>(&s, "lblBalanceWd")->text(), "10,000.50");

    // The statement.
    click(&s, "cmdList");
    EXPECT_EQ(column(&s, "grdStatement", 2).size(), 2);
    click(&s, "cmdPrintStat");
    auto* preview = lastPreview(&s);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->document().name, "rptBankStat");
}

TEST_P(BooksScreenTest, ExpenseScreenWithoutAHeadOpensTheHeadsAndAHeadInUseStays)
{
    ExpenseScreen s(*m_ctx);
    EXPECT_EQ(s.windowTitle(), "Expenses Details");
    type(&s, "txtDetails", "bulbs");
    type(&s, "txtAmount", "450");
    // With no head chosen, the save is refused and the screen turns to its heads tab.
    click(&s, "cmdSave");
    EXPECT_EQ(lastMessage(), "Enter expense head Please");
    EXPECT_EQ(test::child<QTabWidget>(&s, "tabExp")->currentIndex(), int(ExpenseScreen::HeadsTab));

    type(&s, "txtHeadName", "Electricity");
    click(&s, "cmdSaveHead");
    EXPECT_EQ(column(&s, "grdHeads", 1), QStringList{"Electricity"});
    // The new head is chosen, and the details and amount typed earlier are still in their boxes,
    // so this save stores 450.
    test::child<QComboBox>(&s, "cboHead")->setCurrentIndex(0);
    click(&s, "cmdSave");
    EXPECT_EQ(count("select count(*) from Exp"), 1);
    EXPECT_EQ(column(&s, "grdExp", 5), QStringList{"450"});
    EXPECT_EQ(test::child<QLabel>(&s, "lblTotal")->text(), "Total : 450.00");

    shown.clear();
    // The head is selected by emitting clicked on its row; the expense just saved uses it, so
    // delete is refused and the ExpHead row stays.
    test::child<QTableView>(&s, "grdHeads")->clicked(test::child<QTableView>(&s, "grdHeads")->model()->index(0, 0));
    click(&s, "cmdDeleteHead");
    EXPECT_TRUE(lastMessage().contains("can not be deleted")) << lastMessage().toStdString();
    EXPECT_EQ(count("select count(*) from ExpHead"), 1);

    click(&s, "cmdShowAll");
    EXPECT_EQ(column(&s, "grdList", 0).size(), 1);
    click(&s, "cmdPrint");
    ASSERT_NE(lastPreview(&s), nullptr);
    EXPECT_EQ(lastPreview(&s)->document().name, "rptExp");
}

TEST_P(BooksScreenTest, AssetScreenShowsTheTotalAndSaves)
{
    AssetScreen s(*m_ctx);
    type(&s, "txtName", "Desks");
    type(&s, "txtQty", "3");
    type(&s, "txtCost", "1500");
    // The total follows the boxes as they are typed: 3 × 1,500 shows "4,500" before any save.
    EXPECT_EQ(test::child<QLineEdit>(&s, "txtTotal")->text(), "4,500");
    click(&s, "cmdSave");
    EXPECT_EQ(count("select Total from FixAss"), 4500);
    EXPECT_EQ(column(&s, "grdAssets", 5), QStringList{"4,500"});
    click(&s, "cmdReport");
    ASSERT_NE(lastPreview(&s), nullptr);
    EXPECT_EQ(lastPreview(&s)->document().name, "rptFixAss");
}

TEST_P(BooksScreenTest, AdjustmentPreviewFollowsEveryBoxAndSaveKeepsTheReceipts)
{
    pupilWithReceipts();
    AdminAdjScreen s(*m_ctx);
    // The month label comes from currentFeeMonth set by pupilWithReceipts.
    EXPECT_EQ(test::child<QLabel>(&s, "lblMonth")->text(), "Apr-2015");
    EXPECT_EQ(test::child<QLabel>(&s, "lblRecords")->text(), "Records: 2");
    type(&s, "txtSearch", "sara");
    // The search filters as it is typed and ignores case, so "sara" keeps only Sara Khan.
    EXPECT_EQ(test::child<QLabel>(&s, "lblRecords")->text(), "Records: 1");
    doubleClickRow(&s, "grdStudents", 0);
    // The net figures move with the boxes: 1000 first, 1500 when txtRec is lowered to 1,500 (500
    // less received, 500 more net), then 1700 once 200 is typed in txtStat.
    EXPECT_EQ(test::child<QLabel>(&s, "lblNet")->text(), "1000");
    type(&s, "txtRec", "1500");
    EXPECT_EQ(test::child<QLabel>(&s, "lblNet")->text(), "1500");
    type(&s, "txtStat", "200");
    EXPECT_EQ(test::child<QLabel>(&s, "lblNet")->text(), "1700");
    click(&s, "cmdSave");
    EXPECT_EQ(lastMessage(), "Record Saved");
    // Saving keeps both original receipts and brings their sum to 1,500, and the month's balance
    // becomes the 1,700 shown.
    EXPECT_EQ(count("select count(*) from RecDetail where STID = 7 and RecNo in (11, 12)"), 2);
    EXPECT_EQ(count("select sum(Rec) from RecDetail where STID = 7"), 1500);
    EXPECT_EQ(count("select Bal from MonthFee where STID = 7"), 1700);

    // Without Edit on FeeCollection, a newly opened screen hides Save and makes the received box
    // read-only.
    m_app->rights.set(Section::FeeCollection, Right::Edit, false);
    AdminAdjScreen locked(*m_ctx);
    EXPECT_TRUE(test::child<QPushButton>(&locked, "cmdSave")->isHidden());
    EXPECT_TRUE(test::child<QLineEdit>(&locked, "txtRec")->isReadOnly());
}

TEST_P(BooksScreenTest, CashBookOpensWithoutWritingAndPrintsBothStatements)
{
    aMonthOfBooks();
    pupilWithReceipts();
    // Counts the three tables into one list, so a single comparison shows whether any of them
    // changed.
    auto counts = [&] {
        return QStringList{QString::number(count("select count(*) from RecDetail")),
                           QString::number(count("select count(*) from CashBook")),
                           QString::number(count("select count(*) from General"))};
    };
    const QStringList before = counts();
    CashBookScreen s(*m_ctx);
    // Opening the cash book writes nothing to these tables.
    EXPECT_EQ(counts(), before);
    EXPECT_TRUE(column(&s, "grdMonths", 0).contains("Apr-2015"));
    // chooseMonth returns true when the month is listed; the daily report below is printed for it.
    ASSERT_TRUE(s.chooseMonth(4, 2015));
    click(&s, "cmdExpDetails");
    auto* daily = lastPreview(&s);
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->document().name, "rptCashBook1");
    test::child<school::ui::DateBox>(&s, "dtpFrom")->setDate(QDate(2015, 4, 1));
    test::child<school::ui::DateBox>(&s, "dtpTo")->setDate(QDate(2015, 4, 30));
    click(&s, "cmdCashReport");
    auto* cash = lastPreview(&s);
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->document().name, "rptCashRec");
    // −160,050 is 3,800 received, less 31,350 paid, less the 192,500 deposited to the bank, plus
    // the 60,000 withdrawn.
    EXPECT_GE(cash->document().pageOfText("Balance : -160050.00"), 0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cash.pdf"));
    ASSERT_TRUE(cash->savePdf(pdf));
    // Over 1,000 bytes is taken as a PDF that holds pages.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    // Printing and saving the PDF wrote nothing either.
    EXPECT_EQ(counts(), before);

    // Without View on Expenses, a newly opened cash book disables the expense details button.
    m_app->rights.set(Section::Expenses, Right::View, false);
    CashBookScreen limited(*m_ctx);
    EXPECT_FALSE(test::child<QPushButton>(&limited, "cmdExpDetails")->isEnabled());
}

TEST_P(BooksScreenTest, CashFlowListsOnOpeningWithItsTotals)
{
    aMonthOfBooks();
    pupilWithReceipts();
    CashFlowScreen s(*m_ctx);
    test::child<school::ui::DateBox>(&s, "dtpFrom")->setDate(QDate(2015, 4, 1));
    test::child<school::ui::DateBox>(&s, "dtpTo")->setDate(QDate(2015, 4, 30));
    click(&s, "cmdList");
    // One FC row for each of the three receipts.
    EXPECT_EQ(column(&s, "grdFlow", 1).count("FC"), 3);
    // Received 3,800 is the three receipts; Paid 31,350 is the 6,350 of expenses plus the 25,000
    // salary; 3,800 − 31,350 = −27,550. The bank entries are not in these totals.
    EXPECT_EQ(test::child<QLabel>(&s, "lblTotals")->text(),
              "Received : 3,800.00     Paid : 31,350.00     Balance : -27,550.00");
    click(&s, "cmdReport");
    ASSERT_NE(lastPreview(&s), nullptr);
    EXPECT_EQ(lastPreview(&s)->document().name, "rptTrialBal");
}

// ---- pictures for the guide ------------------------------------------------------------------

TEST_P(BooksScreenTest, BankScreenshot)
{
    aMonthOfBooks();
    // The constructor's second argument picks the tab the screen opens on.
    BankScreen s(*m_ctx, BankScreen::WithdrawalsTab);
    grab(&s, "frmBank");
    BankScreen st(*m_ctx, BankScreen::StatementTab);
    test::child<school::ui::DateBox>(&st, "dtpFrom")->setDate(QDate(2015, 4, 1));
    test::child<school::ui::DateBox>(&st, "dtpTo")->setDate(QDate(2015, 4, 30));
    click(&st, "cmdList");
    grab(&st, "frmBank-statement");
    click(&st, "cmdPrintStat");
    // When no preview appeared, that picture is skipped.
    if (auto* p = lastPreview(&st)) {
        p->resize(1000, 720);
        p->fitWidth();
        grab(p, "rptBankStat");
    }
}

TEST_P(BooksScreenTest, ExpenseAndAssetScreenshot)
{
    aMonthOfBooks();
    ExpenseScreen s(*m_ctx);
    click(&s, "cmdShowAll");
    test::child<QTabWidget>(&s, "tabExp")->setCurrentIndex(ExpenseScreen::ListTab);
    grab(&s, "frmExp");
    // The assets are saved before AssetScreen opens, so its grid lists both.
    saveAsset(db(), UserRights::all(), {0, "Desks", "wooden, two seats", "30", "4500"});
    saveAsset(db(), UserRights::all(), {0, "Computers", "lab", "12", "65000"});
    AssetScreen a(*m_ctx);
    grab(&a, "frmFAss");
}

TEST_P(BooksScreenTest, AdjustmentScreenshot)
{
    pupilWithReceipts();
    AdminAdjScreen s(*m_ctx);
    // Row 1 is the second pupil in the grid.
    doubleClickRow(&s, "grdStudents", 1);
    type(&s, "txtRec", "1500");
    grab(&s, "frmAdminAdj");
}

TEST_P(BooksScreenTest, CashBookScreenshot)
{
    aMonthOfBooks();
    pupilWithReceipts();
    CashBookScreen s(*m_ctx);
    grab(&s, "frmCashBook");
    // The result is not checked here; the picture tests only take pictures.
    s.chooseMonth(4, 2015);
    click(&s, "cmdExpDetails");
    if (auto* p = lastPreview(&s)) {
        p->resize(1200, 760);
        p->fitWidth();
        grab(p, "rptCashBook1");
    }
    test::child<school::ui::DateBox>(&s, "dtpFrom")->setDate(QDate(2015, 4, 1));
    test::child<school::ui::DateBox>(&s, "dtpTo")->setDate(QDate(2015, 4, 30));
    click(&s, "cmdCashReport");
    if (auto* p = lastPreview(&s)) {
        p->resize(1000, 760);
        p->fitWidth();
        grab(p, "rptCashRec");
    }
    CashFlowScreen f(*m_ctx);
    test::child<school::ui::DateBox>(&f, "dtpFrom")->setDate(QDate(2015, 4, 1));
    test::child<school::ui::DateBox>(&f, "dtpTo")->setDate(QDate(2015, 4, 30));
    click(&f, "cmdList");
    grab(&f, "frmTrialB");
}

// Runs every test above once for each database dialect; GetParam in grab tells the runs apart.
INSTANTIATE_DB_TEST_SUITE_P(BooksScreenTest);

} // namespace
