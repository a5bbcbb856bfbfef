// The grids of the fee report windows: a report job's rows under the report's own column
// headings, and "Export to Excel" of what the grid shows.
#pragma once

#include "fees/FeeReports.h"

class QTableView;
class QWidget;

namespace school::ui {
class RowsTableModel;
}

namespace school::fees {

// Runs the job's query into `model` (headings from the layout's columns); returns the row count.
// The right is checked first (RightsError).
int fillReportGrid(Db& db, const UserRights& rights, const FeeReportJob& job, ui::RowsTableModel& model);
// Shows the job's pages in the preview; errors are shown with their own message.
void previewFeeReport(QWidget* parent, Db& db, const UserRights& rights, const FeeReportJob& job);

} // namespace school::fees
