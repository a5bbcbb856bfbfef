/*
 * Handles the payroll's money side: each employee's salary structure in BalSheet, the salary
 * months in MonthCrt, the running balances of MonthSalary and Advance, the security rows, and the
 * monthly salary run. Every write path that shows a lock calls requireRight first, then opens a
 * Transaction and calls lockPayroll before it reads, and records an audit entry before commit.
 * generateSalary opens or reuses the month through openMonthForRun and reads all inputs once. For
 * each active employee it then applies advance recovery and the security deduction, computes net
 * pay, places the month row, and re-walks the balances with carryForward, which
 * recalcSalaryBalances also uses.
 */
#include "payroll/Salary.h"

#include "core/AuditTrail.h"
#include "core/Money.h"
#include "core/Refusal.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace school::payroll {

namespace {

// Every stored amount passes through Money::unitsOf, so all comparisons and sums below are made on
// Money units, not on raw QVariants.
qint64 amountOf(const QVariant& v) { return Money::unitsOf(v); }

// Each amount is checked with a caption and the entry field name a refusal can point at; Pay and
// the six additions and deductions are all covered.
void checkStructureAmounts(const SalaryStructure& s)
{
    checkTypedAmount(s.pay, QStringLiteral("Monthly Salary"), QStringLiteral("txtPay"));
    checkTypedAmount(s.prevC, QStringLiteral("Previous Credet"), QStringLiteral("txtPrevC"));
    checkTypedAmount(s.pother, QStringLiteral("Other"), QStringLiteral("txtPother"));
    checkTypedAmount(s.dadv, QStringLiteral("Deduction in Advance"), QStringLiteral("txtDAdv"));
    checkTypedAmount(s.dop, QStringLiteral("Over Payment Adjustment"), QStringLiteral("txtDOP"));
    checkTypedAmount(s.dother, QStringLiteral("Others"), QStringLiteral("txtDother"));
    checkTypedAmount(s.dsec, QStringLiteral("Security"), QStringLiteral("txtDSec"));
}

// One of the employee's salary rows as the balance walk sees it.
struct CarryRow {
    // The row's own serial within the employee; the walk runs in ascending sno.
    qint64 sno = 0;
    qint64 total = 0, paid = 0, prevT = 0, bal = 0;
    // Kept apart from the amounts so that a stored null is still rewritten when its unit value
    // equals the computed one.
    bool prevTNull = false, balNull = false;
};

// The walk: PrevT := carry, Bal := PrevT + Total - Paid. Marks the rows whose figures change.
std::vector<bool> carryForward(std::vector<CarryRow>& rows)
{
    // One flag per row; callers write back only flagged rows.
    std::vector<bool> changed(rows.size(), false);
    qint64 carry = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CarryRow& r = rows[i];
        // Example: rows (Total 1000, Paid 800) then (Total 1000, Paid 1200) give PrevT 0, Bal 200,
        // then PrevT 200, Bal 0.
        const qint64 bal = carry + r.total - r.paid;
        if (r.prevT != carry || r.bal != bal || r.prevTNull || r.balNull)
            changed[i] = true;
        r.prevT = carry;
        r.bal = bal;
        // After the walk no row is null, matching the figures the callers write.
        r.prevTNull = r.balNull = false;
        carry = bal;
    }
    return changed;
}

// Reads five consecutive columns from `from`: SNO, Total, Paid, PrevT, Bal; recalcSalaryBalances
// passes 0 and generateSalary's history query passes 1 because EID leads.
CarryRow carryRowOf(const Row& r, int from)
{
    CarryRow c;
    c.sno = r[from].toLongLong();
    c.total = amountOf(r[from + 1]);
    c.paid = amountOf(r[from + 2]);
    c.prevT = amountOf(r[from + 3]);
    c.bal = amountOf(r[from + 4]);
    c.prevTNull = r[from + 3].isNull();
    c.balNull = r[from + 4].isNull();
    return c;
}

} // namespace

// ---- the salary structure ----------------------------------------------------------------

