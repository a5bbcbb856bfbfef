/*
 * Tests for the SMS queue: counting text length and send pacing, running a saved message through
 * SmsRun against a scripted fake gateway, and taking and recording queue rows directly. They also
 * cover composing, saving and deleting student and staff messages, rights checks, and the checkSms
 * consistency check. Each test seeds pupils or staff through the SmsTest fixture, saves a message
 * to get its SMID, then runs or inspects it through the fixture's db(), gateway, server and
 * state/reason helpers. The fake server keeps every request made within one test, so checks after
 * a second run count the first run's requests too.
 */
#include "sms/SmsFixture.h"

#include "core/Refusal.h"
#include "sms/SmsCheck.h"

#include <QSet>

#include <map>

using namespace school;
using namespace school::sms;
using school::test::FakeGateway;
using school::test::SmsTest;

namespace {

// Each shown value is full 160-character parts, a dash, then the leftover characters, counted over
// main and extra text together: 100 + 60 = 160 gives "1-0", and 200 + 200 = 400 = 2 × 160 + 80
// gives "2-80".
TEST(SmsLengthCounter, PartsAndRest)
{
    const struct {
        int main, extra;
        const char* shown;
    } cases[] = {{0, 0, "0-0"}, {1, 0, "0-1"}, {159, 0, "0-159"}, {160, 0, "1-0"}, {100, 60, "1-0"},
                 {161, 0, "1-1"}, {200, 200, "2-80"}};
    for (const auto& c : cases)
        EXPECT_EQ(lengthCounter(QString(c.main, 'x'), QString(c.extra, 'y')), c.shown) << c.main << "+" << c.extra;
}

// Pacing is per part: an empty text waits as long as one full part, 161 characters cost two parts,
// and the provider gateway waits 2500 ms even for an empty text.
TEST(SmsPacing, EmptyTextStillWaitsAndProviderKeepsItsPace)
{
    EXPECT_GT(pacingMs(GatewayKind::Smartphone, 0), 0);
    EXPECT_EQ(pacingMs(GatewayKind::Smartphone, 0), pacingMs(GatewayKind::Smartphone, 160));
    EXPECT_EQ(pacingMs(GatewayKind::Smartphone, 161), 2 * pacingMs(GatewayKind::Smartphone, 1));
    EXPECT_EQ(pacingMs(GatewayKind::Provider, 0), 2500);
}

// Empty subclass so the fixture can be used with TEST_P and instantiated per database at the end
// of the file.
class SmsQueueTest : public SmsTest {};

// The scripted answers are consumed in request order, so the failures land on pupils 5 and 12 only
// because the run takes rows in pupil order.
TEST_P(SmsQueueTest, QueueOfTwentyWithTwoFailuresMarksEachRowTruthfully)
{
    for (int i = 1; i <= 20; ++i)
        addPupil(i);
    const qint64 smid = saveCustom();
    ASSERT_EQ(queueCounts(db(), Audience::Students, smid).pending, 20);
    // Requests 5 and 12 are refused.
    for (int i = 1; i <= 20; ++i)
        server.script({i == 5 || i == 12 ? FakeGateway::Answer::reply(500, "Server Error", "quota exceeded")
                                         : FakeGateway::Answer::reply(200, "OK", "OK")});

    // An interval of 0 removes the pacing wait so twenty sends finish quickly; the same holds for
    // every run below.
    SmsRun run(db(), gateway, Audience::Students, smid, ctx);
    run.setIntervalMs(0);
    int ticksInFlight = 0;
    // Counts ticks that arrive while a send is still outstanding; expecting zero checks that a
    // tick never overlaps an unfinished request.
    QObject::connect(&run, &SmsRun::tick, [&] { ticksInFlight += run.inFlight() ? 1 : 0; });
    bool completed = false;
    QObject::connect(&run, &SmsRun::finished, [&](bool c, const QString&) { completed = c; });
    run.start(UserRights::all());
    ASSERT_TRUE(runToEnd(run));
    EXPECT_TRUE(completed);
    EXPECT_EQ(ticksInFlight, 0);

    const QueueCounts c = queueCounts(db(), Audience::Students, smid);
    EXPECT_EQ(c.sent, 18);
    EXPECT_EQ(c.failed, 2);
    EXPECT_EQ(c.pending, 0);
    EXPECT_EQ(server.requests().size(), 20);
    // The refused rows must be Failed and keep the server's response body in their reason, not
    // just the status line.
    for (qint64 failed : {5, 12}) {
        EXPECT_EQ(state(smid, failed), int(QueueState::Failed)) << failed;
        EXPECT_TRUE(reason(smid, failed).contains("quota exceeded")) << reason(smid, failed).toStdString();
    }
    EXPECT_EQ(state(smid, 6), int(QueueState::Sent));
    EXPECT_EQ(db().scalar("select TxtMain from StdSMSDet where SMID = ? and STID = 6", {smid}).toString(),
              "School closed tomorrow");
    // Nothing pending: the message is done.
    EXPECT_EQ(count("select done from StdSMS where SMID = ?", {smid}), 1);
    // The message leaves no rows behind in QstdSMS.
    EXPECT_EQ(count("select count(*) from QstdSMS where SMID = ?", {smid}), 0);
}

TEST_P(SmsQueueTest, StopAfterSevenThenResumeSendsTheOtherThirteenOnce)
{
    for (int i = 1; i <= 20; ++i)
        addPupil(i);
    // The first run lives in its own scope, so it is destroyed before the second run on the same
    // message starts.
    const qint64 smid = saveCustom();
    {
        SmsRun run(db(), gateway, Audience::Students, smid, ctx);
        run.setIntervalMs(0);
        int done = 0;
        // Stopping from inside rowDone after the seventh row must end the run without sending the
        // remaining thirteen.
        QObject::connect(&run, &SmsRun::rowDone, [&](qint64, int, const QString&) {
            if (++done == 7)
                run.stop();
        });
        run.start(UserRights::all());
        ASSERT_TRUE(runToEnd(run));
    }
    EXPECT_EQ(server.requests().size(), 7);
    EXPECT_EQ(queueCounts(db(), Audience::Students, smid).pending, 13);

    SmsRun again(db(), gateway, Audience::Students, smid, ctx);
    again.setIntervalMs(0);
    again.start(UserRights::all());
    ASSERT_TRUE(runToEnd(again));
    // Requests from both runs accumulate on the server, so 20 distinct mobiles means each pupil
    // was sent once across the stop and the resume.
    const QStringList mobiles = requestedMobiles();
    ASSERT_EQ(mobiles.size(), 20);
    EXPECT_EQ(QSet<QString>(mobiles.begin(), mobiles.end()).size(), 20);
    EXPECT_EQ(queueCounts(db(), Audience::Students, smid).sent, 20);
}

TEST_P(SmsQueueTest, CrashBetweenSendingAndWritingNeverSendsThatRowAgain)
{
    for (int i = 1; i <= 4; ++i)
        addPupil(i);
    const qint64 smid = saveCustom();
    // A run takes row 1 and the message leaves; the program dies before the answer is written.
    const std::optional<QueueRow> taken = takeNext(db(), Audience::Students, smid);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, 1);
    EXPECT_TRUE(gateway.sendSmsAndWait("School closed tomorrow", taken->mobile).sent());
    EXPECT_EQ(state(smid, 1), int(QueueState::Sending));

