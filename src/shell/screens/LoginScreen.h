// frmLogin: the login screen, a child of the main window. It prepares the workstation files
// when it starts, logs users in and out, and opens the administrator screen.
//
// The main window connects to its signals:
//   loginSucceeded()        app() now holds the connection, the user, his rights and the values:
//                           enable the menus (backupMenuCaption(*app().db) names mnuCopyData),
//                           open the dashboard
//   loggedOff()             a wrong password or a log off: disable the menus and the toolbar
//   aboutToChangeDatabase() the next moment app().db is replaced: close every screen using it
//   adminScreenOpened(w)    the Admin button made frmAdmin: show it as a child window (without
//                           a receiver it shows as a window of its own)
//   closeRequested()        the Close button
//   exitRequested()         the database must not be used (declined conversion): end the program
#pragma once

#include "core/screens/ScreenBase.h"

#include "core/AppContext.h"
#include "shell/Login.h"

#include <QImage>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace school::ui {

class LoginScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    // Uses ctx.paths and ctx.computerName (filled with the standard folders and this computer's
    // name when empty) and runs the login screen start.
    explicit LoginScreen(AppContext& ctx, QWidget* parent = nullptr);

    // The login screen start: workstation files, caption, boxes, role, logo and titles.
    void start();

public slots:
    // The Login button.
    void login();
    // The Admin button.
    void openAdmin();
    // Log off and log out: no user, an empty User Name box with the focus, loggedOff().
    void logOff();

signals:
    void loginSucceeded();
    void loggedOff();
    void aboutToChangeDatabase();
    void adminScreenOpened(QWidget* screen);
    void closeRequested();
    void exitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool runFirstStart(LoginInput& input);
    bool runDemoSchool(LoginInput& input, int pupils);
    void showLogo(const QImage& image);
    void setServerEditable(bool editable);

    AppContext& m_ctx;
    QLabel* m_title1;
    QLabel* m_title2;
    QLabel* m_logo;
    QLineEdit* m_server;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QCheckBox* m_remember;
    QPushButton* m_login;
    QPushButton* m_admin;
    QPushButton* m_close;
    QLabel* m_role;
    QLabel* m_version;
};

} // namespace school::ui
