/*
 * Implements the program's frame: the menus and toolbar are built from the command table, and
 * every press goes runCommand → runCommandChecked → decide(), then either openScreen() or
 * runAction(). m_actions and m_menus hold each command's action and menu by its name; building,
 * locking, enabling and visibility all look entries up there. Screens are children of the MDI area
 * and are found by object name, so openScreen() reuses a child whose stored openVariant matches
 * the request. The constructor leaves everything locked, loggedIn() unlocks as the school
 * structure allows, and loggedOff() locks again and closes every child but frmLogin.
 */
#include "shell/screens/MainWindow.h"

#include "sms/SmsGateway.h"

#include "core/AppContext.h"
#include "core/DataHelpers.h"
#include "shell/DatabaseTools.h"
#include "shell/ImageTransfer.h"
#include "shell/Login.h"
#include "core/SchoolImages.h"
#include "shell/Users.h"
#include "core/screens/ScreenMessages.h"
#include "core/Options.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QStatusBar>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace school::ui {

namespace {

// Screens shown filling the main window: those named here, and any screen that says so with
// the property "opensMaximised".
bool opensMaximised(const QString& screen, const QWidget* w = nullptr)
{
    // Built once; compared exactly against the screen name of the request, which is also the
    // child's object name.
    static const QStringList names{QStringLiteral("frmLogin"),     QStringLiteral("frmDashB"),
                                   QStringLiteral("frmStdGroup"),  QStringLiteral("frmDataSetting"),
                                   QStringLiteral("frmParInst"),   QStringLiteral("frmPerson"),
                                   QStringLiteral("frmResultCompile"), QStringLiteral("frmSMSRep")};
    // The property lets a screen open maximised without being listed here; w may be null, and then
    // only the list decides.
    return names.contains(screen) || (w && w->property("opensMaximised").toBool());
}

// Shows a screen's window: maximised, or at its own size (never larger than the main window's
// area) in the middle of the area. Other windows keep their state.
void placeSubWindow(QMdiArea* area, QMdiSubWindow* sub, bool maximised)
{
    if (maximised) {
        sub->showMaximized();
        return;
    }
    // A window the user already maximised stays maximised when reopened; show() does not restore
    // it.
    if (sub->isMaximized()) {
        sub->show();
        return;
    }
    const QRect room = area->viewport()->rect();
    // The "placed" flag means sizing and centring happen only on the first show, so later
    // reopenings keep the size and position the user left.
    if (!sub->property("placed").toBool()) {
        sub->setProperty("placed", true);
        sub->adjustSize();
        // Example: an 800x600 area and a window that adjusts to 1000x500 gives 800x500; a
        // minimumSizeHint of 300x700, bounded to 300x600, then raises it to 800x600.
        QSize size = sub->size().boundedTo(room.size());
        size = size.expandedTo(sub->minimumSizeHint().boundedTo(room.size()));
        sub->resize(size);
        QRect g(QPoint(0, 0), sub->size());
        g.moveCenter(room.center());
        // resize() cannot go below the window's minimum size, so the window can still be wider
        // than the area and centre to a negative corner; clamping keeps its top-left corner
        // inside.
        sub->move(qMax(0, g.x()), qMax(0, g.y()));
    }
    sub->show();
}

// tab is 1-based, and 0 or less means leave the current tab. A screen's own showTab(int) slot
// takes priority and gets the 0-based index; otherwise the first QTabWidget found is switched, and
// an index past its count is ignored. Example: tab 2 → index 1.
void showTab(QWidget* w, int tab)
{
    if (tab <= 0)
        return;
    if (w->metaObject()->indexOfMethod("showTab(int)") >= 0) {
        QMetaObject::invokeMethod(w, "showTab", Q_ARG(int, tab - 1));
        return;
    }
    if (auto* tabs = w->findChild<QTabWidget*>())
        if (tab - 1 < tabs->count())
            tabs->setCurrentIndex(tab - 1);
}

} // namespace

// These three only choose the icon for showMessage, so errors, notices and warnings share one
// dialog style.
static void error(QWidget* parent, const QString& title, const QString& text)
{
    showMessage(parent, MessageIcon::Error, title, text);
}

static void inform(QWidget* parent, const QString& title, const QString& text)
{
    showMessage(parent, MessageIcon::Information, title, text);
}

static void warn(QWidget* parent, const QString& title, const QString& text)
{
    showMessage(parent, MessageIcon::Warning, title, text);
}

