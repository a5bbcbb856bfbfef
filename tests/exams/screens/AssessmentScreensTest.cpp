// The joint report and assessment windows offscreen: frmProgReport builds its run's rows and
// removes them when it closes; frmExamAss writes its documents; a picture of each.
#include "../ExamsFixture.h"

#include "common/ScreenTest.h"
#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenMessages.h"
#include "exams/screens/ExamAssScreen.h"
#include "exams/screens/ExamScreens.h"
#include "exams/screens/ProgReportScreen.h"
#include "reports/HtmlDocument.h"
#include "reports/SystemOpener.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace school::test {
namespace {

// Fixture with one class, one section, two pupils and two subjects, each worth 100, marked in two
// compiled exams, e1 and e2.
class AssessmentScreensTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        // When the base fixture has skipped the test, no rows are added and nothing below runs.
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addSection(51, 5, "A");
        addPupil(1, 5, 51, true, "Ali Raza");
        addPupil(2, 5, 51, true, "Sana Tariq");
        addSubject(5, 1, "English", 100);
        addSubject(5, 2, "Maths", 100);
        e1 = newExam(QStringLiteral("Mid Term"));
        mark(e1, 1, 5, 1, "70");
        mark(e1, 2, 5, 1, "60");
        compile(e1);
        // e1 is closed before e2 is made, so e2 is the exam left open; the assessment screen is
        // expected to pick e2 as its second exam and e1 as its first.
        exams::closeActiveExam(db(), allRights());
        e2 = newExam(QStringLiteral("Final Term"));
        mark(e2, 1, 5, 1, "80");
        mark(e2, 2, 5, 2, "50");
        compile(e2);
        // The screens use a second connection; the checks in the tests read through db().
        app.db = secondConnection();
        app.rights = UserRights::all();
        app.currentSession = kSession;
        // Every message is recorded and answered with true, so lastMessage() shows the most recent
        // one.
        ui::setMessageHandler([this](const ui::Message& m) {
            shown.push_back(m);
            return true;
        });
        // Documents go into the temporary folder; TearDown clears the root again before the folder
        // is removed with the fixture.
        setDocumentRoot(dir.path());
    }
    void TearDown() override
    {
        setDocumentRoot(QString());
        ui::setMessageHandler({});
        app.db.reset();
        ExamsTest::TearDown();
    }
    // Returns an empty string when no message has been shown yet.
    QString lastMessage() const { return shown.empty() ? QString() : shown.back().text; }

    qint64 e1 = 0, e2 = 0;
    QTemporaryDir dir;
    AppContext app;
    // Built from app with a null second member, so each screen opens with no parent widget.
    ScreenContext ctx{app, nullptr};
    std::vector<ui::Message> shown;
};

TEST_P(AssessmentScreensTest, RegisteredByName)
{
    exams::registerExamScreens();
    for (const char* name : {"frmProgReport", "frmExamAss"})
        EXPECT_TRUE(ScreenRegistry::has(QString::fromLatin1(name))) << name;
}

// The run's StdExamAll rows exist only while the window is open; the inner block ends its life so
// the last check can see them removed.
TEST_P(AssessmentScreensTest, JointReportRowsBelongToTheWindow)
{
    RecordingOpener opener;
    ScopedSystemOpener scope(opener);
    qint64 run = 0;
    {
        exams::ProgReportScreen w(ctx);
        run = w.runId();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Progress Report"));
        auto* exams = child<QListWidget>(w, "lstExams");
        ASSERT_EQ(exams->count(), 2);
        // With no exam checked, the update only warns and writes nothing.
        child<QPushButton>(w, "cmdUpdate")->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("No exam selected. Please select an exam"));
        exams->item(0)->setCheckState(Qt::Checked);
        exams->item(1)->setCheckState(Qt::Checked);
        child<QPushButton>(w, "cmdUpdate")->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("Updation completed"));
        EXPECT_GT(count("select count(*) from StdExamAll where RunID = ?", {run}), 0);
        child<QPushButton>(w, "cmdJointReport")->click();
        // The joint report is written into the StudentImages document folder, below the temporary
        // root set in SetUp.
        EXPECT_TRUE(QFile::exists(documentFolderPath(DocumentFolder::StudentImages) + "/JointReport.htm"));
    }
    EXPECT_EQ(count("select count(*) from StdExamAll where RunID = ?", {run}), 0);
}

// Each assessment button must leave its own file in the StudentImages folder; the last message is
// printed when a file is missing.
TEST_P(AssessmentScreensTest, AssessmentWritesItsDocuments)
{
    RecordingOpener opener;
    ScopedSystemOpener scope(opener);
    exams::ExamAssScreen w(ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Exam Assessment"));
    EXPECT_EQ(w.selection().exam2, e2);
    EXPECT_EQ(w.selection().exam1, e1);
    const QString folder = documentFolderPath(DocumentFolder::StudentImages);
    const struct {
        const char* button;
        const char* file;
    } docs[] = {{"cmdResult1", "Result1.htm"}, {"cmdResult2", "Result2.htm"}, {"cmdResultAgg", "ResultAgg.htm"},
                {"cmdDMC2", "DMC1.htm"},       {"cmdDMCAgg", "DMCAgg.htm"}};
    for (const auto& d : docs) {
        child<QPushButton>(w, d.button)->click();
        EXPECT_TRUE(QFile::exists(folder + "/" + d.file)) << d.file << " " << lastMessage().toStdString();
    }
    // Over both exams pupil 1 has 70 + 80 = 150 and pupil 2 has 60 + 50 = 110, so pupil 1's
    // aggregate position in e2 is 1st.
    EXPECT_EQ(text("select AgrPos from StdExamSummary where STID = 1 and EXID = ?", {e2}), QStringLiteral("1st"));
}

// Only the first exam is checked, so the picture shows a part selection.
TEST_P(AssessmentScreensTest, ProgReportScreenshot)
{
    exams::ProgReportScreen w(ctx);
    child<QListWidget>(w, "lstExams")->item(0)->setCheckState(Qt::Checked);
    grabScreen(&w, QStringLiteral("frmProgReport.png"), QSize(620, 520));
}

TEST_P(AssessmentScreensTest, ExamAssScreenshot)
{
    exams::ExamAssScreen w(ctx);
    grabScreen(&w, QStringLiteral("frmExamAss.png"), QSize(620, 460));
}

INSTANTIATE_DB_TEST_SUITE_P(AssessmentScreensTest);

} // namespace
} // namespace school::test
