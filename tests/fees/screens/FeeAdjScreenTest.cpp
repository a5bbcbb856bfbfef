// frmFeeAdj and frmQuickFee driven offscreen by object name.
#include "../ReceiptFixture.h"
#include "core/screens/Validators.h"

#include "fees/screens/FeeAdjScreen.h"
#include "fees/screens/FeeScreens.h"
#include "fees/screens/QuickFeeScreen.h"
#include "reports/GridModel.h"
#include "reports/ReportPainter.h"
#include "reports/screens/ReportPreview.h"
#include "shell/Commands.h"
#include "core/screens/Messages.h"
#include "core/Options.h"

#include <QApplication>
#include <QCheckBox>
#include "core/screens/DateBox.h"
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace school;
using namespace school::fees;
using school::test::kApr;

namespace {

class FeeAdjScreenTest : public test::ReceiptDbTest {
protected:
    void SetUp() override
    {
        ReceiptDbTest::SetUp();
        if (IsSkipped())
            return;
        // The screen gets its own connection, separate from db(), which the tests use to set up
        // and check rows.
        app.db = secondConnection();
        app.rights = UserRights::all();
        app.currentSession = QString::fromLatin1(kSession);
        app.currentFeeMonth = kApr;
        app.currentUser = QStringLiteral("tester");
        app.smsSignature = QStringLiteral("VEMA");
        // A due date of 10 Apr 2015 for every fee month, which lblDueDate shows.
        db().exec("update FeeMonthCrt set DDate = ?", {QDate(2015, 4, 10)});
        // Direct printing is caught by recording each document's name, and TearDown clears the
        // hook because it captures this fixture.
        setDirectPrintHook([this](const report::ReportDocument& d) { printed.push_back(d.name); });
    }
    void TearDown() override
    {
        setDirectPrintHook({});
        ReceiptDbTest::TearDown();
    }

