/*
 * Drives the student admission form offscreen through its named controls, once for each database
 * dialect. The fixture gives every test an AppContext with all rights on a second connection, a
 * ScreenContext over it and a RecordingSink that answers yes. Each test opens one StudentScreen
 * and adds its own pupils. Tests type with real key events so validators and Enter navigation run,
 * then check focus, widget state, recorded messages and the rows written for students,
 * concessions, siblings and pictures. Other tests reach the screen through ScreenRegistry and
 * MainWindow commands, or save pictures of each tab when SCHOOL_SCREENSHOT_DIR is set.
 */
#include "../StudentsFixture.h"

#include "core/AppContext.h"
#include "shell/Commands.h"
#include "shell/screens/MainWindow.h"
#include "core/screens/Messages.h"
#include "shell/screens/ScreenRegistry.h"
#include "students/AdmissionPicture.h"
#include "students/screens/StudentScreen.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include "core/screens/DateBox.h"
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace school;
using namespace school::students;
using school::students::StudentScreen;

namespace {

// Unlike the other screen fixtures, no pupils are added here; each test adds the ones it needs.
class StudentScreenTest : public test::StudentsTest {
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
        m_sink = std::make_unique<school::ui::RecordingSink>();
        m_sink->answer = true;
    }
    void TearDown() override
    {
        // The screen is destroyed before the sink and the contexts it refers to.
        m_screen.reset();
        m_sink.reset();
        m_ctx.reset();
        m_app.reset();
        StudentsTest::TearDown();
    }

    StudentScreen& open()
    {
        m_screen = std::make_unique<StudentScreen>(*m_ctx);
        m_screen->show();
        // The screen is made the active window so that QApplication::focusWidget() reports focus
        // inside it; the focus checks depend on this.
        QApplication::setActiveWindow(m_screen.get());
        return *m_screen;
    }

    template <typename W>
    W* child(const char* name)
    {
        // The lookup is by object name among all descendants of the open screen; a miss fails the
        // test but still returns nullptr.
        W* w = m_screen->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << "no control " << name;
        return w;
    }
    QLineEdit* line(const char* name) { return child<QLineEdit>(name); }
    // Clears the box, then types real key events, so validators such as the digit refusal in
    // father names take part.
    void type(const char* name, const QString& text)
    {
        QLineEdit* e = line(name);
        e->clear();
        QTest::keyClicks(e, text);
    }
    void click(const char* name) { child<QPushButton>(name)->click(); }
    void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    // Both return an empty QString when nothing has been recorded.
    QString lastText() const { return m_sink->last() ? m_sink->last()->text : QString(); }
    QString lastTitle() const { return m_sink->last() ? m_sink->last()->title : QString(); }

    // Saves the screen's picture to $SCHOOL_SCREENSHOT_DIR/<name>.png when that is set.
    void screenshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR");
        if (dir.isEmpty() || GetParam() != Dialect::SQLite)
            return;
        QDir().mkpath(dir);
        m_screen->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    // Builds a 120 by 150 JPEG in memory: a pale background, a brown disc of radius 20 centred at
    // (60, 50) (the test < 400 is 20 squared, inside the 40–79 by 30–69 loop), and a blue block
    // over x 25–94, y 75–149.
    static QByteArray photo()
    {
        QImage img(120, 150, QImage::Format_RGB32);
        img.fill(QColor(222, 228, 236));
        for (int y = 30; y < 70; ++y)
            for (int x = 40; x < 80; ++x)
                if ((x - 60) * (x - 60) + (y - 50) * (y - 50) < 400)
                    img.setPixel(x, y, qRgb(120, 90, 70));
        for (int y = 75; y < 150; ++y)
            for (int x = 25; x < 95; ++x)
                img.setPixel(x, y, qRgb(40, 70, 140));
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "JPG");
        return bytes;
    }

    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<ScreenContext> m_ctx;
    std::unique_ptr<school::ui::RecordingSink> m_sink;
    std::unique_ptr<StudentScreen> m_screen;
};