    SmsRun resume(db(), gateway, Audience::Students, smid, ctx);
    resume.setIntervalMs(0);
    resume.start(UserRights::all());
    ASSERT_TRUE(runToEnd(resume));
    // Row 1's mobile appears once (the direct send), and the total of 4 means the resume sent only
    // rows 2 to 4.
    EXPECT_EQ(requestedMobiles().count(mobileOf(1)), 1);
    EXPECT_EQ(requestedMobiles().size(), 4);
    // A row found still Sending on resume is closed as Failed with an "Interrupted…" reason
    // instead of being sent again.
    EXPECT_EQ(state(smid, 1), int(QueueState::Failed));
    EXPECT_TRUE(reason(smid, 1).startsWith("Interrupted"));
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(state(smid, i), int(QueueState::Sent)) << i;
    // The check names nothing left behind.
    EXPECT_TRUE(checkSms(db()).empty());
}

TEST_P(SmsQueueTest, TwoWorkstationsNeverTakeTheSameRow)
{
    for (int i = 1; i <= 3; ++i)
        addPupil(i);
    const qint64 smid = saveCustom();
    // Two connections take in turn; three distinct ids and a fourth empty take show that a row in
    // Sending is never handed out twice.
    auto other = secondConnection();
    const auto a = takeNext(db(), Audience::Students, smid);
    const auto b = takeNext(*other, Audience::Students, smid);
    const auto c = takeNext(db(), Audience::Students, smid);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(QSet<qint64>({a->id, b->id, c->id}).size(), 3);
    EXPECT_FALSE(takeNext(*other, Audience::Students, smid));
}

