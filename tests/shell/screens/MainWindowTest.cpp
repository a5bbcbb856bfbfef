#include "common/DbFixture.h"
#include "common/ScreenTest.h"
#include "core/AppContext.h"
#include "shell/Commands.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/ScreenRegistry.h"
#include "core/Options.h"
#include "../ShellTables.h"
#include "../ShellTestSupport.h"
#include "shell/Users.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QCoreApplication>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace school;
using school::test::DbTest;
using school::ui::MainWindow;
using school::test::MessageRecorder;

namespace school::test {

// Stands in for a screen that later parts of the program build: records the record commands.
class StubScreen : public QWidget {
    Q_OBJECT
public:
    // The object name is the screen name, so findScreen and the open-screen list find the stub;
    // the four tabs let tests check which tab a request selects.
    StubScreen(const OpenRequest& r) : request(r)
    {
        setObjectName(r.screen);
        setWindowTitle(r.screen);
        auto* tabs = new QTabWidget(this);
        for (int i = 1; i <= 4; ++i)
            tabs->addTab(new QWidget, QString::number(i));
    }
    // Kept so a test can read the variant the window asked for.
    OpenRequest request;
    QStringList calls;
public slots:
    // These slots are what the window's save and record commands reach on the screen in front;
    // each call is recorded in order.
    void saveRecord() { calls << "save"; }
    void previousRecord() { calls << "previous"; }
    void nextRecord() { calls << "next"; }
    void clearRecord() { calls << "clear"; }
};

} // namespace school::test

namespace {

using school::test::StubScreen;

// Registers a stub for every screen the command table names and that has no factory yet,
// and removes them again.
struct StubScreens {
    // Only the names added here are removed again, so real factories registered elsewhere remain.
    QStringList added;
    StubScreens()
    {
        for (const CommandEntry& e : commandTable()) {
            // Skips entries that open no screen, screens that already have a factory, and screens
            // named by more than one entry.
            if (e.action != CommandAction::OpenScreen || ScreenRegistry::has(e.screen) || added.contains(e.screen))
                continue;
            ScreenRegistry::add(e.screen, [](ScreenContext&, const OpenRequest& r) { return new StubScreen(r); });
            added << e.screen;
        }
        // frmAdd and frmLogin are opened by the window itself rather than through a command-table
        // entry, so they get stubs too.
        for (const char* s : {"frmAdd", "frmLogin"})
            if (!ScreenRegistry::has(s)) {
                ScreenRegistry::add(s, [](ScreenContext&, const OpenRequest& r) { return new StubScreen(r); });
                added << s;
            }
    }
    // Removing the stubs restores the registry for later tests, which would otherwise open stubs
    // in place of real screens.
    ~StubScreens()
    {
        for (const QString& s : added)
            ScreenRegistry::remove(s);
    }
};

class MainWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skipped dialect has no database, so nothing after this can run.
        if (IsSkipped())
            return;
        // Real screens are registered first, so StubScreens fills only the gaps.
        school::ui::registerScreens();
        school::test::makeShellTables(db());
        // The window works on a second connection, while db() stays free for the test's own
        // inserts.
        ctx.db = secondConnection();
        ctx.paths = WorkstationPaths::under(dir.path());
        ctx.computerName = "TESTPC";
        ctx.currentSession = "2024-25";
    }
    void TearDown() override
    {
        // The window and its screens go first while the connection still exists; the connection
        // goes before DbTest::TearDown cleans up the database.
        window.reset();
        ctx.db.reset();
        DbTest::TearDown();
    }
    MainWindow& makeWindow()
    {
        window = std::make_unique<MainWindow>(ctx);
        // Counting exits keeps the test process alive when an entry asks the program to close.
        window->setExitHandler([this] { ++exits; });
        window->resize(1280, 800);
        // Shown, so that the isVisible checks and the subwindow layout mean something.
        window->show();
        return *window;
    }
    void logIn(UserRights rights, int userId = 5)
    {
        ctx.currentUser = "clerk";
        ctx.currentUserId = userId;
        ctx.rights = rights;
        window->loggedIn();
    }
    QStringList openScreens() const
    {
        QStringList out;
        for (QMdiSubWindow* s : window->mdiArea()->subWindowList())
            out << s->widget()->objectName();
        return out;
    }

    QTemporaryDir dir;
    AppContext ctx;
    std::unique_ptr<MainWindow> window;
    int exits = 0;
};

