// Puts the payroll screens into the main window's screen registry: frmEmp, frmStaffCateg,
// frmDesignation, frmEmpSal, frmGenerate, frmSalaryAdj, frmAdv, frmSecurity, frmSalaryRep and
// frmStaff.
#pragma once

namespace school::payroll {

void registerPayrollScreens();

} // namespace school::payroll
