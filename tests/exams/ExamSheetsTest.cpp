// The class-level exam reports on both databases: the cross table built in memory with every
// subject of the class, dense positions on it, position holders found by pupil, the
// section-wise percentages, and the quick Refresh that writes all or nothing.
#include "ExamsFixture.h"

#include "core/Refusal.h"
#include "exams/ExamCheck.h"
#include "exams/ExamSheets.h"

namespace school::test {
namespace {

// Builds class 5 with section A (three pupils), section B (Dua) and twelve subjects of 50 marks
// each. It then checks, on each database, the in-memory result sheet, its report layout, the
// position holders query, the section percentage table and the refresh of exam summaries. marksOf
// gives a pupil one figure in subjects 1 to 11 and another in subject 12, which keeps totals easy
// to work out. Tests that read summaries call compile first, but the first sheet test gets its
// totals without compiling.
class ExamSheetsTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addSection(51, 5, "A");
        addSection(52, 5, "B");
        addPupil(1, 5, 51, true, QStringLiteral("Ali"));
        addPupil(2, 5, 51, true, QStringLiteral("Bina"));
        addPupil(3, 5, 51, true, QStringLiteral("Chand"));
        addPupil(4, 5, 52, true, QStringLiteral("Dua"));
        for (int s = 1; s <= 12; ++s)
            addSubject(5, s, QStringLiteral("Subj%1").arg(s), 50);
        exid = newExam();
    }
    void marksOf(qint64 stid, int perSubject, int last)
    {
        for (int s = 1; s <= 12; ++s)
            mark(exid, stid, 5, s, QString::number(s == 12 ? last : perSubject));
    }
    qint64 exid = 0;
};

TEST_P(ExamSheetsTest, TwelveSubjectsAllOnTheSheetWithDensePositions)
{
    marksOf(1, 40, 10);   // 450
    marksOf(2, 40, 10);   // 450
    marksOf(3, 38, 12);   // 430
    const exams::ResultSheet sheet = exams::resultSheet(db(), kSession, exid, 5, 51, false);
    ASSERT_EQ(sheet.subjects.size(), 12);
    EXPECT_EQ(sheet.subjects.front(), QStringLiteral("Subj1"));
    EXPECT_EQ(sheet.subjects.back(), QStringLiteral("Subj12"));
    ASSERT_EQ(sheet.table.rows.size(), 3u);
    // Each row has two leading cells, then one cell per subject at columns 2 to 13, then total,
    // obtained, percentage and position at 2 + n to 5 + n.
    const int n = 12;
    // Dense positions: the two 450s share 1, and 430 is 2, not 3.
    const qint64 expected[][2] = {{450, 1}, {450, 1}, {430, 2}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sheet.table.rows[i][2 + n].toLongLong(), 600);
        EXPECT_EQ(sheet.table.rows[i][3 + n].toLongLong(), expected[i][0]);
        EXPECT_EQ(sheet.table.rows[i][5 + n].toLongLong(), expected[i][1]);
    }
    // Chand has 430 of 600 = 71.666 %, shown as 71.67.
    EXPECT_EQ(sheet.table.rows[2][4 + n].toString(), QStringLiteral("71.67"));
    // Column 2 + 11 is subject 12, where Chand has 12.
    EXPECT_EQ(sheet.table.rows[2][2 + 11].toString(), QStringLiteral("12"));
    EXPECT_EQ(count("select count(*) from CrossSubject"), 0);   // no work table is touched

    const report::ReportDocument doc = exams::resultSheetReport(db(), sheet, kSession, "First Term", "Five", "A");
    ASSERT_GE(doc.pageCount(), 1);
    // With twelve subject columns the report turns to landscape, while the next test shows that
    // three subjects stay portrait.
    EXPECT_EQ(doc.page.orientation, QPageLayout::Landscape);
    EXPECT_EQ(doc.textsNamed(0, "S12"), QStringList{"Subj12"});
    EXPECT_EQ(doc.textsNamed(0, "S1"), QStringList{"Subj1"});
    EXPECT_EQ(doc.textsNamed(0, "Label20"), QStringList{"Class : Five,   Section : A"});
}

TEST_P(ExamSheetsTest, FewSubjectsStayPortrait)
{
    // Once the marks rows of subjects 4 to 12 are removed, the sheet lists three subjects, so its
    // subject list follows the exam's marks rows.
    db().exec("delete from StdExam where SBID > 3");
    mark(exid, 1, 5, 1, "40");
    const exams::ResultSheet sheet = exams::resultSheet(db(), kSession, exid, 5, 51, true);
    EXPECT_EQ(sheet.subjects.size(), 3);
    const report::ReportDocument doc = exams::resultSheetReport(db(), sheet, kSession, "First Term", "Five", "A");
    EXPECT_EQ(doc.page.orientation, QPageLayout::Portrait);
}

