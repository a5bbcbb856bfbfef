/*
 * Books fee payments against a pupil's month row in MonthFee and itemises each one in RecDetail,
 * alongside the month's adjustment, the sibling group's split payment, a batch of many payments,
 * and the pupil lookups the receipt window and the quick fee reference read. A single payment runs
 * in one transaction in this order: rights and amounts are checked, the receipt number is taken
 * under its lock, the pupil's account is locked and carried forward through AccountCarry,
 * bookAmount writes the row and the receipt, and the audit trail gets its line; the SMS goes out
 * only after commit. postReceipts does the same for many items in memory through ReceiptBatch and
 * writes each table in a few statements, or hands the whole batch to the single functions when any
 * payment changes a box.
 */
#include "fees/Receipts.h"

#include "core/AuditTrail.h"
#include "core/DataHelpers.h"
#include "core/Refusal.h"
#include "core/Money.h"
#include "sms/SmsGateway.h"
#include "core/Options.h"
#include "core/RowWriter.h"
#include "core/InputLimits.h"
#include "store/ColumnLimits.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>
#include <optional>

namespace school::fees {

namespace {
// A payment or adjustment refused before anything was written: shown with the warning icon.
Refusal receiptRefusal(const QString& title, const QString& message)
{
    // Every refusal of this file is built here, so each one carries the Warning severity and no
    // field to focus.
    return Refusal(title, message, {}, Refusal::Severity::Warning);
}
} // namespace

namespace {

// monthBoxInfo indexes this array by the MonthBox value, so the entries must stay in the enum's
// order. boxColumns and the account queries select the columns in this order too, and the readers
// take them by position. The last field marks a fee head: adjustMonth asks for Fee Creation's Edit
// right when such a box changes.
const std::array<MonthBoxInfo, kMonthBoxCount> kBoxes = {{
    {MonthBox::Admission, "RegF", "Admission Fee:", "txtRegF", true},
    {MonthBox::Promotion, "PromotF", "Promotion Fee:", "txtPromotF", true},
    {MonthBox::Tuition, "TutionF", "Tution Fee:", "txtTutionF", true},
    {MonthBox::Transport, "TransF", "Transport Fee:", "txtTransF", true},
    {MonthBox::Exam, "ExamF", "Exam Fee:", "txtExamF", true},
    {MonthBox::Sports, "SportF", "Sports Fee:", "txtSportF", true},
    {MonthBox::Event, "EventF", "Event Fee:", "txtEventF", true},
    {MonthBox::Computer, "CompF", "Computer Fee:", "txtCompF", true},
    {MonthBox::Security, "SecurityF", "Security Deposite:", "txtSecurityF", true},
    {MonthBox::Misc, "OtherF", "Miscellenious Fees:", "txtOtherF", false},
    {MonthBox::Previous, "Prev", "Previous Balance:", "txtPrev", false},
    {MonthBox::Stationery, "StatF", "Stationary:", "txtStatF", false},
    {MonthBox::LateFine, "LtFine", "Fine:", "txtLtFine", false},
    {MonthBox::Discount, "Disc", "Discount:", "txtDisc", false},
    {MonthBox::HostelFee, "HostelFee", "Hostel Dues:", "txtHostelFee", true},
    {MonthBox::HostelAdm, "HostelAdm", "Hostel Admission", "txtHostelAdm", true},
    {MonthBox::HostelProm, "HostelProm", "Hostel Promotion", "txtHostelProm", true},
    {MonthBox::Bise, "BISERegFee", "BISE Reg. Fee", "txtBISERegFee", true},
}};

// The first of the two keys of the advisory lock. The second is hashed from the current schema's
// name, so receipt numbers of different schemas on one server do not wait on each other.
constexpr int kReceiptNumberLock = 640401;   // PostgreSQL advisory lock: receipt numbers (with the schema)

// The box columns in kBoxes order, quoted by identifier(). adjustMonth reads the stored row by
// these positions, as stored[0][int(b.box)].
QString boxColumns()
{
    QStringList cols;
    for (const MonthBoxInfo& b : kBoxes)
        cols << identifier(QString::fromLatin1(b.column));
    return cols.join(QStringLiteral(", "));
}

// Receipt numbers are checked and taken one workstation at a time. SQLite's write transaction
// already serialises them; PostgreSQL takes a lock held to the end of the transaction.
void lockReceiptNumbers(Db& db)
{
    // On SQLite nothing is taken here. The PostgreSQL lock lasts until the transaction ends, so it
    // only serialises anything when it is taken inside the caller's Transaction.
    if (db.isPostgres())
        db.scalar(QStringLiteral("select pg_advisory_xact_lock(?, hashtext(current_schema() || ':receipts'))"),
                  {kReceiptNumberLock});
}

// Each typed box goes to checkTypedAmount with its label for the message, in the order given.
void checkAmounts(std::initializer_list<std::pair<qint64, const char*>> amounts)
{
    for (const auto& [value, label] : amounts)
        checkTypedAmount(value, QString::fromLatin1(label));
}

// The number the receipt is booked under. A number the program proposed and the cashier left
// as it was gives way to the next free one when another workstation took it meanwhile; a number
// the cashier typed is refused when taken.
// `used` answers whether the number is taken when the caller has already asked, under the lock.
qint64 takeReceiptNumber(Db& db, qint64 receiptNo, bool proposed, std::optional<bool> used = std::nullopt)
{
    // Zero or a negative number is refused before the range check, so an empty box gives the plain
    // "enter the number" message.
    if (receiptNo <= 0)
        throw receiptRefusal(QStringLiteral("Receipt No"), QStringLiteral("Enter the receipt number, Please."));
    checkNumber(receiptNo, QStringLiteral("The receipt number"));
    // Without an answer from the caller, the lock is taken here and the number is looked up.
    // postPayment asks in its pupil query instead, while postSiblingPayment leaves both steps to
    // this function.
    if (!used) {
        lockReceiptNumbers(db);
        used = receiptNumberUsed(db, receiptNo);
    }
    if (!*used)
        return receiptNo;
    // A proposed number that was taken gives way to the largest stored plus one: 120 proposed,
    // with 120 and 121 stored, gives 122. nextReceiptNumber gives 0 when the largest is at the
    // limit.
    if (proposed)
        return nextReceiptNumber(db);
    throw receiptRefusal(QStringLiteral("Receipt No"), receiptNumberUsedMessage(receiptNo));
}

// A receipt number worth asking the database about (the others are refused by takeReceiptNumber).
bool receiptNumberInRange(qint64 receiptNo)
{
    // Numbers outside 1..kMaxNumber are not looked up in advance: postPayment then passes no
    // answer, and postReceipts leaves them out of its list.
    return receiptNo > 0 && receiptNo <= kMaxNumber;
}

void checkCommon(const UserRights& rights, const FeeContext& ctx, qint64 amount, const QDate& date)
{
    // The order is the Save right, the presence of the amount and the date, then their limits. A
    // receipt dated on any day other than ctx.today, earlier or later, also needs Edit.
    // ReceiptBatch::checkItem repeats these steps but asks each right only once.
    requireRight(rights, Section::FeeCollection, Right::Save);
    if (amount <= 0)
        throw receiptRefusal(QStringLiteral("Save"), QStringLiteral("Enter received amount, Please"));
    if (!date.isValid())
        throw receiptRefusal(QStringLiteral("Date"), QStringLiteral("Enter a valid receipt date, Please."));
    checkTypedAmount(amount, QStringLiteral("The received amount"));
    checkDate(date, QStringLiteral("The receipt date"));
    if (date != ctx.today)
        requireRight(rights, Section::FeeCollection, Right::Edit);
}

QString discountReasonToStore(qint64 discount, const QString& reason)
{
    // Zero or a negative discount stores ".." whatever was typed. Otherwise the trimmed reason is
    // kept, and one under three characters is refused: " ok " trims to "ok" and is refused.
    if (discount <= 0)
        return QStringLiteral("..");
    const QString r = reason.trimmed();
    if (r.size() < 3)
        throw receiptRefusal(QStringLiteral("Discount"), QStringLiteral("Enter a valid Reason for discount Please."));
    return r;
}

// CRNO (every receipt number of the month, in receipt order) and FRecpt (the first of them).
void writeReceiptNumbers(Db& db, qint64 stid, const QString& mont)
{
    // Rebuilt from RecDetail in the (dat, SNO) order, joined by commas without spaces: receipts 12
    // then 15 give CRNO "12,15" and FRecpt 12. With no receipt, CRNO becomes null and FRecpt 0.
    const QVariantList numbers = db.column(QStringLiteral("select RecNo from RecDetail where STID = ? and Mont = ? "
                                                          "order by dat, SNO"),
                                           {stid, mont});
    QStringList parts;
    for (const QVariant& n : numbers)
        parts << QString::number(Money::unitsOf(n));
    const qint64 first = numbers.isEmpty() ? 0 : Money::unitsOf(numbers.front());
    db.exec(QStringLiteral("update MonthFee set CRNO = ?, FRecpt = ? where STID = ? and Mont = ?"),
            {parts.isEmpty() ? nullOf(QMetaType::QString) : QVariant(parts.join(QLatin1Char(','))), first, stid, mont});
}

// The name of the user who takes a payment, printed on its receipt ("Received by").
QString cashierOf(Db& db, const UserRights& rights)
{
    // A user id of 0 gives an empty name, and bookAmount and ReceiptBatch then store USR as null.
    if (rights.userId() == 0)
        return {};
    return db.lookup(QStringLiteral("select Name from USR where USRID = ?"), {rights.userId()}).value.toString();
}

// The trail's lines for boxes of a month row written by hand: the discount on a line of its
// own (with its reason), the other boxes together. `changes` holds (box, before, after).
void auditMonthBoxes(Db& db, qint64 stid, const QString& mont, const std::vector<ChangedBox>& changes, const QString& reason)
{
    audit::Entry discount;
    audit::Entry others;
    // Boxes whose shown and current values match are skipped. adjustMonth passes every box, so
    // only the changed ones reach the trail, and an entry left with nothing after writes no line.
    for (const ChangedBox& c : changes) {
        if (c.shown == c.now)
            continue;
        audit::Entry& e = c.box == MonthBox::Discount ? discount : others;
        e.change(QString::fromLatin1(monthBoxInfo(c.box).column), c.shown, c.now);
    }
    for (audit::Entry* e : {&discount, &others}) {
        if (e->after.isEmpty())
            continue;
        e->kind = QString::fromLatin1(e == &discount ? audit::kind::Discount : audit::kind::MonthFee);
        e->action = QStringLiteral("Update");
        e->table = QStringLiteral("MonthFee");
        e->key = QStringLiteral("STID %1, %2").arg(stid).arg(mont);
        e->stid = stid;
        e->mont = mont;
        // Only the discount's entry carries the reason, trimmed; the other boxes' line has none.
        if (e == &discount)
            e->reason = reason.trimmed();
        audit::record(db, *e);
    }
}

// What bookAmount and ReceiptBatch::book report: the new RecDetail SNO and the month's balance
// before and after the amount.
struct Booked {
    qint64 receiptSno = 0;
    qint64 before = 0;
    qint64 after = 0;
    QString receiptNumbers;   // CRNO as written
};

// The audit line of a receipt booked: the balance before and after, the amount and the number.
audit::Entry receiptLine(qint64 stid, const QString& mont, const QDate& date, qint64 amount, qint64 receiptNo,
                         const Booked& b)
{
    audit::Entry line;
    line.kind = QString::fromLatin1(audit::kind::Receipt);
    line.action = QStringLiteral("Insert");
    line.table = QStringLiteral("RecDetail");
    line.key = QStringLiteral("STID %1, SNO %2").arg(stid).arg(b.receiptSno);
    line.stid = stid;
    line.mont = mont;
    // The document number is the RecDetail SNO, not the receipt number: checkReceiptTrail pairs
    // trail lines with RecDetail rows by STID and this SNO, and sums their amounts.
    line.docNo = b.receiptSno;
    line.docDate = date;
    line.amount = amount;
    line.change(QStringLiteral("Balance"), b.before, b.after).value(QStringLiteral("Received"), amount)
        .value(QStringLiteral("RecNo"), receiptNo);
    return line;
}

// Adds the amount to the month row's Rec, carries the balance forward and itemises the receipt.
// `account` holds the pupil's rows as read under his lock, with the month row's boxes the caller
// changes set in memory; `rowUpdates` are those columns of the month row to write with it.
Booked bookAmount(Db& db, const FeeContext& ctx, const QString& cashier, qint64 stid, const QString& mont, qint64 amount,
                  qint64 receiptNo, const QDate& date, AccountCarry& account, const QStringList& rowUpdates = {},
                  const QVariantList& rowBinds = {})
{
    // The account must already point at the month, through its constructor or selectMonth. The
    // refusal comes before anything is written.
    if (!account.hasMonth())
        throw receiptRefusal(QStringLiteral("Save"), QStringLiteral("There is no fee of %1 for this student.").arg(mont));

    // The month's receipts in receipt order (dat, SNO), the number the new one takes, and for
    // each whether it comes after the new one: later in date, or without a date where the
    // database puts those last (PostgreSQL; SQLite puts them first).
    const auto receipts = db.rows(QStringLiteral("select n.next, r.SNO, r.RecNo, r.Rec, r.SchSession, r.Gtotal, r.Bal, "
                                                 "case when r.dat is null then cast(? as integer) when r.dat > ? then 1 else 0 end "
                                                 "from (select coalesce(max(SNO), 0) + 1 as next from RecDetail where STID = ?) n "
                                                 "left join RecDetail r on r.STID = ? and r.Mont = ? order by r.dat, r.SNO"),
                                  {db.isPostgres() ? 1 : 0, date, stid, stid, mont});
    Booked b;
    // The left join yields at least one row, the one from the subquery, even when the month has no
    // receipt; its r.SNO is then null and the loops below skip it. The new SNO counts over all the
    // pupil's receipts: his SNOs 1..7 give 8.
    b.receiptSno = Money::unitsOf(receipts.front()[0]);
    struct Listed {
        const Row* stored;   // null: the new receipt
        qint64 recNo;
    };
    // Receipts not after the new one (flag 0) come first, then the new one, then those after it.
    // Stored 10 of 5 Jan and 11 of 20 Jan with a new 12 of 10 Jan give "10,12,11". A stored
    // receipt of the same date as the new one comes before it.
    std::vector<Listed> listed;
    for (const Row& r : receipts)
        if (!r[1].isNull() && Money::unitsOf(r[7]) == 0)
            listed.push_back({&r, Money::unitsOf(r[2])});
    listed.push_back({nullptr, receiptNo});
    for (const Row& r : receipts)
        if (!r[1].isNull() && Money::unitsOf(r[7]) != 0)
            listed.push_back({&r, Money::unitsOf(r[2])});
    QStringList parts;
    for (const Listed& l : listed)
        parts << QString::number(l.recNo);
    b.receiptNumbers = parts.join(QLatin1Char(','));

    // The month row: the amount, the boxes, the receipt numbers (CRNO, and the first in FRecpt)
    // and, when it lies in the carry's window, its carried figures, with one statement.
    account.addReceived(amount);
    const CarriedMonth carried = account.carry();
    // When the month lies outside the carry's window the carry gives no sets, and only Rec is
    // raised in SQL, with a null Rec counted as 0. Otherwise the carry's own sets take the place
    // of that line.
    QStringList sets = carried.sets.isEmpty() ? QStringList{QStringLiteral("Rec = coalesce(Rec, 0) + ?")} : carried.sets;
    QVariantList binds = carried.sets.isEmpty() ? QVariantList{amount} : carried.binds;
    sets << QStringLiteral("RecDate = ?") << rowUpdates << QStringLiteral("CRNO = ?") << QStringLiteral("FRecpt = ?");
    // The binds follow the sets: the set binds, the receipt date, the caller's box values, CRNO,
    // FRecpt, then the key. FRecpt is the first listed number, which may be a stored receipt dated
    // before the new one.
    binds << date << rowBinds << b.receiptNumbers << listed.front().recNo << stid << mont;
    // Anything but exactly one updated row is refused with the same message as a missing month.
    if (db.execAffected(QStringLiteral("update MonthFee set %1 where STID = ? and Mont = ?").arg(sets.join(QStringLiteral(", "))),
                        binds)
        != 1)
        throw receiptRefusal(QStringLiteral("Save"), QStringLiteral("There is no fee of %1 for this student.").arg(mont));
    b.after = carried.bal;
    // Before is worked back from the carried balance: a carried Bal of 1,000 after a payment of
    // 500 gives 1,500 before.
    b.before = b.after + amount;

    // The open month's receipts of this session are chained from the row's Gtotal, in receipt
    // order; only receipts whose figures change are written.
    qint64 newDue = b.before, newBalance = b.after;
    // Only the open fee month is re-chained. Starting from the row's carried Gtotal, each receipt
    // of ctx.session owes what the one before it left: with Gtotal 3,000, a stored receipt of
    // 1,000 followed by the new 500 gives 3,000/2,000 for the stored one and 2,000/1,500 for the
    // new one. Receipts of another session, or with none, keep their figures and take nothing off
    // the running due.
    if (mont == ctx.feeMonth) {
        qint64 due = carried.gtotal;
        std::vector<ChainedReceipt> changed;
        for (const Listed& l : listed) {
            if (!l.stored) {
                // With no session the new receipt keeps the balance before and after as its Gtotal
                // and Bal, as it does in any month other than the open one.
                if (ctx.session.isNull())
                    continue;
                newDue = due;
                newBalance = due - amount;
                due -= amount;
                continue;
            }
            const Row& r = *l.stored;
            if (r[4].isNull() || r[4].toString() != ctx.session)
                continue;
            // The stored amount is taken in whole units for the chain. A stored receipt is
            // rewritten only when its Gtotal or Bal does not hold the new figure.
            const qint64 paid = Money::fromDb(r[3]).wholeUnits();
            if (!holdsWholeUnits(r[5], due) || !holdsWholeUnits(r[6], due - paid))
                changed.push_back({Money::unitsOf(r[1]), due, due - paid});
            due -= paid;
        }
        // Stored receipts are rewritten before the new receipt is inserted; the new one takes its
        // chained figures in the insert itself.
        writeChainedReceipts(db, stid, changed);
    }
    // USR holds the cashier's name and is null when there is none; the receipt date is the one
    // given, not today's.
    db.exec(QStringLiteral("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession, USR) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {b.receiptSno, stid, mont, date, receiptNo, newDue, amount, newBalance, ctx.session,
             cashier.isEmpty() ? nullOf(QMetaType::QString) : QVariant(cashier)});
    // The trail's line follows the receipt with the new SNO as its document number, so
    // checkReceiptTrail can find the pair.
    audit::record(db, receiptLine(stid, mont, date, amount, receiptNo, b));

    // SessionFee is keyed by session: the context's, or when that is empty the session the carry
    // found on the month row, or the context's again when the row has none either.
    QString session = ctx.session;
    if (session.isEmpty())
        session = carried.session.isNull() || carried.session.toString().isEmpty() ? ctx.session : carried.session.toString();
    // The pivot gets the month row's carried Gtotal, Rec and Bal, not the receipt's own figures.
    writeSessionPivot(db, stid, session, mont, carried.gtotal, carried.rec, carried.bal);
    return b;
}

struct PupilForSms {
    QString name;
    QString className;
    QString cellNo;
};

SmsOutcome sendPaymentSms(const SmsRequest& req, qint64 stid, const PupilForSms& p, qint64 amount, qint64 balance)
{
    // An outcome comes back even when no SMS is asked for, with only the pupil set. A mobile that
    // fails isValidMobile gives the problem text and leaves queued false.
    SmsOutcome o;
    o.stid = stid;
    if (!req.send)
        return o;
    o.text = receiptSmsText(req.signature, amount, p.name, p.className, balance);
    o.mobile = p.cellNo.trimmed();
    if (!sms::isValidMobile(o.mobile)) {
        o.problem = badMobileMessage();
        return o;
    }
    o.reply = sms::SendSms(o.text, o.mobile);
    // Queued means SendSms was called and its reply kept, whatever that reply says.
    o.queued = true;
    return o;
}

} // namespace

// ---- boxes and totals ----------------------------------------------------------------------

const std::array<MonthBoxInfo, kMonthBoxCount>& monthBoxes()
{
    return kBoxes;
}

const MonthBoxInfo& monthBoxInfo(MonthBox b)
{
    // Relies on kBoxes being in MonthBox order; b must be below kMonthBoxCount.
    return kBoxes[std::size_t(b)];
}

qint64 MonthCharges::netTotal() const
{
    // Every box adds except the discount, which is taken off, plus the Fine column that has no
    // box. Tuition 2,000, previous 500, discount 300 and Fine 50 give 2,250.
    qint64 sum = hiddenFine;
    for (const MonthBoxInfo& b : kBoxes)
        sum += b.box == MonthBox::Discount ? -amount[std::size_t(b.box)] : amount[std::size_t(b.box)];
    return sum;
}

ReceiptTotals receiptTotals(const MonthCharges& charges, qint64 received, qint64 current)
{
    ReceiptTotals t;
    t.netTotal = charges.netTotal();
    t.received = received;
    // The net balance is what remains after the amount already received, and the balance then
    // takes off the current amount: net 2,250, received 1,000 and current 500 give 1,250 and 750.
    t.netBalance = t.netTotal - received;
    t.current = current;
    t.balance = t.netBalance - current;
    return t;
}

// ---- open month, start-up ------------------------------------------------------------------

QString dueDateCaption(const QDate& due)
{
    // An invalid date leaves the date part empty. QLocale::c() keeps the month's abbreviation in
    // English whatever the system locale is, as in 03-Jan-2016.
    return QStringLiteral("Due Date :     ") + (due.isValid() ? QLocale::c().toString(due, QStringLiteral("dd-MMM-yyyy")) : QString());
}

// ---- the pupil -------------------------------------------------------------------------------

namespace {

// The columns of a pupil's summary, read by summaryOf().
const char* const kSummaryColumns = "Student.sTID, Student.Name, Student.FName, Classes.Name, Sect.NAME, Student.CellNo, "
                                    "Student.Contact, Student.ACT, Student.ClassID, Student.SecID";
// Must equal the number of columns in kSummaryColumns: loadMonthAccount and loadMonthFigures find
// the columns after the summary by this offset.
constexpr int kSummaryColumnCount = 10;

PupilSummary summaryOf(const Row& r)
{
    PupilSummary p;
    p.stid = Money::unitsOf(r[0]);
    p.name = r[1].toString();
    p.fatherName = r[2].toString();
    p.className = r[3].toString();
    p.sectionName = r[4].toString();
    p.cellNo = r[5].toString();
    p.contact = r[6].toString();
    // A pupil is on the roll only when ACT is exactly 1; null or any other value counts as off.
    p.active = Money::unitsOf(r[7]) == 1;
    p.classId = Money::unitsOf(r[8]);
    p.secId = Money::unitsOf(r[9]);
    return p;
}

} // namespace

std::optional<PupilSummary> pupilSummary(Db& db, qint64 stid)
{
    // The left joins keep a pupil whose class or section row is missing, with empty names for
    // them.
    const auto rows = db.rows(QStringLiteral("select %1 from Student left join Classes on Classes.ClassID = Student.ClassID "
                                             "left join Sect on Sect.SecID = Student.SecID where Student.sTID = ?")
                                  .arg(QString::fromLatin1(kSummaryColumns)),
                              {stid});
    if (rows.empty())
        return std::nullopt;
    return summaryOf(rows[0]);
}

std::vector<qint64> matchingPupils(Db& db, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool isNumber = false;
    // A numeric text matches that ID or any name containing it. Other text binds -1 in place of
    // the ID, so only names are matched. The column is lowercased and the pattern comes from
    // likeContains, with '!' as its escape.
    const qint64 id = t.toLongLong(&isNumber);
    const QVariantList ids = db.column(QStringLiteral("select StID from QStudent where StID = ? or lower(Name) like ? escape '!' "
                                                      "order by StID"),
                                       {isNumber ? id : qint64(-1), likeContains(t.trimmed())});
    std::vector<qint64> out;
    for (const QVariant& v : ids)
        out.push_back(Money::unitsOf(v));
    return out;
}

std::vector<Row> searchActivePupils(Db& db, const QString& text, bool byFatherName)
{
    const QString column = byFatherName ? QStringLiteral("FName") : QStringLiteral("Name");
    return db.rows(QStringLiteral("select StID, Name, FName, ClassName, SecName from QStudent "
                                  "where ACT = 1 and lower(%1) like ? escape '!' order by Name, StID")
                       .arg(identifier(column)),
                   {likeContains(text.trimmed())});
}

std::optional<qint64> neighbourPupil(Db& db, qint64 stid, bool next)
{
    // Steps by Student.SNO, not by ID, and only among active pupils, though the starting pupil may
    // be inactive. There is none when the pupil is unknown or at either end.
    const Lookup sno = db.lookup(QStringLiteral("select SNO from Student where sTID = ?"), {stid});
    if (!sno.hasValue())
        return std::nullopt;
    const QString sql = next ? QStringLiteral("select sTID from Student where ACT = 1 and SNO > ? order by SNO limit 1")
                             : QStringLiteral("select sTID from Student where ACT = 1 and SNO < ? order by SNO desc limit 1");
    const Lookup id = db.lookup(sql, {sno.value});
    if (!id.hasValue())
        return std::nullopt;
    return Money::unitsOf(id.value);
}

QString monthReceiptNumbers(Db& db, qint64 stid, const QString& mont, const QString& separator)
{
    const QVariantList numbers = db.column(QStringLiteral("select RecNo from RecDetail where STID = ? and Mont = ? "
                                                          "order by dat, SNO"),
                                           {stid, mont});
    // "0" when the month has no receipt, as the window shows it; the order is that of CRNO.
    if (numbers.isEmpty())
        return QStringLiteral("0");
    QStringList parts;
    for (const QVariant& n : numbers)
        parts << QString::number(Money::unitsOf(n));
    return parts.join(separator);
}

std::optional<MonthAccount> loadMonthAccount(Db& db, const FeeContext& ctx, qint64 stid)
{
    // The pupil, the open month's row and its receipt numbers (a row for each receipt, in receipt
    // order), whether his admission fee is paid and his sibling group with one query; the row
    // of another month (a pupil off the roll) with more.
    const QString monthColumns = QStringLiteral("%1, m.Fine, m.DiscRem, coalesce(m.Rec, 0), m.Gtotal, "
                                                "coalesce(m.Bal, coalesce(m.Gtotal, 0) - coalesce(m.Rec, 0))");
    QStringList boxes;
    for (const MonthBoxInfo& b : kBoxes)
        boxes << QStringLiteral("m.") + identifier(QString::fromLatin1(b.column));
    // An empty fee month binds null, so the MonthFee and RecDetail joins match nothing, and the
    // row comes from the fallback below.
    const QVariant openMonth = ctx.feeMonth.isEmpty() ? nullOf(QMetaType::QString) : QVariant(ctx.feeMonth);
    // Result columns: the summary (10), the admission count, the sibling group, r.SNO, r.RecNo,
    // m.STID, then the month columns. The RecDetail join repeats the pupil's row once for each
    // receipt of the month.
    const auto rows = db.rows(QStringLiteral("select %1, (select count(*) from StdAdmission where STID = ? and SchSession = ?), "
                                             "(select SBGID from Sibling where STID = ?), r.SNO, r.RecNo, m.STID, %2 from Student "
                                             "left join Classes on Classes.ClassID = Student.ClassID "
                                             "left join Sect on Sect.SecID = Student.SecID "
                                             "left join MonthFee m on m.STID = Student.sTID and m.Mont = ? "
                                             "left join RecDetail r on r.STID = Student.sTID and r.Mont = ? "
                                             "where Student.sTID = ? order by r.dat, r.SNO")
                                  .arg(QString::fromLatin1(kSummaryColumns), monthColumns.arg(boxes.join(QStringLiteral(", ")))),
                              {stid, ctx.session, stid, openMonth, openMonth, stid});
    if (rows.empty())
        return std::nullopt;
    const Row& first = rows[0];
    MonthAccount a;
    a.pupil = summaryOf(first);
    // A pupil off the roll gets no open month; his latest MonthFee row, the one with the highest
    // SNO, is read instead.
    a.mont = a.pupil.active ? ctx.feeMonth : QString();
    Row month;
    if (!a.mont.isEmpty()) {
        if (!first[kSummaryColumnCount + 4].isNull())
            month = first.mid(kSummaryColumnCount + 5);
        QStringList parts;
        for (const Row& r : rows)
            if (!r[kSummaryColumnCount + 2].isNull())
                parts << QString::number(Money::unitsOf(r[kSummaryColumnCount + 3]));
        // Numbers are joined with ", " here, unlike the commas without a space of CRNO.
        a.receiptNumbers = parts.isEmpty() ? QStringLiteral("0") : parts.join(QStringLiteral(", "));
    } else {
        a.mont = db.lookup(QStringLiteral("select Mont from MonthFee where STID = ? order by SNO desc limit 1"), {stid}).text();
        a.receiptNumbers = a.mont.isEmpty() ? QStringLiteral("0") : monthReceiptNumbers(db, stid, a.mont);
        if (!a.mont.isEmpty()) {
            const auto other = db.rows(QStringLiteral("select %1 from MonthFee m where m.STID = ? and m.Mont = ?")
                                           .arg(monthColumns.arg(boxes.join(QStringLiteral(", ")))),
                                       {stid, a.mont});
            if (!other.empty())
                month = other[0];
        }
    }
    // With no row, hasRow stays false and every figure stays 0. Otherwise the boxes come first,
    // then Fine, DiscRem, Rec, Gtotal and Bal.
    if (!month.isEmpty()) {
        const Row& r = month;
        a.hasRow = true;
        for (int i = 0; i < kMonthBoxCount; ++i)
            a.charges.amount[std::size_t(i)] = Money::unitsOf(r[i]);
        a.charges.hiddenFine = Money::unitsOf(r[kMonthBoxCount]);
        a.discountReason = r[kMonthBoxCount + 1].toString();
        a.received = Money::unitsOf(r[kMonthBoxCount + 2]);
        a.gtotal = Money::unitsOf(r[kMonthBoxCount + 3]);
        a.balance = Money::unitsOf(r[kMonthBoxCount + 4]);
    }
    // Paid means a StdAdmission row exists for the context's session, whatever its fee.
    a.admissionPaid = Money::unitsOf(first[kSummaryColumnCount]) > 0;
    a.siblingGroup = Money::unitsOf(first[kSummaryColumnCount + 1]);
    return a;
}

QString previousRecordSql(bool)
{
    // The flag is not read: previousRecordBinds bounds the rows instead.
    return QStringLiteral("select SNO, FRecpt as RNO, Mont, Total, Prev, Rec, Bal from MonthFee "
                          "where STID = ? and SNO >= ? order by SNO desc");
}

QVariantList previousRecordBinds(Db& db, qint64 stid, bool showAll)
{
    const qint64 last = Money::unitsOf(db.scalar(QStringLiteral("select coalesce(max(SNO), 0) from MonthFee where STID = ?"), {stid}));
    // showAll binds 0; otherwise rows start at the last SNO less 12, so a last SNO of 30 shows
    // 18..30, thirteen rows when the SNOs run without gaps.
    return {stid, showAll ? qint64(0) : qMax<qint64>(0, last - 12)};
}

QString receiptRecordSql()
{
    return QStringLiteral("select SNO, RecNo as RNO, dat as Dat, Mont, Gtotal as GTotal, Rec, Bal from RecDetail "
                          "where STID = ? and SNO >= ? order by SNO desc");
}

QVariantList receiptRecordBinds(Db& db, qint64 stid)
{
    const qint64 last = Money::unitsOf(db.scalar(QStringLiteral("select coalesce(max(SNO), 0) from RecDetail where STID = ?"), {stid}));
    // Always the last 40 SNOs and the latest: a last SNO of 100 shows 60..100.
    return {stid, qMax<qint64>(0, last - 40)};
}

// ---- receipt numbers -----------------------------------------------------------------------------

qint64 nextReceiptNumber(Db& db)
{
    // Computed here, not by the database: max + 1 of the largest number overflows there.
    const qint64 largest = Money::unitsOf(db.scalar(QStringLiteral("select coalesce(max(RecNo), 0) from RecDetail")));
    // 0 when the largest stored is at kMaxNumber or above.
    return largest >= kMaxNumber ? 0 : largest + 1;
}

bool receiptNumberUsed(Db& db, qint64 receiptNo)
{
    // Counts rows of any pupil. Every member of a sibling payment stores the same RecNo, so a
    // group's number counts as taken from its first member on.
    return Money::unitsOf(db.scalar(QStringLiteral("select count(*) from RecDetail where RecNo = ?"), {receiptNo})) > 0;
}

QString receiptNumberUsedMessage(qint64 receiptNo)
{
    return QStringLiteral("Receipt No. %1 has already been issued. Enter another receipt number.").arg(receiptNo);
}

// ---- SMS ---------------------------------------------------------------------------------------------

bool receiptSmsSwitch(Db& db)
{
    // On only when options row 3 Valu2 is "1" after trimming; anything else, an empty value
    // included, is off.
    return Options::text(db, 3, Options::Column::Valu2).trimmed() == QLatin1String("1");
}

QString receiptSmsText(const QString& signature, qint64 amount, const QString& pupilName, const QString& className,
                       qint64 newBalance)
{
    // Name and signature are upper-cased and the class name is kept as stored: 1,500 received with
    // 250 left reads "...Fee amount of Rs. 1500 is received in account of ... New Balance=250".
    return QStringLiteral("From: ") + signature.toUpper() + QStringLiteral(". Fee amount of Rs. ") + QString::number(amount)
           + QStringLiteral(" is received in account of ") + pupilName.toUpper() + QStringLiteral(" Class :") + className
           + QStringLiteral(": New Balance=") + QString::number(newBalance);
}

QString badMobileMessage()
{
    return QStringLiteral("Cell Number is not saved or is not in proper format. SMS cannot be sent.");
}

// ---- a payment -----------------------------------------------------------------------------------

QString monthChangedTitle()
{
    return QStringLiteral("Changed on Another Workstation");
}

QString describeChanges(const std::vector<ChangedBox>& boxes, qint64 receivedShown, qint64 receivedNow)
{
    QStringList lines;
    for (const ChangedBox& c : boxes) {
        // A trailing colon is dropped from the caption, so "Tution Fee:" gives the line "Tution
        // Fee: 2000 → 2500". The Received line appears only when the two amounts differ; the clash
        // message passes 0 and 0 to leave it out.
        QString caption = QString::fromLatin1(monthBoxInfo(c.box).caption).trimmed();
        if (caption.endsWith(QLatin1Char(':')))
            caption.chop(1);
        lines << QStringLiteral("%1: %2 \u2192 %3").arg(caption).arg(c.shown).arg(c.now);
    }
    if (receivedShown != receivedNow)
        lines << QStringLiteral("Received: %1 \u2192 %2").arg(receivedShown).arg(receivedNow);
    return lines.join(QLatin1Char('\n'));
}

namespace {

// The boxes a payment may write, with the row's columns they come from.
struct PaymentBox {
    // Only these four boxes can be written by a payment; adjustMonth writes the rest.
    MonthBox box;
    // A member pointer into PaymentInput, read as in.*field.
    qint64 PaymentInput::*field;
};
constexpr PaymentBox kPaymentBoxes[] = {
    {MonthBox::Misc, &PaymentInput::misc},
    {MonthBox::Stationery, &PaymentInput::stationery},
    {MonthBox::LateFine, &PaymentInput::lateFine},
    {MonthBox::Discount, &PaymentInput::discount},
};

} // namespace

PaymentResult postPayment(Db& db, const UserRights& rights, const FeeContext& ctx, const PaymentInput& in)
{
    // Nothing is opened or locked until the typed values pass.
    checkCommon(rights, ctx, in.amount, in.date);
    checkAmounts({{in.misc, "Miscellaneous"}, {in.stationery, "Stationery"}, {in.lateFine, "Late fine"},
                  {in.discount, "Discount"}});
    checkTextLengths(QStringLiteral("MonthFee"), {{"DiscRem", in.discountReason.trimmed(), QStringLiteral("Remarks")}});

    PaymentResult res;
    res.stid = in.stid;
    res.mont = in.mont;
    res.amount = in.amount;

    Transaction tx(db);
    // The pupil, and whether the receipt number is taken (asked under the receipt numbers' lock).
    const bool askNumber = receiptNumberInRange(in.receiptNo);
    if (askNumber)
        lockReceiptNumbers(db);
    const auto pupilRow = db.rows(QStringLiteral("select Student.Name, Classes.Name, Student.CellNo, "
                                                 "(select count(*) from RecDetail where RecNo = ?) from Student "
                                                 "left join Classes on Classes.ClassID = Student.ClassID where Student.sTID = ?"),
                                  {askNumber ? in.receiptNo : qint64(0), in.stid});
    if (pupilRow.empty())
        throw receiptRefusal(QStringLiteral("Student"), QStringLiteral("The student is not on roll. Can not save."));
    const std::optional<PupilForSms> pupil = PupilForSms{pupilRow[0][0].toString(), pupilRow[0][1].toString(), pupilRow[0][2].toString()};
    // The numbers' lock is held to the end of the transaction, so the number checked here cannot
    // be taken by another workstation before the insert.
    res.receiptNo = takeReceiptNumber(db, in.receiptNo, in.receiptNoProposed,
                                      askNumber ? std::optional<bool>(Money::unitsOf(pupilRow[0][3]) > 0) : std::nullopt);
    res.receiptNoReplaced = res.receiptNo != in.receiptNo;
    // The pupil's lock comes after the numbers' lock, the same order postSiblingPayment and
    // postReceipts use.
    lockPupilAccount(db, in.stid);

    // The row as it is now, read under the pupil's lock, with the rows the carry goes over.
    AccountCarry account(db, in.stid, in.mont);
    if (!account.hasMonth())
        throw receiptRefusal(QStringLiteral("Save"), QStringLiteral("There is no fee of %1 for this student.").arg(in.mont));
    MonthCharges stored;
    for (const MonthBoxInfo& b : kBoxes)
        stored.amount[std::size_t(b.box)] = Money::unitsOf(account.monthValue(QString::fromLatin1(b.column)));
    stored.hiddenFine = Money::unitsOf(account.monthValue(QStringLiteral("Fine")));
    const qint64 storedReceived = Money::unitsOf(account.monthValue(QStringLiteral("Rec")));
    // Without the window's figures, what was shown is taken to be what is stored, so nothing
    // counts as changed elsewhere.
    const ShownMonth shown = in.shown.value_or(ShownMonth{stored, storedReceived});

    // What another workstation changed since the window showed the month.
    std::vector<ChangedBox> elsewhere;
    for (const MonthBoxInfo& b : kBoxes)
        if (stored[b.box] != shown.charges[b.box])
            elsewhere.push_back({b.box, shown.charges[b.box], stored[b.box]});
    // A change elsewhere in Rec or the Fine column counts too, though neither is a box the user
    // types here.
    const bool changedElsewhere = !elsewhere.empty() || storedReceived != shown.received
                                  || stored.hiddenFine != shown.charges.hiddenFine;

    // The boxes the user changed on the window are written; the others keep what is stored.
    QStringList sets;
    QVariantList binds;
    std::vector<ChangedBox> clashes;
    std::vector<ChangedBox> written;
    // An untouched box keeps what is stored. A box changed here that also changed elsewhere is a
    // clash; otherwise it is written. With misc shown 0, stored 0 and typed 200 it is written;
    // shown 0, stored 100 and typed 200 is a clash.
    for (const PaymentBox& pb : kPaymentBoxes) {
        const qint64 typed = in.*(pb.field);
        if (typed == shown.charges[pb.box])
            continue;
        if (stored[pb.box] != shown.charges[pb.box]) {
            clashes.push_back({pb.box, shown.charges[pb.box], stored[pb.box]});
            continue;
        }
        written.push_back({pb.box, stored[pb.box], typed});
        const QString column = QString::fromLatin1(monthBoxInfo(pb.box).column);
        // LtFine is bound as a double, every other box as an integer.
        const QVariant value = pb.box == MonthBox::LateFine ? QVariant(double(typed)) : QVariant(typed);
        sets << identifier(column) + QStringLiteral(" = ?");
        binds << value;
        // The value goes into the account too, so the carry in bookAmount totals the month with
        // the new box.
        account.setMonthValue(column, value);
    }
    // The clash is refused before this function writes anything.
    if (!clashes.empty())
        throw receiptRefusal(monthChangedTitle(), QStringLiteral("This month was changed on another workstation after this screen showed it, "
                                          "and you changed the same boxes here:\n%1\n\nNothing was saved. The screen now "
                                          "shows the current figures: check them and save again.")
                               .arg(describeChanges(clashes, 0, 0)));
    // The discount box is always open on the window, but a discount is an adjustment: it is
    // written only with the Edit right and a reason, as the adjustment asks.
    if (in.discount != shown.charges[MonthBox::Discount]) {
        requireRight(rights, Section::FeeCollection, Right::Edit);
        sets << QStringLiteral("DiscRem = ?");
        binds << discountReasonToStore(in.discount, in.discountReason);
    }
    // Lowering miscellaneous, stationery or the late fine (a negative amount included) lowers
    // what the pupil owes as a discount does, and needs the discount's right.
    // Only a box this payment writes counts.
    const auto lowers = [&](MonthBox box, qint64 typed) { return typed != shown.charges[box] && typed < stored[box]; };
    if (lowers(MonthBox::Misc, in.misc) || lowers(MonthBox::Stationery, in.stationery)
        || lowers(MonthBox::LateFine, in.lateFine))
        requireRight(rights, Section::FeeCollection, Right::Edit);

    // bookAmount writes the typed boxes and DiscRem in the same update as the amount.
    const Booked b = bookAmount(db, ctx, cashierOf(db, rights), in.stid, in.mont, in.amount, res.receiptNo, in.date, account,
                                sets, binds);
    // The discount is among the written boxes when it changed, so its line carries the typed
    // reason.
    auditMonthBoxes(db, in.stid, in.mont, written, in.discountReason);
    res.receiptSno = b.receiptSno;
    res.balanceBefore = b.before;
    res.balanceAfter = b.after;
    res.changedElsewhere = changedElsewhere;
    if (changedElsewhere)
        res.changes = describeChanges(elsewhere, shown.received, storedReceived);

    // Recorded once per session. A later payment marked as admission is booked, but nothing more
    // is recorded and admissionRecorded stays false. AdmDate is today, not the receipt date, and
    // AdmFee is the whole amount.
    if (in.asAdmissionFee) {
        const bool paid = Money::unitsOf(db.scalar(QStringLiteral("select count(*) from StdAdmission where STID = ? and SchSession = ?"),
                                            {in.stid, ctx.session}))
                          > 0;
        if (!paid) {
            db.exec(QStringLiteral("insert into StdAdmission (STID, SchSession, AdmDate, AdmFee) values (?, ?, ?, ?)"),
                    {in.stid, ctx.session, ctx.today, in.amount});
            res.admissionRecorded = true;
        }
    }
    res.receiptNumbers = b.receiptNumbers;
    tx.commit();

    // Only now that the payment is in the database does the parent hear of it.
    res.sms = sendPaymentSms(in.sms, in.stid, *pupil, in.amount, res.balanceAfter);
    return res;
}

// ---- the adjustment ------------------------------------------------------------------------------

void adjustMonth(Db& db, const UserRights& rights, const FeeContext& ctx, const AdjustmentInput& in)
{
    requireRight(rights, Section::FeeCollection, Right::Edit);
    // Previous is carried from the month before, so its typed value is not checked.
    for (const MonthBoxInfo& b : kBoxes)
        if (b.box != MonthBox::Previous)
            checkTypedAmount(in.charges[b.box], QString::fromLatin1(b.caption));
    checkTextLengths(QStringLiteral("MonthFee"), {{"DiscRem", in.discountReason.trimmed(), QStringLiteral("Remarks")}});
    Transaction tx(db);
    const auto pupil = pupilSummary(db, in.stid);
    // A pupil off the roll is refused before the lock and before any read of his fee rows.
    if (!pupil || !pupil->active)
        throw receiptRefusal(QStringLiteral("Student"), QStringLiteral("The student is not on roll. Can not save."));
    // The reason is settled before the lock, so a short reason is refused without waiting on the
    // account.
    const QString reason = discountReasonToStore(in.charges[MonthBox::Discount], in.discountReason);
    lockPupilAccount(db, in.stid);

    const auto stored = db.rows(QStringLiteral("select %1 from MonthFee where STID = ? and Mont = ?").arg(boxColumns()),
                                {in.stid, in.mont});
    if (stored.empty())
        throw receiptRefusal(QStringLiteral("Update"), QStringLiteral("There is no fee of %1 for this student.").arg(in.mont));
    QStringList sets;
    QVariantList binds;
    std::vector<ChangedBox> written;
    for (const MonthBoxInfo& b : kBoxes) {
        if (b.box == MonthBox::Previous)
            continue;   // carried from the month before, never typed
        const qint64 value = in.charges[b.box];
        // Every box except Previous is listed with its stored value; auditMonthBoxes then keeps
        // only the changed ones.
        written.push_back({b.box, Money::unitsOf(stored[0][int(b.box)]), value});
        // Changing a head needs Fee Creation's Edit as well: tuition from 2,000 to 2,500 does,
        // while a changed discount, misc, stationery or fine does not.
        if (b.head && value != Money::unitsOf(stored[0][int(b.box)]))
            requireRight(rights, Section::FeeCreation, Right::Edit);
        // Every box except Previous is written, even when unchanged.
        sets << identifier(QString::fromLatin1(b.column)) + QStringLiteral(" = ?");
        binds << (b.box == MonthBox::LateFine ? QVariant(double(value)) : QVariant(value));
    }
    sets << QStringLiteral("DiscRem = ?");
    binds << reason << in.stid << in.mont;
    db.exec(QStringLiteral("update MonthFee set %1 where STID = ? and Mont = ?").arg(sets.join(QStringLiteral(", "))), binds);
    auditMonthBoxes(db, in.stid, in.mont, written, in.discountReason);
    // CRNO and FRecpt are rebuilt and recalcFee runs over the pupil before the re-chain of the
    // open month and the session pivot's refresh, which come last.
    writeReceiptNumbers(db, in.stid, in.mont);
    recalcFee(db, in.stid);
    FeeEngine engine(db, ctx);
    if (in.mont == ctx.feeMonth)
        engine.rechainReceipts(in.stid);
    engine.refreshSessionPivot(in.stid, in.mont, ctx.session);
    tx.commit();
}

// ---- siblings ----------------------------------------------------------------------------------------

qint64 siblingGroupOf(Db& db, qint64 stid)
{
    // 0 when the pupil is in no group; siblingMembers and postSiblingPayment both treat 0 as no
    // group.
    return Money::unitsOf(db.lookup(QStringLiteral("select SBGID from Sibling where STID = ?"), {stid}).value);
}

std::vector<SiblingMember> siblingMembers(Db& db, qint64 group, const QString& mont)
{
    if (group == 0)
        return {};
    // The inner join leaves out a member without a row for the month. The balance is Bal, or
    // Gtotal less Rec when Bal is null.
    const auto rows = db.rows(QStringLiteral("select StdSibling.STID, StdSibling.Name, StdSibling.FName, StdSibling.ClassName, "
                                             "StdSibling.SecName, StdSibling.cellNo, "
                                             "coalesce(MonthFee.Bal, coalesce(MonthFee.Gtotal, 0) - coalesce(MonthFee.Rec, 0)) "
                                             "from StdSibling inner join MonthFee on MonthFee.STID = StdSibling.STID "
                                             "where StdSibling.SBGID = ? and MonthFee.Mont = ? order by StdSibling.STID"),
                              {group, mont});
    std::vector<SiblingMember> out;
    for (const Row& r : rows) {
        SiblingMember m;
        m.stid = Money::unitsOf(r[0]);
        m.name = r[1].toString();
        m.fatherName = r[2].toString();
        m.className = r[3].toString();
        m.sectionName = r[4].toString();
        m.cellNo = r[5].toString();
        m.balance = Money::unitsOf(r[6]);
        out.push_back(m);
    }
    return out;
}

QString SiblingTotals::caption() const
{
    // Three members owing 4,500 in all give "Sibling Total Fee : 4500 (3)".
    return QStringLiteral("Sibling Total Fee : %1 (%2)").arg(total).arg(members.size());
}

SiblingTotals siblingLatestTotals(Db& db, qint64 group)
{
    SiblingTotals t;
    // The month is the latest in FeeMonthCrt (highest SNO); with none, or no group, the totals
    // stay empty.
    t.mont = db.lookup(QStringLiteral("select Mont from FeeMonthCrt order by SNO desc limit 1")).text();
    if (t.mont.isEmpty() || group == 0)
        return t;
    t.members = siblingMembers(db, group, t.mont);
    for (const SiblingMember& m : t.members)
        t.total += m.balance;
    return t;
}

std::vector<qint64> splitSiblingPayment(qint64 amount, const std::vector<qint64>& balances)
{
    std::vector<qint64> shares(balances.size(), 0);
    // A negative amount is treated as 0.
    qint64 left = qMax<qint64>(0, amount);
    for (std::size_t i = 0; i < balances.size(); ++i) {
        // A member in credit owes nothing: he must not hand his credit to the others.
        const qint64 owed = qMax<qint64>(0, balances[i]);
        // Members are filled in order up to what each owes. Balances 1,000, -200 and 600 with
        // 1,500 paid give 1,000, 0 and 500; with 2,000 paid they give 1,000, 0 and 1,000.
        const qint64 share = qMin(owed, left);
        shares[i] = share;
        left -= share;
    }
    // The last member takes any surplus, even when he is in credit; an empty list gives no shares.
    if (!shares.empty())
        shares.back() += left;
    return shares;
}

SiblingPaymentResult postSiblingPayment(Db& db, const UserRights& rights, const FeeContext& ctx, const SiblingPaymentInput& in)
{
    checkCommon(rights, ctx, in.amount, in.date);
    if (in.group == 0)
        throw receiptRefusal(QStringLiteral("Sibling"), QStringLiteral("This student is not in a sibling group."));

    SiblingPaymentResult res;
    std::vector<std::pair<PaymentResult, PupilForSms>> booked;
    Transaction tx(db);
    // One number for the whole group: every member's RecDetail row stores it.
    const qint64 receiptNo = takeReceiptNumber(db, in.receiptNo, in.receiptNoProposed);
    // Lock the members' accounts first (in ID order), carry them forward, then read the
    // balances that the shares are worked out on.
    const QVariantList ids = db.column(QStringLiteral("select STID from StdSibling where SBGID = ? order by STID"), {in.group});
    // All members of the group are locked, including any without a row for the month.
    for (const QVariant& id : ids)
        lockPupilAccount(db, Money::unitsOf(id));
    for (const QVariant& id : ids)
        AccountCarry(db, Money::unitsOf(id)).carry();
    // Ordered by STID, so the shares line up with the members.
    const std::vector<SiblingMember> members = siblingMembers(db, in.group, in.mont);
    if (members.empty())
        throw receiptRefusal(QStringLiteral("Sibling"), QStringLiteral("No member of this sibling group has a fee of %1.").arg(in.mont));
    std::vector<qint64> balances;
    qint64 total = 0;
    for (const SiblingMember& m : members) {
        balances.push_back(m.balance);
        total += m.balance;
    }
    const std::vector<qint64> shares = splitSiblingPayment(in.amount, balances);
    const QString cashier = cashierOf(db, rights);
    // The members as their receipts' messages name them.
    std::map<qint64, PupilForSms> smsPupils;
    QVariantList memberIds;
    for (const SiblingMember& m : members)
        memberIds << m.stid;
    // The names for the messages come from Student and Classes; a member not found there falls
    // back to the panel's own names.
    for (const Row& r : db.rows(QStringLiteral("select Student.sTID, Student.Name, Classes.Name, Student.CellNo from Student "
                                               "left join Classes on Classes.ClassID = Student.ClassID where Student.sTID in (%1)")
                                    .arg(placeholders(memberIds.size())),
                                memberIds))
        smsPupils.emplace(Money::unitsOf(r[0]), PupilForSms{r[1].toString(), r[2].toString(), r[3].toString()});
    for (std::size_t i = 0; i < members.size(); ++i) {
        // A member with no share, one in credit for instance, gets no receipt and no message.
        if (shares[i] <= 0)
            continue;
        const SiblingMember& m = members[i];
        // A fresh account per member, read after the carry above, pointed at the month.
        AccountCarry account(db, m.stid, in.mont);
        const Booked b = bookAmount(db, ctx, cashier, m.stid, in.mont, shares[i], receiptNo, in.date, account);
        PaymentResult p;
        p.stid = m.stid;
        p.mont = in.mont;
        p.amount = shares[i];
        p.receiptNo = receiptNo;
        p.receiptNoReplaced = receiptNo != in.receiptNo;
        p.receiptSno = b.receiptSno;
        p.balanceBefore = b.before;
        p.balanceAfter = b.after;
        p.receiptNumbers = b.receiptNumbers;
        const auto who = smsPupils.find(m.stid);
        booked.push_back({p, who != smsPupils.end() ? who->second : PupilForSms{m.name, m.className, m.cellNo}});
    }
    // Can go below zero when more is paid than the group owes.
    res.remainingBalance = total - in.amount;
    tx.commit();

    for (auto& [p, who] : booked) {
        p.sms = sendPaymentSms(in.sms, p.stid, who, p.amount, p.balanceAfter);
        res.payments.push_back(p);
    }
    return res;
}

// ---- many receipts at once -------------------------------------------------------------------------

namespace {

// Runs `sql` (with "%1" for an "in" list) over the keys in chunks and gathers the rows.
std::vector<Row> rowsForKeys(Db& db, const QString& sql, const QVariantList& keys, const QVariantList& before = {},
                             const QVariantList& after = {})
{
    // At most 400 keys per statement. The binds are the before list, the chunk's keys, then the
    // after list. With no keys nothing is run and the result is empty.
    constexpr qsizetype kChunk = 400;
    std::vector<Row> out;
    for (qsizetype from = 0; from < keys.size(); from += kChunk) {
        const QVariantList part = keys.mid(from, kChunk);
        // The in-list must be the only "%1" left in sql when it gets here.
        for (Row& r : db.rows(sql.arg(placeholders(part.size())), before + part + after))
            out.push_back(std::move(r));
    }
    return out;
}

} // namespace

std::map<qint64, MonthAccount> loadMonthFigures(Db& db, const FeeContext& ctx, const std::vector<qint64>& stids)
{
    std::map<qint64, MonthAccount> out;
    QStringList boxes;
    for (const MonthBoxInfo& b : kBoxes)
        boxes << QStringLiteral("m.") + identifier(QString::fromLatin1(b.column));
    QVariantList keys;
    for (qint64 id : stids)
        keys << id;
    const QVariant openMonth = ctx.feeMonth.isEmpty() ? nullOf(QMetaType::QString) : QVariant(ctx.feeMonth);
    // The in-list slot is written back as "%1" so rowsForKeys can fill it for each chunk. Columns:
    // the summary, m.STID, the boxes, then Fine, DiscRem, Rec, Gtotal and Bal.
    const QString sql = QStringLiteral("select %1, m.STID, %2, m.Fine, m.DiscRem, coalesce(m.Rec, 0), m.Gtotal, "
                                       "coalesce(m.Bal, coalesce(m.Gtotal, 0) - coalesce(m.Rec, 0)) from Student "
                                       "left join Classes on Classes.ClassID = Student.ClassID "
                                       "left join Sect on Sect.SecID = Student.SecID "
                                       "left join MonthFee m on m.STID = Student.sTID and m.Mont = ? "
                                       "where Student.sTID in (%3)")
                            .arg(QString::fromLatin1(kSummaryColumns), boxes.join(QStringLiteral(", ")), QStringLiteral("%1"));
    for (const Row& r : rowsForKeys(db, sql, keys, {openMonth})) {
        MonthAccount a;
        a.pupil = summaryOf(r);
        // A pupil off the roll, or any pupil when there is no open month, is read through
        // loadMonthAccount with its own queries, so he shows the same month the window would.
        if (!a.pupil.active || ctx.feeMonth.isEmpty()) {
            // A pupil off the roll shows his latest month: as the window reads it.
            if (auto whole = loadMonthAccount(db, ctx, a.pupil.stid))
                out.emplace(a.pupil.stid, *whole);
            continue;
        }
        a.mont = ctx.feeMonth;
        const int at = kSummaryColumnCount + 1;
        // A null m.STID means the pupil has no row for the open month; he is still returned, with
        // hasRow false.
        if (!r[kSummaryColumnCount].isNull()) {
            a.hasRow = true;
            for (int i = 0; i < kMonthBoxCount; ++i)
                a.charges.amount[std::size_t(i)] = Money::unitsOf(r[at + i]);
            a.charges.hiddenFine = Money::unitsOf(r[at + kMonthBoxCount]);
            a.discountReason = r[at + kMonthBoxCount + 1].toString();
            a.received = Money::unitsOf(r[at + kMonthBoxCount + 2]);
            a.gtotal = Money::unitsOf(r[at + kMonthBoxCount + 3]);
            a.balance = Money::unitsOf(r[at + kMonthBoxCount + 4]);
        }
        out.emplace(a.pupil.stid, a);
    }
    return out;
}

std::map<qint64, std::vector<SiblingMember>> siblingMembersOfGroups(Db& db, const std::vector<qint64>& groups,
                                                                    const QString& mont)
{
    std::map<qint64, std::vector<SiblingMember>> out;
    QVariantList keys;
    // Group 0 is skipped. A group none of whose members has a row for the month does not appear in
    // the map.
    for (qint64 g : groups)
        if (g != 0)
            keys << g;
    const QString sql = QStringLiteral("select StdSibling.STID, StdSibling.Name, StdSibling.FName, StdSibling.ClassName, "
                                       "StdSibling.SecName, StdSibling.cellNo, "
                                       "coalesce(MonthFee.Bal, coalesce(MonthFee.Gtotal, 0) - coalesce(MonthFee.Rec, 0)), "
                                       "StdSibling.SBGID from StdSibling inner join MonthFee on MonthFee.STID = StdSibling.STID "
                                       "where MonthFee.Mont = ? and StdSibling.SBGID in (%1) order by StdSibling.STID");
    for (const Row& r : rowsForKeys(db, sql, keys, {mont})) {
        SiblingMember m;
        m.stid = Money::unitsOf(r[0]);
        m.name = r[1].toString();
        m.fatherName = r[2].toString();
        m.className = r[3].toString();
        m.sectionName = r[4].toString();
        m.cellNo = r[5].toString();
        m.balance = Money::unitsOf(r[6]);
        out[Money::unitsOf(r[7])].push_back(m);
    }
    return out;
}

namespace {

// A receipt of a month as the batch keeps it: as stored, or written by this batch (pending).
struct KeptReceipt {
    // The RecDetail SNO; with the pupil it keys the row.
    qint64 sno = 0;
    qint64 recNo = 0;
    // Kept as read, so the comparisons follow the database's own types.
    QVariant rec, session, gtotal, bal, dat;   // as the database gives them back
    // Set for a receipt this batch books; a later re-chain then changes the row waiting in
    // newReceipts instead of writing to the database.
    int pending = -1;                          // index among the batch's new receipts
};

// The month row's write a batch owes: the last booking's figures of the row.
struct OwedMonthRow {
    // Set when the carry returned sets; write() then puts the carried figures from the account.
    bool carried = false;     // in the carry's window: Total, Prev, Gtotal, Rec and Bal are written
    // The carry did not set Prev, so the update keeps the stored Prev.
    bool keepsPrev = false;
    QDate recDate;
    QString crno;
    qint64 frecpt = 0;
};

// The state of postReceipts between its reads and its one write: the accounts and receipts read
// under the locks, the numbers used, and everything booked in memory. checkItem and takeNumber
// come first for each item, book follows, and write() runs once after every item.
struct ReceiptBatch {
    Db& db;
    const UserRights& rights;
    QString cashier;
    bool saveChecked = false;
    bool editChecked = false;
    std::set<qint64> usedNumbers;      // receipt numbers taken, of those asked about and this batch's
    std::optional<qint64> largestStored;   // read when a proposed number was taken meanwhile
    qint64 largestBooked = 0;
    std::map<qint64, PupilForSms> pupils;
    std::map<qint64, std::vector<qint64>> groupIds;                 // the sibling groups' active members
    std::map<qint64, SiblingMember> siblingFacts;                   // the members as the panel names them
    std::map<qint64, AccountCarry> accounts;
    // The largest SNO per pupil, stored or booked; the next receipt takes one more.
    std::map<qint64, qint64> nextReceiptSno;
    std::map<std::pair<qint64, QString>, std::vector<KeptReceipt>> receipts;   // by pupil and month, unordered
    std::vector<QVariantList> newReceipts;                          // RecDetail rows to insert
    std::map<std::pair<qint64, QString>, OwedMonthRow> monthRows;
    // The latest figures per pupil and session within each month; a later booking replaces an
    // earlier one.
    std::map<QString, std::map<std::pair<qint64, QString>, QVariantList>> pivots;   // by month: (pupil, session) -> due, rec, bal
    std::vector<audit::Entry> lines;

