/*
 * Two store screens and their registration. AddStockScreen keeps suppliers, stock categories and
 * stock items on three tabs that share one row of Save, Clear, Delete and Report buttons. Each
 * action switches on currentTab(), and showTab refills that tab's grid and proposes the next free
 * number. PurchaseScreen builds a purchase card: the user picks a supplier and items, typed
 * directly or chosen from a search grid, adds lines to a PurchaseCard, then saves or prints it.
 * Both screens are registered by name and are made only when the app has a database.
 */
#include "accounts/screens/StoreScreens.h"

#include "core/AppContext.h"
#include "core/Money.h"
#include "core/screens/DateBox.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "core/screens/Validators.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"
#include "store/ColumnLimits.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace school::accounts {

namespace {

// Every right check on both screens uses this one section.
constexpr Section kStoreScreenSection = Section::OtherAccounts;

// The length limit comes from columnLength for the given table and column.
QLineEdit* storeBox(const char* name, const char* table, const char* column)
{
    QLineEdit* box = ui::lineEdit(name);
    ui::limitLength(box, columnLength(QString::fromLatin1(table), QString::fromLatin1(column)));
    return box;
}

// Formats a whole count of money units as Money text.
QString amountText(qint64 units)
{
    return Money::units(units).text();
}

} // namespace

// ---- frmAddStock ----------------------------------------------------------------------------

AddStockScreen::AddStockScreen(ScreenContext& ctx, int tab, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmAddStock"));
    setWindowTitle(QStringLiteral("Store Management"));
    // The three grid models are parented to the screen and are reused on each refill.
    m_suppliers = new GridModel(this);
    m_categories = new GridModel(this);
    m_items = new GridModel(this);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabStore"));
    m_tabs->addTab(makeSuppliersPage(), QStringLiteral("Supplliers"));
    m_tabs->addTab(makeCategoriesPage(), QStringLiteral("Category Addition"));
    m_tabs->addTab(makeItemsPage(), QStringLiteral("Stock Addition"));

    // One button row serves all tabs; each slot looks at currentTab() to decide what to act on.
    const ui::EntryButtons entry = ui::entryButtons();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_tabs, 1);
    outer->addLayout(entry.row);
    resize(900, 600);

    connect(entry.save, &QPushButton::clicked, this, &AddStockScreen::save);
    connect(entry.clear, &QPushButton::clicked, this, &AddStockScreen::clear);
    connect(entry.remove, &QPushButton::clicked, this, &AddStockScreen::remove);
    connect(entry.report, &QPushButton::clicked, this, &AddStockScreen::report);
    connect(entry.close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // Switching tabs refills the newly shown tab.
    connect(m_tabs, &QTabWidget::currentChanged, this, &AddStockScreen::showTab);
    enableFor(entry.save, kStoreScreenSection, Right::Save);
    enableFor(entry.remove, kStoreScreenSection, Right::Delete);
    enableFor(entry.report, kStoreScreenSection, Right::View);

    // clear() fills in all three next numbers and shows the current tab.
    clear();
    // An out-of-range tab falls back to 0. setCurrentIndex emits currentChanged only when the
    // index changes, so when the wanted tab is already current, such as tab 0 on a new widget,
    // showTab is called directly.
    const int first = tab >= 0 && tab < m_tabs->count() ? tab : 0;
    if (first == m_tabs->currentIndex())
        showTab(first);
    else
        m_tabs->setCurrentIndex(first);
}

int AddStockScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

QWidget* AddStockScreen::makeSuppliersPage()
{
    m_supplierGrid = ui::gridView("grdSuppliers");
    QFormLayout* form = nullptr;
    QWidget* page = ui::formPage(form, m_supplierGrid);
    // Each formRow call adds a labelled row and returns the widget it was given, which is kept in
    // the member.
    m_sid = ui::formRow(form, QStringLiteral("Supplier ID:"), ui::digitsEdit("txtSID"));
    m_sName = ui::formRow(form, QStringLiteral("Supplier Name"), storeBox("txtSName", "Supplier", "Name"));
    m_sAddress = ui::formRow(form, QStringLiteral("Address:"), storeBox("txtSAddress", "Supplier", "Address"));
    m_contact = ui::formRow(form, QStringLiteral("Contact #"), storeBox("txtContact", "Supplier", "Contact"));
    connect(m_supplierGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { loadRow(i.row()); });
    return page;
}

