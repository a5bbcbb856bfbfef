// A read-only table model over rows fetched from the database, for the screens' grids.
#pragma once

#include "core/Db.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace school::ui {

class RowsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsTableModel(QObject* parent = nullptr);
    void setRows(QStringList headers, std::vector<Row> rows);
    const Row& row(int r) const { return m_rows[std::size_t(r)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    std::vector<Row> m_rows;
};

} // namespace school::ui
