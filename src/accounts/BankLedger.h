// The school's bank accounts: the banks (Bank) and, per bank, a ledger of deposits and
// withdrawals (BStat) with the balance after each entry.
//
// Amounts are exact to the paisa: they are held as whole hundredths (Money rounded to two
// decimals) and the running balances are summed in Money, never in floating point; the stored
// columns only ever receive such values. The balance of an entry is the running sum of the
// bank's entries in date order (entries of one date in number order). Every write recomputes
// the balances of the bank it touched, so an entry edited or deleted in the past moves every
// later balance at once.
//
// A new entry takes its number inside its own transaction, under the ledger's lock: a number a
// screen proposes is only a proposal, and a second workstation saving at the same moment gets
// the next number, never the first one's entry. An entry is changed only when it was opened
// for editing (its number given).
//
// A withdrawal's tax entry is the entry numbered right after it, a withdrawal with the tax text;
// it follows its withdrawal: editing the withdrawal recomputes the tax (and moves it to the
// withdrawal's bank and date), removes it when the amount falls below 25,000 or the entry is no
// longer a withdrawal, and deleting the withdrawal deletes its tax, all in the same transaction.
//
// Rights: "Other Accounts" (Save for new banks and entries, Edit for changing them, Delete,
// View for the lists and the statement).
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

// The section whose rights the bank ledger asks.
inline constexpr Section kBankSection = Section::OtherAccounts;

enum class EntryKind { Deposit, Withdrawal };
// The stored texts of W_D: "Deposite" and "Withdrawal".
QString entryKindText(EntryKind kind);
std::optional<EntryKind> entryKindFromText(const QString& text);

// A withdrawal of this much or more books the bank's withdrawal tax.
inline constexpr qint64 kWithdrawalTaxFrom = 25000;
// The tax entry's detail, as the bank's statements show it.
QString withdrawalTaxDetail();

// An amount to the paisa: rounded half away from zero to two decimals.
Money toPaisa(Money amount);
// The amount of a stored column (a REAL), to the paisa.
Money paisaOf(const QVariant& stored);
// The withdrawal tax of a withdrawal: 0.3 % of it, to the paisa, from 25,000 up; 0 below
// (25,000 gives 75.00; 24,999 gives none).
Money withdrawalTax(Money amount);
// A typed amount: more than 0, at most two decimals, within Money::kMaxAmount; refused with
// "Enter the Amount, please" (title "Null Value") when empty or 0.
Money parseBankAmount(const QString& text, const QString& field = {});

// ---- banks ----------------------------------------------------------------------------------

struct BankInput {
    QString code;        // "Code:" as typed (a number)
    QString name;
    QString accountNo;
    QString contact;
};
struct BankRow {
    qint64 bsno = 0;
    QString name;
    QString accountNo;
    QString contact;
};

// Inserts or updates the bank with that code (Save for a new one, Edit for an existing one).
// Every box is required: "Enter the Box please", titled "SNO", "Name", "Ac/No" or "Contact".
void saveBank(Db& db, const UserRights& rights, const BankInput& in);
// Delete right; the code must be a bank; a bank with entries is refused.
void deleteBank(Db& db, const UserRights& rights, qint64 bsno);
std::optional<BankRow> loadBank(Db& db, qint64 bsno);
std::vector<BankRow> banks(Db& db);
std::vector<ListItem> bankList(Db& db);
// The Banks tab's grid: BSNO, Name, AccNo, Contact.
Query bankGrid();

// ---- entries --------------------------------------------------------------------------------

struct BankEntryInput {
    qint64 nbr = 0;            // 0: a new entry; otherwise the entry opened for editing
    qint64 bsno = 0;           // 0: no bank chosen
    QDate date;
    EntryKind kind = EntryKind::Deposit;
    QString detail;
    QString amount;            // as typed
    QString user;
};

struct SavedBankEntry {
    qint64 nbr = 0;
    Money balance;             // the entry's balance after the save
    qint64 taxNbr = 0;         // the withdrawal's tax entry after the save; 0 when none
    Money tax;
};

// Saves a deposit or withdrawal (see the header's comment). Refusals: "Enter the Amount,
// please" (title "Null Value"), "Fill the box Please" (title "Details"), "Bank does not exist.
// Enter the Bank Name, please" (title "Bank ?"), an entry opened for editing that is gone.
SavedBankEntry saveBankEntry(Db& db, const UserRights& rights, const BankEntryInput& in);
// Delete right; deletes the entry (a withdrawal with its tax entry) and recomputes the balances
// of its bank.
void deleteBankEntry(Db& db, const UserRights& rights, qint64 nbr);
// Recomputes the balances of one bank in date order (inside the caller's transaction, if any).
// Returns the number of entries whose balance changed.
int recomputeBankBalances(Db& db, qint64 bsno);

// The number the screen proposes for a new entry (largest + 1); the save takes its own.
qint64 proposedEntryNumber(Db& db);

struct BankEntry {
    qint64 nbr = 0;
    qint64 bsno = 0;
    QDate date;
    EntryKind kind = EntryKind::Deposit;
    QString detail;
    Money amount;
    Money balance;
    QString user;
};
std::optional<BankEntry> loadBankEntry(Db& db, qint64 nbr);

struct EntryFilter {
    std::optional<EntryKind> kind;   // none: all types
    QDate from;                      // invalid: no lower bound
    QDate to;                        // invalid: no upper bound
};
// The bank's entries in date order.
std::vector<BankEntry> bankEntries(Db& db, qint64 bsno, const EntryFilter& filter = {});
// "Current Balance:": the balance after the bank's latest entry (0 when none).
Money currentBalance(Db& db, qint64 bsno);
// The balance before `from`: that of the bank's last entry dated earlier (0 when none).
Money openingBalance(Db& db, qint64 bsno, const QDate& from);

// A ledger whose stored balances are not the running sum of its entries.
struct LedgerProblem {
    qint64 bsno = 0;
    qint64 nbr = 0;
    QString detail;
};
std::vector<LedgerProblem> checkBankLedgers(Db& db);

} // namespace school::accounts
