/*
 * Keeps the school's expense heads, its expenses and its register of fixed assets. Every save
 * checks and trims what was typed before a Transaction opens, so a refused entry writes nothing.
 * Rights are checked inside the transaction, once it is known whether the row already exists. A
 * new expense or asset takes its number from NextNumber after lockRegister, and inside the same
 * transaction it is inserted. Saving or deleting an expense also writes an audit line with the
 * stored figures from before and after, read through loadExpense. Asset changes write no audit
 * line. expenseList and expenseTotal share expenseWhere, so a total always covers the rows the
 * list shows.
 */
#include "accounts/Expenses.h"

#include "core/AuditTrail.h"
#include "core/InputLimits.h"
#include "store/ColumnLimits.h"

namespace school::accounts {

namespace {

// Serialises new numbers of a register on PostgreSQL (SQLite's write transaction already does).
void lockRegister(Db& db, const char* name)
{
    // pg_advisory_xact_lock lasts until the surrounding transaction commits or rolls back, so
    // callers take it after opening their Transaction. The key joins the schema with the
    // register's name, so ":expenses" and ":assets" do not wait on each other.
    if (db.isPostgres())
        db.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext(current_schema() || ?), 0)"),
                {QString::fromLatin1(name)});
}

// A blank or zero amount gets the caller's own "Enter ... Please" refusal; text that does not
// parse, a fraction or a negative amount gets "Invalid Amount". For example, " 250 " gives 250,
// "12.50" is refused as not whole, and "0" gets the caller's message.
qint64 typedWhole(const QString& text, const QString& title, const QString& message, const QString& field,
                  const QString& label)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw Refusal(title, message, field);
    const std::optional<Money> m = Money::parse(t);
    if (!m || !m->isWhole() || *m < Money())
        throw Refusal(QStringLiteral("Invalid Amount"), QStringLiteral("Enter %1 in whole numbers, please.").arg(label), field);
    // The zero check runs after the sign check, so "0" is treated as an amount left out rather
    // than an invalid one.
    if (m->isZero())
        throw Refusal(title, message, field);
    checkTypedAmount(m->wholeUnits(), label, field);
    return m->wholeUnits();
}

// "where 1 = 1" lets every condition begin with " and". Each placeholder's value is appended to
// binds in the same order as its "?", and an unset filter adds nothing, so an empty filter selects
// every expense. For example, a filter with only a start date and head 3 gives "where 1 = 1 and
// Dat >= ? and EHead = ?" with binds [from, 3].
QString expenseWhere(const ExpenseFilter& f, QVariantList& binds)
{
    QString w = QStringLiteral("where 1 = 1");
    if (f.from.isValid()) {
        w += QStringLiteral(" and Dat >= ?");
        binds << f.from;
    }
    if (f.to.isValid()) {
        w += QStringLiteral(" and Dat <= ?");
        binds << f.to;
    }
    if (f.head) {
        w += QStringLiteral(" and EHead = ?");
        binds << *f.head;
    }
    if (f.user) {
        w += QStringLiteral(" and USR = ?");
        binds << *f.user;
    }
    return w;
}

// Gives an empty string for an absent expense, so an insert's audit line has a blank "before" and
// a delete's has a blank "after".
QString expenseFigures(const std::optional<Expense>& e)
{
    if (!e)
        return {};
    return QStringLiteral("Dat=%1; Head=%2 %3; Amount=%4; Details=%5")
        .arg(e->date.toString(Qt::ISODate))
        .arg(e->head)
        .arg(e->headName.trimmed())
        .arg(e->amount)
        .arg(e->details);
}

// The trail's line of an expense saved, changed or deleted (`before`/`after` empty when absent).
void auditExpense(Db& db, const char* action, qint64 sno, const std::optional<Expense>& before,
                  const std::optional<Expense>& after)
{
    audit::Entry line = audit::Entry::about(audit::kind::Expense, action, QStringLiteral("Exp"), QStringLiteral("SNO %1").arg(sno));
    line.docNo = sno;
    // The date of the stored row wins; a deleted expense falls back to its date from before the
    // delete.
    line.docDate = after ? after->date : (before ? before->date : QDate());
    line.before = expenseFigures(before);
    line.after = expenseFigures(after);
    audit::record(db, line);
}

} // namespace

// ---- heads ----------------------------------------------------------------------------------

std::vector<ExpenseHead> expenseHeads(Db& db)
{
    std::vector<ExpenseHead> out;
    // Ids are read through Money::unitsOf, as are the other number columns in this file.
    for (const Row& r : db.rows(QStringLiteral("select EHead, HName from ExpHead order by EHead")))
        out.push_back({Money::unitsOf(r[0]), r[1].toString()});
    return out;
}

