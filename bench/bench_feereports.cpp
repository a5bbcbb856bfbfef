// The month's fee collection list and the arrears list of a generated school (10,000 pupils with
// twelve months of fee rows), each run as the report window runs it (the query, the pages, the
// PDF), beside the same rows read raw in the same run (the reference). The PDF cost alone is
// bench_report's BM_ReportToPdf.
#include "common/BenchDb.h"
#include "common/SchoolGenerator.h"

#include "fees/FeeReports.h"
#include "reports/ReportPainter.h"
#include "core/Rights.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace school;

namespace {

// Every benchmark in this program reads the same single SQLite school of this many pupils, built
// once on first use.
constexpr int kPupils = 10000;

// The school's database and the fee month the reports are run for, which is the latest month found
// in the generated fee rows.
struct School {
    std::unique_ptr<bench::BenchDb> db;
    QString month;
};

School& benchSchool()
{
    // The lambda runs once, on the first call: the application is ensured before the database is
    // made, then twelve months of rows are generated and the month is read back from them.
    static School s = [] {
        bench::ensureApplication();
        School out;
        out.db = bench::BenchDb::make(Dialect::SQLite);
        bench::generateSchool(out.db->db(), kPupils, 12);
        out.month = fees::latestFeeMonth(out.db->db());
        return out;
    }();
    return s;
}

fees::FeeReportJob collectionJob(Db& db, const QString& month)
{
    fees::FeeReportFilter f;
    f.mont = month;
    return fees::receivedFeeReport(db, f, fees::ReceivedKind::Totals);
}

// Each iteration runs the whole report (query, pages, PDF) and writes it to the same path, so the
// file is overwritten every time. The pages counter keeps the last iteration's count.
void runToPdf(benchmark::State& state, const std::function<fees::FeeReportJob(Db&, const QString&)>& make)
{
    School& s = benchSchool();
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    int pages = 0;
    for (auto _ : state) {
        const report::ReportDocument doc = fees::runFeeReport(s.db->db(), UserRights::all(), make(s.db->db(), s.month));
        report::writePdf(doc, path);
        pages = doc.pageCount();
    }
    state.counters["pages"] = pages;
}

// The job is built as the report would build it, but only its SQL is run with its binds. The page
// layout and the PDF are skipped, so the gap to runToPdf is their cost.
void readRaw(benchmark::State& state, const std::function<fees::FeeReportJob(Db&, const QString&)>& make)
{
    School& s = benchSchool();
    size_t n = 0;
    for (auto _ : state) {
        const fees::FeeReportJob j = make(s.db->db(), s.month);
        n = s.db->db().rows(j.query.sql, j.query.binds).size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["rows"] = double(n);
}

// The month is ignored and the filter is left at its defaults, so the arrears list covers whatever
// the defaults select.
fees::FeeReportJob arrearsJob(Db& db, const QString&)
{
    return fees::arrearsReport(db, {});
}

void BM_MonthCollectionToPdf(benchmark::State& state) { runToPdf(state, collectionJob); }
void BM_MonthCollectionRawRows(benchmark::State& state) { readRaw(state, collectionJob); }
void BM_ArrearsToPdf(benchmark::State& state) { runToPdf(state, arrearsJob); }
void BM_ArrearsRawRows(benchmark::State& state) { readRaw(state, arrearsJob); }

} // namespace

// The iteration counts are fixed, and the PDF runs get fewer of them.
BENCHMARK(BM_MonthCollectionRawRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MonthCollectionToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ArrearsRawRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ArrearsToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The database is closed here, before benchmark shutdown, not left to static destruction at
    // exit.
    benchSchool().db.reset();
    benchmark::Shutdown();
    return 0;
}
