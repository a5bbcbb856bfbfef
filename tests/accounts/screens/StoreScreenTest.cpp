// frmAddStock and frmPurchase driven offscreen by object name; their reports to preview and PDF.
#include "../AccountsFixture.h"

#include "accounts/Store.h"
#include "accounts/screens/StoreScreens.h"
#include "common/ScreenTest.h"
#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenMessages.h"
#include "reports/screens/ReportPreview.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace school;
using namespace school::accounts;

namespace {

// Same set-up as the books tests, plus a computer name and user id in the AppContext, and a
// message handler that returns answer so a test can refuse a question.
class StoreScreenTest : public test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        if (IsSkipped())
            return;
        m_app = std::make_unique<AppContext>();
        m_app->db = secondConnection();
        m_app->rights = UserRights::all();
        m_app->computerName = QStringLiteral("OFFICE-1");
        m_app->currentUser = QStringLiteral("tester");
        m_app->currentUserId = 3;
        m_ctx = std::make_unique<ScreenContext>(ScreenContext{*m_app, nullptr});
        ui::setMessageHandler([this](const ui::Message& m) {
            shown.push_back(m);
            // The value returned here is the reply to any question the screen asks.
            return answer;
        });
    }
    void TearDown() override
    {
        ui::setMessageHandler({});
        m_ctx.reset();
        m_app.reset();
        AccountsTest::TearDown();
    }
    QString lastMessage() const { return shown.empty() ? QString() : shown.back().text; }
    void type(QWidget* w, const char* name, const QString& text)
    {
        auto* e = test::child<QLineEdit>(w, name);
        e->clear();
        QTest::keyClicks(e, text);
    }
    // Types the text, then presses Return, which is what runs the lookups in txtSupplier and
    // txtCode and adds the line from txtQty.
    void enter(QWidget* w, const char* name, const QString& text)
    {
        type(w, name, text);
        QTest::keyClick(test::child<QLineEdit>(w, name), Qt::Key_Return);
    }
    void click(QWidget* w, const char* name) { test::child<QPushButton>(w, name)->click(); }
    int rows(QWidget* w, const char* grid) { return test::child<QTableView>(w, grid)->model()->rowCount(); }
    report::ReportPreview* lastPreview(QWidget* w)
    {
        const auto all = w->findChildren<report::ReportPreview*>();
        return all.isEmpty() ? nullptr : all.back();
    }
    // The ASSERT returns only from this helper; the PDF goes into a temporary folder removed when
    // dir goes out of scope.
    void expectPdf(QWidget* w)
    {
        auto* p = lastPreview(w);
        ASSERT_NE(p, nullptr);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        EXPECT_TRUE(p->savePdf(path));
        EXPECT_GT(QFileInfo(path).size(), 1000);
    }
    void grab(QWidget* w, const QString& name)
    {
        if (GetParam() != Dialect::SQLite)
            return;
        test::grabScreen(w, name + QStringLiteral(".png"));
    }
    // Two suppliers, the second with no contact, two categories, and four items each given code,
    // name, cost, sale price and category: three in Stationery and the football in Sports.
    void aStore()
    {
        const UserRights all = UserRights::all();
        saveSupplier(db(), all, {"1", "Paper House", "12 Mall Road, Lahore", "042-111"});
        saveSupplier(db(), all, {"2", "Pen Point", "Anarkali Bazar", {}});
        saveStockCategory(db(), all, "1", "Stationery");
        saveStockCategory(db(), all, "2", "Sports");
        saveItem(db(), all, {{}, "R01", "Register 200 pages", "120", "150", 1});
        saveItem(db(), all, {{}, "P01", "Pencil HB", "10", "15", 1});
        saveItem(db(), all, {{}, "P02", "Pencil box", "90", "130", 1});
        saveItem(db(), all, {{}, "B01", "Football", "800", "1000", 2});
    }

    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<ScreenContext> m_ctx;
    std::vector<ui::Message> shown;
    // Flip to false before an action to have the next question answered no.
    bool answer = true;
};