MainWindow::MainWindow(AppContext& ctx, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_screenContext{ctx, this}
{
    setObjectName(QStringLiteral("frmMD"));
    setWindowTitle(QStringLiteral("School Management System"));
    // The default exit closes the window and then ends the event loop; setExitHandler() replaces
    // it.
    m_exit = [this] {
        close();
        QCoreApplication::quit();
    };
    // Cancel returns nullopt, which is kept apart from an empty password typed and confirmed.
    m_askAdminPassword = [](QWidget* parent) -> std::optional<QString> {
        bool ok = false;
        const QString typed = QInputDialog::getText(parent, QStringLiteral("Administrator"),
                                                    QStringLiteral("Enter Password:"), QLineEdit::Password, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return typed;
    };

    // A connection to the server restored before an action: said once, after the action.
    Db::setReconnectNotice([self = QPointer<MainWindow>(this)](const QString& text) {
        // The QPointer is checked both when the notice arrives and when the queued call runs, so a
        // window destroyed in between shows nothing; queuing delays the message until the current
        // action has returned.
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, text] {
                    if (self)
                        showMessage(self, MessageIcon::Information, QStringLiteral("Connection"), text);
                },
                Qt::QueuedConnection);
    });

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A screen opened over a maximised one keeps its own size, and the maximised one stays so.
    m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_mdi);

    // Menus and toolbar must exist before setLockedState(), which disables entries through
    // m_actions and dereferences m_toolbar.
    buildMenus();
    buildToolbar();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // Every 3000 ms the active child is checked again, so Record Navigation follows the student
    // screen even when no command ran.
    m_timer->setInterval(3000);
    connect(m_timer, &QTimer::timeout, this, &MainWindow::updateRecordNavigation);
    m_timer->start();

    m_user = new QLabel(this);
    m_user->setObjectName(QStringLiteral("lblUser"));
    statusBar()->addPermanentWidget(m_user);

    // The window starts locked until loggedIn(); refreshCommands() then sets which entries are
    // visible at all.
    setLockedState();
    refreshCommands();
}

MainWindow::~MainWindow() = default;

Db* MainWindow::db() const
{
    return m_ctx.db.get();
}

// One pass in table order: a submenu or item whose parent was not created earlier in the pass is
// skipped, so parents must come first. Menus also store their menuAction, so they can be enabled
// or hidden like items; a repeated name overwrites the earlier entry in both hashes.
void MainWindow::buildMenus()
{
    for (const CommandEntry& e : commandTable()) {
        if (e.kind == CommandKind::TopMenu) {
            QMenu* m = menuBar()->addMenu(e.caption);
            m->setObjectName(e.name);
            m->menuAction()->setObjectName(e.name);
            m_menus.insert(e.name, m);
            m_actions.insert(e.name, m->menuAction());
        } else if (e.kind == CommandKind::SubMenu) {
            QMenu* parentMenu = m_menus.value(e.parent);
            if (!parentMenu)
                continue;
            QMenu* m = parentMenu->addMenu(e.caption);
            m->setObjectName(e.name);
            m->menuAction()->setObjectName(e.name);
            m_menus.insert(e.name, m);
            m_actions.insert(e.name, m->menuAction());
        } else if (e.kind == CommandKind::MenuItem) {
            QMenu* parentMenu = m_menus.value(e.parent);
            if (!parentMenu)
                continue;
            QAction* a = parentMenu->addAction(e.caption);
            a->setObjectName(e.name);
            if (!e.shortcut.isEmpty())
                a->setShortcut(QKeySequence(e.shortcut));
            const QString name = e.name;
            // The name is captured by value and looked up again in the table at press time.
            connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
            m_actions.insert(e.name, a);
        }
    }
}

void MainWindow::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Main"));
    m_toolbar->setObjectName(QStringLiteral("TbMain"));
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Toolbar buttons are the table's children of TbMain; unlike menu items they get no shortcut.
    for (const CommandEntry* e : commandChildren(QStringLiteral("TbMain"))) {
        QAction* a = m_toolbar->addAction(e->caption);
        a->setObjectName(e->name);
        const QString name = e->name;
        connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
        m_actions.insert(e->name, a);
    }
}

QAction* MainWindow::commandAction(const QString& name) const
{
    return m_actions.value(name);
}

QMenu* MainWindow::menu(const QString& name) const
{
    return m_menus.value(name);
}

void MainWindow::showWhoIsLoggedIn()
{
    if (!m_user)
        return;
    if (!m_ctx.loggedIn()) {
        m_user->setText(QStringLiteral("Not logged in"));
        return;
    }
    // A blank or whitespace-only server name shows as "(this computer)".
    const QString server = m_ctx.dataServer.trimmed().isEmpty() ? QStringLiteral("(this computer)") : m_ctx.dataServer.trimmed();
    m_user->setText(QStringLiteral("User : %1   |   Data Server : %2").arg(m_ctx.currentUser, server));
}