    // checkCommon(), with each right asked once for the batch.
    void checkItem(const FeeContext& ctx, qint64 amount, const QDate& date)
    {
        // Each right is asked once for the batch, but the amount and date are checked for every
        // item.
        if (!saveChecked) {
            requireRight(rights, Section::FeeCollection, Right::Save);
            saveChecked = true;
        }
        if (amount <= 0)
            throw receiptRefusal(QStringLiteral("Save"), QStringLiteral("Enter received amount, Please"));
        if (!date.isValid())
            throw receiptRefusal(QStringLiteral("Date"), QStringLiteral("Enter a valid receipt date, Please."));
        checkTypedAmount(amount, QStringLiteral("The received amount"));
        checkDate(date, QStringLiteral("The receipt date"));
        if (date != ctx.today && !editChecked) {
            requireRight(rights, Section::FeeCollection, Right::Edit);
            editChecked = true;
        }
    }

    // takeReceiptNumber() on what the batch knows.
    qint64 takeNumber(qint64 receiptNo, bool proposed)
    {
        if (receiptNo <= 0)
            throw receiptRefusal(QStringLiteral("Receipt No"), QStringLiteral("Enter the receipt number, Please."));
        checkNumber(receiptNo, QStringLiteral("The receipt number"));
        qint64 taken = receiptNo;
        // Only a number found taken is replaced. The number that replaces it is above every number
        // stored or booked, so it is not looked up again.
        if (usedNumbers.count(receiptNo)) {
            if (!proposed)
                throw receiptRefusal(QStringLiteral("Receipt No"), receiptNumberUsedMessage(receiptNo));
            if (!largestStored)
                largestStored = Money::unitsOf(db.scalar(QStringLiteral("select coalesce(max(RecNo), 0) from RecDetail")));
            // With 120 the largest stored and 121 and 122 booked by this batch, a taken proposed
            // number becomes 123; at the limit it becomes 0.
            const qint64 largest = std::max(*largestStored, largestBooked);
            taken = largest >= kMaxNumber ? 0 : largest + 1;
        }
        return taken;
    }

