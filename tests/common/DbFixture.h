// A fresh, empty database for each test, on SQLite (a temporary file) and on PostgreSQL
// (a schema of its own in the throwaway cluster named by SCHOOL_TEST_PG_*).
#pragma once

#include "core/Db.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace school::test {

// True when the environment names a PostgreSQL server for the tests.
bool postgresConfigured();
// Connection settings of that server (schema empty).
ConnectionSettings postgresSettings();

// Makes an empty database of the given kind; `dropOnExit` removes it again.
class ScratchDatabase {
public:
    explicit ScratchDatabase(Dialect kind);
    ~ScratchDatabase();
    ConnectionSettings settings() const { return m_settings; }
    // A new connection to the same database (as a second workstation would have).
    std::unique_ptr<Db> connect() const { return Db::open(m_settings); }
private:
    Dialect m_kind;
    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
};

// Parameterised over both databases: TEST_P(MyTest, ...) with INSTANTIATE_DB_TEST_SUITE_P(MyTest).
class DbTest : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override;
    void TearDown() override;
    Db& db() { return *m_db; }
    std::unique_ptr<Db> secondConnection() { return m_scratch->connect(); }
    std::unique_ptr<ScratchDatabase> m_scratch;
    std::unique_ptr<Db> m_db;
};

// The barrier of the tests that make two PostgreSQL connections race: true once the backend
// `pid` is waiting for a lock (as pg_stat_activity shows it, watched through `observer`), so the
// overlap a test is named after has really happened; false when it never did within 20 s.
bool waitsForALock(Db& observer, qint64 pid);

std::string dialectName(const ::testing::TestParamInfo<Dialect>& info);

} // namespace school::test

namespace school {
// Lets test output say "SQLite" or "PostgreSQL" instead of printing bytes.
inline void PrintTo(Dialect d, std::ostream* os) { *os << (d == Dialect::SQLite ? "SQLite" : "PostgreSQL"); }
} // namespace school

#define INSTANTIATE_DB_TEST_SUITE_P(Suite) \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::Values(school::Dialect::SQLite, school::Dialect::PostgreSQL), \
                             school::test::dialectName)
