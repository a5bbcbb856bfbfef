/*
 * Builds and maintains pupils' MonthFee rows. monthRowValues works out one row's head charges,
 * concessions, late fine and totals. carryForward recomputes Total, Prev, Gtotal, Rec and Bal over
 * the last three SNO numbers, so that each row's Prev is the balance of the row before. After a
 * build, the open month's RecDetail receipts are rechained from its Gtotal and the pupil's
 * SessionFee row is updated. buildMonthRow does all this for one pupil, inside a transaction and
 * after lockPupilAccount. buildMonthRows does the same in batches: it reads shared tables once and
 * writes each batch together, and falls back to the single path where that path is needed.
 * AccountCarry keeps a pupil's rows in memory and writes only the figures that changed.
 */
#include "fees/FeeEngine.h"
#include "core/AuditTrail.h"
#include "core/DataHelpers.h"

#include "core/Money.h"
#include "core/RowWriter.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace school::fees {

namespace {

QString join(const QStringList& parts)
{
    return parts.join(QStringLiteral(", "));
}

// Total of a month row: the net charges, plus fine and late fine, less the discount.
// `r` holds the net columns in monthRowNetColumns() order from `offset`, then Fine, Disc, LtFine.
qint64 rowTotal(const Row& r, int offset)
{
    // The row layout from `offset` is n net columns, then Fine, Disc and LtFine, so the three
    // extras sit at offset + n, + n + 1 and + n + 2.
    const int n = int(monthRowNetColumns().size());
    Money sum;
    for (int i = 0; i < n; ++i)
        sum += Money::fromDb(r[offset + i]);
    sum += Money::fromDb(r[offset + n]);        // Fine
    sum -= Money::fromDb(r[offset + n + 1]);    // Disc
    sum += Money::fromDb(r[offset + n + 2]);    // LtFine
    // Nets of 1500 and 200, Fine 50, Disc 100 and LtFine 0 give 1650 whole units.
    return sum.wholeUnits();
}

QDate receiptDate(const QVariant& v)
{
    // toDate is tried first. Only a non-null value it cannot read is parsed again as text in the
    // form "05-Apr-2019". A null value yields an invalid date.
    QDate d = toDate(v);
    if (!d.isValid() && !v.isNull())
        d = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd-MMM-yyyy"));
    return d;
}

QVariant dateOrNull(const QDate& d)
{
    // An invalid date becomes a null of the date type, so the bound value keeps its type.
    return d.isValid() ? QVariant(d) : nullOf(QMetaType::QDate);
}

// The values one concession head writes to its four month-row columns.
struct HeadCharge {
    QVariant structure;    // whole units, or a fraction for pro-rated transport
    QString label;
    QVariant concession;
    qint64 net = 0;
};

HeadCharge notCharged()
{
    // A head that does not apply still writes its four columns (structure 0, label "None",
    // concession 0.0, net 0), which clears any earlier charge on a rebuilt row.
    return {qint64(0), QStringLiteral("None"), 0.0, 0};
}

// ---- one month row, whichever path builds it ------------------------------------------------

// The columns a build writes on the month row, in the order monthRowValues() gives them.
const QStringList& builtRowColumns()
{
    // Built once: the four columns (structure, label, concession, net) of each concession head in
    // kConcessionHeads order, then the 16 fixed columns. monthRowValues must append its values in
    // exactly this order, because builtRowUpdateSql pairs values with columns by position.
    static const QStringList cols = [] {
        QStringList c;
        for (ConcessionHead h : kConcessionHeads) {
            const auto& n = concessionHeadNames(h);
            for (const char* col : {n.rowStructure, n.rowLabel, n.rowConcession, n.rowNet})
                c << identifier(QString::fromLatin1(col));
        }
        for (const char* col : {"SportF", "BISERegFee", "SecurityF", "StatF", "SchSession", "ClassID", "SecID", "Conc",
                                "Fine", "Disc", "LtFine", "Prev", "Total", "Gtotal", "Rec", "Bal"})
            c << QString::fromLatin1(col);
        return c;
    }();
    return cols;
}

// The position of a column in builtRowColumns().
int builtColumn(const QString& name)
{
    // The lookup is exact and case-sensitive. An unknown name throws instead of returning -1,
    // which callers would otherwise use as an index.
    const int i = int(builtRowColumns().indexOf(name));
    if (i < 0)
        throw DbError(QStringLiteral("The month row has no column %1.").arg(name));
    return i;
}

QString builtRowUpdateSql()
{
    // Joining with " = ?, " after the leading "%1 = ?" gives, for columns {A, B}, "set A = ?, B =
    // ? where STID = ? and SNO = ?". The binds are therefore the row values followed by STID and
    // SNO.
    static const QString sql = QStringLiteral("update MonthFee set %1 = ? where STID = ? and SNO = ?")
                                   .arg(builtRowColumns().join(QStringLiteral(" = ?, ")));
    return sql;
}

// What a build needs to know about the pupil.
struct PupilFacts {
    // classId and secId stay as read, nulls included, and are written to the row as they are.
    QVariant classId;
    QVariant secId;
    bool hostel = false;
    // 0 means no vehicle, and then the transport head does not apply.
    qint64 busId = 0;
};

// What a rebuild keeps from the row as it stands (ten-thousandths; all 0 for a new row).
struct KeptAmounts {
    qint64 stat = 0, fine = 0, disc = 0, ltFine = 0, prev = 0, rec = 0;
};

// The values of builtRowColumns() for one pupil's month row. `fee` holds the structure's
// columns in kFeeColumns order, `conc` the concession's amount and label per head (null: none).
// The route fee and the previous row's balance are asked for only when the row needs them.
QVariantList monthRowValues(const MonthRowRequest& req, const QString& session, const Row& fee, const Row* conc,
                            const PupilFacts& p, const KeptAmounts& kept, qint64 sno,
                            const std::function<qint64()>& transportFee, const std::function<qint64()>& previousBalance)
{
    auto feeAmount = [&](FeeColumn c) { return Money::fromDb(fee[int(c)]).scaled(); };
    const bool hasConcession = conc != nullptr;

    // Transport: the fee of the route of the pupil's vehicle, pro-rated over the days charged.
    const bool proRate = req.fullDays > 0 && req.transportDays < req.fullDays;
    const qint64 days = proRate ? qMax(0, req.transportDays) : 1;
    const qint64 fullDays = proRate ? req.fullDays : 1;

    // Tuition and Computer are always charged. The others follow the month's switches; transport
    // also needs a vehicle, and the hostel heads need a hostel pupil.
    auto applies = [&](ConcessionHead h) {
        const HeadSwitches& s = req.heads;
        switch (h) {
        case ConcessionHead::Tuition:
        case ConcessionHead::Computer: return true;
        case ConcessionHead::Admission: return s.admission;
        case ConcessionHead::Promotion: return s.promotion;
        case ConcessionHead::Exam: return s.exam;
        case ConcessionHead::Event: return s.event;
        case ConcessionHead::Misc: return s.misc;
        case ConcessionHead::Transport: return s.transport && p.busId != 0;
        case ConcessionHead::HostelAdm: return s.hostelAdm && p.hostel;
        case ConcessionHead::HostelFee: return s.hostelFee && p.hostel;
        case ConcessionHead::HostelProm: return s.hostelProm && p.hostel;
        }
        // Reached only for a value outside the enumeration.
        return false;
    };

    QVariantList values;
    values.reserve(builtRowColumns().size());
    qint64 netSum = 0;   // whole units
    // An index is used because the concession row holds each head's amount at 2*i and its label at
    // 2*i + 1. This is the order in which the callers build the concession select (amount, then
    // label, per head in kConcessionHeads order).
    for (int i = 0; i < kConcessionHeadCount; ++i) {
        const ConcessionHead h = kConcessionHeads[std::size_t(i)];
        const auto& names = concessionHeadNames(h);
        HeadCharge c = notCharged();
        if (applies(h)) {
            const bool transport = h == ConcessionHead::Transport;
            // transportFee is called only when transport applies, so the route lookup runs only
            // then. Every other head is expected to have a feeColumn.
            const qint64 structure = transport ? transportFee() : feeAmount(*names.feeColumn);
            const qint64 concAmount = hasConcession ? Money::fromDb((*conc)[2 * i]).scaled() : 0;
            QString label = QStringLiteral("None");
            if (hasConcession) {
                const QVariant l = (*conc)[2 * i + 1];
                // A null or blank label keeps "None". Any other text is stored untrimmed.
                if (!l.isNull() && !l.toString().trimmed().isEmpty())
                    label = l.toString();
            }
            if (transport) {
                // Pro-rated amounts keep their fractions; only the net charge is rounded.
                c.structure = Money::fromScaled(Money::roundDiv(structure * days, fullDays)).toDouble();
                c.concession = Money::fromScaled(Money::roundDiv(concAmount * days, fullDays)).toDouble();
                c.net = Money::roundDiv((structure - concAmount) * days, fullDays * Money::kScale);
            } else {
                // Outside transport, the structure and the net are whole units, while the
                // concession keeps any fraction.
                c.structure = Money::fromScaled(structure).wholeUnits();
                c.concession = Money::fromScaled(concAmount).toDouble();
                c.net = Money::fromScaled(structure - concAmount).wholeUnits();
            }
            c.label = label;
        }
        // Four values per head, in the order builtRowColumns lists them.
        values << c.structure << c.label << c.concession << c.net;
        netSum += c.net;
    }

    // Heads without concession.
    const qint64 sport = req.heads.sports ? Money::fromScaled(feeAmount(FeeColumn::Sports)).wholeUnits() : 0;
    const qint64 bise = req.heads.bise ? Money::fromScaled(feeAmount(FeeColumn::Bise)).wholeUnits() : 0;
    const qint64 security = req.heads.security ? Money::fromScaled(feeAmount(FeeColumn::Security)).wholeUnits() : 0;
    // Stationery already on the row stays; otherwise it is charged when switched on.
    qint64 stat = Money::fromScaled(kept.stat).wholeUnits();
    if (stat == 0)
        stat = req.heads.stationery ? Money::fromScaled(feeAmount(FeeColumn::Stationery)).wholeUnits() : 0;
    values << sport << bise << security << stat;
    netSum += sport + bise + security + stat;

    // Late fine on the balance brought forward from the previous row.
    qint64 ltFine = kept.ltFine;
    switch (req.lateFine.mode) {
    case LateFineRule::Mode::Keep:
        break;
    case LateFineRule::Mode::Zero:
        ltFine = 0;
        break;
    case LateFineRule::Mode::OnBalance: {
        // Row 1 has no row before it, so its balance counts as 0 and previousBalance is never
        // asked.
        const qint64 balance = sno > 1 ? previousBalance() : 0;
        // The balance must be strictly above the threshold. A balance of 2000 at 5 % gives 100
        // whole units, which is then scaled back up like the kept amounts.
        ltFine = balance > req.lateFine.threshold
                     ? Money::roundDiv(balance * Money::fromDouble(req.lateFine.percent).scaled(), 100 * Money::kScale) * Money::kScale
                     : 0;
        break;
    }
    }

    // Everything is brought to the scaled form before rounding to whole units. Net 1500, fine 50,
    // discount 100 and late fine 100 make a Total of 1550.
    const qint64 total = Money::fromScaled(netSum * Money::kScale + kept.fine - kept.disc + ltFine).wholeUnits();
    const qint64 prevWhole = Money::fromScaled(kept.prev).wholeUnits();
    // With Prev 300, Gtotal is 1850, and after receipts of 1000 Bal is 850. The callers' carry may
    // then replace these figures.
    const qint64 gtotal = total + prevWhole;
    const qint64 recWhole = Money::fromScaled(kept.rec).wholeUnits();
    // Conc is 1 exactly when a concession row exists. The late fine is written with its fraction,
    // while the other amounts are whole units.
    values << session << p.classId << p.secId << (hasConcession ? 1 : 0) << Money::fromScaled(kept.fine).wholeUnits() << Money::fromScaled(kept.disc).wholeUnits()
           << Money::fromScaled(ltFine).toDouble() << prevWhole << total << gtotal << recWhole << (gtotal - recWhole);
    return values;
}

// ---- carrying balances, whichever path reads the rows ----------------------------------------

// The columns carryForward() reads, after SNO: Prev, Rec, the net columns, Fine, Disc, LtFine.
QString carryColumnsSelect(const QString& prefix = {})
{
    QStringList cols;
    // This order is what carryForward relies on: SNO at the offset, Prev at +1, Rec at +2 and the
    // net columns from +3, which is why rowTotal is read at offset + 3.
    cols << prefix + QStringLiteral("SNO") << prefix + QStringLiteral("Prev") << prefix + QStringLiteral("Rec");
    for (const QString& c : monthRowNetColumns())
        cols << prefix + identifier(c);
    cols << prefix + QStringLiteral("Fine") << prefix + QStringLiteral("Disc") << prefix + QStringLiteral("LtFine");
    return join(cols);
}

struct CarriedRow {
    qint64 sno = 0;
    qint64 total = 0, prev = 0, gtotal = 0, rec = 0, bal = 0;
    // Only the first row of the window keeps its stored Prev. Every later row takes the balance of
    // the row before it.
    bool keepsPrev = false;   // the first row of the window: its Prev stays as it is
};

// The balances carried over the window first..last of a pupil's rows, in SNO order. `rows`
// hold carryColumnsSelect()'s columns from `offset`; a missing SNO breaks the chain (the next
// row starts at 0).
std::vector<CarriedRow> carryForward(const std::vector<const Row*>& rows, qint64 first, qint64 last, int offset = 0)
{
    // Each row is paired with its SNO. The stable sort keeps the input order among equal numbers,
    // so for a repeated SNO the last row given is the one used.
    std::vector<std::pair<qint64, const Row*>> bySno;
    bySno.reserve(rows.size());
    for (const Row* r : rows)
        bySno.emplace_back(Money::unitsOf((*r)[offset]), r);
    std::stable_sort(bySno.begin(), bySno.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<CarriedRow> out;
    qint64 carried = 0;   // the balance of the row just walked; 0 after a gap
    // Every number from first to last is visited, present or not, so a gap is noticed.
    for (qint64 sno = first; sno <= last; ++sno) {
        // upper_bound finds the first entry above sno, and the entry before it is the last one
        // with SNO at or below sno. When that entry differs from sno, the number is missing.
        const auto it = std::upper_bound(bySno.begin(), bySno.end(), sno,
                                         [](qint64 n, const auto& e) { return n < e.first; });
        if (it == bySno.begin() || std::prev(it)->first != sno) {
            // After a gap the next row starts with Prev 0, unless it is the first of the window.
            carried = 0;
            continue;
        }
        const Row& r = *std::prev(it)->second;   // the last row of that number
        CarriedRow c;
        c.sno = sno;
        c.total = rowTotal(r, offset + 3);
        c.keepsPrev = sno == first;
        // Over the window 4..6, row 4 keeps its Prev of 300; with Total 1000 and Rec 800 its Bal
        // is 500. Row 5 then gets Prev 500 and, with Total 1000, Gtotal 1500.
        c.prev = c.keepsPrev ? Money::fromScaled(Money::fromDb(r[offset + 1]).scaled()).wholeUnits() : carried;
        c.gtotal = c.total + c.prev;
        c.rec = Money::fromScaled(Money::fromDb(r[offset + 2]).scaled()).wholeUnits();
        c.bal = c.gtotal - c.rec;
        out.push_back(c);
        carried = c.bal;
    }
    return out;
}

// For rows held by value, with the carry columns at the start of each row.
std::vector<CarriedRow> carryForward(const std::vector<Row>& rows, qint64 first, qint64 last)
{
    std::vector<const Row*> all;
    all.reserve(rows.size());
    for (const Row& r : rows)
        all.push_back(&r);
    return carryForward(all, first, last);
}

QString carryUpdateSql(bool keepsPrev)
{
    // The variant that keeps Prev leaves it out of the statement, so the stored Prev is untouched.
    // Its binds come from carryUpdateBinds in the same order.
    return keepsPrev ? QStringLiteral("update MonthFee set Total = ?, Gtotal = ?, Rec = ?, Bal = ? where STID = ? and SNO = ?")
                     : QStringLiteral("update MonthFee set Total = ?, Prev = ?, Gtotal = ?, Rec = ?, Bal = ? "
                                      "where STID = ? and SNO = ?");
}

QVariantList carryUpdateBinds(const CarriedRow& c, qint64 stid)
{
    if (c.keepsPrev)
        return {c.total, c.gtotal, c.rec, c.bal, stid, c.sno};
    return {c.total, c.prev, c.gtotal, c.rec, c.bal, stid, c.sno};
}

} // namespace

QString BuildResult::message() const
{
    // Only a missing fee structure has a message. Every other status gives an empty string.
    if (status == BuildStatus::NoFeeStructure)
        return QStringLiteral("Class : ") + className + QStringLiteral(" does not have fee structure. plz define it and then try.");
    return {};
}

// ---- the account lock ---------------------------------------------------------------------

void lockPupilAccount(Db& db, qint64 stid)
{
    // Locks only on PostgreSQL, and only the first time in the transaction for this pupil, keyed
    // "account <stid>". On any other database nothing is locked.
    if (!db.isPostgres() || !db.firstTimeInTransaction(QStringLiteral("account %1").arg(stid)))
        return;
    // The advisory lock covers an account that has no month row yet; the row locks make a
    // writer that does not take the advisory lock finish first.
    // Advisory locks belong to the whole database: the key names the schema too.
    // Read through the connection's kept statements: one round trip each.
    db.scalar(QStringLiteral("select pg_advisory_xact_lock(hashtext(current_schema() || ':account'), ?)"), {int(stid)});
    // Takes row locks on all of the pupil's month rows in SNO order. The selected numbers
    // themselves are not used.
    db.column(QStringLiteral("select SNO from MonthFee where STID = ? order by SNO for update"), {stid});
}

void lockPupilAccounts(Db& db, std::vector<qint64> stids)
{
    if (!db.isPostgres())
        return;
    // Sorting and removing duplicates makes every caller take its locks in ascending ID order,
    // never in a mixed order.
    std::sort(stids.begin(), stids.end());
    stids.erase(std::unique(stids.begin(), stids.end()), stids.end());
    // Pupils already locked in this transaction are skipped.
    std::vector<qint64> fresh;
    for (qint64 stid : stids)
        if (db.firstTimeInTransaction(QStringLiteral("account %1").arg(stid)))
            fresh.push_back(stid);
    // As lockPupilAccount, pupil by pupil in ID order: the list is scanned in its order.
    constexpr std::size_t kChunk = 500;
    // Works in chunks of 500 IDs to keep the number of parameters per statement bounded.
    for (std::size_t from = 0; from < fresh.size(); from += kChunk) {
        const std::size_t n = std::min(kChunk, fresh.size() - from);
        QVariantList ids;
        for (std::size_t i = 0; i < n; ++i)
            ids << int(fresh[from + i]);
        // Only the first values row casts its placeholder, which gives column1 an integer type;
        // the rest are bare placeholders. Each chunk has at least one ID, because `from` stays
        // below the size.
        QString values = QStringLiteral("(cast(? as integer))");
        for (std::size_t i = 1; i < n; ++i)
            values += QStringLiteral(", (?)");
        db.column(QStringLiteral("select pg_advisory_xact_lock(hashtext(current_schema() || ':account'), v.column1) "
                                 "from (values %1) as v")
                      .arg(values),
                  ids);
    }
    // The second pass takes the row locks of each chunk's pupils, ordered by STID and then SNO.
    for (std::size_t from = 0; from < fresh.size(); from += kChunk) {
        const std::size_t n = std::min(kChunk, fresh.size() - from);
        QVariantList ids;
        for (std::size_t i = 0; i < n; ++i)
            ids << fresh[from + i];
        db.column(QStringLiteral("select SNO from MonthFee where STID in (%1) order by STID, SNO for update").arg(placeholders(n)),
                  ids);
    }
}

// ---- carrying balances --------------------------------------------------------------------

namespace {

// The columns AccountCarry reads: carryColumnsSelect()'s, then the row's month and session and
// the figures the carry writes.
const QStringList& accountColumns()
{
    // The first columns repeat carryColumnsSelect()'s order without a prefix, so carryForward can
    // read m_rows at offset 0. The code below also reads Prev and Rec at fixed positions 1 and 2.
    static const QStringList cols = [] {
        QStringList c{QStringLiteral("SNO"), QStringLiteral("Prev"), QStringLiteral("Rec")};
        for (const QString& n : monthRowNetColumns())
            c << identifier(n);
        c << QStringLiteral("Fine") << QStringLiteral("Disc") << QStringLiteral("LtFine") << QStringLiteral("Mont")
          << QStringLiteral("SchSession") << QStringLiteral("Total") << QStringLiteral("Gtotal") << QStringLiteral("Bal");
        return c;
    }();
    return cols;
}

int accountColumn(const QString& name)
{
    // As with builtColumn, a column that is not read throws instead of yielding an index of -1.
    const int i = int(accountColumns().indexOf(name));
    if (i < 0)
        throw DbError(QStringLiteral("The carry does not read the column %1.").arg(name));
    return i;
}

// Defined with the batch path below: a stored amount that already is exactly this whole number.
bool holdsWhole(const QVariant& stored, qint64 whole);

// Writes the carried figures of several rows of one pupil with one statement.
void writeCarriedRows(Db& db, qint64 stid, const std::vector<CarriedRow>& rows)
{
    // No rows means no statement. A single row uses the plain update with its own binds.
    if (rows.empty())
        return;
    if (rows.size() == 1) {
        db.exec(carryUpdateSql(rows.front().keepsPrev), carryUpdateBinds(rows.front(), stid));
        return;
    }
    // The first row of the window keeps its Prev. The values' columns: SNO, keeps Prev, Total,
    // Prev, Gtotal, Rec, Bal.
    std::vector<QVariantList> values;
    for (const CarriedRow& c : rows)
        values.push_back({c.sno, c.keepsPrev ? 1 : 0, c.total, c.prev, c.gtotal, c.rec, c.bal});
    // Each values row is matched to the pupil's month row by SNO. The trailing STID bind applies
    // to all of them.
    execValueRows(db,
                  QStringLiteral("update MonthFee set Total = v.column3, "
                                 "Prev = case when v.column2 = 1 then MonthFee.Prev else v.column4 end, "
                                 "Gtotal = v.column5, Rec = v.column6, Bal = v.column7 from (values "),
                  QStringLiteral("(cast(? as integer), cast(? as integer), cast(? as bigint), cast(? as bigint), "
                                 "cast(? as bigint), cast(? as bigint), cast(? as bigint))"),
                  QStringLiteral(") as v where MonthFee.STID = ? and MonthFee.SNO = v.column1"), values, {stid});
}

} // namespace

// Exposes the batch path's check outside the anonymous namespace.
bool holdsWholeUnits(const QVariant& stored, qint64 whole)
{
    return holdsWhole(stored, whole);
}

// Several receipts with one statement, one with the kept statement of a single row.
void writeChainedReceipts(Db& db, qint64 stid, const std::vector<ChainedReceipt>& receipts)
{
    // As writeCarriedRows: nothing for no receipts, and a single receipt with the plain update.
    if (receipts.empty())
        return;
    if (receipts.size() == 1) {
        const ChainedReceipt& c = receipts.front();
        // due goes to Gtotal and balance goes to Bal.
        db.exec(QStringLiteral("update RecDetail set Gtotal = ?, Bal = ? where STID = ? and SNO = ?"), {c.due, c.balance, stid, c.sno});
        return;
    }
    // SNO, Gtotal, Bal.
    std::vector<QVariantList> values;
    for (const ChainedReceipt& c : receipts)
        values.push_back({c.sno, c.due, c.balance});
    execValueRows(db, QStringLiteral("update RecDetail set Gtotal = v.column2, Bal = v.column3 from (values "),
                  QStringLiteral("(cast(? as integer), cast(? as bigint), cast(? as bigint))"),
                  QStringLiteral(") as v where RecDetail.STID = ? and RecDetail.SNO = v.column1"), values, {stid});
}

AccountCarry::AccountCarry(Db& db, qint64 stid, const QString& mont) : m_db(db), m_stid(stid)
{
    // Reads the rows from the pupil's highest SNO minus 2 onward, plus the month's row even when
    // it is older. With a highest SNO of 10 this reads 8, 9 and 10, and row 4 if that is the
    // month's row. An empty month binds a null, and "Mont = null" matches no row.
    m_rows = db.rows(QStringLiteral("select %1 from MonthFee where STID = ? and (SNO >= (select max(SNO) from MonthFee "
                                    "where STID = ?) - 2 or Mont = ?) order by SNO")
                         .arg(join(accountColumns())),
                     {stid, stid, mont.isEmpty() ? nullOf(QMetaType::QString) : QVariant(mont)});
    const int iMont = accountColumn(QStringLiteral("Mont"));
    // When several rows carry the month, the last one in SNO order becomes the month row. When
    // none does, m_month keeps its initial value.
    if (!mont.isEmpty())
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (!m_rows[i][iMont].isNull() && m_rows[i][iMont].toString() == mont)
                m_month = int(i);
}

// Takes rows already read. They must be in accountColumns() order and sorted by SNO, since carry()
// takes the last row as the highest number. No month is selected until selectMonth is called.
AccountCarry::AccountCarry(Db& db, qint64 stid, std::vector<Row> rows) : m_db(db), m_stid(stid), m_rows(std::move(rows))
{
}

void AccountCarry::selectMonth(const QString& mont)
{
    // Clears the selection first, so an empty month or one with no row leaves no month selected.
    m_month = -1;
    if (mont.isEmpty())
        return;
    const int iMont = accountColumn(QStringLiteral("Mont"));
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i][iMont].isNull() && m_rows[i][iMont].toString() == mont)
            m_month = int(i);
}

