/*
 * Holds two payroll screens built on ScreenBase, each with a staff list on the left and one
 * employee's movements on the right. AdvScreen lists advances and books or deletes them through
 * giveAdvance and deleteAdvanceRow. SecurityScreen shows the security deposit and pays part of it
 * back through refundSecurity. Clicking a staff row calls loadEmployee, which sets m_eid and
 * refreshes the labels and the movements grid. Save, delete and report do nothing while m_eid is
 * 0, and after a successful write they call loadEmployee again so the figures reflect the
 * database. Both screens use staffSearch for the staff list and movementsLayout for their printed
 * report.
 */
#include "payroll/screens/AdvScreen.h"

#include "core/InUse.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "payroll/PayrollReports.h"
#include "payroll/Salary.h"
#include "payroll/SalaryAccounts.h"
#include "payroll/screens/PayrollScreenKit.h"
#include "reports/GridModel.h"
#include "reports/ReportLayout.h"
#include "reports/screens/ReportPreview.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::payroll {

namespace {

// Name beginning with the text, or the number typed.
Query staffSearch(const QString& typed, const QString& state)
{
    // Text that is not a whole number binds -1. saveEmployee only accepts numbers above 0, so -1
    // matches no EID, and only the name condition can find rows.
    const auto number = parseWholeNumber(typed);
    // The name and number conditions are put in parentheses so that the state filter appended by
    // SecurityScreen (" and ACT = ...") applies to both of them.
    return {QStringLiteral("select EID, Name, FName, Designation from ") + staffTable() + QStringLiteral(" where (lower(Name) like ? escape '!' or EID = ?)")
                + state + QStringLiteral(" order by Name"),
            {likeContains(typed.trimmed()), number ? *number : qint64(-1)}};
}

// Builds the printed layout for either screen. The flag `advance` picks the label name, the seven
// advance columns or the four security columns, and which columns get totals.
report::ReportLayout movementsLayout(const char* name, const char* title, const QString& label, bool advance)
{
    report::ReportLayout r(QString::fromLatin1(name), QString::fromLatin1(title));
    r.schoolHeader();
    r.pageNumbers();
    r.reportHeader.textRow(advance ? QStringLiteral("Label15") : QStringLiteral("Label1"), label, report::Align::Left).bold();
    const auto amount = report::FieldFormat::number(0, true);
    if (advance) {
        r.columns({{QStringLiteral("S.No"), 700, report::FieldFormat::integer()},
                   {QStringLiteral("Month"), 1300},
                   {QStringLiteral("Dated"), 1400, report::FieldFormat::date(QStringLiteral("dd-MM-yy"))},
                   {QStringLiteral("Credit"), 1500, amount},
                   {QStringLiteral("Debit"), 1500, amount},
                   {QStringLiteral("Balance"), 1500, amount},
                   {QStringLiteral("User"), 1500}});
        // Totals Credit and Debit, columns 3 and 4 counted from 0, matching the seven columns that
        // advanceGrid selects.
        r.totals({3, 4});
    } else {
        r.columns({{QStringLiteral("Dated"), 1500, report::FieldFormat::date(QStringLiteral("dd-MM-yy"))},
                   {QStringLiteral("Month"), 1500},
                   {QStringLiteral("Security"), 1800, amount},
                   {QStringLiteral("Paid"), 1800, amount}});
        // Totals Security and Paid, columns 2 and 3 here, matching the SQL that
        // SecurityScreen::report passes.
        r.totals({2, 3});
    }
    return r;
}

} // namespace

