// What the audit trail costs: a receipt posting and a fee generation run for 10,000 pupils, each
// measured with the trail and, in the same iteration, with the trail switched off
// (audit::TrailOffForBenchmark), so that both halves see the same machine at the same moment.
// Counters: with_ms and without_ms (the operation's time), overhead_pct = with / without - 1.
//
// Aim: ReceiptPosting counter overhead_pct at most 10
// Aim: FeeGenerationRun counter overhead_pct at most 10
//
// Arguments: database (0 = SQLite, 1 = PostgreSQL when SCHOOL_TEST_PG_HOST is set), pupils.
#include "common/PreparedDbs.h"
#include "common/SchoolGenerator.h"
#include "core/AuditTrail.h"
#include "fees/FeeGeneration.h"
#include "fees/Receipts.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

using namespace school;

namespace {

bench::PreparedDbs<bench::GeneratedSchool>& schools()
{
    static bench::PreparedDbs<bench::GeneratedSchool> all(
        [](Db& db, int pupils) { return bench::generateSchool(db, pupils); });
    return all;
}

const QDate kToday(2016, 1, 2);

void forgetMonth(Db& db, const QString& month)
{
    Transaction t(db);
    db.exec(QStringLiteral("delete from RecDetail where Mont = ?"), {month});
    db.exec(QStringLiteral("delete from MonthFee where Mont = ?"), {month});
    db.exec(QStringLiteral("delete from FeeMonthCrt where Mont = ?"), {month});
    t.commit();
    db.exec(db.isPostgres() ? QStringLiteral("vacuum analyze") : QStringLiteral("analyze"));
}

fees::GenerationRequest runRequest(const QString& month)
{
    fees::GenerationRequest q;
    q.month = month;
    q.heads.exam = q.heads.sports = q.heads.transport = true;
    q.transportDays = 20;
    q.fullDays = 30;
    q.lateFine = true;
    q.finePercent = 2;
    q.fineThreshold = 1000;
    q.dueDate = QDate(2016, 1, 10);
    return q;
}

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
    auto* p = schools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    const fees::GenerationContext ctx{p->data.session, kToday, UserRights::all()};
    const fees::GenerationRequest q = runRequest(p->data.nextMonth);
    forgetMonth(db, q.month);
    double with = 0, without = 0;
    int n = 0;
    for (auto _ : state) {
        // Alternate which goes first, so that neither always meets a warmer cache.
        const bool trailFirst = n % 2 == 0;
        for (bool trail : {trailFirst, !trailFirst}) {
            state.PauseTiming();
            forgetMonth(db, q.month);
            state.ResumeTiming();
            (trail ? with : without) += generateOnce(db, ctx, q, trail, state);
        }
        ++n;
    }
    forgetMonth(db, q.month);
    state.counters["with_ms"] = with / n;
    state.counters["without_ms"] = without / n;
    state.counters["overhead_pct"] = (with / without - 1) * 100;
}

// Payments of 1 on pupils in turn, in the month the run opened: each with its own transaction,
// its receipt number lock, its pupil's lock and the carry.
void ReceiptPosting(benchmark::State& state)
{
    auto* p = schools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    const fees::GenerationRequest q = runRequest(p->data.nextMonth);
    forgetMonth(db, q.month);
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
    forgetMonth(db, q.month);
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
    schools().clear();
    benchmark::Shutdown();
    return 0;
}
