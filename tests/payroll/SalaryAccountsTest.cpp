// Payments and adjustments, advances and security refunds on both databases.
#include "PayrollFixture.h"

#include "core/Refusal.h"

using namespace school;
using namespace school::payroll;

namespace {

using test::kMar;
using test::kApr;
using test::kMay;

using SalaryAccountsTest = test::PayrollTest;

// Sets only employee, month, days and payment; every other figure keeps the type's default.
SalaryAdjustment adjust(qint64 eid, const QString& mont, qint64 days, qint64 paid)
{
    SalaryAdjustment a;
    a.eid = eid;
    a.mont = mont;
    a.days = days;
    a.paid = paid;
    return a;
}

TEST_P(SalaryAccountsTest, DaysOnThePaymentScreenRoundAsGenerationDoes)
{
    // Half a month of 10001 is 5000.5, rounded to 5001.
    employee(1, 10001);
    generate(kMar);
    const SalaryFigures f = saveSalaryAdjustment(db(), UserRights::all(), "clerk", adjust(1, kMar, 15, 0));
    EXPECT_EQ(f.pay, 5001);
    EXPECT_EQ(salary(1, kMar, "Pay"), 5001);
    // A rerun reads the days already on the row, so Pay stays at 15 days' worth.
    generate(kMar);   // the days stay, and so does the pay
    EXPECT_EQ(salary(1, kMar, "Pay"), 5001);
    EXPECT_EQ(salary(1, kMar, "Dys"), 15);
}

TEST_P(SalaryAccountsTest, TypedAdditionsAndDeductionsAreKeptByTheNextGeneration)
{
    // Deposit 500 in the structure and an advance of 4000 outstanding, so a 1500 recovery is
    // within what is owed.
    employee(1, 20000, 0, 500);
    advance(1, 4000);
    generate(kMar);
    SalaryAdjustment a = adjust(1, kMar, 30, 5000);
    a.prevC = 700;
    a.pother = 300;
    a.dadv = 1500;
    a.dop = 200;
    a.dother = 100;
    a.dsec = 250;
    const SalaryFigures f = saveSalaryAdjustment(db(), UserRights::all(), "clerk", a);
    // 20000 + 700 + 300 - 1500 - 200 - 100 - 250 = 18950, and after 5000 paid the balance is
    // 13950.
    const qint64 total = 20000 + 700 + 300 - 1500 - 200 - 100 - 250;
    EXPECT_EQ(f.total, total);
    EXPECT_EQ(f.bal, total - 5000);
    // The first pass checks the saved figures and the second checks them after a regeneration,
    // showing generation keeps typed additions and deductions.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(salary(1, kMar, "PrevC"), 700);
        EXPECT_EQ(salary(1, kMar, "DAdv"), 1500);
        EXPECT_EQ(salary(1, kMar, "DSec"), 250);
        EXPECT_EQ(salary(1, kMar, "Total"), total);
        EXPECT_EQ(salary(1, kMar, "Paid"), 5000);
        EXPECT_EQ(salary(1, kMar, "Bal"), total - 5000);
        // The advance recovery and the deposit follow what the salary deducts.
        EXPECT_EQ(money("select Debit from Advance where EID = 1 and Mont = ?", {kMar}), 1500);
        EXPECT_EQ(money("select Security from StaffSecurity where EID = 1 and Mont = ?", {kMar}), 250);
        generate(kMar);
    }
}

TEST_P(SalaryAccountsTest, APaymentCarriesTheBalanceThroughLaterMonths)
{
    employee(1, 10000);
    generate(kMar);
    // A later row the employee already has (from an older program).
    db().exec("insert into MonthSalary (SNO, EID, Name, Mont, Total, PrevT, Paid, Bal) "
              "values (2, 1, 'Staff1', 'Apr-2024', 10000, 10000, 0, 20000)");
    // Paying 4000 of March's 10000 leaves 6000. April's PrevT becomes 6000 and its Bal 10000 +
    // 6000 = 16000.
    saveSalaryAdjustment(db(), UserRights::all(), "clerk", adjust(1, kMar, 30, 4000));
    EXPECT_EQ(salary(1, kMar, "Bal"), 6000);
    EXPECT_EQ(salary(1, kApr, "PrevT"), 6000);
    EXPECT_EQ(salary(1, kApr, "Bal"), 16000);
}

