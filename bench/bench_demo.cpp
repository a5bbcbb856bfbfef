// Making the demo school of 600 pupils through the program's own functions: sessions, classes,
// transport, fee structure, 600 admissions, three fee generation runs, about 1,500 receipts and
// two month closings, in one transaction. Beside it, in the same run, the reference: the same
// number of pupil rows, month rows and receipt rows inserted with plain statements in one
// transaction. The generator does far more per row (rules, balances, the session pivot), so the
// ratio is large; it is the figure to watch for growth. The demo school's fee runs take the
// batch path.
//
// Aim (PostgreSQL): DemoSchool under 3 s
//
// Arguments: database (0 = SQLite, 1 = PostgreSQL when SCHOOL_TEST_PG_HOST is set), pupils.
#include "common/BenchDb.h"
#include "common/BenchSchool.h"

#include <benchmark/benchmark.h>

using namespace school;

namespace {

void DemoSchool(benchmark::State& state)
{
    const Dialect kind = Dialect(state.range(0));
    const int pupils = int(state.range(1));
    int receipts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = bench::BenchDb::make(kind);
        if (!db) {
            state.SkipWithError("PostgreSQL not configured");
            return;
        }
        state.ResumeTiming();
        const bench::BenchSchool s = bench::buildBenchSchool(db->db(), pupils);
        receipts = s.demo.counts.receipts;
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["pupils"] = pupils;
    state.counters["receipts"] = receipts;
}

// The reference: as many rows, inserted plainly.
void RawSchoolRows(benchmark::State& state)
{
    const Dialect kind = Dialect(state.range(0));
    const int pupils = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto holder = bench::BenchDb::make(kind);
        if (!holder) {
            state.SkipWithError("PostgreSQL not configured");
            return;
        }
        Db& db = holder->db();
        db.execScript({QStringLiteral("create table Student (sTID integer primary key, Name varchar(100), FName varchar(100), "
                                      "ClassID integer, SecID integer, DoB date)"),
                       QStringLiteral("create table MonthFee (STID integer, SNO integer, Mont varchar(10), Prev integer, "
                                      "Total integer, Gtotal integer, Rec integer, Bal integer, primary key (STID, SNO))"),
                       QStringLiteral("create table RecDetail (STID integer, SNO integer, Mont varchar(10), RecNo integer, "
                                      "Rec integer, Bal integer, primary key (STID, SNO))")});
        state.ResumeTiming();
        Transaction t(db);
        std::vector<QVariantList> students, months, receipts;
        for (int p = 1; p <= pupils; ++p) {
            students.push_back({p, QStringLiteral("Pupil %1").arg(p), QStringLiteral("Father %1").arg(p), p % 10 + 1,
                                p % 20 + 1, QDate(2015, 1, 1)});
            for (int m = 1; m <= 3; ++m) {
                months.push_back({p, m, QStringLiteral("Oct-2026"), 0, 3000, 3000, 3000, 0});
                if (m < 3 || p % 2 == 0)
                    receipts.push_back({p, m, QStringLiteral("Oct-2026"), p * 3 + m, 3000, 0});
            }
        }
        db.execMany(QStringLiteral("insert into Student values (?, ?, ?, ?, ?, ?)"), students);
        db.execMany(QStringLiteral("insert into MonthFee values (?, ?, ?, ?, ?, ?, ?, ?)"), months);
        db.execMany(QStringLiteral("insert into RecDetail values (?, ?, ?, ?, ?, ?)"), receipts);
        t.commit();
        state.PauseTiming();
        holder.reset();
        state.ResumeTiming();
    }
    state.counters["pupils"] = pupils;
}

} // namespace

BENCHMARK(RawSchoolRows)->ArgsProduct({{0, 1}, {600}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(DemoSchool)->ArgsProduct({{0, 1}, {600}})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
