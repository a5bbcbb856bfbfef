/*
 * Checks the books' consistency checks. Demo books generated for a date come out with counts and
 * totals that match their tables and no problems, until one bank balance is altered and the
 * database check finds it. A month row whose received amount has no itemised receipt is reported
 * as a cash-book problem, and a receipt amount beyond the range is reported instead of thrown.
 */
#include "AccountsFixture.h"

#include "accounts/AccountsCheck.h"
#include "accounts/BankLedger.h"
#include "accounts/CashBook.h"
#include "shell/DatabaseCheck.h"
#include "shell/DemoAccounts.h"

using namespace school;
using namespace school::accounts;
using school::test::kApr;

namespace {

class AccountsCheckTest : public test::AccountsTest {};

TEST_P(AccountsCheckTest, TheDemoBooksAreSoundAndTheCheckFindsABrokenLedger)
{
    const QDate today(2015, 4, 20);
    const demo::DemoBooksCounts c = demo::makeDemoBooks(db(), UserRights::all(), today, 7, QStringLiteral("demo"));
    EXPECT_EQ(c.banks, 2);
    EXPECT_EQ(c.assets, 6);
    EXPECT_GT(c.expenses, 10);
    // The counts and total that makeDemoBooks returns match the rows it wrote.
    EXPECT_EQ(count("select count(*) from BStat"), c.bankEntries);
    EXPECT_EQ(count("select count(*) from Exp"), c.expenses);
    EXPECT_EQ(Money::unitsOf(db().scalar("select sum(Amount) from Exp")), c.expensesTotal);
    // The salaries' withdrawal booked its tax.
    EXPECT_GE(count("select count(*) from BStat where Detail = '3% Bank Tax on withdrwal'"), 1);
    // Neither the books check nor the bank-balance part of the database check finds anything in
    // fresh demo books.
    EXPECT_TRUE(checkBooks(db()).empty());
    EXPECT_TRUE(checkDatabase(db()).of(CheckKind::BankBalance).empty());

    // The first bank ends the month in credit.
    const Money balance = currentBalance(db(), 1);
    EXPECT_GT(balance, Money());

    // Adding 1 to one entry's stored balance breaks the running balance that the next check
    // follows.
    db().exec("update BStat set Bal = Bal + 1 where Nbr = 3");
    const auto found = checkDatabase(db()).of(CheckKind::BankBalance);
    EXPECT_FALSE(found.empty());
    EXPECT_EQ(checkKindCaption(CheckKind::BankBalance), "Bank balance");
}

TEST_P(AccountsCheckTest, AMonthReceivedWithoutItsReceiptsIsReported)
{
    addClassAndSection();
    addPupil(7, "Sara");
    addMonthRow(7, kApr, 1, 3000, 1000, QDate(2015, 4, 9));
    addReceipt(7, 1, kApr, QDate(2015, 4, 9), 11, 1000);
    // Sara's 1000 received matches her 1000 receipt, so nothing is reported yet.
    EXPECT_TRUE(checkBooks(db()).empty());
    addPupil(8, "Bilal");
    addMonthRow(8, kApr, 1, 3000, 700, QDate(2015, 4, 9));   // no receipt itemised
    const auto problems = checkBooks(db());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, BooksProblem::Kind::CashBookReceipts);
    // The problem's detail starts with the day in dd-MMM-yyyy form.
    EXPECT_TRUE(problems[0].detail.startsWith("09-Apr-2015")) << problems[0].detail.toStdString();
    // The day's receipts add both month rows' received amounts, 1000 + 700 = 1700, although only
    // the 1000 is itemised.
    EXPECT_EQ(receiptsOfDay(db(), QDate(2015, 4, 9)).wholeUnits(), 1700);
}

TEST_P(AccountsCheckTest, AnAmountBeyondTheRangeIsReportedNotThrown)
{
    addClassAndSection();
    addPupil(7, "Sara");
    addMonthRow(7, kApr, 1, 3000, 1000, QDate(2015, 4, 9));
    addReceipt(7, 1, kApr, QDate(2015, 4, 9), 11, 1000);
    // The receipt is set to 10^18 units, beyond the range amounts are checked in.
    db().exec("update RecDetail set Rec = ? where STID = 7", {qint64(1'000'000'000'000'000)});
    std::vector<BooksProblem> problems;
    EXPECT_NO_THROW(problems = checkBooks(db()));
    EXPECT_EQ(problems.size(), 1u);
}

INSTANTIATE_DB_TEST_SUITE_P(AccountsCheckTest);

} // namespace
