// The calendar of attendance: month texts ("Apr-2019"), the day columns D1 .. D31, the marks a
// day cell takes, and the one working-day rule that the day grids, the SMS and the printed
// sheets all follow.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace school::attendance {

// Every attendance door belongs to the rights section "Attendance/Complaints".
inline constexpr Section kAttendanceSection = Section::AttendanceComplaints;
// SysOP row 4, Valu2: 1 when the absence SMS boxes start ticked.
inline constexpr int kAttendanceSmsOption = 4;

// "Apr-2019" for any day of April 2019 (English month names, whatever the locale).
QString monthOf(const QDate& date);
// The day column of a day of the month: "D1" .. "D31"; anything else is refused.
QString dayColumn(int day);

// The marks a day cell holds: P present, L on leave, A absent, S sick leave.
inline constexpr const char* kMarks = "PLAS";
// A typed mark made upper case: "p" gives "P"; an empty text clears the cell (an empty
// string); anything else gives nothing.
std::optional<QString> normalisedMark(const QString& typed);
// The mark in words for the messages: "ABSENT", "ON LEAVE", "ON SICK LEAVE", "PRESENT".
QString markStatus(const QString& mark);

// Which days are working days. A day is one when the session looked at is the current
// session, no holiday of the current session covers it (from and to days included) and its
// weekday is not the weekly off day (compared without case). Loaded once, asked per day.
class WorkingDays {
public:
    WorkingDays() = default;
    WorkingDays(QString currentSession, QString offDay, std::vector<std::pair<QDate, QDate>> holidays);
    static WorkingDays load(Db& db, const QString& currentSession);

    bool isWorkingDay(const QString& session, const QDate& date) const;
    // A holiday or the off day (the session aside): what the sheets print as "H".
    bool isHoliday(const QDate& date) const;
    const QString& currentSession() const { return m_current; }
    const QString& offDay() const { return m_offDay; }

private:
    QString m_current;
    QString m_offDay;
    std::vector<std::pair<QDate, QDate>> m_holidays;
};

// The rule for one day, read from the database.
bool isWorkingDay(Db& db, const QString& currentSession, const QString& session, const QDate& date);

// A day can be marked only in the current session, on a working day, and never after today;
// otherwise a Refusal says why (title "Attendance").
void requireMarkableDay(const WorkingDays& days, const QString& session, const QDate& date, const QDate& today);

// The "Holiday" label of the screens: "Holiday" on a non-working day of the current session.
QString holidayCaption(const WorkingDays& days, const QString& session, const QDate& date);

} // namespace school::attendance
