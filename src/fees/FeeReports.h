// The management reports over the fee accounts: dues, collections, arrears, concessions,
// tuition groups, discounts, sibling balances and the month-wise status.
//
// Every report only reads, and needs the View right of Fee Collection (runFeeReport checks it).
// Each builder gives a layout and its query (SQL with bound values); the screens show the same
// query in a grid and export it.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPaginator.h"

#include <QDate>
#include <QString>

namespace school::fees {

struct FeeReportJob {
    report::ReportLayout layout;
    Query query;
    bool landscape = false;
    bool onlyPositiveBalance = false;   // the arrears list: rows with Bal above 0
};

// The View right of Fee Collection, or RightsError.
void requireFeeReportRight(const UserRights& rights);

// Runs the job: the right first, then the pages.
report::ReportDocument runFeeReport(Db& db, const UserRights& rights, const FeeReportJob& job,
                                    const report::ReportProgress& progress = {});

// The filters of the fee received tab. 0 / empty means all.
struct FeeReportFilter {
    QString mont;
    qint64 classId = 0;
    qint64 secId = 0;
    QString secGender;   // "All" or empty: every section
};

// The heading line "Month : ... Class : ... Sec: ... Gender: ...".
QString feeFilterHeading(Db& db, const FeeReportFilter& f);

// "Due Fees": rptmonthFee, every head per month row, ordered by month, SNO and pupil.
FeeReportJob dueFeesReport(Db& db, const FeeReportFilter& f);
// "Received Fee" / "Fee Totals" / "Fee Not Received ": rptFeeRec.
enum class ReceivedKind { Received, Totals, NotReceived };
FeeReportJob receivedFeeReport(Db& db, const FeeReportFilter& f, ReceivedKind kind);
// "All": rptFeeSummary, sums per month, class and section.
FeeReportJob feeSummaryReport(Db& db, const FeeReportFilter& f);
// "Fee Collection Detail": rptDateFee from DatewiseFee.
FeeReportJob dateFeeReport(Db& db, const FeeReportFilter& f);
// The receipts between two dates (the daily collection): rptFeeRec2, ordered by date and receipt.
FeeReportJob dailyCollectionReport(Db& db, const QDate& from, const QDate& to, const FeeReportFilter& f);

// The arrears tab.
enum class BalanceComparison { AtLeast, AtMost, Equal, NotEqual };
QString balanceComparisonCaption(BalanceComparison c);
struct ArrearsFilter {
    qint64 classId = 0;
    qint64 secId = 0;
    QString secGender;
    bool useBalance = false;
    BalanceComparison comparison = BalanceComparison::AtLeast;
    qint64 amount = 0;
};
// The latest fee month (largest SNO of FeeMonthCrt); empty when none was made.
QString latestFeeMonth(Db& db);
// rptArears: active pupils with their balance on the latest month, only balances above 0.
FeeReportJob arrearsReport(Db& db, const ArrearsFilter& f);

// The concession tab. Hostel heads that were never set count as 0; nothing is written.
FeeReportJob concessionedReport();                                  // rptFeeConc
FeeReportJob totalConcessionReport(const QString& mont);            // rptTotalConc; empty month: all
FeeReportJob fullTuitionConcessionReport();                         // "Tution Fee Full Concessioned"
FeeReportJob groupFeeReport(Db& db, qint64 groupId, const QString& mont);   // rptGroupsFee

// The tuition and discount tab.
std::vector<qint64> tuitionGroups(Db& db, const QString& mont);      // distinct TutionF, ascending
FeeReportJob tuitionFeeReport(const QString& mont, qint64 classId, qint64 secId, qint64 tuition, bool activeOnly);
FeeReportJob discountReasonReport(const QDate& from, const QDate& to, qint64 classId, qint64 secId);

// Menu reports.
FeeReportJob monthWiseReport();                                     // rptMonthWise
FeeReportJob siblingFeeReport(const QString& currentMonth);         // rptSibFee
FeeReportJob siblingGroupReport();                                  // rptSiblingGrp

} // namespace school::fees
