// The demo school's class tests, the joint report and an assessment document made from its data,
// and the database check of the tests.
#include "common/DbFixture.h"
#include "common/ScreenTest.h"
#include "exams/ClassTests.h"
#include "exams/ExamAssessment.h"
#include "exams/JointReport.h"
#include "shell/DatabaseCheck.h"
#include "shell/DemoSchool.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace school::test {
namespace {

class DemoTestsTest : public DbTest {
protected:
    qint64 count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds).toLongLong(); }
};

TEST_P(DemoTestsTest, TwoTestsPerClassJointDataAndTheAggregateCertificates)
{
    demo::DemoOptions o;
    o.pupils = 40;
    o.today = QDate(2026, 12, 14);
    o.adminPassword = QStringLiteral("Adm1n-demo");
    o.userPassword = QStringLiteral("pupil-pass");
    const demo::DemoResult r = demo::createDemoSchool(db(), o);
    ASSERT_FALSE(r.cancelled);
    const demo::DemoTestCounts& t = r.counts.tests;
    EXPECT_EQ(t.tests, 2);
    EXPECT_GT(t.absences, 0);
    EXPECT_EQ(count("select count(*) from Tests where Act = 1"), 1);
    EXPECT_EQ(count("select count(distinct Mont) from Tests"), 2);
    // Every class takes both tests; every marks row is typed and within its total.
    EXPECT_EQ(count("select count(*) from (select ClassID from StdTest group by ClassID having count(distinct TestID) = 2) x"),
              r.counts.classes);
    EXPECT_EQ(count("select count(*) from StdTestMarks"), t.marksRows);
    EXPECT_EQ(count("select count(*) from StdTestMarks where Marks is null or Total is null"), 0);
    const CheckReport check = checkDatabase(db());
    EXPECT_TRUE(check.ok()) << check.lines().join('\n').toStdString();

    // The joint report of both exams and both tests.
    const std::vector<Row> exams = db().rows("select EXID from Exams where SchSession = ? order by EXID", {r.session});
    ASSERT_EQ(exams.size(), 2u);
    const std::vector<Row> tests = db().rows("select TestID from Tests where SchSession = ? order by TestID", {r.session});
    const qint64 run = exams::newJointRunId();
    const exams::JointOutcome joint = exams::updateJointData(
        db(), UserRights::all(), run,
        {r.session, {exams[0][0].toLongLong(), exams[1][0].toLongLong()}, {tests[0][0].toLongLong(), tests[1][0].toLongLong()}});
    EXPECT_EQ(joint.pupils, r.counts.pupils);
    // First half complete (two tests and the first exam), second half without tests: empty.
    EXPECT_EQ(count("select count(*) from StdExamAll where RunID = ? and SBID < 100 and ExSum1 is null and TM1Obt is not null "
                    "and TM2Obt is not null and M1Obt is not null",
                    {run}),
              0);
    EXPECT_EQ(count("select count(*) from StdExamAll where RunID = ? and SBID < 100 and ExSum2 is not null", {run}), 0);

    // The aggregate certificates of the best pupil's section.
    const std::vector<Row> top = db().rows("select ClassID, SecID from StdExamSummary where EXID = ? and SchSession = ? "
                                           "and Result = 'Pass' order by Percentage desc, STID limit 1",
                                           {exams[1][0], r.session});
    ASSERT_EQ(top.size(), 1u);
    const exams::AssessmentSelection s{r.session, exams[0][0].toLongLong(), exams[1][0].toLongLong(),
                                       top[0][0].toLongLong(), top[0][1].toLongLong(), 0, QString()};
    const QString html = exams::aggregateDmcHtml(db(), UserRights::all(), s, 0).text();
    EXPECT_GT(html.count("Aggregate Result DMC"), 0);
    EXPECT_EQ(count("select count(*) from StdExamSummary where EXID = ? and SchSession = ? and AgrPos is null",
                    {exams[1][0], r.session}),
              0);
    EXPECT_EQ(count("select count(*) from StdExamSummary where EXID = ? and SchSession = ? and AgrPos = '1st'",
                    {exams[1][0], r.session}),
              1);
    const QString sheet = exams::resultSheetHtml(db(), s, s.exam2).text();
    EXPECT_TRUE(sheet.contains("Result Statistics"));
    if (GetParam() == Dialect::SQLite) {
        // A picture of the first certificate and of the result sheet, for a person to look at.
        for (const auto& [text, name] : {std::pair{html, "demo-DMCAgg.png"}, std::pair{sheet, "demo-Result2.png"}}) {
            QTextDocument doc;
            doc.setHtml(text);
            doc.setTextWidth(name == QStringLiteral("demo-DMCAgg.png") ? 700 : 1300);
            QImage image(int(doc.textWidth()), std::min(1100, int(doc.size().height())), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            doc.drawContents(&p, QRectF(0, 0, image.width(), image.height()));
            p.end();
            image.save(screenshotPath(QString::fromLatin1(name)));
        }
    }

    // A deleted test's marks left behind, and marks above their total, are found.
    db().exec("delete from Tests where TestID = ?", {tests[0][0]});
    db().exec("update StdTestMarks set Marks = '99' where STID = (select min(STID) from StdTestMarks) and TestID = ?",
              {tests[1][0]});
    EXPECT_GE(checkDatabase(db()).of(CheckKind::ClassTests).size(), 2u);
}

INSTANTIATE_DB_TEST_SUITE_P(DemoTestsTest);

} // namespace
} // namespace school::test
