// Result compiling on both databases: the pass rule, dense positions at section, class and
// school, ordinals, absent and practical-only pupils, what a recompile keeps, a roll-number
// change, a pupil who changed class, and a failed or cancelled run that changes nothing.
#include "ExamsFixture.h"

#include "core/Refusal.h"
#include "exams/ExamCheck.h"

#include <stdexcept>

namespace school::test {
namespace {

// Fixture with classes 5 and 6, sections A and B in class 5 and A in class 6; each test adds its
// own subjects, pupils and marks.
class ResultCompileTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addClass(6, "Six");
        addSection(51, 5, "A");
        addSection(52, 5, "B");
        addSection(61, 6, "A");
    }
    // Every row of the summaries and marks of the session, as text, to compare runs.
    QString snapshot()
    {
        QString out;
        // A fixed order by session, exam and pupil makes two snapshots comparable as text.
        for (const Row& r : db().rows("select EXID, STID, RollNo, ClassID, SecID, Mtotal, MObt, PMTotal, PMObt, GMTotal, GMObt, "
                                      "Percentage, Remarks, Result, Grade, PinSec, PinClass, PinSch, inWords, RNs, AgrPr, AgrPos "
                                      "from StdExamSummary order by SchSession, EXID, STID")) {
            // Nulls print as "~" so a null and an empty value differ in the snapshot.
            for (const QVariant& v : r)
                out += v.isNull() ? QStringLiteral("~") : v.toString();
            out += '\n';
        }
        for (const Row& r : db().rows("select SchSession, EXID, STID, ClassID, SBID, MObt, PMObt, GMTotal, GMObt, Remarks, RNs "
                                      "from StdExam order by SchSession, EXID, STID, ClassID, SBID")) {
            for (const QVariant& v : r)
                out += (v.isNull() ? QStringLiteral("~") : v.toString()) + '|';
            out += '\n';
        }
        return out;
    }
};

TEST_P(ResultCompileTest, PassRuleAtTheBoundary)
{
    // One subject of 10000 marks lets a single mark move the percentage by a hundredth: 3299 is
    // 32.99 % and 3300 exactly 33 %.
    addSubject(5, 1, "Big", 10000);
    const struct {
        qint64 stid;
        const char* marks;
        qint64 passing;
        const char* standing;
        double percent;
    } cases[] = {
        {1, "3299", 33, "-|-|-|Fail", 32.99},
        {2, "3300", 33, "1st|1st|1st|Pass", 33.0},
        {3, "A", 33, "-|-|-|Fail", 0},
    };
    for (const auto& c : cases)
        addPupil(c.stid, 5, 51);
    const qint64 exid = newExam();
    for (const auto& c : cases)
        mark(exid, c.stid, 5, 1, QString::fromLatin1(c.marks));
    // Passing at 33 %: 32.99 fails, 33.00 passes, so the bar is inclusive; the absent pupil counts
    // 0 % and fails, and every failed pupil gets "-" for each position.
    compile(exid, 33);
    for (const auto& c : cases) {
        EXPECT_EQ(standing(exid, c.stid), QString::fromLatin1(c.standing)) << c.marks;
        EXPECT_DOUBLE_EQ(db().scalar("select Percentage from StdExamSummary where STID = ?", {c.stid}).toDouble(), c.percent);
    }
    // Absent in everything: 0 %, grade " ", "UnSatisfactory".
    const std::vector<Row> a = db().rows("select Grade, Remarks, inWords, GMObt from StdExamSummary where STID = 3");
    EXPECT_EQ(a[0][0].toString(), QStringLiteral(" "));
    EXPECT_EQ(a[0][1].toString(), QStringLiteral("UnSatisfactory"));
    EXPECT_EQ(text("select GMObt from StdExam where STID = 3"), QStringLiteral("A"));
    // Above 100 every pupil passes, whatever his percentage.
    compile(exid, 101);
    EXPECT_EQ(standing(exid, 1), QStringLiteral("2nd|2nd|2nd|Pass"));
    EXPECT_EQ(standing(exid, 3), QStringLiteral("0th|0th|0th|Pass"));   // no theory marks: position 0
    // The passing percent given to the compile is stored, so it reads back as 101.
    EXPECT_EQ(exams::passingPercent(db()), 101);
}

