// The audit trail as the screens show it and the report layer prints it: the Database menu's
// "Audit Trail" (every line) and the receipt screen's tab (one pupil's lines).
#pragma once

#include "core/AuditTrail.h"
#include "core/Rights.h"
#include "reports/ReportData.h"
#include "reports/ReportLayout.h"

namespace school::fees {

// Date, Time, User, Workstation, Kind, Action, Record, Pupil, Employee, Month, Before, After, Reason.
QStringList auditTrailHeadings();
// The lines that match, oldest first, one row per line under those headings.
report::ReportTable auditTrailTable(Db& db, const audit::Filter& filter);
// "From 01-Apr-2026 to 30-Apr-2026   User: Nadia   Pupil: 12": what the filter asks, for the
// report's caption.
QString auditTrailHeading(const audit::Filter& filter);
// The list report `rptAuditTrail` of the table above (landscape).
report::ReportLayout auditTrailLayout(const audit::Filter& filter);

// The receipt screen's tab is for the users who may edit fee collection.
bool canReadPupilTrail(const UserRights& rights);

} // namespace school::fees
