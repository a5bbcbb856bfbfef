// Assessment documents: the aggregate position rule, result sheets matched by pupil and subject,
// the aggregate values ranked in the run that stores them, and escaped values.
#include "ExamsFixture.h"

#include "core/Refusal.h"
#include "exams/ExamAssessment.h"

namespace school::test {
namespace {

// Checks the aggregate position rule on its own, then on each database builds two compiled exams
// for one section and reads the HTML of the result sheet, the aggregate DMC and the aggregate
// sheet. The fixture marks three pupils in two subjects for the first exam, closes it, and marks
// them again for the second. The HTML checks find pupils by name and take the text between one
// name and the next, so the rows must come out as Amna, Bilal, Cyra. The ordinal table pins the
// aggregate's own suffixes: 101th to 103th, 111th and 161th, but 121st, 152nd and 153rd.
TEST(AggregatePositions, TheListRuleAndFailedPupilsMoveTheCounter)
{
    const struct {
        qint64 i;
        const char* text;
    } cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"}, {12, "12th"}, {13, "13th"},
                 {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {91, "91st"}, {101, "101th"}, {102, "102th"}, {103, "103th"},
                 {111, "111th"}, {121, "121st"}, {152, "152nd"}, {153, "153rd"}, {161, "161th"}};
    for (const auto& c : cases)
        EXPECT_EQ(exams::aggregateOrdinal(c.i), QString::fromLatin1(c.text)) << c.i;

    // The bool is the pass flag. Ties share a place, and every distinct value moves the counter,
    // failed ones included: 90 and 90 take 1st, the failed 80 shows a dot but uses up 2nd, so 70
    // and 70 are 3rd and 0 is 4th.
    const std::vector<exams::AggregateEntry> rows{{90, true}, {90, true}, {80, false}, {70, true}, {70, true}, {0, true}};
    EXPECT_EQ(exams::aggregatePositions(rows), (std::vector<QString>{"1st", "1st", ".", "3rd", "3rd", "4th"}));
}

class ExamAssessmentTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addSection(51, 5, "A");
        addPupil(1, 5, 51, true, "Amna");
        addPupil(2, 5, 51, true, "<b>Bilal</b>");
        addPupil(3, 5, 51, true, "Cyra");
        addSubject(5, 1, "English", 100, 40);
        addSubject(5, 2, "Maths", 100, 40);
        e1 = newExam(QStringLiteral("Mid Term"));
        // Rows are pupils 1 to 3 and columns subjects 1 (English) and 2 (Maths); Bilal's 30 in
        // Maths is under the 40 given to addSubject.
        const char* m1[][2] = {{"80", "70"}, {"60", "30"}, {"20", "10"}};
        for (qint64 p = 1; p <= 3; ++p)
            for (qint64 s = 1; s <= 2; ++s)
                mark(e1, p, 5, s, QString::fromLatin1(m1[p - 1][s - 1]));
        compile(e1);
        // The first exam is closed before the second one is made.
        exams::closeActiveExam(db(), allRights());
        e2 = newExam(QStringLiteral("Final Term"));
        const char* m2[][2] = {{"90", "60"}, {"70", "80"}, {"30", "20"}};
        for (qint64 p = 1; p <= 3; ++p)
            for (qint64 s = 1; s <= 2; ++s)
                mark(e2, p, 5, s, QString::fromLatin1(m2[p - 1][s - 1]));
        compile(e2);
    }
    // Session, the two exams, class 5 and section 51; the last two fields stay zero and empty.
    exams::AssessmentSelection sel() const { return {kSession, e1, e2, 5, 51, 0, QString()}; }
    qint64 e1 = 0, e2 = 0;
};

