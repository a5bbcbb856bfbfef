/*
 * Opens one Qt SQL connection to SQLite or PostgreSQL, runs statements on it and turns every
 * driver failure into a DbError that carries a kind and a message for the user. Plain statements
 * run fresh through exec and execOnce. Bound inserts, updates and deletes reuse prepared
 * statements kept per SQL text in m_kept, and the SQLite bound path can read through readDirect's
 * own statement cache. When a PostgreSQL connection is lost, fail reopens it; exec and execKept
 * then run a statement once more if no transaction was open. Transaction, JoinNestedTransactions
 * and CommitEachStatement share m_depth, m_inTransaction, m_doomed and m_joinNested on the Db, so
 * their construction and destruction must nest.
 */
#include "core/Db.h"
#include "core/RowWriter.h"
#include "core/SqliteDirect.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include <cmath>

#include <sqlite3.h>

namespace school {

namespace {

// QSqlDatabase registers connections globally by name, so each open takes the next serial
// ("school-0", "school-1"...). The atomic increment keeps two opens on different threads from
// getting the same name.
QAtomicInt g_connectionSerial{0};

// The first non-empty text wins, in the order database, driver, combined. The result is empty only
// when all three are empty.
QString errorText(const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text;
}

// A function-local static, so one notice is shared by every Db. It stays empty until
// setReconnectNotice is called, and callers test it before calling it.
std::function<void(const QString&)>& reconnectNotice()
{
    static std::function<void(const QString&)> notice;
    return notice;
}

// The kind of a driver error, from its code (SQLSTATE on PostgreSQL, the result code on SQLite)
// and, where the drivers give no code, from its text.
DbErrorKind classify(const QSqlError& e, Dialect dialect)
{
    // SQLite result codes 5 and 6 are SQLITE_BUSY and SQLITE_LOCKED. readDirect masks extended
    // codes with 0xff so that they compare equal to these primary codes.
    const QString code = e.nativeErrorCode().trimmed();
    const QString text = (e.databaseText() + QLatin1Char(' ') + e.driverText()).toLower();
    // SQLite never yields ConnectionLost, so fail never tries to reconnect a SQLite file;
    // everything that is not busy or a unique failure is Refused.
    if (dialect == Dialect::SQLite) {
        if (code == QLatin1String("5") || code == QLatin1String("6") || text.contains(QLatin1String("database is locked"))
            || text.contains(QLatin1String("database table is locked")))
            return DbErrorKind::Busy;
        if (text.contains(QLatin1String("unique constraint failed")))
            return DbErrorKind::Duplicate;
        return DbErrorKind::Refused;
    }
    // The first match wins. SQLSTATE class 08 is a connection exception and 57P is operator
    // intervention, such as a server shutdown. The text tests cover drivers that give no code.
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P"))
        || text.contains(QLatin1String("server closed the connection")) || text.contains(QLatin1String("no connection to the server"))
        || text.contains(QLatin1String("terminating connection")) || text.contains(QLatin1String("connection to server"))
        || text.contains(QLatin1String("could not receive data from server")) || text.contains(QLatin1String("could not send data to server"))
        || text.contains(QLatin1String("connection is closed")))
        return DbErrorKind::ConnectionLost;
    // These are the SQLSTATEs for a string that is too long (22001), a numeric overflow (22003), a
    // unique violation (23505), a deadlock (40P01) and a serialization failure (40001). classify
    // never returns Other.
    if (code == QLatin1String("22001") || text.contains(QLatin1String("value too long")))
        return DbErrorKind::TooLong;
    if (code == QLatin1String("22003") || text.contains(QLatin1String("out of range")))
        return DbErrorKind::OutOfRange;
    if (code == QLatin1String("23505") || text.contains(QLatin1String("duplicate key")))
        return DbErrorKind::Duplicate;
    if (code == QLatin1String("40P01") || code == QLatin1String("40001") || text.contains(QLatin1String("deadlock detected")))
        return DbErrorKind::Conflict;
    return DbErrorKind::Refused;
}

// Used by the DbError constructor: the database's own words follow the explanation after a blank
// line, or are left off when empty.
QString withDatabaseText(const QString& explanation, const QString& databaseText)
{
    if (databaseText.isEmpty())
        return explanation;
    return explanation + QStringLiteral("\n\nThe database said: ") + databaseText;
}

} // namespace

