/*
 * Checks the printable attendance reports built from marks saved in one fixed March 2025 setup:
 * the pupil month sheet, the day's absentee list, the attendance-number list and the staff month
 * sheet. SetUp makes Sunday the off day and 10 to 12 March a holiday. It adds two pupils in
 * section 11 and one in section 12 of class 1, creates the month, and saves marks for 3 and 4
 * March. Each test builds an AttendanceReport from the database, checks its rows, and then passes
 * it to runAttendanceReport to check the pages and named texts of the laid-out ReportDocument.
 */
#include "attendance/AttendanceReports.h"
#include "attendance/StaffAttendance.h"
#include "attendance/AttendanceFixture.h"
#include "reports/ReportPainter.h"

#include <QDir>

using namespace school;
using namespace school::attendance;
using school::test::AttendanceTest;

namespace {

const QDate kMar3(2025, 3, 3);
// Passed as "today" to each save; a save for a later day is refused, so 3 and 4 March can both be
// saved.
const QDate kReportToday(2025, 3, 20);

class AttendanceReportsTest : public AttendanceTest {
protected:
    void SetUp() override
    {
        AttendanceTest::SetUp();
        // When the base fixture has skipped the test, no setup may touch the database.
        if (IsSkipped())
            return;
        setOffDay("Sunday");
        addHoliday(1, session(), QDate(2025, 3, 10), QDate(2025, 3, 12));
        addPupil(1, 1, 11, 1, true, "Ali O'Brien");
        addPupil(2, 1, 11, 2, true, "Bilal");
        addPupil(3, 1, 12, 1, true, "Zara");
        createPupilMonth(db(), all(), session(), kMar3);
        const WorkingDays days = WorkingDays::load(db(), session());
        // With the last flag true, pupils not typed get "P", so on the 3rd Ali is "A" and Bilal is
        // "P".
        savePupilDay(db(), all(), days, {session(), 1, 11, kMar3}, {{1, "A"}}, true, kReportToday);
        // Ali gets "L" and Bilal gets "S" on the 4th, so Ali's totals come to A 1 and L 1, and
        // Bilal's to P 1 and S 1.
        savePupilDay(db(), all(), days, {session(), 1, 11, QDate(2025, 3, 4)}, {{1, "L"}, {2, "S"}}, true, kReportToday);
        // No marks are typed, so Zara in section 12 gets "P" on the 3rd from the
        // present-for-the-rest flag.
        savePupilDay(db(), all(), days, {session(), 1, 12, kMar3}, {}, true, kReportToday);
    }
};

TEST_P(AttendanceReportsTest, MonthSheetPrintsOnePagePerSectionWithTotalsPerPupil)
{
    // Class 1 with no section chosen lists every section, so all three pupils come back, Ali
    // first.
    const AttendanceReport r = pupilMonthReport(db(), session(), kMar3, 1, std::nullopt, "One", {});
    EXPECT_TRUE(r.flags.landscape);
    ASSERT_EQ(r.rows.rows.size(), 3u);
    // The total and day columns are found by name; the assertions below show that a day column
    // holds the mark text and a total column holds a count.
    const int p = r.rows.columnIndex("P"), a = r.rows.columnIndex("A"), l = r.rows.columnIndex("L"),
              s = r.rows.columnIndex("S"), d2 = r.rows.columnIndex("D2"), d10 = r.rows.columnIndex("D10"),
              d3 = r.rows.columnIndex("D3");
    ASSERT_GE(p, 0);
    const Row& ali = r.rows.rows[0];
    EXPECT_EQ(ali.at(1).toString(), "Ali O'Brien");
    EXPECT_EQ(ali.at(d3).toString(), "A");
    EXPECT_EQ(ali.at(p).toInt(), 0);
    EXPECT_EQ(ali.at(a).toInt(), 1);
    EXPECT_EQ(ali.at(l).toInt(), 1);
    EXPECT_EQ(ali.at(s).toInt(), 0);
    EXPECT_EQ(r.rows.rows[1].at(p).toInt(), 1);
    EXPECT_EQ(r.rows.rows[1].at(s).toInt(), 1);
    // Days that are not working days are printed as "H" even though no mark was saved for them.
    EXPECT_EQ(ali.at(d2).toString(), "H");    // Sunday
    EXPECT_EQ(ali.at(d10).toString(), "H");   // the holiday
    EXPECT_EQ(ali.at(r.rows.columnIndex("D5")).toString(), "");   // a working day not yet marked

    const report::ReportDocument doc = runAttendanceReport(db(), r);
    // One page per section: page 0 holds section A's two pupils and page 1 holds Zara alone.
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.textsNamed(0, "Label10"), QStringList{"Session : 2024-25,  Class : One"});
    EXPECT_EQ(doc.textsNamed(0, "Label3"), QStringList{"Month : Mar-2025"});
    EXPECT_EQ(doc.textsNamed(0, "Text2"), (QStringList{"Ali O'Brien", "Bilal"}));
    EXPECT_EQ(doc.textsNamed(1, "Text2"), QStringList{"Zara"});
    // The second page's group caption is the section name of the pupils on it.
    EXPECT_EQ(doc.textsNamed(1, "txtGroup1"), QStringList{"B"});

