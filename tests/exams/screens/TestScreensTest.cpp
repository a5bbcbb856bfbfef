// The class test screens offscreen, found by object name: frmTest, frmTestMarksEntry and
// frmTestResult, and a picture of each.
#include "../ExamsFixture.h"

#include "common/ScreenTest.h"
#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenMessages.h"
#include "exams/ClassTests.h"
#include "exams/screens/ExamScreenKit.h"
#include "exams/screens/ExamScreens.h"
#include "exams/screens/TestMarksEntryScreen.h"
#include "exams/screens/TestResultScreen.h"
#include "exams/screens/TestScreen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace school::test {
namespace {

// Each test gets one class with one section, four active pupils and three subjects marked out of
// 100. The screens get an AppContext with every right and a second connection. Every message box
// is recorded instead of shown.
class TestScreensTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        // When the base fixture has skipped the test, nothing is seeded.
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addSection(51, 5, "A");
        const char* names[] = {"Ali Raza", "Sana Tariq", "Bilal Khan", "Hira Aslam"};
        for (qint64 i = 1; i <= 4; ++i)
            addPupil(i, 5, 51, true, QString::fromLatin1(names[i - 1]));
        // Copies each pupil's sTID into CNO, so both columns hold 1 to 4 for the four pupils.
        db().exec("update Student set CNO = sTID");
        addSubject(5, 1, "English", 100);
        addSubject(5, 2, "Maths", 100);
        addSubject(5, 3, "Science", 100);
        // The screens work through app.db, a second connection, not through the fixture's db().
        app.db = secondConnection();
        app.rights = UserRights::all();
        app.currentSession = kSession;
        app.currentUser = QStringLiteral("tester");
        // Records every message in shown and returns answer, which is true unless a test changes
        // it. So every question a screen asks is answered yes by default.
        ui::setMessageHandler([this](const ui::Message& m) {
            shown.push_back(m);
            return answer;
        });
    }
    void TearDown() override
    {
        // The handler captures this, so it is removed before the fixture is destroyed.
        ui::setMessageHandler({});
        app.db.reset();
        ExamsTest::TearDown();
    }
    // Gives an empty string when no message has been shown yet.
    QString lastMessage() const { return shown.empty() ? QString() : shown.back().text; }
    // Saves a test through the exams API with all rights and makes it the active test. The screens
    // read the active test from app.activeTestId.
    qint64 newTest()
    {
        const qint64 id = exams::saveTest(db(), allRights(), {kSession, "1", "1", "March Test", "March-2017", false}, kSession).testId;
        app.activeTestId = int(id);
        return id;
    }
    // Sets a total of 20 on each of the three subjects for class 5, section 51. It then stores
    // three entries for each of pupils 1 to 4. Two of those entries are the text A rather than a
    // number.
    void marksFor(qint64 id)
    {
        const char* subjects[] = {"English", "Maths", "Science"};
        const char* marks[][3] = {{"18", "20", "15"}, {"A", "12", "19"}, {"9", "17", "11"}, {"20", "5", "A"}};
        for (const char* s : subjects)
            exams::setTestTotal(db(), allRights(), {kSession, id, 5, 51, s}, "20", kSession);
        for (qint64 p = 1; p <= 4; ++p)
            for (int s = 0; s < 3; ++s)
                exams::saveTestMarks(db(), allRights(), {kSession, id, 5, 51, subjects[s]}, p, marks[p - 1][s], kSession);
    }

    AppContext app;
    // Declared after app, so app already exists when ctx takes it.
    ScreenContext ctx{app, nullptr};
    // Every message passed to the handler, oldest first.
    std::vector<ui::Message> shown;
    // What the handler returns to a screen that asks a question.
    bool answer = true;
};

TEST_P(TestScreensTest, RegisteredByName)
{
    // The names are only found after registration.
    exams::registerExamScreens();
    for (const char* name : {"frmTest", "frmTestMarksEntry", "frmTestResult"})
        EXPECT_TRUE(ScreenRegistry::has(QString::fromLatin1(name))) << name;
}

