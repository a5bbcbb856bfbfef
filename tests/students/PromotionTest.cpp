// The session change: the default map, gaps in class numbers, the run in one transaction,
// a second run refused, only-passed promotion and the final class's withdrawal rows.
#include "students/StudentsFixture.h"

#include "academics/Sessions.h"
#include "core/AuditTrail.h"
#include "core/Refusal.h"
#include "students/Promotion.h"
#include "shell/DemoPromotion.h"

#include <gtest/gtest.h>

namespace school::test {
namespace {

using namespace school::students;

class PromotionTest : public StudentsTest {
protected:
    // Classes One (1: Red 1, Blue 2) and Nine (2: Green 3) come from the fixture; Ten (4: Gold 4)
    // leaves a gap at 3.
    void addTen()
    {
        addClass(4, "Ten", 3, "H");
        addSection(4, 4, "Gold");
    }
    // kSession is the fixture's active session; every request and helper below works in it.
    QString session() const { return QString::fromLatin1(kSession); }
    // Builds a run for the active session, issued by "Admin" on the fixture's today. By default it
    // promotes everyone and names no exam.
    PromotionRequest request(bool onlyPassed = false, qint64 exam = 0) const
    {
        PromotionRequest r;
        r.session = session();
        r.onlyPassed = onlyPassed;
        r.examId = exam;
        r.issuedBy = QStringLiteral("Admin");
        r.today = today();
        return r;
    }
    // Everything a run may touch, as text, to compare before and after.
    QString snapshot()
    {
        // Each row becomes its values joined by '|' followed by a newline. Every table is read in
        // a fixed key order, so two snapshots are equal only when no listed column changed.
        QString out;
        for (const char* sql :
             {"select sTID, ClassID, SecID, SchSession, ACT, SLCause from Student order by sTID",
              "select SNO, STID, Reason from Withdraw order by SNO", "select SNID, SchSession, Act from Sessions order by SNID",
              "select ID, ClassID, SchSession from Fee order by ID", "select SchSession, ClassID, SBID from Subjects order by 1, 2, 3",
              "select EXID, Act from Exams order by SNO", "select STID, SBGID from Sibling order by STID"})
            for (const Row& r : db().rows(QString::fromLatin1(sql))) {
                for (const QVariant& v : r)
                    out += v.toString() + QLatin1Char('|');
                out += QLatin1Char('\n');
            }
        return out;
    }
    // Practical marks are filled in (PMTotal 20) so the run's copy of subjects can be checked for
    // keeping them.
    void addSubject(qint64 classId, qint64 sbid, const char* name)
    {
        db().exec("insert into Subjects (SchSession, ClassID, SBID, Subject, ShortName, MTotal, MPass, PrExist, PMTotal, "
                  "PMPass) values (?, ?, ?, ?, ?, 100, 33, 1, 20, 7)",
                  {session(), classId, sbid, QString::fromLatin1(name), QString::fromLatin1(name).left(3)});
    }
    void addExam(qint64 exid)
    {
        db().exec("insert into Exams (SNO, EXID, Exam, SchSession, Act) values (?, ?, 'Final', ?, 1)", {exid, exid, session()});
    }
    // Adds the exam summary row whose Result text the only-passed run reads.
    void addResult(qint64 exid, qint64 stid, qint64 classId, qint64 secId, const char* result)
    {
        db().exec("insert into StdExamSummary (EXID, STID, ClassID, SecID, SchSession, Result) values (?, ?, ?, ?, ?, ?)",
                  {exid, stid, classId, secId, session(), QString::fromLatin1(result)});
    }
    // Returns a pupil's current (ClassID, SecID).
    std::pair<qint64, qint64> placeOf(qint64 stid)
    {
        const auto r = db().rows("select ClassID, SecID from Student where sTID = ?", {stid});
        return {r.at(0)[0].toLongLong(), r.at(0)[1].toLongLong()};
    }
};

TEST_P(PromotionTest, DefaultMapProposesTheNextClassAndWaitsForTheOffice)
{
    addTen();
    // The return value is the number of map rows added: one per section (Red, Blue, Green, Gold),
    // so 4 the first time and 0 on a repeat.
    EXPECT_EQ(completeDefaultMap(db(), session()), 4);
    EXPECT_EQ(completeDefaultMap(db(), session()), 0);   // once
    const auto map = promotionMap(db(), session());
    ASSERT_EQ(map.size(), 4u);
    struct Want { qint64 cls, sec, target, targetSec; };
    // One/Red -> Nine/Green; One/Blue -> Nine/Green (Nine has one section); Nine -> Ten (over the gap); Ten withdraws.
    const Want want[] = {{1, 1, 2, 3}, {1, 2, 2, 3}, {2, 3, 4, 4}, {4, 4, 0, 0}};
    // Map rows are numbered from 1 in class and section order. The defaults are only proposed:
    // saved() is false on every row.
    for (std::size_t i = 0; i < map.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(map[i].sno, qint64(i + 1));
        EXPECT_EQ(map[i].classId, want[i].cls);
        EXPECT_EQ(map[i].sectionId, want[i].sec);
        EXPECT_EQ(map[i].targetClassId, want[i].target);
        EXPECT_EQ(map[i].targetSectionId, want[i].targetSec);
        EXPECT_FALSE(map[i].saved());
    }
    // A map of stored targets that all exist: never class 3.
    EXPECT_EQ(count("select count(*) from Promotion where PClassid <> 0 and PClassid not in (select ClassID from Classes)"), 0);
    // Not saved yet: the run refuses and changes nothing.
    const QString before = snapshot();
    // A map with unsaved rows is refused with a fixed title and message before anything is
    // written, which the equal snapshots confirm.
    try {
        runPromotion(db(), allRights(), request());
        FAIL() << "an incomplete map was run";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.title(), "Incomplete Map");
        EXPECT_EQ(r.message(), "Promotion map is incomplete. Please complete it and then try.");
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_P(PromotionTest, ASingleClassGetsNoMapAndTheRunOnlyChangesTheSession)
{
    // Removing class 2 and its section leaves only class 1. There is no next class to map to, so
    // completeDefaultMap adds nothing.
    db().exec("delete from Sect where ClassID = 2");
    db().exec("delete from Classes where ClassID = 2");
    addPupil(1, 1, "Ali", "Umar");
    EXPECT_EQ(completeDefaultMap(db(), session()), 0);
    const PromotionResult r = runPromotion(db(), allRights(), request());
    // An empty map still lets the run go ahead: the pupil keeps class 1 section 1, but both the
    // pupil's session and the active session move on.
    EXPECT_EQ(r.newSession, "2017-18");
    EXPECT_EQ(r.promoted, 0);
    EXPECT_EQ(placeOf(1), std::make_pair(qint64(1), qint64(1)));
    EXPECT_EQ(value("select SchSession from Student where sTID = 1").toString(), "2017-18");
    EXPECT_EQ(academics::activeSession(db()), "2017-18");
}

TEST_P(PromotionTest, SavingTheMapChecksTheTargetAndNeedsTheSaveRight)
{
    addTen();
    completeDefaultMap(db(), session());
    // The arguments after the session are the class and section of the map row, then the target
    // class and target section. The Save right is checked, then the target must exist and the
    // section must belong to the target class.
    EXPECT_THROW(saveMapRow(db(), allBut(Section::AdmissionWithdrawal, Right::Save), session(), 1, 1, 2, 3), RightsError);
    EXPECT_THROW(saveMapRow(db(), allRights(), session(), 1, 1, 3, 3), Refusal);    // no class 3
    EXPECT_THROW(saveMapRow(db(), allRights(), session(), 1, 1, 2, 4), Refusal);    // Gold is Ten's
    // A class and section with no map row returns false instead of throwing.
    EXPECT_FALSE(saveMapRow(db(), allRights(), session(), 1, 3, 2, 3));             // no such row
    // Target class 0 stores "Withdraw" with section 0, whatever section was passed (99 here).
    EXPECT_TRUE(saveMapRow(db(), allRights(), session(), 2, 3, 0, 99));
    const auto rows = db().rows("select PClassid, PClassName, PSecID, PSecName from Promotion where ClassID = 2");
    EXPECT_EQ(rows.at(0)[1].toString(), "Withdraw");
    EXPECT_EQ(rows.at(0)[2].toLongLong(), 0);
    // A class name with an apostrophe goes through as it is.
    db().exec("update Classes set Name = 'Nine O''Level' where ClassID = 2");
    EXPECT_TRUE(saveMapRow(db(), allRights(), session(), 1, 1, 2, 3));
    EXPECT_EQ(value("select PClassName from Promotion where ClassID = 1 and SecID = 1").toString(), "Nine O'Level");
}

TEST_P(PromotionTest, RefreshDeletesOnlyTheChosenSessionsMap)
{
    // Maps are made for two sessions, but only the chosen one is saved and then refreshed.
    completeDefaultMap(db(), session());
    completeDefaultMap(db(), QStringLiteral("2015-16"));
    saveProposedMap(db(), allRights(), session());
    EXPECT_THROW(refreshMap(db(), allBut(Section::AdmissionWithdrawal, Right::Save), session()), RightsError);
    refreshMap(db(), allRights(), session());
    // Refresh needs the Save right. It clears the stored targets of the chosen session only: its 3
    // rows stay with PClassName null, while the other session keeps its 3 rows.
    EXPECT_EQ(count("select count(*) from Promotion where SchSession = ? and PClassName is null", {session()}), 3);
    EXPECT_EQ(count("select count(*) from Promotion where SchSession = '2015-16'"), 3);
}

TEST_P(PromotionTest, TheRunPromotesWithdrawsTheFinalClassAndCopiesTheYear)
{
    addTen();
    addPupil(1, 1, "Ali", "Umar", true, 1, 1);
    addPupil(2, 2, "Bilal", "Umar", true, 1, 2);
    addPupil(3, 3, "Omar", "Zaid", true, 2, 3);
    addPupil(4, 4, "Hamza", "Zaid", true, 4, 4);
    addPupil(5, 5, "Saad", "Zaid", true, 4, 4);
    addPupil(6, 6, "Left", "Long ago", false, 1, 1);
    // Group 7 links pupils 3 and 4, and group 8 links pupils 5 and 1. Withdrawing 4 and 5 leaves
    // each group with a single member, and the run removes all of these rows.
    db().exec("insert into Sibling (STID, SBGID) values (3, 7), (4, 7), (5, 8), (1, 8)");
    setFee(1, {{fees::FeeColumn::Tuition, 1500}});
    setFee(4, {{fees::FeeColumn::Tuition, 2500}});
    addSubject(1, 1, "English");
    addSubject(4, 2, "Physics");
    addExam(1);
    db().exec("insert into Tests (SNO, TestID, TestName, SchSession, Act) values (1, 1, 'May', ?, 1)", {session()});
    // Saving the proposed map unchanged is enough for the run to accept it.
    saveProposedMap(db(), allRights(), session());

    std::vector<PromotionStep> steps;
    // The callback sees each step; returning true lets the run continue. It must be called exactly
    // kPromotionSteps times.
    const PromotionResult r = runPromotion(db(), allRights(), request(), [&](PromotionStep s, int, int) {
        steps.push_back(s);
        return true;
    });
    EXPECT_EQ(steps.size(), std::size_t(kPromotionSteps));
    EXPECT_EQ(r.oldSession, session());
    EXPECT_EQ(r.newSession, "2017-18");
    // Pupils 1, 2 and 3 are promoted, and 4 and 5 in the final class are withdrawn. Inactive pupil
    // 6 is not counted and keeps the old session.
    EXPECT_EQ(r.promoted, 3);
    EXPECT_EQ(r.withdrawn, 2);
    // Fee rows are copied for classes 1 and 4, and subjects for the same two classes.
    EXPECT_EQ(r.feeRowsCopied, 2);
    EXPECT_EQ(r.subjectsCopied, 2);

    // Each pupil moved once: One -> Nine, Nine -> Ten (over the gap), Ten withdrawn in place.
    EXPECT_EQ(placeOf(1), std::make_pair(qint64(2), qint64(3)));
    EXPECT_EQ(placeOf(2), std::make_pair(qint64(2), qint64(3)));
    EXPECT_EQ(placeOf(3), std::make_pair(qint64(4), qint64(4)));
    EXPECT_EQ(placeOf(4), std::make_pair(qint64(4), qint64(4)));
    EXPECT_EQ(count("select count(*) from Student where ACT = 1 and SchSession = '2017-18'"), 3);
    EXPECT_EQ(value("select SchSession from Student where sTID = 6").toString(), session());
    // The final class: inactive, in the old session, with a withdrawal row each.
    const auto w = db().rows("select STID, Name, ClassID, SecID, DOW, WD, Reason, IssuedBy, SignedBy, SchSession "
                             "from Withdraw order by SNO");
    // There is one withdrawal row per leaver, in SNO order for pupils 4 and 5. Each is dated
    // today, WD is 1, the reason is "Course Completed", IssuedBy comes from the request and
    // SignedBy is "Principal".
    ASSERT_EQ(w.size(), 2u);
    for (std::size_t i = 0; i < w.size(); ++i) {
        EXPECT_EQ(w[i][0].toLongLong(), qint64(4 + i));
        EXPECT_EQ(w[i][2].toLongLong(), 4);
        EXPECT_EQ(toDate(w[i][4]), today());
        EXPECT_EQ(w[i][5].toInt(), 1);
        EXPECT_EQ(w[i][6].toString(), "Course Completed");
        EXPECT_EQ(w[i][7].toString(), "Admin");
        EXPECT_EQ(w[i][8].toString(), "Principal");
        EXPECT_EQ(w[i][9].toString(), session());
    }
    EXPECT_EQ(count("select count(*) from Student where sTID in (4, 5) and ACT = 0 and SLCause = 'Promotion' "
                    "and SchSession = ?", {session()}),
              2);
    // Sibling groups of the leavers: group 7 (3, 4) and group 8 (5, 1) each lost their last pair.
    EXPECT_EQ(count("select count(*) from Sibling"), 0);
    // The new session is the only active one; exams and tests closed.
    EXPECT_EQ(academics::activeSession(db()), "2017-18");
    // Exactly one session stays active, and every exam and test of the old year is closed.
    EXPECT_EQ(count("select count(*) from Sessions where Act = 1"), 1);
    EXPECT_EQ(count("select count(*) from Exams where Act = 1"), 0);
    EXPECT_EQ(count("select count(*) from Tests where Act = 1"), 0);
    // Fee rows with fresh consecutive numbers; subjects keep their numbers and practical marks.
    const auto fee = db().rows("select ID, ClassID, TutionF from Fee where SchSession = '2017-18' order by ID");
    ASSERT_EQ(fee.size(), 2u);
    // The copied fee rows get the next free IDs, 3 and 4, after the old year's 1 and 2. Tuition is
    // kept: 2500 units for class 4.
    EXPECT_EQ(fee[0][0].toLongLong(), 3);
    EXPECT_EQ(fee[1][0].toLongLong(), 4);
    EXPECT_EQ(Money::unitsOf(fee[1][2]), 2500);
    EXPECT_EQ(count("select count(*) from Subjects where SchSession = '2017-18' and SBID = 2 and ClassID = 4 and "
                    "PMTotal = 20"),
              1);
    // The run is one line of the audit trail with its counts.
    const auto trail = audit::read(db(), {.kind = QString::fromLatin1(audit::kind::Promotion)});
    // The whole run writes one audit entry keyed "<old> to <new>", with the counts in its after
    // text.
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0].key, session() + " to 2017-18");
    EXPECT_EQ(trail[0].after, "Promoted=3; Kept in class=0; Withdrawn=2; Fee structures copied=2");
}

TEST_P(PromotionTest, ASecondRunForTheSameSessionIsRefused)
{
    addPupil(1, 1, "Ali", "Umar");
    saveProposedMap(db(), allRights(), session());
    // The first run promotes pupil 1 from One/Red to Nine/Green.
    runPromotion(db(), allRights(), request());
    const QString after = snapshot();
    try {
        runPromotion(db(), allRights(), request());
        FAIL() << "promoted twice";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.title(), "Promotion");
        // The second run is refused with the title "Promotion" and changes nothing, leaving pupil
        // 1 where the first run put him and a single audit entry.
        EXPECT_TRUE(r.message().contains("promoted already")) << r.message().toStdString();
    }
    EXPECT_EQ(snapshot(), after);
    EXPECT_EQ(placeOf(1), std::make_pair(qint64(2), qint64(3)));
    EXPECT_EQ(audit::read(db(), {.kind = QString::fromLatin1(audit::kind::Promotion)}).size(), 1u);
}

