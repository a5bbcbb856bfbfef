/*
 * Collects problems for the database check using three read-only queries. They find active pupils
 * who hold a Withdraw row, Withdraw rows named "Section:", and promotion-map rows of the active
 * session whose target class and section pair is absent from Sect.
 */
#include "students/StudentsCheck.h"

#include "academics/Sessions.h"

namespace school::students {

std::vector<StudentProblem> checkStudents(Db& db)
{
    std::vector<StudentProblem> out;
    // distinct gives one problem per pupil, however many Withdraw rows he has.
    for (const Row& r : db.rows(QStringLiteral("select distinct Student.sTID from Student inner join Withdraw on "
                                               "Withdraw.STID = Student.sTID where Student.ACT = 1 order by Student.sTID")))
        out.push_back({StudentProblem::Kind::Withdrawal, r[0].toLongLong(),
                       QStringLiteral("active, but holds a withdrawal record")});
    for (const Row& r : db.rows(QStringLiteral("select SNO, STID from Withdraw where Name = 'Section:' order by SNO")))
        out.push_back({StudentProblem::Kind::Withdrawal, r[1].toLongLong(),
                       QStringLiteral("withdrawal record %1 is named \"Section:\"").arg(r[0].toLongLong())});
    const QString session = academics::activeSession(db);
    // With no active session, the promotion check is skipped; PromotionMap problems carry stid 0
    // because they concern a class rather than a pupil.
    if (!session.isEmpty())
        for (const Row& r : db.rows(
                 QStringLiteral("select P.ClassName, P.SecName, P.PClassid, P.PSecID from Promotion P where "
                                "P.SchSession = ? and P.PClassName is not null and P.PClassid <> 0 and not exists "
                                "(select 1 from Sect S where S.ClassID = P.PClassid and S.SecID = P.PSecID) "
                                "order by P.ClassID, P.SecID"),
                 {session}))
            out.push_back({StudentProblem::Kind::PromotionMap, 0,
                           QStringLiteral("%1 (%2) goes to class %3, section %4, which do not exist together")
                               .arg(r[0].toString(), r[1].toString())
                               .arg(r[2].toLongLong())
                               .arg(r[3].toLongLong())});
    return out;
}

} // namespace school::students
