// frmExp "Expenses Details": an expense's entry, the list with its criteria, and the heads.
#pragma once

#include "accounts/Expenses.h"
#include "core/screens/ScreenBase.h"

class QCheckBox;
class QComboBox;
namespace school::ui { class DateBox; }
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace school::ui {
class RowsTableModel;
}

namespace school::accounts {

class ExpenseScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    // These are the page indices in the order the constructor adds the pages; save and openExpense
    // switch tabs by them.
    enum Tab { EntryTab = 0, ListTab = 1, HeadsTab = 2 };
    explicit ExpenseScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    // This is 0 while a new expense is entered; otherwise it is the SNO that was opened or last
    // saved.
    qint64 editingExpense() const { return m_sno; }

public slots:
    void newExpense();
    void save();
    void remove();
    void listByCriteria();
    void showAll();
    void print();
    void saveHead();
    void deleteHead();

private:
    QWidget* makeEntryPage();
    QWidget* makeListPage();
    QWidget* makeHeadsPage();
    void refreshHeads();
    void refreshMonthList();
    void showList(const ExpenseFilter& f, QTableView* grid, ui::RowsTableModel* model, QLabel* total);
    void openExpense(qint64 sno);
    // Builds a filter from the ticked criteria only; List and Print both use it.
    ExpenseFilter criteria() const;

    qint64 m_sno = 0;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_snoLabel = nullptr;
    QComboBox* m_head = nullptr;
    QLineEdit* m_details = nullptr;
    QLineEdit* m_amount = nullptr;
    ui::DateBox* m_date = nullptr;
    // The grid under the entry form, listing expenses from day 1 of the current month on.
    QTableView* m_monthGrid = nullptr;
    ui::RowsTableModel* m_monthModel = nullptr;
    QLabel* m_monthTotal = nullptr;
    QCheckBox* m_byDate = nullptr;
    QCheckBox* m_byHead = nullptr;
    QCheckBox* m_byUser = nullptr;
    ui::DateBox* m_from = nullptr;
    ui::DateBox* m_to = nullptr;
    QComboBox* m_headFilter = nullptr;
    QComboBox* m_userFilter = nullptr;
    QTableView* m_listGrid = nullptr;
    ui::RowsTableModel* m_listModel = nullptr;
    QLabel* m_listTotal = nullptr;
    // The filter behind the list grid's current rows; Show All sets it to an empty filter.
    ExpenseFilter m_shown;
    QLineEdit* m_headNo = nullptr;
    QLineEdit* m_headName = nullptr;
    QTableView* m_headGrid = nullptr;
    ui::RowsTableModel* m_headModel = nullptr;
};

} // namespace school::accounts
