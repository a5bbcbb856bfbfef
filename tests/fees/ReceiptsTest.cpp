// Fee receipts on both databases: booking a payment, the refusals that leave the month as it
// was, the discount rules, the sibling split, two workstations paying at once and the SMS that
// follows a payment.
#include "ReceiptFixture.h"

#include "fees/Receipts.h"
#include "sms/FakeGateway.h"
#include "sms/SmsGateway.h"
#include "core/Options.h"
#include "store/Views.h"

#include <QThread>
#include <QUrlQuery>

#include <atomic>
#include <thread>

using namespace school;
using namespace school::fees;
using school::test::FeeDbTest;
using school::test::PupilSpec;

namespace {

using ReceiptTest = test::ReceiptDbTest;
using test::kToday;
using test::kApr;
using test::kMay;

// ---- booking ---------------------------------------------------------------------------------------

TEST_P(ReceiptTest, OnePaymentIsBookedWithItsReceiptAndPivot)
{
    // The fixture pupil owes 1000 in April, as balanceBefore shows; payment(stid, amount,
    // receiptNo) posts today on April.
    pupil(7);
    const PaymentResult r = postPayment(db(), rights, ctx(), payment(7, 400, 12));
    // 1000 due less the 400 received leaves 600, written to the month, the receipt row and the
    // pivot alike.
    EXPECT_EQ(r.balanceBefore, 1000);
    EXPECT_EQ(r.balanceAfter, 600);
    EXPECT_EQ(r.receiptSno, 1);
    EXPECT_EQ(r.receiptNumbers, "12");
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 400);
    EXPECT_EQ(monthMoney(7, kApr, "Bal"), 600);
    EXPECT_EQ(monthMoney(7, kApr, "FRecpt"), 12);
    EXPECT_EQ(toDate(monthValue(7, kApr, "RecDate")), kToday);
    // The receipt row's columns read here are the receipt number, the due before, the amount
    // received, the balance after and the session.
    const auto rows = receiptRows(7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Money::unitsOf(rows[0][1]), 12);
    EXPECT_EQ(Money::unitsOf(rows[0][2]), 1000);
    EXPECT_EQ(Money::unitsOf(rows[0][3]), 400);
    EXPECT_EQ(Money::unitsOf(rows[0][4]), 600);
    EXPECT_EQ(rows[0][6].toString(), kSession);
    // The pivot mirrors the month in per-month columns for fee, received and balance.
    EXPECT_EQ(pivot(7, "AprF"), 1000);
    EXPECT_EQ(pivot(7, "AprR"), 400);
    EXPECT_EQ(pivot(7, "AprB"), 600);
}

TEST_P(ReceiptTest, TwoPaymentsAreChainedAndListedInReceiptOrder)
{
    pupil(7);
    postPayment(db(), rights, ctx(), payment(7, 500, 12));
    const PaymentResult second = postPayment(db(), rights, ctx(), payment(7, 300, 15));
    // The second payment starts from the first's balance: 1000 - 500 = 500, then 500 - 300 = 200.
    EXPECT_EQ(second.balanceBefore, 500);
    EXPECT_EQ(second.balanceAfter, 200);
    // CRNO joins the numbers with bare commas, while monthReceiptNumbers joins them with ", ".
    // FRecpt keeps the first receipt.
    EXPECT_EQ(monthValue(7, kApr, "CRNO").toString(), "12,15");
    EXPECT_EQ(monthMoney(7, kApr, "FRecpt"), 12);
    EXPECT_EQ(monthReceiptNumbers(db(), 7, kApr), "12, 15");
    const auto rows = receiptRows(7);
    ASSERT_EQ(rows.size(), 2u);
    // The rows are chained, so the second row's due is the first row's balance.
    EXPECT_EQ((std::vector<qint64>{Money::unitsOf(rows[0][2]), Money::unitsOf(rows[0][3]), Money::unitsOf(rows[0][4])}),
              (std::vector<qint64>{1000, 500, 500}));
    EXPECT_EQ((std::vector<qint64>{Money::unitsOf(rows[1][2]), Money::unitsOf(rows[1][3]), Money::unitsOf(rows[1][4])}),
              (std::vector<qint64>{500, 300, 200}));
    EXPECT_EQ(pivot(7, "AprR"), 800);
    EXPECT_EQ(pivot(7, "AprB"), 200);
    const auto account = loadMonthAccount(db(), ctx(), 7);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->receiptNumbers, "12, 15");
    EXPECT_EQ(account->received, 800);
}