std::map<qint64, AccountCarry> readAccounts(Db& db, const std::vector<qint64>& stids, const QStringList& months)
{
    // IDs are sorted and deduplicated. Empty month names are dropped, and with none left a single
    // null is bound, so "in (null)" adds no rows.
    std::vector<qint64> ids = stids;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QVariantList monthBinds;
    for (const QString& m : months)
        if (!m.isEmpty())
            monthBinds << m;
    if (monthBinds.isEmpty())
        monthBinds << nullOf(QMetaType::QString);
    std::map<qint64, std::vector<Row>> rows;
    // IDs go in chunks of 400 per query.
    constexpr std::size_t kChunk = 400;
    for (std::size_t from = 0; from < ids.size(); from += kChunk) {
        const std::size_t n = std::min(kChunk, ids.size() - from);
        QVariantList binds;
        for (std::size_t i = 0; i < n; ++i)
            binds << ids[from + i];
        binds += monthBinds;
        for (Row& r : db.rows(QStringLiteral("select STID, %1 from MonthFee m where m.STID in (%2) and (m.SNO >= "
                                             "(select max(x.SNO) from MonthFee x where x.STID = m.STID) - 2 or m.Mont in (%3)) "
                                             "order by m.STID, m.SNO")
                                  .arg(join(accountColumns()), placeholders(qsizetype(n)), placeholders(monthBinds.size())),
                              binds)) {
            // STID is removed from each row, so the rows match accountColumns() as the
            // AccountCarry constructor expects.
            const qint64 stid = Money::unitsOf(r[0]);
            r.removeFirst();
            rows[stid].push_back(std::move(r));
        }
    }
    std::map<qint64, AccountCarry> out;
    for (qint64 id : ids)
        out.emplace(std::piecewise_construct, std::forward_as_tuple(id), std::forward_as_tuple(db, id, std::move(rows[id])));
    return out;
}

