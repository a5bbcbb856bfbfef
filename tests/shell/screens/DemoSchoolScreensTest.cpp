// The demo school from the screens: the first-start dialog's "Create a demo school", the
// progress window and its Cancel, frmDemoReady with the logins drawn for the school, and a
// login into a demo school with its dashboard.
#include "../ShellTestSupport.h"

#include "shell/Dashboard.h"
#include "shell/Users.h"
#include "shell/screens/DashboardScreen.h"
#include "shell/screens/DemoSchoolRun.h"
#include "shell/screens/FirstStartDialog.h"
#include "shell/screens/LoginScreen.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/ScreenRegistry.h"
#include "shell/DatabaseCheck.h"
#include "shell/DemoSchool.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <map>

using namespace school;
using school::test::DbTest;
using school::test::MessageRecorder;
using school::test::TempWorkstation;

namespace {

// Screenshots go to $SCHOOL_SCREENSHOTS (or $SCHOOL_SCREENSHOT_DIR) when set.
void keepScreenshot(QWidget& w, const char* name)
{
    QString folder = qEnvironmentVariable("SCHOOL_SCREENSHOTS");
    if (folder.isEmpty())
        folder = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
}

// Answers the modal windows as they come, by object name: each handler runs once for each
// window it meets (a window that stays open is not answered twice).
class ModalDriver {
public:
    using Handler = std::function<void(QWidget*)>;
    explicit ModalDriver(std::map<QString, Handler> handlers) : m_handlers(std::move(handlers))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || m_seen.contains(w))
                return;
            const auto it = m_handlers.find(w->objectName());
            if (it == m_handlers.end())
                return;
            m_seen << w;
            m_answered << w->objectName();
            it->second(w);
        });
        m_timer.start();
    }
    QStringList answered() const { return m_answered; }

private:
    std::map<QString, Handler> m_handlers;
    QTimer m_timer;
    QList<QWidget*> m_seen;
    QStringList m_answered;
};

QString labelText(QWidget* w, const char* name)
{
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QString();
}

} // namespace

TEST(DemoFirstStartDialogTest, DemoButtonClosesWithTheChosenSize)
{
    ui::FirstStartDialog d(false);
    auto* box = d.findChild<QGroupBox*>("grpDemo");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isHidden());
    auto* pupils = d.findChild<QSpinBox*>("spnDemoPupils");
    ASSERT_NE(pupils, nullptr);
    EXPECT_EQ(pupils->value(), 600);
    pupils->setValue(150);
    auto* button = d.findChild<QPushButton*>("cmdDemo");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Create a demo school");
    EXPECT_FALSE(button->isDefault());   // Enter still saves the passwords typed
    button->click();
    EXPECT_EQ(d.result(), ui::FirstStartDialog::DemoRequested);
    EXPECT_EQ(d.demoPupils(), 150);

    // Setting the administrator password of a database with users offers no demo.
    ui::FirstStartDialog adminOnly(true);
    EXPECT_TRUE(adminOnly.findChild<QGroupBox*>("grpDemo")->isHidden());
}

class DemoSchoolScreensTest : public DbTest {};