QWidget* AddStockScreen::makeCategoriesPage()
{
    m_categoryGrid = ui::gridView("grdCategories");
    QFormLayout* form = nullptr;
    QWidget* page = ui::formPage(form, m_categoryGrid);
    m_ctid = ui::formRow(form, QStringLiteral("Category ID:"), ui::digitsEdit("txtCTID"));
    m_cName = ui::formRow(form, QStringLiteral("Category Name:"), storeBox("txtCName", "Category", "CName"));
    // Enter moves from the ID box to the name, and Enter on the name saves.
    connect(m_ctid, &QLineEdit::returnPressed, m_cName, qOverload<>(&QWidget::setFocus));
    connect(m_cName, &QLineEdit::returnPressed, this, &AddStockScreen::save);
    connect(m_categoryGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { loadRow(i.row()); });
    return page;
}

QWidget* AddStockScreen::makeItemsPage()
{
    m_itemGrid = ui::gridView("grdItems");
    QFormLayout* form = nullptr;
    QWidget* page = ui::formPage(form, m_itemGrid);
    m_sno = ui::formRow(form, QStringLiteral("SNO:"), ui::digitsEdit("txtSNO"));
    m_code = ui::formRow(form, QStringLiteral("Code:"), storeBox("txtCode", "Stock", "Code"));
    m_itemName = ui::formRow(form, QStringLiteral("Item Name:"), storeBox("txtItemName", "Stock", "Name"));
    m_cost = ui::formRow(form, QStringLiteral("Unit Cost Price"), ui::digitsEdit("txtCostP"));
    m_sale = ui::formRow(form, QStringLiteral("Unit Sale Price"), ui::digitsEdit("txtSaleP"));
    // Present Qty is a read-only label, filled only when an item is loaded.
    m_qty = ui::formRow(form, QStringLiteral("Present Qty:"), ui::valueLabel("lblQty", 90, true));
    m_category = ui::formRow(form, QStringLiteral("Category:"), ui::pickList("cboCategory"));
    m_itemSearch = ui::formRow(form, QStringLiteral("Search Item by Name:"), ui::lineEdit("txtSearch"));
    connect(m_sno, &QLineEdit::returnPressed, m_code, qOverload<>(&QWidget::setFocus));
    connect(m_code, &QLineEdit::returnPressed, this, &AddStockScreen::save);
    // Leaving the code box looks the item up and fills the form when the item exists.
    connect(m_code, &QLineEdit::editingFinished, this, &AddStockScreen::codeLeft);
    // Every change to the search text refills the items grid through itemGrid.
    connect(m_itemSearch, &QLineEdit::textChanged, this, [this] { showTab(ItemsTab); });
    connect(m_itemGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { loadRow(i.row()); });
    return page;
}

void AddStockScreen::refreshCategoryList()
{
    attempt([&] { ui::fillPickList(m_category, stockCategoryList(db()), ui::chosenId(m_category)); });
}

// Refills the grid for `tab`, and the category pick list every time.
void AddStockScreen::showTab(int tab)
{
    switch (tab) {
    case SuppliersTab:
        // A number is fetched only when the ID box is empty, so an ID being edited survives a tab
        // switch.
        if (m_sid->text().isEmpty())
            attempt([&] { m_sid->setText(QString::number(nextSupplierNumber(db()))); });
        fillGrid(this, db(), supplierGrid(), *m_suppliers, m_supplierGrid);
        // applyGridModel takes one width per column of the grid it is applied to.
        applyGridModel(m_supplierGrid, m_suppliers, {700, 2800, 3000, 1500, 1300});
        break;
    case CategoriesTab:
        if (m_ctid->text().isEmpty())
            attempt([&] { m_ctid->setText(QString::number(nextStockCategoryNumber(db()))); });
        fillGrid(this, db(), stockCategoryGrid(), *m_categories, m_categoryGrid);
        applyGridModel(m_categoryGrid, m_categories, {1000, 5000});
        break;
    default:
        if (m_sno->text().isEmpty())
            attempt([&] { m_sno->setText(QString::number(nextItemNumber(db()))); });
        fillGrid(this, db(), itemGrid(m_itemSearch->text()), *m_items, m_itemGrid);
        applyGridModel(m_itemGrid, m_items, {600, 1000, 2600, 1100, 1100, 800, 0, 1800});
        break;
    }
    // Categories are refreshed on every tab, so one saved on the Categories tab shows in the items
    // pick list.
    refreshCategoryList();
}

