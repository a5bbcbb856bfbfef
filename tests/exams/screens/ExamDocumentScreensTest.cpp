// The examination document screens offscreen, found by object name: frmDMC in its two entries,
// frmDateSheet and frmExamreport; pictures of each and of the printed result card and result
// sheet.
#include "../ExamsFixture.h"

#include "common/ScreenTest.h"
#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/DateSheet.h"
#include "exams/ExamSheets.h"
#include "exams/ResultCards.h"
#include "exams/screens/AwardListScreen.h"
#include "exams/screens/DateSheetScreen.h"
#include "exams/screens/DmcScreen.h"
#include "exams/screens/ExamCardScreen.h"
#include "exams/screens/ExamReportScreen.h"
#include "exams/screens/ExamScreens.h"
#include "exams/screens/RollNoScreen.h"
#include "exams/screens/RollNoSlipScreen.h"
#include "reports/ReportPainter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

namespace school::test {
namespace {

// Fixture with one section of four pupils (2 and 4 set to Female) and twelve subjects, with marks
// compiled for one active exam.
class ExamDocScreensTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addSection(51, 5, "A");
        const char* names[] = {"Ali Raza", "Sana Tariq", "Bilal Khan", "Hira Aslam"};
        for (qint64 i = 1; i <= 4; ++i)
            addPupil(i, 5, 51, true, QString::fromLatin1(names[i - 1]));
        // Genders are set after the pupils are added; the roll number test relies on pupils 1 and
        // 3 being boys.
        db().exec("update Student set Gender = case when sTID in (2, 4) then 'Female' else 'Male' end");
        const char* subjects[] = {"English", "Urdu", "Mathematics", "Science", "Islamiat", "Social St", "Computer",
                                  "Drawing", "Arabic", "Geography", "History", "Physics"};
        // The first three subjects are out of 100 and the rest out of 50; subject 4 alone gets 25
        // as its last argument, and it is the subject marked with a practical of "20" below.
        for (int s = 1; s <= 12; ++s)
            addSubject(5, s, QString::fromLatin1(subjects[s - 1]), s <= 3 ? 100 : 50, 0, s == 4 ? 25 : 0);
        app.db = secondConnection();
        app.rights = UserRights::all();
        app.currentSession = kSession;
        app.currentUser = QStringLiteral("tester");
        // The new exam becomes the app's active exam, so every screen opens on it.
        app.activeExamId = int(newExam());
        const int base[] = {78, 52, 91, 64};
        for (qint64 i = 1; i <= 4; ++i)
            for (int s = 1; s <= 12; ++s) {
                const int total = s <= 3 ? 100 : 50;
                // Marks rise by 3 a subject and are capped at the total: pupil 1 in subject 1 gets
                // (78 + 3) * 100 / 100 = 81, while pupil 3 in subject 12 gets (91 + 36) * 50 / 100
                // = 63, which is capped to 50.
                const int m = std::min(total, (base[i - 1] + s * 3) * total / 100);
                // Pupil 2 in subject 5 gets "8" instead of the formula's (52 + 15) * 50 / 100 =
                // 33.
                mark(app.activeExamId, i, 5, s, i == 2 && s == 5 ? QStringLiteral("8") : QString::number(m),
                     s == 4 ? QStringLiteral("20") : QString());
            }
        compile(app.activeExamId);
        ui::setMessageHandler([this](const ui::Message& m) {
            shown.push_back(m);
            return true;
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
    // Selects the combo entry that holds id; a failed ASSERT here leaves only this helper, and the
    // test goes on with a message naming the box.
    void choose(QWidget& w, const char* name, qint64 id)
    {
        auto* box = child<QComboBox>(w, name);
        ASSERT_TRUE(ui::chooseId(box, id)) << name;
    }
    // Renders the document's first page and saves it as a screenshot; a document with no pages
    // fails the helper instead.
    void savePicture(const report::ReportDocument& doc, const QString& file)
    {
        ASSERT_GE(doc.pageCount(), 1);
        report::renderPage(doc, 0, 80).save(screenshotPath(file));
    }

    AppContext app;
    ScreenContext ctx{app, nullptr};
    std::vector<ui::Message> shown;
};

TEST_P(ExamDocScreensTest, RegisteredByName)
{
    exams::registerExamScreens();
    for (const char* name : {"frmDMC", "frmDateSheet", "frmExamreport", "frmRollNo", "frmRollNoSlip", "frmExamCard", "frmAwardList"})
        EXPECT_TRUE(ScreenRegistry::has(QString::fromLatin1(name))) << name;
    // The registry's factory is called directly, with a "Progress" open request, to check how that
    // entry lays out the window.
    const ScreenFactory* f = ScreenRegistry::find(QStringLiteral("frmDMC"));
    ASSERT_NE(f, nullptr);
    std::unique_ptr<QWidget> w((*f)(ctx, OpenRequest{QStringLiteral("frmDMC"), 0, QStringLiteral("Progress")}));
    ASSERT_NE(w, nullptr);
    // The Progress entry hides the show button and the exam list and shows the progress button
    // instead.
    EXPECT_TRUE(child<QPushButton>(w.get(), "cmdShow")->isHidden());
    EXPECT_TRUE(child<QComboBox>(w.get(), "cboExam")->isHidden());
    EXPECT_FALSE(child<QPushButton>(w.get(), "cmdProgress")->isHidden());
}

// The DMC entry hides both update and progress; the search "tariq" in lower case still finds "Sana
// Tariq", leaving 1 of the 4 records.
TEST_P(ExamDocScreensTest, DmcListsTheSectionAndPicksAPupil)
{
    exams::DmcScreen w(ctx, QStringLiteral("DMC"));
    EXPECT_TRUE(child<QPushButton>(w, "cmdUpdate")->isHidden());
    EXPECT_TRUE(child<QPushButton>(w, "cmdProgress")->isHidden());
    choose(w, "cboClass", 5);
    choose(w, "cboSection", 51);
    EXPECT_EQ(child<QLabel>(w, "lblRecords")->text(), QStringLiteral("4  Records"));
    child<QLineEdit>(w, "txtSearch")->setText(QStringLiteral("tariq"));
    EXPECT_EQ(child<QLabel>(w, "lblRecords")->text(), QStringLiteral("1  Records"));
    auto* grid = child<QTableView>(w, "grdStudents");
    // A click on the grid's first row loads that pupil's id and name into the fields above it.
    emit grid->clicked(grid->model()->index(0, 2));
    EXPECT_EQ(child<QLineEdit>(w, "txtSTID")->text(), QStringLiteral("2"));
    EXPECT_EQ(child<QLabel>(w, "lblName")->text(), QStringLiteral("Sana Tariq"));
}

// The date sheet grid holds one row for each of the class's 12 subjects, before and after a save.
TEST_P(ExamDocScreensTest, DateSheetSavesTheChosenSubject)
{
    exams::DateSheetScreen w(ctx);
    choose(w, "cboClass", 5);
    auto* grid = child<QTableView>(w, "grdDateSheet");
    EXPECT_EQ(grid->model()->rowCount(), 12);
    choose(w, "cboSubject", 3);
    // With the ending time empty, saving only warns; the next save with a time writes ToTime for
    // subject 3.
    child<QLineEdit>(w, "txtTo")->clear();
    child<QPushButton>(w, "cmdSave")->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("Enter ending time please."));
    child<QLineEdit>(w, "txtTo")->setText(QStringLiteral("11.00 AM"));
    child<QPushButton>(w, "cmdSave")->click();
    EXPECT_EQ(text("select ToTime from DateSheet where SBID = 3"), QStringLiteral("11.00 AM"));
    EXPECT_EQ(grid->model()->rowCount(), 12);
}

// With no class chosen the list is refused; after choosing class and section, the grid has one row
// per pupil.
TEST_P(ExamDocScreensTest, ExamReportAsksForItsChoicesThenLists)
{
    exams::ExamReportScreen w(ctx);
    child<QComboBox>(w, "cboClass")->setCurrentIndex(-1);
    child<QPushButton>(w, "cmdList")->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("Select a Class Please."));
    choose(w, "cboClass", 5);
    choose(w, "cboSection", 51);
    child<QPushButton>(w, "cmdList")->click();
    // The result sheet has one column for each of the 12 subjects plus seven more: 1 + 2 + 12 + 4
    // = 19.
    EXPECT_EQ(child<QTableView>(w, "grdResultSheet")->model()->columnCount(), 1 + 2 + 12 + 4);
    EXPECT_EQ(child<QTableView>(w, "grdResultSheet")->model()->rowCount(), 4);
    EXPECT_TRUE(child<QPushButton>(w, "cmdRefresh")->isEnabled());
    // On the percentage tab the class list is hidden, and the listing gives one row, matching the
    // one class with pupils.
    child<QTabWidget>(w, "tabReports")->setCurrentIndex(exams::ExamReportScreen::PercentageTab);
    EXPECT_TRUE(child<QComboBox>(w, "cboClass")->isHidden());
    child<QPushButton>(w, "cmdList")->click();
    EXPECT_EQ(child<QTableView>(w, "grdPercentage")->model()->rowCount(), 1);
}

TEST_P(ExamDocScreensTest, RollNumbersAllottedAndTypedKeepTheMarks)
{
    // The count of non-zero marks is taken before allotting, so the last check proves roll numbers
    // leave marks alone.
    const qint64 marks = count("select count(*) from StdExam where MObt <> '0'");
    exams::RollNoScreen w(ctx);
    choose(w, "cboClass", 5);
    choose(w, "cboSection", 51);
    EXPECT_EQ(child<QLabel>(w, "lblRecords")->text(), QStringLiteral("4  Records"));
    // Choosing serial order shows the order frame.
    child<QRadioButton>(w, "optSerial")->setChecked(true);
    EXPECT_FALSE(child<QWidget>(w, "fraOrder")->isHidden());
    child<QPushButton>(w, "cmdSave")->click();
    // Boys come first, in id order, then girls, so the order is 1, 3, 2, 4: pupil 3 gets roll
    // number 2 and pupil 2 gets 3.
    EXPECT_EQ(shown.back().title, QStringLiteral("Allot Roll No."));
    // Boys (1, 3) first, then the girls (2, 4).
    EXPECT_EQ(count("select RollNo from StdExamSummary where STID = 3"), 2);
    EXPECT_EQ(count("select RollNo from StdExamSummary where STID = 2"), 3);
    auto* grid = child<QTableView>(w, "grdRollNo");
    // A roll number with a letter is refused at the model, with a message.
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("x7")));
    EXPECT_EQ(lastMessage(), QStringLiteral("Roll number accepts digits only."));
    EXPECT_EQ(count("select count(*) from StdExam where MObt <> '0'"), marks);
}