void MainWindow::setLockedState()
{
    m_locked = true;
    if (m_user)
        m_user->setText(QStringLiteral("Not logged in"));
    // Only the top menus named by lockedTopMenus() are disabled, plus the whole toolbar; other
    // entries keep their state.
    for (const QString& name : lockedTopMenus())
        if (QAction* a = m_actions.value(name))
            a->setEnabled(false);
    m_toolbar->setEnabled(false);
}

void MainWindow::refreshCommands()
{
    for (const CommandEntry& e : commandTable()) {
        QAction* a = m_actions.value(e.name);
        if (!a)
            continue;
        // Entries whose name has no action (skipped at build time) are passed over here.
        a->setVisible(commandVisible(e, m_ctx.institutionCode));
    }
    updateRecordNavigation();
}

void MainWindow::updateRecordNavigation()
{
    QAction* nav = m_actions.value(QStringLiteral("mnuRecordNav"));
    if (!nav)
        return;
    QMdiSubWindow* current = m_mdi->currentSubWindow();
    // isVisible() matters because a child that has been hidden can still be the current subwindow.
    const bool student = current && current->widget() && current->isVisible() &&
                         current->widget()->objectName() == QLatin1String("frmStudent");
    nav->setVisible(student);
}

void MainWindow::loggedIn()
{
    bool classes = false;
    try {
        // A failure to read the structure is reported, but the login goes on with classes false,
        // so the menus are enabled as for a school with no classes.
        classes = db() && schoolStructure(*db()) != SchoolStructure::NoClass;
    } catch (const DbError& e) {
        error(this, QStringLiteral("Error"), e.message());
    }
    const MenuEnabling enabling = menuEnablingAfterLogin(classes);
    for (const QString& name : lockedTopMenus())
        if (QAction* a = m_actions.value(name))
            a->setEnabled(enabling.enabledTopMenus.contains(name));
    for (const CommandEntry* e : commandChildren(QStringLiteral("mnuMain")))
        if (QAction* a = m_actions.value(e->name))
            a->setEnabled(!enabling.disabledItems.contains(e->name));
    m_toolbar->setEnabled(enabling.toolbarEnabled);
    m_locked = false;

    if (db()) {
        try {
            // The current code is the fallback when the option has no value; a DbError here keeps
            // the old code and menu caption.
            m_ctx.institutionCode = int(Options::number(*db(), 6, Options::Column::CHK, m_ctx.institutionCode));
            if (QAction* a = m_actions.value(QStringLiteral("mnuCopyData")))
                a->setText(backupMenuCaption(*db()));
            // The SMS gateway follows the options of the database just opened.
            // (read when a message is sent, so that its secrets are not held for every user).
            AppContext* app = &m_ctx;
            // The lambda captures the context, not the Db, so a database swapped in later is the
            // one read; with no database it returns default settings.
            sms::programGateway().setSettingsSource([app] {
                return app->db ? sms::GatewaySettings::load(*app->db) : sms::GatewaySettings();
            });
        } catch (const DbError&) {
            // The login already read these; the menus keep what they had.
        }
    }
    refreshCommands();
    showWhoIsLoggedIn();
    // The login screen shows only while nobody is logged in.
    if (QMdiSubWindow* login = subWindowOf(QStringLiteral("frmLogin")))
        login->hide();
    // Opened last, after the login screen is hidden, so the dashboard becomes the active child.
    openScreen(OpenRequest{QStringLiteral("frmDashB"), 0, {}});
}

void MainWindow::loggedOff()
{
    setLockedState();
    // Screens of the user who left do not stay open for the next one.
    closeScreensExcept(QStringLiteral("frmLogin"));
    // The kept login screen is brought back maximised and made active so the next user can type at
    // once.
    if (QMdiSubWindow* login = subWindowOf(QStringLiteral("frmLogin"))) {
        login->showMaximized();
        m_mdi->setActiveSubWindow(login);
    }
    updateRecordNavigation();
}

void MainWindow::logOff()
{
    // openScreen() creates the login screen if it is not open. Its logOff() slot clears the user
    // and emits loggedOff(), which comes back here; without that slot the context is logged off
    // directly.
    QWidget* login = openScreen(OpenRequest{QStringLiteral("frmLogin"), 0, {}});
    if (login && login->metaObject()->indexOfMethod("logOff()") >= 0) {
        QMetaObject::invokeMethod(login, "logOff");   // reports loggedOff()
        return;
    }
    school::logOff(m_ctx);
    loggedOff();
}

