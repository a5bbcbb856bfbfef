// Settling an employee's salary month (frmSalaryAdj), his advance account (frmAdv) and his
// security deposit (frmSecurity). Every write takes the payroll lock, checks the "Staff Accounts"
// right and carries the running balances forward in the same transaction.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "payroll/PayrollCommon.h"

#include <QDate>
#include <QString>
#include <optional>

namespace school::payroll {

// ---- the salary month of one employee -------------------------------------------------------

struct SalaryFigures {
    qint64 gpay = 0, days = 30, pay = 0;
    qint64 prevC = 0, pother = 0, dadv = 0, dop = 0, dother = 0, dsec = 0;
    qint64 total = 0, prevT = 0, paid = 0, bal = 0;
    qint64 grandTotal() const { return total + prevT; }
    // Pay, Total and Bal from the rest, by the one rule of generation.
    void recompute();
};

struct SalarySheetRow {
    qint64 eid = 0;
    QString name, designation, category, contact;
    qint64 bps = 0;
    QString mont;
    SalaryFigures figures;
    qint64 advanceBalance = 0;                  // "Balance in Advance:"
    qint64 securityTotal = 0, securityPaid = 0;  // deposit deducted and paid back
    qint64 securityBalance() const { return securityTotal - securityPaid; }
};

// The employee's row of the month with his advance and deposit; none when he has no row.
// View right of "Staff Accounts".
std::optional<SalarySheetRow> loadSalaryRow(Db& db, const UserRights& rights, qint64 eid, const QString& mont);

// How "Employee ID:" of the payment screen finds the employee: the open month's rows with this
// number or a name containing the text. The EIDs found, by name.
std::vector<qint64> findSalaryRows(Db& db, const QString& mont, const QString& typed);
// The next (forward) or previous active employee with a row in the month; 0 when none.
qint64 neighbourSalaryRow(Db& db, const QString& mont, qint64 eid, bool forward);

// "Days more than 31 can not be enter. Please adjust in Previous Credit Section." (title "Days")
QString daysTooManyMessage();

struct SalaryAdjustment {
    qint64 eid = 0;
    QString mont;
    qint64 days = 30;
    qint64 prevC = 0, pother = 0, dadv = 0, dop = 0, dother = 0, dsec = 0;
    qint64 paid = 0;
    // The month's figures this adjustment gives on the gross pay and the previous balance.
    SalaryFigures figures(qint64 gpay, qint64 prevT) const;
};

// Save of the payment screen (Save and Edit rights): only in the open month; days 0 to 31
// (more: daysTooManyMessage); amounts within bounds; the deduction in advance no more than the
// advance outstanding before this month's recovery. Writes days, pay, the additions and
// deductions (kept by the next generation), total, paid; the month's advance recovery and
// security row follow the deductions; the running balance is carried through the employee's
// later months. Returns the row as written.
SalaryFigures saveSalaryAdjustment(Db& db, const UserRights& rights, const QString& user, const SalaryAdjustment& in,
                                   const QDate& today = QDate::currentDate());

// ---- advances -------------------------------------------------------------------------------

// The employee's advance movements: SNO, Month, Dated, Credit, Debit, Bal, USR by SNO.
Query advanceGrid(qint64 eid);
struct AdvanceSummary {
    qint64 taken = 0, recovered = 0;
    qint64 balance() const { return taken - recovered; }
};
AdvanceSummary advanceSummary(Db& db, qint64 eid);

// Books a new advance (Save right): SNO next for the employee, Mont the calendar month of
// `today`, Credit the amount. Refused: no such employee, an employee who left, an amount not
// above 0. Returns the new row's SNO.
qint64 giveAdvance(Db& db, const UserRights& rights, const QString& user, qint64 eid, qint64 amount,
                   const QDate& today = QDate::currentDate());
// "Are you sure to delete this record?": deletes the one row chosen (Delete right), then carries
// the balances again. A salary month's recovery row is refused (it follows the salary), and so is
// an advance already recovered in part (the balance would fall below nothing).
void deleteAdvanceRow(Db& db, const UserRights& rights, qint64 eid, qint64 sno);

// ---- security deposits ----------------------------------------------------------------------

struct SecuritySummary {
    qint64 deposited = 0, paidBack = 0;
    qint64 balance() const { return deposited - paidBack; }
};
SecuritySummary securitySummary(Db& db, qint64 eid);
// Month, Dated, Security, Paid of the employee, by date.
Query securityGrid(qint64 eid);

// Pays back part of the deposit in the open month (Save right). Refusals: "Employee with this
// ID does not exist." (title "Emp"), "Enter amount please." (title "Amount") for an empty or zero
// amount, "Correct the amount please." (title "Amount") above the balance, no open month.
// The refund is added to the month's row (made when missing), so a later generation keeps it.
void refundSecurity(Db& db, const UserRights& rights, qint64 eid, const QString& amountText,
                    const QDate& today = QDate::currentDate());

} // namespace school::payroll
