/*
 * Handles staff attendance sheets. It can test whether a month already has rows and create a
 * month's rows from the active employees. It reads one day's column, optionally for one category,
 * and saves a day by handing saveDayMarks a StaffAttendance/EID scope. Each query keys rows by
 * session and by the month string from monthOf.
 */
#include "attendance/StaffAttendance.h"

#include "attendance/SheetWriter.h"
#include "core/Refusal.h"

namespace school::attendance {

bool staffMonthExists(Db& db, const QString& session, const QDate& date)
{
    // Only existence matters, so a single row is enough.
    return db.lookup(QStringLiteral("SELECT 1 FROM StaffAttendance WHERE SchSession = ? AND Mont = ? LIMIT 1"),
                     {session, monthOf(date)})
        .found();
}

StaffCreateResult createStaffMonth(Db& db, const UserRights& rights, const QString& currentSession, const QDate& date)
{
    // Rights, session and date are checked before the transaction, so a refusal inserts nothing.
    requireRight(rights, kAttendanceSection, Right::Save);
    requireRight(rights, kAttendanceSection, Right::Edit);
    if (currentSession.isEmpty())
        throw Refusal(QStringLiteral("Month Attendance"), QStringLiteral("There is no current session."));
    if (!date.isValid())
        throw Refusal(QStringLiteral("Month Attendance"), QStringLiteral("Choose a valid date."), QStringLiteral("dtpDate"));
    const QString mont = monthOf(date);
    // The session is bound once and the month twice: once as the new row's Mont and once for the
    // NOT EXISTS test. That test looks at EID and Mont only, so a row of that month in any session
    // keeps an employee out. The LEFT JOINs keep employees without a category or designation;
    // those names come out NULL.
    Transaction t(db);
    // One row per employee and month (the key (EID, Mont)): a row made meanwhile by another
    // workstation is kept and ours skipped.
    const int added = db.execAffected(
        QStringLiteral("INSERT INTO StaffAttendance (EID, CID, Name, CategName, Desig, SchSession, Mont) "
                       "SELECT Emp.EID, Emp.CID, Emp.Name, StaffCateg.CategName, Designations.Designation, ?, ? "
                       "FROM Emp LEFT JOIN StaffCateg ON StaffCateg.CID = Emp.CID "
                       "LEFT JOIN Designations ON Designations.DgID = Emp.DgID "
                       "WHERE Emp.ACT = 1 AND NOT EXISTS (SELECT 1 FROM StaffAttendance a "
                       "WHERE a.EID = Emp.EID AND a.Mont = ?) "
                       "ORDER BY Emp.EID ON CONFLICT DO NOTHING"),
        {currentSession, mont, mont});
    t.commit();
    // The count is of inserted rows, so it is 0 when every active employee already had one.
    return {added};
}

std::vector<DayRow> staffDay(Db& db, const StaffDay& day)
{
    // An invalid date gives an empty sheet without querying.
    if (!day.date.isValid())
        return {};
    // EID is selected twice because readDayRows takes an id and a number column, and staff have no
    // separate number.
    QString sql = QStringLiteral("SELECT EID, EID, Name, CategName, Desig, SchSession, %1 FROM StaffAttendance "
                                 "WHERE SchSession = ? AND Mont = ?")
                      .arg(dayColumn(day.date.day()));
    QVariantList binds{day.session, monthOf(day.date)};
    // Without a category, every employee row of the session and month is read.
    if (day.category) {
        sql += QStringLiteral(" AND CID = ?");
        binds << *day.category;
    }
    sql += QStringLiteral(" ORDER BY EID");
    return readDayRows(db, sql, binds);
}

SaveResult saveStaffDay(Db& db, const UserRights& rights, const WorkingDays& days, const StaffDay& day,
                        const std::map<qint64, QString>& marks, bool unmarkedPresent, const QDate& today)
{
    SheetScope scope;
    scope.table = QStringLiteral("StaffAttendance");
    scope.key = QStringLiteral("EID");
    // Without a category, scope.where stays empty, so the save's "P" fill reaches every employee
    // of the month.
    if (day.category) {
        scope.where = QStringLiteral("CID = ?");
        scope.binds = {*day.category};
    }
    return saveDayMarks(db, rights, days, scope, day.session, day.date, marks, unmarkedPresent, today);
}

std::vector<ListItem> staffCategoryItems(Db& db)
{
    return FillListItems(db, QStringLiteral("SELECT CID, CategName FROM StaffCateg ORDER BY CID"), {}, true, true);
}

} // namespace school::attendance
