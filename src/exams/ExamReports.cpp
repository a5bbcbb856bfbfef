/*
 * Builds the report jobs of the examination screens' printed lists, each job pairing a
 * ReportLayout with the query it runs. Each builder starts a list layout from its report name and
 * title, fills caption labels by name, and sets the column headings, widths and number formats.
 * runExamReport runs a finished job with the job's own SQL and binds.
 */
#include "exams/ExamReports.h"

#include "exams/Subjects.h"
#include "reports/ReportRun.h"

namespace school::exams {

using report::FieldFormat;
using report::ReportLayout;

namespace {

// The report name and title are given as plain Latin-1 literals and converted here once for every
// builder.
ReportLayout examListLayout(const char* name, const char* title)
{
    return ReportLayout::list(QString::fromLatin1(name), QString::fromLatin1(title));
}

// Fills the caption label named `name` with the finished text. The label names are the layout's
// own item names, so they must match what the layout defines.
void examCaption(ReportLayout& r, const char* name, const QString& text)
{
    r.captionRow(QString::fromLatin1(name), text);
}

} // namespace

// classId is used only to select the query's rows, and className only in the caption, so the two
// must be given for the same class.
ExamReportJob classSubjectsReport(const QString& session, qint64 classId, const QString& className)
{
    ReportLayout r = examListLayout("rptClassSubjects", "Class Subjects");
    examCaption(r, "Label2", QStringLiteral("Class : ") + className);
    examCaption(r, "Label3", QStringLiteral("Session : ") + session);
    r.columns({{QStringLiteral("ID"), 600, FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Subject"), 2600},
               {QStringLiteral("Short Name"), 1400},
               {QStringLiteral("Total"), 900, FieldFormat::integer()},
               {QStringLiteral("Passing"), 900, FieldFormat::integer()},
               {QStringLiteral("Prac/Oral"), 1000, {}, report::Align::Center},
               {QStringLiteral("P.Total"), 900, FieldFormat::integer()},
               {QStringLiteral("P.Passing"), 1000, FieldFormat::integer()}},
              300);
    // The query comes from subjectReportQuery, so its columns are expected to line up with the
    // eight headings above.
    return {r, subjectReportQuery(session, classId)};
}

// The caller's query is bound as it is, so its columns have to come in the order of the six
// headings: Roll No through Obtained.
ExamReportJob marksEntryReport(const Query& query, const QString& subject, const QString& exam, const QString& session)
{
    ReportLayout r = examListLayout("rptMarksEntry", "Marks List");
    examCaption(r, "Label1",
                QStringLiteral("Subject : ") + subject + QStringLiteral(",   Exam : ") + exam + QStringLiteral(",  Session: ") + session);
    // Obtained has no number format, so it is shown as stored, including text such as "A".
    r.columns({{QStringLiteral("Roll No"), 1000, FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Name"), 3200},
               {QStringLiteral("Class"), 1400},
               {QStringLiteral("Section"), 1300},
               {QStringLiteral("Total"), 900, FieldFormat::integer()},
               {QStringLiteral("Obtained"), 1100, {}, report::Align::Center}},
              300);
    return {r, query};
}

// As with the marks list, the query is supplied by the caller. Only the captions and the columns
// are built here.
ExamReportJob resultCompileReport(const Query& query, const QString& session, const QString& exam,
                                  const QString& className, const QString& sectionName)
{
    ReportLayout r = examListLayout("rptResultCompile", "Result");
    examCaption(r, "Label1", QStringLiteral("Session: ") + session + QStringLiteral(",  ") + QStringLiteral(" Exam : ") + exam);
    examCaption(r, "Label10", QStringLiteral(" Class : ") + className + QStringLiteral(",   ") + QStringLiteral(" Section : ") +
                                  sectionName);
    r.columns({{QStringLiteral("Roll No"), 900, FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Name"), 2800},
               {QStringLiteral("Class"), 1200},
               {QStringLiteral("Section"), 1100},
               {QStringLiteral("Total"), 800, FieldFormat::integer()},
               {QStringLiteral("Obtained"), 1250, FieldFormat::number(2, false)},
               {QStringLiteral("Result"), 800, {}, report::Align::Center},
               {QStringLiteral("Remarks"), 1700}},
              200);
    return {r, query};
}

// Takes the SQL and binds from the job itself, so a job can be built once and then run again.
report::ReportDocument runExamReport(Db& db, const ExamReportJob& job)
{
    return report::RunReport(db, job.layout, job.query.sql, job.query.binds);
}

} // namespace school::exams
