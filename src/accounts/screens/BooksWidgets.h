// Small pieces the screens of the books share: a date box, a grid over rows built in memory,
// and the row a grid's click or double-click names.
#pragma once

#include "core/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace school::ui { class DateBox; }
class QLabel;
class QTableView;

namespace school::ui {
class RowsTableModel;
}

namespace school::accounts {

// A date box "dd-MMM-yyyy" with a calendar, set to `date` (today when invalid).
ui::DateBox* booksDateBox(const char* name, const QDate& date = {});
// A grid (ui::gridView) over a RowsTableModel owned by the grid.
QTableView* booksGrid(const char* name, ui::RowsTableModel** model);
// Replaces the grid's rows and fits its columns to their contents; column `stretch` (a text
// column) takes the width left over.
void showRows(QTableView* view, ui::RowsTableModel* model, const QStringList& headers, std::vector<Row> rows,
              int stretch = -1);
// A bold heading label.
QLabel* booksHeading(const char* name, const QString& text);

} // namespace school::accounts
