/*
 * Checks the stored payroll figures against values recomputed from the rows themselves.
 * MonthSalary and Advance rows are read ordered by EID then SNO, and the running state resets at
 * each new EID. Every mismatch becomes a PayrollProblem, and a final count of open MonthCrt rows
 * is compared with one. Nothing is written.
 */
#include "payroll/PayrollCheck.h"

#include "core/Money.h"

namespace school::payroll {

std::vector<PayrollProblem> checkPayroll(Db& db)
{
    using Kind = PayrollProblem::Kind;
    std::vector<PayrollProblem> out;
    // Starting at -1 makes the first row begin a new employee group, with carry at 0.
    qint64 eid = -1;
    qint64 carry = 0;
    for (const Row& r : db.rows(QStringLiteral("select EID, Mont, Total, PrevT, Paid, Bal from MonthSalary order by EID, SNO"))) {
        if (r[0].toLongLong() != eid) {
            eid = r[0].toLongLong();
            carry = 0;
        }
        const QString mont = r[1].toString();
        const qint64 total = Money::unitsOf(r[2]), prevT = Money::unitsOf(r[3]), paid = Money::unitsOf(r[4]);
        const qint64 bal = Money::unitsOf(r[5]);
        // An employee's first month must have PrevT 0. A month after one whose Bal is 500 must
        // have PrevT 500. A null PrevT is reported even when carry is 0.
        if (r[3].isNull() || prevT != carry)
            out.push_back({Kind::SalaryChain, eid, mont,
                           QStringLiteral("PrevT %1, the previous month's Bal %2").arg(prevT).arg(carry)});
        // Example: PrevT 500, Total 3000 and Paid 2800 require Bal 700.
        if (r[5].isNull() || bal != prevT + total - paid)
            out.push_back({Kind::SalaryBalance, eid, mont,
                           QStringLiteral("Bal %1, PrevT + Total - Paid %2").arg(bal).arg(prevT + total - paid)});
        // carry takes the stored Bal, not the recomputed one, so the chain check compares each
        // PrevT with what the previous row actually holds.
        carry = bal;
    }
    eid = -1;
    qint64 running = 0;
    for (const Row& r : db.rows(QStringLiteral("select EID, SNO, Mont, Credit, Debit, Bal from Advance order by EID, SNO"))) {
        if (r[0].toLongLong() != eid) {
            eid = r[0].toLongLong();
            running = 0;
        }
        // running is never reset to the stored Bal, so a wrong Credit or Debit shows up in every
        // later row for that employee. Example: Credit 1000 gives 1000, then Debit 400 gives 600.
        running += Money::unitsOf(r[3]) - Money::unitsOf(r[4]);
        if (r[5].isNull() || Money::unitsOf(r[5]) != running)
            out.push_back({Kind::AdvanceBalance, eid, r[2].toString(),
                           QStringLiteral("advance row %1: Bal %2, running balance %3")
                               .arg(r[1].toLongLong())
                               .arg(Money::unitsOf(r[5]))
                               .arg(running)});
    }
    const qint64 open = db.scalar(QStringLiteral("select count(*) from MonthCrt where Clos = 0")).toLongLong();
    // One open month is accepted, and none at all produces no problem either.
    if (open > 1)
        out.push_back({Kind::OpenSalaryMonth, 0, {}, QStringLiteral("%1 salary months are open").arg(open)});
    return out;
}

} // namespace school::payroll