// Other, and any value not listed, gives an empty text. fail never passes Other, because classify
// never produces it.
QString explainDbError(DbErrorKind kind)
{
    switch (kind) {
    case DbErrorKind::Busy:
        return QStringLiteral("The database is busy: another workstation or program is holding it, so this was not done. "
                              "Wait a moment and try again. If it goes on, close any other program that has the "
                              "school's database file open.");
    case DbErrorKind::ConnectionLost:
        return QStringLiteral("The connection to the database server was lost and could not be restored, so this was not "
                              "done. Check that the server is running and that this computer is on the network, then try "
                              "again.");
    case DbErrorKind::TooLong:
        return QStringLiteral("A text is longer than the database keeps for it, so nothing was saved. Shorten it and save "
                              "again.");
    case DbErrorKind::OutOfRange:
        return QStringLiteral("A number is larger than the database can keep, so nothing was saved. Correct it and save "
                              "again.");
    case DbErrorKind::Duplicate:
        return QStringLiteral("This record already exists (another workstation may have saved it a moment ago), so nothing "
                              "was saved. Look at the record again and save once more if it is still needed.");
    case DbErrorKind::Conflict:
        return QStringLiteral("Another workstation was saving the same records at the same moment, so nothing was saved. "
                              "Save again.");
    case DbErrorKind::Refused:
        return QStringLiteral("The database refused this, so nothing of it was saved. If it happens again, tell the person "
                              "who looks after the program, with the text below.");
    case DbErrorKind::Other:
        break;
    }
    return {};
}

// This text goes into open's error messages, so it names the target but carries no password.
QString ConnectionSettings::describe() const
{
    if (kind == Dialect::SQLite)
        return QStringLiteral("SQLite database %1").arg(sqlitePath);
    return QStringLiteral("PostgreSQL database %1 on %2:%3 as %4").arg(database, host).arg(port).arg(user);
}

// qEnvironmentVariableIntValue returns 0 when the variable is unset or not a number, so either
// case falls back to port 5432.
ConnectionSettings ConnectionSettings::testServer()
{
    ConnectionSettings s;
    s.kind = Dialect::PostgreSQL;
    s.host = qEnvironmentVariable("SCHOOL_TEST_PG_HOST");
    s.port = qEnvironmentVariableIntValue("SCHOOL_TEST_PG_PORT");
    if (s.port == 0)
        s.port = 5432;
    s.user = qEnvironmentVariable("SCHOOL_TEST_PG_USER", QStringLiteral("postgres"));
    s.database = qEnvironmentVariable("SCHOOL_TEST_PG_DB", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("SCHOOL_TEST_PG_PASSWORD");
    return s;
}

DbError::DbError(const QString& message, const QString& sql)
    : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql)
{
}

// The combined text is built twice so that what() and message() read the same.
DbError::DbError(DbErrorKind kind, const QString& explanation, const QString& databaseText, const QString& sql)
    : std::runtime_error(withDatabaseText(explanation, databaseText).toStdString()),
      m_message(withDatabaseText(explanation, databaseText)), m_databaseText(databaseText), m_sql(sql), m_kind(kind)
{
}

// Gives the fallback whenever hasValue is false, that is for both no row and NULL.
qint64 Lookup::toInt(qint64 fallback) const
{
    return hasValue() ? Money::unitsOf(value) : fallback;
}

// Also gives the fallback when the value does not convert, for example the text "abc".
double Lookup::toDouble(double fallback) const
{
    if (!hasValue())
        return fallback;
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d : fallback;
}

// The Db is created before the handle is registered. If anything below throws, the unique_ptr
// destroys the Db, and its destructor removes the named connection.
std::unique_ptr<Db> Db::open(const ConnectionSettings& settings)
{
    const QString name = QStringLiteral("school-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1));
    std::unique_ptr<Db> db(new Db(settings, name));
    QSqlDatabase h;
    if (settings.kind == Dialect::SQLite) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            throw DbError(QStringLiteral("The SQLite driver of Qt is not installed."));
        const QString path = settings.sqlitePath;
        // Only a real path is created or restricted: ":memory:" and "file:" URIs are handed to
        // SQLite untouched.
        const bool file = !path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file:"));
        // NewOnly makes the open fail if the file appeared in the meantime, and that case is
        // raised rather than overwriting anything.
        if (file && !QFileInfo::exists(path)) {
            // A new database is made readable by its owner only; SQLite gives its -wal and -shm
            // files the mode of the database file.
            makePrivateFolder(QFileInfo(path).absolutePath());
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
                throw DbError(QStringLiteral("Could not open the %1: the file cannot be made (%2).")
                                  .arg(settings.describe(), f.errorString()));
            f.close();
        } else if (file) {
            // An existing database loses group and other permissions on itself and on its -wal and
            // -shm files.
            restrictToOwner(path);
        }
        h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        h.setDatabaseName(path);
        // A negative busy timeout is clamped, so -5 becomes 0, meaning no waiting.
        h.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, settings.busyTimeoutMs)));
    } else {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            throw DbError(QStringLiteral("The PostgreSQL driver of Qt is not installed."));
        h = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        h.setHostName(settings.host);
        h.setPort(settings.port);
        h.setDatabaseName(settings.database);
        h.setUserName(settings.user);
        h.setPassword(settings.password);
        h.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(settings.connectTimeoutSeconds));
    }
    if (!h.open()) {
        const QString why = errorText(h.lastError());
        // The local handle is dropped so that nothing refers to the connection when the destructor
        // removes it; Qt warns about removing a connection that is still in use.
        h = QSqlDatabase();
        // The Db destructor removes the connection.
        throw DbError(QStringLiteral("Could not open the %1: %2").arg(settings.describe(), why));
    }
    // HighPrecision makes numeric values arrive as text instead of double, so sums of money stay
    // exact.
    h.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The session settings also run after every reconnect. A failure here throws, and the Db is
    // destroyed with its connection.
    db->configureSession();
    return db;
}

