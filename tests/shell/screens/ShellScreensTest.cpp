/*
 * Builds the options, institution, dashboard and main-window screens against a test database for
 * each dialect, with RecordingHost standing in for the main window. SetUp makes the shell tables
 * through the fixture's connection, then gives the screens a second connection, a user named
 * office and the rights from officeManager. Most tests act on a screen's widgets and then read
 * what was stored, either through db() or through yet another connection, so stored values are
 * checked rather than widget state. The screenshot test runs only on SQLite, and its pictures are
 * kept only when SCHOOL_SCREENSHOTS is set.
 */
#include "common/DbFixture.h"
#include "common/ScreenTest.h"
#include "core/AppContext.h"
#include "shell/Dashboard.h"
#include "core/InstitutionInfo.h"
#include "core/SchoolImages.h"
#include "shell/screens/DashboardScreen.h"
#include "shell/screens/InfoScreen.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/OptionsScreen.h"
#include "shell/screens/ScreenRegistry.h"
#include "core/Options.h"
#include "../ShellTables.h"
#include "../ShellTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace school;
using school::test::DbTest;
using school::test::MessageRecorder;
using Col = Options::Column;

namespace {

// Screenshots go to $SCHOOL_SCREENSHOTS when it is set.
void keepScreenshot(QWidget& w, const QString& name)
{
    // With the variable unset nothing is written. The folder is created so the save can succeed,
    // and a failed save is ignored, so a picture can never fail a test.
    const QString folder = qEnvironmentVariable("SCHOOL_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(QDir(folder).filePath(name));
}

// Grants Save, Edit and View on GeneralSections and SmsManagement, and nothing on any other
// section.
UserRights officeManager()
{
    UserRights r;
    for (Section s : {Section::GeneralSections, Section::SmsManagement}) {
        r.set(s, Right::Save, true);
        r.set(s, Right::Edit, true);
        r.set(s, Right::View, true);
    }
    return r;
}

// Records what the screens ask of the main window.
struct RecordingHost : ScreenHost {
    // Only runCommand keeps anything: each command name a screen asks for is appended here, in
    // order, for the tests to compare.
    QStringList pressed;
    void runCommand(const QString& name) override { pressed << name; }
    void loggedIn() override {}
    void loggedOff() override {}
    void closeScreens() override {}
    void showChild(QWidget*) override {}
    void exitProgram() override {}
};

class ShellScreensTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // When the base fixture skipped this dialect, nothing more is prepared and TearDown still
        // runs.
        if (IsSkipped())
            return;
        // The tables are made through the fixture's own connection before the screens get theirs,
        // so the screens find them.
        school::test::makeShellTables(db());
        ctx.db = secondConnection();
        ctx.rights = officeManager();
        ctx.currentUser = "office";
        ctx.currentUserId = 3;
        ctx.paths = WorkstationPaths::under(dir.path());
        ctx.computerName = "TESTPC";
        screen = std::make_unique<ScreenContext>(ScreenContext{ctx, &host});
    }
    // The screen context goes first, then the screens' connection, and only then the fixture's
    // teardown, so no connection from this test outlives the database.
    void TearDown() override
    {
        screen.reset();
        ctx.db.reset();
        DbTest::TearDown();
    }
    QString mono() const { return ctx.paths.monoFolder; }
    template <class T>
    T* child(QWidget& w, const char* name) { return school::test::child<T>(w, name); }

    QTemporaryDir dir;
    AppContext ctx;
    RecordingHost host;
    std::unique_ptr<ScreenContext> screen;
};

