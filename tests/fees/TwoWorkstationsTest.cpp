// Two workstations on the same pupil's account, on both databases: looking at an account
// never writes and never waits; every write of an account takes the pupil's lock before it
// reads what it writes back; a window opened before another workstation's correction writes
// only what its user changed and says what it found changed; a receipt number proposed by the
// program gives way to the next free one.
#include "ReceiptFixture.h"

#include "fees/Receipts.h"
#include "shell/DatabaseCheck.h"

#include <QThread>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace school;
using namespace school::fees;

namespace {

using TwoWorkstationsTest = test::ReceiptDbTest;
using test::kApr;
using test::kToday;

// A free function rather than the fixture's ctx(), so the capture-less lambdas in the writers
// table and the worker threads can build the same April context without the fixture object.
FeeContext aprContext()
{
    return FeeContext{QStringLiteral("2015-16"), kApr, kToday};   // the fixture's session
}

// The money of the pupil's month row against his receipts.
struct AccountFigures {
    qint64 rec = 0;
    qint64 receipts = 0;
    qint64 gtotal = 0;
    qint64 bal = 0;
};

// Reads the pupil's April month row and sums his April receipts separately; rec differing from
// receipts means a payment was written over, and bal is checked against gtotal − rec. The month
// row must exist, since row 0 is read unconditionally; with no receipts the coalesce gives 0.
AccountFigures figures(Db& db, qint64 stid)
{
    const auto r = db.rows("select Rec, Gtotal, Bal from MonthFee where STID = ? and Mont = ?", {stid, kApr});
    AccountFigures f;
    f.rec = Money::unitsOf(r.at(0)[0]);
    f.gtotal = Money::unitsOf(r.at(0)[1]);
    f.bal = Money::unitsOf(r.at(0)[2]);
    f.receipts = Money::unitsOf(db.scalar("select coalesce(sum(Rec), 0) from RecDetail where STID = ? and Mont = ?", {stid, kApr}));
    return f;
}

// The database check's findings about fee accounts and receipts (the fixture's school has no
// session rows, which the check would also report).
QStringList accountProblems(Db& db)
{
    // Joined with newlines and compared with the empty string, so a failing test prints every
    // finding as "caption stid mont: detail".
    QStringList out;
    const CheckReport report = checkDatabase(db);
    for (const CheckProblem& p : report.problems)
        if (p.kind != CheckKind::ActiveSession && p.kind != CheckKind::PupilClass && p.kind != CheckKind::SiblingFather)
            out << checkKindCaption(p.kind) + QStringLiteral(" ") + QString::number(p.stid) + QStringLiteral(" ") + p.mont
                       + QStringLiteral(": ") + p.detail;
    return out;
}

// ---- looking never writes ------------------------------------------------------------------------

TEST_P(TwoWorkstationsTest, LookingAtAnAccountNeitherWaitsNorWrites)
{
    pupil(7);
    const auto settings = db().settings();
    // Workstation B is half way through a payment: its transaction holds the pupil's account.
    Transaction paying(db());
    postPayment(db(), rights, aprContext(), payment(7, 300, 1));

    // Workstation A opens the pupil meanwhile.
    std::promise<std::optional<MonthAccount>> shownPromise;
    std::future<std::optional<MonthAccount>> shown = shownPromise.get_future();
    std::atomic<qint64> changesByViewer{-1};
    // The viewer opens its own connection from the same settings, so it is a separate database
    // session, as another workstation would be.
    std::thread viewer([&] {
        try {
            auto a = Db::open(settings);
            // On SQLite, total_changes() before and after the load gives the rows this connection
            // wrote; on other databases nothing is counted.
            const qint64 before = a->isSqlite() ? Money::unitsOf(a->scalar("select total_changes()")) : 0;
            auto account = loadMonthAccount(*a, aprContext(), 7);
            if (a->isSqlite())
                changesByViewer = Money::unitsOf(a->scalar("select total_changes()")) - before;
            // Both the result and any exception go through the promise, so shown.get() below
            // either returns the account or rethrows the viewer's error on the test thread.
            shownPromise.set_value(account);
        } catch (...) {
            shownPromise.set_exception(std::current_exception());
        }
    });
    // A viewer that waits for the payment's lock would still be blocked here when the ten seconds
    // run out.
    const bool answeredAtOnce = shown.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Committing unconditionally releases any lock the viewer might be waiting on, so join()
    // cannot hang.
    paying.commit();   // whatever happened, let the viewer go
    viewer.join();
    EXPECT_TRUE(answeredAtOnce) << "opening an account waited for another workstation's payment";
    const auto account = shown.get();
    ASSERT_TRUE(account);
    // The viewer sees the state before the uncommitted payment: nothing received and the balance
    // of 1000. After the commit the row must show 300 received and 1000 − 300 = 700.
    EXPECT_EQ(account->received, 0) << "the payment was not committed yet";
    EXPECT_EQ(account->balance, 1000);
    if (db().isSqlite())
        EXPECT_EQ(changesByViewer.load(), 0);

    const AccountFigures f = figures(db(), 7);
    EXPECT_EQ(f.rec, 300);
    EXPECT_EQ(f.receipts, 300);
    EXPECT_EQ(f.bal, 700);
    EXPECT_EQ(accountProblems(db()).join('\n').toStdString(), "");
}

// ---- every write takes the pupil's lock before it reads ------------------------------------------------

TEST_P(TwoWorkstationsTest, EveryWriteOfAnAccountWaitsForThePupilsLock)
{
    struct Writer {
        const char* name;
        std::function<void(Db&)> run;
        // Added to the running total after each round: 0 for writers that only recompute, and 50
        // for the payment writer.
        qint64 adds;   // what the writer itself receives
    };
    // Each entry is a separate path that writes the pupil's account. The payment writer uses
    // receipt 900 so it cannot clash with the loop's receipts 1 to 5.
    const Writer writers[] = {
        {"balance carry", [](Db& a) { recalcFee(a, 7); }, 0},
        {"month rebuild", [](Db& a) { FeeEngine(a, aprContext()).buildOpenMonthRow(7); }, 0},
        {"receipt chain", [](Db& a) { FeeEngine(a, aprContext()).rechainReceipts(7); }, 0},
        {"adjustment",
         [](Db& a) {
             MonthCharges c;
             c[MonthBox::Tuition] = 1000;
             c[MonthBox::Misc] = 40;
             adjustMonth(a, UserRights::all(), aprContext(), AdjustmentInput{7, kApr, c, QStringLiteral("..")});
         },
         0},
        {"payment", [](Db& a) { postPayment(a, UserRights::all(), aprContext(), ReceiptDbTest::payment(7, 50, 900)); }, 50},
    };
    pupil(7);
    qint64 received = 0;
    qint64 receiptNo = 1;
    const auto settings = db().settings();
    // Used only on Postgres, to look through a third session at whether the writer's backend is
    // waiting on a lock.
    auto observer = secondConnection();
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        // Each round, this connection holds an uncommitted payment of 100 while the writer runs on
        // another connection.
        Transaction paying(db());
        postPayment(db(), rights, aprContext(), payment(7, 100, receiptNo++));

        std::promise<qint64> pidPromise;
        std::future<qint64> pid = pidPromise.get_future();
        std::string failure;
        std::thread other([&] {
            try {
                auto a = Db::open(settings);
                // The backend pid is handed back before the writer starts, so the observer knows
                // which session should block. On SQLite it is 0 and unused.
                pidPromise.set_value(a->isPostgres() ? Money::unitsOf(a->scalar("select pg_backend_pid()")) : 0);
                w.run(*a);
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
        // Blocks until the writer thread has opened its connection.
        const qint64 otherPid = pid.get();
        if (db().isPostgres())
            EXPECT_TRUE(school::test::waitsForALock(*observer, otherPid)) << "the writer did not wait for the pupil's lock";
        paying.commit();
        other.join();
        EXPECT_EQ(failure, "");
        // After all five rounds this totals 5 × 100 + 50 = 550. A writer that read the row before
        // taking the lock would write it back without this round's 100, and the check below would
        // fail.
        received += 100 + w.adds;

        const AccountFigures f = figures(db(), 7);
        EXPECT_EQ(f.rec, received) << "a payment was written over";
        EXPECT_EQ(f.receipts, received);
        EXPECT_EQ(f.bal, f.gtotal - f.rec);
        EXPECT_EQ(accountProblems(db()).join('\n').toStdString(), "");
    }
}

// ---- a stale window --------------------------------------------------------------------------------------

class StaleWindowTest : public test::ReceiptDbTest {
protected:
    // Workstation A's window shows pupil 7; then workstation B corrects the month.
    void SetUp() override
    {
        test::ReceiptDbTest::SetUp();
        if (IsSkipped())
            return;
        pupil(7);
        // Captured before any correction, so it stands for what workstation A's window still
        // shows. The other connection plays workstation B.
        shown = *loadMonthAccount(db(), ctx(), 7);
        other = secondConnection();
    }
    void correctOnB(qint64 misc, qint64 lateFine, qint64 discount = 0)
    {
        // B starts from the current row, so only misc, late fine and discount change, and they are
        // saved with the reason "Scholarship".
        MonthAccount now = *loadMonthAccount(*other, ctx(), 7);
        now.charges[MonthBox::Misc] = misc;
        now.charges[MonthBox::LateFine] = lateFine;
        now.charges[MonthBox::Discount] = discount;
        adjustMonth(*other, UserRights::all(), ctx(), AdjustmentInput{7, kApr, now.charges, QStringLiteral("Scholarship")});
    }
    // A's Save with the boxes as A's window holds them.
    PaymentInput fromWindow(qint64 amount, qint64 receiptNo)
    {
        PaymentInput in = payment(7, amount, receiptNo);
        in.misc = shown.charges[MonthBox::Misc];
        in.stationery = shown.charges[MonthBox::Stationery];
        in.lateFine = shown.charges[MonthBox::LateFine];
        in.discount = shown.charges[MonthBox::Discount];
        in.shown = ShownMonth::of(shown);
        return in;
    }
    MonthAccount shown;
    std::unique_ptr<Db> other;
};

TEST_P(StaleWindowTest, PaymentKeepsAnotherWorkstationsCorrection)
{
    // B adds misc 700 and a late fine of 250, giving a balance of 1000 + 700 + 250 = 1950. A's
    // payment of 500 leaves 1450, and A's stale zeros do not undo B's figures.
    correctOnB(700, 250);
    const PaymentResult r = postPayment(db(), rights, ctx(), fromWindow(500, 1));
    EXPECT_EQ(monthMoney(7, kApr, "OtherF"), 700);
    EXPECT_EQ(monthMoney(7, kApr, "LtFine"), 250);
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 500);
    EXPECT_EQ(r.balanceBefore, 1950);
    EXPECT_EQ(r.balanceAfter, 1450);
    EXPECT_TRUE(r.changedElsewhere);
    EXPECT_TRUE(r.changes.contains(QStringLiteral("Miscellenious Fees: 0 \u2192 700"))) << r.changes.toStdString();
    EXPECT_TRUE(r.changes.contains(QStringLiteral("Fine: 0 \u2192 250"))) << r.changes.toStdString();
}

TEST_P(StaleWindowTest, PaymentWritesTheBoxesItsUserChanged)
{
    // No correction here; A's own misc of 120 is written, so the balance is 1000 + 120 − 500 =
    // 620.
    PaymentInput in = fromWindow(500, 1);
    in.misc = 120;
    const PaymentResult r = postPayment(db(), rights, ctx(), in);
    EXPECT_EQ(monthMoney(7, kApr, "OtherF"), 120);
    EXPECT_FALSE(r.changedElsewhere);
    EXPECT_EQ(r.balanceAfter, 620);
}

TEST_P(StaleWindowTest, BoxChangedOnBothWorkstationsIsRefused)
{
    // Misc was changed on both sides (B to 700, A to 100), so the payment is refused as a whole:
    // B's value stays, and neither the receipt nor Rec is written.
    correctOnB(700, 250);
    PaymentInput in = fromWindow(500, 1);
    in.misc = 100;
    try {
        postPayment(db(), rights, ctx(), in);
        FAIL() << "the stale window's box was written over the correction";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.title(), monthChangedTitle());
        EXPECT_TRUE(e.message().contains(QStringLiteral("Miscellenious Fees: 0 \u2192 700"))) << e.message().toStdString();
    }
    EXPECT_EQ(monthMoney(7, kApr, "OtherF"), 700);
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 0);
    EXPECT_EQ(receipts(7), 0);
}

