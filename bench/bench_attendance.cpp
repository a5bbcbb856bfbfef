// Creating a month's attendance sheets for a whole generated school and marking one day for
// every section (a few pupils absent, the rest present by the day's Save), beside the
// reference measured in the same program: the same rows, with the day's marks already in
// them, inserted with plain statements in one transaction.
//
// Aim: AttendanceMonthAndDay at most 3x RawAttendanceInsert
//
// Arguments: database (0 = SQLite, 1 = PostgreSQL when SCHOOL_TEST_PG_HOST is set), pupils.
#include "common/PreparedDbs.h"
#include "common/SchoolGenerator.h"
#include "attendance/PupilAttendance.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <map>


using namespace school;
using namespace school::attendance;

namespace {

const QDate kDay(2016, 1, 4);   // a Monday of the generated session

// One school per database and size (a month of history), kept for every benchmark of this program.
bench::PreparedDbs<bench::GeneratedSchool>& schools()
{
    static bench::PreparedDbs<bench::GeneratedSchool> all(
        [](Db& db, int pupils) { return bench::generateSchool(db, pupils, 1); });
    return all;
}

void forgetSheets(Db& db)
{
    db.exec(QStringLiteral("delete from StdAttendance"));
    db.exec(db.isPostgres() ? QStringLiteral("vacuum analyze") : QStringLiteral("analyze"));
}

bool absentOn(qint64 stid)
{
    return stid % 17 == 0;
}

void AttendanceMonthAndDay(benchmark::State& state)
{
    const int pupils = int(state.range(1));
    auto* p = schools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    const QString session = p->data.session;
    const UserRights rights = UserRights::all();
    forgetSheets(db);
    double createNs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const CreateResult created = createPupilMonth(db, rights, session, kDay);
        createNs += double(clock.nsecsElapsed());
        if (created.added != pupils) {
            state.SkipWithError("not every pupil got a sheet");
            return;
        }
        const WorkingDays days(session, QString(), {});
        for (const Row& s : db.rows(QStringLiteral("select distinct ClassID, SecID from StdAttendance where Mont = ? "
                                                   "order by ClassID, SecID"),
                                    {monthOf(kDay)})) {
            const ClassDay day{session, s.at(0).toLongLong(), s.at(1).toLongLong(), kDay};
            std::map<qint64, QString> marks;
            for (const DayRow& r : pupilDay(db, day))
                if (absentOn(r.id))
                    marks[r.id] = QStringLiteral("A");
            savePupilDay(db, rights, days, day, marks, true, kDay);
        }
        state.PauseTiming();
        forgetSheets(db);
        state.ResumeTiming();
    }
    state.counters["pupils"] = pupils;
    state.counters["create_s"] = createNs / double(state.iterations()) / 1e9;
    state.counters["per_pupil"] = bench::perItem(pupils);
}

// The reference: the same sheets, the day's marks already in them, one plain insert per pupil
// in one transaction.
void RawAttendanceInsert(benchmark::State& state)
{
    const int pupils = int(state.range(1));
    auto* p = schools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    const QString session = p->data.session;
    const auto pupilRows = db.rows(QStringLiteral("select Student.STID, Student.Name, Student.ClassID, Student.SecID "
                                                  "from Student where ACT = 1 order by STID"));
    forgetSheets(db);
    const QString col = dayColumn(kDay.day());
    for (auto _ : state) {
        Transaction t(db);
        for (const Row& r : pupilRows)
            db.exec(QStringLiteral("insert into StdAttendance (STID, CNO, Name, ClassID, ClassName, SecID, SecName, "
                                   "SchSession, Mont, %1) values (?, 0, ?, ?, 'Class', ?, 'A', ?, ?, ?)")
                        .arg(col),
                    {r.at(0), r.at(1), r.at(2), r.at(3), session, monthOf(kDay),
                     absentOn(r.at(0).toLongLong()) ? QStringLiteral("A") : QStringLiteral("P")});
        t.commit();
        state.PauseTiming();
        forgetSheets(db);
        state.ResumeTiming();
    }
    state.counters["pupils"] = pupils;
    state.counters["per_pupil"] = bench::perItem(pupils);
}

} // namespace

BENCHMARK(RawAttendanceInsert)->ArgsProduct({{0, 1}, {1000, 10000}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(AttendanceMonthAndDay)->ArgsProduct({{0, 1}, {1000, 10000}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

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
