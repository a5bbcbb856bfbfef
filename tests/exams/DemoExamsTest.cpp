// The demo school's examinations: subjects for every class, two exams with marks for every
// pupil (some absent), compiled, one pupil failed by hand, and the database check content.
#include "common/DbFixture.h"
#include "common/ScreenTest.h"
#include "exams/ExamCheck.h"
#include "exams/ExamSheets.h"
#include "exams/ResultCards.h"
#include "reports/ReportPainter.h"
#include "shell/DatabaseCheck.h"
#include "shell/DemoSchool.h"

#include <gtest/gtest.h>

namespace school::test {
namespace {

class DemoExamsTest : public DbTest {
protected:
    qint64 count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds).toLongLong(); }
};

TEST_P(DemoExamsTest, EveryPupilHasMarksAndResultsInBothExams)
{
    demo::DemoOptions o;
    o.pupils = 40;
    o.today = QDate(2026, 12, 14);
    o.adminPassword = QStringLiteral("Adm1n-demo");
    o.userPassword = QStringLiteral("pupil-pass");
    const demo::DemoResult r = demo::createDemoSchool(db(), o);
    ASSERT_FALSE(r.cancelled);
    const demo::DemoExamCounts& e = r.counts.exams;
    EXPECT_EQ(e.exams, 2);
    EXPECT_EQ(e.results, 2 * r.counts.pupils);
    EXPECT_GT(e.absences, 0);
    EXPECT_EQ(count("select count(distinct ClassID) from Subjects where SchSession = ?", {r.session}), r.counts.classes);
    // Every active pupil has a result in each exam; the second exam is the active one.
    EXPECT_EQ(count("select count(*) from StdExamSummary s inner join Student p on p.sTID = s.STID and p.ACT = 1"),
              2 * r.counts.pupils);
    EXPECT_EQ(count("select count(*) from Exams where Act = 1"), 1);
    EXPECT_EQ(count("select count(*) from StdExamSummary where Remarks = 'Unfair means' and Result = 'Fail' "
                    "and PinSec = '-' and PinSch = '-'"),
              1);
    EXPECT_GT(count("select count(*) from StdExam where MObt = 'A'"), 0);
    // The active exam's date sheet: every subject of every class, one paper a weekday.
    EXPECT_EQ(e.dateSheetRows, count("select count(*) from Subjects where SchSession = ?", {r.session}));
    EXPECT_EQ(count("select count(*) from DateSheet d inner join Exams x on x.EXID = d.ExID and x.SchSession = d.SchSession "
                    "and x.Act = 1 where d.Dat is not null and d.DY <> 'Sunday'"),
              e.dateSheetRows);
    const CheckReport check = checkDatabase(db());
    EXPECT_TRUE(check.ok()) << check.lines().join('\n').toStdString();
    // Broken results are found.
    db().exec("update StdExamSummary set GMTotal = GMTotal + 1 where STID = (select min(STID) from StdExamSummary)");
    db().exec("update StdExam set SBID = 14 where STID = (select max(STID) from StdExam) and SBID = 1");
    const CheckReport broken = checkDatabase(db());
    EXPECT_FALSE(broken.of(CheckKind::ExamResults).empty());
    EXPECT_FALSE(broken.of(CheckKind::ExamMarks).empty());
    EXPECT_TRUE(broken.of(CheckKind::ExamDocuments).empty());
    db().exec("update DateSheet set SBID = 15 where SBID = 1 and ClassID = (select min(ClassID) from DateSheet)");
    db().exec("update StdExamSummary set RollNo = RollNo + 5000 where STID = (select max(STID) from StdExamSummary) "
              "and EXID = (select EXID from Exams where Act = 1)");
    EXPECT_EQ(checkDatabase(db()).of(CheckKind::ExamDocuments).size(), 2u);
}

// The documents parents and the board see, printed from the demo school's active exam: the
// result card and progress report of one pupil, the result sheet and the position holders of his
// section, each to PDF (and, on SQLite, to pictures in the screenshot folder).
TEST_P(DemoExamsTest, TheActiveExamsDocumentsPrintFromTheDemoSchool)
{
    demo::DemoOptions o;
    o.pupils = 40;
    o.today = QDate(2026, 12, 14);
    o.adminPassword = QStringLiteral("Adm1n-demo");
    o.userPassword = QStringLiteral("pupil-pass");
    const demo::DemoResult r = demo::createDemoSchool(db(), o);
    ASSERT_FALSE(r.cancelled);
    const std::vector<Row> exam = db().rows("select EXID, Exam from Exams where Act = 1");
    ASSERT_EQ(exam.size(), 1u);
    const qint64 exid = exam[0][0].toLongLong();
    const QString examName = exam[0][1].toString();
    // The best pupil of the school and his section.
    const std::vector<Row> top = db().rows(
        "select s.STID, s.ClassID, s.SecID, c.Name, x.NAME, p.Name from StdExamSummary s "
        "inner join Classes c on c.ClassID = s.ClassID inner join Sect x on x.SecID = s.SecID "
        "inner join Student p on p.sTID = s.STID "
        "where s.EXID = ? and s.SchSession = ? and s.Result = 'Pass' order by s.Percentage desc, s.STID limit 1",
        {exid, r.session});
    ASSERT_EQ(top.size(), 1u);
    const qint64 stid = top[0][0].toLongLong(), classId = top[0][1].toLongLong(), secId = top[0][2].toLongLong();
    const QString className = top[0][3].toString(), sectionName = top[0][4].toString();
    const qint64 inSection = count("select count(*) from StdExamSummary s inner join Student p on p.sTID = s.STID "
                                   "and p.ACT = 1 where s.EXID = ? and s.SchSession = ? and s.SecID = ?",
                                   {exid, r.session, secId});

    const exams::CardSelection pupil{r.session, exid, classId, secId, stid};
    const report::ReportDocument card = exams::runResultCard(db(), exams::dmcReport(db(), pupil, examName));
    const report::ReportDocument progress = exams::runResultCard(db(), exams::progressReport(db(), pupil));
    const exams::ResultSheet sheet = exams::resultSheet(db(), r.session, exid, classId, secId, true);
    EXPECT_EQ(qint64(sheet.table.rows.size()), inSection);
    const report::ReportDocument sheetDoc = exams::resultSheetReport(db(), sheet, r.session, examName, className, sectionName);
    const report::ReportDocument holders =
        exams::positionReport(db(), r.session, exid, classId, secId, examName, className, sectionName);
    EXPECT_EQ(card.pageCount(), 1) << "one pupil, one card";

    QTemporaryDir dir;
    const std::pair<const report::ReportDocument*, const char*> docs[] = {
        {&card, "rptDMC"}, {&progress, "rptProgressRep"}, {&sheetDoc, "rptClassResult"}, {&holders, "rptPosition"}};
    for (const auto& [doc, name] : docs) {
        ASSERT_GE(doc->pageCount(), 1) << name;
        const QString pdf = dir.filePath(QString::fromLatin1(name) + ".pdf");
        report::writePdf(*doc, pdf);
        EXPECT_GT(QFileInfo(pdf).size(), 1000) << name;
        if (GetParam() == Dialect::SQLite)
            report::renderPage(*doc, 0, 80).save(screenshotPath(QStringLiteral("demo-%1.png").arg(QLatin1String(name))));
    }
}

INSTANTIATE_DB_TEST_SUITE_P(DemoExamsTest);

} // namespace
} // namespace school::test
