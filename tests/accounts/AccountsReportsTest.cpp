/*
 * Builds accounts reports over a small set of books and checks the texts they print: one bank with
 * a deposit of 100,000 in January 2020 and a withdrawal of 25,000 in February, two electricity
 * expenses of 400 and 100 on the withdrawal's day, and one asset line of 3 desks at 1500. Each
 * report is first built as an AccountsReport from the database and the rights, then run into a
 * ReportDocument, and the tests search the texts of all its pages.
 */
#include "AccountsFixture.h"

#include "accounts/AccountsReports.h"

using namespace school;
using namespace school::accounts;

namespace {

class AccountsReportsTest : public test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        if (IsSkipped())
            return;
        addBank(1, "City Bank");
        const UserRights all = UserRights::all();
        // A number of 0 saves a new entry.
        saveBankEntry(db(), all, {0, 1, QDate(2020, 1, 10), EntryKind::Deposit, "cash", "100000", "u"});
        saveBankEntry(db(), all, {0, 1, QDate(2020, 2, 3), EntryKind::Withdrawal, "fees", "25000", "u"});
        addHead(1, "Electricity");
        addExpense(1, QDate(2020, 2, 3), 1, 400);
        addExpense(2, QDate(2020, 2, 3), 1, 100);
        saveAsset(db(), all, {0, "Desks", "", "3", "1500"});
    }
    // Gathers every page's texts so the checks need not know where a line lands.
    QStringList allTexts(const report::ReportDocument& d)
    {
        QStringList out;
        for (int p = 0; p < d.pageCount(); ++p)
            out += d.texts(p);
        return out;
    }
};

TEST_P(AccountsReportsTest, TheBankStatementShowsItsCaptionsOpeningBalanceAndTheTaxToThePaisa)
{
    // No entry kind is given, so the caption reads All Type Transactions.
    const AccountsReport r = bankStatementReport(db(), UserRights::all(), 1, {std::nullopt, QDate(2020, 2, 1), QDate(2020, 2, 29)});
    const report::ReportDocument d = runAccountsReport(db(), r);
    const QStringList t = allTexts(d);
    EXPECT_EQ(d.name, "rptBankStat");
    EXPECT_TRUE(t.contains("From : 01/02/2020   To :29/02/2020,   Type : All Type Transactions"));
    // The opening balance for February is the January deposit.
    EXPECT_TRUE(t.contains("Opening Balance : 100,000.00"));
    EXPECT_TRUE(t.contains("75.00"));
    // The closing figure is 100,000 − 25,000 − 75 = 74,925.
    EXPECT_TRUE(t.contains("74,925.00"));
    EXPECT_EQ(r.rows.rows.size(), 2u);
    const AccountsReport none = bankStatementReport(db(), UserRights::all(), 1, {EntryKind::Deposit, QDate(2019, 1, 1), QDate(2019, 1, 2)});
    // No deposit falls in that 2019 range, so the opening balance prints as 0.
    EXPECT_TRUE(allTexts(runAccountsReport(db(), none)).contains("Opening Balance :  0"));
    // Without View on OtherAccounts the statement is not built at all.
    EXPECT_THROW(bankStatementReport(db(), allBut(Section::OtherAccounts, Right::View), 1, {}), RightsError);
    EXPECT_EQ(runAccountsReport(db(), bankListReport(db(), UserRights::all())).name, "rptBank");
}

TEST_P(AccountsReportsTest, ExpensesAssetsAndTheCashStatementsPrintTheirTotals)
{
    const QStringList exp = allTexts(runAccountsReport(db(), expenseReport(db(), UserRights::all(), {})));
    EXPECT_TRUE(exp.contains("Date  : All"));
    // The two expenses add to 400 + 100 = 500.
    EXPECT_TRUE(exp.contains("500.00"));
    const QStringList assets = allTexts(runAccountsReport(db(), assetReport(db(), UserRights::all())));
    // Three desks at 1500 each make 4,500.00.
    EXPECT_TRUE(assets.contains("4,500.00"));

    const CashReport cash = cashTransactions(db(), UserRights::all(), QDate(2020, 2, 3), QDate(2020, 2, 3));
    const report::ReportDocument c = runAccountsReport(db(), cashTransactionReport(cash));
    EXPECT_EQ(c.name, "rptCashRec");
    // 24500 matches the 25,000 withdrawn less the 500 spent that day.
    EXPECT_TRUE(allTexts(c).contains("Balance : 24500.00"));
    EXPECT_TRUE(allTexts(c).contains("From : 03/Feb/2020   To : 03/Feb/2020"));

    const DailyStatement s = dailyExpenditure(db(), UserRights::all(), 1, 2020);
    const AccountsReport daily = dailyExpenditureReport(s);
    EXPECT_EQ(daily.rows.columnCount(), 33);
    const report::ReportDocument dd = runAccountsReport(db(), daily);
    // The statement is for January 2020, the month of the deposit.
    EXPECT_TRUE(allTexts(dd).contains("Daily Expenditure Statement for the month of :  Jan-2020"));
    EXPECT_TRUE(allTexts(dd).contains("100,000.00"));

    const CashFlow f = cashFlow(db(), UserRights::all(), QDate(2020, 2, 1), QDate(2020, 2, 29));
    const QStringList flow = allTexts(runAccountsReport(db(), cashFlowReport(f, QDate(2020, 2, 1), QDate(2020, 2, 29))));
    // February's net flow of -500 matches the two expenses.
    EXPECT_TRUE(flow.contains("Net Cash Flow : -500.00"));
}

INSTANTIATE_DB_TEST_SUITE_P(AccountsReportsTest);

} // namespace