// Rows taken and recorded together leave what taking and recording them one by one leaves:
// the same rows taken in the same order, the same states, texts, dates and reasons, and the
// message marked done once nothing waits. A row another workstation took is not taken again.
TEST_P(SmsQueueTest, RowsTakenAndRecordedTogetherMatchOneByOne)
{
    for (int i = 1; i <= 7; ++i)
        addPupil(i);
    const qint64 one = saveCustom();
    const qint64 together = saveCustom();
    const QDate day(2025, 3, 20);
    // Outcome by position: a multiple of 3 fails, otherwise a multiple of 5 is skipped, otherwise
    // sent; positions 1 to 5 give Sent, Sent, Failed, Sent, Skipped. The text carries an
    // apostrophe and double quotes so quoting in the batched write is checked, and only non-sent
    // rows get a reason.
    auto outcomeOf = [](int i, qint64 id) {
        const QueueState s = i % 3 == 0 ? QueueState::Failed : (i % 5 == 0 ? QueueState::Skipped : QueueState::Sent);
        return QueueOutcome{id, s, QStringLiteral("Text for %1, O'Brien's \"class\"").arg(id),
                            s == QueueState::Sent ? QString() : QStringLiteral("Reason %1").arg(i)};
    };
    // Row 2 of the second message is taken by another workstation first.
    auto other = secondConnection();
    // Row 2 is put in Sending on both messages so the one-by-one and batched paths see the same
    // queue.
    for (qint64 smid : {one, together})
        other->exec("update StdSMSDet set smsDone = ? where SMID = ? and STID = 2", {int(QueueState::Sending), smid});

    int i = 0;
    // Row 2 is passed over, so these five takes get rows 1, 3, 4, 5 and 6, leaving row 7 pending.
    for (int n = 0; n < 5; ++n) {
        const auto row = takeNext(db(), Audience::Students, one);
        ASSERT_TRUE(row);
        const QueueOutcome o = outcomeOf(++i, row->id);
        recordOutcome(db(), Audience::Students, one, o.id, o.state, o.text, o.reason, day);
    }
    const std::vector<QueueRow> taken = takeNextRows(db(), Audience::Students, together, 5);
    ASSERT_EQ(taken.size(), 5u);
    std::vector<QueueOutcome> outcomes;
    i = 0;
    for (const QueueRow& r : taken)
        outcomes.push_back(outcomeOf(++i, r.id));
    recordOutcomes(db(), Audience::Students, together, outcomes, day);

    // Every column is rendered as text, with NULL written out, so a null reason and an empty one
    // compare as different.
    auto rows = [&](qint64 smid) {
        std::vector<QStringList> out;
        for (const Row& r : db().rows("select STID, smsDone, TxtMain, Dat, Reason, Name, CellNo from StdSMSDet where SMID = ? "
                                      "order by STID",
                                      {smid})) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out.push_back(cells);
        }
        return out;
    };
    EXPECT_EQ(rows(together), rows(one));
    EXPECT_EQ(taken.front().id, 1);
    EXPECT_EQ(taken[1].id, 3) << "the row the other workstation took is left to it";
    // Row 2 is still in Sending and row 7 is still pending, so the message must not be marked done
    // yet.
    EXPECT_EQ(db().scalar("select done from StdSMS where SMID = ?", {together}).toInt(), 0) << "rows 2 and 7 still wait";

    // The rest: nothing waits any more, and the message is done.
    db().exec("update StdSMSDet set smsDone = 1 where SMID = ? and STID = 2", {together});
    const auto last = takeNextRows(db(), Audience::Students, together, 10);
    ASSERT_EQ(last.size(), 1u);
    recordOutcomes(db(), Audience::Students, together, {{last.front().id, QueueState::Sent, QStringLiteral("x"), {}}}, day);
    // Recording the last waiting row marks the message done, and a further take returns nothing.
    EXPECT_EQ(db().scalar("select done from StdSMS where SMID = ?", {together}).toInt(), 1);
    EXPECT_TRUE(takeNextRows(db(), Audience::Students, together, 10).empty());
}