    // Called by book for every receipt booked, so a sibling number counts as used from its first
    // member on.
    void numberUsed(qint64 receiptNo)
    {
        usedNumbers.insert(receiptNo);
        largestBooked = std::max(largestBooked, receiptNo);
    }

    // Receipt order as the database sorts (dat, SNO): a receipt without a date first on SQLite,
    // last on PostgreSQL.
    bool before(const KeptReceipt& a, const KeptReceipt& b) const
    {
        // A receipt without a date comes first on SQLite and last on PostgreSQL; between two dated
        // receipts the date decides, then the SNO.
        const bool an = a.dat.isNull(), bn = b.dat.isNull();
        if (an != bn)
            return db.isPostgres() ? bn : an;
        if (!an) {
            const int c = compareDates(a.dat, b.dat);
            if (c != 0)
                return c < 0;
        }
        return a.sno < b.sno;
    }
    int compareDates(const QVariant& a, const QVariant& b) const
    {
        // SQLite gives the dates back as ISO text, which sorts like the dates, so "2016-01-03"
        // comes before "2016-01-20". PostgreSQL gives dates.
        if (db.isPostgres()) {
            const QDate x = toDate(a), y = toDate(b);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        return a.toString().compare(b.toString());
    }
    QVariant storedDate(const QDate& d) const
    {
        // The new receipt's date in the same form the database gives back, so compareDates can set
        // it against the stored ones.
        return db.isPostgres() ? QVariant(d) : QVariant(d.toString(Qt::ISODate));
    }

    // bookAmount() in memory.
    Booked book(const FeeContext& ctx, qint64 stid, const QString& mont, qint64 amount, qint64 receiptNo, const QDate& date,
                AccountCarry& account)
    {
        if (!account.hasMonth())
            throw receiptRefusal(QStringLiteral("Save"), QStringLiteral("There is no fee of %1 for this student.").arg(mont));
        std::vector<KeptReceipt>& kept = receipts[{stid, mont}];
        // Sorted on each booking, since a receipt booked earlier in the batch may belong anywhere
        // in the order.
        std::sort(kept.begin(), kept.end(), [&](const KeptReceipt& a, const KeptReceipt& b) { return before(a, b); });
        Booked b;
        // A pupil whose largest SNO is 7 gets 8, and a second receipt of his in this batch gets 9.
        b.receiptSno = nextReceiptSno[stid] + 1;
        const QVariant newDate = storedDate(date);
        // The same rule as the flag of bookAmount's query: later in date, or undated on
        // PostgreSQL.
        auto comesAfter = [&](const KeptReceipt& r) {
            return r.dat.isNull() ? db.isPostgres() : compareDates(r.dat, newDate) > 0;
        };
        struct Listed {
            KeptReceipt* stored;
            qint64 recNo;
        };
        std::vector<Listed> listed;
        for (KeptReceipt& r : kept)
            if (!comesAfter(r))
                listed.push_back({&r, r.recNo});
        listed.push_back({nullptr, receiptNo});
        for (KeptReceipt& r : kept)
            if (comesAfter(r))
                listed.push_back({&r, r.recNo});
        QStringList parts;
        for (const Listed& l : listed)
            parts << QString::number(l.recNo);
        b.receiptNumbers = parts.join(QLatin1Char(','));

        account.addReceived(amount);
        const CarriedMonth carried = account.carry();
        // Each booking of the same pupil and month replaces the owed row; write() reads the
        // figures from the account once all bookings are done.
        OwedMonthRow& row = monthRows[{stid, mont}];
        row.carried = !carried.sets.isEmpty();
        row.keepsPrev = !carried.sets.contains(QStringLiteral("Prev = ?"));
        row.recDate = date;
        row.crno = b.receiptNumbers;
        row.frecpt = listed.front().recNo;
        b.after = carried.bal;
        b.before = b.after + amount;

        qint64 newDue = b.before, newBalance = b.after;
        if (mont == ctx.feeMonth) {
            qint64 due = carried.gtotal;
            std::vector<ChainedReceipt> changed;
            for (const Listed& l : listed) {
                if (!l.stored) {
                    if (ctx.session.isNull())
                        continue;
                    newDue = due;
                    newBalance = due - amount;
                    due -= amount;
                    continue;
                }
                // A receipt booked earlier in this batch is re-chained in place in newReceipts,
                // where column 5 is Gtotal and column 7 is Bal.
                KeptReceipt& r = *l.stored;
                if (r.session.isNull() || r.session.toString() != ctx.session)
                    continue;
                const qint64 paid = Money::fromDb(r.rec).wholeUnits();
                if (!holdsWholeUnits(r.gtotal, due) || !holdsWholeUnits(r.bal, due - paid)) {
                    r.gtotal = due;
                    r.bal = due - paid;
                    if (r.pending >= 0) {
                        newReceipts[std::size_t(r.pending)][5] = due;
                        newReceipts[std::size_t(r.pending)][7] = due - paid;
                    } else {
                        changed.push_back({r.sno, due, due - paid});
                    }
                }
                due -= paid;
            }
            // Stored receipts are rewritten at once, while the new ones wait for write().
            writeChainedReceipts(db, stid, changed);
        }
        const QVariant session = ctx.session.isNull() ? QVariant() : QVariant(ctx.session);
        // The columns follow the BulkInsert list in write(): SNO, STID, Mont, dat, RecNo, Gtotal,
        // Rec, Bal, SchSession, USR.
        newReceipts.push_back({b.receiptSno, stid, mont, date, receiptNo, newDue, amount, newBalance,
                               ctx.session.isNull() ? nullOf(QMetaType::QString) : QVariant(ctx.session),
                               cashier.isEmpty() ? nullOf(QMetaType::QString) : QVariant(cashier)});
        KeptReceipt k;
        k.sno = b.receiptSno;
        k.recNo = receiptNo;
        k.rec = amount;
        k.session = session;
        k.gtotal = newDue;
        k.bal = newBalance;
        k.dat = newDate;
        k.pending = int(newReceipts.size()) - 1;
        kept.push_back(k);
        nextReceiptSno[stid] = b.receiptSno;
        numberUsed(receiptNo);

        lines.push_back(receiptLine(stid, mont, date, amount, receiptNo, b));

        QString pivotSession = ctx.session;
        if (pivotSession.isEmpty())
            pivotSession = carried.session.isNull() || carried.session.toString().isEmpty() ? ctx.session
                                                                                          : carried.session.toString();
        // A month with no pivot columns is refused here rather than when write() builds the
        // SessionFee statement.
        if (!pivotColumnsOf(mont).isValid())
            throw DbError(QStringLiteral("\"%1\" is not a fee month (expected a month such as Apr-2019).").arg(mont));
        pivots[mont][{stid, pivotSession}] = {carried.gtotal, carried.rec, carried.bal};
        return b;
    }

    // What was booked in memory, one statement (or chunk) per table.
    void write()
    {
        std::vector<QVariantList> carriedRows, plainRows;
        for (const auto& [key, row] : monthRows) {
            // Every owed row belongs to a pupil whose account book() was given from accounts, so
            // the lookup finds it.
            auto it = accounts.find(key.first);
            AccountCarry& account = it->second;
            // The account is pointed at the row's month, so the figures read are those after every
            // booking of the batch.
            account.selectMonth(key.second);
            const QString crno = row.crno;
            if (row.carried)
                carriedRows.push_back({key.first, key.second, row.keepsPrev ? 1 : 0, account.monthValue(QStringLiteral("Total")),
                                       account.monthValue(QStringLiteral("Prev")), account.monthValue(QStringLiteral("Gtotal")),
                                       account.monthValue(QStringLiteral("Rec")), account.monthValue(QStringLiteral("Bal")),
                                       row.recDate, crno, row.frecpt});
            else
                plainRows.push_back({key.first, key.second, account.monthValue(QStringLiteral("Rec")), row.recDate, crno,
                                     row.frecpt});
        }
        // PostgreSQL types a list of values by its first row; SQLite would read "cast(? as date)" as a number.
        const QString dateCast = db.isPostgres() ? QStringLiteral("cast(? as date)") : QStringLiteral("?");
        // Both updates together must match every owed row; any shortfall throws DbError.
        qint64 written = 0;
        if (!carriedRows.empty())
            written += execValueRows(db,
                                     QStringLiteral("update MonthFee set Total = v.column4, "
                                                    "Prev = case when v.column3 = 1 then MonthFee.Prev else v.column5 end, "
                                                    "Gtotal = v.column6, Rec = v.column7, Bal = v.column8, RecDate = v.column9, "
                                                    "CRNO = v.column10, FRecpt = v.column11 from (values "),
                                     QStringLiteral("(cast(? as integer), cast(? as varchar), cast(? as integer), cast(? as bigint), "
                                                    "cast(? as bigint), cast(? as bigint), cast(? as bigint), cast(? as bigint), "
                                                    "%1, cast(? as varchar), cast(? as integer))").arg(dateCast),
                                     QStringLiteral(") as v where MonthFee.STID = v.column1 and MonthFee.Mont = v.column2"),
                                     carriedRows);
        if (!plainRows.empty())
            written += execValueRows(db,
                                     QStringLiteral("update MonthFee set Rec = v.column3, RecDate = v.column4, CRNO = v.column5, "
                                                    "FRecpt = v.column6 from (values "),
                                     QStringLiteral("(cast(? as integer), cast(? as varchar), cast(? as numeric), %1, "
                                                    "cast(? as varchar), cast(? as integer))").arg(dateCast),
                                     QStringLiteral(") as v where MonthFee.STID = v.column1 and MonthFee.Mont = v.column2"),
                                     plainRows);
        if (written != qint64(monthRows.size()))
            throw DbError(QStringLiteral("A month row of the receipts was not found when they were written. Nothing was saved."));

        // All new receipts go in through one BulkInsert, after the month rows are updated.
        BulkInsert recDetail(db, QStringLiteral("RecDetail"),
                             {QStringLiteral("SNO"), QStringLiteral("STID"), QStringLiteral("Mont"), QStringLiteral("dat"),
                              QStringLiteral("RecNo"), QStringLiteral("Gtotal"), QStringLiteral("Rec"), QStringLiteral("Bal"),
                              QStringLiteral("SchSession"), QStringLiteral("USR")});
        for (const QVariantList& r : newReceipts)
            recDetail.add(r);
        recDetail.flush();

        // One upsert per month, since each month has its own three SessionFee columns; a row that
        // exists keeps its other months.
        for (const auto& [mont, rows] : pivots) {
            const PivotColumns cols = pivotColumnsOf(mont);
            std::vector<QVariantList> values;
            for (const auto& [key, figures] : rows)
                values.push_back(QVariantList{key.first, key.second} + figures);
            execValueRows(db,
                          QStringLiteral("insert into SessionFee (STID, SchSession, %1, %2, %3) values ")
                              .arg(identifier(cols.due), identifier(cols.received), identifier(cols.balance)),
                          QStringLiteral("(cast(? as integer), cast(? as varchar), cast(? as bigint), cast(? as bigint), "
                                         "cast(? as bigint))"),
                          QStringLiteral(" on conflict (STID, SchSession) do update set %1 = excluded.%1, %2 = excluded.%2, "
                                         "%3 = excluded.%3")
                              .arg(identifier(cols.due), identifier(cols.received), identifier(cols.balance)),
                          values);
        }
        // The audit lines are written last, all together.
        audit::recordMany(db, lines);
    }
};

// A payment that writes only the amount: every box as shown and as stored, no admission fee.
bool onlyTheAmount(const PaymentInput& in, AccountCarry& account)
{
    // A payment with the admission flag always goes through postPayment.
    if (in.asAdmissionFee)
        return false;
    // With no month row the batch path gives the same refusal the single payment would.
    if (!account.hasMonth())
        return true;   // refused as the single payment is
    for (const PaymentBox& pb : kPaymentBoxes) {
        const qint64 stored = Money::unitsOf(account.monthValue(QString::fromLatin1(monthBoxInfo(pb.box).column)));
        const qint64 shown = in.shown ? in.shown->charges[pb.box] : stored;
        // A box counts when it differs from what was shown, or from what is stored when nothing
        // was shown.
        if (in.*(pb.field) != shown)
            return false;
    }
    return true;
}

} // namespace

std::vector<ReceiptBatchOutcome> postReceipts(Db& db, const UserRights& rights, const std::vector<ReceiptBatchItem>& items)
{
    // One outcome per item. An item with neither a payment nor a sibling payment stays empty. An
    // empty batch returns without opening a transaction.
    std::vector<ReceiptBatchOutcome> out(items.size());
    if (items.empty())
        return out;
    std::vector<std::pair<PaymentResult, PupilForSms>> smsToSend;
    std::vector<SmsRequest> smsRequests;

    Transaction tx(db);
    // The numbers' lock comes first for the whole batch, before any pupil's lock.
    lockReceiptNumbers(db);
    ReceiptBatch batch{db, rights};

    // What the batch reads, together: the pupils, the sibling groups, the receipt numbers asked
    // for, then under the accounts' locks the accounts and their receipts.
    QVariantList pupilIds, groups, numbers;
    QStringList months;
    for (const ReceiptBatchItem& item : items) {
        if (item.payment) {
            pupilIds << item.payment->stid;
            if (receiptNumberInRange(item.payment->receiptNo))
                numbers << item.payment->receiptNo;
            months << item.payment->mont;
        } else if (item.sibling) {
            if (item.sibling->group != 0)
                groups << item.sibling->group;
            if (receiptNumberInRange(item.sibling->receiptNo))
                numbers << item.sibling->receiptNo;
            months << item.sibling->mont;
        }
    }
    // Groups are sorted by number and made unique, so each one is read once.
    std::sort(groups.begin(), groups.end(), [](const QVariant& a, const QVariant& b) { return a.toLongLong() < b.toLongLong(); });
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    // Duplicates and empty months are dropped.
    months.removeDuplicates();
    months.removeAll(QString());
    for (const Row& r : rowsForKeys(db, QStringLiteral("select StdSibling.SBGID, StdSibling.STID, StdSibling.Name, StdSibling.FName, "
                                                       "StdSibling.ClassName, StdSibling.SecName, StdSibling.cellNo from StdSibling "
                                                       "where StdSibling.SBGID in (%1) order by StdSibling.STID"),
                                    groups)) {
        const qint64 id = Money::unitsOf(r[1]);
        batch.groupIds[Money::unitsOf(r[0])].push_back(id);
        SiblingMember m;
        m.stid = id;
        m.name = r[2].toString();
        m.fatherName = r[3].toString();
        m.className = r[4].toString();
        m.sectionName = r[5].toString();
        m.cellNo = r[6].toString();
        batch.siblingFacts[id] = m;
        pupilIds << id;
    }
    // Only pupils found in Student get an entry; a payment for any other pupil is refused below.
    for (const Row& r : rowsForKeys(db, QStringLiteral("select Student.sTID, Student.Name, Classes.Name, Student.CellNo from Student "
                                                       "left join Classes on Classes.ClassID = Student.ClassID "
                                                       "where Student.sTID in (%1)"),
                                    pupilIds))
        batch.pupils.emplace(Money::unitsOf(r[0]), PupilForSms{r[1].toString(), r[2].toString(), r[3].toString()});
    // Holds only the numbers asked for that are already stored.
    for (const Row& r : rowsForKeys(db, QStringLiteral("select distinct RecNo from RecDetail where RecNo in (%1)"), numbers))
        batch.usedNumbers.insert(Money::unitsOf(r[0]));

    // Read from a std::map, so the IDs are in ascending order, and the accounts are locked in ID
    // order as postSiblingPayment locks them.
    std::vector<qint64> accountIds;
    for (const auto& [id, p] : batch.pupils)
        accountIds.push_back(id);
    lockPupilAccounts(db, accountIds);
    batch.accounts = readAccounts(db, accountIds, months);
    QVariantList keyIds;
    for (qint64 id : accountIds)
        keyIds << id;
    QVariantList monthBinds;
    for (const QString& m : months)
        monthBinds << m;
    // With no month the list binds a single null, which matches nothing, and the query still finds
    // each pupil's last receipt.
    if (monthBinds.isEmpty())
        monthBinds << nullOf(QMetaType::QString);
    // Each pupil's receipts of the months booked, and his last receipt (the next takes its SNO + 1).
    for (const Row& r : rowsForKeys(db,
                                    QStringLiteral("select r.STID, r.SNO, r.RecNo, r.Rec, r.SchSession, r.Gtotal, r.Bal, r.dat, "
                                                   "r.Mont from RecDetail r where r.STID in (%1) and (r.Mont in (%2) or r.SNO = "
                                                   "(select max(x.SNO) from RecDetail x where x.STID = r.STID))")
                                        .arg(QStringLiteral("%1"), placeholders(monthBinds.size())),
                                    keyIds, {}, monthBinds)) {
        const qint64 stid = Money::unitsOf(r[0]);
        KeptReceipt k;
        k.sno = Money::unitsOf(r[1]);
        k.recNo = Money::unitsOf(r[2]);
        k.rec = r[3];
        k.session = r[4];
        k.gtotal = r[5];
        k.bal = r[6];
        k.dat = r[7];
        qint64& next = batch.nextReceiptSno[stid];
        next = std::max(next, k.sno);
        // Only receipts of the months booked are kept for CRNO and the chain.
        if (!r[8].isNull() && months.contains(r[8].toString()))
            batch.receipts[{stid, r[8].toString()}].push_back(k);
    }

    // A payment that writes more than its amount goes through the single function, and so then
    // does the whole batch (in this transaction, in the order given).
    bool plain = true;
    // A payment for a pupil whose account was not read does not change the choice; it is refused
    // later on either path.
    for (const ReceiptBatchItem& item : items)
        if (item.payment) {
            const auto it = batch.accounts.find(item.payment->stid);
            if (it != batch.accounts.end()) {
                it->second.selectMonth(item.payment->mont);
                plain = plain && onlyTheAmount(*item.payment, it->second);
            }
        }
    // The single functions run in this transaction in item order. Each takes its own locks again
    // and writes at once.
    if (!plain) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const ReceiptBatchItem& item = items[i];
            if (item.payment) {
                PaymentInput in = *item.payment;
                // No message goes out inside the transaction; the request is kept and replayed
                // after commit.
                in.sms.send = false;
                PaymentResult p = postPayment(db, rights, item.ctx, in);
                const auto who = batch.pupils.find(p.stid);
                smsToSend.push_back({p, who != batch.pupils.end() ? who->second : PupilForSms{}});
                smsRequests.push_back(item.payment->sms);
                out[i].payment = p;
            } else if (item.sibling) {
                SiblingPaymentInput in = *item.sibling;
                in.sms.send = false;
                SiblingPaymentResult s = postSiblingPayment(db, rights, item.ctx, in);
                for (const PaymentResult& p : s.payments) {
                    const auto who = batch.pupils.find(p.stid);
                    smsToSend.push_back({p, who != batch.pupils.end() ? who->second : PupilForSms{}});
                    smsRequests.push_back(item.sibling->sms);
                }
                out[i].sibling = s;
            }
        }
    } else {
        batch.cashier = cashierOf(db, rights);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const ReceiptBatchItem& item = items[i];
            const FeeContext& ctx = item.ctx;
            if (item.payment) {
                const PaymentInput& in = *item.payment;
                batch.checkItem(ctx, in.amount, in.date);
                checkAmounts({{in.misc, "Miscellaneous"}, {in.stationery, "Stationery"}, {in.lateFine, "Late fine"},
                              {in.discount, "Discount"}});
                checkTextLengths(QStringLiteral("MonthFee"), {{"DiscRem", in.discountReason.trimmed(), QStringLiteral("Remarks")}});
                const auto who = batch.pupils.find(in.stid);
                if (who == batch.pupils.end())
                    throw receiptRefusal(QStringLiteral("Student"), QStringLiteral("The student is not on roll. Can not save."));
                PaymentResult res;
                res.stid = in.stid;
                res.mont = in.mont;
                res.amount = in.amount;
                // The number is taken before the month is checked, as in postPayment.
                res.receiptNo = batch.takeNumber(in.receiptNo, in.receiptNoProposed);
                res.receiptNoReplaced = res.receiptNo != in.receiptNo;
                AccountCarry& account = batch.accounts.at(in.stid);
                account.selectMonth(in.mont);
                if (!account.hasMonth())
                    throw receiptRefusal(QStringLiteral("Save"), QStringLiteral("There is no fee of %1 for this student.").arg(in.mont));
                MonthCharges stored;
                for (const MonthBoxInfo& b : kBoxes)
                    stored.amount[std::size_t(b.box)] = Money::unitsOf(account.monthValue(QString::fromLatin1(b.column)));
                stored.hiddenFine = Money::unitsOf(account.monthValue(QStringLiteral("Fine")));
                const qint64 storedReceived = Money::unitsOf(account.monthValue(QStringLiteral("Rec")));
                // As in postPayment. No box is written, since onlyTheAmount held for every
                // payment.
                const ShownMonth shown = in.shown.value_or(ShownMonth{stored, storedReceived});
                std::vector<ChangedBox> elsewhere;
                for (const MonthBoxInfo& b : kBoxes)
                    if (stored[b.box] != shown.charges[b.box])
                        elsewhere.push_back({b.box, shown.charges[b.box], stored[b.box]});
                res.changedElsewhere = !elsewhere.empty() || storedReceived != shown.received
                                       || stored.hiddenFine != shown.charges.hiddenFine;
                if (res.changedElsewhere)
                    res.changes = describeChanges(elsewhere, shown.received, storedReceived);
                const Booked b = batch.book(ctx, in.stid, in.mont, in.amount, res.receiptNo, in.date, account);
                res.receiptSno = b.receiptSno;
                res.balanceBefore = b.before;
                res.balanceAfter = b.after;
                res.receiptNumbers = b.receiptNumbers;
                smsToSend.push_back({res, who->second});
                smsRequests.push_back(in.sms);
                out[i].payment = res;
            } else if (item.sibling) {
                const SiblingPaymentInput& in = *item.sibling;
                batch.checkItem(ctx, in.amount, in.date);
                if (in.group == 0)
                    throw receiptRefusal(QStringLiteral("Sibling"), QStringLiteral("This student is not in a sibling group."));
                const qint64 receiptNo = batch.takeNumber(in.receiptNo, in.receiptNoProposed);
                const std::vector<qint64>& ids = batch.groupIds[in.group];
                // Every member is carried forward, with no month selected, before any balance is
                // read, as postSiblingPayment does.
                for (qint64 id : ids) {
                    AccountCarry& account = batch.accounts.at(id);
                    account.selectMonth({});
                    account.carry();
                }
                std::vector<SiblingMember> members;
                for (qint64 id : ids) {
                    AccountCarry& account = batch.accounts.at(id);
                    account.selectMonth(in.mont);
                    // A member without a row for the month is left out, as siblingMembers' inner
                    // join does.
                    if (!account.hasMonth())
                        continue;
                    SiblingMember m = batch.siblingFacts.at(id);
                    const QVariant bal = account.monthValue(QStringLiteral("Bal"));
                    // As in siblingMembers: Bal, or Gtotal less Rec when Bal is null.
                    m.balance = bal.isNull() ? Money::unitsOf(account.monthValue(QStringLiteral("Gtotal")))
                                                   - Money::unitsOf(account.monthValue(QStringLiteral("Rec")))
                                             : Money::unitsOf(bal);
                    members.push_back(m);
                }
                if (members.empty())
                    throw receiptRefusal(QStringLiteral("Sibling"),
                                         QStringLiteral("No member of this sibling group has a fee of %1.").arg(in.mont));
                std::vector<qint64> balances;
                qint64 total = 0;
                for (const SiblingMember& m : members) {
                    balances.push_back(m.balance);
                    total += m.balance;
                }
                // Shares follow the members in STID order, since groupIds was filled from a query
                // sorted by STID.
                const std::vector<qint64> shares = splitSiblingPayment(in.amount, balances);
                SiblingPaymentResult res;
                for (std::size_t k = 0; k < members.size(); ++k) {
                    if (shares[k] <= 0)
                        continue;
                    const SiblingMember& m = members[k];
                    AccountCarry& account = batch.accounts.at(m.stid);
                    account.selectMonth(in.mont);
                    const Booked b = batch.book(ctx, m.stid, in.mont, shares[k], receiptNo, in.date, account);
                    PaymentResult p;
                    p.stid = m.stid;
                    p.mont = in.mont;
                    p.amount = shares[k];
                    p.receiptNo = receiptNo;
                    p.receiptNoReplaced = receiptNo != in.receiptNo;
                    p.receiptSno = b.receiptSno;
                    p.balanceBefore = b.before;
                    p.balanceAfter = b.after;
                    p.receiptNumbers = b.receiptNumbers;
                    res.payments.push_back(p);
                    const auto who = batch.pupils.find(m.stid);
                    smsToSend.push_back({p, who != batch.pupils.end() ? who->second : PupilForSms{m.name, m.className, m.cellNo}});
                    smsRequests.push_back(in.sms);
                }
                res.remainingBalance = total - in.amount;
                out[i].sibling = res;
            }
        }
        // Nothing booked in memory reaches the month rows or RecDetail until this point.
        batch.write();
    }
    tx.commit();

    // Only now that the payments are in the database do the parents hear of them.
    std::size_t at = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (out[i].payment) {
            out[i].payment->sms = sendPaymentSms(smsRequests[at], smsToSend[at].first.stid, smsToSend[at].second,
                                                 smsToSend[at].first.amount, smsToSend[at].first.balanceAfter);
            ++at;
        } else if (out[i].sibling) {
            for (PaymentResult& p : out[i].sibling->payments) {
                p.sms = sendPaymentSms(smsRequests[at], p.stid, smsToSend[at].second, p.amount, p.balanceAfter);
                ++at;
            }
        }
    }
    return out;
}

