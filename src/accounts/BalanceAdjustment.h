// The balance adjustment (frmAdminAdj): the office corrects a pupil's month row directly
// (opening balance, stationery, miscellaneous, fine, discount, amount received) or cancels the
// month's receipts, the account kept consistent by the fee engine.
//
// Saving keeps the pupil's itemised receipts as they are (their numbers and dates): a change of
// the amount received is recorded as a line of its own in RecDetail (receipt number 0, dated
// the day of the adjustment, the difference as its amount), so the receipts of the month still
// add up to what the month shows received, and the cash statements see the correction on the
// day it was made. Rights: "Fee Collection" (Edit to save, Delete to cancel).
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "fees/FeeEngine.h"

#include <QDate>
#include <QString>
#include <optional>

namespace school::accounts {

// "Active  Month": the open fee month given, else the open month of FeeMonthCrt, else the
// latest month there; empty when there is none.
QString adjustmentMonth(Db& db, const QString& openMonth);

// The class and section lists of the search ("id + six spaces + name").
std::vector<ListItem> adjustmentClasses(Db& db);
std::vector<ListItem> adjustmentSections(Db& db, qint64 classId);

enum class PupilSearch { ByName, ById };

struct AdjustmentFilter {
    QString mont;
    qint64 classId = 0;     // 0: every class
    qint64 secId = 0;       // 0: every section
    PupilSearch by = PupilSearch::ByName;
    QString text;           // name contains (without regard to case), or the ID
};
// StID, Name, FName, ClassName, SecName, Bal of the pupils with a row for the month, by ID.
Query adjustmentPupils(const AdjustmentFilter& filter);

// The month row as the boxes show it (whole units).
struct AdjustmentBoxes {
    qint64 prev = 0;        // "Previous:"
    qint64 stationery = 0;  // "Stationary/Books"
    qint64 misc = 0;        // "Miscellaneous " (OtherFT)
    qint64 fine = 0;        // "Fine" (LtFine)
    qint64 discount = 0;    // "Discount"
    qint64 received = 0;    // "Received"
};

struct AdjustmentRow {
    qint64 stid = 0;
    QString mont;
    QString name;
    QString classSection;   // "Class/Section:"
    qint64 total = 0;       // "Current Month:"
    qint64 gtotal = 0;      // "Total"
    qint64 miscConcession = 0;   // "Concessioned" (OtherCT)
    qint64 balance = 0;     // Bal
    AdjustmentBoxes boxes;
};
std::optional<AdjustmentRow> loadAdjustmentRow(Db& db, qint64 stid, const QString& mont);

// "Net Balance" while the boxes are edited: the row's balance moved by every box's change
// (previous, stationery, miscellaneous and fine raise it; discount and received lower it).
qint64 netBalancePreview(const AdjustmentRow& stored, const AdjustmentBoxes& edited);

// "Previous:" may be changed only while the system has a single fee month.
bool previousBalanceEditable(Db& db);

struct AdjustmentResult {
    qint64 balance = 0;          // the row's balance after the carry
    qint64 difference = 0;       // received now - received before
    qint64 adjustmentSno = 0;    // the RecDetail line recording the difference; 0 when none
};
// Writes the boxes to the month row, carries the balances, re-chains the month's receipts and
// refreshes the pivot; a change of "Received" adds its own RecDetail line dated ctx.today.
AdjustmentResult saveBalanceAdjustment(Db& db, const UserRights& rights, const fees::FeeContext& ctx, qint64 stid,
                                       const QString& mont, const AdjustmentBoxes& boxes);
// Cancels the month's receipts: Rec 0, the month's RecDetail rows deleted, the charges kept.
void cancelMonthReceipts(Db& db, const UserRights& rights, const fees::FeeContext& ctx, qint64 stid, const QString& mont);

} // namespace school::accounts
