// A report run without its window: the school header as asked, the job's orientation, the
// margins from the options table, and the pages. The preview window shows the result.
#pragma once

#include "reports/ReportHeader.h"
#include "reports/ReportPaginator.h"

namespace school::report {

// What the caller of a report asks for besides the layout and the rows.
struct ReportFlags {
    bool landscape = false;   // this job only: later reports keep their own orientation
    bool logo = true;         // the school logo into `image1`
    bool header = true;       // the school's name, address and phone; hidden without
};

// Header by the flags, orientation, margins, then the pages. The layout is a copy: the
// caller's stays as it was. Errors: DbError, ReportError; ReportCancelled from `progress`.
ReportDocument RunReport(Db& db, ReportLayout layout, const ReportTable& rows, const ReportFlags& flags = {},
                         const ReportProgress& progress = {});

// The same for a query: runs it with its bound values first.
ReportDocument RunReport(Db& db, ReportLayout layout, const QString& sql, const QVariantList& binds = {},
                         const ReportFlags& flags = {}, const ReportProgress& progress = {});

// The arrears form: only the rows whose `Bal` column is above 0 (see onlyPositiveBalance).
ReportDocument RunBalanceReport(Db& db, ReportLayout layout, const QString& sql, const QVariantList& binds = {},
                                bool logo = true, bool header = true, const ReportProgress& progress = {});

// For layouts the caller prepared itself (SetReportHeader, its own captions): the header is
// left alone; margins from the options table, then the pages.
ReportDocument RunLayout(Db& db, const ReportLayout& layout, const ReportTable& rows,
                         const ReportProgress& progress = {});

} // namespace school::report