TEST_P(ExamAssessmentTest, AResultSheetMatchesMarksByPupilAndSubject)
{
    // Amna has lost her English row: her cell is empty and Bilal keeps his own marks.
    db().exec("delete from StdExam where EXID = ? and STID = 1 and SBID = 1", {e1});
    const QString html = exams::resultSheetHtml(db(), sel(), e1).text();
    EXPECT_TRUE(html.contains("Mid Term 2016-17"));
    EXPECT_TRUE(html.contains("&lt;b&gt;Bilal&lt;/b&gt;"));
    EXPECT_FALSE(html.contains("<b>Bilal</b>"));
    const qsizetype amna = html.indexOf("Amna"), bilal = html.indexOf("&lt;b&gt;Bilal");
    ASSERT_GT(amna, 0);
    ASSERT_GT(bilal, amna);
    const QString amnaRow = html.mid(amna, bilal - amna);
    // With the English row gone, Amna's first cell is empty, and 70.00 right after it shows that
    // her Maths mark is still matched to her and has not moved into the English column.
    EXPECT_TRUE(amnaRow.contains("<td></td>\n<td align=\"center\">70.00</td>")) << amnaRow.toStdString();
    const QString bilalRow = html.mid(bilal, html.indexOf("Cyra") - bilal);
    // Bilal keeps his own 60 and 30, and of his two cells only the 30, under the 40 pass figure,
    // carries the background colour.
    EXPECT_TRUE(bilalRow.contains("<td align=\"center\">60.00</td>\n<td align=\"center\" bgcolor=\"#FC8280\">30.00</td>"))
        << bilalRow.toStdString();
    EXPECT_TRUE(html.contains(" Total Strength"));
    exams::AssessmentSelection none = sel();
    none.secId = 0;
    // A selection with section 0 is refused and produces no sheet.
    EXPECT_THROW(exams::resultSheetHtml(db(), none, e1), Refusal);
}

TEST_P(ExamAssessmentTest, TheAggregateIsStoredAndRankedInOneRun)
{
    // A stale aggregate of an earlier run must not take part in the ranking.
    db().exec("update StdExamSummary set AgrPr = 99 where STID = 3 and EXID = ?", {e2});
    const QString html = exams::aggregateDmcHtml(db(), allRights(), sel(), 0).text();
    // Means of the subject percentages over both exams: Amna (85 + 65) / 2 = 75, Bilal (65 + 55) / 2 = 60,
    // Cyra (25 + 15) / 2 = 20.
    const struct {
        qint64 stid;
        double agrPr;
        const char* pos;
    } cases[] = {{1, 75, "1st"}, {2, 60, "2nd"}, {3, 20, "."}};
    // Each pupil has exactly one summary row for the second exam, and the aggregate run stores
    // AgrPr and AgrPos there.
    for (const auto& c : cases) {
        const std::vector<Row> r =
            db().rows("select AgrPr, AgrPos, Result from StdExamSummary where STID = ? and EXID = ?", {c.stid, e2});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_DOUBLE_EQ(r[0][0].toDouble(), c.agrPr) << c.stid;
        // AgrPos is compared with the list only for passing pupils, and anyone else must show the
        // dot. Cyra, at 20 %, is in the second group, so the stale 99 is overwritten and wins her
        // no place.
        if (r[0][2].toString() == "Pass")
            EXPECT_EQ(r[0][1].toString(), QString::fromLatin1(c.pos)) << c.stid;
        else
            EXPECT_EQ(r[0][1].toString(), QStringLiteral(".")) << c.stid;
    }
    EXPECT_TRUE(html.contains("Aggregate Result DMC"));
    EXPECT_TRUE(html.contains("Percentage 75.00%"));
    // One DMC for each of the three pupils, each with its own TOTAL MARKS heading.
    EXPECT_EQ(html.count("TOTAL MARKS"), 3);

    const QString sheet = exams::aggregateSheetHtml(db(), sel()).text();
    // Two subjects of 100 each make the 200.
    EXPECT_TRUE(sheet.contains("Total Marks : 200"));
    EXPECT_TRUE(sheet.contains("<td>150.00</td><td>75.00</td>"));   // Amna: obtained and average
}

INSTANTIATE_DB_TEST_SUITE_P(ExamAssessmentTest);

} // namespace
} // namespace school::test
