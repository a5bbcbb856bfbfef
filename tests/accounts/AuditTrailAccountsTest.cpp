// The audit trail of the books: balance adjustments, cancelled receipts and bank entries.
#include "AccountsFixture.h"

#include "accounts/BalanceAdjustment.h"
#include "accounts/BankLedger.h"
#include "core/AuditTrail.h"
#include "fees/ReceiptTrailCheck.h"

using namespace school;
using namespace school::accounts;
using school::test::kApr;

namespace {

class AuditTrailAccountsTest : public test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        if (IsSkipped())
            return;
        audit::setActor(db(), {QStringLiteral("Accountant"), QStringLiteral("BACK-OFFICE")});
        addClassAndSection();
        db().exec("insert into FeeMonthCrt (SNO, Mont, Clos) values (1, 'Apr-2015', 0)");
        addPupil(7, "Sara Khan");
        addMonthRow(7, kApr, 1, 3000, 2000, QDate(2015, 4, 8));
        addReceipt(7, 1, kApr, QDate(2015, 4, 5), 11, 1500);
        addReceipt(7, 2, kApr, QDate(2015, 4, 8), 12, 500);
    }
    void TearDown() override
    {
        if (m_db)
            audit::forgetActor(db());
        AccountsTest::TearDown();
    }
    fees::FeeContext ctx() const { return {QStringLiteral("2015-16"), kApr, QDate(2015, 4, 20)}; }
    std::vector<audit::Line> lines(const char* kind) { return audit::read(db(), {.kind = QString::fromLatin1(kind)}); }
};

TEST_P(AuditTrailAccountsTest, ABalanceAdjustmentRecordsEveryBoxAndTheReceiptItAdds)
{
    AdjustmentBoxes b = loadAdjustmentRow(db(), 7, kApr)->boxes;
    b.discount = 250;
    b.received = 2300;
    const AdjustmentResult r = saveBalanceAdjustment(db(), UserRights::all(), ctx(), 7, kApr, b);
    const auto adj = lines(audit::kind::BalanceAdjustment);
    ASSERT_EQ(adj.size(), 1u);
    EXPECT_EQ(adj[0].stid, 7);
    EXPECT_EQ(adj[0].before, QStringLiteral("Prev=0; StatF=0; OtherFT=0; LtFine=0; Disc=0; Rec=2000; Bal=1000"));
    EXPECT_EQ(adj[0].after, QStringLiteral("Prev=0; StatF=0; OtherFT=0; LtFine=0; Disc=250; Rec=2300; Bal=450"));
    const auto rec = lines(audit::kind::Receipt);
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].amount, 300);
    EXPECT_EQ(rec[0].docNo, r.adjustmentSno);
}

TEST_P(AuditTrailAccountsTest, CancellingReceiptsRecordsEachOneRemoved)
{
    cancelMonthReceipts(db(), UserRights::all(), ctx(), 7, kApr);
    const auto gone = lines(audit::kind::ReceiptDeleted);
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[0].amount, -1500);
    EXPECT_EQ(gone[0].docDate, QDate(2015, 4, 5));
    EXPECT_EQ(gone[1].amount, -500);
    EXPECT_EQ(gone[1].before, QStringLiteral("Received=500; RecNo=12"));
    // Receipts from before the trail, deleted through the program: nothing to report.
    EXPECT_TRUE(fees::checkReceiptTrail(db()).empty());
}

TEST_P(AuditTrailAccountsTest, BankEntriesSavedChangedAndDeleted)
{
    addBank(1, QStringLiteral("City Bank"));
    const QDate d(2015, 4, 2);
    const SavedBankEntry s = saveBankEntry(db(), UserRights::all(), {0, 1, d, EntryKind::Deposit, QStringLiteral("fees"), QStringLiteral("5000"), QStringLiteral("u")});
    saveBankEntry(db(), UserRights::all(), {s.nbr, 1, d, EntryKind::Deposit, QStringLiteral("fees"), QStringLiteral("4500"), QStringLiteral("u")});
    deleteBankEntry(db(), UserRights::all(), s.nbr);
    const auto got = lines(audit::kind::BankEntry);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].action, QStringLiteral("Insert"));
    EXPECT_TRUE(got[0].before.isEmpty());
    EXPECT_TRUE(got[0].after.contains(QStringLiteral("Amount=5,000"))) << got[0].after.toStdString();
    EXPECT_TRUE(got[1].before.contains(QStringLiteral("Amount=5,000")));
    EXPECT_TRUE(got[1].after.contains(QStringLiteral("Amount=4,500")));
    EXPECT_EQ(got[2].action, QStringLiteral("Delete"));
    EXPECT_TRUE(got[2].after.isEmpty());
    EXPECT_EQ(got[2].docNo, s.nbr);
    // Refused: no line.
    EXPECT_THROW(saveBankEntry(db(), UserRights::all(), {0, 1, d, EntryKind::Deposit, QString(), QStringLiteral("10"), QStringLiteral("u")}),
                 Refusal);
    EXPECT_EQ(lines(audit::kind::BankEntry).size(), 3u);
}

INSTANTIATE_DB_TEST_SUITE_P(AuditTrailAccountsTest);

} // namespace
