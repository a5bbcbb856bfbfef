// Puts a GridModel into a QTableView (widths from twips at the view's DPI, the serial column
// hidden) and runs "Export to Excel" for a grid with its progress bar and messages.
#pragma once

#include <QString>
#include <initializer_list>

#include "core/DataHelpers.h"

class QAbstractItemModel;
class QProgressBar;
class QTableView;
class QWidget;

namespace school {

class GridModel;

// Sets `model` on `view` and applies its widths; call again after changing widths.
void applyGridModel(QTableView* view, GridModel* model);
// The same, with the widths (twips) of columns 1, 2, ... first; the serial column keeps its own,
// and widths beyond the model's columns are passed over.
void applyGridModel(QTableView* view, GridModel* model, std::initializer_list<int> twips);
// The model's column widths in pixels at the view's logical DPI; a width of 0 hides the column.
void applyGridWidths(QTableView* view, const GridModel& model);

// Fills the grid model from the query and puts it into the view; a failing query leaves it
// empty and shows the database's error. The first column, a number with a bold heading, is
// made wide enough for both.
void fillGrid(QWidget* parent, Db& db, const Query& q, GridModel& model, QTableView* view);

// Exports `model` (see ExportGridToSpreadsheet) with `progress` (may be null) counting the
// cells; shows "Zero records to export" or the failure in a message box. true when exported.
bool exportGridWithMessages(QWidget* parent, const QAbstractItemModel& model, QProgressBar* progress,
                            const QString& baseName = QStringLiteral("Export"));

} // namespace school
