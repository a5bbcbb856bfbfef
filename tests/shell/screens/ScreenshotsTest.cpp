// Grabs the login, first-start and administrator screens. With SCHOOL_SCREENSHOT_DIR set the
// pictures are kept there (docs/screenshots); otherwise in a temporary folder.
#include "../ShellTestSupport.h"

#include "shell/Users.h"
#include "shell/screens/AdminScreen.h"
#include "shell/screens/FirstStartDialog.h"
#include "shell/screens/LoginScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QCheckBox>

using namespace school;

namespace {

// Gives the picture's path inside the folder named by SCHOOL_SCREENSHOT_DIR when it is set and not
// empty, otherwise inside tmp, whose contents are removed with it at the end of the test. The
// folder is not created here, so a named folder that does not exist makes the save fail.
QString shotPath(const QTemporaryDir& tmp, const char* name)
{
    const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR");
    return QDir(dir.isEmpty() ? tmp.path() : dir).filePath(QString::fromLatin1(name));
}

// Pending events are processed after show so the widget is laid out and painted at the new size
// before it is grabbed. Returns false when the grab is empty or the file cannot be written.
bool grab(QWidget& w, const QSize& size, const QString& path)
{
    w.resize(size);
    w.show();
    QApplication::processEvents();
    const QPixmap p = w.grab();
    return !p.isNull() && p.save(path);
}

// Draws a 300 by 300 picture: a blue disc with a gold rim and white letters on a white ground. It
// is saved below as the workstation's logo file, so the login screen has a logo to show.
QImage crest()
{
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x5c, 0x99));
    p.setPen(QPen(QColor(0xd4, 0xa0, 0x17), 14));
    p.drawEllipse(QRectF(10, 10, 280, 280));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"), 90, QFont::Bold);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("GV"));
    return img;
}

TEST(Screenshots, LoginFirstStartAndAdministrator)
{
    QTemporaryDir tmp;
    school::test::TempWorkstation ws;
    school::test::MessageRecorder messages;
    // The picture folder is made first, since saving the logo into a folder that does not exist
    // fails.
    QDir().mkpath(ws.paths.monoFolder);
    ASSERT_TRUE(crest().save(ws.paths.logoFile(), "JPG"));
    ASSERT_TRUE(writeTitleLines(ws.paths, "GREEN VALLEY PUBLIC SCHOOL", "(Information System)"));
    ASSERT_TRUE(writeLastUser(ws.paths, "Clerk"));

    AppContext ctx;
    ctx.paths = ws.paths;
    ctx.computerName = QStringLiteral("OFFICE-PC");
    ui::LoginScreen login(ctx);
    login.findChild<QLineEdit*>("txtPassword")->setText("secret");
    EXPECT_TRUE(grab(login, QSize(1000, 640), shotPath(tmp, "login.png")));

    ui::FirstStartDialog first(false);
    first.findChild<QLineEdit*>("txtAdminPW")->setText("admin pass");
    first.findChild<QLineEdit*>("txtAdminConfirm")->setText("admin pass");
    first.findChild<QLineEdit*>("txtUserName")->setText("Clerk");
    // The width is at least 460 and the height is as hinted. For example, a hint of 380 by 300
    // gives 460 by 300.
    EXPECT_TRUE(grab(first, first.sizeHint().expandedTo(QSize(460, 0)), shotPath(tmp, "first-start.png")));

    ConnectionSettings s;
    s.sqlitePath = QDir(tmp.path()).filePath("shots.sqlite");
    auto db = Db::open(s);
    // The administrator password set here is the one typed at 134. The loop then adds three more
    // users, so the user list is not empty.
    AdminSession admin = createFirstStart(*db, FirstStartInput{"Adm1n", "Adm1n", "Clerk", "pw", "pw"});
    for (const char* name : {"Sana O'Neil", "Bilal Ahmed", "Accounts Office"}) {
        UserInput in;
        in.name = name;
        in.address = "Model Town";
        in.phone = "0300-1234567";
        in.password = "pw";
        saveUser(*db, admin, in);
    }
    ui::AdminScreen adminScreen(*db);
    adminScreen.findChild<QLineEdit*>("txtAdminPW")->setText("Adm1n");
    adminScreen.findChild<QPushButton*>("cmdAdminLogin")->click();
    // The test stops here if the password was refused, so no locked screen is grabbed.
    ASSERT_TRUE(adminScreen.unlocked());
    EXPECT_TRUE(grab(adminScreen, QSize(900, 620), shotPath(tmp, "admin-users.png")));
    adminScreen.findChild<QTabWidget*>("tabAdmin")->setCurrentIndex(2);
    auto* users = adminScreen.findChild<QComboBox*>("cboUser");
    users->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand. Any handler
    // bound to it then runs as if a person had picked the third entry.
    emit users->activated(2);
    adminScreen.findChild<QCheckBox*>("chkEdit4")->click();
    adminScreen.findChild<QCheckBox*>("chkAllView2")->click();
    EXPECT_TRUE(grab(adminScreen, QSize(900, 620), shotPath(tmp, "admin.png")));
}

} // namespace
