/*
 * Manages bank accounts and their ledger across four tabs: the bank list, deposits, withdrawals
 * and a statement. The deposit and withdrawal tabs are built by one routine from an EntryPage
 * struct each, told apart only by kind, and their handlers capture a pointer to that member
 * struct. refreshBanks reloads the bank grid and every bank picker, then resets and reloads both
 * entry pages. Saving or deleting an entry refreshes both pages, because the running and current
 * balances span both kinds. The statement tab lists a bank's entries for a date range and kind,
 * together with the opening balance before that range.
 */
#include "accounts/screens/BankScreen.h"

#include "accounts/AccountsReports.h"
#include "accounts/screens/BooksWidgets.h"
#include "core/AppContext.h"
#include "core/screens/RowsTableModel.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "core/screens/Validators.h"
#include "reports/screens/ReportPreview.h"

#include <QComboBox>
#include "core/screens/DateBox.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace school::accounts {

namespace {

// Formats with the C locale as two-digit day, month and year joined by dashes, so the display does
// not vary with the system locale.
QString bankDateText(const QDate& d)
{
    return QLocale::c().toString(d, QStringLiteral("dd-MM-yy"));
}

} // namespace

BankScreen::BankScreen(ScreenContext& ctx, int tab, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmBank"));
    setWindowTitle(QStringLiteral("Bank Ledger"));
    // The kinds must be set before the pages are built and refreshed, since refreshEntries filters
    // and labels by kind.
    m_deposits.kind = EntryKind::Deposit;
    m_withdrawals.kind = EntryKind::Withdrawal;

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabBank"));
    m_tabs->addTab(makeBanksPage(), QStringLiteral("Banks"));
    m_tabs->addTab(makeEntryPage(m_deposits, "Dep", "grdDeposits"), QStringLiteral("Deposits"));
    m_tabs->addTab(makeEntryPage(m_withdrawals, "Wd", "grdWithdrawals"), QStringLiteral("Withdrawals"));
    m_tabs->addTab(makeStatementPage(), QStringLiteral("Statement"));

    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(booksHeading("lblHeading", QStringLiteral("Bank Ledger")));
    outer->addWidget(m_tabs, 1);
    outer->addLayout(ui::buttonRow({close}));
    resize(900, 600);

    // Banks load before a tab is chosen, so every picker and both entry grids are filled first.
    refreshBanks();
    // Any requested index outside BanksTab to StatementTab opens the Banks tab.
    m_tabs->setCurrentIndex(tab >= BanksTab && tab <= StatementTab ? tab : BanksTab);
}

int BankScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

QWidget* BankScreen::makeBanksPage()
{
    m_code = ui::digitsEdit("txtCode");
    m_code->setMaxLength(9);
    m_name = ui::lineEdit("txtName");
    m_accNo = ui::lineEdit("txtAccNo");
    m_contact = ui::lineEdit("txtContact");
    m_bankGrid = booksGrid("grdBanks", &m_bankModel);
    QFormLayout* form = nullptr;
    QWidget* page = ui::formPage(form, m_bankGrid, "fraBank", QStringLiteral("Bank"));
    form->addRow(QStringLiteral("Code:"), m_code);
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Account No."), m_accNo);
    form->addRow(QStringLiteral("Contact #:"), m_contact);
    auto* save = ui::button("cmdSaveBank", QStringLiteral("Save"));
    auto* del = ui::button("cmdDeleteBank", QStringLiteral("Delete"));
    auto* print = ui::button("cmdPrintBanks", QStringLiteral("Print"));
    auto* clear = ui::button("cmdClearBank", QStringLiteral("Clear"));
    form->addRow(ui::buttonRow({save, del, print, clear}, true));
    enableFor(save, kBankSection, Right::Save);
    enableFor(del, kBankSection, Right::Delete);
    enableFor(print, kBankSection, Right::View);
    connect(save, &QPushButton::clicked, this, &BankScreen::saveBank);
    connect(del, &QPushButton::clicked, this, &BankScreen::deleteBank);
    connect(print, &QPushButton::clicked, this, &BankScreen::printBanks);
    // Clear empties the form only; the grid and pickers are unaffected.
    connect(clear, &QPushButton::clicked, this, [this] {
        for (QLineEdit* e : {m_code, m_name, m_accNo, m_contact})
            e->clear();
        m_code->setFocus();
    });
    connect(m_bankGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { loadBankRow(i.row()); });
    return page;
}