void Db::configureSession()
{
    if (isSqlite()) {
        execOnce(QStringLiteral("PRAGMA foreign_keys = ON"), {});
        // WAL lets readers go on while one writer writes, and the journal mode is stored in the
        // file itself. A cache_size of -65536 is counted in KiB, which is 64 MiB.
        execOnce(QStringLiteral("PRAGMA journal_mode = WAL"), {});
        // Every commit reaches the disk before the program goes on: a receipt printed and handed
        // to a parent must survive a power cut a moment later (in WAL mode NORMAL may lose the
        // last commits then). Long runs are one transaction each, so this costs one flush a run.
        execOnce(QStringLiteral("PRAGMA synchronous = FULL"), {});
        // A whole-school run reads and writes a few tens of megabytes in one transaction; with
        // SQLite's default 2 MB of cache it spills pages to the log half way and reads them back.
        execOnce(QStringLiteral("PRAGMA cache_size = -65536"), {});
    } else {
        execOnce(QStringLiteral("SET client_min_messages TO warning"), {});
        // The schema passes through identifier, which throws on any name outside the allowed
        // pattern before it is spliced into SET.
        if (!m_settings.schema.isEmpty())
            execOnce(QStringLiteral("SET search_path TO %1").arg(identifier(m_settings.schema)), {});
    }
}

// Outside a transaction this is always true. Inside one it is true only the first time for each
// lockName: "pay" then "pay" gives true, then false. The set is cleared at BEGIN and at every
// rollback.
bool Db::firstTimeInTransaction(const QString& lockName)
{
    if (!m_inTransaction)
        return true;
    if (m_locksHeld.contains(lockName))
        return false;
    m_locksHeld.insert(lockName);
    return true;
}

// Replaces the one notice shared by all Db objects.
void Db::setReconnectNotice(std::function<void(const QString&)> notice)
{
    reconnectNotice() = std::move(notice);
}

QString Db::reconnectedMessage()
{
    return QStringLiteral("The connection to the database server was lost (the server may have been restarted) and has "
                          "been restored. Nothing that was saved has been lost.");
}

// Opens the connection to the server again, with the same settings. The transaction that was
// open on the lost connection is gone: the server rolled it back.
bool Db::reconnect()
{
    // Both statement caches belong to the old connection, so they are dropped before it closes.
    // m_inTransaction is cleared whether or not the reopen works, because the server has already
    // ended that transaction.
    m_kept.clear();
    m_direct->clear();
    QSqlDatabase h = handle();
    h.close();
    m_inTransaction = false;
    // Returns false, leaving the connection closed, when the reopen or the session settings fail.
    if (!h.open())
        return false;
    try {
        configureSession();
    } catch (const DbError&) {
        return false;
    }
    // exec and execKept compare this counter before and after a failed statement to learn whether
    // a reconnect actually happened.
    ++m_reconnections;
    return true;
}

// Always throws. Only a lost PostgreSQL connection is reopened; if the reopen fails, the generic
// ConnectionLost explanation is raised.
void Db::fail(const QSqlError& error, const QString& sql)
{
    const DbErrorKind kind = classify(error, dialect());
    const QString text = errorText(error);
    if (kind == DbErrorKind::ConnectionLost && isPostgres()) {
        // Read before reconnect, because reconnect clears m_inTransaction.
        const bool wasInTransaction = m_inTransaction;
        if (reconnect()) {
            if (wasInTransaction)
                throw DbError(kind,
                              QStringLiteral("The connection to the database server was lost (the server may have been "
                                             "restarted) and has been restored, but what was being saved at that moment "
                                             "was not saved. Nothing that was saved before has been lost: do it again."),
                              text, sql);
            // exec() runs a statement again that failed outside a transaction; this reaches the
            // user only from a read that failed part way.
            throw DbError(kind,
                          QStringLiteral("The connection to the database server was lost (the server may have been "
                                         "restarted) and has been restored. Nothing has been lost, but this was not "
                                         "done: do it again."),
                          text, sql);
        }
    }
    throw DbError(kind, explainDbError(kind), text, sql);
}

