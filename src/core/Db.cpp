#include "core/Db.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include <cmath>

namespace school {

namespace {

QAtomicInt g_connectionSerial{0};

QString errorText(const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text;
}

} // namespace

QString ConnectionSettings::describe() const
{
    if (kind == Dialect::SQLite)
        return QStringLiteral("SQLite database %1").arg(sqlitePath);
    return QStringLiteral("PostgreSQL database %1 on %2:%3 as %4").arg(database, host).arg(port).arg(user);
}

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

qint64 Lookup::toInt(qint64 fallback) const
{
    return hasValue() ? Money::unitsOf(value) : fallback;
}

double Lookup::toDouble(double fallback) const
{
    if (!hasValue())
        return fallback;
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d : fallback;
}

std::unique_ptr<Db> Db::open(const ConnectionSettings& settings)
{
    const QString name = QStringLiteral("school-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1));
    std::unique_ptr<Db> db(new Db(settings, name));
    QSqlDatabase h;
    if (settings.kind == Dialect::SQLite) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            throw DbError(QStringLiteral("The SQLite driver of Qt is not installed."));
        h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        h.setDatabaseName(settings.sqlitePath);
        h.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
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
        h = QSqlDatabase();
        // The Db destructor removes the connection.
        throw DbError(QStringLiteral("Could not open the %1: %2").arg(settings.describe(), why));
    }
    h.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (settings.kind == Dialect::SQLite) {
        db->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        db->exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        db->exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    } else {
        db->exec(QStringLiteral("SET client_min_messages TO warning"));
        if (!settings.schema.isEmpty())
            db->exec(QStringLiteral("SET search_path TO %1").arg(identifier(settings.schema)));
    }
    return db;
}

Db::Db(const ConnectionSettings& settings, QString name)
    : m_settings(settings), m_name(std::move(name))
{
}

Db::~Db()
{
    {
        QSqlDatabase h = QSqlDatabase::database(m_name, false);
        if (h.isOpen()) {
            if (m_depth > 0)
                QSqlQuery(h).exec(QStringLiteral("ROLLBACK"));
            h.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Db::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

void Db::prepareAndBind(QSqlQuery& q, const QString& sql, const QVariantList& binds)
{
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()), sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& binds)
{
    QSqlDatabase h = handle();
    if (!h.isOpen())
        throw DbError(QStringLiteral("The connection to the database is closed."), sql);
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
        throw DbError(errorText(q.lastError()), sql);
    return q;
}

int Db::execAffected(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.numRowsAffected();
}

void Db::execScript(const QStringList& statements)
{
    for (const QString& s : statements)
        exec(s);
}

Lookup Db::lookup(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql, binds);
    Lookup r;
    if (q.next()) {
        const QVariant v = q.value(0);
        r.state = v.isNull() ? Lookup::State::Null : Lookup::State::Value;
        r.value = v;
    }
    q.finish();
    return r;
}

QVariant Db::scalar(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql, binds);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

std::vector<Row> Db::rows(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql, binds);
    std::vector<Row> out;
    const int n = q.record().count();
    while (q.next()) {
        Row r;
        r.reserve(n);
        for (int i = 0; i < n; ++i)
            r.append(q.value(i));
        out.push_back(std::move(r));
    }
    q.finish();
    return out;
}

QVariantList Db::column(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql, binds);
    QVariantList out;
    while (q.next())
        out.append(q.value(0));
    q.finish();
    return out;
}

void Db::execMany(const QString& sql, const std::vector<QVariantList>& rows)
{
    if (rows.empty())
        return;
    QSqlQuery q(handle());
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()), sql);
    for (const QVariantList& r : rows) {
        for (int i = 0; i < r.size(); ++i)
            q.bindValue(i, r.at(i));
        if (!q.exec())
            throw DbError(errorText(q.lastError()), sql);
    }
}

bool Db::tableExists(const QString& table)
{
    if (isSqlite())
        return scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table' and lower(name) = lower(?)"),
                      {table}).toInt() > 0;
    return scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema = current_schema() "
                                 "and table_type = 'BASE TABLE' and table_name = lower(?)"),
                  {table}).toInt() > 0;
}

bool Db::viewExists(const QString& view)
{
    if (isSqlite())
        return scalar(QStringLiteral("select count(*) from sqlite_master where type = 'view' and lower(name) = lower(?)"),
                      {view}).toInt() > 0;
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

QString Db::serverVersionText()
{
    if (isSqlite())
        return QStringLiteral("SQLite ") + scalar(QStringLiteral("select sqlite_version()")).toString();
    return scalar(QStringLiteral("select version()")).toString();
}

// ---- Transaction -------------------------------------------------------------------------

Transaction::Transaction(Db& db) : m_db(db)
{
    if (m_db.m_depth == 0) {
        m_db.exec(m_db.isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        m_db.m_doomed = false;
    } else if (m_db.m_joinNested) {
        m_joined = true;
    } else {
        m_savepoint = QStringLiteral("sp_%1").arg(++m_db.m_savepointSerial);
        m_db.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    ++m_db.m_depth;
}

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

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    --m_db.m_depth;
    if (m_joined)
        return;
    if (m_savepoint.isEmpty() && m_db.m_doomed) {
        m_db.m_doomed = false;
        m_db.exec(QStringLiteral("ROLLBACK"));
        throw DbError(QStringLiteral("A part of the operation failed, so nothing of it was saved."));
    }
    if (m_savepoint.isEmpty())
        m_db.exec(QStringLiteral("COMMIT"));
    else
        m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    --m_db.m_depth;
    if (m_joined) {
        m_db.m_doomed = true;   // the enclosing transaction can no longer commit
        return;
    }
    if (m_savepoint.isEmpty()) {
        m_db.m_doomed = false;
        m_db.exec(QStringLiteral("ROLLBACK"));
    } else {
        m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
        m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    }
}

JoinNestedTransactions::JoinNestedTransactions(Db& db) : m_db(db), m_previous(db.m_joinNested)
{
    m_db.m_joinNested = true;
}

JoinNestedTransactions::~JoinNestedTransactions()
{
    m_db.m_joinNested = m_previous;
}

// ---- helpers -------------------------------------------------------------------------------

QString identifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!re.match(name).hasMatch())
        throw DbError(QStringLiteral("Not a valid table or column name: \"%1\"").arg(name));
    return name;
}

QDate toDate(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    return d;
}

QVariant nullOf(QMetaType::Type type)
{
    return QVariant(QMetaType(type));
}

} // namespace school
