// Staff attendance: one StaffAttendance row per employee and month (the key (EID, Mont)), a
// mark per day, shown one day and one staff category at a time. The staff register (Emp,
// StaffCateg, Designations) is read, never written.
#pragma once

#include "attendance/PupilAttendance.h"

namespace school::attendance {

struct StaffCreateResult {
    int added = 0;
};
// "Create This Month" / "Update" for the month of `date` in `currentSession`: a row for each
// active employee without one; existing rows are left as they are. One transaction; two
// workstations at once still give one sheet per employee and month.
StaffCreateResult createStaffMonth(Db& db, const UserRights& rights, const QString& currentSession, const QDate& date);
bool staffMonthExists(Db& db, const QString& session, const QDate& date);

struct StaffDay {
    QString session;                 // the session chosen
    std::optional<qint64> category;  // one staff category, or all
    QDate date;
};
// The day's rows (id and number = EID, group = category, subgroup = designation), by EID.
// Writes nothing.
std::vector<DayRow> staffDay(Db& db, const StaffDay& day);

// As savePupilDay, for employees (EID -> mark); "unmarked present" covers the chosen category
// only, or every employee of the month when no category is chosen.
SaveResult saveStaffDay(Db& db, const UserRights& rights, const WorkingDays& days, const StaffDay& day,
                        const std::map<qint64, QString>& marks, bool unmarkedPresent, const QDate& today);

// The staff categories for the "Category:" list.
std::vector<ListItem> staffCategoryItems(Db& db);

} // namespace school::attendance
