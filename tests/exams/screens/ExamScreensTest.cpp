// The examination screens offscreen, found by object name: frmSubject, frmExam, frmMarksEntry
// and frmResultCompile, and a picture of each.
#include "../ExamsFixture.h"

#include "common/ScreenTest.h"
#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenMessages.h"
#include "exams/screens/ExamScreen.h"
#include "exams/screens/ExamScreenKit.h"
#include "exams/screens/ExamScreens.h"
#include "exams/screens/MarksEntryScreen.h"
#include "exams/screens/ResultCompileScreen.h"
#include "exams/screens/SubjectScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace school::test {
namespace {

// Fixture with four pupils in class 5, section 51 and one pupil in class 6, section 61.
class ExamScreensTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addClass(6, "Six");
        addSection(51, 5, "A");
        addSection(61, 6, "A");
        const char* names[] = {"Ali Raza", "Sana Tariq", "Bilal Khan", "Hira Aslam"};
        for (qint64 i = 1; i <= 4; ++i)
            addPupil(i, 5, 51, true, QString::fromLatin1(names[i - 1]));
        addPupil(5, 6, 61, true, QStringLiteral("Usman Ghani"));
        app.db = secondConnection();
        app.rights = UserRights::all();
        app.currentSession = kSession;
        app.currentUser = QStringLiteral("tester");
        // Every message is recorded and answered with answer, so a test can decline a question by
        // setting it to false first.
        ui::setMessageHandler([this](const ui::Message& m) {
            shown.push_back(m);
            return answer;
        });
    }
    void TearDown() override
    {
        ui::setMessageHandler({});
        app.db.reset();
        ExamsTest::TearDown();
    }
    // Returns an empty string when no message has been shown yet.
    QString lastMessage() const { return shown.empty() ? QString() : shown.back().text; }
    void typeInto(QWidget& w, const char* name, const QString& text)
    {
        auto* e = child<QLineEdit>(w, name);
        e->setText(text);
    }
    void clickOn(QWidget& w, const char* name) { child<QPushButton>(w, name)->click(); }
    // Adds English to both classes, adds Physics (75, with 25 and 25 as its further arguments) to
    // class 5, then makes the new exam the active one.
    void subjectsAndExam()
    {
        addSubject(5, 1, "English", 100);
        addSubject(5, 2, "Physics", 75, 25, 25);
        addSubject(6, 1, "English", 100);
        app.activeExamId = int(newExam());
    }

    AppContext app;
    ScreenContext ctx{app, nullptr};
    std::vector<ui::Message> shown;
    bool answer = true;
};

TEST_P(ExamScreensTest, RegisteredByName)
{
    exams::registerExamScreens();
    for (const char* name : {"frmSubject", "frmExam", "frmMarksEntry", "frmResultCompile"})
        EXPECT_TRUE(ScreenRegistry::has(QString::fromLatin1(name))) << name;
}

// With subjects 1 and 3 stored, the first free id, 2, is offered; once Urdu is saved as 2, the
// next free id is 4.
TEST_P(ExamScreensTest, SubjectScreenSavesWithTheChecksAndProposesTheGap)
{
    addSubject(5, 1, "English", 100);
    addSubject(5, 3, "Maths", 100);
    exams::SubjectScreen w(ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Subject Structure"));
    EXPECT_EQ(child<QLabel>(w, "lblHeading")->text(), QStringLiteral("Manage Examination Subjects"));
    EXPECT_EQ(child<QLineEdit>(w, "txtSBID")->text(), QStringLiteral("2"));
    EXPECT_EQ(child<QTableView>(w, "grdSubjects")->model()->rowCount(), 2);
    clickOn(w, "cmdSave");
    EXPECT_EQ(lastMessage(), QStringLiteral("Enter Subject Name Please."));
    typeInto(w, "txtSubject", "Urdu");
    typeInto(w, "txtShortName", "Urdu");
    typeInto(w, "txtMTotal", "75");
    typeInto(w, "txtMPass", "25");
    clickOn(w, "cmdSave");
    EXPECT_EQ(child<QTableView>(w, "grdSubjects")->model()->rowCount(), 3);
    EXPECT_EQ(child<QLineEdit>(w, "txtSBID")->text(), QStringLiteral("4"));
    // The saved subject's total is read back from the table, not from the screen.
    EXPECT_EQ(count("select MTotal from Subjects where ClassID = 5 and SBID = 2"), 75);
    // The short name box takes no space or dot.
    auto* shortName = child<QLineEdit>(w, "txtShortName");
    shortName->clear();
    QTest::keyClicks(shortName, "Isl. St");
    // Typed "Isl. St" loses its dot and space and becomes "IslSt".
    EXPECT_EQ(shortName->text(), QStringLiteral("IslSt"));
    // An earlier session is read-only.
    child<QComboBox>(w, "cboSession")->setCurrentIndex(1);
    EXPECT_FALSE(child<QPushButton>(w, "cmdSave")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "cmdSynch")->isEnabled());
}