QVariant AccountCarry::monthValue(const QString& column) const
{
    // Without a month this gives an invalid QVariant. A column that is not read throws.
    return hasMonth() ? m_rows[std::size_t(m_month)][accountColumn(column)] : QVariant();
}

void AccountCarry::setMonthValue(const QString& column, const QVariant& value)
{
    // Without a month the value is dropped.
    if (hasMonth())
        m_rows[std::size_t(m_month)][accountColumn(column)] = value;
}

void AccountCarry::addReceived(qint64 amount)
{
    if (!hasMonth())
        return;
    QVariant& rec = m_rows[std::size_t(m_month)][accountColumn(QStringLiteral("Rec"))];
    // A null or integer Rec stays an integer: a null counts as 0, so a null plus 200 gives 200,
    // and 500 plus 200 gives 700. Any other type goes through Money and is stored as a double. The
    // change is only in memory until carry() uses it.
    switch (rec.isNull() ? QMetaType::LongLong : rec.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        rec = QVariant(rec.toLongLong() + amount);
        break;
    default:
        rec = QVariant((Money::fromDb(rec) + Money::units(amount)).toDouble());
        break;
    }
}

// out starts with the month row's stored session, Gtotal, Rec and Bal. The carry then recomputes
// the last three SNO numbers. The month row's new figures are not written here: they go into
// out.sets and out.binds for the caller's own update. Other rows are written only when a stored
// figure differs.
CarriedMonth AccountCarry::carry()
{
    CarriedMonth out;
    const int iGtotal = accountColumn(QStringLiteral("Gtotal")), iBal = accountColumn(QStringLiteral("Bal"));
    const int iTotal = accountColumn(QStringLiteral("Total"));
    if (hasMonth()) {
        const Row& m = m_rows[std::size_t(m_month)];
        out.session = m[accountColumn(QStringLiteral("SchSession"))];
        out.gtotal = Money::unitsOf(m[iGtotal]);
        // Position 2 of accountColumns() is Rec.
        out.rec = Money::unitsOf(m[2]);
        out.bal = Money::unitsOf(m[iBal]);
    }
    // m_rows is in SNO order, so the last row holds the highest number. With no rows, or a highest
    // SNO of 0 or below, nothing is carried and out keeps only the stored figures.
    const qint64 last = m_rows.empty() ? 0 : Money::unitsOf(m_rows.back()[0]);
    if (last <= 0)
        return out;
    // The window: the last three rows; older rows are final.
    const qint64 first = last > 2 ? last - 2 : 1;
    const qint64 monthSno = hasMonth() ? Money::unitsOf(m_rows[std::size_t(m_month)][0]) : 0;
    // A repeated SNO maps to its last index, the same row carryForward uses.
    std::map<qint64, std::size_t> bySno;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        bySno[Money::unitsOf(m_rows[i][0])] = i;
    // The rows in memory take the figures written.
    auto remember = [&](const CarriedRow& c) {
        Row& r = m_rows[bySno.at(c.sno)];
        r[iTotal] = c.total;
        if (!c.keepsPrev)
            r[1] = c.prev;
        r[iGtotal] = c.gtotal;
        r[2] = c.rec;
        r[iBal] = c.bal;
    };
    std::vector<CarriedRow> changed;
    for (const CarriedRow& c : carryForward(m_rows, first, last)) {
        // The month row's figures are always returned, changed or not. Memory is updated now,
        // although the caller writes the row.
        if (hasMonth() && c.sno == monthSno) {
            out.sets << QStringLiteral("Total = ?");
            out.binds << c.total;
            if (!c.keepsPrev) {
                out.sets << QStringLiteral("Prev = ?");
                out.binds << c.prev;
            }
            out.sets << QStringLiteral("Gtotal = ?") << QStringLiteral("Rec = ?") << QStringLiteral("Bal = ?");
            out.binds << c.gtotal << c.rec << c.bal;
            out.gtotal = c.gtotal;
            out.rec = c.rec;
            out.bal = c.bal;
            remember(c);
            continue;
        }
        const Row& r = m_rows[bySno.at(c.sno)];
        // holdsWhole treats a null or a non-integer stored value as different, so such a row is
        // written again.
        if (holdsWhole(r[iTotal], c.total) && (c.keepsPrev || holdsWhole(r[1], c.prev)) && holdsWhole(r[iGtotal], c.gtotal)
            && holdsWhole(r[2], c.rec) && holdsWhole(r[iBal], c.bal))
            continue;   // already carried
        changed.push_back(c);
    }
    // All changed rows go in one statement.
    writeCarriedRows(m_db, m_stid, changed);
    for (const CarriedRow& c : changed)
        remember(c);
    return out;
}

