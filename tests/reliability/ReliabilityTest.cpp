// The reliability suite: the fee account under several workstations and under crashes, on a
// small demo school, each case followed by the database check, on both databases.
//   - a viewer opening a pupil while a cashier pays for him, over and over;
//   - two processes posting receipts at once (the program's proposed receipt numbers);
//   - a fee run killed (SIGKILL) at a random pupil, a few trials.
// With SCHOOL_STRESS set (scripts/stress) the same cases run long: 4 processes x 300 payments
// with two viewers, 20 kill trials of a fee run and of posting, and every server connection
// dropped while the cashiers work (what a server restart does to them); the figures go to the
// file SCHOOL_STRESS_REPORT names.
//
// The worker processes are this test program again, started with SCHOOL_WORKER set: the test
// ReliabilityWorker.Run then does the worker's part and nothing else runs.
#include "common/DbFixture.h"

#include "fees/FeeGeneration.h"
#include "fees/Receipts.h"
#include "shell/DatabaseCheck.h"
#include "shell/DemoSchool.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>

#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

using namespace school;
using namespace school::fees;

namespace {

// The fixed day used as today for the demo school, as each payment's date and for the fee run, in
// this process and in the workers alike.
const QDate kDay(2026, 12, 14);

bool stress()
{
    return !qEnvironmentVariableIsEmpty("SCHOOL_STRESS");
}

// What a case tried and what became of it.
struct Figures {
    QString name;
    int tried = 0;
    int booked = 0;
    int refused = 0;        // refused with a message (nothing written)
    int lost = 0;           // reported booked, not in the database
    int duplicated = 0;     // one receipt number on two payments
    int inconsistent = 0;   // problems the database check found afterwards
};

void report(const Figures& f, Dialect d)
{
    // Without SCHOOL_STRESS_REPORT, or when the file cannot be opened, nothing is written.
    const QString file = qEnvironmentVariable("SCHOOL_STRESS_REPORT");
    if (file.isEmpty())
        return;
    QFile out(file);
    if (!out.open(QIODevice::Append | QIODevice::Text))
        return;
    // Appends one table row: the label goes directly before the case name, followed by the
    // database and the six counts in field order.
    QTextStream(&out) << "| " << qEnvironmentVariable("SCHOOL_STRESS_LABEL") << f.name << " | " << (d == Dialect::SQLite ? "SQLite" : "PostgreSQL") << " | " << f.tried
                      << " | " << f.booked << " | " << f.refused << " | " << f.lost << " | " << f.duplicated << " | "
                      << f.inconsistent << " |\n";
}

// The database check's findings (the demo school passes it whole).
QStringList problems(Db& db)
{
    return checkDatabase(db).lines();
}

QString settingsText(const ConnectionSettings& s)
{
    // Turns the settings into text for a worker's environment; for PostgreSQL only the schema is
    // passed, and settingsFrom takes the rest from the test server.
    return s.kind == Dialect::SQLite ? QStringLiteral("sqlite:") + s.sqlitePath : QStringLiteral("pg:") + s.schema;
}

ConnectionSettings settingsFrom(const QString& text)
{
    if (text.startsWith(QLatin1String("sqlite:"))) {
        ConnectionSettings s;
        s.kind = Dialect::SQLite;
        // mid(7) drops the seven characters of "sqlite:"; below, mid(3) drops "pg:".
        s.sqlitePath = text.mid(7);
        return s;
    }
    ConnectionSettings s = ConnectionSettings::testServer();
    s.schema = text.mid(3);
    return s;
}

class ReliabilityTest : public test::DbTest {
protected:
    void SetUp() override
    {
        // In a worker process the fixture is skipped, so the worker builds no demo school over the
        // parent's data.
        if (!qEnvironmentVariableIsEmpty("SCHOOL_WORKER"))
            GTEST_SKIP() << "a worker process";
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        demo::DemoOptions o;
        o.pupils = stress() ? 120 : 30;
        o.today = kDay;
        o.adminPassword = QStringLiteral("Adm1n-demo");
        o.userPassword = QStringLiteral("user-pass-1");
        school = demo::createDemoSchool(db(), o);
        // Every case works on the demo school's last fee month.
        ctx = FeeContext{school.session, school.feeMonths.back(), kDay};
        // Pupils with a fee row in that month, in STID order; the worker reads the same list with
        // the same query.
        for (const QVariant& v : db().column("select STID from MonthFee where Mont = ? order by STID", {ctx.feeMonth}))
            pupils.push_back(Money::unitsOf(v));
        ASSERT_FALSE(pupils.empty());
        // The demo school passes the check with no findings, so any later finding comes from the
        // case.
        ASSERT_EQ(problems(db()), QStringList());
        // Receipt numbers above this one belong to the cases, and tally counts duplicates only
        // above it.
        lastDemoReceipt = Money::unitsOf(db().scalar("select coalesce(max(RecNo), 0) from RecDetail"));
    }