TEST_P(PromotionTest, ARunWhoseNextSessionExistsIsRefused)
{
    saveProposedMap(db(), allRights(), session());
    // Any row for the next session, even an inactive one, makes the run throw Refusal.
    db().exec("insert into Sessions (SNID, SNYr, SchSession, Act) values (2, 17, '2017-18', 0)");
    EXPECT_THROW(runPromotion(db(), allRights(), request()), Refusal);
}

TEST_P(PromotionTest, AFailureOnTheLastStepChangesNothing)
{
    addTen();
    addPupil(1, 1, "Ali", "Umar", true, 1, 1);
    addPupil(4, 4, "Hamza", "Zaid", true, 4, 4);
    db().exec("insert into Sibling (STID, SBGID) values (1, 7), (4, 7)");
    setFee(1, {{fees::FeeColumn::Tuition, 1500}});
    addSubject(1, 1, "English");
    addExam(1);
    saveProposedMap(db(), allRights(), session());
    // Every change the run could make is captured here. Both the failed and the cancelled run must
    // leave exactly this state.
    const QString before = snapshot();

    struct Case { const char* what; bool cancel; };
    for (const Case c : {Case{"an error", false}, Case{"a cancel", true}}) {
        SCOPED_TRACE(c.what);
        // At the Done step the callback either returns false to cancel or runs a statement the
        // database rejects. Either way the run throws, no transaction is left open, and every
        // earlier step is undone.
        const auto failLast = [&](PromotionStep s, int, int) {
            if (s == PromotionStep::Done) {
                if (c.cancel)
                    return false;
                db().exec("insert into Sessions (SNID) values (null)");   // a statement the database refuses
            }
            return true;
        };
        // EXPECT_ANY_THROW is used because an error and a cancel may throw different types.
        EXPECT_ANY_THROW(runPromotion(db(), allRights(), request(), failLast));
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(snapshot(), before);
    }
    // And the same map then goes through.
    EXPECT_EQ(runPromotion(db(), allRights(), request()).promoted, 1);
}

