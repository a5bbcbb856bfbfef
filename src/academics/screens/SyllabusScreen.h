// frmSyllabus "Syllabus": what is taught in each month of the school year, per subject of a
// class; the month cells are edited in place and saved as they are left.
#pragma once

#include "core/screens/ScreenBase.h"

#include "core/screens/ScreenHost.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QPushButton;
class QTableView;

namespace school::academics {

// The syllabus rows of one class: ClassID and SchSession (hidden), SBID, Subject and the
// twelve months. Only the month cells can be edited; each edit goes to `write`, and a
// failed write leaves the cell as it was.
class SyllabusModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Writer = std::function<bool(qint64 sbid, const QString& month, const QString& text)>;

    explicit SyllabusModel(QObject* parent = nullptr);
    void setRows(std::vector<Row> rows, Writer write);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    static constexpr int kFirstMonthColumn = 4;

private:
    std::vector<Row> m_rows;
    Writer m_write;
};

class SyllabusScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit SyllabusScreen(school::ScreenContext& ctx, QWidget* parent = nullptr);
    ~SyllabusScreen() override;

    SyllabusModel* model() const { return m_model; }

public slots:
    void showSyllabus();
    void exportToSpreadsheet();

private:

    school::ScreenContext& m_ctx;
    QComboBox* m_session = nullptr;
    QComboBox* m_class = nullptr;
    QTableView* m_grid = nullptr;
    SyllabusModel* m_model = nullptr;
    QPushButton* m_excel = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace school::academics