TEST_P(MainWindowTest, MenusAreDisabledUntilLoginAndAgainAfterLogOff)
{
    // Without a class and a section only two menus would unlock after login; see the next test.
    school::test::addClassAndSection(db());
    StubScreens stubs;   // every menu has something to show
    MainWindow& w = makeWindow();
    for (const QString& menu : lockedTopMenus())
        EXPECT_FALSE(w.commandAction(menu)->isEnabled()) << menu.toStdString();
    EXPECT_FALSE(w.toolbar()->isEnabled());

    logIn(UserRights());
    for (const QString& menu : lockedTopMenus())
        EXPECT_TRUE(w.commandAction(menu)->isEnabled()) << menu.toStdString();
    EXPECT_TRUE(w.toolbar()->isEnabled());
    // Logging in opens the dashboard.
    EXPECT_TRUE(openScreens().contains("frmDashB"));

    w.runCommand("mnuLogOut");
    for (const QString& menu : lockedTopMenus())
        EXPECT_FALSE(w.commandAction(menu)->isEnabled()) << menu.toStdString();
    EXPECT_FALSE(w.toolbar()->isEnabled());
    EXPECT_TRUE(ctx.currentUser.isEmpty());
    EXPECT_FALSE(ctx.rights.can(Section::FeeCollection, Right::View));
    // Logging off closes every screen the user opened and brings back only the login screen.
    EXPECT_EQ(openScreens(), QStringList{"frmLogin"});   // the user's screens are closed
}

TEST_P(MainWindowTest, WithoutClassesOnlyMainAndDatabaseAreEnabled)
{
    MainWindow& w = makeWindow();
    logIn(UserRights::all());
    // Only these two top menus unlock when no class exists, even with every right.
    const QSet<QString> enabled{"mnuMain", "mnuData"};
    for (const QString& menu : lockedTopMenus())
        EXPECT_EQ(w.commandAction(menu)->isEnabled(), enabled.contains(menu)) << menu.toStdString();
    for (const char* item : {"mnuTransport", "mnuSyllabus", "mnuStdIDCard"})
        EXPECT_FALSE(w.commandAction(item)->isEnabled()) << item;
    // Options lives under the main menu and stays usable.
    EXPECT_TRUE(w.commandAction("mnuOptions")->isEnabled());
    EXPECT_TRUE(w.toolbar()->isEnabled());
}

TEST_P(MainWindowTest, MenuItemsCarryTheirNamesCaptionsAndShortcuts)
{
    StubScreens stubs;
    MainWindow& w = makeWindow();
    for (const CommandEntry& e : commandTable()) {
        // Entries of the dashboard-button kind are left out of the caption and shortcut check.
        if (e.kind == CommandKind::DashButton)
            continue;
        QAction* a = w.commandAction(e.name);
        ASSERT_NE(a, nullptr) << e.name.toStdString();
        EXPECT_EQ(a->objectName(), e.name);
        EXPECT_EQ(a->text(), e.caption) << e.name.toStdString();
        EXPECT_EQ(a->shortcut(), QKeySequence(e.shortcut)) << e.name.toStdString();
    }
    EXPECT_EQ(w.findChild<QMenu*>("mnuStdIDCard")->title(), "ID Cards");
    // The caption keeps its double space.
    EXPECT_EQ(w.commandAction("mnulogoffUser")->text(), "Log off  User");
    EXPECT_EQ(w.commandAction("mnuCalculator")->shortcut(), QKeySequence("Ctrl+T"));
    EXPECT_EQ(w.commandAction("mnuQuick")->shortcut(), QKeySequence(Qt::Key_F3));
}