    template <typename T>
    static T* child(QWidget& w, const char* name)
    {
        // A missing widget fails the test with its name, but null is still returned.
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static QString text(QWidget& w, const char* name)
    {
        // Boxes may be line edits or labels; a line edit of that name is tried first.
        if (auto* e = w.findChild<QLineEdit*>(QString::fromLatin1(name)))
            return e->text();
        return child<QLabel>(w, name)->text();
    }
    static void type(QWidget& w, const char* name, const QString& value)
    {
        auto* e = child<QLineEdit>(w, name);
        // Selecting first makes the keystrokes replace the box's text, passing through its
        // validator as a user's typing would.
        e->selectAll();
        QTest::keyClicks(e, value);
    }
    static void click(QWidget& w, const char* name) { child<QPushButton>(w, name)->click(); }

    void grab(QWidget& w, const QString& name)
    {
        // Screenshots are taken only in the SQLite run, into SCHOOL_SCREENSHOT_DIR or else the
        // temp directory.
        if (GetParam() != Dialect::SQLite)
            return;
        const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR", QDir::tempPath());
        QDir().mkpath(dir);
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // Loads pupil 7 as Enter in "Student ID:" does.
    std::unique_ptr<FeeAdjScreen> openOn(qint64 stid)
    {
        auto w = std::make_unique<FeeAdjScreen>(app);
        type(*w, "txtSTID", QString::number(stid));
        QTest::keyClick(child<QLineEdit>(*w, "txtSTID"), Qt::Key_Return);
        return w;
    }

    AppContext app;
    ui::RecordingSink sink;
    std::vector<QString> printed;
};

TEST_P(FeeAdjScreenTest, LoadsThePupilAndHisMonth)
{
    pupil(7);
    // Receipt 12 is the only receipt, so the next free number shown is 13 and the balance is 1000
    // − 300 = 700.
    postPayment(db(), rights, ctx(), payment(7, 300, 12));
    auto w = openOn(7);
    EXPECT_EQ(w->windowTitle(), "Fee Adjustment");
    EXPECT_EQ(text(*w, "lblName"), "Pupil 7");
    EXPECT_EQ(text(*w, "lblFName"), "Father 7");
    EXPECT_EQ(text(*w, "lblClass"), "One");
    EXPECT_EQ(text(*w, "lblSection"), "A");
    EXPECT_EQ(text(*w, "lblContact"), "03001234567");
    EXPECT_EQ(text(*w, "lblStatus"), "Active");
    EXPECT_EQ(text(*w, "lblMonth"), "Apr-2015");
    EXPECT_EQ(text(*w, "lblDueDate"), "Due Date :     10-Apr-2015");
    EXPECT_EQ(text(*w, "txtTutionF"), "1000");
    EXPECT_EQ(text(*w, "txtReceiptNos"), "12");
    EXPECT_EQ(text(*w, "txtNetTotal"), "1000");
    EXPECT_EQ(text(*w, "txtTotalRec"), "300");
    EXPECT_EQ(text(*w, "txtNetBal"), "700");
    EXPECT_EQ(text(*w, "txtReceiptNo"), "13");   // the next free number
    EXPECT_TRUE(child<QCheckBox>(*w, "chkAdmission")->isEnabled());
    auto* months = child<QTableView>(*w, "grdMonths");
    ASSERT_EQ(months->model()->rowCount(), 1);
    EXPECT_EQ(months->model()->index(0, 3).data().toString(), "Apr-2015");
    EXPECT_EQ(child<QTableView>(*w, "grdReceipts")->model()->rowCount(), 1);

    // The totals follow the boxes as they are typed.
    type(*w, "txtAmount", "200");
    EXPECT_EQ(text(*w, "txtBalance"), "500");
    type(*w, "txtOtherF", "50");
    EXPECT_EQ(text(*w, "txtNetTotal"), "1050");
    EXPECT_EQ(text(*w, "txtBalance"), "550");
    type(*w, "txtAmount", "abc");   // no letters in money boxes
    EXPECT_EQ(text(*w, "txtAmount"), "200");
    EXPECT_TRUE(sink.shown.empty());
}

TEST_P(FeeAdjScreenTest, SaveBooksThePaymentOnce)
{
    pupil(7);
    auto w = openOn(7);
    // With no amount, Save only asks for one.
    click(*w, "cmdSave");
    ASSERT_NE(sink.last(), nullptr);
    EXPECT_EQ(sink.last()->text, "Enter received amount, Please");
    sink.clear();

    type(*w, "txtAmount", "400");
    // Answering No to the confirmation writes nothing.
    sink.answer = false;   // "Do you want to save this record?" No
    click(*w, "cmdSave");
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 0);

    sink.answer = true;
    click(*w, "cmdSave");
    ASSERT_NE(sink.last(), nullptr);
    EXPECT_EQ(sink.last()->title, "Save");
    EXPECT_EQ(sink.last()->text, "Records Saved.");
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 400);
    EXPECT_EQ(text(*w, "txtTotalRec"), "400");
    EXPECT_EQ(text(*w, "txtReceiptNos"), "1");
    EXPECT_EQ(child<QTableView>(*w, "grdReceipts")->model()->rowCount(), 1);
    // Save stays off until the next pupil is loaded.
    EXPECT_FALSE(child<QPushButton>(*w, "cmdSave")->isEnabled());
    w->loadStudent(7);
    EXPECT_TRUE(child<QPushButton>(*w, "cmdSave")->isEnabled());
    EXPECT_EQ(text(*w, "txtReceiptNo"), "2");

    // A number already used is refused with a message.
    type(*w, "txtReceiptNo", "1");
    type(*w, "txtAmount", "10");
    click(*w, "cmdSave");
    EXPECT_EQ(sink.last()->title, "Receipt No");
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 400);
    EXPECT_EQ(text(*w, "txtReceiptNo"), "2");   // the next free one again
}

TEST_P(FeeAdjScreenTest, OpeningThePupilWritesNothing)
{
    pupil(7);
    // Only SQLite's total_changes() can count writes on the screen's connection, so other
    // databases skip this test.
    if (!app.db->isSqlite())
        GTEST_SKIP() << "counted with SQLite's total_changes()";
    const qint64 before = Money::unitsOf(app.db->scalar("select total_changes()"));
    auto w = openOn(7);
    w->loadStudent(7);
    EXPECT_EQ(Money::unitsOf(app.db->scalar("select total_changes()")), before);
}