std::optional<SalaryStructure> loadStructure(Db& db, const UserRights& rights, qint64 eid)
{
    // Needs only the view right; an employee without a BalSheet row gives nullopt, and only the
    // first row is read.
    requireRight(rights, kStaffAccounts, Right::View);
    const auto rows = db.rows(QStringLiteral("select Pay, PrevC, Pother, DAdv, DOP, Dother, DSec from BalSheet where EID = ?"),
                              {eid});
    if (rows.empty())
        return std::nullopt;
    const Row& r = rows.front();
    return SalaryStructure{amountOf(r[0]), amountOf(r[1]), amountOf(r[2]), amountOf(r[3]),
                           amountOf(r[4]), amountOf(r[5]), amountOf(r[6])};
}

// Returns false when the employee has no BalSheet row; then nothing is updated and the transaction
// is not committed.
bool saveStructure(Db& db, const UserRights& rights, qint64 eid, const SalaryStructure& s)
{
    requireRight(rights, kStaffAccounts, Right::Save);
    // Amounts are checked before the transaction opens.
    checkStructureAmounts(s);
    Transaction tx(db);
    lockPayroll(db);
    const Lookup act = db.lookup(QStringLiteral("select ACT from Emp where EID = ?"), {eid});
    // Only a found ACT of 0 refuses; an EID with no Emp row passes on to the BalSheet check below.
    if (act.found() && act.toInt(1) == 0)
        throw Refusal(QStringLiteral("Save"), QStringLiteral("Employee %1 has left: his salary cannot be changed.").arg(eid));
    // Passes all rights so the view check inside loadStructure cannot refuse a caller who holds
    // Save; the old figures feed the audit line.
    const std::optional<SalaryStructure> old = loadStructure(db, UserRights::all(), eid);
    if (!old)
        return false;
    db.exec(QStringLiteral("update BalSheet set Pay = ?, PrevC = ?, Pother = ?, DAdv = ?, DOP = ?, Dother = ?, DSec = ? "
                           "where EID = ?"),
            {s.pay, s.prevC, s.pother, s.dadv, s.dop, s.dother, s.dsec, eid});
    // What the employee is owed each month: the trail keeps the structure before and after.
    audit::Entry line;
    line.kind = QString::fromLatin1(audit::kind::SalaryPayment);
    line.action = QStringLiteral("Update");
    line.table = QStringLiteral("BalSheet");
    line.key = QStringLiteral("EID %1, salary structure").arg(eid);
    line.eid = eid;
    // Each change pairs the old and new amount of one column, so the trail holds both structures.
    line.change(QStringLiteral("Pay"), old->pay, s.pay).change(QStringLiteral("PrevC"), old->prevC, s.prevC);
    line.change(QStringLiteral("Pother"), old->pother, s.pother).change(QStringLiteral("DAdv"), old->dadv, s.dadv);
    line.change(QStringLiteral("DOP"), old->dop, s.dop).change(QStringLiteral("Dother"), old->dother, s.dother);
    line.change(QStringLiteral("DSec"), old->dsec, s.dsec);
    audit::record(db, line);
    tx.commit();
    return true;
}

// ---- salary months -------------------------------------------------------------------------

QString openSalaryMonth(Db& db)
{
    // The newest month with Clos = 0 by serial; openMonthForRun treats an empty result as no open
    // month.
    return db.lookup(QStringLiteral("select Mont from MonthCrt where Clos = 0 order by SNO desc")).text();
}

// Looks only at the newest MonthCrt row: an empty table proposes today's month, an open newest
// month proposes itself, a closed one proposes the month after it, or today's month when its text
// does not parse.
QString proposedSalaryMonth(Db& db, const QDate& today)
{
    const auto rows = db.rows(QStringLiteral("select Mont, Clos from MonthCrt order by SNO desc limit 1"));
    if (rows.empty())
        return SalaryMonth::of(today).text();
    const QString mont = rows.front()[0].toString();
    if (rows.front()[1].toInt() == 0)
        return mont;
    const auto m = parseSalaryMonth(mont);
    return m ? m->next().text() : SalaryMonth::of(today).text();
}

Query createdMonthsGrid()
{
    return {QStringLiteral("select SNO, MonthNo, Mont, Clos from MonthCrt order by SNO desc"), {}};
}