// A user without any right presses every entry: the message each shows, or the screen it opens.
TEST_P(MainWindowTest, AUserWithoutRightsGetsTheEntrysMessage)
{
    school::test::addClassAndSection(db());
    StubScreens stubs;
    MainWindow& w = makeWindow();
    logIn(UserRights());
    MessageRecorder sink;

    const QString view = "You do not have the rights to view this Section.";
    const QString form = "You do not have the rights to view this form.";
    const QString save = "You do not have the rights to Save in this Section.";
    // Each row names the entry, the message expected (empty for none) and the screen in front
    // afterwards (null if none is checked).
    const struct {
        const char* entry;
        QString message;        // empty: no message
        const char* opens;      // the screen in front afterwards, or nullptr
    } cases[] = {
        {"mnuSchoolInfo", "", "frmInfo"},
        {"mnuOptions", "", "frmOptions"},
        {"mnuPrinterSet", "", "frmOptions"},
        {"mnuMainscr", "", "frmDashB"},
        {"mnuSyllabus", "", "frmSyllabus"},
        {"mnuTransport", view, nullptr},
        {"mnuSession", view, nullptr},
        {"mnuClass", view, nullptr},
        {"mnuAdmis", form, nullptr},
        {"mnuStdList", view, nullptr},
        {"mnuSLC", view, nullptr},
        {"mnuWithdrwal", view, nullptr},
        {"mnuOldRec", view, nullptr},
        {"mnuDSI", view, nullptr},
        {"mnuStaffImages", view, nullptr},
        {"mnuUploadImages", save, nullptr},
        {"mnuFeeStr", view, nullptr},
        {"mnuMonthFee", view, nullptr},
        {"mnuFeeRecpt", view, nullptr},
        {"mnuSibFeeDis", view, nullptr},
        {"mnuQuick", view, nullptr},
        {"mnuFeeReminder", view, nullptr},
        {"mnuBank", form, nullptr},
        {"mnuCashbook", view, nullptr},
        {"mnuTrialBal", view, nullptr},
        {"mnuBalAdj", save, nullptr},
        {"mnuStaffReg", "", "frmEmp"},
        {"mnuSalary", view, nullptr},
        {"mnuGenSal", view, nullptr},
        {"mnuSalRep", view, nullptr},
        {"mnuMonthFeeRep", view, nullptr},
        {"mnuCustomReport", view, nullptr},
        {"mnuAPISett", view, nullptr},
        {"mnuSMSSchedule", view, nullptr},
        {"mnuMarksEntry", view, nullptr},
        {"mnuResultComp", view, nullptr},
        {"mnuDMC", view, nullptr},
        {"mnuDefineTest", view, nullptr},
        {"M1", "", "frmDashB"},
        {"M3", form, nullptr},
        {"M11", view, nullptr},
        {"M23", view, nullptr},
        {"Command1", form, nullptr},
        {"Command7", view, nullptr},
        {"Command8", "", "frmEmp"},
    };
    // Messages are cleared per entry, so each row sees only its own.
    for (const auto& c : cases) {
        sink.messages.clear();
        const QStringList before = openScreens();
        w.runCommand(c.entry);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(sink.messages.empty()) << c.entry << ": " << sink.messages.back().text.toStdString();
        } else {
            ASSERT_EQ(sink.messages.size(), 1u) << c.entry;
            EXPECT_EQ(sink.messages.back().text, c.message) << c.entry;
            EXPECT_EQ(sink.messages.back().title, "User Rights") << c.entry;
            EXPECT_EQ(sink.messages.back().icon, school::ui::MessageIcon::Error) << c.entry;
            // A refused entry opens nothing new.
            EXPECT_EQ(openScreens(), before) << c.entry << " opened a screen";
        }
        if (c.opens) {
            EXPECT_EQ(w.mdiArea()->currentSubWindow()->widget()->objectName(), c.opens) << c.entry;
        }
    }
    // No entry in the table asks to close the program.
    EXPECT_EQ(exits, 0);
}

