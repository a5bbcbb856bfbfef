/*
 * Provides the day grid's table model and the key filter that types marks into it. DayMarksModel
 * holds the DayRows, a flag saying whether the mark column may change, and a map from row id to
 * typed mark. setRows replaces everything and clears the map; setMark normalises a mark and
 * records it. Each change to the map emits typedChanged. installMarkKeys switches off the view's
 * editors and installs MarkKeys, which turns key presses in the mark column into setMark calls and
 * moves to the next row. Typed marks are drawn bold, and marks other than P are drawn in red.
 */
#include "attendance/screens/DayMarks.h"

#include "core/GridText.h"

#include <QBrush>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QTableView>

namespace school::attendance {

DayMarksModel::DayMarksModel(QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), m_headings(std::move(headings))
{
}

// typedChanged is emitted even when nothing had been typed, so listeners also re-evaluate after
// every load.
void DayMarksModel::setRows(std::vector<DayRow> rows, bool markable)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_typed.clear();
    m_markable = markable;
    endResetModel();
    emit typedChanged();
}

// Returns false when the day is not markable, the row is out of range, or normalisedMark rejects
// the text; nothing changes in those cases.
bool DayMarksModel::setMark(int row, const QString& typed)
{
    if (!m_markable || row < 0 || row >= int(m_rows.size()))
        return false;
    const std::optional<QString> mark = normalisedMark(typed);
    if (!mark)
        return false;
    DayRow& r = m_rows[std::size_t(row)];
    // When the normalised mark equals the stored one on a row that has not been typed, nothing is
    // recorded and the model stays clean. Once a row has been typed, typing the same mark again
    // still rewrites it and emits the signals again.
    if (r.mark == *mark && !m_typed.count(r.id))
        return true;
    r.mark = *mark;
    // Entries are keyed by the row's id, so the last mark typed for a person is the one that is
    // saved.
    m_typed[r.id] = *mark;
    const QModelIndex i = index(row, markColumn());
    emit dataChanged(i, i);
    emit typedChanged();
    return true;
}

int DayMarksModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DayMarksModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

// Columns 0 to 4 map to fixed fields; any other column shows the mark, which is only right while
// there are exactly six headings.
QVariant DayMarksModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const DayRow& r = m_rows[std::size_t(index.row())];
    const bool markCell = index.column() == markColumn();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case 0: return r.number;
        case 1: return r.name;
        case 2: return r.group;
        case 3: return r.subgroup;
        case 4: return r.session;
        default: return r.mark;
        }
    }
    if (role == Qt::TextAlignmentRole && (markCell || index.column() == 0))
        return int(Qt::AlignCenter);
    if (role == Qt::FontRole && markCell && m_typed.count(r.id)) {
        QFont f;
        f.setBold(true);   // typed, not yet saved
        return f;
    }
    // Empty marks and "P" use the view's default colour; any other mark is shown in red.
    if (role == Qt::ForegroundRole && markCell && r.mark != QLatin1String("P") && !r.mark.isEmpty())
        return QBrush(QColor(0xB0, 0x20, 0x20));
    return {};
}

// Rows are numbered from 1 in the vertical header. A horizontal section with no heading passes an
// empty string to columnCaption.
QVariant DayMarksModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return columnCaption(m_headings.value(section));
}

// The editable flag is set only on the mark column of a markable day, even though installMarkKeys
// leaves the view no trigger for using it.
Qt::ItemFlags DayMarksModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_markable && index.column() == markColumn())
        f |= Qt::ItemIsEditable;
    return f;
}

// Other edit paths get the same checks as typing, because this forwards to setMark.
bool DayMarksModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != markColumn())
        return false;
    return setMark(index.row(), value.toString());
}

namespace {

// Parented to the view, so the filter is deleted together with it.
class MarkKeys : public QObject {
public:
    MarkKeys(QTableView* view, DayMarksModel* model) : QObject(view), m_view(view), m_model(model) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const QModelIndex cur = m_view->currentIndex();
        const int col = m_model->markColumn();
        // Returning false lets the view handle keys in the other columns as usual.
        if (!cur.isValid() || cur.column() != col)
            return false;   // other columns: moving around only, nothing to edit
        const int row = cur.row();
        auto moveTo = [&](int r) {
            if (r >= 0 && r < m_model->rowCount())
                m_view->setCurrentIndex(m_model->index(r, col));
        };
        // Return and Enter move to the next row without touching the mark; on the last row they do
        // nothing.
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            moveTo(row + 1);
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // An empty mark is passed to setMark, and the key is consumed whether or not setMark
            // accepts it.
            m_model->setMark(row, QString());
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
        // The navigation keys and Escape go on to the view, so moving around works as normal.
        case Qt::Key_Escape:
            return false;
        default:
            break;
        }
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;   // shortcuts and the buttons' mnemonics
        const QString t = k->text();
        // Only single characters that normalise to a one-character mark are accepted; after a
        // successful mark the cursor moves to the next row, or stays put on the last row.
        if (t.size() == 1 && normalisedMark(t).value_or(QString()).size() == 1) {
            if (m_model->setMark(row, t))
                moveTo(row + 1);
        }
        // Every other key is swallowed, so no typing can reach the view in the mark column.
        return true;   // any other key: nothing
    }

private:
    QTableView* m_view;
    DayMarksModel* m_model;
};

} // namespace

// With no edit triggers and single-cell selection, the filter is the only way marks get typed.
void installMarkKeys(QTableView* view, DayMarksModel* model)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->installEventFilter(new MarkKeys(view, model));
}

} // namespace school::attendance