TEST_P(FeeAdjScreenTest, StaleWindowSavesOnlyThePaymentAndShowsTheNewFigures)
{
    pupil(7);
    auto w = openOn(7);
    // Another workstation corrects the month while this window shows it.
    MonthCharges c = loadMonthAccount(db(), ctx(), 7)->charges;
    c[MonthBox::Misc] = 700;
    adjustMonth(db(), rights, ctx(), AdjustmentInput{7, kApr, c, QStringLiteral("..")});

    type(*w, "txtAmount", "500");
    sink.answer = true;
    click(*w, "cmdSave");
    ASSERT_NE(sink.last(), nullptr);
    EXPECT_EQ(sink.last()->title, "Save");
    // The save succeeds and the message adds a note about the other workstation. The boxes are
    // then reloaded, so txtOtherF shows 700.
    EXPECT_TRUE(sink.last()->text.startsWith("Records Saved.")) << sink.last()->text.toStdString();
    EXPECT_TRUE(sink.last()->text.contains("Another workstation had changed this month")) << sink.last()->text.toStdString();
    EXPECT_EQ(monthMoney(7, kApr, "OtherF"), 700);
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 500);
    EXPECT_EQ(text(*w, "txtOtherF"), "700");
    EXPECT_EQ(text(*w, "txtTotalRec"), "500");
    EXPECT_EQ(child<QTableView>(*w, "grdReceipts")->model()->rowCount(), 1);
}

TEST_P(FeeAdjScreenTest, AnAmountBoxSaysWhatItDidNotTakeAndSaveRefusesTooLarge)
{
    pupil(7);
    auto w = openOn(7);
    auto* amount = child<QLineEdit>(*w, "txtAmount");
    // The minus sign and the letters are dropped, and the box records in a property that it
    // refused input.
    type(*w, "txtAmount", "-50abc");
    EXPECT_EQ(amount->text(), "50");
    EXPECT_FALSE(amount->property(ui::kRefusedInputProperty).toString().isEmpty());

    // An amount beyond the largest the program takes: refused at Save with a message, nothing booked.
    type(*w, "txtAmount", "9999999999");
    sink.answer = true;
    click(*w, "cmdSave");
    ASSERT_NE(sink.last(), nullptr);
    EXPECT_EQ(sink.last()->title, "Invalid Amount");
    EXPECT_TRUE(sink.last()->text.contains("999,999,999")) << sink.last()->text.toStdString();
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 0);
}

TEST_P(FeeAdjScreenTest, RightsDecideWhatTheCashierMayDo)
{
    pupil(7);
    // Only the Save right: Update, the date and printing are off, and tuition is read-only. The
    // discount box can still be typed in, but the save is refused.
    app.rights = UserRights{};
    app.rights.set(Section::FeeCollection, Right::Save, true);
    auto w = openOn(7);
    EXPECT_TRUE(child<QPushButton>(*w, "cmdSave")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*w, "cmdUpdate")->isEnabled());
    EXPECT_FALSE(child<ui::DateBox>(*w, "dtpDate")->isEnabled());
    EXPECT_TRUE(w->box(MonthBox::Tuition)->isReadOnly());
    EXPECT_FALSE(w->box(MonthBox::Discount)->isReadOnly());
    EXPECT_FALSE(child<QPushButton>(*w, "cmdPrint")->isEnabled());

    // A discount typed by a cashier without the edit right is not written.
    type(*w, "txtDisc", "300");
    type(*w, "txtRemarks", "Poor family");
    type(*w, "txtAmount", "100");
    sink.answer = true;
    click(*w, "cmdSave");
    EXPECT_EQ(sink.last()->title, "User Rights");
    EXPECT_EQ(sink.last()->text, "You do not have the rights to edit in this Section.");
    EXPECT_EQ(monthMoney(7, kApr, "Disc"), 0);
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 0);

    // The slots check again.
    w->updateMonth();
    EXPECT_EQ(sink.last()->text, "You do not have the rights to Save in this Section.");
}