TEST_P(ShellScreensTest, OptionsCheckBoxesWriteAtOnceAndFollowTheRights)
{
    ui::OptionsScreen w(*screen);
    auto* principal = child<QCheckBox>(w, "chkPrincipal");
    auto* smsFee = child<QCheckBox>(w, "chkSmsFee");
    auto* note = child<QCheckBox>(w, "chkNote");
    auto* noteText = child<QLineEdit>(w, "txtNote");
    EXPECT_TRUE(principal->isEnabled());
    // The note text box is enabled only while the note check box is ticked. Ticking it at 260
    // turns it on.
    EXPECT_FALSE(noteText->isEnabled());   // only while the note is used

    principal->click();
    smsFee->click();
    note->click();
    EXPECT_TRUE(noteText->isEnabled());
    noteText->setText("Fees are due by the 10th");
    // setText does not emit editingFinished, so the signal is emitted by hand to trigger the write
    // a person's leaving the field would.
    emit noteText->editingFinished();
    auto* code = child<QLineEdit>(w, "txtSchoolCode");
    code->setText("23");
    emit code->editingFinished();
    EXPECT_EQ(ctx.institutionCode, 23);

    // A separate connection reads rows 2, 3, 26, 27 and 6, showing each change reached the
    // database at once, with no Save pressed.
    auto other = secondConnection();
    EXPECT_EQ(Options::read(*other, 2, Col::CHK).toInt(), 1);
    EXPECT_EQ(Options::text(*other, 3, Col::Valu2), "1");
    EXPECT_EQ(Options::text(*other, 26, Col::Valu2), "1");
    EXPECT_EQ(Options::text(*other, 27, Col::Valu2), "Fees are due by the 10th");
    EXPECT_EQ(Options::read(*other, 6, Col::CHK).toInt(), 23);

    // The tag is saved from the first tab only, and never blank.
    auto* tag = child<QLineEdit>(w, "txtTag");
    tag->setText("  ");
    child<QPushButton>(w, "cmdSave")->click();
    // A tag of only spaces is not stored; row 18 reads VEMA. A real tag replaces it and also
    // becomes the context's SMS signature.
    EXPECT_EQ(Options::text(*other, 18, Col::Valu), "VEMA");
    tag->setText("GREEN");
    child<QPushButton>(w, "cmdSave")->click();
    EXPECT_EQ(Options::text(*other, 18, Col::Valu), "GREEN");
    EXPECT_EQ(ctx.smsSignature, "GREEN");

    // A user with the SMS rights only.
    UserRights sms;
    // A user with only SMS Save: the SMS boxes stay usable, the rest are disabled. Disabled boxes
    // still show the stored state, so chkPrincipal stays ticked from 258.
    sms.set(Section::SmsManagement, Right::Save, true);
    ctx.rights = sms;
    ui::OptionsScreen limited(*screen);
    EXPECT_TRUE(child<QCheckBox>(limited, "chkSmsAttendance")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(limited, "chkPrincipal")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(limited, "chkExam")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(limited, "cmdBrowse1")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(limited, "cmdSave")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(limited, "txtSchoolCode")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(limited, "chkPrincipal")->isChecked());   // shows what is stored
}

TEST_P(ShellScreensTest, OptionsImageChoiceTouchesNoOtherFile)
{
    QDir().mkpath(mono());
    const QByteArray principal = school::test::writePicture(QDir(mono()).filePath("Principal.jpg"), Qt::red);
    school::test::writeFile(QDir(mono()).filePath("ScName.txt"), "A\nB\n");
    const QByteArray crest = school::test::writePicture(dir.filePath("crest.jpg"), Qt::blue, "JPG", QSize(120, 120));
    // The file is named like a picture but holds text, so the check must go by the file's content,
    // not its name.
    school::test::writeFile(dir.filePath("readme.jpg"), "text pretending to be a picture");

    ui::OptionsScreen w(*screen);
    MessageRecorder sink;
    EXPECT_TRUE(w.chooseImage(1, dir.filePath("crest.jpg")));
    EXPECT_TRUE(sink.messages.empty());
    // A file that is not a picture returns false and shows an error that says so. Slot 4 stays
    // empty in the database.
    EXPECT_FALSE(w.chooseImage(4, dir.filePath("readme.jpg")));
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_EQ(sink.messages.back().icon, school::ui::MessageIcon::Error);
    EXPECT_TRUE(sink.messages.back().text.contains("is not a picture"));

    QStringList files = QDir(mono()).entryList(QDir::Files);
    files.sort();
    // After both choices the folder holds exactly these three files. The principal's picture is
    // unchanged, and the chosen crest is copied byte for byte as SchoolMono.jpg.
    EXPECT_EQ(files, (QStringList{"Principal.jpg", "ScName.txt", "SchoolMono.jpg"}));
    EXPECT_EQ(school::test::readFile(QDir(mono()).filePath("Principal.jpg")), principal);
    EXPECT_EQ(school::test::readFile(QDir(mono()).filePath("SchoolMono.jpg")), crest);
    EXPECT_TRUE(Options::picture(db(), 4).isEmpty());
    EXPECT_FALSE(child<QLabel>(w, "Image1")->pixmap().isNull());
    EXPECT_FALSE(child<QLabel>(w, "Image2")->pixmap().isNull());
}

