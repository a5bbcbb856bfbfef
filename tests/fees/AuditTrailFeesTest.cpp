// The audit trail of the fees: each change of what a pupil owes or has paid leaves one line with
// the figures before and after; a change refused leaves none; the receipts check reads it.
#include "ReceiptFixture.h"

#include "core/AuditTrail.h"
#include "fees/Concessions.h"
#include "fees/FeeGeneration.h"
#include "fees/ReceiptTrailCheck.h"

namespace school::test {
namespace {

// Each test records changes as the user Cashier at workstation DESK-1, on pupil 7. Every line read
// back carries that user and workstation.
class AuditTrailFeesTest : public ReceiptDbTest {
protected:
    void SetUp() override
    {
        ReceiptDbTest::SetUp();
        if (IsSkipped())
            return;
        audit::setActor(db(), {QStringLiteral("Cashier"), QStringLiteral("DESK-1")});
        pupil(7);
    }
    void TearDown() override
    {
        // Forgets the actor only while a connection is held. The base teardown runs either way.
        if (m_db)
            audit::forgetActor(db());
        ReceiptDbTest::TearDown();
    }
    // Filters the lines by kind only and leaves every other filter field at its default.
    std::vector<audit::Line> lines(const char* kind) { return audit::read(db(), {.kind = QString::fromLatin1(kind)}); }
};

TEST_P(AuditTrailFeesTest, APaymentLeavesItsReceiptLine)
{
    // Pupil 7 starts with a balance of 1000. A payment of 400 on receipt 11 must log Balance=1000
    // before and Balance=600 after.
    const PaymentResult r = postPayment(db(), rights, ctx(), payment(7, 400, 11));
    const auto got = lines(audit::kind::Receipt);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].stid, 7);
    EXPECT_EQ(got[0].amount, 400);
    EXPECT_EQ(got[0].docNo, r.receiptSno);
    EXPECT_EQ(got[0].docDate, kToday);
    EXPECT_EQ(got[0].user, QStringLiteral("Cashier"));
    EXPECT_EQ(got[0].workstation, QStringLiteral("DESK-1"));
    EXPECT_EQ(got[0].before, QStringLiteral("Balance=1000"));
    EXPECT_EQ(got[0].after, QStringLiteral("Balance=600; Received=400; RecNo=11"));
    // No box was changed: no other line.
    EXPECT_EQ(audit::read(db(), {}).size(), 1u);
}

TEST_P(AuditTrailFeesTest, ADiscountWithThePaymentIsALineOfItsOwnWithItsReason)
{
    // A payment of 300 also carries a discount of 200 and a miscellaneous charge of 50.
    PaymentInput in = payment(7, 300, 12);
    in.discount = 200;
    in.discountReason = QStringLiteral("Poor family");
    in.misc = 50;
    postPayment(db(), rights, ctx(), in);
    // The discount gets a line of its own that keeps its reason.
    const auto disc = lines(audit::kind::Discount);
    ASSERT_EQ(disc.size(), 1u);
    EXPECT_EQ(disc[0].before, QStringLiteral("Disc=0"));
    EXPECT_EQ(disc[0].after, QStringLiteral("Disc=200"));
    EXPECT_EQ(disc[0].reason, QStringLiteral("Poor family"));
    // The miscellaneous 50 is logged as a MonthFee line that names OtherF.
    const auto heads = lines(audit::kind::MonthFee);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].after, QStringLiteral("OtherF=50"));
}

TEST_P(AuditTrailFeesTest, AnAdjustmentRecordsTheBoxesItChanged)
{
    // Starts from the month's current charges, so only the three boxes set below differ from the
    // stored row.
    auto account = loadMonthAccount(db(), ctx(), 7);
    ASSERT_TRUE(account);
    AdjustmentInput in{7, kApr, account->charges, QStringLiteral("Sibling")};
    in.charges[MonthBox::Tuition] = 800;
    in.charges[MonthBox::Discount] = 100;
    in.charges[MonthBox::LateFine] = 25;
    // Tuition goes from 1000 to 800, the discount from 0 to 100 and the late fine from 0 to 25.
    adjustMonth(db(), rights, ctx(), in);
    const auto disc = lines(audit::kind::Discount);
    ASSERT_EQ(disc.size(), 1u);
    EXPECT_EQ(disc[0].after, QStringLiteral("Disc=100"));
    EXPECT_EQ(disc[0].reason, QStringLiteral("Sibling"));
    // Only the changed fee boxes appear in the one MonthFee line. The discount is logged
    // separately.
    const auto heads = lines(audit::kind::MonthFee);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].before, QStringLiteral("TutionF=1000; LtFine=0"));
    EXPECT_EQ(heads[0].after, QStringLiteral("TutionF=800; LtFine=25"));
}

