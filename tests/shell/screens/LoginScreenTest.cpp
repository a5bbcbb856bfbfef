/*
 * Tests the login screen against a temporary workstation whose paths and computer name feed an
 * AppContext. The modal first-start dialog is answered by a zero-delay timer queued before the
 * click, because the click does not return until the dialog closes. The tests cover the sequence
 * of a first start, a wrong and a right login, a second login that is announced, and a log-off.
 * They also check what the screen reads from the workstation files and, after login, from the
 * database's options. One parameterised test repeats the login for each database dialect.
 */
#include "common/ScreenTest.h"
#include "../ShellTestSupport.h"

#include "shell/Login.h"
#include "shell/Users.h"
#include "shell/screens/AdminScreen.h"
#include "shell/screens/FirstStartDialog.h"
#include "shell/screens/LoginScreen.h"
#include "core/Options.h"

#include <QBuffer>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace school;
using school::test::MessageRecorder;
using school::test::TempWorkstation;
using school::ui::LoginScreen;
using school::ui::MessageIcon;

namespace {

const QString kScreenComputer = QStringLiteral("TESTPC");

using school::test::child;

// Fills the modal first-start dialog as soon as it shows, then presses one of its buttons.
void answerFirstStart(const QString& admin, const QString& user, const QString& password, bool save = true)
{
    // The zero delay makes this run inside the dialog's own event loop, after the click below has
    // opened it; run earlier, there would be no active modal widget yet.
    QTimer::singleShot(0, [=] {
        auto* d = qobject_cast<ui::FirstStartDialog*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "the first-start dialog did not show";
            return;
        }
        d->findChild<QLineEdit*>("txtAdminPW")->setText(admin);
        d->findChild<QLineEdit*>("txtAdminConfirm")->setText(admin);
        // A dialog that only sets the administrator password has no user boxes to fill.
        if (!d->adminOnly()) {
            d->findChild<QLineEdit*>("txtUserName")->setText(user);
            d->findChild<QLineEdit*>("txtUserPW")->setText(password);
            d->findChild<QLineEdit*>("txtUserConfirm")->setText(password);
        }
        // Cancel leaves every box as typed, so the empty strings in the cancel test are never
        // saved.
        d->findChild<QPushButton*>(save ? "cmdSave" : "cmdCancel")->click();
    });
}

class LoginScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets fresh workstation paths, so no data server, user or role file carries
        // over between tests.
        ctx.paths = ws.paths;
        ctx.computerName = kScreenComputer;
    }
    // A database in the embedded place with the administrator and one user.
    void makeDatabase()
    {
        // The data folder must exist before Db::open can create the embedded SQLite file inside
        // it.
        QDir().mkpath(ws.paths.dataFolder);
        ConnectionSettings s;
        s.sqlitePath = ws.paths.embeddedDatabase();
        auto db = Db::open(s);
        // The administrator password is "Adm1n", and the one user is "Clerk" with password
        // "s3cret", each typed twice as the dialog confirms them.
        createFirstStart(*db, FirstStartInput{"Adm1n", "Adm1n", "Clerk", "s3cret", "s3cret"});
    }
    void type(LoginScreen& screen, const char* user, const char* password)
    {
        // Only the name and password boxes are set; the data server box keeps whatever the test
        // left there.
        child<QLineEdit>(&screen, "txtUser")->setText(user);
        child<QLineEdit>(&screen, "txtPassword")->setText(password);
    }
    TempWorkstation ws;
    AppContext ctx;
    MessageRecorder messages;
};