void writeSessionPivot(Db& db, qint64 stid, const QString& session, const QString& mont, qint64 due, qint64 received,
                       qint64 balance)
{
    // pivotColumnsOf gives the month's three SessionFee columns. A month it cannot read throws
    // before anything is written.
    const PivotColumns cols = pivotColumnsOf(mont);
    if (!cols.isValid())
        throw DbError(QStringLiteral("\"%1\" is not a fee month (expected a month such as Apr-2019).").arg(mont));
    // The upsert sets only this month's three columns on the pupil's row for the session, so other
    // months' columns on that row stay. The conflict target needs a unique key on (STID,
    // SchSession).
    db.exec(QStringLiteral("insert into SessionFee (STID, SchSession, %1, %2, %3) values (?, ?, ?, ?, ?) "
                           "on conflict (STID, SchSession) do update set %1 = excluded.%1, %2 = excluded.%2, %3 = excluded.%3")
                .arg(identifier(cols.due), identifier(cols.received), identifier(cols.balance)),
            {stid, session, due, received, balance});
}

void recalcFee(Db& db, qint64 stid)
{
    // Recomputes the last three rows of the account and writes those that changed, under the
    // account lock. Nothing is done with the returned CarriedMonth.
    Transaction tx(db);
    lockPupilAccount(db, stid);
    AccountCarry(db, stid).carry();
    tx.commit();
}

