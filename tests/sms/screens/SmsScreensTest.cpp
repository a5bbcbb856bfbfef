/*
 * Runs the message wizard and report screens through their buttons with a fake gateway. SetUp adds
 * five pupils, pupil 5 with the number "0300", and builds an AppContext on a second connection
 * with every right, plus a ScreenContext holding it; a message handler records every message and
 * answers yes. compose walks the wizard from Main to Target to SMS Text and saves a custom message
 * to class 1. The tests send and stop a run, resume it and list the result, check the length
 * counter and the selected-pupil target, deletion and its right, closing the window during a send,
 * and take pictures.
 */
#include "sms/SmsFixture.h"

#include "common/ScreenTest.h"
#include "core/AppContext.h"
#include "core/screens/DateBox.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "sms/screens/SmsGenScreen.h"
#include "sms/screens/SmsRepScreen.h"
#include "reports/ReportPainter.h"
#include "reports/ReportRun.h"

#include <QComboBox>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

using namespace school;
using namespace school::sms;
using school::test::child;

namespace {

class SmsScreenTest : public school::test::SmsTest {
protected:
    void SetUp() override
    {
        SmsTest::SetUp();
        if (IsSkipped())
            return;
        // addPupil takes STID, class ID and section ID; pupils 1, 2, 3 and 5 are in class 1, pupil
        // 4 in class 2.
        addPupil(1, 1, 11, "Ann D'Souza");
        addPupil(2, 1, 11, "Bilal Ahmed");
        addPupil(3, 1, 12, "Chand Bibi");
        addPupil(4, 2, 21, "Dawood Khan");
        // The three pupils with full numbers are those the message reaches, as the counter "3/3"
        // below shows; this one is left out.
        addPupil(5, 1, 11, "Eman No Phone", "0300");
        m_app = std::make_unique<AppContext>();
        // The screens use their own connection, while the test reads through db().
        m_app->db = secondConnection();
        m_app->rights = UserRights::all();
        m_app->currentSession = ctx.session;
        m_app->currentFeeMonth = ctx.feeMonth;
        m_app->smsSignature = ctx.signature;
        m_app->currentUser = QStringLiteral("tester");
        m_ctx = std::make_unique<ScreenContext>(ScreenContext{*m_app, nullptr});
        // Returning true answers each question with yes, so Delete goes through without a click.
        ui::setMessageHandler([this](const ui::Message& m) {
            shown.push_back(m);
            return true;
        });
    }
    void TearDown() override
    {
        // The context is reset before the AppContext it refers to, and the handler cleared before
        // the fixture's vector goes.
        ui::setMessageHandler({});
        m_ctx.reset();
        m_app.reset();
        SmsTest::TearDown();
    }

