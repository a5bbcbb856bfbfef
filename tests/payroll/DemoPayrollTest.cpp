// The demo school's staff on both databases: forty employees, three salary months (two closed),
// two advances being recovered and a deposit, with every salary rule intact and the dashboard's
// staff figures alive.
#include "PayrollFixture.h"

#include "payroll/PayrollCheck.h"
#include "shell/Dashboard.h"
#include "shell/DemoPayroll.h"

using namespace school;

namespace {

class DemoPayrollTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (!IsSkipped())
            ensureSchema(db());
    }
    qint64 count(const char* sql) { return db().scalar(QString::fromLatin1(sql)).toLongLong(); }
};

TEST_P(DemoPayrollTest, FortyStaffWithThreeMonthsOfSalaries)
{
    const QDate today(2025, 6, 12);
    const auto made = demo::makeDemoPayroll(db(), "2025-26", today, "demo");
    EXPECT_EQ(made.staff, 40);
    EXPECT_EQ(made.salaryMonths, 3);
    EXPECT_EQ(made.salaryRows, 120);
    EXPECT_EQ(count("select count(*) from StaffCateg"), 3);
    EXPECT_EQ(count("select count(*) from Designations"), 10);
    EXPECT_EQ(count("select count(*) from MonthCrt where Clos = 1"), 2);
    EXPECT_EQ(db().scalar("select Mont from MonthCrt where Clos = 0").toString(), "Jun-2025");
    EXPECT_EQ(count("select count(*) from Advance where Credit > 0"), 2);
    EXPECT_EQ(count("select count(*) from Advance where Debit > 0"), 6);
    EXPECT_EQ(count("select count(*) from StaffSecurity where Security > 0"), 3);
    // The open month is paid in part: what is owed is carried.
    EXPECT_GT(Money::unitsOf(db().scalar("select sum(Bal) from MonthSalary where Mont = 'Jun-2025'")), 0);
    EXPECT_EQ(Money::unitsOf(db().scalar("select sum(Bal) from MonthSalary where Mont = 'Apr-2025'")), 0);
    EXPECT_TRUE(payroll::checkPayroll(db()).empty());

    const DashboardFigures f = computeDashboard(db(), "2025-26", today);
    EXPECT_EQ(f.activeStaff, 40);
    EXPECT_GT(f.netPay.wholeUnits(), 1000000);
    EXPECT_GT(f.salariesPaid.wholeUnits(), 2 * 1000000);
}

INSTANTIATE_DB_TEST_SUITE_P(DemoPayrollTest);

} // namespace