void MainWindow::closeScreens()
{
    closeScreensExcept(QStringLiteral("frmLogin"));
}

void MainWindow::closeScreensExcept(const QString& keep)
{
    // subWindowList() returns a copy, so deleting children while looping over it is allowed.
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == keep)
            continue;
        delete sub;   // also the screens that only hide themselves on close
    }
}

void MainWindow::showChild(QWidget* window)
{
    if (!window)
        return;
    // Children added this way are deleted on close, never opened maximised, and centred on their
    // first show.
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    placeSubWindow(m_mdi, sub, false);
    m_mdi->setActiveSubWindow(sub);
}

void MainWindow::exitProgram()
{
    if (m_exit)
        m_exit();
}

void MainWindow::runCommand(const QString& name)
{
    try {
        // The administrator may have changed this user's rights, or removed him, since the login.
        if (m_ctx.rights.isLive())
            refreshCurrentUser(m_ctx);
        runCommandChecked(name);
    } catch (const UserRemovedError& e) {
        error(this, QStringLiteral("Login"), e.message());
    } catch (const DbError& e) {
        error(this, QStringLiteral("Error"), e.message());
    }
}

void MainWindow::runCommandChecked(const QString& name)
{
    // Names not in the table do nothing and show no message.
    const CommandEntry* entry = findCommand(name);
    if (!entry)
        return;
    AccessSubject who = accessSubject(m_ctx);
    // The prompt only raises `who`, a local copy, so the password grants this one command; without
    // a database or prompt, decide() judges the user unchanged.
    if (entry->administratorOnly && !who.administrator && db() && m_askAdminPassword) {
        // The database tools ask for the administrator password each time.
        const std::optional<QString> typed = m_askAdminPassword(this);
        if (!typed)
            return;
        who.administrator = enterAdmin(*db(), *typed).has_value();
        if (!who.administrator) {
            error(this, QStringLiteral("Login"), QStringLiteral("Password Invalid. Can not login"));
            return;
        }
    }
    // The structure is read lazily through this callback; with no database it is taken as
    // Complete.
    const Decision d = decide(*entry, who, [this] {
        return db() ? schoolStructure(*db()) : SchoolStructure::Complete;
    });
    switch (d.kind) {
    case Decision::Kind::Denied:
        error(this, d.title, d.message);
        return;
    // The error is shown first, then the screen decide() names for fixing the structure opens.
    case Decision::Kind::FixStructure:
        error(this, d.title, d.message);
        openScreen(d.open);
        return;
    case Decision::Kind::Run:
        // Only OpenScreen entries use d.open; every other action goes to runAction().
        if (entry->action == CommandAction::OpenScreen)
            openScreen(d.open);
        else
            runAction(*entry, who.administrator);
        return;
    }
}

QMdiSubWindow* MainWindow::subWindowOf(const QString& screen) const
{
    // The first child in MDI list order whose object name matches wins.
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == screen)
            return sub;
    return nullptr;
}

QWidget* MainWindow::findScreen(const QString& screen) const
{
    QMdiSubWindow* sub = subWindowOf(screen);
    return sub ? sub->widget() : nullptr;
}

QWidget* MainWindow::openScreen(const OpenRequest& request)
{
    if (QMdiSubWindow* sub = subWindowOf(request.screen)) {
        QWidget* w = sub->widget();
        // The variant is compared as text; a reused screen may refresh itself through an optional
        // reopen() slot.
        if (w->property("openVariant").toString() == request.variant) {
            placeSubWindow(m_mdi, sub, opensMaximised(request.screen, w));
            w->show();
            if (w->metaObject()->indexOfMethod("reopen()") >= 0)
                QMetaObject::invokeMethod(w, "reopen");
            showTab(w, request.tab);
            m_mdi->setActiveSubWindow(sub);
            sub->raise();
            updateRecordNavigation();
            return w;
        }
        // Another variant of the same screen (DMC / progress report ...): opened afresh.
        delete sub;
    }
    const ScreenFactory* factory = ScreenRegistry::find(request.screen);
    if (!factory)
        return nullptr;
    QWidget* w = (*factory)(m_screenContext, request);
    if (!w)
        return nullptr;
    // The object name defaults to the screen name so subWindowOf() can find this child later.
    if (w->objectName().isEmpty())
        w->setObjectName(request.screen);
    // Stored for the variant check made when the same screen is requested again.
    w->setProperty("openVariant", request.variant);
    QMdiSubWindow* sub = m_mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    sub->setWindowIcon(windowIcon());
    // The tab is set before placing, so the window is sized with the requested tab showing.
    showTab(w, request.tab);
    placeSubWindow(m_mdi, sub, opensMaximised(request.screen, w));
    m_mdi->setActiveSubWindow(sub);
    updateRecordNavigation();
    return w;
}