// A receipt is placed among the month's receipts before it is written: the order must be the
// database's own (by date, then number; receipts without a date come first on SQLite and last
// on PostgreSQL), and every receipt the chain moves is written, several at once.
TEST_P(ReceiptTest, ReceiptsOutOfDateOrderAreListedAndChainedInTheDatabasesOrder)
{
    pupil(7);
    // Three existing receipts: receipt 5 undated for 100, receipt 6 dated the 20th for 200, and
    // receipt 8 dated the 2nd for 50. The undated one is bound as a typed null date.
    for (const Row& r : std::vector<Row>{{1, 5, QVariant(), 100}, {2, 6, QDate(2015, 4, 20), 200}, {3, 8, QDate(2015, 4, 2), 50}})
        db().exec("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession) values (?, 7, ?, ?, ?, 0, ?, 0, ?)",
                  {r[0], kApr, r[2].isNull() ? nullOf(QMetaType::QDate) : r[2], r[1], r[3], QString::fromLatin1(kSession)});
    PaymentInput in = payment(7, 400, 12);   // dated the 10th: after the 2nd, before the 20th
    in.discount = 30;                        // moves the month's Gtotal, so every receipt is chained anew
    in.discountReason = QStringLiteral("Good marks");
    const PaymentResult r = postPayment(db(), rights, ctx(), in);

    const QString listed = monthReceiptNumbers(db(), 7, kApr, QStringLiteral(","));
    EXPECT_EQ(monthValue(7, kApr, "CRNO").toString(), listed);
    EXPECT_EQ(r.receiptNumbers, listed);
    EXPECT_EQ(QString::number(monthMoney(7, kApr, "FRecpt")), listed.section(QLatin1Char(','), 0, 0));
    // SQLite puts the undated receipt 5 first, giving 5, 8, 12, 6. PostgreSQL puts it last, giving
    // 8, 12, 6, 5.
    EXPECT_EQ(listed, db().isPostgres() ? "8,12,6,5" : "5,8,12,6");
    // The due is 1000 less the 30 discount. On SQLite the chain runs 970, less 100 is 870, less 50
    // is 820, less 400 is 420, less 200 is 220.
    qint64 due = monthMoney(7, kApr, "Gtotal");
    EXPECT_EQ(due, 970);
    for (const Row& c : db().rows("select RecNo, Gtotal, Rec, Bal from RecDetail where STID = 7 and Mont = ? order by dat, SNO", {kApr})) {
        SCOPED_TRACE(c[0].toString().toStdString());
        EXPECT_EQ(Money::unitsOf(c[1]), due);
        due -= Money::unitsOf(c[2]);
        EXPECT_EQ(Money::unitsOf(c[3]), due);
    }
}

// The carry over the last three rows writes every row whose figures change (several with one
// statement); the first row of the window keeps its Prev, older rows are left as they are, and
// a payment on a month before the window adds to its Rec without carrying it.
TEST_P(ReceiptTest, CarryWritesEveryChangedRowAndAPaymentBeforeTheWindowOnlyAddsItsAmount)
{
    pupil(7);
    // April's fee row is replaced by four rows whose Total, Prev, Gtotal and Bal are deliberately
    // wrong. Each carries tuition 100 and fine 5, and February has 40 received.
    db().exec("delete from MonthFee where STID = 7");
    const QStringList months{QStringLiteral("Jan-2015"), QStringLiteral("Feb-2015"), QStringLiteral("Mar-2015"), kApr};
    for (int i = 0; i < 4; ++i)
        db().exec("insert into MonthFee (STID, SNO, Mont, MonthNo, SchSession, TutionF, Fine, Total, Prev, Gtotal, Rec, Bal) "
                  "values (7, ?, ?, ?, ?, 100, 5, 1, 77, 2, ?, 3)",
                  {i + 1, months[i], i + 1, QString::fromLatin1(kSession), i == 1 ? 40 : 0});
    // Only February to April are recomputed, and January keeps its wrong figures. February keeps
    // Prev 77: Total 105, Gtotal 182, Bal 142. March carries 142 to a Gtotal of 247, and April
    // carries 247 to 352.
    recalcFee(db(), 7);
    struct Expected {
        qint64 total, prev, gtotal, rec, bal;
    };
    const Expected expected[] = {{1, 77, 2, 0, 3}, {105, 77, 182, 40, 142}, {105, 142, 247, 0, 247}, {105, 247, 352, 0, 352}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(months[i].toStdString());
        const Expected& e = expected[i];
        EXPECT_EQ((std::vector<qint64>{monthMoney(7, months[i], "Total"), monthMoney(7, months[i], "Prev"),
                                       monthMoney(7, months[i], "Gtotal"), monthMoney(7, months[i], "Rec"),
                                       monthMoney(7, months[i], "Bal")}),
                  (std::vector<qint64>{e.total, e.prev, e.gtotal, e.rec, e.bal}));
    }

    // A payment on January, before the window, only raises its Rec from 0 to 50. Bal stays 3, so
    // the receipt shows 53 before and 3 after, and April is untouched.
    PaymentInput in = payment(7, 50, 12);
    in.mont = months[0];
    const PaymentResult r = postPayment(db(), rights, ctx(), in);
    EXPECT_EQ(monthMoney(7, months[0], "Rec"), 50);
    EXPECT_EQ(monthMoney(7, months[0], "Bal"), 3);
    EXPECT_EQ(monthMoney(7, months[0], "Total"), 1);
    EXPECT_EQ(r.balanceAfter, 3);
    EXPECT_EQ(r.balanceBefore, 53);
    EXPECT_EQ(monthMoney(7, kApr, "Bal"), 352);
    const auto rows = receiptRows(7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ((std::vector<qint64>{Money::unitsOf(rows[0][2]), Money::unitsOf(rows[0][4])}), (std::vector<qint64>{53, 3}));
}

TEST_P(ReceiptTest, PaymentAboveTheBalanceIsCarriedAsCredit)
{
    pupil(7);
    // 1300 against 1000 due leaves 300 in credit, stored as a negative balance.
    const PaymentResult r = postPayment(db(), rights, ctx(), payment(7, 1300, 3));
    EXPECT_EQ(r.balanceAfter, -300);
    EXPECT_EQ(monthMoney(7, kApr, "Bal"), -300);
    // The next month brings the credit forward.
    db().exec("update FeeMonthCrt set Clos = 1");
    openMonth(kMay, HeadSwitches{}, 2);
    FeeEngine may(db(), ctx(kMay));
    ASSERT_TRUE(may.buildOpenMonthRow(7).built());
    EXPECT_EQ(monthMoney(7, kMay, "Prev"), -300);
    EXPECT_EQ(monthMoney(7, kMay, "Bal"), 700);
}

TEST_P(ReceiptTest, AdmissionFeeIsRecordedOncePerSession)
{
    pupil(7);
    PaymentInput in = payment(7, 200, 1);
    in.asAdmissionFee = true;
    EXPECT_TRUE(postPayment(db(), rights, ctx(), in).admissionRecorded);
    // A new receipt number is needed because receipt 1 is taken. The second payment in the same
    // session records no admission and leaves the first row's 200.
    in.receiptNo = 2;
    EXPECT_FALSE(postPayment(db(), rights, ctx(), in).admissionRecorded);
    const auto rows = db().rows("select AdmFee, AdmDate, SchSession from StdAdmission where STID = 7");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Money::unitsOf(rows[0][0]), 200);
    EXPECT_EQ(toDate(rows[0][1]), kToday);
    EXPECT_TRUE(loadMonthAccount(db(), ctx(), 7)->admissionPaid);
}

