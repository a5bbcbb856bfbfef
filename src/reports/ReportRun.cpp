/*
 * Entry points that turn a report layout and its rows into a paginated document. The RunReport
 * overloads apply the caller's flags to their own copy of the layout: landscape, then logo and
 * header from the school header read from the database. They then hand the layout to RunLayout,
 * which resolves the margins through the database and paginates with the database for nested
 * queries. The SQL overloads first load the rows from the query. The balance variant keeps only
 * rows passed by onlyPositiveBalance, and it never sets landscape.
 */
#include "reports/ReportRun.h"

namespace school::report {

ReportDocument RunLayout(Db& db, const ReportLayout& layout, const ReportTable& rows, const ReportProgress& progress)
{
    // Works on a copy, so the caller's layout keeps its unresolved margins.
    ReportLayout job = layout;
    job.page = resolveMargins(db, job.page);
    PaginateOptions options;
    options.db = &db;
    options.progress = progress;
    return paginate(job, rows, options);
}

ReportDocument RunReport(Db& db, ReportLayout layout, const ReportTable& rows, const ReportFlags& flags,
                         const ReportProgress& progress)
{
    // Only forces landscape; when the flag is false, the layout's own orientation stays.
    if (flags.landscape)
        layout.page.orientation = QPageLayout::Landscape;
    applyHeaderFlags(SchoolHeader::read(db), layout, flags.logo, flags.header);
    return RunLayout(db, layout, rows, progress);
}

ReportDocument RunReport(Db& db, ReportLayout layout, const QString& sql, const QVariantList& binds,
                         const ReportFlags& flags, const ReportProgress& progress)
{
    const ReportTable rows = ReportTable::fromQuery(db, sql, binds);
    return RunReport(db, std::move(layout), rows, flags, progress);
}

ReportDocument RunBalanceReport(Db& db, ReportLayout layout, const QString& sql, const QVariantList& binds, bool logo,
                                bool header, const ReportProgress& progress)
{
    const ReportTable rows = onlyPositiveBalance(ReportTable::fromQuery(db, sql, binds));
    ReportFlags flags;
    flags.logo = logo;
    flags.header = header;
    return RunReport(db, std::move(layout), rows, flags, progress);
}

} // namespace school::report
