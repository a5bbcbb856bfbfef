/*
 * Tests the attendance rules. These include mark normalisation, month and day-column names, SMS
 * texts, the working-day rule and attendance numbers. They also cover creating pupil and staff
 * month sheets, saving a day's marks under rights checks and refusals, and sending absence SMS
 * through a fake gateway. Checks that need no database use plain TEST; the others use
 * AttendanceTest fixtures, which run once per database dialect. A month sheet must be created with
 * createPupilMonth or createStaffMonth before a day's marks can be saved into it. A WorkingDays
 * loaded for the session then decides which dates may be saved.
 */
#include "attendance/AbsenceSms.h"
#include "attendance/AttendanceDays.h"
#include "attendance/PupilAttendance.h"
#include "attendance/StaffAttendance.h"
#include "attendance/AttendanceFixture.h"
#include "core/Refusal.h"
#include "sms/FakeGateway.h"

#include <QSignalSpy>
#include <QUrlQuery>

using namespace school;
using namespace school::attendance;
using school::test::AttendanceTest;
using school::test::FakeGateway;

namespace {

// March 2025 of the session 2024-25: Sunday is the off day, 10 to 12 March a holiday.
const QDate kMon3(2025, 3, 3);
// Given to every save as today: a save for this date is accepted, and a save for the 21st or later
// is refused.
const QDate kToday(2025, 3, 20);

// ---------------------------------------------------------------- rules without a database

TEST(AttendanceMarks, OnlyPLASAreMarksAndLowerCaseIsMadeUpper)
{
    // Each case pairs what the user typed with the mark expected back.
    const struct {
        const char* typed;
        const char* mark;   // nullptr: refused
    } cases[] = {{"P", "P"}, {"p", "P"}, {" a ", "A"}, {"l", "L"}, {"S", "S"}, {"", ""}, {"  ", ""},
                 {"X", nullptr}, {"PA", nullptr}, {"1", nullptr}, {"'", nullptr}, {"H", nullptr}};
    for (const auto& c : cases) {
        // normalisedMark trims and upper-cases, accepts only P, L, A or S, and returns an empty
        // string for blank input, which is how a mark is cleared. "H" is refused even though
        // reports print it.
        const auto m = normalisedMark(QString::fromLatin1(c.typed));
        if (c.mark == nullptr)
            EXPECT_FALSE(m) << c.typed;
        else
            EXPECT_EQ(m.value_or("<refused>"), QString::fromLatin1(c.mark)) << c.typed;
    }
    // monthOf gives the three-letter month and four-digit year, the form stored in the sheets'
    // Mont column.
    EXPECT_EQ(monthOf(QDate(2024, 3, 31)), "Mar-2024");
    EXPECT_EQ(monthOf(QDate(2019, 4, 1)), "Apr-2019");
    EXPECT_EQ(dayColumn(31), "D31");
    // dayColumn accepts only days 1 to 31, matching the D1 to D31 columns; 0 and 32 throw Refusal.
    EXPECT_THROW(dayColumn(32), Refusal);
    EXPECT_THROW(dayColumn(0), Refusal);
}

TEST(AttendanceSmsText, PupilAndStaffTexts)
{
    // The arguments are school, pupil, class, section, mark and date. Class and section are joined
    // with a dash, and the mark is spelled out in capitals.
    EXPECT_EQ(pupilSmsText("CMHS", "Ali O'Brien", "One", "A", "A", QDate(2025, 3, 5)),
              "From CMHS:\nAttendance: Ali O'Brien ( Class:One-A) is ABSENT on 05-March-2025");
    EXPECT_TRUE(pupilSmsText("CMHS", "Sara", "One", "B", "S", QDate(2025, 3, 5)).endsWith("is ON SICK LEAVE on 05-March-2025"));
    // The gender is trimmed and compared without case: " male " gives "Mr." and "Female" gives
    // "Miss".
    EXPECT_EQ(staffSmsText("City School", " male ", "Khan", "L", QDate(2025, 3, 5)),
              "From City School:\nAttendance: Mr. Khan is ON LEAVE on 05-March-2025");
    EXPECT_EQ(staffSmsText("City School", "Female", "Amna", "A", QDate(2025, 3, 5)),
              "From City School:\nAttendance: Miss Amna is ABSENT on 05-March-2025");
}

// ---------------------------------------------------------------- the working-day rule

class WorkingDayTest : public AttendanceTest {};

TEST_P(WorkingDayTest, SessionHolidayRangeAndOffDay)
{
    setOffDay("sunday");   // compared without case
    addHoliday(1, session(), QDate(2025, 3, 10), QDate(2025, 3, 12));
    addHoliday(2, "2023-24", QDate(2025, 3, 13), QDate(2025, 3, 14));   // another session's: no effect
    // The range starts after it ends, so it covers no day, and 19 March stays a working day.
    addHoliday(3, session(), QDate(2025, 3, 20), QDate(2025, 3, 18));   // from after to: no day
    const WorkingDays days = WorkingDays::load(db(), session());
    const struct {
        QDate date;
        const char* session;
        bool working;
    } cases[] = {
        {QDate(2025, 3, 3), kSession, true},    // Monday
        {QDate(2025, 3, 2), kSession, false},   // Sunday
        {QDate(2025, 3, 9), kSession, false},   // Sunday before the holiday
        {QDate(2025, 3, 10), kSession, false},  // first day of the holiday
        {QDate(2025, 3, 11), kSession, false},
        {QDate(2025, 3, 12), kSession, false},  // last day, included
        {QDate(2025, 3, 13), kSession, true},   // the older session's holiday does not count
        {QDate(2025, 3, 19), kSession, true},   // inside a reversed range
        {QDate(2025, 3, 3), "2023-24", false},  // an older session: never a working day
        {QDate(), kSession, false},
    };
    for (const auto& c : cases) {
        // The WorkingDays loaded once and the direct isWorkingDay query must agree in every case.
        // In isWorkingDay the second argument is the current session and the third is the session
        // asked about.
        EXPECT_EQ(days.isWorkingDay(QString::fromLatin1(c.session), c.date), c.working) << c.date.toString().toStdString();
        EXPECT_EQ(isWorkingDay(db(), session(), QString::fromLatin1(c.session), c.date), c.working);
    }
    // The caption is "Holiday" only for a holiday date of the current session; an ordinary Monday
    // or another session's date gives an empty caption.
    EXPECT_EQ(holidayCaption(days, session(), QDate(2025, 3, 11)), "Holiday");
    EXPECT_EQ(holidayCaption(days, session(), kMon3), "");
    EXPECT_EQ(holidayCaption(days, "2023-24", QDate(2025, 3, 11)), "");
    // No off day stored: only the holidays count.
    setOffDay("");
    // 2 March is a Sunday, yet with no off day stored it counts as a working day.
    EXPECT_TRUE(isWorkingDay(db(), session(), session(), QDate(2025, 3, 2)));
}
INSTANTIATE_DB_TEST_SUITE_P(WorkingDayTest);

// ---------------------------------------------------------------- attendance numbers

class AttendanceNumberTest : public AttendanceTest {};

TEST_P(AttendanceNumberTest, WrittenByPupilWithTheEditRight)
{
    // The fourth argument is the attendance number; QVariant() leaves pupil 2 without one.
    addPupil(1, 1, 11, 2);
    addPupil(2, 1, 11, QVariant());
    addPupil(3, 1, 11, 1, false);   // withdrawn: not listed
    // The withdrawn pupil 3 is left out, so two rows remain.
    auto rows = attendanceNumbers(db(), 1, 11);
    ASSERT_EQ(rows.size(), 2u);
    setAttendanceNumber(db(), all(), 2, 7);
    EXPECT_EQ(count("select CNO from Student where STID = 2"), 7);
    EXPECT_EQ(count("select CNO from Student where STID = 1"), 2);
    // Lacking the Edit right on the attendance section is enough to refuse the write.
    EXPECT_THROW(setAttendanceNumber(db(), allBut(kAttendanceSection, Right::Edit), 2, 9), RightsError);
    // A negative number and an unknown pupil are both refused, and neither refusal changes the
    // stored number.
    EXPECT_THROW(setAttendanceNumber(db(), all(), 2, -1), Refusal);
    EXPECT_THROW(setAttendanceNumber(db(), all(), 99, 1), Refusal);
    EXPECT_EQ(count("select CNO from Student where STID = 2"), 7);
    rows = attendanceNumbers(db(), 1, 11);
    // After the write, pupil 1 (number 2) is listed before pupil 2 (number 7).
    EXPECT_EQ(rows[0].stid, 1);
    EXPECT_EQ(rows[1].stid, 2);
}
INSTANTIATE_DB_TEST_SUITE_P(AttendanceNumberTest);

// ---------------------------------------------------------------- pupils: the month

class PupilMonthTest : public AttendanceTest {};

TEST_P(PupilMonthTest, CreatingTwiceAddsOnlyNewPupilsAndRefreshesNumbers)
{
    addPupil(1, 1, 11, 1);
    addPupil(2, 1, 11, 2, true, "Ali O'Brien");
    addPupil(3, 1, 11, 3, false);         // withdrawn: no row
    addPupil(4, 1, 12, QVariant());      // no number yet
    EXPECT_FALSE(pupilMonthExists(db(), session(), kMon3));
    // Three rows are added: pupils 1, 2 and 4, while withdrawn pupil 3 gets none. Pupil 4 is
    // counted as without a number.
    CreateResult r = createPupilMonth(db(), all(), session(), kMon3);
    EXPECT_EQ(r.added, 3);
    EXPECT_EQ(r.withoutNumber, 1);
    EXPECT_TRUE(pupilMonthExists(db(), session(), kMon3));
    // The sheet copies the pupil's number, so pupil 4's row is left without one.
    EXPECT_EQ(count("select CNO from StdAttendance where STID = 4"), 0);
    EXPECT_EQ(db().scalar("select Name from StdAttendance where STID = 2").toString(), "Ali O'Brien");

    // 28 March lies in the same month, so every pupil already has a row and nothing changes.
    r = createPupilMonth(db(), all(), session(), QDate(2025, 3, 28));
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.refreshed, 0);
    EXPECT_EQ(count("select count(*) from StdAttendance"), 3);

