// The demo school's examinations: subjects for every class, two exams with marks for every
// pupil (some absent), compiled, one pupil failed by hand, and the database check content.
#include "common/DbFixture.h"
#include "exams/ExamCheck.h"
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

INSTANTIATE_DB_TEST_SUITE_P(DemoExamsTest);

} // namespace
} // namespace school::test
