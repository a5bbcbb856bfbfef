// A 5,000-row, 8-column list report laid out on pages and written to PDF, beside the same rows
// written to a plain text file in the same run (the reference). Peak memory is the process's
// largest resident size so far (getrusage), reported as peak_rss_MB.
#include "reports/ReportPainter.h"
#include "reports/ReportPaginator.h"
#include "reports/ReportRun.h"
#include "core/Db.h"
#include "store/Schema.h"

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace school;
using namespace school::report;

namespace {

// Every benchmark in this program works over this same number of rows.
constexpr int kRows = 5000;

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // ru_maxrss is the largest size the process has reached so far, so a benchmark's peak_rss_MB
    // also covers every benchmark that ran before it.
    return double(u.ru_maxrss) / 1024.0;   // kilobytes on Linux
}

const ReportTable& rows()
{
    // The table is built once, on the first call, and whichever benchmark makes that call pays for
    // it. Later calls return the same object.
    static const ReportTable t = [] {
        ReportTable r;
        // The names and their order match the BenchPupil table and the select in
        // BM_SqliteQueryToPdf.
        r.columns = QStringList{"StID", "Name", "FName", "ClassName", "SecName", "Fee", "Bal", "DOB"};
        r.rows.reserve(kRows);
        // Each class holds 250 pupils (i=251 is in Class 2), and the section cycles 1 to 4. Fee
        // runs from 1500 to 2199. Balance runs from -1000 to 3999, so i=1 gives 37-1000=-963 and
        // some balances are negative.
        for (int i = 1; i <= kRows; ++i)
            r.rows.push_back(Row{i, QStringLiteral("Pupil Name %1").arg(i), QStringLiteral("Father Name %1").arg(i),
                                 QStringLiteral("Class %1").arg((i - 1) / 250 + 1), QStringLiteral("Sec %1").arg(i % 4 + 1),
                                 qint64(1500 + i % 700), qint64((i * 37) % 5000 - 1000), QDate(2008, 1, 1).addDays(i % 3000)});
        return r;
    }();
    return t;
}

ReportLayout layout()
{
    ReportLayout r("rptBench", "Fee Balance List");
    r.schoolHeader();
    r.setText("Lbsc", "Green Valley Public School");
    // The column widths add up to 10000.
    r.columns({{"ID", 700, FieldFormat::integer()},
               {"Name", 2100},
               {"Father Name", 2100},
               {"Class", 1000},
               {"Section", 800},
               {"Fee", 1000, FieldFormat::money()},
               {"Balance", 1100, FieldFormat::money()},
               {"Date of Birth", 1200, FieldFormat::date()}});
    // Counting from 0, columns 5 and 6 are Fee and Balance.
    r.totals({5, 6});
    r.pageNumbers();
    return r;
}

void BM_PaginateOnly(benchmark::State& state)
{
    // The layout is built outside the loop, so only pagination is timed here, with no file
    // written.
    const ReportLayout r = layout();
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument doc = paginate(r, rows());
        pages = doc.pageCount();
        // Keeps the page count in use so that the paginate call cannot be dropped.
        benchmark::DoNotOptimize(pages);
    }
    // The page count comes from the last iteration; it is the same in every iteration because the
    // input never changes.
    state.counters["pages"] = pages;
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_PaginateOnly)->Unit(benchmark::kMillisecond);

void BM_ReportToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    // Each iteration overwrites the same file, so pdf_KB is the size of one PDF. It is read before
    // the temporary folder is removed when the function returns.
    const QString path = dir.filePath("report.pdf");
    const ReportLayout r = layout();
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument doc = paginate(r, rows());
        writePdf(doc, path);
        pages = doc.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pdf_KB"] = double(QFile(path).size()) / 1024.0;
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond);

// The reference: the same rows as tab-separated lines in a text file.
void BM_RowsToTextFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.txt");
    for (auto _ : state) {
        QFile f(path);
        // Truncate starts every iteration from an empty file, so txt_KB measures one copy of the
        // rows.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QTextStream out(&f);
        for (const Row& row : rows().rows) {
            for (int c = 0; c < row.size(); ++c) {
                // The tab separates fields and is never written before the first one.
                if (c)
                    out << '\t';
                out << row[c].toString();
            }
            out << '\n';
        }
        // The stream's buffer is flushed before closing, so all writing falls inside the timed
        // iteration.
        out.flush();
        f.close();
    }
    state.counters["txt_KB"] = double(QFile(path).size()) / 1024.0;
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_RowsToTextFile)->Unit(benchmark::kMillisecond);

// The whole run as a screen makes it: the query on SQLite, header and margins from the
// options table, pages, PDF.
void BM_SqliteQueryToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    ConnectionSettings s;
    s.kind = Dialect::SQLite;
    s.sqlitePath = dir.filePath("bench.db");
    auto db = Db::open(s);
    ensureSchema(*db);
    // The table and its rows are set up before the loop, in one transaction, so only the query,
    // pagination and PDF are timed.
    db->exec("create table BenchPupil (StID integer primary key, Name varchar(60), FName varchar(60), "
             "ClassName varchar(30), SecName varchar(30), Fee bigint, Bal bigint, DOB date)");
    {
        Transaction tx(*db);
        std::vector<QVariantList> values;
        values.reserve(kRows);
        for (const Row& r : rows().rows)
            values.push_back(r);
        db->execMany("insert into BenchPupil values (?, ?, ?, ?, ?, ?, ?, ?)", values);
        tx.commit();
    }
    const ReportLayout r = layout();
    const QString path = dir.filePath("report.pdf");
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument doc = RunReport(
            *db, r, "select StID, Name, FName, ClassName, SecName, Fee, Bal, DOB from BenchPupil order by StID");
        writePdf(doc, path);
        pages = doc.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_SqliteQueryToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless one is already set, so the program runs without a
    // display. Painting the PDF needs the GUI application created next.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows, and anything left over ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