    addPupil(5, 1, 11, 5);
    db().exec("update Student set CNO = 4 where STID = 4");
    // Pupil 5 is new, so one row is added. Pupil 4 now has number 4, so his existing row is
    // refreshed rather than added again.
    r = createPupilMonth(db(), all(), session(), kMon3);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.refreshed, 1);
    EXPECT_EQ(r.withoutNumber, 0);
    EXPECT_EQ(count("select CNO from StdAttendance where STID = 4"), 4);
    EXPECT_EQ(count("select count(*) from StdAttendance"), 4);
    EXPECT_EQ(count("select count(*) from StdAttendance where Mont = 'Mar-2025' and SchSession = '2024-25'"), 4);

    // Creating a month needs both the Save and the Edit right; missing either one throws
    // RightsError.
    EXPECT_THROW(createPupilMonth(db(), allBut(kAttendanceSection, Right::Save), session(), kMon3), RightsError);
    EXPECT_THROW(createPupilMonth(db(), allBut(kAttendanceSection, Right::Edit), session(), kMon3), RightsError);
}

TEST_P(PupilMonthTest, MidMonthClassChangeMovesThePupilWithHisMarks)
{
    addPupil(1, 1, 11, 1);
    addPupil(2, 1, 11, 2);
    createPupilMonth(db(), all(), session(), kMon3);
    const WorkingDays days = WorkingDays::load(db(), session());
    savePupilDay(db(), all(), days, {session(), 1, 11, kMon3}, {{1, "A"}}, true, kToday);

    // Pupil 1 moves to class Two, section A, on the 5th.
    db().exec("update Student set ClassID = 2, SecID = 21, CNO = 9 where STID = 1");
    // The moved pupil already has a sheet for the month, so it is refreshed with his new class,
    // section and number instead of a second row being added.
    const CreateResult r = createPupilMonth(db(), all(), session(), QDate(2025, 3, 5));
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.refreshed, 1);
    EXPECT_EQ(count("select count(*) from StdAttendance where STID = 1"), 1);

    // His old section now lists only pupil 2.
    const auto old = pupilDay(db(), {session(), 1, 11, QDate(2025, 3, 5)});
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].id, 2);
    const auto now = pupilDay(db(), {session(), 2, 21, kMon3});
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].id, 1);
    EXPECT_EQ(now[0].number, 9);
    EXPECT_EQ(now[0].group, "Two");
    EXPECT_EQ(now[0].mark, "A");   // his earlier mark stays with him

    // The lower-case "l" is stored as "L". The present-for-the-rest flag reaches only section 21's
    // rows, so pupil 2 in section 11 stays unmarked.
    savePupilDay(db(), all(), days, {session(), 2, 21, QDate(2025, 3, 5)}, {{1, "l"}}, true, kToday);
    EXPECT_EQ(pupilMark(1, QDate(2025, 3, 5)), "L");
    EXPECT_EQ(pupilMark(2, QDate(2025, 3, 5)), "");   // his old section was not marked
}
INSTANTIATE_DB_TEST_SUITE_P(PupilMonthTest);

