// Pupils' attendance: attendance numbers (Student.CNO), the month's rows of StdAttendance
// (one per pupil and month, a mark per day) and the marks of one day of one section.
//
// Looking at a day reads and never writes. Marks reach the database only through
// savePupilDay, the explicit Save of a user with the Save and Edit rights, for a working day
// of the current session that is not after today.
#pragma once

#include "attendance/AttendanceDays.h"
#include "core/DataHelpers.h"

#include <map>

namespace school::attendance {

// ---- attendance numbers (frmAttendNo) ------------------------------------------------------

struct NumberRow {
    qint64 stid = 0;
    QVariant cno;        // NULL while the pupil has none
    QString name, fatherName, className, secName;
};
// The active pupils of a class and section: STID, CNO, Name, FName, ClassName, SecName,
// ordered by CNO and name.
Query attendanceNumberQuery(qint64 classId, qint64 secId);
std::vector<NumberRow> attendanceNumbers(Db& db, qint64 classId, qint64 secId);
// Gives the pupil `stid` the attendance number `cno` (0 to kMaxNumber; Edit right). Written by
// the pupil's STID, never by a position in a grid.
void setAttendanceNumber(Db& db, const UserRights& rights, qint64 stid, qint64 cno);

// ---- the month's rows ------------------------------------------------------------------------

struct CreateResult {
    int added = 0;           // pupils who got their row now
    int refreshed = 0;       // rows whose number, name, class or section were brought up to date
    int withoutNumber = 0;   // active pupils of the month without an attendance number
};
// "Create This Month" / "Update" for the month of `date` in `currentSession`: a row for each
// active pupil without one, and the rows of the others brought up to date with the pupil's
// present number, name, class and section (a pupil moved to another section in the middle of
// the month is marked there from then on; his earlier marks stay on his row). One
// transaction; running it again, or on two workstations at once, adds no second row.
CreateResult createPupilMonth(Db& db, const UserRights& rights, const QString& currentSession, const QDate& date);
// Whether the month of `date` already has rows in `session` (the button then reads "Update").
bool pupilMonthExists(Db& db, const QString& session, const QDate& date);

// ---- one day of one section ----------------------------------------------------------------

struct ClassDay {
    QString session;     // the session chosen: its rows are shown and printed
    qint64 classId = 0;
    qint64 secId = 0;
    QDate date;
};
struct DayFilter {
    QString name;                 // part of the name, any case
    std::optional<qint64> cno;    // one attendance number
};
struct DayRow {
    qint64 id = 0;        // STID (pupils) or EID (staff)
    qint64 number = 0;    // CNO (pupils) or EID (staff)
    QString name;
    QString group;        // class name (pupils) or category name (staff)
    QString subgroup;     // section name (pupils) or designation (staff)
    QString session;
    QString mark;         // "P", "L", "A", "S" or empty
};
// The rows of a day's query whose columns are id, number, name, group, subgroup, session and the
// day's mark, in that order (the pupils' and the staff's sheets alike).
std::vector<DayRow> readDayRows(Db& db, const QString& sql, const QVariantList& binds);
// Reads the day: the rows of the chosen session, month, class and section. Writes nothing.
std::vector<DayRow> pupilDay(Db& db, const ClassDay& day, const DayFilter& filter = {});

struct SaveResult {
    int changed = 0;   // marks written as typed
    int present = 0;   // unmarked rows marked "P"
};
// Writes the typed marks (STID -> mark; lower case accepted, empty clears) of the day and,
// when `unmarkedPresent`, marks every other unmarked pupil of the section "P". One
// transaction. Refused: without the Save and Edit rights, for a day after `today`, a
// non-working day, a session other than the current one, or a mark other than P, L, A, S.
SaveResult savePupilDay(Db& db, const UserRights& rights, const WorkingDays& days, const ClassDay& day,
                        const std::map<qint64, QString>& marks, bool unmarkedPresent, const QDate& today);

} // namespace school::attendance