TEST_P(StoreScreenTest, TabsSaveProposeAndRefuseWhatIsInUse)
{
    aStore();
    AddStockScreen s(*m_ctx, AddStockScreen::CategoriesTab);
    EXPECT_EQ(s.currentTab(), AddStockScreen::CategoriesTab);
    // With two categories saved, the id box proposes 3, and 4 after the next save.
    EXPECT_EQ(test::child<QLineEdit>(&s, "txtCTID")->text(), "3");
    type(&s, "txtCName", "Uniform");
    click(&s, "cmdSave");
    EXPECT_EQ(count("select count(*) from Category"), 3);
    EXPECT_EQ(test::child<QLineEdit>(&s, "txtCTID")->text(), "4");
    EXPECT_EQ(rows(&s, "grdCategories"), 3);

    // A category that has items is not deleted.
    type(&s, "txtCTID", "1");
    click(&s, "cmdDelete");
    EXPECT_EQ(lastMessage(), "Category is in use. Cannot delete.");
    EXPECT_EQ(count("select count(*) from Category"), 3);

    test::child<QTabWidget>(&s, "tabStore")->setCurrentIndex(AddStockScreen::ItemsTab);
    EXPECT_EQ(rows(&s, "grdItems"), 4);
    // The item search filters the grid: "pencil" leaves Pencil HB and Pencil box.
    type(&s, "txtSearch", "pencil");
    EXPECT_EQ(rows(&s, "grdItems"), 2);
    type(&s, "txtCode", "P01");
    // editingFinished fills the item's boxes from its code.
    emit test::child<QLineEdit>(&s, "txtCode")->editingFinished();
    EXPECT_EQ(test::child<QLineEdit>(&s, "txtItemName")->text(), "Pencil HB");
    // P01 costs 10, so a sale price of 10 is refused because it is not greater.
    type(&s, "txtSaleP", "10");
    click(&s, "cmdSave");
    EXPECT_EQ(lastMessage(), "Sale Price should be greater than Cost Price.");

    test::child<QTabWidget>(&s, "tabStore")->setCurrentIndex(AddStockScreen::SuppliersTab);
    type(&s, "txtSName", "Sports Hub");
    type(&s, "txtSAddress", "Sialkot");
    click(&s, "cmdSave");
    // The new supplier takes id 3, and its empty contact is stored as "000".
    EXPECT_EQ(loadSupplier(db(), 3)->contact, "000");
}

TEST_P(StoreScreenTest, PurchaseCardFromLookupToSavedAndPrinted)
{
    aStore();
    PurchaseScreen s(*m_ctx);
    EXPECT_EQ(test::child<QLabel>(&s, "lblCardNo")->text(), "122");
    // "pa" resolves to Paper House, and the box is rewritten to its code 1.
    enter(&s, "txtSupplier", "pa");
    EXPECT_EQ(test::child<QLabel>(&s, "lblSupplierName")->text(), "Paper House");
    EXPECT_EQ(test::child<QLineEdit>(&s, "txtSupplier")->text(), "1");
    // A code matching no item that starts two names opens the item search.
    enter(&s, "txtCode", "pencil");
    EXPECT_FALSE(test::child<QTableView>(&s, "grdSearch")->isHidden());
    EXPECT_EQ(rows(&s, "grdSearch"), 2);
    // Taking search row 0 puts P01 into the code box.
    s.takeSearchRow(0);
    EXPECT_EQ(test::child<QLineEdit>(&s, "txtCode")->text(), "P01");
    type(&s, "txtCostP", "12");
    type(&s, "txtSaleP", "16");
    type(&s, "txtQty", "25");
    // Net is cost times quantity: 12 × 25 = 300.
    EXPECT_EQ(test::child<QLabel>(&s, "lblNet")->text(), "300");
    QTest::keyClick(test::child<QLineEdit>(&s, "txtQty"), Qt::Key_Return);
    enter(&s, "txtCode", "R01");
    type(&s, "txtQty", "2");
    QTest::keyClick(test::child<QLineEdit>(&s, "txtQty"), Qt::Key_Return);
    EXPECT_EQ(s.card().state(), PurchaseCard::State::Unsaved);
    EXPECT_EQ(rows(&s, "grdLines"), 2);
    // 300 plus R01's two at its cost of 120 (240) gives 540.
    EXPECT_EQ(test::child<QLabel>(&s, "lblTotal")->text(), "540");
    enter(&s, "txtCode", "zz");
    EXPECT_EQ(lastMessage(), "Item Not found. Please add the item in stock card first.");

    click(&s, "cmdSave");
    // Saving adds the card's 540 to supplier 1's balance, shown as the previous balance.
    EXPECT_EQ(s.card().state(), PurchaseCard::State::Saved);
    EXPECT_EQ(test::child<QLabel>(&s, "lblPrevBalance")->text(), "540");
    EXPECT_EQ(loadSupplier(db(), 1)->balance, 540);
    click(&s, "cmdSave");
    EXPECT_EQ(lastMessage(), "Purchase Card is already saved.");
    click(&s, "cmdPrint");
    expectPdf(&s);

    // Refresh empties the card and moves to the next number, 122 to 123.
    click(&s, "cmdRefresh");
    EXPECT_EQ(s.card().state(), PurchaseCard::State::Fresh);
    EXPECT_EQ(test::child<QLabel>(&s, "lblCardNo")->text(), "123");
    EXPECT_EQ(rows(&s, "grdLines"), 0);
}

