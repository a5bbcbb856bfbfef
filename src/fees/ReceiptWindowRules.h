// The rules of the receipt window (frmFeeAdj) that are not drawing: which controls the user may
// use, the month the window names, what Save and Update check before they ask, and the sibling
// panel's figures. The window only applies what these functions say.
#pragma once

#include "fees/Receipts.h"
#include "core/Refusal.h"
#include "core/Rights.h"

#include <QString>
#include <optional>
#include <vector>

namespace school::fees {

struct ReceiptControls {
    bool save = false;            // cmdSave
    bool siblingSave = false;     // the sibling panel's Save
    bool siblingAmount = false;   // the sibling panel's amount box
    bool update = false;          // cmdUpdate
    bool dateEditable = false;    // the receipt dates (a back-dated receipt needs Edit)
    bool headsEditable = false;   // the charged heads (the Edit right of "Fee Creation")
    bool print = false;
};
// `loaded`: a pupil with a row for the month is shown; `saved`: a payment was saved since he
// was loaded (Save stays off until the next pupil); `siblings`: the members in the panel.
ReceiptControls receiptControls(const UserRights& rights, bool loaded, bool saved, std::size_t siblings);

// The month the window names: the program's fee month, or the open month of the fee table when
// the program has none.
QString receiptWindowMonth(const QString& programMonth, const OpenFeeMonth& open);

// What Save checks before it asks "Do you want to save this record?"; none when it may ask.
std::optional<Refusal> checkPaymentForm(const UserRights& rights, const std::optional<MonthAccount>& account, qint64 amount);
// What Update checks before it asks; none when it may ask. The refusal's field is the box to focus.
std::optional<Refusal> checkAdjustmentForm(const UserRights& rights, const std::optional<MonthAccount>& account,
                                           qint64 discount, const QString& reason);
// The discount reason the window keeps for an adjustment: ".." without a discount.
QString adjustmentReason(qint64 discount, const QString& typed);

// The sibling panel: each member's share of the amount, the members' total and what remains.
struct SiblingPanel {
    std::vector<qint64> shares;
    qint64 total = 0;
    qint64 remaining = 0;
};
SiblingPanel siblingPanel(const std::vector<SiblingMember>& members, qint64 amount);

// The message after a payment: "Records Saved.", the receipt number when another workstation
// had taken the one proposed, and what another workstation had changed in the month.
QString paymentSavedMessage(const PaymentResult& result);

} // namespace school::fees