void AddStockScreen::loadRow(int row)
{
    // Loading a row needs the Edit right; without it a double-click does nothing more.
    if (!allowed(kStoreScreenSection, Right::Edit))
        return;
    switch (currentTab()) {
    case SuppliersTab:
        // A row outside the model's range is ignored.
        if (row < 0 || row >= m_suppliers->rowCount())
            return;
        // Column 0 is skipped; the supplier fields are read from columns 1 to 4.
        m_sid->setText(QString::number(m_suppliers->value(row, 1).toLongLong()));
        m_sName->setText(m_suppliers->value(row, 2).toString());
        m_sAddress->setText(m_suppliers->value(row, 3).toString());
        m_contact->setText(m_suppliers->value(row, 4).toString());
        break;
    case CategoriesTab:
        if (row < 0 || row >= m_categories->rowCount())
            return;
        m_ctid->setText(QString::number(m_categories->value(row, 1).toLongLong()));
        m_cName->setText(m_categories->value(row, 2).toString());
        break;
    default:
        if (row < 0 || row >= m_items->rowCount())
            return;
        // Items load by code: the code is set and codeLeft fetches the rest, so the form shows the
        // stored item rather than the grid's text.
        m_code->setText(m_items->value(row, 2).toString());
        codeLeft();
        break;
    }
}

void AddStockScreen::codeLeft()
{
    std::optional<StockItem> item;
    // When the code matches no item, or the lookup fails, the other boxes keep what was typed.
    attempt([&] { item = loadItem(db(), m_code->text()); });
    if (!item)
        return;
    m_sno->setText(QString::number(item->sno));
    m_itemName->setText(item->name);
    m_cost->setText(QString::number(item->cost));
    m_sale->setText(QString::number(item->sale));
    m_qty->setText(QString::number(item->qty));
    ui::chooseId(m_category, item->categoryId);
}

void AddStockScreen::save()
{
    bool ok = false;
    switch (currentTab()) {
    case SuppliersTab:
        // The supplier fields are passed as typed text, together with rights().
        ok = attempt([&] { saveSupplier(db(), rights(), {m_sid->text(), m_sName->text(), m_sAddress->text(), m_contact->text()}); });
        break;
    case CategoriesTab:
        ok = attempt([&] { saveStockCategory(db(), rights(), m_ctid->text(), m_cName->text()); });
        break;
    default: {
        // When no category is chosen, nullopt is passed.
        const QVariant cat = ui::chosenId(m_category);
        ok = attempt([&] {
            saveItem(db(), rights(), {m_sno->text(), m_code->text(), m_itemName->text(), m_cost->text(), m_sale->text(),
                                      cat.isValid() ? std::optional<qint64>(cat.toLongLong()) : std::nullopt});
        });
        break;
    }
    }
    // The boxes are cleared only after a successful save, so after a failure the entries stay for
    // correction.
    if (ok)
        clear();
}

void AddStockScreen::clear()
{
    // The boxes of all three tabs are cleared, not just those of the current one.
    for (QLineEdit* e : {m_sid, m_sName, m_sAddress, m_contact, m_ctid, m_cName, m_sno, m_code, m_itemName, m_cost, m_sale})
        e->clear();
    m_qty->clear();
    // Every tab gets its next number again.
    attempt([&] {
        // If one of these calls throws, the ones after it are skipped and their boxes stay empty;
        // showTab below then fetches the number for the current tab if its box is still empty.
        m_sid->setText(QString::number(nextSupplierNumber(db())));
        m_ctid->setText(QString::number(nextStockCategoryNumber(db())));
        m_sno->setText(QString::number(nextItemNumber(db())));
    });
    // The current grid is refilled after the clear.
    showTab(currentTab());
}

