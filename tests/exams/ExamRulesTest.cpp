// The arithmetic of results without a database: ordinals, percentages, pass rule, remarks,
// grades, dense positions and the grand marks of a row.
#include "exams/ExamRules.h"

#include <gtest/gtest.h>

namespace school::exams {
namespace {

// Checks the pure result rules with plain values and no database: ordinal suffixes, percentages
// kept as whole hundredths, the pass decision against a whole-number passing percent, the remark
// and grade bands, dense positions and the joining of theory and practical marks. Each table is a
// list of boundary cases, and the values streamed after each EXPECT name the case that failed.
TEST(ExamRules, OrdinalsTreatElevenToThirteenAsTh)
{
    const struct {
        qint64 n;
        const char* text;
    } cases[] = {{0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {10, "10th"},
                 {11, "11th"},   {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},   {23, "23rd"},
                 {101, "101st"}, {111, "111th"}, {112, "112th"}, {113, "113th"}, {121, "121st"}, {1012, "1012th"}};
    for (const auto& c : cases)
        EXPECT_EQ(ordinal(c.n), QString::fromLatin1(c.text)) << c.n;
    EXPECT_EQ(positionText(-1), QStringLiteral("-"));
}

TEST(ExamRules, PassRuleAtTheBoundary)
{
    const struct {
        qint64 obtained, total, passing;
        qint64 percent;
        const char* result;
    } cases[] = {
        {3299, 10000, 33, 3299, "Fail"},   // 32.99 %
        {3300, 10000, 33, 3300, "Pass"},   // 33.00 %
        {33, 100, 33, 3300, "Pass"},
        {1, 3, 33, 3333, "Pass"},          // 33.333... → 33.33
        {2, 3, 67, 6667, "Fail"},          // 66.666... → 66.67 (half away), below 67
        {0, 100, 101, 0, "Pass"},          // above 100: everyone passes
        {0, 100, 0, 0, "Pass"},
        {0, 0, 33, 0, "Fail"},             // no total: 0 %
    };
    for (const auto& c : cases) {
        // percentHundredths takes the obtained marks already multiplied by 100, so 1 of 3 becomes
        // 100 / 3 = 33.33 %, held as 3333. resultOf then compares those hundredths with a whole
        // passing percent, so 3300 against 33 passes and 3299 fails.
        const qint64 p = percentHundredths(c.obtained * 100, c.total);
        EXPECT_EQ(p, c.percent) << c.obtained << "/" << c.total;
        EXPECT_EQ(resultOf(p, c.passing), QString::fromLatin1(c.result)) << c.obtained << "/" << c.total;
    }
}

TEST(ExamRules, RemarkAndGradeBoundaries)
{
    const struct {
        qint64 percent;
        const char* remark;
        const char* grade;
    } cases[] = {{10000, "OutStanding", "A+"},     {9000, "OutStanding", "A+"},   {8999, "Excellent", "A+"},
                 {8000, "Excellent", "A+"},         {7999, "Very Good", "A"},       {7000, "Very Good", "A"},
                 {6999, "High Average", "B"},       {6000, "High Average", "B"},   {5999, "Satisfactory", "C"},
                 {5000, "Satisfactory", "C"},       {4999, "Needs Improvemnt", "D"}, {4000, "Needs Improvemnt", "D"},
                 {3999, "UnSatisfactory", "E"},     {3300, "UnSatisfactory", "E"}, {3299, "UnSatisfactory", " "},
                 {0, "UnSatisfactory", " "}};
    // Each band starts at its lower bound in hundredths: 9000, 8000, 7000, 6000, 5000, 4000 and
    // 3300. Below 3300 the remark stays UnSatisfactory, but the grade becomes a single space.
    for (const auto& c : cases) {
        EXPECT_EQ(overallRemark(c.percent), QString::fromLatin1(c.remark)) << c.percent;
        EXPECT_EQ(gradeOf(c.percent), QString::fromLatin1(c.grade)) << c.percent;
    }
    // A subject's remark compares the exact ratio; no total leaves the remark as it was.
    EXPECT_EQ(subjectRemark(9000, 100), QStringLiteral("Outstanding"));
    EXPECT_EQ(subjectRemark(8999, 100), QStringLiteral("Excellent"));
    // Subject remarks use wording of their own, separate from overallRemark, and these strings are
    // pinned exactly as written.
    EXPECT_EQ(subjectRemark(5000, 100), QStringLiteral("Statisfactory"));
    EXPECT_EQ(subjectRemark(3999, 100), QStringLiteral("Unstatisfactory"));
    EXPECT_EQ(subjectRemark(0, 0), QString());
}

TEST(ExamRules, DensePositionsShareTiesAndSkipTheFailed)
{
    // 85.50, 85.50, 80.00 → 1, 1, 2; a failed pupil has none and takes no number; a pupil with
    // no theory marks keeps his place but shows 0.
    const std::vector<RankEntry> entries{{8550, false, false}, {8000, false, false}, {8550, false, false},
                                         {9900, false, true},  {7000, true, false},  {6000, false, false}};
    // Trace: 8550 is rank 1 and 8000 rank 2; the failed 9900 gets -1; the no-theory 7000 holds
    // rank 3 but shows 0, so 6000 is 4. The two 8550 entries share 1 even though they are not next
    // to each other.
    EXPECT_EQ(densePositions(entries), (std::vector<qint64>{1, 2, 1, -1, 0, 4}));
    // An empty list gives an empty result.
    EXPECT_TRUE(densePositions({}).empty());
}

TEST(ExamRules, GrandMarksOfARow)
{
    const struct {
        const char* theory;
        const char* practical;
        const char* grand;
        const char* words;
    } cases[] = {{"A", "-", "A", "Absent"},       {"A", "A", "A", "Absent"},      {"A", "12", "12", "Twelve"},
                 {"12", "A", "12", "Twelve"},      {"40", "8", "48", "Forty Eight"}, {"0", "-", "0", "Zero"},
                 {"", "", "0", "Zero"},            {"7", "", "7", "Seven"}};
    for (const auto& c : cases) {
        // A with A or with - stays A, A beside a number gives that number, and empty parts count
        // as zero, so 7 with an empty practical gives 7.
        const QString g = grandObtained(QString::fromLatin1(c.theory), QString::fromLatin1(c.practical));
        EXPECT_EQ(g, QString::fromLatin1(c.grand)) << c.theory << "+" << c.practical;
        EXPECT_EQ(marksInWords(g).trimmed(), QString::fromLatin1(c.words)) << c.theory << "+" << c.practical;
    }
    // marksHundredths reads a decimal mark into hundredths and takes - as 0. hundredthsText turns
    // hundredths back into text without a trailing zero, so 1250 is 12.5 while 1205 stays 12.05.
    EXPECT_EQ(marksHundredths(QStringLiteral("12.5")), 1250);
    EXPECT_EQ(marksHundredths(QStringLiteral("-")), 0);
    EXPECT_EQ(hundredthsText(1250), QStringLiteral("12.5"));
    EXPECT_EQ(hundredthsText(1205), QStringLiteral("12.05"));
}

} // namespace
} // namespace school::exams
