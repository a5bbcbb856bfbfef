/*
 * Runs the store: suppliers with their running account (SuppAcc), stock categories, stock items,
 * and the purchase card that records a purchase from a supplier. A PurchaseCard holds its lines in
 * TempStock rows tagged with the workstation's computer name, so each workstation builds its own
 * card. Saving moves those lines into PurchM and Purchase, overwrites the items' prices, adds one
 * credit entry to the supplier's account and recomputes the balance, all in one transaction under
 * the store-book lock. refresh clears the workstation's lines and starts a new card; after a save,
 * adding lines and saving again are refused until refresh. checkStore reports where the stored
 * balances, account entries and card lines disagree, and the report functions pair a layout with
 * its query for runStoreReport.
 */
#include "accounts/Store.h"

#include "core/AuditTrail.h"
#include "core/InputLimits.h"
#include "core/Money.h"
#include "core/Refusal.h"
#include "reports/ReportRun.h"
#include "store/ColumnLimits.h"

namespace school::accounts {

namespace {

// Every save, edit and delete in the store checks its right against this section.
constexpr Section kStoreSection = Section::OtherAccounts;
// proposedCardNumber never proposes a card number below this one.
constexpr qint64 kFirstCardNumber = 122;

// Card numbers and supplier accounts are written one workstation at a time (SQLite's write
// transaction already queues them).
void lockStoreBook(Db& db)
{
    // The lock has a fixed key per schema and is held until the transaction commits or rolls back.
    // It serialises card numbering and balance recalculation.
    if (db.isPostgres())
        db.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext(current_schema() || ':storebook'), 0)"));
}

// A whole number typed into a box: nothing typed is nullopt; a fraction, a negative number or
// text is refused, naming the box.
std::optional<qint64> typedStoreAmount(const QString& text, const QString& label, const QString& field)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const std::optional<Money> m = Money::parse(t);
    if (!m || !m->isWhole())
        throw Refusal(QStringLiteral("Invalid Amount"), QStringLiteral("Enter %1 in whole numbers, please.").arg(label), field);
    checkTypedAmount(m->wholeUnits(), label, field);
    return m->wholeUnits();
}

// A blank box gets blankField, and text that is not an integer gets "Invalid Number". The word is
// trimmed for the messages, and the number is then held to checkNumber's limits.
qint64 typedStoreNumber(const QString& text, const QString& word, const QString& field)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw blankField(word, field);
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        throw Refusal(QStringLiteral("Invalid Number"), QStringLiteral("%1 takes digits only.").arg(word.trimmed()), field);
    checkNumber(n, word.trimmed(), field);
    return n;
}

// Returns the trimmed text. Some callers pass words with a trailing space, and blankField gets
// them exactly as passed.
QString requiredStoreText(const QString& text, const QString& word, const QString& field)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw blankField(word, field);
    return t;
}

// Column positions follow kItemColumns. Because of its left join, an item whose category row is
// missing still loads.
StockItem itemFromRow(const Row& r)
{
    StockItem s;
    s.sno = Money::unitsOf(r.at(0));
    s.code = r.at(1).toString();
    s.name = r.at(2).toString();
    s.cost = Money::unitsOf(r.at(3));
    s.sale = Money::unitsOf(r.at(4));
    s.qty = Money::unitsOf(r.at(5));
    s.categoryId = Money::unitsOf(r.at(6));
    s.categoryName = r.at(7).toString();
    return s;
}

// A left join, unlike itemGrid's inner join, so loadItem and findItems also find items whose
// category is gone.
const QString kItemColumns = QStringLiteral(
    "select Stock.SNO, Stock.Code, Stock.Name, Stock.CostP, Stock.SaleP, Stock.Qty, Stock.CatID, Category.CName "
    "from Stock left join Category on Category.CatID = Stock.CatID");

// Expects the columns SID, Name, Address, Contact, Balance, which is the order loadSupplier and
// findSuppliers select.
Supplier supplierFromRow(const Row& r)
{
    return {Money::unitsOf(r.at(0)), r.at(1).toString(), r.at(2).toString(), r.at(3).toString(), Money::unitsOf(r.at(4))};
}

void refuseInUse(const char* what)
{
    throw Refusal(QStringLiteral("Delete"), QStringLiteral("%1 is in use. Cannot delete.").arg(QString::fromLatin1(what)));
}

} // namespace

// ---- suppliers ------------------------------------------------------------------------------

qint64 nextSupplierNumber(Db& db)
{
    return NextNumber(db, QStringLiteral("Supplier"), QStringLiteral("SID"));
}

