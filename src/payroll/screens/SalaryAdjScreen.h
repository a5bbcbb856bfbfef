// frmSalaryAdj "Salary Adjustment": one employee's row of the open salary month. Days and the
// additions and deductions recompute the pay (the rounding of generation), "Paid:" the balance;
// Save writes them and carries the balance forward. Rights: "Staff Accounts".
#pragma once

#include "core/screens/ScreenBase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::payroll {

struct SalaryAdjustment;

class SalaryAdjScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit SalaryAdjScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    void search();
    void loadEmployee(qint64 eid);
    void recalculate();
    void save();
    void clear();
    void slip();
    void move(bool forward);

private:
    // The boxes as typed, for the figures shown and for Save.
    SalaryAdjustment typedAdjustment() const;

    QString m_month;
    qint64 m_eid = 0;
    qint64 m_prevT = 0;
    QLineEdit *m_monthBox, *m_eidBox;
    QLabel *m_name, *m_desig, *m_categ, *m_bps, *m_contact, *m_photo;
    QLineEdit *m_gpay, *m_days, *m_pay, *m_prevC, *m_pother, *m_dadv, *m_dop, *m_dsec, *m_dother;
    QLineEdit *m_total, *m_prevTBox, *m_grand, *m_paid, *m_bal;
    QLineEdit *m_advBal, *m_secTotal, *m_secPaid, *m_secBal;
    QTableView* m_pick = nullptr;
    GridModel* m_pickModel = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace school::payroll
