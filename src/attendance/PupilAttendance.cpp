/*
 * Handles pupils' attendance numbers and their month and day rows in StdAttendance. Numbers are
 * listed from Student and set on it directly. createPupilMonth makes or refreshes one row per
 * active pupil for a month of the current session. pupilDay only reads existing rows, so it finds
 * a month's day only once createPupilMonth has made that month's rows. Saving a day is handed to
 * saveDayMarks with a scope that narrows it to one class section. setAttendanceNumber and
 * createPupilMonth check rights before writing and write inside a transaction.
 */
#include "attendance/PupilAttendance.h"

#include "attendance/SheetWriter.h"
#include "core/InputLimits.h"
#include "core/Refusal.h"

#include <QHash>

namespace school::attendance {

// ---- attendance numbers ----------------------------------------------------------------------

Query attendanceNumberQuery(qint64 classId, qint64 secId)
{
    // Inner joins drop pupils whose section or class row is missing. COALESCE sorts unnumbered
    // pupils as 0, ahead of numbered ones, and STID breaks ties between equal names.
    return {QStringLiteral("SELECT Student.STID, Student.CNO, Student.Name, Student.FName, Classes.Name, Sect.NAME "
                           "FROM Student INNER JOIN Sect ON Sect.SecID = Student.SecID "
                           "INNER JOIN Classes ON Classes.ClassID = Sect.ClassID "
                           "WHERE Student.ACT = 1 AND Student.ClassID = ? AND Student.SecID = ? "
                           "ORDER BY COALESCE(Student.CNO, 0), Student.Name, Student.STID"),
            {classId, secId}};
}

std::vector<NumberRow> attendanceNumbers(Db& db, qint64 classId, qint64 secId)
{
    const Query q = attendanceNumberQuery(classId, secId);
    std::vector<NumberRow> out;
    for (const Row& r : db.rows(q.sql, q.binds))
        out.push_back({r.at(0).toLongLong(), r.at(1), r.at(2).toString(), r.at(3).toString(), r.at(4).toString(),
                       r.at(5).toString()});
    return out;
}

void setAttendanceNumber(Db& db, const UserRights& rights, qint64 stid, qint64 cno)
{
    requireRight(rights, kAttendanceSection, Right::Edit);
    // 0 is accepted. The bound is checked before any write starts.
    if (cno < 0 || cno > kMaxNumber)
        throw Refusal(QStringLiteral("Attendance Number"),
                      QStringLiteral("An attendance number is a whole number from 0 to %1.").arg(kMaxNumber),
                      QStringLiteral("grdNumbers"));
    Transaction t(db);
    // Any count other than one, e.g. 0 for an unknown STID, refuses before the commit is reached.
    if (db.execAffected(QStringLiteral("UPDATE Student SET CNO = ? WHERE STID = ?"), {cno, stid}) != 1)
        throw Refusal(QStringLiteral("Attendance Number"), QStringLiteral("The pupil %1 is not in the register.").arg(stid));
    t.commit();
}

// ---- the month's rows ------------------------------------------------------------------------

bool pupilMonthExists(Db& db, const QString& session, const QDate& date)
{
    // True once any row of that month exists in the session, whatever the class.
    return db.lookup(QStringLiteral("SELECT 1 FROM StdAttendance WHERE SchSession = ? AND Mont = ? LIMIT 1"),
                     {session, monthOf(date)})
        .found();
}

CreateResult createPupilMonth(Db& db, const UserRights& rights, const QString& currentSession, const QDate& date)
{
    // Both Save and Edit are needed, because existing rows are rewritten as well as new ones
    // added.
    requireRight(rights, kAttendanceSection, Right::Save);
    requireRight(rights, kAttendanceSection, Right::Edit);
    if (currentSession.isEmpty())
        throw Refusal(QStringLiteral("Month Attendance"), QStringLiteral("There is no current session."));
    if (!date.isValid())
        throw Refusal(QStringLiteral("Month Attendance"), QStringLiteral("Choose a valid date."), QStringLiteral("dtpDate"));
    const QString mont = monthOf(date);
    CreateResult res;

    Transaction t(db);
    struct Have {
        qint64 cno;
        QString name;
        qint64 classId, secId;
        QString className, secName;
    };
    QHash<qint64, Have> have;
    // The month's existing rows, keyed by STID, for comparison with the register below.
    for (const Row& r : db.rows(QStringLiteral("SELECT STID, CNO, Name, ClassID, SecID, ClassName, SecName "
                                               "FROM StdAttendance WHERE Mont = ? AND SchSession = ?"),
                                {mont, currentSession}))
        have.insert(r.at(0).toLongLong(), {r.at(1).toLongLong(), r.at(2).toString(), r.at(3).toLongLong(),
                                           r.at(4).toLongLong(), r.at(5).toString(), r.at(6).toString()});

    // Rows that exist: brought up to date with the pupil's number, name, class and section.
    std::vector<QVariantList> updates;
    for (const Row& r : db.rows(QStringLiteral("SELECT Student.STID, Student.CNO, Student.Name, Sect.ClassID, Classes.Name, "
                                               "Student.SecID, Sect.NAME FROM Student "
                                               "INNER JOIN Sect ON Sect.SecID = Student.SecID "
                                               "INNER JOIN Classes ON Classes.ClassID = Sect.ClassID "
                                               "WHERE Student.ACT = 1 ORDER BY Student.STID"))) {
        const qint64 stid = r.at(0).toLongLong();
        // A null CNO, or one of 0 or less, counts as unnumbered. withoutNumber counts such pupils
        // whether or not they already have a row.
        const bool numbered = !r.at(1).isNull() && r.at(1).toLongLong() > 0;
        if (!numbered)
            ++res.withoutNumber;
        const auto it = have.constFind(stid);
        // Pupils without a row are left to the INSERT below.
        if (it == have.constEnd())
            continue;
        // A pupil without a number keeps the number his row has.
        const qint64 newCno = numbered ? r.at(1).toLongLong() : it->cno;
        // Only rows that differ are rewritten. For example, an unnumbered pupil whose row holds 7
        // keeps 7, and that row is updated only if the name, class or section changed.
        if (newCno != it->cno || r.at(2).toString() != it->name || r.at(3).toLongLong() != it->classId
            || r.at(5).toLongLong() != it->secId || r.at(4).toString() != it->className
            || r.at(6).toString() != it->secName)
            updates.push_back({newCno, r.at(2), r.at(3), r.at(4), r.at(5), r.at(6), stid, mont, currentSession});
    }
    // Rows of pupils who are no longer active are not touched, since only active pupils were read.
    db.execMany(QStringLiteral("UPDATE StdAttendance SET CNO = ?, Name = ?, ClassID = ?, ClassName = ?, SecID = ?, "
                               "SecName = ? WHERE STID = ? AND Mont = ? AND SchSession = ?"),
                updates);
    // The pupils without a row, in one statement. Another workstation creating the same month
    // at the same moment: its rows win, ours are skipped, and nobody gets two.
    res.added = db.execAffected(
        QStringLiteral("INSERT INTO StdAttendance (STID, CNO, Name, ClassID, ClassName, SecID, SecName, SchSession, Mont) "
                       "SELECT Student.STID, CASE WHEN Student.CNO > 0 THEN Student.CNO ELSE 0 END, Student.Name, "
                       "Sect.ClassID, Classes.Name, Student.SecID, Sect.NAME, ?, ? FROM Student "
                       "INNER JOIN Sect ON Sect.SecID = Student.SecID "
                       "INNER JOIN Classes ON Classes.ClassID = Sect.ClassID "
                       "WHERE Student.ACT = 1 AND NOT EXISTS (SELECT 1 FROM StdAttendance a "
                       "WHERE a.STID = Student.STID AND a.Mont = ? AND a.SchSession = ?) "
                       "ORDER BY Student.STID ON CONFLICT DO NOTHING"),
        {currentSession, mont, mont, currentSession});
    // The updates and the inserts become visible together at this commit.
    t.commit();
    // refreshed counts rewritten rows. added, from execAffected, counts only the rows this
    // statement inserted, so rows skipped by the conflict clause are not included.
    res.refreshed = int(updates.size());
    return res;
}

// ---- one day ------------------------------------------------------------------------------

std::vector<DayRow> pupilDay(Db& db, const ClassDay& day, const DayFilter& filter)
{
    // An invalid date gives no rows instead of reaching dayColumn's refusal.
    if (!day.date.isValid())
        return {};
    QString sql = QStringLiteral("SELECT STID, CNO, Name, ClassName, SecName, SchSession, %1 FROM StdAttendance "
                                 "WHERE SchSession = ? AND Mont = ? AND ClassID = ? AND SecID = ?")
                      .arg(dayColumn(day.date.day()));
    // The month comes from the date: 14 April 2019 reads D14 of the "Apr-2019" rows.
    QVariantList binds{day.session, monthOf(day.date), day.classId, day.secId};
    if (!filter.name.trimmed().isEmpty()) {
        // Matches part of the name, with ! as the pattern's escape character.
        sql += QStringLiteral(" AND lower(Name) LIKE ? ESCAPE '!'");
        binds << likeContains(filter.name.trimmed());
    }
    if (filter.cno) {
        sql += QStringLiteral(" AND CNO = ?");
        binds << *filter.cno;
    }
    // STID ends ties, so the order is stable.
    sql += QStringLiteral(" ORDER BY CNO, Name, STID");
    return readDayRows(db, sql, binds);
}

// The query must select STID, CNO, Name, ClassName, SecName, SchSession and one day cell, in that
// order. The cell is trimmed, so a blank cell reads as empty.
std::vector<DayRow> readDayRows(Db& db, const QString& sql, const QVariantList& binds)
{
    std::vector<DayRow> out;
    for (const Row& r : db.rows(sql, binds))
        out.push_back({r.at(0).toLongLong(), r.at(1).toLongLong(), r.at(2).toString(), r.at(3).toString(),
                       r.at(4).toString(), r.at(5).toString(), r.at(6).toString().trimmed()});
    return out;
}

SaveResult savePupilDay(Db& db, const UserRights& rights, const WorkingDays& days, const ClassDay& day,
                        const std::map<qint64, QString>& marks, bool unmarkedPresent, const QDate& today)
{
    SheetScope scope;
    scope.table = QStringLiteral("StdAttendance");
    scope.key = QStringLiteral("STID");
    // Limits the save to this class and section. key names the table's person column.
    scope.where = QStringLiteral("ClassID = ? AND SecID = ?");
    scope.binds = {day.classId, day.secId};
    return saveDayMarks(db, rights, days, scope, day.session, day.date, marks, unmarkedPresent, today);
}

} // namespace school::attendance
