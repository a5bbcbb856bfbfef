/*
 * Shows one class's syllabus for a chosen session and saves each month cell as soon as its edit is
 * committed. SyllabusModel holds the fetched rows and a writer callback. setData compares the new
 * text with the cell and passes the row's SBID and the month name to the writer; it updates the
 * cell and emits dataChanged only when the writer returns true. SyllabusScreen fills the session
 * and class lists, reloads the grid through showSyllabus whenever either list changes, and gives
 * the model a writer bound to the session and class that were loaded. The Excel button runs a
 * separate export query and hands the result to the spreadsheet exporter.
 */
#include "academics/screens/SyllabusScreen.h"

#include "academics/Sessions.h"
#include "academics/Syllabus.h"
#include "core/screens/ScreenKit.h"
#include "reports/screens/GridView.h"
#include "reports/GridModel.h"
#include "reports/Spreadsheet.h"
#include "reports/screens/GridView.h"
#include "core/AppContext.h"
#include "core/screens/ScreenMessages.h"
#include "core/screens/ScreenWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::academics {

// ---- SyllabusModel ----

SyllabusModel::SyllabusModel(QObject* parent) : QAbstractTableModel(parent)
{
}

// Rows and writer are swapped inside one reset, so views drop their old indexes, and later edits
// go to the session and class these rows came from.
void SyllabusModel::setRows(std::vector<Row> rows, Writer write)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_write = std::move(write);
    endResetModel();
}

int SyllabusModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SyllabusModel::columnCount(const QModelIndex& parent) const
{
    // The column count does not depend on the rows, so an empty model still shows every header;
    // with twelve month names it is 4 + 12 = 16.
    return parent.isValid() ? 0 : kFirstMonthColumn + int(syllabusMonths().size());
}

QVariant SyllabusModel::data(const QModelIndex& index, int role) const
{
    // Invalid indexes and rows past the end yield an empty variant instead of reading outside
    // m_rows.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& r = m_rows[std::size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QVariant v = r.value(index.column());
        // A null database value is shown and edited as an empty string.
        return v.isNull() ? QVariant(QString()) : v;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignTop);
    return {};
}

QVariant SyllabusModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        static const QStringList fixed{QStringLiteral("Classid"), QStringLiteral("Schsession"), QStringLiteral("SBID"),
                                       QStringLiteral("Subject")};
        // Sections below kFirstMonthColumn take a fixed label, and later ones take a month name:
        // section 5 takes month index 1, the second name. QStringList::value returns an empty
        // string for any section past the last month.
        return section < kFirstMonthColumn ? fixed.value(section) : syllabusMonths().value(section - kFirstMonthColumn);
    }
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

Qt::ItemFlags SyllabusModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only month cells can be edited; ClassID, session, SBID and Subject stay read-only.
    if (index.column() >= kFirstMonthColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool SyllabusModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Writes are refused for roles other than EditRole, for fixed columns, for invalid indexes
    // (flags gives NoItemFlags) and before setRows has supplied a writer.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !m_write)
        return false;
    Row& r = m_rows[std::size_t(index.row())];
    const QString text = value.toString();
    // Committing unchanged text counts as success without calling the writer, so leaving a cell
    // untouched does not write to the database.
    if (r.value(index.column()).toString() == text)
        return true;
    // The writer is keyed by the row's SBID from column 2 and by the month name; column 6, for
    // example, gives month index 2.
    if (!m_write(r.value(2).toLongLong(), syllabusMonths().value(index.column() - kFirstMonthColumn), text))
        return false;
    // The cell changes only after a successful write, so a failed write keeps the old text on
    // screen.
    r[index.column()] = text;
    emit dataChanged(index, index);
    return true;
}

// ---- SyllabusScreen ----

