// The base of every screen: what it was given (the program-wide values and, for screens that
// the main window opens, the window that holds it) and the few things every screen asks of them.
#pragma once

#include "core/AppContext.h"
#include "core/Rights.h"
#include "core/screens/ScreenHost.h"

#include <QWidget>
#include <functional>

namespace school::ui {

class ScreenBase : public QWidget {
    Q_OBJECT
public:
    explicit ScreenBase(AppContext& app, QWidget* parent = nullptr, ScreenHost* host = nullptr);
    explicit ScreenBase(ScreenContext& ctx, QWidget* parent = nullptr);

    AppContext& app() const { return m_app; }
    // The open database; a screen is only opened while there is one.
    Db& db() const { return *m_app.db; }
    bool hasDb() const { return m_app.db != nullptr; }
    const UserRights& rights() const { return m_app.rights; }
    // The main window that holds the screen; null in tests and for screens opened alone.
    ScreenHost* host() const { return m_host; }

    // The user's right; when missing, the rights message is shown and false returned.
    bool allowed(Section s, Right r);
    // Enables `control` when the user has the right; a disabled one says why in its tooltip.
    void enableFor(QWidget* control, Section s, Right r);
    // Runs `action` through ui::attempt: refusals, rights and database errors are shown.
    bool attempt(const std::function<void()>& action);
    // Closes the child window that holds the screen.
    void closeScreen();

private:
    AppContext& m_app;
    ScreenHost* m_host = nullptr;
};

} // namespace school::ui
