#include "common/BenchDb.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QUuid>

namespace school::bench {

namespace {

ConnectionSettings pgServer()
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

} // namespace

std::unique_ptr<BenchDb> BenchDb::make(Dialect kind)
{
    ensureApplication();
    std::unique_ptr<BenchDb> b(new BenchDb);
    b->m_kind = kind;
    if (kind == Dialect::SQLite) {
        b->m_settings.kind = Dialect::SQLite;
        b->m_settings.sqlitePath = b->m_dir.filePath(QStringLiteral("bench.sqlite"));
    } else {
        if (qEnvironmentVariableIsEmpty("SCHOOL_TEST_PG_HOST"))
            return nullptr;
        b->m_settings = pgServer();
        b->m_settings.schema = QStringLiteral("b_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        Db::open(pgServer())->exec(QStringLiteral("CREATE SCHEMA ") + b->m_settings.schema);
    }
    b->m_db = Db::open(b->m_settings);
    return b;
}

BenchDb::~BenchDb()
{
    m_db.reset();
    if (m_kind == Dialect::PostgreSQL) {
        try {
            Db::open(pgServer())->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_settings.schema));
        } catch (...) {
        }
    }
}

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
}

} // namespace school::bench