TEST_P(StudentScreenTest, OpensEmptyWithTheNextNumbersAndDefaults)
{
    // With pupil 40 at serial 7 on file, the form proposes serial 8 and ID 41.
    addPupil(40, 7, "Older", "Father");
    StudentScreen& s = open();
    EXPECT_EQ(s.objectName(), "frmStudent");
    EXPECT_EQ(s.windowTitle(), "Student Information");
    EXPECT_EQ(line("txtSNo")->text(), "8");
    EXPECT_EQ(line("txtStID")->text(), "41");
    // The date of birth defaults to 48 months before today, so the age label begins "4y-0m-".
    EXPECT_EQ(child<ui::DateBox>("dtpDoB")->date(), QDate::currentDate().addMonths(-48));
    EXPECT_EQ(child<ui::DateBox>("dtpDOA")->date(), QDate::currentDate());
    EXPECT_EQ(child<ui::DateBox>("dtpDoB")->text(), ui::DateBox::shown(QDate::currentDate().addMonths(-48)));
    EXPECT_TRUE(child<QLabel>("lblAge")->text().startsWith("Age : 4y-0m-"));
    EXPECT_TRUE(child<QRadioButton>("optMale")->isChecked());
    EXPECT_TRUE(child<QRadioButton>("optNew")->isChecked());
    EXPECT_EQ(child<QComboBox>("cboReligion")->currentText(), "ISLAM");
    EXPECT_EQ(child<QComboBox>("cboNationality")->currentText(), "PAKISTANI");
    EXPECT_EQ(child<QComboBox>("cboClass")->currentData().toInt(), 1);
    // Class One has two sections.
    EXPECT_EQ(child<QComboBox>("cboSection")->count(), 2);
    EXPECT_EQ(child<QComboBox>("cboAdmClass")->currentText(), "One");
    EXPECT_TRUE(child<QCheckBox>("chkSchoolLevel")->isChecked());
    EXPECT_FALSE(child<QComboBox>("cboClass")->isEditable());
    EXPECT_EQ(child<QTabWidget>("SSTab1")->currentIndex(), 0);
    EXPECT_FALSE(child<QPushButton>("cmdAddImage")->isEnabled());
    // Class One is of level 1: only the first admission number is open.
    EXPECT_TRUE(line("txtADNo1")->isEnabled());
    EXPECT_FALSE(line("txtADNo2")->isEnabled());
    // Class Nine (level 3) opens three.
    auto* cls = child<QComboBox>("cboClass");
    // Choosing class id 2 also sets the admission class to Nine and unticks chkSchoolLevel.
    cls->setCurrentIndex(cls->findData(2));
    EXPECT_TRUE(line("txtADNo3")->isEnabled());
    EXPECT_FALSE(line("txtADNo4")->isEnabled());
    EXPECT_EQ(child<QComboBox>("cboAdmClass")->currentText(), "Nine");
    EXPECT_FALSE(child<QCheckBox>("chkSchoolLevel")->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), line("txtStID"));
}

// A new admission is offered the admission fee where its class's structure has one.
TEST_P(StudentScreenTest, ANewAdmissionIsOfferedTheAdmissionFeeOfItsClass)
{
    // Only class 2's structure has an admission fee, so chkAdm is ticked for class 2 and unticked
    // for class 1.
    setFee(2, {{fees::FeeColumn::Tuition, 1500}, {fees::FeeColumn::Admission, 3000}});
    setFee(1, {{fees::FeeColumn::Tuition, 1000}});
    open();
    auto* cls = child<QComboBox>("cboClass");
    auto* adm = child<QCheckBox>("chkAdm");
    cls->setCurrentIndex(cls->findData(2));
    EXPECT_TRUE(adm->isChecked());
    cls->setCurrentIndex(cls->findData(1));
    EXPECT_FALSE(adm->isChecked());
}

