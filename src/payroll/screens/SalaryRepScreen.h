// frmSalaryRep "Salary Reporting": the salary sheet over a range of salary months, narrowed by
// session, category, designation and employee (with a name search), and frmStaff "Staff
// Listing" (heading "Staff Reports"): the active staff by category, designation and gender, the
// staff statement and the salary statement of the open month.
#pragma once

#include "core/screens/ScreenBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::payroll {

struct SalaryReportFilter;
struct StaffFilter;

class SalaryRepScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit SalaryRepScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    void report();
    // The filters as chosen (the report's query and caption come from them).
    SalaryReportFilter filter() const;
    void searchNames();
    void showEmployee();

private:
    void pairMonths();

    QComboBox *m_session, *m_from, *m_to, *m_categ, *m_desig;
    QLineEdit *m_eid, *m_search;
    QLabel* m_employee = nullptr;
    QRadioButton *m_active, *m_nonActive, *m_all;
    QTableView* m_grid = nullptr;
    GridModel* m_model = nullptr;
};

class StaffScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit StaffScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    void list();
    void statement();
    void salaryStatement();
    StaffFilter filter() const;

private:
    QComboBox *m_categ, *m_desig, *m_gender;
    QTableView* m_grid = nullptr;
    GridModel* m_model = nullptr;
};

} // namespace school::payroll