// English already has marks rows for the active exam, one for each of the four class 5 pupils, so
// deleting it is refused and the rows stay.
TEST_P(ExamScreensTest, SubjectScreenRefusesToDeleteASubjectInUse)
{
    subjectsAndExam();
    exams::SubjectScreen w(ctx);
    emit child<QTableView>(w, "grdSubjects")->clicked(child<QTableView>(w, "grdSubjects")->model()->index(0, 1));
    EXPECT_EQ(child<QLineEdit>(w, "txtSubject")->text(), QStringLiteral("English"));
    clickOn(w, "cmdDelete");
    EXPECT_EQ(lastMessage(), QStringLiteral("The subject is in use. Cannot delete."));
    EXPECT_EQ(count("select count(*) from StdExam where ClassID = 5 and SBID = 1"), 4);
    clickOn(w, "cmdSynch");
    EXPECT_EQ(lastMessage(), QStringLiteral("Synching completed."));
}

// Saving an exam makes one marks row per pupil and subject: the four class 5 pupils times English
// gives 4, because class 6 has no subject here.
TEST_P(ExamScreensTest, ExamScreenSavesANewExamWithItsMarksRows)
{
    addSubject(5, 1, "English", 100);
    exams::ExamScreen w(ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Exam Structure"));
    EXPECT_TRUE(child<QPushButton>(w, "cmdSave")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "cmdCloseExam")->isEnabled());
    typeInto(w, "txtExam", "Mid Term");
    clickOn(w, "cmdSave");
    EXPECT_EQ(count("select count(*) from StdExam"), 4);
    EXPECT_EQ(child<QLabel>(w, "lblActiveExam")->text(), QStringLiteral("Mid Term"));
    EXPECT_EQ(child<QLabel>(w, "lblPercent")->text(), QStringLiteral("100%"));
    // The saved exam becomes the app's active exam, and save gives way to close.
    EXPECT_EQ(app.activeExamId, 1);
    EXPECT_FALSE(child<QPushButton>(w, "cmdSave")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "cmdCloseExam")->isEnabled());
    // Closing it: asked first.
    answer = false;
    clickOn(w, "cmdCloseExam");
    EXPECT_EQ(count("select count(*) from Exams where Act = 1"), 1);
    answer = true;
    clickOn(w, "cmdCloseExam");
    EXPECT_EQ(count("select count(*) from Exams where Act = 1"), 0);
    EXPECT_TRUE(child<QPushButton>(w, "cmdSave")->isEnabled());
}

