/*
 * Builds the printed attendance reports as a layout plus a table of rows, and leaves the page
 * making to runAttendanceReport. The month sheets share three helpers that must stay in step.
 * sheetColumns lays out the printed columns, and sheetColumnNames names the table columns in the
 * same order. sheetRow fills each row from a query whose day cells start at a given index, prints
 * "H" on empty non-working days and counts P, A, L and S. Each report loads WorkingDays for the
 * session it shows.
 */
#include "attendance/AttendanceReports.h"

namespace school::attendance {

using report::Align;
using report::ColumnSpec;
using report::FieldFormat;
using report::ReportLayout;

namespace {

constexpr int kDayWidth = 330;
constexpr int kCountWidth = 420;
// The order of the count columns. sheetColumnNames lists P, A, L and S in this same order, and
// sheetRow counts in it.
const char* const kCountMarks[] = {"P", "A", "L", "S"};

ReportLayout attendanceLayout(const char* name, const char* title, bool landscape)
{
    return ReportLayout::list(QString::fromLatin1(name), QString::fromLatin1(title), landscape);
}

// Each column is qualified with the table, e.g. "StdAttendance.D1, ..., StdAttendance.D31". All 31
// are read whatever the length of the month.
QString dayColumnList(const QString& table)
{
    QStringList cols;
    for (int d = 1; d <= 31; ++d)
        cols << table + QStringLiteral(".D") + QString::number(d);
    return cols.join(QStringLiteral(", "));
}

// Columns: the leading ones, the month's days and the four counts.
std::vector<ColumnSpec> sheetColumns(std::vector<ColumnSpec> lead, int daysInMonth)
{
    // Only the month's own days get a column. February 2025 gives 28 day columns and then the four
    // counts: 32 columns after the leading ones.
    for (int d = 1; d <= daysInMonth; ++d)
        lead.push_back({QString::number(d), kDayWidth, FieldFormat::text(), Align::Center});
    for (const char* m : kCountMarks)
        lead.push_back({QString::fromLatin1(m), kCountWidth, FieldFormat::integer(), Align::Center});
    return lead;
}

// One printed row: the leading values, each day's mark ("H" on an unmarked non-working day)
// and the counts. `marks` holds D1 .. D31 from `first` on.
Row sheetRow(Row lead, const Row& marks, int first, const WorkingDays& days, const QString& session, const QDate& month)
{
    int counts[4] = {0, 0, 0, 0};
    for (int d = 1; d <= month.daysInMonth(); ++d) {
        // Day d is read from index first + d - 1. Pupil rows start at 3, after CNO, Name and
        // SecName, and staff rows at 2. Marks are compared trimmed and upper case, so " p" counts
        // as P.
        const QString m = marks.value(first + d - 1).toString().trimmed().toUpper();
        for (int i = 0; i < 4; ++i)
            if (m == QLatin1String(kCountMarks[i]))
                ++counts[i];
        const QDate day(month.year(), month.month(), d);
        // A holiday that carries a mark prints that mark. Only an empty cell on a non-working day
        // becomes "H", and "H" is never counted.
        lead << (m.isEmpty() && !days.isWorkingDay(session, day) ? QStringLiteral("H") : m);
    }
    // The counts follow the days, so a row holds the leading values, daysInMonth marks and four
    // counts, in the order of sheetColumnNames.
    for (int c : counts)
        lead << c;
    return lead;
}

QStringList sheetColumnNames(QStringList lead, int daysInMonth)
{
    for (int d = 1; d <= daysInMonth; ++d)
        lead << QStringLiteral("D%1").arg(d);
    lead << QStringLiteral("P") << QStringLiteral("A") << QStringLiteral("L") << QStringLiteral("S");
    return lead;
}

} // namespace

AttendanceReport attendanceNumberReport(Db& db, qint64 classId, qint64 secId, const QString& className,
                                        const QString& secName)
{
    ReportLayout r = attendanceLayout("rptAttendNo", "Students Attendance Numbers", false);
    r.reportHeader.textRow(QStringLiteral("Label10"), QStringLiteral("Class : ") + className + QStringLiteral("   Sec : ") + secName,
                           Align::Left).bold();
    r.columns({{QStringLiteral("CNO"), 800, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Name"), 3000},
               {QStringLiteral("Father Name"), 3000},
               {QStringLiteral("Class"), 1400},
               {QStringLiteral("Section"), 1000}});
    report::ReportTable t;
    t.columns = {QStringLiteral("CNO"), QStringLiteral("Name"), QStringLiteral("FName"), QStringLiteral("ClassName"),
                 QStringLiteral("SecName")};
    // Active pupils of the one section only, unnumbered ones first, in the order of
    // attendanceNumberQuery.
    for (const NumberRow& n : attendanceNumbers(db, classId, secId))
        t.rows.push_back({n.cno, n.name, n.fatherName, n.className, n.secName});
    return {r, t, {}};
}

AttendanceReport pupilMonthReport(Db& db, const QString& session, const QDate& date, qint64 classId,
                                  std::optional<qint64> secId, const QString& className, const QString& secName)
{
    const QString mont = monthOf(date);
    ReportLayout r = attendanceLayout("rptStdAtt", "Student Attendance", true);
    QString caption = QStringLiteral("Session : ") + session + QStringLiteral(",  Class : ") + className;
    // Without a section, the caption names only the class and every section of the class is read.
    if (secId)
        caption += QStringLiteral(", Section : ") + secName;
    r.reportHeader.textRow(QStringLiteral("Label10"), caption, Align::Left).bold();
    r.reportHeader.textRow(QStringLiteral("Label3"), QStringLiteral("Month : ") + mont, Align::Left).bold();
    r.columns(sheetColumns({{QStringLiteral("CNO"), 500, FieldFormat::integer(), Align::Center},
                            {QStringLiteral("Name"), 2300}},
                           date.daysInMonth()));
    // One page per section; the section's name heads it.
    report::ReportGroup& g = r.groupBy(QStringLiteral("SecName"), QStringLiteral("Section : "));
    // Each section starts on a new page, and its header repeats when the section runs past a page.
    g.header.newPageBefore = true;
    g.header.repeatOnNewPage = true;

    QString sql = QStringLiteral("SELECT CNO, Name, SecName, %1 FROM StdAttendance "
                                 "WHERE Mont = ? AND SchSession = ? AND ClassID = ?")
                      .arg(dayColumnList(QStringLiteral("StdAttendance")));
    QVariantList binds{mont, session, classId};
    if (secId) {
        sql += QStringLiteral(" AND SecID = ?");
        binds << *secId;
    }
    // Sorting by SecID first keeps each section's rows together for the SecName grouping.
    sql += QStringLiteral(" ORDER BY SecID, CNO, Name, STID");
    // The sheet of a session follows that session's holidays.
    const WorkingDays days = WorkingDays::load(db, session);
    report::ReportTable t;
    t.columns = sheetColumnNames({QStringLiteral("CNO"), QStringLiteral("Name")}, date.daysInMonth());
    t.columns << QStringLiteral("SecName");
    for (const Row& row : db.rows(sql, binds)) {
        // D1 sits at index 3, after CNO, Name and SecName. SecName is added last to match the
        // extra column appended to the table.
        Row out = sheetRow({row.at(0), row.at(1)}, row, 3, days, session, date);
        out << row.at(2);
        t.rows.push_back(std::move(out));
    }
    return {r, t, {.landscape = true}};
}

AttendanceReport absentPupilsReport(Db& db, const QString& session, const QDate& date)
{
    ReportLayout r = attendanceLayout("rptStdAbsent", "Absent Students", false);
    const WorkingDays days = WorkingDays::load(db, session);
    QString caption = QStringLiteral("Date : ") + date.toString(QStringLiteral("dd-MMM-yyyy")) + QStringLiteral(",  Session : ") + session;
    // On a holiday any recorded absences are still listed; the caption only flags the day.
    if (!days.isWorkingDay(session, date))
        caption += QStringLiteral("  (Holiday)");
    r.reportHeader.textRow(QStringLiteral("Label10"), caption, Align::Left).bold();
    r.columns({{QStringLiteral("Class"), 1400},
               {QStringLiteral("Section"), 1000},
               {QStringLiteral("CNO"), 700, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Name"), 2600},
               {QStringLiteral("Father Name"), 2600},
               {QStringLiteral("Status"), 1300}});
    // An invalid date has day 0, which dayColumn refuses before any query runs.
    const QString col = QStringLiteral("StdAttendance.") + dayColumn(date.day());
    report::ReportTable t;
    t.columns = {QStringLiteral("ClassName"), QStringLiteral("SecName"), QStringLiteral("CNO"), QStringLiteral("Name"),
                 QStringLiteral("FName"), QStringLiteral("STAT")};
    // The inner join leaves out sheets whose pupil is missing from Student. The IN test matches
    // the stored text exactly, while the loop below trims it.
    for (const Row& row : db.rows(QStringLiteral("SELECT StdAttendance.ClassName, StdAttendance.SecName, StdAttendance.CNO, "
                                                 "StdAttendance.Name, Student.FName, %1 FROM StdAttendance "
                                                 "INNER JOIN Student ON Student.STID = StdAttendance.STID "
                                                 "WHERE StdAttendance.Mont = ? AND StdAttendance.SchSession = ? "
                                                 "AND %1 IN ('A', 'L', 'S') "
                                                 "ORDER BY StdAttendance.ClassID, StdAttendance.SecID, StdAttendance.CNO, "
                                                 "StdAttendance.Name")
                                      .arg(col),
                                  {monthOf(date), session})) {
        const QString m = row.at(5).toString().trimmed();
        // After the SQL filter, only S is left for the last branch, printed as "Sick Leave".
        t.rows.push_back({row.at(0), row.at(1), row.at(2), row.at(3), row.at(4),
                          m == QLatin1String("A") ? QStringLiteral("Absent")
                              : m == QLatin1String("L") ? QStringLiteral("On Leave") : QStringLiteral("Sick Leave")});
    }
    return {r, t, {}};
}

AttendanceReport staffMonthReport(Db& db, const QString& session, const QDate& date, std::optional<qint64> category,
                                  const QString& categoryName)
{
    const QString mont = monthOf(date);
    ReportLayout r = attendanceLayout("rptStaffAtt", "Staff Attendance", true);
    QString caption = QStringLiteral("Session : ") + session;
    if (category)
        caption += QStringLiteral(", Category : ") + categoryName;
    r.reportHeader.textRow(QStringLiteral("Label24"), caption, Align::Left).bold();
    r.reportHeader.textRow(QStringLiteral("Label3"), QStringLiteral("Month : ") + mont, Align::Left).bold();
    r.columns(sheetColumns({{QStringLiteral("EID"), 500, FieldFormat::integer(), Align::Center},
                            {QStringLiteral("Name"), 2300}},
                           date.daysInMonth()));
    // Staff sheets have no section column, so D1 follows Name at index 2.
    QString sql = QStringLiteral("SELECT EID, Name, %1 FROM StaffAttendance WHERE Mont = ? AND SchSession = ?")
                      .arg(dayColumnList(QStringLiteral("StaffAttendance")));
    QVariantList binds{mont, session};
    if (category) {
        // CID limits the sheet to one staff category; without it, every category is printed.
        sql += QStringLiteral(" AND CID = ?");
        binds << *category;
    }
    sql += QStringLiteral(" ORDER BY EID");
    // Loaded with the shown session as the current one. So the session test inside isWorkingDay
    // always passes, and only that session's holidays and the off day decide.
    const WorkingDays days = WorkingDays::load(db, session);
    report::ReportTable t;
    t.columns = sheetColumnNames({QStringLiteral("EID"), QStringLiteral("Name")}, date.daysInMonth());
    for (const Row& row : db.rows(sql, binds))
        t.rows.push_back(sheetRow({row.at(0), row.at(1)}, row, 2, days, session, date));
    return {r, t, {.landscape = true}};
}

report::ReportDocument runAttendanceReport(Db& db, const AttendanceReport& r)
{
    // Passes the layout, rows and flags on unchanged; the landscape flag set by the month sheets
    // travels this way.
    return report::RunReport(db, r.layout, r.rows, r.flags);
}

} // namespace school::attendance