HeadSwitches monthSwitches(Db& db, const QString& mont)
{
    // Only the first FeeMonthCrt row of the month (lowest SNO) counts.
    const auto rows = db.rows(QStringLiteral("select Adm, Prom, Exam, Sport, Event, Transp, Misc, HAdm, HFee, HProm, BISE, "
                                             "Stat, Security from FeeMonthCrt where Mont = ? order by SNO"),
                              {mont});
    HeadSwitches s;
    // When the month has no row, the switches keep their defaults.
    if (rows.empty())
        return s;
    const Row& r = rows.front();
    // A switch is on only when its stored value is exactly 1.
    auto on = [&](int i) { return Money::unitsOf(r[i]) == 1; };
    s.admission = on(0);
    s.promotion = on(1);
    s.exam = on(2);
    s.sports = on(3);
    s.event = on(4);
    s.transport = on(5);
    s.misc = on(6);
    s.hostelAdm = on(7);
    s.hostelFee = on(8);
    s.hostelProm = on(9);
    s.bise = on(10);
    s.stationery = on(11);
    s.security = on(12);
    return s;
}

// ---- the engine -----------------------------------------------------------------------------

FeeEngine::FeeEngine(Db& db, FeeContext context) : m_db(db), m_ctx(std::move(context))
{
}

void FeeEngine::recalcFee(qint64 stid)
{
    fees::recalcFee(m_db, stid);
}

// With no open month it returns NoOpenMonth without touching the database. It builds with the open
// month's switches and leaves the late fine as it stands.
BuildResult FeeEngine::buildOpenMonthRow(qint64 stid)
{
    BuildResult result;
    if (m_ctx.feeMonth.isEmpty()) {
        result.status = BuildStatus::NoOpenMonth;
        return result;
    }
    MonthRowRequest req;
    req.stid = stid;
    req.mont = m_ctx.feeMonth;
    req.heads = monthSwitches(m_db, m_ctx.feeMonth);
    req.lateFine = LateFineRule::keep();
    return buildMonthRow(req);
}

BuildResult FeeEngine::buildMonthRow(const MonthRowRequest& req)
{
    BuildResult result;
    // monthNumberOf gives 0 for text it cannot read, and that throws before any transaction
    // starts.
    const int monthNo = monthNumberOf(req.mont);
    if (monthNo == 0)
        throw DbError(QStringLiteral("\"%1\" is not a fee month (expected a month such as Apr-2019).").arg(req.mont));

    Transaction tx(m_db);
    // The lock comes before any read, so on PostgreSQL no other locking writer can change the
    // account between reading max(SNO) and inserting the new row.
    lockPupilAccount(m_db, req.stid);

    // The pupil, active only, with his class.
    const auto pupil = m_db.rows(QStringLiteral("select Student.ClassID, Student.SecID, Student.Hostel, Student.BusID, "
                                                "Classes.Name from Student left join Classes on Classes.ClassID = "
                                                "Student.ClassID where Student.STID = ? and Student.ACT = 1"),
                                 {req.stid});
    // An unknown or inactive pupil commits with nothing written and reports NotActive.
    if (pupil.empty()) {
        result.status = BuildStatus::NotActive;
        tx.commit();
        return result;
    }
    const Row& p = pupil.front();
    PupilFacts facts;
    facts.classId = p[0];
    facts.secId = p[1];
    // Hostel counts only when it is exactly 1. A BusID of 0 means no vehicle.
    facts.hostel = Money::unitsOf(p[2]) == 1;
    facts.busId = Money::unitsOf(p[3]);
    result.classId = Money::unitsOf(facts.classId);
    result.className = p[4].toString();

    // The class's structure for the session (the first, should there ever be more than one).
    const auto fee = m_db.rows(QStringLiteral("select %1 from Fee where ClassID = ? and SchSession = ? order by ID limit 1")
                                   .arg(feeColumnList()),
                               {facts.classId, m_ctx.session});
    // The class name is already in the result, for message().
    if (fee.empty()) {
        result.status = BuildStatus::NoFeeStructure;
        tx.commit();
        return result;
    }

    // The concession, if any; the pupil's Conc mark follows it.
    QStringList concCols;
    for (ConcessionHead h : kConcessionHeads) {
        const auto& n = concessionHeadNames(h);
        concCols << identifier(QString::fromLatin1(n.amountColumn)) << identifier(QString::fromLatin1(n.labelColumn));
    }
    const auto conc = m_db.rows(QStringLiteral("select %1 from Concession where STID = ?").arg(join(concCols)), {req.stid});
    const bool hasConcession = !conc.empty();
    // The pupil's Conc mark is rewritten on every build to match whether a concession row exists.
    m_db.exec(QStringLiteral("update Student set Conc = ? where STID = ?"), {hasConcession ? 1 : 0, req.stid});

    // The month row: found, or created at the end of the pupil's account.
    const auto existing = m_db.rows(QStringLiteral("select SNO, StatF, Fine, Disc, LtFine, Prev, Rec from MonthFee "
                                                   "where STID = ? and Mont = ?"),
                                    {req.stid, req.mont});
    qint64 sno = 0;
    KeptAmounts kept;
    if (existing.empty()) {
        // A new row goes after the pupil's highest SNO: with rows 1..7 it becomes 8. It is
        // inserted with only its key fields and then filled by the same update that rebuilds an
        // existing row.
        sno = Money::unitsOf(m_db.scalar(QStringLiteral("select coalesce(max(SNO), 0) from MonthFee where STID = ?"), {req.stid})) + 1;
        m_db.exec(QStringLiteral("insert into MonthFee (STID, SNO, Mont, MonthNo, Dat, SecID, FRecpt) values (?, ?, ?, ?, ?, ?, 0)"),
                  {req.stid, sno, req.mont, monthNo, m_ctx.today, facts.secId});
        result.created = true;
    } else {
        const Row& e = existing.front();
        sno = Money::unitsOf(e[0]);
        // The order is that of KeptAmounts: StatF, Fine, Disc, LtFine, Prev, Rec.
        kept = {Money::fromDb(e[1]).scaled(), Money::fromDb(e[2]).scaled(), Money::fromDb(e[3]).scaled(), Money::fromDb(e[4]).scaled(), Money::fromDb(e[5]).scaled(), Money::fromDb(e[6]).scaled()};
    }
    result.sno = int(sno);

    // The route fee is read only if the transport head applies.
    auto transportFee = [&]() -> qint64 {
        return Money::fromDb(m_db.scalar(QStringLiteral("select TripFee.Fee from Transport inner join TripFee on "
                                                 "Transport.Rout = TripFee.ID where Transport.VID = ?"),
                                  {facts.busId})).scaled();
    };
    auto previousBalance = [&]() -> qint64 {
        // Reads the stored Bal of the row before, as it stands before this build's carry.
        return Money::unitsOf(m_db.scalar(QStringLiteral("select Bal from MonthFee where STID = ? and SNO = ?"), {req.stid, sno - 1}));
    };
    QVariantList binds = monthRowValues(req, m_ctx.session, fee.front(), hasConcession ? &conc.front() : nullptr, facts, kept,
                                        sno, transportFee, previousBalance);
    // STID and SNO fill the update's where clause.
    binds << req.stid << sno;
    m_db.exec(builtRowUpdateSql(), binds);

    // The carry replaces the Total, Prev, Gtotal and Bal just written with carried figures.
    // Receipts and the pivot then follow the context's open month, which need not be req.mont.
    fees::recalcFee(m_db, req.stid);
    rechainReceipts(req.stid);
    refreshSessionPivot(req.stid);
    tx.commit();
    return result;
}