// Three windows are checked in turn, each in its own block, so each is destroyed before the next
// opens.
TEST_P(ExamDocScreensTest, SlipsCardsAndAwardListsCountAndRefuse)
{
    {
        exams::RollNoSlipScreen w(ctx);
        choose(w, "cboClass", 5);
        EXPECT_EQ(child<QLabel>(w, "lblSelected")->text(), QStringLiteral("Selected : 4"));
    }
    {
        // The list belongs to the workstation: a pupil added under OFFICE-2 is not counted by this
        // screen, which runs as OFFICE-1, so the count starts at 0.
        app.computerName = QStringLiteral("OFFICE-1");
        exams::addExamCardPupil(db(), QStringLiteral("OFFICE-2"), 1);
        exams::ExamCardScreen w(ctx);
        EXPECT_EQ(child<QLabel>(w, "lblCount")->text(), QStringLiteral("Count : 0"));
        child<QLineEdit>(w, "txtSearch")->setText(QStringLiteral("raza"));
        auto* grid = child<QTableView>(w, "grdSearch");
        // The first double-click adds the found pupil; the second is refused as a duplicate and
        // leaves the count at 1.
        emit grid->doubleClicked(grid->model()->index(0, 1));
        EXPECT_EQ(child<QLabel>(w, "lblCount")->text(), QStringLiteral("Count : 1"));
        emit grid->doubleClicked(grid->model()->index(0, 1));
        EXPECT_EQ(lastMessage(), QStringLiteral("This student is already exist in the list."));
        // Printing with an empty school name only warns.
        child<QLineEdit>(w, "txtSchool")->clear();
        child<QPushButton>(w, "cmdPrint")->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("Enter school Name, Please."));
    }
    {
        exams::AwardListScreen w(ctx);
        choose(w, "cboClass", 5);
        choose(w, "cboSection", 51);
        EXPECT_EQ(child<QLabel>(w, "lblSelected")->text(), QStringLiteral("Selected : 4"));
    }
}