// ---- refusals leave the month as it was --------------------------------------------------------------

TEST_P(ReceiptTest, RefusedPaymentsWriteNothing)
{
    pupil(7);
    // This gives the baseline every case must leave unchanged: Rec 100, no discount and one
    // receipt.
    postPayment(db(), rights, ctx(), payment(7, 100, 40));   // receipt 40 is taken
    UserRights saveOnly;
    saveOnly.set(Section::FeeCollection, Right::Save, true);
    saveOnly.set(Section::FeeCollection, Right::View, true);

    struct Case {
        const char* name;
        UserRights who;
        std::function<void(PaymentInput&)> change;
        const char* message;   // empty: a RightsError
    };
    // Cases with an empty message must throw RightsError. All others must throw a Refusal with
    // exactly that message.
    const std::vector<Case> cases = {
        {"no save right", UserRights{}, [](PaymentInput&) {}, ""},
        {"nothing received", rights, [](PaymentInput& i) { i.amount = 0; }, "Enter received amount, Please"},
        {"negative amount", rights, [](PaymentInput& i) { i.amount = -5; }, "Enter received amount, Please"},
        {"no receipt number", rights, [](PaymentInput& i) { i.receiptNo = 0; }, "Enter the receipt number, Please."},
        {"receipt number used", rights, [](PaymentInput& i) { i.receiptNo = 40; },
         "Receipt No. 40 has already been issued. Enter another receipt number."},
        {"unknown pupil", rights, [](PaymentInput& i) { i.stid = 99; }, "The student is not on roll. Can not save."},
        {"month without a row", rights, [](PaymentInput& i) { i.mont = QStringLiteral("Jun-2015"); },
         "There is no fee of Jun-2015 for this student."},
        {"back-dated without the edit right", saveOnly, [](PaymentInput& i) { i.date = kToday.addDays(-3); }, ""},
        {"discount without the edit right", saveOnly, [](PaymentInput& i) { i.discount = 100; i.discountReason = "Orphan"; }, ""},
        {"discount without a reason", rights, [](PaymentInput& i) { i.discount = 100; i.discountReason = " ab "; },
         "Enter a valid Reason for discount Please."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a valid 300 on the free receipt 41 and changes one thing.
        PaymentInput in = payment(7, 300, 41);
        c.change(in);
        if (QString::fromLatin1(c.message).isEmpty()) {
            EXPECT_THROW(postPayment(db(), c.who, ctx(), in), RightsError);
        } else {
            try {
                postPayment(db(), c.who, ctx(), in);
                ADD_FAILURE() << "accepted";
            } catch (const Refusal& e) {
                EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
            }
        }
        EXPECT_EQ(monthMoney(7, kApr, "Rec"), 100);
        EXPECT_EQ(monthMoney(7, kApr, "Disc"), 0);
        EXPECT_EQ(receipts(7), 1);
    }
}

TEST_P(ReceiptTest, FailureHalfWayRollsTheWholePaymentBack)
{
    pupil(7);
    // Dropping the admission table makes the admission step fail with DbError. The checks below
    // show that no part of the payment remains: the month, the receipt and CRNO are all as before.
    db().exec("drop table StdAdmission");
    PaymentInput in = payment(7, 300, 5);
    in.asAdmissionFee = true;
    EXPECT_THROW(postPayment(db(), rights, ctx(), in), DbError);
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 0);
    EXPECT_EQ(monthMoney(7, kApr, "Bal"), 1000);
    EXPECT_EQ(receipts(7), 0);
    EXPECT_TRUE(monthValue(7, kApr, "CRNO").isNull());
}

TEST_P(ReceiptTest, ReceiptNumberProposedIsTheNextFree)
{
    pupil(7);
    // With no receipts the proposal is 1. After receipt 57 it is 58, one past the highest number,
    // not one past the count.
    EXPECT_EQ(nextReceiptNumber(db()), 1);
    postPayment(db(), rights, ctx(), payment(7, 100, 57));
    EXPECT_EQ(nextReceiptNumber(db()), 58);
    EXPECT_TRUE(receiptNumberUsed(db(), 57));
    EXPECT_FALSE(receiptNumberUsed(db(), 58));
}