qint64 salaryMonthSerial(Db& db, const QString& mont)
{
    // 0 when the month has no MonthCrt row.
    return db.lookup(QStringLiteral("select SNO from MonthCrt where Mont = ?"), {mont}).toInt(0);
}

// Needs both Save and Edit; refuses a month that was never generated or is closed already, then
// sets Clos to 1 and audits the 0 to 1 change.
void closeSalaryMonth(Db& db, const UserRights& rights, const QString& mont)
{
    requireRight(rights, kStaffAccounts, Right::Save);
    requireRight(rights, kStaffAccounts, Right::Edit);
    // The lookups below use m.text(), not the typed text.
    const SalaryMonth m = requireSalaryMonth(mont, QStringLiteral("txtMonth"));
    Transaction tx(db);
    lockPayroll(db);
    const Lookup clos = db.lookup(QStringLiteral("select Clos from MonthCrt where Mont = ?"), {m.text()});
    if (!clos.found())
        throw Refusal(QStringLiteral("Close Month"), QStringLiteral("No salary has been generated for %1.").arg(m.text()),
                      QStringLiteral("txtMonth"));
    if (clos.toInt(0) != 0)
        throw Refusal(QStringLiteral("Close Month"), QStringLiteral("The salary month %1 is closed already.").arg(m.text()),
                      QStringLiteral("txtMonth"));
    db.exec(QStringLiteral("update MonthCrt set Clos = 1 where Mont = ?"), {m.text()});
    audit::Entry line;
    line.kind = QString::fromLatin1(audit::kind::SalaryRun);
    line.action = QStringLiteral("Update");
    line.table = QStringLiteral("MonthCrt");
    line.key = m.text();
    line.mont = m.text();
    line.change(QStringLiteral("Clos"), 0, 1);
    audit::record(db, line);
    tx.commit();
}

// ---- running balances ----------------------------------------------------------------------

int recalcSalaryBalances(Db& db, qint64 eid, std::map<qint64, std::pair<qint64, qint64>>* balances)
{
    // Rebuilds PrevT and Bal over all of the employee's rows by serial; the optional map receives
    // serial to (PrevT, Bal) for every row, changed or not, and the return is the number of rows
    // written.
    const auto rows = db.rows(QStringLiteral("select SNO, Total, Paid, PrevT, Bal from MonthSalary where EID = ? order by SNO"),
                              {eid});
    std::vector<CarryRow> carry;
    carry.reserve(rows.size());
    for (const Row& r : rows)
        carry.push_back(carryRowOf(r, 0));
    const auto changed = carryForward(carry);
    if (balances)
        for (const CarryRow& c : carry)
            (*balances)[c.sno] = {c.prevT, c.bal};
    int written = 0;
    for (std::size_t i = 0; i < carry.size(); ++i) {
        if (!changed[i])
            continue;
        // Paid is written back with the carry figures; the walk does not alter it.
        db.exec(QStringLiteral("update MonthSalary set PrevT = ?, Paid = ?, Bal = ? where EID = ? and SNO = ?"),
                {carry[i].prevT, carry[i].paid, carry[i].bal, eid, carry[i].sno});
        ++written;
    }
    return written;
}

// Bal is the running sum of Credit minus Debit by serial; only rows whose Bal is null or differs
// are rewritten. Example: credit 5000 then debit 1000 give Bal 5000 and 4000.
int recalcAdvanceBalances(Db& db, qint64 eid)
{
    const auto rows = db.rows(QStringLiteral("select SNO, Credit, Debit, Bal from Advance where EID = ? order by SNO"), {eid});
    qint64 running = 0;
    int written = 0;
    for (const Row& r : rows) {
        running += amountOf(r[1]) - amountOf(r[2]);
        if (r[3].isNull() || amountOf(r[3]) != running) {
            db.exec(QStringLiteral("update Advance set Bal = ? where EID = ? and SNO = ?"), {running, eid, r[0]});
            ++written;
        }
    }
    return written;
}

