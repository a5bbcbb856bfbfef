/*
 * Binds Qt values to raw SQLite statements and reads columns back as Qt values, the way Qt's
 * SQLite driver does. connectionOf takes the sqlite3 handle from an open Qt connection.
 * storedAsNull decides what becomes SQL NULL, and bind and column convert in each direction.
 * StatementCache keeps compiled statements by their SQL text and finalizes each one on remove,
 * clear or destruction.
 */
#include "core/SqliteDirect.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTime>

#include <sqlite3.h>

namespace school::sqlite_direct {

namespace {

// Texts are bound with their length, so they need no terminating zero (asking a literal's
// text for one would copy it).
int bindCopy(sqlite3_stmt* s, int place, const QString& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the QString here is a
    // temporary. The length is in bytes: a 10-character ISO date gives 20.
    return sqlite3_bind_text16(s, place, text.constData(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

} // namespace

sqlite3* connectionOf(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The handle's type name is checked before the pointer is read, so a non-SQLite driver gives
    // null.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

bool storedAsNull(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        // Only a null string becomes NULL; an empty but non-null string is stored as ''.
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime*>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime*>(v.constData())->isNull();
    default:
        return false;
    }
}

int bind(sqlite3_stmt* s, int place, const QVariant& v)
{
    if (storedAsNull(v))
        return sqlite3_bind_null(s, place);
    switch (v.metaType().id()) {
    // Whole numbers and bools go in as 64-bit integers; types not listed here, such as ULongLong,
    // fall through to text.
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(s, place, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(s, place, v.toDouble());
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(v.constData());
        // SQLITE_STATIC does not copy, so the variant's bytes must stay alive until the statement
        // has been stepped.
        return sqlite3_bind_blob(s, place, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
    }
    case QMetaType::QString: {
        const auto* text = static_cast<const QString*>(v.constData());
        return sqlite3_bind_text16(s, place, text->constData(), int(text->size() * sizeof(QChar)), SQLITE_STATIC);
    }
    case QMetaType::QDate:
        // Dates go in as yyyy-MM-dd text, and date-times with milliseconds.
        return bindCopy(s, place, static_cast<const QDate*>(v.constData())->toString(Qt::ISODate));
    case QMetaType::QDateTime:
        return bindCopy(s, place, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindCopy(s, place, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default:
        return bindCopy(s, place, v.toString());
    }
}

QVariant column(sqlite3_stmt* s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_NULL:
        // NULL comes back as a null QString-typed variant, which storedAsNull treats as NULL
        // again.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i)));
    default:
        // sqlite3_column_bytes16 counts bytes, so it is halved to get QChar units.
        return QVariant(QString(static_cast<const QChar*>(sqlite3_column_text16(s, i)),
                                sqlite3_column_bytes16(s, i) / qsizetype(sizeof(QChar))));
    }
}

sqlite3_stmt* StatementCache::get(sqlite3* connection, const QString& sql, int* rc)
{
    *rc = SQLITE_OK;
    // A missing key gives a null pointer, so only a kept statement returns here.
    if (sqlite3_stmt* kept = m_statements.value(sql))
        return kept;
    sqlite3_stmt* stmt = nullptr;
    *rc = sqlite3_prepare_v3(connection, reinterpret_cast<const char*>(sql.toUtf8().constData()), -1,
                             SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (*rc != SQLITE_OK) {
        // A failed compile is not cached, so the same SQL is tried again on the next get().
        sqlite3_finalize(stmt);
        return nullptr;
    }
    m_statements.insert(sql, stmt);
    return stmt;
}

void StatementCache::remove(const QString& sql)
{
    // take() removes the entry, so the statement is finalized once and the text no longer maps to
    // it.
    if (sqlite3_stmt* s = m_statements.take(sql))
        sqlite3_finalize(s);
}

void StatementCache::clear()
{
    // Every kept statement is finalized before the map forgets them.
    for (sqlite3_stmt* s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
}

} // namespace school::sqlite_direct