// ---- discounts --------------------------------------------------------------------------------------

TEST_P(ReceiptTest, DiscountOnSaveNeedsTheEditRightAndAReason)
{
    pupil(7);
    PaymentInput in = payment(7, 500, 1);
    in.discount = 200;
    in.discountReason = QStringLiteral("  Orphan  ");
    in.misc = 50;
    // The due becomes 1000 - 200 discount + 50 misc = 850, and 500 received leaves 350. The reason
    // is stored trimmed.
    const PaymentResult r = postPayment(db(), rights, ctx(), in);
    EXPECT_EQ(monthMoney(7, kApr, "Disc"), 200);
    EXPECT_EQ(monthValue(7, kApr, "DiscRem").toString(), "Orphan");
    EXPECT_EQ(monthMoney(7, kApr, "OtherF"), 50);
    EXPECT_EQ(r.balanceBefore, 850);
    EXPECT_EQ(r.balanceAfter, 350);

    // The same discount again needs no edit right: nothing changes.
    UserRights saveOnly;
    saveOnly.set(Section::FeeCollection, Right::Save, true);
    PaymentInput again = payment(7, 100, 2);
    again.discount = 200;
    again.misc = 50;
    // The discount and misc equal what is stored, so only the Save right is needed, and the stored
    // reason stays although none was given.
    EXPECT_NO_THROW(postPayment(db(), saveOnly, ctx(), again));
    EXPECT_EQ(monthValue(7, kApr, "DiscRem").toString(), "Orphan");

    // Taking the discount away stores "..".
    PaymentInput none = payment(7, 10, 3);
    none.misc = 50;
    // This payment has the edit right and leaves the discount at zero, so Disc becomes 0 and the
    // reason "..".
    postPayment(db(), rights, ctx(), none);
    EXPECT_EQ(monthMoney(7, kApr, "Disc"), 0);
    EXPECT_EQ(monthValue(7, kApr, "DiscRem").toString(), "..");
}

TEST_P(ReceiptTest, AdjustmentRules)
{
    pupil(7);
    postPayment(db(), rights, ctx(), payment(7, 400, 9));
    auto account = loadMonthAccount(db(), ctx(), 7);
    ASSERT_TRUE(account);

    // The adjustment starts from the month's current charges as loaded, so only the heads changed
    // below differ.
    AdjustmentInput in{7, kApr, account->charges, QStringLiteral("ab")};
    in.charges[MonthBox::Discount] = 100;
    try {
        adjustMonth(db(), rights, ctx(), in);
        ADD_FAILURE() << "a two-letter reason was accepted";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.message(), "Enter a valid Reason for discount Please.");
        EXPECT_EQ(e.title(), "Discount");
    }
    EXPECT_EQ(monthMoney(7, kApr, "Disc"), 0);

    // Without the edit right of Fee Collection nothing is written.
    UserRights cashier;
    cashier.set(Section::FeeCollection, Right::Save, true);
    in.discountReason = QStringLiteral("Scholarship");
    // With only the Save right of Fee Collection the adjustment throws RightsError even with a
    // valid reason.
    EXPECT_THROW(adjustMonth(db(), cashier, ctx(), in), RightsError);

    // The charged heads are locked without the edit right of Fee Creation.
    UserRights collector = cashier;
    collector.set(Section::FeeCollection, Right::Edit, true);
    AdjustmentInput heads = in;
    heads.charges[MonthBox::Tuition] = 900;
    // The collector has the edit right of Fee Collection but not Fee Creation, so changing tuition
    // throws, and TutionF stays 1000.
    EXPECT_THROW(adjustMonth(db(), collector, ctx(), heads), RightsError);
    EXPECT_EQ(monthMoney(7, kApr, "TutionF"), 1000);

    // The discount alone is allowed; the balance and the receipt are re-chained.
    adjustMonth(db(), collector, ctx(), in);
    EXPECT_EQ(monthMoney(7, kApr, "Disc"), 100);
    EXPECT_EQ(monthValue(7, kApr, "DiscRem").toString(), "Scholarship");
    EXPECT_EQ(monthMoney(7, kApr, "Bal"), 500);
    EXPECT_EQ(pivot(7, "AprB"), 500);
    const auto rows = receiptRows(7);
    EXPECT_EQ(Money::unitsOf(rows[0][2]), 900);
    EXPECT_EQ(Money::unitsOf(rows[0][4]), 500);
    EXPECT_EQ(monthValue(7, kApr, "CRNO").toString(), "9");

    // With it, heads change; a discount of 0 stores "..".
    heads.charges[MonthBox::Discount] = 0;
    heads.discountReason.clear();
    // Tuition 900 with no discount gives the same 900 due, so the balance stays 500.
    adjustMonth(db(), rights, ctx(), heads);
    EXPECT_EQ(monthMoney(7, kApr, "TutionF"), 900);
    EXPECT_EQ(monthValue(7, kApr, "DiscRem").toString(), "..");
    EXPECT_EQ(monthMoney(7, kApr, "Bal"), 500);

    // A pupil who left cannot be adjusted.
    db().exec("update Student set ACT = 0 where sTID = 7");
    EXPECT_THROW(adjustMonth(db(), rights, ctx(), heads), Refusal);
}

