// The one writer of day marks, shared by the pupils' and the staff's sheets.
#pragma once

#include "attendance/PupilAttendance.h"

namespace school::attendance {

struct SheetScope {
    QString table;        // StdAttendance or StaffAttendance (from code)
    QString key;          // STID or EID (from code)
    QString where;        // the rows of the screen: "ClassID = ? AND SecID = ?", or empty
    QVariantList binds;   // for `where`
};

SaveResult saveDayMarks(Db& db, const UserRights& rights, const WorkingDays& days, const SheetScope& scope,
                        const QString& session, const QDate& date, const std::map<qint64, QString>& marks,
                        bool unmarkedPresent, const QDate& today);

} // namespace school::attendance
