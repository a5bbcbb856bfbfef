// The joint report data on both databases: two exams and up to four tests per pupil and
// subject, sums that stay empty when a part is missing, remarks, the summary lines and the dense
// positions per section, and rows that belong to their run.
#include "ExamsFixture.h"

#include "core/Refusal.h"
#include "exams/ClassTests.h"
#include "exams/JointReport.h"

namespace school::test {
namespace {

// Class 5 has section A, pupils 1–3 and English and Maths out of 100; Mid Term is marked and
// closed, pupil 4 then joins, Final Term is marked, and four tests out of 20 give each pupil the
// same mark in every test and subject: 10, 20, 5 and 0.
class JointReportTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addSection(51, 5, "A");
        addPupil(1, 5, 51, true, "Amna");
        addPupil(2, 5, 51, true, "Bilal");
        addPupil(3, 5, 51, true, "Cyra");
        addSubject(5, 1, "English", 100);
        addSubject(5, 2, "Maths", 100);
        mid = newExam(QStringLiteral("Mid Term"));
        // Rows are pupils and columns are subjects: pupil 1 has 80 in English and 70 in Maths.
        const char* midMarks[][2] = {{"80", "70"}, {"60", "90"}, {"0", "0"}};
        for (qint64 p = 1; p <= 3; ++p)
            for (qint64 s = 1; s <= 2; ++s)
                mark(mid, p, 5, s, QString::fromLatin1(midMarks[p - 1][s - 1]));
        // Closed so that Final Term can be saved as a new exam, since a second exam is refused
        // while one is active.
        exams::closeActiveExam(db(), allRights());
        // Pupil 4 has no Mid Term rows.
        addPupil(4, 5, 51, true, "Dawood");   // admitted after the first exam
        final = newExam(QStringLiteral("Final Term"));
        const char* finalMarks[][2] = {{"90", "80"}, {"70", "60"}, {"50", "40"}, {"30", "30"}};
        for (qint64 p = 1; p <= 4; ++p)
            for (qint64 s = 1; s <= 2; ++s)
                mark(final, p, 5, s, QString::fromLatin1(finalMarks[p - 1][s - 1]));
        const char* months[] = {"April-2016", "June-2016", "October-2016", "December-2016"};
        const char* testMarks[] = {"10", "20", "5", "0"};
        for (int k = 0; k < 4; ++k) {
            // Each test is saved, given totals and marks for both subjects, and closed before the
            // next one.
            const qint64 id = exams::saveTest(db(), allRights(),
                                              {kSession, "1", "1", QStringLiteral("Test %1").arg(k + 1), months[k], false},
                                              kSession)
                                  .testId;
            tests.push_back(id);
            for (const char* s : {"English", "Maths"}) {
                exams::setTestTotal(db(), allRights(), {kSession, id, 5, 51, s}, "20", kSession);
                for (qint64 p = 1; p <= 4; ++p)
                    exams::saveTestMarks(db(), allRights(), {kSession, id, 5, 51, s}, p, testMarks[p - 1], kSession);
            }
            exams::closeActiveTest(db(), allRights());
        }
    }
    // A column of a pupil's row of subject (or line) `sbid` in the run; "null" when empty.
    QString value(qint64 run, qint64 stid, qint64 sbid, const char* column)
    {
        const Lookup l = db().lookup(QStringLiteral("select %1 from StdExamAll where RunID = ? and STID = ? and SBID = ?")
                                         .arg(QString::fromLatin1(column)),
                                     {run, stid, sbid});
        if (!l.found())
            return QStringLiteral("none");
        if (l.isNull())
            return QStringLiteral("null");
        return QString::number(l.value.toDouble(), 'f', 2);
    }
    QString remark(qint64 run, qint64 stid, qint64 sbid)
    {
        // Reads the Reamrks column; the fallback "null" stands for an empty remark.
        return db().lookup("select Reamrks from StdExamAll where RunID = ? and STID = ? and SBID = ?", {run, stid, sbid})
            .text(QStringLiteral("null"));
    }

    qint64 mid = 0, final = 0;
    std::vector<qint64> tests;
    // RunID under which updateJointData writes its rows; a second run uses run + 1.
    const qint64 run = 1001;
};

