/*
 * The login window. The constructor builds the titles, logo, login box and role and version
 * labels, then start() fills them from prepareLoginScreen. login() makes up to three passes
 * through attemptLogin: a missing database or a first start changes the input and tries again, and
 * every other status ends the pass with a signal or a message. The data server field stays
 * read-only until it is double-clicked, which eventFilter handles. openAdmin() opens the data
 * server itself and either hands the AdminScreen to a listener or shows it as its own window.
 */
#include "shell/screens/LoginScreen.h"
#include "core/screens/ScreenKit.h"

#include "shell/Users.h"
#include "shell/screens/AdminScreen.h"
#include "shell/screens/DemoSchoolRun.h"
#include "shell/screens/FirstStartDialog.h"
#include "core/screens/ScreenMessages.h"
#include "core/screens/Validators.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace school::ui {

namespace {

// Background of the data server field while it can be edited.
const QColor kEditableServer(192, 255, 192);

// The hourglass while the database works.
class WaitCursor {
public:
    // The cursor is restored in the destructor, so a thrown error cannot leave the hourglass
    // showing.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

LoginScreen::LoginScreen(AppContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    // Paths and computer name are filled only when the context has none yet; the version is always
    // set.
    if (m_ctx.paths.systemFolder.isEmpty())
        m_ctx.paths = WorkstationPaths::standard();
    if (m_ctx.computerName.isEmpty())
        m_ctx.computerName = localComputerName();
    m_ctx.programVersion = programVersion();

    // Default title texts show until start() replaces them.
    m_title1 = new QLabel(LoginScreenStart{}.titleLine1, this);
    m_title1->setObjectName(QStringLiteral("lblTitle1"));
    QFont big = m_title1->font();
    big.setPointSize(26);
    big.setBold(true);
    m_title1->setFont(big);
    m_title1->setWordWrap(true);
    m_title2 = new QLabel(LoginScreenStart{}.titleLine2, this);
    m_title2->setObjectName(QStringLiteral("lblTitle2"));
    QFont medium = m_title2->font();
    medium.setPointSize(15);
    m_title2->setFont(medium);
    m_title2->setWordWrap(true);
    for (QLabel* l : {m_title1, m_title2})
        l->setStyleSheet(QStringLiteral("color: #0b2a5b;"));

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("imgLogo"));
    m_logo->setAlignment(Qt::AlignCenter);

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("fraLogin"));
    box->setFrameShape(QFrame::StyledPanel);
    box->setAutoFillBackground(true);
    box->setStyleSheet(QStringLiteral("#fraLogin { background: rgba(255,255,255,235); border: 1px solid #8aa4c8; "
                                      "border-radius: 6px; }"));
    box->setMinimumWidth(420);

    m_server = new QLineEdit(box);
    m_server->setObjectName(QStringLiteral("txtServer"));
    m_server->setReadOnly(true);
    m_server->setToolTip(QStringLiteral("Double click to change the data server: the computer's own name for the "
                                        "embedded database, a database file, or a PostgreSQL server (host or host:port)"));
    // The filter turns a double-click into editing and leaving the field back into read-only.
    m_server->installEventFilter(this);
    EnterAsTab::install(m_server);

    m_user = new QLineEdit(box);
    m_user->setObjectName(QStringLiteral("txtUser"));
    EnterAsTab::install(m_user);

