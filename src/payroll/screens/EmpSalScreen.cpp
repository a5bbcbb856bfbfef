/*
 * Lets a user pick an employee from a searchable grid and edit his monthly salary structure, with
 * the totals recomputed as he types, while his particulars, photograph and advance account are
 * shown beside it. The constructor builds the widgets and connects every amount box to setTotals.
 * Clicking a grid row, with the Edit right on Staff Accounts, calls loadEmployee, which resets the
 * form through clear and then fills it from the database. m_eid holds the loaded employee and is 0
 * after clear or a failed lookup, so save and the Report button do nothing until a load succeeds.
 */
#include "payroll/screens/EmpSalScreen.h"

#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "payroll/PayrollReports.h"
#include "payroll/Salary.h"
#include "payroll/SalaryAccounts.h"
#include "payroll/Staff.h"
#include "payroll/screens/PayrollScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::payroll {

EmpSalScreen::EmpSalScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmEmpSal"));
    setWindowTitle(QStringLiteral("Employee Salary Adjustment"));

    // Left: the employees.
    m_search = ui::lineEdit("txtSearch");
    // The box starts checked, so the first list that reloadList builds in the constructor is
    // already filtered by it.
    m_activeOnly = new QCheckBox(QStringLiteral("Show Active only"));
    m_activeOnly->setObjectName(QStringLiteral("chkActiveOnly"));
    m_activeOnly->setChecked(true);
    m_model = new GridModel(this);
    m_grid = ui::gridView("grdEmp");
    // Shows the number of rows that reloadList put into the staff grid.
    m_count = ui::valueLabel("lblCount", 160);
    auto* left = new QVBoxLayout;
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Search:")));
    searchRow->addWidget(m_search, 1);
    left->addLayout(searchRow);
    left->addWidget(m_activeOnly);
    left->addWidget(m_grid, 1);
    left->addWidget(m_count);

    // Right: the employee, his structure, his advance.
    auto* basic = new QGroupBox(QStringLiteral("Basic Information"));
    auto* basicForm = new QFormLayout;
    m_photo = photographLabel("imgPhoto");
    m_id = ui::formRow(basicForm, QStringLiteral("Emp ID"), ui::valueLabel("lblEID", 160));
    m_name = ui::formRow(basicForm, QStringLiteral("Name"), ui::valueLabel("lblName", 160));
    m_fname = ui::formRow(basicForm, QStringLiteral("F. Name"), ui::valueLabel("lblFName", 160));
    m_desig = ui::formRow(basicForm, QStringLiteral("Desig"), ui::valueLabel("lblDesig", 160));
    m_active = ui::formRow(basicForm, QStringLiteral("Active"), ui::valueLabel("lblActive", 160));
    auto* basicRow = new QHBoxLayout(basic);
    basicRow->addLayout(basicForm, 1);
    basicRow->addWidget(m_photo);

    auto* salary = new QGroupBox(QStringLiteral("Salary"));
    auto* salaryForm = new QFormLayout(salary);
    m_pay = ui::formRow(salaryForm, QStringLiteral("Monthly Salary:"), amountBox("txtPay"));
    auto* adjust = new QGroupBox(QStringLiteral("Adjustment"));
    auto* adjustForm = new QFormLayout(adjust);
    m_prevC = ui::formRow(adjustForm, QStringLiteral("Previous Credet:"), amountBox("txtPrevC"));
    m_pother = ui::formRow(adjustForm, QStringLiteral("Other"), amountBox("txtPother"));
    // Monthly Total and the other shownBox fields are written by setTotals from the amount boxes,
    // not typed by the user.
    m_monthly = ui::formRow(adjustForm, QStringLiteral("Monthly Total :"), shownBox("txtMonthlyTotal"));
    auto* deduct = new QGroupBox(QStringLiteral("Deductions"));
    auto* deductForm = new QFormLayout(deduct);
    m_dadv = ui::formRow(deductForm, QStringLiteral("Deduction in Advance:"), amountBox("txtDAdv"));
    m_dop = ui::formRow(deductForm, QStringLiteral("Over Payment Adjustment:"), amountBox("txtDOP"));
    m_dother = ui::formRow(deductForm, QStringLiteral("Others:"), amountBox("txtDother"));
    m_dsec = ui::formRow(deductForm, QStringLiteral("Security:"), amountBox("txtDSec"));
    m_deductions = ui::formRow(deductForm, QStringLiteral("Deductions  Total :"), shownBox("txtDeductionsTotal"));
    auto* net = new QGroupBox(QStringLiteral("Net"));
    auto* netForm = new QFormLayout(net);
    m_payAllow = ui::formRow(netForm, QStringLiteral("Pay and Allowances"), shownBox("txtPayAllow"));
    m_deduct2 = ui::formRow(netForm, QStringLiteral("Deductions:"), shownBox("txtDeductions"));
    m_net = ui::formRow(netForm, QStringLiteral("Net Payable:"), shownBox("txtNet"));

    auto* advance = new QGroupBox(QStringLiteral("Advance Details"));
    advance->setObjectName(QStringLiteral("fraAdvance"));
    // Separate from m_model, so loading an advance account never disturbs the staff list at the
    // left.
    m_advModel = new GridModel(this);
    m_advGrid = ui::gridView("grdAdvance");
    m_advGrid->setMinimumHeight(110);
    auto* advForm = new QFormLayout;
    // These three figures come from advanceSummary in loadEmployee, and clear resets them to "0".
    m_advTaken = ui::formRow(advForm, QStringLiteral("Advance Taken:"), shownBox("txtAdvTaken"));
    m_recovery = ui::formRow(advForm, QStringLiteral("Recovery:"), shownBox("txtRecovery"));
    m_advBalance = ui::formRow(advForm, QStringLiteral("Total Balance:"), shownBox("txtAdvBalance"));
    auto* advRow = new QHBoxLayout(advance);
    advRow->addLayout(advForm);
    advRow->addWidget(m_advGrid, 1);

    auto* groups = new QHBoxLayout;
    auto* col1 = new QVBoxLayout;
    col1->addWidget(salary);
    col1->addWidget(adjust);
    col1->addStretch();
    groups->addLayout(col1);
    groups->addWidget(deduct);
    groups->addWidget(net);
    auto* right = new QVBoxLayout;
    right->addWidget(basic);
    right->addLayout(groups);
    right->addWidget(advance, 1);

    m_save = ui::button("cmdSave", QStringLiteral("Save"));
    auto* clearB = ui::button("cmdClear", QStringLiteral("Clear"));
    auto* report = ui::button("cmdReport", QStringLiteral("Report"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    right->addLayout(ui::buttonRow({m_save, clearB, report, close}));

    auto* heading = new QLabel(QStringLiteral("Employee Salary"));
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    heading->setFont(f);
    auto* cols = new QHBoxLayout;
    // The stretch factors 2 and 3 give the employee list two fifths of the width and the detail
    // side three fifths.
    cols->addLayout(left, 2);
    cols->addLayout(right, 3);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(heading);
    outer->addLayout(cols, 1);
    resize(1100, 660);

    // The list order is also the Enter order: each box hands focus to the next one, and m_dsec,
    // the last, has no successor. Every text change recomputes all totals, so typing and loading
    // values both keep them current.
    const QList<QLineEdit*> amounts{m_pay, m_prevC, m_pother, m_dadv, m_dop, m_dother, m_dsec};
    for (int i = 0; i < amounts.size(); ++i) {
        connect(amounts[i], &QLineEdit::textChanged, this, &EmpSalScreen::setTotals);
        if (i + 1 < amounts.size())
            connect(amounts[i], &QLineEdit::returnPressed, amounts[i + 1], qOverload<>(&QWidget::setFocus));
    }
    connect(m_search, &QLineEdit::textChanged, this, &EmpSalScreen::reloadList);
    connect(m_activeOnly, &QCheckBox::toggled, this, &EmpSalScreen::reloadList);
    // Column 1 of the staff grid holds the employee id. Without the Edit right on Staff Accounts
    // the click loads nothing.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (allowed(kStaffAccounts, Right::Edit))
            loadEmployee(gridValue(*m_model, i.row(), 1).toLongLong());
    });
    connect(m_save, &QPushButton::clicked, this, &EmpSalScreen::save);
    connect(clearB, &QPushButton::clicked, this, &EmpSalScreen::clear);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    connect(report, &QPushButton::clicked, this, [this] {
        // A report needs a loaded employee and the View right; the report is shown only when
        // attempt reports success.
        if (m_eid <= 0 || !allowed(kStaffAccounts, Right::View))
            return;
        PayrollReport r;
        if (attempt([&] { r = structureReport(db(), rights(), m_eid); }))
            showPayrollReport(this, db(), r);
    });
    enableFor(report, kStaffAccounts, Right::View);
    // clear runs before the first list is built, so the form opens empty with Save disabled and
    // m_eid at 0.
    clear();
    reloadList();
}

