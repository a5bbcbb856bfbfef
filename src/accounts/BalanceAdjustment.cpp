/*
 * Reads and corrects one pupil's monthly fee row (MonthFee) and the month's itemised receipts
 * (RecDetail). The search functions feed the adjustment screen, while loadAdjustmentRow and
 * netBalancePreview show the stored figures and the effect of edits. The two writers,
 * saveBalanceAdjustment and cancelMonthReceipts, each run in one transaction. Each checks the
 * right, calls lockPupilAccount, changes the rows and records the audit trail. Each then has the
 * fee engine recalculate, re-chain receipts and refresh the session pivot through
 * refreshAfterChange before committing.
 */
#include "accounts/BalanceAdjustment.h"
#include "core/AuditTrail.h"

#include "core/InputLimits.h"
#include "core/Money.h"
#include "core/QueryFilter.h"

namespace school::accounts {

namespace {

// loadAdjustmentRow reads this result by position, 0 to 14, so a column added or moved here has to
// be moved there too.
constexpr const char* kAdjustmentRowSelect =
    "select MonthFee.STID, MonthFee.Mont, Student.Name, Classes.Name, Sect.NAME, MonthFee.Total, MonthFee.Gtotal, "
    "MonthFee.OtherCT, MonthFee.Bal, MonthFee.Prev, MonthFee.StatF, MonthFee.OtherFT, MonthFee.LtFine, MonthFee.Disc, "
    "MonthFee.Rec, MonthFee.SchSession "
    "from MonthFee inner join Student on Student.sTID = MonthFee.STID "
    "left join Classes on Classes.ClassID = Student.ClassID left join Sect on Sect.SecID = Student.SecID "
    "where MonthFee.STID = ? and MonthFee.Mont = ?";

// Turns a stored figure into whole units, the unit the adjustment boxes edit in.
qint64 whole(const QVariant& v)
{
    return Money::fromDb(v).wholeUnits();
}

// The receipt numbers of the month (CRNO, FRecpt) after its receipts changed.
void rewriteReceiptNumbers(Db& db, qint64 stid, const QString& mont)
{
    // Only receipts numbered above 0 are listed, so the balance-adjustment lines (RecNo 0) never
    // enter CRNO. Ordering by date, then SNO, puts the earliest receipt first.
    const QVariantList numbers = db.column(QStringLiteral("select RecNo from RecDetail where STID = ? and Mont = ? and RecNo > 0 "
                                                          "order by dat, SNO"),
                                           {stid, mont});
    QStringList parts;
    for (const QVariant& n : numbers)
        parts << QString::number(Money::unitsOf(n));
    // Example: receipts 12 and 15 give CRNO "12,15" and FRecpt 12. With none left, CRNO becomes a
    // typed null string and FRecpt 0.
    db.exec(QStringLiteral("update MonthFee set CRNO = ?, FRecpt = ? where STID = ? and Mont = ?"),
            {parts.isEmpty() ? nullOf(QMetaType::QString) : QVariant(parts.join(QLatin1Char(','))),
             numbers.isEmpty() ? 0 : Money::unitsOf(numbers.front()), stid, mont});
}

void refreshAfterChange(Db& db, const fees::FeeContext& ctx, qint64 stid, const QString& mont, const QString& rowSession)
{
    // recalcFee runs first so the engine works from the corrected figures.
    fees::recalcFee(db, stid);
    fees::FeeEngine engine(db, ctx);
    // Receipts are re-chained only when the row is the context's current fee month. The pivot is
    // refreshed in every case, under the row's own session or, when the row has none, the
    // context's.
    if (mont == ctx.feeMonth)
        engine.rechainReceipts(stid);
    engine.refreshSessionPivot(stid, mont, rowSession.isEmpty() ? ctx.session : rowSession);
}

} // namespace

// A given open month wins. Failing that comes the newest open month (Clos 0, highest SNO), and
// failing that the newest month of any kind.
QString adjustmentMonth(Db& db, const QString& openMonth)
{
    if (!openMonth.isEmpty())
        return openMonth;
    const Lookup open = db.lookup(QStringLiteral("select Mont from FeeMonthCrt where Clos = 0 order by SNO desc limit 1"));
    if (open.hasValue())
        return open.text();
    return db.lookup(QStringLiteral("select Mont from FeeMonthCrt order by SNO desc limit 1")).text();
}

std::vector<ListItem> adjustmentClasses(Db& db)
{
    return FillListItems(db, QStringLiteral("select ClassID, Name from Classes order by ClassID"), {}, true, false);
}

std::vector<ListItem> adjustmentSections(Db& db, qint64 classId)
{
    return FillListItems(db, QStringLiteral("select SecID, NAME from Sect where ClassID = ? order by SecID"), {classId}, true, false);
}

Query adjustmentPupils(const AdjustmentFilter& f)
{
    Query q;
    q.sql = QStringLiteral("select Student.sTID, Student.Name, Student.FName, Classes.Name as ClassName, Sect.NAME as SecName, "
                           "MonthFee.Bal from MonthFee inner join Student on Student.sTID = MonthFee.STID "
                           "left join Classes on Classes.ClassID = Student.ClassID "
                           "left join Sect on Sect.SecID = Student.SecID where MonthFee.Mont = ?");
    q.binds << f.mont;
    QueryFilter(q).id("Student.ClassID", f.classId).id("Student.SecID", f.secId);
    const QString t = f.text.trimmed();
    if (!t.isEmpty()) {
        if (f.by == PupilSearch::ById) {
            bool ok = false;
            const qint64 id = t.toLongLong(&ok);
            q.sql += QStringLiteral(" and Student.sTID = ?");
            // A text that is not a number still binds -1 rather than dropping the condition, so a
            // mistyped ID does not list the whole month.
            q.binds << (ok ? id : -1);
        } else {
            QueryFilter(q).contains("Student.Name", t);
        }
    }
    q.sql += QStringLiteral(" order by Student.sTID");
    return q;
}

std::optional<AdjustmentRow> loadAdjustmentRow(Db& db, qint64 stid, const QString& mont)
{
    const auto r = db.rows(QString::fromLatin1(kAdjustmentRowSelect), {stid, mont});
    // No row for that pupil and month gives no value, which saveBalanceAdjustment turns into a
    // refusal.
    if (r.empty())
        return std::nullopt;
    const Row& x = r[0];
    AdjustmentRow a;
    a.stid = Money::unitsOf(x[0]);
    a.mont = x[1].toString();
    a.name = x[2].toString();
    a.classSection = x[3].toString() + QStringLiteral(" / ") + x[4].toString();
    a.total = whole(x[5]);
    a.gtotal = whole(x[6]);
    a.miscConcession = whole(x[7]);
    a.balance = whole(x[8]);
    // The boxes take columns 9 to 14 in the order of AdjustmentBoxes: Prev, StatF, OtherFT,
    // LtFine, Disc, Rec.
    a.boxes = {whole(x[9]), whole(x[10]), whole(x[11]), whole(x[12]), whole(x[13]), whole(x[14])};
    return a;
}

qint64 netBalancePreview(const AdjustmentRow& stored, const AdjustmentBoxes& e)
{
    const AdjustmentBoxes& s = stored.boxes;
    // Each box moves the balance only by its change. Example: balance 500, previous raised from
    // 100 to 150 and received from 200 to 300 gives 500 + 50 - 100 = 450.
    return stored.balance + (e.prev - s.prev) + (e.stationery - s.stationery) + (e.misc - s.misc) + (e.fine - s.fine) -
           (e.discount - s.discount) - (e.received - s.received);
}

bool previousBalanceEditable(Db& db)
{
    // Zero or one row in FeeMonthCrt allows the edit.
    return db.scalar(QStringLiteral("select count(*) from FeeMonthCrt")).toLongLong() <= 1;
}

AdjustmentResult saveBalanceAdjustment(Db& db, const UserRights& rights, const fees::FeeContext& ctx, qint64 stid,
                                       const QString& mont, const AdjustmentBoxes& b)
{
    // Every amount is checked before the transaction opens, so a bad box is refused without
    // touching the database. Previous may be negative; the other five may not.
    checkTypedAmount(b.prev, QStringLiteral("Previous"), QStringLiteral("txtPrev"));
    checkTypedAmount(b.stationery, QStringLiteral("Stationary/Books"), QStringLiteral("txtStat"));
    checkTypedAmount(b.misc, QStringLiteral("Miscellaneous"), QStringLiteral("txtMisc"));
    checkTypedAmount(b.fine, QStringLiteral("Fine"), QStringLiteral("txtFine"));
    checkTypedAmount(b.discount, QStringLiteral("Discount"), QStringLiteral("txtDisc"));
    checkTypedAmount(b.received, QStringLiteral("Received"), QStringLiteral("txtRec"));
    for (qint64 v : {b.stationery, b.misc, b.fine, b.discount, b.received})
        if (v < 0)
            throw Refusal(QStringLiteral("Invalid Amount"), QStringLiteral("An amount can not be below 0."));
    checkDate(ctx.today, QStringLiteral("Date"));

    Transaction tx(db);
    requireRight(rights, Section::FeeCollection, Right::Edit);
    fees::lockPupilAccount(db, stid);
    const auto stored = loadAdjustmentRow(db, stid, mont);
    if (!stored)
        throw Refusal(QStringLiteral("Balance Adjustment"),
                      QStringLiteral("There is no fee of %1 for this student.").arg(mont));
    // Only a changed previous balance needs the single-month rule; saving the same value passes
    // even when several months exist.
    if (b.prev != stored->boxes.prev && !previousBalanceEditable(db))
        throw Refusal(QStringLiteral("Previous"),
                      QStringLiteral("The previous balance can be changed only while there is a single fee month."),
                      QStringLiteral("txtPrev"));
    const QString session = db.scalar(QStringLiteral("select SchSession from MonthFee where STID = ? and Mont = ?"),
                                      {stid, mont}).toString();
    // OtherF is written as the miscellaneous amount less the row's concession (OtherCT), with a
    // missing concession counted as 0.
    db.exec(QStringLiteral("update MonthFee set Prev = ?, StatF = ?, OtherFT = ?, OtherF = ? - coalesce(OtherCT, 0), "
                           "Disc = ?, LtFine = ?, Rec = ? where STID = ? and Mont = ?"),
            {b.prev, b.stationery, b.misc, b.misc, b.discount, double(b.fine), b.received, stid, mont});

    AdjustmentResult out;
    // Positive when more is now received than before, negative when less; zero adds no receipt
    // line.
    out.difference = b.received - stored->boxes.received;
    fees::recalcFee(db, stid);
    if (out.difference != 0) {
        // The correction itself, as a line of the month's receipts; the receipts already
        // itemised keep their numbers and dates.
        const auto row = db.rows(QStringLiteral("select Gtotal, Bal from MonthFee where STID = ? and Mont = ?"), {stid, mont});
        const qint64 gtotal = whole(row[0][0]);
        // Gtotal is read after recalcFee, so it holds the corrected charges, and before is what
        // was still due ahead of this correction. Example: Gtotal 1000, received 300 before and
        // 400 now: difference 100, and the line gets Gtotal 700, Rec 100 and Bal 600.
        const qint64 before = gtotal - (b.received - out.difference);
        // SNO runs per pupil across all months, one above the pupil's highest.
        out.adjustmentSno = Money::unitsOf(db.scalar(QStringLiteral("select coalesce(max(SNO), 0) + 1 from RecDetail where STID = ?"),
                                                     {stid}));
        db.exec(QStringLiteral("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession) "
                               "values (?, ?, ?, ?, 0, ?, ?, ?, ?)"),
                {out.adjustmentSno, stid, mont, ctx.today, before, out.difference, before - out.difference,
                 session.isEmpty() ? ctx.session : session});
        db.exec(QStringLiteral("update MonthFee set RecDate = ? where STID = ? and Mont = ?"), {ctx.today, stid, mont});
        audit::Entry receipt;
        receipt.kind = QString::fromLatin1(audit::kind::Receipt);
        receipt.action = QStringLiteral("Insert");
        receipt.table = QStringLiteral("RecDetail");
        receipt.key = QStringLiteral("STID %1, SNO %2").arg(stid).arg(out.adjustmentSno);
        receipt.stid = stid;
        receipt.mont = mont;
        receipt.docNo = out.adjustmentSno;
        receipt.docDate = ctx.today;
        receipt.amount = out.difference;
        receipt.value(QStringLiteral("Received"), out.difference);
        receipt.reason = QStringLiteral("Balance adjustment");
        audit::record(db, receipt);
    }
    // The refresh runs after the correction line is written, so the engine sees the month's full
    // receipts; the balance read next is the one after the carry.
    refreshAfterChange(db, ctx, stid, mont, session);
    out.balance = whole(db.scalar(QStringLiteral("select Bal from MonthFee where STID = ? and Mont = ?"), {stid, mont}));
    {
        const AdjustmentBoxes& o = stored->boxes;
        audit::Entry line;
        line.kind = QString::fromLatin1(audit::kind::BalanceAdjustment);
        line.action = QStringLiteral("Update");
        line.table = QStringLiteral("MonthFee");
        line.key = QStringLiteral("STID %1, %2").arg(stid).arg(mont);
        line.stid = stid;
        line.mont = mont;
        // The trail lists each box's old and new value and the balance before and after. This is
        // separate from the receipt line recorded above.
        line.change(QStringLiteral("Prev"), o.prev, b.prev).change(QStringLiteral("StatF"), o.stationery, b.stationery)
            .change(QStringLiteral("OtherFT"), o.misc, b.misc).change(QStringLiteral("LtFine"), o.fine, b.fine)
            .change(QStringLiteral("Disc"), o.discount, b.discount).change(QStringLiteral("Rec"), o.received, b.received)
            .change(QStringLiteral("Bal"), stored->balance, out.balance);
        audit::record(db, line);
    }
    tx.commit();
    return out;
}

void cancelMonthReceipts(Db& db, const UserRights& rights, const fees::FeeContext& ctx, qint64 stid, const QString& mont)
{
    Transaction tx(db);
    requireRight(rights, Section::FeeCollection, Right::Delete);
    fees::lockPupilAccount(db, stid);
    const QString session = db.lookup(QStringLiteral("select SchSession from MonthFee where STID = ? and Mont = ?"),
                                      {stid, mont}).text();
    // Setting Rec to 0 doubles as the existence check: any count other than one row refuses the
    // cancel.
    if (db.execAffected(QStringLiteral("update MonthFee set Rec = 0 where STID = ? and Mont = ?"), {stid, mont}) != 1)
        throw Refusal(QStringLiteral("Delete"), QStringLiteral("There is no fee of %1 for this student.").arg(mont));
    // The receipts are read before they are deleted so each can go to the trail with its number,
    // date, negated amount and receipt number.
    const auto gone = db.rows(QStringLiteral("select SNO, Rec, dat, RecNo from RecDetail where STID = ? and Mont = ? order by SNO"),
                              {stid, mont});
    db.exec(QStringLiteral("delete from RecDetail where STID = ? and Mont = ?"), {stid, mont});
    for (const Row& r : gone) {
        audit::Entry line;
        line.kind = QString::fromLatin1(audit::kind::ReceiptDeleted);
        line.action = QStringLiteral("Delete");
        line.table = QStringLiteral("RecDetail");
        line.key = QStringLiteral("STID %1, SNO %2").arg(stid).arg(Money::unitsOf(r[0]));
        line.stid = stid;
        line.mont = mont;
        line.docNo = Money::unitsOf(r[0]);
        line.docDate = toDate(r[2]);
        line.amount = -Money::unitsOf(r[1]);
        line.was(QStringLiteral("Received"), Money::unitsOf(r[1])).was(QStringLiteral("RecNo"), Money::unitsOf(r[3]));
        line.reason = QStringLiteral("Month's receipts cancelled");
        audit::record(db, line);
    }
    // With every RecDetail row of the month deleted, the rewrite leaves CRNO null and FRecpt 0.
    rewriteReceiptNumbers(db, stid, mont);
    refreshAfterChange(db, ctx, stid, mont, session);
    tx.commit();
}

} // namespace school::accounts