TEST_P(FeeAdjScreenTest, UpdateAsksForAReasonForTheDiscount)
{
    pupil(7);
    auto w = openOn(7);
    sink.answer = true;
    type(*w, "txtDisc", "100");
    // A two-letter reason is refused under "Discount".
    type(*w, "txtRemarks", "ab");
    click(*w, "cmdUpdate");
    EXPECT_EQ(sink.last()->title, "Discount");
    EXPECT_EQ(sink.last()->text, "Enter a valid Reason for discount Please.");
    type(*w, "txtRemarks", "Scholarship");
    // Tuition 900 less the 100 discount gives a balance of 800.
    type(*w, "txtTutionF", "900");
    click(*w, "cmdUpdate");
    EXPECT_EQ(sink.last()->title, "Update");
    EXPECT_EQ(sink.last()->text, "Record updated.");
    EXPECT_EQ(monthMoney(7, kApr, "TutionF"), 900);
    EXPECT_EQ(monthMoney(7, kApr, "Bal"), 800);
    EXPECT_EQ(text(*w, "txtNetBal"), "800");
}

TEST_P(FeeAdjScreenTest, SiblingPanelSharesOutTheAmount)
{
    pupil(11, 1);
    pupil(12, 2);
    pupil(13, 3);
    // All three pupils are put into sibling group 5; opening pupil 12 shows the whole group.
    for (qint64 s : {11, 12, 13})
        db().exec("insert into Sibling (STID, SBGID) values (?, 5)", {s});
    auto w = openOn(12);
    EXPECT_EQ(text(*w, "lblGroup"), "5");
    auto* grid = child<QTableWidget>(*w, "grdSiblings");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(text(*w, "lblSibTotal"), "1400");
    EXPECT_EQ(text(*w, "lblSiblingTotal"), "Sibling Total Fee : 1400 (3)");
    // 1500 is shared out as 1000, 300 and 200 in column 6. The net is 1400 − 1500 = −100, and
    // saving books 200 to pupil 13.
    type(*w, "txtSibAmount", "1500");
    EXPECT_EQ(grid->item(0, 6)->text(), "1000");
    EXPECT_EQ(grid->item(1, 6)->text(), "300");
    EXPECT_EQ(grid->item(2, 6)->text(), "200");
    EXPECT_EQ(text(*w, "lblSibNet"), "-100");
    child<QTabWidget>(*w, "tabLists")->setCurrentIndex(1);
    grab(*w, QStringLiteral("frmFeeAdj-siblings"));
    click(*w, "cmdSibSave");
    EXPECT_EQ(sink.last()->text, "Records Saved.");
    EXPECT_EQ(monthMoney(13, kApr, "Rec"), 200);
    EXPECT_FALSE(child<QPushButton>(*w, "cmdSibSave")->isEnabled());
}

TEST_P(FeeAdjScreenTest, PrintsDirectlyOrThroughThePreview)
{
    pupil(7);
    for (qint64 s : {7, 12})
        db().exec("insert into Sibling (STID, SBGID) values (?, 5)", {s});
    pupil(12, 2);
    postPayment(db(), rights, ctx(), payment(7, 400, 21));
    // These option rows are written before the screen opens; after them chkPrint is expected to be
    // ticked.
    Options::write(db(), 2, Options::Column::Valu, QStringLiteral("Green Valley School"));
    Options::write(db(), 6, Options::Column::Valu, QStringLiteral("12 Canal Road, Lahore"));
    Options::write(db(), 4, Options::Column::Valu, QStringLiteral("042-5550101"));
    Options::write(db(), 16, Options::Column::Valu, QStringLiteral("1"));
    auto w = openOn(7);
    EXPECT_TRUE(child<QCheckBox>(*w, "chkPrint")->isChecked());
    const struct {
        const char* option;
        const char* layout;
    } cases[] = {{"optPrint1", "rptFeeReceipt1"}, {"optPrint2", "rptReceiptA4"}, {"optPrint3", "rptStFee"},
                 {"optPrint4", "rptREcDetail"},   {"optPrint5", "rptFeeRegShort"}, {"optPrint6", "rptFeeReceipt1"}};
    for (const auto& c : cases) {
        child<QRadioButton>(*w, c.option)->setChecked(true);
        click(*w, "cmdPrint");
        ASSERT_FALSE(printed.empty()) << c.option;
        EXPECT_EQ(printed.back(), QString::fromLatin1(c.layout)) << c.option;
    }
    EXPECT_FALSE(child<QRadioButton>(*w, "optPrint7")->isEnabled());   // no admission fee ticked
    EXPECT_TRUE(sink.shown.empty()) << sink.last()->text.toStdString();

    // Unticked: the preview opens instead.
    child<QCheckBox>(*w, "chkPrint")->setChecked(false);
    child<QRadioButton>(*w, "optPrint1")->setChecked(true);
    const auto before = printed.size();
    click(*w, "cmdPrint");
    EXPECT_EQ(printed.size(), before);
    ASSERT_NE(w->lastPreview(), nullptr);
    EXPECT_EQ(w->lastPreview()->document().name, "rptFeeReceipt1");
    EXPECT_EQ(w->lastPreview()->document().pageCount(), 1);
    // The sibling receipt prints a page for each member.
    child<QRadioButton>(*w, "optPrint6")->setChecked(true);
    click(*w, "cmdPrint");
    EXPECT_EQ(w->lastPreview()->document().pageCount(), 2);
    if (GetParam() == Dialect::SQLite) {
        const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR", QDir::tempPath());
        EXPECT_TRUE(report::renderPage(w->lastPreview()->document(), 0, 72).save(dir + "/rptFeeReceipt1.png"));
    }
    w->lastPreview()->close();
}