TEST_P(JointReportTest, TwoExamsAndFourTests)
{
    const exams::JointOutcome out = exams::updateJointData(db(), allRights(), run, {kSession, {mid, final, 99}, tests});
    // 4 pupils × 2 subjects = 8 subject rows.
    EXPECT_EQ(out.pupils, 4);
    EXPECT_EQ(out.subjectRows, 8);
    // Pupil 1 English: tests 10 + 10 + Mid 80 = ExSum1 100, tests 10 + 10 + Final 90 = ExSum2 110,
    // and 210 of 2 × 100 + 4 × 20 = 280 is 75%; pupil 2 Maths: 90 + 60 + 4 × 20 = 230.
    const struct {
        qint64 stid, sbid;
        const char* column;
        const char* expected;
    } cases[] = {
        {1, 1, "TM1Obt", "10.00"}, {1, 1, "TM4total", "20.00"}, {1, 1, "M1Obt", "80.00"}, {1, 1, "M2Obt", "90.00"},
        {1, 1, "ExSum1", "100.00"}, {1, 1, "ExSum2", "110.00"}, {1, 1, "ExSumAll", "210.00"}, {1, 1, "Percentage", "75.00"},
        {2, 2, "ExSumAll", "230.00"},
        // Absent from the first exam: rows of his own with the second exam only, sums empty.
        {4, 1, "M1total", "null"}, {4, 1, "M2Obt", "30.00"}, {4, 1, "TM1Obt", "0.00"}, {4, 1, "ExSum1", "null"},
        {4, 1, "ExSum2", "30.00"}, {4, 1, "ExSumAll", "null"}, {4, 1, "Percentage", "null"},
        // Summary lines.
        {1, 101, "M1Obt", "150.00"}, {1, 101, "ExSumAll", "400.00"}, {1, 101, "M1total", "200.00"},
        {1, 102, "M1Obt", "200.00"}, {1, 102, "ExSum1", "280.00"}, {1, 102, "ExSumAll", "560.00"},
        {1, 103, "M1Obt", "75.00"}, {1, 103, "ExSumAll", "71.43"}, {1, 101, "Percentage", "142.86"},
        // Positions in the section: equal values share, a value of 0 has none.
        {2, 104, "ExSumAll", "1.00"}, {1, 104, "ExSumAll", "2.00"}, {3, 104, "ExSumAll", "3.00"},
        {1, 104, "M1Obt", "1.00"}, {2, 104, "M1Obt", "1.00"}, {3, 104, "M1Obt", "0.00"},
        {2, 104, "TM1Obt", "1.00"}, {1, 104, "TM1Obt", "2.00"}, {3, 104, "TM1Obt", "3.00"}, {4, 104, "TM1Obt", "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(run, c.stid, c.sbid, c.column), QString::fromLatin1(c.expected))
            << c.stid << " " << c.sbid << " " << c.column;
    EXPECT_EQ(remark(run, 1, 1), QStringLiteral("Excellent"));       // 75
    // Pupil 1 Maths is (70 + 20 + 80 + 20) / 280 = 67.86%.
    EXPECT_EQ(remark(run, 1, 2), QStringLiteral("Good"));            // 67.86
    EXPECT_EQ(remark(run, 2, 2), QStringLiteral("Excellent"));       // 82.14
    EXPECT_EQ(remark(run, 3, 1), QStringLiteral("Discouraging"));    // 25
    // Pupil 4 has no percentage and so no remark; summary lines get none either.
    EXPECT_EQ(remark(run, 4, 1), QStringLiteral("null"));
    EXPECT_EQ(remark(run, 1, 101), QStringLiteral("null"));
    // Position lines carry "SSN" in SchSession rather than the session.
    EXPECT_EQ(text("select SchSession from StdExamAll where SBID = 104 and STID = 1"), QStringLiteral("SSN"));
}

TEST_P(JointReportTest, OneExamAndOneTestShowTheFirstHalfOnly)
{
    // Only the first half: one exam and test 1, so pupil 1's summary TM1Obt is 10 + 10 = 20, while
    // every sum that needs a missing part stays null.
    exams::updateJointData(db(), allRights(), run, {kSession, {mid}, {tests[0]}});
    const struct {
        qint64 stid, sbid;
        const char* column;
        const char* expected;
    } cases[] = {
        {1, 1, "TM1Obt", "10.00"}, {1, 1, "TM2Obt", "null"}, {1, 1, "ExSum1", "null"}, {1, 1, "Percentage", "null"},
        {1, 101, "TM1Obt", "20.00"}, {1, 101, "M1Obt", "150.00"}, {1, 101, "M2Obt", "null"}, {1, 101, "ExSum2", "null"},
        {1, 101, "TM3Obt", "null"}, {1, 101, "ExSumAll", "null"}, {1, 102, "ExSumAll", "null"},
        {4, 1, "M1Obt", "none"},   // no row of the first exam, and no second exam
        {2, 104, "TM1Obt", "1.00"}, {1, 104, "TM1Obt", "2.00"}, {3, 104, "TM1Obt", "3.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(run, c.stid, c.sbid, c.column), QString::fromLatin1(c.expected))
            << c.stid << " " << c.sbid << " " << c.column;
    EXPECT_EQ(remark(run, 1, 1), QStringLiteral("null"));
}

TEST_P(JointReportTest, NoExamLeavesTheRunEmptyAndRunsDoNotMix)
{
    exams::updateJointData(db(), allRights(), run, {kSession, {mid, final}, tests});
    const qint64 other = run + 1;
    exams::updateJointData(db(), allRights(), other, {kSession, {final}, {}});
    // 4 pupils × 2 subjects plus 4 summary lines (101–104) per pupil = 24; the run with Final only
    // and no tests has the same number of rows.
    EXPECT_EQ(count("select count(*) from StdExamAll where RunID = ?", {run}), 8 + 4 * 4);
    try {
        // With no exam the call is refused, yet the run's earlier rows are already gone, as the
        // count below shows.
        exams::updateJointData(db(), allRights(), run, {kSession, {}, tests});
        ADD_FAILURE() << "no exam";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), QStringLiteral("No exam selected. Please select an exam"));
        EXPECT_EQ(r.title(), QStringLiteral("Exam??"));
    }
    EXPECT_EQ(count("select count(*) from StdExamAll where RunID = ?", {run}), 0);
    // The other run is untouched.
    EXPECT_EQ(count("select count(*) from StdExamAll where RunID = ?", {other}), 8 + 4 * 4);
    EXPECT_THROW(exams::updateJointData(db(), allBut(Section::ExamResults, Right::View), run, {kSession, {mid}, {}}),
                 RightsError);

    const QString html =
        exams::jointReportHtml(db(), other, "Model <School>", {"Final Term"}, {}, 5, 51).text();
    // The school name is HTML-escaped in the output.
    EXPECT_TRUE(html.contains("Model &lt;School&gt;"));
    EXPECT_TRUE(html.contains("Over All Position"));
    EXPECT_EQ(html.count("<table"), 4);
}

INSTANTIATE_DB_TEST_SUITE_P(JointReportTest);

} // namespace
} // namespace school::test
