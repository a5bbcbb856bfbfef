/*
 * Two read-only statement screens. CashBookScreen lists the months from cashBookMonths and
 * preselects the last one. It turns the selected month into a daily expenditure report, and the
 * two date boxes into a cash transaction report. CashFlowScreen lists the cashFlow lines between
 * two dates with their totals, and prints the same statement as a report. Each data call runs
 * inside attempt, which returns false when the work throws; after that failure the grids keep what
 * they showed before.
 */
#include "accounts/screens/CashBookScreen.h"

#include "accounts/AccountsReports.h"
#include "accounts/screens/BooksWidgets.h"
#include "core/screens/RowsTableModel.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "reports/screens/ReportPreview.h"

#include "core/screens/DateBox.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::accounts {

CashBookScreen::CashBookScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmCashBook"));
    setWindowTitle(QStringLiteral("Cash Book"));
    m_grid = booksGrid("grdMonths", &m_model);
    // If cashBookMonths throws, m_months stays empty and the grid shows no rows.
    attempt([&] { m_months = cashBookMonths(db()); });
    std::vector<Row> rows;
    for (const CashMonth& m : m_months)
        rows.push_back({m.text()});
    showRows(m_grid, m_model, {QStringLiteral("Month")}, std::move(rows), 0);
    // The last listed month is selected by default; with three months that is row 2.
    if (!m_months.empty())
        m_grid->selectRow(int(m_months.size()) - 1);

    // No date is passed, so both boxes start at today.
    m_from = booksDateBox("dtpFrom");
    m_to = booksDateBox("dtpTo");
    auto* income = new QGroupBox(QStringLiteral("Cash Income"));
    income->setObjectName(QStringLiteral("fraCashIncome"));
    auto* il = new QHBoxLayout(income);
    il->addWidget(new QLabel(QStringLiteral("From Date:")));
    il->addWidget(m_from);
    il->addWidget(new QLabel(QStringLiteral("To Date:")));
    il->addWidget(m_to);
    il->addStretch(1);

    auto* details = ui::button("cmdExpDetails", QStringLiteral("Expenditure Details"));
    auto* cash = ui::button("cmdCashReport", QStringLiteral("Cash Transaction Report"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    enableFor(details, Section::Expenses, Right::View);
    enableFor(cash, Section::OtherAccounts, Right::View);
    connect(details, &QPushButton::clicked, this, &CashBookScreen::expenditureDetails);
    connect(cash, &QPushButton::clicked, this, &CashBookScreen::cashTransactionReport);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // Double-clicking a month runs the same slot as the Expenditure Details button, without going
    // through that button's enabled state.
    connect(m_grid, &QTableView::doubleClicked, this, &CashBookScreen::expenditureDetails);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(booksHeading("lblHeading", QStringLiteral("Cash Book")));
    outer->addWidget(m_grid, 1);
    outer->addWidget(income);
    outer->addLayout(ui::buttonRow({details, cash, close}));
    resize(560, 520);
}

bool CashBookScreen::chooseMonth(int month, int year)
{
    // This is a linear scan on month and year, and the index it finds is also the grid row.
    for (std::size_t i = 0; i < m_months.size(); ++i)
        if (m_months[i].month == month && m_months[i].year == year) {
            m_grid->selectRow(int(i));
            return true;
        }
    return false;
}

void CashBookScreen::expenditureDetails()
{
    // selectionModel() is checked for null before it is used, and only the first selected row
    // counts.
    const QModelIndexList chosen = m_grid->selectionModel() ? m_grid->selectionModel()->selectedRows() : QModelIndexList{};
    // The bound check keeps the index inside m_months even if the grid holds more rows than the
    // vector.
    if (chosen.isEmpty() || chosen.front().row() >= int(m_months.size())) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Month"), QStringLiteral("Choose a month, please."));
        return;
    }
    const CashMonth m = m_months[std::size_t(chosen.front().row())];
    attempt([&] {
        const DailyStatement s = dailyExpenditure(db(), rights(), m.month, m.year);
        // The report is built from the statement held in memory and then shown; if either step
        // throws, attempt stops it and nothing is shown.
        report::ShowDocument(this, runAccountsReport(db(), dailyExpenditureReport(s)));
    });
}

void CashBookScreen::cashTransactionReport()
{
    attempt([&] {
        // The range is read from the two date boxes when the button is clicked; both hold today
        // until they are changed.
        const CashReport r = cashTransactions(db(), rights(), m_from->date(), m_to->date());
        report::ShowDocument(this, runAccountsReport(db(), accounts::cashTransactionReport(r)));
    });
}

// ---- the cash flow ----------------------------------------------------------------------------

CashFlowScreen::CashFlowScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmTrialB"));
    setWindowTitle(QStringLiteral("Cash Flow Statement"));
    const QDate today = QDate::currentDate();
    // The range defaults to day 1 of the current month through today.
    m_from = booksDateBox("dtpFrom", QDate(today.year(), today.month(), 1));
    m_to = booksDateBox("dtpTo", today);
    m_grid = booksGrid("grdFlow", &m_model);
    m_totals = new QLabel;
    m_totals->setObjectName(QStringLiteral("lblTotals"));
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("From:")));
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("To:")));
    dates->addWidget(m_to);
    dates->addStretch(1);
    auto* listButton = ui::button("cmdList", QStringLiteral("List"));
    auto* reportButton = ui::button("cmdReport", QStringLiteral("Report"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    enableFor(listButton, Section::OtherAccounts, Right::View);
    enableFor(reportButton, Section::OtherAccounts, Right::View);
    connect(listButton, &QPushButton::clicked, this, &CashFlowScreen::list);
    connect(reportButton, &QPushButton::clicked, this, &CashFlowScreen::report);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(booksHeading("lblHeading", QStringLiteral("Cash Flow")));
    outer->addLayout(dates);
    outer->addWidget(m_grid, 1);
    outer->addWidget(m_totals, 0, Qt::AlignRight);
    outer->addLayout(ui::buttonRow({listButton, reportButton, close}));
    resize(860, 560);
    // The grid is filled on open only for users with the OtherAccounts view right, the same right
    // that enables List.
    if (rights().can(Section::OtherAccounts, Right::View))
        list();
}

void CashFlowScreen::list()
{
    CashFlow f;
    // On failure the grid and totals keep their previous contents.
    if (!attempt([&] { f = cashFlow(db(), rights(), m_from->date(), m_to->date()); }))
        return;
    std::vector<Row> rows;
    for (const FlowLine& l : f.lines)
        rows.push_back({QLocale::c().toString(l.date, QStringLiteral("dd-MM-yyyy")), l.head, l.detail, l.received.text(2),
                        l.paid.text(2)});
    showRows(m_grid, m_model, {QStringLiteral("Dat"), QStringLiteral("Thead"), QStringLiteral("Detail"), QStringLiteral("Rec"),
                               QStringLiteral("Paid")},
             std::move(rows), 2);
    m_totals->setText(QStringLiteral("Received : %1     Paid : %2     Balance : %3")
                          .arg(f.totalReceived.text(2), f.totalPaid.text(2), f.net().text(2)));
}

void CashFlowScreen::report()
{
    attempt([&] {
        // The flow is computed again from the current date boxes instead of reusing the grid, so
        // the report follows the dates even when List was not pressed.
        const CashFlow f = cashFlow(db(), rights(), m_from->date(), m_to->date());
        report::ShowDocument(this, runAccountsReport(db(), cashFlowReport(f, m_from->date(), m_to->date())));
    });
}

} // namespace school::accounts