// ---- siblings -------------------------------------------------------------------------------------------

TEST(SiblingSplit, SharesAddUpToTheAmountReceived)
{
    // Members in order take up to their positive balance. The last member takes whatever is left,
    // even when in credit, as the single member owing -50 shows. The shares sum to the amount
    // whenever the group is not empty, and an empty group gives no shares.
    const struct {
        qint64 amount;
        std::vector<qint64> balances;
        std::vector<qint64> shares;
    } cases[] = {
        {1500, {1000, 300, 100}, {1000, 300, 200}},   // the rest goes to the last member
        {900, {1000, 300, 100}, {900, 0, 0}},
        {1300, {1000, 300, 100}, {1000, 300, 0}},
        {1000, {-200, 500, 300}, {0, 500, 500}},      // a member in credit takes nothing
        {400, {500, -300}, {400, 0}},
        {100, {-50}, {100}},
        {0, {100, 200}, {0, 0}},
        {500, {}, {}},
    };
    for (const auto& c : cases) {
        const auto shares = splitSiblingPayment(c.amount, c.balances);
        EXPECT_EQ(shares, c.shares) << c.amount;
        qint64 sum = 0;
        for (qint64 s : shares)
            sum += s;
        if (!c.balances.empty()) {
            EXPECT_EQ(sum, c.amount);
        }
    }
}

// Pupils 11, 12 and 13 form sibling group 5 for every test of this suite; group() builds a payment
// for that group on April, dated today.
class SiblingTest : public ReceiptTest {
protected:
    void SetUp() override
    {
        ReceiptTest::SetUp();
        if (IsSkipped())
            return;
        pupil(11, 1);   // owes 1000
        pupil(12, 2);   // owes 300
        pupil(13, 3);   // owes 100
        for (qint64 s : {11, 12, 13})
            db().exec("insert into Sibling (STID, SBGID) values (?, 5)", {s});
    }
    SiblingPaymentInput group(qint64 amount, qint64 receiptNo)
    {
        SiblingPaymentInput in;
        in.group = 5;
        in.mont = kApr;
        in.amount = amount;
        in.receiptNo = receiptNo;
        in.date = kToday;
        return in;
    }
};

TEST_P(SiblingTest, OnePaymentIsSharedOverTheGroup)
{
    const auto members = siblingMembers(db(), 5, kApr);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[1].balance, 300);
    // The caption sums the members' latest totals, 1000 + 300 + 100 = 1400, over the 3 members.
    EXPECT_EQ(siblingLatestTotals(db(), 5).caption(), "Sibling Total Fee : 1400 (3)");

    // 1500 is split 1000, 300 and 200. The last member goes from 100 to -100, which is also the
    // group's remaining balance, 1400 - 1500. All three share receipt 20.
    const SiblingPaymentResult r = postSiblingPayment(db(), rights, ctx(), group(1500, 20));
    ASSERT_EQ(r.payments.size(), 3u);
    EXPECT_EQ(r.remainingBalance, -100);
    EXPECT_EQ(monthMoney(11, kApr, "Rec"), 1000);
    EXPECT_EQ(monthMoney(12, kApr, "Rec"), 300);
    EXPECT_EQ(monthMoney(13, kApr, "Rec"), 200);
    EXPECT_EQ(monthMoney(13, kApr, "Bal"), -100);
    for (qint64 s : {11, 12, 13}) {
        EXPECT_EQ(monthValue(s, kApr, "CRNO").toString(), "20");
        EXPECT_EQ(receipts(s), 1);
    }
    const auto last = receiptRows(13);
    EXPECT_EQ(Money::unitsOf(last[0][2]), 100);
    EXPECT_EQ(Money::unitsOf(last[0][4]), -100);
    // The group's number is now used.
    EXPECT_THROW(postSiblingPayment(db(), rights, ctx(), group(10, 20)), Refusal);
    EXPECT_THROW(postPayment(db(), rights, ctx(), payment(11, 10, 20)), Refusal);
}

TEST_P(SiblingTest, MemberInCreditDoesNotRaiseWhatIsBooked)
{
    // After paying 1200 pupil 11 owes -200. The group's 1000 is split over -200, 300 and 100 as 0,
    // 300 and 700, so pupil 11's Rec stays 1200. The rows of receipt 2 still sum to 1000.
    postPayment(db(), rights, ctx(), payment(11, 1200, 1));   // 11 is 200 in credit
    const SiblingPaymentResult r = postSiblingPayment(db(), rights, ctx(), group(1000, 2));
    qint64 booked = 0;
    for (const PaymentResult& p : r.payments)
        booked += p.amount;
    EXPECT_EQ(booked, 1000);
    EXPECT_EQ(monthMoney(11, kApr, "Rec"), 1200);
    EXPECT_EQ(monthMoney(12, kApr, "Rec"), 300);
    EXPECT_EQ(monthMoney(13, kApr, "Rec"), 700);
    EXPECT_EQ(Money::unitsOf(db().scalar("select sum(Rec) from RecDetail where RecNo = 2")), 1000);
}

// ---- two workstations ------------------------------------------------------------------------------------

