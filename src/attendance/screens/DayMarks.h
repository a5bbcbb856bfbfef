// The day grid of the attendance screens: one row per pupil or employee, the day's mark in
// the last column. Marks typed here are kept until the screen's Save writes them; the grid
// itself never writes.
//
// Keyboard: in the mark column P, L, A or S (either case) sets the mark and moves to the next
// row; Enter or the down arrow moves on, leaving the mark; Backspace or Delete clears it.
// Every other key is ignored there.
#pragma once

#include "attendance/PupilAttendance.h"

#include <QAbstractTableModel>
#include <QObject>

#include <map>

class QTableView;

namespace school::attendance {

class DayMarksModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DayMarksModel(QStringList headings, QObject* parent = nullptr);

    // New rows; typed marks are dropped. `markable`: whether the mark column may change.
    void setRows(std::vector<DayRow> rows, bool markable);
    const std::vector<DayRow>& rows() const { return m_rows; }
    bool markable() const { return m_markable; }

    // Sets the mark of a row as typed (made upper case); false when it is no mark or the day
    // cannot be marked.
    bool setMark(int row, const QString& typed);
    // The marks typed since the rows were loaded (id -> mark), and whether there are any.
    const std::map<qint64, QString>& typed() const { return m_typed; }
    bool dirty() const { return !m_typed.empty(); }

    int markColumn() const { return int(m_headings.size()) - 1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void typedChanged();

private:
    QStringList m_headings;   // number, name, group, subgroup, session, mark
    std::vector<DayRow> m_rows;
    std::map<qint64, QString> m_typed;
    bool m_markable = false;
};

// Puts the keys above on `view` (whose model is a DayMarksModel).
void installMarkKeys(QTableView* view, DayMarksModel* model);

} // namespace school::attendance
