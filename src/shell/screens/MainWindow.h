// frmMD: the frame of the program. A multi-document window whose children are all the screens;
// its menus, toolbar and the dashboard's buttons come from the command table (shell/Commands.h)
// and every press goes through runCommand(), which checks the rights first.
#pragma once

#include "shell/Commands.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

namespace school {

struct AppContext;

namespace ui {

class MainWindow : public QMainWindow, public ScreenHost {
    Q_OBJECT
public:
    // The workstation's folders come from ctx.paths.
    explicit MainWindow(AppContext& ctx, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The action of a menu item or toolbar button, or the menu action of a menu.
    QAction* commandAction(const QString& name) const;
    QMenu* menu(const QString& name) const;
    QToolBar* toolbar() const { return m_toolbar; }
    QMdiArea* mdiArea() const { return m_mdi; }
    QTimer* navigationTimer() const { return m_timer; }
    ScreenContext& screenContext() { return m_screenContext; }

    // Presses an entry of the command table: the rights and the school structure are checked
    // first (an administrator-only entry asks for the administrator password), then the screen
    // opens or the action runs.
    void runCommand(const QString& name) override;
    // Opens a screen as a child window and brings it to the front; an open one is reused (and
    // switched to the requested tab). Null when the screen is not registered.
    QWidget* openScreen(const OpenRequest& request);
    // The open child of that screen, or null.
    QWidget* findScreen(const QString& screen) const;

    // End of a successful login: menus enabled as the school structure allows, the dashboard opened.
    void loggedIn() override;
    // The login screen reports a log off or a failed login: menus and toolbar disabled, the
    // user's screens closed, the login screen in front.
    void loggedOff() override;
    // Log off / Log Out: the login screen forgets the user (and reports loggedOff()).
    void logOff();
    void closeScreens() override;
    void showChild(QWidget* window) override;
    void exitProgram() override;
    bool locked() const { return m_locked; }

    // Shows or hides each entry as the registered screens and the institution code allow.
    void refreshCommands();
    // Timer1: Record Navigation is shown while the student screen is the active child.
    void updateRecordNavigation();

    // What "Exit" and "Close" do (tests replace it; the program quits).
    void setExitHandler(std::function<void()> handler) { m_exit = std::move(handler); }
    // Asks for the administrator password; nothing when cancelled (tests replace it).
    using PasswordPrompt = std::function<std::optional<QString>(QWidget*)>;
    void setAdminPasswordPrompt(PasswordPrompt prompt) { m_askAdminPassword = std::move(prompt); }

private:
    void runCommandChecked(const QString& name);
    void buildMenus();
    void buildToolbar();
    void setLockedState();
    // The status bar's "User : ... | Data Server : ..." (lblUser).
    void showWhoIsLoggedIn();
    void runAction(const CommandEntry& entry, bool administrator);
    void closeScreensExcept(const QString& keep);
    void runRecordCommand(const char* method);
    void launchCalculator();
    void transferImages(CommandAction action);
    void runDatabaseCommand(CommandAction action, bool administrator);
    QMdiSubWindow* subWindowOf(const QString& screen) const;
    Db* db() const;

    AppContext& m_ctx;
    ScreenContext m_screenContext;
    QMdiArea* m_mdi = nullptr;
    QToolBar* m_toolbar = nullptr;
    QTimer* m_timer = nullptr;
    QLabel* m_user = nullptr;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    bool m_locked = true;
    std::function<void()> m_exit;
    PasswordPrompt m_askAdminPassword;
};

} // namespace ui
} // namespace school
