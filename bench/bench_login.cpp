// What every login costs the database: the schema upgrade on an up-to-date database (version
// check, the catalogue read once, one query asking whether anything needs filling, option
// defaults read, the views' fingerprint compared, nothing written or rebuilt), on a school of
// 10,000 pupils. Beside it, in the same run: counting the pupils, reading every pupil through a
// view, the view rebuild that "Database Update" does, and the version check alone.
//
// Aim (PostgreSQL): LoginUpgrade under 100 ms
// Aim (SQLite): LoginUpgrade under 20 ms
//
// Argument 0 = SQLite, 1 = PostgreSQL (needs SCHOOL_TEST_PG_HOST / SCHOOL_TEST_PG_PORT).
#include "common/BenchDb.h"
#include "core/Db.h"
#include "store/Schema.h"
#include "store/SchemaUpgrade.h"
#include "store/Views.h"

#include <QDate>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace school;

namespace {

constexpr int kPupils = 10000;

ConnectionSettings postgresServer()
{
    return ConnectionSettings::testServer();
}

class School;
// One school per database kind, built once and kept for the whole run; emptied by main()
// before Qt's SQL drivers are torn down.
std::map<Dialect, std::unique_ptr<School>>& schoolsByKind()
{
    static std::map<Dialect, std::unique_ptr<School>> schools;
    return schools;
}

class School {
public:
    static School* get(Dialect kind)
    {
        auto& schools = schoolsByKind();
        auto it = schools.find(kind);
        if (it == schools.end()) {
            std::unique_ptr<School> s;
            if (kind == Dialect::SQLite || !qEnvironmentVariableIsEmpty("SCHOOL_TEST_PG_HOST"))
                s.reset(new School(kind));
            it = schools.emplace(kind, std::move(s)).first;
        }
        return it->second.get();
    }

    ~School()
    {
        m_db.reset();
        if (m_kind == Dialect::PostgreSQL) {
            try {
                Db::open(postgresServer())->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_settings.schema));
            } catch (...) {
            }
        }
    }

    Db& db() { return *m_db; }

private:
    explicit School(Dialect kind) : m_kind(kind)
    {
        if (kind == Dialect::SQLite) {
            m_settings.kind = Dialect::SQLite;
            m_settings.sqlitePath = m_dir.filePath(QStringLiteral("bench.sqlite"));
        } else {
            m_settings = postgresServer();
            m_settings.schema = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
            Db::open(postgresServer())->exec(QStringLiteral("CREATE SCHEMA ") + m_settings.schema);
        }
        m_db = Db::open(m_settings);
        Db& db = *m_db;
        ensureSchema(db);
        Transaction tx(db);
        db.exec(QStringLiteral("insert into Sessions (SNID, SNYr, SchSession, Act) values (1, 19, '2019-20', 1)"));
        std::vector<QVariantList> classes, sections, pupils;
        for (int c = 1; c <= 10; ++c) {
            classes.push_back({c, QStringLiteral("Class %1").arg(c)});
            for (int s = 0; s < 2; ++s)
                sections.push_back({c * 10 + s, QStringLiteral("Section %1").arg(QChar(u'A' + s)), c});
        }
        for (int i = 1; i <= kPupils; ++i) {
            const int c = (i % 10) + 1;
            pupils.push_back({i, i, QStringLiteral("Pupil %1").arg(i), QStringLiteral("Father %1").arg(i), c,
                              c * 10 + i % 2, 1, QStringLiteral("2019-20"), QDate(2010, 1 + i % 12, 1 + i % 28)});
        }
        db.execMany(QStringLiteral("insert into Classes (ClassID, Name, CLevel, ELID) values (?, ?, 'S', 1)"), classes);
        db.execMany(QStringLiteral("insert into Sect (SecID, NAME, ClassID) values (?, ?, ?)"), sections);
        db.execMany(QStringLiteral("insert into Student (SNO, sTID, Name, FName, ClassID, SecID, ACT, SchSession, DoB) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    pupils);
        tx.commit();
        const UpgradeResult first = RunSchemaUpgrade(db);   // the first login builds the views
        if (!first.ok())
            throw DbError(first.message);
        if (db.isPostgres())
            db.exec(QStringLiteral("ANALYZE"));
    }

    Dialect m_kind;
    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
    std::unique_ptr<Db> m_db;
};

School* schoolOr(benchmark::State& state)
{
    School* s = School::get(Dialect(state.range(0)));
    if (!s)
        state.SkipWithError("PostgreSQL not configured (SCHOOL_TEST_PG_HOST)");
    return s;
}

// The login path: what RunSchemaUpgrade does on an up-to-date database.
void LoginUpgrade(benchmark::State& state)
{
    School* s = schoolOr(state);
    if (!s)
        return;
    for (auto _ : state) {
        const UpgradeResult r = RunSchemaUpgrade(s->db());
        if (r.outcome != UpgradeResult::Outcome::UpToDate) {
            state.SkipWithError(r.message.toStdString().c_str());
            break;
        }
    }
}

// The views alone: drop all, create all, in one transaction ("Database Update").
void RebuildViews(benchmark::State& state)
{
    School* s = schoolOr(state);
    if (!s)
        return;
    for (auto _ : state)
        CreateViews(s->db());
}

// The version check alone (read-only).
void VersionCheck(benchmark::State& state)
{
    School* s = schoolOr(state);
    if (!s)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(recordedProgramVersion(s->db()));
}

// Reference: count the pupils.
void CountPupils(benchmark::State& state)
{
    School* s = schoolOr(state);
    if (!s)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(s->db().scalar(QStringLiteral("select count(*) from Student")).toInt());
}

// Reference: read every pupil once through the student view.
void ReadQStudent(benchmark::State& state)
{
    School* s = schoolOr(state);
    if (!s)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(s->db().rows(QStringLiteral("select StID, Name, ClassName, SecName from QStudent")).size());
}

} // namespace

BENCHMARK(LoginUpgrade)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildViews)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(VersionCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(CountPupils)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadQStudent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt's database layer lives in the application object: made first, and the schools'
    // connections closed while it is still there.
    bench::ensureApplication();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    schoolsByKind().clear();
    benchmark::Shutdown();
    return 0;
}
