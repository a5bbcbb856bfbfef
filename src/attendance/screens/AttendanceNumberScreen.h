// frmAttendNo "Attendance Numbers": the active pupils of a section with their attendance
// numbers; a number typed in the first column is written at once, by the pupil's STID.
#pragma once

#include "attendance/PupilAttendance.h"
#include "core/screens/ScreenBase.h"
#include "core/screens/ScreenHost.h"

#include <QAbstractTableModel>

class QComboBox;
class QPushButton;
class QTableView;

namespace school::attendance {

// CNO (editable), Name, FName, ClassName, SecName; each change goes to `write`, and a refused
// write leaves the cell as it was.
class NumberModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Writer = std::function<bool(qint64 stid, qint64 cno)>;
    explicit NumberModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setRows(std::vector<NumberRow> rows, bool editable, Writer write);
    const std::vector<NumberRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    std::vector<NumberRow> m_rows;
    bool m_editable = false;
    Writer m_write;
};

class AttendanceNumberScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit AttendanceNumberScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    NumberModel* model() const { return m_model; }

public slots:
    void showPupils();
    void report();

private:
    QComboBox* m_class = nullptr;
    QComboBox* m_section = nullptr;
    QTableView* m_grid = nullptr;
    NumberModel* m_model = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace school::attendance