TEST_P(MainWindowTest, ToolbarChecksTheSchoolStructureFirst)
{
    StubScreens stubs;
    MainWindow& w = makeWindow();
    logIn(UserRights());
    MessageRecorder sink;

    // With no class, M11 first says so under "Classes" and opens frmAdd on its first tab.
    w.runCommand("M11");
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_EQ(sink.messages.back().title, "Classes");
    EXPECT_EQ(sink.messages.back().text, "There is no class defined. Please add classes and sections.");
    QWidget* add = w.findScreen("frmAdd");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->findChild<QTabWidget*>()->currentIndex(), 0);

    // A class with no section passes the class check, so M3 moves on to the section check and the
    // sections tab.
    db().exec("insert into Classes (ClassID, Name) values (1, 'One')");
    sink.messages.clear();
    w.runCommand("M3");
    EXPECT_EQ(sink.messages.back().title, "Sections");
    EXPECT_EQ(add->findChild<QTabWidget*>()->currentIndex(), 2);   // the sections tab
    EXPECT_EQ(w.mdiArea()->currentSubWindow()->widget(), add);

    sink.messages.clear();
    w.runCommand("M19");   // Close: no check at all
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(exits, 1);
}

TEST_P(MainWindowTest, JointReportOnlyForInstitutionCode23)
{
    school::test::addClassAndSection(db());
    StubScreens stubs;
    MainWindow& w = makeWindow();
    logIn(UserRights::all());
    EXPECT_FALSE(w.commandAction("mnuJointRep")->isVisible());
    EXPECT_TRUE(w.commandAction("mnuDMC")->isVisible());

    // Visibility follows option 6's CHK, which is read at login, so the test logs out and back in
    // after writing 23.
    Options::write(db(), 6, Options::Column::CHK, 23);
    w.runCommand("mnuLogOut");
    logIn(UserRights::all());
    EXPECT_TRUE(w.commandAction("mnuJointRep")->isVisible());
    // With that value set, these two entries hide and mnuStore shows.
    EXPECT_FALSE(w.commandAction("mnuUpdateall")->isVisible());
    EXPECT_FALSE(w.commandAction("mnuCreatView")->isVisible());
    EXPECT_TRUE(w.commandAction("mnuStore")->isVisible());
}

TEST_P(MainWindowTest, EntriesWhoseScreensAreNotBuiltStayHidden)
{
    // The receipt and date-sheet screens stand in for screens that are not built: without a
    // factory, the entries that open them are hidden.
    struct Restore {
        QString screen;
        ScreenFactory f;
        explicit Restore(const QString& name) : screen(name)
        {
            if (const ScreenFactory* found = ScreenRegistry::find(name))
                f = *found;
            ScreenRegistry::remove(name);
        }
        // Re-adds the factory only if one was registered before.
        ~Restore() { if (f) ScreenRegistry::add(screen, f); }
    };
    // Without factories for these two screens, the entries that open them are hidden after login.
    const Restore receipt(QStringLiteral("frmFeeAdj"));
    const Restore dateSheet(QStringLiteral("frmDateSheet"));
    school::test::addClassAndSection(db());
    MainWindow& w = makeWindow();
    logIn(UserRights::all());
    EXPECT_TRUE(w.commandAction("mnuOptions")->isVisible());
    EXPECT_TRUE(w.commandAction("mnuSchoolInfo")->isVisible());
    EXPECT_TRUE(w.commandAction("mnuDataUpdate")->isVisible());
    // M11 is hidden together with the two menu entries.
    for (const char* hidden : {"mnuDateSheet", "mnuFeeRecpt", "M11"})
        EXPECT_FALSE(w.commandAction(hidden)->isVisible()) << hidden;
    EXPECT_TRUE(w.commandAction("M1")->isVisible());
    EXPECT_TRUE(w.commandAction("M19")->isVisible());
}