    m_password = new QLineEdit(box);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    // The filter selects the password text whenever the field gains focus.
    m_password->installEventFilter(this);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginScreen::login);

    m_remember = new QCheckBox(QStringLiteral("Remember me"), box);
    m_remember->setObjectName(QStringLiteral("chkRemember"));

    m_login = new QPushButton(QStringLiteral("Login"), box);
    m_login->setObjectName(QStringLiteral("cmdLogin"));
    m_admin = new QPushButton(QStringLiteral("Admin"), box);
    m_admin->setObjectName(QStringLiteral("cmdAdmin"));
    m_admin->setToolTip(QStringLiteral("Admin"));
    m_close = new QPushButton(QStringLiteral("Close"), box);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    connect(m_login, &QPushButton::clicked, this, &LoginScreen::login);
    connect(m_admin, &QPushButton::clicked, this, &LoginScreen::openAdmin);
    // Close only emits a signal; the receiver decides what happens.
    connect(m_close, &QPushButton::clicked, this, &LoginScreen::closeRequested);

    auto* heading = new QLabel(QStringLiteral("Login"), box);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont hf = heading->font();
    hf.setPointSize(14);
    hf.setBold(true);
    heading->setFont(hf);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data Server:"), m_server);
    form->addRow(QStringLiteral("User Name:"), m_user);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QString(), m_remember);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(m_admin);
    buttons->addWidget(m_close);
    auto* bl = new QVBoxLayout(box);
    bl->setContentsMargins(20, 16, 20, 16);
    bl->addWidget(heading);
    bl->addLayout(form);
    bl->addLayout(buttons);

    // "Server" is shown until start() or a login reports the role.
    m_role = new QLabel(QStringLiteral("Server"), this);
    m_role->setObjectName(QStringLiteral("lblRole"));
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("lblVersion"));
    for (QLabel* l : {m_role, m_version}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: #0b2a5b;"));
    }

    auto* titles = new QVBoxLayout;
    titles->addStretch();
    titles->addWidget(m_title1);
    titles->addWidget(m_title2);
    titles->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_logo, 0, Qt::AlignVCenter);
    top->addSpacing(16);
    top->addLayout(titles, 1);

    auto* middle = new QHBoxLayout;
    middle->addStretch();
    middle->addWidget(box);
    middle->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_role);
    bottom->addStretch();
    bottom->addWidget(m_version);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 24, 24, 12);
    v->addLayout(top);
    v->addStretch(1);
    v->addLayout(middle);
    v->addStretch(2);
    v->addLayout(bottom);

    setTabOrder(m_server, m_user);
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_remember);
    setTabOrder(m_remember, m_login);
    setTabOrder(m_login, m_admin);
    setTabOrder(m_admin, m_close);

    // Runs last, because it fills widgets created above.
    start();
}

void LoginScreen::start()
{
    m_password->setFocus();
    const LoginScreenStart s = prepareLoginScreen(m_ctx.paths, m_ctx.computerName);
    m_version->setText(s.versionText);
    m_ctx.isServerRole = s.isServerRole;
    m_role->setText(s.roleText);
    m_title1->setText(s.titleLine1);
    m_title2->setText(s.titleLine2);
    // The logo size in the context is updated only when a logo exists; otherwise the earlier
    // values stay.
    if (!s.logo.isNull()) {
        m_ctx.logoWidth = s.logo.width();
        m_ctx.logoHeight = s.logo.height();
    }
    showLogo(s.logo);
    setWindowTitle(s.caption);
    m_server->setText(s.dataServer);
    m_user->setText(s.userName);
}

