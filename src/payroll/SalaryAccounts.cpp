/*
 * Settles one employee's salary row for the open month on the payment screen, and keeps the
 * advance account and the security deposit that feed it. Each writing function checks its rights,
 * opens a Transaction, calls lockPayroll, validates, writes, recomputes running balances, records
 * an audit entry and only then commits. Every refusal is thrown before tx.commit().
 * saveSalaryAdjustment sends the advance deduction through applyAdvanceRecovery and the security
 * deduction through applySecurityDeduction before it writes the MonthSalary row.
 * recalcSalaryBalances then carries the new balance through the employee's later months.
 */
#include "payroll/SalaryAccounts.h"
#include "core/AuditTrail.h"

#include "core/InUse.h"
#include "core/Money.h"
#include "core/Refusal.h"
#include "payroll/Salary.h"

namespace school::payroll {

namespace {

// Reads column i of a query row as money units through Money::unitsOf.
qint64 unitsAt(const Row& r, int i) { return Money::unitsOf(r[i]); }

// Checks the seven typed amounts of an adjustment, each with the label and field name a refusal
// shows. Days are range-checked separately by saveSalaryAdjustment.
void checkAdjustmentAmounts(const SalaryAdjustment& in)
{
    checkTypedAmount(in.prevC, QStringLiteral("Previous Credit"), QStringLiteral("txtPrevC"));
    checkTypedAmount(in.pother, QStringLiteral("Other Credit"), QStringLiteral("txtPother"));
    checkTypedAmount(in.dadv, QStringLiteral("Deduction in Advance"), QStringLiteral("txtDAdv"));
    checkTypedAmount(in.dop, QStringLiteral("Deduction in Over Payment"), QStringLiteral("txtDOP"));
    checkTypedAmount(in.dsec, QStringLiteral("Security Deposite"), QStringLiteral("txtDSec"));
    checkTypedAmount(in.dother, QStringLiteral("Other Deductions"), QStringLiteral("txtDother"));
    checkTypedAmount(in.paid, QStringLiteral("Paid"), QStringLiteral("txtPaid"));
}

} // namespace

// The order matters: pay comes from gpay and days, total is built from that pay, and bal from that
// total. For example, total 20000, prevT 1500 and paid 18000 give bal 3500.
void SalaryFigures::recompute()
{
    pay = payForDays(gpay, days);
    total = netSalary(pay, prevC, pother, dadv, dop, dother, dsec);
    bal = total + prevT - paid;
}

// Refusal text used by saveSalaryAdjustment when more than 31 days are typed.
QString daysTooManyMessage()
{
    return QStringLiteral("Days more than 31 can not be enter. Please adjust in Previous Credit Section.");
}

// Needs the View right of Staff Accounts. Returns none when the employee has no MonthSalary row
// for the month. The four subqueries sum the employee's Advance and StaffSecurity rows over all
// months, not only this one. The left joins leave designation and category empty when the employee
// has none.
std::optional<SalarySheetRow> loadSalaryRow(Db& db, const UserRights& rights, qint64 eid, const QString& mont)
{
    requireRight(rights, kStaffAccounts, Right::View);
    const auto rows = db.rows(
        QStringLiteral("select Emp.Name, Designations.Designation, StaffCateg.CategName, Emp.PhNo, Emp.BPS, "
                       "MonthSalary.GPay, MonthSalary.Dys, MonthSalary.Pay, MonthSalary.PrevC, MonthSalary.Pother, "
                       "MonthSalary.DAdv, MonthSalary.DOP, MonthSalary.Dother, MonthSalary.DSec, MonthSalary.Total, "
                       "MonthSalary.PrevT, MonthSalary.Paid, MonthSalary.Bal, "
                       "(select coalesce(sum(Credit), 0) from Advance a where a.EID = MonthSalary.EID), "
                       "(select coalesce(sum(Debit), 0) from Advance a where a.EID = MonthSalary.EID), "
                       "(select coalesce(sum(Security), 0) from StaffSecurity s where s.EID = MonthSalary.EID), "
                       "(select coalesce(sum(Paid), 0) from StaffSecurity s where s.EID = MonthSalary.EID) from MonthSalary "
                       "inner join Emp on Emp.EID = MonthSalary.EID "
                       "left join Designations on Designations.DgID = Emp.Dgid "
                       "left join StaffCateg on StaffCateg.CID = Emp.CID where MonthSalary.EID = ? and MonthSalary.Mont = ?"),
        {eid, mont});
    // No salary row for this employee in this month.
    if (rows.empty())
        return std::nullopt;
    const Row& r = rows.front();
    SalarySheetRow s;
    s.eid = eid;
    s.mont = mont;
    s.name = r[0].toString();
    s.designation = r[1].toString();
    s.category = r[2].toString();
    s.contact = r[3].toString();
    s.bps = r[4].toLongLong();
    SalaryFigures& f = s.figures;
    f.gpay = unitsAt(r, 5);
    // A null Dys reads as 30, the same number of days a month row gets when generation creates it.
    f.days = r[6].isNull() ? 30 : r[6].toLongLong();
    f.pay = unitsAt(r, 7);
    f.prevC = unitsAt(r, 8);
    f.pother = unitsAt(r, 9);
    f.dadv = unitsAt(r, 10);
    f.dop = unitsAt(r, 11);
    f.dother = unitsAt(r, 12);
    f.dsec = unitsAt(r, 13);
    f.total = unitsAt(r, 14);
    f.prevT = unitsAt(r, 15);
    f.paid = unitsAt(r, 16);
    f.bal = unitsAt(r, 17);
    // The advance and security deposit, as advanceSummary() and securitySummary() give them.
    s.advanceBalance = AdvanceSummary{unitsAt(r, 18), unitsAt(r, 19)}.balance();
    // The deposit's two sums stay raw; both cover every month of the employee.
    s.securityTotal = unitsAt(r, 20);
    s.securityPaid = unitsAt(r, 21);
    return s;
}

// Returns the EIDs of the month's rows whose EID equals the typed number, or whose name contains
// the typed text with case ignored. Results are ordered by name, then EID.
std::vector<qint64> findSalaryRows(Db& db, const QString& mont, const QString& typed)
{
    // When the text is not a whole number, -1 is bound instead, so only name matches are returned.
    const auto number = parseWholeNumber(typed);
    std::vector<qint64> out;
    for (const QVariant& v :
         db.column(QStringLiteral("select EID from MonthSalary where Mont = ? and (EID = ? or lower(Name) like ? escape '!') "
                                  "order by Name, EID"),
                   {mont, number ? *number : qint64(-1), likeContains(typed.trimmed())}))
        out.push_back(v.toLongLong());
    return out;
}

// Gives the next higher (forward) or next lower EID with a row in the same month. Employees whose
// Emp.ACT is not 1 are skipped here, unlike in findSalaryRows.
qint64 neighbourSalaryRow(Db& db, const QString& mont, qint64 eid, bool forward)
{
    const QString sql = forward
                            ? QStringLiteral("select min(MonthSalary.EID) from MonthSalary inner join Emp on Emp.EID = "
                                             "MonthSalary.EID where MonthSalary.Mont = ? and Emp.ACT = 1 and MonthSalary.EID > ?")
                            : QStringLiteral("select max(MonthSalary.EID) from MonthSalary inner join Emp on Emp.EID = "
                                             "MonthSalary.EID where MonthSalary.Mont = ? and Emp.ACT = 1 and MonthSalary.EID < ?");
    // min or max over no rows is null, which becomes 0, so 0 means there is no neighbour in that
    // direction.
    return db.lookup(sql, {mont, eid}).toInt(0);
}

// Copies the typed days and amounts, takes gpay and prevT from the caller, and lets recompute
// derive pay, total and bal. Pay, total and bal are never taken from the typed input.
SalaryFigures SalaryAdjustment::figures(qint64 gpay, qint64 prevT) const
{
    SalaryFigures f;
    f.gpay = gpay;
    f.days = days;
    f.prevC = prevC;
    f.pother = pother;
    f.dadv = dadv;
    f.dop = dop;
    f.dother = dother;
    f.dsec = dsec;
    f.paid = paid;
    f.prevT = prevT;
    f.recompute();
    return f;
}

// Needs both the Save and Edit rights. The typed days, the EID and the amounts are checked before
// the transaction opens. The open month, the row and the advance limit are checked inside it.
SalaryFigures saveSalaryAdjustment(Db& db, const UserRights& rights, const QString& user, const SalaryAdjustment& in,
                                   const QDate& today)
{
    requireRight(rights, kStaffAccounts, Right::Save);
    requireRight(rights, kStaffAccounts, Right::Edit);
    // An EID of 0 or below means no employee row was loaded on the screen.
    if (in.eid <= 0)
        throw Refusal(QStringLiteral("Save"), QStringLiteral("Load an employee of the month first."), QStringLiteral("txtEID"));
    if (in.days > 31)
        throw Refusal(QStringLiteral("Days"), daysTooManyMessage(), QStringLiteral("txtDys"));
    if (in.days < 0)
        throw Refusal(QStringLiteral("Days"), QStringLiteral("Enter the days paid, from 0 to 31."), QStringLiteral("txtDys"));
    checkAdjustmentAmounts(in);

    Transaction tx(db);
    lockPayroll(db);
    const QString open = openSalaryMonth(db);
    // Only the open month can be settled. An empty result means no month is open, and that is
    // refused as well.
    if (open.isEmpty() || open != in.mont)
        throw Refusal(QStringLiteral("Save"),
                      QStringLiteral("The salary month %1 is not open: only the open month is settled here.").arg(in.mont));
    // The row as it stands (the advance and security writes below do not touch it).
    const auto rows = db.rows(QStringLiteral("select SNO, GPay, Name, PrevT, Dys, PrevC, Pother, DAdv, DOP, Dother, DSec, Paid, "
                                             "Bal from MonthSalary where EID = ? and Mont = ?"),
                              {in.eid, in.mont});
    if (rows.empty())
        throw Refusal(QStringLiteral("Save"),
                      QStringLiteral("Employee %1 has no salary for %2.").arg(in.eid).arg(in.mont), QStringLiteral("txtEID"));
    const qint64 sno = rows.front()[0].toLongLong();
    const QString name = rows.front()[2].toString();
    // Leaves this month's own recovery row out of the sum, so saving the same deduction again is
    // not counted against itself. For example, credit 5000 and this month's debit of 2000 give an
    // outstanding of 5000, not 3000, so a deduction of 5000 is still allowed.
    const qint64 outstanding = advanceOutstanding(db, in.eid, in.mont);
    // A negative outstanding counts as 0, so any positive deduction is refused in that case.
    if (in.dadv > std::max<qint64>(outstanding, 0))
        throw Refusal(QStringLiteral("Deduction in Advance"),
                      QStringLiteral("The deduction in advance (%1) is more than the advance outstanding (%2).")
                          .arg(in.dadv)
                          .arg(std::max<qint64>(outstanding, 0)),
                      QStringLiteral("txtDAdv"));

    SalaryAdjustment applied = in;
    // The stored DAdv is the amount applyAdvanceRecovery returns, which is what the month's
    // recovery row now debits.
    applied.dadv = applyAdvanceRecovery(db, in.eid, name, in.mont, in.dadv, user, today);
    applySecurityDeduction(db, in.eid, in.mont, in.dsec, today);
    // GPay (column 1) and PrevT (column 3) come from the row as read before this update.
    SalaryFigures f = applied.figures(Money::unitsOf(rows.front()[1]), Money::unitsOf(rows.front()[3]));
    // Edited = 1 marks the amounts as typed on this screen. Generation keeps such amounts when it
    // runs again. The update is keyed by EID and SNO.
    db.exec(QStringLiteral("update MonthSalary set Dys = ?, Pay = ?, PrevC = ?, Pother = ?, DAdv = ?, DOP = ?, Dother = ?, "
                           "DSec = ?, Total = ?, Paid = ?, Bal = ?, Edited = 1 where EID = ? and SNO = ?"),
            {f.days, f.pay, f.prevC, f.pother, f.dadv, f.dop, f.dother, f.dsec, f.total, f.paid, f.bal, in.eid, sno});
    // Carried through every later month of the employee.
    std::map<qint64, std::pair<qint64, qint64>> balances;
    // Rewrites PrevT and Bal of this row and every later row of the employee. The map returns this
    // row's values after the carry, so the returned figures match what is stored.
    recalcSalaryBalances(db, in.eid, &balances);
    if (const auto b = balances.find(sno); b != balances.end()) {
        f.prevT = b->second.first;
        f.bal = b->second.second;
    }
    {
        audit::Entry line;
        line.kind = QString::fromLatin1(audit::kind::SalaryPayment);
        line.action = QStringLiteral("Update");
        line.table = QStringLiteral("MonthSalary");
        line.key = QStringLiteral("EID %1, SNO %2").arg(in.eid).arg(sno);
        line.eid = in.eid;
        line.mont = in.mont;
        // The nine audited columns are Dys to Bal, at indexes 4 to 12 of the earlier select. The
        // names and now arrays follow the same order, so was[4 + i] pairs with them. The audit
        // amount is the change in Paid.
        const Row& was = rows.front();   // Dys .. Bal from column 4
        line.amount = f.paid - Money::unitsOf(was[11]);
        const char* names[] = {"Dys", "PrevC", "Pother", "DAdv", "DOP", "Dother", "DSec", "Paid", "Bal"};
        const qint64 now[] = {f.days, f.prevC, f.pother, f.dadv, f.dop, f.dother, f.dsec, f.paid, f.bal};
        for (int i = 0; i < 9; ++i)
            line.change(QString::fromLatin1(names[i]), Money::unitsOf(was[4 + i]), now[i]);
        audit::record(db, line);
    }
    tx.commit();
    return f;
}

// ---- advances -------------------------------------------------------------------------------

Query advanceGrid(qint64 eid)
{
    // The employee's advance ledger in SNO order, the same order in which running balances are
    // computed.
    return {QStringLiteral("select SNO, Mont as Month, Dat as Dated, Credit, Debit, Bal, USR from Advance where EID = ? "
                           "order by SNO"),
            {eid}};
}

// Because of coalesce, the query returns one row of zeros for an employee without advances, so
// front() always exists.
AdvanceSummary advanceSummary(Db& db, qint64 eid)
{
    const auto r = db.rows(QStringLiteral("select coalesce(sum(Credit), 0), coalesce(sum(Debit), 0) from Advance where EID = ?"),
                           {eid});
    return AdvanceSummary{Money::unitsOf(r.front()[0]), Money::unitsOf(r.front()[1])};
}

// Needs the Save right. The amount must be above 0 and pass the typed-amount check. The employee
// must exist and must not have left. Returns the SNO of the new row.
qint64 giveAdvance(Db& db, const UserRights& rights, const QString& user, qint64 eid, qint64 amount, const QDate& today)
{
    requireRight(rights, kStaffAccounts, Right::Save);
    if (amount <= 0)
        throw Refusal(QStringLiteral("Advance"), QStringLiteral("Enter the amount of the advance."), QStringLiteral("txtAmount"));
    checkTypedAmount(amount, QStringLiteral("The advance"), QStringLiteral("txtAmount"));
    Transaction tx(db);
    lockPayroll(db);
    const auto emp = db.rows(QStringLiteral("select Name, ACT from Emp where EID = ?"), {eid});
    if (emp.empty())
        throw Refusal(QStringLiteral("Advance"), QStringLiteral("Employee with this ID does not exist."), QStringLiteral("txtEID"));
    // A null ACT counts as active; only an explicit 0 refuses the advance.
    if (!emp.front()[1].isNull() && emp.front()[1].toInt() == 0)
        throw Refusal(QStringLiteral("Advance"), QStringLiteral("Employee %1 has left: no advance is given.").arg(eid));
    // The next SNO is counted among this employee's Advance rows only.
    const qint64 sno = NextNumberWhere(db, QStringLiteral("Advance"), QStringLiteral("SNO"), QStringLiteral("EID = ?"), {eid});
    // The balance is the current balance plus the new credit. For example, credits 5000, debits
    // 2000 and an amount of 1000 give 4000. recalcAdvanceBalances then rewrites every row's Bal in
    // SNO order. The Mont written is the calendar month of today, not the open salary month.
    const qint64 balance = advanceSummary(db, eid).balance() + amount;
    db.exec(QStringLiteral("insert into Advance (SNO, EID, Name, Mont, Dat, Credit, Debit, Bal, USR) "
                           "values (?, ?, ?, ?, ?, ?, 0, ?, ?)"),
            {sno, eid, emp.front()[0].toString(), SalaryMonth::of(today).text(), today, amount, balance, user});
    recalcAdvanceBalances(db, eid);
    audit::Entry line;
    line.kind = QString::fromLatin1(audit::kind::Advance);
    line.action = QStringLiteral("Insert");
    line.table = QStringLiteral("Advance");
    line.key = QStringLiteral("EID %1, SNO %2").arg(eid).arg(sno);
    line.eid = eid;
    line.mont = SalaryMonth::of(today).text();
    line.docNo = sno;
    line.docDate = today;
    line.amount = amount;
    // Records the balance before and after, together with the credited amount.
    line.change(QStringLiteral("Advance balance"), balance - amount, balance).value(QStringLiteral("Credit"), amount);
    audit::record(db, line);
    tx.commit();
    return sno;
}

// Needs the Delete right. Reads every advance row of the employee in SNO order, both to find the
// chosen row and to replay the account without it.
void deleteAdvanceRow(Db& db, const UserRights& rights, qint64 eid, qint64 sno)
{
    requireRight(rights, kStaffAccounts, Right::Delete);
    Transaction tx(db);
    lockPayroll(db);
    const auto rows = db.rows(QStringLiteral("select SNO, Mont, coalesce(Credit, 0), coalesce(Debit, 0) from Advance "
                                             "where EID = ? order by SNO"),
                              {eid});
    const Row* chosen = nullptr;
    for (const Row& r : rows)
        if (r[0].toLongLong() == sno)
            chosen = &r;
    // The SNO is not one of this employee's rows.
    if (!chosen)
        throw Refusal(QStringLiteral("delete"), QStringLiteral("Choose the advance row to delete."));
    const QString mont = (*chosen)[1].toString();
    // A row with no credit and a nonzero debit, in a month that has a MonthSalary row, is taken as
    // a salary recovery. It is refused here because it changes only through that month's deduction
    // in advance. A debit in a month without a salary row can still be deleted.
    if (Money::unitsOf((*chosen)[2]) == 0 && Money::unitsOf((*chosen)[3]) != 0
        && db.lookup(QStringLiteral("select SNO from MonthSalary where EID = ? and Mont = ?"), {eid, mont}).found())
        throw Refusal(QStringLiteral("delete"),
                      QStringLiteral("This row is the advance recovered from the salary of %1. Change the deduction "
                                     "in advance of that month instead.")
                          .arg(mont));
    // Replays the remaining rows in SNO order and refuses if the running sum drops below 0 at any
    // point. For example, a credit of 3000 at SNO 1 and a debit of 1000 at SNO 2: deleting SNO 1
    // leaves -1000, so it is refused.
    qint64 running = 0;
    for (const Row& r : rows) {
        if (r[0].toLongLong() == sno)
            continue;
        running += Money::unitsOf(r[2]) - Money::unitsOf(r[3]);
        if (running < 0)
            throw Refusal(QStringLiteral("delete"),
                          QStringLiteral("This advance has been recovered in part: without it the advance account "
                                         "would fall below nothing. It cannot be deleted."));
    }
    // After the delete, every remaining row's Bal is recomputed.
    db.exec(QStringLiteral("delete from Advance where EID = ? and SNO = ?"), {eid, sno});
    recalcAdvanceBalances(db, eid);
    audit::Entry line;
    line.kind = QString::fromLatin1(audit::kind::Advance);
    line.action = QStringLiteral("Delete");
    line.table = QStringLiteral("Advance");
    line.key = QStringLiteral("EID %1, SNO %2").arg(eid).arg(sno);
    line.eid = eid;
    line.mont = mont;
    line.docNo = sno;
    // Records the credit and debit of the deleted row as its former values.
    line.was(QStringLiteral("Credit"), Money::unitsOf((*chosen)[2])).was(QStringLiteral("Debit"), Money::unitsOf((*chosen)[3]));
    audit::record(db, line);
    tx.commit();
}

// ---- security deposits ----------------------------------------------------------------------

SecuritySummary securitySummary(Db& db, qint64 eid)
{
    // Sums deposits and refunds over all of the employee's months. Because of coalesce, there is
    // always one row.
    const auto r = db.rows(
        QStringLiteral("select coalesce(sum(Security), 0), coalesce(sum(Paid), 0) from StaffSecurity where EID = ?"), {eid});
    return SecuritySummary{Money::unitsOf(r.front()[0]), Money::unitsOf(r.front()[1])};
}

Query securityGrid(qint64 eid)
{
    // Deposit history ordered by date, then month.
    return {QStringLiteral("select Mont as Month, dat as Dated, Security, Paid from StaffSecurity where EID = ? "
                           "order by dat, Mont"),
            {eid}};
}

// Needs the Save right. The employee is checked before the amount is parsed, so a missing employee
// is reported first.
void refundSecurity(Db& db, const UserRights& rights, qint64 eid, const QString& amountText, const QDate& today)
{
    requireRight(rights, kStaffAccounts, Right::Save);
    Transaction tx(db);
    lockPayroll(db);
    if (!db.lookup(QStringLiteral("select EID from Emp where EID = ?"), {eid}).found())
        throw Refusal(QStringLiteral("Emp"), QStringLiteral("Employee with this ID does not exist."), QStringLiteral("txtEID"));
    const auto amount = parseWholeNumber(amountText);
    // Text that is no whole number, or an amount of zero, is refused.
    if (!amount || *amount == 0)
        throw Refusal(QStringLiteral("Amount"), QStringLiteral("Enter amount please."), QStringLiteral("txtAmount"));
    checkTypedAmount(*amount, QStringLiteral("The amount"), QStringLiteral("txtAmount"));
    // The refund may not exceed the deposit balance as it stands before this refund.
    if (*amount > securitySummary(db, eid).balance())
        throw Refusal(QStringLiteral("Amount"), QStringLiteral("Correct the amount please."), QStringLiteral("txtAmount"));
    const QString mont = openSalaryMonth(db);
    if (mont.isEmpty())
        throw Refusal(QStringLiteral("Save?"), QStringLiteral("No salary month is open. A deposit is paid back in the open "
                                                              "salary month."));
    // Keeps one StaffSecurity row per employee and month. An existing row has the refund added to
    // its Paid; otherwise a new row is made with Security 0. applySecurityDeduction keeps a row
    // that records a refund even when the month's DSec is 0.
    if (db.lookup(QStringLiteral("select EID from StaffSecurity where EID = ? and Mont = ?"), {eid, mont}).found())
        db.exec(QStringLiteral("update StaffSecurity set Paid = coalesce(Paid, 0) + ? where EID = ? and Mont = ?"),
                {*amount, eid, mont});
    else
        db.exec(QStringLiteral("insert into StaffSecurity (EID, Mont, dat, Security, Paid) values (?, ?, ?, 0, ?)"),
                {eid, mont, today, *amount});
    audit::Entry line;
    line.kind = QString::fromLatin1(audit::kind::Security);
    line.action = QStringLiteral("Update");
    line.table = QStringLiteral("StaffSecurity");
    line.key = QStringLiteral("EID %1, %2").arg(eid).arg(mont);
    line.eid = eid;
    line.mont = mont;
    line.docDate = today;
    line.amount = *amount;
    line.value(QStringLiteral("Paid back"), *amount);
    audit::record(db, line);
    tx.commit();
}

} // namespace school::payroll
