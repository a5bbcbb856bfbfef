// The salary rules read back from the tables, for the database check: each salary month's PrevT
// is the previous month's Bal and its Bal is PrevT + Total - Paid; each advance row's Bal is the
// running sum of Credit - Debit; at most one salary month is open. It only reads.
#pragma once

#include "core/Db.h"

#include <QString>
#include <vector>

namespace school::payroll {

struct PayrollProblem {
    enum class Kind {
        SalaryChain,      // PrevT is not the previous month's Bal
        SalaryBalance,    // Bal is not PrevT + Total - Paid
        AdvanceBalance,   // an advance row's Bal is not the running balance
        OpenSalaryMonth,  // more than one open salary month
    };
    Kind kind;
    qint64 eid = 0;
    QString mont;
    QString detail;
};

std::vector<PayrollProblem> checkPayroll(Db& db);

} // namespace school::payroll