TEST_P(ReceiptTest, PaymentFromAStaleWindowAddsToWhatAnotherTook)
{
    pupil(7);
    // Workstation A shows the month (nothing received yet)...
    const auto shown = loadMonthAccount(db(), ctx(), 7);
    ASSERT_EQ(shown->received, 0);
    // ...while workstation B takes 300.
    auto other = secondConnection();
    postPayment(*other, rights, ctx(), payment(7, 300, 1));
    // A's payment of 500 adds to it.
    PaymentInput in = payment(7, 500, 2);
    const PaymentResult r = postPayment(db(), rights, ctx(), in);
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 800);
    EXPECT_EQ(monthMoney(7, kApr, "Bal"), 200);
    EXPECT_EQ(r.balanceBefore, 700);
    EXPECT_EQ(r.balanceAfter, 200);
    EXPECT_EQ(monthValue(7, kApr, "CRNO").toString(), "1,2");
}

TEST_P(ReceiptTest, TwoWorkstationsPayingAtOnceLoseNothing)
{
    pupil(7);
    // Each thread opens its own connection with the second connection's settings. One posts
    // receipts 100 to 107 and the other 200 to 207, each for 10.
    const auto settings = secondConnection()->settings();
    constexpr int kEach = 8;
    std::atomic<int> failures{0};
    auto cashier = [&](int firstReceipt) {
        auto conn = Db::open(settings);
        for (int i = 0; i < kEach; ++i) {
            try {
                postPayment(*conn, UserRights::all(), FeeContext{QString::fromLatin1(kSession), kApr, kToday},
                            payment(7, 10, firstReceipt + i));
            } catch (...) {
                ++failures;
            }
        }
    };
    std::thread a(cashier, 100);
    std::thread b(cashier, 200);
    a.join();
    b.join();
    // Nothing may fail or be lost: 16 payments of 10 give Rec 160, Bal 840 and 16 receipt rows
    // with distinct SNO.
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(monthMoney(7, kApr, "Rec"), 2 * kEach * 10);
    EXPECT_EQ(monthMoney(7, kApr, "Bal"), 1000 - 2 * kEach * 10);
    EXPECT_EQ(receipts(7), 2 * kEach);
    EXPECT_EQ(Money::unitsOf(db().scalar("select sum(Rec) from RecDetail where STID = 7")), 2 * kEach * 10);
    EXPECT_EQ(Money::unitsOf(db().scalar("select count(distinct SNO) from RecDetail where STID = 7")), 2 * kEach);
}

TEST_P(ReceiptTest, OneReceiptNumberTakenByTwoWorkstationsAtOnce)
{
    pupil(7);
    pupil(8);
    const auto settings = secondConnection()->settings();
    // Both threads use receipt 77, for different pupils. Exactly one may book it; the other must
    // get a Refusal, and the sum of Rec over all months is 50.
    std::atomic<int> refused{0};
    std::atomic<int> booked{0};
    auto cashier = [&](qint64 stid) {
        auto conn = Db::open(settings);
        try {
            postPayment(*conn, UserRights::all(), FeeContext{QString::fromLatin1(kSession), kApr, kToday},
                        payment(stid, 50, 77));
            ++booked;
        } catch (const Refusal&) {
            ++refused;
        }
    };
    std::thread a(cashier, 7);
    std::thread b(cashier, 8);
    a.join();
    b.join();
    EXPECT_EQ(booked.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(Money::unitsOf(db().scalar("select count(*) from RecDetail where RecNo = 77")), 1);
    EXPECT_EQ(Money::unitsOf(db().scalar("select sum(Rec) from MonthFee")), 50);
}

// ---- what the window shows ----------------------------------------------------------------------------------

TEST_P(ReceiptTest, AccountOfAPupilWhoLeftShowsHisLatestMonth)
{
    pupil(7);
    db().exec("update FeeMonthCrt set Clos = 1");
    openMonth(kMay, HeadSwitches{}, 2);
    FeeEngine may(db(), ctx(kMay));
    // Pupil 7 gets a May row. Pupil 8 has only April, leaves the school and has Rec and Bal
    // nulled.
    may.buildOpenMonthRow(7);
    pupil(8);   // built for April only
    db().exec("update Student set ACT = 0 where sTID = 8");
    db().exec("update MonthFee set Rec = null, Bal = null where STID = 8");

    const auto active = loadMonthAccount(db(), ctx(kMay), 7);
    EXPECT_EQ(active->mont, kMay);
    EXPECT_EQ(active->pupil.statusText(), "Active");
    const auto left = loadMonthAccount(db(), ctx(kMay), 8);
    // A pupil who left is shown on his latest month. His nulled figures read as 0 received, a
    // balance of 1000 and receipt numbers "0". An unknown pupil gives no account.
    EXPECT_EQ(left->mont, kApr);
    EXPECT_EQ(left->pupil.statusText(), "Non Active");
    EXPECT_EQ(left->received, 0);
    EXPECT_EQ(left->balance, 1000);
    EXPECT_EQ(left->receiptNumbers, "0");
    EXPECT_EQ(left->charges[MonthBox::Tuition], 1000);
    EXPECT_EQ(left->charges.netTotal(), 1000);
    EXPECT_FALSE(loadMonthAccount(db(), ctx(), 99).has_value());
}

TEST_P(ReceiptTest, FindingAPupil)
{
    pupil(7);
    pupil(8);
    pupil(9, 1, QString(), false);
    db().exec("update Student set Name = ? where sTID = 7", {QStringLiteral("Ali O'Brien")});
    db().exec("update Student set Name = ?, FName = ? where sTID = 8", {QStringLiteral("Sara 100%"), QStringLiteral("Omar")});
    // The text matches an id or a name. The apostrophe, "%" and "_" are matched literally, so "0%"
    // finds "Sara 100%" and "_" finds no one. A pupil who left is still found.
    EXPECT_EQ(matchingPupils(db(), "8"), std::vector<qint64>{8});
    EXPECT_EQ(matchingPupils(db(), "o'bri"), std::vector<qint64>{7});
    EXPECT_EQ(matchingPupils(db(), "100%"), std::vector<qint64>{8});
    EXPECT_EQ(matchingPupils(db(), "0%"), std::vector<qint64>{8});
    EXPECT_TRUE(matchingPupils(db(), "_").empty());
    EXPECT_EQ(matchingPupils(db(), "pupil 9"), std::vector<qint64>{9});

    // The father's name matches regardless of case; column 3 holds the class name.
    const auto found = searchActivePupils(db(), "OMAR", true);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Money::unitsOf(found[0][0]), 8);
    EXPECT_EQ(found[0][3].toString(), "One");
    EXPECT_TRUE(searchActivePupils(db(), "pupil 9", false).empty());   // left the school

    // Previous and next skip pupils who left.
    pupil(10);
    // With pupils 7, 8, 9 and 10, where 9 has left, next from 8 is 10 and previous from 10 is 8.
    // There is none before 7 or after 10.
    EXPECT_EQ(neighbourPupil(db(), 8, true), std::optional<qint64>(10));
    EXPECT_EQ(neighbourPupil(db(), 10, false), std::optional<qint64>(8));
    EXPECT_EQ(neighbourPupil(db(), 7, false), std::nullopt);
    EXPECT_EQ(neighbourPupil(db(), 10, true), std::nullopt);
}

