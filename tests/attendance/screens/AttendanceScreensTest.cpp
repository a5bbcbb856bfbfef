/*
 * Drives the attendance screens on both databases as a user would: the pupil day sheet, the staff
 * day sheet and the attendance-number editor, through controls found by object name, key presses
 * on the grid and button clicks. SetUp seeds pupils, staff, an off day and a holiday through db(),
 * then builds an AppContext on a second connection, so the screens write through one connection
 * and the checks read through another. SMS goes through a provider gateway aimed at FakeGateway,
 * and its recorded requests are inspected. The screenshot subclass saves PNG pictures of the same
 * screens.
 */
#include "../AttendanceFixture.h"
#include "academics/screens/ScreenFixture.h"
#include "attendance/StaffAttendance.h"
#include "attendance/screens/AttendanceNumberScreen.h"
#include "attendance/screens/AttendanceScreens.h"
#include "attendance/screens/DayMarks.h"
#include "attendance/screens/StaffAttendanceScreen.h"
#include "attendance/screens/StudentAttendanceScreen.h"
#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenKit.h"
#include "reports/screens/ReportPreview.h"
#include "sms/FakeGateway.h"

#include <QCheckBox>
#include <QComboBox>
#include "core/screens/DateBox.h"
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace school;
using namespace school::attendance;
using school::test::AttendanceTest;
using school::test::FakeGateway;
using school::test::MessageRecorder;

namespace {

// kScreenToday, 17 days later, is the screens' "today": 3 March is in the past and markable, 21
// March is in the future.
const QDate kScreenDay(2025, 3, 3);     // a Monday
const QDate kScreenToday(2025, 3, 20);

class AttendanceScreenTest : public AttendanceTest {
protected:
    void SetUp() override
    {
        AttendanceTest::SetUp();
        // A skipped base has no database, so seeding would fail.
        if (IsSkipped())
            return;
        // With Sunday off and 10–12 March a holiday, 9 March (a Sunday) and 11 March both count as
        // holidays in the cases below.
        setOffDay("Sunday");
        addHoliday(1, session(), QDate(2025, 3, 10), QDate(2025, 3, 12));
        // Pupils 1–3 are in section 11 and pupil 4 in section 12, so the section filter can be
        // checked; each has a distinct phone number, so an SMS request shows who it went to.
        addPupil(1, 1, 11, 1, true, "Ali O'Brien", "03000000001");
        addPupil(2, 1, 11, 2, true, "Bilal Ahmed", "03000000002");
        addPupil(3, 1, 11, 3, true, "Chand Bibi", "03000000003");
        addPupil(4, 1, 12, 1, true, "Dawood", "03000000004");
        addCategory(1, "Teaching");
        addCategory(2, "Support");
        // Two Teaching employees and one Support employee, for the category filter.
        addEmployee(1, 1, "Khan", true, "Male", "03000000011");
        addEmployee(2, 1, "Amna O'Neil", true, "Female", "03000000012");
        addEmployee(3, 2, "Guard", true, "Male", "03000000013");
        m_app = std::make_unique<AppContext>();
        // The screens use their own connection, not db(), which the assertions read through.
        m_app->db = secondConnection();
        m_app->rights = UserRights::all();
        m_app->currentSession = session();
        m_app->currentUser = QStringLiteral("tester");
        m_app->smsSignature = QStringLiteral("CMHS");
        m_app->schoolName = QStringLiteral("City School");
        // ScreenContext holds *m_app, so TearDown resets m_ctx before m_app.
        m_ctx = std::make_unique<ScreenContext>(ScreenContext{*m_app, nullptr});
        m_sink = std::make_unique<MessageRecorder>();
        sms::GatewaySettings s;
        s.kind = sms::GatewayKind::Provider;
        s.providerBrand = "SCHOOL";
        s.providerSecret = "secret";
        s.providerToken = "token";
        // Sends reach FakeGateway's local address and are recorded as requests.
        s.providerUrl = fake.baseUrl() + "/send";
        gateway.setSettings(s);
    }
    void TearDown() override
    {
        m_sink.reset();
        m_ctx.reset();
        m_app.reset();
        AttendanceTest::TearDown();
    }
    template <typename W>
    W* child(QWidget* screen, const char* name)
    {
        W* w = screen->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << "no control " << name;
        return w;
    }
    // Today and the gateway are set before the date, class 1 and section 11 are chosen, so the
    // grid loads the three pupils of that section.
    std::unique_ptr<StudentAttendanceScreen> pupilScreen(const QDate& day = kScreenDay)
    {
        auto s = std::make_unique<StudentAttendanceScreen>(*m_ctx);
        s->setToday(kScreenToday);
        s->setGateway(&gateway);
        child<school::ui::DateBox>(s.get(), "dtpDate")->setDate(day);
        ui::chooseId(child<QComboBox>(s.get(), "cboClass"), 1);
        ui::chooseId(child<QComboBox>(s.get(), "cboSection"), 11);
        return s;
    }
    // The displayed text of one grid column, top row first.
    QStringList gridColumn(QWidget* s, int col)
    {
        auto* v = child<QTableView>(s, "grdDay");
        QStringList out;
        for (int r = 0; r < v->model()->rowCount(); ++r)
            out << v->model()->index(r, col).data().toString();
        return out;
    }
    // Empty until a screen has shown a message.
    QString lastMessage() const { return m_sink->last() ? m_sink->last()->text : QString(); }

    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<ScreenContext> m_ctx;
    std::unique_ptr<MessageRecorder> m_sink;
    FakeGateway fake;
    sms::SmsGateway gateway;
};

// Each name must give a widget whose objectName matches, since controls and lookups go by that
// name.
TEST_P(AttendanceScreenTest, ScreensAreRegistered)
{
    registerAttendanceScreens();
    for (const char* name : {"frmAttendNo", "frmStdAtt", "frmStaffAtt"}) {
        const ScreenFactory* make = ScreenRegistry::find(QString::fromLatin1(name));
        ASSERT_NE(make, nullptr) << name;
        // The unique_ptr owns each created widget, so it is destroyed at the end of its loop pass.
        std::unique_ptr<QWidget> w((*make)(*m_ctx, OpenRequest{QString::fromLatin1(name), 0, {}}));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), name);
    }
}

