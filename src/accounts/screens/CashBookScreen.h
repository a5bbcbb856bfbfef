// frmCashBook "Cash Book": the daily expenditure statement of a month and the cash transaction
// report of a date range. frmTrialB "Cash Flow Statement": the cash flow between two dates.
// Both build their statements in memory for each run; opening them writes nothing.
#pragma once

#include "accounts/CashBook.h"
#include "core/screens/ScreenBase.h"

namespace school::ui { class DateBox; }
class QLabel;
class QPushButton;
class QTableView;

namespace school::ui {
class RowsTableModel;
}

namespace school::accounts {

class CashBookScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit CashBookScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    // Selects the month in the grid; false when it is not listed.
    bool chooseMonth(int month, int year);

public slots:
    void expenditureDetails();
    void cashTransactionReport();

private:
    std::vector<CashMonth> m_months;
    QTableView* m_grid = nullptr;
    ui::RowsTableModel* m_model = nullptr;
    ui::DateBox* m_from = nullptr;
    ui::DateBox* m_to = nullptr;
};

class CashFlowScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit CashFlowScreen(ScreenContext& ctx, QWidget* parent = nullptr);

public slots:
    void list();
    void report();

private:
    ui::DateBox* m_from = nullptr;
    ui::DateBox* m_to = nullptr;
    QTableView* m_grid = nullptr;
    ui::RowsTableModel* m_model = nullptr;
    QLabel* m_totals = nullptr;
};

} // namespace school::accounts