    // One section: its rows only, and its name in the caption.
    const AttendanceReport one = pupilMonthReport(db(), session(), kMar3, 1, 12, "One", "B");
    // Section 12 alone leaves only Zara, and the given section name is added to the caption.
    EXPECT_EQ(one.rows.rows.size(), 1u);
    EXPECT_EQ(runAttendanceReport(db(), one).textsNamed(0, "Label10"),
              QStringList{"Session : 2024-25,  Class : One, Section : B"});
    // Another session's sheet of the month is empty.
    EXPECT_TRUE(pupilMonthReport(db(), "2023-24", kMar3, 1, std::nullopt, "One", {}).rows.rows.empty());
}

TEST_P(AttendanceReportsTest, AbsenteesOfTheDayAndTheNumberList)
{
    // On the 4th only Ali and Bilal have non-present marks; column 5 spells out the mark, so "L"
    // reads "On Leave" and "S" reads "Sick Leave".
    const AttendanceReport r = absentPupilsReport(db(), session(), QDate(2025, 3, 4));
    ASSERT_EQ(r.rows.rows.size(), 2u);
    EXPECT_EQ(r.rows.rows[0].at(5).toString(), "On Leave");
    EXPECT_EQ(r.rows.rows[1].at(5).toString(), "Sick Leave");
    EXPECT_EQ(absentPupilsReport(db(), session(), kMar3).rows.rows.at(0).at(5).toString(), "Absent");

    // Lists section 11 of class 1, whose two pupils print in the Text2 fields.
    const AttendanceReport n = attendanceNumberReport(db(), 1, 11, "One", "A");
    const report::ReportDocument doc = runAttendanceReport(db(), n);
    EXPECT_EQ(doc.textsNamed(0, "Label10"), QStringList{"Class : One   Sec : A"});
    EXPECT_EQ(doc.textsNamed(0, "Text2"), (QStringList{"Ali O'Brien", "Bilal"}));
}

TEST_P(AttendanceReportsTest, StaffSheetIsLandscapeWithItsCaptions)
{
    // Setup local to this test: two categories with one employee each, and only Guard (category 2)
    // marked absent on the 3rd.
    addCategory(1, "Teaching");
    addCategory(2, "Support");
    addEmployee(1, 1, "Khan");
    addEmployee(2, 2, "Guard");
    createStaffMonth(db(), all(), session(), kMar3);
    saveStaffDay(db(), all(), WorkingDays::load(db(), session()), {session(), std::nullopt, kMar3}, {{2, "A"}}, true,
                 kReportToday);
    // Category 2 keeps Guard's row only; Khan of category 1 is left out.
    const AttendanceReport r = staffMonthReport(db(), session(), kMar3, 2, "Support");
    ASSERT_EQ(r.rows.rows.size(), 1u);
    EXPECT_EQ(r.rows.rows[0].at(r.rows.columnIndex("A")).toInt(), 1);
    const report::ReportDocument doc = runAttendanceReport(db(), r);
    // A page wider than it is tall is the landscape layout the staff sheet needs.
    EXPECT_GT(doc.pageSize.width(), doc.pageSize.height());
    EXPECT_EQ(doc.name, "rptStaffAtt");
    EXPECT_EQ(doc.textsNamed(0, "Label24"), QStringList{"Session : 2024-25, Category : Support"});
    EXPECT_EQ(doc.textsNamed(0, "Label3"), QStringList{"Month : Mar-2025"});
    // With no category chosen, both employees' sheets are listed.
    EXPECT_EQ(staffMonthReport(db(), session(), kMar3, std::nullopt, {}).rows.rows.size(), 2u);
}
// The month sheet's first page as printed, for a person to look at.
TEST_P(AttendanceReportsTest, MonthSheetScreenshot)
{
    // The picture does not depend on the dialect, so it is made only once, under SQLite.
    if (GetParam() != Dialect::SQLite)
        GTEST_SKIP() << "one picture is enough";
    const report::ReportDocument doc =
        runAttendanceReport(db(), pupilMonthReport(db(), session(), kMar3, 1, std::nullopt, "One", {}));
    // The output directory comes from SCHOOL_SCREENSHOT_DIR when it is set, and from the system
    // temp path otherwise; mkpath creates it if needed.
    const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    // Renders page 0 at 96 dots per inch and fails the test if the PNG cannot be written.
    EXPECT_TRUE(report::renderPage(doc, 0, 96).save(dir + QStringLiteral("/rptStdAtt.png")));
}

// Runs every test of the suite once for each database dialect the fixture supports.
INSTANTIATE_DB_TEST_SUITE_P(AttendanceReportsTest);

} // namespace