TEST_P(StudentScreenTest, EnterMovesOnAndAnAdmissionIsSavedWhole)
{
    StudentScreen& s = open();
    // A free ID and Enter: the cursor goes to the name.
    type("txtStID", "501");
    enter(line("txtStID"));
    EXPECT_EQ(QApplication::focusWidget(), line("txtName"));
    QTest::keyClicks(QApplication::focusWidget(), "Sean O'Brien");
    enter(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget(), line("txtFName"));
    // The digit is dropped as typed, and the apostrophe is kept.
    QTest::keyClicks(QApplication::focusWidget(), "Patrick O'Brien9");   // the digit is refused
    enter(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget(), line("txtMName"));
    EXPECT_EQ(line("txtFName")->text(), "Patrick O'Brien");
    // Enter walks the form in its order, through dates, options and lists alike.
    for (const char* next : {"dtpDoB", "dtpDOA", "optMale", "cboReligion", "cboNationality", "txtRegNo",
                             "txtRemarks", "txtAddress"}) {
        enter(QApplication::focusWidget());
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), next);
    }
    child<ui::DateBox>("dtpDoB")->setDate(QDate::currentDate().addYears(-6));
    type("txtAddress", "12 King's Road");
    // Ten digits leave the cell box white; the eleventh turns it light green.
    type("txtCellNo", "0300123456");
    EXPECT_EQ(line("txtCellNo")->property("cellColour").toInt(), int(CellColour::White));
    QTest::keyClicks(line("txtCellNo"), "7");
    EXPECT_EQ(line("txtCellNo")->property("cellColour").toInt(), int(CellColour::LightGreen));

    click("cmdSave");
    EXPECT_EQ(lastTitle(), "Save");
    EXPECT_EQ(lastText(), "Student Record Saved");
    EXPECT_TRUE(s.isEditing());
    EXPECT_EQ(s.loadedStid(), 501);
    // The cell number is stored with its 11 digits, an empty contact is saved as "000", and the
    // guardian is copied from the father's name.
    EXPECT_EQ(db().rows("select Name, FName, Address, CellNo, Contact, Guardian from Student where sTID = 501").at(0),
              (Row{"Sean O'Brien", "Patrick O'Brien", "12 King's Road", "03001234567", "000", "Patrick O'Brien"}));
    EXPECT_EQ(line("txtContact")->text(), "000");
    // After the save the form is editing pupil 501, and the picture button is enabled.
    EXPECT_TRUE(child<QPushButton>("cmdAddImage")->isEnabled());
}

TEST_P(StudentScreenTest, RefusedChecksPutTheCursorInTheField)
{
    open();
    type("txtName", "Ahmed");
    click("cmdSave");
    EXPECT_EQ(lastTitle(), "Save");
    // The father's name is checked before anything is written, with an Error icon.
    EXPECT_EQ(lastText(), "Student Father Name is invalid");
    EXPECT_EQ(m_sink->last()->icon, school::ui::MessageIcon::Error);
    // The refusal puts the cursor in the field it names.
    EXPECT_EQ(QApplication::focusWidget(), line("txtFName"));
    EXPECT_EQ(count("select count(*) from Student"), 0);
}

TEST_P(StudentScreenTest, TheIdOfAWithdrawnPupilOpensNoFormForHim)
{
    addPupil(9, 1, "Withdrawn Boy", "Father", false);
    StudentScreen& s = open();
    type("txtStID", "9");
    enter(line("txtStID"));
    // Entering a withdrawn ID shows a "Withdrawn" message with his name, and the form stays on a
    // new record.
    EXPECT_EQ(lastTitle(), "Withdrawn");
    EXPECT_TRUE(lastText().contains("Withdrawn Boy"));
    EXPECT_FALSE(s.isEditing());
    EXPECT_EQ(line("txtStID")->text(), "10");   // a new ID is proposed instead
    // Saving what is typed now admits a new pupil and leaves pupil 9 alone.
    type("txtName", "New Boy");
    type("txtFName", "Someone");
    click("cmdSave");
    EXPECT_EQ(db().rows("select Name, ACT from Student where sTID = 9").at(0), (Row{"Withdrawn Boy", 0}));
    EXPECT_EQ(value("select Name from Student where sTID = 10").toString(), "New Boy");
    // Typing his ID back over the form and pressing Save is refused too.
    click("cmdClear");
    type("txtStID", "9");
    type("txtName", "Intruder");
    type("txtFName", "Someone");
    // A save whose typed ID belongs to a withdrawn pupil is refused, so his row keeps its name.
    click("cmdSave");
    EXPECT_EQ(lastTitle(), "Withdrawn");
    EXPECT_EQ(value("select Name from Student where sTID = 9").toString(), "Withdrawn Boy");
}