// The run uses exam 5: pupil 1 passed, pupil 2 failed and pupil 3 has no result.
TEST_P(PromotionTest, OnlyPassedPupilsArePromoted)
{
    addPupil(1, 1, "Ali", "Umar", true, 1, 1);
    addPupil(2, 2, "Bilal", "Umar", true, 1, 1);
    addPupil(3, 3, "Omar", "Zaid", true, 1, 2);
    addExam(5);
    addResult(5, 1, 1, 1, "Pass");
    addResult(5, 2, 1, 1, "Fail");
    // Pupil 3 has no result row.
    EXPECT_EQ(activeExamOf(db(), session()), 5);
    EXPECT_TRUE(passedResultsExist(db(), session(), 5));
    EXPECT_FALSE(passedResultsExist(db(), session(), 6));
    saveProposedMap(db(), allRights(), session());
    // An only-passed run that names no exam (0) is refused.
    EXPECT_THROW(runPromotion(db(), allRights(), request(true, 0)), Refusal);
    const PromotionResult r = runPromotion(db(), allRights(), request(true, 5));
    EXPECT_EQ(r.promoted, 1);
    // Only pupil 1 moves up. Pupil 2 (failed) and pupil 3 (no result) stay in their class and
    // section, yet all three move to the new session.
    EXPECT_EQ(r.keptInClass, 2);
    EXPECT_EQ(placeOf(1), std::make_pair(qint64(2), qint64(3)));
    EXPECT_EQ(placeOf(2), std::make_pair(qint64(1), qint64(1)));
    EXPECT_EQ(placeOf(3), std::make_pair(qint64(1), qint64(2)));
    EXPECT_EQ(count("select count(*) from Student where SchSession = '2017-18'"), 3);
}

