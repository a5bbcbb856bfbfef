// frmCustomRep, "Custom Reports": ticks fields of the pupils' list or of the fee records, picks
// the order and the filters, and shows the rows in a grid that exports to .xlsx.
#pragma once

#include "core/screens/ScreenBase.h"
#include "fees/CustomReport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTableView;

namespace school::ui {
class RowsTableModel;
}

namespace school::fees {

class CustomRepScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit CustomRepScreen(AppContext& app, QWidget* parent = nullptr);

    CustomReportRequest request() const;
    int rowsShown() const;

public slots:
    void sourceChosen();
    void showReport();
    void exportGrid();

private:
    QRadioButton* m_students;
    QRadioButton* m_fees;
    QRadioButton* m_sibling;
    QListWidget* m_fields;
    QComboBox* m_order;
    QComboBox* m_session;
    QComboBox* m_month;
    QComboBox* m_class;
    QComboBox* m_section;
    QComboBox* m_gender;
    QComboBox* m_status;
    QLineEdit* m_balLimit;
    QTableView* m_grid;
    ui::RowsTableModel* m_model;
    QLabel* m_records;
};

} // namespace school::fees
