// Fee receipts: taking a payment against a pupil's month row, correcting a month's charges
// (the adjustment), one payment shared out over a sibling group, and what the receipt window
// shows (the pupil, his month, his lists, the sibling panel).
//
// Every payment is one Transaction: the month row's Rec (added to in the database, never read
// and written back), the receipt row in RecDetail, the receipt numbers of the month (CRNO,
// FRecpt), an admission fee paid (StdAdmission), the balance carry and the session pivot. The
// SMS to the parent leaves only after the transaction has committed, and never waits.
//
// The rights are those of "Fee Collection": Save for a payment, Edit for the adjustment, for
// a receipt dated other than today and for a discount; changing the charged heads of a month
// also needs the Edit right of "Fee Creation".
#pragma once

#include "fees/FeeEngine.h"
#include "fees/OpenFeeMonth.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace school::sms {
class SmsReply;
}

namespace school::fees {


// ---- the month's boxes ---------------------------------------------------------------------

// The boxes of the month detail, in the order the window shows them.
enum class MonthBox {
    Admission, Promotion, Tuition, Transport, Exam, Sports, Event, Computer, Security, Misc,
    Previous, Stationery, LateFine, Discount, HostelFee, HostelAdm, HostelProm, Bise,
};
constexpr int kMonthBoxCount = 18;

struct MonthBoxInfo {
    MonthBox box;
    const char* column;      // MonthFee column
    const char* caption;     // the label beside the box
    const char* objectName;  // the box's object name
    bool head;               // a charged head: locked without the Edit right of "Fee Creation"
};
const MonthBoxInfo& monthBoxInfo(MonthBox b);
const std::array<MonthBoxInfo, kMonthBoxCount>& monthBoxes();

// What the boxes hold. `hiddenFine` is the row's Fine column, which has no box but is part of
// what the month asks.
struct MonthCharges {
    std::array<qint64, kMonthBoxCount> amount{};
    qint64 hiddenFine = 0;

