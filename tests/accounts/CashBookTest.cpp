/*
 * Checks the cash book reports against one seeded day, 10 April 2015, plus rows on the 1st, 11th,
 * 12th and 15th that must stay out of it. Each report's totals are compared with direct SQL sums
 * over the source tables. Row counts of nine tables are taken before and after a report is built,
 * to show that building it writes nothing. Other tests cover single-day edges, the month's
 * head-by-day statement, the month list, and the rights and date-range refusals.
 */
#include "AccountsFixture.h"

#include "accounts/BankLedger.h"
#include "accounts/CashBook.h"

using namespace school;
using namespace school::accounts;
using school::test::kApr;

namespace {

const QDate kDay(2015, 4, 10);


// A day of the school's money: receipts, expenses, salaries, the bank, an advance and its
// recovery, a security refund, and rows on other days that must stay out of it.
class CashBookTest : public test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        if (IsSkipped())
            return;
        addClassAndSection();
        addPupil(7, "Sara");
        addPupil(8, "Bilal");
        addPupil(9, "Omar");
        addMonthRow(7, kApr, 1, 3000, 2000, kDay.addDays(2));
        // Pupil 7 pays 1500 on the 10th and 500 on the 12th, so only 1500 of it belongs to the
        // 10th.
        addReceipt(7, 1, kApr, kDay, 11, 1500);
        addReceipt(7, 2, kApr, kDay.addDays(2), 12, 500);   // the month's last receipt date is not the 10th
        addMonthRow(8, kApr, 1, 1000, 300, kDay);
        addReceipt(8, 1, kApr, kDay, 13, 300);
        // Pupil 9 has no RecDetail row, so his 400 is counted from MonthFee. The day's receipts
        // are 1500 + 300 + 400 = 2200.
        addMonthRow(9, kApr, 1, 1000, 400, kDay);             // received before receipts were itemised

        addHead(1, "Electricity");
        addHead(2, "Repairs");
        addHead(3, "Sports");                               // no expenses this month
        // The 10th holds 100 + 50 under head 1 and 70 under head 2, 220 in all. The 30 on the 11th
        // and the 90 on the 15th fall outside it.
        addExpense(1, kDay, 1, 100);
        addExpense(2, kDay, 1, 50);
        addExpense(3, kDay, 2, 70);
        addExpense(4, kDay.addDays(1), 1, 30);
        addExpense(5, QDate(2015, 4, 15), 2, 90);           // a day with only payments out

        addEmployee(1, "Asma");
        addEmployee(2, "Kamran");
        addEmployee(3, "Nadia");
        // Only Asma's 5000 is paid on the 10th. Nadia's 2000 is paid on 1 April, so it shows in
        // April's daily statement but not in the day's totals.
        addSalary(1, "Asma", "Apr-2015", kDay, 6000, 5000);
        addSalary(2, "Kamran", "Apr-2015", kDay, 4000, 0);    // not paid: no cash
        addSalary(3, "Nadia", "Mar-2015", QDate(2015, 4, 1), 2000, 2000);
        // The test sums the 800 as an advance paid out (Credit) and the 300 as a recovery taken in
        // (Debit).
        addAdvance(1, 1, "Asma", kDay, 800, 0);
        addAdvance(1, 2, "Asma", kDay, 0, 300);
        addSecurityRefund(2, "Apr-2015", kDay, 250);

        addBank(1, "City Bank");
        const UserRights all = UserRights::all();
        // The withdrawal's tax row is left out of the test's withdrawal sum by its Detail text.
        saveBankEntry(db(), all, {0, 1, kDay, EntryKind::Deposit, "cash", "1000", "u"});
        saveBankEntry(db(), all, {0, 1, kDay, EntryKind::Deposit, "cash", "500", "u"});
        saveBankEntry(db(), all, {0, 1, kDay, EntryKind::Withdrawal, "cash", "25000", "u"});   // and 75.00 tax
    }
    Money sum(const char* sql, const QDate& d) { return Money::fromDb(db().scalar(QString::fromLatin1(sql), {d})); }
    // Joins "table=count" pairs into one string, so a single comparison shows whether any of the
    // nine tables gained or lost rows.
    QString tableCounts()
    {
        QStringList out;
        for (const char* t : {"RecDetail", "MonthFee", "Exp", "BStat", "MonthSalary", "Advance", "StaffSecurity", "CashBook", "General"})
            out << QStringLiteral("%1=%2").arg(QLatin1String(t)).arg(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))));
        return out.join(' ');
    }
};

