/*
 * Fills a report grid from a fee report job and opens a job's pages in the report preview.
 * fillReportGrid checks the fee report right, runs the job's query, keeps only positive-balance
 * rows when the job asks for that, and fits the layout's headings to the width of the rows before
 * giving them to the model.
 */
#include "fees/screens/FeeReportGrid.h"

#include "core/screens/RowsTableModel.h"
#include "core/screens/ScreenKit.h"
#include "reports/screens/ReportPreview.h"

namespace school::fees {

int fillReportGrid(Db& db, const UserRights& rights, const FeeReportJob& job, ui::RowsTableModel& model)
{
    // The right is checked before the query runs.
    requireFeeReportRight(rights);
    std::vector<Row> rows = db.rows(job.query.sql, job.query.binds);
    if (job.onlyPositiveBalance) {
        std::vector<Row> kept;
        // The balance is read from the column at the last layout position. Example: 5 specs give
        // column 4; a row shorter than that, or with a balance of zero or less, is dropped.
        const int bal = int(job.layout.columnSet.specs.size()) - 1;
        for (Row& r : rows)
            if (bal >= 0 && bal < r.size() && Money::fromDb(r[bal]) > Money())
                kept.push_back(std::move(r));
        rows = std::move(kept);
    }
    QStringList headings;
    for (const report::ColumnSpec& c : job.layout.columnSet.specs)
        headings << c.heading;
    // Headings are fitted to the first row's width: extra headings are cut and missing ones become
    // "Column N". Example: 3 headings and 5-wide rows add "Column 4" and "Column 5". With no rows,
    // all headings stay.
    const int width = rows.empty() ? int(headings.size()) : int(rows.front().size());
    while (headings.size() > width)
        headings.removeLast();
    for (int i = int(headings.size()); i < width; ++i)
        headings << QStringLiteral("Column %1").arg(i + 1);
    // The count is taken before the rows are moved into the model.
    const int n = int(rows.size());
    model.setRows(headings, std::move(rows));
    return n;
}

void previewFeeReport(QWidget* parent, Db& db, const UserRights& rights, const FeeReportJob& job)
{
    ui::attempt(parent, [&] {
        auto* preview = report::ShowDocument(parent, runFeeReport(db, rights, job));
        (void)preview;
    });
}

} // namespace school::fees
