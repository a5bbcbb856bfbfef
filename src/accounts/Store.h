// The store book: suppliers, stock categories and items, purchase cards and each supplier's
// running account (Supplier, Category, Stock, PurchM, Purchase, SuppAcc; TempStock holds the
// lines of the card a workstation is entering).
//
// Prices and amounts are whole units (qint64), computed exactly; a card's total and the
// supplier's balance never pass through floating point. A purchase card takes its number
// inside the transaction that writes it (the number shown is a proposal; a unique key stands
// behind it), so two workstations saving at once write two cards, and the supplier's account
// and balance are brought up to date in that same transaction.
//
// Rights: every store screen follows the section "Other Accounts": Save adds, Save and Edit
// change, Delete deletes.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace school::accounts {

// ---- suppliers ------------------------------------------------------------------------------

struct Supplier {
    qint64 sid = 0;
    QString name;
    QString address;
    QString contact;
    qint64 balance = 0;
};

qint64 nextSupplierNumber(Db& db);
std::optional<Supplier> loadSupplier(Db& db, qint64 sid);

struct SupplierInput {
    QString sidText;
    QString name;
    QString address;
    QString contact;    // blank: "000"
};
// "Enter SID Please", "Enter Name Please", "Enter Address Please" (title "Null Value"). A new
// supplier starts with balance 0. Returns the supplier's number.
qint64 saveSupplier(Db& db, const UserRights& rights, const SupplierInput& in);
// Refused while a purchase card names him ("Supplier is in use. Cannot delete.", title "Delete").
void deleteSupplier(Db& db, const UserRights& rights, qint64 sid);
Query supplierGrid();   // SID, Name, Address, Contact, Balance

// Rewrites the running balance of each of the supplier's account rows (credit − debit, in
// number order) and his balance (0 without rows). Runs inside the caller's transaction when
// there is one.
qint64 recalcSupplierBalance(Db& db, qint64 sid);

// ---- categories -----------------------------------------------------------------------------

qint64 nextStockCategoryNumber(Db& db);
// "Enter ID Please", "Enter Category Name  Please".
qint64 saveStockCategory(Db& db, const UserRights& rights, const QString& idText, const QString& name);
// Refused while an item belongs to it ("Category is in use. Cannot delete.").
void deleteStockCategory(Db& db, const UserRights& rights, qint64 id);
Query stockCategoryGrid();   // CatID, CName
std::vector<ListItem> stockCategoryList(Db& db);

// ---- items ----------------------------------------------------------------------------------

struct StockItem {
    qint64 sno = 0;
    QString code;
    QString name;
    qint64 cost = 0;
    qint64 sale = 0;
    qint64 qty = 0;
    qint64 categoryId = 0;
    QString categoryName;
};

qint64 nextItemNumber(Db& db);
std::optional<StockItem> loadItem(Db& db, const QString& code);

struct ItemInput {
    QString snoText;             // blank: the next number
    QString code;
    QString name;
    QString costText;            // whole units
    QString saleText;
    std::optional<qint64> categoryId;
};
// The checks in the screen's order ("Code ", "Item Name ", "Cost Price ", "Sale Price ", then
// "Sale Price should be greater than Cost Price." (title "Price"), then "Category "). A new
// code is added with quantity 0; an existing code keeps its number and quantity and gets the
// new name, prices and category. Returns the item's number.
qint64 saveItem(Db& db, const UserRights& rights, const ItemInput& in);
// Refused while a purchase or invoice line uses it ("Item is in use. Cannot delete.").
void deleteItem(Db& db, const UserRights& rights, const QString& code);
// SNO, Code, Name, CostP, SaleP, Qty, CatID, CName, newest first; narrowed by a part of the name.
Query itemGrid(const QString& nameText);

// ---- the purchase card ----------------------------------------------------------------------

// Largest card number + 1, at least 122.
qint64 proposedCardNumber(Db& db);

struct PurchaseLineInput {
    QString code;
    QString costText;
    QString saleText;
    QString qtyText;
};

// The purchase card of one workstation: fresh (nothing entered; Save does nothing), unsaved
// (lines entered), saved (further lines and saving refused until refresh). Its lines live in
// TempStock under the computer's name.
class PurchaseCard {
public:
    enum class State { Fresh, Unsaved, Saved };

    PurchaseCard(Db& db, QString computerName);

    // Empties this computer's lines and starts a fresh card: line 1, a proposed number.
    void refresh();
    State state() const { return m_state; }
    qint64 proposedNumber() const { return m_proposed; }
    qint64 savedNumber() const { return m_saved; }
    qint64 nextLine() const { return m_nextLine; }

    // The suppliers "Supplier:" finds: by number when the text is one (his balance recomputed
    // first), or whose name starts with the text.
    std::vector<Supplier> findSuppliers(const QString& text);
    // The items "Code" finds: that code, or names starting with the text.
    std::vector<StockItem> findItems(const QString& text);

    // Adds a line (checks in the screen's order); returns its net amount (cost × quantity).
    qint64 addLine(const PurchaseLineInput& in);
    // SNO, Code, Name, PQTy, CostP, SaleP, Qty, Net of this computer's lines, newest first.
    Query lines() const;
    qint64 total();

    // Saves the card for the supplier typed (number): header, lines, item prices, the
    // supplier's account entry and balance, in one transaction; the card's number is taken
    // there. Returns that number. A fresh card returns 0 and writes nothing.
    qint64 save(const UserRights& rights, const QString& supplierText, qint64 userId, const QDate& date);

private:
    Db& m_db;
    QString m_computer;
    State m_state = State::Fresh;
    qint64 m_proposed = 0;
    qint64 m_saved = 0;
    qint64 m_nextLine = 1;
};

// SuppAcc rows of the supplier in number order: SNO, Dat, RefNo, Details, Credit, Debit, Balance.
Query supplierAccount(qint64 sid);

// ---- the database check ---------------------------------------------------------------------

// The store book's invariants, for the database check: each supplier's balance is the sum of
// his account (credit − debit), each card has one account entry whose amount is the sum of the
// card's lines, and no account entry names a card that is not there. One text per problem.
std::vector<QString> checkStore(Db& db);

// ---- reports --------------------------------------------------------------------------------

struct StoreReport {
    report::ReportLayout layout;
    Query query;
};
StoreReport supplierReport();     // rptSupplier
StoreReport stockCategoryReport();     // rptClass titled "Stock Categories"
StoreReport stockReport();        // rptStock
// The purchase card: its lines, headed by the supplier, his address and balance.
StoreReport purchaseCardReport(Db& db, qint64 card);
report::ReportDocument runStoreReport(Db& db, const StoreReport& r);

} // namespace school::accounts