QWidget* BankScreen::makeEntryPage(EntryPage& p, const char* suffix, const char* gridName)
{
    // Object names get the page suffix, so cboBank plus Dep gives cboBankDep, which keeps names
    // distinct across both pages.
    auto name = [&](const char* base) { return QByteArray(base) + suffix; };
    p.bank = ui::pickList(name("cboBank").constData());
    p.tsno = new QLabel;
    p.tsno->setObjectName(QString::fromLatin1(name("lblTSNO")));
    p.date = booksDateBox(name("dtpDate").constData());
    p.detail = ui::lineEdit(name("txtDetail").constData());
    p.amount = ui::lineEdit(name("txtAmount").constData());
    p.amount->setValidator(new ui::KeyDecimal(p.amount));
    p.balance = new QLabel;
    p.balance->setObjectName(QString::fromLatin1(name("lblBalance")));
    p.grid = booksGrid(gridName, &p.model);
    QFormLayout* form = nullptr;
    QWidget* w = ui::formPage(form, p.grid);
    form->addRow(QStringLiteral("Bank Name:"), p.bank);
    form->addRow(QStringLiteral("TSNO."), p.tsno);
    form->addRow(QStringLiteral("Date:"), p.date);
    form->addRow(QStringLiteral("Details:"), p.detail);
    form->addRow(QStringLiteral("Amount:"), p.amount);
    form->addRow(QStringLiteral("Current Balance:"), p.balance);
    auto* save = ui::button(name("cmdSave").constData(), QStringLiteral("Save"));
    auto* del = ui::button(name("cmdDelete").constData(), QStringLiteral("Delete"));
    auto* fresh = ui::button(name("cmdNew").constData(), QStringLiteral("New"));
    form->addRow(ui::buttonRow({save, del, fresh}, true));
    // An entry opened for editing is saved with the Edit right alone: the logic decides.
    save->setEnabled(rights().can(kBankSection, Right::Save) || rights().can(kBankSection, Right::Edit));
    enableFor(del, kBankSection, Right::Delete);
    // Handlers capture the address of the member struct, which lives as long as the screen and its
    // connections.
    EntryPage* pp = &p;
    connect(save, &QPushButton::clicked, this, [this, pp] { saveEntry(*pp); });
    connect(del, &QPushButton::clicked, this, [this, pp] { deleteEntry(*pp); });
    connect(fresh, &QPushButton::clicked, this, [this, pp] { newEntry(*pp); });
    connect(p.bank, &QComboBox::currentIndexChanged, this, [this, pp] { refreshEntries(*pp); });
    connect(p.grid, &QTableView::doubleClicked, this, [this, pp](const QModelIndex& i) { openEntry(*pp, i.row()); });
    connect(p.detail, &QLineEdit::returnPressed, p.amount, qOverload<>(&QWidget::setFocus));
    return w;
}

QWidget* BankScreen::makeStatementPage()
{
    m_statBank = ui::pickList("cboStatBank");
    const QDate today = QDate::currentDate();
    // The statement range defaults to the first day of the current month through today.
    m_from = booksDateBox("dtpFrom", QDate(today.year(), today.month(), 1));
    m_to = booksDateBox("dtpTo", today);
    m_type = ui::pickList("cboType");
    // Item order matters: statementFilter maps index 1 to deposits and index 2 to withdrawals, and
    // any other index to all kinds.
    m_type->addItems({QStringLiteral("All"), QStringLiteral("Deposite"), QStringLiteral("Withdrawal")});
    m_opening = new QLabel;
    m_opening->setObjectName(QStringLiteral("lblOpening"));
    m_statGrid = booksGrid("grdStatement", &m_statModel);
    QFormLayout* form = nullptr;
    QWidget* w = ui::formPage(form, m_statGrid, "fraCriteria", QStringLiteral("Criteria"));
    form->addRow(QStringLiteral("Bank :"), m_statBank);
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("To Date:")));
    dates->addWidget(m_to);
    dates->addStretch(1);
    form->addRow(QStringLiteral("From Date:"), dates);
    form->addRow(QStringLiteral("Transaction Type:"), m_type);
    form->addRow(m_opening);
    auto* list = ui::button("cmdList", QStringLiteral("List"));
    auto* print = ui::button("cmdPrintStat", QStringLiteral("Print"));
    form->addRow(ui::buttonRow({list, print}, true));
    enableFor(list, kBankSection, Right::View);
    enableFor(print, kBankSection, Right::View);
    connect(list, &QPushButton::clicked, this, &BankScreen::listStatement);
    connect(print, &QPushButton::clicked, this, &BankScreen::printStatement);
    return w;
}