std::vector<ListItem> expenseHeadList(Db& db)
{
    return FillListItems(db, QStringLiteral("select EHead, HName from ExpHead order by EHead"), {}, true, false);
}

qint64 nextExpenseHeadNumber(Db& db)
{
    return NextNumber(db, QStringLiteral("ExpHead"), QStringLiteral("EHead"));
}

// A single id both creates and renames: the existence lookup inside the transaction chooses the
// Edit or Save right and the update or insert. Name checks run before the transaction, so a blank
// or too-long name is refused without touching the database.
void saveExpenseHead(Db& db, const UserRights& rights, qint64 id, const QString& name)
{
    checkNumber(id, QStringLiteral("Head No."), QStringLiteral("txtHeadNo"));
    const QString n = name.trimmed();
    if (n.isEmpty())
        throw blankField(QStringLiteral("Head Name"), QStringLiteral("txtHeadName"));
    checkTextLengths(QStringLiteral("ExpHead"), {{"HName", n, QStringLiteral("Head Name"), QStringLiteral("txtHeadName")}});
    Transaction tx(db);
    const bool existing = db.lookup(QStringLiteral("select EHead from ExpHead where EHead = ?"), {id}).found();
    requireRight(rights, Section::Expenses, existing ? Right::Edit : Right::Save);
    if (existing)
        db.exec(QStringLiteral("update ExpHead set HName = ? where EHead = ?"), {n, id});
    else
        db.exec(QStringLiteral("insert into ExpHead (EHead, HName) values (?, ?)"), {id, n});
    tx.commit();
}

void deleteExpenseHead(Db& db, const UserRights& rights, qint64 id)
{
    Transaction tx(db);
    requireRight(rights, Section::Expenses, Right::Delete);
    // The count and the delete share the transaction, so the head cannot gain an expense between
    // the check and the delete under the database's isolation. The refusal names how many expenses
    // block it.
    const qint64 uses = db.scalar(QStringLiteral("select count(*) from Exp where EHead = ?"), {id}).toLongLong();
    if (uses > 0)
        throw Refusal(QStringLiteral("Exp"),
                      QStringLiteral("The head %1 can not be deleted: %2 expense(s) are recorded under it.").arg(id).arg(uses));
    db.exec(QStringLiteral("delete from ExpHead where EHead = ?"), {id});
    tx.commit();
}

// ---- expenses -------------------------------------------------------------------------------