// ---------------------------------------------------------------- pupils: a day

class PupilDayTest : public AttendanceTest {
protected:
    // Every test here starts with Sunday off, 10 to 12 March a holiday, and sheets for March for
    // three pupils in two sections and for one employee.
    void SetUp() override
    {
        AttendanceTest::SetUp();
        if (IsSkipped())
            return;
        setOffDay("Sunday");
        addHoliday(1, session(), QDate(2025, 3, 10), QDate(2025, 3, 12));
        addPupil(1, 1, 11, 1);
        addPupil(2, 1, 11, 2, true, "Ali O'Brien");
        addPupil(3, 1, 12, 1);
        createPupilMonth(db(), all(), session(), kMon3);
        addCategory(1, "Teaching");
        addEmployee(1, 1, "Khan");
        createStaffMonth(db(), all(), session(), kMon3);
    }
    // Builds the day for class 1, section 11, which holds pupils 1 and 2.
    ClassDay day(const QDate& d) { return {session(), 1, 11, d}; }
};

TEST_P(PupilDayTest, LookingAtAnyDayWritesNothing)
{
    const QString before = allMarks();
    // A working day, a Sunday, a holiday and a day after today can all be read, and each returns
    // the same two unmarked rows.
    for (const QDate& d : {kMon3, QDate(2025, 3, 2), QDate(2025, 3, 11), kToday.addDays(3)}) {
        const auto rows = pupilDay(db(), day(d));
        ASSERT_EQ(rows.size(), 2u);
        for (const DayRow& r : rows)
            EXPECT_EQ(r.mark, "");
        EXPECT_EQ(staffDay(db(), {session(), std::nullopt, d}).size(), 1u);
        EXPECT_EQ(pupilDay(db(), {"2023-24", 1, 11, d}).size(), 0u);
    }
    // The filter pair is name text and number. "o'b" finds Ali O'Brien despite the different case
    // and the apostrophe, and "%" finds nobody, so it is matched as a plain character.
    EXPECT_EQ(pupilDay(db(), day(kMon3), {"o'b", std::nullopt}).size(), 1u);
    EXPECT_EQ(pupilDay(db(), day(kMon3), {"%", std::nullopt}).size(), 0u);
    EXPECT_EQ(pupilDay(db(), day(kMon3), {{}, 2}).size(), 1u);
    EXPECT_EQ(allMarks(), before);
    // Reading must leave every mark as it was, and no pupil has a mark on the 3rd.
    EXPECT_EQ(count("select count(*) from StdAttendance where D3 is not null"), 0);
}

