/*
 * Turns a query's result into a table model. fill runs the query and takes headings in the SQL's
 * spelling. It turns numeric text into numbers and can drop rows whose Bal is not above 0, then
 * hands the rows to setRows, which pads them and resets widths and alignments. Model column 0 is a
 * made-up serial, so value shifts every query column by one. data formats cells for display and
 * picks each column's alignment.
 */
#include "reports/GridModel.h"

#include "core/GridText.h"

#include "core/DataHelpers.h"

#include <QDate>
#include <QFont>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

#include <cmath>

namespace school {

namespace {

// Only integer and floating types count as numbers; strings, dates and everything else do not.
bool isNumericType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isNumberType(const QVariant& v)
{
    return isNumericType(v.metaType());
}

bool isNumericField(const QSqlField& f)
{
    return isNumericType(f.metaType());
}

// PostgreSQL hands exact numerics (sums, numeric columns) back as text; make them numbers
// when that loses nothing, so they sort, align and export as numbers.
QVariant normalised(const QVariant& v, bool numericField)
{
    // Only non-null text from a numeric column is converted; anything else is returned unchanged.
    if (!numericField || v.isNull() || v.metaType().id() != QMetaType::QString)
        return v;
    // The lazy fraction followed by 0* drops trailing zeros. So "12.500" gives whole "12" and
    // fraction "5", which becomes the double 12.5. "40.00" leaves an empty fraction and becomes
    // the integer 40, and "7" becomes 7. Forms such as ".5" or "1e3" do not match and stay text.
    static const QRegularExpression re(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d*?)0*)?$"));
    const QString s = v.toString().trimmed();
    const auto m = re.match(s);
    if (!m.hasMatch())
        return v;
    const QString whole = m.captured(2);
    const QString frac = m.captured(3);
    // More than 15 digits could exceed what a double holds exactly, so such values stay text.
    if (whole.size() + frac.size() > 15)
        return v;
    if (frac.isEmpty())
        return QVariant(s.section(QLatin1Char('.'), 0, 0).toLongLong());
    return QVariant(s.toDouble());
}

// Used here only for the serial column. NULL or invalid shows as "0", doubles use their shortest
// fixed-point form, and bytes show as their size.
QString displayText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("0");
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    }
    case QMetaType::QByteArray:
        return QStringLiteral("<%1 bytes>").arg(v.toByteArray().size());
    default:
        return v.toString();
    }
}

const QString kSerialHeading = QStringLiteral("S.NO");

} // namespace

int twipsToPixels(int twips, qreal logicalDpi)
{
    // For example, 1500 twips at 96 dpi is 1500 × 96 / 1440 = 100 pixels. lround rounds halves
    // away from zero.
    return int(std::lround(double(twips) * double(logicalDpi) / 1440.0));
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Before any setRows, the model has one column, the serial, so both vectors start with one
    // entry to match columnCount.
    m_widths = {kSerialWidthTwips};
    m_alignments = {Qt::Alignment()};
}

void GridModel::setRows(const QStringList& headings, std::vector<Row> rows)
{
    beginResetModel();
    m_headings = headings;
    m_rows = std::move(rows);
    // Short rows are padded with NULL so value never reads past a row's end.
    for (Row& r : m_rows)
        while (r.size() < m_headings.size())
            r.append(QVariant());
    // For example, 3 headings give widths {0, 600, 1500, 1500}: hidden serial, then the first
    // query column, then the rest. Explicit alignments are dropped as well.
    const int columns = int(m_headings.size()) + 1;
    m_widths.assign(columns, kColumnWidthTwips);
    m_widths[0] = kSerialWidthTwips;
    if (columns > 1)
        m_widths[1] = kFirstColumnWidthTwips;
    m_alignments.assign(columns, Qt::Alignment());
    endResetModel();
}

void GridModel::clear()
{
    // Leaves a single column, the serial, with no rows.
    setRows({}, {});
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size()) + 1;
}

