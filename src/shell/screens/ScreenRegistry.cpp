#include "shell/screens/ScreenRegistry.h"

#include "academics/screens/AcademicsScreens.h"
#include "shell/Commands.h"
#include "shell/screens/DashboardScreen.h"
#include "shell/screens/InfoScreen.h"
#include "shell/screens/LoginPlaceholder.h"
#include "shell/screens/OptionsScreen.h"

namespace school::ui {

void registerScreens()
{
    // One line per screen: its name as the command table uses it, and how to make it.
    ScreenRegistry::add(QStringLiteral("frmLogin"), [](ScreenContext&, const OpenRequest&) { return new LoginPlaceholder; });
    ScreenRegistry::add(QStringLiteral("frmDashB"), [](ScreenContext& c, const OpenRequest&) { return new DashboardScreen(c); });
    ScreenRegistry::add(QStringLiteral("frmOptions"), [](ScreenContext& c, const OpenRequest&) { return new OptionsScreen(c); });
    ScreenRegistry::add(QStringLiteral("frmInfo"), [](ScreenContext& c, const OpenRequest&) { return new InfoScreen(c); });
    academics::ui::registerAcademicsScreens();
}

} // namespace school::ui
