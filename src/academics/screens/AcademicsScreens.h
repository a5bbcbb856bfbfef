// Puts the academic screens into the main window's screen registry: frmAdd, frmTransport,
// frmManageHoliday, frmSyllabus and frmStdGroup.
#pragma once

namespace school::academics {

// Registers the five screens (idempotent).
void registerAcademicsScreens();

} // namespace school::academics