void LoginScreen::showLogo(const QImage& image)
{
    // A null image shrinks the label to zero size, so the layout leaves no gap.
    if (image.isNull()) {
        m_logo->clear();
        m_logo->setFixedSize(0, 0);
        return;
    }
    // The size is worked out in twips and turned into pixels; the image is stretched to exactly
    // that size, ignoring its aspect.
    const QSize twips = logoSizeTwips(image.size());
    const QSize px(twipsToPixels(twips.width()), twipsToPixels(twips.height()));
    m_logo->setFixedSize(px);
    m_logo->setPixmap(QPixmap::fromImage(image.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void LoginScreen::setServerEditable(bool editable)
{
    m_server->setReadOnly(!editable);
    QPalette p = m_server->palette();
    p.setColor(QPalette::Base, editable ? kEditableServer : QColor(Qt::white));
    m_server->setPalette(p);
}

bool LoginScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_server) {
        // Only a double-click on the read-only field unlocks it; leaving the field locks it again
        // and keeps the text typed.
        if (event->type() == QEvent::MouseButtonDblClick && m_server->isReadOnly()) {
            setServerEditable(true);
            m_server->selectAll();
        } else if (event->type() == QEvent::FocusOut) {
            setServerEditable(false);
        }
    } else if (watched == m_password && event->type() == QEvent::FocusIn) {
        // The selection is deferred to the next pass of the event loop, so it is made after the
        // line edit has handled the focus event itself.
        QTimer::singleShot(0, m_password, &QLineEdit::selectAll);
    }
    // Events are never swallowed, so the line edits still get every event.
    return QWidget::eventFilter(watched, event);
}

void LoginScreen::paintEvent(QPaintEvent*)
{
    // The background follows the window's width and height.
    QPainter p(this);
    // Diagonal gradient from the top-left to the bottom-right corner, recomputed on each paint so
    // it follows resizing.
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0.0, QColor(0xdc, 0xe8, 0xf7));
    g.setColorAt(1.0, QColor(0xf7, 0xfa, 0xff));
    p.fillRect(rect(), g);
}

bool LoginScreen::runFirstStart(LoginInput& input)
{
    // false asks for both the administrator password and the first user.
    FirstStartDialog dialog(false, this);
    dialog.setDataServer(describeDataServer(m_ctx.paths, m_ctx.computerName, input.dataServer));
    const int answer = dialog.exec();
    if (answer == FirstStartDialog::DemoRequested)
        return runDemoSchool(input, dialog.demoPupils());
    if (answer != QDialog::Accepted)
        return false;
    const FirstStartInput fs = dialog.input();
    OpenResult opened = openDataServer(m_ctx.paths, m_ctx.computerName, input.dataServer, false, true);
    if (opened.status != OpenResult::Status::Opened) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Error"), opened.message);
        return false;
    }
    try {
        WaitCursor wait;
        createFirstStart(*opened.db, fs);
    } catch (const DbError& e) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Error"), e.message());
        return false;
    } catch (const std::exception& e) {
        showMessage(this, MessageIcon::Error, QStringLiteral("First Start"), QString::fromUtf8(e.what()));
        return false;
    }
    // The new user's name and password go into input, so the next pass of login() signs that user
    // in.
    m_user->setText(fs.userName.trimmed());
    input.userName = fs.userName.trimmed();
    input.password = fs.userPassword;
    return true;
}

// The new database becomes a demo school; its user then logs in with the password drawn for
// him (shown on frmDemoReady).
bool LoginScreen::runDemoSchool(LoginInput& input, int pupils)
{
    OpenResult opened = openDataServer(m_ctx.paths, m_ctx.computerName, input.dataServer, false, true);
    if (opened.status != OpenResult::Status::Opened) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Error"), opened.message);
        return false;
    }
    demo::DemoOptions options;
    options.pupils = pupils;
    options.imageFolder = m_ctx.paths.monoFolder;
    const auto made = buildDemoSchool(this, *opened.db, options, opened.target.describe());
    // No result means the demo school was not built, and the login stops.
    if (!made)
        return false;
    m_user->setText(made->userName);
    input.userName = made->userName;
    input.password = made->userPassword;
    return true;
}