TEST_P(ExamDocScreensTest, DmcScreenshot)
{
    exams::DmcScreen w(ctx, QStringLiteral("DMC"));
    choose(w, "cboClass", 5);
    choose(w, "cboSection", 51);
    grabScreen(&w, QStringLiteral("frmDMC.png"), QSize(1000, 560));
}

TEST_P(ExamDocScreensTest, DateSheetScreenshot)
{
    // Two date sheet rows, subjects 1 and 2 on following days, so the screen and the printed
    // report have content.
    exams::saveDateSheetRow(db(), allRights(), {kSession, app.activeExamId, 5, 1, QDate(2017, 3, 6), "9.00 AM", "12.00 PM"},
                            kSession);
    exams::saveDateSheetRow(db(), allRights(), {kSession, app.activeExamId, 5, 2, QDate(2017, 3, 7), "9.00 AM", "12.00 PM"},
                            kSession);
    exams::DateSheetScreen w(ctx);
    choose(w, "cboClass", 5);
    grabScreen(&w, QStringLiteral("frmDateSheet.png"), QSize(900, 560));
    savePicture(exams::runExamReport(db(), exams::dateSheetReport(kSession, app.activeExamId, 5, "First Term", "Five")),
                QStringLiteral("rptDateSheet.png"));
}