// ---- many pupils at once --------------------------------------------------------------------

namespace {

// Pupils per batch: each batch reads with one query per table and writes its month rows with
// one statement (about 70 values a row, well within both databases' limits).
constexpr int kPupilsPerBatch = 100;

// A stored amount that already is exactly this whole number (so writing it again changes nothing).
bool holdsWhole(const QVariant& stored, qint64 whole)
{
    if (!stored.isValid() || stored.isNull())
        return false;
    switch (stored.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return stored.toLongLong() == whole;
    case QMetaType::QString: {
        bool ok = false;
        const qint64 v = stored.toString().toLongLong(&ok);
        return ok && v == whole;
    }
    default:
        return false;
    }
}

// Columns of the batch's read of month rows: STID, StatF, Bal, Total, Gtotal, then the carry
// columns (SNO first).
enum : int { kmStid = 0, kmStat, kmBal, kmTotal, kmGtotal, kmCarry };

} // namespace

// All pupils run inside one transaction. afterEach receives each pupil's result, and a false
// return makes the method return false before committing. A month that is not the open one, or a
// month row that is not the last of its account, goes through buildMonthRow pupil by pupil.
bool FeeEngine::buildMonthRows(const MonthRowRequest& req, const QVariantList& stids,
                               const std::function<bool(const BuildResult&)>& afterEach)
{
    const int monthNo = monthNumberOf(req.mont);
    if (monthNo == 0)
        throw DbError(QStringLiteral("\"%1\" is not a fee month (expected a month such as Apr-2019).").arg(req.mont));
    Transaction tx(m_db);
    auto oneByOne = [&](qint64 stid) {
        MonthRowRequest single = req;
        single.stid = stid;
        return buildMonthRow(single);
    };
    if (m_ctx.feeMonth != req.mont) {
        // Receipts and pivot follow the open month, not this one: the single-pupil path knows how.
        for (const QVariant& id : stids)
            if (!afterEach(oneByOne(Money::unitsOf(id))))
                return false;
        tx.commit();
        return true;
    }
    // The month's pivot columns are worked out once for the run.
    const PivotColumns pivot = pivotColumnsOf(req.mont);

    // Read once for the run: structures (the first per class), concessions, route fees.
    std::map<qint64, Row> feeByClass;
    // Rows are in ID order and only the first per class is kept, as the single path's "order by ID
    // limit 1" does. ClassID is stripped so each row matches the fee column layout.
    for (Row& r : m_db.rows(QStringLiteral("select ClassID, %1 from Fee where SchSession = ? and ClassID is not null order by ID")
                                .arg(feeColumnList()),
                            {m_ctx.session})) {
        const qint64 classId = Money::unitsOf(r[0]);
        if (feeByClass.find(classId) == feeByClass.end()) {
            r.removeFirst();
            feeByClass.emplace(classId, std::move(r));
        }
    }
    QStringList concCols;
    for (ConcessionHead h : kConcessionHeads) {
        const auto& n = concessionHeadNames(h);
        concCols << identifier(QString::fromLatin1(n.amountColumn)) << identifier(QString::fromLatin1(n.labelColumn));
    }
    std::map<qint64, Row> concByPupil;
    // Every pupil's concession is read. A pupil with several rows keeps the first one read.
    for (Row& r : m_db.rows(QStringLiteral("select STID, %1 from Concession").arg(join(concCols)))) {
        const qint64 stid = Money::unitsOf(r[0]);
        r.removeFirst();
        concByPupil.emplace(stid, std::move(r));
    }
    std::map<qint64, QVariant> routeFeeByVehicle;
    // Route fees are keyed by vehicle, and the first fee read per vehicle is kept.
    for (const Row& r : m_db.rows(QStringLiteral("select Transport.VID, TripFee.Fee from Transport inner join TripFee on "
                                                 "Transport.Rout = TripFee.ID")))
        routeFeeByVehicle.emplace(Money::unitsOf(r[0]), r[1]);

    // Kept for the run.
    RowWriter updateRow(m_db, builtRowUpdateSql());
    RowWriter carryKeepingPrev(m_db, carryUpdateSql(true));
    RowWriter carryWithPrev(m_db, carryUpdateSql(false));
    RowWriter rechain(m_db, QStringLiteral("update RecDetail set Gtotal = ?, Bal = ? where STID = ? and SNO = ?"));
    const QStringList& columns = builtRowColumns();
    // Positions in the built values are looked up once; a missing column throws before anything is
    // written.
    const int iPrev = builtColumn(QStringLiteral("Prev")), iRec = builtColumn(QStringLiteral("Rec"));
    const int iFine = builtColumn(QStringLiteral("Fine")), iDisc = builtColumn(QStringLiteral("Disc"));
    const int iLtFine = builtColumn(QStringLiteral("LtFine")), iTotal = builtColumn(QStringLiteral("Total"));
    const int iGtotal = builtColumn(QStringLiteral("Gtotal")), iBal = builtColumn(QStringLiteral("Bal"));
    std::vector<int> iNet;
    for (const QString& c : monthRowNetColumns())
        iNet.push_back(builtColumn(c));
    // Rows gathered for a batch and written at its end: on PostgreSQL each batch's new month rows
    // (and pivot rows) go in with one statement, on SQLite row by row through a compiled statement.
    BulkInsert monthRows(m_db, QStringLiteral("MonthFee"),
                         QStringList{QStringLiteral("STID"), QStringLiteral("SNO"), QStringLiteral("Mont"),
                                     QStringLiteral("MonthNo"), QStringLiteral("Dat"), QStringLiteral("FRecpt")}
                             + columns);
    BulkInsert pivotRows(m_db, QStringLiteral("SessionFee"),
                         {QStringLiteral("STID"), QStringLiteral("SchSession"), pivot.due, pivot.received, pivot.balance},
                         QStringLiteral("on conflict (STID, SchSession) do update set %1 = excluded.%1, "
                                        "%2 = excluded.%2, %3 = excluded.%3")
                             .arg(identifier(pivot.due), identifier(pivot.received), identifier(pivot.balance)));

    // The month's rows and receipts already there (the month generated again), read once before
    // the run writes: the run comes to each pupil once, and changes only that pupil's rows.
    // (Asked for batch by batch, the month's rows would be looked through again by every batch.)
    std::map<qint64, qint64> monthRowByPupil;
    // One month row per pupil is kept; emplace ignores a later row for the same STID.
    for (const Row& r : m_db.rows(QStringLiteral("select STID, SNO from MonthFee where Mont = ?"), {req.mont}))
        monthRowByPupil.emplace(Money::unitsOf(r[0]), Money::unitsOf(r[1]));
    std::map<qint64, std::vector<Row>> receiptsByPupil;
    // Receipts come per pupil in date then SNO order, the same order rechainReceipts uses.
    for (Row& r : m_db.rows(QStringLiteral("select STID, SNO, Rec, Gtotal, Bal from RecDetail where SchSession = ? and "
                                           "Mont = ? order by STID, dat, SNO"),
                            {m_ctx.session, req.mont}))
        receiptsByPupil[Money::unitsOf(r[0])].push_back(std::move(r));

    // Batches of kPupilsPerBatch IDs, taken in the order given.
    for (qsizetype from = 0; from < stids.size(); from += kPupilsPerBatch) {
        const QVariantList batch = stids.mid(from, kPupilsPerBatch);
        const QString in = placeholders(batch.size());

        std::map<qint64, Row> pupils;
        // Only active pupils are read. An ID without a row here reports NotActive.
        for (Row& r : m_db.rows(QStringLiteral("select Student.sTID, Student.ClassID, Student.SecID, Student.Hostel, "
                                               "Student.BusID, Classes.Name, Student.Conc from Student left join Classes "
                                               "on Classes.ClassID = Student.ClassID where Student.ACT = 1 and "
                                               "Student.sTID in (%1)")
                                    .arg(in),
                                batch))
            pupils.emplace(Money::unitsOf(r[0]), std::move(r));

        // The rows the carry needs, reached by the key from the end of each account: the last two
        // before a new row, or the month's row (when it is the last) and the two before it. A
        // month row that is not the last is built on its own.
        QString windows = QStringLiteral("(cast(? as integer), cast(? as integer))");
        QVariantList windowBinds;
        for (const auto& [stid, p] : pupils) {
            // Only the first pair carries the casts; each later pupil appends bare placeholders.
            if (windowBinds.size() >= 2)
                windows += QStringLiteral(", (?, ?)");
            windowBinds << stid << (monthRowByPupil.count(stid) ? 2 : 1);
        }
        std::map<qint64, std::vector<Row>> rowsByPupil;
        // A batch with no active pupil skips the query, since a values list cannot be empty.
        if (!windowBinds.isEmpty()) {
            for (Row& r : m_db.rows(QStringLiteral("select m.STID, m.StatF, m.Bal, m.Total, m.Gtotal, %1 from (values %2) as v "
                                                   "cross join MonthFee m where m.STID = v.column1 and m.SNO >= (select "
                                                   "max(t.SNO) from MonthFee t where t.STID = v.column1) - v.column2")
                                        .arg(carryColumnsSelect(QStringLiteral("m.")), windows),
                                    windowBinds))
                rowsByPupil[Money::unitsOf(r[kmStid])].push_back(std::move(r));
        }

        std::vector<QVariantList> newRows;   // the month rows to insert
        std::vector<QVariantList> rebuilt, carries, carriesWithPrev, receipts;
        QVariantList concOn, concOff;  // pupils whose Conc mark changes
        std::vector<QVariantList> pivots;

        for (const QVariant& id : batch) {
            const qint64 stid = Money::unitsOf(id);
            BuildResult result;
            const auto pit = pupils.find(stid);
            if (pit == pupils.end()) {
                result.status = BuildStatus::NotActive;
                if (!afterEach(result))
                    return false;
                continue;
            }
            const Row& p = pit->second;
            PupilFacts facts;
            facts.classId = p[1];
            facts.secId = p[2];
            facts.hostel = Money::unitsOf(p[3]) == 1;
            facts.busId = Money::unitsOf(p[4]);
            result.classId = Money::unitsOf(facts.classId);
            result.className = p[5].toString();
            const auto fit = facts.classId.isNull() ? feeByClass.end() : feeByClass.find(Money::unitsOf(facts.classId));
            if (fit == feeByClass.end()) {
                result.status = BuildStatus::NoFeeStructure;
                if (!afterEach(result))
                    return false;
                continue;
            }

            // Pupils with no month rows share one empty list.
            static const std::vector<Row> kNoRows;
            const auto rit = rowsByPupil.find(stid);
            const std::vector<Row>& rows = rit == rowsByPupil.end() ? kNoRows : rit->second;
            // top is the account's highest SNO among the rows read, or 0 when there are none.
            qint64 top = 0;
            for (const Row& r : rows)
                top = qMax(top, Money::unitsOf(r[kmCarry]));
            const Row* existing = nullptr;
            if (const auto mit = monthRowByPupil.find(stid); mit != monthRowByPupil.end()) {
                // The pupil goes through the single path, which opens and locks on its own.
                // afterEach still gets that pupil's result.
                if (mit->second != top) {
                    // The month's row is not the last of the account: built on its own.
                    if (!afterEach(oneByOne(stid)))
                        return false;
                    continue;
                }
                for (const Row& r : rows)
                    if (Money::unitsOf(r[kmCarry]) == top)
                        existing = &r;
            }

            const auto cit = concByPupil.find(stid);
            const Row* conc = cit == concByPupil.end() ? nullptr : &cit->second;
            // The Conc mark is queued only when the stored value differs from whether a concession
            // exists.
            if (!holdsWhole(p[6], conc ? 1 : 0))
                (conc ? concOn : concOff) << stid;

            // A rebuilt row keeps its number, and a new one follows the last: with top 9 the new
            // row is 10, and with no rows it is 1.
            const qint64 sno = existing ? top : top + 1;
            KeptAmounts kept;
            if (existing) {
                const Row& e = *existing;
                // Fine, Disc and LtFine come after SNO, Prev, Rec and the net columns in the carry
                // block, so they sit at kmCarry + 3 + n onward. Prev and Rec sit at kmCarry + 1
                // and + 2.
                kept = {Money::fromDb(e[kmStat]).scaled(), Money::fromDb(e[kmCarry + 3 + int(iNet.size())]).scaled(), Money::fromDb(e[kmCarry + 4 + int(iNet.size())]).scaled(),
                        Money::fromDb(e[kmCarry + 5 + int(iNet.size())]).scaled(), Money::fromDb(e[kmCarry + 1]).scaled(), Money::fromDb(e[kmCarry + 2]).scaled()};
            }
            // A vehicle with no route fee charges 0.
            auto transportFee = [&]() -> qint64 {
                const auto v = routeFeeByVehicle.find(facts.busId);
                return v == routeFeeByVehicle.end() ? 0 : Money::fromDb(v->second).scaled();
            };
            // Uses the Bal read before the run, and 0 when row sno - 1 was not read.
            auto previousBalance = [&]() -> qint64 {
                for (const Row& r : rows)
                    if (Money::unitsOf(r[kmCarry]) == sno - 1)
                        return Money::unitsOf(r[kmBal]);
                return 0;
            };
            QVariantList values = monthRowValues(req, m_ctx.session, fit->second, conc, facts, kept, sno, transportFee,
                                                 previousBalance);

            // Carry the balances over the last three rows, the new one among them.
            const qint64 first = sno > 2 ? sno - 2 : 1;
            std::vector<const Row*> window;   // rows as read: the carry columns from kmCarry
            // Rows read fall at SNO first..sno - 1, at most two of them, so index n - first is 0
            // or 1.
            const Row* stored[3] = {nullptr, nullptr, nullptr};
            for (const Row& r : rows) {
                const qint64 n = Money::unitsOf(r[kmCarry]);
                if (n >= first && n < sno) {
                    window.push_back(&r);
                    stored[n - first] = &r;
                }
            }
            // The built row starts with kmCarry empty values, so its carry columns sit at the same
            // offset as the rows read.
            Row built(kmCarry);
            built.reserve(kmCarry + 6 + qsizetype(iNet.size()));
            // Prev and Rec are the values monthRowValues kept from the stored row (0 for a new
            // row).
            built << sno << values[iPrev] << values[iRec];
            for (int i : iNet)
                built << values[i];
            built << values[iFine] << values[iDisc] << values[iLtFine];
            window.push_back(&built);
            // The carry includes the new row. Its figures go straight into `values`, while older
            // rows are queued only when a stored figure differs.
            for (const CarriedRow& c : carryForward(window, first, sno, kmCarry)) {
                if (c.sno == sno) {
                    values[iTotal] = c.total;
                    if (!c.keepsPrev)
                        values[iPrev] = c.prev;
                    values[iGtotal] = c.gtotal;
                    values[iRec] = c.rec;
                    values[iBal] = c.bal;
                    continue;
                }
                // The carry returns only rows that are present, and every present row other than
                // sno is one read, so the slot is set.
                const Row& r = *stored[c.sno - first];
                const bool same = holdsWhole(r[kmTotal], c.total) && (c.keepsPrev || holdsWhole(r[kmCarry + 1], c.prev)) &&
                                  holdsWhole(r[kmGtotal], c.gtotal) && holdsWhole(r[kmCarry + 2], c.rec) &&
                                  holdsWhole(r[kmBal], c.bal);
                if (!same)
                    (c.keepsPrev ? carries : carriesWithPrev).push_back(carryUpdateBinds(c, stid));
            }

            // The month's receipts, chained from its grand total.
            const qint64 gtotal = Money::unitsOf(values[iGtotal]);
            // Each receipt gets the due before it as Gtotal and the due less its own amount as
            // Bal. A Gtotal of 1850 with receipts of 1000 and 500 gives (1850, 850) then (850,
            // 350). Only receipts that differ are written.
            if (const auto recIt = receiptsByPupil.find(stid); recIt != receiptsByPupil.end()) {
                qint64 due = gtotal;
                for (const Row& r : recIt->second) {
                    const qint64 paid = Money::fromScaled(Money::fromDb(r[2]).scaled()).wholeUnits();
                    if (!holdsWhole(r[3], due) || !holdsWhole(r[4], due - paid))
                        receipts.push_back({due, due - paid, stid, r[1]});
                    due -= paid;
                }
            }
            // Every built pupil gets a pivot row of Gtotal, Rec and Bal.
            pivots.push_back({stid, m_ctx.session, gtotal, Money::unitsOf(values[iRec]), Money::unitsOf(values[iBal])});

            if (existing) {
                values << stid << sno;
                rebuilt.push_back(std::move(values));
            } else {
                QVariantList row;
                row.reserve(6 + values.size());
                row << stid << sno << req.mont << monthNo << m_ctx.today << 0;
                row.append(std::move(values));
                newRows.push_back(std::move(row));
                result.created = true;
            }
            result.sno = int(sno);
            // afterEach runs before the batch's writes, so a false return leaves the current batch
            // unwritten.
            if (!afterEach(result))
                return false;
        }

        // The batch's writes.
        for (const QVariantList& r : newRows)
            monthRows.add(r);
        // New rows are written before the carries of older rows and the rechained receipts.
        monthRows.flush();
        for (const QVariantList& b : rebuilt)
            updateRow.write(b);
        for (const QVariantList& b : carries)
            carryKeepingPrev.write(b);
        for (const QVariantList& b : carriesWithPrev)
            carryWithPrev.write(b);
        for (const QVariantList& b : receipts)
            rechain.write(b);
        // Conc marks go in one statement per value.
        if (!concOn.isEmpty())
            m_db.exec(QStringLiteral("update Student set Conc = 1 where STID in (%1)").arg(placeholders(concOn.size())), concOn);
        if (!concOff.isEmpty())
            m_db.exec(QStringLiteral("update Student set Conc = 0 where STID in (%1)").arg(placeholders(concOff.size())), concOff);
        for (const QVariantList& r : pivots)
            pivotRows.add(r);
        pivotRows.flush();
    }
    tx.commit();
    return true;
}