void EmpSalScreen::reloadList()
{
    // Used for both the search text and the checkbox, so each keystroke or toggle rebuilds the
    // grid from the database.
    fillStaffGrid(this, db(), employeeList(m_search->text(), m_activeOnly->isChecked()), *m_model, m_grid);
    m_count->setText(QStringLiteral("Total Listed : ") + QString::number(m_model->rowCount()));
}

void EmpSalScreen::setTotals()
{
    // The braces fill SalaryStructure in declaration order: pay, previous credit, other pay,
    // advance deduction, over-payment, other deductions, security. save uses the same order, and
    // swapping two boxes would silently put an amount in the wrong field.
    SalaryStructure s{boxNumber(m_pay), boxNumber(m_prevC), boxNumber(m_pother), boxNumber(m_dadv),
                      boxNumber(m_dop), boxNumber(m_dother), boxNumber(m_dsec)};
    m_monthly->setText(amountText(s.monthlyTotal()));
    m_deductions->setText(amountText(s.deductionsTotal()));
    // Pay and Allowances and Deductions in the Net group repeat the two totals just computed, so
    // they are copied rather than recomputed.
    m_payAllow->setText(m_monthly->text());
    m_deduct2->setText(m_deductions->text());
    m_net->setText(amountText(s.netPayable()));
}

