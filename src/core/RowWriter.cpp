/*
 * Runs one parameterised write statement for many rows, and inserts many rows into one table.
 * RowWriter prepares its statement on the first write() and keeps it. On SQLite it is a raw
 * statement compiled on the connection under Qt's driver, bound through sqlite_direct::bind and
 * reset after each step. On other back ends it is a forward-only QSqlQuery. BulkInsert wraps a
 * RowWriter on SQLite. On PostgreSQL it gathers each column's values as an array literal, and
 * flush() sends them as one `unnest` insert whose casts come from pg_attribute on the first flush.
 * Errors leave through Db::fail with a QSqlError.
 */
#include "core/RowWriter.h"
#include "core/SqliteDirect.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QTime>

#include <sqlite3.h>

namespace school {

RowWriter::RowWriter(Db& db, QString sql) : m_db(db), m_sql(std::move(sql))
{
}

RowWriter::~RowWriter()
{
    // m_stmt stays null when nothing was prepared or when preparing failed.
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void RowWriter::prepareSqlite()
{
    // connectionOf gives null when the Qt connection is closed or its driver handle is not a
    // sqlite3 pointer.
    sqlite3* h = sqlite_direct::connectionOf(m_db.handle());
    if (!h)
        throw DbError(DbErrorKind::ConnectionLost, explainDbError(DbErrorKind::ConnectionLost),
                      QStringLiteral("The connection to the database is closed."), m_sql);
    const QByteArray text = m_sql.toUtf8();
    // The UTF-8 length is passed, so SQLite compiles exactly these bytes.
    const int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(h));
        // m_stmt goes back to null so the next write() tries to compile again instead of stepping
        // a failed handle.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        // `rc & 0xff` keeps SQLite's primary result code from an extended one: SQLITE_IOERR_READ
        // (266) is reported as 10.
        m_db.fail(QSqlError(QStringLiteral("Unable to execute statement"), message, QSqlError::StatementError,
                            QString::number(rc & 0xff)),
                  m_sql);
    }
}

void RowWriter::failSqlite(int code, const char* step)
{
    // The message is read first, because the reset that follows can replace the connection's error
    // text.
    const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    // Resetting and clearing the bindings leaves the statement ready for another write() once the
    // caller has handled the error.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    // failSqlite is declared never to return, so this call is where the error leaves.
    m_db.fail(QSqlError(QString::fromLatin1(step), message, QSqlError::StatementError, QString::number(code & 0xff)), m_sql);
}

void RowWriter::write(const QVariantList& values, qsizetype from, qsizetype count)
{
    // With 5 values and from = 2, a negative count becomes 3.
    if (count < 0)
        count = values.size() - from;
    if (!m_db.isSqlite()) {
        // The query is prepared once and reused for every later row; forward-only means no result
        // rows are cached.
        if (!m_query) {
            m_query.emplace(m_db.handle());
            m_query->setForwardOnly(true);
            if (!m_query->prepare(m_sql)) {
                const QSqlError e = m_query->lastError();
                // The failed query is dropped so that a later write() prepares again.
                m_query.reset();
                m_db.fail(e, m_sql);
            }
        }
        // Qt's positional binding starts at 0, while SQLite's places below start at 1.
        for (qsizetype i = 0; i < count; ++i)
            m_query->bindValue(int(i), values.at(from + i));
        if (!m_query->exec())
            m_db.fail(m_query->lastError(), m_sql);
        m_changes = m_query->numRowsAffected();
        return;
    }
    if (!m_stmt)
        prepareSqlite();
    // The value count must equal the statement's `?` marks: 3 marks with 4 values fails before
    // anything is bound.
    if (count != sqlite3_bind_parameter_count(m_stmt))
        m_db.fail(QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError), m_sql);
    for (qsizetype i = 0; i < count; ++i) {
        const int rc = sqlite_direct::bind(m_stmt, int(i + 1), values.at(from + i));
        if (rc != SQLITE_OK)
            failSqlite(rc, "Unable to bind parameters");
    }
    const int rc = sqlite3_step(m_stmt);
    // A step that yields a row still counts as run; on failure, the code passed on is the one
    // sqlite3_reset returns for that step.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        failSqlite(sqlite3_reset(m_stmt), "Unable to fetch row");
    // sqlite3_changes counts the rows of the connection's latest insert, update or delete, which
    // is this statement's.
    m_changes = sqlite3_changes(sqlite3_db_handle(m_stmt));
    // Every value is bound again for the next row, so the bindings are not cleared here.
    sqlite3_reset(m_stmt);
}

void RowWriter::writeRows(const QVariantList& values, qsizetype width)
{
    // A zero width would never advance the loop below.
    if (width <= 0)
        return;
    // With 7 values and width 3, rows start at 0 and 3; the seventh value is left over and not
    // written.
    for (qsizetype from = 0; from + width <= values.size(); from += width)
        write(values, from, width);
}

// ---- many rows into one table ----------------------------------------------------------------