    // Starts this program as a worker.
    std::unique_ptr<QProcess> startWorker(const QString& job, const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SCHOOL_WORKER"), job);
        env.insert(QStringLiteral("SCHOOL_WORKER_DB"), settingsText(db().settings()));
        env.insert(QStringLiteral("SCHOOL_WORKER_SESSION"), ctx.session);
        env.insert(QStringLiteral("SCHOOL_WORKER_MONTH"), ctx.feeMonth);
        // Arguments travel comma-joined in one variable, and the worker splits them again.
        env.insert(QStringLiteral("SCHOOL_WORKER_ARGS"), args.join(QLatin1Char(',')));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        // The gtest filter makes the child run only ReliabilityWorker.Run, which reads its job
        // from the environment.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ReliabilityWorker.Run")});
        EXPECT_TRUE(p->waitForStarted(20000));
        return p;
    }

    // Reads the worker's lines until it ends (or `stopAt` returns true for a line).
    static QStringList readLines(QProcess& p, const std::function<bool(const QString&)>& stopAt = {})
    {
        // Output is taken a whole line at a time; when stopAt returns true the function returns at
        // once and leaves the worker running for the caller to kill.
        QStringList lines;
        for (;;) {
            while (p.canReadLine()) {
                const QString line = QString::fromUtf8(p.readLine()).trimmed();
                lines << line;
                if (stopAt && stopAt(line))
                    return lines;
            }
            // Checked only after the buffered lines are read, so lines written just before the end
            // are not lost; each round waits at most a second for more.
            if (p.state() == QProcess::NotRunning)
                break;
            p.waitForReadyRead(1000);
        }
        // What the pipe still held when the worker ended.
        for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
            if (!l.trimmed().isEmpty())
                lines << QString::fromUtf8(l).trimmed();
        return lines;
    }

    // Compares what the workers reported booked with the receipts in the database.
    void tally(Figures& f, const QStringList& lines, qint64 receivedBefore, bool killed = false)
    {
        std::set<qint64> reported;
        qint64 reportedAmount = 0;
        for (const QString& l : lines) {
            const QStringList w = l.split(QLatin1Char(' '));
            if (w.value(0) == QLatin1String("booked")) {
                ++f.tried;
                ++f.booked;
                reported.insert(w.value(1).toLongLong());
                reportedAmount += w.value(3).toLongLong();
            } else if (w.value(0) == QLatin1String("refused")) {
                ++f.tried;
                ++f.refused;
            }
        }
        // A reported receipt number with no RecDetail row counts as lost.
        for (qint64 no : reported)
            if (Money::unitsOf(db().scalar("select count(*) from RecDetail where RecNo = ?", {no})) == 0)
                ++f.lost;
        // The demo school's family payments share one number; the workers' payments never do.
        f.duplicated += int(Money::unitsOf(db().scalar("select count(*) from (select RecNo from RecDetail where RecNo > ? "
                                                "group by RecNo having count(*) > 1) as d",
                                                {lastDemoReceipt})));
        // What the fee rows say was received must equal the sum of the receipt rows.
        const qint64 received = Money::unitsOf(db().scalar("select coalesce(sum(Rec), 0) from MonthFee"));
        const qint64 inReceipts = Money::unitsOf(db().scalar("select coalesce(sum(Rec), 0) from RecDetail"));
        if (received != inReceipts)
            ++f.inconsistent;
        // A killed worker may have committed its last payment without saying so.
        if (!killed && received - receivedBefore < reportedAmount)
            ++f.lost;
        f.inconsistent += int(problems(db()).size());
    }

    qint64 receivedNow() { return Money::unitsOf(db().scalar("select coalesce(sum(Rec), 0) from MonthFee")); }