SyllabusScreen::SyllabusScreen(school::ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmSyllabus"));
    setWindowTitle(QStringLiteral("Syllabus"));

    m_session = ui::pickList("cboSession");
    m_class = ui::pickList("cboClass");
    m_grid = ui::gridView("grdSyllabus");
    // Editing starts on a double-click, on the platform edit key, or as soon as any key is typed
    // in a cell.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    // Single cells are selected, not whole rows, because each month cell is edited on its own.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setWordWrap(true);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_model = new SyllabusModel(this);
    m_grid->setModel(m_model);
    m_excel = ui::button("cmdExcel", QStringLiteral("Print to Excel"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("fraSyllabus"));
    auto* top = new QHBoxLayout;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Session:"), m_session);
    top->addLayout(form);
    auto* form2 = new QFormLayout;
    form2->addRow(QStringLiteral("Class:"), m_class);
    top->addLayout(form2);
    top->addStretch(1);
    top->addWidget(m_excel);
    top->addWidget(m_close);
    auto* fv = new QVBoxLayout(frame);
    fv->addLayout(top);
    fv->addWidget(m_grid, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frame, 1);
    resize(1000, 520);

    // If loading the lists fails, sessions stays empty, the session list has no selection, and
    // showSyllabus returns at its first check.
    QStringList sessions;
    attempt([&] {
        sessions = sessionTexts(db(), true);
        ui::fillPickList(m_class, classItems(db()));
    });
    m_session->addItems(sessions);
    // The first session is picked before the signals are connected, so no reload runs here; the
    // call at the end of the constructor does the first load.
    m_session->setCurrentIndex(sessions.isEmpty() ? -1 : 0);

    connect(m_session, &QComboBox::currentIndexChanged, this, &SyllabusScreen::showSyllabus);
    connect(m_class, &QComboBox::currentIndexChanged, this, &SyllabusScreen::showSyllabus);
    // A longer text makes its row taller.
    connect(m_model, &QAbstractItemModel::dataChanged, m_grid,
            [this](const QModelIndex& from) { m_grid->resizeRowToContents(from.row()); });
    connect(m_excel, &QPushButton::clicked, this, &SyllabusScreen::exportToSpreadsheet);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // First load, once both lists are filled; it does nothing if no class is chosen.
    showSyllabus();
}

SyllabusScreen::~SyllabusScreen() = default;


void SyllabusScreen::showSyllabus()
{
    const QString session = m_session->currentText();
    const QVariant classId = ui::chosenId(m_class);
    // Until both a session text and a class id exist, the grid keeps whatever rows it already had.
    if (session.isEmpty() || !classId.isValid())
        return;
    const qint64 cls = classId.toLongLong();
    // Another session than the current one leaves the grid as it is.
    bool shown = false;
    // If prepareSyllabus throws, attempt handles the error and shown stays false, so nothing is
    // reloaded.
    attempt([&] { shown = prepareSyllabus(db(), rights(), session, cls, m_ctx.app.currentSession); });
    if (!shown)
        return;
    std::vector<Row> rows;
    // If the query fails, the model keeps its previous rows and writer.
    if (!attempt([&] {
            const Query q = syllabusGrid(session, cls);
            rows = db().rows(q.sql, q.binds);
        }))
        return;
    // The session and class are captured by value. The writer returns attempt's result, so a write
    // that throws makes setData return false and the cell stays unchanged.
    m_model->setRows(std::move(rows), [this, session, cls](qint64 sbid, const QString& month, const QString& text) {
        return attempt([&] { setSyllabusMonth(db(), rights(), session, cls, sbid, month, text); });
    });
    // Columns 0 and 1 (class and session) are hidden; the visible widths are given in twips and
    // converted at the grid's horizontal DPI.
    m_grid->setColumnHidden(0, true);
    m_grid->setColumnHidden(1, true);
    const qreal dpi = m_grid->logicalDpiX();
    // A twip is 1/1440 inch, so the SBID column is 800/1440 ≈ 0.56 inch wide and each month column
    // 1.25 inches.
    m_grid->setColumnWidth(2, twipsToPixels(800, dpi));
    m_grid->setColumnWidth(3, twipsToPixels(1500, dpi));
    for (int c = SyllabusModel::kFirstMonthColumn; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, twipsToPixels(1800, dpi));
    // With word wrap on, each row grows to fit its longest month text.
    m_grid->resizeRowsToContents();
}

void SyllabusScreen::exportToSpreadsheet()
{
    const QVariant classId = ui::chosenId(m_class);
    GridModel grid;
    // With no class chosen, or if the query fails, grid stays empty and the zero-records message
    // is shown.
    if (classId.isValid())
        attempt([&] {
            const Query q = syllabusExport(m_session->currentText(), classId.toLongLong());
            FillGrid(db(), q.sql, q.binds, grid);
        });
    if (grid.rowCount() == 0) {
        school::ui::showMessage(this, school::ui::MessageIcon::Error, QStringLiteral("Export to Excel"), QString::fromLatin1(kZeroRecordsText));
        return;
    }
    // The wait cursor covers only the export, and it is restored before any error message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SpreadsheetExport result = ExportGridToSpreadsheet(grid, {}, QStringLiteral("Syllabus"));
    QApplication::restoreOverrideCursor();
    if (!result.ok)
        school::ui::showMessage(this, school::ui::MessageIcon::Error, QStringLiteral("Error"), result.error);
}

} // namespace school::academics
