// The audit trail of the books: balance adjustments, cancelled receipts and bank entries.
#include "AccountsFixture.h"

#include "accounts/BalanceAdjustment.h"
#include "accounts/BankLedger.h"
#include "accounts/Expenses.h"
#include "core/AuditTrail.h"
#include "fees/ReceiptTrailCheck.h"

#include <functional>

using namespace school;
using namespace school::accounts;
using school::test::kApr;

namespace {

// Each test starts with the audit actor set, an open fee month Apr-2015 (Clos 0), and Sara charged
// 3000 with 2000 received through receipts 11 (1500) and 12 (500).
class AuditTrailAccountsTest : public test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        if (IsSkipped())
            return;
        // The actor set here is what every line records as user and workstation.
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
        // The connection can be missing on a skipped run, so the actor is only forgotten when
        // there is one.
        if (m_db)
            audit::forgetActor(db());
        AccountsTest::TearDown();
    }
    fees::FeeContext ctx() const { return {QStringLiteral("2015-16"), kApr, QDate(2015, 4, 20)}; }
    // Reads the trail lines of one kind only, in the order the checks below index them.
    std::vector<audit::Line> lines(const char* kind) { return audit::read(db(), {.kind = QString::fromLatin1(kind)}); }
};

TEST_P(AuditTrailAccountsTest, ABalanceAdjustmentRecordsEveryBoxAndTheReceiptItAdds)
{
    // Starts from the row's stored boxes so only discount and received change.
    AdjustmentBoxes b = loadAdjustmentRow(db(), 7, kApr)->boxes;
    b.discount = 250;
    b.received = 2300;
    const AdjustmentResult r = saveBalanceAdjustment(db(), UserRights::all(), ctx(), 7, kApr, b);
    const auto adj = lines(audit::kind::BalanceAdjustment);
    ASSERT_EQ(adj.size(), 1u);
    EXPECT_EQ(adj[0].stid, 7);
    EXPECT_EQ(adj[0].before, QStringLiteral("Prev=0; StatF=0; OtherFT=0; LtFine=0; Disc=0; Rec=2000; Bal=1000"));
    // Bal goes from 3000 − 2000 = 1000 to 3000 − 250 − 2300 = 450.
    EXPECT_EQ(adj[0].after, QStringLiteral("Prev=0; StatF=0; OtherFT=0; LtFine=0; Disc=250; Rec=2300; Bal=450"));
    const auto rec = lines(audit::kind::Receipt);
    ASSERT_EQ(rec.size(), 1u);
    // The added receipt is the 300 by which received rose, 2300 − 2000, and carries the
    // adjustment's number.
    EXPECT_EQ(rec[0].amount, 300);
    EXPECT_EQ(rec[0].docNo, r.adjustmentSno);
}

TEST_P(AuditTrailAccountsTest, CancellingReceiptsRecordsEachOneRemoved)
{
    cancelMonthReceipts(db(), UserRights::all(), ctx(), 7, kApr);
    const auto gone = lines(audit::kind::ReceiptDeleted);
    ASSERT_EQ(gone.size(), 2u);
    // Each removed receipt is a negative amount, listed in receipt order: 1500 of 5 April first,
    // then 500.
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
    // Number 0 inserts; the returned nbr is used to change and delete the same entry.
    const SavedBankEntry s = saveBankEntry(db(), UserRights::all(), {0, 1, d, EntryKind::Deposit, QStringLiteral("fees"), QStringLiteral("5000"), QStringLiteral("u")});
    saveBankEntry(db(), UserRights::all(), {s.nbr, 1, d, EntryKind::Deposit, QStringLiteral("fees"), QStringLiteral("4500"), QStringLiteral("u")});
    deleteBankEntry(db(), UserRights::all(), s.nbr);
    const auto got = lines(audit::kind::BankEntry);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].action, QStringLiteral("Insert"));
    EXPECT_TRUE(got[0].before.isEmpty());
    // Bank lines print the amount with a thousands separator, unlike expense lines below.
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