// Reached only through open, which registers the named connection that the destructor removes.
Db::Db(const ConnectionSettings& settings, QString name)
    : m_settings(settings), m_name(std::move(name)), m_direct(std::make_unique<sqlite_direct::StatementCache>())
{
}

// A transaction still open (m_depth above 0) is rolled back before close. Kept statements are
// cleared before close and again before removeDatabase, so no QSqlQuery holds the connection when
// it is removed.
Db::~Db()
{
    {
        // The inner block ends h's lifetime before removeDatabase runs.
        QSqlDatabase h = QSqlDatabase::database(m_name, false);
        if (h.isOpen()) {
            if (m_depth > 0)
                QSqlQuery(h).exec(QStringLiteral("ROLLBACK"));
            m_kept.clear();
            m_direct->clear();
            h.close();
        }
    }
    m_kept.clear();
    m_direct->clear();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Db::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

// Values are bound by position, in list order, to the `?` placeholders.
void Db::prepareAndBind(QSqlQuery& q, const QString& sql, const QVariantList& binds)
{
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
}

// A statement run outside a transaction (a read, or the BEGIN of one) on a connection the
// server has closed is run again once the connection is restored, and the program is told once.
// Inside a transaction the statement fails: the server has rolled the transaction back.
namespace {

// A write whose answer is only the number of rows it changed: safe to run on a kept statement,
// since nobody reads rows from it while the same statement runs again.
bool isPlainWrite(const QString& sql)
{
    // Only the first seven characters are tested, without trimming, so " update ..." or
    // "update\n..." runs fresh instead of kept.
    const QStringView head = QStringView(sql).left(7);
    const bool write = head.startsWith(u"update ", Qt::CaseInsensitive) || head.startsWith(u"insert ", Qt::CaseInsensitive)
                       || head.startsWith(u"delete ", Qt::CaseInsensitive);
    // A "returning" anywhere, even inside a name, rules the statement out, since its rows would be
    // read.
    return write && !sql.contains(QLatin1String("returning"), Qt::CaseInsensitive);
}

// Trimmed and case-insensitive; "drop " fits within the seven characters.
bool changesSchema(const QString& sql)
{
    const QStringView head = QStringView(sql).trimmed().left(7);
    return head.startsWith(u"create ", Qt::CaseInsensitive) || head.startsWith(u"alter ", Qt::CaseInsensitive)
           || head.startsWith(u"drop ", Qt::CaseInsensitive);
}

// When a cache reaches this size it is emptied whole rather than one entry at a time.
constexpr int kMostKept = 400;

} // namespace

// Only bound plain writes go to the kept statements. Everything else is prepared fresh on each
// call.
QSqlQuery Db::exec(const QString& sql, const QVariantList& binds)
{
    // A schema change is detected only without binds; a bound statement never takes this branch.
    if (!binds.isEmpty() && isPlainWrite(sql))
        return execKept(sql, binds);
    // A change of the schema lets go of the kept statements: PostgreSQL refuses to run a kept
    // statement whose answer would change its columns.
    if (binds.isEmpty() && changesSchema(sql)) {
        m_kept.clear();
        m_direct->clear();
    }
    const bool wasInTransaction = m_inTransaction;
    const int reconnectionsBefore = m_reconnections;
    try {
        return execOnce(sql, binds);
    } catch (const DbError& e) {
        // The statement is run again only when the connection was lost, no transaction was open
        // when it started, and fail did reconnect. A second failure propagates unchanged.
        if (e.kind() != DbErrorKind::ConnectionLost || wasInTransaction || m_reconnections == reconnectionsBefore)
            throw;
    }
    QSqlQuery q = execOnce(sql, binds);
    if (reconnectNotice())
        reconnectNotice()(reconnectedMessage());
    return q;
}

// Each call builds a new forward-only query. A closed handle is reopened only on PostgreSQL and
// only outside a transaction.
QSqlQuery Db::execOnce(const QString& sql, const QVariantList& binds)
{
    QSqlDatabase h = handle();
    if (!h.isOpen()) {
        // Inside a transaction a silent reopen would lose the transaction's earlier work, so the
        // statement fails instead.
        if (!isPostgres() || m_inTransaction || !reconnect())
            throw DbError(DbErrorKind::ConnectionLost, explainDbError(DbErrorKind::ConnectionLost),
                          QStringLiteral("The connection to the database is closed."), sql);
        h = handle();
    }
    QSqlQuery q(h);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.setForwardOnly(true);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        prepareAndBind(q, sql, binds);
        ok = q.exec();
    }
    if (!ok)
        fail(q.lastError(), sql);
    return q;
}

