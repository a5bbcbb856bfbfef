// Small pieces the payroll screens share: amount boxes, read-only boxes, a grid with its model,
// the photograph label and amounts as text.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"

#include <QByteArray>
#include <QString>

class QLabel;
class QLineEdit;
class QTableView;
class QWidget;

namespace school {
class GridModel;
}

namespace school::payroll {

struct PayrollReport;
// Opens the report's preview (its orientation, the school header); errors as ShowReport.
void showPayrollReport(QWidget* screen, Db& db, const PayrollReport& r);

// A box for a whole amount: digits only (typed or pasted), at most nine.
QLineEdit* amountBox(const char* name);
// A box that shows a figure and takes no typing.
QLineEdit* shownBox(const char* name);
// The whole number in the box; 0 when blank.
qint64 boxNumber(const QLineEdit* box);
// 12,500 (no decimals).
QString amountText(qint64 units);
// The photograph in the label (scaled to it); "No Picture" when there is none or it cannot be read.
void showPhotograph(QLabel* label, const QByteArray& bytes);
QLabel* photographLabel(const char* name);
// The staff with their designation and category, as a table to select from: EID, Name, FName,
// BPS, ACT, Designation, CategName.
QString staffTable();
// Fills the grid from the query (errors shown by fillGrid).
void fillStaffGrid(QWidget* screen, Db& db, const Query& q, GridModel& model, QTableView* view);
// The value of a column (1 = the query's first) in a grid row; invalid when out of range.
QVariant gridValue(const GridModel& model, int row, int column);

} // namespace school::payroll
