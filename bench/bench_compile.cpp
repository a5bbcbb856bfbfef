// Compiling the results of one examination for a whole school (1,000 and 10,000 pupils, ten
// subjects each) on SQLite and PostgreSQL. Beside it, measured in the same program, the
// reference: reading every marks row of the exam and writing one summary row per pupil with
// plain statements in one transaction. CompileFirst compiles marks just typed (every marks row
// gets its grand marks and remark written); Recompile compiles them again unchanged.
//
// Aim: CompileFirst at most 3x RawReadAndWriteSummaries
// Aim: CompileFirst counter per_pupil at 10,000 at most 1.2x the one at 1,000 (linear)
//
// Arguments: database (0 = SQLite, 1 = PostgreSQL when SCHOOL_TEST_PG_HOST is set), pupils.
#include "common/PreparedDbs.h"
#include "exams/Exams.h"
#include "exams/ResultCompile.h"
#include "store/Schema.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace school;

namespace {

constexpr int kBenchClasses = 10;
constexpr int kBenchSections = 4;
constexpr int kBenchSubjects = 10;
const QString kBenchSession = QStringLiteral("2016-17");

// Classes with sections, pupils spread over them, ten subjects a class (two with a practical),
// the exam saved through the program (which makes the marks rows) and marks typed in bulk, a
// few of them "A".
qint64 makeExamSchool(Db& db, int pupils)
{
    ensureSchema(db);
    {
        Transaction t(db);
        db.exec(QStringLiteral("insert into Sessions (SNID, SNYr, SchSession, Act) values (1, 16, ?, 1)"), {kBenchSession});
        for (int c = 1; c <= kBenchClasses; ++c) {
            db.exec(QStringLiteral("insert into Classes (ClassID, Name, CLevel) values (?, ?, 'S')"), {c, QStringLiteral("Class %1").arg(c)});
            for (int x = 1; x <= kBenchSections; ++x)
                db.exec(QStringLiteral("insert into Sect (SecID, NAME, ClassID, SecGender) values (?, ?, ?, 'Boys')"),
                        {c * 10 + x, QString(QChar('A' + x - 1)), c});
            for (int b = 1; b <= kBenchSubjects; ++b)
                db.exec(QStringLiteral("insert into Subjects (SchSession, ClassID, SBID, Subject, ShortName, MTotal, MPass, "
                                       "PrExist, PMTotal, PMPass) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {kBenchSession, c, b, QStringLiteral("Subject %1").arg(b), QStringLiteral("S%1").arg(b),
                         b <= 2 ? 75 : 100, 33, b <= 2 ? 1 : 0, b <= 2 ? 25 : 0, b <= 2 ? 8 : 0});
        }
        std::vector<QVariantList> rows;
        for (int p = 1; p <= pupils; ++p) {
            const int c = 1 + (p - 1) % kBenchClasses;
            const int x = 1 + ((p - 1) / kBenchClasses) % kBenchSections;
            rows.push_back({p, p, QStringLiteral("Pupil %1").arg(p), c, c * 10 + x, p});
        }
        db.execMany(QStringLiteral("insert into Student (SNO, sTID, Name, FName, ClassID, SecID, ACT, RollNo) "
                                   "values (?, ?, ?, 'Father', ?, ?, 1, ?)"),
                    rows);
        t.commit();
    }
    exams::ExamInput in{kBenchSession, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Annual"), false};
    const qint64 exid = exams::saveExam(db, UserRights::all(), in, kBenchSession).exid;
    Transaction t(db);
    db.exec(QStringLiteral("update StdExam set MObt = case when (STID + SBID) % 29 = 0 then 'A' "
                           "else cast((STID * 37 + SBID * 11) % 76 as varchar(10)) end, "
                           "PMObt = case when PrExist = 1 then cast((STID * 7 + SBID) % 26 as varchar(10)) else '-' end"));
    t.commit();
    db.exec(db.isPostgres() ? QStringLiteral("vacuum analyze") : QStringLiteral("analyze"));
    return exid;
}

// One school per database and size, kept for every benchmark of this program; the data is the
// exam's EXID.
bench::PreparedDbs<qint64>& examSchools()
{
    static bench::PreparedDbs<qint64> all(makeExamSchool);
    return all;
}

// Back to the marks as typed: no grand marks, no remarks, no results.
void forgetResults(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("update StdExam set GMObt = '0', GMTotal = null, Remarks = null"));
    db.exec(QStringLiteral("delete from StdExamSummary"));
    t.commit();
    db.exec(db.isPostgres() ? QStringLiteral("vacuum analyze") : QStringLiteral("analyze"));
}

void perPupil(benchmark::State& state, int pupils)
{
    state.counters["pupils"] = pupils;
    state.counters["per_pupil"] = bench::perItem(pupils);
}

void CompileFirst(benchmark::State& state)
{
    const int pupils = int(state.range(1));
    auto* s = examSchools().get(state);
    if (!s)
        return;
    Db& db = s->db->db();
    for (auto _ : state) {
        state.PauseTiming();
        forgetResults(db);
        state.ResumeTiming();
        const exams::CompileOutcome o = exams::compileResults(db, UserRights::all(), kBenchSession, s->data, 33);
        if (o.pupils != pupils) {
            state.SkipWithError("not every pupil compiled");
            return;
        }
    }
    perPupil(state, pupils);
}

void Recompile(benchmark::State& state)
{
    const int pupils = int(state.range(1));
    auto* s = examSchools().get(state);
    if (!s)
        return;
    Db& db = s->db->db();
    exams::compileResults(db, UserRights::all(), kBenchSession, s->data, 33);
    for (auto _ : state)
        exams::compileResults(db, UserRights::all(), kBenchSession, s->data, 33);
    perPupil(state, pupils);
}

// The reference: every marks row of the exam read, one summary row per pupil inserted, plain
// statements, one transaction.
void RawReadAndWriteSummaries(benchmark::State& state)
{
    const int pupils = int(state.range(1));
    auto* s = examSchools().get(state);
    if (!s)
        return;
    Db& db = s->db->db();
    for (auto _ : state) {
        state.PauseTiming();
        forgetResults(db);
        state.ResumeTiming();
        Transaction t(db);
        std::map<qint64, std::pair<qint64, double>> sums;
        QSqlQuery q = db.exec(QStringLiteral("select STID, ClassID, SecID, SBID, Mtotal, MObt, PMTotal, PMObt from StdExam "
                                             "where EXID = ? and SchSession = ?"),
                              {s->data, kBenchSession});
        while (q.next()) {
            auto& v = sums[q.value(0).toLongLong()];
            v.first += q.value(4).toLongLong() + q.value(6).toLongLong();
            v.second += q.value(5).toDouble() + q.value(7).toDouble();
        }
        for (const auto& [stid, v] : sums)
            db.exec(QStringLiteral("insert into StdExamSummary (EXID, STID, SchSession, GMTotal, GMObt, Percentage) "
                                   "values (?, ?, ?, ?, ?, ?)"),
                    {s->data, stid, kBenchSession, v.first, v.second, v.first ? v.second * 100 / double(v.first) : 0.0});
        t.commit();
    }
    perPupil(state, pupils);
}

} // namespace

BENCHMARK(RawReadAndWriteSummaries)->ArgsProduct({{0, 1}, {1000, 10000}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(CompileFirst)->ArgsProduct({{0, 1}, {1000, 10000}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(Recompile)->ArgsProduct({{0, 1}, {1000, 10000}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    examSchools().clear();
    benchmark::Shutdown();
    return 0;
}