// Returns a reference into m_kept. It stays valid only until the cache is cleared by a reconnect,
// a schema change, the size cap or a 0A000 failure.
QSqlQuery& Db::execKept(const QString& sql, const QVariantList& binds)
{
    const bool wasInTransaction = m_inTransaction;
    const int reconnectionsBefore = m_reconnections;
    try {
        return execKeptOnce(sql, binds);
    } catch (const DbError& e) {
        if (e.kind() != DbErrorKind::ConnectionLost || wasInTransaction || m_reconnections == reconnectionsBefore)
            throw;
    }
    QSqlQuery& q = execKeptOnce(sql, binds);
    if (reconnectNotice())
        reconnectNotice()(reconnectedMessage());
    return q;
}

QSqlQuery& Db::execKeptOnce(const QString& sql, const QVariantList& binds)
{
    QSqlDatabase h = handle();
    if (!h.isOpen()) {
        if (!isPostgres() || m_inTransaction || !reconnect())
            throw DbError(DbErrorKind::ConnectionLost, explainDbError(DbErrorKind::ConnectionLost),
                          QStringLiteral("The connection to the database is closed."), sql);
        h = handle();
    }
    auto it = m_kept.find(sql);
    if (it == m_kept.end()) {
        // Checked before inserting, so the cache never holds more than kMostKept statements.
        if (m_kept.size() >= kMostKept)
            m_kept.clear();
        QSqlQuery q(h);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            fail(q.lastError(), sql);
        // Inserted only after prepare succeeded; a failed prepare throws and caches nothing.
        it = m_kept.insert(sql, q);
    }
    QSqlQuery& q = it.value();
    // bindValue by index replaces the previous call's values. Fewer binds than placeholders would
    // leave old values in place.
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec())
        failKept(q, sql);
    return q;
}

// The error of a kept statement, after the statement has let go of its answer (the error may
// restore a lost connection, which lets go of every kept statement).
void Db::failKept(QSqlQuery& q, const QString& sql)
{
    // The error is copied before finish, which releases the statement's result.
    const QSqlError error = q.lastError();
    q.finish();
    // Another workstation changed the table under a kept statement: prepare it anew next time.
    if (error.nativeErrorCode() == QLatin1String("0A000"))
        m_kept.remove(sql);
    // Raises the error; for a lost connection this may reconnect, which is why the answer was
    // released first.
    fail(error, sql);
}

// On the direct path the row callback keeps stepping until SQLITE_DONE. sqlite3_changes then
// reports the rows changed by that statement, the last one completed on the connection.
int Db::execAffected(const QString& sql, const QVariantList& binds)
{
    if (readsDirect(binds)) {
        readDirect(sql, binds, [](sqlite3_stmt*) { return true; });
        return sqlite3_changes(sqlite_direct::connectionOf(handle()));
    }
    // A statement without binds runs fresh, and its query reports the count.
    if (binds.isEmpty())
        return exec(sql, binds).numRowsAffected();
    QSqlQuery& q = execKept(sql, binds);
    const int n = q.numRowsAffected();
    // finish releases the kept statement so it can run again.
    q.finish();
    return n;
}

// Each statement runs on its own. The first failure throws and stops the rest, and earlier ones
// stay done unless the caller wraps the call in a Transaction.
void Db::execScript(const QStringList& statements)
{
    for (const QString& s : statements)
        exec(s);
}

// Every name is validated first, so an invalid name throws on SQLite too, even though nothing is
// run there.
void Db::refreshPlannerStatistics(const QStringList& tables)
{
    QStringList names;
    for (const QString& t : tables)
        names << identifier(t);
    if (!isPostgres() || names.isEmpty())
        return;
    exec(QStringLiteral("analyze ") + names.join(QStringLiteral(", ")));
}

// Steps a cached sqlite3 statement on the driver's own connection and hands each row to onRow
// until it returns false. Every exit resets the statement and clears its bindings so the cache can
// reuse it.
void Db::readDirect(const QString& sql, const QVariantList& binds, const std::function<bool(sqlite3_stmt*)>& onRow)
{
    sqlite3* c = sqlite_direct::connectionOf(handle());
    if (!c)
        throw DbError(DbErrorKind::ConnectionLost, explainDbError(DbErrorKind::ConnectionLost),
                      QStringLiteral("The connection to the database is closed."), sql);
    if (m_direct->size() >= kMostKept)
        m_direct->clear();
    int rc = SQLITE_OK;
    sqlite3_stmt* s = m_direct->get(c, sql, &rc);
    // Resets before fail throws, so the cached statement is left reusable.
    auto failWith = [&](int code, const QString& driverText) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(c));
        if (s) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
        fail(QSqlError(driverText, message, QSqlError::StatementError, QString::number(code & 0xff)), sql);
    };
    if (!s)
        failWith(rc, QStringLiteral("Unable to execute statement"));
    // Checked before binding: 2 values for 3 placeholders fail here instead of leaving a NULL in
    // place.
    if (binds.size() != sqlite3_bind_parameter_count(s)) {
        sqlite3_clear_bindings(s);
        fail(QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError), sql);
    }
    for (qsizetype i = 0; i < binds.size(); ++i)
        if ((rc = sqlite_direct::bind(s, int(i + 1), binds.at(i))) != SQLITE_OK)
            failWith(rc, QStringLiteral("Unable to bind parameters"));
    // An exception from onRow resets the statement and is passed on unchanged.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        bool more = false;
        try {
            more = onRow(s);
        } catch (...) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            throw;
        }
        if (!more)
            break;
    }
    // Only SQLITE_ROW, meaning stopped early by onRow, or SQLITE_DONE is a success. Otherwise
    // sqlite3_reset returns the step's error code.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failWith(sqlite3_reset(s), QStringLiteral("Unable to fetch row"));
    // The reset ends the read, so SQLite releases its read lock even when onRow stopped early.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