TEST_P(SmsQueueTest, SwitchedOffGatewayLeavesTheRowPending)
{
    addPupil(1);
    const qint64 smid = saveCustom();
    // Default gateway settings switch sending off; the run must finish with a non-empty
    // explanation, make no request and leave the row Pending.
    gateway.setSettings(GatewaySettings{});
    SmsRun run(db(), gateway, Audience::Students, smid, ctx);
    run.setIntervalMs(0);
    QString why;
    QObject::connect(&run, &SmsRun::finished, [&](bool, const QString& m) { why = m; });
    run.start(UserRights::all());
    ASSERT_TRUE(runToEnd(run));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(state(smid, 1), int(QueueState::Pending));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_P(SmsQueueTest, StartNeedsSaveAndEditOfSmsManagement)
{
    addPupil(1);
    const qint64 smid = saveCustom();
    // Clearing either Save or Edit alone is enough for start to throw, and the run must not be
    // left running.
    for (Right r : {Right::Save, Right::Edit}) {
        UserRights u = UserRights::all();
        u.set(Section::SmsManagement, r, false);
        SmsRun run(db(), gateway, Audience::Students, smid, ctx);
        EXPECT_THROW(run.start(u), RightsError);
        EXPECT_FALSE(run.isRunning());
    }
}

// ---------------------------------------------------------------- composing and saving

TEST_P(SmsQueueTest, FeeBalanceTakesBalancesAboveTheLimit)
{
    // The cases show which balances are taken: at limit 500 the balance of 500 is taken, while at
    // limit 0 the zero balance is not; at 801 nobody qualifies.
    const qint64 balances[] = {0, 10, 499, 500, 800};
    for (int i = 0; i < 5; ++i) {
        addPupil(i + 1);
        addBalance(i + 1, balances[i]);
    }
    const struct {
        qint64 limit;
        QSet<qint64> expected;
    } cases[] = {{0, {2, 3, 4, 5}}, {500, {4, 5}}, {801, {}}};
    for (const auto& c : cases) {
        StudentTarget t;
        t.classId = 1;
        t.minBalance = c.limit;
        QSet<qint64> got;
        for (const Recipient& r : studentRecipients(db(), ctx, MessageType::Balance, t))
            got.insert(r.id);
        EXPECT_EQ(got, c.expected) << "limit " << c.limit;
    }

    // The pupil with 10 is queued but skipped when the message leaves.
    StudentMessage m;
    m.type = MessageType::Balance;
    m.target.classId = 1;
    m.extraText = "Please pay by the 10th.";
    // The saved message queues the pupil with balance 10 too; the skip happens when the row is
    // sent, and only the three larger balances produce requests.
    const qint64 smid = saveStudentMessage(db(), UserRights::all(), ctx, m).smid;
    SmsRun run(db(), gateway, Audience::Students, smid, ctx);
    run.setIntervalMs(0);
    run.start(UserRights::all());
    ASSERT_TRUE(runToEnd(run));
    EXPECT_EQ(state(smid, 2), int(QueueState::Skipped));
    EXPECT_EQ(reason(smid, 2), "No Balanace, Msg not sent");
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_TRUE(requestedTexts().contains(
        "CITY SCHOOL: Dear Guardian Sb F/G/O Pupil 05. Total Balance against your child is Rs.:800 Please pay by the 10th."));
}

TEST_P(SmsQueueTest, AttendanceTextReadsOnceIsAndNamesWithQuotesTravel)
{
    addPupil(1, 1, 11, "Ann D'Souza");
    addPupil(2, 1, 11);
    addPupil(3, 1, 11);
    db().exec("insert into Sessions (SNID, SNYr, SchSession, Act) values (1, 24, '2024-25', 1)");
    // Absent, sick and on-leave marks go in column D14 of Mar-2025, which is where the text's date
    // 14-Mar-2025 comes from.
    const char* marks[] = {"A", "S", "L"};
    for (int i = 0; i < 3; ++i)
        db().exec("insert into StdAttendance (STID, CNO, Mont, ClassID, SecID, SchSession, D14) values (?, ?, 'Mar-2025', 1, 11, '2024-25', ?)",
                  {i + 1, i + 1, QString::fromLatin1(marks[i])});
    StudentMessage m;
    m.type = MessageType::Attendance;
    m.target.classId = 1;
    m.target.sickLeave = true;
    m.extraText = "Regards";
    const qint64 smid = saveStudentMessage(db(), UserRights::all(), ctx, m).smid;
    // Sick leave is ticked but on-leave is not, so only the absent and sick pupils are queued.
    EXPECT_EQ(queueCounts(db(), Audience::Students, smid).total, 2);   // on leave not ticked

    const QString absent = studentText(db(), ctx, smid, 1).text;
    EXPECT_EQ(absent, "CITY SCHOOL: Dear Father 1 Your child: Ann D'Souza, class : One is absent today on 14-Mar-2025 "
                      "from the school. Please Note Regards");
    const QString sick = studentText(db(), ctx, smid, 2).text;
    EXPECT_TRUE(sick.contains(", class : One is not present due to illness today")) << sick.toStdString();
    // Guards against the sick wording doubling the verb.
    EXPECT_FALSE(sick.contains("is  is"));
    // The name with an apostrophe is stored in the queue row unchanged.
    EXPECT_EQ(db().scalar("select Name from StdSMSDet where SMID = ? and STID = 1", {smid}).toString(), "Ann D'Souza");
}

TEST_P(SmsQueueTest, TextsOfEveryType)
{
    addPupil(1);
    // Two subject marks, one fractional, give the results text: subject names cut to three
    // letters, and a total of 75 + 40.5 = 115.5 out of 100 + 50 = 150.
    db().exec("insert into StdExam (EXID, STID, RollNo, ClassID, SecID, SchSession, SBID, ShortName, GMTotal, GMObt) "
              "values (1, 1, 7, 1, 11, '2024-25', 1, 'English', 100, '75')");
    db().exec("insert into StdExam (EXID, STID, RollNo, ClassID, SecID, SchSession, SBID, ShortName, GMTotal, GMObt) "
              "values (1, 1, 7, 1, 11, '2024-25', 2, 'Maths', 50, '40.5')");
    const struct {
        MessageType type;
        const char* text;
    } cases[] = {
        {MessageType::Custom, "Main text extra"},
        {MessageType::HomeWork, "CITY SCHOOL: Main text extra"},
        {MessageType::Assessment, "CITY SCHOOL: Main text extra"},
        {MessageType::Basic, "CITY SCHOOL: \r\nPlz Verify: \r\nName: Pupil 01, \r\nF.Name: Father 1, \r\nDOB: 01-Jun-2015, "
                             "\r\nClass: One"},
        {MessageType::Results, "CITY SCHOOL: RNo:7, Name:Pupil 01  Eng:75/100 Mat:40.5/50 Total: 115.5/150"},
    };
    // Each type is saved as its own message for the same single pupil; only Custom omits the
    // school prefix, and Basic ignores the main and extra text.
    for (const auto& c : cases) {
        StudentMessage m;
        m.type = c.type;
        m.target.classId = 1;
        m.mainText = "Main text";
        m.extraText = "extra";
        const SavedMessage saved = saveStudentMessage(db(), UserRights::all(), ctx, m);
        EXPECT_EQ(saved.recipients, 1) << int(c.type);
        EXPECT_EQ(studentText(db(), ctx, saved.smid, 1).text, c.text) << int(c.type);
    }
}

TEST_P(SmsQueueTest, NumbersAreNeverReusedAndDeleteTakesTheQueue)
{
    addPupil(1);
    // A seven-digit number is not a mobile, so the second message queues only pupil 1.
    addPupil(2, 1, 11, {}, "0300123");   // not a mobile number: never queued
    const qint64 first = saveCustom();
    const qint64 second = saveCustom();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(count("select count(*) from StdSMSDet where SMID = ?", {second}), 1);
    deleteMessage(db(), UserRights::all(), Audience::Students, second);
    EXPECT_EQ(count("select count(*) from StdSMSDet where SMID = ?", {second}), 0);
    EXPECT_EQ(count("select count(*) from StdSMS where SMID = ?", {second}), 0);
    // After deleting the newest message, the next proposed number still moves past it, so a
    // deleted SMID is never handed out again.
    EXPECT_EQ(proposedMessageId(db(), Audience::Students), second + 1);
    EXPECT_EQ(saveCustom(), second + 1);
}

TEST_P(SmsQueueTest, SavingAgainRebuildsOnlyWhileNobodyWasReached)
{
    addPupil(1);
    addPupil(2);
    StudentMessage m;
    m.mainText = "First";
    m.target.classId = 1;
    // Saving with m.smid set saves the same message again instead of creating a new one.
    m.smid = saveStudentMessage(db(), UserRights::all(), ctx, m).smid;
    m.mainText = "Second";
    m.target.selected = true;
    m.target.chosen = {2};
    // While nothing was sent, saving again rebuilds the queue for the new target, here just pupil
    // 2, and replaces the header text.
    EXPECT_EQ(saveStudentMessage(db(), UserRights::all(), ctx, m).recipients, 1);
    EXPECT_EQ(db().scalar("select TxtMain from StdSMS where SMID = ?", {m.smid}).toString(), "Second");
    const auto row = takeNext(db(), Audience::Students, m.smid);
    ASSERT_TRUE(row);
    recordOutcome(db(), Audience::Students, m.smid, row->id, QueueState::Sent, "Second", {}, ctx.today);
    // Once one row is recorded as Sent, saving again is refused and the sent row is left as it
    // was.
    EXPECT_THROW(saveStudentMessage(db(), UserRights::all(), ctx, m), Refusal);
    EXPECT_EQ(state(m.smid, 2), int(QueueState::Sent));
}

TEST_P(SmsQueueTest, SaveAndDeleteCheckRightsAndRefuseEmptyTexts)
{
    addPupil(1);
    const struct {
        Right missing;
        bool saveRefused;
        bool deleteRefused;
    } cases[] = {{Right::Save, true, false}, {Right::Delete, false, true}, {Right::View, false, false}};
    for (const auto& c : cases) {
        UserRights u = UserRights::all();
        u.set(Section::SmsManagement, c.missing, false);
        StudentMessage m;
        m.mainText = "Hello";
        m.target.classId = 1;
        qint64 smid = 0;
        if (c.saveRefused) {
            EXPECT_THROW(saveStudentMessage(db(), u, ctx, m), RightsError);
            // The message is saved with full rights so deletion can still be checked when saving
            // was refused.
            smid = saveCustom();
        } else {
            smid = saveStudentMessage(db(), u, ctx, m).smid;
        }
        if (c.deleteRefused)
            EXPECT_THROW(deleteMessage(db(), u, Audience::Students, smid), RightsError);
        else
            EXPECT_NO_THROW(deleteMessage(db(), u, Audience::Students, smid));
    }
    // A default message is of the custom type with no text, and it is refused with both a message
    // and a title.
    StudentMessage empty;
    try {
        saveStudentMessage(db(), UserRights::all(), ctx, empty);
        ADD_FAILURE() << "an empty custom text was saved";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), "Type Text please");
        EXPECT_EQ(r.title(), "Message");
    }
    StaffMessage staff;
    staff.mainText = "Meeting";
    // Choosing "selected" with no staff chosen is refused before anything is saved.
    staff.target.selected = true;
    try {
        saveStaffMessage(db(), UserRights::all(), staff);
        ADD_FAILURE() << "a staff message without staff was saved";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), "Employees are not selected on the selected option, please");
    }
}

