/*
 * Screen for giving a section's pupils their attendance numbers. Choosing a class refills the
 * sections, and the chosen section reloads the grid. NumberModel holds the rows and sends each
 * edited number through a Writer closure that calls setAttendanceNumber with the pupil's STID. A
 * digits-only delegate and an Enter filter make typing a column of numbers quick. The Report
 * button prints the section after a View check.
 */
#include "attendance/screens/AttendanceNumberScreen.h"

#include "academics/AcademicStructure.h"
#include "core/GridText.h"
#include "attendance/AttendanceReports.h"
#include "attendance/screens/AttendanceWidgets.h"
#include "core/screens/ScreenKit.h"
#include "reports/GridModel.h"
#include "core/screens/ScreenMessages.h"
#include "reports/screens/ReportPreview.h"

#include <QComboBox>
#include <QLabel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace school::attendance {

// Rows, editability and writer are replaced together inside one reset. showPupils rereads the Edit
// right on each reload.
void NumberModel::setRows(std::vector<NumberRow> rows, bool editable, Writer write)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_editable = editable;
    m_write = std::move(write);
    endResetModel();
}

int NumberModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int NumberModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant NumberModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const NumberRow& r = m_rows[std::size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        // A NULL CNO shows as an empty cell rather than 0; a set one stays numeric.
        case 0: return r.cno.isNull() ? QVariant(QString()) : QVariant(r.cno.toLongLong());
        case 1: return r.name;
        case 2: return r.fatherName;
        case 3: return r.className;
        default: return r.secName;
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return int(Qt::AlignCenter);
    return {};
}

QVariant NumberModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const char* const names[] = {"CNO", "Name", "FName", "ClassName", "SecName"};
    // Each field name is passed through columnCaption; any other section gets an empty header.
    return section >= 0 && section < 5 ? columnCaption(QString::fromLatin1(names[section])) : QString();
}

Qt::ItemFlags NumberModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the CNO column can be edited, and only while the screen was loaded with the Edit right.
    if (m_editable && index.column() == 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool NumberModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Going through flags() means a direct call for another column, or with no writer set, is
    // refused too.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !m_write)
        return false;
    bool ok = false;
    const QString text = value.toString().trimmed();
    // Empty text means number 0. Text such as "12a" fails toLongLong, so the cell keeps its value;
    // " 7 " gives 7.
    const qint64 cno = text.isEmpty() ? 0 : text.toLongLong(&ok);
    if (!text.isEmpty() && !ok)
        return false;
    NumberRow& r = m_rows[std::size_t(index.row())];
    // An unchanged number is not written again. A pupil without a number (NULL) who gets an empty
    // entry is still written with 0.
    if (!r.cno.isNull() && r.cno.toLongLong() == cno)
        return true;
    // A refused write returns false, so neither the row nor the cell changes.
    if (!m_write(r.stid, cno))
        return false;
    // The number is stored as a qint64, so the cell shows it at once without a reload.
    r.cno = cno;
    emit dataChanged(index, index);
    return true;
}

namespace {

// The number cell's editor takes digits only (pasting included).
class NumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        // Only a line-edit editor gets the validator; any other editor is returned as it is.
        QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setValidator(digitsValidator(e));
        return w;
    }
};

// Enter after a number moves to the next pupil's number.
class NumberEnterKey : public QObject {
public:
    // Parented to the view, so the filter is deleted with it.
    NumberEnterKey(QTableView* view) : QObject(view), m_view(view) {}
protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        const QModelIndex cur = m_view->currentIndex();
        // It moves to the next row's number column. On the last row the current cell stays where
        // it is.
        if (cur.isValid() && cur.row() + 1 < m_view->model()->rowCount())
            m_view->setCurrentIndex(m_view->model()->index(cur.row() + 1, 0));
        // Every Return or Enter reaching the view is consumed here, so the view never acts on it
        // itself.
        return true;
    }
private:
    QTableView* m_view;
};

} // namespace