// The bank's own record and the expenses share the shape of their lines: each step writes one
// line of its kind with the figures before and after; a refused step writes none.
TEST_P(AuditTrailAccountsTest, BanksAndExpensesSavedChangedAndDeleted)
{
    addHead(3, QStringLiteral("Electricity"));
    addHead(4, QStringLiteral("Water"));
    const QDate d(2015, 4, 2);
    const UserRights all = UserRights::all();
    UserRights noDelete = UserRights::all();
    noDelete.set(Section::OtherAccounts, Right::Delete, false);
    qint64 expense = 0;
    // A step with a null action must throw and leave its kind's line count unchanged; otherwise it
    // must add one line with these texts.
    struct Step {
        const char* what;
        const char* kind;
        std::function<void()> act;
        const char* action;   // null: refused, no line
        const char* before;
        const char* after;
    };
    // Steps run in order and build on each other: bank 2 is renamed, a refused save leaves the new
    // name that the delete then records, and the expense number captured by the save is reused by
    // later steps.
    const Step steps[] = {
        {"bank added", audit::kind::Bank,
         [&] { saveBank(db(), all, {QStringLiteral("2"), QStringLiteral("City Bank"), QStringLiteral("0012"), QStringLiteral("042-1")}); },
         "Insert", "", "Name=City Bank; AccNo=0012; Contact=042-1"},
        {"bank renamed", audit::kind::Bank,
         [&] { saveBank(db(), all, {QStringLiteral("2"), QStringLiteral("City Bank Ltd"), QStringLiteral("0012"), QStringLiteral("042-1")}); },
         "Update", "Name=City Bank; AccNo=0012; Contact=042-1", "Name=City Bank Ltd; AccNo=0012; Contact=042-1"},
        {"bank with a box empty", audit::kind::Bank,
         [&] { saveBank(db(), all, {QStringLiteral("2"), QStringLiteral("City Bank"), QString(), QStringLiteral("042-1")}); },
         nullptr, nullptr, nullptr},
        {"bank removed", audit::kind::Bank, [&] { deleteBank(db(), all, 2); },
         "Delete", "Name=City Bank Ltd; AccNo=0012; Contact=042-1", ""},
        {"bank that is not there", audit::kind::Bank, [&] { deleteBank(db(), all, 2); }, nullptr, nullptr, nullptr},
        {"expense saved", audit::kind::Expense,
         [&] { expense = saveExpense(db(), all, {0, d, 3, QStringLiteral("April bill"), QStringLiteral("4200"), QStringLiteral("clerk")}); },
         "Insert", "", "Dat=2015-04-02; Head=3 Electricity; Amount=4200; Details=April bill"},
        {"expense changed", audit::kind::Expense,
         [&] { saveExpense(db(), all, {expense, d.addDays(1), 4, QStringLiteral("April bill"), QStringLiteral("3900"), QStringLiteral("clerk")}); },
         "Update", "Dat=2015-04-02; Head=3 Electricity; Amount=4200; Details=April bill",
         "Dat=2015-04-03; Head=4 Water; Amount=3900; Details=April bill"},
        {"expense without an amount", audit::kind::Expense,
         [&] { saveExpense(db(), all, {expense, d, 4, QStringLiteral("April bill"), QString(), QStringLiteral("clerk")}); },
         nullptr, nullptr, nullptr},
        {"expense deleted without the right", audit::kind::Expense, [&] { deleteExpense(db(), noDelete, expense); },
         nullptr, nullptr, nullptr},
        {"expense deleted", audit::kind::Expense, [&] { deleteExpense(db(), all, expense); },
         "Delete", "Dat=2015-04-03; Head=4 Water; Amount=3900; Details=April bill", ""},
        {"expense that is not there", audit::kind::Expense, [&] { deleteExpense(db(), all, expense); }, nullptr, nullptr, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The count is taken before each step, so a refused step is checked against the lines
        // already there.
        const std::size_t had = lines(s.kind).size();
        if (!s.action) {
            EXPECT_ANY_THROW(s.act());
            EXPECT_EQ(lines(s.kind).size(), had);
            continue;
        }
        s.act();
        const auto got = lines(s.kind);
        // ASSERT stops the test here, since got.back() below would otherwise check an older line.
        ASSERT_EQ(got.size(), had + 1);
        const audit::Line& l = got.back();
        EXPECT_EQ(l.action, QString::fromLatin1(s.action));
        EXPECT_EQ(l.before, QString::fromLatin1(s.before));
        EXPECT_EQ(l.after, QString::fromLatin1(s.after));
        EXPECT_EQ(l.user, QStringLiteral("Accountant"));
        EXPECT_EQ(l.workstation, QStringLiteral("BACK-OFFICE"));
    }
}

INSTANTIATE_DB_TEST_SUITE_P(AuditTrailAccountsTest);

} // namespace