TEST_P(PupilDayTest, SavingWritesTheTypedMarksAndPresentForTheRest)
{
    const WorkingDays days = WorkingDays::load(db(), session());
    // Pupil 2's "a" counts as the one changed mark, and pupil 1 counts as the one pupil filled in
    // as present.
    const SaveResult r = savePupilDay(db(), all(), days, day(kMon3), {{2, "a"}}, true, kToday);
    EXPECT_EQ(r.changed, 1);
    EXPECT_EQ(r.present, 1);
    EXPECT_EQ(pupilMark(1, kMon3), "P");
    EXPECT_EQ(pupilMark(2, kMon3), "A");
    EXPECT_EQ(pupilMark(3, kMon3), "");   // another section
    // Saving again keeps the marks; a typed change replaces one; an empty mark clears it.
    savePupilDay(db(), all(), days, day(kMon3), {{1, "S"}}, true, kToday);
    EXPECT_EQ(pupilMark(1, kMon3), "S");
    EXPECT_EQ(pupilMark(2, kMon3), "A");
    // With the flag false, nothing is filled in, and an empty typed mark clears pupil 1's stored
    // mark.
    savePupilDay(db(), all(), days, day(kMon3), {{1, ""}}, false, kToday);
    EXPECT_EQ(pupilMark(1, kMon3), "");
    // Today itself may be marked.
    savePupilDay(db(), all(), days, day(kToday), {}, true, kToday);
    EXPECT_EQ(pupilMark(1, kToday), "P");
}