std::optional<Supplier> loadSupplier(Db& db, qint64 sid)
{
    const auto r = db.rows(QStringLiteral("select SID, Name, Address, Contact, Balance from Supplier where SID = ?"), {sid});
    if (r.empty())
        return std::nullopt;
    return supplierFromRow(r.front());
}

// The Save right is always needed, and the Edit right as well when the typed SID already exists.
// The SID as typed decides between update and insert. A blank contact is stored as "000", and a
// new supplier starts with a balance of 0. An update leaves the balance untouched.
qint64 saveSupplier(Db& db, const UserRights& rights, const SupplierInput& in)
{
    requireRight(rights, kStoreSection, Right::Save);
    const qint64 sid = typedStoreNumber(in.sidText, QStringLiteral("SID"), QStringLiteral("txtSID"));
    const QString name = requiredStoreText(in.name, QStringLiteral("Name"), QStringLiteral("txtSName"));
    const QString address = requiredStoreText(in.address, QStringLiteral("Address"), QStringLiteral("txtSAddress"));
    const QString contact = in.contact.trimmed().isEmpty() ? QStringLiteral("000") : in.contact.trimmed();
    checkTextLengths(QStringLiteral("Supplier"), {{"Name", name, QStringLiteral("Supplier Name"), QStringLiteral("txtSName")},
                                                  {"Address", address, QStringLiteral("Address"), QStringLiteral("txtSAddress")},
                                                  {"Contact", contact, QStringLiteral("Contact #"), QStringLiteral("txtContact")}});
    Transaction tx(db);
    if (db.lookup(QStringLiteral("select SID from Supplier where SID = ?"), {sid}).found()) {
        requireRight(rights, kStoreSection, Right::Edit);
        db.exec(QStringLiteral("update Supplier set Name = ?, Address = ?, Contact = ? where SID = ?"),
                {name, address, contact, sid});
    } else {
        db.exec(QStringLiteral("insert into Supplier (SID, Name, Address, Contact, Balance) values (?, ?, ?, ?, 0)"),
                {sid, name, address, contact});
    }
    tx.commit();
    return sid;
}

void deleteSupplier(Db& db, const UserRights& rights, qint64 sid)
{
    requireRight(rights, kStoreSection, Right::Delete);
    Transaction tx(db);
    // A supplier named on any purchase card cannot be deleted.
    if (CountRows(db, QStringLiteral("PurchM"), QStringLiteral("SID = ?"), {sid}) > 0)
        refuseInUse("Supplier");
    const auto account = db.rows(QStringLiteral("select count(*), coalesce(sum(Credit), 0), coalesce(sum(Debit), 0) "
                                                "from SuppAcc where SID = ?"),
                                 {sid});
    // An audit line is written only when the account had entries. It keeps their count and the
    // credit and debit totals that the delete removes.
    if (Money::unitsOf(account.at(0).at(0)) > 0) {
        // The supplier's account goes with him: the trail keeps what it held.
        audit::Entry line = audit::Entry::about(audit::kind::SupplierAccount, "Delete", QStringLiteral("SuppAcc"),
                                                QStringLiteral("SID %1").arg(sid));
        line.was(QStringLiteral("Entries"), Money::unitsOf(account[0][0]))
            .was(QStringLiteral("Credit"), Money::unitsOf(account[0][1]))
            .was(QStringLiteral("Debit"), Money::unitsOf(account[0][2]));
        audit::record(db, line);
    }
    // The account entries are deleted before the supplier, inside the same transaction, so neither
    // goes without the other.
    db.exec(QStringLiteral("delete from SuppAcc where SID = ?"), {sid});
    db.exec(QStringLiteral("delete from Supplier where SID = ?"), {sid});
    tx.commit();
}

Query supplierGrid()
{
    return {QStringLiteral("select SID, Name, Address, Contact, Balance from Supplier order by SID"), {}};
}

// Rebuilds the running balance in SNO order: each entry's Balance is the previous balance plus its
// Credit minus its Debit, and the final figure goes to Supplier.Balance. For example, credit 500,
// credit 300 and debit 200 give 500, 800 and 600, and the supplier's balance becomes 600. A
// supplier with no entries gets 0.
qint64 recalcSupplierBalance(Db& db, qint64 sid)
{
    Transaction tx(db);
    lockStoreBook(db);
    const auto rows = db.rows(QStringLiteral("select SNO, Credit, Debit from SuppAcc where SID = ? order by SNO"), {sid});
    Money balance;
    for (const Row& r : rows) {
        balance += Money::units(Money::unitsOf(r.at(1))) - Money::units(Money::unitsOf(r.at(2)));
        db.exec(QStringLiteral("update SuppAcc set Balance = ? where SID = ? and SNO = ?"),
                {balance.wholeUnits(), sid, r.at(0)});
    }
    db.exec(QStringLiteral("update Supplier set Balance = ? where SID = ?"), {balance.wholeUnits(), sid});
    tx.commit();
    return balance.wholeUnits();
}