TEST_P(AttendanceScreenTest, CreateThenMarkADayByKeyboardAndSave)
{
    auto s = pupilScreen();
    EXPECT_EQ(child<QComboBox>(s.get(), "cboSession")->currentText(), session());
    // Nothing shows until the month exists; Create makes it and turns the button into Update.
    EXPECT_EQ(s->model()->rowCount(), 0);
    child<QPushButton>(s.get(), "cmdCreate")->click();
    EXPECT_EQ(lastMessage(), "Month Updated.");
    EXPECT_EQ(child<QPushButton>(s.get(), "cmdCreate")->text(), "Update");
    EXPECT_EQ(gridColumn(s.get(), 1), (QStringList{"Ali O'Brien", "Bilal Ahmed", "Chand Bibi"}));
    EXPECT_EQ(child<QLabel>(s.get(), "lblTotal")->text(), "Total : 3");
    // Looking wrote nothing: no pupil is marked yet.
    EXPECT_EQ(count("select count(*) from StdAttendance where D3 is not null"), 0);

    // The cursor starts on the first pupil's mark: "a" marks him absent and moves on, "x" is
    // refused, Enter leaves Bilal unmarked, "l" gives Chand leave.
    auto* grid = child<QTableView>(s.get(), "grdDay");
    // Keys go to the mark cell of the first pupil.
    EXPECT_EQ(grid->currentIndex().column(), s->model()->markColumn());
    QTest::keyClick(grid, Qt::Key_A);
    QTest::keyClick(grid, Qt::Key_X);
    // Enter leaves Bilal blank; the save below stores blank as "P".
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_L);
    EXPECT_EQ(gridColumn(s.get(), 5), (QStringList{"A", "", "L"}));
    EXPECT_EQ(count("select count(*) from StdAttendance where D3 is not null"), 0);   // typed, not saved

    // Save writes all three marks; pupil 4 is in section 12 and stays unmarked, and the model is
    // clean again.
    child<QPushButton>(s.get(), "cmdSave")->click();
    EXPECT_EQ(pupilMark(1, kScreenDay), "A");
    EXPECT_EQ(pupilMark(2, kScreenDay), "P");
    EXPECT_EQ(pupilMark(3, kScreenDay), "L");
    EXPECT_EQ(pupilMark(4, kScreenDay), "");   // another section
    EXPECT_FALSE(s->model()->dirty());
}

