/*
 * Scans the results tables for rows that break the results' invariants and returns one ExamProblem
 * per finding, without writing anything. Each check is its own query, and its findings are
 * appended in a fixed order: orphan marks, marks of unknown subjects, marks of a former class,
 * summary totals, date-sheet papers, then roll numbers. Summary totals are checked in C++ rather
 * than SQL. Every marks row is summed per session, exam and pupil into a map, and each summary is
 * then compared with its entry in exact integer hundredths, using the same marksHundredths and
 * percentHundredths rules that produce the results.
 */
#include "exams/ExamCheck.h"

#include "exams/ExamRules.h"
#include "core/Money.h"

#include <QHash>
#include <map>
#include <tuple>

namespace school::exams {

// The problems come out grouped by check, and within a check in each query's order, which is
// mostly by STID. They are not interleaved per pupil.
std::vector<ExamProblem> checkExams(Db& db)
{
    std::vector<ExamProblem> out;
    // Orphan rows are grouped per pupil, session and exam, so one missing pupil with twelve marks
    // rows in one exam gives a single problem whose text carries the count 12.
    for (const Row& r : db.rows(QStringLiteral(
             "select m.STID, m.SchSession, m.EXID, count(*) from StdExam m where not exists "
             "(select 1 from Student p where p.sTID = m.STID) group by m.STID, m.SchSession, m.EXID order by m.STID")))
        out.push_back({ExamProblem::Kind::MarksWithoutPupil, r[0].toLongLong(),
                       QStringLiteral("%1 marks rows of exam %2 of %3 belong to no pupil")
                           .arg(r[3].toLongLong()).arg(r[2].toLongLong()).arg(r[1].toString())});
    // Unlike the orphan check, this one reports every offending marks row on its own, because the
    // subject can differ from row to row.
    for (const Row& r : db.rows(QStringLiteral(
             "select m.STID, m.SchSession, m.EXID, m.ClassID, m.SBID from StdExam m where not exists "
             "(select 1 from Subjects s where s.SchSession = m.SchSession and s.ClassID = m.ClassID and s.SBID = m.SBID) "
             "order by m.STID, m.SBID")))
        out.push_back({ExamProblem::Kind::MarksWithoutSubject, r[0].toLongLong(),
                       QStringLiteral("exam %1 of %2: subject %3 is not a subject of class %4")
                           .arg(r[2].toLongLong()).arg(r[1].toString()).arg(r[4].toLongLong()).arg(r[3].toLongLong())});
    // A pupil is reported only when he has rows of his present class as well as rows of another
    // class in the same active exam. A pupil whose rows all carry an old class is not listed here.
    for (const Row& r : db.rows(QStringLiteral(
             "select distinct m.STID, m.ClassID, p.ClassID from StdExam m inner join Exams e on e.EXID = m.EXID "
             "and e.SchSession = m.SchSession and e.Act = 1 inner join Student p on p.sTID = m.STID and p.ACT = 1 "
             "where m.ClassID <> p.ClassID and exists (select 1 from StdExam o where o.EXID = m.EXID "
             "and o.SchSession = m.SchSession and o.STID = m.STID and o.ClassID = p.ClassID) order by m.STID")))
        out.push_back({ExamProblem::Kind::MarksOtherClass, r[0].toLongLong(),
                       QStringLiteral("marks rows of class %1 beside those of the pupil's class %2")
                           .arg(r[1].toLongLong()).arg(r[2].toLongLong())});

    // Summaries against the sums of their marks rows (marks read as the compile reads them).
    using Key = std::tuple<QString, qint64, qint64>;
    // Per session, exam and pupil: mTotal is the theory totals, gmTotal is theory plus practical
    // totals, and gmObt and mObt are the obtained marks in hundredths, grand and theory alone.
    struct Sums {
        qint64 mTotal = 0, gmTotal = 0, gmObt = 0, mObt = 0;
    };
    std::map<Key, Sums> sums;
    // A NULL, "A" or "-" obtained value adds 0 through marksHundredths, exactly as the result
    // compilation counts it.
    for (const Row& r : db.rows(QStringLiteral(
             "select SchSession, EXID, STID, Mtotal, PMTotal, MObt, PMObt from StdExam"))) {
        Sums& s = sums[Key{r[0].toString(), r[1].toLongLong(), r[2].toLongLong()}];
        s.mTotal += r[3].toLongLong();
        s.gmTotal += r[3].toLongLong() + r[4].toLongLong();
        // Both theory and practical pass through marksHundredths separately. Theory "A" with
        // practical "-" therefore adds 0 rather than failing to parse a grand "A".
        s.gmObt += marksHundredths(r[5].toString()) + marksHundredths(r[6].toString());
        s.mObt += marksHundredths(r[5].toString());
    }
    for (const Row& r : db.rows(QStringLiteral(
             "select SchSession, EXID, STID, Mtotal, GMTotal, GMObt, Percentage, Result, MObt from StdExamSummary "
             "order by STID"))) {
        const Key key{r[0].toString(), r[1].toLongLong(), r[2].toLongLong()};
        const auto it = sums.find(key);
        const QString where = QStringLiteral("exam %1 of %2").arg(r[1].toLongLong()).arg(r[0].toString());
        // A summary whose session, exam and pupil key has no marks row at all is reported and not
        // compared further.
        if (it == sums.end()) {
            out.push_back({ExamProblem::Kind::SummaryWithoutMarks, r[2].toLongLong(), where + QStringLiteral(": a result without marks")});
            continue;
        }
        const Sums& s = it->second;
        // A summary with both Result and GMTotal NULL is taken to be in the refreshed form: only
        // theory totals and theory marks are compared. For example, theory rows 40 and 35.5 of 50
        // each give mObt 7550 and mTotal 100. percentHundredths(7550, 100) is 7550, so a stored
        // Percentage of 75.5 matches.
        if (r[7].isNull() && r[4].isNull()) {
            // Rebuilt by the quick Refresh: theory marks only, until the exam is compiled again.
            const qint64 mObt = Money::roundHalfAway(r[8].toDouble() * 100.0);
            const qint64 percent = Money::roundHalfAway(r[6].toDouble() * 100.0);
            if (r[3].toLongLong() != s.mTotal || mObt != s.mObt || percent != percentHundredths(s.mObt, s.mTotal))
                out.push_back({ExamProblem::Kind::SummaryTotals, r[2].toLongLong(),
                               where + QStringLiteral(": the refreshed result shows %1 of %2, the theory marks add up to %3 of %4")
                                           .arg(hundredthsText(mObt)).arg(r[3].toLongLong()).arg(hundredthsText(s.mObt))
                                           .arg(s.mTotal)});
            continue;
        }
        // The stored decimals are turned into whole hundredths before comparing, so 75.5 and 75.50
        // both become 7550 and no floating-point equality is needed.
        const qint64 gmObt = Money::roundHalfAway(r[5].toDouble() * 100.0);
        const qint64 percent = Money::roundHalfAway(r[6].toDouble() * 100.0);
        if (r[3].toLongLong() != s.mTotal || r[4].toLongLong() != s.gmTotal || gmObt != s.gmObt ||
            percent != percentHundredths(s.gmObt, s.gmTotal))
            out.push_back({ExamProblem::Kind::SummaryTotals, r[2].toLongLong(),
                           where + QStringLiteral(": the result shows %1 of %2 (%3 %), the marks add up to %4 of %5")
                                       .arg(hundredthsText(gmObt)).arg(r[4].toLongLong()).arg(hundredthsText(percent))
                                       .arg(hundredthsText(s.gmObt)).arg(s.gmTotal)});
    }

    // Date-sheet rows belong to no pupil, so their problems carry stid 0.
    for (const Row& r : db.rows(QStringLiteral(
             "select d.SchSession, d.ExID, d.ClassID, d.SBID, d.Subject from DateSheet d where not exists "
             "(select 1 from Subjects s where s.SchSession = d.SchSession and s.ClassID = d.ClassID and s.SBID = d.SBID) "
             "order by d.SchSession, d.ExID, d.ClassID, d.SBID")))
        out.push_back({ExamProblem::Kind::DateSheetWithoutSubject, 0,
                       QStringLiteral("exam %1 of %2: the date sheet of class %3 holds paper %4 (%5), a subject the class does not have")
                           .arg(r[1].toLongLong()).arg(r[0].toString()).arg(r[2].toLongLong()).arg(r[3].toLongLong())
                           .arg(r[4].toString())});

    // The coalesce to -1 makes a NULL roll number on one side and a real number on the other count
    // as different, while NULL on both sides counts as equal. A NULL value prints as an empty
    // string in the message.
    for (const Row& r : db.rows(QStringLiteral(
             "select distinct m.STID, m.RollNo, s.RollNo from StdExam m inner join Exams e on e.EXID = m.EXID "
             "and e.SchSession = m.SchSession and e.Act = 1 inner join StdExamSummary s on s.EXID = m.EXID "
             "and s.SchSession = m.SchSession and s.STID = m.STID "
             "where coalesce(m.RollNo, -1) <> coalesce(s.RollNo, -1) order by m.STID")))
        out.push_back({ExamProblem::Kind::RollNoDiffers, r[0].toLongLong(),
                       QStringLiteral("the marks rows carry roll number %1, the result %2 (Refresh on the roll numbers screen)")
                           .arg(r[1].toString(), r[2].toString())});
    return out;
}

} // namespace school::exams
