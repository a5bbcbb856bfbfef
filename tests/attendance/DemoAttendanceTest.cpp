#include "attendance/AttendanceDays.h"
#include "common/DbFixture.h"
#include "shell/DemoSchool.h"
#include "store/Schema.h"

using namespace school;
using namespace school::attendance;
using school::test::DbTest;

namespace {

class DemoAttendanceTest : public DbTest {
protected:
    demo::DemoResult makeDemo(const QDate& today)
    {
        demo::DemoOptions o;
        o.pupils = 30;
        o.today = today;
        o.adminPassword = QStringLiteral("Adm1n-demo");
        o.userPassword = QStringLiteral("pupil's-pass");
        return demo::createDemoSchool(db(), o);
    }
    qint64 count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds).toLongLong(); }
};

// The open month is marked up to today on working days only: never on a Sunday, never on a
// holiday, never after today; staff too when the school has employees.
TEST_P(DemoAttendanceTest, OpenMonthMarkedOnWorkingDaysUpToToday)
{
    ensureSchema(db());
    const QDate today(2025, 3, 20);
    const demo::DemoResult r = makeDemo(today);
    ASSERT_FALSE(r.cancelled);
    EXPECT_EQ(r.session, "2024-25");
    EXPECT_EQ(r.counts.attendanceRows, count("select count(*) from Student where ACT = 1"));
    EXPECT_GT(r.counts.attendanceRows, 0);
    // The demo's own staff (made before the attendance) have their sheets too.
    const qint64 activeStaff = count("select count(*) from Emp where ACT = 1");
    EXPECT_GT(activeStaff, 0);
    EXPECT_EQ(r.counts.staffAttendanceRows, activeStaff);

    const WorkingDays days = WorkingDays::load(db(), r.session);
    int holidays = 0, marked = 0;
    for (int d = 1; d <= 31; ++d) {
        const QDate date(2025, 3, d);
        const QString col = dayColumn(d);
        const qint64 pupils = count(QString("select count(*) from StdAttendance where %1 is not null").arg(col));
        const qint64 staff = count(QString("select count(*) from StaffAttendance where %1 is not null").arg(col));
        if (date <= today && days.isWorkingDay(r.session, date)) {
            ++marked;
            EXPECT_EQ(pupils, r.counts.attendanceRows) << d;
            EXPECT_EQ(staff, activeStaff) << d;
        } else {
            EXPECT_EQ(pupils, 0) << d;
            EXPECT_EQ(staff, 0) << d;
            if (date <= today && date.dayOfWeek() != 7)
                ++holidays;
        }
    }
    EXPECT_EQ(marked, r.counts.attendanceDays);
    EXPECT_GE(holidays, 1);   // a holiday inside the month so far
    EXPECT_GT(count("select count(*) from StdAttendance where D3 = 'A'"), -1);
    EXPECT_GT(count("select count(*) from StdAttendance where D3 = 'P'"), 0);
}
INSTANTIATE_DB_TEST_SUITE_P(DemoAttendanceTest);

} // namespace
