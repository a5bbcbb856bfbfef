// frmAddStock "Store Management" (suppliers, categories, items) and frmPurchase "Purchase
// Stock" (the purchase card). Both follow the rights of "Other Accounts".
#pragma once

#include "accounts/Store.h"
#include "core/screens/ScreenBase.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace school {
class GridModel;
}
namespace school::ui {
class DateBox;
}

namespace school::accounts {

class AddStockScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    // The values are plain ints so that the constructor's tab argument and showTab can take them;
    // SuppliersTab is 0 and is the default.
    enum Tab { SuppliersTab = 0, CategoriesTab = 1, ItemsTab = 2 };
    // tab picks the page that shows first. Without one, the suppliers page opens.
    explicit AddStockScreen(ScreenContext& ctx, int tab = SuppliersTab, QWidget* parent = nullptr);

    int currentTab() const;

public slots:
    void save();
    void clear();
    void remove();
    void report();
    void showTab(int tab);
    void loadRow(int row);
    void codeLeft();

private:
    QWidget* makeSuppliersPage();
    QWidget* makeCategoriesPage();
    QWidget* makeItemsPage();
    void refreshCategoryList();

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_sid = nullptr;
    QLineEdit* m_sName = nullptr;
    QLineEdit* m_sAddress = nullptr;
    QLineEdit* m_contact = nullptr;
    QTableView* m_supplierGrid = nullptr;
    GridModel* m_suppliers = nullptr;
    QLineEdit* m_ctid = nullptr;
    QLineEdit* m_cName = nullptr;
    QTableView* m_categoryGrid = nullptr;
    GridModel* m_categories = nullptr;
    QLineEdit* m_sno = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_itemName = nullptr;
    QLineEdit* m_cost = nullptr;
    QLineEdit* m_sale = nullptr;
    // The quantity is a QLabel, not a QLineEdit, so the items page shows it but gives no field in
    // which to type it.
    QLabel* m_qty = nullptr;
    QComboBox* m_category = nullptr;
    QLineEdit* m_itemSearch = nullptr;
    QTableView* m_itemGrid = nullptr;
    GridModel* m_items = nullptr;
};

class PurchaseScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit PurchaseScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    ~PurchaseScreen() override;

    // Dereferences m_card, so the reference is good only while m_card holds a card; the screen
    // keeps ownership of it.
    PurchaseCard& card() { return *m_card; }

public slots:
    void findSupplier();
    void findItem();
    void addLine();
    void save();
    void refresh();
    void print();
    void takeSearchRow(int row);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void fresh();
    void showLines();
    void recomputeNet();
    void takeSupplier(const Supplier& s);
    void takeItem(const StockItem& s);

    // The screen owns its purchase card alone, and the unique_ptr frees it together with the
    // screen.
    std::unique_ptr<PurchaseCard> m_card;
    // Starts at None. Its Suppliers and Items values match the two found vectors below, one vector
    // for each kind of search.
    enum class Searching { None, Suppliers, Items } m_searching = Searching::None;
    std::vector<Supplier> m_foundSuppliers;
    std::vector<StockItem> m_foundItems;
    QLineEdit* m_supplier = nullptr;
    QLabel* m_supplierName = nullptr;
    QLabel* m_address = nullptr;
    QLabel* m_prevBalance = nullptr;
    QLabel* m_cardNo = nullptr;
    ui::DateBox* m_date = nullptr;
    QLabel* m_lineNo = nullptr;
    QLineEdit* m_code = nullptr;
    QLabel* m_itemName = nullptr;
    // A label next to the editable m_qty below, so this quantity is shown, not typed.
    QLabel* m_prQty = nullptr;
    QLineEdit* m_cost = nullptr;
    QLineEdit* m_sale = nullptr;
    QLineEdit* m_qty = nullptr;
    QLabel* m_net = nullptr;
    QLabel* m_total = nullptr;
    QTableView* m_lines = nullptr;
    GridModel* m_lineRows = nullptr;
    // A single search grid and model, together with the Searching state above, instead of one grid
    // for each kind of search.
    QTableView* m_search = nullptr;
    GridModel* m_searchRows = nullptr;
};

// frmAddStock and frmPurchase.
void registerStoreScreens();

} // namespace school::accounts
