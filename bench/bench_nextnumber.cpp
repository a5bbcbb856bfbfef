// NextNumber on a table of 10,000 rows, beside a plain "select max" run on the same table.
#include "common/BenchDb.h"
#include "core/DataHelpers.h"

#include <benchmark/benchmark.h>

using namespace school;

namespace {

// Each call builds a fresh database with STID 1 to 10,000 inserted in one transaction. It returns
// null when no database of that kind can be made, and the callers report that as PostgreSQL not
// being configured.
std::unique_ptr<bench::BenchDb> filled(Dialect kind)
{
    auto b = bench::BenchDb::make(kind);
    if (!b)
        return b;
    Db& db = b->db();
    db.exec(QStringLiteral("create table Pupil (STID integer primary key, Name varchar(100))"));
    std::vector<QVariantList> rows;
    rows.reserve(10000);
    for (int i = 1; i <= 10000; ++i)
        rows.push_back({i, QStringLiteral("Pupil %1").arg(i)});
    Transaction t(db);
    db.execMany(QStringLiteral("insert into Pupil (STID, Name) values (?, ?)"), rows);
    t.commit();
    return b;
}

// The table is built before the timing loop, so only the NextNumber calls are timed.
void NextNumber10k(benchmark::State& state)
{
    auto b = filled(Dialect(state.range(0)));
    if (!b) {
        state.SkipWithError("PostgreSQL not configured");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(NextNumber(b->db(), QStringLiteral("Pupil"), QStringLiteral("STID")));
}

// The reference reads the same column's maximum from the same table with one plain query.
void PlainSelectMax10k(benchmark::State& state)
{
    auto b = filled(Dialect(state.range(0)));
    if (!b) {
        state.SkipWithError("PostgreSQL not configured");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(b->db().scalar(QStringLiteral("select max(STID) from Pupil")));
}

} // namespace

// Argument 0 = SQLite, 1 = PostgreSQL.
BENCHMARK(NextNumber10k)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainSelectMax10k)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// The stock benchmark main is used, so nothing is cleared explicitly at exit.
BENCHMARK_MAIN();