void AddStockScreen::remove()
{
    // The confirmation comes first; the rights are passed on to the delete functions.
    if (!ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Are you sure to delete the record?")))
        return;
    bool ok = false;
    switch (currentTab()) {
    case SuppliersTab:
        // Suppliers and categories are deleted by the number in their ID box, where toLongLong
        // gives 0 for blank text; items are deleted by code.
        ok = attempt([&] { deleteSupplier(db(), rights(), m_sid->text().toLongLong()); });
        break;
    case CategoriesTab:
        ok = attempt([&] { deleteStockCategory(db(), rights(), m_ctid->text().toLongLong()); });
        break;
    default:
        ok = attempt([&] { deleteItem(db(), rights(), m_code->text()); });
        break;
    }
    if (ok)
        clear();
    else
        showTab(currentTab());
}

void AddStockScreen::report()
{
    if (!allowed(kStoreScreenSection, Right::View))
        return;
    // The report is chosen by tab, and ShowReport runs its query with the report's binds.
    const StoreReport r = currentTab() == SuppliersTab ? supplierReport()
                        : currentTab() == CategoriesTab ? stockCategoryReport()
                                                        : stockReport();
    report::ShowReport(this, db(), r.layout, r.query.sql, r.query.binds);
}

// ---- frmPurchase ----------------------------------------------------------------------------

PurchaseScreen::PurchaseScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmPurchase"));
    setWindowTitle(QStringLiteral("Purchase Stock"));
    // PurchaseCard gets the database and the computer name, with "PC" used when the name is empty.
    m_card = std::make_unique<PurchaseCard>(db(), app().computerName.isEmpty() ? QStringLiteral("PC") : app().computerName);
    m_lineRows = new GridModel(this);
    m_searchRows = new GridModel(this);

    m_supplier = ui::lineEdit("txtSupplier");
    m_supplierName = ui::valueLabel("lblSupplierName", 90, true);
    m_address = ui::valueLabel("lblAddress", 90, true);
    m_prevBalance = ui::valueLabel("lblPrevBalance", 90, true);
    m_cardNo = ui::valueLabel("lblCardNo", 90, true);
    m_date = ui::dateBox("dtpDate");
    // The date box is for display only; save passes today's date, not this box.
    m_date->setEnabled(false);
    auto* header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("Supplier:")), 0, 0);
    header->addWidget(m_supplier, 0, 1);
    header->addWidget(m_supplierName, 0, 2, 1, 2);
    header->addWidget(new QLabel(QStringLiteral("Card No:")), 0, 4);
    header->addWidget(m_cardNo, 0, 5);
    header->addWidget(new QLabel(QStringLiteral("Address:")), 1, 0);
    header->addWidget(m_address, 1, 1, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("Date:")), 1, 4);
    header->addWidget(m_date, 1, 5);
    header->addWidget(new QLabel(QStringLiteral("Prev Balance:")), 2, 0);
    header->addWidget(m_prevBalance, 2, 1);
    header->setColumnStretch(2, 1);

    m_lineNo = ui::valueLabel("lblSNo", 90, true);
    m_lineNo->setMinimumWidth(40);
    m_code = storeBox("txtCode", "Stock", "Code");
    m_itemName = ui::valueLabel("lblItemName", 90, true);
    m_itemName->setMinimumWidth(200);
    m_prQty = ui::valueLabel("lblPrQty", 90, true);
    m_cost = ui::lineEdit("txtCostP");
    // Cost, sale and quantity accept decimal keys, but recomputeNet still needs a whole quantity.
    ui::setKeyFilter(m_cost, ui::KeyFilter::Kind::Decimal);
    m_sale = ui::lineEdit("txtSaleP");
    ui::setKeyFilter(m_sale, ui::KeyFilter::Kind::Decimal);
    m_qty = ui::lineEdit("txtQty");
    ui::setKeyFilter(m_qty, ui::KeyFilter::Kind::Decimal);
    m_net = ui::valueLabel("lblNet", 90, true);
    auto* entry = new QGridLayout;
    // captions and boxes are parallel lists: row 0 of the grid holds the labels and row 1 the
    // boxes.
    const QStringList captions{"S.No", "Code", "Item Name", "Pr.Qty", "Cost P", "Sale P", "Qty", "Net Amount"};
    const QList<QWidget*> boxes{m_lineNo, m_code, m_itemName, m_prQty, m_cost, m_sale, m_qty, m_net};
    for (int i = 0; i < captions.size(); ++i) {
        entry->addWidget(new QLabel(captions[i]), 0, i);
        entry->addWidget(boxes[i], 1, i);
    }
    entry->setColumnStretch(2, 1);

    m_search = ui::gridView("grdSearch");
    // The search grid stays hidden until a find returns more than one match.
    m_search->hide();
    m_lines = ui::gridView("grdLines");
    m_total = ui::valueLabel("lblTotal", 90, true);
    auto* save = ui::button("cmdSave", QStringLiteral("Save"));
    auto* refreshButton = ui::button("cmdRefresh", QStringLiteral("Refresh"));
    auto* printButton = ui::button("cmdPrint", QStringLiteral("Print"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("T O T A L : ")));
    bottom->addWidget(m_total);
    bottom->addStretch(1);
    bottom->addLayout(ui::buttonRow({save, refreshButton, printButton, close}));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Purchase Stock")));
    outer->addLayout(header);
    outer->addLayout(entry);
    outer->addWidget(m_search, 1);
    outer->addWidget(m_lines, 2);
    outer->addLayout(bottom);
    resize(1000, 600);

    connect(m_supplier, &QLineEdit::returnPressed, this, &PurchaseScreen::findSupplier);
    connect(m_code, &QLineEdit::returnPressed, this, &PurchaseScreen::findItem);
    connect(m_cost, &QLineEdit::returnPressed, m_sale, qOverload<>(&QWidget::setFocus));
    connect(m_sale, &QLineEdit::returnPressed, m_qty, qOverload<>(&QWidget::setFocus));
    connect(m_qty, &QLineEdit::returnPressed, this, &PurchaseScreen::addLine);
    // The net amount follows cost and quantity only; the sale price does not change it.
    connect(m_cost, &QLineEdit::textChanged, this, &PurchaseScreen::recomputeNet);
    connect(m_qty, &QLineEdit::textChanged, this, &PurchaseScreen::recomputeNet);
    // activated fires when the user activates a row, such as by Enter or double-click depending on
    // the platform, and takes that row.
    connect(m_search, &QTableView::activated, this, [this](const QModelIndex& i) { takeSearchRow(i.row()); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_search);
    // As a WidgetShortcut, Escape hides the search grid only while that grid has focus.
    escape->setContext(Qt::WidgetShortcut);
    connect(escape, &QShortcut::activated, m_search, &QWidget::hide);
    connect(save, &QPushButton::clicked, this, &PurchaseScreen::save);
    connect(refreshButton, &QPushButton::clicked, this, &PurchaseScreen::refresh);
    connect(printButton, &QPushButton::clicked, this, &PurchaseScreen::print);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    enableFor(save, kStoreScreenSection, Right::Save);
    enableFor(printButton, kStoreScreenSection, Right::View);

    fresh();
}

