// Posting one fee receipt (without printing) in a school of 10,000 pupils, each with 24 months
// of account and a receipt for every month paid. The receipt is the whole booking: the month
// row's Rec added in the database, the carry over the last three rows, the receipt row, the
// month's receipt numbers, the re-chain and the session pivot, in one transaction.
//
// Beside it, the reference: the two statements a receipt cannot do without (Rec added to the
// month row, one RecDetail row) in one transaction.
//
//   bench_receipt --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "common/BenchDb.h"
#include "fees/FeeHeads.h"
#include "fees/Receipts.h"
#include "store/Schema.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace school;

namespace {

constexpr int kPupils = 10000;
constexpr int kMonths = 24;          // Apr-2014 .. Mar-2016
constexpr int kClasses = 10;
const QString kOldSession = QStringLiteral("2014-15");
const QString kSession = QStringLiteral("2015-16");

QString monthOf(int i)   // 0 = Apr-2014
{
    const int m = (3 + i) % 12 + 1;
    const int y = 2014 + (3 + i) / 12;
    return fees::monthText(m, y);
}

QString sessionOf(int i)
{
    return i < 12 ? kOldSession : kSession;
}

// Inserts many rows with multi-row VALUES statements (a few hundred rows per statement).
void insertRows(Db& db, const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows)
{
    const int perStatement = qMax(1, 900 / int(columns.size()));
    const QString one = QLatin1Char('(') + QStringLiteral("?, ").repeated(int(columns.size()) - 1) + QStringLiteral("?)");
    std::size_t at = 0;
    while (at < rows.size()) {
        const std::size_t n = std::min<std::size_t>(std::size_t(perStatement), rows.size() - at);
        QStringList tuples;
        QVariantList binds;
        for (std::size_t i = 0; i < n; ++i) {
            tuples << one;
            binds += rows[at + i];
        }
        db.exec(QStringLiteral("insert into %1 (%2) values %3")
                    .arg(identifier(table), columns.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", "))),
                binds);
        at += n;
    }
}

struct School {
    std::unique_ptr<bench::BenchDb> b;
    qint64 nextReceipt = 0;
    int nextPupil = 0;
};

// Made once per database and kept for every benchmark; emptied before the program ends.
std::map<Dialect, School>& schools()
{
    static std::map<Dialect, School> made;
    return made;
}