TEST_P(CashBookTest, ADaysTotalsEqualTheSourceTablesOfThatDay)
{
    const QString before = tableCounts();
    const CashReport r = cashTransactions(db(), UserRights::all(), kDay, kDay);
    EXPECT_EQ(tableCounts(), before) << "building the report wrote rows";

    const Money receipts = sum("select sum(Rec) from RecDetail where dat = ?", kDay) +
                           sum("select sum(Rec) from MonthFee where RecDate = ? and not exists (select 1 from RecDetail "
                               "where RecDetail.STID = MonthFee.STID and RecDetail.Mont = MonthFee.Mont)", kDay);
    const Money withdrawals = sum("select sum(Amount) from BStat where Dat = ? and W_D = 'Withdrawal' "
                                  "and Detail <> '3% Bank Tax on withdrwal'", kDay);
    const Money deposits = sum("select sum(Amount) from BStat where Dat = ? and W_D = 'Deposite'", kDay);
    const Money expenses = sum("select sum(Amount) from Exp where Dat = ?", kDay);
    const Money salaries = sum("select sum(Paid) from MonthSalary where Dat = ?", kDay);
    const Money advances = sum("select sum(Credit) from Advance where Dat = ?", kDay);
    const Money recoveries = sum("select sum(Debit) from Advance where Dat = ?", kDay);
    const Money security = sum("select sum(Paid) from StaffSecurity where dat = ?", kDay);

    EXPECT_EQ(receipts.wholeUnits(), 2200);
    // In is 2200 receipts + 25000 withdrawn + 300 recovered = 27500. Out is 1500 deposited + 220
    // expenses + 5000 salary + 800 advance + 250 security = 7770. Closing is 27500 − 7770 = 19730.
    EXPECT_EQ(r.totalIn, receipts + withdrawals + recoveries);
    EXPECT_EQ(r.totalOut, deposits + expenses + salaries + advances + security);
    EXPECT_EQ(r.totalIn.plainText(2), "27500.00");   // the 75.00 tax is not cash in
    EXPECT_EQ(r.totalOut.plainText(2), "7770.00");
    EXPECT_EQ(r.closing().plainText(2), "19730.00");
    EXPECT_EQ(receiptsOfDay(db(), kDay), receipts);

    // Expenses of one head and day make one line; each line says what it is.
    QStringList names;
    for (const CashLine& l : r.lines)
        names << l.name;
    // The 100 and 50 Electricity expenses make one line, while the two deposits stay two lines.
    // Kamran's unpaid salary makes no line.
    EXPECT_EQ(names.count("Electricity"), 1);
    EXPECT_TRUE(names.contains("Asma (Advance Recovery)"));
    EXPECT_TRUE(names.contains("Asma (Advance)"));
    EXPECT_TRUE(names.contains("Asma (Salary)"));
    EXPECT_FALSE(names.contains("Kamran (Salary)"));
    EXPECT_TRUE(names.contains("Kamran (Security)"));
    EXPECT_TRUE(names.contains("City Bank Withdrawal"));
    EXPECT_EQ(names.count("City Bank Deposite"), 2);
    // Lines are numbered from 1 with no gap.
    for (std::size_t i = 0; i < r.lines.size(); ++i)
        EXPECT_EQ(r.lines[i].sno, int(i) + 1);
    EXPECT_EQ(r.heading(), "From : 10/Apr/2015   To : 10/Apr/2015");
}

TEST_P(CashBookTest, ReceiptsCountOnEachReceiptsOwnDate)
{
    // On the 12th only receipt 12 counts. Pupil 7's month row dated the 12th adds nothing, because
    // that month has itemised receipts.
    const CashReport twelfth = cashTransactions(db(), UserRights::all(), kDay.addDays(2), kDay.addDays(2));
    ASSERT_EQ(twelfth.lines.size(), 1u);
    EXPECT_EQ(twelfth.lines[0].receiptNo, 12);
    EXPECT_EQ(twelfth.totalIn.wholeUnits(), 500);
    // The cash flow leaves out bank entries, advances and recoveries. Paid is 220 expenses + 5000
    // salary + 250 security = 5470, and net is 2200 − 5470 = −3270.
    const CashFlow flow = cashFlow(db(), UserRights::all(), kDay, kDay);
    EXPECT_EQ(flow.totalReceived.wholeUnits(), 2200);
    EXPECT_EQ(flow.totalPaid.wholeUnits(), 100 + 50 + 70 + 5000 + 250);
    EXPECT_EQ(flow.net().wholeUnits(), 2200 - 5470);
}