TEST_P(ExamDocScreensTest, ExamReportScreenshot)
{
    exams::ExamReportScreen w(ctx);
    choose(w, "cboClass", 5);
    choose(w, "cboSection", 51);
    child<QPushButton>(w, "cmdList")->click();
    grabScreen(&w, QStringLiteral("frmExamreport.png"), QSize(1150, 520));
    // The printed result sheet is built for the same class and section as the screen listed.
    const exams::ResultSheet sheet = exams::resultSheet(db(), kSession, app.activeExamId, 5, 51, true);
    savePicture(exams::resultSheetReport(db(), sheet, kSession, "First Term", "Five", "A"), QStringLiteral("rptClassResult.png"));
}

TEST_P(ExamDocScreensTest, RollNoScreenshot)
{
    exams::RollNoScreen w(ctx);
    choose(w, "cboClass", 5);
    choose(w, "cboSection", 51);
    grabScreen(&w, QStringLiteral("frmRollNo.png"), QSize(1000, 680));
}

TEST_P(ExamDocScreensTest, ResultCardScreenshot)
{
    // The same selection feeds both the DMC card and the progress report, and each saves its first
    // page.
    const exams::CardSelection s{kSession, app.activeExamId, 5, 51, 2};
    savePicture(exams::runResultCard(db(), exams::dmcReport(db(), s, "First Term")), QStringLiteral("rptDMC.png"));
    savePicture(exams::runResultCard(db(), exams::progressReport(db(), s)), QStringLiteral("rptProgressRep.png"));
}

} // namespace

INSTANTIATE_DB_TEST_SUITE_P(ExamDocScreensTest);

} // namespace school::test