TEST_P(PupilDayTest, RefusedDaysRightsAndMarksWriteNothing)
{
    const WorkingDays days = WorkingDays::load(db(), session());
    const QString before = allMarks();
    // Each case must throw Refusal. The final allMarks check shows that a single bad mark among
    // good ones leaves the whole day unwritten.
    const struct {
        const char* what;
        ClassDay day;
        std::map<qint64, QString> marks;
        UserRights rights;
    } cases[] = {
        {"a day after today", day(kToday.addDays(1)), {{1, "A"}}, all()},
        {"the off day", day(QDate(2025, 3, 2)), {{1, "A"}}, all()},
        {"a holiday", day(QDate(2025, 3, 11)), {{1, "A"}}, all()},
        {"an older session", {"2023-24", 1, 11, kMon3}, {{1, "A"}}, all()},
        {"a mark that is none", day(kMon3), {{1, "A"}, {2, "X"}}, all()},
        {"a mark of two letters", day(kMon3), {{1, "PA"}}, all()},
    };
    for (const auto& c : cases)
        EXPECT_THROW(savePupilDay(db(), c.rights, days, c.day, c.marks, true, kToday), Refusal) << c.what;
    // Saving a day needs both the Save and the Edit right, just as creating the month does.
    EXPECT_THROW(savePupilDay(db(), allBut(kAttendanceSection, Right::Save), days, day(kMon3), {}, true, kToday),
                 RightsError);
    EXPECT_THROW(savePupilDay(db(), allBut(kAttendanceSection, Right::Edit), days, day(kMon3), {}, true, kToday),
                 RightsError);
    EXPECT_EQ(allMarks(), before);
}
INSTANTIATE_DB_TEST_SUITE_P(PupilDayTest);

// ---------------------------------------------------------------- staff

class StaffAttendanceTest : public AttendanceTest {
protected:
    // Four employees in two categories; Retired is inactive and gets no sheet.
    void SetUp() override
    {
        AttendanceTest::SetUp();
        if (IsSkipped())
            return;
        addCategory(1, "Teaching");
        addCategory(2, "Support");
        addEmployee(1, 1, "Khan");
        addEmployee(2, 1, "Amna O'Neil", true, "Female");
        addEmployee(3, 2, "Guard");
        addEmployee(4, 2, "Retired", false);
    }
};

TEST_P(StaffAttendanceTest, CreatingTwiceGivesOneSheetPerEmployeeAndMonth)
{
    EXPECT_FALSE(staffMonthExists(db(), session(), kMon3));
    // Three sheets are made, one for each active employee. The call on 30 March falls in the same
    // month, so it adds nothing.
    EXPECT_EQ(createStaffMonth(db(), all(), session(), kMon3).added, 3);
    EXPECT_EQ(createStaffMonth(db(), all(), session(), QDate(2025, 3, 30)).added, 0);
    addEmployee(5, 2, "New");
    EXPECT_EQ(createStaffMonth(db(), all(), session(), kMon3).added, 1);
    EXPECT_EQ(count("select count(*) from StaffAttendance"), 4);
    // Guard's sheet is given the designation "Support Staff".
    EXPECT_EQ(db().scalar("select Desig from StaffAttendance where EID = 3").toString(), "Support Staff");
    EXPECT_TRUE(staffMonthExists(db(), session(), kMon3));
    // The key (employee, month): another session cannot give him a second sheet of March.
    EXPECT_THROW(db().exec("insert into StaffAttendance (EID, SchSession, Mont) values (1, '2023-24', 'Mar-2025')"),
                 DbError);
    EXPECT_THROW(createStaffMonth(db(), allBut(kAttendanceSection, Right::Edit), session(), kMon3), RightsError);
}