// Leaves out the month's own recovery rows, so regenerating a month does not count its earlier
// recovery against the outstanding advance.
qint64 advanceOutstanding(Db& db, qint64 eid, const QString& exceptMonth)
{
    // A month's recovery row: its Mont, no credit, a debit.
    return SumColumn(db,
                     QStringLiteral("select coalesce(Credit, 0) - coalesce(Debit, 0) from Advance where EID = ? "
                                    "and not (coalesce(Mont, '') = ? and coalesce(Credit, 0) = 0 and coalesce(Debit, 0) <> 0)"),
                     {eid, exceptMonth})
        .wholeUnits();
}

// Recovers at most what is outstanding and keeps at most one recovery row for the month; returns
// the amount actually recovered, which becomes the salary row's DAdv.
qint64 applyAdvanceRecovery(Db& db, qint64 eid, const QString& name, const QString& mont, qint64 wanted,
                            const QString& user, const QDate& today)
{
    const auto rows = db.rows(QStringLiteral("select SNO, coalesce(Credit, 0), coalesce(Debit, 0), Mont from Advance "
                                             "where EID = ? order by SNO"),
                              {eid});
    qint64 outstanding = 0;
    qint64 lastSno = 0;
    std::vector<qint64> recoveryRows;
    // Splits the rows into this month's recovery rows (its Mont, no credit, a debit) and all
    // others, whose net is the outstanding advance; lastSno tracks the highest serial.
    for (const Row& r : rows) {
        const qint64 credit = amountOf(r[1]), debit = amountOf(r[2]);
        lastSno = std::max(lastSno, r[0].toLongLong());
        if (r[3].toString() == mont && credit == 0 && debit != 0)
            recoveryRows.push_back(r[0].toLongLong());
        else
            outstanding += credit - debit;
    }
    // Example: outstanding 3000 with 5000 wanted recovers 3000; 1000 wanted recovers 1000; a
    // negative outstanding recovers 0.
    const qint64 recovered = std::clamp<qint64>(wanted, 0, std::max<qint64>(outstanding, 0));
    if (recovered > 0) {
        // A new recovery row takes the next serial with Bal 0; the recalc below sets its real
        // balance.
        if (recoveryRows.empty()) {
            db.exec(QStringLiteral("insert into Advance (SNO, EID, Name, Mont, Dat, Credit, Debit, Bal, USR) "
                                   "values (?, ?, ?, ?, ?, 0, ?, 0, ?)"),
                    {lastSno + 1, eid, name, mont, today, recovered, user});
        } else {
            // The first recovery row takes the new debit and any further ones of the month are
            // deleted.
            db.exec(QStringLiteral("update Advance set Debit = ? where EID = ? and SNO = ?"),
                    {recovered, eid, recoveryRows.front()});
            for (std::size_t i = 1; i < recoveryRows.size(); ++i)
                db.exec(QStringLiteral("delete from Advance where EID = ? and SNO = ?"), {eid, recoveryRows[i]});
        }
    } else {
        // Nothing recovered: the month's recovery rows are removed.
        for (qint64 sno : recoveryRows)
            db.exec(QStringLiteral("delete from Advance where EID = ? and SNO = ?"), {eid, sno});
    }
    // Balances are recomputed only when a row was added, changed or deleted.
    if (recovered > 0 || !recoveryRows.empty())
        recalcAdvanceBalances(db, eid);
    return recovered;
}

void applySecurityDeduction(Db& db, qint64 eid, const QString& mont, qint64 dsec, const QDate& today)
{
    // found() tells a missing row apart from one whose Paid is 0, since coalesce turns a null Paid
    // into 0.
    const Lookup paid = db.lookup(QStringLiteral("select coalesce(Paid, 0) from StaffSecurity where EID = ? and Mont = ?"),
                                  {eid, mont});
    if (dsec > 0) {
        if (paid.found())
            db.exec(QStringLiteral("update StaffSecurity set Security = ? where EID = ? and Mont = ?"), {dsec, eid, mont});
        else
            db.exec(QStringLiteral("insert into StaffSecurity (EID, Mont, dat, Security, Paid) values (?, ?, ?, ?, 0)"),
                    {eid, mont, today, dsec});
    } else if (paid.found()) {
        // A refund paid back this month stays; only the deduction goes.
        if (amountOf(paid.value) == 0)
            db.exec(QStringLiteral("delete from StaffSecurity where EID = ? and Mont = ?"), {eid, mont});
        else
            db.exec(QStringLiteral("update StaffSecurity set Security = 0 where EID = ? and Mont = ?"), {eid, mont});
    }
}

