// The salary invariants the database check reads back: after months of generation, payments,
// advances and refunds there is nothing to report; a broken chain or balance is found.
#include "PayrollFixture.h"

#include "payroll/PayrollCheck.h"

using namespace school;
using namespace school::payroll;

namespace {

using PayrollCheckTest = test::PayrollTest;
using test::kApr;
using test::kMar;
using test::kMay;

// Formats each problem as kind number, employee, month and detail, one string each. A failing
// comparison then prints every problem readably.
QStringList problems(Db& db)
{
    QStringList out;
    for (const PayrollProblem& p : checkPayroll(db))
        out << QStringLiteral("%1 %2 %3: %4").arg(int(p.kind)).arg(p.eid).arg(p.mont, p.detail);
    return out;
}

TEST_P(PayrollCheckTest, MonthsOfWorkLeaveNothingToReportAndBreaksAreFound)
{
    // Employee 1 has 1000 advance recovery and 500 deposit deducted each month, against an advance
    // of 2500.
    employee(1, 30000, 1000, 500);
    employee(2, 20000);
    advance(1, 2500);
    const QString months[] = {kMar, kApr, kMay};
    for (const QString& m : months) {
        generate(m);
        // Each month pays employee 2 15000 for 28 days, then generates again. May, the last month,
        // is left open.
        saveSalaryAdjustment(db(), UserRights::all(), "clerk", SalaryAdjustment{2, m, 28, 0, 0, 0, 0, 0, 0, 15000});
        generate(m);
        if (m != kMay)
            closeSalaryMonth(db(), UserRights::all(), m);
    }
    // Refunds 700 of the deposit collected for employee 1 over three months (3 × 500 = 1500).
    refundSecurity(db(), UserRights::all(), 1, "700");
    EXPECT_EQ(problems(db()).join('\n').toStdString(), "");

    struct Case {
        const char* name;
        const char* breakIt;
        PayrollProblem::Kind kind;
    };
    const Case cases[] = {
        {"chain", "update MonthSalary set PrevT = PrevT + 1 where EID = 2 and Mont = 'Apr-2024'",
         PayrollProblem::Kind::SalaryChain},
        {"balance", "update MonthSalary set Bal = Bal + 1 where EID = 2 and Mont = 'May-2024'",
         PayrollProblem::Kind::SalaryBalance},
        {"advance", "update Advance set Bal = Bal + 5 where EID = 1 and SNO = 2", PayrollProblem::Kind::AdvanceBalance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each break is made inside a transaction and rolled back. The next case then starts from
        // data with nothing to report, and the break is expected to be the first problem found.
        Transaction t(db());
        db().exec(QString::fromLatin1(c.breakIt));
        const auto found = checkPayroll(db());
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front().kind, c.kind);
        t.rollback();
    }
}

INSTANTIATE_DB_TEST_SUITE_P(PayrollCheckTest);

} // namespace
