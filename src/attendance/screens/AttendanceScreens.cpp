/*
 * Registers the three attendance screens under their object names. Each factory returns nullptr
 * instead of a screen while no database is open.
 */
#include "attendance/screens/AttendanceScreens.h"

#include "attendance/screens/AttendanceNumberScreen.h"
#include "attendance/screens/StaffAttendanceScreen.h"
#include "attendance/screens/StudentAttendanceScreen.h"
#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"

namespace school::attendance {

void registerAttendanceScreens()
{
    // Each needs the open database: none while logged out.
    ScreenRegistry::add(QStringLiteral("frmAttendNo"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        // None of the three factories uses the OpenRequest.
        return c.app.db ? new AttendanceNumberScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmStdAtt"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new StudentAttendanceScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmStaffAtt"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new StaffAttendanceScreen(c) : nullptr;
    });
}

} // namespace school::attendance
