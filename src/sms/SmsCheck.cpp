/*
 * Checks both SMS queues, pupils' and staff, for three kinds of damage: queue rows whose message
 * row is gone, rows with a state outside 0 to 3, and recipients queued twice for one message. Each
 * finding becomes one SmsProblem whose text is ready to show. The two queues share the same
 * queries, with their table and id column names filled in, and the database is only read.
 */
#include "sms/SmsCheck.h"

namespace school::sms {

std::vector<SmsProblem> checkSms(Db& db)
{
    std::vector<SmsProblem> out;
    struct Queue {
        const char* det;
        const char* msg;
        const char* id;
        bool staff;
    };
    // Each entry names the queue table, its message table, the recipient id column and whether it
    // is the staff queue; for example the pupils' pass runs the queries on StdSMSDet against
    // StdSMS with STID.
    const Queue queues[] = {{"StdSMSDet", "StdSMS", "STID", false}, {"EmpSMSDet", "EmpSMS", "EID", true}};
    for (const Queue& q : queues) {
        const QString who = q.staff ? QStringLiteral("staff message") : QStringLiteral("pupils' message");
        // One Orphan per missing message, not per row, with id 0: three StdSMSDet rows for SMID 7
        // and no StdSMS row 7 give "3 queue rows of pupils' message 7, which does not exist".
        for (const Row& r : db.rows(QStringLiteral("SELECT SMID, COUNT(*) FROM %1 WHERE NOT EXISTS "
                                                   "(SELECT 1 FROM %2 WHERE %2.SMID = %1.SMID) GROUP BY SMID ORDER BY SMID")
                                        .arg(QLatin1String(q.det), QLatin1String(q.msg))))
            out.push_back({SmsProblem::Kind::Orphan, q.staff, r.at(0).toLongLong(), 0,
                           QStringLiteral("%1 queue rows of %2 %3, which does not exist")
                               .arg(r.at(1).toInt()).arg(who).arg(r.at(0).toLongLong())});
        for (const Row& r : db.rows(QStringLiteral("SELECT SMID, %2, smsDone FROM %1 WHERE smsDone IS NULL OR smsDone "
                                                   "NOT IN (0, 1, 2, 3) ORDER BY SMID, %2")
                                        .arg(QLatin1String(q.det), QLatin1String(q.id)))) {
            // State 4 is singled out as a send interrupted mid-run; null and every other value
            // outside 0 to 3 are reported as unknown, with null shown as "(empty)".
            const bool sending = !r.at(2).isNull() && r.at(2).toInt() == 4;
            out.push_back({SmsProblem::Kind::State, q.staff, r.at(0).toLongLong(), r.at(1).toLongLong(),
                           sending ? QStringLiteral("%1 %2, recipient %3: left \"sending\" by a run that was cut off "
                                                    "(\"Start SMS\" marks it failed)")
                                         .arg(who).arg(r.at(0).toLongLong()).arg(r.at(1).toLongLong())
                                   : QStringLiteral("%1 %2, recipient %3: unknown state %4")
                                         .arg(who).arg(r.at(0).toLongLong()).arg(r.at(1).toLongLong())
                                         .arg(r.at(2).isNull() ? QStringLiteral("(empty)") : r.at(2).toString())});
        }
        // Grouping on message and recipient finds every pair queued more than once; a pair queued
        // three times gives one Duplicate with the count 3.
        for (const Row& r : db.rows(QStringLiteral("SELECT SMID, %2, COUNT(*) FROM %1 GROUP BY SMID, %2 "
                                                   "HAVING COUNT(*) > 1 ORDER BY SMID, %2")
                                        .arg(QLatin1String(q.det), QLatin1String(q.id))))
            out.push_back({SmsProblem::Kind::Duplicate, q.staff, r.at(0).toLongLong(), r.at(1).toLongLong(),
                           QStringLiteral("%1 %2: recipient %3 is queued %4 times")
                               .arg(who).arg(r.at(0).toLongLong()).arg(r.at(1).toLongLong()).arg(r.at(2).toInt())});
    }
    return out;
}

} // namespace school::sms
