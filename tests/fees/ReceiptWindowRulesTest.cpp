// The receipt window's rules, without the window: which controls open for which rights, the
// month it names, what Save and Update check before they ask, the sibling panel's figures and
// the message after a payment.
#include "fees/ReceiptWindowRules.h"

#include <gtest/gtest.h>

using namespace school;
using namespace school::fees;

namespace {

// Grants only the listed section and right pairs; an empty list gives the same rights as a default
// UserRights.
UserRights withRights(std::initializer_list<std::pair<Section, Right>> granted)
{
    UserRights r;
    for (const auto& [s, right] : granted)
        r.set(s, right, true);
    return r;
}

// Each case gives the rights, whether a pupil is shown, whether the payment was already saved and
// the size of the sibling group, then the controls expected. Save needs the Save right, a pupil
// shown and nothing saved yet. Print follows View, so the editor, who has no View, gets no Print.
// The sibling controls open only with two or more siblings. Update and the date come with Edit.
// The heads open only in the all-rights case.
TEST(ReceiptWindowRules, ControlsFollowRightsAndWhatIsShown)
{
    const UserRights cashier = withRights({{Section::FeeCollection, Right::Save}, {Section::FeeCollection, Right::View}});
    const UserRights editor = withRights({{Section::FeeCollection, Right::Save}, {Section::FeeCollection, Right::Edit}});
    struct Case {
        const char* name;
        UserRights rights;
        bool loaded;
        bool saved;
        std::size_t siblings;
        ReceiptControls want;
    };
    // Fields a case leaves out of its designated initializer take ReceiptControls' defaults, which
    // these cases count as closed.
    const Case cases[] = {
        {"nobody", UserRights{}, true, false, 0, {}},
        {"cashier, pupil shown", cashier, true, false, 0, {.save = true, .print = true}},
        {"cashier, nothing shown", cashier, false, false, 0, {.print = true}},
        {"cashier after saving", cashier, true, true, 0, {.print = true}},
        {"cashier, two siblings", cashier, true, false, 2, {.save = true, .siblingSave = true, .siblingAmount = true, .print = true}},
        {"one sibling is no group", cashier, true, false, 1, {.save = true, .print = true}},
        {"editor", editor, true, false, 0, {.save = true, .update = true, .dateEditable = true}},
        {"all rights", UserRights::all(), true, false, 0,
         {.save = true, .update = true, .dateEditable = true, .headsEditable = true, .print = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each control is compared on its own, so a failure names the control and ReceiptControls
        // needs no equality operator.
        const ReceiptControls got = receiptControls(c.rights, c.loaded, c.saved, c.siblings);
        EXPECT_EQ(got.save, c.want.save);
        EXPECT_EQ(got.siblingSave, c.want.siblingSave);
        EXPECT_EQ(got.siblingAmount, c.want.siblingAmount);
        EXPECT_EQ(got.update, c.want.update);
        EXPECT_EQ(got.dateEditable, c.want.dateEditable);
        EXPECT_EQ(got.headsEditable, c.want.headsEditable);
        EXPECT_EQ(got.print, c.want.print);
    }
}

// A month passed in wins; an empty one falls back to the open month's name, and with no open month
// the result is an empty string.
TEST(ReceiptWindowRules, MonthFallsBackToTheOpenMonthOfTheTable)
{
    EXPECT_EQ(receiptWindowMonth(QStringLiteral("Apr-2015"), OpenFeeMonth{QStringLiteral("May-2015"), {}}), "Apr-2015");
    EXPECT_EQ(receiptWindowMonth(QString(), OpenFeeMonth{QStringLiteral("May-2015"), {}}), "May-2015");
    EXPECT_EQ(receiptWindowMonth(QString(), OpenFeeMonth{}), "");
}

TEST(ReceiptWindowRules, SaveAndUpdateCheckBeforeTheyAsk)
{
    MonthAccount active;
    active.pupil.active = true;
    // This account keeps the default pupil, whom the checks treat as not on roll, as the message
    // expected below shows.
    MonthAccount left;
    const UserRights all = UserRights::all();
    const UserRights cashier = withRights({{Section::FeeCollection, Right::Save}});

    // A check returns nothing when the form may go ahead. Otherwise it returns a refusal carrying
    // the message, and for some refusals the field to focus.
    EXPECT_FALSE(checkPaymentForm(all, active, 100));
    EXPECT_EQ(checkPaymentForm(UserRights{}, active, 100)->message(), rightsMessage(Right::Save));
    const auto noAmount = checkPaymentForm(all, active, 0);
    ASSERT_TRUE(noAmount);
    EXPECT_EQ(noAmount->message(), "Enter received amount, Please");
    EXPECT_EQ(noAmount->field(), "txtAmount");
    EXPECT_EQ(checkPaymentForm(all, std::nullopt, 100)->message(), "The student is not on roll. Can not save.");

    // A zero discount needs no reason. A discount with a reason of two letters once spaces are
    // trimmed is refused, and the refusal points at the remarks field.
    EXPECT_FALSE(checkAdjustmentForm(all, active, 0, QString()));
    EXPECT_FALSE(checkAdjustmentForm(all, active, 50, QStringLiteral("Orphan")));
    // The cashier has Save but not Edit, so the adjustment is refused with the rights title before
    // the pupil or the reason is looked at.
    EXPECT_EQ(checkAdjustmentForm(cashier, active, 0, QString())->title(), rightsTitle());
    EXPECT_EQ(checkAdjustmentForm(all, left, 0, QString())->message(), "The student is not on roll. Can not save.");
    EXPECT_EQ(checkAdjustmentForm(all, std::nullopt, 0, QString())->message(), "The student is not on roll. Can not save.");
    const auto reason = checkAdjustmentForm(all, active, 50, QStringLiteral(" ab "));
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->message(), "Enter a valid Reason for discount Please.");
    EXPECT_EQ(reason->field(), "txtRemarks");
    // With no discount the stored reason is always "..", whatever text was typed.
    EXPECT_EQ(adjustmentReason(0, QStringLiteral("Orphan")), "..");
    EXPECT_EQ(adjustmentReason(50, QStringLiteral("Orphan")), "Orphan");
}

TEST(ReceiptWindowRules, SiblingPanelSharesTheAmount)
{
    std::vector<SiblingMember> members(3);
    members[0].balance = 500;
    members[1].balance = -100;
    members[2].balance = 300;
    // Shares follow the sibling split. The first member takes its 500 and the member in credit
    // takes 0. The last member takes the remaining 500 of the 1000. The total is the sum of the
    // balances, 500 - 100 + 300 = 700, and remaining is 700 - 1000 = -300.
    const SiblingPanel p = siblingPanel(members, 1000);
    EXPECT_EQ(p.shares, (std::vector<qint64>{500, 0, 500}));
    EXPECT_EQ(p.total, 700);
    EXPECT_EQ(p.remaining, -300);
    EXPECT_EQ(siblingPanel({}, 100).total, 0);
}

TEST(ReceiptWindowRules, MessageAfterAPaymentSaysWhatHappened)
{
    // A default result gives only the plain sentence. A replaced receipt number and a change from
    // another workstation each add a sentence, and the change list comes last.
    PaymentResult r;
    EXPECT_EQ(paymentSavedMessage(r), "Records Saved.");
    r.receiptNoReplaced = true;
    r.receiptNo = 58;
    r.changedElsewhere = true;
    r.changes = QStringLiteral("Received: 0 \u2192 300");
    const QString text = paymentSavedMessage(r);
    EXPECT_TRUE(text.startsWith("Records Saved."));
    EXPECT_TRUE(text.contains("this receipt is No. 58."));
    EXPECT_TRUE(text.contains("Another workstation had changed this month"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Received: 0 \u2192 300")));
}

} // namespace
