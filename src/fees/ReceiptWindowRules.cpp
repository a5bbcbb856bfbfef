/*
 * Turns the user's rights and the window's state into what the receipt window may enable, names
 * its month, runs the checks Save and Update make before they ask, and works out the sibling panel
 * and the message after a payment. None of these functions takes the database, and refusals are
 * returned for the window to show, not thrown.
 */
#include "fees/ReceiptWindowRules.h"

namespace school::fees {

// Save needs the Save right, a shown pupil and no payment since he was loaded. The sibling Save
// needs all that and at least two members, while the sibling amount box opens on two members
// alone. Update needs Edit and a pupil; the dates open with Edit even when no pupil is shown.
ReceiptControls receiptControls(const UserRights& rights, bool loaded, bool saved, std::size_t siblings)
{
    const bool canSave = rights.can(Section::FeeCollection, Right::Save);
    const bool canEdit = rights.can(Section::FeeCollection, Right::Edit);
    ReceiptControls c;
    c.save = canSave && loaded && !saved;
    c.siblingSave = c.save && siblings > 1;
    c.siblingAmount = siblings > 1;
    c.update = canEdit && loaded;
    c.dateEditable = canEdit;
    c.headsEditable = rights.can(Section::FeeCreation, Right::Edit);
    c.print = rights.can(Section::FeeCollection, Right::View);
    return c;
}

QString receiptWindowMonth(const QString& programMonth, const OpenFeeMonth& open)
{
    return programMonth.isEmpty() ? open.month : programMonth;
}

std::optional<Refusal> checkPaymentForm(const UserRights& rights, const std::optional<MonthAccount>& account, qint64 amount)
{
    // The right is checked first, so a user without it sees the rights message even when no amount
    // is typed.
    if (!rights.can(Section::FeeCollection, Right::Save))
        return Refusal(rightsTitle(), rightsMessage(Right::Save));
    if (amount <= 0)
        return Refusal(QStringLiteral("Save"), QStringLiteral("Enter received amount, Please"), QStringLiteral("txtAmount"));
    if (!account)
        return Refusal(QStringLiteral("Student"), QStringLiteral("The student is not on roll. Can not save."));
    return std::nullopt;
}

std::optional<Refusal> checkAdjustmentForm(const UserRights& rights, const std::optional<MonthAccount>& account,
                                           qint64 discount, const QString& reason)
{
    if (!rights.can(Section::FeeCollection, Right::Edit))
        return Refusal(rightsTitle(), rightsMessage(Right::Save));
    // Update also refuses a pupil off the roll, which Save lets through. The reason is asked for
    // only with a discount: "ab" is refused, " abc " is accepted once trimmed.
    if (!account || !account->pupil.active)
        return Refusal(QStringLiteral("Student"), QStringLiteral("The student is not on roll. Can not save."));
    if (discount > 0 && reason.trimmed().size() < 3)
        return Refusal(QStringLiteral("Discount"), QStringLiteral("Enter a valid Reason for discount Please."),
                       QStringLiteral("txtRemarks"));
    return std::nullopt;
}

QString adjustmentReason(qint64 discount, const QString& typed)
{
    return discount <= 0 ? QStringLiteral("..") : typed;
}

SiblingPanel siblingPanel(const std::vector<SiblingMember>& members, qint64 amount)
{
    SiblingPanel p;
    std::vector<qint64> balances;
    for (const SiblingMember& m : members) {
        balances.push_back(m.balance);
        p.total += m.balance;
    }
    p.shares = splitSiblingPayment(amount, balances);
    // The remainder can go below zero: balances 500 and 300 with 1,000 paid give shares of 500 and
    // 500 and a remainder of -200.
    p.remaining = p.total - amount;
    return p;
}

QString paymentSavedMessage(const PaymentResult& result)
{
    QString text = QStringLiteral("Records Saved.");
    if (result.receiptNoReplaced)
        text += QStringLiteral("\n\nThe receipt number shown was taken on another workstation meanwhile: this receipt is "
                               "No. %1.")
                    .arg(result.receiptNo);
    if (result.changedElsewhere) {
        text += QStringLiteral("\n\nAnother workstation had changed this month after this screen showed it. Only the amount "
                               "received and the boxes you changed were saved; the screen now shows the current figures.");
        if (!result.changes.isEmpty())
            text += QStringLiteral("\n") + result.changes;
    }
    return text;
}

} // namespace school::fees