AdvScreen::AdvScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmAdv"));
    setWindowTitle(QStringLiteral("Advance Payments"));
    m_search = ui::lineEdit("txtSearch");
    m_staffModel = new GridModel(this);
    m_staffGrid = ui::gridView("grdStaff");
    m_model = new GridModel(this);
    m_grid = ui::gridView("grdAdvance");
    auto* save = ui::button("cmdSave", QStringLiteral("Save"));
    auto* del = ui::button("cmdDelete", QStringLiteral("Delete"));
    auto* rep = ui::button("cmdReport", QStringLiteral("Report"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* left = new QVBoxLayout;
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Name or ID:")));
    searchRow->addWidget(m_search, 1);
    left->addLayout(searchRow);
    left->addWidget(m_staffGrid, 1);
    auto* entry = new QGroupBox(QStringLiteral("New Advance"));
    auto* form = new QFormLayout(entry);
    m_employee = ui::formRow(form, QStringLiteral("Employee:"), ui::valueLabel("lblEmployee", 0));
    m_outstandingLabel = ui::formRow(form, QStringLiteral("Outstanding Advance:"), ui::valueLabel("lblOutstanding", 0));
    m_amount = ui::formRow(form, QStringLiteral("Amount:"), amountBox("txtAmount"));
    m_newBalance = ui::formRow(form, QStringLiteral("Balance:"), ui::valueLabel("lblNewBalance", 0));
    auto* right = new QVBoxLayout;
    right->addWidget(entry);
    right->addWidget(m_grid, 1);
    right->addLayout(ui::buttonRow({save, del, rep, close}));
    auto* cols = new QHBoxLayout(this);
    cols->addLayout(left, 2);
    cols->addLayout(right, 3);
    resize(960, 520);

    // The staff list is searched again on every keystroke in the search box.
    connect(m_search, &QLineEdit::textChanged, this, &AdvScreen::searchStaff);
    connect(m_staffGrid, &QTableView::clicked, this,
            [this](const QModelIndex& i) { loadEmployee(gridValue(*m_staffModel, i.row(), 1).toLongLong()); });
    // Shows the outstanding advance plus the amount typed, as a preview before saving. For
    // example, 5000 outstanding and 2000 typed shows 7000.
    connect(m_amount, &QLineEdit::textChanged, this,
            [this] { m_newBalance->setText(amountText(m_outstanding + boxNumber(m_amount))); });
    connect(save, &QPushButton::clicked, this, &AdvScreen::save);
    connect(del, &QPushButton::clicked, this, &AdvScreen::removeRow);
    connect(rep, &QPushButton::clicked, this, &AdvScreen::report);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // The buttons are enabled from the "Staff Accounts" rights. The functions behind them still
    // check the rights themselves.
    enableFor(save, kStaffAccounts, Right::Save);
    enableFor(del, kStaffAccounts, Right::Delete);
    enableFor(rep, kStaffAccounts, Right::View);
    // Empty search text, so the list opens with every employee.
    searchStaff();
}

void AdvScreen::searchStaff()
{
    fillStaffGrid(this, db(), staffSearch(m_search->text(), QString()), *m_staffModel, m_staffGrid);
}

void AdvScreen::loadEmployee(qint64 eid)
{
    // m_eid is cleared first, so an unknown number leaves the screen with no employee, and save,
    // delete and report then do nothing.
    m_eid = 0;
    if (!attempt([&] {
            const auto name = db().lookup(QStringLiteral("select Name from Emp where EID = ?"), {eid});
            if (!name.found())
                return;
            m_eid = eid;
            m_name = name.text();
            m_outstanding = advanceSummary(db(), eid).balance();
        }))
        return;
    m_employee->setText(m_eid ? QString::number(m_eid) + QStringLiteral(" / ") + m_name : QString());
    m_outstandingLabel->setText(amountText(m_outstanding));
    m_amount->clear();
    // Until an amount is typed, the balance preview equals the outstanding advance.
    m_newBalance->setText(amountText(m_outstanding));
    fillStaffGrid(this, db(), advanceGrid(m_eid), *m_model, m_grid);
}

void AdvScreen::save()
{
    // No question is asked while no employee is loaded.
    if (m_eid <= 0 || !ui::askYesNo(this, QStringLiteral("Advance"), QStringLiteral("Do you want to save the record?")))
        return;
    // The amount is sent as typed. giveAdvance refuses 0 or less, an employee who left, or one who
    // does not exist. On success, reloading refreshes the outstanding figure and the grid.
    if (attempt([&] { giveAdvance(db(), rights(), app().currentUser, m_eid, boxNumber(m_amount)); }))
        loadEmployee(m_eid);
}

void AdvScreen::removeRow()
{
    // The row's S.No is read before asking. A missing selection or an S.No of 0 ends the function
    // without a prompt.
    const qint64 sno = gridValue(*m_model, m_grid->currentIndex().row(), 1).toLongLong();
    if (m_eid <= 0 || sno <= 0)
        return;
    if (!ui::askYesNo(this, QStringLiteral("delete"), QStringLiteral("Are you sure to delete this record?")))
        return;
    // deleteAdvanceRow may still refuse a salary month's recovery row or an advance already partly
    // recovered. In that case the screen is not reloaded.
    if (attempt([&] { deleteAdvanceRow(db(), rights(), m_eid, sno); }))
        loadEmployee(m_eid);
}

void AdvScreen::report()
{
    // The View right is checked here even though the button is already enabled by it.
    if (m_eid <= 0 || !allowed(kStaffAccounts, Right::View))
        return;
    // Uses the same query as the grid, so the report lists the same rows in the same S.No order.
    const Query q = advanceGrid(m_eid);
    report::ShowReport(this, db(),
                       movementsLayout("rptAdvance", "Advance Payments",
                                       QStringLiteral("Employee : ") + QString::number(m_eid) + QStringLiteral(" / ") + m_name,
                                       true),
                       q.sql, q.binds);
}

// ---- security ---------------------------------------------------------------------------------

SecurityScreen::SecurityScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmSecurity"));
    setWindowTitle(QStringLiteral("Staff Security Details"));
    m_search = ui::lineEdit("txtSearch");
    m_present = new QRadioButton(QStringLiteral("Present Staff"));
    m_present->setObjectName(QStringLiteral("optPresent"));
    m_present->setChecked(true);
    m_left = new QRadioButton(QStringLiteral("Left Staff"));
    m_left->setObjectName(QStringLiteral("optLeft"));
    m_all = new QRadioButton(QStringLiteral("All"));
    m_all->setObjectName(QStringLiteral("optAll"));
    m_staffModel = new GridModel(this);
    m_staffGrid = ui::gridView("grdStaff");
    m_model = new GridModel(this);
    m_grid = ui::gridView("grdSecurity");
    auto* save = ui::button("cmdSave", QStringLiteral("Save"));
    auto* rep = ui::button("cmdReport", QStringLiteral("Report"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* left = new QVBoxLayout;
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("ID or Name:")));
    searchRow->addWidget(m_search, 1);
    left->addLayout(searchRow);
    auto* opts = new QHBoxLayout;
    opts->addWidget(m_present);
    opts->addWidget(m_left);
    opts->addWidget(m_all);
    opts->addStretch();
    left->addLayout(opts);
    left->addWidget(m_staffGrid, 1);
    auto* entry = new QGroupBox(QStringLiteral("Security Deposite"));
    auto* form = new QFormLayout(entry);
    m_employee = ui::formRow(form, QStringLiteral("Employee:"), ui::valueLabel("lblEmployee", 0));
    m_deposited = ui::formRow(form, QStringLiteral("Total Deposited:"), ui::valueLabel("lblDeposited", 0));
    m_paid = ui::formRow(form, QStringLiteral("Paid Back:"), ui::valueLabel("lblPaid", 0));
    m_balance = ui::formRow(form, QStringLiteral("Balance:"), ui::valueLabel("lblBalance", 0));
    m_month = ui::formRow(form, QStringLiteral("Month:"), ui::valueLabel("lblMonth", 0));
    m_amount = ui::formRow(form, QStringLiteral("Amount to pay back:"), amountBox("txtAmount"));
    auto* right = new QVBoxLayout;
    right->addWidget(entry);
    right->addWidget(m_grid, 1);
    right->addLayout(ui::buttonRow({save, rep, close}));
    auto* cols = new QHBoxLayout(this);
    cols->addLayout(left, 2);
    cols->addLayout(right, 3);
    resize(960, 520);

    connect(m_search, &QLineEdit::textChanged, this, &SecurityScreen::searchStaff);
    // Each radio button reacts only when it becomes checked. Switching therefore runs one search,
    // not a second one for the button being unchecked.
    for (QRadioButton* b : {m_present, m_left, m_all})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                searchStaff();
        });
    connect(m_staffGrid, &QTableView::clicked, this,
            [this](const QModelIndex& i) { loadEmployee(gridValue(*m_staffModel, i.row(), 1).toLongLong()); });
    connect(save, &QPushButton::clicked, this, &SecurityScreen::save);
    connect(rep, &QPushButton::clicked, this, &SecurityScreen::report);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    enableFor(save, kStaffAccounts, Right::Save);
    enableFor(rep, kStaffAccounts, Right::View);
    // Shows the open salary month that refunds go into. A failed lookup leaves the label empty and
    // does not stop the screen from opening.
    attempt([&] { m_month->setText(openSalaryMonth(db())); });
    searchStaff();
}

