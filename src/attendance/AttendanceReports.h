// The printed attendance: the list of attendance numbers, the pupils' month sheet (one page
// per section, totals per pupil), the day's absentees, and the staff's month sheet
// (rptStaffAtt, landscape). The sheets print "H" on the empty cells of days that are no
// working days of their session, by the one working-day rule.
#pragma once

#include "attendance/PupilAttendance.h"
#include "reports/ReportData.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"
#include "reports/ReportRun.h"

namespace school::attendance {

struct AttendanceReport {
    report::ReportLayout layout;
    report::ReportTable rows;
    report::ReportFlags flags;
};

// frmAttendNo "Report": CNO, Name, FName, ClassName, SecName; "Class : " + class + "   Sec : " + section.
AttendanceReport attendanceNumberReport(Db& db, qint64 classId, qint64 secId, const QString& className,
                                        const QString& secName);

// The month sheet of a class: every section (one page each), or one section when `secId` is
// given. Columns CNO, Name, the days of the month, then P, A, L and S counted per pupil.
AttendanceReport pupilMonthReport(Db& db, const QString& session, const QDate& date, qint64 classId,
                                  std::optional<qint64> secId, const QString& className, const QString& secName);

// Every pupil of the school marked A, L or S on the day: ClassName, SecName, CNO, Name, FName, STAT.
AttendanceReport absentPupilsReport(Db& db, const QString& session, const QDate& date);

// rptStaffAtt: EID, Name, the days, P, A, L and S per employee, landscape. Label24 "Session : "
// + session (+ ", Category : " + name); Label3 "Month : " + month.
AttendanceReport staffMonthReport(Db& db, const QString& session, const QDate& date, std::optional<qint64> category,
                                  const QString& categoryName);

// Lays the report out on pages, as the preview shows it.
report::ReportDocument runAttendanceReport(Db& db, const AttendanceReport& r);

} // namespace school::attendance
