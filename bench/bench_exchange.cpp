// Moving a whole school through the exchange file: every exported group written into a new
// file, and every group emptied and refilled from that file (users aside), for the demo school
// (600 pupils, made by the program's own functions) and a generated school of 10,000 pupils
// with a year of fee history. Beside them, in the same program, the references: the same rows
// copied with plain statements in one transaction, out of the school into a file of the same
// tables (RawCopyOut), and back from that file into the emptied tables (RawCopyIn).
//
// Aim: ExportAll at most 3x RawCopyOut
// Aim: ImportAll at most 3x RawCopyIn
//
// Arguments: database (0 = SQLite, 1 = PostgreSQL when SCHOOL_TEST_PG_HOST is set), pupils
// (600: the demo school; 10000: the generated school).
#include "common/BenchSchool.h"
#include "common/PreparedDbs.h"
#include "common/SchoolGenerator.h"
#include "shell/ImportExport.h"
#include "shell/Users.h"
#include "store/Schema.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <optional>

using namespace school;

namespace {

struct ExchangeSchool {
    std::optional<AdminSession> admin;
    QString file;        // the whole school exported once, read by the import benchmarks
    qint64 rows = 0;     // rows in it
};

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QList<ExchangeGroup> everyGroup()
{
    QList<ExchangeGroup> out;
    for (const ExchangeGroupInfo& g : exchangeGroups())
        if (g.exported)
            out << g.group;
    return out;
}

// The school's tables of those groups, in the order they are refilled.
QStringList exchangedTables(Db& db)
{
    QStringList out;
    for (const ExchangeGroupInfo& g : exchangeGroups())
        if (g.exported)
            for (const QString& t : g.tables)
                if (db.tableExists(t))
                    out << t;
    return out;
}

bench::PreparedDbs<ExchangeSchool>& schools()
{
    static bench::PreparedDbs<ExchangeSchool> all([](Db& db, int pupils) {
        ExchangeSchool s;
        if (pupils == 600) {
            s.admin = enterAdmin(db, bench::buildBenchSchool(db, pupils).demo.adminPassword);
        } else {
            bench::generateSchool(db, pupils);
            s.admin = setFirstAdminPassword(db, QStringLiteral("bench-admin"));
        }
        s.file = folder().filePath(QStringLiteral("school-%1-%2.sdb").arg(db.isPostgres() ? 1 : 0).arg(pupils));
        const ExchangeOutcome o = exportData(db, *s.admin, s.file, everyGroup());
        if (!o.ok)
            qFatal("export failed: %s", qPrintable(o.message));
        for (const auto& [table, n] : o.rows)
            s.rows += n;
        return s;
    });
    return all;
}

QString freshFile(const char* name)
{
    const QString f = folder().filePath(QString::fromLatin1(name));
    QFile::remove(f);
    return f;
}

void ExportAll(benchmark::State& state)
{
    auto* p = schools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = freshFile("export.sdb");
        state.ResumeTiming();
        const ExchangeOutcome o = exportData(db, *p->data.admin, file, everyGroup());
        if (!o.ok) {
            state.SkipWithError(o.message.toStdString().c_str());
            return;
        }
    }
    state.counters["rows"] = double(p->data.rows);
    state.counters["per_row"] = bench::perItem(int(p->data.rows));
}

void ImportAll(benchmark::State& state)
{
    auto* p = schools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    for (auto _ : state) {
        const ExchangeOutcome o = importData(db, *p->data.admin, p->data.file, everyGroup(), false);
        if (!o.ok) {
            state.SkipWithError(o.message.toStdString().c_str());
            return;
        }
    }
    state.counters["rows"] = double(p->data.rows);
    state.counters["per_row"] = bench::perItem(int(p->data.rows));
}

QString insertFor(const QString& table, const QSqlRecord& r)
{
    QStringList cols, marks;
    for (int i = 0; i < r.count(); ++i) {
        cols << r.fieldName(i);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(u','), marks.join(u','));
}

// Every row of `table` from `from` into `to` by plain prepared inserts, values as read.
void rawCopy(Db& from, Db& to, const QString& table)
{
    QSqlQuery read = from.exec(QStringLiteral("select * from %1").arg(table));
    PreparedStatement insert(to, insertFor(table, read.record()));
    const int n = read.record().count();
    while (read.next()) {
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values << read.value(i);
        insert.exec(values);
    }
}

// The reference of the export: the same tables made in a new file and their rows copied in
// one transaction.
void RawCopyOut(benchmark::State& state)
{
    auto* p = schools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    const QStringList tables = exchangedTables(db);
    for (auto _ : state) {
        state.PauseTiming();
        ConnectionSettings s;
        s.sqlitePath = freshFile("raw.sdb");
        state.ResumeTiming();
        std::unique_ptr<Db> x = Db::open(s);
        Transaction t(*x);
        for (const QString& name : tables) {
            for (const TableDef& def : schemaTables())
                if (def.name == name) {
                    TableDef plain = def;
                    plain.foreignKeys.clear();
                    plain.partialIndexes.clear();
                    x->exec(createTableSql(plain, Dialect::SQLite));
                }
            rawCopy(db, *x, name);
        }
        t.commit();
    }
    state.counters["rows"] = double(p->data.rows);
    state.counters["per_row"] = bench::perItem(int(p->data.rows));
}

// The reference of the import: the same tables emptied (children first) and refilled from the
// file in one transaction.
void RawCopyIn(benchmark::State& state)
{
    auto* p = schools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    const QStringList tables = exchangedTables(db);
    ConnectionSettings s;
    s.sqlitePath = p->data.file;
    std::unique_ptr<Db> x = Db::open(s);
    for (auto _ : state) {
        Transaction t(db);
        for (auto it = tables.crbegin(); it != tables.crend(); ++it)
            db.exec(QStringLiteral("delete from %1").arg(*it));
        for (const QString& name : tables)
            rawCopy(*x, db, name);
        t.commit();
    }
    state.counters["rows"] = double(p->data.rows);
    state.counters["per_row"] = bench::perItem(int(p->data.rows));
}

} // namespace

BENCHMARK(RawCopyOut)->ArgsProduct({{0, 1}, {600, 10000}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(ExportAll)->ArgsProduct({{0, 1}, {600, 10000}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(RawCopyIn)->ArgsProduct({{0, 1}, {600, 10000}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(ImportAll)->ArgsProduct({{0, 1}, {600, 10000}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::ensureApplication();
    benchmark::RunSpecifiedBenchmarks();
    schools().clear();
    benchmark::Shutdown();
    return 0;
}
