// Carrying balances forward (recalcFee) for one pupil of a school of 100 pupils, each with 3 or
// with 120 months of history. Only the last three rows are read and written, so the two
// figures should be about equal. Beside them, the reference: the same three rows read and
// written with plain statements in one transaction.
#include "common/BenchDb.h"
#include "fees/FeeEngine.h"
#include "store/Schema.h"

#include <benchmark/benchmark.h>

using namespace school;

namespace {

constexpr int kPupils = 100;
constexpr qint64 kPupil = 50;

QString monthOf(int i)
{
    return fees::monthText(i % 12 + 1, 2000 + i / 12);
}

std::unique_ptr<bench::BenchDb> school(Dialect kind, int months)
{
    auto b = bench::BenchDb::make(kind);
    if (!b)
        return b;
    Db& db = b->db();
    ensureSchema(db);
    std::vector<QVariantList> rows;
    rows.reserve(std::size_t(kPupils * months));
    for (int p = 1; p <= kPupils; ++p)
        for (int m = 0; m < months; ++m)
            rows.push_back({p, m + 1, monthOf(m), m % 12 + 1, 1500, 100, 0, 0});
    Transaction t(db);
    db.execMany(QStringLiteral("insert into MonthFee (STID, SNO, Mont, MonthNo, TutionF, Fine, Rec, Prev) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                rows);
    t.commit();
    if (db.isPostgres())
        db.exec(QStringLiteral("analyze MonthFee"));
    return b;
}

void RecalcFee(benchmark::State& state)
{
    const int months = int(state.range(1));
    auto b = school(Dialect(state.range(0)), months);
    if (!b) {
        state.SkipWithError("PostgreSQL not configured");
        return;
    }
    for (auto _ : state)
        fees::recalcFee(b->db(), kPupil);
    state.SetLabel(QStringLiteral("%1 months").arg(months).toStdString());
}

// The floor: read the last three rows and write three totals back, in one transaction.
void PlainThreeRowUpdate(benchmark::State& state)
{
    const int months = int(state.range(1));
    auto b = school(Dialect(state.range(0)), months);
    if (!b) {
        state.SkipWithError("PostgreSQL not configured");
        return;
    }
    Db& db = b->db();
    for (auto _ : state) {
        Transaction t(db);
        const auto rows = db.rows(QStringLiteral("select SNO, TutionF from MonthFee where STID = ? and SNO >= ? order by SNO"),
                                  {kPupil, months - 2});
        for (const Row& r : rows)
            db.exec(QStringLiteral("update MonthFee set Total = ? where STID = ? and SNO = ?"), {r[1], kPupil, r[0]});
        t.commit();
    }
    state.SetLabel(QStringLiteral("%1 months").arg(months).toStdString());
}

} // namespace

// Arguments: database (0 = SQLite, 1 = PostgreSQL), months of history per pupil.
BENCHMARK(RecalcFee)->ArgsProduct({{0, 1}, {3, 120}})->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainThreeRowUpdate)->ArgsProduct({{0, 1}, {3, 120}})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
