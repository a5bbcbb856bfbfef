// frmBank "Bank Ledger": the banks, their deposits and withdrawals, and a bank's statement.
#pragma once

#include "accounts/BankLedger.h"
#include "core/screens/ScreenBase.h"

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

// One screen with four tabs; the deposit and withdrawal tabs share a single page layout through
// EntryPage, and page() picks between them by EntryKind.
class BankScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    // These values are what the constructor's `tab` takes and what currentTab reports; BanksTab is
    // the default.
    enum Tab { BanksTab = 0, DepositsTab = 1, WithdrawalsTab = 2, StatementTab = 3 };
    explicit BankScreen(ScreenContext& ctx, int tab = BanksTab, QWidget* parent = nullptr);

    int currentTab() const;
    // The entry being changed on a tab; 0 while a new one is entered.
    qint64 editingEntry(EntryKind kind) const { return page(kind).nbr; }

public slots:
    void saveBank();
    void deleteBank();
    void printBanks();
    void listStatement();
    void printStatement();

private:
    // The widgets and state of one entry tab. m_deposits and m_withdrawals each hold one, so the
    // entry methods work on whichever page they are given.
    struct EntryPage {
        EntryKind kind = EntryKind::Deposit;
        qint64 nbr = 0;
        QComboBox* bank = nullptr;
        QLabel* tsno = nullptr;
        ui::DateBox* date = nullptr;
        QLineEdit* detail = nullptr;
        QLineEdit* amount = nullptr;
        QLabel* balance = nullptr;
        QTableView* grid = nullptr;
        ui::RowsTableModel* model = nullptr;
        std::vector<qint64> numbers;   // the entry number of each grid row
    };
    QWidget* makeBanksPage();
    QWidget* makeEntryPage(EntryPage& p, const char* suffix, const char* gridName);
    QWidget* makeStatementPage();
    // Deposit maps to m_deposits and every other kind maps to m_withdrawals.
    EntryPage& page(EntryKind kind) { return kind == EntryKind::Deposit ? m_deposits : m_withdrawals; }
    const EntryPage& page(EntryKind kind) const { return kind == EntryKind::Deposit ? m_deposits : m_withdrawals; }
    void refreshBanks();
    void refreshEntries(EntryPage& p);
    void newEntry(EntryPage& p);
    void saveEntry(EntryPage& p);
    void deleteEntry(EntryPage& p);
    void openEntry(EntryPage& p, int row);
    void loadBankRow(int row);
    EntryFilter statementFilter() const;

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_accNo = nullptr;
    QLineEdit* m_contact = nullptr;
    QTableView* m_bankGrid = nullptr;
    ui::RowsTableModel* m_bankModel = nullptr;
    EntryPage m_deposits;
    EntryPage m_withdrawals;
    QComboBox* m_statBank = nullptr;
    ui::DateBox* m_from = nullptr;
    ui::DateBox* m_to = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_opening = nullptr;
    QTableView* m_statGrid = nullptr;
    ui::RowsTableModel* m_statModel = nullptr;
};

} // namespace school::accounts