TEST_P(StaffAttendanceTest, PresentMarksFollowTheChosenCategory)
{
    createStaffMonth(db(), all(), session(), kMon3);
    const WorkingDays days = WorkingDays::load(db(), session());
    // Only category 2 is shown. Guard is typed "s" and stored as "S". Present is 0 because no one
    // else in category 2 has a sheet.
    SaveResult r = saveStaffDay(db(), all(), days, {session(), 2, kMon3}, {{3, "s"}}, true, kToday);
    EXPECT_EQ(r.changed, 1);
    EXPECT_EQ(r.present, 0);
    EXPECT_EQ(staffMark(3, kMon3), "S");
    EXPECT_EQ(staffMark(1, kMon3), "");
    // A mark typed for an employee of another category than the one shown is not written.
    r = saveStaffDay(db(), all(), days, {session(), 2, kMon3}, {{1, "A"}}, false, kToday);
    EXPECT_EQ(r.changed, 0);
    EXPECT_EQ(staffMark(1, kMon3), "");
    // No category chosen means all of them. Only Khan is untyped, so only he becomes "P", and
    // Guard's earlier "S" stays.
    r = saveStaffDay(db(), all(), days, {session(), std::nullopt, kMon3}, {{2, "A"}}, true, kToday);
    EXPECT_EQ(r.present, 1);
    EXPECT_EQ(staffMark(1, kMon3), "P");
    EXPECT_EQ(staffMark(2, kMon3), "A");
    EXPECT_EQ(staffMark(3, kMon3), "S");
    EXPECT_THROW(saveStaffDay(db(), all(), days, {session(), std::nullopt, kToday.addDays(1)}, {}, true, kToday), Refusal);
    // Category 1 lists Khan first, then Amna O'Neil with her "A".
    const auto rows = staffDay(db(), {session(), 1, kMon3});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, "Amna O'Neil");
    EXPECT_EQ(rows[1].mark, "A");
}
INSTANTIATE_DB_TEST_SUITE_P(StaffAttendanceTest);

// ---------------------------------------------------------------- absence SMS

class AbsenceSmsTest : public AttendanceTest {
protected:
    void SetUp() override
    {
        AttendanceTest::SetUp();
        if (IsSkipped())
            return;
        // The fake gateway listens locally, and the provider settings point the real SmsGateway at
        // its /send path.
        ASSERT_TRUE(fake.listening());
        sms::GatewaySettings s;
        s.kind = sms::GatewayKind::Provider;
        s.providerBrand = "SCHOOL";
        s.providerSecret = "secret";
        s.providerToken = "token";
        s.providerUrl = fake.baseUrl() + "/send";
        gateway.setSettings(s);
    }
    // Starts an AbsenceSender on the messages and waits up to ten seconds for its finished signal,
    // which the sender must emit before this returns its report.
    SmsRunReport send(std::vector<AbsenceMessage> messages)
    {
        AbsenceSender sender(gateway);
        QSignalSpy done(&sender, &AbsenceSender::finished);
        sender.start(std::move(messages));
        EXPECT_TRUE(done.wait(10000));
        return sender.report();
    }
    // Collects the "to" field of each request the fake received, in the order received.
    QStringList recipients()
    {
        QStringList out;
        for (const auto& r : fake.requests())
            out << QUrlQuery(QString::fromUtf8(r.body)).queryItemValue("to");
        return out;
    }
    FakeGateway fake;
    sms::SmsGateway gateway;
};

