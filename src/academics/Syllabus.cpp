#include "academics/Syllabus.h"

#include "core/Refusal.h"

namespace school::academics {

QStringList syllabusMonths()
{
    return {QStringLiteral("April"),     QStringLiteral("May"),     QStringLiteral("June"),
            QStringLiteral("July"),      QStringLiteral("August"),  QStringLiteral("September"),
            QStringLiteral("October"),   QStringLiteral("November"), QStringLiteral("December"),
            QStringLiteral("January"),   QStringLiteral("February"), QStringLiteral("March")};
}

bool prepareSyllabus(Db& db, const QString& session, qint64 classId, const QString& currentSession)
{
    if (session.isEmpty() || session != currentSession)
        return false;
    Transaction tx(db);
    db.exec(QStringLiteral("insert into Syllabus (ClassID, SBID, Subject, SchSession) "
                           "select ClassID, SBID, Subject, SchSession from Subjects s "
                           "where s.SchSession = ? and s.ClassID = ? and not exists (select 1 from Syllabus y "
                           "where y.SchSession = s.SchSession and y.ClassID = s.ClassID and y.SBID = s.SBID)"),
            {session, classId});
    tx.commit();
    return true;
}

void setSyllabusMonth(Db& db, const QString& session, qint64 classId, qint64 sbid, const QString& month,
                      const QString& text)
{
    if (!syllabusMonths().contains(month))
        throw Refusal(QStringLiteral("Syllabus"), QStringLiteral("\"%1\" is not a month of the syllabus.").arg(month));
    db.exec(QStringLiteral("update Syllabus set %1 = ? where SchSession = ? and ClassID = ? and SBID = ?")
                .arg(identifier(month)),
            {text, session, classId, sbid});
}

namespace {
QString monthColumns()
{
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