TEST_P(SalaryAccountsTest, AdjustmentRefusals)
{
    employee(1, 10000);
    employee(2, 10000);
    advance(2, 1000);
    generate(kMar);
    struct Case {
        const char* name;
        SalaryAdjustment in;
        const char* title;
        const char* says;
    };
    // Employee 2 owes 1000, so deducting 1001 is refused.
    SalaryAdjustment tooMuchAdvance = adjust(2, kMar, 30, 0);
    tooMuchAdvance.dadv = 1001;
    // Employee 3 has no salary row, employee 0 stands for none loaded, and April is not the open
    // month. The last case's empty title and text match any Refusal.
    const std::vector<Case> cases{
        {"32 days", adjust(1, kMar, 32, 0), "Days", "Days more than 31 can not be enter."},
        {"no employee", adjust(0, kMar, 30, 0), "Save", "Load an employee"},
        {"another month", adjust(1, kApr, 30, 0), "Save", "is not open"},
        {"no row", adjust(3, kMar, 30, 0), "Save", "has no salary"},
        {"advance beyond what is owed", tooMuchAdvance, "Deduction in Advance", "more than the advance outstanding (1000)"},
        {"amount beyond the bound", adjust(1, kMar, 30, Money::kMaxAmount + 1), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            saveSalaryAdjustment(db(), UserRights::all(), "clerk", c.in);
            ADD_FAILURE() << "saved";
        } catch (const Refusal& r) {
            // Only the start of the title is compared, up to the expected title's length.
            EXPECT_EQ(r.title().toStdString().substr(0, std::string(c.title).size()), c.title);
            EXPECT_TRUE(r.message().contains(QString::fromLatin1(c.says))) << r.message().toStdString();
        }
    }
    // No refused save left a row marked as edited.
    EXPECT_EQ(count("select count(*) from MonthSalary where Edited = 1"), 0);
    EXPECT_THROW(saveSalaryAdjustment(db(), allBut(Section::StaffAccounts, Right::Edit), "u", adjust(1, kMar, 30, 1)),
                 RightsError);
}

TEST_P(SalaryAccountsTest, DeletingRemovesTheOneAdvanceRowChosen)
{
    employee(1, 10000);
    advance(1, 1000, QDate(2024, 1, 10));
    advance(1, 2000, QDate(2024, 2, 10));
    advance(1, 3000, QDate(2024, 2, 20));
    // Removes the 2000 advance (row 2). Row 3's balance is recomputed from the remaining credits:
    // 1000 + 3000 = 4000.
    deleteAdvanceRow(db(), UserRights::all(), 1, 2);
    EXPECT_EQ(count("select count(*) from Advance where EID = 1"), 2);
    // The two remaining rows hold the balances read straight from rows 1 and 3.
    EXPECT_EQ(db().column("select Bal from Advance where EID = 1 order by SNO"),
              (QVariantList{db().scalar("select Bal from Advance where SNO = 1"), db().scalar("select Bal from Advance where SNO = 3")}));
    EXPECT_EQ(money("select Bal from Advance where EID = 1 and SNO = 3"), 4000);
    EXPECT_THROW(deleteAdvanceRow(db(), allBut(Section::StaffAccounts, Right::Delete), 1, 1), RightsError);
}

TEST_P(SalaryAccountsTest, RecoveredAdvancesAndRecoveryRowsAreNotDeleted)
{
    // Recovery 1500 against a 2000 advance, so generation adds a Debit row of 1500 beside the
    // credit row.
    employee(1, 10000, 1500);
    advance(1, 2000);
    generate(kMar);
    // count() is used here to read the recovery row's SNO, not a count.
    const qint64 recovery = count("select SNO from Advance where EID = 1 and Debit <> 0");
    EXPECT_THROW(deleteAdvanceRow(db(), UserRights::all(), 1, recovery), Refusal);
    // Row 1 is the advance already partly recovered, and it is refused too, so both rows stay.
    EXPECT_THROW(deleteAdvanceRow(db(), UserRights::all(), 1, 1), Refusal);
    EXPECT_EQ(count("select count(*) from Advance"), 2);
}

