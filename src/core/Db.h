// The database connection: prepared statements with bound values, one dialect layer,
// exceptions that carry the database's own message, and the transaction guard.
#pragma once

#include "core/Money.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3_stmt;

namespace school {

namespace sqlite_direct {
class StatementCache;
}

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
    int busyTimeoutMs = 15000;  // SQLite only: how long to wait for another writer before giving up

    QString describe() const;   // for messages: no password

    // The PostgreSQL server that tests and benchmarks use: SCHOOL_TEST_PG_HOST, _PORT (5432),
    // _USER (postgres), _DB (postgres), _PASSWORD. `host` is empty when none is named.
    static ConnectionSettings testServer();
};

// What kind of failure a database error is, as far as the user can do something about it.
enum class DbErrorKind {
    Other,              // raised by this layer, or a failure the program does not tell apart
    Busy,               // SQLite: another program or workstation holds the database ("database is locked")
    ConnectionLost,     // the server closed the connection (a restart, the network); restored if possible
    TooLong,            // a text longer than its column
    OutOfRange,         // a number the column cannot hold
    Duplicate,          // a unique key: the row exists (possibly saved by another workstation just now)
    Conflict,           // deadlock or serialisation failure: two workstations at the same rows
    Refused,            // any other refusal by the database (syntax, constraint, type...)
};

// An error raised by the database, or by this layer when a statement cannot be run.
// Errors of the database carry what happened and what to do, in the program's words, with the
// database's own text beneath (`message()`); `databaseText()` is that text alone.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& sql = {});
    DbError(DbErrorKind kind, const QString& explanation, const QString& databaseText, const QString& sql = {});
    QString message() const { return m_message; }   // what to show
    QString databaseText() const { return m_databaseText.isEmpty() ? m_message : m_databaseText; }
    QString sql() const { return m_sql; }
    DbErrorKind kind() const { return m_kind; }
private:
    QString m_message;
    QString m_databaseText;
    QString m_sql;
    DbErrorKind m_kind = DbErrorKind::Other;
};

// The program's words for an error of the database: what happened and what to do.
QString explainDbError(DbErrorKind kind);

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

    // PostgreSQL plans a statement from statistics that autovacuum gathers after rows are
    // committed; rows written earlier in a long transaction (a whole demo school) are unknown to
    // it, and a join over them may be planned as a loop over every row. Gathers the statistics of
    // the named tables now, inside the transaction. Nothing to do on SQLite.
    void refreshPlannerStatistics(const QStringList& tables);

    bool tableExists(const QString& table);
    bool viewExists(const QString& view);
    bool columnExists(const QString& table, const QString& column);
    QString serverVersionText();

    int transactionDepth() const { return m_depth; }
    // Inside a transaction: true the first time a lock of this name is asked for, false when
    // this transaction holds it already (a lock taken is held to the end of the transaction;
    // any rollback forgets what was taken, so the lock is asked for again).
    bool firstTimeInTransaction(const QString& lockName);

    // Called (once per reconnection) when a lost connection to the server was restored before an
    // action, so that the action went on as if nothing had happened. The program shows the text.
    static void setReconnectNotice(std::function<void(const QString&)> notice);
    static QString reconnectedMessage();
    // How often this connection has been restored.
    int reconnections() const { return m_reconnections; }

private:
    friend class Transaction;
    friend class JoinNestedTransactions;
    friend class CommitEachStatement;
    friend class RowWriter;
    explicit Db(const ConnectionSettings& settings, QString name);
    void prepareAndBind(QSqlQuery& q, const QString& sql, const QVariantList& binds);
    QSqlQuery execOnce(const QString& sql, const QVariantList& binds);
    // Runs a statement through the connection's kept prepared statements (see m_kept). The
    // caller reads what it needs and finishes the query before anything else runs on it.
    QSqlQuery& execKept(const QString& sql, const QVariantList& binds);
    QSqlQuery& execKeptOnce(const QString& sql, const QVariantList& binds);
    [[noreturn]] void failKept(QSqlQuery& q, const QString& sql);
    // On SQLite, a read with bound values runs through the connection's own compiled statement
    // (see SqliteDirect.h); onRow is called for each row until it returns false.
    bool readsDirect(const QVariantList& binds) const { return isSqlite() && !binds.isEmpty(); }
    void readDirect(const QString& sql, const QVariantList& binds, const std::function<bool(sqlite3_stmt*)>& onRow);
    void configureSession();
    bool reconnect();
    // Turns a failure of the driver into a DbError; restores a lost connection (see exec).
    [[noreturn]] void fail(const QSqlError& error, const QString& sql);

    ConnectionSettings m_settings;
    QString m_name;
    int m_depth = 0;
    int m_savepointSerial = 0;
    bool m_joinNested = false;   // nested guards join the open transaction (JoinNestedTransactions)
    bool m_doomed = false;       // a joined guard was left without commit: the transaction must not commit
    bool m_inTransaction = false; // BEGIN ran and neither COMMIT nor ROLLBACK has yet
    int m_reconnections = 0;
    QSet<QString> m_locksHeld;
    // Statements prepared once and run again with new values, by their text. On PostgreSQL a
    // fresh statement costs three round trips to the server (prepare, run, release), a kept one
    // one; on SQLite it saves parsing. Only statements with bound values are kept, and only for
    // the readers that consume the whole answer at once and for writes that return no rows.
    QHash<QString, QSqlQuery> m_kept;
    std::unique_ptr<sqlite_direct::StatementCache> m_direct;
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

// A statement prepared once and run many times, for long runs: PostgreSQL parses it once and
// each run is one round trip, where Db::exec() prepares, runs and discards the statement.
// It is prepared when first run, so a statement a run turns out not to need costs nothing.
class PreparedStatement {
public:
    PreparedStatement(Db& db, const QString& sql);
    // Runs it with these values (one per `?`); the query can be read until the next run.
    QSqlQuery& exec(const QVariantList& binds);
    const QString& sql() const { return m_sql; }
private:
    Db& m_db;
    QString m_sql;
    std::optional<QSqlQuery> m_query;
};

// While it lives, transaction guards do nothing and every statement commits on its own, as a
// program without transactions would run. Only for measuring that design beside the program's
// own (bench/); nothing is all or nothing under it. Needs a connection outside any transaction.
class CommitEachStatement {
public:
    explicit CommitEachStatement(Db& db);
    ~CommitEachStatement();
    CommitEachStatement(const CommitEachStatement&) = delete;
    CommitEachStatement& operator=(const CommitEachStatement&) = delete;
private:
    Db& m_db;
    bool m_previous;
};

// Checks a table or column name that the code supplies; throws DbError on anything that is
// not a plain identifier. Never used on user input, which is always bound.
QString identifier(const QString& name);

// The database file and the folders of the data hold password hashes, the SMS secrets and every
// pupil's record: they are readable by their owner only.
// Makes the folder and each missing folder above it with owner-only access; false on failure.
bool makePrivateFolder(const QString& path);
// Limits an existing file (and its -wal and -shm companions) to its owner; false when a file
// stays readable by others.
bool restrictToOwner(const QString& file);

// Conversions that hide the drivers' differences (money: Money::fromDb, Money::unitsOf).
QDate toDate(const QVariant& v);          // ISO text (SQLite) or a date (PostgreSQL)
QVariant nullOf(QMetaType::Type type);    // a typed NULL to bind

} // namespace school
