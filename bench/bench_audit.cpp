// What the audit trail costs: a receipt posting and a fee generation run for 10,000 pupils, each
// measured with the trail and, in the same iteration, with the trail switched off
// (audit::TrailOffForBenchmark), so that both halves see the same machine at the same moment.
// Counters: with_ms and without_ms (the operation's time), overhead_pct = with / without - 1.
//
// Aim: ReceiptPosting counter overhead_pct at most 10
// Aim: FeeGenerationRun counter overhead_pct at most 10
//
// Arguments: database (0 = SQLite, 1 = PostgreSQL when SCHOOL_TEST_PG_HOST is set), pupils.
#include "common/FeeRunSchool.h"
#include "core/AuditTrail.h"
#include "fees/Receipts.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

using namespace school;

namespace {

using bench::feeRunRequest;
using bench::feeRunSchools;
using bench::forgetFeeMonth;

const QDate kToday(2016, 1, 2);

double generateOnce(Db& db, const fees::GenerationContext& ctx, const fees::GenerationRequest& q, bool trail,
                    benchmark::State& state)
{
    std::optional<audit::TrailOffForBenchmark> off;
    if (!trail)
        off.emplace();
    QElapsedTimer t;
    t.start();
    const fees::GenerationResult r = fees::generateFees(db, ctx, q);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!r.ok())
        state.SkipWithError(r.message.toStdString().c_str());
    return ms;
}

void FeeGenerationRun(benchmark::State& state)
{
    auto* p = feeRunSchools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    const fees::GenerationContext ctx{p->data.session, kToday, UserRights::all()};
    const fees::GenerationRequest q = feeRunRequest(p->data.nextMonth);
    forgetFeeMonth(db, q.month);
    double with = 0, without = 0;
    int n = 0;
    for (auto _ : state) {
        // Alternate which goes first, so that neither always meets a warmer cache.
        const bool trailFirst = n % 2 == 0;
        for (bool trail : {trailFirst, !trailFirst}) {
            state.PauseTiming();
            forgetFeeMonth(db, q.month);
            state.ResumeTiming();
            (trail ? with : without) += generateOnce(db, ctx, q, trail, state);
        }
        ++n;
    }
    forgetFeeMonth(db, q.month);
    state.counters["with_ms"] = with / n;
    state.counters["without_ms"] = without / n;
    state.counters["overhead_pct"] = (with / without - 1) * 100;
}

// Payments of 1 on pupils in turn, in the month the run opened: each with its own transaction,
// its receipt number lock, its pupil's lock and the carry.
void ReceiptPosting(benchmark::State& state)
{
    auto* p = feeRunSchools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    const fees::GenerationRequest q = feeRunRequest(p->data.nextMonth);
    forgetFeeMonth(db, q.month);
    generateOnce(db, fees::GenerationContext{p->data.session, kToday, UserRights::all()}, q, true, state);
    const fees::FeeContext ctx{p->data.session, q.month, kToday};
    constexpr int kBatch = 200;
    qint64 receipt = 1000000;
    int pupil = 0;
    double with = 0, without = 0;
    int n = 0;
    const auto batch = [&](bool trail) {
        std::optional<audit::TrailOffForBenchmark> off;
        if (!trail)
            off.emplace();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kBatch; ++i) {
            fees::PaymentInput in;
            in.stid = pupil % p->data.pupils + 1;
            ++pupil;
            in.mont = q.month;
            in.amount = 1;
            in.receiptNo = ++receipt;
            in.date = kToday;
            fees::postPayment(db, UserRights::all(), ctx, in);
        }
        return double(t.nsecsElapsed()) / 1e6 / kBatch;
    };
    for (auto _ : state) {
        const bool trailFirst = n % 2 == 0;
        for (bool trail : {trailFirst, !trailFirst})
            (trail ? with : without) += batch(trail);
        ++n;
    }
    forgetFeeMonth(db, q.month);
    state.counters["with_ms"] = with / n;
    state.counters["without_ms"] = without / n;
    state.counters["overhead_pct"] = (with / without - 1) * 100;
}

} // namespace

BENCHMARK(ReceiptPosting)->Args({0, 10000})->Args({1, 10000})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(FeeGenerationRun)->Args({0, 10000})->Args({1, 10000})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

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