    // Filled by SetUp: the demo school, its fee context, its pupils and its last receipt number.
    demo::DemoResult school;
    FeeContext ctx;
    std::vector<qint64> pupils;
    qint64 lastDemoReceipt = 0;
};

// ---- a viewer and a payer ---------------------------------------------------------------------------

TEST_P(ReliabilityTest, ViewerAndPayerOnTheSamePupil)
{
    // Two viewer threads keep opening the first pupil's month account on their own connections
    // while this thread pays for him.
    Figures f{QStringLiteral("viewer and payer on one pupil")};
    const int payments = stress() ? 200 : 30;
    const qint64 stid = pupils.front();
    const qint64 before = receivedNow();
    const auto settings = db().settings();
    // Shared with the viewer threads, hence atomic; refusals is touched only by this thread.
    std::atomic<bool> paying{true};
    std::atomic<int> views{0};
    std::atomic<int> viewFailures{0};
    QStringList refusals;
    auto viewer = [&] {
        auto v = Db::open(settings);
        while (paying.load()) {
            try {
                loadMonthAccount(*v, ctx, stid);
                ++views;
            } catch (...) {
                ++viewFailures;
            }
        }
    };
    std::thread v1(viewer);
    std::thread v2(viewer);
    {
        // The payer's own connection, closed at the end of the block before the viewers are
        // stopped.
        auto payer = Db::open(settings);
        for (int i = 0; i < payments; ++i) {
            ++f.tried;
            PaymentInput in;
            in.stid = stid;
            in.mont = ctx.feeMonth;
            in.amount = 7;
            // The number is asked for just before each posting and marked as proposed.
            in.receiptNo = nextReceiptNumber(*payer);
            in.receiptNoProposed = true;
            in.date = kDay;
            try {
                postPayment(*payer, UserRights::all(), ctx, in);
                ++f.booked;
            } catch (const Refusal& e) {
                ++f.refused;
                refusals << e.message();
            } catch (const DbError& e) {
                ++f.refused;
                refusals << e.message();
            }
        }
    }
    // The viewers stop only after the last payment and are joined before their counters are read.
    paying = false;
    v1.join();
    v2.join();
    EXPECT_EQ(viewFailures.load(), 0);
    EXPECT_GT(views.load(), 0);
    EXPECT_EQ(f.booked, payments) << refusals.join('\n').toStdString();
    // Each booked payment adds 7, so 30 booked payments mean exactly 210 more received.
    if (receivedNow() - before != qint64(f.booked) * 7)
        ++f.lost;
    f.inconsistent += int(problems(db()).size());
    EXPECT_EQ(f.lost, 0);
    EXPECT_EQ(f.inconsistent, 0) << problems(db()).join('\n').toStdString();
    report(f, GetParam());
}

// ---- processes posting at once -------------------------------------------------------------------------

TEST_P(ReliabilityTest, ProcessesPostingReceiptsAtOnce)
{
    Figures f{stress() ? QStringLiteral("4 processes x 300 payments, 2 viewers") : QStringLiteral("2 processes x 20 payments")};
    const int processes = stress() ? 4 : 2;
    const int each = stress() ? 300 : 20;
    const qint64 before = receivedNow();
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < processes; ++i)
        workers.push_back(startWorker(QStringLiteral("post"), {QString::number(each), QString::number(i + 1)}));
    std::vector<std::unique_ptr<QProcess>> viewers;
    if (stress())
        for (int i = 0; i < 2; ++i)
            viewers.push_back(startWorker(QStringLiteral("view"), {QString::number(each * 4)}));
    QStringList lines;
    // Workers are read one after another; the others keep running, and their output waits in their
    // pipes.
    for (auto& w : workers) {
        lines += readLines(*w);
        w->waitForFinished(600000);
        // A nonzero exit code shows the worker's stderr, which SeparateChannels keeps apart from
        // the lines.
        EXPECT_EQ(w->exitCode(), 0) << w->readAllStandardError().toStdString();
    }
    for (auto& v : viewers) {
        const QStringList seen = readLines(*v);
        v->waitForFinished(600000);
        // A viewer prints only "failed" lines, one for each error.
        EXPECT_FALSE(seen.join(' ').contains("failed")) << seen.join('\n').toStdString();
    }
    tally(f, lines, before);
    // Every payment must end as either booked or refused.
    EXPECT_EQ(f.tried, processes * each);
    // While scripts/stress restarts the server, a payment may be refused with a message.
    if (qEnvironmentVariableIsEmpty("SCHOOL_STRESS_RESTART"))
        EXPECT_EQ(f.refused, 0) << lines.filter(QStringLiteral("refused")).join('\n').toStdString();
    EXPECT_EQ(f.lost, 0);
    EXPECT_EQ(f.duplicated, 0);
    EXPECT_EQ(f.inconsistent, 0) << problems(db()).join('\n').toStdString();
    report(f, GetParam());
}

