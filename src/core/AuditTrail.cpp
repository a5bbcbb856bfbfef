/*
 * Writes and reads the append-only audit trail. A caller builds an Entry with about() and then
 * change(), value() or was(), which join "name=value" figures into the before and after texts.
 * record() or recordMany() then gives each line the connection's actor, the current time and a
 * number, and inserts it; either one throws first when no transaction is open. Actors are kept per
 * connection name behind a mutex; without one, the user and computer name from app() are used.
 * Reading builds one filtered query ordered by SNO and maps its columns into Line values.
 */
#include "core/AuditTrail.h"

#include "core/AppContext.h"
#include "core/Money.h"

#include <QHash>
#include <QMutex>
#include <QTime>

#include <algorithm>

namespace school::audit {

namespace {

// Every access to g_actors goes through this lock, in setActor, forgetActor and actorOf alike.
QMutex g_actorsMutex;
// QHash::insert replaces, so a second setActor on the same connection name overwrites the first.
QHash<QString, Actor> g_actors;   // by connection name
// When false, record and recordMany return after the transaction check without writing; in this
// code only TrailOffForBenchmark changes it.
bool g_trailOn = true;

// The separator goes only between figures: appending Discount=0 and then Misc=100 gives
// "Discount=0; Misc=100".
void appendFigure(QString& to, const QString& name, const QString& value)
{
    if (!to.isEmpty())
        to += QStringLiteral("; ");
    to += name + QLatin1Char('=') + value;
}

// An empty text is bound as a typed null string, so blank columns are stored as NULL rather than
// as an empty text.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// Zero means "none" for stid, eid and docNo, so it is stored as a NULL of the 64-bit integer type.
QVariant numberOrNull(qint64 n)
{
    return n == 0 ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(n);
}

} // namespace

// The list spells out each kind:: constant in turn, so a new kind appears in the pick list only
// once it is added here as well.
QStringList kinds()
{
    return {QString::fromLatin1(kind::Receipt), QString::fromLatin1(kind::ReceiptDeleted),
            QString::fromLatin1(kind::MonthFee), QString::fromLatin1(kind::Discount),
            QString::fromLatin1(kind::Concession), QString::fromLatin1(kind::FeeStructure),
            QString::fromLatin1(kind::FeeRun), QString::fromLatin1(kind::MonthClosed),
            QString::fromLatin1(kind::BalanceAdjustment), QString::fromLatin1(kind::BankEntry),
            QString::fromLatin1(kind::Bank), QString::fromLatin1(kind::Expense),
            QString::fromLatin1(kind::SupplierAccount), QString::fromLatin1(kind::SalaryRun),
            QString::fromLatin1(kind::SalaryPayment), QString::fromLatin1(kind::Advance),
            QString::fromLatin1(kind::Security), QString::fromLatin1(kind::User),
            QString::fromLatin1(kind::Rights), QString::fromLatin1(kind::DatabaseTool),
            QString::fromLatin1(kind::DataClearing), QString::fromLatin1(kind::Promotion),
            QString::fromLatin1(kind::Import)};
}

// kind and action are read as Latin-1 C strings, such as the kind:: constants; every other field
// keeps its default (zero numbers, empty texts, null date).
Entry Entry::about(const char* kind, const char* action, const QString& table, const QString& key)
{
    Entry e;
    e.kind = QString::fromLatin1(kind);
    e.action = QString::fromLatin1(action);
    e.table = table;
    e.key = key;
    return e;
}

// Numbers become plain decimal text: change("Discount", 0, 100) adds Discount=0 to before and
// Discount=100 to after.
Entry& Entry::change(const QString& name, qint64 b, qint64 a)
{
    return change(name, QString::number(b), QString::number(a));
}

// Each call appends to both texts, so before and after list the same names in the same order.
Entry& Entry::change(const QString& name, const QString& b, const QString& a)
{
    appendFigure(before, name, b);
    appendFigure(after, name, a);
    return *this;
}

// Touches only after; a line built from value() alone keeps an empty before, which is stored as
// NULL.
Entry& Entry::value(const QString& name, qint64 v)
{
    return value(name, QString::number(v));
}

Entry& Entry::value(const QString& name, const QString& v)
{
    appendFigure(after, name, v);
    return *this;
}

Entry& Entry::was(const QString& name, qint64 v)
{
    return was(name, QString::number(v));
}

// The mirror of value(): only before grows, for rows that are being removed.
Entry& Entry::was(const QString& name, const QString& v)
{
    appendFigure(before, name, v);
    return *this;
}

// Keyed by connection name, so Db objects sharing a connection name also share an actor.
void setActor(Db& db, const Actor& actor)
{
    QMutexLocker lock(&g_actorsMutex);
    g_actors.insert(db.connectionName(), actor);
}

// After this, actorOf for the connection falls back to the program's logged-in user.
void forgetActor(Db& db)
{
    QMutexLocker lock(&g_actorsMutex);
    g_actors.remove(db.connectionName());
}

// The lookup sits in its own block so that the mutex is released before app() is read.
Actor actorOf(Db& db)
{
    {
        QMutexLocker lock(&g_actorsMutex);
        const auto it = g_actors.constFind(db.connectionName());
        if (it != g_actors.constEnd())
            return *it;
    }
    const AppContext& a = app();
    // Fallback: the current user (empty before login) and the stored computer name, or
    // localComputerName() while that is unset.
    return {a.currentUser, a.computerName.isEmpty() ? localComputerName() : a.computerName};
}

// Saving the earlier flag lets nested instances restore it correctly as they end in reverse order.
TrailOffForBenchmark::TrailOffForBenchmark() : m_previous(g_trailOn)
{
    g_trailOn = false;
}

TrailOffForBenchmark::~TrailOffForBenchmark()
{
    g_trailOn = m_previous;
}

namespace {

// Runs before the g_trailOn check, so a change outside a transaction is refused even while the
// trail is switched off.
void requireTransaction(Db& db, const Entry& e)
{
    if (db.transactionDepth() == 0)
        throw DbError(QStringLiteral("A line of the audit trail (%1) was to be written outside the transaction of its change. "
                                     "Nothing was written.")
                          .arg(e.kind));
}

// The values of a line after its number, in the order of kLineColumns.
QVariantList lineValues(const Entry& e, const Actor& who, const QDateTime& now)
{
    // Texts are cut to their column widths (user 100, workstation 255, key and reason 250), and
    // the time becomes "HH:mm:ss" text. An invalid docDate is bound as a null date. amount is
    // bound as it is, so unlike stid an amount of 0 is stored as 0.
    return {now.date(), now.time().toString(QStringLiteral("HH:mm:ss")), who.user.left(100), who.workstation.left(255),
            e.kind, e.action, e.table, e.key.left(250), numberOrNull(e.stid), numberOrNull(e.eid), textOrNull(e.mont),
            numberOrNull(e.docNo), e.docDate.isValid() ? QVariant(e.docDate) : QVariant(QMetaType(QMetaType::QDate)),
            e.amount, textOrNull(e.before), textOrNull(e.after), textOrNull(e.reason.left(250))};
}

// SNO comes first in this shared head, so record's SQL expression and recordMany's bound number
// both land in the same column.
const char* const kLineColumns = "insert into AuditTrail (SNO, Dat, Tim, USR, CompN, Kind, Act, TabName, RowKey, STID, EID, "
                                 "Mont, DocNo, DocDate, Amount, OldVal, NewVal, Reason) ";

} // namespace

void record(Db& db, const Entry& e)
{
    requireTransaction(db, e);
    if (!g_trailOn)
        return;
    // The actor and the time are read once per call, so the change and its line carry the same
    // moment.
    const Actor who = actorOf(db);
    const QDateTime now = QDateTime::currentDateTime();
    // PostgreSQL: a sequence, so that two workstations never wait for each other's number.
    // SQLite: one writer at a time (BEGIN IMMEDIATE), so the largest number + 1 is free.
    const QString sno = db.isPostgres() ? QStringLiteral("nextval('audittrail_sno')")
                                        : QStringLiteral("(select coalesce(max(SNO), 0) + 1 from AuditTrail)");
    // Only the number expression is spliced in as SQL text; the 17 placeholders that follow take
    // lineValues' 17 values in order.
    db.exec(QString::fromLatin1(kLineColumns)
                + QStringLiteral("values (%1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(sno),
            lineValues(e, who, now));
}

// An empty list returns before the transaction check, so it writes nothing and never throws.
void recordMany(Db& db, const std::vector<Entry>& entries)
{
    if (entries.empty())
        return;
    // All lines share one transaction, so only the first entry's kind is named in the error.
    requireTransaction(db, entries.front());
    if (!g_trailOn)
        return;
    // Every line of the batch gets the same actor and the same timestamp.
    const Actor who = actorOf(db);
    const QDateTime now = QDateTime::currentDateTime();
    // The numbers, in the order of the lines: from the sequence, or after the largest.
    std::vector<qint64> numbers;
    numbers.reserve(entries.size());
    // One query fetches the whole batch's numbers from the sequence in a single round trip.
    if (db.isPostgres()) {
        for (const QVariant& v : db.column(QStringLiteral("select nextval('audittrail_sno') from generate_series(1, ?)"),
                                           {qint64(entries.size())}))
            numbers.push_back(Money::unitsOf(v));
        // The sort makes earlier entries get the smaller numbers, whatever order the rows come
        // back in.
        std::sort(numbers.begin(), numbers.end());
    } else {
        // Consecutive numbers after the current largest: a largest of 40 with 3 entries gives 41,
        // 42 and 43.
        const qint64 largest = Money::unitsOf(db.scalar(QStringLiteral("select coalesce(max(SNO), 0) from AuditTrail")));
        for (std::size_t i = 0; i < entries.size(); ++i)
            numbers.push_back(largest + 1 + qint64(i));
    }
    // A count mismatch would pair numbers with the wrong lines, so the call stops here, before any
    // insert.
    if (numbers.size() != entries.size())
        throw DbError(QStringLiteral("The audit trail gave %1 numbers for %2 lines. Nothing was written.")
                          .arg(numbers.size())
                          .arg(entries.size()));
    std::vector<QVariantList> rows;
    rows.reserve(entries.size());
    // Each row is its number followed by the 17 line values, 18 in all, matching the 18
    // placeholders of the row template below.
    for (std::size_t i = 0; i < entries.size(); ++i)
        rows.push_back(QVariantList{numbers[i]} + lineValues(entries[i], who, now));
    // PostgreSQL types a list of values by its first row; SQLite would read "cast(? as date)" as a number.
    const QString date = db.isPostgres() ? QStringLiteral("cast(? as date)") : QStringLiteral("?");
    // The date placeholder fills both Dat and DocDate. execValueRows splits the rows into chunks:
    // with 18 values a row, that is 55 rows per statement on SQLite and 277 on PostgreSQL.
    execValueRows(db, QString::fromLatin1(kLineColumns) + QStringLiteral("values "),
                  QStringLiteral("(cast(? as bigint), %1, cast(? as varchar), cast(? as varchar), cast(? as varchar), "
                                 "cast(? as varchar), cast(? as varchar), cast(? as varchar), cast(? as varchar), "
                                 "cast(? as bigint), cast(? as bigint), cast(? as varchar), cast(? as bigint), %1, "
                                 "cast(? as bigint), cast(? as varchar), cast(? as varchar), cast(? as varchar))")
                      .arg(date),
                  QString(), rows);
}

QStringList postgresGrantLines(const QString& role)
{
    // The role name goes through identifier() before it is spliced into both statements, which run
    // revoke first, then grant.
    const QString r = identifier(role);
    return {QStringLiteral("REVOKE UPDATE, DELETE, TRUNCATE ON AuditTrail FROM %1").arg(r),
            QStringLiteral("GRANT SELECT, INSERT ON AuditTrail TO %1").arg(r)};
}

// ---- reading ----------------------------------------------------------------------------------

Query query(const Filter& f)
{
    // "where 1 = 1" lets each filter simply append " and …". The select order differs from the
    // insert order (OldVal, NewVal and Reason come before DocNo, DocDate and Amount), and read()
    // indexes by this order.
    QString sql = QStringLiteral("select SNO, Dat, Tim, USR, CompN, Kind, Act, TabName, RowKey, STID, EID, Mont, "
                                 "OldVal, NewVal, Reason, DocNo, DocDate, Amount from AuditTrail where 1 = 1");
    QVariantList binds;
    // Each filter adds its condition and its bind together, which keeps placeholders and values
    // aligned; the from and to dates both include their own day.
    if (f.from.isValid()) {
        sql += QStringLiteral(" and Dat >= ?");
        binds << f.from;
    }
    if (f.to.isValid()) {
        sql += QStringLiteral(" and Dat <= ?");
        binds << f.to;
    }
    if (!f.user.isEmpty()) {
        sql += QStringLiteral(" and USR = ?");
        binds << f.user;
    }
    if (!f.workstation.isEmpty()) {
        sql += QStringLiteral(" and CompN = ?");
        binds << f.workstation;
    }
    // Zero means "no filter", so an id of 0 can never be picked out on its own.
    if (f.stid != 0) {
        sql += QStringLiteral(" and STID = ?");
        binds << f.stid;
    }
    if (f.eid != 0) {
        sql += QStringLiteral(" and EID = ?");
        binds << f.eid;
    }
    if (!f.kind.isEmpty()) {
        sql += QStringLiteral(" and Kind = ?");
        binds << f.kind;
    }
    // Lines are numbered as they are added, so ordering by SNO lists the oldest first.
    sql += QStringLiteral(" order by SNO");
    return {sql, binds};
}

std::vector<Line> read(Db& db, const Filter& filter)
{
    const Query q = query(filter);
    std::vector<Line> out;
    // The indexes follow query()'s select list; changing either one means changing the other.
    for (const Row& r : db.rows(q.sql, q.binds)) {
        Line l;
        l.sno = Money::unitsOf(r[0]);
        l.date = toDate(r[1]);
        l.time = r[2].toString();
        l.user = r[3].toString();
        l.workstation = r[4].toString();
        l.kind = r[5].toString();
        l.action = r[6].toString();
        l.table = r[7].toString();
        l.key = r[8].toString();
        l.stid = Money::unitsOf(r[9]);
        l.eid = Money::unitsOf(r[10]);
        l.mont = r[11].toString();
        l.before = r[12].toString();
        l.after = r[13].toString();
        l.reason = r[14].toString();
        l.docNo = Money::unitsOf(r[15]);
        l.docDate = toDate(r[16]);
        l.amount = Money::unitsOf(r[17]);
        out.push_back(l);
    }
    return out;
}

QStringList users(Db& db)
{
    QStringList out;
    // Distinct, without nulls and sorted, ready for use as a pick list.
    for (const QVariant& v : db.column(QStringLiteral("select distinct USR from AuditTrail where USR is not null order by USR")))
        out << v.toString();
    return out;
}

QStringList workstations(Db& db)
{
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("select distinct CompN from AuditTrail where CompN is not null order by CompN")))
        out << v.toString();
    return out;
}

QDate firstDay(Db& db)
{
    // min() of an empty table is NULL, which becomes the null date.
    return toDate(db.scalar(QStringLiteral("select min(Dat) from AuditTrail")));
}

} // namespace school::audit
