#include "academics/screens/AcademicsScreens.h"

#include "academics/screens/AdditionScreen.h"
#include "academics/screens/HolidayScreen.h"
#include "academics/screens/StudentGroupScreen.h"
#include "academics/screens/SyllabusScreen.h"
#include "academics/screens/TransportScreen.h"
#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"

namespace school::academics {

void registerAcademicsScreens()
{
    // frmAdd: the request's tab counts from 1 (3 is the sections tab, which the
    // school-structure check asks for); 0 opens on the levels, the screen's first tab.
    // Each needs the open database: none while logged out.
    ScreenRegistry::add(QStringLiteral("frmAdd"), [](ScreenContext& c, const OpenRequest& r) -> QWidget* {
        const int tab = (r.tab >= 1 && r.tab <= 3) ? r.tab - 1 : int(AdditionScreen::LevelsTab);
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

} // namespace school::academics
