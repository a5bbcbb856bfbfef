/*
 * Connects GridModel to QTableView and to the spreadsheet export. applyGridModel sets the model
 * and turns twips into pixel widths, hiding columns of width 0. fillGrid fills the model from a
 * query, keeping the grid on a database error. exportGridWithMessages drives the progress bar,
 * wait cursor and message boxes around ExportGridToSpreadsheet.
 */
#include "reports/screens/GridView.h"

#include "reports/GridModel.h"
#include "reports/Spreadsheet.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include "core/screens/ScreenMessages.h"

#include <QMessageBox>
#include <QProgressBar>
#include <QTableView>

namespace school {

void applyGridModel(QTableView* view, GridModel* model)
{
    // Set only when it differs, so calling again after width changes just reapplies the widths.
    if (view->model() != model)
        view->setModel(model);
    view->verticalHeader()->setVisible(false);
    view->horizontalHeader()->setHighlightSections(false);
    applyGridWidths(view, *model);
}

void applyGridModel(QTableView* view, GridModel* model, std::initializer_list<int> twips)
{
    // Starts at column 1, so column 0 keeps its width; widths past the last column are passed
    // over.
    int c = 1;
    for (int w : twips)
        if (c < model->columnCount())
            model->setColumnWidthTwips(c++, w);
    applyGridModel(view, model);
}

void applyGridWidths(QTableView* view, const GridModel& model)
{
    const qreal dpi = view->logicalDpiX();
    for (int col = 0; col < model.columnCount(); ++col) {
        const int px = twipsToPixels(model.columnWidthTwips(col), dpi);
        // A width that comes to 0 pixels hides the column, and any other width shows it again.
        view->setColumnHidden(col, px == 0);
        if (px > 0)
            view->setColumnWidth(col, px);
    }
}

bool exportGridWithMessages(QWidget* parent, const QAbstractItemModel& model, QProgressBar* progress,
                            const QString& baseName)
{
    const qint64 cells = qint64(model.rowCount()) * model.columnCount();
    if (progress) {
        // QProgressBar counts in ints: a cell count above INT_MAX is clamped to it, and so is
        // every step.
        progress->setMaximum(int(qMin<qint64>(cells, std::numeric_limits<int>::max())));
        progress->setValue(0);
        progress->show();
    }
    ExportProgress step;
    if (progress)
        step = [progress](qint64 done, qint64) {
            progress->setValue(int(qMin<qint64>(done, progress->maximum())));
            // Repaints the bar while clicks and keys wait, so the grid cannot be changed in the
            // middle of the export.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SpreadsheetExport result = ExportGridToSpreadsheet(model, step, baseName);
    // Restored before any message box, so the box does not show the wait cursor.
    QApplication::restoreOverrideCursor();
    if (progress)
        progress->hide();
    if (result.nothingToExport) {
        QMessageBox::critical(parent, QStringLiteral("Export to Excel"), result.error);
        return false;
    }
    if (!result.ok) {
        QMessageBox::critical(parent, QStringLiteral("Error"), result.error);
        return false;
    }
    return true;
}

void fillGrid(QWidget* parent, Db& db, const Query& q, GridModel& model, QTableView* view)
{
    try {
        FillGrid(db, q.sql, q.binds, model);
        // Column 1 gets 1000 twips only after a successful fill; on a DbError the view still
        // receives the model.
        if (model.columnCount() > 1)
            model.setColumnWidthTwips(1, 1000);
    } catch (const DbError& e) {
        ui::showMessage(parent, ui::MessageIcon::Error, QStringLiteral("Error"), e.message());
    }
    applyGridModel(view, &model);
}

} // namespace school