TEST_P(AttendanceScreenTest, HolidaysAndFutureDaysCannotBeMarked)
{
    createPupilMonth(db(), all(), session(), kScreenDay);
    // A snapshot of every mark, so the end can show that nothing was written.
    const QString before = allMarks();
    struct Case {
        QDate date;
        const char* caption;
        bool columnShown;
    } cases[] = {{QDate(2025, 3, 11), "Holiday", false},
                 {QDate(2025, 3, 9), "Holiday", false},
                 {QDate(2025, 3, 21), "", true}};   // after today: shown, not markable
    for (const Case& c : cases) {
        auto s = pupilScreen(c.date);
        EXPECT_EQ(child<QLabel>(s.get(), "lblHoliday")->text(), c.caption);
        auto* grid = child<QTableView>(s.get(), "grdDay");
        // Holidays hide the mark column, while a future day shows it; in all three cases Save is
        // off and pressing A changes nothing.
        EXPECT_EQ(!grid->isColumnHidden(s->model()->markColumn()), c.columnShown);
        EXPECT_FALSE(child<QPushButton>(s.get(), "cmdSave")->isEnabled());
        QTest::keyClick(grid, Qt::Key_A);
        EXPECT_FALSE(s->model()->dirty());
    }
    // An older session: rows of that session only (none), never markable.
    auto s = pupilScreen();
    // "2023-24" is older than session(): the grid reads that session's rows, and there are none.
    child<QComboBox>(s.get(), "cboSession")->setCurrentText("2023-24");
    EXPECT_EQ(s->model()->rowCount(), 0);
    EXPECT_FALSE(child<QCheckBox>(s.get(), "chkAbsent")->isEnabled());
    EXPECT_EQ(allMarks(), before);
}

TEST_P(AttendanceScreenTest, AbsentPupilsAreMessagedAfterSaving)
{
    createPupilMonth(db(), all(), session(), kScreenDay);
    auto s = pupilScreen();
    auto* send = child<QPushButton>(s.get(), "cmdSendSMS");
    child<QCheckBox>(s.get(), "chkAbsent")->setChecked(true);
    EXPECT_TRUE(send->isEnabled());
    // Typed into the model but not saved, so sending must refuse.
    s->model()->setMark(0, "a");
    send->click();   // typed but not saved: nothing leaves
    EXPECT_EQ(lastMessage(), "Save the day's marks before sending SMS.");
    EXPECT_TRUE(fake.requests().isEmpty());
    child<QPushButton>(s.get(), "cmdSave")->click();
    // Sending runs asynchronously; the spy waits up to 10 s for finished.
    QSignalSpy done(s->sender(), &AbsenceSender::finished);
    send->click();
    ASSERT_TRUE(done.wait(10000));
    ASSERT_EQ(fake.requests().size(), 1);
    // Only pupil 1 is absent, so exactly one request goes to his number.
    EXPECT_TRUE(QString::fromUtf8(fake.requests()[0].body).contains("to=03000000001"));
    EXPECT_EQ(child<QLabel>(s.get(), "lblSmsStatus")->text(), "1 of 1 messages sent.");

    // Without the SMS Management rights the button stays off.
    m_app->rights.set(Section::SmsManagement, Right::Save, false);
    auto t = pupilScreen();
    child<QCheckBox>(t.get(), "chkAbsent")->setChecked(true);
    EXPECT_FALSE(child<QPushButton>(t.get(), "cmdSendSMS")->isEnabled());
}