TEST_P(MainWindowTest, RecordNavigationFollowsTheStudentScreen)
{
    school::test::addClassAndSection(db());
    // A stub in place of the real student screen records the calls (the real one is driven
    // through the main window in tests/students/screens).
    ScreenRegistry::remove("frmStudent");
    StubScreens stubs;
    MainWindow& w = makeWindow();
    UserRights r;
    r.set(Section::AdmissionWithdrawal, Right::View, true);
    logIn(r);
    // The window checks the screen in front on a 3000 ms timer; the test calls
    // updateRecordNavigation directly instead of waiting.
    EXPECT_EQ(w.navigationTimer()->interval(), 3000);
    // Hidden while no student screen is open.
    EXPECT_FALSE(w.commandAction("mnuRecordNav")->isVisible());

    w.runCommand("mnuAdmis");
    auto* student = qobject_cast<StubScreen*>(w.findScreen("frmStudent"));
    ASSERT_NE(student, nullptr);
    w.updateRecordNavigation();
    EXPECT_TRUE(w.commandAction("mnuRecordNav")->isVisible());
    // Each action reaches the matching slot on the student stub, in the order triggered.
    w.commandAction("mnuSave")->trigger();
    w.commandAction("mnuStdNext")->trigger();
    w.commandAction("mnuStdPrev")->trigger();
    w.commandAction("mnuStdClear")->trigger();
    EXPECT_EQ(student->calls, (QStringList{"save", "next", "previous", "clear"}));

    w.runCommand("mnuOptions");
    // With the options screen in front, the navigation entries hide again.
    w.updateRecordNavigation();
    EXPECT_FALSE(w.commandAction("mnuRecordNav")->isVisible());
    w.commandAction("mnuSave")->trigger();   // the options screen has no saveRecord: nothing happens
    EXPECT_EQ(student->calls.size(), 4);
}

TEST_P(MainWindowTest, ScreensOpenOnceAndOnTheirTab)
{
    school::test::addClassAndSection(db());
    MainWindow& w = makeWindow();
    logIn(UserRights::all());
    // mnuPrinterSet reuses the same options screen and turns to tab index 3.
    w.runCommand("mnuOptions");
    QWidget* options = w.findScreen("frmOptions");
    ASSERT_NE(options, nullptr);
    w.runCommand("mnuPrinterSet");
    EXPECT_EQ(w.findScreen("frmOptions"), options);
    EXPECT_EQ(options->findChild<QTabWidget*>()->currentIndex(), 3);

    // Closing the options screen only hides it.
    options->parentWidget()->close();
    // Lets the close event finish before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.findScreen("frmOptions"), options);
    EXPECT_FALSE(options->parentWidget()->isVisible());
    // Opening it again shows the hidden screen on its first tab.
    w.runCommand("mnuOptions");
    EXPECT_TRUE(options->parentWidget()->isVisible());
    EXPECT_EQ(options->findChild<QTabWidget*>()->currentIndex(), 0);
}

// Screens stay tidy: the maximised ones stay maximised whatever opens over them, the others
// open whole inside the main window and centred, and the login screen shows only while
// nobody is logged in.
TEST_P(MainWindowTest, ScreensStayTidyAndTheLoginShowsOnlyWhenNobodyIsIn)
{
    school::test::addClassAndSection(db());
    MainWindow& w = makeWindow();
    // The login screen is shown while nobody is logged in and hidden by the login.
    QWidget* login = w.openScreen(OpenRequest{"frmLogin", 0, {}});
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->parentWidget()->isVisible());
    logIn(UserRights::all());
    EXPECT_FALSE(login->parentWidget()->isVisible());
    // The dashboard's subwindow is the parent of the screen widget.
    QMdiSubWindow* dashboard = w.findScreen("frmDashB") ? qobject_cast<QMdiSubWindow*>(w.findScreen("frmDashB")->parentWidget()) : nullptr;
    ASSERT_NE(dashboard, nullptr);
    EXPECT_TRUE(dashboard->isMaximized());

    w.runCommand("mnuFeeStr");
    w.runCommand("mnuOptions");
    w.runCommand("mnuAdminLogin");
    QCoreApplication::processEvents();
    // Every visible subwindow must fit in the MDI viewport.
    const QRect area = w.mdiArea()->viewport()->rect();
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList()) {
        if (!sub->isVisible())
            continue;
        const QString name = sub->widget()->objectName();
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(area.contains(sub->geometry())) << sub->geometry().x() << "," << sub->geometry().y() << " "
                                                   << sub->width() << "x" << sub->height();
        if (name == "frmDashB") {
            EXPECT_TRUE(sub->isMaximized());
        } else if (!sub->isMaximized()) {
            // Centred, to a pixel or two of rounding.
            EXPECT_LE(std::abs(sub->geometry().center().x() - area.center().x()), 2);
        }
    }
    QWidget* admin = w.findScreen("frmAdmin");
    ASSERT_NE(admin, nullptr);
    // The last screen opened, the administrator screen, is the active one.
    EXPECT_EQ(w.mdiArea()->activeSubWindow()->widget(), admin);

    // Closing the administrator screen does not bring the login screen back.
    admin->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(login->parentWidget()->isVisible());
    // Closing it leaves the dashboard maximised and the login screen still hidden.
    EXPECT_TRUE(dashboard->isMaximized());

    // Logging off shows the login screen again.
    w.logOff();
    EXPECT_TRUE(login->parentWidget()->isVisible());
}