// ---- the quick fee reference -----------------------------------------------------------------------

QStringList sessionsNewestFirst(Db& db)
{
    // Newest first by SNID.
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("select SchSession from Sessions order by SNID desc")))
        out << v.toString();
    return out;
}

std::vector<Row> quickFeeSearch(Db& db, QuickSearchField field, QuickSearchStatus status, const QString& text)
{
    QString where;
    QVariantList binds;
    const QString t = text.trimmed();
    bool isNumber = false;
    // Only the ID and contact fields use the number; a text that is not a number gives them an
    // empty list without a query.
    const qint64 number = t.toLongLong(&isNumber);
    switch (field) {
    case QuickSearchField::Name: where = QStringLiteral("lower(Student.Name) like ? escape '!'"); binds << likeContains(t.trimmed()); break;
    case QuickSearchField::FatherName:
        where = QStringLiteral("lower(Student.FName) like ? escape '!'");
        binds << likeContains(t.trimmed());
        break;
    case QuickSearchField::ClassName: where = QStringLiteral("lower(Classes.Name) like ? escape '!'"); binds << likeContains(t.trimmed()); break;
    case QuickSearchField::Address:
        where = QStringLiteral("lower(Student.Address) like ? escape '!'");
        binds << likeContains(t.trimmed());
        break;
    case QuickSearchField::StudentId:
        if (!isNumber)
            return {};
        where = QStringLiteral("Student.sTID = ?");
        binds << number;
        break;
    case QuickSearchField::Contact:
        if (!isNumber)
            return {};
        where = QStringLiteral("(Student.Contact like ? or Student.CellNo like ?)");
        // The number is written back through QString::number, so leading zeros fall away:
        // "0300123" searches for "300123", which a contact stored as "0300123" still contains.
        binds << likeContains(QString::number(number)) << likeContains(QString::number(number));
        break;
    }
    // Active means ACT is 1. NonActive counts a null ACT as off. Any other status adds no
    // condition.
    if (status == QuickSearchStatus::Active)
        where += QStringLiteral(" and Student.ACT = 1");
    else if (status == QuickSearchStatus::NonActive)
        where += QStringLiteral(" and coalesce(Student.ACT, 0) <> 1");
    return db.rows(QStringLiteral("select Student.sTID as StID, Student.Name, Student.FName, Classes.Name as ClassName, "
                                  "Sect.NAME as SecName, Student.CellNo, Student.Contact, Student.Address from Student "
                                  "left join Classes on Classes.ClassID = Student.ClassID "
                                  "left join Sect on Sect.SecID = Student.SecID where %1 order by Student.Name, Student.sTID")
                       .arg(where),
                   binds);
}

bool quickSearchFirstThree(Db& db)
{
    // On only when options row 7 CHK is 1; a missing value reads as 0.
    return Options::number(db, 7, Options::Column::CHK, 0) == 1;
}

void setQuickSearchFirstThree(Db& db, const UserRights& rights, bool on)
{
    // A program-wide option of the quick fee screen: the rights of its fee sections' settings.
    requireRight(rights, Section::FeeCreation, Right::Edit);
    // Writes 1 or 0 and nothing else.
    Options::write(db, 7, Options::Column::CHK, on ? 1 : 0);
}

} // namespace school::fees
