/*
 * Builds the layouts of the academic lists and pairs each with the query whose columns it prints
 * in order. Each builder starts from a titled list layout and declares its columns with heading,
 * width, format and alignment. The holiday and group lists also fill a caption line. runReport
 * hands the layout, the query text and its bound values to report::RunReport.
 */
#include "academics/AcademicReports.h"

#include "academics/Holidays.h"
#include "academics/Transport.h"
#include "reports/ReportRun.h"

namespace school::academics {

using report::ColumnSpec;
using report::FieldFormat;
using report::ReportLayout;

namespace {

// Converts the Latin-1 name and title into a list layout; every report here starts from one.
ReportLayout listLayout(const char* name, const char* title)
{
    return ReportLayout::list(QString::fromLatin1(name), QString::fromLatin1(title));
}

// A caption line under the school's header (a screen fills it before showing the report).
void captionLine(ReportLayout& r, const char* name, const QString& text)
{
    r.captionRow(QString::fromLatin1(name), text);
}

// Dates print as a two-digit day, a short month name and a four-digit year, for example
// 05-Jan-2016 in an English locale.
const FieldFormat kDate = FieldFormat::date(QStringLiteral("dd-MMM-yyyy"));

} // namespace

ReportJob classListReport()
{
    ReportLayout r = listLayout("rptClasses", "List of Classes");
    // Two columns, in the order of classReportQuery's ClassID and Name.
    r.columns({{QStringLiteral("Class ID"), 1400, FieldFormat::integer(), report::Align::Center}, {QStringLiteral("Class Name"), 5000}}, 1500);
    return {r, classReportQuery()};
}

ReportJob sectionListReport()
{
    ReportLayout r = listLayout("rptSections", "Classes and Sections");
    // Each class: its name in bold, then its sections under their headings.
    r.detail.field({}, 0, 60, 0).named(QStringLiteral("txtClassID"));
    r.detail.label(QStringLiteral("Class:"), 600, 60, 900).bold();
    r.detail.field({}, 1500, 60, 5000).bold().named(QStringLiteral("txtClass"));
    // The band height is the 60-unit top offset of the class line, one row, and a 40-unit gap
    // before the sections.
    r.detail.height = 60 + report::kRowHeight + 40;
    // The sections print as a nested report with its own query, each class row linked to its
    // children by ClassID on both sides.
    report::ChildReport& c = r.nested(sectionReportChildren().sql);
    c.relate(QStringLiteral("ClassID"), QStringLiteral("ClassID"));
    // The two unnamed zero-width columns stand in the places of the child query's ClassID and
    // Classes, so Section Name and Gender line up with NAME and SecGender.
    c.columns({{QStringLiteral("Section ID"), 1300, FieldFormat::integer(), report::Align::Center},
               {QString(), 0},
               {QString(), 0},
               {QStringLiteral("Section Name"), 3500},
               {QStringLiteral("Gender"), 1500}},
              1500);
    // A 120-unit footer leaves space after each class's sections.
    c.footer.height = 120;
    return {r, sectionReportParents()};
}

ReportJob routeReport()
{
    ReportLayout r = listLayout("rptRout", "Rout Information");
    r.columns({{QStringLiteral("Trip ID"), 1200, FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Rout Name"), 5000},
               {QStringLiteral("Monthly Fee"), 1800, FieldFormat::number(0, true)}},
              600);
    return {r, routeReportQuery()};
}

ReportJob vehicleReport()
{
    ReportLayout r = listLayout("rptVeh", "Vehicles and their Students");
    r.columns({{QStringLiteral("VID"), 600, FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Registration"), 1450},
               {QStringLiteral("Type"), 1200},
               {QStringLiteral("Driver Name"), 1900},
               {QStringLiteral("Contact No"), 1400},
               {QStringLiteral("Rout Name"), 2000},
               {QStringLiteral("Students"), 1100, FieldFormat::integer()}});
    // Index 6 is the seventh column, Students, so the report footer sums the pupils of all
    // vehicles under "Total Students".
    r.totals({6}, QStringLiteral("Total Students"));
    // Sets each aggregate item of the footer to integer format, so the student total prints as a
    // whole number like the column it sums.
    for (auto& item : r.reportFooter.items)
        if (item.kind == report::ItemKind::Aggregate)
            item.format = FieldFormat::integer();
    return {r, vehicleReportQuery()};
}

ReportJob vehicleTimeReport()
{
    ReportLayout r = listLayout("rptVehTime", "Transport Timing");
    r.columns({{QStringLiteral("VID"), 500, FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Registration"), 1450},
               {QStringLiteral("Type"), 1000},
               {QStringLiteral("Driver Name"), 1500},
               {QStringLiteral("Rout Name"), 1500},
               {QStringLiteral("Stop Name"), 1500},
               {QStringLiteral("Departure"), 1300},
               {QStringLiteral("Arrival"), 1100}});
    // Every detail field may grow taller, so long route or stop names wrap onto more lines instead
    // of being cut.
    for (auto& item : r.detail.items)
        item.canGrow = true;
    return {r, vehicleTimeReportQuery()};
}

ReportJob holidayReport(const QString& session)
{
    ReportLayout r = listLayout("rptCalHolidays", "Calendar Holidays");
    // Label7 gets "Session : " plus the session, for example "Session : 2015-16".
    captionLine(r, "Label7", holidayReportCaption(session));
    r.columns({{QStringLiteral("S.No"), 700, FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Holiday"), 4200},
               {QStringLiteral("From"), 1500, kDate},
               {QStringLiteral("To"), 1500, kDate},
               {QStringLiteral("Session"), 1200}},
              400);
    return {r, holidayReportQuery(session)};
}

ReportJob studentGroupReport(const GroupFilter& filter, const QString& caption)
{
    ReportLayout r = listLayout("rptStudGroup", "Student Group");
    // The caller's caption text goes into Label10 unchanged.
    captionLine(r, "Label10", caption);
    r.columns({{QStringLiteral("Student ID"), 1100, FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Name"), 2800},
               {QStringLiteral("Father Name"), 2800},
               {QStringLiteral("Class"), 1400},
               {QStringLiteral("Section"), 1300}});
    return {r, groupReportQuery(filter)};
}

report::ReportDocument runReport(Db& db, const ReportJob& job)
{
    // The query text and its binds go straight to the runner, so the layout's columns must stay in
    // the order of the query's result columns.
    return report::RunReport(db, job.layout, job.query.sql, job.query.binds);
}

} // namespace school::academics
