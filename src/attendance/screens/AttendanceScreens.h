// Puts the attendance screens into the main window's screen registry: frmAttendNo, frmStdAtt
// and frmStaffAtt.
#pragma once

namespace school::attendance {

void registerAttendanceScreens();

} // namespace school::attendance
