// The staff of the demo school: about forty employees in categories and designations, their
// salary structures, three months of salaries (the first two paid and closed, the third open and
// paid in part), two advances being recovered and a security deposit. Made through the payroll's
// own functions, inside the demo school's transaction.
#pragma once

#include "core/Db.h"

#include <QDate>
#include <QString>

namespace school::demo {

struct DemoPayrollCounts {
    int staff = 0;
    int salaryMonths = 0;
    int salaryRows = 0;
};

// `today` falls in the open (third) salary month; `session` is stamped on the rows.
DemoPayrollCounts makeDemoPayroll(Db& db, const QString& session, const QDate& today, const QString& user);

} // namespace school::demo