TEST_P(ReceiptTest, QuickSearchByEachField)
{
    // The third argument is the pupil's mobile number; false makes pupil 9 non active.
    pupil(7, 1, QStringLiteral("03001112223"));
    pupil(8, 2, QStringLiteral("03219998887"));
    pupil(9, 2, QStringLiteral("03335556667"), false);
    db().exec("update Student set Address = 'Canal Road', Contact = '042-555' where sTID = 8");
    // Returns column 0 of each row found, in the order quickFeeSearch gives.
    auto ids = [&](QuickSearchField f, QuickSearchStatus s, const char* text) {
        std::vector<qint64> out;
        for (const Row& r : quickFeeSearch(db(), f, s, QString::fromLatin1(text)))
            out.push_back(Money::unitsOf(r[0]));
        return out;
    };
    using F = QuickSearchField;
    using S = QuickSearchStatus;
    EXPECT_EQ(ids(F::Name, S::Active, "pupil"), (std::vector<qint64>{7, 8}));
    EXPECT_EQ(ids(F::Name, S::All, "pupil"), (std::vector<qint64>{7, 8, 9}));
    EXPECT_EQ(ids(F::Name, S::NonActive, "pupil"), (std::vector<qint64>{9}));
    EXPECT_EQ(ids(F::FatherName, S::All, "father 8"), (std::vector<qint64>{8}));
    // The class name matches regardless of case. The id must match in full, so a word finds
    // nothing. "555" finds pupil 8 by Contact and pupil 9 by his mobile number.
    EXPECT_EQ(ids(F::ClassName, S::All, "TWO"), (std::vector<qint64>{8, 9}));
    EXPECT_EQ(ids(F::Address, S::All, "canal"), (std::vector<qint64>{8}));
    EXPECT_EQ(ids(F::StudentId, S::All, "9"), (std::vector<qint64>{9}));
    EXPECT_TRUE(ids(F::StudentId, S::All, "nine").empty());
    EXPECT_EQ(ids(F::Contact, S::All, "0321"), (std::vector<qint64>{8}));
    EXPECT_EQ(ids(F::Contact, S::All, "555"), (std::vector<qint64>{8, 9}));
    EXPECT_EQ(sessionsNewestFirst(db()), QStringList{QString::fromLatin1(kSession)});
    // The first-three option is off until it is set.
    EXPECT_FALSE(quickSearchFirstThree(db()));
    setQuickSearchFirstThree(db(), UserRights::all(), true);
    EXPECT_TRUE(quickSearchFirstThree(db()));
}

// ---- SMS --------------------------------------------------------------------------------------------

TEST(ReceiptSms, TextOfTheMessage)
{
    // The brand and the pupil's name are upper-cased, the class is kept as given, and a negative
    // balance is printed with its sign.
    EXPECT_EQ(receiptSmsText("vema", 500, "Ali Khan", "Two", 700),
              "From: VEMA. Fee amount of Rs. 500 is received in account of ALI KHAN Class :Two: New Balance=700");
    EXPECT_EQ(receiptSmsText("Sch", 1200, "Sara", "Prep", -200),
              "From: SCH. Fee amount of Rs. 1200 is received in account of SARA Class :Prep: New Balance=-200");
}