    // Composes a custom message to class 1 on the screen and saves it.
    void compose(SmsGenScreen& s, const QString& text)
    {
        clickButton(&s, "cmdNext");   // Main -> Target
        // The tab index shows the wizard moved; class is chosen on the Target tab.
        ASSERT_EQ(child<QTabWidget>(&s, "tabWizard")->currentIndex(), 1);
        ui::chooseId(child<QComboBox>(&s, "cboClass"), 1);
        clickButton(&s, "cmdNext");   // Target -> SMS Text
        child<QPlainTextEdit>(&s, "txtMain")->setPlainText(text);
        clickButton(&s, "cmdSave");
    }
    static void clickButton(QWidget* w, const char* name) { school::test::clickButton(w, name); }

    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<ScreenContext> m_ctx;
    std::vector<ui::Message> shown;
};

TEST_P(SmsScreenTest, ComposeSendStopResumeAndReport)
{
    SmsGenScreen s(*m_ctx, gateway);
    s.setToday(ctx.today);
    compose(s, "Parents' meeting on Friday");
    // After Save the wizard jumps to tab 4, the sending tab.
    ASSERT_EQ(child<QTabWidget>(&s, "tabWizard")->currentIndex(), 4);
    EXPECT_EQ(child<QLabel>(&s, "lblRemaining")->text(), "SMS Remaining : 3/3");
    EXPECT_EQ(child<QLineEdit>(&s, "txtSMSID")->text(), "1");

    // Interval 0 sends the rows back to back.
    s.studentPanel()->setIntervalMs(0);
    int done = 0;
    clickButton(&s, "cmdStart");
    ASSERT_NE(s.studentPanel()->run(), nullptr);
    // The run exists only after Start, so the connection is made here; Stop is clicked as the
    // first row finishes.
    QObject::connect(s.studentPanel()->run(), &SmsRun::rowDone, [&] {
        if (++done == 1)
            clickButton(&s, "cmdStop");
    });
    // Start is enabled again once the run has stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QPushButton>(&s, "cmdStart")->isEnabled(); }, 10000));
    EXPECT_EQ(requestedMobiles().size(), 1);
    EXPECT_EQ(child<QLabel>(&s, "lblRemaining")->text(), "SMS Remaining : 2/3");

    clickButton(&s, "cmdStart");
    // Resuming sends only the two rows still waiting: three numbers in all, each once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestedMobiles().size() == 3 && child<QPushButton>(&s, "cmdStart")->isEnabled(); }, 10000));
    const QStringList mobiles = requestedMobiles();
    EXPECT_EQ(QSet<QString>(mobiles.begin(), mobiles.end()).size(), 3);
    EXPECT_TRUE(child<QLabel>(&s, "lblProgress")->text().startsWith("Sent: 3   Failed: 0   Pending: 0"))
        << child<QLabel>(&s, "lblProgress")->text().toStdString();
    EXPECT_EQ(requestedTexts().front(), "Parents' meeting on Friday");

    // Sent today: the report screen lists the three.
    db().exec("update StdSMSDet set Dat = ?", {QDate::currentDate()});
    SmsRepScreen rep(*m_ctx);
    clickButton(&rep, "cmdList");
    EXPECT_EQ(child<QTableView>(&rep, "grdList")->model()->rowCount(), 3);
    child<QRadioButton>(&rep, "optAttendance")->setChecked(true);
    clickButton(&rep, "cmdList");
    // The message is custom, so the Attendance type lists none of it.
    EXPECT_EQ(child<QTableView>(&rep, "grdList")->model()->rowCount(), 0);
}

TEST_P(SmsScreenTest, LengthCounterSummaryAndSelectedPupils)
{
    SmsGenScreen s(*m_ctx, gateway);
    clickButton(&s, "cmdNext");
    // Choosing selected pupils fills the grid, which must hold at least the four class-1 pupils.
    child<QRadioButton>(&s, "optSelected")->setChecked(true);
    auto* grid = child<QTableWidget>(&s, "grdPupils");
    ASSERT_GE(grid->rowCount(), 4);
    // Double-click marks a pupil (the grid is ordered by name: Ann first).
    emit grid->cellDoubleClicked(0, 1);
    clickButton(&s, "cmdNext");
    EXPECT_EQ(child<QLabel>(&s, "lblLength")->text(), "0-0");
    // 100 characters of main text and 60 of second text make the counter read "1-0"; with both
    // empty it reads "0-0".
    child<QPlainTextEdit>(&s, "txtMain")->setPlainText(QString(100, 'x'));
    child<QPlainTextEdit>(&s, "txtSup")->setPlainText(QString(60, 'y'));
    EXPECT_EQ(child<QLabel>(&s, "lblLength")->text(), "1-0");
    EXPECT_TRUE(child<QLabel>(&s, "lblSummary")->text().contains("Target : selected Students"));
    clickButton(&s, "cmdSave");
    // Only the marked pupil gets a detail row.
    EXPECT_EQ(db().scalar("select count(*) from StdSMSDet").toInt(), 1);
    EXPECT_EQ(db().scalar("select Name from StdSMSDet").toString(), "Ann D'Souza");
    // No mark was written to the pupils' rows.
    EXPECT_EQ(db().scalar("select count(*) from Student where SMSDone = 1 or SMStmp = 1").toInt(), 0);
}

TEST_P(SmsScreenTest, DeleteAsksAndNeedsTheRight)
{
    // saveCustom stores a message the screen then picks as its chosen one.
    const qint64 smid = saveCustom();
    m_app->rights.set(Section::SmsManagement, Right::Delete, false);
    {
        // This screen is destroyed at the end of the block, before the rights are given back.
        SmsGenScreen s(*m_ctx, gateway);
        EXPECT_FALSE(child<QPushButton>(&s, "cmdDelete")->isEnabled());
    }
    m_app->rights = UserRights::all();
    SmsGenScreen s(*m_ctx, gateway);
    EXPECT_EQ(s.studentPanel()->chosenMessage(), smid);
    clickButton(&s, "cmdDelete");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "Do you want to delete this message record?");
    // The handler answered the question with yes, so every row of the message is gone.
    EXPECT_EQ(db().scalar("select count(*) from StdSMSDet where SMID = ?", {smid}).toInt(), 0);
}

