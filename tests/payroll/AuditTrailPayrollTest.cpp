// The audit trail of the payroll: the salary run (one line), payments, advances and refunds.
#include "PayrollFixture.h"

#include "core/AuditTrail.h"
#include "payroll/Salary.h"
#include "payroll/SalaryAccounts.h"

using namespace school;
using namespace school::payroll;

namespace {

class AuditTrailPayrollTest : public test::PayrollTest {
protected:
    // Filters on kind only; the designated initializer leaves every other filter field at its
    // default, so lines of any employee and month are read.
    std::vector<audit::Line> lines(const char* kind) { return audit::read(db(), {.kind = QString::fromLatin1(kind)}); }
};

TEST_P(AuditTrailPayrollTest, ASalaryRunIsOneLineWithItsTotals)
{
    // Two active employees give the run's totals: 20000 + 15000 = 35000 over two rows.
    employee(1, 20000);
    employee(2, 15000);
    ASSERT_TRUE(generate(QStringLiteral("Mar-2024")).ok());
    const auto got = lines(audit::kind::SalaryRun);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].after, QStringLiteral("Staff=2; Rows added=2; Month rows=2; Month total=35000; Opened=yes"));
    EXPECT_EQ(got[0].mont, QStringLiteral("Mar-2024"));
    // An empty filter reads every line, so the run leaves exactly one line of any kind.
    EXPECT_EQ(audit::read(db(), {}).size(), 1u);
}

TEST_P(AuditTrailPayrollTest, APaymentRecordsTheFiguresBeforeAndAfter)
{
    employee(1, 20000);
    ASSERT_TRUE(generate(QStringLiteral("Mar-2024")).ok());
    SalaryAdjustment in;
    in.eid = 1;
    in.mont = QStringLiteral("Mar-2024");
    in.days = 30;
    in.dop = 500;
    // Traced: 20000 owed, less DOP 500, less 19500 paid, leaves Bal 0 in the after figures below.
    in.paid = 19500;
    saveSalaryAdjustment(db(), UserRights::all(), QStringLiteral("clerk"), in, QDate(2024, 3, 28));
    const auto got = lines(audit::kind::SalaryPayment);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].eid, 1);
    EXPECT_EQ(got[0].amount, 19500);
    EXPECT_TRUE(got[0].before.contains(QStringLiteral("DOP=0; Dother=0; DSec=0; Paid=0; Bal=20000"))) << got[0].before.toStdString();
    EXPECT_TRUE(got[0].after.contains(QStringLiteral("DOP=500; Dother=0; DSec=0; Paid=19500; Bal=0"))) << got[0].after.toStdString();
    EXPECT_EQ(audit::read(db(), {.eid = 1}).size(), 1u);   // the run's line names no employee
}

TEST_P(AuditTrailPayrollTest, AdvancesGivenAndDeletedAndARefusedOneLeavesNoLine)
{
    employee(1, 20000);
    // Three lines are expected: this advance's credit, the second advance, and its deletion. The
    // advance refused for unknown employee 99 adds none.
    advance(1, 3000);
    const qint64 second = giveAdvance(db(), UserRights::all(), QStringLiteral("clerk"), 1, 1000, QDate(2024, 2, 3));
    deleteAdvanceRow(db(), UserRights::all(), 1, second);
    EXPECT_THROW(giveAdvance(db(), UserRights::all(), QStringLiteral("clerk"), 99, 1000, QDate(2024, 2, 3)), Refusal);
    const auto got = lines(audit::kind::Advance);
    ASSERT_EQ(got.size(), 3u);
    // A credit of 3000 on a zero balance leaves a balance of 3000.
    EXPECT_EQ(got[0].after, QStringLiteral("Advance balance=3000; Credit=3000"));
    // The second advance's before figures show the balance left by the first.
    EXPECT_EQ(got[1].before, QStringLiteral("Advance balance=3000"));
    EXPECT_EQ(got[2].action, QStringLiteral("Delete"));
    EXPECT_EQ(got[2].before, QStringLiteral("Credit=1000; Debit=0"));
}

// What an employee is owed each month: a new structure leaves its figures before and after; a
// refused one (an employee who left) leaves nothing.
TEST_P(AuditTrailPayrollTest, ASalaryStructureChangedRecordsBeforeAndAfter)
{
    employee(1, 20000);
    // Employee 2 has left, so the structure save for him is refused below.
    employee(2, 15000, 0, 0, false);
    ASSERT_TRUE(saveStructure(db(), UserRights::all(), 1, SalaryStructure{22000, 0, 500, 0, 0, 0, 0}));
    EXPECT_THROW(saveStructure(db(), UserRights::all(), 2, SalaryStructure{16000, 0, 0, 0, 0, 0, 0}), Refusal);
    // Only employee 1's structure change is found. The refused save for employee 2 is checked to
    // leave nothing.
    const auto got = audit::read(db(), {.eid = 1});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].table, QStringLiteral("BalSheet"));
    EXPECT_TRUE(got[0].before.startsWith(QStringLiteral("Pay=20000; PrevC=0; Pother=0"))) << got[0].before.toStdString();
    EXPECT_TRUE(got[0].after.startsWith(QStringLiteral("Pay=22000; PrevC=0; Pother=500"))) << got[0].after.toStdString();
    EXPECT_TRUE(audit::read(db(), {.eid = 2}).empty());
}

// Instantiates the parameterised suite through the database test macro.
INSTANTIATE_DB_TEST_SUITE_P(AuditTrailPayrollTest);

} // namespace
