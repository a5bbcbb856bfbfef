/*
 * Query and text helpers shared by the screens. The row, count, lookup and numbering helpers pass
 * table and field names through identifier() and fall back to "1=1" when no condition is given.
 * The numbering helpers fail in different ways: NextNumber and NextNumberWhere let database errors
 * through and refuse once the largest allowed number is reached, while NextNumberQuiet and
 * LastValue turn errors into 0. The remaining helpers build combo-box item texts, sum money
 * columns, tag server versions, format ages, give temporary and desktop paths, escape LIKE
 * patterns, and split multi-row VALUES statements into chunks.
 */
#include "core/DataHelpers.h"

#include "core/InputLimits.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>

namespace school {

namespace {

// A blank or all-whitespace condition becomes "1=1", so "where %2" always forms a complete clause.
QString where(const QString& condition)
{
    const QString c = condition.trimmed();
    return c.isEmpty() ? QStringLiteral("1=1") : c;
}

} // namespace

QSqlQuery OpenQuery(Db& db, const QString& sql, const QVariantList& binds)
{
    return db.exec(sql, binds);
}

// The field name goes through identifier(), but the query selects the constant 1; only whether
// some row exists is returned.
bool RowExists(Db& db, const QString& table, const QString& field, const QString& condition,
               const QVariantList& binds)
{
    identifier(field);
    const QString sql = QStringLiteral("select 1 from %1 where %2").arg(identifier(table), where(condition));
    return db.lookup(sql + QStringLiteral(" limit 1"), binds).found();
}

qint64 CountRows(Db& db, const QString& table, const QString& condition, const QVariantList& binds)
{
    // A count that failed is not "no rows": the error goes to the caller.
    return db.scalar(QStringLiteral("select count(*) from %1 where %2").arg(identifier(table), where(condition)), binds)
        .toLongLong();
}

// No order is given, so when several rows match, the database decides which one comes back.
Lookup LookupValue(Db& db, const QString& table, const QString& field, const QString& condition,
                   const QVariantList& binds)
{
    return db.lookup(QStringLiteral("select %1 from %2 where %3 limit 1")
                         .arg(identifier(field), identifier(table), where(condition)),
                     binds);
}

qint64 NextNumber(Db& db, const QString& table, const QString& field)
{
    return NextNumberWhere(db, table, field, {}, {});
}

qint64 NextNumberWhere(Db& db, const QString& table, const QString& field, const QString& condition,
                       const QVariantList& binds)
{
    // max() over no matching rows gives NULL, and NextNumberAfter turns that into 1.
    const QVariant v = db.scalar(QStringLiteral("select max(%1) from %2 where %3")
                                     .arg(identifier(field), identifier(table), where(condition)),
                                 binds);
    return NextNumberAfter(v, table);
}

// Gives the largest number plus one, so a largest of 41 gives 42. It refuses rather than hand out
// a number at or beyond kMaxNumber.
qint64 NextNumberAfter(const QVariant& v, const QString& table)
{
    if (v.isNull() || !v.isValid())
        return 1;
    const qint64 largest = Money::unitsOf(v);
    if (largest >= kMaxNumber)
        throw Refusal(QStringLiteral("Invalid Number"),
                      QStringLiteral("The numbers of %1 have reached the largest the program takes (%2): no new "
                                     "number can be given. Renumber the largest or reuse a free number.")
                          .arg(table, Money::units(kMaxNumber).text()));
    return largest + 1;
}

// Never lets a DbError through; 0 stands for "no number could be given".
qint64 NextNumberQuiet(Db& db, const QString& table, const QString& field, const QString& condition,
                       const QVariantList& binds)
{
    try {
        const auto r = db.rows(QStringLiteral("select max(%1), count(*) from %2 where %3")
                                   .arg(identifier(field), identifier(table), where(condition)),
                               binds);
        // No matching rows gives 1, but rows whose field is all NULL give 0.
        if (r.empty() || r[0][1].toLongLong() == 0)
            return 1;
        const QVariant& v = r[0][0];
        if (v.isNull())
            return 0;
        bool ok = false;
        // The value is read as a double and truncated, so 41.7 gives 42, and non-numeric text
        // gives 0; there is no kMaxNumber check here.
        const double d = v.toDouble(&ok);
        return ok ? qint64(d) + 1 : 0;
    } catch (const DbError&) {
        return 0;
    }
}

QVariant LastValue(Db& db, const QString& table, const QString& field, const QString& condition,
                   const QString& order, const QVariantList& binds)
{
    // A malformed order and a database error both end in the catch below and return 0.
    try {
        // Reverse the order and take the first row, so only one row travels.
        QStringList reversed;
        // Each part flips its direction: the order "Dat, SNO desc" becomes Dat descending, then
        // SNO ascending, so the last row of the given order comes first.
        for (const QString& part : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList words = part.simplified().split(QLatin1Char(' '));
            // A part with more than two words, or with a direction other than asc or desc, is
            // refused.
            if (words.isEmpty() || words.size() > 2)
                throw DbError(QStringLiteral("Bad order: %1").arg(order));
            const bool desc = words.size() == 2 && words[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
            if (words.size() == 2 && !desc && words[1].compare(QLatin1String("asc"), Qt::CaseInsensitive) != 0)
                throw DbError(QStringLiteral("Bad order: %1").arg(order));
            reversed << identifier(words[0]) + (desc ? QStringLiteral(" asc") : QStringLiteral(" desc"));
        }
        // With no order given, the field's largest value is taken.
        if (reversed.isEmpty())
            reversed << identifier(field) + QStringLiteral(" desc");
        const Lookup l = db.lookup(QStringLiteral("select %1 from %2 where %3 order by %4 limit 1")
                                       .arg(identifier(field), identifier(table), where(condition),
                                            reversed.join(QStringLiteral(", "))),
                                   binds);
        // No match returns 0, the same as an error, so a caller cannot tell the two apart.
        return l.found() ? l.value : QVariant(0);
    } catch (const DbError&) {
        return QVariant(0);
    }
}

namespace {
// Six spaces separate an id from its name in an item's text.
const QString kListItemSeparator = QStringLiteral("      ");
}

// For example, id 12 and name "Red House" give "12      Red House".
QString listItemText(const QVariant& id, const QVariant& name)
{
    return id.toString() + kListItemSeparator + name.toString();
}

// Takes everything after the first separator and trims it, so a name that itself holds six spaces
// stays whole; a text with no separator gives an empty name.
QString listItemName(const QString& itemText)
{
    return itemText.section(kListItemSeparator, 1).trimmed();
}

std::vector<ListItem> FillListItems(Db& db, const QString& sql, const QVariantList& binds, bool twoColumns,
                                    bool blankFirst)
{
    std::vector<ListItem> items;
    const auto rows = db.rows(sql, binds);
    // No rows gives an empty list even when blankFirst is set, so the blank item only ever heads a
    // non-empty list.
    if (rows.empty())
        return items;
    if (blankFirst)
        items.push_back({QStringLiteral(" "), QVariant()});
    for (const Row& r : rows) {
        // A result with fewer than two columns falls back to the first column, used as both text
        // and data.
        if (twoColumns && r.size() >= 2)
            items.push_back({listItemText(r[0], r[1]), r[0]});
        else
            items.push_back({r.value(0).toString(), r.value(0)});
    }
    return items;
}

Money SumColumn(Db& db, const QString& sql, const QVariantList& binds)
{
    // Adds the first column of every row through Money::fromDb; no rows leaves the sum at Money's
    // default.
    Money sum;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next())
        sum += Money::fromDb(q.value(0));
    return sum;
}

QString SumColumnText(Db& db, const QString& sql, const QVariantList& binds)
{
    // Any DbError gives "0.00", so a failed query shows as a zero sum.
    try {
        return SumColumn(db, sql, binds).plainText(2);
    } catch (const DbError&) {
        return QStringLiteral("0.00");
    }
}

QString versionTagFromText(const QString& text)
{
    // Only the leading major number is kept: text starting "PostgreSQL N." gives "PGN", and
    // anything unrecognised gives "DB?".
    static const QRegularExpression sqlite(QStringLiteral("^SQLite (\\d+)"));
    static const QRegularExpression pg(QStringLiteral("^PostgreSQL (\\d+)"));
    if (auto m = sqlite.match(text); m.hasMatch())
        return QStringLiteral("SQLite") + m.captured(1);
    if (auto m = pg.match(text); m.hasMatch())
        return QStringLiteral("PG") + m.captured(1);
    return QStringLiteral("DB?");
}

QString DetectServerVersion(Db& db)
{
    return versionTagFromText(db.serverVersionText());
}

QString AgeText(const QDate& b, const QDate& t)
{
    // An invalid date, or a birth after the day measured, gives an empty text.
    if (!b.isValid() || !t.isValid() || b > t)
        return {};
    int years = t.year() - b.year();
    int months = t.month() - b.month();
    int days = t.day() - b.day();
    // Borrowing counts every month as 30 days: born on the 20th and measured on the 10th, days 10
    // − 20 = −10 become 20 and one month is taken from the months.
    if (days < 0) {
        months -= 1;
        days = 30 - (-days);
    }
    // Months borrow a year the same way, so −3 months become 9 with one year fewer.
    if (months < 0) {
        years -= 1;
        months = 12 - (-months);
    }
    return QStringLiteral("%1y-%2m-%3d").arg(years).arg(months).arg(days);
}

QString TempFileName()
{
    QTemporaryFile f(QDir::tempPath() + QStringLiteral("/perXXXXXX"));
    // With auto-remove off, the file outlives f; the caller gets the path of an existing empty
    // file, or an empty text if it could not be opened.
    f.setAutoRemove(false);
    if (!f.open())
        return {};
    const QString name = f.fileName();
    f.close();
    return name;
}

QString DesktopFolder()
{
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Gives an empty text when the platform's desktop folder does not exist.
    return QDir(d).exists() ? d : QString();
}

void CopyToClipboard(const QString& text)
{
    // A null clipboard, as when no GUI application is running, leaves the call doing nothing.
    if (auto* cb = QGuiApplication::clipboard()) {
        cb->clear();
        cb->setText(text);
    }
}

QString likeContains(const QString& text)
{
    QString escaped;
    for (const QChar c : text.toLower()) {
        // The text is lowered and each '!', '%' and '_' gets '!' before it: "5%_a" becomes
        // "%5!%!_a%", which reads literally only with '!' as the LIKE escape.
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString placeholders(qsizetype n)
{
    QString s;
    s.reserve(n * 3);
    // n = 3 gives "?, ?, ?"; n of 0 or less gives an empty text.
    for (qsizetype i = 0; i < n; ++i)
        s += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return s;
}

qint64 execValueRows(Db& db, const QString& head, const QString& firstRow, const QString& tail,
                     const std::vector<QVariantList>& rows, const QVariantList& after, qsizetype maxRows)
{
    // The row width is the number of '?' in firstRow. Every row is checked against it before any
    // statement runs, so one bad row writes nothing.
    const qsizetype width = firstRow.count(QLatin1Char('?'));
    if (width == 0 || maxRows <= 0)
        throw DbError(QStringLiteral("A list of values needs a row with values."), head);
    for (const QVariantList& row : rows)
        if (row.size() != width)
            throw DbError(QStringLiteral("A row of values has %1 values where the list has %2.").arg(row.size()).arg(width),
                          head);
    // Binding a statement's values through Qt's SQLite driver costs more than linear time (a
    // statement of 8,000 values takes ten times as long per value as one of 800), so SQLite's
    // chunks stay near 1,000 values; PostgreSQL's are best at a few thousand.
    const qsizetype mostValues = db.isSqlite() ? 1000 : 5000;
    // The values in `after` take up to half the budget, and at least one row goes in each chunk:
    // on SQLite, rows of 18 values with nothing after give (1000 − 0) / 18 = 55 rows per chunk.
    const qsizetype perChunk =
        std::max<qsizetype>(1, std::min(maxRows, (mostValues - std::min(after.size(), mostValues / 2)) / width));
    const QString plainRow = QStringLiteral(", (") + placeholders(width) + QLatin1Char(')');
    qint64 changed = 0;
    // Chunks run as separate statements, one after another; whether earlier chunks stay after a
    // later one fails depends on the caller's transaction.
    for (std::size_t from = 0; from < rows.size(); from += std::size_t(perChunk)) {
        const std::size_t n = std::min(rows.size() - from, std::size_t(perChunk));
        QString sql = head + firstRow;
        sql.reserve(head.size() + firstRow.size() + plainRow.size() * qsizetype(n) + tail.size());
        QVariantList binds;
        binds.reserve(width * qsizetype(n) + after.size());
        for (std::size_t i = 0; i < n; ++i) {
            // firstRow already holds the first row, which may carry casts; the rows after it use
            // plain placeholders.
            if (i > 0)
                sql += plainRow;
            binds += rows[from + i];
        }
        sql += tail;
        // The values in `after` are repeated in every chunk, for the placeholders in tail.
        binds += after;
        changed += db.execAffected(sql, binds);
    }
    return changed;
}

} // namespace school