TEST_P(SmsQueueTest, StaffMessageGoesToValidNumbersOnce)
{
    db().exec("insert into StaffCateg (CID, CategName) values (1, 'Teaching')");
    db().exec("insert into Designations (DgID, Designation, CID) values (1, 'Teacher', 1)");
    // Only employee 1 qualifies: employee 2's number is not a mobile and employee 3 is inactive.
    db().exec("insert into Emp (EID, Name, ACT, CID, Dgid, PhNo) values (1, 'Mr O''Brien', 1, 1, 1, '03111111111')");
    db().exec("insert into Emp (EID, Name, ACT, CID, Dgid, PhNo) values (2, 'Ms Bad', 1, 1, 1, '12345')");
    db().exec("insert into Emp (EID, Name, ACT, CID, Dgid, PhNo) values (3, 'Mr Gone', 0, 1, 1, '03111111113')");
    StaffMessage m;
    m.mainText = "Staff meeting";
    m.extraText = "at 2 pm";
    const SavedMessage saved = saveStaffMessage(db(), UserRights::all(), m);
    EXPECT_EQ(saved.recipients, 1);
    SmsRun run(db(), gateway, Audience::Staff, saved.smid, ctx);
    run.setIntervalMs(0);
    run.start(UserRights::all());
    ASSERT_TRUE(runToEnd(run));
    EXPECT_EQ(requestedMobiles(), QStringList{"03111111111"});
    // Staff text is the main text and the extra text joined by one space.
    EXPECT_EQ(requestedTexts(), QStringList{"Staff meeting at 2 pm"});
    EXPECT_EQ(queueCounts(db(), Audience::Staff, saved.smid).sent, 1);
}

