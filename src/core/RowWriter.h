#pragma once

#include "core/Db.h"

#include <QSqlQuery>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace school {

// One write statement (`?` placeholders, no rows returned) run for many rows of values, as the
// long runs do (a fee run writes a month row for every pupil). On SQLite the values are bound
// straight to the connection's own compiled statement: Qt's binding of a value costs more than
// SQLite's storing of it. The values are stored exactly as Db::exec stores them (a date as ISO
// text, a null string as NULL). On PostgreSQL it is one prepared statement run per row.
//
// It runs on the connection as it stands, inside whatever transaction is open; a failure
// throws DbError as Db::exec does.
class RowWriter {
public:
    RowWriter(Db& db, QString sql);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Runs the statement with values[from] .. values[from + count - 1] (count < 0: to the end).
    void write(const QVariantList& values, qsizetype from = 0, qsizetype count = -1);
    // Runs it once for each row of `width` values in `values`.
    void writeRows(const QVariantList& values, qsizetype width);
    // Rows the last write changed.
    int changes() const { return m_changes; }

    const QString& sql() const { return m_sql; }

private:
    void prepareSqlite();
    [[noreturn]] void failSqlite(int code, const char* step);

    Db& m_db;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    std::optional<QSqlQuery> m_query;
    int m_changes = 0;
};

// Many rows into one table, as the long runs write them. On PostgreSQL the rows gathered go in
// with one statement, each column's values as one array (`insert into T (..) select * from
// unnest(..)`): the server parses one value a column instead of one a cell, and the round trips
// are one per thousand rows. On SQLite each row runs the compiled statement (RowWriter).
// `tail` follows the statement as given (an `on conflict` clause). Rows gathered and not yet
// flushed when the object goes are not written: call flush() before the transaction commits.
class BulkInsert {
public:
    BulkInsert(Db& db, const QString& table, const QStringList& columns, const QString& tail = QString());
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // One row: columns().size() values from values[from].
    void add(const QVariantList& values, qsizetype from = 0);
    // Writes the rows gathered so far (PostgreSQL; on SQLite every row is written when added).
    void flush();

    const QStringList& columns() const { return m_columns; }

private:
    QString arrayStatement();

    Db& m_db;
    QString m_table;
    QStringList m_columns;
    QString m_tail;
    std::unique_ptr<RowWriter> m_row;   // SQLite
    QString m_arraySql;                 // PostgreSQL, made on the first flush
    std::vector<QString> m_arrays;      // each column's array literal, being built
    qsizetype m_pending = 0;
};

} // namespace school