PurchaseScreen::~PurchaseScreen() = default;

void PurchaseScreen::fresh()
{
    // The card is refreshed before its proposed number and next line number are read below.
    attempt([&] { m_card->refresh(); });
    for (QLineEdit* e : {m_supplier, m_code, m_cost, m_sale, m_qty})
        e->clear();
    for (QLabel* l : {m_supplierName, m_address, m_itemName, m_prQty})
        l->clear();
    m_prevBalance->setText(QStringLiteral("0"));
    m_net->setText(QStringLiteral("0"));
    m_date->setDate(QDate::currentDate());
    m_cardNo->setText(QString::number(m_card->proposedNumber()));
    m_lineNo->setText(QString::number(m_card->nextLine()));
    m_search->hide();
    showLines();
    m_supplier->setFocus();
}

void PurchaseScreen::showLines()
{
    // The lines grid is filled from the card's lines query; the total comes from the card, or 0 if
    // reading it throws.
    fillGrid(this, db(), m_card->lines(), *m_lineRows, m_lines);
    applyGridModel(m_lines, m_lineRows, {500, 1000, 2600, 800, 1000, 1000, 800, 1300});
    qint64 total = 0;
    attempt([&] { total = m_card->total(); });
    m_total->setText(amountText(total));
}

void PurchaseScreen::recomputeNet()
{
    const auto cost = Money::parse(m_cost->text().trimmed());
    bool ok = false;
    const qint64 qty = m_qty->text().trimmed().toLongLong(&ok);
    // The net stays 0 when the cost does not parse, the quantity is not a whole number (such as
    // "2.5") or the quantity lies outside 0 to 1000000000.
    if (!cost || !ok || qty < 0 || qty > 1'000'000'000) {
        m_net->setText(QStringLiteral("0"));
        return;
    }
    // An exception from times or text also leaves 0.
    try {
        m_net->setText(cost->times(qty).text());
    } catch (const std::exception&) {
        m_net->setText(QStringLiteral("0"));
    }
}