TEST_P(FeeAdjScreenTest, SmsSwitchFollowsTheOptions)
{
    // The third argument of pupil(), "12345", is expected to fail the cell-number check.
    pupil(7, 1, QStringLiteral("12345"));
    Options::write(db(), 3, Options::Column::Valu2, QStringLiteral("1"));
    auto w = openOn(7);
    EXPECT_TRUE(child<QCheckBox>(*w, "chkSMS")->isChecked());
    type(*w, "txtAmount", "100");
    sink.answer = true;
    click(*w, "cmdSave");
    // The payment is saved, and the cashier hears why no SMS went.
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 100);
    // The SMS message is the second-to-last one shown, so another message follows it.
    ASSERT_GE(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[sink.shown.size() - 2].title, "SMS");
    EXPECT_EQ(sink.shown[sink.shown.size() - 2].text, "Cell Number is not saved or is not in proper format. SMS cannot be sent.");
    // A screen opened after the option is set to "0" starts with SMS unticked.
    Options::write(db(), 3, Options::Column::Valu2, QStringLiteral("0"));
    FeeAdjScreen again(app);
    EXPECT_FALSE(child<QCheckBox>(again, "chkSMS")->isChecked());
}

TEST_P(FeeAdjScreenTest, SearchPopUpLoadsTheChosenPupil)
{
    pupil(7);
    pupil(8);
    db().exec("update Student set Name = 'Zainab Ali' where sTID = 8");
    auto w = std::make_unique<FeeAdjScreen>(app);
    w->show();
    // "zain" matches "Zainab Ali" regardless of case; Return in the grid loads the pupil and hides
    // the grid.
    type(*w, "txtSearch", "zain");
    QTest::keyClick(child<QLineEdit>(*w, "txtSearch"), Qt::Key_Return);
    auto* grid = child<QTableView>(*w, "grdSearch");
    EXPECT_TRUE(grid->isVisible());
    ASSERT_EQ(grid->model()->rowCount(), 1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_EQ(text(*w, "lblName"), "Zainab Ali");
    // Escape hides it.
    QTest::keyClick(child<QLineEdit>(*w, "txtSearch"), Qt::Key_Return);
    EXPECT_TRUE(grid->isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(grid->isVisible());
    // Next moves on to pupil 7's neighbour.
    click(*w, "cmdPrevious");
    EXPECT_EQ(text(*w, "lblName"), "Pupil 7");
}

TEST_P(FeeAdjScreenTest, Screenshot)
{
    pupil(7);
    pupil(8);
    db().exec("update Student set Name = 'Ayesha Siddiqui', FName = 'Kamran Siddiqui' where sTID = 7");
    db().exec("insert into Sibling (STID, SBGID) values (7, 3), (8, 3)");
    postPayment(db(), rights, ctx(), payment(7, 400, 101));
    postPayment(db(), rights, ctx(), payment(7, 250, 102));
    auto w = openOn(7);
    type(*w, "txtAmount", "350");
    w->resize(1220, 780);
    grab(*w, QStringLiteral("frmFeeAdj"));
}

// ---- frmQuickFee --------------------------------------------------------------------------------------

TEST_P(FeeAdjScreenTest, QuickFeeSearchesAsYouType)
{
    pupil(7);
    pupil(8);
    // Pupil 9, created with false as the fourth argument, shows only under optAll: two records for
    // "pup" by default, three with optAll.
    pupil(9, 2, QString(), false);
    QuickFeeScreen w(app);
    EXPECT_EQ(w.windowTitle(), "Quick Fee Reference");
    EXPECT_EQ(child<QLabel>(w, "lblHeading")->text(), "Search for Fees");
    auto* grid = child<QTableView>(w, "grdStudents");
    QTest::keyClicks(child<QLineEdit>(w, "txtSearch"), "pup");
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(text(w, "lblCount"), "Records : 2");
    child<QRadioButton>(w, "optAll")->setChecked(true);
    EXPECT_EQ(text(w, "lblCount"), "Records : 3");
    child<QRadioButton>(w, "optSTID")->setChecked(true);
    child<QLineEdit>(w, "txtSearch")->setText("9");
    EXPECT_EQ(text(w, "lblCount"), "Records : 1");

    // "Use First 3 letters for search" is kept in the options.
    child<QRadioButton>(w, "optName")->setChecked(true);
    // Ticking the box writes the option straight away. With it ticked, "pu" finds nothing, and the
    // full name "pupil 8" selects pupil 8.
    child<QCheckBox>(w, "chkFirst3")->setChecked(true);
    EXPECT_TRUE(quickSearchFirstThree(db()));
    child<QLineEdit>(w, "txtSearch")->setText("pu");
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(text(w, "lblCount"), "Records : 0");
    child<QLineEdit>(w, "txtSearch")->setText("pupil 8");
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(w.selectedStudent(), 8);
    grab(w, QStringLiteral("frmQuickFee"));
}

TEST_P(FeeAdjScreenTest, QuickFeePrintsForTheChosenPupilAndSession)
{
    pupil(7);
    postPayment(db(), rights, ctx(), payment(7, 100, 1));
    QuickFeeScreen w(app);
    // With nothing selected, the buttons only ask for a pupil.
    click(w, "cmdFeeRecord");
    EXPECT_EQ(sink.last()->text, "Select a student first, Please.");
    child<QLineEdit>(w, "txtSearch")->setText("pupil 7");
    const struct {
        const char* button;
        const char* layout;
    } cases[] = {{"cmdFeeRecord", "rptStFee"}, {"cmdRegister", "rptFeeRegShort"},
                 {"cmdCurrentReceipt", "rptFeeReceipt1"}, {"cmdReceiptDetails", "rptREcDetail"}};
    for (const auto& c : cases) {
        click(w, c.button);
        ASSERT_NE(w.lastPreview(), nullptr) << c.button;
        EXPECT_EQ(w.lastPreview()->document().name, QString::fromLatin1(c.layout));
        w.lastPreview()->close();
    }
    // Printing from the quick screen leaves the booked 100 unchanged.
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 100);
}

TEST_P(FeeAdjScreenTest, RegisteredForTheMainWindow)
{
    registerFeeScreens();
    // Each menu entry must resolve to a registered screen and be available.
    for (const char* entry : {"mnuFeeRecpt", "mnuQuick", "mnuLedger", "M11", "Command3"}) {
        const CommandEntry* e = findCommand(QString::fromLatin1(entry));
        ASSERT_NE(e, nullptr) << entry;
        EXPECT_TRUE(ScreenRegistry::has(e->screen)) << entry;
        EXPECT_TRUE(commandAvailable(*e)) << entry;
    }
    EXPECT_EQ(findCommand("mnuQuick")->shortcut, "F3");
}

INSTANTIATE_DB_TEST_SUITE_P(FeeAdjScreenTest);

} // namespace