Query supplierAccount(qint64 sid)
{
    return {QStringLiteral("select SNO, Dat, RefNo, Details, Credit, Debit, Balance from SuppAcc where SID = ? order by SNO"),
            {sid}};
}

// ---- categories -----------------------------------------------------------------------------

qint64 nextStockCategoryNumber(Db& db)
{
    return NextNumber(db, QStringLiteral("Category"), QStringLiteral("CatID"));
}

// Works like saveSupplier: the typed ID decides between insert and update, and an existing ID also
// needs the Edit right.
qint64 saveStockCategory(Db& db, const UserRights& rights, const QString& idText, const QString& name)
{
    requireRight(rights, kStoreSection, Right::Save);
    const qint64 id = typedStoreNumber(idText, QStringLiteral("ID"), QStringLiteral("txtCTID"));
    const QString n = requiredStoreText(name, QStringLiteral("Category Name "), QStringLiteral("txtCName"));
    checkTextLengths(QStringLiteral("Category"), {{"CName", n, QStringLiteral("Category Name"), QStringLiteral("txtCName")}});
    Transaction tx(db);
    if (db.lookup(QStringLiteral("select CatID from Category where CatID = ?"), {id}).found()) {
        requireRight(rights, kStoreSection, Right::Edit);
        db.exec(QStringLiteral("update Category set CName = ? where CatID = ?"), {n, id});
    } else {
        db.exec(QStringLiteral("insert into Category (CatID, CName) values (?, ?)"), {id, n});
    }
    tx.commit();
    return id;
}

void deleteStockCategory(Db& db, const UserRights& rights, qint64 id)
{
    requireRight(rights, kStoreSection, Right::Delete);
    Transaction tx(db);
    // Refused while any stock item belongs to the category.
    if (CountRows(db, QStringLiteral("Stock"), QStringLiteral("CatID = ?"), {id}) > 0)
        refuseInUse("Category");
    db.exec(QStringLiteral("delete from Category where CatID = ?"), {id});
    tx.commit();
}

Query stockCategoryGrid()
{
    return {QStringLiteral("select CatID, CName as Category from Category order by CatID"), {}};
}

std::vector<ListItem> stockCategoryList(Db& db)
{
    return FillListItems(db, QStringLiteral("select CatID, CName from Category order by CatID"), {}, true, false);
}

// ---- items ----------------------------------------------------------------------------------

qint64 nextItemNumber(Db& db)
{
    return NextNumber(db, QStringLiteral("Stock"), QStringLiteral("SNO"));
}

std::optional<StockItem> loadItem(Db& db, const QString& code)
{
    // Looks the item up by its trimmed code, which is the key that saveItem and deleteItem also
    // use.
    const auto r = db.rows(kItemColumns + QStringLiteral(" where Stock.Code = ?"), {code.trimmed()});
    if (r.empty())
        return std::nullopt;
    return itemFromRow(r.front());
}