TEST_P(SmsQueueTest, CheckNamesOrphansOddStatesAndTwiceQueuedRecipients)
{
    addPupil(1);
    addPupil(2);
    const qint64 smid = saveCustom();
    // A baseline empty check makes sure every problem counted below comes from the rows inserted
    // after it.
    EXPECT_TRUE(checkSms(db()).empty());
    db().exec("insert into StdSMSDet (SMID, STID, Name, CellNo, smsDone) values (77, 1, 'x', '03000000001', 0)");
    db().exec("insert into StdSMSDet (SMID, STID, Name, CellNo, smsDone) values (?, 1, 'x', '03000000001', 0)", {smid});
    db().exec("update StdSMSDet set smsDone = 9 where SMID = ? and STID = 2", {smid});
    db().exec("insert into EmpSMSDet (SMID, EID, Name, CellNo, smsDone) values (5, 1, 'y', '03111111111', 4)");
    std::map<SmsProblem::Kind, int> kinds;
    // Problems are tallied by kind, because one message can yield several problems in the same
    // list.
    for (const SmsProblem& p : checkSms(db()))
        ++kinds[p.kind];
    EXPECT_EQ(kinds[SmsProblem::Kind::Orphan], 2);      // message 77, staff message 5
    EXPECT_EQ(kinds[SmsProblem::Kind::State], 2);       // state 9, and a staff row left sending
    EXPECT_EQ(kinds[SmsProblem::Kind::Duplicate], 1);   // pupil 1 twice in the message
}

// Instantiates the parameterised suite through the project's database macro.
INSTANTIATE_DB_TEST_SUITE_P(SmsQueueTest);

} // namespace
