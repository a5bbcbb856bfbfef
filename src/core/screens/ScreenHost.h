// What a screen is given and what it may ask of the window that holds it, and the one list of
// screen factories. Every subsystem's screens register here; the main window opens them by name.
#pragma once

#include "core/AppContext.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace school {

struct OpenRequest {
    QString screen;
    int tab = 0;
    QString variant;
};

// What a screen can ask of the main window that holds it.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    // Presses an entry of the command table by object name (dashboard buttons).
    virtual void runCommand(const QString& name) = 0;
    // A login succeeded: menus enabled as the school structure allows, the dashboard opened.
    virtual void loggedIn() = 0;
    // A log off, or a failed login: menus locked, the user's screens closed.
    virtual void loggedOff() = 0;
    // The program's connection is about to be replaced: every screen that uses it closes.
    virtual void closeScreens() = 0;
    // Shows a window that a screen made (the login screen's administrator screen) as a child.
    virtual void showChild(QWidget* window) = 0;
    virtual void exitProgram() = 0;
};

// What a screen's factory is given: the program-wide values (connection, user, rights, the
// workstation's folders in app.paths) and the main window.
struct ScreenContext {
    AppContext& app;
    ScreenHost* host = nullptr;
};

// Makes the window of one screen. The window is shown as a child of the main window; the
// main window owns it.
using ScreenFactory = std::function<QWidget*(ScreenContext&, const OpenRequest&)>;

// One factory per screen name. Registering a screen makes every entry that opens it visible.
class ScreenRegistry {
public:
    static void add(const QString& screen, ScreenFactory factory);
    static void remove(const QString& screen);
    static bool has(const QString& screen);
    // Null when the screen has no factory.
    static const ScreenFactory* find(const QString& screen);
    static QStringList names();
};

} // namespace school