// The code identifies the item. An existing code updates its name, prices and category and leaves
// Qty as it is; a new code inserts the item with Qty 0.
qint64 saveItem(Db& db, const UserRights& rights, const ItemInput& in)
{
    requireRight(rights, kStoreSection, Right::Save);
    const QString code = requiredStoreText(in.code, QStringLiteral("Code "), QStringLiteral("txtCode"));
    const QString name = requiredStoreText(in.name, QStringLiteral("Item Name "), QStringLiteral("txtItemName"));
    const std::optional<qint64> cost = typedStoreAmount(in.costText, QStringLiteral("Unit Cost Price"), QStringLiteral("txtCostP"));
    if (!cost)
        throw blankField(QStringLiteral("Cost Price "), QStringLiteral("txtCostP"));
    const std::optional<qint64> sale = typedStoreAmount(in.saleText, QStringLiteral("Unit Sale Price"), QStringLiteral("txtSaleP"));
    if (!sale)
        throw blankField(QStringLiteral("Sale Price "), QStringLiteral("txtSaleP"));
    // The sale price must be strictly greater: a cost of 100 with a sale price of 100 is refused.
    if (*cost >= *sale)
        throw Refusal(QStringLiteral("Price"), QStringLiteral("Sale Price should be greater than Cost Price."),
                      QStringLiteral("txtSaleP"));
    if (!in.categoryId)
        throw blankField(QStringLiteral("Category "), QStringLiteral("cboCategory"));
    checkTextLengths(QStringLiteral("Stock"), {{"Code", code, QStringLiteral("Code"), QStringLiteral("txtCode")},
                                               {"Name", name, QStringLiteral("Item Name"), QStringLiteral("txtItemName")}});

    Transaction tx(db);
    // The category is checked inside the transaction, so one deleted since the list was filled
    // gets the same blank-category refusal.
    if (!db.lookup(QStringLiteral("select CatID from Category where CatID = ?"), {*in.categoryId}).found())
        throw blankField(QStringLiteral("Category "), QStringLiteral("cboCategory"));
    const Lookup existing = db.lookup(QStringLiteral("select SNO from Stock where Code = ?"), {code});
    qint64 sno = 0;
    if (existing.found()) {
        requireRight(rights, kStoreSection, Right::Edit);
        sno = existing.toInt();
        db.exec(QStringLiteral("update Stock set Name = ?, CostP = ?, SaleP = ?, CatID = ? where Code = ?"),
                {name, *cost, *sale, *in.categoryId, code});
    } else {
        // A new item uses the typed SNO, or the next number when the box is blank. A number
        // another item has taken meanwhile gives way to the next free one.
        sno = in.snoText.trimmed().isEmpty() ? nextItemNumber(db)
                                             : typedStoreNumber(in.snoText, QStringLiteral("SNO"), QStringLiteral("txtSNO"));
        // The number shown is a proposal: one that another item took meanwhile gives way to the next.
        if (db.lookup(QStringLiteral("select SNO from Stock where SNO = ?"), {sno}).found())
            sno = nextItemNumber(db);
        db.exec(QStringLiteral("insert into Stock (SNO, Code, Name, CostP, SaleP, Qty, CatID) values (?, ?, ?, ?, ?, 0, ?)"),
                {sno, code, name, *cost, *sale, *in.categoryId});
    }
    tx.commit();
    return sno;
}

void deleteItem(Db& db, const UserRights& rights, const QString& code)
{
    requireRight(rights, kStoreSection, Right::Delete);
    const QString c = code.trimmed();
    Transaction tx(db);
    // Refused while any purchase line or invoice line names the code.
    if (CountRows(db, QStringLiteral("Purchase"), QStringLiteral("Code = ?"), {c}) > 0
        || CountRows(db, QStringLiteral("Invoice"), QStringLiteral("Code = ?"), {c}) > 0)
        refuseInUse("Item");
    db.exec(QStringLiteral("delete from Stock where Code = ?"), {c});
    tx.commit();
}

Query itemGrid(const QString& nameText)
{
    // The inner join leaves out items whose category no longer exists. They are listed newest
    // first, by SNO descending.
    QString sql = QStringLiteral("select Stock.SNO, Stock.Code, Stock.Name, Stock.CostP, Stock.SaleP, Stock.Qty, Stock.CatID, "
                                 "Category.CName as Category from Stock inner join Category on Stock.CatID = Category.CatID");
    QVariantList binds;
    if (!nameText.trimmed().isEmpty()) {
        // A case-insensitive "contains" match, with likeContains preparing the pattern for the '!'
        // escape.
        sql += QStringLiteral(" where lower(Stock.Name) like ? escape '!'");
        binds << likeContains(nameText.trimmed());
    }
    return {sql + QStringLiteral(" order by Stock.SNO desc"), binds};
}

// ---- the purchase card ----------------------------------------------------------------------

qint64 proposedCardNumber(Db& db)
{
    // The next card number after PurchM's, but never below kFirstCardNumber. save calls it again
    // under the lock to take the real number.
    return std::max(NextNumber(db, QStringLiteral("PurchM"), QStringLiteral("CRD")), kFirstCardNumber);
}

// The computer name tags this card's TempStock rows and keeps them apart from other workstations'
// cards.
PurchaseCard::PurchaseCard(Db& db, QString computerName) : m_db(db), m_computer(std::move(computerName)) {}

void PurchaseCard::refresh()
{
    // Deletes every TempStock row of this computer name, including lines from an earlier card, and
    // proposes a fresh card number.
    m_db.exec(QStringLiteral("delete from TempStock where CompN = ?"), {m_computer});
    m_state = State::Fresh;
    m_saved = 0;
    m_nextLine = 1;
    m_proposed = proposedCardNumber(m_db);
}

