// Databases for benchmarks: SQLite in a temporary folder, PostgreSQL in a schema of its own on
// the server named by SCHOOL_TEST_PG_* (skipped when none is configured).
#pragma once

#include "core/Db.h"

#include <QTemporaryDir>
#include <memory>

namespace school::bench {

class BenchDb {
public:
    // Returns null when the kind is PostgreSQL and no server is configured.
    static std::unique_ptr<BenchDb> make(Dialect kind);
    ~BenchDb();
    Db& db() { return *m_db; }
    std::unique_ptr<Db> connect() const { return Db::open(m_settings); }
private:
    BenchDb() = default;
    Dialect m_kind = Dialect::SQLite;
    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
    std::unique_ptr<Db> m_db;
};

// A Qt application object for benchmarks that need one (created once).
void ensureApplication();

} // namespace school::bench
