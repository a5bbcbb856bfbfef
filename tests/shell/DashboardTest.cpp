/*
 * Checks computeDashboard, which reads a session's registers into DashboardFigures. It also covers
 * the text helpers that format those figures, and dashboardHousekeeping, which fills empty option
 * rows. The fixture fixes today, so every monthly figure refers to one known month and does not
 * depend on the clock.
 */
#include "common/DbFixture.h"
#include "shell/Dashboard.h"
#include "core/Options.h"
#include "store/Schema.h"
#include "ShellTables.h"

#include <gtest/gtest.h>

using namespace school;
using school::test::DbTest;

namespace {

class DashboardTest : public DbTest {
protected:
    // A fixed date keeps the current month, and the open fee month derived from it, the same on
    // every run.
    const QDate today{2025, 4, 17};
};

TEST_P(DashboardTest, AnEmptyDatabaseShowsZeros)
{
    // Not even the register tables exist yet.
    const DashboardFigures f = computeDashboard(db(), "2024-25", today);
    EXPECT_EQ(f.activeStudents, 0);
    EXPECT_EQ(f.activeStaff, 0);
    EXPECT_EQ(dashboardMoney(f.expensesThisMonth), "0");
    EXPECT_EQ(dashboardMoney(f.feeBalances), "0");
    EXPECT_EQ(dashboardMoney(f.salariesPaid), "0");
    EXPECT_FALSE(f.feeMonthOpen);
    EXPECT_EQ(f.feeMonth, "Apr-2025");
}

TEST_P(DashboardTest, FiguresOfASmallSchool)
{
    // In the figures below, students 1, 2, 3 and 5 are active, so 4 count with 2 boys and 2 girls;
    // student 5 counts although its class does not exist. Only the 2024-25 withdrawal counts.
    // Expenses take the two rows inside the month, 15000 + 250 = 15,250.
    school::test::makeShellTables(db());
    school::test::addClassAndSection(db());
    school::test::addStudent(db(), 1, "Male", 1);
    school::test::addStudent(db(), 2, "Female", 1);
    school::test::addStudent(db(), 3, "Female", 1);
    school::test::addStudent(db(), 4, "Male", 0);   // withdrawn
    school::test::addStudent(db(), 5, "Male", 1, 9, 9);   // class and section that do not exist
    db().execMany("insert into Withdraw (SNO, STID, SchSession) values (?, ?, ?)",
                  {{1, 4, "2024-25"}, {2, 3, "2023-24"}});
    db().execMany("insert into Emp (EID, Name, ACT) values (?, ?, ?)", {{1, "A", 1}, {2, "B", 1}, {3, "C", 0}});
    db().execMany("insert into Exp (SNO, Dat, Amount) values (?, ?, ?)",
                  {{1, QDate(2025, 4, 1), 15000}, {2, QDate(2025, 4, 30), 250}, {3, QDate(2025, 3, 31), 999},
                   {4, QDate(2025, 5, 1), 777}, {5, QDate(2024, 4, 10), 111}});
    // The open Apr-2025 row makes that the fee month. Balances sum 1200 + 2500 = 3,700, skipping
    // the advance, the inactive student and the student without a class. Totals sum 3000 + 2500 +
    // 2500 = 8,000.
    db().execMany("insert into FeeMonthCrt (SNO, Mont, Clos) values (?, ?, ?)", {{1, "Mar-2025", 1}, {2, "Apr-2025", 0}});
    db().execMany("insert into MonthFee (STID, SNO, Mont, Total, Bal) values (?, ?, ?, ?, ?)",
                  {{1, 1, "Apr-2025", 3000, 1200},
                   {2, 1, "Apr-2025", 2500, -100},   // paid in advance: not a balance
                   {3, 1, "Apr-2025", 2500, 2500},
                   {4, 1, "Apr-2025", 9000, 9000},   // not active
                   {5, 1, "Apr-2025", 4000, 4000},   // not in a class and section
                   {1, 2, "Mar-2025", 3000, 700}});
    // Net pay counts only the two active employees, 29000 + 25000. Salaries paid add all three
    // rows across both months: 29000 + 25000 + 10000 = 64,000.
    db().execMany("insert into BalSheet (EID, Pay, PrevC, Pother, DAdv, DOP, Dother) values (?, ?, ?, ?, ?, ?, ?)",
                  {{1, 30000, 1000, 500, 2000, 100, 400},
                   {2, 25000, 0, 0, 0, 0, nullOf(QMetaType::LongLong)},   // a NULL deduction counts as 0
                   {3, 99999, 0, 0, 0, 0, 0}});
    db().execMany("insert into MonthSalary (SNO, EID, Mont, Paid) values (?, ?, ?, ?)",
                  {{1, 1, "Mar-2025", 29000}, {1, 2, "Mar-2025", 25000}, {2, 1, "Apr-2025", 10000}});

    const DashboardFigures f = computeDashboard(db(), "2024-25", today);
    EXPECT_EQ(f.activeStudents, 4);
    EXPECT_EQ(f.activeBoys, 2);
    EXPECT_EQ(f.activeGirls, 2);
    EXPECT_EQ(f.activeStaff, 2);
    EXPECT_EQ(f.withdrawals, 1);
    EXPECT_EQ(dashboardMoney(f.expensesThisMonth), "15,250");
    EXPECT_TRUE(f.feeMonthOpen);
    EXPECT_EQ(f.feeMonth, "Apr-2025");
    EXPECT_EQ(dashboardMoney(f.feeBalances), "3,700");
    EXPECT_EQ(dashboardMoney(f.feesThisMonth), "8,000");
    EXPECT_EQ(dashboardMoney(f.netPay), Money::units(30000 + 1000 + 500 - 2000 - 100 - 400 + 25000).text());
    EXPECT_EQ(dashboardMoney(Money::units(2817400)), "2,817,400");
    EXPECT_EQ(dashboardMoney(f.salariesPaid), "64,000");

    // Closing the month: fee figures go to 0 and the month to open next is shown.
    db().exec("update FeeMonthCrt set Clos = 1 where SNO = 2");
    const DashboardFigures closed = computeDashboard(db(), "2024-25", today);
    EXPECT_FALSE(closed.feeMonthOpen);
    EXPECT_EQ(closed.feeMonth, "May-2025");
    EXPECT_EQ(dashboardMoney(closed.feeBalances), "0");
    EXPECT_EQ(dashboardMoney(closed.feesThisMonth), "0");
}

TEST_P(DashboardTest, HousekeepingFillsOnlyEmptySmsRows)
{
    ensureSchema(db());
    // Rows 12, 13, 16 and 22 are emptied so housekeeping has something to fill; row 17 keeps a
    // value to show it is not overwritten.
    db().exec("update SysOP set Valu2 = null where SNO in (12, 13, 16, 22)");
    db().exec("update SysOP set Valu2 = 'secret-token' where SNO = 17");
    db().exec("update SysOP set Valu2 = null where SNO = 11");
    dashboardHousekeeping(db());
    for (int row : {12, 13, 16, 22})
        EXPECT_EQ(Options::text(db(), row, Options::Column::Valu2), "0") << row;
    EXPECT_EQ(Options::text(db(), 17, Options::Column::Valu2), "secret-token");
    EXPECT_TRUE(Options::read(db(), 11, Options::Column::Valu2).isNull());   // not the dashboard's row
}

INSTANTIATE_DB_TEST_SUITE_P(DashboardTest);

TEST(DashboardText, MoneyLosesItsDecimalsAndMonthsRollOver)
{
    const Money s = Money::fromDb(QVariant(15250.75));
    // Decimals are cut, not rounded: 15250.75 shows as 15,250.
    EXPECT_EQ(dashboardMoney(s), "15,250");
    const Money negative = Money::fromDb(QVariant(qint64(-300)));
    EXPECT_EQ(dashboardMoney(negative), "-300");

    // December rolls into January of the next year. The month abbreviation is matched without
    // regard to case, and a full month name or an unknown one gives an empty string.
    EXPECT_EQ(nextMonthText("Dec-2026"), "Jan-2027");
    EXPECT_EQ(nextMonthText("Apr-2019"), "May-2019");
    EXPECT_EQ(nextMonthText("apr-2019"), "May-2019");
    EXPECT_EQ(nextMonthText("April-2019"), "");
    EXPECT_EQ(nextMonthText("Xyz-2019"), "");
    EXPECT_EQ(monthText(QDate(2019, 12, 31)), "Dec-2019");
    EXPECT_EQ(dashboardVersionText(), QString("Version ") + SCHOOL_VERSION);
}

} // namespace
