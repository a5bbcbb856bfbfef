// The demo school's attendance: the sheets of the open month for the pupils (and the staff,
// when the school has employees), marked up to today by the attendance logic itself, so that
// holidays and the weekly off day stay unmarked.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>

namespace school::demo {

struct DemoCounts;

// Fills counts.attendanceRows, staffAttendanceRows and attendanceDays.
void makeDemoAttendance(Db& db, const UserRights& rights, const QString& session, const QDate& today, DemoCounts& counts);

} // namespace school::demo
