// What the examination screens share: a grid model over fetched rows whose chosen columns can
// be typed into (each change goes to a writer, and a refused change leaves the cell as it
// was), the editor of the marks cells and the marks grid, and the session, exam, class and
// section lists with the frame they sit in.
#pragma once

#include "core/Db.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QTableView;

namespace school {
struct AppContext;
}
namespace school::ui {
class ScreenBase;
}

namespace school::exams {

class EditableRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Writes the typed text of a cell; returns the row as it now stands (empty: refused).
    using Writer = std::function<std::optional<Row>(int row, int column, const QString& text)>;

    explicit EditableRowsModel(QObject* parent = nullptr);
    void setRows(QStringList headings, std::vector<Row> rows, QSet<int> editable, Writer write);
    const Row& row(int r) const { return m_rows[std::size_t(r)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Replaces one row (after a write elsewhere).
    void replaceRow(int r, Row row);

private:
    QStringList m_headings;
    std::vector<Row> m_rows;
    QSet<int> m_editable;
    Writer m_write;
};

// The editor of a marks cell: digits or the capital letter "A", nothing else.
class MarksDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The grid grdMarks of a marks entry screen over `model`: single cells are chosen, a key starts
// typing, the marks column takes digits or "A", and once a mark is written the cursor goes down
// to the next pupil's.
QTableView* marksGrid(EditableRowsModel* model, int marksColumn);

// The order of a session list. Either way the newest session is chosen at first.
enum class SessionOrder { NewestFirst, OldestFirst };

// Lists the school's sessions in `sessions` and, when `classes` is given, the classes in it;
// both are read in one go, so a failure shows one message. `prefer` is chosen when it is listed.
// Signals are held back. False when the reading failed.
bool fillSessionList(ui::ScreenBase& screen, QComboBox* sessions, SessionOrder order, QComboBox* classes = nullptr,
                     const QString& prefer = {});
// Lists the examinations of `session` in `exams`, signals held back. False when there are none.
bool fillExamList(ui::ScreenBase& screen, QComboBox* exams, const QString& session);
// Lists the sections of the class chosen in `classes` in `sections`, signals held back.
void fillSectionList(ui::ScreenBase& screen, QComboBox* sections, const QComboBox* classes);
// "Select a class Please." or "Select an Section Please." when either list has no choice.
bool classAndSectionChosen(QWidget* screen, const QComboBox* classes, const QComboBox* sections);

// True when the lists show the active examination of the current session.
bool isActiveExamChosen(const AppContext& app, const QComboBox* sessions, const QComboBox* exams);

// The label lblRecords under a grid, and what it says: "<count>  Records".
QLabel* recordsLabel();
void showRecords(QLabel* label, int count);

// The frame fraLists over an exam screen: the forms (or other layouts) `columns` side by side,
// each as wide as the others.
QGroupBox* listsFrame(std::initializer_list<QLayout*> columns);

} // namespace school::exams
