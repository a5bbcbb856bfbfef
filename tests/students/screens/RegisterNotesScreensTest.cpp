// frmParInst, frmComplaints and frmPerson driven offscreen by object name; their reports to
// preview and PDF.
#include "../StudentsFixture.h"

#include "common/ScreenTest.h"
#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenMessages.h"
#include "reports/screens/ReportPreview.h"
#include "students/Complaints.h"
#include "students/ParentalInstructions.h"
#include "students/Persons.h"
#include "students/screens/RegisterNotesScreens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace school;
using namespace school::students;

namespace {

// Tests build their screens on the stack against a second connection with every right. Every
// ui::Message is collected in shown and answered yes. Four pupils are added: three active and
// pupil 4 inactive.
class RegisterNotesScreensTest : public test::StudentsTest {
protected:
    void SetUp() override
    {
        StudentsTest::SetUp();
        if (IsSkipped())
            return;
        m_app = std::make_unique<AppContext>();
        m_app->db = secondConnection();
        m_app->rights = UserRights::all();
        m_app->currentSession = QString::fromLatin1(kSession);
        m_app->currentUser = QStringLiteral("clerk");
        m_ctx = std::make_unique<ScreenContext>(ScreenContext{*m_app, nullptr});
        // The handler captures this, and returning true answers any question with yes.
        ui::setMessageHandler([this](const ui::Message& m) {
            shown.push_back(m);
            return true;
        });
        addPupil(1, 1, "Ali Raza", "Umar Raza", true, 1, 1);
        addPupil(2, 2, "Bilal Raza", "Umar Raza", true, 1, 2);
        addPupil(3, 3, "Saad Khan", "Zaid Khan", true, 2, 3);
        // Inactive pupil 4 is used to check that the grids leave him out and that a complaint for
        // him is refused.
        addPupil(4, 4, "Gone Boy", "Someone", false, 1, 1);
    }
    void TearDown() override
    {
        // The handler is cleared first, since its lambda refers to this fixture.
        ui::setMessageHandler({});
        m_ctx.reset();
        m_app.reset();
        StudentsTest::TearDown();
    }
    // Returns an empty QString when no message has been shown yet.
    QString lastMessage() const { return shown.empty() ? QString() : shown.back().text; }
    // Clears the box, then types real key events, so validators and edit signals act as they would
    // for a user.
    void type(QWidget* w, const char* name, const QString& text)
    {
        auto* e = test::child<QLineEdit>(w, name);
        e->clear();
        QTest::keyClicks(e, text);
    }
    void click(QWidget* w, const char* name) { test::child<QPushButton>(w, name)->click(); }
    int rows(QWidget* w, const char* grid) { return test::child<QTableView>(w, grid)->model()->rowCount(); }
    // Takes the last ReportPreview child found and saves it as PDF into a temporary directory.
    // More than 1000 bytes counts as a real page. The directory is removed when the function
    // returns.
    void expectPdf(QWidget* w)
    {
        const auto all = w->findChildren<report::ReportPreview*>();
        ASSERT_FALSE(all.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        EXPECT_TRUE(all.back()->savePdf(path));
        EXPECT_GT(QFileInfo(path).size(), 1000);
    }
    void grab(QWidget* w, const QString& name)
    {
        // Only the SQLite run takes pictures, so each name is written once.
        if (GetParam() != Dialect::SQLite)
            return;
        test::grabScreen(w, name + QStringLiteral(".png"));
    }
    // setCurrentIndex alone does not emit clicked, so the click (and, if asked, the double-click)
    // is emitted by hand on column 1 of the row.
    void chooseRow(QWidget* w, const char* grid, int row, bool twice = false)
    {
        auto* v = test::child<QTableView>(w, grid);
        v->setCurrentIndex(v->model()->index(row, 1));
        emit v->clicked(v->model()->index(row, 1));
        if (twice)
            emit v->doubleClicked(v->model()->index(row, 1));
    }

    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<ScreenContext> m_ctx;
    // Every message in the order shown; lastMessage() reads its back.
    std::vector<ui::Message> shown;
};

TEST_P(RegisterNotesScreensTest, InstructionsSavedChangedDeletedAndPrinted)
{
    ParInstScreen s(*m_ctx);
    // Inactive pupil 4 is not among the three rows.
    EXPECT_EQ(rows(&s, "grdStudents"), 3);   // the active pupils only
    type(&s, "txtSearch", "raza");
    EXPECT_EQ(rows(&s, "grdStudents"), 2);
    // A quote-laden search is matched as plain text and finds no pupil.
    type(&s, "txtSearch", "' or 1=1 --");
    EXPECT_EQ(rows(&s, "grdStudents"), 0);
    type(&s, "txtSearch", "Ali");
    chooseRow(&s, "grdStudents", 0);
    EXPECT_EQ(s.chosenPupil(), 1);
    // The serial label shows 1, the number the first instruction for pupil 1 will take.
    EXPECT_EQ(test::child<QLabel>(&s, "lblSNO")->text(), "1");
    click(&s, "cmdSave");
    // Saving with the boxes empty is refused with this message.
    EXPECT_EQ(lastMessage(), "Fill the box please.");
    type(&s, "txtPName", "Umar Raza");
    type(&s, "txtRelation", "Father");
    type(&s, "txtDetail", "Goes home with his uncle");
    click(&s, "cmdSave");
    type(&s, "txtDetail", "Goes home by van");
    click(&s, "cmdSave");   // without Clear: the same instruction changes
    // Two saves with no Clear between them leave a single row for pupil 1.
    EXPECT_EQ(count("select count(*) from ParentalInst where STID = 1"), 1);
    click(&s, "cmdClear");
    // Clear moves the serial on to the next number, so the next save adds a row.
    EXPECT_EQ(test::child<QLabel>(&s, "lblSNO")->text(), "2");
    type(&s, "txtPName", "Umar Raza");
    type(&s, "txtRelation", "Father");
    type(&s, "txtDetail", "No sweets");
    click(&s, "cmdSave");
    EXPECT_EQ(rows(&s, "grdInstructions"), 2);

    click(&s, "cmdReport");
    expectPdf(&s);

    // Delete removes the instruction chosen in the grid.
    chooseRow(&s, "grdInstructions", 0);
    click(&s, "cmdDelete");
    EXPECT_EQ(count("select count(*) from ParentalInst where STID = 1"), 1);
    // Deleting the first grid row leaves only the "No sweets" instruction.
    EXPECT_EQ(value("select Detail from ParentalInst where STID = 1").toString(), "No sweets");
}

TEST_P(RegisterNotesScreensTest, ComplaintsFoundByIdSavedAndPrinted)
{
    ComplaintScreen s(*m_ctx);
    // The complaint number label starts at 1 on an empty table.
    EXPECT_EQ(test::child<QLabel>(&s, "lblCpID")->text(), "1");
    // Digits only in "Student ID:".
    QTest::keyClicks(test::child<QLineEdit>(&s, "txtStID"), "2x'");
    EXPECT_EQ(test::child<QLineEdit>(&s, "txtStID")->text(), "2");
    // Return looks up the typed ID and fills in the name and section.
    QTest::keyClick(test::child<QLineEdit>(&s, "txtStID"), Qt::Key_Return);
    EXPECT_EQ(test::child<QLabel>(&s, "lblName")->text(), "Bilal Raza");
    EXPECT_EQ(test::child<QLabel>(&s, "lblSection")->text(), "Blue");
    click(&s, "cmdSave");
    // Saving without "Lodged by" is refused.
    EXPECT_EQ(lastMessage(), "Enter Lodged by Please.");
    type(&s, "txtCompBy", "Class teacher");
    type(&s, "txtDetails", "Homework missing");
    click(&s, "cmdSave");
    EXPECT_EQ(rows(&s, "grdComplaints"), 1);
    // When nothing is given to refer to, the saved ReferTo is "...".
    EXPECT_EQ(value("select ReferTo from Complaints where CpID = 1").toString(), "...");
    chooseRow(&s, "grdComplaints", 0);
    click(&s, "cmdPrint");
    expectPdf(&s);

    // A number that finds nobody leaves the form empty.
    type(&s, "txtStID", "99");
    QTest::keyClick(test::child<QLineEdit>(&s, "txtStID"), Qt::Key_Return);
    EXPECT_EQ(test::child<QLabel>(&s, "lblName")->text(), "");
    // An ID that finds nobody clears the name and the complaint grid.
    EXPECT_EQ(rows(&s, "grdComplaints"), 0);

    // An inactive pupil is refused.
    type(&s, "txtStID", "4");
    // Clear runs after ID 4 has been typed, and the save that follows is still refused.
    click(&s, "cmdClear");
    type(&s, "txtCompBy", "x");
    type(&s, "txtDetails", "y");
    click(&s, "cmdSave");
    EXPECT_EQ(lastMessage(), "Record not found");
    // The refused save adds nothing, so only the first complaint remains.
    EXPECT_EQ(count("select count(*) from Complaints"), 1);
}

TEST_P(RegisterNotesScreensTest, ContactGroupsAndPersons)
{
    PersonScreen s(*m_ctx, PersonScreen::PersonsTab);
    test::child<QTabWidget>(&s, "tabPerson")->setCurrentIndex(PersonScreen::GroupsTab);
    // The groups tab proposes group ID 1.
    EXPECT_EQ(test::child<QLineEdit>(&s, "txtGID")->text(), "1");
    type(&s, "txtGroupName", "Vendors");
    click(&s, "cmdSaveGroup");
    // After saving "Vendors", the grid shows two groups.
    EXPECT_EQ(rows(&s, "grdGroups"), 2);

    test::child<QTabWidget>(&s, "tabPerson")->setCurrentIndex(PersonScreen::PersonsTab);
    EXPECT_EQ(test::child<QLineEdit>(&s, "txtPID")->text(), "1");
    type(&s, "txtName", "Akram");
    click(&s, "cmdSavePerson");
    // A name alone is refused; the address and group are also needed.
    EXPECT_EQ(lastMessage(), "Entry is Invalid");
    test::child<QPlainTextEdit>(&s, "txtAddress")->setPlainText("Street 4, Model Town");
    ui::chooseId(test::child<QComboBox>(&s, "cboGroup"), 1);
    click(&s, "cmdSavePerson");
    // The message text is checked as the screen spells it.
    EXPECT_EQ(lastMessage(), "Recode Saved");
    EXPECT_EQ(value("select GID from Persons where PID = 1").toLongLong(), 1);
    EXPECT_EQ(rows(&s, "grdPersons"), 1);
    // With the address option chosen, the search matches on addresses, ignoring letter case.
    test::child<QRadioButton>(&s, "optAddress")->setChecked(true);
    type(&s, "txtSearch", "model");
    EXPECT_EQ(rows(&s, "grdPersons"), 1);
    type(&s, "txtSearch", "nowhere");
    EXPECT_EQ(rows(&s, "grdPersons"), 0);
    type(&s, "txtSearch", "");
    // The search is emptied before Clear so that row 0 is Akram again.
    click(&s, "cmdClearPerson");
    chooseRow(&s, "grdPersons", 0);
    EXPECT_EQ(test::child<QLineEdit>(&s, "txtName")->text(), "Akram");
    click(&s, "cmdReport");
    expectPdf(&s);
}

TEST_P(RegisterNotesScreensTest, ContactsNeedAdmissionRights)
{
    // Only the Save right of Admission and Withdrawal is removed before the screen is built.
    m_app->rights.set(Section::AdmissionWithdrawal, Right::Save, false);
    PersonScreen s(*m_ctx, PersonScreen::PersonsTab);
    EXPECT_FALSE(test::child<QPushButton>(&s, "cmdSavePerson")->isEnabled());
    EXPECT_FALSE(test::child<QPushButton>(&s, "cmdSaveGroup")->isEnabled());
    // Calling savePerson() directly, past the disabled button, still writes nothing.
    s.savePerson();
    EXPECT_EQ(count("select count(*) from Persons"), 0);
}

TEST_P(RegisterNotesScreensTest, RegisterNotesScreenshot)
{
    const UserRights all = UserRights::all();
    // Seeding goes through the logic functions with full rights, so the screens open already
    // holding data.
    saveInstruction(db(), all, {1, 0, QDate(2016, 5, 2), "Umar Raza", "Father", "Goes home with his uncle on Fridays"});
    saveInstruction(db(), all, {1, 0, QDate(2016, 5, 9), "Umar Raza", "Father", "No sweets in the tuck shop"});
    ComplaintInput c;
    c.stidText = "1";
    c.date = QDate(2016, 5, 3);
    c.lodgedBy = "Class teacher";
    c.details = "Homework missing three days running";
    c.referTo = "Principal";
    saveComplaint(db(), all, c);
    savePersonGroup(db(), all, 1, "Vendors");
    savePerson(db(), all, {"1", "Akram Electric", "Shop 4, Model Town", "0300-1234567", 1, true});
    savePerson(db(), all, {"2", "City Printers", "Urdu Bazar", "042-7654321", 1, true});

    // The three screens are built side by side; pictures are taken only in the SQLite run, but the
    // data is seeded in every run.
    ParInstScreen p(*m_ctx);
    chooseRow(&p, "grdStudents", 0);
    grab(&p, "frmParInst");
    ComplaintScreen s(*m_ctx);
    type(&s, "txtStID", "1");
    QTest::keyClick(test::child<QLineEdit>(&s, "txtStID"), Qt::Key_Return);
    grab(&s, "frmComplaints");
    PersonScreen persons(*m_ctx, PersonScreen::PersonsTab);
    grab(&persons, "frmPerson");
}

// Each TEST_P above runs once for every Dialect parameter.
INSTANTIATE_DB_TEST_SUITE_P(RegisterNotesScreensTest);

} // namespace