// Marks are stored as typed, and column 10 shows them in words: 67 reads "Sixty Seven".
TEST_P(ExamScreensTest, MarksEntryStoresTypedMarksAndRefusesTooMany)
{
    subjectsAndExam();
    exams::MarksEntryScreen w(ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Marks Entry"));
    EXPECT_FALSE(child<QPushButton>(w, "cmdSpeek")->isVisibleTo(&w));   // no speech engine
    auto* grid = child<QTableView>(w, "grdMarks");
    ASSERT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(child<QLabel>(w, "lblRecords")->text(), QStringLiteral("4  Records"));
    EXPECT_FALSE(child<QRadioButton>(w, "optPractical")->isEnabled());   // English has no practical
    QAbstractItemModel* m = grid->model();
    EXPECT_TRUE(m->setData(m->index(0, exams::MarksEntryScreen::kMarksColumn), "67"));
    EXPECT_EQ(text("select MObt from StdExam where STID = 1 and SBID = 1"), QStringLiteral("67"));
    EXPECT_EQ(m->index(0, 10).data().toString().trimmed(), QStringLiteral("Sixty Seven"));
    // 101 is more than English's total of 100, so it is refused and the stored mark stays "0".
    EXPECT_FALSE(m->setData(m->index(1, exams::MarksEntryScreen::kMarksColumn), "101"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Obtained marks cannot be greater that total Marks. Please Correct."));
    EXPECT_EQ(text("select MObt from StdExam where STID = 2 and SBID = 1"), QStringLiteral("0"));
    // "A" is accepted as absent and shown as "Absent".
    EXPECT_TRUE(m->setData(m->index(1, exams::MarksEntryScreen::kMarksColumn), "A"));
    EXPECT_EQ(m->index(1, 10).data().toString(), QStringLiteral("Absent"));
    // The practical of Physics: the columns swap.
    child<QComboBox>(w, "cboSubject")->setCurrentIndex(1);
    ASSERT_TRUE(child<QRadioButton>(w, "optPractical")->isEnabled());
    child<QRadioButton>(w, "optPractical")->setChecked(true);
    EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Prac/Oral Total"));
    EXPECT_EQ(m->index(0, 5).data().toLongLong(), 25);
    EXPECT_TRUE(m->setData(m->index(0, exams::MarksEntryScreen::kMarksColumn), "20"));
    EXPECT_EQ(text("select PMObt from StdExam where STID = 1 and SBID = 2"), QStringLiteral("20"));
}

// Without the edit right for exam results, the marks column is not editable and writing to it
// fails.
TEST_P(ExamScreensTest, MarksEntryWithoutTheRightsIsReadOnly)
{
    subjectsAndExam();
    app.rights.set(Section::ExamResults, Right::Edit, false);
    exams::MarksEntryScreen w(ctx);
    QAbstractItemModel* m = child<QTableView>(w, "grdMarks")->model();
    ASSERT_GT(m->rowCount(), 0);
    EXPECT_FALSE(m->flags(m->index(0, exams::MarksEntryScreen::kMarksColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(0, exams::MarksEntryScreen::kMarksColumn), "50"));
}

// Art is added after the exam was made, so it has no marks rows until refresh makes them; the
// refresh button then hides.
TEST_P(ExamScreensTest, MarksEntryRefreshMakesTheRowsOfANewSubject)
{
    subjectsAndExam();
    addSubject(5, 3, "Art", 50);
    exams::MarksEntryScreen w(ctx);
    child<QComboBox>(w, "cboSubject")->setCurrentIndex(2);
    EXPECT_EQ(child<QTableView>(w, "grdMarks")->model()->rowCount(), 0);
    EXPECT_TRUE(child<QPushButton>(w, "cmdRefresh")->isVisibleTo(&w));
    clickOn(w, "cmdRefresh");
    EXPECT_EQ(child<QTableView>(w, "grdMarks")->model()->rowCount(), 4);
    EXPECT_FALSE(child<QPushButton>(w, "cmdRefresh")->isVisibleTo(&w));
}

// English marks 90, 80, 80, 20 at a pass mark of 33 percent: the two 80s share 2nd and pupil 4
// gets no position ("-").
TEST_P(ExamScreensTest, ResultCompileShowsPositionsAndTogglesAResult)
{
    subjectsAndExam();
    const char* marks[] = {"90", "80", "80", "20"};
    for (qint64 i = 1; i <= 4; ++i)
        mark(app.activeExamId, i, 5, 1, QString::fromLatin1(marks[i - 1]));
    exams::ResultCompileScreen w(ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Result Compiling"));
    EXPECT_EQ(child<QLineEdit>(w, "txtPassPerc")->text(), QStringLiteral("33"));
    EXPECT_TRUE(child<QRadioButton>(w, "optPercentage")->isChecked());
    ASSERT_TRUE(child<QPushButton>(w, "cmdCompile")->isEnabled());
    clickOn(w, "cmdCompile");
    EXPECT_EQ(child<QLabel>(w, "lblPercent")->text(), QStringLiteral("100%"));
    auto* grid = child<QTableView>(w, "grdResults");
    QAbstractItemModel* m = grid->model();
    ASSERT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->index(0, 8).data().toString(), QStringLiteral("1st"));
    EXPECT_EQ(m->index(1, 8).data().toString(), QStringLiteral("2nd"));
    EXPECT_EQ(m->index(2, 8).data().toString(), QStringLiteral("2nd"));
    EXPECT_EQ(m->index(3, 8).data().toString(), QStringLiteral("-"));
    // Failing the first pupil by hand.
    emit grid->doubleClicked(m->index(0, exams::ResultCompileScreen::kResultColumn));
    // Lets any queued work from the double-click run before the grid is read.
    QApplication::processEvents();
    EXPECT_EQ(m->index(0, exams::ResultCompileScreen::kResultColumn).data().toString(), QStringLiteral("Fail"));
    EXPECT_EQ(m->index(0, 8).data().toString(), QStringLiteral("-"));
    EXPECT_EQ(m->index(1, 8).data().toString(), QStringLiteral("1st"));
    // A closed exam cannot be compiled.
    exams::closeActiveExam(db(), allRights());
    app.activeExamId = 0;
    exams::ResultCompileScreen closed(ctx);
    EXPECT_FALSE(child<QPushButton>(closed, "cmdCompile")->isEnabled());
}

// The exam is closed in the table after the screen opened; compiling then reports "Not compiled"
// with a message, and writes no summary rows.
TEST_P(ExamScreensTest, ResultCompileFailureSaysSoAndNeverShowsAHundredPercent)
{
    subjectsAndExam();
    exams::ResultCompileScreen w(ctx);
    // The exam is closed by another workstation while the screen is open.
    db().exec("update Exams set Act = 0");
    clickOn(w, "cmdCompile");
    EXPECT_EQ(child<QLabel>(w, "lblPercent")->text(), QStringLiteral("Not compiled"));
    EXPECT_EQ(lastMessage(), QStringLiteral("This examination is closed: its results stay as they are."));
    EXPECT_EQ(count("select count(*) from StdExamSummary"), 0);
}

// ---- pictures ----

TEST_P(ExamScreensTest, SubjectScreenshot)
{
    // Five subjects with pass marks and one practical, so the grid shows a filled structure.
    addSubject(5, 1, "English", 100, 33);
    addSubject(5, 2, "Urdu", 100, 33);
    addSubject(5, 3, "Mathematics", 100, 33);
    addSubject(5, 4, "General Science", 75, 25, 25);
    addSubject(5, 5, "Islamiat", 50, 17);
    exams::SubjectScreen w(ctx);
    grabScreen(&w, QStringLiteral("frmSubject.png"), QSize(960, 600));
}

TEST_P(ExamScreensTest, ExamScreenshot)
{
    subjectsAndExam();
    exams::ExamScreen w(ctx);
    grabScreen(&w, QStringLiteral("frmExam.png"), QSize(820, 520));
}

TEST_P(ExamScreensTest, MarksEntryScreenshot)
{
    subjectsAndExam();
    // One pupil is marked absent, so the picture shows both numbers and "Absent".
    const char* marks[] = {"78", "A", "91", "64"};
    for (qint64 i = 1; i <= 4; ++i)
        mark(app.activeExamId, i, 5, 1, QString::fromLatin1(marks[i - 1]));
    exams::MarksEntryScreen w(ctx);
    grabScreen(&w, QStringLiteral("frmMarksEntry.png"), QSize(1150, 560));
}

TEST_P(ExamScreensTest, ResultCompileScreenshot)
{
    subjectsAndExam();
    const char* marks[] = {"78", "A", "91", "64"};
    const char* prac[] = {"20", "A", "24", "15"};
    for (qint64 i = 1; i <= 4; ++i) {
        mark(app.activeExamId, i, 5, 1, QString::fromLatin1(marks[i - 1]));
        // Physics theory marks reuse the English list, changing 91 to 70 and 78 to 60; pupil 2
        // stays absent in both parts.
        mark(app.activeExamId, i, 5, 2, QString::fromLatin1(marks[i - 1]).replace("91", "70").replace("78", "60"),
             QString::fromLatin1(prac[i - 1]));
    }
    compile(app.activeExamId);
    exams::ResultCompileScreen w(ctx);
    grabScreen(&w, QStringLiteral("frmResultCompile.png"), QSize(1150, 560));
}

INSTANTIATE_DB_TEST_SUITE_P(ExamScreensTest);

} // namespace
} // namespace school::test