void SecurityScreen::searchStaff()
{
    // Present means ACT = 1, Left means ACT = 0, and All adds no condition.
    const QString state = m_present->isChecked() ? QStringLiteral(" and ACT = 1")
                          : m_left->isChecked()  ? QStringLiteral(" and ACT = 0")
                                                 : QString();
    Query q = staffSearch(m_search->text(), state);
    // Replaces the select list by matching staffSearch's exact opening text, giving Designation
    // and BPS in place of FName. The match depends on that text staying the same.
    q.sql.replace(QStringLiteral("select EID, Name, FName, Designation"), QStringLiteral("select EID, Name, Designation, BPS"));
    fillStaffGrid(this, db(), q, *m_staffModel, m_staffGrid);
}

void SecurityScreen::loadEmployee(qint64 eid)
{
    m_eid = 0;
    SecuritySummary s;
    // The outcome of attempt is not used, so the labels are always refreshed. An unknown or failed
    // employee shows zeros, because `s` keeps its defaults.
    attempt([&] {
        // The left join keeps an employee whose designation row is missing. The designation then
        // shows as empty inside the parentheses.
        const auto rows = db().rows(QStringLiteral("select Emp.Name, Designations.Designation from Emp left join Designations "
                                                   "on Designations.DgID = Emp.Dgid where Emp.EID = ?"),
                                    {eid});
        if (rows.empty())
            return;
        m_eid = eid;
        m_label = QString::number(eid) + QStringLiteral(" / ") + rows.front()[0].toString() + QStringLiteral(" (")
                  + rows.front()[1].toString() + QStringLiteral(")");
        s = securitySummary(db(), eid);
    });
    m_employee->setText(m_eid ? m_label : QString());
    m_deposited->setText(amountText(s.deposited));
    m_paid->setText(amountText(s.paidBack));
    m_balance->setText(amountText(s.balance()));
    m_amount->clear();
    fillStaffGrid(this, db(), securityGrid(m_eid), *m_model, m_grid);
}

