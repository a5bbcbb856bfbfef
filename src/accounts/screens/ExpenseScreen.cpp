/*
 * An expense screen with three tabs: the entry of one expense with this month's expenses below it,
 * a list filtered by ticked criteria, and the expense heads. m_sno holds the expense being edited,
 * 0 for a new one. newExpense resets it, openExpense loads an expense double-clicked in either
 * grid, and save and remove write through saveExpense and deleteExpense and then refresh the month
 * list and the heads. refreshHeads refills both head pick lists, the user list and the heads grid,
 * passing back the current choices. Data calls run inside attempt, which returns false when the
 * work throws.
 */
#include "accounts/screens/ExpenseScreen.h"

#include "accounts/AccountsReports.h"
#include "accounts/screens/BooksWidgets.h"
#include "core/AppContext.h"
#include "core/screens/RowsTableModel.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "reports/screens/ReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include "core/screens/DateBox.h"
#include <QFormLayout>
#include <QGridLayout>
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

// Gives day 1 of the current month; it is the default list start and the only bound of the month
// list.
QDate firstOfThisMonth()
{
    const QDate t = QDate::currentDate();
    return QDate(t.year(), t.month(), 1);
}

} // namespace

ExpenseScreen::ExpenseScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmExp"));
    setWindowTitle(QStringLiteral("Expenses Details"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabExp"));
    m_tabs->addTab(makeEntryPage(), QStringLiteral("Expense Entry"));
    m_tabs->addTab(makeListPage(), QStringLiteral("List and Criteria"));
    m_tabs->addTab(makeHeadsPage(), QStringLiteral("Expense Heads"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(booksHeading("lblHeading", QStringLiteral("Expenses Details")));
    outer->addWidget(m_tabs, 1);
    resize(900, 620);
    // The heads come first so the pick lists are filled before the form is reset and the month
    // list is loaded.
    refreshHeads();
    newExpense();
    refreshMonthList();
}

QWidget* ExpenseScreen::makeEntryPage()
{
    m_snoLabel = new QLabel;
    m_snoLabel->setObjectName(QStringLiteral("lblSNo"));
    m_head = ui::pickList("cboHead");
    m_details = ui::lineEdit("txtDetails");
    m_amount = ui::digitsEdit("txtAmount");
    // Nine digits at most keeps the amount text at or below 999999999.
    m_amount->setMaxLength(9);
    m_date = booksDateBox("dtpDate");
    m_monthGrid = booksGrid("grdExp", &m_monthModel);
    m_monthTotal = new QLabel;
    m_monthTotal->setObjectName(QStringLiteral("lblTotal"));
    // formPage creates the form layout and hands it back through `form`, so rows can be added only
    // after that call.
    QFormLayout* form = nullptr;
    auto* below = new QWidget;
    auto* bl = new QVBoxLayout(below);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(QStringLiteral("Double Click the Entry to edit or Delete."));
    hint->setObjectName(QStringLiteral("lblHint"));
    bl->addWidget(hint);
    bl->addWidget(m_monthGrid, 1);
    bl->addWidget(m_monthTotal, 0, Qt::AlignRight);
    QWidget* page = ui::formPage(form, below, "fraEntry", QStringLiteral("Expense"));
    form->addRow(QStringLiteral("SNO."), m_snoLabel);
    form->addRow(QStringLiteral("Exp. Head:"), m_head);
    form->addRow(QStringLiteral("Details:"), m_details);
    form->addRow(QStringLiteral("Amount:"), m_amount);
    form->addRow(QStringLiteral("Date:"), m_date);
    auto* fresh = ui::button("cmdNew", QStringLiteral("New"));
    auto* save = ui::button("cmdSave", QStringLiteral("Save"));
    auto* del = ui::button("cmdDelete", QStringLiteral("Delete"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    form->addRow(ui::buttonRow({fresh, save, del, close}, true));
    // One Save button both adds and edits an expense, so it is enabled for either right.
    save->setEnabled(rights().can(Section::Expenses, Right::Save) || rights().can(Section::Expenses, Right::Edit));
    enableFor(del, Section::Expenses, Right::Delete);
    connect(fresh, &QPushButton::clicked, this, &ExpenseScreen::newExpense);
    connect(save, &QPushButton::clicked, this, &ExpenseScreen::save);
    connect(del, &QPushButton::clicked, this, &ExpenseScreen::remove);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    connect(m_details, &QLineEdit::returnPressed, m_amount, qOverload<>(&QWidget::setFocus));
    // Column 0 of each month-grid row is the expense SNO, which is what gets opened.
    connect(m_monthGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { openExpense(m_monthModel->row(i.row())[0].toLongLong()); });
    return page;
}

QWidget* ExpenseScreen::makeListPage()
{
    m_byDate = new QCheckBox(QStringLiteral("Date"));
    m_byDate->setObjectName(QStringLiteral("chkDate"));
    m_byHead = new QCheckBox(QStringLiteral("Head"));
    m_byHead->setObjectName(QStringLiteral("chkHead"));
    m_byUser = new QCheckBox(QStringLiteral("User"));
    m_byUser->setObjectName(QStringLiteral("chkUser"));
    m_from = booksDateBox("dtpFrom", firstOfThisMonth());
    m_to = booksDateBox("dtpTo");
    m_headFilter = ui::pickList("cboHeadFilter");
    m_userFilter = ui::pickList("cboUser");
    m_listGrid = booksGrid("grdList", &m_listModel);
    m_listTotal = new QLabel;
    m_listTotal->setObjectName(QStringLiteral("lblListTotal"));
    auto* criteria = new QGridLayout;
    criteria->addWidget(m_byDate, 0, 0);
    criteria->addWidget(new QLabel(QStringLiteral("From:")), 0, 1);
    criteria->addWidget(m_from, 0, 2);
    criteria->addWidget(new QLabel(QStringLiteral("To:")), 0, 3);
    criteria->addWidget(m_to, 0, 4);
    criteria->addWidget(m_byHead, 1, 0);
    criteria->addWidget(m_headFilter, 1, 1, 1, 4);
    criteria->addWidget(m_byUser, 2, 0);
    criteria->addWidget(m_userFilter, 2, 1, 1, 4);
    auto* list = ui::button("cmdList", QStringLiteral("List"));
    auto* all = ui::button("cmdShowAll", QStringLiteral("Show All"));
    auto* print = ui::button("cmdPrint", QStringLiteral("Print"));
    for (QPushButton* b : {list, all, print})
        enableFor(b, Section::Expenses, Right::View);
    connect(list, &QPushButton::clicked, this, &ExpenseScreen::listByCriteria);
    connect(all, &QPushButton::clicked, this, &ExpenseScreen::showAll);
    connect(print, &QPushButton::clicked, this, &ExpenseScreen::print);
    // The list grid uses the same showList columns, so column 0 is the SNO here too.
    connect(m_listGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { openExpense(m_listModel->row(i.row())[0].toLongLong()); });
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addLayout(criteria);
    v->addLayout(ui::buttonRow({list, all, print}, true));
    v->addWidget(m_listGrid, 1);
    v->addWidget(m_listTotal, 0, Qt::AlignRight);
    return page;
}

QWidget* ExpenseScreen::makeHeadsPage()
{
    m_headNo = ui::digitsEdit("txtHeadNo");
    m_headNo->setMaxLength(9);
    m_headName = ui::lineEdit("txtHeadName");
    m_headGrid = booksGrid("grdHeads", &m_headModel);
    QFormLayout* form = nullptr;
    QWidget* page = ui::formPage(form, m_headGrid, "fraHead", QStringLiteral("Expense Head"));
    form->addRow(QStringLiteral("Head No.:"), m_headNo);
    form->addRow(QStringLiteral("Head Name:"), m_headName);
    auto* save = ui::button("cmdSaveHead", QStringLiteral("Save Head"));
    auto* del = ui::button("cmdDeleteHead", QStringLiteral("Delete Head"));
    form->addRow(ui::buttonRow({save, del}, true));
    save->setEnabled(rights().can(Section::Expenses, Right::Save) || rights().can(Section::Expenses, Right::Edit));
    enableFor(del, Section::Expenses, Right::Delete);
    connect(save, &QPushButton::clicked, this, &ExpenseScreen::saveHead);
    connect(del, &QPushButton::clicked, this, &ExpenseScreen::deleteHead);
    // A single click copies the head number and name into the form, so the next Save Head or
    // Delete Head acts on that number.
    connect(m_headGrid, &QTableView::clicked, this, [this](const QModelIndex& i) {
        const Row& r = m_headModel->row(i.row());
        m_headNo->setText(r[0].toString());
        m_headName->setText(r[1].toString());
    });
    return page;
}

void ExpenseScreen::refreshHeads()
{
    std::vector<ListItem> items, used;
    std::vector<ExpenseHead> heads;
    QStringList users;
    // All four lists load in one attempt; if any of them throws, nothing on the page changes.
    if (!attempt([&] {
            items = expenseHeadList(db());
            heads = expenseHeads(db());
            used = usedExpenseHeads(db());
            users = expenseUsers(db());
        }))
        return;
    // The current choice is passed back so the refill can keep it.
    ui::fillPickList(m_head, items, ui::chosenId(m_head));
    ui::fillPickList(m_headFilter, used, ui::chosenId(m_headFilter));
    // The user filter keeps its choice by text, because clear() would lose it; the text is saved
    // first and set back after the refill.
    const QString user = m_userFilter->currentText();
    m_userFilter->clear();
    m_userFilter->addItems(users);
    m_userFilter->setCurrentText(user);
    std::vector<Row> rows;
    for (const ExpenseHead& h : heads)
        rows.push_back({h.id, h.name});
    showRows(m_headGrid, m_headModel, {QStringLiteral("EHead"), QStringLiteral("HName")}, std::move(rows), 1);
    // If the next head number cannot be fetched, 1 is proposed.
    qint64 next = 1;
    attempt([&] { next = nextExpenseHeadNumber(db()); });
    m_headNo->setText(QString::number(next));
    m_headName->clear();
}

void ExpenseScreen::showList(const ExpenseFilter& f, QTableView* grid, ui::RowsTableModel* model, QLabel* total)
{
    std::vector<Row> rows;
    Money sum;
    if (!attempt([&] {
            const Query q = expenseList(f);
            rows = db().rows(q.sql, q.binds);
            sum = expenseTotal(db(), f);
        }))
        return;
    for (Row& r : rows) {
        // Column 1 comes back as a stored date and is shown as dd-MM-yy; column 5, the amount,
        // goes through Money::unitsOf before display.
        r[1] = QLocale::c().toString(toDate(r[1]), QStringLiteral("dd-MM-yy"));
        r[5] = Money::unitsOf(r[5]);
    }
    showRows(grid, model, {QStringLiteral("SNO"), QStringLiteral("Dated"), QStringLiteral("HD"), QStringLiteral("Name"),
                           QStringLiteral("Details"), QStringLiteral("Amount"), QStringLiteral("USR")},
             std::move(rows), 4);
    total->setText(QStringLiteral("Total : ") + sum.plainText(2));
}

void ExpenseScreen::refreshMonthList()
{
    ExpenseFilter f;
    // Only `from` is set, with no end date, head or user.
    f.from = firstOfThisMonth();
    showList(f, m_monthGrid, m_monthModel, m_monthTotal);
}

ExpenseFilter ExpenseScreen::criteria() const
{
    ExpenseFilter f;
    // Each criterion applies only when its box is ticked; a ticked Head with no head chosen, or a
    // ticked User with blank text, is left out.
    if (m_byDate->isChecked()) {
        f.from = m_from->date();
        f.to = m_to->date();
    }
    if (m_byHead->isChecked() && ui::chosenId(m_headFilter).isValid())
        f.head = ui::chosenId(m_headFilter).toLongLong();
    if (m_byUser->isChecked() && !m_userFilter->currentText().isEmpty())
        f.user = m_userFilter->currentText();
    return f;
}

void ExpenseScreen::listByCriteria()
{
    // m_shown keeps the filter behind the list grid's current rows.
    m_shown = criteria();
    showList(m_shown, m_listGrid, m_listModel, m_listTotal);
}

void ExpenseScreen::showAll()
{
    m_shown = {};
    showList(m_shown, m_listGrid, m_listModel, m_listTotal);
}

void ExpenseScreen::print()
{
    // Print rebuilds the filter from the criteria boxes instead of using m_shown, so it follows
    // the ticks at print time even if List was not pressed.
    attempt([&] { report::ShowDocument(this, runAccountsReport(db(), expenseReport(db(), rights(), criteria()))); });
}

void ExpenseScreen::newExpense()
{
    // 0 marks a new expense. The label only shows a proposed number; save later shows the number
    // that saveExpense returns.
    m_sno = 0;
    qint64 next = 1;
    attempt([&] { next = proposedExpenseNumber(db()); });
    m_snoLabel->setText(QString::number(next));
    m_details->clear();
    m_amount->clear();
    m_date->setDate(QDate::currentDate());
}

void ExpenseScreen::openExpense(qint64 sno)
{
    // Opening needs the OtherAccounts edit right rather than an Expenses right; without it the
    // method returns before loading.
    if (!allowed(Section::OtherAccounts, Right::Edit))
        return;
    std::optional<Expense> e;
    // An unknown SNO (nullopt) or a failed load leaves the form as it was.
    if (!attempt([&] { e = loadExpense(db(), sno); }) || !e)
        return;
    m_sno = e->sno;
    m_snoLabel->setText(QString::number(e->sno));
    ui::chooseId(m_head, e->head);
    m_details->setText(e->details);
    m_amount->setText(QString::number(e->amount));
    m_date->setDate(e->date);
    // The view switches to the entry tab so that an expense opened from the list tab can be seen.
    m_tabs->setCurrentIndex(EntryTab);
}

void ExpenseScreen::save()
{
    const QVariant head = ui::chosenId(m_head);
    qint64 sno = 0;
    const bool ok = attempt([&] {
        // When no head is chosen, 0 is sent in its place; the amount goes as raw text, with the
        // current user.
        sno = saveExpense(db(), rights(), {m_sno, m_date->date(), head.isValid() ? head.toLongLong() : 0, m_details->text(),
                                           m_amount->text(), app().currentUser});
    });
    if (!ok) {
        // When saving failed and no head was chosen, the Heads tab is shown so one can be added.
        if (!head.isValid())
            m_tabs->setCurrentIndex(HeadsTab);
        return;
    }
    // The returned number becomes m_sno, so a later Save passes this number instead of 0.
    m_sno = sno;
    m_snoLabel->setText(QString::number(sno));
    refreshMonthList();
    // refreshHeads also resets the head form and proposes the next head number.
    refreshHeads();
}

void ExpenseScreen::remove()
{
    // Only an opened expense, with m_sno > 0, can be deleted.
    if (m_sno <= 0) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Exp"), QStringLiteral("Double Click the Entry to edit or Delete."));
        return;
    }
    if (!ui::askYesNo(this, QStringLiteral("Exp"), QStringLiteral("Are you sure to delete this record?")))
        return;
    if (attempt([&] { deleteExpense(db(), rights(), m_sno); })) {
        // After a delete the form goes back to a new expense.
        newExpense();
        refreshMonthList();
        refreshHeads();
    }
}

void ExpenseScreen::saveHead()
{
    bool ok = false;
    // The number is parsed outside attempt; a blank or non-numeric value throws blankField inside
    // it, so that failure is stopped like any other save error.
    const qint64 id = m_headNo->text().trimmed().toLongLong(&ok);
    if (attempt([&] {
            if (!ok)
                throw blankField(QStringLiteral("Head No."), QStringLiteral("txtHeadNo"));
            saveExpenseHead(db(), rights(), id, m_headName->text());
        }))
        refreshHeads();
}

void ExpenseScreen::deleteHead()
{
    bool ok = false;
    const qint64 id = m_headNo->text().trimmed().toLongLong(&ok);
    // A non-numeric head number returns at once, with no message and no question.
    if (!ok || !ui::askYesNo(this, QStringLiteral("Exp"), QStringLiteral("Are you sure to delete this record?")))
        return;
    if (attempt([&] { deleteExpenseHead(db(), rights(), id); }))
        refreshHeads();
}

} // namespace school::accounts