TEST_P(StaleWindowTest, OldDiscountOnTheWindowIsNoQuestionOfRights)
{
    correctOnB(0, 0, 200);
    // This cashier has only the Save right. The discount box still holds the 0 it showed, so it is
    // not treated as a discount entered by the cashier. B's 200 stays, and the balance is 1000 −
    // 200 − 100 = 700.
    UserRights cashier;
    cashier.set(Section::FeeCollection, Right::Save, true);
    const PaymentResult r = postPayment(db(), cashier, ctx(), fromWindow(100, 1));
    EXPECT_EQ(monthMoney(7, kApr, "Disc"), 200);
    EXPECT_EQ(monthValue(7, kApr, "DiscRem").toString(), "Scholarship");
    EXPECT_TRUE(r.changes.contains(QStringLiteral("Discount: 0 \u2192 200"))) << r.changes.toStdString();
    EXPECT_EQ(r.balanceAfter, 700);
}

TEST_P(StaleWindowTest, PaymentTakenMeanwhileIsReportedWithTheNewBalance)
{
    // B takes 300 under receipt 1, and A then pays 200 under receipt 2: 1000 − 300 − 200 = 500
    // left, with Rec at 500.
    postPayment(*other, rights, ctx(), payment(7, 300, 1));
    const PaymentResult r = postPayment(db(), rights, ctx(), fromWindow(200, 2));
    EXPECT_TRUE(r.changedElsewhere);
    EXPECT_TRUE(r.changes.contains(QStringLiteral("Received: 0 \u2192 300"))) << r.changes.toStdString();
    EXPECT_EQ(r.balanceAfter, 500);
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 500);
}

