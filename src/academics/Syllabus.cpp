/*
 * Holds one Syllabus row per session, class and subject, with a text column for each month from
 * April to March. prepareSyllabus copies the class's subjects of the current session into rows
 * that do not exist yet, and setSyllabusMonth fills one month of one row. The grid and export
 * queries read the rows back with the months in school-year order. The month names double as
 * column names, so syllabusMonths is the one list each of these relies on.
 */
#include "academics/Syllabus.h"

#include "core/Refusal.h"

namespace {
// The syllabus is written per subject of a class: the section of the subjects.
constexpr school::Section kSyllabusSection = school::Section::ExaminationBasics;
} // namespace

namespace school::academics {

QStringList syllabusMonths()
{
    return {QStringLiteral("April"),     QStringLiteral("May"),     QStringLiteral("June"),
            QStringLiteral("July"),      QStringLiteral("August"),  QStringLiteral("September"),
            QStringLiteral("October"),   QStringLiteral("November"), QStringLiteral("December"),
            QStringLiteral("January"),   QStringLiteral("February"), QStringLiteral("March")};
}

bool prepareSyllabus(Db& db, const UserRights& rights, const QString& session, qint64 classId,
                     const QString& currentSession)
{
    // An empty session, or any session other than the current one, returns false before any right
    // is checked or anything is read.
    if (session.isEmpty() || session != currentSession)
        return false;
    // Showing the grid writes only for a user who may add syllabus rows; another sees the rows
    // there are.
    rights.reload();
    // Returns true without writing; true means the session may be shown, not that rows were added.
    if (!rights.can(kSyllabusSection, Right::Save))
        return true;
    Transaction tx(db);
    // Copies only subjects with no Syllabus row for the same session, class and SBID, so running
    // it again inserts nothing: a class with five subjects, three of them already present, gets
    // two new rows and existing month texts stay as they are.
    db.exec(QStringLiteral("insert into Syllabus (ClassID, SBID, Subject, SchSession) "
                           "select ClassID, SBID, Subject, SchSession from Subjects s "
                           "where s.SchSession = ? and s.ClassID = ? and not exists (select 1 from Syllabus y "
                           "where y.SchSession = s.SchSession and y.ClassID = s.ClassID and y.SBID = s.SBID)"),
            {session, classId});
    tx.commit();
    return true;
}

void setSyllabusMonth(Db& db, const UserRights& rights, const QString& session, qint64 classId, qint64 sbid,
                      const QString& month, const QString& text)
{
    // The month is checked against the fixed list before it is spliced into the SQL as a column
    // name through identifier, since a column name cannot be a bound parameter.
    if (!syllabusMonths().contains(month))
        throw Refusal(QStringLiteral("Syllabus"), QStringLiteral("\"%1\" is not a month of the syllabus.").arg(month));
    // Filling an empty month is a save; changing what a month holds is an edit.
    requireRight(rights, kSyllabusSection, Right::Save);
    Transaction tx(db);
    const Lookup before = db.lookup(QStringLiteral("select %1 from Syllabus where SchSession = ? and ClassID = ? and SBID = ?")
                                        .arg(identifier(month)),
                                    {session, classId, sbid});
    // A blank or all-space month counts as empty and needs only Save.
    if (!before.text().trimmed().isEmpty())
        requireRight(rights, kSyllabusSection, Right::Edit);
    db.exec(QStringLiteral("update Syllabus set %1 = ? where SchSession = ? and ClassID = ? and SBID = ?")
                .arg(identifier(month)),
            {text, session, classId, sbid});
    tx.commit();
}

namespace {
QString monthColumns()
{
    // Gives "April, May, ..., March", the column list both queries select after their fixed
    // columns.
    return syllabusMonths().join(QStringLiteral(", "));
}
} // namespace

Query syllabusGrid(const QString& session, qint64 classId)
{
    return {QStringLiteral("select ClassID, SchSession, SBID, Subject, %1 from Syllabus "
                           "where SchSession = ? and ClassID = ? order by SBID")
                .arg(monthColumns()),
            {session, classId}};
}

Query syllabusExport(const QString& session, qint64 classId)
{
    return {QStringLiteral("select SBID, Subject, %1 from Syllabus where SchSession = ? and ClassID = ? order by SBID")
                .arg(monthColumns()),
            {session, classId}};
}

} // namespace school::academics
