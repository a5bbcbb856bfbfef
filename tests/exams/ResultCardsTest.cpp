// Result cards on both databases: the certificate as a nested report (a page a pupil, his
// subject rows under him), the progress report's three levels, the HTML card's black circle
// and escaping, marks found by pupil whatever his roll number, and the "Update" that compiles
// only the active exam of the chosen session.
#include "ExamsFixture.h"

#include "core/Refusal.h"
#include "exams/ResultCards.h"
#include "exams/RollNumbers.h"

namespace school::test {
namespace {

// Fixture with one class, one section, two pupils and two subjects, compiled once for a single
// exam; the second pupil's name is full of HTML and quote characters so escaping on the card can
// be checked.
class ResultCardsTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addSection(51, 5, "A");
        addPupil(1, 5, 51, true, QStringLiteral("Ali Raza"));
        addPupil(2, 5, 51, true, QStringLiteral("<b>O'Brien & Sons</b>"));
        addSubject(5, 1, "English", 100, 33);
        // Physics carries a practical part on top of its theory, so card totals split into theory,
        // practical and grand columns.
        addSubject(5, 2, "Physics", 75, 25, 25);
        exid = newExam();
        mark(exid, 1, 5, 1, "78");
        mark(exid, 1, 5, 2, "60", "20");
        mark(exid, 2, 5, 1, "20");          // English failed: 20 < 33
        mark(exid, 2, 5, 2, "40", "10");    // Physics passed: 50 >= 25 + 8
        // Compiled before each test so summaries exist; a test that changes marks afterwards sees
        // the old summary until it compiles or updates again.
        compile(exid);
    }
    // A stid of 0 leaves the pupil open, and the certificate then carries every pupil of section
    // 51, one page each; a pupil's number narrows the card to him alone.
    exams::CardSelection chosen(qint64 stid = 0) { return {kSession, exid, 5, 51, stid}; }
    qint64 exid = 0;
};

TEST_P(ResultCardsTest, CertificateIsOnePageAPupilWithHisSubjects)
{
    const exams::ExamReportJob job = exams::dmcReport(db(), chosen(), QStringLiteral("First Term"));
    const report::ReportDocument doc = exams::runResultCard(db(), job);
    // Two pages, one a pupil, each listing both subjects of the class as rows under him.
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.textsNamed(0, "LblExam"), QStringList{"Exam : First Term  Session : 2016-17"});
    EXPECT_EQ(doc.textsNamed(0, "txtName"), QStringList{"Ali Raza"});
    EXPECT_EQ(doc.textsNamed(0, "Text1"), (QStringList{"English", "Physics"}));
    EXPECT_EQ(doc.textsNamed(1, "txtName"), QStringList{"<b>O'Brien & Sons</b>"});
    // Grand marks a subject: English 20, Physics 40 theory plus 10 practical = 50.
    EXPECT_EQ(doc.textsNamed(1, "Text5"), (QStringList{"20", "50"}));
    EXPECT_GE(doc.pageOfText(QStringLiteral("CONTROLLER OF EXAMINATION")), 0);
    EXPECT_EQ(doc.textsNamed(0, "Label29"), QStringList{});   // hidden, but filled
    // The printed document leaves the item empty, so its value is read from the job's layout
    // instead.
    EXPECT_EQ(job.layout.item(QStringLiteral("Label29"))->text, QStringLiteral("2"));
}

TEST_P(ResultCardsTest, MarksFollowThePupilWhateverHisRollNumber)
{
    // A roll number typed by hand and never carried into the exam's rows: the card still
    // shows the pupil's own marks, and only his.
    exams::setRollNumber(db(), allRights(), 1, "1002", false);
    // Only the summary moves to the new roll number; the marks rows keep the old one, so the card
    // has to join marks by pupil, not by roll number.
    db().exec("update StdExamSummary set RollNo = 1002 where STID = 1");
    const report::ReportDocument doc = exams::runResultCard(db(), exams::dmcReport(db(), chosen(1), "First Term"));
    ASSERT_EQ(doc.pageCount(), 1);
    // English 78 and Physics 60 + 20 = 80: pupil 1's own marks and no one else's.
    EXPECT_EQ(doc.textsNamed(0, "Text5"), (QStringList{"78", "80"}));
    // The third argument is the internal spacing; with one pupil chosen the HTML holds one
    // certificate heading, and pupil 2's English 20 must not appear.
    const QString html = exams::dmcHtml(db(), chosen(1), 3).text();
    EXPECT_EQ(html.count(QStringLiteral("Detailed Marks Certificate")), 1);
    EXPECT_TRUE(html.contains(QStringLiteral(">78</span>")));
    EXPECT_FALSE(html.contains(QStringLiteral(">20</span>")));
}