    qint64& operator[](MonthBox b) { return amount[std::size_t(b)]; }
    qint64 operator[](MonthBox b) const { return amount[std::size_t(b)]; }
    // Every box, the previous balance and the fine, less the discount.
    qint64 netTotal() const;
};

// The totals the window recomputes whenever a box changes.
struct ReceiptTotals {
    qint64 netTotal = 0;
    qint64 received = 0;      // the row's Rec
    qint64 netBalance = 0;    // net total - received
    qint64 current = 0;       // "Current Amount Rec"
    qint64 balance = 0;       // net balance - current
};
ReceiptTotals receiptTotals(const MonthCharges& charges, qint64 received, qint64 current);

// ---- the open month and the window's start-up work ----------------------------------------

// "Due Date :     " + the date as dd-MMM-yyyy.
QString dueDateCaption(const QDate& due);

// ---- the pupil and his month ---------------------------------------------------------------

struct PupilSummary {
    qint64 stid = 0;
    QString name;
    QString fatherName;
    QString className;
    QString sectionName;
    QString cellNo;
    QString contact;
    bool active = false;
    qint64 classId = 0;
    qint64 secId = 0;
    QString statusText() const { return active ? QStringLiteral("Active") : QStringLiteral("Non Active"); }
};
std::optional<PupilSummary> pupilSummary(Db& db, qint64 stid);

// The pupils that the "Student ID:" box names: the one whose ID is the number typed, and those
// whose name contains the text (without regard to case). The window loads a pupil only when
// exactly one matches.
std::vector<qint64> matchingPupils(Db& db, const QString& text);

// The search pop-up: ID, name, father's name, class and section of the active pupils whose name
// (or father's name) contains the text, ordered by name.
std::vector<Row> searchActivePupils(Db& db, const QString& text, bool byFatherName);

// Previous and next active pupil by his register number (Student.SNO); none at either end.
std::optional<qint64> neighbourPupil(Db& db, qint64 stid, bool next);

struct MonthAccount {
    PupilSummary pupil;
    QString mont;               // the month shown
    bool hasRow = false;        // the pupil has a row for that month
    MonthCharges charges;
    QString discountReason;     // DiscRem
    qint64 received = 0;        // Rec
    qint64 gtotal = 0;
    qint64 balance = 0;         // Bal
    QString receiptNumbers;     // "All Receipt No. of this month:": "12, 15", "0" for none
    bool admissionPaid = false; // a StdAdmission row for the current session
    qint64 siblingGroup = 0;    // 0: in no group
};

// Reads the month shown: the open fee month for an active pupil, his latest month for one who
// left. None when there is no such pupil. Looking at an account writes nothing: every write
// carries the balances forward itself (a row whose balance was never carried shows Gtotal - Rec).
std::optional<MonthAccount> loadMonthAccount(Db& db, const FeeContext& ctx, qint64 stid);

// The receipt numbers of the pupil's month in receipt order, joined with `separator`; "0"
// when there are none.
QString monthReceiptNumbers(Db& db, qint64 stid, const QString& mont, const QString& separator = QStringLiteral(", "));

// " Previous Record": SNO, RNO, Mont, Total, Prev, Rec, Bal of the pupil's last 13 month rows
// (or all), newest first. " Detail Receipt Record": SNO, RNO, Dat, Mont, GTotal, Rec, Bal of his
// last 41 receipts, newest first.
QString previousRecordSql(bool showAll);
QVariantList previousRecordBinds(Db& db, qint64 stid, bool showAll);
QString receiptRecordSql();
QVariantList receiptRecordBinds(Db& db, qint64 stid);

// ---- receipt numbers ----------------------------------------------------------------------

// The receipt number to propose: the largest used + 1 (1 for none); 0 (nothing to propose)
// once the largest is kMaxNumber, the last number taken.
qint64 nextReceiptNumber(Db& db);
bool receiptNumberUsed(Db& db, qint64 receiptNo);
QString receiptNumberUsedMessage(qint64 receiptNo);

// ---- SMS ----------------------------------------------------------------------------------

// Options row 3 Valu2 = 1: an SMS goes to the parent when a fee is received.
bool receiptSmsSwitch(Db& db);
// "From: SIGNATURE. Fee amount of Rs. 500 is received in account of NAME Class :Two: New Balance=700"
QString receiptSmsText(const QString& signature, qint64 amount, const QString& pupilName, const QString& className,
                       qint64 newBalance);
QString badMobileMessage();   // "Cell Number is not saved or is not in proper format. SMS cannot be sent."

struct SmsRequest {
    bool send = false;        // "Send SMS" ticked
    QString signature;        // the school's SMS tag
};

// What became of the SMS of one payment.
struct SmsOutcome {
    qint64 stid = 0;
    bool queued = false;                 // handed to the gateway
    QPointer<sms::SmsReply> reply;       // while on its way (the gateway owns it)
    QString text;
    QString mobile;
    QString problem;                     // badMobileMessage() when the number is not valid
};

// ---- a payment ----------------------------------------------------------------------------

// What a receipt window showed of the month when it loaded it: the payment compares it with the
// row as it is when the payment runs, to write only what the user changed and to see what
// another workstation changed meanwhile.
struct ShownMonth {
    MonthCharges charges;
    qint64 received = 0;
    static ShownMonth of(const MonthAccount& a) { return {a.charges, a.received}; }
};

// A box of the month whose stored value is no longer what the window showed.
struct ChangedBox {
    MonthBox box;
    qint64 shown = 0;
    qint64 now = 0;
};
// "Discount: 0 → 200" lines, and the amount received, for the messages below.
QString describeChanges(const std::vector<ChangedBox>& boxes, qint64 receivedShown, qint64 receivedNow);
QString monthChangedTitle();   // "Changed on Another Workstation"

struct PaymentInput {
    qint64 stid = 0;
    QString mont;                 // the month shown
    qint64 amount = 0;            // "Current Amount Rec"
    qint64 receiptNo = 0;
    QDate date;                   // the receipt date
    qint64 misc = 0;              // the boxes always editable on the window
    qint64 stationery = 0;
    qint64 lateFine = 0;
    qint64 discount = 0;
    QString discountReason;       // "Remarks:"; asked for only when the discount changes
    bool asAdmissionFee = false;  // "As Admission Fee"
    SmsRequest sms;
    // What the window showed; without it every box that differs from the row counts as changed
    // by the user.
    std::optional<ShownMonth> shown;
    // The receipt number is the one the program proposed and the cashier left it as it was:
    // when another workstation has taken it meanwhile, the payment takes the next free number.
    bool receiptNoProposed = false;
};

struct PaymentResult {
    qint64 stid = 0;
    QString mont;
    qint64 amount = 0;
    qint64 receiptNo = 0;
    qint64 receiptSno = 0;        // the RecDetail row written
    qint64 balanceBefore = 0;     // what was due just before the payment
    qint64 balanceAfter = 0;
    QString receiptNumbers;       // CRNO after the payment
    bool admissionRecorded = false;
    SmsOutcome sms;
    bool receiptNoReplaced = false;   // the proposed number was taken meanwhile: receiptNo is the one used
    // The month had been changed by another workstation since the window showed it (the
    // payment wrote only the amount and the boxes the user changed); what changed, to tell.
    bool changedElsewhere = false;
    QString changes;
};

// Books a payment: adds the amount received and writes only the boxes the user changed (with
// `shown`). A box the user changed that another workstation changed too since the window
// showed it refuses the payment (a Refusal titled monthChangedTitle(): load the month again).
// Refusals (Refusal, RightsError) write nothing; so does a database error part way
// (DbError), the transaction being rolled back.
PaymentResult postPayment(Db& db, const UserRights& rights, const FeeContext& ctx, const PaymentInput& in);

// ---- the adjustment ("Update") --------------------------------------------------------------

struct AdjustmentInput {
    qint64 stid = 0;
    QString mont;
    MonthCharges charges;     // every box (the previous balance is carried, never written)
    QString discountReason;
};
// Writes the month's boxes, the discount reason and the receipt numbers, then carries the
// balances forward, re-chains the month's receipts and refreshes the pivot.
void adjustMonth(Db& db, const UserRights& rights, const FeeContext& ctx, const AdjustmentInput& in);

// ---- sibling payment ------------------------------------------------------------------------

struct SiblingMember {
    qint64 stid = 0;
    QString name;
    QString fatherName;
    QString className;
    QString sectionName;
    QString cellNo;
    qint64 balance = 0;       // Bal of the month row
};

// The pupil's sibling group (0 when none).
qint64 siblingGroupOf(Db& db, qint64 stid);
// The active members with a row for the month, by ID, with their balances. A member whose
// balance is empty is carried forward first.
std::vector<SiblingMember> siblingMembers(Db& db, qint64 group, const QString& mont);

// The second list of the panel: the members' balances of the latest fee month, their sum and
// their count ("Sibling Total Fee : " + sum + " (" + count + ")").
struct SiblingTotals {
    QString mont;
    std::vector<SiblingMember> members;
    qint64 total = 0;
    QString caption() const;
};
SiblingTotals siblingLatestTotals(Db& db, qint64 group);

// Shares the amount out in ID order: each member gets what he owes while the amount lasts,
// a member in credit (balance below 0) gets nothing, and whatever is left after the last
// member is added to the last member's share. The shares always add up to the amount.
std::vector<qint64> splitSiblingPayment(qint64 amount, const std::vector<qint64>& balances);

struct SiblingPaymentInput {
    qint64 group = 0;
    QString mont;
    qint64 amount = 0;
    qint64 receiptNo = 0;     // one number for the whole group
    QDate date;
    SmsRequest sms;
    bool receiptNoProposed = false;   // as PaymentInput::receiptNoProposed
};

struct SiblingPaymentResult {
    std::vector<PaymentResult> payments;   // the members with a share above 0, by ID
    qint64 remainingBalance = 0;           // the group's balance after the payment
};

// One payment for the group, in one transaction; the shares are worked out on the balances as
// they are in the database when it runs.
SiblingPaymentResult postSiblingPayment(Db& db, const UserRights& rights, const FeeContext& ctx,
                                        const SiblingPaymentInput& in);

// ---- many receipts at once ------------------------------------------------------------------

// The month figures the receipt window shows (loadMonthAccount's pupil, mont, hasRow, charges,
// discountReason, received, gtotal and balance) of many pupils, read together; the receipt
// numbers, the admission and the sibling group are not read. Pupils that are not found are left out.
std::map<qint64, MonthAccount> loadMonthFigures(Db& db, const FeeContext& ctx, const std::vector<qint64>& stids);

// siblingMembers() of several groups for one month, read together: the members by group.
std::map<qint64, std::vector<SiblingMember>> siblingMembersOfGroups(Db& db, const std::vector<qint64>& groups,
                                                                    const QString& mont);

// One receipt of a batch: a pupil's payment or a sibling group's, with the context it is taken in.
struct ReceiptBatchItem {
    FeeContext ctx;
    std::optional<PaymentInput> payment;
    std::optional<SiblingPaymentInput> sibling;
};
struct ReceiptBatchOutcome {
    std::optional<PaymentResult> payment;
    std::optional<SiblingPaymentResult> sibling;
};

// Books the receipts in the order given, in one transaction, and gives the same rows, receipt
// numbers, audit lines and results as postPayment() and postSiblingPayment() called for each in
// turn: the receipt numbers' lock once, the accounts locked and read together, the balances
// carried in memory receipt after receipt, then one statement per table for the month rows, the
// receipts, the session pivot and the audit lines. A payment that writes more than the amount
// (a box changed, an admission fee) makes the whole batch go through the single functions,
// still in the one transaction. The first receipt refused refuses the batch (the refusal is the
// one its single function gives) and nothing is written. The SMS leave after the commit.
std::vector<ReceiptBatchOutcome> postReceipts(Db& db, const UserRights& rights, const std::vector<ReceiptBatchItem>& items);

// ---- the quick fee reference ----------------------------------------------------------------------

enum class QuickSearchField { Name, FatherName, ClassName, Address, StudentId, Contact };
enum class QuickSearchStatus { Active, NonActive, All };

// The sessions, newest first.
QStringList sessionsNewestFirst(Db& db);
// StID, Name, FName, ClassName, SecName, CellNo, Contact, Address of the pupils whose chosen
// field contains the text (ordered by name). The student ID search matches the number typed;
// the contact search looks for its digits in Contact and CellNo. Text that is no number finds
// nothing in those two.
std::vector<Row> quickFeeSearch(Db& db, QuickSearchField field, QuickSearchStatus status, const QString& text);
// "Use First 3 letters for search": options row 7 CHK.
bool quickSearchFirstThree(Db& db);
// The Edit right of "Fee Creation" (the quick fee screen's own section).
void setQuickSearchFirstThree(Db& db, const UserRights& rights, bool on);

} // namespace school::fees