qint64 saveExpense(Db& db, const UserRights& rights, const ExpenseInput& in)
{
    // The checks follow the screen's fields (head, details, amount, date, text lengths) and all
    // run before the transaction, so the first problem found is the one reported.
    if (in.head <= 0)
        throw Refusal(QStringLiteral("Exp"), QStringLiteral("Enter expense head Please"), QStringLiteral("cboHead"));
    if (in.details.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Exp"), QStringLiteral("Enter Details Please"), QStringLiteral("txtDetails"));
    const qint64 amount = typedWhole(in.amount, QStringLiteral("Exp"), QStringLiteral("Enter Amount Please"),
                                     QStringLiteral("txtAmount"), QStringLiteral("Amount"));
    checkDate(in.date, QStringLiteral("Date"), QStringLiteral("dtpDate"));
    checkTextLengths(QStringLiteral("Exp"), {{"Details", in.details.trimmed(), QStringLiteral("Details"), QStringLiteral("txtDetails")},
                                             {"USR", in.user, QStringLiteral("User")}});
    Transaction tx(db);
    // A positive sno means the expense was opened for editing. The same kind of right is needed in
    // both Expenses and Other Accounts.
    const Right r = in.sno > 0 ? Right::Edit : Right::Save;
    requireRight(rights, Section::Expenses, r);
    requireRight(rights, Section::OtherAccounts, r);
    // The head must still exist when saving. Its current name is copied into Exp.HName, so the
    // expense keeps the name it had at save time.
    const Lookup head = db.lookup(QStringLiteral("select HName from ExpHead where EHead = ?"), {in.head});
    if (!head.found())
        throw Refusal(QStringLiteral("Exp"), QStringLiteral("Enter expense head Please"), QStringLiteral("cboHead"));
    qint64 sno = in.sno;
    // Read before the update so that the audit line can show the old figures.
    const std::optional<Expense> before = sno > 0 ? loadExpense(db, sno) : std::nullopt;
    if (sno > 0) {
        // An affected count other than 1 means that the expense opened for editing is gone, and
        // the save is refused rather than turned into an insert.
        if (db.execAffected(QStringLiteral("update Exp set Dat = ?, EHead = ?, HName = ?, Details = ?, Amount = ?, USR = ? "
                                           "where SNO = ?"),
                            {in.date, in.head, head.text(), in.details.trimmed(), amount, in.user, sno}) != 1)
            throw Refusal(QStringLiteral("Exp"),
                          QStringLiteral("Expense %1 is no longer recorded (another workstation may have deleted it). "
                                         "Press New and enter it again.").arg(sno));
    } else {
        // The number is taken under the register lock, so two workstations saving at once cannot
        // get the same SNO. The number the screen showed is not used.
        lockRegister(db, ":expenses");
        sno = NextNumber(db, QStringLiteral("Exp"), QStringLiteral("SNO"));
        db.exec(QStringLiteral("insert into Exp (SNO, Dat, EHead, HName, Details, Amount, USR) values (?, ?, ?, ?, ?, ?, ?)"),
                {sno, in.date, in.head, head.text(), in.details.trimmed(), amount, in.user});
    }
    // The saved row is read back from the table, so the audit's "after" side shows the values as
    // stored, including the trimmed details and the head name.
    auditExpense(db, before ? "Update" : "Insert", sno, before, loadExpense(db, sno));
    tx.commit();
    return sno;
}

void deleteExpense(Db& db, const UserRights& rights, qint64 sno)
{
    Transaction tx(db);
    requireRight(rights, Section::Expenses, Right::Delete);
    requireRight(rights, Section::OtherAccounts, Right::Delete);
    // Loaded before the delete, because afterwards there is nothing left to read for the audit
    // line.
    const std::optional<Expense> before = loadExpense(db, sno);
    if (db.execAffected(QStringLiteral("delete from Exp where SNO = ?"), {sno}) != 1)
        throw Refusal(QStringLiteral("Exp"), QStringLiteral("There is no expense %1 to delete.").arg(sno));
    auditExpense(db, "Delete", sno, before, std::nullopt);
    tx.commit();
}

// Only a proposal for the screen; saveExpense takes the real number itself when it saves.
qint64 proposedExpenseNumber(Db& db)
{
    return NextNumber(db, QStringLiteral("Exp"), QStringLiteral("SNO"));
}

// Gives nullopt when no row has this SNO, which auditExpense then records as an empty side.
std::optional<Expense> loadExpense(Db& db, qint64 sno)
{
    const auto r = db.rows(QStringLiteral("select SNO, Dat, EHead, HName, Details, Amount, USR from Exp where SNO = ?"), {sno});
    if (r.empty())
        return std::nullopt;
    Expense e;
    e.sno = Money::unitsOf(r[0][0]);
    e.date = toDate(r[0][1]);
    e.head = Money::unitsOf(r[0][2]);
    e.headName = r[0][3].toString();
    e.details = r[0][4].toString();
    e.amount = Money::unitsOf(r[0][5]);
    e.user = r[0][6].toString();
    return e;
}

Query expenseList(const ExpenseFilter& filter)
{
    Query q;
    // expenseWhere fills q.binds as it builds the condition, so the SQL and its values always
    // match up.
    q.sql = QStringLiteral("select SNO, Dat as Dated, EHead as HD, HName as Name, Details, Amount, USR from Exp %1 order by SNO")
                .arg(expenseWhere(filter, q.binds));
    return q;
}

// Uses the same condition builder as expenseList, so the sum covers exactly the rows the grid
// lists.
Money expenseTotal(Db& db, const ExpenseFilter& filter)
{
    QVariantList binds;
    const QString w = expenseWhere(filter, binds);
    return SumColumn(db, QStringLiteral("select Amount from Exp %1").arg(w), binds);
}

std::vector<ListItem> usedExpenseHeads(Db& db)
{
    // The left join keeps heads that expenses still use even when their ExpHead row is gone; such
    // a head comes back with no name.
    return FillListItems(db, QStringLiteral("select distinct Exp.EHead, ExpHead.HName from Exp "
                                            "left join ExpHead on ExpHead.EHead = Exp.EHead order by Exp.EHead"),
                         {}, true, false);
}

QStringList expenseUsers(Db& db)
{
    QStringList out;
    // Null users are left out, so the criteria list offers only names that were stored.
    for (const QVariant& v : db.column(QStringLiteral("select distinct USR from Exp where USR is not null order by USR")))
        out << v.toString();
    return out;
}

// ---- fixed assets ---------------------------------------------------------------------------

qint64 saveAsset(Db& db, const UserRights& rights, const AssetInput& in)
{
    const QString name = in.name.trimmed();
    if (name.isEmpty())
        throw Refusal(QStringLiteral("Assets"), QStringLiteral("Enter Name of Assets Please"), QStringLiteral("txtName"));
    const QString qtyText = in.quantity.trimmed();
    if (qtyText.isEmpty())
        throw Refusal(QStringLiteral("Quantity"), QStringLiteral("Enter Quantity of Assets Please"), QStringLiteral("txtQty"));
    // Quantity must be a plain positive integer: "2.5", "abc" and "0" all get the "Enter Quantity"
    // refusal.
    bool ok = false;
    const qint64 qty = qtyText.toLongLong(&ok);
    if (!ok || qty <= 0)
        throw Refusal(QStringLiteral("Quantity"), QStringLiteral("Enter Quantity of Assets Please"), QStringLiteral("txtQty"));
    checkNumber(qty, QStringLiteral("Quantity"), QStringLiteral("txtQty"));
    const qint64 cost = typedWhole(in.unitCost, QStringLiteral("Cost"), QStringLiteral("Enter Unit Cost of Assets Please"),
                                   QStringLiteral("txtCost"), QStringLiteral("Unit Cost"));
    // The total is unit cost times quantity, and it is checked with the same typed-amount limit
    // against the Total box. For example, 3 items at 1500 give 4500.
    const Money total = Money::units(cost).times(qty);
    checkTypedAmount(total.wholeUnits(), QStringLiteral("Total Cost"), QStringLiteral("txtTotal"));
    // Blank details are stored as two spaces rather than as an empty text.
    const QString details = in.details.trimmed().isEmpty() ? QStringLiteral("  ") : in.details.trimmed();
    checkTextLengths(QStringLiteral("FixAss"), {{"Name", name, QStringLiteral("Assets Name"), QStringLiteral("txtName")},
                                                {"Details", details, QStringLiteral("Details"), QStringLiteral("txtDetails")}});
    Transaction tx(db);
    // Assets use a single section right, and no second section is checked as it is for expenses.
    requireRight(rights, kAssetSection, in.sno > 0 ? Right::Edit : Right::Save);
    qint64 sno = in.sno;
    if (sno > 0) {
        if (db.execAffected(QStringLiteral("update FixAss set Name = ?, Details = ?, Qty = ?, Cost = ?, Total = ? where SNO = ?"),
                            {name, details, qty, cost, total.wholeUnits(), sno}) != 1)
            throw Refusal(QStringLiteral("Assets"),
                          QStringLiteral("Asset %1 is no longer in the register (another workstation may have deleted it). "
                                         "Press Clear and enter it again.").arg(sno));
    } else {
        // A separate lock name from expenses, so asset and expense numbering do not block each
        // other.
        lockRegister(db, ":assets");
        sno = NextNumber(db, QStringLiteral("FixAss"), QStringLiteral("SNO"));
        db.exec(QStringLiteral("insert into FixAss (SNO, Name, Details, Qty, Cost, Total) values (?, ?, ?, ?, ?, ?)"),
                {sno, name, details, qty, cost, total.wholeUnits()});
    }
    tx.commit();
    return sno;
}

void deleteAsset(Db& db, const UserRights& rights, qint64 sno)
{
    Transaction tx(db);
    requireRight(rights, kAssetSection, Right::Delete);
    // A count other than 1 means that no asset has this number, and the refusal says so; the
    // transaction is then left uncommitted.
    if (db.execAffected(QStringLiteral("delete from FixAss where SNO = ?"), {sno}) != 1)
        throw Refusal(QStringLiteral("Assets"), QStringLiteral("There is no asset %1 to delete.").arg(sno));
    tx.commit();
}

qint64 proposedAssetNumber(Db& db)
{
    return NextNumber(db, QStringLiteral("FixAss"), QStringLiteral("SNO"));
}

std::optional<Asset> loadAsset(Db& db, qint64 sno)
{
    const auto r = db.rows(QStringLiteral("select SNO, Name, Details, Qty, Cost, Total from FixAss where SNO = ?"), {sno});
    if (r.empty())
        return std::nullopt;
    // The values are given by position in the order of Asset's fields: sno, name, details,
    // quantity, unitCost, total.
    return Asset{Money::unitsOf(r[0][0]), r[0][1].toString(), r[0][2].toString(), Money::unitsOf(r[0][3]),
                 Money::unitsOf(r[0][4]), Money::unitsOf(r[0][5])};
}

Query assetList()
{
    return {QStringLiteral("select SNO, Name, Details, Qty, Cost, Total from FixAss order by SNO"), {}};
}

} // namespace school::accounts
