/*
 * Checks that checkAttendance and checkDatabase find nothing in sheets written through the
 * attendance functions. The rows are then spoiled by hand, and each fault must be reported with
 * its kind, id and whether it is staff. It also checks that monthStart reads only the short
 * "Mon-yyyy" month form.
 */
#include "attendance/AttendanceCheck.h"
#include "attendance/AttendanceFixture.h"
#include "attendance/StaffAttendance.h"
#include "shell/DatabaseCheck.h"

using namespace school;
using namespace school::attendance;
using school::test::AttendanceTest;

namespace {

class AttendanceCheckTest : public AttendanceTest {};

TEST_P(AttendanceCheckTest, SoundSheetsPassAndEachFaultIsNamed)
{
    const QDate day(2025, 4, 2), today(2025, 4, 10);
    addPupil(1, 1, 11, 1);
    addPupil(2, 1, 11, 2);
    addCategory(1, "Teaching");
    addEmployee(1, 1, "Khan");
    createPupilMonth(db(), all(), session(), day);
    createStaffMonth(db(), all(), session(), day);
    // Pupil 1 is marked "A" on 2 April through savePupilDay, so the sheets hold a real mark when
    // first checked.
    savePupilDay(db(), all(), WorkingDays::load(db(), session()), {session(), 1, 11, day}, {{1, "A"}}, true, today);
    EXPECT_TRUE(checkAttendance(db()).empty());
    EXPECT_TRUE(checkDatabase(db()).of(CheckKind::AttendanceMark).empty());

    // Faults an older program or a hand could leave.
    db().exec("update StdAttendance set D3 = 'x' where STID = 1");
    db().exec("update StdAttendance set D31 = 'P' where STID = 2");            // April has 30 days
    db().exec("update StaffAttendance set D31 = 'L' where EID = 1");
    db().exec("insert into StdAttendance (STID, CNO, SchSession, Mont) values (2, 7, '2024-25', 'Apr-2025')");
    // 'April' is not the Mon-yyyy form, which monthStart below refuses.
    db().exec("insert into StdAttendance (STID, CNO, SchSession, Mont) values (99, 0, '2024-25', 'April')");
    const auto problems = checkAttendance(db());
    auto has = [&](AttendanceProblem::Kind k, qint64 id, bool staff) {
        for (const auto& p : problems)
            if (p.kind == k && p.id == id && p.staff == staff)
                return true;
        return false;
    };
    EXPECT_TRUE(has(AttendanceProblem::Kind::Mark, 1, false));
    EXPECT_TRUE(has(AttendanceProblem::Kind::Day, 2, false));
    EXPECT_TRUE(has(AttendanceProblem::Kind::Day, 1, true));
    EXPECT_TRUE(has(AttendanceProblem::Kind::Sheet, 2, false));    // two sheets of April
    EXPECT_TRUE(has(AttendanceProblem::Kind::Sheet, 99, false));   // nobody's, and no month
    // has checks five of them; the total is six.
    EXPECT_EQ(problems.size(), 6u);

    const CheckReport report = checkDatabase(db());
    EXPECT_EQ(report.of(CheckKind::AttendanceMark).size(), 1u);
    // The database check groups them as one mark fault and three sheet faults.
    EXPECT_EQ(report.of(CheckKind::AttendanceSheet).size(), 3u);
    EXPECT_EQ(monthStart("Feb-2024"), QDate(2024, 2, 1));
    EXPECT_FALSE(monthStart("February-2024").isValid());
}
INSTANTIATE_DB_TEST_SUITE_P(AttendanceCheckTest);

} // namespace