std::vector<Supplier> PurchaseCard::findSuppliers(const QString& text)
{
    const QString t = text.trimmed();
    std::vector<Supplier> out;
    if (t.isEmpty())
        return out;
    bool isNumber = false;
    const qint64 sid = t.toLongLong(&isNumber);
    // Numeric text first recomputes that supplier's balance, so the balance found matches its
    // account.
    if (isNumber)
        recalcSupplierBalance(m_db, sid);
    QString pattern = t;
    // '!', '%' and '_' are escaped with '!' so that they match literally; "ab_1", for example,
    // becomes the prefix pattern "ab!_1%".
    pattern.replace(QLatin1Char('!'), QStringLiteral("!!")).replace(QLatin1Char('%'), QStringLiteral("!%")).replace(QLatin1Char('_'), QStringLiteral("!_"));
    const auto rows = m_db.rows(QStringLiteral("select SID, Name, Address, Contact, Balance from Supplier "
                                               "where lower(Name) like ? escape '!' or SID = ? order by SID"),
                                {pattern.toLower() + QLatin1Char('%'), isNumber ? sid : qint64(-1)});
    for (const Row& r : rows)
        out.push_back(supplierFromRow(r));
    return out;
}

std::vector<StockItem> PurchaseCard::findItems(const QString& text)
{
    const QString t = text.trimmed();
    std::vector<StockItem> out;
    if (t.isEmpty())
        return out;
    QString pattern = t;
    pattern.replace(QLatin1Char('!'), QStringLiteral("!!")).replace(QLatin1Char('%'), QStringLiteral("!%")).replace(QLatin1Char('_'), QStringLiteral("!_"));
    // Finds an exact code or a name beginning with the text, ordered by name. The same escaping
    // applies as for suppliers.
    const auto rows = m_db.rows(kItemColumns + QStringLiteral(" where Stock.Code = ? or lower(Stock.Name) like ? escape '!' "
                                                              "order by Stock.Name"),
                                {t, pattern.toLower() + QLatin1Char('%')});
    for (const Row& r : rows)
        out.push_back(itemFromRow(r));
    return out;
}

qint64 PurchaseCard::addLine(const PurchaseLineInput& in)
{
    // Refused after a save until refresh starts a new card.
    if (m_state == State::Saved)
        throw Refusal(QStringLiteral("Already Saved"), QStringLiteral("Purchase Card is already saved."));
    const QString code = in.code.trimmed();
    const std::optional<StockItem> item = code.isEmpty() ? std::nullopt : loadItem(m_db, code);
    if (!item)
        throw Refusal(QStringLiteral("Item"), QStringLiteral("Item with code : %1 does not exist.").arg(code),
                      QStringLiteral("txtCode"));
    const std::optional<qint64> cost = typedStoreAmount(in.costText, QStringLiteral("Cost P"), QStringLiteral("txtCostP"));
    if (!cost)
        throw Refusal(QStringLiteral("Cost"), QStringLiteral("Enter cost price please."), QStringLiteral("txtCostP"));
    const std::optional<qint64> sale = typedStoreAmount(in.saleText, QStringLiteral("Sale P"), QStringLiteral("txtSaleP"));
    if (!sale)
        throw Refusal(QStringLiteral("Sale"), QStringLiteral("Enter Sale price please."), QStringLiteral("txtSaleP"));
    // The boxes are checked in order: both prices given, both above zero, then cost below sale.
    // Only the first failure is reported.
    if (*cost <= 0)
        throw Refusal(QStringLiteral("Cost"), QStringLiteral("Cost price should be greater than zero."), QStringLiteral("txtCostP"));
    if (*sale <= 0)
        throw Refusal(QStringLiteral("Sale"), QStringLiteral("Sale Price should be greater than zero."), QStringLiteral("txtSaleP"));
    if (*cost >= *sale)
        throw Refusal(QStringLiteral("Cost"), QStringLiteral("Cost price should not be greater than Sale."), QStringLiteral("txtCostP"));
    const QString q = in.qtyText.trimmed();
    bool ok = false;
    // The quantity must be a positive integer, and the net amount (cost times quantity) must pass
    // the typed-amount limit. For example, 4 at 250 gives 1000.
    const qint64 qty = q.toLongLong(&ok);
    if (!ok || qty <= 0)
        throw Refusal(QStringLiteral("Quantity"), QStringLiteral("Enter Quantity  please."), QStringLiteral("txtQty"));
    checkNumber(qty, QStringLiteral("Qty"), QStringLiteral("txtQty"));
    const Money net = Money::units(*cost).times(qty);
    checkTypedAmount(net.wholeUnits(), QStringLiteral("Net Amount"), QStringLiteral("txtQty"));
    // m_nextLine numbers the card's lines. PQTy records the item's stock quantity when the line
    // was added, and the name is cut to fit the TempStock column.
    m_db.exec(QStringLiteral("insert into TempStock (SNO, Code, Name, PQTy, CostP, SaleP, Qty, Net, CompN) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {m_nextLine, item->code, item->name.left(columnLength(QStringLiteral("TempStock"), QStringLiteral("Name"))),
               item->qty, *cost, *sale, qty, net.wholeUnits(), m_computer});
    ++m_nextLine;
    // Marks the card as having lines, so save goes on instead of returning 0.
    m_state = State::Unsaved;
    return net.wholeUnits();
}