void LoginScreen::login()
{
    LoginInput input;
    input.dataServer = m_server->text();
    input.userName = m_user->text();
    input.password = m_password->text();
    auto confirm = [this] {
        return askYesNo(this, QStringLiteral("Old Version"), oldVersionQuestion(), MessageIcon::Warning);
    };
    // Three passes cover, for example, a missing database that is created, then its first start,
    // then the real login. If the third pass also asks to go on, the loop ends with no message.
    for (int round = 0; round < 3; ++round) {
        LoginAttempt a;
        {
            // The hourglass covers only the attempt, not the questions and messages that follow.
            WaitCursor wait;
            a = attemptLogin(m_ctx.paths, m_ctx.computerName, input, confirm);
        }
        // The role is updated whenever the attempt learned it, even when the login fails.
        if (a.roleKnown) {
            m_ctx.isServerRole = a.isServerRole;
            m_role->setText(roleText(a.isServerRole));
        }
        switch (a.status) {
        case LoginAttempt::Status::DatabaseMissing:
            if (!askYesNo(this, a.title, a.message))
                return;
            // The next pass creates the database the user agreed to.
            input.createMissingDatabase = true;
            continue;
        case LoginAttempt::Status::FirstStart:
            if (!runFirstStart(input))
                return;
            continue;
        case LoginAttempt::Status::WrongCredentials:
            // Wrong credentials also end any session that was open before.
            school::logOff(m_ctx);
            emit loggedOff();
            m_password->setFocus();
            showMessage(this, MessageIcon::Error, a.title, a.message);
            return;
        case LoginAttempt::Status::Stop:
            showMessage(this, MessageIcon::Warning, a.title, a.message);
            emit exitRequested();
            return;
        case LoginAttempt::Status::Failed:
            showMessage(this, MessageIcon::Error, QStringLiteral("Error"), a.message);
            return;
        case LoginAttempt::Status::LoggedIn: {
            // These are copied out first, because applyLogin takes the attempt by move.
            const bool remember = a.rememberMe;
            const QImage logo = a.logo;
            const QString notice = a.notice;
            const QString noticeTitle = a.noticeTitle;
            // Listeners are warned only when a database was already open.
            if (m_ctx.db)
                emit aboutToChangeDatabase();
            applyLogin(std::move(a), m_ctx);
            m_password->clear();
            m_remember->setChecked(remember);
            // Without "Remember me" the user name is cleared and gets the focus for the next
            // person.
            if (!remember) {
                m_user->clear();
                m_user->setFocus();
            }
            showLogo(logo);
            if (!notice.isEmpty())
                showMessage(this, MessageIcon::Warning, noticeTitle, notice);
            emit loginSucceeded();
            return;
        }
        }
    }
}

void LoginScreen::openAdmin()
{
    // The role is written before the data server is opened.
    writeRole(m_ctx.paths, m_ctx.isServerRole);
    OpenResult opened;
    {
        WaitCursor wait;
        opened = openDataServer(m_ctx.paths, m_ctx.computerName, m_server->text(), !m_ctx.isServerRole, false);
    }
    // A missing file is created only after the user agrees, by opening again with the last
    // argument true.
    if (opened.status == OpenResult::Status::FileMissing) {
        if (!askYesNo(this, QStringLiteral("Data Server"), opened.message))
            return;
        WaitCursor wait;
        opened = openDataServer(m_ctx.paths, m_ctx.computerName, m_server->text(), !m_ctx.isServerRole, true);
    }
    if (opened.status != OpenResult::Status::Opened) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Error"), opened.message);
        return;
    }
    auto* screen = new AdminScreen(std::move(opened.db));
    screen->setAttribute(Qt::WA_DeleteOnClose);
    // A connected listener takes the admin screen; otherwise it becomes a window of its own over
    // this one. WA_DeleteOnClose frees it when it closes in either case.
    if (isSignalConnected(QMetaMethod::fromSignal(&LoginScreen::adminScreenOpened))) {
        emit adminScreenOpened(screen);
    } else {
        screen->setParent(this, Qt::Window);
        screen->show();
        screen->raise();
        screen->activateWindow();
    }
}

// Logs off the session, empties both fields and tells listeners, leaving the data server as it is.
void LoginScreen::logOff()
{
    school::logOff(m_ctx);
    m_user->clear();
    m_password->clear();
    emit loggedOff();
    m_user->setFocus();
}

} // namespace school::ui
