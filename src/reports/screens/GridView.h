// Puts a GridModel into a QTableView (widths from twips at the view's DPI, the serial column
// hidden) and runs "Export to Excel" for a grid with its progress bar and messages.
#pragma once

#include <QString>

class QAbstractItemModel;
class QProgressBar;
class QTableView;
class QWidget;

namespace school {

class GridModel;

// Sets `model` on `view` and applies its widths; call again after changing widths.
void applyGridModel(QTableView* view, GridModel* model);
// The model's column widths in pixels at the view's logical DPI; a width of 0 hides the column.
void applyGridWidths(QTableView* view, const GridModel& model);

// Exports `model` (see ExportGridToSpreadsheet) with `progress` (may be null) counting the
// cells; shows "Zero records to export" or the failure in a message box. true when exported.
bool exportGridWithMessages(QWidget* parent, const QAbstractItemModel& model, QProgressBar* progress,
                            const QString& baseName = QStringLiteral("Export"));

} // namespace school