void EmpSalScreen::clear()
{
    m_eid = 0;
    // Setting the seven amount boxes runs setTotals through their textChanged connections; the
    // three advance boxes are not connected and only change here and in loadEmployee.
    for (QLineEdit* e : {m_pay, m_prevC, m_pother, m_dadv, m_dop, m_dother, m_dsec, m_advTaken, m_recovery, m_advBalance})
        e->setText(QStringLiteral("0"));
    for (QLabel* l : {m_id, m_name, m_fname, m_desig, m_active})
        l->clear();
    showPhotograph(m_photo, {});
    m_advModel->clear();
    // Save stays disabled until loadEmployee finds an active employee.
    m_save->setEnabled(false);
    setTotals();
}

void EmpSalScreen::loadEmployee(qint64 eid)
{
    // Clearing first means that an unknown id, or a failure inside attempt, leaves an empty form
    // with m_eid at 0 and Save disabled.
    clear();
    attempt([&] {
        const auto e = payroll::loadEmployee(db(), eid);
        if (!e)
            return;
        // m_eid is set only after the record is found, so a missing employee never becomes the
        // target of save or Report.
        m_eid = eid;
        m_id->setText(QString::number(eid));
        m_name->setText(e->name);
        m_fname->setText(e->fname);
        m_desig->setText(db().lookup(QStringLiteral("select Designation from Designations where DgID = ?"),
                                     {e->designationId})
                             .text());
        m_active->setText(e->active ? QStringLiteral("Yes") : QStringLiteral("No"));
        showPhotograph(m_photo, loadEmployeePicture(db(), eid));
        // When loadStructure returns nothing, the seven amount boxes keep the "0" that clear put
        // there.
        if (const auto s = loadStructure(db(), rights(), eid)) {
            m_pay->setText(QString::number(s->pay));
            m_prevC->setText(QString::number(s->prevC));
            m_pother->setText(QString::number(s->pother));
            m_dadv->setText(QString::number(s->dadv));
            m_dop->setText(QString::number(s->dop));
            m_dother->setText(QString::number(s->dother));
            m_dsec->setText(QString::number(s->dsec));
        }
        const AdvanceSummary a = advanceSummary(db(), eid);
        m_advTaken->setText(amountText(a.taken));
        m_recovery->setText(amountText(a.recovered));
        m_advBalance->setText(amountText(a.balance()) + QStringLiteral(".00"));
        fillStaffGrid(this, db(), advanceGrid(eid), *m_advModel, m_advGrid);
        // Column 1 of the advance grid gets width 0, which hides the serial while the row still
        // holds it.
        m_advModel->setColumnWidthTwips(1, 0);   // the serial stays hidden
        applyGridModel(m_advGrid, m_advModel);
        // An inactive employee, or a user without the Save right on Staff Accounts, can view the
        // structure but cannot save it.
        m_save->setEnabled(e->active && rights().can(kStaffAccounts, Right::Save));
    });
    // Runs even when the attempt failed, so the totals always match whatever the amount boxes
    // hold.
    setTotals();
}

void EmpSalScreen::save()
{
    // Nothing is saved until loadEmployee has set an employee.
    if (m_eid <= 0)
        return;
    bool saved = false;
    const SalaryStructure s{boxNumber(m_pay), boxNumber(m_prevC), boxNumber(m_pother), boxNumber(m_dadv),
                            boxNumber(m_dop), boxNumber(m_dother), boxNumber(m_dsec)};
    // The confirmation appears only when attempt succeeded and saveStructure returned true. A
    // false return shows nothing here.
    if (attempt([&] { saved = saveStructure(db(), rights(), m_eid, s); }) && saved)
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Save"), QStringLiteral("Salary Information Saved"));
}

} // namespace school::payroll