TEST_P(PromotionTest, TheRunNeedsSaveAndEditAndTheShownSession)
{
    saveProposedMap(db(), allRights(), session());
    // The run needs both Edit and Save in AdmissionWithdrawal; lacking either one throws
    // RightsError.
    EXPECT_THROW(runPromotion(db(), allBut(Section::AdmissionWithdrawal, Right::Edit), request()), RightsError);
    EXPECT_THROW(runPromotion(db(), allBut(Section::AdmissionWithdrawal, Right::Save), request()), RightsError);
    PromotionRequest other = request();
    other.session = QStringLiteral("2015-16");
    // A session other than the active one is refused, and the active session is left unchanged.
    EXPECT_THROW(runPromotion(db(), allRights(), other), Refusal);
    EXPECT_EQ(academics::activeSession(db()), session());
}

TEST_P(PromotionTest, TheDemoYearChangeAcceptsTheProposedMap)
{
    addPupil(1, 1, "Ali", "Umar", true, 1, 1);
    addPupil(3, 3, "Omar", "Zaid", true, 2, 3);
    // Without Ten, Nine (class 2) is the final class. The demo run promotes pupil 1, withdraws
    // pupil 3, and uses its issuer argument as IssuedBy.
    const demo::DemoPromotionCounts c = demo::makeDemoPromotion(db(), allRights(), session(), QStringLiteral("demo"), today());
    EXPECT_EQ(c.newSession, "2017-18");
    EXPECT_EQ(c.promoted, 1);
    EXPECT_EQ(c.withdrawn, 1);
    EXPECT_EQ(value("select IssuedBy from Withdraw where STID = 3").toString(), "demo");
}

// Creates one instance of the suite per database dialect.
INSTANTIATE_DB_TEST_SUITE_P(PromotionTest);

} // namespace
} // namespace school::test