TEST_P(ShellScreensTest, InfoSaveNeedsANameAndWritesTheTitleFile)
{
    ui::InfoScreen w(*screen);
    MessageRecorder sink;
    // Saving with no name shows an error and stops.
    child<QPushButton>(w, "cmdSave")->click();
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_EQ(sink.messages.back().title, "Information");
    EXPECT_EQ(sink.messages.back().text, "Enter institution Name Please");
    EXPECT_EQ(sink.messages.back().icon, school::ui::MessageIcon::Error);

    sink.messages.clear();
    child<QLineEdit>(w, "txtName")->setText("Iqra Model School");
    child<QLineEdit>(w, "txtAddress")->setText("House 4, Street 9");
    child<QLineEdit>(w, "txtCity")->setText("Multan");
    child<QPushButton>(w, "cmdSave")->click();
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(Options::text(db(), 2, Col::Valu), "Iqra Model School");
    EXPECT_EQ(Options::text(db(), 19, Col::Valu), "Multan");
    // The title file gets the name on its first line, and the address and city joined by one space
    // on the second. Here that is "House 4, Street 9" then " Multan".
    EXPECT_EQ(school::test::readFile(QDir(mono()).filePath("ScName.txt")), "Iqra Model School\nHouse 4, Street 9 Multan\n");
    EXPECT_EQ(ctx.schoolName, "Iqra Model School");

    child<QPushButton>(w, "cmdClear")->click();
    EXPECT_EQ(child<QLineEdit>(w, "txtName")->text(), "");
    EXPECT_EQ(Options::text(db(), 2, Col::Valu), "Iqra Model School");   // Clear writes nothing

    // With no rights, Save and Browse are disabled, but the fields still load what is stored.
    ctx.rights = UserRights();
    ui::InfoScreen readOnly(*screen);
    EXPECT_FALSE(child<QPushButton>(readOnly, "cmdSave")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(readOnly, "cmdBrowse")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(readOnly, "txtName")->text(), "Iqra Model School");
}

TEST_P(ShellScreensTest, DashboardShowsFiguresAndDoesItsHousekeeping)
{
    school::test::addClassAndSection(db());
    school::test::addStudent(db(), 1, "Male", 1);
    school::test::addStudent(db(), 2, "Female", 1);
    // One expense of 15250 dated today; the dashboard shows it as "15,250" with a thousands
    // separator.
    db().exec("insert into Exp (SNO, Dat, Amount) values (1, ?, 15250)", {QDate::currentDate()});
    Options::write(db(), 2, Col::Valu, "Iqra Model School");
    Options::write(db(), 19, Col::Valu, "Multan");
    // Rows 14 and 22 are emptied so the test can see the dashboard fill them with "0" as it opens.
    db().exec("update SysOP set Valu2 = null where SNO in (14, 22)");

    ui::DashboardScreen w(*screen);
    EXPECT_EQ(child<QLabel>(w, "lblStudents")->text(), "2");
    EXPECT_EQ(child<QLabel>(w, "lblGirls")->text(), "1");
    EXPECT_EQ(child<QLabel>(w, "lblExpenses")->text(), "15,250");
    // The title label is the name and the city joined by two spaces.
    EXPECT_EQ(child<QLabel>(w, "lblTitle")->text(), "Iqra Model School  Multan");
    EXPECT_EQ(child<QLabel>(w, "lblVersion")->text(), QString("Version ") + SCHOOL_VERSION);
    EXPECT_EQ(Options::text(db(), 14, Col::Valu2), "0");
    EXPECT_EQ(Options::text(db(), 22, Col::Valu2), "0");
    EXPECT_EQ(cardSchoolName(db()), "Iqra Model School");   // the "0" is not a school name
    EXPECT_EQ(school::test::readFile(QDir(mono()).filePath("ScName.txt")), "Iqra Model School\nMultan\n");

    // Buttons press commands of the main window's table; those whose screens are not built are hidden.
    EXPECT_EQ(child<QPushButton>(w, "Command3")->isVisibleTo(&w), ScreenRegistry::has(QStringLiteral("frmFeeAdj")));
    child<QPushButton>(w, "cmdClose")->click();
    // Close does not shut the screen itself; it asks the host for the mnuexit command.
    EXPECT_EQ(host.pressed, QStringList{"mnuexit"});
}