// A new database: Login asks for the first start, the demo is chosen, built, its logins shown;
// the login then goes on as the demo's user.
TEST_P(DemoSchoolScreensTest, FirstStartMakesADemoSchoolAndLogsIn)
{
    TempWorkstation ws;
    MessageRecorder messages;
    AppContext ctx;
    ctx.paths = ws.paths;
    ctx.computerName = QStringLiteral("OFFICE-PC");
    ui::LoginScreen screen(ctx);
    screen.findChild<QLineEdit*>("txtServer")->setText(ws.dataServerFor(m_scratch->settings()));
    QSignalSpy succeeded(&screen, &ui::LoginScreen::loginSucceeded);

    QString adminPassword, userName, userPassword, dataServer;
    bool progressShown = false;
    ModalDriver driver({
        {"frmFirstStart",
         [&](QWidget* w) {
             dataServer = labelText(w, "lblDataServer");
             w->findChild<QSpinBox*>("spnDemoPupils")->setValue(20);
             w->findChild<QPushButton*>("cmdDemo")->click();
         }},
        {"frmProgress", [&](QWidget*) { progressShown = true; }},
        {"frmDemoReady",
         [&](QWidget* w) {
             adminPassword = labelText(w, "lblAdminPassword");
             userName = labelText(w, "lblUserName");
             userPassword = labelText(w, "lblUserPassword");
             if (GetParam() == Dialect::SQLite)
                 keepScreenshot(*w, "demo-ready.png");
             w->findChild<QPushButton*>("cmdOK")->click();
         }},
    });
    screen.findChild<QPushButton*>("cmdLogin")->click();

    EXPECT_EQ(driver.answered(), QStringList({"frmFirstStart", "frmProgress", "frmDemoReady"}));
    // The window says which database it is about to fill before anything is written.
    const ConnectionSettings target = m_scratch->settings();
    if (GetParam() == Dialect::SQLite)
        EXPECT_EQ(dataServer, "Database: the SQLite database file " + QDir::toNativeSeparators(target.sqlitePath));
    else
        EXPECT_TRUE(dataServer.startsWith(QString("Database: the PostgreSQL database %1 on the server %2, port %3")
                                              .arg(target.database, target.host).arg(target.port)))
            << dataServer.toStdString();
    EXPECT_TRUE(progressShown);
    ASSERT_EQ(succeeded.count(), 1) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.messages.empty()) << messages.lastText().toStdString();
    EXPECT_EQ(userName, "demo");
    EXPECT_EQ(ctx.currentUser, "demo");
    EXPECT_EQ(adminPassword.size(), 10);
    EXPECT_EQ(userPassword.size(), 10);
    EXPECT_NE(adminPassword, userPassword);
    ASSERT_TRUE(ctx.db);
    EXPECT_TRUE(enterAdmin(*ctx.db, adminPassword).has_value());
    EXPECT_EQ(Money::unitsOf(ctx.db->scalar("select count(*) from Student where ACT = 1")), 20);
    const CheckReport check = checkDatabase(*ctx.db);
    EXPECT_TRUE(check.ok()) << check.lines().join('\n').toStdString();
    // The password shown is the one the user logged in with; nothing else knows it.
    EXPECT_TRUE(verifyPassword(ctx.db->scalar("select PW from USR where Name = 'demo'").toString(), userPassword));
}

INSTANTIATE_DB_TEST_SUITE_P(DemoSchoolScreensTest);

// Cancel in the progress window: no demo, no login, the database still new.
TEST(DemoSchoolCancelScreenTest, CancelInTheProgressWindowKeepsNothing)
{
    TempWorkstation ws;
    MessageRecorder messages;
    AppContext ctx;
    ctx.paths = ws.paths;
    ctx.computerName = QStringLiteral("OFFICE-PC");
    const QString file = QDir(ws.paths.dataFolder).filePath("new.sqlite");
    QDir().mkpath(ws.paths.dataFolder);
    ui::LoginScreen screen(ctx);
    screen.findChild<QLineEdit*>("txtServer")->setText(file);
    QSignalSpy succeeded(&screen, &ui::LoginScreen::loginSucceeded);
    ModalDriver driver({
        {"frmFirstStart",
         [](QWidget* w) {
             w->findChild<QSpinBox*>("spnDemoPupils")->setValue(200);
             w->findChild<QPushButton*>("cmdDemo")->click();
         }},
        {"frmProgress",
         [](QWidget* w) {
             keepScreenshot(*w, "demo-progress.png");
             w->findChild<QPushButton*>("cmdCancel")->click();
         }},
        {"frmDemoReady", [](QWidget* w) { w->findChild<QPushButton*>("cmdOK")->click(); }},
    });
    screen.findChild<QPushButton*>("cmdLogin")->click();
    EXPECT_EQ(driver.answered(), QStringList({"frmFirstStart", "frmProgress"}));
    EXPECT_EQ(succeeded.count(), 0);
    // Only the question whether to make the new file; the cancel itself says nothing more.
    ASSERT_EQ(messages.messages.size(), 1u) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.messages[0].question);
    ConnectionSettings s;
    s.sqlitePath = file;
    auto db = Db::open(s);
    EXPECT_TRUE(isFirstStart(*db));
    // Cancel may come before the tables are made (the first step prepares the database): a
    // database without tables is as new as one with empty tables.
    if (db->tableExists("Student"))
        EXPECT_EQ(Money::unitsOf(db->scalar("select count(*) from Student")), 0);
}