namespace {

// Rows gathered before add() sends them in one statement.
constexpr qsizetype kRowsPerStatement = 1000;

// Adds one element to a PostgreSQL array literal: NULL, or the value's text in double quotes
// with `"` and `\` escaped (a quoted element is read as the column's type, so numbers, dates
// and text are all written the same way). The literal itself travels as a bound value.
void appendElement(QString& array, const QVariant& v)
{
    // Each array starts as "{", so a size above 1 means an element is already present and needs a
    // comma.
    if (array.size() > 1)
        array += QLatin1Char(',');
    if (sqlite_direct::storedAsNull(v)) {
        array += QLatin1String("NULL");
        return;
    }
    QString text;
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        text = v.toDate().toString(Qt::ISODate);
        break;
    case QMetaType::QDateTime:
        text = v.toDateTime().toString(Qt::ISODateWithMs);
        break;
    case QMetaType::QTime:
        text = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        break;
    case QMetaType::QByteArray:
        // Bytes become `\x` followed by lowercase hex: two bytes 0x0A 0xFF give `\x0aff`.
        text = QStringLiteral("\\x") + QString::fromLatin1(v.toByteArray().toHex());   // bytea's hex form
        break;
    case QMetaType::Double:
        // FloatingPointShortest writes the fewest digits that read back as the same double, so 0.1
        // stays "0.1".
        text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    default:
        text = v.toString();
        break;
    }
    array += QLatin1Char('"');
    // Text a"b is added as "a\"b".
    for (QChar c : std::as_const(text)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            array += QLatin1Char('\\');
        array += c;
    }
    array += QLatin1Char('"');
}

} // namespace

BulkInsert::BulkInsert(Db& db, const QString& table, const QStringList& columns, const QString& tail)
    : m_db(db), m_table(identifier(table)), m_tail(tail)
{
    // Table and column names are kept in identifier() form, and every statement text below uses
    // that form.
    for (const QString& c : columns)
        m_columns << identifier(c);
    if (m_db.isSqlite()) {
        QStringList marks;
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            marks << QStringLiteral("?");
        // With columns a, b and tail "on conflict do nothing", the text is `insert into T (a, b)
        // values (?, ?) on conflict do nothing`.
        m_row = std::make_unique<RowWriter>(
            m_db, QStringLiteral("insert into %1 (%2) values (%3)%4")
                      .arg(m_table, m_columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                           m_tail.isEmpty() ? QString() : QLatin1Char(' ') + m_tail));
    }
}

BulkInsert::~BulkInsert() = default;

void BulkInsert::add(const QVariantList& values, qsizetype from)
{
    // With 3 columns, 5 values and from = 3, this throws "2 values given for 3 columns."
    if (from + m_columns.size() > values.size())
        throw DbError(QStringLiteral("%1 values given for %2 columns.").arg(values.size() - from).arg(m_columns.size()),
                      m_table);
    if (m_row) {
        m_row->write(values, from, m_columns.size());
        return;
    }
    // The arrays are created on the first row after construction or after a flush, each starting
    // as "{".
    if (m_arrays.empty())
        m_arrays.assign(size_t(m_columns.size()), QStringLiteral("{"));
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        appendElement(m_arrays[size_t(i)], values.at(from + i));
    // The thousandth pending row sends the batch at once.
    if (++m_pending >= kRowsPerStatement)
        flush();
}

QString BulkInsert::arrayStatement()
{
    // Each column's type, as the database holds it, for its array's cast.
    QHash<QString, QString> typeOf;
    // The table name, lowered, is bound and cast to regclass; only live, user-visible columns
    // (attnum > 0, not dropped) are listed, keyed in lower case.
    for (const Row& r : m_db.rows(QStringLiteral("select a.attname, format_type(a.atttypid, a.atttypmod) from pg_attribute a "
                                                 "where a.attrelid = cast(? as regclass) and a.attnum > 0 and not a.attisdropped"),
                                  {m_table.toLower()}))
        typeOf.insert(r[0].toString().toLower(), r[1].toString());
    // A type name cannot be bound, so it is spliced into the text only when it has these plain
    // characters. A column that was not found gives "", which does not match.
    static const QRegularExpression plainType(QStringLiteral("^[a-z0-9 _(),]+$"));
    QStringList arrays;
    for (const QString& c : std::as_const(m_columns)) {
        const QString type = typeOf.value(c.toLower());
        if (!plainType.match(type).hasMatch())
            throw DbError(QStringLiteral("The column %1.%2 is missing or has an unexpected type.").arg(m_table, c), m_table);
        // For example `cast(? as character varying(40)[])`, one bound array per column.
        arrays << QStringLiteral("cast(? as %1[])").arg(type);
    }
    // `unnest` over several arrays yields one row per position, pairing the i-th element of every
    // column.
    return QStringLiteral("insert into %1 (%2) select * from unnest(%3)%4")
        .arg(m_table, m_columns.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")),
             m_tail.isEmpty() ? QString() : QLatin1Char(' ') + m_tail);
}

void BulkInsert::flush()
{
    // On SQLite each row was already written by add().
    if (m_row || m_pending == 0)
        return;
    if (m_arraySql.isEmpty())
        m_arraySql = arrayStatement();
    QVariantList binds;
    binds.reserve(m_columns.size());
    // Each array gets its closing brace. The arrays and the count are cleared before exec, so a
    // throwing exec leaves the object empty and ready for new rows.
    for (QString& a : m_arrays) {
        a += QLatin1Char('}');
        binds << a;
    }
    m_arrays.clear();
    m_pending = 0;
    m_db.exec(m_arraySql, binds);
}

} // namespace school
