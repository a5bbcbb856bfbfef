// What the examination screens share: a grid model over fetched rows whose chosen columns can
// be typed into (each change goes to a writer, and a refused change leaves the cell as it
// was), the heading label, and the key filter of the marks cells.
#pragma once

#include "core/Db.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QLabel;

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

// The bold, larger heading at the top of a screen.
QLabel* examHeading(const QString& text);

} // namespace school::exams
