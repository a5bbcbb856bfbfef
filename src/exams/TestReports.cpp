/*
 * Builds the two class-test report jobs, each a layout paired with the SQL and binds that the
 * report viewer runs. testMarksEntryReport lists one subject's marks for a test and narrows to a
 * class and section only when they are chosen. testResultsReport turns every subject into a
 * marks/total column pair per pupil and shares the page width left beside the roll number and name
 * among those pairs.
 */
#include "exams/TestReports.h"

namespace school::exams {

using report::FieldFormat;
using report::ReportLayout;

ExamReportJob testMarksEntryReport(const TestMarksSelection& s, const QString& subjectName, const QString& testName)
{
    ReportLayout r = ReportLayout::list(QStringLiteral("rptTestMarksEntry"), QStringLiteral("Test Marks Entry Sheet"));
    r.captionRow(QStringLiteral("Label1"), QStringLiteral("Subject : ") + subjectName + QStringLiteral(",   Test : ") + testName +
                                               QStringLiteral(",  Session: ") + s.session);
    r.columns({{QStringLiteral("C. No"), 900, FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Name"), 3400},
               {QStringLiteral("Class                    Section"), 2600},
               {QStringLiteral("T.Marks"), 1100, FieldFormat::integer()},
               {QStringLiteral("Marks. Obt"), 1200, FieldFormat::integer()}},
              300);
    // Column indexes are zero-based, so 3 and 4 total T.Marks and Marks. Obt.
    r.totals({3, 4}, QStringLiteral("TOTAL:"));
    // Bind order follows the placeholders: the short name in the marks join comes first, then
    // session and test, then the optional class and section.
    QVariantList binds{s.shortName, s.session, s.testId};
    QString filter;
    // A class or section id of 0 adds no filter, so the sheet then covers every class or every
    // section of the test.
    if (s.classId > 0) {
        filter += QStringLiteral(" and t.ClassID = ?");
        binds << s.classId;
    }
    if (s.secId > 0) {
        filter += QStringLiteral(" and t.SecID = ?");
        binds << s.secId;
    }
    // An absent pupil ("A") counts 0 in the sum and shows "A".
    const QString sql = QStringLiteral(
        "select t.CNO, p.Name, c.Name || '          ' || x.NAME, m.Total, "
        "case when m.Marks = 'A' then 'A' else m.Marks end "
        "from StdTest t inner join Sect x on x.ClassID = t.ClassID and x.SecID = t.SecID "
        "inner join Classes c on c.ClassID = t.ClassID inner join Student p on p.sTID = t.STID "
        "inner join StdTestMarks m on m.SchSession = t.SchSession and m.TestID = t.TestID and m.STID = t.STID "
        "and m.ShortName = ? where t.SchSession = ? and t.TestID = ?") +
        filter + QStringLiteral(" order by t.CNO, t.STID");
    return {r, {sql, binds}};
}

ExamReportJob testResultsReport(const QStringList& subjects, const QString& session, qint64 testId, qint64 classId,
                                qint64 secId, const QString& month, const QString& className, const QString& sectionName)
{
    // Eleven or more subjects switch the layout to wide; ten or fewer keep it narrow.
    const bool wide = subjects.size() > 10;
    ReportLayout r = ReportLayout::list(QStringLiteral("rptTestResults"), QStringLiteral("Test Result Sheet"), wide);
    r.captionRow(QStringLiteral("Label2"),
                 QStringLiteral("Session: ") + session + QStringLiteral(",  ") + QStringLiteral(" Test : ") + month);
    r.captionRow(QStringLiteral("Label20"), QStringLiteral(" Class : ") + className + QStringLiteral(",   ") +
                                                QStringLiteral(" Section : ") + sectionName);
    // What is left of the line beside the roll number and the name goes to the subjects.
    const int page = r.page.printableWidth();
    const int fixed = 700 + 2200;
    // With a printable width of 10000 and 5 subjects, each pair gets (10000 − 2900 − 100) / 5 =
    // 1400. Once the share would drop below 500, 500 is used instead. An empty list gives 0 and
    // avoids dividing by zero.
    const int pair = subjects.isEmpty() ? 0 : std::max(500, (page - fixed - 100) / int(subjects.size()));
    std::vector<report::ColumnSpec> specs{{QStringLiteral("Roll No"), 700, FieldFormat::integer(), report::Align::Center},
                                          {QStringLiteral("Name"), 2200}};
    QString cols;
    QVariantList binds;
    for (const QString& s : subjects) {
        // Three fifths of the pair go to the marks and the rest to the total, so 1400 splits into
        // 840 and 560. The remainder keeps the pair's sum exact.
        specs.push_back({s, pair * 3 / 5, {}, report::Align::Center});
        specs.push_back({QStringLiteral("/"), pair - pair * 3 / 5, FieldFormat::integer(), report::Align::Left});
        // Each subject adds two placeholders and two binds in the same order. Grouping by pupil
        // lets max() pick that subject's one marks row, and the left join keeps pupils without
        // marks, who show empty cells.
        cols += QStringLiteral(", max(case when m.ShortName = ? then m.Marks end), max(case when m.ShortName = ? then m.Total end)");
        binds << s << s;
    }
    r.columns(specs, 100);
    // These binds are added after the subject binds because the where clause follows the select
    // list.
    binds << session << testId << classId << secId;
    const QString sql = QStringLiteral("select t.CNO, p.Name") + cols +
        QStringLiteral(" from StdTest t inner join Student p on p.sTID = t.STID "
                       "left join StdTestMarks m on m.SchSession = t.SchSession and m.TestID = t.TestID and m.STID = t.STID "
                       "where t.SchSession = ? and t.TestID = ? and t.ClassID = ? and t.SecID = ? "
                       "group by t.STID, t.CNO, p.Name order by t.CNO, t.STID");
    return {r, {sql, binds}};
}

} // namespace school::exams