void PurchaseScreen::takeSupplier(const Supplier& s)
{
    m_supplier->setText(QString::number(s.sid));
    m_supplierName->setText(s.name);
    m_address->setText(s.address);
    m_prevBalance->setText(amountText(s.balance));
    m_search->hide();
    // The search mode is reset so that a later activation of the hidden grid takes nothing.
    m_searching = Searching::None;
    m_code->setFocus();
}

void PurchaseScreen::takeItem(const StockItem& s)
{
    m_code->setText(s.code);
    m_itemName->setText(s.name);
    m_prQty->setText(QString::number(s.qty));
    m_cost->setText(QString::number(s.cost));
    m_sale->setText(QString::number(s.sale));
    // The quantity starts at 0 and focus goes to the sale price, so Enter walks from sale to
    // quantity and then to addLine.
    m_qty->setText(QStringLiteral("0"));
    m_search->hide();
    m_searching = Searching::None;
    m_sale->setFocus();
}

void PurchaseScreen::findSupplier()
{
    // On failure the previous matches stay in m_foundSuppliers.
    if (!attempt([&] { m_foundSuppliers = m_card->findSuppliers(m_supplier->text()); }))
        return;
    // One match is taken directly; several fill the search grid with its first row selected; no
    // match does nothing.
    if (m_foundSuppliers.size() == 1) {
        takeSupplier(m_foundSuppliers.front());
    } else if (m_foundSuppliers.size() > 1) {
        std::vector<Row> rows;
        for (const Supplier& s : m_foundSuppliers)
            rows.push_back({s.sid, s.name, s.address, s.balance});
        m_searchRows->setRows({QStringLiteral("SID"), QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("Balance")},
                              std::move(rows));
        applyGridModel(m_search, m_searchRows, {700, 3000, 3000, 1300});
        m_searching = Searching::Suppliers;
        m_search->show();
        m_search->setFocus();
        m_search->selectRow(0);
    }
}

void PurchaseScreen::findItem()
{
    // Item search is skipped once the card is saved, and for a blank code.
    if (m_card->state() == PurchaseCard::State::Saved || m_code->text().trimmed().isEmpty())
        return;
    if (!attempt([&] { m_foundItems = m_card->findItems(m_code->text()); }))
        return;
    if (m_foundItems.empty()) {
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("New Item"),
                        QStringLiteral("Item Not found. Please add the item in stock card first."));
    } else if (m_foundItems.size() == 1) {
        takeItem(m_foundItems.front());
    } else {
        std::vector<Row> rows;
        for (const StockItem& s : m_foundItems)
            rows.push_back({s.code, s.name, s.cost, s.sale, s.qty});
        m_searchRows->setRows({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("CostP"), QStringLiteral("SaleP"),
                               QStringLiteral("Qty")},
                              std::move(rows));
        applyGridModel(m_search, m_searchRows, {1000, 3000, 1100, 1100, 900});
        m_searching = Searching::Items;
        m_search->show();
        m_search->setFocus();
        m_search->selectRow(0);
    }
}

