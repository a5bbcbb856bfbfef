// Salary structures (BalSheet), salary months (MonthCrt) and the monthly salary sheet
// (MonthSalary): the generation run, closing a month, and the running balances that carry what
// is owed to each employee from month to month. Rights: the section "Staff Accounts".
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "payroll/PayrollCommon.h"

#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace school::payroll {

// ---- the salary structure ----------------------------------------------------------------

struct SalaryStructure {
    qint64 pay = 0, prevC = 0, pother = 0;          // monthly salary and additions
    qint64 dadv = 0, dop = 0, dother = 0, dsec = 0;  // deductions
    qint64 monthlyTotal() const { return pay + prevC + pother; }
    qint64 deductionsTotal() const { return dadv + dop + dother + dsec; }
    qint64 netPayable() const { return monthlyTotal() - deductionsTotal(); }
};

// The employee's structure; none when he has no BalSheet row. View right of "Staff Accounts".
std::optional<SalaryStructure> loadStructure(Db& db, const UserRights& rights, qint64 eid);
// Writes the seven amounts (Save right; each at most Money::kMaxAmount). false when the employee
// has no structure row (nothing written); an employee who left is refused.
bool saveStructure(Db& db, const UserRights& rights, qint64 eid, const SalaryStructure& s);

// ---- salary months -------------------------------------------------------------------------

// The open salary month ("" when none).
QString openSalaryMonth(Db& db);
// The month the generation screen proposes: the current month when there is none yet; the month
// after the last one when that is closed; the last one while it is open.
QString proposedSalaryMonth(Db& db, const QDate& today = QDate::currentDate());
// "Created Months": sno, MonthNo, Mont, Clos, the latest first.
Query createdMonthsGrid();
// Serial (MonthCrt.SNO) of a month; 0 when it has no row.
qint64 salaryMonthSerial(Db& db, const QString& mont);

// Closes the open month (Save and Edit rights). Refused when the month is not the open one.
void closeSalaryMonth(Db& db, const UserRights& rights, const QString& mont);

// ---- generation ----------------------------------------------------------------------------

struct SalaryContext {
    QString session;                      // CurrentSession, stamped on the rows
    QString user;                         // the logged-in user, on advance recovery rows
    QDate today = QDate::currentDate();
};

// Told after each employee (and once with done = 0 before the first): return false to cancel.
using SalaryProgress = std::function<bool(int done, int total)>;

struct SalaryRunResult {
    enum class Status { Generated, Cancelled };
    Status status = Status::Generated;
    QString month;
    bool openedMonth = false;   // the run opened the month
    int staff = 0;              // active employees with a structure
    int rowsAdded = 0;          // new MonthSalary rows
    bool ok() const { return status == Status::Generated; }
};

// Generates month `monthText` for every active employee with a structure, all in one
// transaction (a cancel or a failure leaves nothing). Save and Edit rights of "Staff Accounts".
// Refusals (title "Salary"): a month text that is no month; a closed month; a new month while
// another is open, or one earlier than a month already made.
// Per employee: the month row (made with 30 days, Paid 0; an existing row keeps its days and
// what was paid, and, when its amounts were typed on the payment screen, those amounts); Pay by
// payForDays; the security of the month (StaffSecurity: Security = DSec; with DSec 0 the row goes
// unless it records a refund, which stays); the advance recovery: the deduction is capped at the
// advance outstanding before this month's own recovery row, and that row (one per month) debits
// exactly what the salary deducts; then the running balances of the advance account and of the
// salary rows. Running it again gives the same figures.
SalaryRunResult generateSalary(Db& db, const UserRights& rights, const SalaryContext& ctx, const QString& monthText,
                               const SalaryProgress& progress = {});

// "Salary Update Completed"
QString salaryGeneratedMessage();

// ---- running balances (in the caller's transaction) ----------------------------------------

// Walks the employee's MonthSalary rows in SNO order: PrevT := the carry, Bal := PrevT + Total -
// Paid. Writes only rows that change. Returns the rows written; `balances`, when given, receives
// each row's PrevT and Bal as they now stand (by SNO).
int recalcSalaryBalances(Db& db, qint64 eid, std::map<qint64, std::pair<qint64, qint64>>* balances = nullptr);
// Walks the employee's Advance rows in SNO order: Bal := running sum of Credit - Debit.
int recalcAdvanceBalances(Db& db, qint64 eid);

// The advance outstanding: sum of Credit - Debit over the employee's rows, leaving out the
// recovery row of `exceptMonth` (empty: none left out).
qint64 advanceOutstanding(Db& db, qint64 eid, const QString& exceptMonth = {});

// Makes the employee's recovery of month `mont` deduct `wanted` capped at the advance outstanding
// before it; writes, changes or removes the month's one recovery row and recomputes the
// advance's running balances. Returns the amount recovered. In the caller's transaction.
qint64 applyAdvanceRecovery(Db& db, qint64 eid, const QString& name, const QString& mont, qint64 wanted,
                            const QString& user, const QDate& today);
// The month's security row: Security = dsec; with 0 the row goes unless it records a refund.
void applySecurityDeduction(Db& db, qint64 eid, const QString& mont, qint64 dsec, const QDate& today);

} // namespace school::payroll
