// Two workstations creating the same month at the same moment: the second waits for the first
// and adds nothing, on both databases.
#include "attendance/AttendanceFixture.h"
#include "attendance/PupilAttendance.h"
#include "attendance/StaffAttendance.h"

#include <functional>
#include <future>
#include <thread>

using namespace school;
using namespace school::attendance;
using school::test::AttendanceTest;

namespace {

// Adds nothing to AttendanceTest, so the race below runs once for each dialect that
// INSTANTIATE_DB_TEST_SUITE_P lists.
class TwoWorkstationsAttendanceTest : public AttendanceTest {};

TEST_P(TwoWorkstationsAttendanceTest, CreatingTheSameMonthTogetherGivesOneSheetEach)
{
    const QDate day(2025, 3, 3);
    for (int i = 1; i <= 5; ++i)
        addPupil(i, 1, 11, i);
    addCategory(1, "Teaching");
    for (int i = 1; i <= 4; ++i)
        addEmployee(i, 1, QStringLiteral("Employee %1").arg(i));
    // Each case pairs a month creator with the table it fills and the rows one creation adds: one
    // per pupil (5) or per employee (4).
    const struct {
        const char* what;
        std::function<int(Db&)> create;
        const char* table;
        qint64 rows;
    } cases[] = {
        {"pupils", [&](Db& d) { return createPupilMonth(d, UserRights::all(), session(), day).added; }, "StdAttendance", 5},
        {"staff", [&](Db& d) { return createStaffMonth(d, UserRights::all(), session(), day).added; }, "StaffAttendance", 4},
    };
    // The settings are copied so the thread can open its own connection, as a second workstation
    // would.
    const auto settings = db().settings();
    auto observer = secondConnection();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Transaction first(db());
        EXPECT_EQ(c.create(db()), c.rows);

        // The promise hands the thread's backend pid over before its creation starts, so the lock
        // wait can be watched; SQLite sends 0, which is never used.
        std::promise<qint64> pidPromise;
        std::future<qint64> pid = pidPromise.get_future();
        // Written only by the thread and read only after join, so they need no further
        // synchronisation.
        std::string failure;
        int secondAdded = -1;
        std::thread other([&] {
            try {
                auto a = Db::open(settings);
                pidPromise.set_value(a->isPostgres() ? a->scalar("select pg_backend_pid()").toLongLong() : 0);
                secondAdded = c.create(*a);
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
        const qint64 otherPid = pid.get();
        if (db().isPostgres()) {
            // Only PostgreSQL lets the wait be seen; this proves the two creations overlapped
            // rather than ran one after the other.
            EXPECT_TRUE(school::test::waitsForALock(*observer, otherPid)) << "the second workstation did not wait";
        }
        // Commit releases the lock the second creation waits on; joining before it would block
        // both threads for good.
        first.commit();
        other.join();
        EXPECT_EQ(failure, "");
        // The second creator sees the rows the first committed and adds none, so the table keeps
        // exactly c.rows.
        EXPECT_EQ(secondAdded, 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(c.table)), c.rows);
    }
}
INSTANTIATE_DB_TEST_SUITE_P(TwoWorkstationsAttendanceTest);

} // namespace
