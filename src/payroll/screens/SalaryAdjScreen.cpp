/*
 * Edits one employee's salary row in the open salary month. The month is read once when the screen
 * is built; typing in the ID box and pressing Enter searches: one match loads that row, several
 * show a pick grid of active staff by name, and none changes nothing. m_eid holds the loaded
 * employee (0 when none) and gates recalculate and save, and m_prevT keeps the previous balance
 * that recalculation needs. Edited boxes become a SalaryAdjustment whose figures() gives pay,
 * total, grand total and balance; save stores it and reloads the row.
 */
#include "payroll/screens/SalaryAdjScreen.h"

#include "core/InUse.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "payroll/PayrollReports.h"
#include "payroll/Salary.h"
#include "payroll/SalaryAccounts.h"
#include "payroll/Staff.h"
#include "payroll/screens/PayrollScreenKit.h"
#include "reports/GridModel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::payroll {

namespace {

Query pickListQuery(const QString& text)
{
    // Active staff whose lower-cased name contains the typed text, with '!' as the LIKE escape
    // character for the pattern built by likeContains.
    return {QStringLiteral("select EID, Name, Designation, BPS from ") + staffTable() + QStringLiteral(" where ACT = 1 and lower(Name) like ? escape '!' "
                           "order by Name"),
            {likeContains(text.trimmed())}};
}

} // namespace