TEST_F(LoginScreenTest, StartShowsWhatTheWorkstationFilesHold)
{
    QDir().mkpath(ws.paths.monoFolder);
    QImage logo(400, 200, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(ws.paths.logoFile()));

    LoginScreen screen(ctx);
    EXPECT_EQ(screen.objectName(), "frmLogin");
    // The title ends with a space before the bracket after the computer name.
    EXPECT_EQ(screen.windowTitle(), "Login (TESTPC )");
    auto* server = child<QLineEdit>(&screen, "txtServer");
    // With no data server file, the box shows the computer name and is locked.
    EXPECT_EQ(server->text(), "TESTPC");
    EXPECT_TRUE(server->isReadOnly());
    EXPECT_EQ(child<QLineEdit>(&screen, "txtUser")->text(), "admin");
    EXPECT_EQ(child<QLineEdit>(&screen, "txtPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QLabel>(&screen, "lblRole")->text(), "Server");
    EXPECT_EQ(child<QLabel>(&screen, "lblVersion")->text(), "Version 8.0.4");
    EXPECT_EQ(child<QLabel>(&screen, "lblTitle1")->text(), "SCHOOL MANAGEMENT SYSTEM");
    EXPECT_EQ(child<QLabel>(&screen, "lblTitle2")->text(), "(Information System)");
    EXPECT_EQ(child<QCheckBox>(&screen, "chkRemember")->text(), "Remember me");
    EXPECT_EQ(child<QPushButton>(&screen, "cmdAdmin")->toolTip(), "Admin");
    // 2325 twips high, in proportion: 310 x 155 pixels.
    EXPECT_EQ(child<QLabel>(&screen, "imgLogo")->size(), QSize(310, 155));
    // The logo file's own size, 400 by 200, is kept in the context; the label is scaled to 310 by
    // 155, the same 2:1 ratio.
    EXPECT_EQ(ctx.logoWidth, 400);
    EXPECT_EQ(ctx.logoHeight, 200);
    // The version label "8.0.4" and the value 8.04 come from the same program version.
    EXPECT_DOUBLE_EQ(ctx.programVersion, 8.04);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(LoginScreenTest, DataServerBoxIsEditedAfterADoubleClickOnly)
{
    LoginScreen screen(ctx);
    screen.show();
    // Key clicks go to the focused widget only when the window is active, so the test waits for it
    // first.
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    auto* server = child<QLineEdit>(&screen, "txtServer");
    server->setFocus();
    // While the box is read-only the typed text is dropped.
    QTest::keyClicks(server, "abc");
    EXPECT_EQ(server->text(), "TESTPC");
    // A double click unlocks the box and tints it light green as the sign that it can be edited.
    QTest::mouseDClick(server, Qt::LeftButton);
    EXPECT_FALSE(server->isReadOnly());
    EXPECT_EQ(server->palette().color(QPalette::Base), QColor(192, 255, 192));
    server->setFocus();
    server->selectAll();
    QTest::keyClicks(server, "db.lan");
    EXPECT_EQ(server->text(), "db.lan");
    QTest::keyClick(server, Qt::Key_Return);   // Enter moves on and the box is locked again
    EXPECT_TRUE(child<QLineEdit>(&screen, "txtUser")->hasFocus());
    EXPECT_TRUE(server->isReadOnly());
    EXPECT_EQ(server->palette().color(QPalette::Base), QColor(Qt::white));

    // The password box selects its whole text when it gets the focus.
    auto* password = child<QLineEdit>(&screen, "txtPassword");
    password->setText("old one");
    password->deselect();
    QTest::keyClick(child<QLineEdit>(&screen, "txtUser"), Qt::Key_Return);
    ASSERT_TRUE(password->hasFocus());
    // The selection shows only after the focus-in event has been handled.
    QApplication::processEvents();
    EXPECT_EQ(password->selectedText(), "old one");
}

TEST_F(LoginScreenTest, FirstStartThenLogin)
{
    LoginScreen screen(ctx);
    QSignalSpy succeeded(&screen, &LoginScreen::loginSucceeded);
    // The user name is typed with spaces on both sides; the login stores it trimmed as "Owner".
    answerFirstStart("Adm1n", "  Owner ", "own pw");
    child<QPushButton>(&screen, "cmdLogin")->click();
    ASSERT_EQ(succeeded.count(), 1) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.messages.empty()) << messages.lastText().toStdString();
    EXPECT_EQ(ctx.currentUser, "Owner");
    ASSERT_TRUE(ctx.db);
    // With no data server named, the first start creates the database at the embedded path.
    EXPECT_TRUE(QFileInfo(ws.paths.embeddedDatabase()).isFile());
    // "Remember me" is off in a new database: the name box is emptied; the file keeps the name.
    EXPECT_FALSE(child<QCheckBox>(&screen, "chkRemember")->isChecked());
    EXPECT_EQ(child<QLineEdit>(&screen, "txtUser")->text(), "");
    EXPECT_EQ(child<QLineEdit>(&screen, "txtPassword")->text(), "");
    EXPECT_EQ(readFirstLine(ws.paths.userFile()), "Owner");
}

TEST_F(LoginScreenTest, CancelledFirstStartLeavesEverythingAsItWas)
{
    LoginScreen screen(ctx);
    QSignalSpy succeeded(&screen, &LoginScreen::loginSucceeded);
    // Cancel on the first-start dialog: no connection is kept and nobody is logged in.
    answerFirstStart("", "", "", false);
    child<QPushButton>(&screen, "cmdLogin")->click();
    EXPECT_EQ(succeeded.count(), 0);
    EXPECT_FALSE(ctx.db);
    EXPECT_FALSE(ctx.loggedIn());
}

TEST_F(LoginScreenTest, WrongPasswordIsToldAndLogsOff)
{
    makeDatabase();
    LoginScreen screen(ctx);
    QSignalSpy off(&screen, &LoginScreen::loggedOff);
    QSignalSpy succeeded(&screen, &LoginScreen::loginSucceeded);
    // "S3CRET" differs from "s3cret" only in case, so the password check is case-sensitive; Enter
    // in the password box presses Login.
    type(screen, "Clerk", "S3CRET");
    QTest::keyClick(child<QLineEdit>(&screen, "txtPassword"), Qt::Key_Return);   // Enter presses Login
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages.lastTitle(), "Login");
    EXPECT_EQ(messages.lastText(), "User Name or Password is incorrect. can not login.");
    // A failed login sends loggedOff once, even though nobody was logged in before.
    EXPECT_EQ(off.count(), 1);
    EXPECT_EQ(succeeded.count(), 0);
    EXPECT_FALSE(ctx.loggedIn());
    EXPECT_EQ(child<QLineEdit>(&screen, "txtUser")->text(), "Clerk");   // nothing typed is lost

    // A leading space on the name is trimmed, and the login succeeds.
    type(screen, " Clerk", "s3cret");
    child<QPushButton>(&screen, "cmdLogin")->click();
    EXPECT_EQ(succeeded.count(), 1);
    EXPECT_EQ(ctx.currentUser, "Clerk");

    // A second login: the main window is told before the connection is replaced.
    QSignalSpy changing(&screen, &LoginScreen::aboutToChangeDatabase);
    type(screen, "Clerk", "s3cret");
    child<QPushButton>(&screen, "cmdLogin")->click();
    EXPECT_EQ(changing.count(), 1);
    EXPECT_EQ(succeeded.count(), 2);

    // Logging off sends loggedOff again and empties the name box, because "Remember me" is off.
    screen.logOff();
    EXPECT_EQ(off.count(), 2);
    EXPECT_FALSE(ctx.loggedIn());
    EXPECT_EQ(child<QLineEdit>(&screen, "txtUser")->text(), "");
}

TEST_F(LoginScreenTest, RememberMeKeepsTheNameAndTheSchoolLogoIsShown)
{
    makeDatabase();
    {
        ConnectionSettings s;
        s.sqlitePath = ws.paths.embeddedDatabase();
        auto db = Db::open(s);
        // Option 21 set to "1" makes the screen tick "Remember me" after the login and keep the
        // typed name.
        Options::write(*db, 21, Options::Column::Valu, "1");
        QImage pic(120, 60, QImage::Format_RGB32);
        pic.fill(Qt::red);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        pic.save(&buf, "PNG");
        // Picture 1 of the options holds a 120 by 60 image; after the login it is shown at the
        // label's 310 by 155.
        Options::setPicture(*db, 1, bytes);
    }
    LoginScreen screen(ctx);
    // Before the login no database is read, and there is no logo file, so the label has no size.
    EXPECT_EQ(child<QLabel>(&screen, "imgLogo")->size(), QSize(0, 0));
    type(screen, "Clerk", "s3cret");
    child<QPushButton>(&screen, "cmdLogin")->click();
    ASSERT_TRUE(ctx.loggedIn()) << messages.lastText().toStdString();
    EXPECT_TRUE(child<QCheckBox>(&screen, "chkRemember")->isChecked());
    EXPECT_EQ(child<QLineEdit>(&screen, "txtUser")->text(), "Clerk");
    EXPECT_EQ(child<QLabel>(&screen, "imgLogo")->size(), QSize(310, 155));
}

TEST_F(LoginScreenTest, UnusableDataServerIsNamedAndNothingChanges)
{
    LoginScreen screen(ctx);
    QSignalSpy succeeded(&screen, &LoginScreen::loginSucceeded);
    QSignalSpy off(&screen, &LoginScreen::loggedOff);
    // Port 1 on the local host accepts no connection, so the error message must name the server as
    // typed.
    child<QLineEdit>(&screen, "txtServer")->setText("127.0.0.1:1");
    type(screen, "Clerk", "s3cret");
    child<QPushButton>(&screen, "cmdLogin")->click();
    EXPECT_EQ(messages.lastTitle(), "Error");
    EXPECT_TRUE(messages.lastText().contains("127.0.0.1:1")) << messages.lastText().toStdString();
    EXPECT_EQ(succeeded.count(), 0);
    EXPECT_EQ(off.count(), 0);
    // The password stays typed after the error, and no log-off is sent.
    EXPECT_EQ(child<QLineEdit>(&screen, "txtPassword")->text(), "s3cret");

    // A database file that is not there: asked first, and No makes nothing.
    const QString path = QDir(ws.dir.path()).filePath("new/school.sqlite");
    child<QLineEdit>(&screen, "txtServer")->setText(path);
    // The next question is answered No, so the missing file is named in the question and not
    // created.
    messages.setAnswer(false);
    child<QPushButton>(&screen, "cmdLogin")->click();
    ASSERT_TRUE(messages.messages.back().question);
    EXPECT_TRUE(messages.lastText().contains(path));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(LoginScreenTest, AdminButtonOpensTheAdministratorScreen)
{
    makeDatabase();
    LoginScreen screen(ctx);
    QWidget* opened = nullptr;
    QObject::connect(&screen, &LoginScreen::adminScreenOpened, [&](QWidget* w) { opened = w; });
    child<QPushButton>(&screen, "cmdAdmin")->click();
    ASSERT_NE(opened, nullptr) << messages.lastText().toStdString();
    // The opened screen has no owner in this test, so it is deleted when the test ends.
    std::unique_ptr<QWidget> owned(opened);
    EXPECT_EQ(opened->objectName(), "frmAdmin");
    EXPECT_EQ(opened->windowTitle(), "Administrator");
    // Opening the administrator screen writes the role file.
    EXPECT_EQ(readFirstLine(ws.paths.roleFile()), "Server");
    EXPECT_FALSE(ctx.loggedIn());   // the administrator entry logs nobody in
}

// Every database: the screen logs in where the Data Server box points.
class LoginScreenDbTest : public school::test::DbTest {};

TEST_P(LoginScreenDbTest, LogsInToTheNamedServer)
{
    TempWorkstation ws;
    AppContext ctx;
    ctx.paths = ws.paths;
    ctx.computerName = kScreenComputer;
    MessageRecorder messages;
    createFirstStart(db(), FirstStartInput{"Adm1n", "Adm1n", "Clerk", "s3cret", "s3cret"});
    // Turns the scratch database's settings into the text the data server box accepts for this
    // dialect.
    const QString server = ws.dataServerFor(m_scratch->settings());
    LoginScreen screen(ctx);
    QSignalSpy succeeded(&screen, &LoginScreen::loginSucceeded);
    child<QLineEdit>(&screen, "txtServer")->setText(server);
    // "clerk" is typed in lower case; the login succeeds and the stored name "Clerk" becomes the
    // current user.
    child<QLineEdit>(&screen, "txtUser")->setText("clerk");
    child<QLineEdit>(&screen, "txtPassword")->setText("s3cret");
    child<QPushButton>(&screen, "cmdLogin")->click();
    ASSERT_EQ(succeeded.count(), 1) << messages.lastText().toStdString();
    EXPECT_EQ(ctx.currentUser, "Clerk");
    EXPECT_EQ(ctx.db->dialect(), GetParam());
    // A successful login writes the server as typed to the data server file.
    EXPECT_EQ(readFirstLine(ws.paths.dataServerFile()), server);
    EXPECT_EQ(child<QLabel>(&screen, "lblRole")->text(), "Server");
}

INSTANTIATE_DB_TEST_SUITE_P(LoginScreenDbTest);

} // namespace