QVariant GridModel::value(int row, int column) const
{
    // column may equal the heading count because model columns are shifted by one for the serial.
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column > m_headings.size())
        return {};
    if (column == 0)
        return QVariant(qlonglong(row + 1));
    return m_rows[size_t(row)].at(column - 1);
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant v = value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Query columns go to cellText with their heading and "0" as the text for NULL.
        return index.column() == 0 ? displayText(v) : cellText(v, m_headings.value(index.column() - 1), QStringLiteral("0"));
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole: {
        // The index is in range because m_alignments has one entry per model column.
        const Qt::Alignment a = m_alignments[size_t(index.column())];
        if (a)
            return QVariant::fromValue(a);
        // NULL cells align right like numbers, matching their "0" display.
        const bool number = isNumberType(v) || v.isNull();
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < int(m_rows.size()))
            return section + 1;
        return {};
    }
    if (section < 0 || section > m_headings.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The serial column has its fixed heading; query columns go through columnCaption.
        return section == 0 ? kSerialHeading : columnCaption(m_headings.at(section - 1));
    case Qt::FontRole: {
        QFont f;
        f.setBold(true);
        return f;
    }
    default:
        return {};
    }
}

QStringList GridModel::headings() const
{
    return QStringList{kSerialHeading} + m_headings;
}

int GridModel::columnWidthTwips(int column) const
{
    return (column >= 0 && column < int(m_widths.size())) ? m_widths[size_t(column)] : 0;
}

void GridModel::setColumnWidthTwips(int column, int twips)
{
    if (column >= 0 && column < int(m_widths.size()))
        m_widths[size_t(column)] = qMax(0, twips);
}

void GridModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= int(m_alignments.size()))
        return;
    m_alignments[size_t(column)] = alignment;
    // Only the alignment role is reported as changed, so the view refreshes just those cells.
    if (!m_rows.empty())
        emit dataChanged(index(0, column), index(int(m_rows.size()) - 1, column), {Qt::TextAlignmentRole});
}

bool GridModel::hasColumnAlignment(int column) const
{
    return column >= 0 && column < int(m_alignments.size()) && bool(m_alignments[size_t(column)]);
}

int GridModel::columnOf(const QString& name) const
{
    // Returns the model column (heading index plus one), ready for value or setColumnAlignment.
    for (int i = 0; i < m_headings.size(); ++i)
        if (m_headings.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    return -1;
}

QString spellingInSql(const QString& name, const QString& sql)
{
    if (name.isEmpty())
        return name;
    // The lookarounds reject matches inside longer identifiers. In "select Bal, TotalBal", the
    // name "bal" yields "Bal", and the "Bal" in "TotalBal" is skipped because a letter comes
    // before it. Text inside string literals can match too.
    const QRegularExpression re(QStringLiteral("(?<![A-Za-z0-9_])%1(?![A-Za-z0-9_])")
                                    .arg(QRegularExpression::escape(name)),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    return m.hasMatch() ? m.captured(0) : name;
}

namespace {

void fill(Db& db, const QString& sql, const QVariantList& binds, GridModel& grid, bool balanceOnly)
{
    // Cleared first, so a query that throws leaves the grid empty.
    grid.clear();
    QSqlQuery q = OpenQuery(db, sql, binds);
    const QSqlRecord rec = q.record();
    QStringList headings;
    std::vector<bool> numeric;
    for (int i = 0; i < rec.count(); ++i) {
        headings << spellingInSql(rec.fieldName(i), sql);
        numeric.push_back(isNumericField(rec.field(i)));
    }
    int balance = -1;
    if (balanceOnly) {
        // The loop does not stop early, so if several headings are "Bal" the last one is used.
        for (int i = 0; i < headings.size(); ++i)
            if (headings.at(i).compare(QLatin1String("Bal"), Qt::CaseInsensitive) == 0)
                balance = i;
        if (balance < 0)
            throw DbError(QStringLiteral("The query has no Bal column to filter on."), sql);
    }
    std::vector<Row> rows;
    while (q.next()) {
        Row r;
        r.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            r.append(normalised(q.value(i), numeric[size_t(i)]));
        if (balance >= 0) {
            bool ok = false;
            const double bal = r.at(balance).toDouble(&ok);
            // Rows are dropped when Bal is NULL, not a number, 0 or below, or NaN. For example 0,
            // -5 and "abc" are dropped, and 0.01 is kept.
            if (r.at(balance).isNull() || !ok || !(bal > 0))
                continue;
        }
        rows.push_back(std::move(r));
    }
    // The model is filled only after every row has been read, so the view resets once.
    grid.setRows(headings, std::move(rows));
}

} // namespace

// Keeps every row of the query.
void FillGrid(Db& db, const QString& sql, const QVariantList& binds, GridModel& grid)
{
    fill(db, sql, binds, grid, false);
}

// Keeps only the rows whose Bal is above 0.
void FillGridWithBalance(Db& db, const QString& sql, const QVariantList& binds, GridModel& grid)
{
    fill(db, sql, binds, grid, true);
}

} // namespace school