// ---- generation ----------------------------------------------------------------------------

QString salaryGeneratedMessage() { return QStringLiteral("Salary Update Completed"); }

namespace {

// The month row of an employee as it stands before the run.
struct ExistingSalaryRow {
    qint64 sno = 0;
    // 30 when the stored Dys is null; the run passes it to payForDays.
    qint64 days = 30;
    // Paid is kept when a month is generated again.
    qint64 paid = 0;
    // Set when the month row was edited on the payment screen; its typed amounts then replace the
    // structure's.
    bool edited = false;
    // Its Pay is always 0: pay comes from BalSheet even for edited rows.
    SalaryStructure typed;   // PrevC ... DSec as stored (used when edited)
};

// Opens the month's MonthCrt row, or checks the open one. Returns its serial.
qint64 openMonthForRun(Db& db, const SalaryMonth& m, bool* opened)
{
    const QString mont = m.text();
    // An existing open month is reused with its serial and opened left false; a closed one is
    // refused.
    const auto rows = db.rows(QStringLiteral("select SNO, Clos from MonthCrt where Mont = ?"), {mont});
    *opened = false;
    if (!rows.empty()) {
        if (rows.front()[1].toInt() != 0)
            throw Refusal(QStringLiteral("Salary"),
                          QStringLiteral("The salary month %1 is closed. A closed month is not generated again.").arg(mont),
                          QStringLiteral("txtMonth"));
        return rows.front()[0].toLongLong();
    }
    // A new month is created only when no other month is open.
    const QString open = openSalaryMonth(db);
    if (!open.isEmpty())
        throw Refusal(QStringLiteral("Salary"),
                      QStringLiteral("The salary month %1 is still open. Close it before the salary of %2 is generated.")
                          .arg(open, mont),
                      QStringLiteral("txtMonth"));
    // Refuses a month earlier than any created one; each month is placed by parsing Mont, or by Yr
    // and MonthNo when Mont does not parse, and rows with neither are skipped.
    for (const Row& r : db.rows(QStringLiteral("select Mont, Yr, MonthNo from MonthCrt"))) {
        auto made = parseSalaryMonth(r[0].toString());
        if (!made && !r[1].isNull() && !r[2].isNull())
            made = SalaryMonth{r[2].toInt(), r[1].toInt()};
        if (made && made->ordinal() > m.ordinal())
            throw Refusal(QStringLiteral("Salary"),
                          QStringLiteral("The salary of %1 has been made already: the earlier month %2 cannot be "
                                         "generated after it.")
                              .arg(made->text(), mont),
                          QStringLiteral("txtMonth"));
    }
    // The new month gets the next serial and starts open; opened tells the caller and the audit
    // line that the run created it.
    const qint64 sno = NextNumber(db, QStringLiteral("MonthCrt"), QStringLiteral("SNO"));
    db.exec(QStringLiteral("insert into MonthCrt (SNO, Mont, Yr, MonthNo, Clos) values (?, ?, ?, ?, 0)"),
            {sno, mont, m.year, m.month});
    *opened = true;
    return sno;
}

} // namespace

