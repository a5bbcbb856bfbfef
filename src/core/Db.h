// The database connection: prepared statements with bound values, one dialect layer,
// exceptions that carry the database's own message, and the transaction guard.
#pragma once

#include "core/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <stdexcept>
#include <vector>

namespace school {

enum class Dialect { SQLite, PostgreSQL };

// Where the data lives. For SQLite only `sqlitePath` matters.
struct ConnectionSettings {
    Dialect kind = Dialect::SQLite;
    QString sqlitePath;
    QString host;
    int port = 5432;
    QString database = QStringLiteral("kelb_sys");
    QString user;
    QString password;           // never logged or shown
    QString schema;             // PostgreSQL only: search_path to use (tests use a schema each)
    int connectTimeoutSeconds = 10;

    QString describe() const;   // for messages: no password

    // The PostgreSQL server that tests and benchmarks use: SCHOOL_TEST_PG_HOST, _PORT (5432),
    // _USER (postgres), _DB (postgres), _PASSWORD. `host` is empty when none is named.
    static ConnectionSettings testServer();
};

// An error raised by the database, or by this layer when a statement cannot be run.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& sql = {});
    QString message() const { return m_message; }   // the database's own text
    QString sql() const { return m_sql; }
private:
    QString m_message;
    QString m_sql;
};

// What a single-value lookup found: no row, a NULL, or a value. Keeps the three apart.
struct Lookup {
    enum class State { NoRow, Null, Value };
    State state = State::NoRow;
    QVariant value;

    bool found() const { return state != State::NoRow; }
    bool isNull() const { return state == State::Null; }
    bool hasValue() const { return state == State::Value; }
    // The value, or `fallback` when there is no row or the column is NULL.
    QString text(const QString& fallback = {}) const { return hasValue() ? value.toString() : fallback; }
    qint64 toInt(qint64 fallback = 0) const;
    double toDouble(double fallback = 0) const;
};

using Row = QVariantList;

class Db {
public:
    // Opens a connection; throws DbError naming what failed (never the password).
    static std::unique_ptr<Db> open(const ConnectionSettings& settings);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    Dialect dialect() const { return m_settings.kind; }
    bool isSqlite() const { return m_settings.kind == Dialect::SQLite; }
    bool isPostgres() const { return m_settings.kind == Dialect::PostgreSQL; }
    const ConnectionSettings& settings() const { return m_settings; }
    QSqlDatabase handle() const;
    QString connectionName() const { return m_name; }

    // Runs one statement with `?` placeholders; returns the active query (rows can be read).
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
    // Runs a statement and returns the number of rows it changed.
    int execAffected(const QString& sql, const QVariantList& binds = {});
    // Runs several statements with no bound values (schema scripts).
    void execScript(const QStringList& statements);
    // First column of the first row.
    Lookup lookup(const QString& sql, const QVariantList& binds = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    // Every row, every column, in order.
    std::vector<Row> rows(const QString& sql, const QVariantList& binds = {});
    // First column of every row.
    QVariantList column(const QString& sql, const QVariantList& binds = {});
    // Same statement, many rows of values (one QVariantList per row); inside one prepared statement.
    void execMany(const QString& sql, const std::vector<QVariantList>& rows);

    bool tableExists(const QString& table);
    bool viewExists(const QString& view);
    bool columnExists(const QString& table, const QString& column);
    QString serverVersionText();

    int transactionDepth() const { return m_depth; }

private:
    friend class Transaction;
    friend class JoinNestedTransactions;
    explicit Db(const ConnectionSettings& settings, QString name);
    void prepareAndBind(QSqlQuery& q, const QString& sql, const QVariantList& binds);

    ConnectionSettings m_settings;
    QString m_name;
    int m_depth = 0;
    int m_savepointSerial = 0;
    bool m_joinNested = false;   // nested guards join the open transaction (JoinNestedTransactions)
    bool m_doomed = false;       // a joined guard was left without commit: the transaction must not commit
};

// RAII transaction. Nested guards become savepoints, so an operation that runs in its own
// transaction can also run inside a larger one. Rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();
private:
    Db& m_db;
    QString m_savepoint;   // empty for the outermost guard and for joined guards
    bool m_joined = false;
    bool m_done = false;
};

// While it lives, transaction guards opened inside the open transaction make no savepoints:
// they join it. For long all-or-nothing runs, where thousands of savepoints would only slow
// the database down (PostgreSQL's cost per savepoint grows with the savepoints before it).
// A joined guard left without commit() (an exception passing through) dooms the transaction:
// its outermost commit() then rolls back and throws instead.
class JoinNestedTransactions {
public:
    explicit JoinNestedTransactions(Db& db);
    ~JoinNestedTransactions();
    JoinNestedTransactions(const JoinNestedTransactions&) = delete;
    JoinNestedTransactions& operator=(const JoinNestedTransactions&) = delete;
private:
    Db& m_db;
    bool m_previous;
};

// Checks a table or column name that the code supplies; throws DbError on anything that is
// not a plain identifier. Never used on user input, which is always bound.
QString identifier(const QString& name);

// Conversions that hide the drivers' differences (money: Money::fromDb, Money::unitsOf).
QDate toDate(const QVariant& v);          // ISO text (SQLite) or a date (PostgreSQL)
QVariant nullOf(QMetaType::Type type);    // a typed NULL to bind

} // namespace school
