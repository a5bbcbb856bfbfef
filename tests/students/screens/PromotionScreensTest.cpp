// The session, withdrawal, previous-record and listing screens driven offscreen by object name.
#include "../StudentsFixture.h"

#include "academics/Sessions.h"
#include "core/AppContext.h"
#include "core/screens/Messages.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenHost.h"
#include "reports/GridModel.h"
#include "shell/screens/ScreenRegistry.h"
#include "students/Promotion.h"
#include "students/screens/ListingScreen.h"
#include "students/screens/SessionScreen.h"
#include "students/screens/WithdrawalScreens.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace school;
using namespace school::students;

namespace {

// Each test opens one screen on a second connection with every right, session kSession and user
// "clerk". Three active pupils are added, the first two with the same father, and pupils 1 and 2
// are linked as siblings in group 4.
class PromotionScreensTest : public test::StudentsTest {
protected:
    void SetUp() override
    {
        StudentsTest::SetUp();
        // When the base setup skips the test nothing else is built, so TearDown only resets null
        // pointers.
        if (IsSkipped())
            return;
        m_app = std::make_unique<AppContext>();
        m_app->db = secondConnection();
        m_app->rights = UserRights::all();
        m_app->currentSession = QString::fromLatin1(kSession);
        m_app->currentUser = QStringLiteral("clerk");
        // The ScreenContext holds a reference to *m_app, so m_app must outlive m_ctx; TearDown
        // resets them in that order.
        m_ctx = std::make_unique<ScreenContext>(ScreenContext{*m_app, nullptr});
        m_sink = std::make_unique<school::ui::RecordingSink>();
        // Questions the screens ask are answered yes unless a test sets answer to false before
        // clicking.
        m_sink->answer = true;
        addPupil(1, 1, "Ali Raza", "Umar Raza", true, 1, 1);
        addPupil(2, 2, "Bilal Raza", "Umar Raza", true, 1, 2);
        addPupil(3, 3, "Saad Khan", "Zaid Khan", true, 2, 3);
        // Because pupils 1 and 2 share group 4, the withdrawal test can check that striking off
        // pupil 2 leaves no Sibling rows at all.
        db().exec("insert into Sibling (STID, SBGID) values (1, 4), (2, 4)");
    }
    void TearDown() override
    {
        // The screen goes first because it refers to the context and the sink that are reset after
        // it.
        m_screen.reset();
        m_sink.reset();
        m_ctx.reset();
        m_app.reset();
        StudentsTest::TearDown();
    }
    // Builds screen S from the context plus any extra constructor arguments, takes ownership
    // (destroying any screen opened earlier in the test), shows it and returns it typed.
    template <typename S, typename... A>
    S& open(A&&... args)
    {
        auto* s = new S(*m_ctx, std::forward<A>(args)...);
        m_screen.reset(s);
        s->show();
        return *s;
    }
    template <typename W>
    W* child(const char* name)
    {
        // The lookup is by object name among all descendants of the current screen.
        W* w = m_screen->findChild<W*>(QString::fromLatin1(name));
        // A missing control fails the test without stopping it, and nullptr is still returned.
        EXPECT_NE(w, nullptr) << "no control " << name;
        return w;
    }
    void click(const char* name) { child<QPushButton>(name)->click(); }
    // This is the row count of the named grid's current model, so it reflects any search filter
    // applied so far.
    int rows(const char* grid) { return child<QTableView>(grid)->model()->rowCount(); }
    void screenshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR");
        // Pictures are taken only when the directory variable is set and only in the SQLite run,
        // so each name is written once.
        if (dir.isEmpty() || GetParam() != Dialect::SQLite)
            return;
        QDir().mkpath(dir);
        // Pending events are handled first so layout and painting are current when the widget is
        // grabbed.
        QApplication::processEvents();
        m_screen->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<ScreenContext> m_ctx;
    std::unique_ptr<school::ui::RecordingSink> m_sink;
    // Held as a plain QWidget so that open() can store any screen type here.
    std::unique_ptr<QWidget> m_screen;
};

TEST_P(PromotionScreensTest, TheScreensAreRegisteredForTheirCommands)
{
    ui::registerScreens();
    // Every command name must be known to the registry once registerScreens() has run.
    for (const char* name : {"frmSession", "frmWD", "frmWDRep", "frmWDBal", "oldRecord", "frmReport", "rptClassStrength",
                             "rptAdmissionForm", "rptSiblingGrp"})
        EXPECT_TRUE(ScreenRegistry::has(QString::fromLatin1(name))) << name;
}

TEST_P(PromotionScreensTest, SessionScreenSavesTheMapAndRunsThePromotion)
{
    SessionScreen& s = open<SessionScreen>();
    EXPECT_EQ(child<QLabel>("lblSession")->text(), QString::fromLatin1(kSession));
    // The map has three rows: class One's two sections and class Nine.
    EXPECT_EQ(rows("grdMap"), 3);
    EXPECT_FALSE(child<QRadioButton>("optPassed")->isEnabled());

    // Run with the map unsaved: refused before the question.
    click("cmdRun");
    // ASSERT rather than EXPECT, because last() is dereferenced on the next line.
    ASSERT_NE(m_sink->last(), nullptr);
    EXPECT_EQ(m_sink->last()->title, "Incomplete Map");

    // The present class One proposes Nine; its sections follow position.
    auto* cls = child<QComboBox>("cboClass");
    ui::chooseId(cls, QVariant(qint64(1)));
    auto* target = child<QComboBox>("cboPClass");
    // Choosing class One leaves exactly one proposed target, class id 2.
    ASSERT_EQ(target->count(), 1);
    EXPECT_EQ(ui::chosenId(target).toLongLong(), 2);
    // Nine is the last class: its pupils are withdrawn.
    ui::chooseId(cls, QVariant(qint64(2)));
    // For the last class the target's id reads 0 and its text names withdrawal.
    EXPECT_EQ(ui::chosenId(target).toLongLong(), 0);
    EXPECT_TRUE(target->currentText().contains("Withdraw"));
    click("cmdSave");
    ui::chooseId(cls, QVariant(qint64(1)));
    // Class One's two sections are saved one at a time; after both, no map row lacks a proposed
    // class.
    for (qint64 sec : {1, 2}) {
        ui::chooseId(child<QComboBox>("cboSection"), QVariant(qint64(sec)));
        click("cmdSave");
    }
    EXPECT_EQ(count("select count(*) from Promotion where PClassName is null"), 0);
    screenshot("frmSession");

    // The sink is emptied so that only messages raised by the real run are recorded.
    m_sink->clear();
    click("cmdRun");
    EXPECT_EQ(academics::activeSession(db()), "2017-18");
    EXPECT_EQ(m_app->currentSession, "2017-18");
    EXPECT_EQ(s.shownSession(), "2017-18");
    EXPECT_FALSE(child<QPushButton>("cmdRun")->isEnabled());
    // Both class One pupils are now active in class 2, and the one class Nine pupil is withdrawn
    // with reason "Course Completed".
    EXPECT_EQ(count("select count(*) from Student where ClassID = 2 and ACT = 1"), 2);
    EXPECT_EQ(count("select count(*) from Withdraw where Reason = 'Course Completed'"), 1);
}

TEST_P(PromotionScreensTest, RefreshAsksAndRebuildsTheMap)
{
    // The map is saved through the logic layer first, so every row has a proposed class before the
    // screen opens.
    saveProposedMap(db(), allRights(), QString::fromLatin1(kSession));
    open<SessionScreen>();
    // Declining the question must leave the saved map untouched.
    m_sink->answer = false;
    click("cmdRefresh");
    EXPECT_EQ(count("select count(*) from Promotion where PClassName is null"), 0);
    m_sink->answer = true;
    click("cmdRefresh");
    // After confirming, all three rows are rebuilt with no proposed class.
    EXPECT_EQ(count("select count(*) from Promotion where PClassName is null"), 3);
}

TEST_P(PromotionScreensTest, WithdrawalScreenStrikesOffTheChosenPupil)
{
    WithdrawalScreen& s = open<WithdrawalScreen>();
    EXPECT_EQ(rows("grdStudents"), 3);
    // The lower-case "bilal" still finds "Bilal Raza", so the search ignores letter case.
    child<QLineEdit>("txtSearch")->setText(QStringLiteral("bilal"));
    ASSERT_EQ(rows("grdStudents"), 1);
    s.choosePupil(0);
    EXPECT_EQ(child<QLabel>("lblSTID")->text(), "2");
    // Declining the confirmation must leave all three pupils active.
    m_sink->answer = false;
    click("cmdSave");
    EXPECT_EQ(count("select count(*) from Student where ACT = 1"), 3);
    m_sink->answer = true;
    click("cmdSave");
    // After confirming, pupil 2 is inactive with SLC set, the withdrawal grid gains his row, and
    // no Sibling row survives.
    EXPECT_EQ(count("select count(*) from Student where sTID = 2 and ACT = 0 and SLC = 1"), 1);
    EXPECT_EQ(rows("grdWithdraw"), 1);
    EXPECT_EQ(count("select count(*) from Sibling"), 0);
    child<QLineEdit>("txtSearch")->clear();
    screenshot("frmWD");
    // Nothing chosen now: the logic refuses.
    click("cmdSave");
    ASSERT_NE(m_sink->last(), nullptr);
    EXPECT_EQ(m_sink->last()->title, "St ID");
}

TEST_P(PromotionScreensTest, PreviousRecordFindsAndReadmits)
{
    // Pupil 3 is withdrawn through the logic layer, so the screen opens with exactly one previous
    // record.
    WithdrawalInput in;
    in.stid = 3;
    in.date = today();
    in.issuedBy = QStringLiteral("clerk");
    in.approvedBy = QStringLiteral("Principal");
    in.session = QString::fromLatin1(kSession);
    withdrawPupil(db(), allRights(), in);
    PreviousRecordScreen& s = open<PreviousRecordScreen>();
    EXPECT_EQ(rows("grdRecords"), 1);
    child<QLineEdit>("txtSearch")->setText(QStringLiteral("nobody"));
    EXPECT_EQ(rows("grdRecords"), 0);
    // The upper-case "KHAN" matches "Saad Khan"; the search ignores letter case.
    child<QLineEdit>("txtSearch")->setText(QStringLiteral("KHAN"));
    ASSERT_EQ(rows("grdRecords"), 1);
    s.chooseRow(0);
    EXPECT_EQ(s.shownPupil(), 3);
    screenshot("oldRecord");
    // Readmitting makes pupil 3 active again, deletes his Withdraw row and empties the grid.
    click("cmdReAdmit");
    EXPECT_EQ(count("select count(*) from Student where sTID = 3 and ACT = 1"), 1);
    EXPECT_EQ(count("select count(*) from Withdraw"), 0);
    EXPECT_EQ(rows("grdRecords"), 0);
}

TEST_P(PromotionScreensTest, ListingScreenShowsFilteredLists)
{
    ListingScreen& s = open<ListingScreen>();
    // With no filter checked, every active pupil is listed.
    click("cmdShow");
    EXPECT_EQ(rows("grdEnrolled"), 3);
    // The label text has two spaces before the colon.
    EXPECT_EQ(child<QLabel>("lblRecords")->text(), "Records  : 3");
    child<QCheckBox>("chkClass")->setChecked(true);
    ui::chooseId(child<QComboBox>("cboClass"), QVariant(qint64(1)));
    click("cmdShow");
    // Once "chkClass" is ticked and class 1 is chosen, only the two class One pupils remain, and
    // the screen's filter reports class 1.
    EXPECT_EQ(rows("grdEnrolled"), 2);
    EXPECT_EQ(s.enrolledFilter().classId, 1);
    screenshot("frmReport");
    s.showTab(ListingScreen::AllTab);
    child<QRadioButton>("optEveryone")->setChecked(true);
    click("cmdAShow");
    // The everyone option lists all three pupils and enables export.
    EXPECT_EQ(rows("grdAll"), 3);
    EXPECT_TRUE(child<QPushButton>("cmdAExport")->isEnabled());
}

TEST_P(PromotionScreensTest, WithdrawalReportsOpen)
{
    // With true the screen shows the balance grid, which is empty here.
    open<WithdrawalReportScreen>(true);
    click("cmdShow");
    EXPECT_EQ(rows("grdBalance"), 0);
    screenshot("frmWDBal");
    // This second open() destroys the balance screen; with false the object name is "frmWDRep".
    open<WithdrawalReportScreen>(false);
    EXPECT_EQ(m_screen->objectName(), "frmWDRep");
}

// Each TEST_P above runs once for every Dialect parameter.
INSTANTIATE_DB_TEST_SUITE_P(PromotionScreensTest);

} // namespace