// Reads only the first row. Its state becomes Null or Value; with no row, r keeps its default
// state.
Lookup Db::lookup(const QString& sql, const QVariantList& binds)
{
    Lookup r;
    if (readsDirect(binds)) {
        readDirect(sql, binds, [&](sqlite3_stmt* s) {
            r.value = sqlite_direct::column(s, 0);
            r.state = r.value.isNull() ? Lookup::State::Null : Lookup::State::Value;
            return false;
        });
        return r;
    }
    // Without binds, the fresh result is held in `fresh` so the reference stays valid. With binds,
    // it refers to the kept statement.
    QSqlQuery fresh;
    QSqlQuery& q = binds.isEmpty() ? (fresh = exec(sql, binds)) : execKept(sql, binds);
    if (q.next()) {
        const QVariant v = q.value(0);
        r.state = v.isNull() ? Lookup::State::Null : Lookup::State::Value;
        r.value = v;
    }
    // A failure while fetching ends next() like a missing row, so the error is checked explicitly.
    if (q.lastError().isValid())
        failKept(q, sql);
    // Releases the result, so the kept statement can run again.
    q.finish();
    return r;
}

// No row and a NULL both give a null QVariant; lookup tells them apart.
QVariant Db::scalar(const QString& sql, const QVariantList& binds)
{
    QVariant v;
    if (readsDirect(binds)) {
        readDirect(sql, binds, [&](sqlite3_stmt* s) {
            v = sqlite_direct::column(s, 0);
            return false;
        });
        return v;
    }
    QSqlQuery fresh;
    QSqlQuery& q = binds.isEmpty() ? (fresh = exec(sql, binds)) : execKept(sql, binds);
    if (q.next())
        v = q.value(0);
    if (q.lastError().isValid())
        failKept(q, sql);
    q.finish();
    return v;
}

std::vector<Row> Db::rows(const QString& sql, const QVariantList& binds)
{
    std::vector<Row> out;
    if (readsDirect(binds)) {
        readDirect(sql, binds, [&](sqlite3_stmt* s) {
            const int n = sqlite3_column_count(s);
            Row r;
            r.reserve(n);
            for (int i = 0; i < n; ++i)
                r.append(sqlite_direct::column(s, i));
            out.push_back(std::move(r));
            return true;
        });
        return out;
    }
    QSqlQuery fresh;
    QSqlQuery& q = binds.isEmpty() ? (fresh = exec(sql, binds)) : execKept(sql, binds);
    // The column count is taken once from the record, before the rows are read.
    const int n = q.record().count();
    while (q.next()) {
        Row r;
        r.reserve(n);
        for (int i = 0; i < n; ++i)
            r.append(q.value(i));
        out.push_back(std::move(r));
    }
    // A query that fails while its rows are read (the server, a division by zero in row 900)
    // ends the loop like the last row: what was read so far must not pass for the answer.
    if (q.lastError().isValid())
        failKept(q, sql);
    q.finish();
    return out;
}

// Only the first column of each row is collected.
QVariantList Db::column(const QString& sql, const QVariantList& binds)
{
    QVariantList out;
    if (readsDirect(binds)) {
        readDirect(sql, binds, [&](sqlite3_stmt* s) {
            out.append(sqlite_direct::column(s, 0));
            return true;
        });
        return out;
    }
    QSqlQuery fresh;
    QSqlQuery& q = binds.isEmpty() ? (fresh = exec(sql, binds)) : execKept(sql, binds);
    while (q.next())
        out.append(q.value(0));
    if (q.lastError().isValid())
        failKept(q, sql);
    q.finish();
    return out;
}

// An empty list returns before any RowWriter is made.
void Db::execMany(const QString& sql, const std::vector<QVariantList>& rows)
{
    if (rows.empty())
        return;
    RowWriter writer(*this, sql);
    for (const QVariantList& r : rows)
        writer.write(r);
}