School* school(Dialect kind)
{
    auto& schools = ::schools();
    auto it = schools.find(kind);
    if (it != schools.end())
        return it->second.b ? &it->second : nullptr;
    School& s = schools[kind];
    s.b = bench::BenchDb::make(kind);
    if (!s.b)
        return nullptr;
    Db& db = s.b->db();
    ensureSchema(db);
    Transaction t(db);
    db.exec(QStringLiteral("insert into Sessions (SNID, SNYr, SchSession, Act) values (1, 2014, ?, 0), (2, 2015, ?, 1)"),
            {kOldSession, kSession});
    for (int c = 1; c <= kClasses; ++c) {
        db.exec(QStringLiteral("insert into Classes (ClassID, Name) values (?, ?)"), {c, QStringLiteral("Class %1").arg(c)});
        db.exec(QStringLiteral("insert into Sect (SecID, NAME, ClassID) values (?, 'A', ?)"), {c, c});
    }
    db.exec(QStringLiteral("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos) values (1, 2016, ?, 3, 0)"), {monthOf(kMonths - 1)});

    std::vector<QVariantList> pupils, months, receipts, pivots;
    qint64 receiptNo = 0;
    for (int p = 1; p <= kPupils; ++p) {
        const int cls = (p - 1) % kClasses + 1;
        pupils.push_back({p, p, QStringLiteral("Pupil %1").arg(p), QStringLiteral("Father %1").arg(p), cls, cls, kSession, 1,
                          QStringLiteral("03%1").arg(p, 9, 10, QLatin1Char('0'))});
        for (int m = 0; m < kMonths; ++m) {
            const bool paid = m < kMonths - 1;
            months.push_back({p, m + 1, monthOf(m), (3 + m) % 12 + 1, sessionOf(m), cls, cls, 1000, 1000, 0, 1000,
                              paid ? 1000 : 0, paid ? 0 : 1000, paid ? QVariant(++receiptNo) : QVariant(0)});
            if (paid)
                receipts.push_back({m + 1, p, monthOf(m), QDate(2014, 4, 5).addMonths(m), receiptNo, 1000, 1000, 0, sessionOf(m)});
        }
        pivots.push_back({p, kOldSession});
        pivots.push_back({p, kSession});
    }
    insertRows(db, QStringLiteral("Student"),
               {"SNO", "sTID", "Name", "FName", "ClassID", "SecID", "SchSession", "ACT", "CellNo"}, pupils);
    insertRows(db, QStringLiteral("MonthFee"),
               {"STID", "SNO", "Mont", "MonthNo", "SchSession", "ClassID", "SecID", "TutionF", "Total", "Prev", "Gtotal", "Rec",
                "Bal", "FRecpt"},
               months);
    insertRows(db, QStringLiteral("RecDetail"), {"SNO", "STID", "Mont", "dat", "RecNo", "Gtotal", "Rec", "Bal", "SchSession"},
               receipts);
    insertRows(db, QStringLiteral("SessionFee"), {"STID", "SchSession"}, pivots);
    t.commit();
    if (db.isPostgres())
        db.exec(QStringLiteral("analyze"));
    s.nextReceipt = receiptNo + 1;
    return &s;
}

fees::FeeContext context()
{
    return fees::FeeContext{kSession, monthOf(kMonths - 1), QDate(2016, 3, 10)};
}

void PostReceipt(benchmark::State& state)
{
    School* s = school(Dialect(state.range(0)));
    if (!s) {
        state.SkipWithError("PostgreSQL not configured");
        return;
    }
    const UserRights rights = UserRights::all();
    const fees::FeeContext ctx = context();
    for (auto _ : state) {
        fees::PaymentInput in;
        in.stid = s->nextPupil++ % kPupils + 1;
        in.mont = ctx.feeMonth;
        in.amount = 10;
        in.receiptNo = s->nextReceipt++;
        in.date = ctx.today;
        benchmark::DoNotOptimize(fees::postPayment(s->b->db(), rights, ctx, in));
    }
    state.SetLabel(state.range(0) == 0 ? "SQLite" : "PostgreSQL");
}

// The floor: Rec added to the month row and one receipt row, in one transaction.
void PlainReceiptInsert(benchmark::State& state)
{
    School* s = school(Dialect(state.range(0)));
    if (!s) {
        state.SkipWithError("PostgreSQL not configured");
        return;
    }
    Db& db = s->b->db();
    const QString month = monthOf(kMonths - 1);
    for (auto _ : state) {
        const qint64 stid = s->nextPupil++ % kPupils + 1;
        Transaction t(db);
        db.exec(QStringLiteral("update MonthFee set Rec = Rec + ? where STID = ? and Mont = ?"), {10, stid, month});
        const QVariant sno = db.scalar(QStringLiteral("select coalesce(max(SNO), 0) + 1 from RecDetail where STID = ?"), {stid});
        db.exec(QStringLiteral("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession) "
                               "values (?, ?, ?, ?, ?, 0, 10, 0, ?)"),
                {sno, stid, month, QDate(2016, 3, 10), s->nextReceipt++, kSession});
        t.commit();
    }
    state.SetLabel(state.range(0) == 0 ? "SQLite" : "PostgreSQL");
}

} // namespace

// Argument: database (0 = SQLite, 1 = PostgreSQL).
BENCHMARK(PostReceipt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainReceiptInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    schools().clear();   // the connections close while the database drivers are still loaded
    benchmark::Shutdown();
    return 0;
}