// The three screens as a person sees them, with a little data.
TEST_P(ShellScreensTest, Screenshots)
{
    if (GetParam() != Dialect::SQLite)
        GTEST_SKIP() << "screenshots are taken once";
    // Screens are registered so runCommand below can build the options and info screens.
    school::ui::registerScreens();
    school::test::addClassAndSection(db());
    for (int id = 1; id <= 37; ++id)
        school::test::addStudent(db(), id, id % 3 ? "Male" : "Female", id == 5 ? 0 : 1);
    db().execMany("insert into Emp (EID, Name, ACT) values (?, ?, ?)", {{1, "A", 1}, {2, "B", 1}, {3, "C", 1}});
    db().exec("insert into Exp (SNO, Dat, Amount) values (1, ?, 15250)", {QDate::currentDate()});
    db().exec("insert into FeeMonthCrt (SNO, Mont, Clos) values (1, ?, 0)", {monthText(QDate::currentDate())});
    for (int id = 1; id <= 37; ++id)
        db().exec("insert into MonthFee (STID, SNO, Mont, Total, Bal) values (?, 1, ?, 2500, ?)",
                  {id, monthText(QDate::currentDate()), id % 4 ? 0 : 2500});
    db().exec("insert into BalSheet (EID, Pay, PrevC, Pother, DAdv, DOP, Dother) values (1, 32000, 0, 1500, 2000, 0, 0)");
    db().exec("insert into MonthSalary (SNO, EID, Mont, Paid) values (1, 1, 'Mar-2025', 31500)");
    InstitutionFields f;
    f.name = "Iqra Model High School";
    f.city = "Multan";
    f.address = "House 4, Street 9";
    f.head = "Mrs Saima Akhtar";
    f.contact = "061-4512345";
    f.type = "Secondary School";
    f.email = "office@iqra.example";
    saveInstitution(db(), officeManager(), f);
    QImage logo(200, 200, QImage::Format_RGB32);
    logo.fill(QColor(0x1d, 0x35, 0x57));
    {
        QPainter p(&logo);
        p.setPen(Qt::white);
        p.setFont(QFont("DejaVu Sans", 60, QFont::Bold));
        p.drawText(logo.rect(), Qt::AlignCenter, "IM");
    }
    logo.save(dir.filePath("logo.png"));
    // The logo and signature are stored as school images 1 and 2 into the picture folder with
    // office-manager rights, so the options screen has pictures to show.
    storeSchoolImage(db(), officeManager(), 1, dir.filePath("logo.png"), mono());
    QImage sign(300, 100, QImage::Format_RGB32);
    sign.fill(Qt::white);
    {
        QPainter p(&sign);
        p.setPen(QPen(Qt::darkBlue, 3));
        p.drawLine(20, 70, 120, 30);
        p.drawLine(120, 30, 200, 75);
        p.drawLine(200, 75, 280, 35);
    }
    sign.save(dir.filePath("sign.png"));
    storeSchoolImage(db(), officeManager(), 2, dir.filePath("sign.png"), mono());

    ui::MainWindow main(ctx);
    main.resize(1280, 800);
    main.show();
    // All rights are given after the window is built and before loggedIn, so the window, whose
    // dashboard is grabbed, opens as for a full user.
    ctx.rights = UserRights::all();
    main.loggedIn();
    QCoreApplication::processEvents();
    keepScreenshot(main, "dashboard.png");

    main.runCommand("mnuOptions");
    QWidget* options = main.findScreen("frmOptions");
    ASSERT_NE(options, nullptr);
    // The screen's parent widget, not the screen itself, is resized and grabbed.
    options->parentWidget()->resize(760, 560);
    QCoreApplication::processEvents();
    auto* tabs = options->findChild<QTabWidget*>();
    const char* names[] = {"options.png", "options-signatures.png", "options-sms.png", "options-printer.png"};
    // Each of the four tabs is shown in turn, and events are processed so it is painted before its
    // grab. The tabs take the names in order.
    for (int i = 0; i < 4; ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        keepScreenshot(*options->parentWidget(), names[i]);
    }
    options->parentWidget()->close();

    main.runCommand("mnuSchoolInfo");
    QWidget* info = main.findScreen("frmInfo");
    ASSERT_NE(info, nullptr);
    info->parentWidget()->resize(820, 480);
    QCoreApplication::processEvents();
    keepScreenshot(*info->parentWidget(), "info.png");
}

INSTANTIATE_DB_TEST_SUITE_P(ShellScreensTest);

} // namespace
