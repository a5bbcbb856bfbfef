// What the database check asks of the attendance sheets. Reads only.
#pragma once

#include "core/Db.h"

#include <QDate>
#include <QString>
#include <vector>

namespace school::attendance {

struct AttendanceProblem {
    enum class Kind {
        Mark,        // a day cell holding something else than P, L, A or S
        Day,         // a mark on a day the month does not have (a clock may be wrong: later days are not judged)
        Sheet,       // a pupil with two sheets of one month, a month text that is no month, a sheet of nobody
    };
    Kind kind;
    bool staff = false;   // StaffAttendance (id = EID) or StdAttendance (id = STID)
    qint64 id = 0;
    QString mont;
    QString detail;
};

std::vector<AttendanceProblem> checkAttendance(Db& db);

// "Mar-2025" gives 1 March 2025; anything else an invalid date.
QDate monthStart(const QString& mont);

} // namespace school::attendance