// ---- killed at a random moment ---------------------------------------------------------------------------

TEST_P(ReliabilityTest, FeeRunKilledAtARandomPupil)
{
    Figures f{QStringLiteral("fee run killed at a random pupil")};
    const int trials = stress() ? 20 : 3;
    // A fixed seed makes the kill points the same on every run.
    QRandomGenerator random(20261214);
    // A "count:sum" fingerprint of the fee rows and of what they received.
    const QString monthRowsBefore = db().scalar("select count(*) || ':' || coalesce(sum(Rec), 0) from MonthFee").toString();
    for (int t = 0; t < trials; ++t) {
        SCOPED_TRACE(t);
        // at runs from 1 to pupils.size().
        const int at = 1 + int(random.bounded(quint32(pupils.size())));
        auto w = startWorker(QStringLiteral("generate"), {});
        bool reached = false;
        readLines(*w, [&](const QString& line) {
            // Stops at the progress line for that pupil, or at the final line when the run ended
            // before reaching it.
            reached = line == QStringLiteral("done %1").arg(at) || line.startsWith(QLatin1String("generated"));
            return reached;
        });
        ++f.tried;
        // Killed even when the run had already finished.
        w->kill();
        w->waitForFinished(20000);
        // All or nothing: the rows and what they received are as before, and the check passes.
        if (db().scalar("select count(*) || ':' || coalesce(sum(Rec), 0) from MonthFee").toString() != monthRowsBefore)
            ++f.lost;
        const int found = int(problems(db()).size());
        f.inconsistent += found;
        EXPECT_EQ(found, 0) << problems(db()).join('\n').toStdString();
        // Exactly one fee month must still be open (Clos = 0) after the kill.
        EXPECT_EQ(Money::unitsOf(db().scalar("select count(*) from FeeMonthCrt where Clos = 0")), 1);
    }
    EXPECT_EQ(f.lost, 0);
    report(f, GetParam());
}

TEST_P(ReliabilityTest, PostingKilledAtARandomPayment)
{
    if (!stress())
        GTEST_SKIP() << "the long form (scripts/stress)";
    Figures f{QStringLiteral("posting killed at a random payment")};
    QRandomGenerator random(20261215);
    for (int t = 0; t < 20; ++t) {
        const qint64 before = receivedNow();
        // The worker is killed at its 1st to 30th booked line of a 40-payment run.
        const int at = 1 + int(random.bounded(30u));
        auto w = startWorker(QStringLiteral("post"), {QStringLiteral("40"), QString::number(t + 1)});
        int seen = 0;
        const QStringList lines = readLines(*w, [&](const QString& line) {
            // Because of short-circuit evaluation, ++seen runs only for booked lines.
            return line.startsWith(QLatin1String("booked")) && ++seen == at;
        });
        w->kill();
        w->waitForFinished(20000);
        Figures trial;
        tally(trial, lines, before, true);
        f.tried += trial.tried;
        f.booked += trial.booked;
        f.refused += trial.refused;
        f.lost += trial.lost;
        // Assigned rather than summed, because tally's duplicate count already covers the receipts
        // of all earlier trials.
        f.duplicated = trial.duplicated;
        f.inconsistent += trial.inconsistent;
    }
    EXPECT_EQ(f.lost, 0);
    EXPECT_EQ(f.duplicated, 0);
    EXPECT_EQ(f.inconsistent, 0);
    report(f, GetParam());
}