TEST_P(CashBookTest, ADayWithOnlyPaymentsOutClosesOnANumber)
{
    const CashReport r = cashTransactions(db(), UserRights::all(), QDate(2015, 4, 15), QDate(2015, 4, 15));
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_TRUE(r.totalIn.isZero());
    // With only the 90 expense, the day closes on a negative number rather than an empty one.
    EXPECT_EQ(r.closing().plainText(2), "-90.00");
    const CashFlow f = cashFlow(db(), UserRights::all(), QDate(2015, 4, 15), QDate(2015, 4, 15));
    EXPECT_EQ(f.net().plainText(2), "-90.00");
    const CashReport empty = cashTransactions(db(), UserRights::all(), QDate(2016, 1, 1), QDate(2016, 1, 2));
    EXPECT_TRUE(empty.lines.empty());
    EXPECT_EQ(empty.closing().plainText(2), "0.00");
}

TEST_P(CashBookTest, TheDailyStatementAddsUpHeadsSalariesAndDeposits)
{
    const QString before = tableCounts();
    // The days vector is indexed from 0, so the 10th is days[9] and the 1st is days[0].
    const DailyStatement s = dailyExpenditure(db(), UserRights::all(), 4, 2015);
    EXPECT_EQ(tableCounts(), before);
    EXPECT_EQ(s.heading(), "Daily Expenditure Statement for the month of :  Apr-2015");
    QStringList names;
    for (const DailyLine& l : s.lines)
        names << l.headName;
    // The Salary and Bank Deposite lines come first, then each head in head order, Sports included
    // though it has nothing.
    EXPECT_EQ(names, (QStringList{"Salary", "Bank Deposite", "Electricity", "Repairs", "Sports"}));
    const DailyLine* electricity = s.line(1);
    ASSERT_NE(electricity, nullptr);
    EXPECT_EQ(electricity->days[9].wholeUnits(), 150);
    EXPECT_EQ(electricity->days[10].wholeUnits(), 30);
    EXPECT_EQ(electricity->total().wholeUnits(), 180);
    // Repairs has 70 on the 10th and 90 on the 15th, 160 in all.
    EXPECT_EQ(s.line(2)->total().wholeUnits(), 160);
    EXPECT_TRUE(s.line(3)->total().isZero());
    // Salaries on the day paid, with what was paid.
    EXPECT_EQ(s.line(kSalaryLine)->days[0].wholeUnits(), 2000);
    EXPECT_EQ(s.line(kSalaryLine)->days[9].wholeUnits(), 5000);
    EXPECT_EQ(s.line(kSalaryLine)->total().wholeUnits(), 7000);
    // Two deposits of 1000 and 500 on the 10th.
    EXPECT_EQ(s.line(kBankDepositLine)->days[9].wholeUnits(), 1500);
    EXPECT_EQ(s.line(kBankDepositLine)->total().wholeUnits(), 1500);

    // A month with no expenses still lists every head.
    const DailyStatement may = dailyExpenditure(db(), UserRights::all(), 5, 2015);
    EXPECT_EQ(may.lines.size(), 5u);
    for (const DailyLine& l : may.lines)
        EXPECT_TRUE(l.total().isZero());
}

TEST_P(CashBookTest, MonthsAndRights)
{
    // Adds a Mar-2015 row to MonthCrt; the list gives it before Apr-2015.
    db().exec("insert into MonthCrt (SNO, Mont, Yr, MonthNo, Clos) values (1, 'Mar-2015', 2015, 3, 1)");
    QStringList months;
    for (const CashMonth& m : cashBookMonths(db()))
        months << m.text();
    EXPECT_EQ(months, (QStringList{"Mar-2015", "Apr-2015"}));
    // The daily statement asks for the Expenses view right, while cash transactions and cash flow
    // ask for the OtherAccounts view right.
    EXPECT_THROW(dailyExpenditure(db(), allBut(Section::Expenses, Right::View), 4, 2015), RightsError);
    EXPECT_THROW(cashTransactions(db(), allBut(Section::OtherAccounts, Right::View), kDay, kDay), RightsError);
    EXPECT_THROW(cashFlow(db(), allBut(Section::OtherAccounts, Right::View), kDay, kDay), RightsError);
    // An end date one day before the start is refused rather than giving an empty report.
    EXPECT_THROW(cashFlow(db(), UserRights::all(), kDay, kDay.addDays(-1)), Refusal);
}

INSTANTIATE_DB_TEST_SUITE_P(CashBookTest);

} // namespace
