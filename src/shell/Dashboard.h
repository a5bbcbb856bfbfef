// The dashboard's figures and its per-login housekeeping. Every figure is counted or summed by
// the database; a table that does not exist yet counts as empty.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"

#include <QDate>
#include <QString>

namespace school {

struct DashboardFigures {
    qint64 activeStudents = 0;
    qint64 activeBoys = 0;
    qint64 activeGirls = 0;
    qint64 activeStaff = 0;
    qint64 withdrawals = 0;          // of the current session
    Money expensesThisMonth;      // calendar month of `today`
    Money feeBalances;            // positive balances of active pupils in the open fee month
    Money feesThisMonth;          // month totals of active pupils in the open fee month
    Money netPay;                 // salary structure of active staff
    Money salariesPaid;           // all salary months together
    QString feeMonth;                // the open fee month, or the month to open next
    bool feeMonthOpen = false;
};

// `session` is the current school session (withdrawals are counted for it).
DashboardFigures computeDashboard(Db& db, const QString& session, const QDate& today);

// A money figure as the dashboard shows it: the whole units, decimals cut off, with thousands
// separators ("15,250").
QString dashboardMoney(const Money& sum);

// "Apr-2019" for any day of April 2019.
QString monthText(const QDate& date);
// The month after a month text: "Dec-2026" gives "Jan-2027"; "" for a text that is no month.
QString nextMonthText(const QString& month);

// The open fee month (last row by SNO with Clos = 0). Without one: the month after the last fee
// month there is, or the current calendar month when there is none. `open` tells which.
QString currentFeeMonthText(Db& db, const QDate& today, bool* open = nullptr);

// Per-login housekeeping: Valu2 of options rows 12 to 18 and 22 set to "0" where NULL.
void dashboardHousekeeping(Db& db);

// "Version " + major.minor.revision of this program.
QString dashboardVersionText();

} // namespace school
