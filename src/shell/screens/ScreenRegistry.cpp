/*
 * Fills the screen registry that maps each screen name used by the command table to a factory
 * building that screen from a ScreenContext and an OpenRequest. The shell's own screens are added
 * here one by one, then each module's register function adds its screens in turn. The login screen
 * is the only one whose signals are wired to the host, so logging in and out, changing database,
 * opening the admin screen and leaving the program all go through the host.
 */
#include "shell/screens/ScreenRegistry.h"

#include "academics/screens/AcademicsScreens.h"
#include "accounts/screens/AccountsScreens.h"
#include "attendance/screens/AttendanceScreens.h"
#include "core/AppContext.h"
#include "exams/screens/ExamScreens.h"
#include "shell/Commands.h"
#include "shell/screens/AdminScreen.h"
#include "shell/screens/AuditTrailScreen.h"
#include "shell/screens/ChangePasswordScreen.h"
#include "shell/screens/DashboardScreen.h"
#include "shell/screens/DataSettingScreen.h"
#include "shell/screens/InfoScreen.h"
#include "shell/screens/LoginScreen.h"
#include "shell/screens/OptionsScreen.h"
#include "fees/screens/FeeScreens.h"
#include "payroll/screens/PayrollScreens.h"
#include "sms/SmsGateway.h"
#include "sms/screens/ApiSettingsScreen.h"
#include "sms/screens/SmsScreens.h"
#include "students/screens/StudentScreen.h"

namespace school::ui {

namespace {

// Builds the login screen and, when the context has a host, routes its signals to the host; with
// no host the screen is returned unconnected.
QWidget* makeLoginScreen(ScreenContext& c)
{
    auto* w = new LoginScreen(c.app);
    ScreenHost* host = c.host;
    if (host) {
        // Each connection uses the screen itself as context, so it is dropped when the screen is
        // destroyed and the captured host pointer is never called from a dead screen.
        QObject::connect(w, &LoginScreen::loginSucceeded, w, [host] { host->loggedIn(); });
        QObject::connect(w, &LoginScreen::loggedOff, w, [host] { host->loggedOff(); });
        QObject::connect(w, &LoginScreen::aboutToChangeDatabase, w, [host] { host->closeScreens(); });
        QObject::connect(w, &LoginScreen::adminScreenOpened, w, [host](QWidget* s) { host->showChild(s); });
        // Closing the login window and asking to exit both end the whole program.
        QObject::connect(w, &LoginScreen::closeRequested, w, [host] { host->exitProgram(); });
        QObject::connect(w, &LoginScreen::exitRequested, w, [host] { host->exitProgram(); });
    }
    return w;
}

} // namespace

void registerScreens()
{
    // One line per screen: its name as the command table uses it, and how to make it.
    ScreenRegistry::add(QStringLiteral("frmLogin"), [](ScreenContext& c, const OpenRequest&) { return makeLoginScreen(c); });
    // The admin screen needs an open database; without one the factory returns nullptr instead of
    // a screen.
    ScreenRegistry::add(QStringLiteral("frmAdmin"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new AdminScreen(*c.app.db) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmChangePW"),
                        [](ScreenContext& c, const OpenRequest&) { return new ChangePasswordScreen(c.app); });
    ScreenRegistry::add(QStringLiteral("frmDashB"), [](ScreenContext& c, const OpenRequest&) { return new DashboardScreen(c); });
    ScreenRegistry::add(QStringLiteral("frmOptions"), [](ScreenContext& c, const OpenRequest&) { return new OptionsScreen(c); });
    ScreenRegistry::add(QStringLiteral("frmInfo"), [](ScreenContext& c, const OpenRequest&) { return new InfoScreen(c); });
    // Like the admin screen, the API settings screen is built only with a database open, and it
    // edits the program-wide gateway shared with every sender.
    ScreenRegistry::add(QStringLiteral("frmAPICon"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new sms::ApiSettingsScreen(*c.app.db, c.app.rights, sms::programGateway()) : nullptr;
    });
    fees::registerFeeScreens();
    academics::registerAcademicsScreens();
    students::registerStudentScreens();
    exams::registerExamScreens();
    payroll::registerPayrollScreens();
    accounts::registerAccountsScreens();
    attendance::registerAttendanceScreens();
    registerDataScreens();
    registerAuditTrailScreen();
    sms::registerSmsScreens();
}

} // namespace school::ui