TEST_P(MainWindowTest, AdminOverTwoScreensScreenshot)
{
    school::test::addClassAndSection(db());
    MainWindow& w = makeWindow();
    w.resize(1366, 740);
    logIn(UserRights::all());
    w.runCommand("mnuFeeStr");
    w.runCommand("mnuOptions");
    w.runCommand("mnuAdminLogin");
    QCoreApplication::processEvents();
    // Saves a picture of the window with the administrator screen over two others.
    EXPECT_TRUE(school::test::grabScreen(&w, "main-window-admin.png"));
}

TEST_P(MainWindowTest, DatabaseToolsAskForTheAdministratorPassword)
{
    school::test::addClassAndSection(db());
    setFirstAdminPassword(db(), "Kite-9");
    StubScreens stubs;
    MainWindow& w = makeWindow();
    logIn(UserRights::all());   // every right, but not the administrator
    MessageRecorder sink;
    std::optional<QString> typed;
    int asked = 0;
    // The prompt hook replaces the password dialog; an empty optional stands for Cancel.
    w.setAdminPasswordPrompt([&](QWidget*) {
        ++asked;
        return typed;
    });

    w.runCommand("mnuDataUpdate");   // cancelled: nothing at all
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(sink.messages.empty());

    // Differs from "Kite-9" only in case, so every database tool refuses it.
    typed = "kite-9";
    for (const char* entry : {"mnuDataUpdate", "mnuClearData", "mnuImportExport", "mnuCopyData"}) {
        sink.messages.clear();
        w.runCommand(entry);
        ASSERT_EQ(sink.messages.size(), 1u) << entry;
        EXPECT_EQ(sink.messages.back().title, "Login") << entry;
        EXPECT_EQ(sink.messages.back().text, "Password Invalid. Can not login") << entry;
        // A refused password opens no data-setting screen.
        EXPECT_EQ(w.findScreen("frmDataSetting"), nullptr);
    }

    typed = "Kite-9";
    sink.messages.clear();
    w.runCommand("mnuDataUpdate");
    ASSERT_FALSE(sink.messages.empty());
    // With the right password, Database Update ends with an information message.
    EXPECT_EQ(sink.messages.back().icon, school::ui::MessageIcon::Information) << sink.messages.back().text.toStdString();
    EXPECT_EQ(sink.messages.back().title, "Database Update");
    sink.messages.clear();
    // Copy Database shows no message and opens the data-setting screen.
    w.runCommand("mnuCopyData");
    EXPECT_TRUE(sink.messages.empty());
    ASSERT_NE(w.findScreen("frmDataSetting"), nullptr);
    // The real screen opens with its backup button; "Copy Database" hides it.
    QWidget* screen = w.findScreen("frmDataSetting");
    if (auto* stub = qobject_cast<StubScreen*>(screen)) {
        EXPECT_EQ(stub->request.variant, "backup");
    } else {
        auto* backup = screen->findChild<QPushButton*>("cmdBackup");
        ASSERT_NE(backup, nullptr);
        EXPECT_FALSE(backup->isHidden());
    }
}