SalaryAdjScreen::SalaryAdjScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmSalaryAdj"));
    setWindowTitle(QStringLiteral("Salary Adjustment"));
    m_monthBox = ui::lineEdit("txtMonth");
    // Read-only: the month comes from the open salary month, not from typing.
    m_monthBox->setReadOnly(true);
    m_monthBox->setMaximumWidth(140);
    m_eidBox = ui::lineEdit("txtEID");
    m_eidBox->setMaximumWidth(180);
    m_photo = photographLabel("imgPhoto");

    auto* who = new QGroupBox(QStringLiteral("Employee"));
    auto* whoForm = new QFormLayout;
    whoForm->addRow(QStringLiteral("Month"), m_monthBox);
    whoForm->addRow(QStringLiteral("Employee ID:"), m_eidBox);
    m_name = ui::formRow(whoForm, QStringLiteral("Name:"), ui::valueLabel("lblName", 180));
    m_desig = ui::formRow(whoForm, QStringLiteral("Designation:"), ui::valueLabel("lblDesig", 180));
    m_categ = ui::formRow(whoForm, QStringLiteral("Category:"), ui::valueLabel("lblCateg", 180));
    m_bps = ui::formRow(whoForm, QStringLiteral("Basic Pay Scale:"), ui::valueLabel("lblBPS", 180));
    m_contact = ui::formRow(whoForm, QStringLiteral("Contact #"), ui::valueLabel("lblContact", 180));
    auto* whoRow = new QHBoxLayout(who);
    whoRow->addLayout(whoForm, 1);
    whoRow->addWidget(m_photo);

    m_days = amountBox("txtDys");
    // At most two digits; recalculate further caps the value at 31.
    m_days->setMaxLength(2);

    auto* pay = new QGroupBox(QStringLiteral("Salary"));
    auto* payForm = new QFormLayout;
    m_gpay = ui::formRow(payForm, QStringLiteral("Gross Basic Pay:"), shownBox("txtGPay"));
    payForm->addRow(QStringLiteral("Days:"), m_days);
    m_pay = ui::formRow(payForm, QStringLiteral("Basic Pay:"), shownBox("txtPay"));
    m_prevC = ui::formRow(payForm, QStringLiteral("Previous Credit:"), amountBox("txtPrevC"));
    m_pother = ui::formRow(payForm, QStringLiteral("Other Credit:"), amountBox("txtPother"));
    m_dadv = ui::formRow(payForm, QStringLiteral("Deduction in Advance:"), amountBox("txtDAdv"));
    m_dop = ui::formRow(payForm, QStringLiteral("Deduction in Over Payment:"), amountBox("txtDOP"));
    m_dsec = ui::formRow(payForm, QStringLiteral("Security Deposite:"), amountBox("txtDSec"));
    m_dother = ui::formRow(payForm, QStringLiteral("Other Deductions:"), amountBox("txtDother"));
    auto* sums = new QFormLayout;
    m_total = ui::formRow(sums, QStringLiteral("Total:"), shownBox("txtTotal"));
    m_prevTBox = ui::formRow(sums, QStringLiteral("Previous Balance:"), shownBox("txtPrevT"));
    m_grand = ui::formRow(sums, QStringLiteral("Grand Total:"), shownBox("txtGrandTotal"));
    m_paid = ui::formRow(sums, QStringLiteral("Paid:"), amountBox("txtPaid"));
    m_bal = ui::formRow(sums, QStringLiteral("Balance:"), shownBox("txtBal"));
    m_advBal = ui::formRow(sums, QStringLiteral("Balance in Advance:"), shownBox("txtAdvBal"));
    m_secTotal = ui::formRow(sums, QStringLiteral("Security Depoite Total:"), shownBox("txtSecTotal"));
    m_secPaid = ui::formRow(sums, QStringLiteral("Security Paid:"), shownBox("txtSecPaid"));
    m_secBal = ui::formRow(sums, QStringLiteral("Security Balance:"), shownBox("txtSecBal"));
    auto* payRow = new QHBoxLayout(pay);
    payRow->addLayout(payForm);
    payRow->addSpacing(24);
    payRow->addLayout(sums);

    m_pickModel = new GridModel(this);
    m_pick = ui::gridView("grdPick");
    // Hidden until a search finds more than one match, and hidden again once a row is chosen.
    m_pick->hide();

    m_save = ui::button("cmdSave", QStringLiteral("Save"));
    auto* slipB = ui::button("cmdSlip", QStringLiteral("Salary Slip"));
    auto* prev = ui::button("cmdPrevious", QStringLiteral("<<"));
    auto* next = ui::button("cmdNext", QStringLiteral(">>"));
    auto* security = ui::button("cmdSecurity", QStringLiteral("Security Deposite"));
    auto* clearB = ui::button("cmdClear", QStringLiteral("Clear"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(who);
    outer->addWidget(m_pick);
    outer->addWidget(pay, 1);
    outer->addLayout(ui::buttonRow({m_save, slipB, prev, next, security, clearB, close}));
    resize(900, 640);

    connect(m_eidBox, &QLineEdit::returnPressed, this, &SalaryAdjScreen::search);
    // Enter moves focus along this order (Days through Paid; Paid has no next box), and leaving
    // any of them recalculates.
    const QList<QLineEdit*> edits{m_days, m_prevC, m_pother, m_dadv, m_dop, m_dsec, m_dother, m_paid};
    for (int i = 0; i < edits.size(); ++i) {
        connect(edits[i], &QLineEdit::editingFinished, this, &SalaryAdjScreen::recalculate);
        if (i + 1 < edits.size())
            connect(edits[i], &QLineEdit::returnPressed, edits[i + 1], qOverload<>(&QWidget::setFocus));
    }
    // Paid also recalculates on every keystroke, so Balance follows the typing.
    connect(m_paid, &QLineEdit::textChanged, this, &SalaryAdjScreen::recalculate);
    connect(m_pick, &QTableView::activated, this, [this](const QModelIndex& i) {
        // Column 1 of the pick query is EID.
        const qint64 eid = gridValue(*m_pickModel, i.row(), 1).toLongLong();
        m_pick->hide();
        loadEmployee(eid);
    });
    connect(m_save, &QPushButton::clicked, this, &SalaryAdjScreen::save);
    connect(slipB, &QPushButton::clicked, this, &SalaryAdjScreen::slip);
    connect(prev, &QPushButton::clicked, this, [this] { move(false); });
    connect(next, &QPushButton::clicked, this, [this] { move(true); });
    connect(clearB, &QPushButton::clicked, this, &SalaryAdjScreen::clear);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    connect(security, &QPushButton::clicked, this, [this] {
        // Without a host the button does nothing.
        if (host())
            host()->runCommand(QStringLiteral("mnuStaffSecurity"));
    });
    // Saving needs both Save and Edit on Staff Accounts; moving between rows and the slip need
    // only View.
    const bool writes = rights().can(kStaffAccounts, Right::Save) && rights().can(kStaffAccounts, Right::Edit);
    ui::enableFor(m_save, writes, rightsMessage(Right::Save));
    enableFor(slipB, kStaffAccounts, Right::View);
    enableFor(prev, kStaffAccounts, Right::View);
    enableFor(next, kStaffAccounts, Right::View);
    enableFor(security, kStaffAccounts, Right::Save);
    // If this fails, m_month stays empty and search shows the no-open-month warning instead of
    // querying.
    attempt([&] { m_month = openSalaryMonth(db()); });
    clear();
}

void SalaryAdjScreen::clear()
{
    // With m_eid at 0, recalculate and save do nothing until an employee is loaded.
    m_eid = 0;
    m_prevT = 0;
    m_monthBox->setText(m_month);
    m_eidBox->clear();
    for (QLabel* l : {m_name, m_desig, m_categ, m_bps, m_contact})
        l->clear();
    for (QLineEdit* e : {m_gpay, m_days, m_pay, m_prevC, m_pother, m_dadv, m_dop, m_dsec, m_dother, m_total, m_prevTBox,
                         m_grand, m_paid, m_bal, m_advBal, m_secTotal, m_secPaid, m_secBal})
        e->clear();
    // Empty bytes make the label show "No Picture".
    showPhotograph(m_photo, {});
    m_eidBox->setFocus();
}

void SalaryAdjScreen::search()
{
    if (m_month.isEmpty()) {
        ui::showMessage(this, ui::MessageIcon::Warning, QStringLiteral("Salary"),
                        QStringLiteral("No salary month is open. Generate the salary month first."));
        return;
    }
    std::vector<qint64> found;
    if (!attempt([&] { found = findSalaryRows(db(), m_month, m_eidBox->text()); }))
        return;
    // With no match nothing happens and the typed text stays in the box.
    if (found.size() == 1) {
        loadEmployee(found.front());
    } else if (found.size() > 1) {
        // Several matches: the pick list searches active staff by the typed text as a name.
        fillStaffGrid(this, db(), pickListQuery(m_eidBox->text()), *m_pickModel, m_pick);
        m_pick->show();
        m_pick->setFocus();
    }
}

void SalaryAdjScreen::loadEmployee(qint64 eid)
{
    std::optional<SalarySheetRow> row;
    QByteArray photo;
    // Both reads share one attempt, so a failure in either leaves the screen as it was.
    if (!attempt([&] {
            row = loadSalaryRow(db(), rights(), eid, m_month);
            photo = loadEmployeePicture(db(), eid);
        }))
        return;
    // Cleared even when no row comes back, e.g. an employee with no row in this month, leaving
    // m_eid at 0.
    clear();
    if (!row)
        return;
    m_eid = eid;
    m_eidBox->setText(QString::number(eid));
    m_name->setText(row->name);
    m_desig->setText(row->designation);
    m_categ->setText(row->category);
    m_bps->setText(QString::number(row->bps));
    m_contact->setText(row->contact);
    showPhotograph(m_photo, photo);
    const SalaryFigures& f = row->figures;
    // Kept as a number because recalculate reads the previous balance from here, not from its
    // display box.
    m_prevT = f.prevT;
    m_gpay->setText(QString::number(f.gpay));
    m_days->setText(QString::number(f.days));
    m_pay->setText(QString::number(f.pay));
    m_prevC->setText(QString::number(f.prevC));
    m_pother->setText(QString::number(f.pother));
    m_dadv->setText(QString::number(f.dadv));
    m_dop->setText(QString::number(f.dop));
    m_dsec->setText(QString::number(f.dsec));
    m_dother->setText(QString::number(f.dother));
    m_total->setText(QString::number(f.total));
    m_prevTBox->setText(QString::number(f.prevT));
    m_grand->setText(QString::number(f.grandTotal()));
    m_paid->setText(QString::number(f.paid));
    m_bal->setText(QString::number(f.bal));
    m_advBal->setText(QString::number(row->advanceBalance));
    m_secTotal->setText(QString::number(row->securityTotal));
    m_secPaid->setText(QString::number(row->securityPaid));
    m_secBal->setText(QString::number(row->securityBalance()));
}

// Collects the editable boxes, blank ones as 0; the gross pay and the previous balance are not
// part of the adjustment and are passed to figures() by recalculate.
SalaryAdjustment SalaryAdjScreen::typedAdjustment() const
{
    SalaryAdjustment a;
    a.eid = m_eid;
    a.mont = m_month;
    a.days = boxNumber(m_days);
    a.prevC = boxNumber(m_prevC);
    a.pother = boxNumber(m_pother);
    a.dadv = boxNumber(m_dadv);
    a.dop = boxNumber(m_dop);
    a.dother = boxNumber(m_dother);
    a.dsec = boxNumber(m_dsec);
    a.paid = boxNumber(m_paid);
    return a;
}

void SalaryAdjScreen::recalculate()
{
    if (m_eid <= 0)
        return;
    // e.g. "45" in Days shows the warning and is replaced by 31, and typedAdjustment then reads
    // 31.
    if (boxNumber(m_days) > 31) {
        ui::showMessage(this, ui::MessageIcon::Warning, QStringLiteral("Days"), daysTooManyMessage());
        m_days->setText(QStringLiteral("31"));
    }
    // Gross pay comes from its read-only box and the previous balance from m_prevT.
    const SalaryFigures f = typedAdjustment().figures(boxNumber(m_gpay), m_prevT);
    m_pay->setText(QString::number(f.pay));
    m_total->setText(QString::number(f.total));
    m_grand->setText(QString::number(f.grandTotal()));
    m_bal->setText(QString::number(f.bal));
}

void SalaryAdjScreen::save()
{
    if (m_eid <= 0)
        return;
    // Recalculating first applies the 31-day cap, so the saved adjustment matches what the boxes
    // show.
    recalculate();
    const SalaryAdjustment a = typedAdjustment();
    if (!attempt([&] { saveSalaryAdjustment(db(), rights(), app().currentUser, a); }))
        return;
    const qint64 eid = m_eid;
    // Reloading shows the figures as stored after the save.
    loadEmployee(eid);
    ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Save"), QStringLiteral("Salary Editting Saved"));
}

void SalaryAdjScreen::slip()
{
    // The slip is for the ID typed in the box, which may differ from the loaded employee when the
    // user has typed without searching.
    const auto eid = parseWholeNumber(m_eidBox->text());
    if (!eid || !allowed(kStaffAccounts, Right::View))
        return;
    PayrollReport r;
    if (attempt([&] { r = salarySlip(db(), rights(), *eid, m_month); }))
        showPayrollReport(this, db(), r);
}

void SalaryAdjScreen::move(bool forward)
{
    if (!allowed(kStaffAccounts, Right::View) || m_month.isEmpty())
        return;
    qint64 next = 0;
    // Starts from m_eid (0 when nothing is loaded); a result of 0 or less means no neighbouring
    // row, and the screen stays unchanged.
    if (attempt([&] { next = neighbourSalaryRow(db(), m_month, m_eid, forward); }) && next > 0)
        loadEmployee(next);
}

} // namespace school::payroll