// ---- receipt numbers -------------------------------------------------------------------------------------

TEST_P(TwoWorkstationsTest, ProposedReceiptNumberTakenMeanwhileGivesWayToTheNextFree)
{
    pupil(7);
    pupil(8);
    const qint64 proposed = nextReceiptNumber(db());
    postPayment(*secondConnection(), rights, ctx(), payment(8, 100, proposed));

    PaymentInput typed = payment(7, 50, proposed);
    // With receiptNoProposed left false, the number counts as one the user typed, and a taken
    // number is refused.
    EXPECT_THROW(postPayment(db(), rights, ctx(), typed), Refusal) << "a typed number that is taken is refused";

    PaymentInput left = payment(7, 50, proposed);
    // Marked as proposed by the program, the taken number is replaced by the next free one,
    // proposed + 1, and the result reports the replacement.
    left.receiptNoProposed = true;
    const PaymentResult r = postPayment(db(), rights, ctx(), left);
    EXPECT_TRUE(r.receiptNoReplaced);
    EXPECT_EQ(r.receiptNo, proposed + 1);
    EXPECT_EQ(Money::unitsOf(db().scalar("select RecNo from RecDetail where STID = 7")), proposed + 1);
    EXPECT_EQ(r.receiptNumbers, QString::number(proposed + 1));
}

