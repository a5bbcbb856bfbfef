#include "academics/screens/AcademicsScreens.h"

#include "academics/screens/AdditionScreen.h"
#include "academics/screens/HolidayScreen.h"
#include "academics/screens/StudentGroupScreen.h"
#include "academics/screens/SyllabusScreen.h"
#include "academics/screens/TransportScreen.h"
#include "shell/AppContext.h"
#include "shell/Commands.h"

namespace school::academics::ui {

void registerAcademicsScreens()
{
    // frmAdd: the request's tab 1 opens the classes, 2 the sections (the school-structure
    // check asks for them); otherwise the levels come first.
    // Each needs the open database: none while logged out.
    ScreenRegistry::add(QStringLiteral("frmAdd"), [](ScreenContext& c, const OpenRequest& r) -> QWidget* {
        const int tab = (r.tab == 1 || r.tab == 2) ? r.tab : int(AdditionScreen::LevelsTab);
        return c.app.db ? new AdditionScreen(c, tab) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmTransport"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new TransportScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmManageHoliday"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new HolidayScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmSyllabus"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new SyllabusScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmStdGroup"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new StudentGroupScreen(c) : nullptr;
    });
}

} // namespace school::academics::ui