TEST_P(SmsScreenTest, ClosingTheWindowStopsAfterTheMessageOnItsWay)
{
    const qint64 smid = saveCustom();
    gateway.setTimeouts(GatewayKind::Provider, {1000, 1000, 0});
    // The server check is answered; the first message never is (the gateway gives up on it).
    server.script({school::test::FakeGateway::Answer::reply(200, "OK", "OK"), school::test::FakeGateway::Answer::silent()});
    auto s = std::make_unique<SmsGenScreen>(*m_ctx, gateway);
    // Waiting for the check keeps it from taking the silent answer meant for the message.
    ASSERT_TRUE(server.waitForRequests(1));
    s->studentPanel()->setIntervalMs(0);
    clickButton(s.get(), "cmdStart");
    // The screen is closed only once a message is on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->studentPanel()->run() && s->studentPanel()->run()->inFlight(); }, 5000));
    // A QPointer is used because the run is deleted on its own after the screen is gone; it turns
    // null then.
    const QPointer<SmsRun> run = s->studentPanel()->run();
    s->close();
    s.reset();
    // The answer (here: none in time) is still written to its row, and the run then ends and
    // goes: once it is gone, nothing more can be sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.isNull(); }, 15000));
    // The unanswered message is recorded as failed on its row, and no further row is sent.
    EXPECT_EQ(state(smid, 1), int(QueueState::Failed));
    EXPECT_EQ(requestedMobiles().size(), 1);
    EXPECT_EQ(queueCounts(db(), Audience::Students, smid).pending, 2);
}

class SmsScreenshotTest : public SmsScreenTest {};

TEST_P(SmsScreenshotTest, Screenshot)
{
    if (GetParam() != Dialect::SQLite)
        GTEST_SKIP() << "one picture is enough";
    // Pupils 6 to 12 are added to class 1, section 11, so the queue has rows still waiting.
    for (int i = 6; i <= 12; ++i)
        addPupil(i, 1, 11);
    const qint64 smid = saveCustom("School will remain closed on Monday due to the polling.");
    // Three sent, one refused by the gateway, the rest waiting.
    for (int i = 0; i < 4; ++i) {
        // Four rows are taken from the queue; the third (i == 2) is failed with the gateway's
        // answer, the others sent.
        const auto row = takeNext(db(), Audience::Students, smid);
        recordOutcome(db(), Audience::Students, smid, row->id, i == 2 ? QueueState::Failed : QueueState::Sent,
                      "School will remain closed on Monday due to the polling.",
                      i == 2 ? QStringLiteral("The gateway answered 500: quota exceeded") : QString(), QDate::currentDate());
    }
    {
        SmsGenScreen s(*m_ctx, gateway);
        clickButton(&s, "cmdNext");
        ui::chooseId(child<QComboBox>(&s, "cboClass"), 1);
        clickButton(&s, "cmdNext");
        child<QPlainTextEdit>(&s, "txtMain")->setPlainText("Parents' meeting on Friday at 10 am.");
        child<QPlainTextEdit>(&s, "txtSup")->setPlainText("Please bring the report card.");
        EXPECT_TRUE(school::test::grabScreen(&s, "frmSMSGen-text.png", QSize(900, 640)));
        // Tab 4 is the sending tab; the picture waits for its server check to succeed.
        child<QTabWidget>(&s, "tabWizard")->setCurrentIndex(4);
        EXPECT_TRUE(QTest::qWaitFor([&] { return child<QLabel>(&s, "lblServer")->text() == "Server Connected"; }, 5000));
        EXPECT_TRUE(school::test::grabScreen(&s, "frmSMSGen.png", QSize(900, 640)));
    }
    {
        SmsRepScreen rep(*m_ctx);
        clickButton(&rep, "cmdList");
        EXPECT_TRUE(school::test::grabScreen(&rep, "frmSMSRep.png", QSize(1000, 560)));
        // The report is printed with the filter the screen listed with, in landscape, and page 0
        // is drawn at 96 dots per inch.
        const SmsReportFilter f = rep.filter();
        const Query q = smsReportQuery(UserRights::all(), f);
        report::ReportFlags flags;
        flags.landscape = true;
        const report::ReportDocument doc = report::RunReport(db(), smsReportLayout(f), q.sql, q.binds, flags);
        ASSERT_GE(doc.pageCount(), 1);
        EXPECT_TRUE(report::renderPage(doc, 0, 96).save(school::test::screenshotPath("rptSMSRep.png")));
    }
}

INSTANTIATE_DB_TEST_SUITE_P(SmsScreenTest);
// The screenshot suite takes the same parameter but skips every dialect but SQLite.
INSTANTIATE_DB_TEST_SUITE_P(SmsScreenshotTest);

} // namespace