// SQLite compares names without regard to case. PostgreSQL compares with lower(?), so only a table
// whose stored name is lower case is found, and only in current_schema(). Relkind 'r' and 'p' mean
// ordinary and partitioned tables.
bool Db::tableExists(const QString& table)
{
    if (isSqlite())
        return scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table' and lower(name) = lower(?)"),
                      {table}).toInt() > 0;
    // The catalogue itself, by its index on the name: information_schema.tables checks the
    // privileges of every table of the database before it filters, ten times the work.
    return scalar(QStringLiteral("select count(*) from pg_catalog.pg_class c inner join pg_catalog.pg_namespace n "
                                 "on n.oid = c.relnamespace where n.nspname = current_schema() and c.relkind in ('r', 'p') "
                                 "and c.relname = lower(?)"),
                  {table}).toInt() > 0;
}

bool Db::viewExists(const QString& view)
{
    if (isSqlite())
        return scalar(QStringLiteral("select count(*) from sqlite_master where type = 'view' and lower(name) = lower(?)"),
                      {view}).toInt() > 0;
    // Looks only in current_schema(), and matches only a lower-case stored name.
    return scalar(QStringLiteral("select count(*) from information_schema.views where table_schema = current_schema() "
                                 "and table_name = lower(?)"),
                  {view}).toInt() > 0;
}

bool Db::columnExists(const QString& table, const QString& column)
{
    if (isSqlite())
        return scalar(QStringLiteral("select count(*) from pragma_table_info(?) where lower(name) = lower(?)"),
                      {table, column}).toInt() > 0;
    return scalar(QStringLiteral("select count(*) from information_schema.columns where table_schema = current_schema() "
                                 "and table_name = lower(?) and column_name = lower(?)"),
                  {table, column}).toInt() > 0;
}

// A SQLite answer carries the prefix "SQLite "; a PostgreSQL answer is version()'s full text.
QString Db::serverVersionText()
{
    if (isSqlite())
        return QStringLiteral("SQLite ") + scalar(QStringLiteral("select sqlite_version()")).toString();
    return scalar(QStringLiteral("select version()")).toString();
}

// ---- Transaction -------------------------------------------------------------------------

Transaction::Transaction(Db& db) : m_db(db)
{
    // Only the outermost Transaction sends BEGIN. SQLite's BEGIN IMMEDIATE takes the write lock at
    // once, so a busy database fails here and not at a later write. The flags are set only after
    // BEGIN succeeded.
    if (m_db.m_depth == 0) {
        m_db.exec(m_db.isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        m_db.m_inTransaction = true;
        m_db.m_locksHeld.clear();
        m_db.m_doomed = false;
    } else if (m_db.m_joinNested) {
        m_joined = true;
    } else {
        // The serial is never reset, so the names sp_1, sp_2... stay unique on the connection.
        m_savepoint = QStringLiteral("sp_%1").arg(++m_db.m_savepointSerial);
        m_db.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    // Counts every live Transaction, joined ones included; a BEGIN that threw never gets here.
    ++m_db.m_depth;
}

// A Transaction ended by neither commit nor rollback is rolled back. Exceptions are swallowed
// because this may run during unwinding.
Transaction::~Transaction()
{
    if (!m_done) {
        try {
            rollback();
        } catch (...) {
            // A rollback that fails leaves nothing more to undo here.
        }
    }
}

// A second call does nothing. m_done is set first, so the destructor will not roll back after a
// commit that throws.
void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    --m_db.m_depth;
    // A joined commit only lowers the depth; its changes wait for the outermost commit.
    if (m_joined)
        return;
    // A joined inner rollback doomed the outermost transaction. With an outer T1 and a joined T2
    // that rolls back, T1.commit() sends ROLLBACK and throws.
    if (m_savepoint.isEmpty() && m_db.m_doomed) {
        m_db.m_doomed = false;
        m_db.exec(QStringLiteral("ROLLBACK"));
        m_db.m_inTransaction = false;
        throw DbError(QStringLiteral("A part of the operation failed, so nothing of it was saved."));
    }
    // m_inTransaction is cleared only after the COMMIT succeeds.
    if (m_savepoint.isEmpty()) {
        // A COMMIT that fails (the connection lost) is never run again: the caller hears of it.
        m_db.exec(QStringLiteral("COMMIT"));
        m_db.m_inTransaction = false;
    } else
        m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
}

// Nothing is undone twice: m_done guards this and commit alike.
void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    --m_db.m_depth;
    // A joined Transaction cannot undo its own part, so it marks the whole transaction as doomed.
    if (m_joined) {
        m_db.m_doomed = true;   // the enclosing transaction can no longer commit
        return;
    }
    m_db.m_locksHeld.clear();
    if (m_savepoint.isEmpty()) {
        m_db.m_doomed = false;
        // execOnce, not exec, so a ROLLBACK is never run again after a reconnect. It is skipped
        // when a reconnect already cleared m_inTransaction.
        const bool open = m_db.m_inTransaction;
        m_db.m_inTransaction = false;
        if (open)
            m_db.execOnce(QStringLiteral("ROLLBACK"), {});
    } else {
        // The savepoint vanished with the lost transaction, so there is nothing to roll back to.
        if (!m_db.m_inTransaction)
            return;   // the connection was lost and restored: the server rolled everything back
        // ROLLBACK TO keeps the savepoint, and the RELEASE removes it, so the outer transaction
        // goes on without it.
        m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
        m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    }
}