TEST_P(SalaryAccountsTest, GivingAnAdvanceKeepsTheRunningBalance)
{
    employee(1, 10000);
    employee(2, 10000, 0, 0, false);
    advance(1, 1000, QDate(2024, 3, 3));
    // The running balance is 1000 + 500 = 1500, and the month is taken from the advance's date.
    advance(1, 500, QDate(2024, 3, 4));
    EXPECT_EQ(money("select Bal from Advance where EID = 1 and SNO = 2"), 1500);
    EXPECT_EQ(db().scalar("select Mont from Advance where SNO = 2").toString(), "Mar-2024");
    // A zero amount, an employee who left and an unknown employee are each refused.
    EXPECT_THROW(advance(1, 0), Refusal);
    EXPECT_THROW(advance(2, 100), Refusal);
    EXPECT_THROW(advance(9, 100), Refusal);
    // No date is passed, so giveAdvance's default date is used.
    EXPECT_THROW(giveAdvance(db(), allBut(Section::StaffAccounts, Right::Save), "u", 1, 100), RightsError);
}

TEST_P(SalaryAccountsTest, SecurityRefundChecks)
{
    employee(1, 10000, 0, 1000);
    generate(kMar);
    struct Case {
        qint64 eid;
        const char* amount;
        const char* title;
        const char* message;
    };
    // An empty, zero or non-numeric amount gives the same message. 1001 is above the 1000 deposit
    // held.
    const Case refused[] = {
        {9, "100", "Emp", "Employee with this ID does not exist."},
        {1, "", "Amount", "Enter amount please."},
        {1, "0", "Amount", "Enter amount please."},
        {1, "abc", "Amount", "Enter amount please."},
        {1, "1001", "Amount", "Correct the amount please."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.amount);
        try {
            refundSecurity(db(), UserRights::all(), c.eid, QString::fromLatin1(c.amount));
            ADD_FAILURE() << "saved";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.title().toStdString(), c.title);
            EXPECT_EQ(r.message().toStdString(), c.message);
        }
    }
    // The refund is recorded on the month's deposit row, not as a new row, so the count stays 1.
    refundSecurity(db(), UserRights::all(), 1, "1000");   // exactly the balance
    EXPECT_EQ(securitySummary(db(), 1).balance(), 0);
    EXPECT_EQ(count("select count(*) from StaffSecurity"), 1);
    EXPECT_THROW(refundSecurity(db(), allBut(Section::StaffAccounts, Right::Save), 1, "1"), RightsError);
}

TEST_P(SalaryAccountsTest, LoadingTheMonthShowsAdvanceAndDeposit)
{
    // Deductions 500 + 300 = 800 give a total of 9200. The advance balance is 2000 - 500 = 1500
    // and the deposit held is 300.
    employee(1, 10000, 500, 300);
    advance(1, 2000);
    generate(kMar);
    const auto row = loadSalaryRow(db(), UserRights::all(), 1, kMar);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->designation, "Teacher");
    EXPECT_EQ(row->figures.total, 10000 - 800);
    EXPECT_EQ(row->figures.grandTotal(), 10000 - 800);
    EXPECT_EQ(row->advanceBalance, 1500);
    EXPECT_EQ(row->securityBalance(), 300);
    // March is the only generated month, so April has no row to load.
    EXPECT_FALSE(loadSalaryRow(db(), UserRights::all(), 1, kApr));
    // Rows are found by id text or by part of the name in another case ("staff" finds Staff1).
    // With a single row there is no neighbour, and 0 is returned.
    EXPECT_EQ(findSalaryRows(db(), kMar, "1"), (std::vector<qint64>{1}));
    EXPECT_EQ(findSalaryRows(db(), kMar, "staff"), (std::vector<qint64>{1}));
    EXPECT_EQ(neighbourSalaryRow(db(), kMar, 1, true), 0);
}

INSTANTIATE_DB_TEST_SUITE_P(SalaryAccountsTest);

} // namespace
