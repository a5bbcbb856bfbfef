/*
 * Checks how holidays are saved, numbered, changed and deleted. Holidays are kept per school
 * session and numbered within it. The file also checks the weekly holiday kept in the options
 * table and the holiday report query. The helper add saves a one-day holiday on 14 Aug 2016 with
 * full rights, where a number of 0 asks for a new one, and nameOf reads a holiday's name back by
 * session and number.
 */
#include "academics/Holidays.h"
#include "core/Refusal.h"
#include "AcademicsFixture.h"
#include "core/Options.h"

using namespace school;
using namespace school::academics;

namespace {

class HolidaysDb : public test::AcademicsTest {
protected:
    qint64 add(const QString& session, const QString& name, qint64 sno = 0)
    {
        return saveHoliday(db(), allRights(), {session, sno, name, QDate(2016, 8, 14), QDate(2016, 8, 14)});
    }
    QString nameOf(const QString& session, qint64 sno)
    {
        return db().lookup("select HolidayName from Holidays where SchSession = ? and SNO = ?", {session, sno}).text();
    }
};

TEST_P(HolidaysDb, NumbersFollowTheChosenSession)
{
    EXPECT_EQ(add("2016-17", "Independence Day"), 1);
    EXPECT_EQ(add("2016-17", "Eid"), 2);
    // Each session numbers its own holidays, so the older session starts again at 1.
    EXPECT_EQ(add("2015-16", "Old holiday"), 1);
    EXPECT_EQ(nextHolidayNumber(db(), "2016-17"), 3);
    EXPECT_EQ(nextHolidayNumber(db(), "2015-16"), 2);
    // A session with no holidays gets number 1.
    EXPECT_EQ(nextHolidayNumber(db(), "2017-18"), 1);
}

TEST_P(HolidaysDb, OlderSessionHolidayNeverOverwritesAnother)
{
    // The older session already has holidays 1 to 3; the current one has only 1.
    add("2015-16", "Spring");
    add("2015-16", "Summer");
    add("2015-16", "Winter");
    add("2016-17", "Current");
    const qint64 sno = add("2015-16", "Added later");
    // The new number follows the largest one in 2015-16, which is 3, not the largest in the
    // current session, so no older holiday is overwritten.
    EXPECT_EQ(sno, 4);
    EXPECT_EQ(nameOf("2015-16", 1), "Spring");
    EXPECT_EQ(nameOf("2015-16", 2), "Summer");
    EXPECT_EQ(nameOf("2015-16", 3), "Winter");
    EXPECT_EQ(count("select count(*) from Holidays"), 5);
}

TEST_P(HolidaysDb, ChangingAHolidayKeepsItsNumber)
{
    const qint64 sno = add("2016-17", "Eid");
    // Saving with an existing number rewrites that row and returns the same number.
    EXPECT_EQ(saveHoliday(db(), allRights(), {"2016-17", sno, "Eid ul Fitr", QDate(2016, 7, 6), QDate(2016, 7, 8)}), sno);
    EXPECT_EQ(count("select count(*) from Holidays"), 1);
    EXPECT_EQ(nameOf("2016-17", sno), "Eid ul Fitr");
    // DatT holds the end date of the holiday.
    EXPECT_EQ(toDate(db().scalar("select DatT from Holidays")), QDate(2016, 7, 8));
    EXPECT_THROW(saveHoliday(db(), allBut(Section::AttendanceComplaints, Right::Edit),
                             {"2016-17", sno, "X", QDate(2016, 7, 6), QDate(2016, 7, 8)}),
                 RightsError);
}

TEST_P(HolidaysDb, EndBeforeStartIsRefusedAndOneDayIsTaken)
{
    try {
        saveHoliday(db(), allRights(), {"2016-17", 0, "Odd", QDate(2016, 9, 2), QDate(2016, 9, 1)});
        FAIL() << "not refused";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.title(), "Date");
        EXPECT_EQ(r.message(), "The holiday cannot end before it starts.");
        // The refusal names dtpTo as the field to correct.
        EXPECT_EQ(r.field(), "dtpTo");
    }
    EXPECT_EQ(count("select count(*) from Holidays"), 0);
    // A holiday that starts and ends on the same day is accepted.
    saveHoliday(db(), allRights(), {"2016-17", 0, "One day", QDate(2016, 9, 2), QDate(2016, 9, 2)});
    EXPECT_EQ(count("select count(*) from Holidays"), 1);
}

TEST_P(HolidaysDb, BlankNameIsRefused)
{
    try {
        add("2016-17", "   ");
        FAIL() << "not refused";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.title(), "Name");
        EXPECT_EQ(r.message(), "Enter a valid Name for this holiday please.");
    }
    EXPECT_EQ(count("select count(*) from Holidays"), 0);
}

TEST_P(HolidaysDb, DeleteRemovesOnlyThatSessionsHoliday)
{
    add("2015-16", "Old");
    add("2016-17", "New");
    EXPECT_THROW(deleteHoliday(db(), allBut(Section::AttendanceComplaints, Right::Delete), "2016-17", 1), RightsError);
    // Number 1 exists in both sessions, and only the 2016-17 one is removed.
    deleteHoliday(db(), allRights(), "2016-17", 1);
    EXPECT_EQ(count("select count(*) from Holidays"), 1);
    EXPECT_EQ(nameOf("2015-16", 1), "Old");
}

TEST_P(HolidaysDb, WeeklyHolidayIsOptionsRow23)
{
    setWeeklyHoliday(db(), allRights(), "Friday");
    EXPECT_EQ(Options::text(db(), 23, Options::Column::Valu), "Friday");
    EXPECT_EQ(weeklyHoliday(db()), "Friday");
    // Only real day names are accepted.
    EXPECT_THROW(setWeeklyHoliday(db(), allRights(), "Funday"), Refusal);
    EXPECT_THROW(setWeeklyHoliday(db(), allBut(Section::AttendanceComplaints, Right::Edit), "Sunday"), RightsError);
    EXPECT_EQ(weeklyHoliday(db()), "Friday");
    Options::write(db(), 23, Options::Column::Valu, "nonsense");
    // A stored value that is not a day name reads back as an empty string.
    EXPECT_EQ(weeklyHoliday(db()), "");
}

TEST_P(HolidaysDb, ReportListsTheSessionWithItsCaption)
{
    add("2016-17", "A");
    add("2015-16", "B");
    const Query q = holidayReportQuery("2016-17");
    const auto rows = db().rows(q.sql, q.binds);
    ASSERT_EQ(rows.size(), 1u);
    // Only the 2016-17 row is returned, and column 1 holds the holiday name.
    EXPECT_EQ(rows[0][1].toString(), "A");
    EXPECT_EQ(holidayReportCaption("2016-17"), "Session : 2016-17");
}

INSTANTIATE_DB_TEST_SUITE_P(HolidaysDb);

} // namespace
