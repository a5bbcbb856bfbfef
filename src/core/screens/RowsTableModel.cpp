/*
 * Holds a header list and rows for a QTableView; setRows replaces both between a model reset so
 * attached views re-read everything.
 */
#include "core/screens/RowsTableModel.h"

#include "core/GridText.h"

namespace school::ui {

RowsTableModel::RowsTableModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void RowsTableModel::setRows(QStringList headers, std::vector<Row> rows)
{
    beginResetModel();
    m_headers = std::move(headers);
    m_rows = std::move(rows);
    endResetModel();
}

int RowsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RowsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant RowsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& r = m_rows[std::size_t(index.row())];
    // Rows shorter than the header list give empty cells rather than reading past their end.
    if (index.column() >= r.size())
        return {};
    const QVariant& v = r[index.column()];
    if (role == Qt::DisplayRole)
        return v.isNull() ? QVariant() : QVariant(cellText(v, m_headers.value(index.column())));
    if (role == Qt::TextAlignmentRole) {
        // Alignment follows whether the value's text parses as a number: 12.5 right-aligns, while
        // Smith and an empty value left-align.
        bool numeric = false;
        v.toString().toDouble(&numeric);
        return numeric ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return {};
}

QVariant RowsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_headers.size() ? columnCaption(m_headers[section]) : QVariant();
    // Vertical headers number rows from 1, so section 0 shows 1.
    return section + 1;
}

} // namespace school::ui
