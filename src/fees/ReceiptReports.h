// The printouts of the receipt window and of the quick fee reference: the fee receipt (three
// layouts), the A4 receipt, the pupil's month list, his receipts, his fee register, the sibling
// group's receipt, the admission receipt, one month's detail and the copy of one receipt.
// Each run* function returns the pages; the window prints them directly or shows the preview.
#pragma once

#include "fees/FeeEngine.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"
#include "core/Db.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <vector>

namespace school::fees {

// The fee receipt layouts: rptFeeReceipt1 (the usual), rptFeeReceipt11 (compact, without the
// session's months) and rptFeeReceipt17 (with the pupil's picture and the amount payable after
// the due date). The school's code (options row 6 CHK) chooses: 17 and 11 their own, any other
// code the usual one.
enum class ReceiptLayout { Standard, Compact, WithPicture };
ReceiptLayout receiptLayoutFor(int institutionCode);
QString receiptLayoutName(ReceiptLayout layout);

// What a fee receipt needs besides the rows.
struct ReceiptPrintSettings {
    QString session;             // the current session (the months of SessionFee printed)
    QDate dueDate;               // FeeDueDate
    int institutionCode = 0;     // options row 6 CHK
    double lateFeePercent = 0;   // options row 10 Valu2: code 17 prints Bal * p / 100 + Bal
    QString extraHeading;        // options row 19 Valu: a line under the address
    QImage signature;            // the accountant's signature (options row 4) when row 4 CHK = 1

    static ReceiptPrintSettings read(Db& db, const QString& session, const QDate& dueDate);
};

// One row per pupil (in the order given) with a row for the month: the heads (admission with
// promotion, tuition, transport, the three hostel heads together, the other heads), their
// structure, concession and net amounts, the totals GFT, GCT and GTTL, the session's months
// (Mon1..Mon12 with F1.., R1.., B1..), Rec, Bal and, for code 17, AfterDue.
//
// Every receipt names the payment it stands for: RecNo, RecDate and Cashier are those of the
// receipt printed (`receiptNo`, or the month's latest when 0; empty when nothing was received
// yet), and RecList the month's receipts, one after the other ("No. 12 of 03-Jan-2016: 1,500").
report::ReportTable feeReceiptRows(Db& db, const ReceiptPrintSettings& s, const QString& mont,
                                   const std::vector<qint64>& stids, qint64 receiptNo = 0);
report::ReportLayout feeReceiptLayout(ReceiptLayout kind, const ReceiptPrintSettings& s, const QString& mont);
// "Fee Receipt" and "Sibling Receipt": a page per pupil. Throws ReportError when none of the
// pupils has a row for the month.
report::ReportDocument runFeeReceipt(Db& db, const ReceiptPrintSettings& s, const QString& mont,
                                     const std::vector<qint64>& stids, qint64 receiptNo = 0);

// "Fee Reciept Short": rptReceiptA4, the month of one pupil from QFeeReceipt, two copies on an A4 page,
// with the receipt's number, date and cashier as the fee receipt has them.
report::ReportDocument runShortReceipt(Db& db, const QString& mont, qint64 stid, qint64 receiptNo = 0);

// The receipts of a pupil's month, in the order they were taken.
struct MonthReceipt {
    qint64 receiptNo = 0;
    QDate date;
    qint64 amount = 0;
    QString cashier;
};
std::vector<MonthReceipt> monthReceipts(Db& db, qint64 stid, const QString& mont);
// "Print Previous Record" / "Fee Record": rptStFee, the pupil's month rows of a session.
report::ReportDocument runMonthListReport(Db& db, qint64 stid, const QString& session);
// "Fee Details Report" / "Fee Receipt Details": rptREcDetail, the pupil's receipts of a session.
report::ReportDocument runReceiptListReport(Db& db, qint64 stid, const QString& session);
// "Student Fee Register": rptFeeRegShort, a line per month of the session.
report::ReportDocument runFeeRegisterReport(Db& db, qint64 stid, const QString& session);
// The sibling panel's print: rptFeeRecSb, the group's totals of a month from QSibFeeTotal with
// the group's receipt numbers and dates.
report::ReportDocument runSiblingTotalReport(Db& db, qint64 group, const QString& mont);
// "Admission Receipt": rptAdmnRec. Throws ReportError when no admission fee was recorded.
report::ReportDocument runAdmissionReceipt(Db& db, qint64 stid, const QString& session);
// A month of " Previous Record": rptmonthFee.
report::ReportDocument runMonthDetailReport(Db& db, qint64 stid, const QString& mont);
// A receipt of " Detail Receipt Record": rptCReceipt.
report::ReportDocument runReceiptCopy(Db& db, qint64 stid, qint64 receiptSno);

// The heading of the pupil's lists: "STID : 7  Name  S/O Father,  Class-Section".
QString pupilHeading(Db& db, qint64 stid);

} // namespace school::fees