class ReceiptSmsTest : public ReceiptTest {
protected:
    void SetUp() override
    {
        ReceiptTest::SetUp();
        if (IsSkipped())
            return;
        // The program gateway's settings are saved and pointed at the local fake gateway's /send.
        // TearDown restores them, so other tests keep their gateway.
        ASSERT_TRUE(gateway.listening());
        saved = sms::programGateway().settings();
        sms::GatewaySettings s;
        s.kind = sms::GatewayKind::Provider;
        s.providerBrand = QStringLiteral("SCHOOL");
        s.providerSecret = QStringLiteral("secret");
        s.providerToken = QStringLiteral("token");
        s.providerUrl = gateway.baseUrl() + QStringLiteral("/send");
        sms::programGateway().setSettings(s);
    }
    void TearDown() override
    {
        sms::programGateway().setSettings(saved);
        ReceiptTest::TearDown();
    }
    QString messageOf(int request) const
    {
        // Decodes the "message" field of the form-encoded body of the given request.
        return QUrlQuery(QString::fromUtf8(gateway.requests().at(request).body)).queryItemValue("message", QUrl::FullyDecoded);
    }
    test::FakeGateway gateway;
    sms::GatewaySettings saved;
};

TEST_P(ReceiptSmsTest, SwitchFollowsOptionsRow3)
{
    // The switch is off when option row 3 is unset, on after "1" and off again after "0".
    EXPECT_FALSE(receiptSmsSwitch(db()));
    Options::write(db(), 3, Options::Column::Valu2, QStringLiteral("1"));
    EXPECT_TRUE(receiptSmsSwitch(db()));
    Options::write(db(), 3, Options::Column::Valu2, QStringLiteral("0"));
    EXPECT_FALSE(receiptSmsSwitch(db()));
}

TEST_P(ReceiptSmsTest, MessageLeavesAfterThePaymentIsCommitted)
{
    pupil(7);
    db().exec("update Student set Name = 'Ali Khan' where sTID = 7");
    PaymentInput in = payment(7, 400, 3);
    in.sms = SmsRequest{true, QStringLiteral("vema")};
    const PaymentResult r = postPayment(db(), rights, ctx(), in);
    // The call did not wait for the gateway, and the payment is already visible to others.
    EXPECT_TRUE(gateway.requests().isEmpty());
    EXPECT_TRUE(r.sms.queued);
    EXPECT_TRUE(r.sms.problem.isEmpty());
    // A second connection already sees the 400, so the payment was committed before the message
    // left. The text then shows the balance of 1000 - 400 = 600.
    EXPECT_EQ(Money::unitsOf(secondConnection()->scalar("select Rec from MonthFee where STID = 7")), 400);
    ASSERT_TRUE(gateway.waitForRequests(1));
    EXPECT_EQ(messageOf(0), "From: VEMA. Fee amount of Rs. 400 is received in account of ALI KHAN Class :One: New Balance=600");
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(gateway.requests().at(0).body)).queryItemValue("to"), "03001234567");
}

TEST_P(ReceiptSmsTest, NoMessageWhenSwitchedOffOrTheNumberIsNotValid)
{
    pupil(7);
    pupil(8, 1, QStringLiteral("0300123"));
    PaymentInput off = payment(7, 100, 1);
    // The default request does not ask for a message. The short number is refused with a problem
    // text while the payment itself is kept.
    EXPECT_FALSE(postPayment(db(), rights, ctx(), off).sms.queued);
    PaymentInput bad = payment(8, 100, 2);
    bad.sms.send = true;
    const PaymentResult r = postPayment(db(), rights, ctx(), bad);
    EXPECT_FALSE(r.sms.queued);
    EXPECT_EQ(r.sms.problem, "Cell Number is not saved or is not in proper format. SMS cannot be sent.");
    EXPECT_EQ(monthMoney(8, kApr, "Rec"), 100);   // the payment stands
    // The wait gives a late request time to arrive before the gateway is checked for none.
    QTest::qWait(200);
    EXPECT_TRUE(gateway.requests().isEmpty());
}

TEST_P(ReceiptSmsTest, EachSiblingHearsOfHisShare)
{
    pupil(11, 1);
    pupil(12, 2, QStringLiteral("none"));
    pupil(13, 3, QStringLiteral("03009990001"));
    for (qint64 s : {11, 12, 13})
        db().exec("insert into Sibling (STID, SBGID) values (?, 5)", {s});
    // Group 5 pays 1400 on receipt 30, split 1000, 300 and 100, which clears each balance. Pupil
    // 12's number "none" gets the bad-number problem, so only pupils 11 and 13 are messaged, in
    // that order.
    SiblingPaymentInput in{5, kApr, 1400, 30, kToday, SmsRequest{true, QStringLiteral("Sch")}};
    const SiblingPaymentResult r = postSiblingPayment(db(), rights, ctx(), in);
    ASSERT_EQ(r.payments.size(), 3u);
    EXPECT_EQ(r.payments[1].sms.problem, badMobileMessage());
    ASSERT_TRUE(gateway.waitForRequests(2));
    EXPECT_EQ(messageOf(0), "From: SCH. Fee amount of Rs. 1000 is received in account of PUPIL 11 Class :One: New Balance=0");
    EXPECT_EQ(messageOf(1), "From: SCH. Fee amount of Rs. 100 is received in account of PUPIL 13 Class :Three: New Balance=0");
}

// Runs each parameterised suite on every database the macro instantiates.
INSTANTIATE_DB_TEST_SUITE_P(ReceiptTest);
INSTANTIATE_DB_TEST_SUITE_P(SiblingTest);
INSTANTIATE_DB_TEST_SUITE_P(ReceiptSmsTest);

} // namespace