TEST_P(ResultCardsTest, FailedSubjectInABlackCircleAndNamesEscaped)
{
    const QString html = exams::dmcHtml(db(), chosen(2), 5).text();
    // A subject below its passing marks is drawn with the black class, a passed one with the white
    // class.
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"black\">20</span>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"white\">50</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;O&#39;Brien &amp; Sons&lt;/b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>O'Brien")));
    // TOTAL: 100 + 75 + 25 marks; theory 60, practical 10, grand 70.
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><th>TOTAL</th><th>200</th><th>60</th><th>10</th><th>70</th>")));
    // Two fixed breaks and "Internal Spacing" + 1 after the signatures.
    EXPECT_TRUE(html.contains(QStringLiteral("<br><br>") + QStringLiteral("<br>").repeated(6) + QStringLiteral("\n")));

    // Each case gives theory pass marks, practical pass marks, the obtained grand mark as text and
    // the expected verdict: 32 against 33 fails and 33 passes; against 25 + 8 = 33, 32.5 fails; an
    // absent "A" fails against 25 + 8 but not when both bars are 0.
    const struct { qint64 mPass, pmPass; const char* obtained; bool failed; } cases[] = {
        {33, 0, "32", true}, {33, 0, "33", false}, {25, 8, "32.5", true}, {25, 8, "A", true}, {0, 0, "A", false}};
    for (const auto& c : cases)
        EXPECT_EQ(exams::subjectFailed(c.mPass, c.pmPass, QString::fromLatin1(c.obtained)), c.failed) << c.obtained;
}

TEST_P(ResultCardsTest, NoPracticalShowsADashInTheTotalRow)
{
    // With every practical of pupil 1 set to "-" there is no practical to add, so the total row
    // shows a dash and the grand total equals the theory, 78 + 60 = 138.
    db().exec("update StdExam set PMObt = '-' where STID = 1");
    const QString html = exams::dmcHtml(db(), chosen(1), 3).text();
    EXPECT_TRUE(html.contains(QStringLiteral("<th>TOTAL</th><th>200</th><th>138</th><th>-</th><th>138</th>"))) << html.toStdString();
}

TEST_P(ResultCardsTest, ProgressReportNestsExamsAndTheirSubjects)
{
    // A second, closed exam of the session: the progress report shows both.
    exams::closeActiveExam(db(), allRights());
    // The first exam is closed before this one is made, so the new exam becomes the active one
    // while the report still lists the closed exam.
    const qint64 second = newExam(QStringLiteral("Mid Term"));
    mark(second, 1, 5, 1, "90");
    compile(second);
    const report::ReportDocument doc = exams::runResultCard(db(), exams::progressReport(db(), chosen(1)));
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.textsNamed(0, "txtExam"), (QStringList{"First Term", "Mid Term"}));
    // Each exam lists every subject of the class, Physics in Mid Term included although it got no
    // mark.
    EXPECT_EQ(doc.textsNamed(0, "Text1"), (QStringList{"English", "Physics", "English", "Physics"}));
    EXPECT_EQ(doc.textsNamed(0, "Label16"), QStringList{"Session : 2016-17"});
}

TEST_P(ResultCardsTest, UpdateCompilesOnlyTheActiveExamOfTheChosenSession)
{
    // An older session's summary is never touched.
    db().exec("insert into StdExamSummary (EXID, STID, SchSession, Percentage, Result) values (1, 1, ?, 12.5, 'Fail')",
              {kOldSession});
    // Pupil 2's English goes from 20 to 70 after the compile, so only a fresh compile moves his
    // grand marks from 20 + 50 = 70 to 70 + 50 = 120.
    mark(exid, 2, 5, 1, "70");
    EXPECT_THROW(exams::updateSessionResults(db(), allBut(Section::ExamResults, Right::Edit), kSession, kSession),
                 RightsError);
    // The compiled result is Pass despite the failed English paper: it does not come from the
    // per-subject failure the card circles. The refused update leaves that summary as the compile
    // wrote it.
    EXPECT_EQ(text("select Result from StdExamSummary where STID = 2 and SchSession = ?", {kSession}), QStringLiteral("Pass"));
    const double before = db().scalar("select GMObt from StdExamSummary where STID = 2 and SchSession = ?", {kSession}).toDouble();
    EXPECT_DOUBLE_EQ(before, 70.0);
    exams::updateSessionResults(db(), allRights(), kSession, kSession);
    EXPECT_DOUBLE_EQ(db().scalar("select GMObt from StdExamSummary where STID = 2 and SchSession = ?", {kSession}).toDouble(), 120.0);
    // The chosen session differs from the current one, so the update is refused and the older
    // session's Fail row stays.
    EXPECT_THROW(exams::updateSessionResults(db(), allRights(), kOldSession, kSession), Refusal);
    EXPECT_EQ(text("select Result from StdExamSummary where SchSession = ?", {kOldSession}), QStringLiteral("Fail"));
    exams::closeActiveExam(db(), allRights());
    // With no active exam left there is nothing to compile, so the update is refused.
    EXPECT_THROW(exams::updateSessionResults(db(), allRights(), kSession, kSession), Refusal);
}

TEST_P(ResultCardsTest, PupilGridSearchIsBound)
{
    // The search text carries a quote and an ampersand; it travels in the query's binds rather
    // than in its SQL, matches pupil 2's name, and only his.
    const Query q = exams::resultCardPupils(chosen(), QStringLiteral("'brien &"));
    const std::vector<Row> r = db().rows(q.sql, q.binds);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toLongLong(), 2);
    // Internal spacing is a stored setting that reads back as written; saving it needs the Save
    // right of the exam results section.
    exams::setInternalSpacing(db(), allRights(), 7);
    EXPECT_EQ(exams::internalSpacing(db()), 7);
    EXPECT_THROW(exams::setInternalSpacing(db(), allBut(Section::ExamResults, Right::Save), 2), RightsError);
}

} // namespace

INSTANTIATE_DB_TEST_SUITE_P(ResultCardsTest);

} // namespace school::test
