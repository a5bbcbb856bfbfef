// The list grids of the screens: a query's rows in a table model with a hidden serial column
// ("S.NO") in front, column names as bold headings, NULL shown as 0 and widths kept in twips.
#pragma once

#include "core/Db.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace school {

// 1440 twips to the inch; `logicalDpi` is the screen's (96 on the offscreen platform).
int twipsToPixels(int twips, qreal logicalDpi);

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kSerialWidthTwips = 0;       // the serial column is hidden
    static constexpr int kFirstColumnWidthTwips = 600;
    static constexpr int kColumnWidthTwips = 1500;

    explicit GridModel(QObject* parent = nullptr);

    // Replaces the contents: `headings` are the query's column names (without "S.NO"),
    // `rows` their values. Widths return to the defaults.
    void setRows(const QStringList& headings, std::vector<Row> rows);
    // Empties the grid to the serial heading alone.
    void clear();

    // Data rows (the heading row is the view's header, not a row).
    int rowCount(const QModelIndex& parent = {}) const override;
    // The serial column plus one per query column.
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the text shown (NULL as "0"); EditRole: the value as fetched (NULL stays
    // NULL); TextAlignmentRole: numbers right, text left, unless set per column.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Horizontal: the heading text, bold. Vertical: the serial number.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QStringList headings() const;                       // "S.NO" first
    // The value of `column` (0 = serial) in data row `row`.
    QVariant value(int row, int column) const;

    int columnWidthTwips(int column) const;
    void setColumnWidthTwips(int column, int twips);
    // An explicit alignment for a column (otherwise numbers right, text left).
    void setColumnAlignment(int column, Qt::Alignment alignment);
    bool hasColumnAlignment(int column) const;

    // The column whose heading is `name` (compared without case), or -1.
    int columnOf(const QString& name) const;

private:
    QStringList m_headings;                 // query column names
    std::vector<Row> m_rows;
    std::vector<int> m_widths;              // per model column, twips
    std::vector<Qt::Alignment> m_alignments; // per model column, 0 = general
};

// Runs the query and puts its rows into `grid`. Headings keep the spelling used in the SQL
// text (PostgreSQL hands column names back in lower case). A failing query leaves the grid
// empty (the serial heading alone) and raises DbError.
void FillGrid(Db& db, const QString& sql, const QVariantList& binds, GridModel& grid);
// FillGrid keeping only the rows whose `Bal` column is above 0; a query without a `Bal`
// column raises DbError.
void FillGridWithBalance(Db& db, const QString& sql, const QVariantList& binds, GridModel& grid);

// The column name as spelt in `sql`: the first whole-word match of `name` ignoring case,
// or `name` itself when it does not occur.
QString spellingInSql(const QString& name, const QString& sql);

} // namespace school