// ---- receipts and pivot -------------------------------------------------------------------

void FeeEngine::rechainReceipts(qint64 stid)
{
    // Only the open month's receipts are chained. Without an open month nothing is done.
    if (m_ctx.feeMonth.isEmpty())
        return;
    Transaction tx(m_db);
    lockPupilAccount(m_db, stid);
    const Lookup g = m_db.lookup(QStringLiteral("select Gtotal from MonthFee where STID = ? and Mont = ?"), {stid, m_ctx.feeMonth});
    // With no month row there is nothing to chain from.
    if (!g.found()) {
        tx.commit();
        return;
    }
    qint64 due = Money::fromDb(g.value).wholeUnits();
    const auto receipts = m_db.rows(QStringLiteral("select SNO, Rec, Gtotal, Bal from RecDetail where STID = ? and SchSession = ? "
                                                   "and Mont = ? order by dat, SNO"),
                                    {stid, m_ctx.session, m_ctx.feeMonth});
    std::vector<ChainedReceipt> changed;
    for (const Row& r : receipts) {
        // Each receipt counts in whole units. The running due drops by it whether or not the
        // receipt needed writing.
        const qint64 paid = Money::fromDb(r[1]).wholeUnits();
        if (!holdsWhole(r[2], due) || !holdsWhole(r[3], due - paid))
            changed.push_back({Money::unitsOf(r[0]), due, due - paid});
        due -= paid;
    }
    writeChainedReceipts(m_db, stid, changed);
    tx.commit();
}