void MainWindow::runAction(const CommandEntry& entry, bool administrator)
{
    switch (entry.action) {
    case CommandAction::None:
    // OpenScreen is handled by runCommandChecked(); it reaches here only when runAction() is
    // called directly.
    case CommandAction::OpenScreen:
        return;
    case CommandAction::RecordSave: runRecordCommand("saveRecord"); return;
    case CommandAction::RecordPrevious: runRecordCommand("previousRecord"); return;
    case CommandAction::RecordNext: runRecordCommand("nextRecord"); return;
    case CommandAction::RecordClear: runRecordCommand("clearRecord"); return;
    case CommandAction::LogOff: logOff(); return;
    case CommandAction::Exit:
        exitProgram();
        return;
    case CommandAction::Calculator: launchCalculator(); return;
    case CommandAction::DownloadStudentImages:
    case CommandAction::DownloadStaffImages:
    case CommandAction::UploadImages:
        transferImages(entry.action);
        return;
    case CommandAction::DatabaseUpdate:
    case CommandAction::UpdateAll:
    case CommandAction::CreateViews:
        runDatabaseCommand(entry.action, administrator);
        return;
    }
}

void MainWindow::runRecordCommand(const char* method)
{
    // The active child's own command; a child without it ignores the key.
    QMdiSubWindow* sub = m_mdi->currentSubWindow();
    if (!sub || !sub->widget())
        return;
    QWidget* w = sub->widget();
    // "saveRecord" becomes "saveRecord()"; the slot's existence is checked first, so a child
    // without it is skipped silently.
    const QByteArray signature = QByteArray(method) + "()";
    if (w->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(w, method);
}

void MainWindow::launchCalculator()
{
    // The first candidate found on the PATH that starts detached wins; the warning shows only when
    // none starts.
    static const char* const candidates[] = {"gnome-calculator", "kcalc", "mate-calc", "galculator",
                                             "qalculate-gtk", "xcalc", "calc.exe"};
    for (const char* c : candidates) {
        const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(c));
        if (!exe.isEmpty() && QProcess::startDetached(exe, {}))
            return;
    }
    warn(this, QStringLiteral("Calculater Missing"), QStringLiteral("Calculater missing"));
}

void MainWindow::transferImages(CommandAction action)
{
    if (!db())
        return;
    // Both image folders are derived from this workstation's data folder.
    const QString data = m_ctx.paths.dataFolder;
    // Every exception type the transfer throws is caught below, so the cursor is restored before
    // any message shows.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString title, text;
    bool failed = false;
    try {
        if (action == CommandAction::DownloadStudentImages) {
            text = downloadMessage(downloadStudentImages(*db(), studentImagesFolder(data)));
            title = QStringLiteral("Student Images");
        } else if (action == CommandAction::DownloadStaffImages) {
            text = downloadMessage(downloadStaffImages(*db(), staffImagesFolder(data)));
            title = QStringLiteral("Staff Images");
        } else {
            text = uploadMessage(uploadStudentImages(*db(), m_ctx.rights, studentImagesFolder(data)));
            title = QStringLiteral("Complete");
        }
    } catch (const RightsError& e) {
        failed = true;
        title = rightsTitle();
        text = e.message();
    } catch (const Refusal& e) {
        failed = true;
        title = e.title();
        text = e.message();
    } catch (const DbError& e) {
        failed = true;
        title = QStringLiteral("Error");
        text = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (failed)
        error(this, title, text);
    else
        inform(this, title, text);
}

void MainWindow::runDatabaseCommand(CommandAction action, bool administrator)
{
    if (!db())
        return;
    // Any action other than UpdateAll or CreateViews runs the plain Update tool.
    const DatabaseTool tool = action == CommandAction::UpdateAll     ? DatabaseTool::UpdateAll
                              : action == CommandAction::CreateViews ? DatabaseTool::CreateViews
                                                                     : DatabaseTool::Update;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DatabaseToolResult r = runDatabaseTool(*db(), tool, administrator);
    QApplication::restoreOverrideCursor();
    // A refusal shows its warning and then ends the program through the exit handler.
    if (r.refused) {
        warn(this, r.title, r.message);
        if (m_exit)
            m_exit();
        return;
    }
    if (r.ok)
        inform(this, r.title, r.message);
    else
        error(this, r.title, r.message);
}

} // namespace school::ui
