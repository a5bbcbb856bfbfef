/*
 * Registers each payroll screen's factory under its form name in ScreenRegistry. Every factory
 * returns null when no database is open, so nothing is built without one. The category and
 * designation screens are both StaffCategScreen, told apart by the boolean it is built with.
 */
#include "payroll/screens/PayrollScreens.h"

#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"
#include "payroll/screens/AdvScreen.h"
#include "payroll/screens/EmpSalScreen.h"
#include "payroll/screens/EmpScreen.h"
#include "payroll/screens/GenerateScreen.h"
#include "payroll/screens/SalaryAdjScreen.h"
#include "payroll/screens/SalaryRepScreen.h"
#include "payroll/screens/StaffCategScreen.h"

namespace school::payroll {

namespace {

// Registers a factory that builds W from the screen context alone; the open request is ignored.
template <typename W>
void addPayrollScreen(const char* name)
{
    ScreenRegistry::add(QString::fromLatin1(name), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new W(c) : nullptr;
    });
}

} // namespace

void registerPayrollScreens()
{
    addPayrollScreen<EmpScreen>("frmEmp");
    // The same screen class handles categories (false) and designations (true).
    ScreenRegistry::add(QStringLiteral("frmStaffCateg"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new StaffCategScreen(c, false) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmDesignation"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new StaffCategScreen(c, true) : nullptr;
    });
    addPayrollScreen<EmpSalScreen>("frmEmpSal");
    addPayrollScreen<GenerateScreen>("frmGenerate");
    addPayrollScreen<SalaryAdjScreen>("frmSalaryAdj");
    addPayrollScreen<AdvScreen>("frmAdv");
    addPayrollScreen<SecurityScreen>("frmSecurity");
    addPayrollScreen<SalaryRepScreen>("frmSalaryRep");
    addPayrollScreen<StaffScreen>("frmStaff");
}

} // namespace school::payroll