SalaryRunResult generateSalary(Db& db, const UserRights& rights, const SalaryContext& ctx, const QString& monthText,
                               const SalaryProgress& progress)
{
    // Needs both Save and Edit.
    requireRight(rights, kStaffAccounts, Right::Save);
    requireRight(rights, kStaffAccounts, Right::Edit);
    const SalaryMonth m = requireSalaryMonth(monthText, QStringLiteral("txtMonth"));
    const QString mont = m.text();

    SalaryRunResult result;
    result.month = mont;
    Transaction tx(db);
    lockPayroll(db);
    // The month is checked or opened inside the transaction, after the lock.
    const qint64 mcno = openMonthForRun(db, m, &result.openedMonth);

    // Everything the run needs, read once.
    const auto staff = db.rows(QStringLiteral(
        "select Emp.EID, Emp.Name, BalSheet.Pay, BalSheet.PrevC, BalSheet.Pother, BalSheet.DAdv, BalSheet.DOP, "
        "BalSheet.Dother, BalSheet.DSec from Emp inner join BalSheet on BalSheet.EID = Emp.EID "
        "where Emp.ACT = 1 order by Emp.EID"));
    // This month's rows keyed by EID; if an employee had two, QHash::insert keeps the later one
    // read.
    QHash<qint64, ExistingSalaryRow> existing;
    for (const Row& r : db.rows(QStringLiteral("select EID, SNO, Dys, Paid, Edited, PrevC, Pother, DAdv, DOP, Dother, DSec "
                                               "from MonthSalary where Mont = ?"),
                                {mont})) {
        ExistingSalaryRow e;
        e.sno = r[1].toLongLong();
        e.days = r[2].isNull() ? 30 : r[2].toLongLong();
        e.paid = amountOf(r[3]);
        e.edited = r[4].toInt() != 0;
        e.typed = SalaryStructure{0, amountOf(r[5]), amountOf(r[6]), amountOf(r[7]), amountOf(r[8]), amountOf(r[9]),
                                  amountOf(r[10])};
        existing.insert(r[0].toLongLong(), e);
    }
    // All salary rows of active employees, grouped by EID in serial order, so each employee's
    // balances can be re-walked after his month row is set.
    QHash<qint64, std::vector<CarryRow>> history;
    for (const Row& r : db.rows(QStringLiteral("select MonthSalary.EID, MonthSalary.SNO, MonthSalary.Total, MonthSalary.Paid, "
                                               "MonthSalary.PrevT, MonthSalary.Bal from MonthSalary inner join Emp "
                                               "on Emp.EID = MonthSalary.EID where Emp.ACT = 1 "
                                               "order by MonthSalary.EID, MonthSalary.SNO")))
        history[r[0].toLongLong()].push_back(carryRowOf(r, 1));
    // Employees with any advance row are visited even when this month's DAdv is 0, so an earlier
    // recovery row of the month is removed on a rerun.
    QSet<qint64> withAdvance;
    for (const QVariant& v : db.column(QStringLiteral("select distinct EID from Advance")))
        withAdvance.insert(v.toLongLong());
    // Likewise an existing security row of the month is reset when DSec is now 0.
    QSet<qint64> withSecurityRow;
    for (const QVariant& v : db.column(QStringLiteral("select EID from StaffSecurity where Mont = ?"), {mont}))
        withSecurityRow.insert(v.toLongLong());

    const int total = int(staff.size());
    result.staff = total;
    // The progress callback is asked first with (0, total); false cancels before any salary row is
    // written.
    if (progress && !progress(0, total)) {
        result.status = SalaryRunResult::Status::Cancelled;
        return result;
    }

    // Prepared once and reused for every employee.
    PreparedStatement insertRow(
        db, QStringLiteral("insert into MonthSalary (SNO, EID, Name, Mont, MonthNo, SchSession, Dat, MCNo, GPay, Dys, Pay, "
                           "PrevC, Pother, DAdv, DOP, Dother, DSec, Total, PrevT, Paid, Bal, Clos, Edited) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"));
    PreparedStatement updateRow(
        db, QStringLiteral("update MonthSalary set Name = ?, MonthNo = ?, SchSession = ?, Dat = ?, MCNo = ?, GPay = ?, "
                           "Pay = ?, PrevC = ?, Pother = ?, DAdv = ?, DOP = ?, Dother = ?, DSec = ?, Total = ?, PrevT = ?, "
                           "Paid = ?, Bal = ? where EID = ? and SNO = ?"));
    PreparedStatement updateCarry(
        db, QStringLiteral("update MonthSalary set PrevT = ?, Paid = ?, Bal = ? where EID = ? and SNO = ?"));

    int done = 0;
    for (const Row& s : staff) {
        const qint64 eid = s[0].toLongLong();
        const QString name = s[1].toString();
        const SalaryStructure st{amountOf(s[2]), amountOf(s[3]), amountOf(s[4]), amountOf(s[5]),
                                 amountOf(s[6]), amountOf(s[7]), amountOf(s[8])};
        const auto ex = existing.constFind(eid);
        const bool hasRow = ex != existing.constEnd();
        // A new row gets 30 days and nothing paid; a rerun keeps the row's days and paid.
        const qint64 days = hasRow ? ex->days : 30;
        const qint64 paid = hasRow ? ex->paid : 0;
        // Amounts typed on the payment screen for this month stay; otherwise the structure's.
        const SalaryStructure adds = (hasRow && ex->edited) ? ex->typed : st;

        // dadv is what was actually recovered: typed 2000 against 1500 outstanding stores DAdv
        // 1500, and the net uses that figure.
        qint64 dadv = 0;
        if (adds.dadv > 0 || withAdvance.contains(eid))
            dadv = applyAdvanceRecovery(db, eid, name, mont, adds.dadv, ctx.user, ctx.today);
        if (adds.dsec > 0 || withSecurityRow.contains(eid))
            applySecurityDeduction(db, eid, mont, adds.dsec, ctx.today);

        // Pay always comes from the structure's Pay and the row's days, never from typed amounts.
        const qint64 pay = payForDays(st.pay, days);
        const qint64 net = netSalary(pay, adds.prevC, adds.pother, dadv, adds.dop, adds.dother, adds.dsec);

        std::vector<CarryRow>& rows = history[eid];
        qint64 sno = 0;
        // A rerun keeps the row's serial; a new row takes one past the employee's highest serial
        // and is appended with null figures, so the walk marks it changed.
        if (hasRow) {
            sno = ex->sno;
        } else {
            for (const CarryRow& r : rows)
                sno = std::max(sno, r.sno);
            ++sno;
            rows.push_back(CarryRow{sno, 0, 0, 0, 0, true, true});
        }
        // Finds the position of this month's row; with duplicate serials the last match wins.
        std::size_t own = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].sno == sno)
                own = i;
        // Setting Total and Paid before the walk also shifts any later rows. Example: previous Bal
        // 500, net 10000, paid 0 give PrevT 500, Bal 10500.
        rows[own].total = net;
        rows[own].paid = paid;
        const auto changed = carryForward(rows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const CarryRow& r = rows[i];
            // The month row is written in full, by update or insert; the employee's other rows
            // only when their carry figures changed.
            if (i == own) {
                if (hasRow) {
                    updateRow.exec({name, m.month, ctx.session, ctx.today, mcno, st.pay, pay, adds.prevC, adds.pother,
                                    dadv, adds.dop, adds.dother, adds.dsec, net, r.prevT, paid, r.bal, eid, sno});
                } else {
                    insertRow.exec({sno, eid, name, mont, m.month, ctx.session, ctx.today, mcno, st.pay, days, pay,
                                    adds.prevC, adds.pother, dadv, adds.dop, adds.dother, adds.dsec, net, r.prevT, paid,
                                    r.bal});
                    ++result.rowsAdded;
                }
            } else if (changed[i]) {
                updateCarry.exec({r.prevT, r.paid, r.bal, eid, r.sno});
            }
        }
        ++done;
        // Asked after each employee; cancelling returns before commit and reports no rows added.
        if (progress && !progress(done, total)) {
            result.status = SalaryRunResult::Status::Cancelled;
            result.rowsAdded = 0;
            return result;
        }
    }
    {
        // One line for the whole run, with its totals.
        const auto totals = db.rows(QStringLiteral("select count(*), coalesce(sum(Total), 0) from MonthSalary where Mont = ?"), {mont});
        // The totals cover every row of the month, including rows this run did not add.
        audit::Entry line;
        line.kind = QString::fromLatin1(audit::kind::SalaryRun);
        line.action = QStringLiteral("Run");
        line.table = QStringLiteral("MonthSalary");
        line.key = mont;
        line.mont = mont;
        line.value(QStringLiteral("Staff"), result.staff).value(QStringLiteral("Rows added"), result.rowsAdded)
            .value(QStringLiteral("Month rows"), Money::unitsOf(totals[0][0]))
            .value(QStringLiteral("Month total"), Money::unitsOf(totals[0][1]))
            .value(QStringLiteral("Opened"), result.openedMonth ? QStringLiteral("yes") : QStringLiteral("no"));
        audit::record(db, line);
    }
    // Commit comes only after every employee and the audit line are done.
    tx.commit();
    return result;
}

} // namespace school::payroll
