// The fee report windows as the main window opens them: frmFeeRem, frmFeeRep, frmCustomRep,
// frmCharts, and the menu reports rptMonthWise, rptSibFee and rptSiblingGrp (their preview).
#pragma once

namespace school::fees {

void registerFeeReportScreens();

} // namespace school::fees
