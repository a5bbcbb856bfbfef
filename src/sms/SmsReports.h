// The report of messages sent to pupils' parents (rptSMSRep) and the list behind it: sent queue
// rows of a period, optionally of one class, section, pupil or message type.
//
// The rows show parents' mobile numbers, so reading them needs the View right of "SMS
// Management" (checked here, not only by the window).
#pragma once

#include "core/DataHelpers.h"
#include "core/Rights.h"
#include "reports/ReportLayout.h"

#include <QDate>

namespace school::sms {

// The "SMS Type:" options and their codes (StdSMS.Typ); Basic and Assessment only under All.
enum class ReportType { All = -1, Custom = 0, FeeBalance = 1, Attendance = 5, Results = 3, HomeWork = 4 };

struct SmsReportFilter {
    QDate from;
    QDate to;                   // inclusive
    qint64 classId = 0;         // 0: every class
    QString className;
    qint64 secId = 0;           // 0: every section
    QString secName;
    QString studentId;          // as typed: blank for every pupil, not a number lists nothing
    ReportType type = ReportType::All;
};

// SMID, Dat, STID, Name, ClassName, SecName, CellNo, TxtMain of the sent rows, ordered by date,
// message and name. Throws RightsError without the View right.
Query smsReportQuery(const UserRights& rights, const SmsReportFilter& f);
// "From :" + from + "  To Date : " + to, then class, section, STID and ", Type : ..." parts.
QString smsReportHeading(const SmsReportFilter& f);
// rptSMSRep: landscape, the heading in Label10.
report::ReportLayout smsReportLayout(const SmsReportFilter& f);

} // namespace school::sms
