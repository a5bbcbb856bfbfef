/*
 * Lists the salary months already created and proposes the next month to generate, then lets the
 * user generate that month's salaries with a cancellable progress window, close the open month, or
 * print a month's salary report. reload() refreshes the grid, the proposed month and the shared
 * current salary month, and both generate() and closeMonth() call it only after their work
 * succeeds. Generating and closing need Save and Edit on Staff Accounts; printing needs View.
 */
#include "payroll/screens/GenerateScreen.h"

#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "payroll/PayrollReports.h"
#include "payroll/Salary.h"
#include "payroll/screens/PayrollScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/ProgressDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::payroll {

// Builds the two-column layout, wires the buttons and gates them by rights, and only then calls
// reload(), so the grid and month box exist before they are filled.
GenerateScreen::GenerateScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmGenerate"));
    setWindowTitle(QStringLiteral("Salary Generations"));
    m_model = new GridModel(this);
    m_grid = ui::gridView("grdMonths");
    auto* months = new QGroupBox(QStringLiteral("Created Months"));
    auto* monthsLayout = new QVBoxLayout(months);
    monthsLayout->addWidget(m_grid);

    m_month = ui::lineEdit("txtMonth");
    m_month->setMaximumWidth(140);
    auto* gen = ui::button("cmdGenerate", QStringLiteral("Generate Salary"));
    auto* closeMonthB = ui::button("cmdCloseMonth", QStringLiteral("Close Active Month"));
    auto* print = ui::button("cmdPrint", QStringLiteral("Print Salary Report"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Generate Salary for the Month:"), m_month);
    right->addLayout(form);
    for (QPushButton* b : {gen, closeMonthB, print, close}) {
        b->setMinimumWidth(200);
        right->addWidget(b);
    }
    right->addStretch();
    auto* cols = new QHBoxLayout(this);
    cols->addWidget(months, 1);
    cols->addLayout(right);
    resize(720, 420);

    connect(gen, &QPushButton::clicked, this, &GenerateScreen::generate);
    connect(closeMonthB, &QPushButton::clicked, this, &GenerateScreen::closeMonth);
    connect(print, &QPushButton::clicked, this, &GenerateScreen::printMonth);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // Both actions change stored salary rows, so both Save and Edit are required; the disabled
    // buttons carry the Save rights message.
    const bool writes = rights().can(kStaffAccounts, Right::Save) && rights().can(kStaffAccounts, Right::Edit);
    ui::enableFor(gen, writes, rightsMessage(Right::Save));
    ui::enableFor(closeMonthB, writes, rightsMessage(Right::Save));
    enableFor(print, kStaffAccounts, Right::View);
    reload();
}

void GenerateScreen::reload()
{
    // Grid errors are reported by fillGrid itself, so the month lookup below still runs when the
    // grid query fails.
    fillStaffGrid(this, db(), createdMonthsGrid(), *m_model, m_grid);
    attempt([&] {
        m_month->setText(proposedSalaryMonth(db()));
        // Set after the proposed month inside the same attempt: if the proposal throws, the shared
        // current month keeps its old value.
        app().currentSalaryMonth = openSalaryMonth(db());
    });
}

void GenerateScreen::generate()
{
    SalaryRunResult result;
    report::ProgressDialog progress(this, QStringLiteral("Generating the salaries..."));
    // The run is stamped with the current session, the current user and today's date.
    const SalaryContext ctx{app().currentSession, app().currentUser, QDate::currentDate()};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = attempt([&] {
        // The progress callback returns false to cancel; a hook set by tests takes precedence over
        // the progress window.
        result = generateSalary(db(), rights(), ctx, m_month->text(), [&](int done, int total) {
            return m_hook ? m_hook(done, total) : progress.step(done, total);
        });
    });
    // Restored on both outcomes, because attempt reports a failure as false instead of letting it
    // escape.
    QApplication::restoreOverrideCursor();
    progress.hide();
    // On failure attempt has already shown the error, so the grid is not reloaded.
    if (!ok)
        return;
    reload();
    // A run that did not end ok was cancelled from the progress callback, and the message states
    // that nothing was saved.
    if (result.ok())
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Salary"), salaryGeneratedMessage());
    else
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Salary"),
                        QStringLiteral("The generation was cancelled: nothing was saved."));
}

void GenerateScreen::closeMonth()
{
    if (!ui::askYesNo(this, QStringLiteral("Close Month"), QStringLiteral("Are you sure to close thismonth?")))
        return;
    // Closes the month named in the text box and reloads only when the close succeeded.
    if (attempt([&] { closeSalaryMonth(db(), rights(), m_month->text()); }))
        reload();
}

void GenerateScreen::printMonth()
{
    if (!allowed(kStaffAccounts, Right::View))
        return;
    // With no current row the first row is used; on an empty grid gridValue returns an invalid
    // value, giving an empty month and an early return.
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
    // Column 3 in gridValue's numbering, where 1 is the query's first column.
    const QString mont = gridValue(*m_model, row, 3).toString();
    if (mont.isEmpty())
        return;
    PayrollReport r;
    if (attempt([&] { r = monthSalaryReport(rights(), mont); }))
        showPayrollReport(this, db(), r);
}

} // namespace school::payroll