TEST_P(StoreScreenTest, AnUnsavedCardAsksBeforeRefresh)
{
    aStore();
    PurchaseScreen s(*m_ctx);
    enter(&s, "txtCode", "B01");
    type(&s, "txtQty", "1");
    QTest::keyClick(test::child<QLineEdit>(&s, "txtQty"), Qt::Key_Return);
    // Answered no, refresh keeps the unsaved line; answered yes, it clears it.
    answer = false;
    click(&s, "cmdRefresh");
    EXPECT_EQ(lastMessage(), "The List is not saved. Do you want to refresh?");
    EXPECT_EQ(rows(&s, "grdLines"), 1);
    answer = true;
    click(&s, "cmdRefresh");
    EXPECT_EQ(rows(&s, "grdLines"), 0);
}

TEST_P(StoreScreenTest, StoreReportsToPreviewAndPdf)
{
    aStore();
    AddStockScreen s(*m_ctx);
    for (int tab : {AddStockScreen::SuppliersTab, AddStockScreen::CategoriesTab, AddStockScreen::ItemsTab}) {
        // Names the tab in any failure from this pass.
        SCOPED_TRACE(tab);
        test::child<QTabWidget>(&s, "tabStore")->setCurrentIndex(tab);
        click(&s, "cmdReport");
        expectPdf(&s);
    }
}

TEST_P(StoreScreenTest, WithoutOtherAccountsRightsNothingIsSaved)
{
    m_app->rights.set(Section::OtherAccounts, Right::Save, false);
    AddStockScreen s(*m_ctx, AddStockScreen::CategoriesTab);
    // Calling save() directly also writes nothing, so the rule does not rest on the disabled
    // button alone.
    EXPECT_FALSE(test::child<QPushButton>(&s, "cmdSave")->isEnabled());
    s.save();
    EXPECT_EQ(count("select count(*) from Category"), 0);
}

TEST_P(StoreScreenTest, StoreScreenshot)
{
    aStore();
    // A card is saved directly through PurchaseCard, so the screens pictured already show a
    // purchase.
    PurchaseCard card(db(), QStringLiteral("OFFICE-9"));
    card.refresh();
    card.addLine({"R01", "120", "150", "20"});
    card.save(UserRights::all(), "2", 1, QDate::currentDate());
    AddStockScreen s(*m_ctx, AddStockScreen::ItemsTab);
    grab(&s, "frmAddStock");
    AddStockScreen sup(*m_ctx, AddStockScreen::SuppliersTab);
    grab(&sup, "frmAddStock-suppliers");
    PurchaseScreen p(*m_ctx);
    enter(&p, "txtSupplier", "1");
    enter(&p, "txtCode", "P01");
    type(&p, "txtQty", "100");
    QTest::keyClick(test::child<QLineEdit>(&p, "txtQty"), Qt::Key_Return);
    enter(&p, "txtCode", "B01");
    type(&p, "txtQty", "3");
    QTest::keyClick(test::child<QLineEdit>(&p, "txtQty"), Qt::Key_Return);
    grab(&p, "frmPurchase");
    click(&p, "cmdSave");
    click(&p, "cmdPrint");
    if (auto* pv = lastPreview(&p)) {
        pv->resize(1000, 720);
        pv->fitWidth();
        grab(pv, "rptPurchaseCard");
    }
}

INSTANTIATE_DB_TEST_SUITE_P(StoreScreenTest);

} // namespace