void BankScreen::refreshBanks()
{
    std::vector<BankRow> list;
    std::vector<ListItem> items;
    // The bank rows and picker items load in one attempt; on failure the grids and pickers keep
    // their old contents.
    if (!attempt([&] {
            list = banks(db());
            items = bankList(db());
        }))
        return;
    std::vector<Row> rows;
    for (const BankRow& b : list)
        rows.push_back({b.bsno, b.name, b.accountNo, b.contact});
    showRows(m_bankGrid, m_bankModel, {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Account No."),
                                       QStringLiteral("Contact")},
             std::move(rows), 1);
    // Each entry picker is refilled under a signal blocker, passing the previous selection as
    // keep, so refreshEntries is not triggered per item; each page is then reset to a new entry
    // and reloaded once.
    for (EntryPage* p : {&m_deposits, &m_withdrawals}) {
        const QVariant keep = ui::chosenId(p->bank);
        {
            const QSignalBlocker block(p->bank);
            ui::fillPickList(p->bank, items, keep);
        }
        newEntry(*p);
        refreshEntries(*p);
    }
    // The statement picker has no change handler, so it is refilled without blocking.
    const QVariant keep = ui::chosenId(m_statBank);
    ui::fillPickList(m_statBank, items, keep);
}

void BankScreen::loadBankRow(int row)
{
    // Loading a bank into the form needs the Edit right, and the values come from the grid row
    // rather than a fresh query.
    if (!allowed(kBankSection, Right::Edit))
        return;
    const Row& r = m_bankModel->row(row);
    m_code->setText(r[0].toString());
    m_name->setText(r[1].toString());
    m_accNo->setText(r[2].toString());
    m_contact->setText(r[3].toString());
}

void BankScreen::saveBank()
{
    // The four texts go to saveBank as typed, and on success every bank view is reloaded.
    if (attempt([&] { accounts::saveBank(db(), rights(), {m_code->text(), m_name->text(), m_accNo->text(), m_contact->text()}); }))
        refreshBanks();
}

void BankScreen::deleteBank()
{
    bool ok = false;
    // The code must parse after trimming, so " 12" gives 12, while an empty or non-numeric code
    // shows the error instead of the prompt.
    const qint64 code = m_code->text().trimmed().toLongLong(&ok);
    if (!ok) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Bank"), QStringLiteral("Enter a valid Bank  please"));
        return;
    }
    if (!ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Are you sure to delete the Bank?")))
        return;
    if (attempt([&] { accounts::deleteBank(db(), rights(), code); })) {
        for (QLineEdit* e : {m_code, m_name, m_accNo, m_contact})
            e->clear();
        refreshBanks();
    }
}

void BankScreen::printBanks()
{
    attempt([&] { report::ShowDocument(this, runAccountsReport(db(), bankListReport(db(), rights()))); });
}

void BankScreen::newEntry(EntryPage& p)
{
    // nbr 0 marks a new entry, and the TSNO label shows the proposed number, or 1 if the lookup
    // fails; the chosen bank is kept, detail and amount clear, and the date resets to today.
    p.nbr = 0;
    qint64 next = 1;
    attempt([&] { next = proposedEntryNumber(db()); });
    p.tsno->setText(QString::number(next));
    p.detail->clear();
    p.amount->clear();
    p.date->setDate(QDate::currentDate());
}

void BankScreen::refreshEntries(EntryPage& p)
{
    // Without a chosen bank no query runs, so the grid empties and the balance shows a
    // default-constructed Money.
    const QVariant bank = ui::chosenId(p.bank);
    std::vector<BankEntry> entries;
    Money balance;
    if (bank.isValid())
        attempt([&] {
            // Entries are filtered only by this page's kind, with no date limits, while the
            // balance is the bank's current one over all kinds.
            entries = bankEntries(db(), bank.toLongLong(), {p.kind, {}, {}});
            balance = currentBalance(db(), bank.toLongLong());
        });
    std::vector<Row> rows;
    // numbers keeps each row's entry number in grid order, so openEntry can map a clicked row back
    // to its entry.
    p.numbers.clear();
    for (const BankEntry& e : entries) {
        rows.push_back({e.nbr, bankDateText(e.date), e.detail, e.amount.text(2), e.balance.text(2)});
        p.numbers.push_back(e.nbr);
    }
    showRows(p.grid, p.model,
             {QStringLiteral("Nbr"), QStringLiteral("Dated"), QStringLiteral("Detail"),
              p.kind == EntryKind::Deposit ? QStringLiteral("Deposit") : QStringLiteral("WithDrawal"), QStringLiteral("Balance")},
             std::move(rows), 2);
    p.balance->setText(balance.text(2));
}

