/*
 * Gathers class-test problems for the database check as (STID, detail) pairs. It runs four
 * independent reads in order: the count of active tests, pupils' test rows whose test is missing,
 * marks rows whose pupil's test row is missing, and marks above their total. Problems are appended
 * in that order, and each query's rows come in STID order. Nothing is written.
 */
#include "exams/TestCheck.h"

#include "exams/ExamRules.h"

namespace school::exams {

std::vector<TestProblem> checkClassTests(Db& db)
{
    std::vector<TestProblem> out;
    const qint64 active = db.scalar(QStringLiteral("select count(*) from Tests where Act = 1")).toLongLong();
    // A problem about the Tests table itself belongs to no pupil, so it carries STID 0. Three
    // active tests read "3 tests are active at once".
    if (active > 1)
        out.push_back({0, QStringLiteral("%1 tests are active at once").arg(active)});
    // The test is matched on session and test number together, so a row whose test number exists
    // only in another session is still reported.
    for (const Row& r : db.rows(QStringLiteral("select STID, SchSession, TestID from StdTest t where not exists (select 1 from Tests x "
                                               "where x.SchSession = t.SchSession and x.TestID = t.TestID) order by STID")))
        out.push_back({r[0].toLongLong(), QStringLiteral("a test row of test %1 of %2, which does not exist")
                                              .arg(r[2].toLongLong())
                                              .arg(r[1].toString())});
    // A marks row needs a test row with the same session, test and pupil; a matching row under
    // another test number does not count.
    for (const Row& r : db.rows(QStringLiteral("select STID, SchSession, TestID, ShortName from StdTestMarks m where not exists "
                                               "(select 1 from StdTest t where t.SchSession = m.SchSession and t.TestID = m.TestID "
                                               "and t.STID = m.STID) order by STID")))
        out.push_back({r[0].toLongLong(), QStringLiteral("%1 marks of test %2 of %3 without the pupil's test row")
                                              .arg(r[3].toString())
                                              .arg(r[2].toLongLong())
                                              .arg(r[1].toString())});
    // Rows with a null Total or null Marks are left out by the query, so they are never compared.
    for (const Row& r : db.rows(QStringLiteral("select STID, TestID, ShortName, Marks, Total from StdTestMarks "
                                               "where Total is not null and Marks is not null order by STID"))) {
        // The total is scaled by 100 to match the hundredths the marks are read in, so a total of
        // 50 is compared as 5000.
        if (marksHundredths(r[3].toString()) > r[4].toLongLong() * 100)
            out.push_back({r[0].toLongLong(), QStringLiteral("%1 marks %2 in test %3 are above the total %4")
                                                  .arg(r[2].toString(), r[3].toString())
                                                  .arg(r[1].toLongLong())
                                                  .arg(r[4].toLongLong())});
    }
    return out;
}

} // namespace school::exams
