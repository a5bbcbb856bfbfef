/*
 * Small widget builders shared by the books screens. They make date boxes that open on a given day
 * or today, grids bound to an in-memory RowsTableModel, and a routine that loads a grid's rows and
 * sizes its columns.
 */
#include "accounts/screens/BooksWidgets.h"

#include "core/screens/RowsTableModel.h"
#include "core/screens/ScreenKit.h"

#include "core/screens/DateBox.h"
#include "core/screens/FormRows.h"
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>

namespace school::accounts {

ui::DateBox* booksDateBox(const char* name, const QDate& date)
{
    auto* d = new ui::DateBox;
    d->setObjectName(QString::fromLatin1(name));
    d->setDate(date.isValid() ? date : QDate::currentDate());
    return d;
}

QTableView* booksGrid(const char* name, ui::RowsTableModel** model)
{
    QTableView* v = ui::gridView(name);
    *model = new ui::RowsTableModel(v);
    v->setModel(*model);
    // Turning off last-section stretching leaves showRows as the only place that decides which
    // column stretches.
    v->horizontalHeader()->setStretchLastSection(false);
    return v;
}

void showRows(QTableView* view, ui::RowsTableModel* model, const QStringList& headers, std::vector<Row> rows, int stretch)
{
    model->setRows(headers, std::move(rows));
    QHeaderView* h = view->horizontalHeader();
    // Every column except `stretch` is Interactive, so with the default -1 no column stretches;
    // with stretch 2 in a five-column grid, only column 2 widens.
    for (int c = 0; c < model->columnCount(); ++c)
        h->setSectionResizeMode(c, c == stretch ? QHeaderView::Stretch : QHeaderView::Interactive);
    view->resizeColumnsToContents();
}

QLabel* booksHeading(const char* name, const QString& text)
{
    return ui::heading(text, name);
}

} // namespace school::accounts