TEST_P(AttendanceScreenTest, AttendanceNumbersAreWrittenByPupil)
{
    // With no CNO, pupil 2 sorts first.
    db().exec("update Student set CNO = NULL where STID = 2");
    AttendanceNumberScreen s(*m_ctx);
    ui::chooseId(child<QComboBox>(&s, "cboClass"), 1);
    ui::chooseId(child<QComboBox>(&s, "cboSection"), 11);
    ASSERT_EQ(s.model()->rowCount(), 3);
    // Pupil 2 has no number: he comes first; typing 7 writes his number, not the row's.
    EXPECT_EQ(s.model()->rows()[0].stid, 2);
    // setData writes straight to Student for the row's stid, with no Save step, so the query sees
    // 7 at once.
    EXPECT_TRUE(s.model()->setData(s.model()->index(0, 0), "7"));
    EXPECT_EQ(count("select CNO from Student where STID = 2"), 7);
    // Non-numeric text and the name column are refused, and the stored number stays 7.
    EXPECT_FALSE(s.model()->setData(s.model()->index(0, 0), "x"));
    EXPECT_FALSE(s.model()->setData(s.model()->index(0, 1), "New name"));
    EXPECT_EQ(count("select CNO from Student where STID = 2"), 7);
    // Without the Edit right the numbers cannot be typed.
    m_app->rights.set(kAttendanceSection, Right::Edit, false);
    AttendanceNumberScreen t(*m_ctx);
    ui::chooseId(child<QComboBox>(&t, "cboClass"), 1);
    ui::chooseId(child<QComboBox>(&t, "cboSection"), 11);
    // Without Edit, the number cell loses ItemIsEditable.
    EXPECT_FALSE(t.model()->flags(t.model()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_P(AttendanceScreenTest, StaffDayOfOneCategory)
{
    StaffAttendanceScreen s(*m_ctx);
    s.setToday(kScreenToday);
    s.setGateway(&gateway);
    child<school::ui::DateBox>(&s, "dtpDate")->setDate(kScreenDay);
    child<QPushButton>(&s, "cmdCreate")->click();
    EXPECT_EQ(lastMessage(), "Month Updated.");
    // All three employees show until category 1 narrows the list to two.
    EXPECT_EQ(s.model()->rowCount(), 3);
    ui::chooseId(child<QComboBox>(&s, "cboCategory"), 1);
    ASSERT_EQ(s.model()->rowCount(), 2);
    auto* grid = child<QTableView>(&s, "grdDay");
    // Enter leaves Khan blank (saved as "P"), and S marks Amna sick.
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_S);
    child<QPushButton>(&s, "cmdSave")->click();
    EXPECT_EQ(staffMark(1, kScreenDay), "P");
    EXPECT_EQ(staffMark(2, kScreenDay), "S");
    EXPECT_EQ(staffMark(3, kScreenDay), "");   // the other category
    for (const char* box : {"chkAbsent", "chkLeave", "chkSick"})
        EXPECT_FALSE(child<QCheckBox>(&s, "chkAbsent")->isChecked()) << box;
    EXPECT_FALSE(child<QPushButton>(&s, "cmdSendSMS")->isEnabled());
    // Ticking Sick sends only to the sick employee, Amna.
    child<QCheckBox>(&s, "chkSick")->setChecked(true);
    QSignalSpy done(s.sender(), &AbsenceSender::finished);
    child<QPushButton>(&s, "cmdSendSMS")->click();
    ASSERT_TRUE(done.wait(10000));
    ASSERT_EQ(fake.requests().size(), 1);
    EXPECT_TRUE(QString::fromUtf8(fake.requests()[0].body).contains("to=03000000012"));
}

TEST_P(AttendanceScreenTest, ReportsReadTheChosenSession)
{
    createPupilMonth(db(), all(), session(), kScreenDay);
    createStaffMonth(db(), all(), session(), kScreenDay);
    auto s = pupilScreen();
    child<QPushButton>(s.get(), "cmdReport")->click();
    auto* preview = s->findChild<report::ReportPreview*>();
    ASSERT_NE(preview, nullptr);
    // The report heading carries the session, class and section chosen on the screen.
    EXPECT_EQ(preview->document().textsNamed(0, "Label10"), QStringList{"Session : 2024-25,  Class : One, Section : A"});
    EXPECT_EQ(preview->document().textsNamed(0, "Text2"), (QStringList{"Ali O'Brien", "Bilal Ahmed", "Chand Bibi"}));
    // The preview is a child of the screen; deleting it makes the next findChild return the new
    // preview.
    delete preview;
    // The older session's sheet of the month: the grid and the report both read it (empty).
    child<QComboBox>(s.get(), "cboSession")->setCurrentText("2023-24");
    child<QPushButton>(s.get(), "cmdReport")->click();
    preview = s->findChild<report::ReportPreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->document().textsNamed(0, "Text2").isEmpty());

    StaffAttendanceScreen t(*m_ctx);
    t.setToday(kScreenToday);
    child<school::ui::DateBox>(&t, "dtpDate")->setDate(kScreenDay);
    // Category 2 holds only Guard.
    ui::chooseId(child<QComboBox>(&t, "cboCategory"), 2);
    child<QPushButton>(&t, "cmdReport")->click();
    auto* staff = t.findChild<report::ReportPreview*>();
    ASSERT_NE(staff, nullptr);
    EXPECT_EQ(staff->document().name, "rptStaffAtt");
    EXPECT_EQ(staff->document().textsNamed(0, "Label24"), QStringList{"Session : 2024-25, Category : Support"});
    EXPECT_EQ(staff->document().textsNamed(0, "Text2"), QStringList{"Guard"});
}

// ---------------------------------------------------------------- pictures for the guide

class AttendanceScreenshotTest : public AttendanceScreenTest {
protected:
    void grab(QWidget* w, const char* name)
    {
        // Saved to SCHOOL_SCREENSHOT_DIR, or the temporary folder by default; processEvents lets
        // the shown window lay out before the grab.
        const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR", QDir::tempPath());
        QDir().mkpath(dir);
        w->show();
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
    }
};

TEST_P(AttendanceScreenshotTest, Screenshot)
{
    // The pictures look the same on both dialects, so only SQLite takes them.
    if (GetParam() != Dialect::SQLite)
        GTEST_SKIP() << "one picture is enough";
    createPupilMonth(db(), all(), session(), kScreenDay);
    createStaffMonth(db(), all(), session(), kScreenDay);
    {
        auto s = pupilScreen();
        // Marks go into the model directly and are saved, then Absent is ticked, so the picture
        // shows saved marks with sending enabled.
        s->model()->setMark(0, "A");
        s->model()->setMark(2, "L");
        child<QPushButton>(s.get(), "cmdSave")->click();
        child<QCheckBox>(s.get(), "chkAbsent")->setChecked(true);
        grab(s.get(), "frmStdAtt");
    }
    {
        StaffAttendanceScreen s(*m_ctx);
        s.setToday(kScreenToday);
        child<school::ui::DateBox>(&s, "dtpDate")->setDate(kScreenDay);
        // The staff mark is only typed, never saved.
        s.model()->setMark(1, "S");
        grab(&s, "frmStaffAtt");
    }
    {
        AttendanceNumberScreen s(*m_ctx);
        ui::chooseId(child<QComboBox>(&s, "cboClass"), 1);
        ui::chooseId(child<QComboBox>(&s, "cboSection"), 11);
        grab(&s, "frmAttendNo");
    }
}

// Both suites run once per dialect.
INSTANTIATE_DB_TEST_SUITE_P(AttendanceScreenTest);
INSTANTIATE_DB_TEST_SUITE_P(AttendanceScreenshotTest);

} // namespace
