/*
 * Makes and removes the databases that benchmarks run on. SQLite goes to a file inside the
 * object's own temporary folder. For PostgreSQL, a schema with a random name is created through a
 * separate connection on the test server, the benchmark's connection works inside it, and the
 * destructor drops it again. ensureApplication creates one Qt application object when none exists
 * yet.
 */
#include "common/BenchDb.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QUuid>

namespace school::bench {

namespace {

ConnectionSettings pgServer()
{
    return ConnectionSettings::testServer();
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
        // With no server configured, returns null before any schema is created; the callers skip
        // the benchmark on null.
        if (qEnvironmentVariableIsEmpty("SCHOOL_TEST_PG_HOST"))
            return nullptr;
        b->m_settings = pgServer();
        // Id128 gives 32 hex digits without braces. The first 20 are kept, behind "b_", so every
        // run gets its own schema name and that name starts with a letter.
        b->m_settings.schema = QStringLiteral("b_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        Db::open(pgServer())->exec(QStringLiteral("CREATE SCHEMA ") + b->m_settings.schema);
    }
    b->m_db = Db::open(b->m_settings);
    return b;
}

BenchDb::~BenchDb()
{
    // The benchmark's own connection is closed first, and the schema is then dropped through a new
    // one. Every exception is swallowed, so the destructor never throws.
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
    // These are statics because a Qt application keeps the argc and argv it is given for its whole
    // life. The object is never deleted.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
}

} // namespace school::bench
