// rptFee: the fee structures of one session, a row per class with every head.
#pragma once

#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"
#include "reports/ReportRun.h"
#include "core/Db.h"

namespace school::fees {

// The layout, its session caption ("Session : " + session) in `Label2` of the report header.
report::ReportLayout feeStructureReportLayout(const QString& session);
// The structures of the session ordered by ID, columns in the layout's order (one `?`: the session).
QString feeStructureReportSql();
// Landscape, with the school's header.
report::ReportFlags feeStructureReportFlags();
// The pages (the preview shows the same).
report::ReportDocument runFeeStructureReport(Db& db, const QString& session);

} // namespace school::fees