TEST_P(ResultCompileTest, DenseRanksWithTiesInSectionClassAndSchool)
{
    // The same subject number in both classes with 200 marks each, so 171 is 85.5 %.
    addSubject(5, 1, "English", 200);
    addSubject(6, 1, "English", 200);
    // Section 51: 85.50, 85.50, 80.00; section 52: 90.00, 80.00; class 6: 85.50, 50.00.
    const struct {
        qint64 stid, classId, secId;
        const char* marks;
        const char* standing;
    } cases[] = {
        {1, 5, 51, "171", "1st|2nd|2nd|Pass"}, {2, 5, 51, "171", "1st|2nd|2nd|Pass"}, {3, 5, 51, "160", "2nd|3rd|3rd|Pass"},
        {4, 5, 52, "180", "1st|1st|1st|Pass"}, {5, 5, 52, "160", "2nd|3rd|3rd|Pass"}, {6, 6, 61, "171", "1st|1st|2nd|Pass"},
        {7, 6, 61, "100", "2nd|2nd|4th|Pass"},
    };
    for (const auto& c : cases)
        addPupil(c.stid, c.classId, c.secId);
    const qint64 exid = newExam();
    for (const auto& c : cases)
        mark(exid, c.stid, c.classId, 1, QString::fromLatin1(c.marks));
    const exams::CompileOutcome o = compile(exid);
    EXPECT_EQ(o.pupils, 7);
    // Ranks are dense: ties share a place and the next place follows with no gap. Section 51:
    // 85.5, 85.5, 80 give 1st, 1st, 2nd. Class 5: 90, 85.5, 85.5, 80, 80 give 1st, 2nd, 2nd, 3rd,
    // 3rd. School: 90 first, the three 85.5 second, the two 80 third, 50 fourth.
    for (const auto& c : cases)
        EXPECT_EQ(standing(exid, c.stid), QString::fromLatin1(c.standing)) << c.stid;
    EXPECT_DOUBLE_EQ(db().scalar("select Percentage from StdExamSummary where STID = 1").toDouble(), 85.5);
    // A clean compile leaves nothing for the check to report.
    EXPECT_TRUE(exams::checkExams(db()).empty());
}