TEST_P(ReliabilityTest, ConnectionsDroppedWhileCashiersWork)
{
    if (!stress())
        GTEST_SKIP() << "the long form (scripts/stress)";
    if (!db().isPostgres())
        GTEST_SKIP() << "an SQLite file has no server";
    Figures f{QStringLiteral("4 x 100 payments, every connection dropped 5 times")};
    const qint64 before = receivedNow();
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 4; ++i)
        workers.push_back(startWorker(QStringLiteral("post"), {QStringLiteral("100"), QString::number(i + 1)}));
    // Every 60 payments booked, the server closes every other connection (as a restart does).
    QStringList lines;
    // booked counts across all workers in reading order, and drops stays at most 5.
    int booked = 0;
    int drops = 0;
    auto admin = secondConnection();
    for (auto& w : workers) {
        lines += readLines(*w, [&](const QString& line) {
            // Acts on every 60th booked line, up to 5 times; 400 payments give 6 such lines, so
            // the cap of 5 is reached.
            if (line.startsWith(QLatin1String("booked")) && ++booked % 60 == 0 && drops < 5) {
                // Ends every client session on this database except admin's own, the fixture's
                // connection among them.
                admin->exec("select pg_terminate_backend(pid) from pg_stat_activity where pid <> pg_backend_pid() "
                            "and datname = current_database() and backend_type = 'client backend'");
                ++drops;
            }
            // Never stops early, so each worker is read to its end.
            return false;
        });
        w->waitForFinished(600000);
    }
    tally(f, lines, before);
    EXPECT_EQ(f.lost, 0);
    EXPECT_EQ(f.duplicated, 0);
    EXPECT_EQ(f.inconsistent, 0);
    report(f, GetParam());
}

// ---- the worker ---------------------------------------------------------------------------------------------

TEST(ReliabilityWorker, Run)
{
    const QString job = qEnvironmentVariable("SCHOOL_WORKER");
    if (job.isEmpty())
        GTEST_SKIP() << "started by the reliability tests only";
    const QStringList args = qEnvironmentVariable("SCHOOL_WORKER_ARGS").split(QLatin1Char(','));
    // The session and month come from the parent; the day is the shared kDay.
    const FeeContext ctx{qEnvironmentVariable("SCHOOL_WORKER_SESSION"), qEnvironmentVariable("SCHOOL_WORKER_MONTH"), kDay};
    auto db = Db::open(settingsFrom(qEnvironmentVariable("SCHOOL_WORKER_DB")));
    std::vector<qint64> pupils;
    for (const QVariant& v : db->column("select STID from MonthFee where Mont = ? order by STID", {ctx.feeMonth}))
        pupils.push_back(Money::unitsOf(v));
    // Each line is flushed at once so the parent sees it even if it kills this process right
    // afterwards.
    auto say = [](const QString& line) {
        std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
    };
    if (job == QLatin1String("post")) {
        const int count = args.value(0).toInt();
        // The seed from the parent makes each worker's run repeatable.
        QRandomGenerator random(args.value(1).toUInt());
        for (int i = 0; i < count; ++i) {
            PaymentInput in;
            in.stid = pupils[random.bounded(quint32(pupils.size()))];
            in.mont = ctx.feeMonth;
            // bounded(500) gives 0..499, so amounts run from 1 to 500.
            in.amount = 1 + random.bounded(500);
            in.date = kDay;
            try {
                // Asked for inside the try, so a failure to get a number is also reported as
                // refused.
                in.receiptNo = nextReceiptNumber(*db);
                in.receiptNoProposed = true;
                const PaymentResult r = postPayment(*db, UserRights::all(), ctx, in);
                // This is the line tally reads: receipt number, pupil, amount.
                say(QStringLiteral("booked %1 %2 %3").arg(r.receiptNo).arg(in.stid).arg(in.amount));
            } catch (const Refusal& e) {
                say(QStringLiteral("refused ") + e.message().simplified());
            } catch (const DbError& e) {
                say(QStringLiteral("refused ") + e.message().simplified());
            }
        }
    } else if (job == QLatin1String("view")) {
        const int count = args.value(0).toInt();
        for (int i = 0; i < count; ++i) {
            try {
                // Pupils are taken in turn, wrapping round by the modulo.
                loadMonthAccount(*db, ctx, pupils[std::size_t(i) % pupils.size()]);
            } catch (const DbError& e) {
                // Only failures are printed, and the parent looks for "failed".
                say(QStringLiteral("failed ") + e.message().simplified());
            }
        }
    } else if (job == QLatin1String("generate")) {
        GenerationContext g{ctx.session, kDay, UserRights::all()};
        GenerationRequest r;
        r.month = ctx.feeMonth;
        r.dueDate = kDay.addDays(10);
        // The progress callback prints "done n" after each step and always returns true.
        const GenerationResult res = generateFees(*db, g, r, [&](int done, int) {
            say(QStringLiteral("done %1").arg(done));
            return true;
        });
        // The final line, which also ends FeeRunKilledAtARandomPupil's reading when the run
        // finishes before the chosen pupil.
        say(QStringLiteral("generated ") + res.message.simplified());
    }
}

} // namespace

// One instance of the suite for each database.
INSTANTIATE_DB_TEST_SUITE_P(ReliabilityTest);
