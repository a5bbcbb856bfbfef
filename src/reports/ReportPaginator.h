// Lays a report layout and its rows out on pages.
#pragma once

#include "reports/ReportDocument.h"
#include "reports/ReportError.h"
#include "reports/ReportLayout.h"

#include <QDateTime>
#include <functional>

namespace school::report {

// Twips kept free left and right of a text inside its box, when it is measured and painted.
inline constexpr int kTextPadding = 40;

// Called as the rows are laid out (and pages written); returning false stops the run.
using ReportProgress = std::function<bool(qint64 done, qint64 total)>;

struct PaginateOptions {
    Db* db = nullptr;              // runs the nested queries; fixture rows need none
    ReportProgress progress;
    QDateTime now;                 // what %d, %D, %t and %T print; invalid: the current time
};

// Lays the rows out on pages of the layout's page setup (margins still at -1 count as 600
// twips). Every page gets the page header, the column headings and the page footer; the
// report header opens the first page and the report footer follows the last row. A group
// header is kept on the page of its group's first row.
// Throws ReportError when the page leaves no room for the rows, DbError from a nested
// query, ReportCancelled when the progress callback returns false.
ReportDocument paginate(const ReportLayout& layout, const ReportTable& rows, const PaginateOptions& options = {});

// A label's text with %p, %P, %d, %D, %t, %T, %i and %% expanded.
QString expandTokens(const QString& text, int page, int pages, const QDateTime& now, const QString& title);

} // namespace school::report
