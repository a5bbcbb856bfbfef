// frmAdv "Advance Payments": find an employee, see his advance account, give a new advance,
// delete the one row chosen, print the movements. Rights: "Staff Accounts".
#pragma once

#include "core/screens/ScreenBase.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::payroll {

class AdvScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit AdvScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    void searchStaff();
    void loadEmployee(qint64 eid);
    void save();
    void removeRow();
    void report();

private:
    qint64 m_eid = 0;
    QString m_name;
    qint64 m_outstanding = 0;
    QLineEdit *m_search, *m_amount;
    QLabel *m_employee, *m_outstandingLabel, *m_newBalance;
    QTableView *m_staffGrid, *m_grid;
    GridModel *m_staffModel, *m_model;
};

// frmSecurity "Staff Security Details": find an employee (present, left or all staff), see his
// deposits and refunds, pay part of the balance back in the open month, print them.
class SecurityScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit SecurityScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    void searchStaff();
    void loadEmployee(qint64 eid);
    void save();
    void report();

private:
    qint64 m_eid = 0;
    QString m_label;
    QLineEdit *m_search, *m_amount;
    QLabel *m_employee, *m_deposited, *m_paid, *m_balance, *m_month;
    QRadioButton *m_present, *m_left, *m_all;
    QTableView *m_staffGrid, *m_grid;
    GridModel *m_staffModel, *m_model;
};

} // namespace school::payroll
