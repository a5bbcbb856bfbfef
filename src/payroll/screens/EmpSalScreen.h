// frmEmpSal "Employee Salary Adjustment" (heading "Employee Salary"): the employee grid at the
// left; at the right his particulars, his salary structure with its totals, and his advance
// account. Rights: "Staff Accounts" (choosing an employee: Edit; Save; Report: view).
#pragma once

#include "core/screens/ScreenBase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::payroll {

class EmpSalScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit EmpSalScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    void loadEmployee(qint64 eid);
    void save();
    void clear();
    void reloadList();

private:
    void setTotals();

    qint64 m_eid = 0;
    QLineEdit* m_search = nullptr;
    QCheckBox* m_activeOnly = nullptr;
    QTableView* m_grid = nullptr;
    GridModel* m_model = nullptr;
    QLabel *m_count, *m_id, *m_name, *m_fname, *m_desig, *m_active, *m_photo;
    QLineEdit *m_pay, *m_prevC, *m_pother, *m_dadv, *m_dop, *m_dother, *m_dsec;
    QLineEdit *m_monthly, *m_deductions, *m_payAllow, *m_deduct2, *m_net;
    QLineEdit *m_advTaken, *m_recovery, *m_advBalance;
    QTableView* m_advGrid = nullptr;
    GridModel* m_advModel = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace school::payroll