// A school of 600 pupils, logged into through the main window's login screen: the dashboard
// shows its figures.
TEST(DemoSchoolDashboardTest, LoginShowsTheDemoSchoolsFigures)
{
    TempWorkstation ws;
    MessageRecorder messages;
    QDir().mkpath(ws.paths.dataFolder);
    const QString file = demo::newDemoFilePath(ws.paths.dataFolder);
    EXPECT_TRUE(file.endsWith("/Demo School.sqlite"));
    demo::DemoResult made;
    {
        ConnectionSettings s;
        s.sqlitePath = file;
        auto db = Db::open(s);
        demo::DemoOptions o;
        o.imageFolder = ws.paths.monoFolder;
        made = demo::createDemoSchool(*db, o);
    }
    EXPECT_TRUE(demo::newDemoFilePath(ws.paths.dataFolder).endsWith("/Demo School 2.sqlite"));

    ui::registerScreens();
    AppContext ctx;
    ctx.paths = ws.paths;
    ctx.computerName = QStringLiteral("OFFICE-PC");
    ui::MainWindow main(ctx);
    main.resize(1280, 800);
    main.show();
    QWidget* login = main.openScreen(OpenRequest{"frmLogin", 0, {}});
    ASSERT_NE(login, nullptr);
    login->findChild<QLineEdit*>("txtServer")->setText(file);
    login->findChild<QLineEdit*>("txtUser")->setText(made.userName);
    login->findChild<QLineEdit*>("txtPassword")->setText(made.userPassword);
    login->findChild<QPushButton*>("cmdLogin")->click();
    ASSERT_EQ(ctx.currentUser, made.userName) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.messages.empty()) << messages.lastText().toStdString();

    auto* dash = qobject_cast<ui::DashboardScreen*>(main.findScreen("frmDashB"));
    ASSERT_NE(dash, nullptr);
    QCoreApplication::processEvents();
    const DashboardFigures& f = dash->figures();
    EXPECT_EQ(f.activeStudents, 600);
    EXPECT_EQ(f.activeBoys + f.activeGirls, 600);
    EXPECT_GT(f.activeGirls, 200);
    EXPECT_TRUE(f.feeMonthOpen);
    EXPECT_EQ(f.feeMonth, made.feeMonths.last());
    EXPECT_EQ(dashboardMoney(f.feeBalances), Money::units(made.counts.outstanding).text());
    EXPECT_GT(made.counts.outstanding, 0);
    keepScreenshot(main, "demo-dashboard.png");
}

// school --demo [--pupils N] [FILE]
TEST(DemoOptionTest, CommandLineDemoMakesANewFileTheDataServer)
{
    TempWorkstation ws;
    MessageRecorder messages;
    QWidget window;

    // Arguments refused: nothing made, the program ends.
    for (const char* bad : {"abc", "5", "", "12.5"}) {
        SCOPED_TRACE(bad);
        messages.messages.clear();
        EXPECT_FALSE(ui::runDemoOption(window, ws.paths, QString::fromLatin1(bad), {}));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.lastTitle(), "Demo School");
    }
    QDir().mkpath(ws.paths.dataFolder);
    const QString taken = QDir(ws.paths.dataFolder).filePath("mine.sqlite");
    {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a school");
    }
    messages.messages.clear();
    EXPECT_FALSE(ui::runDemoOption(window, ws.paths, "20", {taken}));
    EXPECT_TRUE(messages.lastText().contains("exists already")) << messages.lastText().toStdString();
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a school"));   // untouched

    // Cancelled: the new file goes again, and the login comes as usual.
    {
        ModalDriver driver({{"frmProgress", [](QWidget* w) { w->findChild<QPushButton*>("cmdCancel")->click(); }}});
        messages.messages.clear();
        EXPECT_TRUE(ui::runDemoOption(window, ws.paths, "200", {}));
        EXPECT_TRUE(messages.messages.empty()) << messages.lastText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(ws.paths.dataFolder).filePath("Demo School.sqlite")));
        EXPECT_FALSE(QFileInfo::exists(ws.paths.dataServerFile()));
    }

    // Made: the file is the Data Server and the demo's user the last user.
    QString shownUser;
    ModalDriver driver({{"frmDemoReady", [&](QWidget* w) {
                             shownUser = labelText(w, "lblUserName");
                             w->findChild<QPushButton*>("cmdOK")->click();
                         }}});
    EXPECT_TRUE(ui::runDemoOption(window, ws.paths, " 20 ", {}));
    EXPECT_TRUE(messages.messages.empty()) << messages.lastText().toStdString();
    const QString file = QDir(ws.paths.dataFolder).filePath("Demo School.sqlite");
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(readFirstLine(ws.paths.dataServerFile()), file);
    EXPECT_EQ(readFirstLine(ws.paths.userFile()), "demo");
    EXPECT_EQ(shownUser, "demo");
    ConnectionSettings s;
    s.sqlitePath = file;
    auto db = Db::open(s);
    EXPECT_EQ(Money::unitsOf(db->scalar("select count(*) from Student where ACT = 1")), 20);
    EXPECT_TRUE(QFileInfo::exists(ws.paths.logoFile()));   // the logo for the login screen
}
