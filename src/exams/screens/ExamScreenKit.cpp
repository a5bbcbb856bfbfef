#include "exams/screens/ExamScreenKit.h"

#include "core/GridText.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace school::exams {

EditableRowsModel::EditableRowsModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void EditableRowsModel::setRows(QStringList headings, std::vector<Row> rows, QSet<int> editable, Writer write)
{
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
        const int t = v.metaType().id();
        const bool number = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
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
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString();
    if (m_rows[std::size_t(index.row())].value(index.column()).toString() == text)
        return true;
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
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

QWidget* MarksDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("txtMarksCell"));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("A|[0-9]{0,6}")), e));
    return e;
}

QLabel* examHeading(const QString& text)
{
    auto* heading = new QLabel(text);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont f = heading->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    return heading;
}

} // namespace school::exams
