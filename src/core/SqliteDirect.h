#pragma once

// The data layer's own use of the SQLite connection under Qt's driver, for the statements that
// run most: Qt's binding and reading of a value cost more than SQLite's work on it. Values go in
// and come out exactly as through Qt's driver (whole numbers as 64-bit integers, a real as a
// double, text as a string, NULL as a null string, a date as ISO text), so callers cannot tell
// the two paths apart. Only the data layer includes this.

#include <QHash>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;

namespace school::sqlite_direct {

// The connection under an open Qt SQLite database, or null.
sqlite3* connectionOf(const QSqlDatabase& db);

// True for a value Qt's SQL layer stores as NULL: an empty variant, and a null string, byte
// array, date, time or date and time.
bool storedAsNull(const QVariant& value);

// Binds one value (1-based place) as Qt's driver would; returns SQLite's result code. Strings
// and byte arrays are not copied: the value must live until the statement is run.
int bind(sqlite3_stmt* stmt, int place, const QVariant& value);

// Column `i` of the current row as Qt's driver would read it.
QVariant column(sqlite3_stmt* stmt, int i);

// Compiled statements kept by their text, finalized when dropped.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The kept statement for `sql`, compiled on first use; null with `rc` set on failure.
    sqlite3_stmt* get(sqlite3* connection, const QString& sql, int* rc);
    void remove(const QString& sql);
    void clear();
    qsizetype size() const { return m_statements.size(); }

private:
    QHash<QString, sqlite3_stmt*> m_statements;
};

} // namespace school::sqlite_direct