// Each refused change: nothing of it, and no line.
TEST_P(AuditTrailFeesTest, AChangeRefusedLeavesNoLine)
{
    // The clerk may save and view fee collection but lacks the Edit right. Discounts, adjustments
    // and concessions need more than that.
    struct Case { const char* what; std::function<void()> run; };
    UserRights clerk;
    clerk.set(Section::FeeCollection, Right::Save, true);
    clerk.set(Section::FeeCollection, Right::View, true);
    const Case cases[] = {
        {"payment for a month without a row", [&] { PaymentInput in = payment(7, 100, 21); in.mont = kMay; postPayment(db(), rights, ctx(), in); }},
        {"discount without the Edit right", [&] { PaymentInput in = payment(7, 100, 22); in.discount = 50; in.discountReason = QStringLiteral("x"); postPayment(db(), clerk, ctx(), in); }},
        {"adjustment without the Edit right", [&] { AdjustmentInput in{7, kApr, loadMonthAccount(db(), ctx(), 7)->charges, {}}; adjustMonth(db(), clerk, ctx(), in); }},
        {"concession without a reason", [&] { Concessions::save(db(), rights, 7, Concession{}); }},
        {"concession without the right", [&] { Concession c; c.reason = QStringLiteral("r"); Concessions::save(db(), clerk, 7, c); }},
    };
    // The log is never cleared between cases. So each empty read shows that no case so far has
    // left a line.
    for (const Case& c : cases) {
        EXPECT_ANY_THROW(c.run()) << c.what;
        EXPECT_TRUE(audit::read(db(), {}).empty()) << c.what;
    }
    // None of the refused payments stored a receipt.
    EXPECT_EQ(receipts(7), 0);
}

TEST_P(AuditTrailFeesTest, AConcessionGrantedChangedAndRemoved)
{
    // A save, a second save and a removal log Insert, a change and Delete, in that order.
    Concession c;
    c.head(ConcessionHead::Tuition) = {QStringLiteral("Half"), 500};
    c.reason = QStringLiteral("Teacher's son");
    Concessions::save(db(), rights, 7, c);
    c.head(ConcessionHead::Tuition) = {QStringLiteral("Full"), 1000};
    Concessions::save(db(), rights, 7, c);
    Concessions::remove(db(), rights, 7);
    const auto got = lines(audit::kind::Concession);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].action, QStringLiteral("Insert"));
    EXPECT_EQ(got[0].before, QStringLiteral("none"));
    EXPECT_EQ(got[0].after, QStringLiteral("TutionF=500 (Half)"));
    EXPECT_EQ(got[0].reason, QStringLiteral("Teacher's son"));
    EXPECT_EQ(got[1].before, QStringLiteral("TutionF=500 (Half)"));
    // Amounts in the logged text carry a thousands separator, so 1000 appears as 1,000.
    EXPECT_EQ(got[1].after, QStringLiteral("TutionF=1,000 (Full)"));
    EXPECT_EQ(got[2].action, QStringLiteral("Delete"));
    EXPECT_EQ(got[2].after, QStringLiteral("none"));
}

TEST_P(AuditTrailFeesTest, AFeeRunIsOneLineWithItsTotals)
{
    // A second pupil is added, so the fee run covers two pupils.
    pupil(8, 2);
    GenerationRequest q;
    q.month = kApr;
    q.dueDate = QDate(2015, 4, 10);
    const GenerationResult r = generateFees(db(), GenerationContext{QString::fromLatin1(kSession), kToday, rights}, q);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // The whole run leaves a single FeeRun line with its totals, not one line per pupil.
    const auto got = lines(audit::kind::FeeRun);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].mont, kApr);
    EXPECT_EQ(got[0].after, QStringLiteral("Pupils=2; Rows built=2; Month rows=2; Month total=1300; Opened=no"));
    EXPECT_EQ(audit::read(db(), {}).size(), 1u);
}

TEST_P(AuditTrailFeesTest, TheCheckFindsAReceiptDeletedBehindTheProgramsBack)
{
    // Two receipts match the log, so the check finds nothing.
    postPayment(db(), rights, ctx(), payment(7, 400, 31));
    const PaymentResult second = postPayment(db(), rights, ctx(), payment(7, 100, 32));
    EXPECT_TRUE(fees::checkReceiptTrail(db()).empty());
    // Deleting the second receipt directly in SQL leaves its log line without a receipt, and the
    // check reports that SNO.
    db().exec("delete from RecDetail where STID = 7 and SNO = ?", {second.receiptSno});
    auto problems = fees::checkReceiptTrail(db(), kToday, kToday);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].stid, 7);
    EXPECT_EQ(problems[0].sno, second.receiptSno);
    // Outside the receipts' dates there is nothing to compare.
    EXPECT_TRUE(fees::checkReceiptTrail(db(), kToday.addDays(1), {}).empty());
    // A receipt changed or written by hand is found as well.
    db().exec("update RecDetail set Rec = 10 where STID = 7");
    db().exec("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession) "
              "values (9, 7, ?, ?, 99, 0, 5, 0, ?)", {kApr, QDate::currentDate(), QString::fromLatin1(kSession)});
    problems = fees::checkReceiptTrail(db());
    EXPECT_EQ(problems.size(), 3u);
}

INSTANTIATE_DB_TEST_SUITE_P(AuditTrailFeesTest);

} // namespace
} // namespace school::test