TEST_P(TestScreensTest, TestScreenSavesClosesAndDeletes)
{
    exams::TestScreen w(ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Test Structure"));
    EXPECT_EQ(child<QLabel>(w, "lblHeading")->text(), QStringLiteral("Manage Monthly Test"));
    // At least two months must be offered before any test is active.
    EXPECT_EQ(child<QComboBox>(w, "cboMonth")->count() >= 2, true);
    // Saving with an empty name is refused with a message.
    child<QPushButton>(w, "cmdSave")->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("Enter Test Name Please."));
    child<QLineEdit>(w, "txtTestName")->setText(QStringLiteral("Monthly Test 1"));
    child<QPushButton>(w, "cmdSave")->click();
    // Saving the test creates one marks row per pupil and subject: 4 × 3 = 12.
    EXPECT_EQ(count("select count(*) from StdTestMarks"), 12);
    EXPECT_EQ(child<QLabel>(w, "lblActiveTest")->text(), QStringLiteral("Monthly Test 1"));
    // The first test in an empty Tests table gets id 1.
    EXPECT_EQ(app.activeTestId, 1);
    // While a test is active, it can be closed but another cannot be saved.
    EXPECT_FALSE(child<QPushButton>(w, "cmdSave")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "cmdCloseTest")->isEnabled());
    // With the test active, the months follow it.
    const QString month = text("select Mont from Tests where TestID = 1");
    // The first month listed is the one after the active test's month.
    EXPECT_EQ(child<QComboBox>(w, "cboMonth")->itemText(0),
              exams::testMonthText(exams::testMonthDate(month).addMonths(1)));

    // Closing clears both the active id in app and the Act flag in Tests.
    child<QPushButton>(w, "cmdCloseTest")->click();
    EXPECT_EQ(app.activeTestId, 0);
    EXPECT_EQ(count("select count(*) from Tests where Act = 1"), 0);

    auto* grid = child<QTableView>(w, "grdTests");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Clicking a row loads that test back into the name box, so it can be deleted.
    emit grid->clicked(grid->model()->index(0, 1));
    EXPECT_EQ(child<QLineEdit>(w, "txtTestName")->text(), QStringLiteral("Monthly Test 1"));
    // Deleting the test also removes its marks rows and empties the grid.
    child<QPushButton>(w, "cmdDelete")->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("Test deleted"));
    EXPECT_EQ(count("select count(*) from StdTestMarks"), 0);
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

TEST_P(TestScreensTest, MarksEntryStoresMarksAndSetsTheTotal)
{
    // The marks entry screen needs an active test, so one is saved first.
    const qint64 id = newTest();
    exams::TestMarksEntryScreen w(ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Test Marks Entry"));
    // Choosing a subject fills the grid with one row per pupil.
    child<QComboBox>(w, "cboSubject")->setCurrentIndex(child<QComboBox>(w, "cboSubject")->findText("Maths"));
    auto* grid = child<QTableView>(w, "grdMarks");
    ASSERT_EQ(grid->model()->rowCount(), 4);
    // The total starts at the subject's full marks, 100.
    EXPECT_EQ(child<QLineEdit>(w, "txtTotal")->text(), QStringLiteral("100"));
    child<QLineEdit>(w, "txtTotal")->setText(QStringLiteral("25"));
    // cmdSet writes the new total, 25, to all four Maths rows of this test.
    child<QPushButton>(w, "cmdSet")->click();
    EXPECT_EQ(count("select count(*) from StdTestMarks where ShortName = 'Maths' and Total = 25 and TestID = ?", {id}), 4);
    QAbstractItemModel* m = grid->model();
    // An edit in the marks column is written to StdTestMarks at once.
    EXPECT_TRUE(m->setData(m->index(0, exams::TestMarksEntryScreen::kMarksColumn), "22"));
    EXPECT_EQ(text("select Marks from StdTestMarks where STID = 1 and ShortName = 'Maths'"), QStringLiteral("22"));
    // 26 is above the total of 25, so setData refuses it, returns false and shows a message.
    EXPECT_FALSE(m->setData(m->index(1, exams::TestMarksEntryScreen::kMarksColumn), "26"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Obtained marks cannot be greater that total Marks. Please Correct."));
    // A subject added after the test was saved.
    addSubject(5, 4, "Urdu", 100);
    // Clearing the class and choosing it again reloads the subject list, so Urdu can be found.
    child<QComboBox>(w, "cboClass")->setCurrentIndex(-1);
    child<QComboBox>(w, "cboClass")->setCurrentIndex(0);
    child<QComboBox>(w, "cboSubject")->setCurrentIndex(child<QComboBox>(w, "cboSubject")->findText("Urdu"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Save the test fist please"));
}

TEST_P(TestScreensTest, ResultScreenShowsEverySubject)
{
    // marksFor wrote the text A for pupil 2's first subject and pupil 4's third subject.
    marksFor(newTest());
    exams::TestResultScreen w(ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Test Results"));
    auto* grid = child<QTableView>(w, "grdResult");
    ASSERT_EQ(grid->model()->rowCount(), 4);
    ASSERT_EQ(grid->model()->columnCount(), 8);
    // Cell (1,3) must show the text A that marksFor wrote for the second pupil.
    EXPECT_EQ(grid->model()->index(1, 3).data().toString(), QStringLiteral("A"));
    EXPECT_EQ(grid->model()->index(3, 7).data().toString(), QStringLiteral("A"));
}

TEST_P(TestScreensTest, TestScreenshot)
{
    // An active test is saved first, so the picture shows it.
    newTest();
    exams::TestScreen w(ctx);
    grabScreen(&w, QStringLiteral("frmTest.png"), QSize(820, 520));
}

TEST_P(TestScreensTest, TestMarksEntryScreenshot)
{
    // Marks are stored first, so the grid in the picture has rows.
    marksFor(newTest());
    exams::TestMarksEntryScreen w(ctx);
    grabScreen(&w, QStringLiteral("frmTestMarksEntry.png"), QSize(900, 520));
}

TEST_P(TestScreensTest, TestResultScreenshot)
{
    marksFor(newTest());
    exams::TestResultScreen w(ctx);
    grabScreen(&w, QStringLiteral("frmTestResult.png"), QSize(1000, 520));
}

INSTANTIATE_DB_TEST_SUITE_P(TestScreensTest);

} // namespace
} // namespace school::test
