// The fee screens as the main window opens them.
#pragma once

namespace school::fees {

// Adds the fee screens to the screen registry (frmFee, frmSibDisc, frmFeeGen, frmFeeAdj,
// frmQuickFee); idempotent.
void registerFeeScreens();

} // namespace school::fees