// Restores the previous setting on destruction, so these guards can nest.
JoinNestedTransactions::JoinNestedTransactions(Db& db) : m_db(db), m_previous(db.m_joinNested)
{
    m_db.m_joinNested = true;
}

JoinNestedTransactions::~JoinNestedTransactions()
{
    m_db.m_joinNested = m_previous;
}

// Without a BEGIN, the connection commits each statement by itself. The faked depth of 1 with
// joining makes every Transaction created inside join instead of sending BEGIN. A rollback there
// only sets m_doomed, which the destructor clears.
CommitEachStatement::CommitEachStatement(Db& db) : m_db(db), m_previous(db.m_joinNested)
{
    if (m_db.m_depth != 0)
        throw DbError(QStringLiteral("Statements cannot commit on their own inside a transaction."));
    // Guards see an open transaction that they join; none is open, so each statement commits.
    m_db.m_depth = 1;
    // Throws above if a real transaction is open, because the depth is overwritten here.
    m_db.m_joinNested = true;
}

// Puts the depth back to 0 whatever the Transactions inside left.
CommitEachStatement::~CommitEachStatement()
{
    m_db.m_depth = 0;
    m_db.m_joinNested = m_previous;
    m_db.m_doomed = false;
}

// ---- PreparedStatement ---------------------------------------------------------------------

PreparedStatement::PreparedStatement(Db& db, const QString& sql) : m_db(db), m_sql(sql)
{
}

// The statement is prepared lazily on the first call and reused afterwards. A failed prepare is
// discarded, so the next call tries again. Errors here skip fail: there is no kind, explanation or
// reconnect.
QSqlQuery& PreparedStatement::exec(const QVariantList& binds)
{
    if (!m_query) {
        m_query.emplace(m_db.handle());
        m_query->setNumericalPrecisionPolicy(QSql::HighPrecision);
        m_query->setForwardOnly(true);
        if (!m_query->prepare(m_sql)) {
            const QString why = errorText(m_query->lastError());
            m_query.reset();
            throw DbError(why, m_sql);
        }
    }
    for (int i = 0; i < binds.size(); ++i)
        m_query->bindValue(i, binds.at(i));
    // The returned reference lives as long as this PreparedStatement.
    if (!m_query->exec())
        throw DbError(errorText(m_query->lastError()), m_sql);
    return *m_query;
}

// ---- helpers -------------------------------------------------------------------------------

bool makePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    // The recursion stops at the root, where the parent of a path is the path itself.
    if (parent != clean && !makePrivateFolder(parent))
        return false;
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // A mkdir that fails is still accepted when the folder exists by then, for example made by
    // another process.
    return QDir().mkdir(clean, ownerOnly) || QFileInfo(clean).isDir();
}

// Strips group and other permissions from the database file and its -wal and -shm files. Missing
// files are skipped, and one failure does not stop the others.
bool restrictToOwner(const QString& file)
{
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
    bool ok = true;
    for (const QString& f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")}) {
        const QFileInfo fi(f);
        if (!fi.exists() || !(fi.permissions() & others))
            continue;
        if (!QFile::setPermissions(f, fi.permissions() & ~others))
            ok = false;
    }
    return ok;
}

QString identifier(const QString& name)
{
    // A letter or underscore followed by at most 62 more characters, 63 in all, which is
    // PostgreSQL's identifier length. "pupils" passes; "2nd" and "a-b" throw. The name comes back
    // unquoted.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!re.match(name).hasMatch())
        throw DbError(QStringLiteral("Not a valid table or column name: \"%1\"").arg(name));
    return name;
}

// A null gives an invalid QDate, and so does text that does not parse.
QDate toDate(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    // Only the first ten characters are parsed as ISO yyyy-MM-dd, so a timestamp's time part is
    // ignored.
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    return d;
}

// A null QVariant that still carries its type, so a bound NULL reaches the driver with a type.
QVariant nullOf(QMetaType::Type type)
{
    return QVariant(QMetaType(type));
}

} // namespace school
