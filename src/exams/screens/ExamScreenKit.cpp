/*
 * Gives the examination screens their shared pieces. EditableRowsModel holds fetched rows under a
 * list of headings, and a view may type only into the columns named editable, and only while a
 * writer is set. Each typed change goes through that writer, and the row it returns replaces the
 * shown one. marksGrid joins such a model to a table whose marks column uses MarksDelegate and
 * whose cursor steps down after each change. The list fillers read through the screen's attempt
 * and load combo boxes with signals blocked, so callers choose when change handlers run.
 */
#include "exams/screens/ExamScreenKit.h"

#include "academics/AcademicStructure.h"
#include "academics/Sessions.h"
#include "core/AppContext.h"
#include "core/GridText.h"
#include "core/screens/ScreenBase.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/Exams.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>

namespace school::exams {

EditableRowsModel::EditableRowsModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void EditableRowsModel::setRows(QStringList headings, std::vector<Row> rows, QSet<int> editable, Writer write)
{
    // Resetting around all four assignments makes views reread rows, headings and flags together;
    // an empty writer leaves every cell read-only whatever `editable` holds.
    beginResetModel();
    m_headings = std::move(headings);
    m_rows = std::move(rows);
    m_editable = std::move(editable);
    m_write = std::move(write);
    endResetModel();
}

int EditableRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EditableRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant EditableRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const QVariant v = m_rows[std::size_t(index.row())].value(index.column());
    if (role == Qt::DisplayRole)
        return v.isNull() ? QVariant(QString()) : QVariant(cellText(v, m_headings.value(index.column())));
    if (role == Qt::EditRole)
        return v.isNull() ? QVariant(QString()) : v;
    if (role == Qt::TextAlignmentRole) {
        // Int, long long and double values are right aligned; everything else, null included, is
        // left aligned.
        const int t = v.metaType().id();
        const bool number = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    // The pale yellow marks exactly the cells flags makes editable: the column is listed and a
    // writer is set.
    if (role == Qt::BackgroundRole && m_editable.contains(index.column()) && m_write)
        return QColor(255, 255, 225);
    return {};
}

QVariant EditableRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role == Qt::DisplayRole)
        return columnCaption(m_headings.value(section));
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

Qt::ItemFlags EditableRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_write && m_editable.contains(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool EditableRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Checking flags here refuses read-only cells even when setData is called directly rather than
    // from an editor.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString();
    // Typing the value already held succeeds without calling the writer and without dataChanged,
    // so marksGrid's cursor stays on that row.
    if (m_rows[std::size_t(index.row())].value(index.column()).toString() == text)
        return true;
    // The writer decides what is stored: an empty result returns false with the row untouched, so
    // the cell keeps its old value.
    const std::optional<Row> now = m_write(index.row(), index.column(), text);
    if (!now)
        return false;
    replaceRow(index.row(), *now);
    return true;
}

void EditableRowsModel::replaceRow(int r, Row row)
{
    if (r < 0 || r >= int(m_rows.size()))
        return;
    m_rows[std::size_t(r)] = std::move(row);
    // The whole row is reported changed because a write may also alter other columns, such as
    // totals.
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

QWidget* MarksDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("txtMarksCell"));
    // The editor accepts an empty text, a single capital A, or up to six digits.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("A|[0-9]{0,6}")), e));
    return e;
}

QTableView* marksGrid(EditableRowsModel* model, int marksColumn)
{
    QTableView* grid = ui::gridView("grdMarks");
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->setItemDelegateForColumn(marksColumn, new MarksDelegate(grid));
    // Enter goes down the list.
    QObject::connect(model, &QAbstractItemModel::dataChanged, grid, [grid, model, marksColumn](const QModelIndex& from) {
        // Only the first changed index is used. After row 3 is replaced, the cursor goes to row
        // 4's marks cell; after the last row it stays put.
        const int next = from.row() + 1;
        if (next < model->rowCount())
            grid->setCurrentIndex(model->index(next, marksColumn));
    });
    return grid;
}

bool fillSessionList(ui::ScreenBase& screen, QComboBox* sessions, SessionOrder order, QComboBox* classes,
                     const QString& prefer)
{
    QStringList names;
    // Classes are read in the same attempt as sessions, so one failure gives one report; names
    // read before a failure are still listed.
    const bool ok = screen.attempt([&] {
        names = academics::sessionTexts(screen.db(), order == SessionOrder::NewestFirst);
        if (classes)
            ui::fillPickList(classes, academics::classItems(screen.db()));
    });
    const QSignalBlocker block(sessions);
    sessions->addItems(names);
    // With three sessions, NewestFirst picks index 0 and OldestFirst index 2. With none, both give
    // -1, which is no choice.
    int chosen = order == SessionOrder::NewestFirst ? (names.isEmpty() ? -1 : 0) : int(names.size()) - 1;
    if (!prefer.isEmpty() && names.contains(prefer))
        chosen = int(names.indexOf(prefer));
    sessions->setCurrentIndex(chosen);
    return ok;
}

bool fillExamList(ui::ScreenBase& screen, QComboBox* exams, const QString& session)
{
    std::vector<ListItem> items;
    // A failed read leaves `items` empty, so this returns false then too.
    screen.attempt([&] { items = examItems(screen.db(), session); });
    const QSignalBlocker block(exams);
    ui::fillPickList(exams, items);
    return !items.empty();
}

void fillSectionList(ui::ScreenBase& screen, QComboBox* sections, const QComboBox* classes)
{
    const QSignalBlocker block(sections);
    screen.attempt([&] { ui::fillPickList(sections, academics::sectionItems(screen.db(), ui::chosenId(classes))); });
}

bool classAndSectionChosen(QWidget* screen, const QComboBox* classes, const QComboBox* sections)
{
    if (!ui::chosenId(classes).isValid()) {
        ui::showMessage(screen, ui::MessageIcon::Error, QStringLiteral("Class"), QStringLiteral("Select a class Please."));
        return false;
    }
    if (!ui::chosenId(sections).isValid()) {
        ui::showMessage(screen, ui::MessageIcon::Error, QStringLiteral("Section"), QStringLiteral("Select an Section Please."));
        return false;
    }
    return true;
}

bool isActiveExamChosen(const AppContext& app, const QComboBox* sessions, const QComboBox* exams)
{
    // With no active exam, activeExamId is 0 or less, and the result is false even if the chosen
    // id is 0. An exam with the active id listed under another session fails the session test.
    return sessions->currentText() == app.currentSession && ui::chosenId(exams).isValid() && app.activeExamId > 0 &&
           ui::chosenId(exams).toLongLong() == app.activeExamId;
}

QLabel* recordsLabel()
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("lblRecords"));
    return label;
}

void showRecords(QLabel* label, int count)
{
    label->setText(QString::number(count) + QStringLiteral("  Records"));
}

QGroupBox* listsFrame(std::initializer_list<QLayout*> columns)
{
    auto* frame = new QGroupBox;
    frame->setObjectName(QStringLiteral("fraLists"));
    auto* row = new QHBoxLayout(frame);
    for (QLayout* c : columns)
        row->addLayout(c, 1);
    return frame;
}

} // namespace school::exams