TEST_P(StudentScreenTest, SearchBoxAndBrowsing)
{
    addPupil(1, 1, "Ali Raza", "Umar");
    addPupil(2, 2, "Ali Khan", "Umar", false);
    addPupil(3, 3, "Bilal Ali", "Zaid");
    addPupil(4, 4, "Zara", "Umar");
    StudentScreen& s = open();
    auto* grid = child<QTableView>("grdSearch");
    type("txtSearch", "ali");
    ASSERT_TRUE(grid->isVisible());
    // Name search matches anywhere in the name, ignoring letter case: "Ali Raza" and "Bilal Ali".
    EXPECT_EQ(grid->model()->rowCount(), 2);   // the withdrawn Ali Khan is not offered
    enter(line("txtSearch"));
    // Enter in the search box moves focus to the result grid.
    EXPECT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Down);
    enter(grid);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_EQ(s.loadedStid(), 3);   // "Ali Raza", then "Bilal Ali" by name
    EXPECT_EQ(line("txtName")->text(), "Bilal Ali");

    child<QRadioButton>("optSearchFName")->setChecked(true);
    type("txtSearch", "UMAR");
    // Father-name search for "UMAR" finds pupils 1 and 4; withdrawn pupil 2 is left out.
    EXPECT_EQ(grid->model()->rowCount(), 2);
    // Escape hides the result grid.
    QTest::keyClick(line("txtSearch"), Qt::Key_Escape);
    EXPECT_FALSE(grid->isVisible());

    // Previous and next walk the serial numbers of active pupils only.
    s.previousRecord();
    EXPECT_EQ(s.loadedStid(), 1);
    // Previous from serial 1, with pupil 2 withdrawn, stays on 1.
    s.previousRecord();
    EXPECT_EQ(s.loadedStid(), 1);
    s.nextRecord();
    EXPECT_EQ(s.loadedStid(), 3);
    click("cmdNext");
    EXPECT_EQ(s.loadedStid(), 4);
    s.nextRecord();
    // Next at the last active pupil stays on 4.
    EXPECT_EQ(s.loadedStid(), 4);
    s.clearRecord();
    EXPECT_FALSE(s.isEditing());
    // After Clear, the next serial is 5.
    EXPECT_EQ(line("txtSNo")->text(), "5");
    // Previous from a cleared form goes to the last active pupil.
    s.previousRecord();
    EXPECT_EQ(s.loadedStid(), 4);
}