AttendanceNumberScreen::AttendanceNumberScreen(school::ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmAttendNo"));
    setWindowTitle(QStringLiteral("Attendance Numbers"));
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_grid = ui::gridView("grdNumbers");
    m_model = new NumberModel(this);
    m_grid->setModel(m_model);
    // The digits-only editor is used for the CNO column only.
    m_grid->setItemDelegateForColumn(0, new NumberDelegate(m_grid));
    // AnyKeyPressed lets a digit typed on a cell start editing straight away.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    // Single cells are current, so the Enter filter steps from cell to cell.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->installEventFilter(new NumberEnterKey(m_grid));
    m_report = ui::button("cmdReport", QStringLiteral("Report"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Class:"), m_class);
    form->addRow(QStringLiteral("Section:"), m_section);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Students Attendance Numbers")));
    outer->addLayout(form);
    outer->addWidget(m_grid, 1);
    outer->addLayout(ui::buttonRow({m_report, m_close}));
    resize(760, 560);

    attempt([&] { ui::fillPickList(m_class, academics::classItems(db())); });
    // The section list is refilled under a signal blocker so that clearing and filling it do not
    // reload the grid part way through. showPupils then runs once. A class without an id leaves
    // the sections empty and the grid cleared.
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        const QVariant id = ui::chosenId(m_class);
        QSignalBlocker block(m_section);
        m_section->clear();
        if (id.isValid())
            attempt([&] { ui::fillPickList(m_section, academics::sectionItems(db(), id)); });
        showPupils();
    });
    connect(m_section, &QComboBox::currentIndexChanged, this, &AttendanceNumberScreen::showPupils);
    connect(m_report, &QPushButton::clicked, this, &AttendanceNumberScreen::report);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    enableFor(m_report, kAttendanceSection, Right::View);
    // The first class is chosen from the start: its sections too.
    if (const QVariant id = ui::chosenId(m_class); id.isValid()) {
        QSignalBlocker block(m_section);
        attempt([&] { ui::fillPickList(m_section, academics::sectionItems(db(), id)); });
    }
    showPupils();
}

void AttendanceNumberScreen::showPupils()
{
    const QVariant cls = ui::chosenId(m_class), sec = ui::chosenId(m_section);
    std::vector<NumberRow> rows;
    // Both a class and a section are needed; otherwise the grid is emptied.
    if (cls.isValid() && sec.isValid())
        attempt([&] { rows = attendanceNumbers(db(), cls.toLongLong(), sec.toLongLong()); });
    // The writer runs setAttendanceNumber inside attempt and hands attempt's result back to
    // setData. That decides whether the edited cell keeps the new number.
    m_model->setRows(std::move(rows), rights().can(kAttendanceSection, Right::Edit), [this](qint64 stid, qint64 cno) {
        return attempt([&] { setAttendanceNumber(db(), rights(), stid, cno); });
    });
    // Column widths are given in twips and converted with the grid's logical DPI on every reload.
    const qreal dpi = m_grid->logicalDpiX();
    const int widths[] = {700, 2600, 2600, 1300, 1000};
    for (int c = 0; c < 5; ++c)
        m_grid->setColumnWidth(c, twipsToPixels(widths[c], dpi));
    // The first number cell becomes current so typing can start at once.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void AttendanceNumberScreen::report()
{
    // Without the View right the report quietly does nothing.
    if (!allowed(kAttendanceSection, Right::View))
        return;
    const QVariant cls = ui::chosenId(m_class), sec = ui::chosenId(m_section);
    if (!cls.isValid() || !sec.isValid()) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Section"), QStringLiteral("Select a class and a section please."));
        return;
    }
    attempt([&] {
        // The report is headed with the class and section names taken from the lists' text,
        // without their ids.
        const AttendanceReport r = attendanceNumberReport(db(), cls.toLongLong(), sec.toLongLong(), listItemName(m_class),
                                                          listItemName(m_section));
        report::ShowReport(this, db(), r.layout, r.rows, r.flags);
    });
}

} // namespace school::attendance
