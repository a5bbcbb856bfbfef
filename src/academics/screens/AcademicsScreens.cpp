#include "academics/screens/AcademicsScreens.h"

#include "academics/screens/AdditionScreen.h"
#include "academics/screens/HolidayScreen.h"
#include "academics/screens/StudentGroupScreen.h"
#include "academics/screens/SyllabusScreen.h"
#include "academics/screens/TransportScreen.h"
#include "shell/Commands.h"

namespace school::academics::ui {

void registerAcademicsScreens()
{
    // frmAdd: the request's tab 1 opens the classes, 2 the sections (the school-structure
    // check asks for them); otherwise the levels come first.
    ScreenRegistry::add(QStringLiteral("frmAdd"), [](ScreenContext& c, const OpenRequest& r) {
        const int tab = (r.tab == 1 || r.tab == 2) ? r.tab : int(AdditionScreen::LevelsTab);
        return new AdditionScreen(c, tab);
    });
    ScreenRegistry::add(QStringLiteral("frmTransport"),
                        [](ScreenContext& c, const OpenRequest&) { return new TransportScreen(c); });
    ScreenRegistry::add(QStringLiteral("frmManageHoliday"),
                        [](ScreenContext& c, const OpenRequest&) { return new HolidayScreen(c); });
    ScreenRegistry::add(QStringLiteral("frmSyllabus"),
                        [](ScreenContext& c, const OpenRequest&) { return new SyllabusScreen(c); });
    ScreenRegistry::add(QStringLiteral("frmStdGroup"),
                        [](ScreenContext& c, const OpenRequest&) { return new StudentGroupScreen(c); });
}

} // namespace school::academics::ui