void PurchaseScreen::takeSearchRow(int row)
{
    // The row indexes the vector that filled the search grid, and m_searching decides which
    // vector; a row out of range does nothing.
    if (m_searching == Searching::Suppliers && row >= 0 && row < int(m_foundSuppliers.size()))
        takeSupplier(m_foundSuppliers[std::size_t(row)]);
    else if (m_searching == Searching::Items && row >= 0 && row < int(m_foundItems.size()))
        takeItem(m_foundItems[std::size_t(row)]);
}

void PurchaseScreen::addLine()
{
    // On failure the entry boxes stay as typed and no line is added.
    if (!attempt([&] { m_card->addLine({m_code->text(), m_cost->text(), m_sale->text(), m_qty->text()}); }))
        return;
    m_code->clear();
    m_itemName->clear();
    m_prQty->clear();
    // After a line is added, cost, sale and quantity go back to 0 and the line number advances.
    for (QLineEdit* e : {m_cost, m_sale, m_qty})
        e->setText(QStringLiteral("0"));
    m_net->setText(QStringLiteral("0"));
    m_lineNo->setText(QString::number(m_card->nextLine()));
    showLines();
    m_code->setFocus();
}

void PurchaseScreen::save()
{
    qint64 card = 0;
    // The card saves with today's date and the current user id; a number of 0 or less counts as
    // nothing saved.
    if (!attempt([&] { card = m_card->save(rights(), m_supplier->text(), app().currentUserId, QDate::currentDate()); }))
        return;
    if (card <= 0)
        return;
    m_cardNo->setText(QString::number(card));
    std::optional<Supplier> s;
    // The supplier is read again so that Prev Balance shows its stored balance.
    attempt([&] { s = loadSupplier(db(), m_supplier->text().trimmed().toLongLong()); });
    if (s)
        m_prevBalance->setText(amountText(s->balance));
}

void PurchaseScreen::refresh()
{
    // Only an Unsaved card asks for confirmation; in any other state the screen refreshes at once.
    if (m_card->state() == PurchaseCard::State::Unsaved
        && !ui::askYesNo(this, QStringLiteral("Not Saved"), QStringLiteral("The List is not saved. Do you want to refresh?")))
        return;
    fresh();
}

void PurchaseScreen::print()
{
    // Printing needs a saved card and the View right; the report is built for savedNumber().
    if (m_card->state() != PurchaseCard::State::Saved || !allowed(kStoreScreenSection, Right::View))
        return;
    const StoreReport r = purchaseCardReport(db(), m_card->savedNumber());
    report::ShowReport(this, db(), r.layout, r.query.sql, r.query.binds);
}

void PurchaseScreen::closeEvent(QCloseEvent* e)
{
    if (m_card->state() == PurchaseCard::State::Unsaved
        && !ui::askYesNo(this, QStringLiteral("Not Saved"), QStringLiteral("The List is not saved. Do you want to close?"))) {
        // ignore() keeps the window open.
        e->ignore();
        return;
    }
    ui::ScreenBase::closeEvent(e);
}

void registerStoreScreens()
{
    // frmAddStock: the request's tab counts from 1 (Suppliers 1, Stock Category 2, Stock Entry 3).
    ScreenRegistry::add(QStringLiteral("frmAddStock"), [](ScreenContext& c, const OpenRequest& r) -> QWidget* {
        // For example, request tab 3 gives index 2, the items tab, and tab 0 or below gives 0;
        // with no database the factory returns null.
        return c.app.db ? new AddStockScreen(c, r.tab >= 1 ? r.tab - 1 : 0) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmPurchase"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new PurchaseScreen(c) : nullptr;
    });
}

} // namespace school::accounts
