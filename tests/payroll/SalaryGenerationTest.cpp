// Salary generation on both databases: pay by days, reruns, the capped advance recovery, the
// security deposit, carrying unpaid pay, the one open month, and the screens' shared rounding.
#include "PayrollFixture.h"

#include "core/Refusal.h"

using namespace school;
using namespace school::payroll;

namespace {

using test::kMar;
using test::kApr;
using test::kMay;

using SalaryGenTest = test::PayrollTest;

TEST(SalaryRules, PayForDaysRoundsHalfAwayFromZeroEverywhere)
{
    struct Case {
        qint64 gross, days, pay;
    };
    // Pay is gross × days / 30: 30000 for 20 days is 20000, and 31 days pays above gross. 10003
    // and 10005 for 15 days are 5001.5 and 5002.5, rounded up to 5002 and 5003. Gross 1 gives 0.5,
    // rounded to 1.
    const Case cases[] = {{30000, 20, 20000}, {30000, 31, 31000}, {10001, 15, 5001}, {10003, 15, 5002},
                          {10005, 15, 5003}, {1, 15, 1}, {0, 30, 0}, {29999, 30, 29999}, {30000, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(payForDays(c.gross, c.days), c.pay) << c.gross << " for " << c.days;
        // The payment screen's recalculation is the same rule.
        SalaryFigures f;
        f.gpay = c.gross;
        f.days = c.days;
        // recompute is expected to give the same Pay as payForDays for every case.
        f.recompute();
        EXPECT_EQ(f.pay, c.pay);
    }
}

TEST(SalaryRules, MonthTextIsReadStrictly)
{
    // Surrounding spaces are trimmed and the month name's case is normalised. next() after
    // December moves to January of the following year.
    EXPECT_EQ(parseSalaryMonth(" mar-2024 ")->text(), "Mar-2024");
    EXPECT_EQ(parseSalaryMonth("Dec-2024")->next().text(), "Jan-2025");
    // Refused forms include a full month name, a space separator, a two-digit year, a year before
    // 1900, an unknown month, trailing text and a sign in the year.
    for (const char* bad : {"", "March-2024", "Mar 2024", "Mar-24", "Mar-1899", "Xyz-2024", "Mar-2024'; drop table Emp;--",
                            "Mar-+202"})
        EXPECT_FALSE(parseSalaryMonth(QString::fromLatin1(bad))) << bad;
    // requireSalaryMonth throws a Refusal for text that parseSalaryMonth rejects.
    EXPECT_THROW(requireSalaryMonth("Marc-2024"), Refusal);
}

TEST_P(SalaryGenTest, DaysFromTheRowCountWhenTheMonthIsGeneratedAgain)
{
    struct Case {
        qint64 days, pay;
    };
    const Case cases[] = {{20, 20000}, {31, 31000}, {15, 15000}, {30, 30000}};
    employee(1, 30000);
    generate(kMar);
    for (const Case& c : cases) {
        // Edits Dys directly. The rerun recomputes Pay, Total and Bal from it at 1000 a day (30000
        // / 30).
        db().exec("update MonthSalary set Dys = ? where EID = 1", {c.days});
        generate(kMar);
        EXPECT_EQ(salary(1, kMar, "Pay"), c.pay) << c.days;
        EXPECT_EQ(salary(1, kMar, "Total"), c.pay);
        EXPECT_EQ(salary(1, kMar, "Bal"), c.pay);
    }
}

TEST_P(SalaryGenTest, ARerunAddsNoRowsAndGivesTheSameFigures)
{
    employee(1, 30000, 2000, 1000);
    employee(2, 20000);
    // Employee 3 has left and employee 2's structure row is deleted, so only employees 1 and 4 get
    // rows: staff 2, rows 2.
    employee(3, 15000, 0, 0, false);        // left: no row
    db().exec("delete from BalSheet where EID = 2");
    employee(4, 12000);
    advance(1, 5000);
    const auto first = generate(kMar);
    EXPECT_TRUE(first.openedMonth);
    EXPECT_EQ(first.staff, 2);
    EXPECT_EQ(first.rowsAdded, 2);
    const auto snapshot = [&] {
        return db().rows("select EID, SNO, Pay, DAdv, DSec, Total, PrevT, Paid, Bal from MonthSalary order by EID");
    };
    const auto advances = [&] { return db().rows("select EID, SNO, Credit, Debit, Bal from Advance order by EID, SNO"); };
    const auto security = [&] { return db().rows("select EID, Mont, Security, Paid from StaffSecurity order by EID"); };
    // Snapshots of the salary, advance and deposit tables, compared after the rerun to show it
    // changes nothing.
    const auto rows1 = snapshot(), adv1 = advances(), sec1 = security();
    const auto second = generate(kMar);
    EXPECT_FALSE(second.openedMonth);
    EXPECT_EQ(second.rowsAdded, 0);
    EXPECT_EQ(snapshot(), rows1);
    EXPECT_EQ(advances(), adv1);
    EXPECT_EQ(security(), sec1);
    EXPECT_EQ(count("select count(*) from MonthCrt"), 1);
    // 30000 less 2000 recovered and 1000 deposit is 27000.
    EXPECT_EQ(salary(1, kMar, "Total"), 30000 - 2000 - 1000);
}

TEST_P(SalaryGenTest, TheAdvanceDeductedIsCappedAndASecondRunRecoversTheSame)
{
    // The structure asks for 5000, but only 3000 is owed, so the deduction is capped at 3000 and
    // the total is 27000.
    employee(1, 30000, 5000);
    advance(1, 3000);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        generate(kMar);
        EXPECT_EQ(salary(1, kMar, "DAdv"), 3000);
        EXPECT_EQ(salary(1, kMar, "Total"), 27000);
        // The rerun updates March's single recovery row instead of adding a second one.
        EXPECT_EQ(count("select count(*) from Advance where EID = 1 and Mont = ? and Debit <> 0", {kMar}), 1);
        EXPECT_EQ(money("select Debit from Advance where EID = 1 and Mont = ?", {kMar}), 3000);
        EXPECT_EQ(advanceSummary(db(), 1).balance(), 0);
        EXPECT_EQ(money("select Bal from Advance where EID = 1 order by SNO desc limit 1"), 0);
    }
    // Nothing is owed in April: nothing is deducted, no recovery row is made.
    closeSalaryMonth(db(), UserRights::all(), kMar);
    generate(kApr);
    EXPECT_EQ(salary(1, kApr, "DAdv"), 0);
    EXPECT_EQ(count("select count(*) from Advance where EID = 1 and Mont = ?", {kApr}), 0);
}

TEST_P(SalaryGenTest, RecoveryOfPartOfAnAdvanceRunsOverTheMonths)
{
    employee(1, 30000, 1000);
    advance(1, 2500);
    const QString months[] = {kMar, kApr, kMay};
    // 2500 recovered at 1000 a month: 1000, 1000, then the 500 left.
    const qint64 recovered[] = {1000, 1000, 500};
    for (int i = 0; i < 3; ++i) {
        // The previous month is closed first, because only one month may be open.
        if (i > 0)
            closeSalaryMonth(db(), UserRights::all(), months[i - 1]);
        generate(months[i]);
        // Each month is generated twice to show a rerun recovers no more.
        generate(months[i]);
        EXPECT_EQ(salary(1, months[i], "DAdv"), recovered[i]) << months[i].toStdString();
    }
    EXPECT_EQ(advanceSummary(db(), 1).balance(), 0);
}

TEST_P(SalaryGenTest, SecurityFollowsTheStructureAndARefundSurvives)
{
    employee(1, 30000, 0, 1000);
    generate(kMar);
    EXPECT_EQ(money("select Security from StaffSecurity where EID = 1 and Mont = ?", {kMar}), 1000);
    // A structure change takes effect on the open month's deposit when generation runs again.
    db().exec("update BalSheet set DSec = 1500 where EID = 1");
    generate(kMar);
    EXPECT_EQ(money("select Security from StaffSecurity where EID = 1 and Mont = ?", {kMar}), 1500);

    // DSec 0 removes the month's deposit row.
    db().exec("update BalSheet set DSec = 0 where EID = 1");
    generate(kMar);
    EXPECT_EQ(count("select count(*) from StaffSecurity"), 0);
    EXPECT_EQ(salary(1, kMar, "Total"), 30000);

    // A refund paid in the open month stays through any regeneration.
    db().exec("update BalSheet set DSec = 1000 where EID = 1");
    generate(kMar);
    refundSecurity(db(), UserRights::all(), 1, "400", QDate(2024, 3, 20));
    // After a 400 refund, the deposit follows DSec each run, even 0, while the refunded 400 stays.
    for (qint64 dsec : {qint64(1000), qint64(0), qint64(700)}) {
        db().exec("update BalSheet set DSec = ? where EID = 1", {dsec});
        generate(kMar);
        EXPECT_EQ(money("select Paid from StaffSecurity where EID = 1 and Mont = ?", {kMar}), 400) << dsec;
        EXPECT_EQ(money("select Security from StaffSecurity where EID = 1 and Mont = ?", {kMar}), dsec);
    }
}

TEST_P(SalaryGenTest, UnpaidPayCarriesForwardAndPaidPayDoesNot)
{
    employee(1, 10000);
    employee(2, 10000);
    generate(kMar);
    // Employee 2 is paid the whole 10000; the last figure of the adjustment is the payment.
    saveSalaryAdjustment(db(), UserRights::all(), "clerk", SalaryAdjustment{2, kMar, 30, 0, 0, 0, 0, 0, 0, 10000});
    closeSalaryMonth(db(), UserRights::all(), kMar);
    generate(kApr);
    // Employee 1's unpaid 10000 is carried into April, giving Bal 10000 + 10000.
    EXPECT_EQ(salary(1, kApr, "PrevT"), 10000);
    EXPECT_EQ(salary(1, kApr, "Bal"), 20000);
    EXPECT_EQ(salary(2, kApr, "PrevT"), 0);
    EXPECT_EQ(salary(2, kApr, "Bal"), 10000);
    EXPECT_EQ(salary(2, kMar, "Bal"), 0);
}

TEST_P(SalaryGenTest, OnlyOneMonthIsOpenAndMonthsGoForward)
{
    employee(1, 10000);
    generate(kApr);
    struct Case {
        const char* name;
        QString month;
        const char* says;
    };
    const std::vector<Case> refused{
        {"another month while April is open", kMay, "still open"},
        {"no month text", QStringLiteral("May 2024"), "is not a salary month"},
    };
    // A second month while one is open and text that is not a month are both refused, each matched
    // by part of its message.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            generate(c.month);
            ADD_FAILURE() << "generated";
        } catch (const Refusal& r) {
            EXPECT_TRUE(r.message().contains(c.says)) << r.message().toStdString();
        }
    }
    closeSalaryMonth(db(), UserRights::all(), kApr);
    // Once April is closed, generating April again or an earlier month is refused, and May is
    // proposed next.
    EXPECT_THROW(generate(kApr), Refusal);   // closed
    EXPECT_THROW(generate(kMar), Refusal);   // earlier than April
    EXPECT_EQ(proposedSalaryMonth(db()), kMay);
    generate(kMay);
    EXPECT_EQ(openSalaryMonth(db()), kMay);
    EXPECT_EQ(count("select count(*) from MonthCrt where Clos = 0"), 1);
    // The database itself refuses a second open month.
    EXPECT_THROW(db().exec("insert into MonthCrt (SNO, Mont, Yr, MonthNo, Clos) values (9, 'Jun-2024', 2024, 6, 0)"), DbError);
}

