// The school's expenses under expense heads (Exp, ExpHead) and its register of fixed assets
// (FixAss).
//
// A new expense or asset takes its number inside its own transaction (the screen's number is a
// proposal); one opened for editing is changed by its number. A head keeps its full number (a
// head of any size is read back whole), and a head that any expense uses cannot be deleted: the
// delete is refused with a message, nothing is swallowed.
//
// Rights: the expense screen's buttons follow "Expenses"; saving, changing and deleting an
// expense also need the same right of "Other Accounts". The heads follow "Expenses"; the fixed
// assets "General Sections".
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Money.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace school::accounts {

// ---- heads ----------------------------------------------------------------------------------

struct ExpenseHead {
    qint64 id = 0;
    QString name;
};
std::vector<ExpenseHead> expenseHeads(Db& db);
// "id + six spaces + name", the id in the item data.
std::vector<ListItem> expenseHeadList(Db& db);
qint64 nextExpenseHeadNumber(Db& db);
// Adds the head (Save) or renames it (Edit). A blank name is refused ("Enter Head Name Please").
void saveExpenseHead(Db& db, const UserRights& rights, qint64 id, const QString& name);
// Delete right; refused while any expense uses the head.
void deleteExpenseHead(Db& db, const UserRights& rights, qint64 id);

// ---- expenses -------------------------------------------------------------------------------

struct ExpenseInput {
    qint64 sno = 0;        // 0: a new expense; otherwise the one opened for editing
    QDate date;
    qint64 head = 0;       // 0: none chosen
    QString details;
    QString amount;        // as typed (whole units)
    QString user;
};
// "Enter expense head Please" (title "Exp"), "Enter Details Please", "Enter Amount Please".
// Returns the expense's number.
qint64 saveExpense(Db& db, const UserRights& rights, const ExpenseInput& in);
void deleteExpense(Db& db, const UserRights& rights, qint64 sno);
qint64 proposedExpenseNumber(Db& db);

struct Expense {
    qint64 sno = 0;
    QDate date;
    qint64 head = 0;
    QString headName;
    QString details;
    qint64 amount = 0;
    QString user;
};
std::optional<Expense> loadExpense(Db& db, qint64 sno);

struct ExpenseFilter {
    QDate from;            // invalid: no date condition
    QDate to;
    std::optional<qint64> head;
    std::optional<QString> user;
};
// SNO, Dated, HD, Name, Details, Amount, USR, by number.
Query expenseList(const ExpenseFilter& filter);
// The sum of the amounts the list shows.
Money expenseTotal(Db& db, const ExpenseFilter& filter);
// The heads used in Exp, and its users (the criteria lists).
std::vector<ListItem> usedExpenseHeads(Db& db);
QStringList expenseUsers(Db& db);

// ---- fixed assets ---------------------------------------------------------------------------

inline constexpr Section kAssetSection = Section::GeneralSections;

struct AssetInput {
    qint64 sno = 0;        // 0: a new asset
    QString name;
    QString details;
    QString quantity;      // as typed
    QString unitCost;      // as typed (whole units)
};
struct Asset {
    qint64 sno = 0;
    QString name;
    QString details;
    qint64 quantity = 0;
    qint64 unitCost = 0;
    qint64 total = 0;
};
// "Enter Name of Assets Please" (title "Assets"), "Enter Quantity of Assets Please" (title
// "Quantity"), "Enter Unit Cost of Assets Please" (title "Cost"). Total = quantity x unit cost.
qint64 saveAsset(Db& db, const UserRights& rights, const AssetInput& in);
void deleteAsset(Db& db, const UserRights& rights, qint64 sno);
qint64 proposedAssetNumber(Db& db);
std::optional<Asset> loadAsset(Db& db, qint64 sno);
// SNO, Name, Details, Qty, Cost, Total by number.
Query assetList();

} // namespace school::accounts
