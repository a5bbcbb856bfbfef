/*
 * Gives each test a scratch database: a SQLite file in a temporary directory, or a uniquely named
 * schema on the PostgreSQL server set by the environment, which a separate admin connection
 * creates and drops. DbTest::SetUp skips PostgreSQL runs when no server is set, and otherwise
 * opens the scratch database and one connection; TearDown closes that connection before removing
 * the database. waitsForALock polls pg_stat_activity for tests that race two connections.
 */
#include "DbFixture.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QThread>
#include <QUuid>

namespace school::test {

bool postgresConfigured()
{
    return !qEnvironmentVariableIsEmpty("SCHOOL_TEST_PG_HOST");
}

ConnectionSettings postgresSettings()
{
    return ConnectionSettings::testServer();
}

ScratchDatabase::ScratchDatabase(Dialect kind) : m_kind(kind)
{
    if (kind == Dialect::SQLite) {
        m_settings.kind = Dialect::SQLite;
        m_settings.sqlitePath = m_dir.filePath(QStringLiteral("test.sqlite"));
        return;
    }
    m_settings = postgresSettings();
    // 20 UUID characters keep concurrent test schemas apart; the "t_" prefix makes the name start
    // with a letter.
    m_settings.schema = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    auto admin = Db::open(postgresSettings());
    admin->exec(QStringLiteral("CREATE SCHEMA ") + m_settings.schema);
}

ScratchDatabase::~ScratchDatabase()
{
    if (m_kind != Dialect::PostgreSQL)
        return;
    // Errors are swallowed, since a destructor that throws would end the program.
    try {
        auto admin = Db::open(postgresSettings());
        admin->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_settings.schema));
    } catch (...) {
    }
}

void DbTest::SetUp()
{
    if (GetParam() == Dialect::PostgreSQL && !postgresConfigured())
        GTEST_SKIP() << "PostgreSQL not configured (set SCHOOL_TEST_PG_HOST and SCHOOL_TEST_PG_PORT; scripts/test does)";
    m_scratch = std::make_unique<ScratchDatabase>(GetParam());
    m_db = m_scratch->connect();
}

void DbTest::TearDown()
{
    // The connection closes before the schema it uses is dropped.
    m_db.reset();
    m_scratch.reset();
}

std::string dialectName(const ::testing::TestParamInfo<Dialect>& info)
{
    return info.param == Dialect::SQLite ? "SQLite" : "PostgreSQL";
}

bool waitsForALock(Db& observer, qint64 pid)
{
    // PostgreSQL gives no signal when a backend starts waiting: its state is read until it does.
    for (int i = 0; i < 4000; ++i) {
        if (observer.scalar(QStringLiteral("select coalesce(wait_event_type, '') from pg_stat_activity where pid = ?"), {pid})
                .toString() == QLatin1String("Lock"))
            return true;
        QThread::msleep(5);
    }
    return false;
}

} // namespace school::test
