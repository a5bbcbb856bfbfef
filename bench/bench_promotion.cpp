// The year change over a whole generated school (10,000 pupils): the promotion run with its map
// saved, every pupil moved up a class (the last class withdrawn with a withdrawal row each), the
// fee structure and subjects copied and the next session opened, in one transaction. Beside it,
// in the same program, the references: the same pupils moved with a plain update each, in one
// transaction; and one plain update per class and section. Each iteration runs inside a
// transaction that is rolled back afterwards, so every iteration starts from the same school.
//
// Aim: PromotionRun at most 3x RawPupilUpdate
//
// Arguments: database (0 = SQLite, 1 = PostgreSQL when SCHOOL_TEST_PG_HOST is set), pupils.
#include "common/PreparedDbs.h"
#include "common/SchoolGenerator.h"
#include "students/Promotion.h"

#include <benchmark/benchmark.h>

using namespace school;

namespace {

// One school per database and size, its promotion map saved, kept for every benchmark of
// this program.
bench::PreparedDbs<bench::GeneratedSchool>& promotionSchools()
{
    static bench::PreparedDbs<bench::GeneratedSchool> all([](Db& db, int pupils) {
        bench::GeneratedSchool school = bench::generateSchool(db, pupils, 1);
        students::saveProposedMap(db, UserRights::all(), school.session);
        return school;
    });
    return all;
}

void counters(benchmark::State& state, int pupils)
{
    state.counters["pupils"] = pupils;
    state.counters["per_pupil"] = bench::perItem(pupils);
}

void PromotionRun(benchmark::State& state)
{
    const int pupils = int(state.range(1));
    auto* p = promotionSchools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    students::PromotionRequest req;
    req.session = p->data.session;
    req.issuedBy = QStringLiteral("bench");
    req.today = QDate(2016, 3, 31);
    int moved = 0;
    for (auto _ : state) {
        Transaction undo(db);
        const students::PromotionResult r = students::runPromotion(db, UserRights::all(), req);
        moved = r.promoted + r.withdrawn;
        state.PauseTiming();
        undo.rollback();
        state.ResumeTiming();
    }
    counters(state, pupils);
    state.counters["moved"] = moved;
}

// Reference: every active pupil moved up one class with a plain update of his row.
void RawPupilUpdate(benchmark::State& state)
{
    const int pupils = int(state.range(1));
    auto* p = promotionSchools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    const auto rows = db.rows(QStringLiteral("select S.sTID, P.PClassid, P.PSecID from Student S inner join Promotion P "
                                             "on P.ClassID = S.ClassID and P.SecID = S.SecID and P.SchSession = ? "
                                             "where S.ACT = 1"),
                              {p->data.session});
    for (auto _ : state) {
        Transaction undo(db);
        {
            Transaction t(db);
            for (const Row& r : rows)
                db.exec(QStringLiteral("update Student set ClassID = ?, SecID = ?, SchSession = '2016-17' where sTID = ?"),
                        {r[1], r[2], r[0]});
            t.commit();
        }
        state.PauseTiming();
        undo.rollback();
        state.ResumeTiming();
    }
    counters(state, pupils);
}

// Reference: one plain update per class and section, highest first.
void RawSectionUpdate(benchmark::State& state)
{
    const int pupils = int(state.range(1));
    auto* p = promotionSchools().get(state);
    if (!p)
        return;
    Db& db = p->db->db();
    const auto map = students::promotionMap(db, p->data.session);
    for (auto _ : state) {
        Transaction undo(db);
        {
            Transaction t(db);
            for (auto it = map.rbegin(); it != map.rend(); ++it)
                db.exec(QStringLiteral("update Student set ClassID = ?, SecID = ?, SchSession = '2016-17' where ACT = 1 "
                                       "and ClassID = ? and SecID = ?"),
                        {it->targetClassId, it->targetSectionId, it->classId, it->sectionId});
            t.commit();
        }
        state.PauseTiming();
        undo.rollback();
        state.ResumeTiming();
    }
    counters(state, pupils);
}

} // namespace

BENCHMARK(RawPupilUpdate)->ArgsProduct({{0, 1}, {10000}})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(RawSectionUpdate)->ArgsProduct({{0, 1}, {10000}})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PromotionRun)->ArgsProduct({{0, 1}, {10000}})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    promotionSchools().clear();
    benchmark::Shutdown();
    return 0;
}