TEST_P(TwoWorkstationsTest, BusyCashiersWithProposedNumbersAreNeverRefused)
{
    for (qint64 stid = 1; stid <= 4; ++stid)
        pupil(stid);
    const auto settings = db().settings();
    constexpr int kEach = 6;
    std::atomic<int> refused{0};
    std::atomic<bool> go{false};
    auto cashier = [&](qint64 stid) {
        // Each cashier opens its connection before the spin-wait, so all four start posting at
        // about the same moment.
        auto conn = Db::open(settings);
        while (!go.load()) {
        }
        for (int i = 0; i < kEach; ++i) {
            // The proposed number is read outside the payment, so cashiers often propose the same
            // number. This must never cause a refusal, and all 4 × 6 = 24 receipts must end up
            // with distinct numbers.
            PaymentInput in = ReceiptDbTest::payment(stid, 10, nextReceiptNumber(*conn));
            in.receiptNoProposed = true;
            try {
                postPayment(*conn, UserRights::all(), aprContext(), in);
            } catch (...) {
                ++refused;
            }
        }
    };
    std::vector<std::thread> cashiers;
    for (qint64 stid = 1; stid <= 4; ++stid)
        cashiers.emplace_back(cashier, stid);
    go = true;
    for (auto& t : cashiers)
        t.join();
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(Money::unitsOf(db().scalar("select count(*) from RecDetail")), 4 * kEach);
    EXPECT_EQ(Money::unitsOf(db().scalar("select count(distinct RecNo) from RecDetail")), 4 * kEach);
    EXPECT_EQ(accountProblems(db()).join('\n').toStdString(), "");
}

} // namespace

// Runs each suite once for each database parameter the fixture's macro supplies.
INSTANTIATE_DB_TEST_SUITE_P(TwoWorkstationsTest);
INSTANTIATE_DB_TEST_SUITE_P(StaleWindowTest);
