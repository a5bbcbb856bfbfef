// One fee generation run over a whole generated school (1,000, 10,000 and, on SQLite, 50,000
// pupils, a year of history each), opening the next month with examination, sports and
// transport charged and the late fine on: the batch path every run takes. Beside it, measured
// in the same program, the references: the month rows the run writes, every column of them,
// inserted with one plain statement a row in one transaction, and the same run built pupil by
// pupil with every statement committed on its own (the one-statement-at-a-time design the
// program replaces; 1,000 pupils, and 10,000 on SQLite). half2/half1 is the second half of the pupils' time over the first's.
//
// Aim: FeeGenerationRun at most 3x RawMonthRowInsert
// Aim (SQLite): FeeGenerationRun at most 0.02x StatementAtATimeRun
// Aim: FeeGenerationRun/10000 counter half2/half1 between 0.9 and 1.1
// Aim (SQLite): FeeGenerationRun counter per_pupil at most 1.2x the smallest
//
// Arguments: database (0 = SQLite, 1 = PostgreSQL when SCHOOL_TEST_PG_HOST is set), pupils.
#include "common/FeeRunSchool.h"

#include "core/DataHelpers.h"
#include "core/RowWriter.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>


using namespace school;

namespace {

using bench::feeRunRequest;
using bench::feeRunSchools;
using bench::forgetFeeMonth;

void FeeGenerationRun(benchmark::State& state)
{
    const int pupils = int(state.range(1));
    auto* p = feeRunSchools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    fees::GenerationContext ctx{p->data.session, QDate(2016, 1, 2), UserRights::all()};
    const fees::GenerationRequest q = feeRunRequest(p->data.nextMonth);
    forgetFeeMonth(db, q.month);
    // Linear growth shows inside one run too: the second half of the pupils should take about
    // as long as the first.
    bench::HalfTimes halves;
    for (auto _ : state) {
        const fees::GenerationResult r = fees::generateFees(db, ctx, q, halves.progress());
        if (!r.ok()) {
            state.SkipWithError(r.message.toStdString().c_str());
            return;
        }
        state.PauseTiming();
        forgetFeeMonth(db, q.month);
        state.ResumeTiming();
    }
    state.counters["pupils"] = pupils;
    state.counters["per_pupil"] = bench::perItem(pupils);
    halves.report(state);
}

// The reference: the very month rows the run writes (every column, made by one run before the
// timing and kept in memory), inserted one plain statement a row in one transaction, their
// values bound as the program binds them.
void RawMonthRowInsert(benchmark::State& state)
{
    const int pupils = int(state.range(1));
    auto* p = feeRunSchools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    fees::GenerationContext ctx{p->data.session, QDate(2016, 1, 2), UserRights::all()};
    const fees::GenerationRequest q = feeRunRequest(p->data.nextMonth);
    forgetFeeMonth(db, q.month);
    if (const fees::GenerationResult r = fees::generateFees(db, ctx, q); !r.ok()) {
        state.SkipWithError(r.message.toStdString().c_str());
        return;
    }
    QStringList columns;
    {
        QSqlQuery probe = db.exec(QStringLiteral("select * from MonthFee where 1 = 0"));
        for (int i = 0; i < probe.record().count(); ++i)
            columns << probe.record().fieldName(i);
    }
    const std::vector<Row> rows = db.rows(QStringLiteral("select %1 from MonthFee where Mont = ? order by STID")
                                              .arg(columns.join(QStringLiteral(", "))),
                                          {q.month});
    forgetFeeMonth(db, q.month);
    const QString insert = QStringLiteral("insert into MonthFee (%1) values (%2)")
                               .arg(columns.join(QStringLiteral(", ")), placeholders(columns.size()));
    for (auto _ : state) {
        Transaction t(db);
        RowWriter w(db, insert);
        for (const Row& r : rows)
            w.write(r);
        t.commit();
        state.PauseTiming();
        forgetFeeMonth(db, q.month);
        state.ResumeTiming();
    }
    state.counters["pupils"] = pupils;
    state.counters["rows"] = double(rows.size());
    state.counters["per_pupil"] = bench::perItem(pupils);
}

// Reference: the same run, pupil by pupil, every statement committed on its own.
void StatementAtATimeRun(benchmark::State& state)
{
    const int pupils = int(state.range(1));
    auto* p = feeRunSchools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    fees::GenerationContext ctx{p->data.session, QDate(2016, 1, 2), UserRights::all()};
    fees::GenerationRequest q = feeRunRequest(p->data.nextMonth);
    q.pupilByPupil = true;
    forgetFeeMonth(db, q.month);
    for (auto _ : state) {
        fees::GenerationResult r;
        {
            CommitEachStatement each(db);
            r = fees::generateFees(db, ctx, q);
        }
        if (!r.ok()) {
            state.SkipWithError(r.message.toStdString().c_str());
            return;
        }
        state.PauseTiming();
        forgetFeeMonth(db, q.month);
        state.ResumeTiming();
    }
    state.counters["pupils"] = pupils;
    state.counters["per_pupil"] = bench::perItem(pupils);
}

} // namespace

// Four runs each: a run of 10,000 pupils now takes a third of a second on SQLite, and the
// halves of two runs moved by a tenth from one program run to the next.
BENCHMARK(RawMonthRowInsert)->ArgsProduct({{0, 1}, {1000, 10000}})->Args({0, 50000})->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(FeeGenerationRun)->ArgsProduct({{0, 1}, {1000, 10000}})->Args({0, 50000})->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(StatementAtATimeRun)->Args({0, 1000})->Args({1, 1000})->Args({0, 10000})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    feeRunSchools().clear();
    benchmark::Shutdown();
    return 0;
}