TEST_P(ResultCompileTest, OrdinalsOfElevenToThirteenInASection)
{
    addSubject(5, 1, "English", 100);
    for (qint64 i = 1; i <= 22; ++i)
        addPupil(i, 5, 51);
    const qint64 exid = newExam();
    // Marks 99 down to 78 all differ, so pupil i is placed ith in the section.
    for (qint64 i = 1; i <= 22; ++i)
        mark(exid, i, 5, 1, QString::number(100 - i));
    compile(exid);
    const struct {
        qint64 stid;
        const char* pos;
    } cases[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}, {11, "11th"}, {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"}};
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3; 21 and 22 go back to "st" and "nd".
    for (const auto& c : cases)
        EXPECT_EQ(text("select PinSec from StdExamSummary where STID = ?", {c.stid}), QString::fromLatin1(c.pos));
}

TEST_P(ResultCompileTest, AbsentAndPracticalOnlyPupils)
{
    addSubject(5, 1, "Physics", 75, 25, 25);
    addSubject(5, 2, "Maths", 100);
    addPupil(1, 5, 51);   // practical only: absent from both theory papers
    addPupil(2, 5, 51);   // present
    const qint64 exid = newExam();
    mark(exid, 1, 5, 1, "A", "20");
    mark(exid, 1, 5, 2, "A");
    mark(exid, 2, 5, 1, "60", "20");
    mark(exid, 2, 5, 2, "80");
    // Passing at 0 % lets the practical-only pupil pass, so his position can be checked.
    compile(exid, 0);
    const std::vector<Row> r = db().rows("select Mtotal, MObt, PMTotal, PMObt, GMTotal, GMObt, Percentage from StdExamSummary "
                                         "where STID = 1");
    ASSERT_EQ(r.size(), 1u);
    // Pupil 1: theory 75 + 100 = 175 with 0 obtained, practical 25 with 20, grand 200 with 20, so
    // 20 / 200 = 10 %.
    EXPECT_EQ(r[0][0].toLongLong(), 175);
    EXPECT_DOUBLE_EQ(r[0][1].toDouble(), 0);
    EXPECT_EQ(r[0][2].toLongLong(), 25);
    EXPECT_EQ(r[0][3].toLongLong(), 20);
    EXPECT_EQ(r[0][4].toLongLong(), 200);
    EXPECT_DOUBLE_EQ(r[0][5].toDouble(), 20);
    EXPECT_DOUBLE_EQ(r[0][6].toDouble(), 10);
    // Passing at 0 %, his theory marks are 0: position 0.
    EXPECT_EQ(standing(exid, 1), QStringLiteral("0th|0th|0th|Pass"));
    EXPECT_EQ(standing(exid, 2), QStringLiteral("1st|1st|1st|Pass"));
    // Per subject: the grand marks, the remark; no practical reads "-".
    EXPECT_EQ(text("select Remarks from StdExam where STID = 2 and SBID = 1"), QStringLiteral("Excellent"));
    EXPECT_EQ(text("select PMObt from StdExam where STID = 2 and SBID = 2"), QStringLiteral("-"));
    // Absent in theory but with a practical, the grand mark is the practical alone; absent with no
    // practical, it stays "A".
    EXPECT_EQ(text("select GMObt from StdExam where STID = 1 and SBID = 1"), QStringLiteral("20"));
    EXPECT_EQ(text("select GMObt from StdExam where STID = 1 and SBID = 2"), QStringLiteral("A"));
}

TEST_P(ResultCompileTest, RecompileKeepsWhatItDoesNotComputeAndGivesTheSameResult)
{
    addSubject(5, 1, "English", 100);
    for (qint64 i = 1; i <= 4; ++i)
        addPupil(i, 5, 51);
    const qint64 exid = newExam();
    for (qint64 i = 1; i <= 4; ++i)
        mark(exid, i, 5, 1, QString::number(30 + 10 * i));
    // Marks 40, 50, 60 and 70 for pupils 1 to 4.
    compile(exid);
    // Columns the compile does not compute are filled by hand, so the next compile can be seen to
    // leave them alone.
    db().exec("update StdExamSummary set RNs = 'R-' || STID, AgrPr = 77.5, AgrPos = '3rd'");
    db().exec("update StdExam set RNs = 'S-' || STID");
    const QString before = snapshot();
    const exams::CompileOutcome again = compile(exid);
    // Nothing in the marks changed, so a second compile writes no marks row and both snapshots
    // match character for character.
    EXPECT_EQ(again.marksRowsChanged, 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(text("select RNs from StdExamSummary where STID = 2"), QStringLiteral("R-2"));
    EXPECT_EQ(text("select AgrPos from StdExamSummary where STID = 2"), QStringLiteral("3rd"));
    // A pupil who left loses his summary; the others keep theirs.
    db().exec("update Student set ACT = 0 where sTID = 4");
    // Pupil 4 leaves and his summary goes; pupil 3, with 60, moves up to first.
    EXPECT_EQ(compile(exid).summariesDropped, 1);
    EXPECT_EQ(count("select count(*) from StdExamSummary where RNs like 'R-%'"), 3);
    EXPECT_EQ(standing(exid, 3), QStringLiteral("1st|1st|1st|Pass"));
}

TEST_P(ResultCompileTest, ARollNumberChangeKeepsEveryMark)
{
    addSubject(5, 1, "English", 100);
    addSubject(5, 2, "Maths", 100);
    addPupil(1, 5, 51);
    addPupil(2, 5, 51);
    const qint64 exid = newExam();
    mark(exid, 1, 5, 1, "70");
    mark(exid, 1, 5, 2, "A");
    mark(exid, 2, 5, 1, "50");
    // Marks were entered under the old roll numbers; the compile has to keep them with their
    // pupils, not with the numbers.
    db().exec("update Student set RollNo = 42 where sTID = 1");
    db().exec("update Student set RollNo = 1001 where sTID = 2");   // pupil 2 takes pupil 1's old number
    compile(exid);
    // Four marks rows, two a pupil, with pupil 1's 70 and absent "A" still under his own STID.
    EXPECT_EQ(count("select count(*) from StdExam"), 4);
    EXPECT_EQ(text("select MObt from StdExam where STID = 1 and SBID = 1"), QStringLiteral("70"));
    EXPECT_EQ(text("select MObt from StdExam where STID = 1 and SBID = 2"), QStringLiteral("A"));
    EXPECT_EQ(count("select count(*) from StdExamSummary"), 2);
    EXPECT_DOUBLE_EQ(db().scalar("select GMObt from StdExamSummary where STID = 1").toDouble(), 70);
}

TEST_P(ResultCompileTest, APupilWhoChangedClassKeepsOnlyHisNewClassOnceBothExist)
{
    addSubject(5, 1, "English", 100);
    addSubject(6, 1, "English", 100);
    addPupil(1, 5, 51);
    const qint64 exid = newExam();
    mark(exid, 1, 5, 1, "60");
    // The pupil moves to class 6 after his class 5 mark was entered.
    db().exec("update Student set ClassID = 6, SecID = 61 where sTID = 1");
    // Before rows of the new class exist, the old class's rows are kept.
    compile(exid);
    EXPECT_EQ(count("select count(*) from StdExam where STID = 1"), 1);
    db().exec("insert into StdExam (EXID, STID, RollNo, ClassID, SecID, SchSession, SBID, Mtotal, MObt, PrExist, PMTotal, PMObt) "
              "values (?, 1, 1001, 6, 61, ?, 1, 100, '80', 0, 0, '-')", {exid, kSession});
    // Once a class 6 row exists, the compile drops the class 5 row, and the summary follows the
    // new class.
    compile(exid);
    EXPECT_EQ(count("select count(*) from StdExam where STID = 1"), 1);
    // count returns the selected value here, so it reads the class number 6.
    EXPECT_EQ(count("select ClassID from StdExam where STID = 1"), 6);
    EXPECT_EQ(count("select ClassID from StdExamSummary where STID = 1"), 6);
}

TEST_P(ResultCompileTest, OnlyTheActiveExamOfItsSessionIsTouched)
{
    addSubject(5, 1, "English", 100);
    addPupil(1, 5, 51);
    const qint64 first = newExam(QStringLiteral("First"));
    mark(first, 1, 5, 1, "40");
    compile(first);
    // Once closed, the first exam is no longer active and a compile of it is refused.
    exams::closeActiveExam(db(), allRights());
    // An old session's summary of the same exam number.
    db().exec("insert into StdExamSummary (EXID, STID, SchSession, Result, PinSec) values (?, 1, ?, 'Pass', '9th')",
              {first, kOldSession});
    const QString closed = snapshot();
    EXPECT_THROW(compile(first), Refusal);
    // The refused compile leaves every row as it was.
    EXPECT_EQ(snapshot(), closed);
    const qint64 second = newExam(QStringLiteral("Second"));
    mark(second, 1, 5, 1, "90");
    compile(second);
    // The old session's row with the same exam number keeps its 9th, and the closed exam's summary
    // keeps its 40.
    EXPECT_EQ(text("select PinSec from StdExamSummary where SchSession = ?", {kOldSession}), QStringLiteral("9th"));
    EXPECT_DOUBLE_EQ(db().scalar("select GMObt from StdExamSummary where EXID = ? and SchSession = ?", {first, kSession}).toDouble(), 40);
    // Compiling needs the Edit right of the exam results section.
    EXPECT_THROW(exams::compileResults(db(), allBut(Section::ExamResults, Right::Edit), kSession, second, 33), RightsError);
}

TEST_P(ResultCompileTest, AFailedOrCancelledCompileChangesNothing)
{
    addSubject(5, 1, "English", 100);
    for (qint64 i = 1; i <= 5; ++i)
        addPupil(i, 5, 51);
    const qint64 exid = newExam();
    // Marks 15, 35, 55, 75 and 95.
    for (qint64 i = 1; i <= 5; ++i)
        mark(exid, i, 5, 1, QString::number(20 * i - 5));
    compile(exid);
    db().exec("update StdExamSummary set RNs = 'kept'");
    // With pupil 1 at 99 and pupil 5 gone, a run that finished would change rows and drop pupil
    // 5's.
    mark(exid, 1, 5, 1, "99");        // a change the failed run would write
    db().exec("update Student set ACT = 0 where sTID = 5");
    const QString before = snapshot();
    // The compile stores its passing percent, so a failed run must leave that setting as it was
    // too.
    const qint64 passingBefore = exams::passingPercent(db());

    // A failure half way through the writing.
    qint64 calls = 0;
    // The callback gets done and total; throwing once past 3 stops the run half way through its
    // writing, and all of it must be undone.
    EXPECT_THROW(exams::compileResults(db(), allRights(), kSession, exid, 50,
                                       [&](qint64 done, qint64) {
                                           if (done > 3 && ++calls == 1)
                                               throw std::runtime_error("disk full");
                                           return true;
                                       }),
                 std::runtime_error);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(exams::passingPercent(db()), passingBefore);

    // A cancel: the same.
    const exams::CompileOutcome cancelled = exams::compileResults(db(), allRights(), kSession, exid, 50,
                                                                  [&](qint64 done, qint64) { return done < 4; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(snapshot(), before);

    // Progress runs up to its total and never past it.
    qint64 last = -1, lastTotal = 0;
    bool backwards = false;
    // A full run must report done without going back or past the total, and end exactly at the
    // total.
    exams::compileResults(db(), allRights(), kSession, exid, 50, [&](qint64 done, qint64 total) {
        backwards = backwards || done < last || done > total;
        last = done;
        lastTotal = total;
        return true;
    });
    EXPECT_FALSE(backwards);
    EXPECT_EQ(last, lastTotal);
    // At 99 pupil 1 leads and passes at 50 %; pupil 5, who left, keeps no marks rows.
    EXPECT_EQ(standing(exid, 1), QStringLiteral("1st|1st|1st|Pass"));
    EXPECT_EQ(count("select count(*) from StdExam where STID = 5"), 0);
}

TEST_P(ResultCompileTest, APupilFailedByHandLosesHisPosition)
{
    addSubject(5, 1, "English", 100);
    for (qint64 i = 1; i <= 4; ++i)
        addPupil(i, 5, 51);
    const qint64 exid = newExam();
    // Pupils 2 and 3 tie at 80.
    const char* marks[] = {"90", "80", "80", "70"};
    for (qint64 i = 1; i <= 4; ++i)
        mark(exid, i, 5, 1, QString::fromLatin1(marks[i - 1]));
    compile(exid);
    EXPECT_EQ(standing(exid, 2), QStringLiteral("2nd|2nd|2nd|Pass"));
    // Toggling Pass yields Fail, and the remark given by hand is stored on the summary.
    exams::setResultByHand(db(), allRights(), kSession, exid, 1, exams::toggledResult("Pass"), QStringLiteral("Copying"));
    EXPECT_EQ(standing(exid, 1), QStringLiteral("-|-|-|Fail"));
    // With pupil 1 out of the ranking the places close up densely: both 80s become 1st and the 70
    // becomes 2nd.
    EXPECT_EQ(standing(exid, 2), QStringLiteral("1st|1st|1st|Pass"));
    EXPECT_EQ(standing(exid, 3), QStringLiteral("1st|1st|1st|Pass"));
    EXPECT_EQ(standing(exid, 4), QStringLiteral("2nd|2nd|2nd|Pass"));
    EXPECT_EQ(text("select Remarks from StdExamSummary where STID = 1"), QStringLiteral("Copying"));
    EXPECT_THROW(exams::setResultByHand(db(), allBut(Section::ExamResults, Right::Edit), kSession, exid, 2, "Fail", ""),
                 RightsError);
    EXPECT_EQ(exams::toggledResult("Fail"), QStringLiteral("Pass"));
    // A blank result toggles to Fail as well.
    EXPECT_EQ(exams::toggledResult(" "), QStringLiteral("Fail"));
}

TEST_P(ResultCompileTest, TheCheckFindsBrokenResults)
{
    addSubject(5, 1, "English", 100);
    addPupil(1, 5, 51);
    addPupil(2, 5, 51);
    const qint64 exid = newExam();
    mark(exid, 1, 5, 1, "50");
    compile(exid);
    EXPECT_TRUE(exams::checkExams(db()).empty());
    // Three faults are planted: a summary total that no longer matches its marks, marks for pupil
    // 77 who was never added, and marks for subject 9 that class 5 lacks.
    db().exec("update StdExamSummary set GMObt = 60 where STID = 1");
    db().exec("insert into StdExam (EXID, STID, ClassID, SecID, SchSession, SBID, MObt) values (?, 77, 5, 51, ?, 1, '1')", {exid, kSession});
    db().exec("insert into StdExam (EXID, STID, ClassID, SecID, SchSession, SBID, MObt) values (?, 2, 5, 51, ?, 9, '1')", {exid, kSession});
    std::vector<exams::ExamProblem::Kind> kinds;
    for (const exams::ExamProblem& p : exams::checkExams(db()))
        kinds.push_back(p.kind);
    using K = exams::ExamProblem::Kind;
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), K::MarksWithoutPupil), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), K::MarksWithoutSubject), 1);
    EXPECT_GE(std::count(kinds.begin(), kinds.end(), K::SummaryTotals), 2);   // pupil 1 tampered, pupil 2 a new row
}

INSTANTIATE_DB_TEST_SUITE_P(ResultCompileTest);

} // namespace
} // namespace school::test
