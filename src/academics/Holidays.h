// Calendar holidays per session and the weekly off day (options row 23). Rights: the section
// "Attendance/Complaints".
#pragma once

#include "academics/AcademicStructure.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace school::academics {

inline constexpr int kWeeklyHolidayOption = 23;

// The next holiday number of `session` (largest SNO of that session + 1, or 1).
qint64 nextHolidayNumber(Db& db, const QString& session);

struct HolidayInput {
    QString session;    // the session chosen on the screen
    qint64 sno = 0;     // the holiday being changed; 0 for a new holiday
    QString name;
    QDate from;
    QDate to;
};

// A new holiday takes the next number of its own session inside the transaction, so it
// never lands on another holiday; changing one rewrites that (session, number) row (Save
// and Edit rights). A blank name is refused. Returns the holiday's number.
qint64 saveHoliday(Db& db, const UserRights& rights, const HolidayInput& in);
void deleteHoliday(Db& db, const UserRights& rights, const QString& session, qint64 sno);

// "Sunday" .. "Saturday".
QStringList weekDayNames();
// The weekly off day as stored (options row 23), or empty when it names no day.
QString weeklyHoliday(Db& db);
// Stores the weekly off day (Edit right of "Attendance/Complaints"); a text that is no day name is refused.
void setWeeklyHoliday(Db& db, const UserRights& rights, const QString& day);

Query holidayGrid(const QString& session);          // SNO, Name, DateFrom, DateTo, SchSession
Query holidayReportQuery(const QString& session);   // rptCalHolidays: SNO, HolidayName, DatF, DatT, SchSession
// The report's session caption (Label7 of Section4): "Session : " + session.
QString holidayReportCaption(const QString& session);

} // namespace school::academics