TEST_P(ExamSheetsTest, PositionHoldersArePupilsNotRollNumbers)
{
    marksOf(1, 40, 10);
    // Ali totals 450 and Bina 11 × 30 + 10 = 340, so Ali is first. Chand has no marks, and Dua is
    // in section B.
    marksOf(2, 30, 10);
    compile(exid);
    // Two pupils holding one roll number: each appears once, with his own result.
    db().exec("update StdExamSummary set RollNo = 7 where STID in (1, 2)");
    db().exec("update Student set RollNo = 7 where sTID in (1, 2)");
    const Query q = exams::positionHolders(kSession, exid, 5, 51);
    const std::vector<Row> r = db().rows(q.sql, q.binds);
    // Section A's three pupils each appear once even though two of them share roll 7, because rows
    // are matched by pupil and not by roll number.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0][1].toString(), QStringLiteral("Ali"));
    EXPECT_EQ(r[1][1].toString(), QStringLiteral("Bina"));
    EXPECT_EQ(r[0][5].toString(), QStringLiteral("1st"));
}

TEST_P(ExamSheetsTest, PercentageResultsPerSection)
{
    marksOf(1, 40, 10);
    // Bina gets 11 × 5 + 0 = 55 of 600 and fails, so section A has one pass among three pupils: 1
    // / 3 = 33.33 %.
    marksOf(2, 5, 0);
    compile(exid);
    const report::ReportTable t = exams::percentageResults(db(), kSession, exid);
    ASSERT_EQ(t.rows.size(), 2u);
    // Columns 3 to 5 hold strength, passed and pass percentage. Section B's only pupil has no
    // marks, which gives 0 passed and 0.00.
    EXPECT_EQ(t.rows[0][3].toLongLong(), 3);
    EXPECT_EQ(t.rows[0][4].toLongLong(), 1);
    EXPECT_EQ(t.rows[0][5].toString(), QStringLiteral("33.33"));
    EXPECT_EQ(t.rows[1][4].toLongLong(), 0);
    EXPECT_EQ(t.rows[1][5].toString(), QStringLiteral("0.00"));
    EXPECT_GE(exams::percentageReport(db(), kSession, exid).pageCount(), 1);
}

TEST_P(ExamSheetsTest, RefreshRanksByPupilAndAFailureMidwayChangesNothing)
{
    marksOf(1, 40, 10);
    marksOf(2, 40, 10);
    compile(exid);
    // Snapshot of every summary row, used to show that a refused refresh leaves the table exactly
    // as it was.
    const auto summaries = [&] {
        QStringList out;
        for (const Row& r : db().rows("select STID, MObt, Percentage, PinSec, Result from StdExamSummary where EXID = ? "
                                      "order by STID", {exid}))
            out << r[0].toString() + ':' + r[1].toString() + ':' + r[3].toString() + ':' + r[4].toString();
        return out.join(' ');
    };
    const QString before = summaries();
    // Chand gets a new mark after compiling, so a refresh that actually ran would change the
    // summaries.
    mark(exid, 3, 5, 1, "30");
    // Cancelled at the last unit, after the first half has been inserted: all rolled back.
    EXPECT_THROW(exams::refreshSummaries(db(), allRights(), kSession, exid, kSession,
                                         [](qint64 done, qint64 total) { return done < total; }),
                 Refusal);
    EXPECT_EQ(summaries(), before);
    // Without the Save right on exam results the refresh is refused, and the snapshot after it
    // shows that nothing was written.
    EXPECT_THROW(exams::refreshSummaries(db(), allBut(Section::ExamResults, Right::Save), kSession, exid, kSession),
                 RightsError);
    EXPECT_EQ(summaries(), before);
    // Refused when the first session given differs from the working session passed last.
    EXPECT_THROW(exams::refreshSummaries(db(), allRights(), kOldSession, exid, kSession), Refusal);

    // A successful refresh reports 4, the pupils of both sections.
    EXPECT_EQ(exams::refreshSummaries(db(), allRights(), kSession, exid, kSession), 4);
    // Ali and Bina tie first, Chand next, Dua (nothing) gets 0; plain numbers, no result.
    EXPECT_EQ(text("select PinSec from StdExamSummary where STID = 1"), QStringLiteral("1"));
    EXPECT_EQ(text("select PinSec from StdExamSummary where STID = 2"), QStringLiteral("1"));
    EXPECT_EQ(text("select PinSec from StdExamSummary where STID = 3"), QStringLiteral("2"));
    EXPECT_EQ(text("select PinSch from StdExamSummary where STID = 4"), QStringLiteral("0"));
    EXPECT_TRUE(db().scalar("select Result from StdExamSummary where STID = 1").isNull());
    // The database check reads a refreshed result against its theory marks.
    EXPECT_TRUE(exams::checkExams(db()).empty());
}

} // namespace

INSTANTIATE_DB_TEST_SUITE_P(ExamSheetsTest);

} // namespace school::test