TEST_P(StudentScreenTest, ConcessionTypesFollowTheFeeStructure)
{
    setFee(1, {{fees::FeeColumn::Tuition, 1501}, {fees::FeeColumn::Admission, 3000}});
    addPupil(5, 5, "Ahmed", "Bashir");
    StudentScreen& s = open();
    ASSERT_TRUE(s.loadStudent(5));
    s.showTab(StudentScreen::ConcessionTab);
    auto* avail = child<QCheckBox>("chkConcession");
    auto* tuition = child<QComboBox>("cboTTu");
    // The concession lists stay disabled until "chkConcession" is ticked.
    EXPECT_FALSE(tuition->isEnabled());
    avail->setChecked(true);
    EXPECT_TRUE(tuition->isEnabled());
    EXPECT_FALSE(child<QComboBox>("cboTTrans")->isEnabled());      // needs "Avail Transport"
    EXPECT_FALSE(child<QComboBox>("cboTHostelFee")->isEnabled());  // needs "Avail Hostel"
    tuition->setCurrentText("Half");
    // Half of the 1501 tuition is shown as 751.
    EXPECT_EQ(line("txtTutionF")->text(), "751");
    child<QComboBox>("cboTReg")->setCurrentText("Full");
    // Full registration is the 3000 admission amount.
    EXPECT_EQ(line("txtRegF")->text(), "3000");
    click("cmdStructure");
    EXPECT_EQ(lastTitle(), "Concession");
    // Without a reason the concession is refused with an Information icon.
    EXPECT_EQ(lastText(), "Enter reason for concession please.");
    EXPECT_EQ(m_sink->last()->icon, school::ui::MessageIcon::Information);
    type("txtReason", "Teacher's son");
    click("cmdStructure");
    EXPECT_EQ(db().rows("select TutionF, TTu, RegF, TReg, reason from Concession where STID = 5").at(0),
              (Row{751.0, "Half", 3000.0, "Full", "Teacher's son"}));
    // Reloading pupil 5 restores the tick, the type and the amount from the saved Concession row.
    ASSERT_TRUE(s.loadStudent(5));
    EXPECT_TRUE(child<QCheckBox>("chkConcession")->isChecked());
    EXPECT_EQ(child<QComboBox>("cboTTu")->currentText(), "Half");
    EXPECT_EQ(line("txtTutionF")->text(), "751");
}

TEST_P(StudentScreenTest, SiblingsTabLinksAndAsksOnAnotherFather)
{
    addPupil(1, 1, "Ali", "Aslam");
    addPupil(2, 2, "Sara", "ASLAM");
    addPupil(3, 3, "Omar", "Khalid");
    StudentScreen& s = open();
    ASSERT_TRUE(s.loadStudent(1));
    s.showTab(StudentScreen::SiblingsTab);
    // The concession Save button is hidden while the siblings tab is shown.
    EXPECT_FALSE(child<QPushButton>("cmdStructure")->isVisible());
    type("txtSibID", "2");
    enter(line("txtSibID"));
    EXPECT_EQ(child<QLabel>("lblSibName")->text(), "Sara");
    // The class label reads as class name, then section in parentheses.
    EXPECT_EQ(child<QLabel>("lblSibClass")->text(), "One ( Red )");
    m_sink->clear();
    click("cmdSibAdd");
    EXPECT_TRUE(m_sink->shown.empty());   // same father in another letter case: no question
    // The grid lists both linked pupils.
    EXPECT_EQ(child<QTableView>("grdSibling")->model()->rowCount(), 2);

    type("txtSibID", "3");
    m_sink->answer = false;
    click("cmdSibAdd");
    EXPECT_EQ(lastTitle(), "Unmatched");
    EXPECT_EQ(lastText(), "Father Name is not matching. Do you want to add it anyway?");
    // The question is declined, so pupil 3 gets no sibling group (0).
    EXPECT_EQ(siblingGroupOf(db(), 3), 0);
    EXPECT_TRUE(child<QPushButton>("cmdSibRemove")->isEnabled());

    // A new pupil: the link waits for Save and is written with him.
    s.clearRecord();
    type("txtName", "Bilal");
    type("txtFName", "Aslam");
    type("txtSibID", "2");
    click("cmdSibAdd");
    // An unsaved pupil holds the link as pending, while the grid already shows both pupils.
    EXPECT_EQ(s.pendingSibling(), 2);
    EXPECT_EQ(child<QTableView>("grdSibling")->model()->rowCount(), 2);
    click("cmdSave");
    // The new pupil takes ID 4, and saving puts him into the group that pupils 1 and 2 share.
    EXPECT_EQ(siblingGroupOf(db(), 4), siblingGroupOf(db(), 1));
}

