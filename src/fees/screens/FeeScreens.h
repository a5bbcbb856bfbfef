// The fee screens as the main window opens them.
#pragma once

namespace school::fees {

// Adds the fee screens built so far to the screen registry (frmFee, frmSibDisc, frmFeeGen); idempotent.
void registerFeeScreens();

} // namespace school::fees