void FeeEngine::refreshSessionPivot(qint64 stid)
{
    if (m_ctx.feeMonth.isEmpty())
        return;
    // An empty session makes each month row use its own SchSession.
    refreshSessionPivot(stid, m_ctx.feeMonth, QString());
}

void FeeEngine::refreshSessionPivot(qint64 stid, const QString& mont, const QString& session)
{
    const PivotColumns cols = pivotColumnsOf(mont);
    if (!cols.isValid())
        throw DbError(QStringLiteral("\"%1\" is not a fee month (expected a month such as Apr-2019).").arg(mont));
    Transaction tx(m_db);
    lockPupilAccount(m_db, stid);
    const auto rows = m_db.rows(QStringLiteral("select SchSession, Gtotal, Rec, Bal from MonthFee where STID = ? and Mont = ? "
                                               "order by SNO"),
                                {stid, mont});
    for (const Row& r : rows) {
        QString sess = session;
        // The session comes from the argument if given, else from the row's SchSession, else from
        // the context's session.
        if (sess.isEmpty())
            sess = r[0].isNull() || r[0].toString().isEmpty() ? m_ctx.session : r[0].toString();
        // One pivot write per matching month row, in SNO order.
        writeSessionPivot(m_db, stid, sess, mont, Money::unitsOf(r[1]), Money::unitsOf(r[2]), Money::unitsOf(r[3]));
    }
    tx.commit();
}

int FeeEngine::backfillReceipts()
{
    Transaction tx(m_db);
    // Finds month rows with Rec above 0 but no RecDetail row for the same STID and Mont, and gives
    // each one receipt carrying the whole amount.
    const auto rows = m_db.rows(QStringLiteral(
        "select MonthFee.STID, MonthFee.Mont, MonthFee.RecDate, MonthFee.Gtotal, MonthFee.Rec, sum(RecDetail.Rec) "
        "from MonthFee left outer join RecDetail on MonthFee.STID = RecDetail.STID and MonthFee.Mont = RecDetail.Mont "
        "group by MonthFee.STID, MonthFee.SNO, MonthFee.Mont, MonthFee.Rec, MonthFee.RecDate, MonthFee.Gtotal "
        "having MonthFee.Rec > 0 and sum(RecDetail.Rec) is null "
        "order by MonthFee.STID, MonthFee.SNO"));
    for (const Row& r : rows) {
        const qint64 stid = Money::unitsOf(r[0]);
        // Read after each insert, so two rows of one pupil get consecutive receipt numbers: after
        // a highest SNO of 4 they get 5 and then 6.
        const qint64 sno = Money::unitsOf(m_db.scalar(QStringLiteral("select coalesce(max(SNO), 0) from RecDetail where STID = ?"), {stid})) + 1;
        const qint64 gtotal = Money::unitsOf(r[3]);
        const qint64 rec = Money::unitsOf(r[4]);
        // RecNo is 0, Bal is Gtotal less Rec, and the session is the context's own, whatever the
        // month row holds.
        m_db.exec(QStringLiteral("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession) "
                                 "values (?, ?, ?, ?, 0, ?, ?, ?, ?)"),
                  {sno, stid, r[1], dateOrNull(receiptDate(r[2])), gtotal, rec, gtotal - rec, m_ctx.session});
        // Each inserted receipt gets its own audit entry with the same number, date and amount.
        audit::Entry line;
        line.kind = QString::fromLatin1(audit::kind::Receipt);
        line.action = QStringLiteral("Insert");
        line.table = QStringLiteral("RecDetail");
        line.key = QStringLiteral("STID %1, SNO %2").arg(stid).arg(sno);
        line.stid = stid;
        line.mont = r[1].toString();
        line.docNo = sno;
        line.docDate = receiptDate(r[2]);
        line.amount = rec;
        line.value(QStringLiteral("Received"), rec);
        line.reason = QStringLiteral("Itemised from the month row");
        audit::record(m_db, line);
    }
    tx.commit();
    // The count equals the number of receipts inserted.
    return int(rows.size());
}

} // namespace school::fees