TEST_P(StudentScreenTest, PhotographAddedShownAndExported)
{
    addPupil(5, 5, "Ahmed", "Bashir");
    QTemporaryDir dir;
    const QString file = dir.filePath("photo.jpg");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(photo());
    }
    StudentScreen& s = open();
    // The chooser callback replaces the file dialog, and the desktop folder redirects where
    // downloads are written.
    s.setFileChooser([&](QWidget*) { return file; });
    s.setDesktopFolder(dir.filePath("Desktop"));
    QDir().mkpath(dir.filePath("Desktop"));
    ASSERT_TRUE(s.loadStudent(5));
    click("cmdAddImage");
    EXPECT_FALSE(child<QLabel>("picStudent")->pixmap().isNull());
    click("cmdDownloadImage");
    // The export goes to "Student Images/<ID> <Name>/(<ID>-<Name>).jpg" under the desktop folder,
    // with native separators.
    EXPECT_EQ(lastText(), "Downloaded to : "
                              + QDir::toNativeSeparators(dir.filePath("Desktop/Student Images/5 Ahmed/(5-Ahmed).jpg")));
    click("cmdDeleteImage");
    // Deleting the image clears the stored picture and sets the label back to "No picture".
    EXPECT_TRUE(loadPicture(db(), 5).isEmpty());
    EXPECT_EQ(child<QLabel>("picStudent")->text(), "No picture");
}

TEST_P(StudentScreenTest, DeleteAsksAndRemoves)
{
    addPupil(5, 5, "Ahmed", "Bashir");
    StudentScreen& s = open();
    type("txtStID", "77");
    click("cmdDelete");
    EXPECT_EQ(lastTitle(), "Record");
    // An ID with no record is refused before any question is asked.
    EXPECT_EQ(lastText(), "Record does not exists");
    ASSERT_TRUE(s.loadStudent(5));
    m_sink->answer = false;
    click("cmdDelete");
    EXPECT_EQ(lastText(), "Are you sure to delete the selected student?");
    // Declining the question keeps the pupil.
    EXPECT_EQ(count("select count(*) from Student"), 1);
    m_sink->answer = true;
    click("cmdDelete");
    EXPECT_EQ(count("select count(*) from Student"), 0);
    // After a confirmed delete the form returns to a new record.
    EXPECT_FALSE(s.isEditing());
}

TEST_P(StudentScreenTest, TheMainWindowReachesItByNameAndRecordCommands)
{
    school::ui::registerScreens();
    EXPECT_TRUE(ScreenRegistry::has(QStringLiteral("frmStudent")));
    StudentScreen& s = open();
    // The menu commands call these by signature through the meta-object, so each normalised
    // signature must exist.
    for (const char* slot : {"saveRecord()", "previousRecord()", "nextRecord()", "clearRecord()", "showTab(int)"})
        EXPECT_GE(s.metaObject()->indexOfMethod(slot), 0) << slot;
}

// The Adminssion menu (after its class and section checks) and the toolbar's Student button
// open the real screen; Record Navigation's Save, Next, Previous and Clear reach it.
TEST_P(StudentScreenTest, OpenedFromTheMainWindowAndDrivenByItsMenu)
{
    school::ui::registerScreens();
    addPupil(1, 1, "Ali", "Aslam");
    addPupil(2, 2, "Sara", "Aslam", false);
    addPupil(3, 3, "Omar", "Khalid");
    QTemporaryDir dir;
    // The workstation paths point into a temporary directory for the duration of the test.
    m_app->paths = WorkstationPaths::under(dir.path());
    // Empty rights mean the view right of Admission and Withdrawal is missing.
    m_app->rights = UserRights();
    school::ui::MainWindow w(*m_app);
    w.resize(1400, 900);
    w.show();
    w.loggedIn();
    // Without the view right of Admission and Withdrawal the screen stays shut.
    w.runCommand("mnuAdmis");
    EXPECT_EQ(w.findScreen("frmStudent"), nullptr);
    EXPECT_EQ(lastText(), "You do not have the rights to view this form.");
    m_app->rights = UserRights::all();
    // loggedIn() is called again so the window takes up the new rights.
    w.loggedIn();
    w.runCommand("M3");
    auto* screen = qobject_cast<StudentScreen*>(w.findScreen("frmStudent"));
    ASSERT_NE(screen, nullptr);
    // Record navigation follows the active subwindow, so the screen's subwindow is activated
    // before updateRecordNavigation().
    w.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(screen->parentWidget()));
    w.updateRecordNavigation();
    EXPECT_TRUE(w.commandAction("mnuRecordNav")->isVisible());

    w.commandAction("mnuStdPrev")->trigger();
    // Previous from the empty form goes to the last active pupil, 3.
    EXPECT_EQ(screen->loadedStid(), 3);
    w.commandAction("mnuStdPrev")->trigger();
    EXPECT_EQ(screen->loadedStid(), 1);   // the withdrawn pupil is skipped
    w.commandAction("mnuStdNext")->trigger();
    EXPECT_EQ(screen->loadedStid(), 3);
    screen->findChild<QLineEdit*>("txtName")->setText("Omar Farooq");
    w.commandAction("mnuSave")->trigger();
    EXPECT_EQ(lastText(), "Student Record Saved");
    EXPECT_EQ(value("select Name from Student where sTID = 3").toString(), "Omar Farooq");
    w.commandAction("mnuStdClear")->trigger();
    EXPECT_FALSE(screen->isEditing());
    // Clear from the menu proposes ID 4, one past the highest ID on file.
    EXPECT_EQ(screen->findChild<QLineEdit*>("txtStID")->text(), "4");
}

