// The printed lists of the examination screens on both databases: captions, columns in the
// order of their queries, and the spreadsheet export of the marks grid.
#include "ExamsFixture.h"

#include "exams/ExamReports.h"
#include "reports/GridModel.h"
#include "reports/ReportPainter.h"
#include "reports/Spreadsheet.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace school::test {
namespace {

// Runs the printed exam lists against each database and checks named text items on the first page,
// then exports the marks grid to an xlsx file. The fixture makes one section with two pupils and
// two subjects in a new exam: Ali has 78 in English and Sana the absent mark A. picture() can also
// save the first page as a PNG for a person to look at, and it affects no check.
class ExamReportsTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addSection(51, 5, "A");
        addPupil(1, 5, 51, true, QStringLiteral("Ali Raza"));
        addPupil(2, 5, 51, true, QStringLiteral("Sana Tariq"));
        addSubject(5, 1, "English", 100, 33);
        addSubject(5, 2, "Physics", 75, 25, 25);
        exid = newExam();
        mark(exid, 1, 5, 1, "78");
        mark(exid, 2, 5, 1, "A");
    }
    // The first page as a picture in $SCHOOL_SCREENSHOT_DIR, when that is set (SQLite only).
    void picture(const report::ReportDocument& doc)
    {
        const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR");
        // Only SQLite writes the picture, so each report is saved once per run rather than once
        // per database.
        if (dir.isEmpty() || doc.pageCount() == 0 || GetParam() != Dialect::SQLite)
            return;
        report::renderPage(doc, 0, 60).save(QDir(dir).filePath(doc.name + QStringLiteral(".png")));
    }
    qint64 exid = 0;
};

TEST_P(ExamReportsTest, ClassSubjects)
{
    const report::ReportDocument doc = exams::runExamReport(db(), exams::classSubjectsReport(kSession, 5, "Five"));
    ASSERT_GE(doc.pageCount(), 1);
    EXPECT_EQ(doc.textsNamed(0, "Label2"), QStringList{"Class : Five"});
    EXPECT_EQ(doc.textsNamed(0, "Label3"), QStringList{"Session : 2016-17"});
    // English and Physics come out in the order of the query. Physics, the only subject given a
    // third figure in addSubject, is the one shown as Yes.
    EXPECT_EQ(doc.textsNamed(0, "Text2"), (QStringList{"English", "Physics"}));
    EXPECT_EQ(doc.textsNamed(0, "Text6"), (QStringList{"No", "Yes"}));
    picture(doc);
}

TEST_P(ExamReportsTest, MarksList)
{
    const exams::MarksSelection s{kSession, exid, 5, 51, 1};
    const report::ReportDocument doc =
        exams::runExamReport(db(), exams::marksEntryReport(exams::marksReportQuery(s), "English", "First Term", kSession));
    ASSERT_GE(doc.pageCount(), 1);
    EXPECT_EQ(doc.textsNamed(0, "Label1"), QStringList{"Subject : English,   Exam : First Term,  Session: 2016-17"});
    EXPECT_EQ(doc.textsNamed(0, "Text2"), (QStringList{"Ali Raza", "Sana Tariq"}));
    // The mark is printed as stored, so the absent mark stays the letter A.
    EXPECT_EQ(doc.textsNamed(0, "Text6"), (QStringList{"78", "A"}));
    picture(doc);
}

TEST_P(ExamReportsTest, ResultList)
{
    // The result list reads compiled results, so the exam is compiled first: Ali's 78 passes and
    // Sana's A fails.
    compile(exid);
    const report::ReportDocument doc = exams::runExamReport(
        db(), exams::resultCompileReport(exams::resultReportQuery(kSession, exid, 5, 51), kSession, "First Term", "Five", "A"));
    ASSERT_GE(doc.pageCount(), 1);
    EXPECT_EQ(doc.textsNamed(0, "Label1"), QStringList{"Session: 2016-17,   Exam : First Term"});
    EXPECT_EQ(doc.textsNamed(0, "Label10"), QStringList{" Class : Five,    Section : A"});
    EXPECT_EQ(doc.textsNamed(0, "Text7"), (QStringList{"Pass", "Fail"}));
    picture(doc);
}

TEST_P(ExamReportsTest, MarksGridToASpreadsheet)
{
    GridModel grid;
    const Query q = exams::marksGrid({kSession, exid, 5, 51, 1}, exams::Paper::Theory);
    // FillGrid loads the rows of the query into the model, and there are two rows, one for each
    // pupil of the section.
    FillGrid(db(), q.sql, q.binds, grid);
    ASSERT_EQ(grid.rowCount(), 2);
    // The temporary directory and the file in it are removed when dir goes out of scope. The only
    // check on the writer is that the file is not empty.
    QTemporaryDir dir;
    const QString file = dir.filePath("marks.xlsx");
    QString error;
    ASSERT_TRUE(WriteSpreadsheet(grid, file, &error)) << error.toStdString();
    EXPECT_GT(QFileInfo(file).size(), 0);
}

INSTANTIATE_DB_TEST_SUITE_P(ExamReportsTest);

} // namespace
} // namespace school::test