Query PurchaseCard::lines() const
{
    // Shows only this workstation's lines, newest first.
    return {QStringLiteral("select SNO, Code, Name, PQTy, CostP, SaleP, Qty, Net from TempStock where CompN = ? "
                           "order by SNO desc"),
            {m_computer}};
}

qint64 PurchaseCard::total()
{
    // Sums this workstation's line nets and rounds the sum to whole units.
    return SumColumn(m_db, QStringLiteral("select Net from TempStock where CompN = ?"), {m_computer}).rounded().wholeUnits();
}

qint64 PurchaseCard::save(const UserRights& rights, const QString& supplierText, qint64 userId, const QDate& date)
{
    if (m_state == State::Saved)
        throw Refusal(QStringLiteral("Already Saved"), QStringLiteral("Purchase Card is already saved."));
    // A card with no lines added since refresh writes nothing and returns 0.
    if (m_state == State::Fresh)
        return 0;
    requireRight(rights, kStoreSection, Right::Save);
    const QString s = supplierText.trimmed();
    if (s.isEmpty())
        throw Refusal(QStringLiteral("Supplier"), QStringLiteral("Enter a supplier Name Please."), QStringLiteral("txtSupplier"));
    bool isNumber = false;
    const qint64 sid = s.toLongLong(&isNumber);
    // The supplier box must hold the numeric ID of an existing supplier; a name is refused.
    if (!isNumber || CountRows(m_db, QStringLiteral("Supplier"), QStringLiteral("SID = ?"), {sid}) == 0)
        throw Refusal(QStringLiteral("Supplier"), QStringLiteral("Supplier with ID : %1 does not exist.").arg(s),
                      QStringLiteral("txtSupplier"));
    // An invalid date falls back to today before checkDate is applied.
    const QDate day = date.isValid() ? date : QDate::currentDate();
    checkDate(day, QStringLiteral("Date"));

    Transaction tx(m_db);
    // The lock is taken before the lines are read and the number is drawn, so a concurrent save
    // waits until this card is committed.
    lockStoreBook(m_db);
    const auto lines = m_db.rows(QStringLiteral("select SNO, Code, Name, CostP, SaleP, Qty from TempStock where CompN = ? "
                                                "order by SNO"),
                                 {m_computer});
    // Checked again inside the transaction, because the workstation's TempStock rows could have
    // been cleared since the lines were added.
    if (lines.empty())
        throw Refusal(QStringLiteral("Items"), QStringLiteral("Enter purchased items please."), QStringLiteral("txtCode"));
    // The card's number is taken here, where no other workstation can take it too.
    const qint64 card = proposedCardNumber(m_db);
    m_db.exec(QStringLiteral("insert into PurchM (CRD, Dat, SID, USRID) values (?, ?, ?, ?)"), {card, day, sid, userId});
    Money total;
    // Each line's net is recomputed from the stored cost and quantity, and these nets make up the
    // bill total. The item's cost and sale prices are overwritten with the card's prices, while
    // Stock.Qty is not changed here.
    for (const Row& r : lines) {
        const qint64 cost = Money::unitsOf(r.at(3)), sale = Money::unitsOf(r.at(4)), qty = Money::unitsOf(r.at(5));
        const Money net = Money::units(cost).times(qty);
        total += net;
        m_db.exec(QStringLiteral("insert into Purchase (SNO, Crd, Code, Name, CostP, SaleP, Qty, Net) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {Money::unitsOf(r.at(0)), card, r.at(1).toString(), r.at(2).toString(), cost, sale, qty, net.wholeUnits()});
        m_db.exec(QStringLiteral("update Stock set CostP = ?, SaleP = ? where Code = ?"), {cost, sale, r.at(1).toString()});
    }
    // Account entries are numbered separately for each supplier.
    const qint64 sno = NextNumberWhere(m_db, QStringLiteral("SuppAcc"), QStringLiteral("SNO"), QStringLiteral("SID = ?"), {sid});
    // The entry credits the supplier with the bill total. Balance is written as 0 and filled in by
    // the recalculation that follows.
    m_db.exec(QStringLiteral("insert into SuppAcc (SNO, Dat, RefNo, SID, Details, BillTot, Credit, Debit, Balance, USRID, CompN) "
                             "values (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?)"),
              {sno, day, card, sid, QStringLiteral("Purchase Card # %1").arg(card), total.wholeUnits(), total.wholeUnits(),
               userId, m_computer.left(columnLength(QStringLiteral("SuppAcc"), QStringLiteral("CompN")))});
    // Read before the recalculation, so the audit line can show the balance before and after.
    const qint64 balanceBefore = Money::unitsOf(m_db.scalar(QStringLiteral("select Balance from Supplier where SID = ?"), {sid}));
    const qint64 balanceAfter = recalcSupplierBalance(m_db, sid);
    audit::Entry line = audit::Entry::about(audit::kind::SupplierAccount, "Insert", QStringLiteral("SuppAcc"),
                                            QStringLiteral("SID %1, SNO %2").arg(sid).arg(sno));
    line.docNo = card;
    line.docDate = day;
    line.change(QStringLiteral("Balance"), balanceBefore, balanceAfter)
        .value(QStringLiteral("Card"), card)
        .value(QStringLiteral("Bill"), total.wholeUnits())
        .value(QStringLiteral("Items"), qint64(lines.size()));
    audit::record(m_db, line);
    tx.commit();
    // The state changes only after commit, so a failed commit leaves the card Unsaved and it can
    // be saved again.
    m_state = State::Saved;
    m_saved = card;
    return card;
}

// ---- the database check ---------------------------------------------------------------------

std::vector<QString> checkStore(Db& db)
{
    // Runs three checks and returns one message per problem; an empty result means none was found.
    // Each supplier's stored balance must equal its total credit minus debit. Each card must have
    // exactly one account entry whose RefNo is that card, with a credit equal to the sum of the
    // card's Purchase nets. Each account RefNo must name an existing card.
    std::vector<QString> out;
    for (const Row& r : db.rows(QStringLiteral(
             "select Supplier.SID, Supplier.Name, coalesce(Supplier.Balance, 0), "
             "(select coalesce(sum(coalesce(Credit, 0) - coalesce(Debit, 0)), 0) from SuppAcc where SuppAcc.SID = Supplier.SID) "
             "from Supplier order by Supplier.SID")))
        if (Money::unitsOf(r.at(2)) != Money::unitsOf(r.at(3)))
            out.push_back(QStringLiteral("Supplier %1 (%2): the balance is %3, the account adds up to %4")
                              .arg(Money::unitsOf(r.at(0)))
                              .arg(r.at(1).toString(), Money::units(Money::unitsOf(r.at(2))).text(),
                                   Money::units(Money::unitsOf(r.at(3))).text()));
    // RefNo is matched without regard to SID. For example, card 130 with lines of 400 and 600 and
    // one entry crediting 1000 passes, while two entries, or a credit of 900, are reported.
    for (const Row& r : db.rows(QStringLiteral(
             "select PurchM.CRD, (select count(*) from SuppAcc where SuppAcc.RefNo = PurchM.CRD), "
             "(select coalesce(sum(Credit), 0) from SuppAcc where SuppAcc.RefNo = PurchM.CRD), "
             "(select coalesce(sum(Net), 0) from Purchase where Purchase.Crd = PurchM.CRD) from PurchM order by PurchM.CRD")))
        if (Money::unitsOf(r.at(1)) != 1 || Money::unitsOf(r.at(2)) != Money::unitsOf(r.at(3)))
            out.push_back(QStringLiteral("Purchase card %1: %2 account entries for %3, its lines add up to %4")
                              .arg(Money::unitsOf(r.at(0)))
                              .arg(Money::unitsOf(r.at(1)))
                              .arg(Money::units(Money::unitsOf(r.at(2))).text(), Money::units(Money::unitsOf(r.at(3))).text()));
    for (const Row& r : db.rows(QStringLiteral("select SID, SNO, RefNo from SuppAcc where RefNo is not null and not exists "
                                               "(select 1 from PurchM where PurchM.CRD = SuppAcc.RefNo) order by SID, SNO")))
        out.push_back(QStringLiteral("Supplier %1, account entry %2: purchase card %3 is not there")
                          .arg(Money::unitsOf(r.at(0)))
                          .arg(Money::unitsOf(r.at(1)))
                          .arg(Money::unitsOf(r.at(2))));
    return out;
}

// ---- reports --------------------------------------------------------------------------------

StoreReport supplierReport()
{
    // A grand total is taken of the Balance column, counted from zero.
    report::ReportLayout r = report::ReportLayout::list(QStringLiteral("rptSupplier"), QStringLiteral("List of Suppliers"));
    r.columns({{QStringLiteral("ID"), 700, report::FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Supplier Name"), 2800},
               {QStringLiteral("Address"), 3200},
               {QStringLiteral("Contact #"), 1500},
               {QStringLiteral("Balance"), 1500, report::FieldFormat::number(0, true)}});
    r.totals({4});
    return {r, {QStringLiteral("select SID, Name, Address, Contact, Balance from Supplier order by SID"), {}}};
}

StoreReport stockCategoryReport()
{
    report::ReportLayout r = report::ReportLayout::list(QStringLiteral("rptClass"), QStringLiteral("Stock Categories"));
    r.columns({{QStringLiteral("ID"), 1200, report::FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Category Name"), 5000}},
              1500);
    return {r, {QStringLiteral("select CatID, CName from Category order by CatID"), {}}};
}

StoreReport stockReport()
{
    report::ReportLayout r = report::ReportLayout::list(QStringLiteral("rptStock"), QStringLiteral("Stock Items"));
    r.columns({{QStringLiteral("Code"), 1200},
               {QStringLiteral("Item Name"), 3000},
               {QStringLiteral("Cost Price"), 1300, report::FieldFormat::number(0, true)},
               {QStringLiteral("Sale Price"), 1300, report::FieldFormat::number(0, true)},
               {QStringLiteral("Qty"), 900, report::FieldFormat::number(0, true)},
               {QStringLiteral("Category"), 2000}});
    // Sorted by item name in descending order.
    return {r, {QStringLiteral("select Stock.Code, Stock.Name, Stock.CostP, Stock.SaleP, Stock.Qty, Category.CName "
                               "from Stock inner join Category on Stock.CatID = Category.CatID order by Stock.Name desc"),
                {}}};
}

StoreReport purchaseCardReport(Db& db, qint64 card)
{
    report::ReportLayout r = report::ReportLayout::list(QStringLiteral("rptPurchaseCard"), QStringLiteral("Purchase Card"));
    const auto head = db.rows(QStringLiteral("select PurchM.CRD, PurchM.Dat, Supplier.SID, Supplier.Name, Supplier.Address, "
                                             "Supplier.Balance from PurchM inner join Supplier on Supplier.SID = PurchM.SID "
                                             "where PurchM.CRD = ?"),
                              {card});
    // The captions appear only when the card exists with a supplier that still exists, because of
    // the inner join; otherwise only the lines are listed.
    if (!head.empty()) {
        const Row& h = head.front();
        r.captionRow(QStringLiteral("lblCard"), QStringLiteral("Card No : %1     Date : %2")
                                                    .arg(card)
                                                    .arg(toDate(h.at(1)).toString(QStringLiteral("dd-MMM-yyyy"))));
        r.captionRow(QStringLiteral("lblSupplier"),
                     QStringLiteral("Supplier : %1 / %2").arg(Money::unitsOf(h.at(2))).arg(h.at(3).toString()));
        r.captionRow(QStringLiteral("lblAddress"), QStringLiteral("Address: ") + h.at(4).toString());
        // ".00" is appended to the balance text.
        r.captionRow(QStringLiteral("lblBalance"),
                     QStringLiteral("Rs : ") + Money::units(Money::unitsOf(h.at(5))).text() + QStringLiteral(".00"));
    }
    r.columns({{QStringLiteral("S.No"), 600, report::FieldFormat::integer(), report::Align::Center},
               {QStringLiteral("Code"), 1100},
               {QStringLiteral("Item Name"), 3000},
               {QStringLiteral("Cost P"), 1200, report::FieldFormat::number(0, true)},
               {QStringLiteral("Sale P"), 1200, report::FieldFormat::number(0, true)},
               {QStringLiteral("Qty"), 900, report::FieldFormat::number(0, true)},
               {QStringLiteral("Net Amount"), 1600, report::FieldFormat::number(0, true)}});
    // Totals the Net Amount column, and the footer's aggregate items are then given the same
    // whole-number format as the columns.
    r.totals({6}, QStringLiteral("T O T A L : "));
    for (auto& item : r.reportFooter.items)
        if (item.kind == report::ItemKind::Aggregate)
            item.format = report::FieldFormat::number(0, true);
    return {r, {QStringLiteral("select SNO, Code, Name, CostP, SaleP, Qty, Net from Purchase where Crd = ? order by SNO"), {card}}};
}

report::ReportDocument runStoreReport(Db& db, const StoreReport& r)
{
    // Runs the report's query with its binds against the layout it was paired with.
    return report::RunReport(db, r.layout, r.query.sql, r.query.binds);
}

} // namespace school::accounts