TEST_P(MainWindowTest, DownloadAndUploadOfStudentPictures)
{
    school::test::addClassAndSection(db());
    // Adds student 12, whose picture file is named 12.jpg.
    school::test::addStudent(db(), 12, "Male", 1);
    MainWindow& w = makeWindow();
    UserRights r;
    r.set(Section::AdmissionWithdrawal, Right::View, true);
    r.set(Section::AdmissionWithdrawal, Right::Save, true);
    r.set(Section::AdmissionWithdrawal, Right::Edit, true);
    logIn(r);
    MessageRecorder sink;

    // Pictures are read from and written to the Student Images folder under the data folder.
    const QString folder = QDir(ctx.paths.dataFolder).filePath("Student Images");
    QDir().mkpath(folder);
    // Keeps the written bytes so the downloaded file can be compared with them.
    const QByteArray picture = school::test::writePicture(QDir(folder).filePath("12.jpg"));
    w.runCommand("mnuUploadImages");
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_EQ(sink.messages.back().title, "Complete");
    EXPECT_EQ(sink.messages.back().text, "Images upload completed.");

    // The file is removed, so the download must write it again from the database.
    QFile::remove(QDir(folder).filePath("12.jpg"));
    w.runCommand("mnuDSI");
    // The message names the folder with a trailing separator, in native form.
    EXPECT_EQ(sink.messages.back().text, "Downloaded to : " + QDir::toNativeSeparators(folder + "/"));
    EXPECT_EQ(school::test::readFile(QDir(folder).filePath("12.jpg")), picture);
}

TEST_P(MainWindowTest, TheLoginScreenLogsInAndOut)
{
    school::test::addClassAndSection(db());
    createFirstStart(db(), FirstStartInput{"Adm1n", "Adm1n", "Clerk", "s3cret", "s3cret"});
    // New workstation paths give the login screen its own data server and user files.
    school::test::TempWorkstation ws;
    ctx.paths = ws.paths;
    const QString server = ws.dataServerFor(m_scratch->settings());
    MainWindow& w = makeWindow();
    MessageRecorder sink;

    QWidget* login = w.openScreen(OpenRequest{"frmLogin", 0, {}});
    ASSERT_NE(login, nullptr);
    // The window is locked until a login succeeds.
    EXPECT_TRUE(w.locked());
    login->findChild<QLineEdit*>("txtServer")->setText(server);
    login->findChild<QLineEdit*>("txtUser")->setText("Clerk");
    login->findChild<QLineEdit*>("txtPassword")->setText("wrong");
    login->findChild<QPushButton*>("cmdLogin")->click();
    // A wrong password keeps the window locked and shows the login error.
    EXPECT_TRUE(w.locked());
    EXPECT_EQ(sink.lastText(), "User Name or Password is incorrect. can not login.");

    login->findChild<QLineEdit*>("txtPassword")->setText("s3cret");
    login->findChild<QPushButton*>("cmdLogin")->click();
    ASSERT_FALSE(w.locked()) << sink.lastText().toStdString();
    EXPECT_EQ(ctx.currentUser, "Clerk");
    for (const QString& menu : {QString("mnuMain"), QString("mnuStud"), QString("mnuData")})
        EXPECT_TRUE(w.commandAction(menu)->isEnabled()) << menu.toStdString();
    EXPECT_EQ(w.mdiArea()->currentSubWindow()->widget()->objectName(), "frmDashB");
    // The status bar names the user and the data server.
    auto* who = w.findChild<QLabel*>("lblUser");
    ASSERT_NE(who, nullptr);
    // The status bar shows the server trimmed.
    EXPECT_EQ(who->text(), "User : Clerk   |   Data Server : " + server.trimmed());

    w.runCommand("mnulogoffUser");
    EXPECT_TRUE(w.locked());
    EXPECT_TRUE(ctx.currentUser.isEmpty());
    EXPECT_EQ(who->text(), "Not logged in");
    EXPECT_FALSE(w.commandAction("mnuMain")->isEnabled());
    // Logging off closes the dashboard and leaves only the login screen, with its name box
    // emptied.
    EXPECT_EQ(openScreens(), QStringList{"frmLogin"});
    EXPECT_EQ(login->findChild<QLineEdit*>("txtUser")->text(), "");
}

INSTANTIATE_DB_TEST_SUITE_P(MainWindowTest);

} // namespace

#include "MainWindowTest.moc"