// Pictures of every tab with a pupil on file, for the documentation.
TEST_P(StudentScreenTest, Screenshots)
{
    // The fee structure, vehicle 7 and the open month with transport and hostel heads give the
    // month-fee and transport tabs something to show.
    setFee(1, {{fees::FeeColumn::Tuition, 1500}, {fees::FeeColumn::Computer, 200}, {fees::FeeColumn::HostelFee, 4000}});
    addVehicle(7, 2, 800);
    fees::HeadSwitches month;
    month.transport = true;
    month.hostelFee = true;
    openMonth(QStringLiteral("Apr-2016"), month);
    addPupil(2, 2, "Ayesha Siddiqui", "Muhammad Siddiqui");
    StudentScreen& s = open();
    type("txtName", "Hamza Siddiqui");
    type("txtFName", "Muhammad Siddiqui");
    type("txtMName", "Fatima");
    child<ui::DateBox>("dtpDoB")->setDate(QDate::currentDate().addYears(-7).addDays(-40));
    type("txtAddress", "House 14, Street 3, Gulberg");
    type("txtContact", "0423567890");
    type("txtCellNo", "03001234567");
    type("txtCNIC", "35202-1234567-1");
    type("txtFOccupation", "Engineer");
    type("txtFQual", "B.Sc Engineering");
    type("txtLastSchool", "City Grammar School");
    type("txtLastClass", "Prep");
    type("txtRegNo", "R-2016-044");
    child<QCheckBox>("chkTransport")->setChecked(true);
    type("txtVID", "7");
    enter(line("txtVID"));
    type("txtSibID", "2");
    enter(line("txtSibID"));
    click("cmdSibAdd");
    click("cmdSave");
    ASSERT_TRUE(s.isEditing());
    // The picture is stored directly, then the pupil is reloaded so the photo appears in the shot.
    storePicture(db(), allRights(), s.loadedStid(), photo());
    ASSERT_TRUE(s.loadStudent(s.loadedStid()));
    s.resize(1280, 700);
    // Like the later calls, this writes nothing unless SCHOOL_SCREENSHOT_DIR is set and the
    // dialect is SQLite.
    screenshot("frmStudent");
    s.showTab(StudentScreen::ConcessionTab);
    child<QCheckBox>("chkConcession")->setChecked(true);
    type("txtReason", "Sibling in school");
    child<QComboBox>("cboTTu")->setCurrentText("Half");
    screenshot("frmStudent-concession");
    s.showTab(StudentScreen::MonthFeesTab);
    screenshot("frmStudent-monthfees");
    s.showTab(StudentScreen::SiblingsTab);
    screenshot("frmStudent-siblings");
    s.showTab(StudentScreen::TransportTab);
    type("txtSearch", "siddiqui");
    screenshot("frmStudent-search");
}

// Each TEST_P above runs once for every Dialect parameter.
INSTANTIATE_DB_TEST_SUITE_P(StudentScreenTest);

} // namespace