void SecurityScreen::save()
{
    // The checks come first (the logic refuses a missing employee or amount before asking).
    const QString amount = m_amount->text();
    // A confirmation is asked only when an employee is loaded and the amount is above 0. Otherwise
    // refundSecurity is called without a prompt and gives its own refusal, such as "Enter amount
    // please.".
    if (m_eid > 0 && boxNumber(m_amount) > 0
        && !ui::askYesNo(this, QStringLiteral("Save?"), QStringLiteral("Do you want to save this record.")))
        return;
    // The box text is passed unparsed, because refundSecurity does its own parsing and balance
    // check. A success reloads the totals and the grid.
    if (attempt([&] { refundSecurity(db(), rights(), m_eid, amount); }))
        loadEmployee(m_eid);
}

void SecurityScreen::report()
{
    if (m_eid <= 0 || !allowed(kStaffAccounts, Right::View))
        return;
    // The footer balance is read again at print time rather than taken from the labels, so it
    // reflects the database as it is now.
    const SecuritySummary s = securitySummary(db(), m_eid);
    report::ReportLayout r = movementsLayout("rptSecurity", "Staff Security Details", m_label, false);
    r.reportFooter.textRow(QStringLiteral("Label7"), QStringLiteral("Balance : ") + amountText(s.balance()),
                           report::Align::Right)
        .bold();
    // Rows are sorted by date and then by month. This matches the column order in movementsLayout,
    // which starts with Dated and Month.
    report::ShowReport(this, db(), r,
                       QStringLiteral("select dat, Mont, Security, Paid from StaffSecurity where EID = ? order by dat, Mont"),
                       {m_eid});
}

} // namespace school::payroll