TEST_P(SalaryGenTest, GenerationNeedsTheStaffAccountsRightsAndCancelLeavesNothing)
{
    employee(1, 10000);
    employee(2, 10000);
    // Generation needs both the Edit and Save rights, and loading a structure or a salary row
    // needs View.
    EXPECT_THROW(generateSalary(db(), allBut(Section::StaffAccounts, Right::Edit), context(), kMar), RightsError);
    EXPECT_THROW(generateSalary(db(), allBut(Section::StaffAccounts, Right::Save), context(), kMar), RightsError);
    EXPECT_THROW(loadStructure(db(), allBut(Section::StaffAccounts, Right::View), 1), RightsError);
    EXPECT_THROW(loadSalaryRow(db(), allBut(Section::StaffAccounts, Right::View), 1, kMar), RightsError);
    int calls = 0;
    // The callback gets the count done and returns whether to go on. Returning false once done
    // reaches 1 cancels; two calls are expected, and no salary row or month row is left behind.
    const auto r = generateSalary(db(), UserRights::all(), context(), kMar, [&](int done, int) {
        ++calls;
        return done < 1;
    });
    EXPECT_EQ(r.status, SalaryRunResult::Status::Cancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(count("select count(*) from MonthSalary"), 0);
    EXPECT_EQ(count("select count(*) from MonthCrt"), 0);
}

TEST_P(SalaryGenTest, StructureSaveNeedsARowAndAnActiveEmployee)
{
    employee(1, 10000);
    employee(2, 10000, 0, 0, false);
    // Additions 25000 + 100 + 200 = 25300, less deductions 300 + 400 + 500 + 600 = 1800.
    EXPECT_TRUE(saveStructure(db(), UserRights::all(), 1, SalaryStructure{25000, 100, 200, 300, 400, 500, 600}));
    EXPECT_EQ(loadStructure(db(), UserRights::all(), 1)->netPayable(), 25300 - 1800);
    // An employee who left is refused, while an unknown employee (9) returns false without a
    // refusal.
    EXPECT_THROW(saveStructure(db(), UserRights::all(), 2, SalaryStructure{}), Refusal);
    EXPECT_FALSE(saveStructure(db(), UserRights::all(), 9, SalaryStructure{}));
    EXPECT_THROW(saveStructure(db(), allBut(Section::StaffAccounts, Right::Save), 1, SalaryStructure{}), RightsError);
    // A pay above Money::kMaxAmount is refused.
    EXPECT_THROW(saveStructure(db(), UserRights::all(), 1, SalaryStructure{Money::kMaxAmount + 1}), Refusal);
}

INSTANTIATE_DB_TEST_SUITE_P(SalaryGenTest);

} // namespace