void BankScreen::openEntry(EntryPage& p, int row)
{
    // Rows outside numbers are ignored, and the Edit right is needed before loading.
    if (row < 0 || row >= int(p.numbers.size()) || !allowed(kBankSection, Right::Edit))
        return;
    std::optional<BankEntry> e;
    if (!attempt([&] { e = loadBankEntry(db(), p.numbers[std::size_t(row)]); }) || !e)
        return;
    p.nbr = e->nbr;
    p.tsno->setText(QString::number(e->nbr));
    p.date->setDate(e->date);
    p.detail->setText(e->detail);
    // plainText(2) puts an editable amount in the box, whereas the grids use text(2).
    p.amount->setText(e->amount.plainText(2));
}

void BankScreen::saveEntry(EntryPage& p)
{
    const QVariant bank = ui::chosenId(p.bank);
    SavedBankEntry saved;
    const bool ok = attempt([&] {
        // Bank 0 is sent when none is chosen, and the current user is passed along with the entry.
        saved = saveBankEntry(db(), rights(), {p.nbr, bank.isValid() ? bank.toLongLong() : 0, p.date->date(), p.kind,
                                               p.detail->text(), p.amount->text(), app().currentUser});
    });
    if (!ok)
        return;
    // Both pages are refreshed because a saved entry can change balances shown on the other kind's
    // page, and a save may also book a tax entry.
    refreshEntries(p);
    refreshEntries(page(p.kind == EntryKind::Deposit ? EntryKind::Withdrawal : EntryKind::Deposit));
    // The screen keeps the entry it saved, now opened for editing.
    p.nbr = saved.nbr;
    p.tsno->setText(QString::number(saved.nbr));
    // A positive taxNbr means the save also booked a withdrawal tax entry, reported with its
    // amount and number.
    if (saved.taxNbr > 0)
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Bank Tax"),
                        QStringLiteral("A withdrawal tax of %1 has been booked as entry %2.").arg(saved.tax.text(2)).arg(saved.taxNbr));
}

void BankScreen::deleteEntry(EntryPage& p)
{
    // Only an entry opened by double-click, or one just saved, has nbr above 0.
    if (p.nbr <= 0) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Bank"),
                        QStringLiteral("Double click the entry to delete in the list, please."));
        return;
    }
    if (!ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Are you sure to delete the Entry?")))
        return;
    if (attempt([&] { deleteBankEntry(db(), rights(), p.nbr); })) {
        // After deletion the form resets to a new entry and both pages reload, since the remaining
        // balances may shift.
        newEntry(p);
        refreshEntries(m_deposits);
        refreshEntries(m_withdrawals);
    }
}

EntryFilter BankScreen::statementFilter() const
{
    EntryFilter f;
    f.from = m_from->date();
    f.to = m_to->date();
    // Index 0 (All) leaves kind unset, so every kind is listed.
    if (m_type->currentIndex() == 1)
        f.kind = EntryKind::Deposit;
    else if (m_type->currentIndex() == 2)
        f.kind = EntryKind::Withdrawal;
    return f;
}

void BankScreen::listStatement()
{
    const QVariant bank = ui::chosenId(m_statBank);
    // A bank must be chosen before listing.
    if (!bank.isValid()) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Bank ?"),
                        QStringLiteral("Bank does not exist. Enter the Bank Name, please"));
        return;
    }
    const EntryFilter f = statementFilter();
    std::vector<BankEntry> entries;
    Money opening;
    if (!attempt([&] {
            // The View right is checked inside the attempt, so a refusal aborts the listing the
            // same way a query failure does.
            requireRight(rights(), kBankSection, Right::View);
            entries = bankEntries(db(), bank.toLongLong(), f);
            opening = openingBalance(db(), bank.toLongLong(), f.from);
        }))
        return;
    std::vector<Row> rows;
    for (const BankEntry& e : entries)
        rows.push_back({e.nbr, bankDateText(e.date), entryKindText(e.kind), e.detail, e.amount.text(2), e.balance.text(2), e.user});
    showRows(m_statGrid, m_statModel,
             {QStringLiteral("SNO"), QStringLiteral("Dated"), QStringLiteral("W_D"), QStringLiteral("Detail"),
              QStringLiteral("Amount"), QStringLiteral("Balance"), QStringLiteral("USR")},
             std::move(rows), 3);
    // A zero opening balance shows as 0 instead of in the money format.
    m_opening->setText(opening.isZero() ? QStringLiteral("Opening Balance :  0")
                                        : QStringLiteral("Opening Balance : ") + opening.text(2));
}

void BankScreen::printStatement()
{
    const QVariant bank = ui::chosenId(m_statBank);
    attempt([&] {
        // Unlike listing, printing does not require a chosen bank here and passes 0 when none is
        // selected.
        report::ShowDocument(this, runAccountsReport(db(), bankStatementReport(db(), rights(), bank.isValid() ? bank.toLongLong() : 0,
                                                                              statementFilter())));
    });
}

} // namespace school::accounts
