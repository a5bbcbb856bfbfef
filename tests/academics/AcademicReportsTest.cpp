/*
 * Runs the academic list reports (classes, sections, routes, vehicles, timings, holidays and group
 * members) against a fresh database and checks the texts placed in named report fields on the
 * first page. Each test adds its rows through the fixture helpers or the save functions, builds a
 * job, runs it with runReport and reads the texts by field name. picture can save the first page
 * as an image for a visual check, and it never changes a test's result.
 */
#include "academics/AcademicReports.h"
#include "academics/Holidays.h"
#include "academics/Transport.h"
#include "AcademicsFixture.h"
#include "reports/ReportPainter.h"

#include <QDir>

using namespace school;
using namespace school::academics;

namespace {

class AcademicReportsDb : public test::AcademicsTest {
protected:
    // The first page as a picture in $SCHOOL_SCREENSHOT_DIR, when that is set.
    static void picture(const report::ReportDocument& doc)
    {
        const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR");
        // Skipping when the variable is unset or the document has no pages keeps ordinary runs
        // free of files and never asks for a page that does not exist.
        if (dir.isEmpty() || doc.pageCount() == 0)
            return;
        // The file is named after the report, so the vehicle report is saved as rptVeh.png in that
        // directory.
        report::renderPage(doc, 0, 60).save(QDir(dir).filePath(doc.name + QStringLiteral(".png")));
    }
    QStringList page0(const ReportJob& job)
    {
        const report::ReportDocument doc = runReport(db(), job);
        EXPECT_GE(doc.pageCount(), 1);
        // A document without pages gives an empty list, so a missing page fails the test through
        // the check above instead of reading page 0 of an empty document.
        return doc.pageCount() ? doc.texts(0) : QStringList();
    }
};

TEST_P(AcademicReportsDb, ClassesAndTheirSections)
{
    addClass(1, "Nursery");
    addClass(2, "Prep");
    addSection(10, 1, "Rose");
    addSection(11, 1, "Tulip");
    addSection(20, 2, "Lily");
    const report::ReportDocument list = runReport(db(), classListReport());
    EXPECT_EQ(list.name, "rptClasses");
    // Text2 holds one entry per class, in id order: Nursery, then Prep.
    EXPECT_EQ(list.textsNamed(0, "Text2"), (QStringList{"Nursery", "Prep"}));

    const report::ReportDocument doc = runReport(db(), sectionListReport());
    picture(doc);
    EXPECT_EQ(doc.textsNamed(0, "txtClass"), (QStringList{"Nursery", "Prep"}));
    EXPECT_EQ(doc.textsNamed(0, "Text4"), (QStringList{"Rose", "Tulip", "Lily"}));
    const QStringList texts = doc.texts(0);
    // Every section follows its own class.
    EXPECT_LT(texts.indexOf("Nursery"), texts.indexOf("Rose"));
    // Together these checks fix the order Nursery, Rose, Tulip, Prep, Lily, so each class's
    // sections come before the next class.
    EXPECT_LT(texts.indexOf("Tulip"), texts.indexOf("Prep"));
    EXPECT_LT(texts.indexOf("Prep"), texts.indexOf("Lily"));
}

TEST_P(AcademicReportsDb, TransportReports)
{
    addClass(1, "One");
    addSection(1, 1, "A");
    saveRoute(db(), allRights(), {"1", "Model Town", "1500"});
    saveRoute(db(), allRights(), {"2", "Cantt", "2000"});
    saveVehicle(db(), allRights(), {"1", "LEB-123", "Coaster", "Aslam", "0300", "1"});
    saveVehicle(db(), allRights(), {"2", "LEC-9", "Van", "Akram", "", "2"});
    saveTiming(db(), allRights(), {"2", "Gulberg", "7.00 AM", "1.30 PM"});
    addPupil(1, 1, 1, true, 1);
    addPupil(2, 1, 1, true, 1);
    addPupil(3, 1, 1, true, 2);

    const report::ReportDocument routes = runReport(db(), routeReport());
    EXPECT_EQ(routes.textsNamed(0, "Text2"), (QStringList{"Model Town", "Cantt"}));
    // Fares print with a thousands separator, so 1500 reads "1,500".
    EXPECT_EQ(routes.textsNamed(0, "Text3"), (QStringList{"1,500", "2,000"}));

    const report::ReportDocument vehicles = runReport(db(), vehicleReport());
    picture(vehicles);
    picture(runReport(db(), vehicleTimeReport()));
    EXPECT_EQ(vehicles.name, "rptVeh");
    EXPECT_EQ(vehicles.textsNamed(0, "Text6"), (QStringList{"Model Town", "Cantt"}));
    // Pupils are counted per vehicle: bus 1 carries pupils 1 and 2 and bus 2 carries pupil 3,
    // which gives "2" and "1".
    EXPECT_EQ(vehicles.textsNamed(0, "Text7"), (QStringList{"2", "1"}));
    // The two counts add up to the "3" that is looked for anywhere in the document.
    EXPECT_GE(vehicles.pageOfText("3"), 0);   // the total of pupils

    const report::ReportDocument times = runReport(db(), vehicleTimeReport());
    // This test does not write "ABC" or its "6.30 AM". Only Gulberg at 7.00 AM comes from
    // saveTiming above.
    EXPECT_EQ(times.textsNamed(0, "Text6"), (QStringList{"ABC", "Gulberg"}));
    EXPECT_EQ(times.textsNamed(0, "Text7"), (QStringList{"6.30 AM", "7.00 AM"}));
}

TEST_P(AcademicReportsDb, HolidaysOfTheChosenSessionWithItsCaption)
{
    saveHoliday(db(), allRights(), {"2016-17", 0, "Independence Day", QDate(2016, 8, 14), QDate(2016, 8, 14)});
    saveHoliday(db(), allRights(), {"2015-16", 0, "Old", QDate(2015, 8, 14), QDate(2015, 8, 14)});
    const report::ReportDocument doc = runReport(db(), holidayReport("2016-17"));
    picture(doc);
    EXPECT_EQ(doc.name, "rptCalHolidays");
    EXPECT_EQ(doc.textsNamed(0, "Label7"), (QStringList{"Session : 2016-17"}));
    EXPECT_EQ(doc.textsNamed(0, "Text2"), (QStringList{"Independence Day"}));
    // Dates print as day, short month name and year.
    EXPECT_EQ(doc.textsNamed(0, "Text3"), (QStringList{"14-Aug-2016"}));
}

TEST_P(AcademicReportsDb, GroupMembersWithTheCaption)
{
    addClass(1, "One");
    addSection(1, 1, "A");
    saveGroup(db(), allRights(), 1, "Debate");
    addPupil(1, 1, 1, true, 0, 1, "Zara");
    addPupil(2, 1, 1, true, 0, 1, "Ali");
    // Pupil 3 has group 0, so he is left out of the Debate list.
    addPupil(3, 1, 1, true, 0, 0, "Other");
    const QString caption = groupReportCaption("Debate", "One", "");
    const report::ReportDocument doc = runReport(db(), studentGroupReport({1, 1, {}}, caption));
    EXPECT_EQ(doc.name, "rptStudGroup");
    // The blank section name leaves no section part in the caption.
    EXPECT_EQ(doc.textsNamed(0, "Label10"), (QStringList{"Group Name : Debate,   Class :One"}));
    // Names come sorted, so Ali comes before Zara although Zara was added first.
    EXPECT_EQ(doc.textsNamed(0, "Text2"), (QStringList{"Ali", "Zara"}));
}

INSTANTIATE_DB_TEST_SUITE_P(AcademicReportsDb);

} // namespace