TEST_P(AbsenceSmsTest, OneRequestPerAbsentActivePupilAfterTheMarksAreSaved)
{
    addPupil(1, 1, 11, 1, true, "Ali O'Brien", "03000000001");
    addPupil(2, 1, 11, 2, true, "Present", "03000000002");
    addPupil(3, 1, 11, 3, true, "On Leave", "03000000003");
    addPupil(4, 1, 11, 4, true, "Withdrawn", "03000000004");
    // "12345" is not a mobile number, so this pupil's message is expected to fail.
    addPupil(5, 1, 11, 5, true, "No Phone", "12345");
    createPupilMonth(db(), all(), session(), kMon3);
    const ClassDay day{session(), 1, 11, kMon3};
    SmsChoice absent;
    absent.absent = true;
    // Nothing saved yet: nobody is absent.
    EXPECT_TRUE(pupilAbsenceMessages(db(), all(), day, absent, "CMHS").empty());

    savePupilDay(db(), all(), WorkingDays::load(db(), session()), day,
                 {{1, "A"}, {3, "L"}, {4, "A"}, {5, "A"}}, true, kToday);
    // The withdrawal comes after the marks are saved, so pupil 4 keeps an "A" but must still get
    // no message.
    db().exec("update Student set ACT = 0 where STID = 4");   // withdrawn after the marks

    // Building the messages needs both the Save and the Edit right of SMS management.
    EXPECT_THROW(pupilAbsenceMessages(db(), allBut(Section::SmsManagement, Right::Save), day, absent, "CMHS"),
                 RightsError);
    EXPECT_THROW(pupilAbsenceMessages(db(), allBut(Section::SmsManagement, Right::Edit), day, absent, "CMHS"),
                 RightsError);
    const auto messages = pupilAbsenceMessages(db(), all(), day, absent, "CMHS");
    // Only pupils 1 and 5 are absent and still active. Pupil 3 is on leave, which was not chosen,
    // and pupil 4 is withdrawn.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "From CMHS:\nAttendance: Ali O'Brien ( Class:One-A) is ABSENT on 03-March-2025");

    // One reply is scripted because only one request reaches the gateway; the message to "12345"
    // fails without being sent.
    fake.script({FakeGateway::Answer::reply(200, "OK", "OK")});
    const SmsRunReport report = send(messages);
    EXPECT_EQ(report.total, 2);
    EXPECT_EQ(report.sent, 1);
    ASSERT_EQ(report.failures.size(), 1u);   // the number that is no mobile number
    EXPECT_EQ(report.failures[0].name, "No Phone");
    EXPECT_EQ(recipients(), QStringList{"03000000001"});
    // The apostrophe in the name must survive the form encoding of the request body.
    EXPECT_TRUE(QUrlQuery(QString::fromUtf8(fake.requests()[0].body)).queryItemValue("message", QUrl::FullyDecoded).contains("O'Brien"));

    SmsChoice leave;
    leave.leave = true;
    leave.absent = true;
    // Choosing leave as well adds pupil 3's message, giving three.
    EXPECT_EQ(pupilAbsenceMessages(db(), all(), day, leave, "CMHS").size(), 3u);
}

TEST_P(AbsenceSmsTest, EachGatewayFailureIsReportedAndSendingGoesOn)
{
    addCategory(1, "Teaching");
    addEmployee(1, 1, "Khan", true, "Male", "03000000011");
    addEmployee(2, 1, "Amna O'Neil", true, "Female", "03000000012");
    addEmployee(3, 1, "Sick", true, "Male", "03000000013");
    addEmployee(4, 1, "Gone", true, "Male", "03000000014");
    createStaffMonth(db(), all(), session(), kMon3);
    saveStaffDay(db(), all(), WorkingDays::load(db(), session()), {session(), std::nullopt, kMon3},
                 {{1, "A"}, {2, "L"}, {3, "S"}, {4, "A"}}, true, kToday);
    // Gone is made inactive after his "A" is saved, so no message is built for him.
    db().exec("update Emp set ACT = 0 where EID = 4");
    SmsChoice c;
    c.absent = c.leave = c.sick = true;
    // Absent, leave and sick are all chosen, so Khan, Amna and Sick each get a message, in that
    // order.
    const auto messages = staffAbsenceMessages(db(), all(), session(), kMon3, c, "City School");
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].text, "From City School:\nAttendance: Miss Amna O'Neil is ON LEAVE on 03-March-2025");
    EXPECT_THROW(staffAbsenceMessages(db(), allBut(Section::SmsManagement, Right::Edit), session(), kMon3, c, "S"),
                 RightsError);
    // An older session's sheet of the month gives no message.
    EXPECT_TRUE(staffAbsenceMessages(db(), all(), "2023-24", kMon3, c, "S").empty());

    // The first two requests get error replies; the third, which has no scripted reply, is counted
    // below as the one sent.
    fake.script({FakeGateway::Answer::reply(500, "Internal Server Error", "down"), FakeGateway::Answer::reply(400, "Bad Request", "no credit")});
    const SmsRunReport report = send(messages);
    // All three requests are still made, because a failed send does not stop the ones after it.
    EXPECT_EQ(recipients(), (QStringList{"03000000011", "03000000012", "03000000013"}));
    EXPECT_EQ(report.sent, 1);
    ASSERT_EQ(report.failures.size(), 2u);
    EXPECT_EQ(report.failures[0].name, "Khan");
    EXPECT_EQ(report.failures[1].name, "Amna O'Neil");
    EXPECT_FALSE(report.failures[0].message.isEmpty());
    EXPECT_TRUE(report.summary().startsWith("1 of 3 messages sent."));
}
INSTANTIATE_DB_TEST_SUITE_P(AbsenceSmsTest);

} // namespace
