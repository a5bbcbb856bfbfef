/*
 * Fills the demo school's books with two bank accounts, a month of bank entries, ten expense heads
 * with daily expenses, and a set of fixed assets. Everything goes through the accounts module's
 * save functions, so their own rules and derived entries apply. One seeded generator draws every
 * amount in a fixed order, so the same seed and date give the same books. Reordering the draws
 * changes every later amount. The returned counts tally what was saved.
 */
#include "shell/DemoAccounts.h"

#include "accounts/BankLedger.h"
#include "accounts/Expenses.h"
#include "core/Money.h"

#include <QRandomGenerator>

namespace school::demo {

using namespace school::accounts;

DemoBooksCounts makeDemoBooks(Db& db, const UserRights& rights, const QDate& today, quint32 seed, const QString& user)
{
    // The seed is mixed with a fixed constant before use; between(low, high) includes both ends,
    // since bounded(n) yields 0 to n - 1.
    QRandomGenerator rng(seed ^ 0x5eedb00cu);
    auto between = [&](int low, int high) { return low + int(rng.bounded(high - low + 1)); };
    DemoBooksCounts c;

    saveBank(db, rights, {QStringLiteral("1"), QStringLiteral("Habib Bank Limited"), QStringLiteral("0042-7789-01"),
                          QStringLiteral("042-35761122")});
    saveBank(db, rights, {QStringLiteral("2"), QStringLiteral("Allied Bank"), QStringLiteral("0010-0456-77"),
                          QStringLiteral("042-35880044")});
    c.banks = 2;

    // The books cover the thirty days before today and today itself.
    const QDate start = today.addDays(-30);
    auto entry = [&](qint64 bank, const QDate& d, EntryKind kind, const QString& detail, qint64 amount) {
        const SavedBankEntry s = saveBankEntry(db, rights, {0, bank, d, kind, detail, QString::number(amount), user});
        // An entry that also booked a tax entry reports a tax number, so it counts as two entries.
        c.bankEntries += s.taxNbr > 0 ? 2 : 1;
    };
    entry(1, start, EntryKind::Deposit, QStringLiteral("Balance brought from the old ledger"), 850000);
    entry(2, start, EntryKind::Deposit, QStringLiteral("Security deposits account"), 240000);
    // The week's fee collections go to the bank every Monday; salaries and petty cash come out.
    for (QDate d = start.addDays(1); d <= today; d = d.addDays(1)) {
        if (d.dayOfWeek() == Qt::Monday)
            entry(1, d, EntryKind::Deposit, QStringLiteral("Fee collection of the week"), qint64(between(90, 260)) * 1000);
        // Salaries go out only when the 1st of a month falls inside the range.
        if (d.day() == 1)
            entry(1, d, EntryKind::Withdrawal, QStringLiteral("Salaries of the staff"), qint64(between(380, 420)) * 1000);
        // Petty cash goes out on Thursdays that fall on an even day of the month.
        if (d.dayOfWeek() == Qt::Thursday && d.day() % 2 == 0)
            entry(1, d, EntryKind::Withdrawal, QStringLiteral("Petty cash"), qint64(between(8, 24)) * 1000);
    }
    entry(2, today.addDays(-3), EntryKind::Withdrawal, QStringLiteral("Security refund to a teacher who left"), 18500);

    const char* const heads[] = {"Electricity", "Gas", "Water", "Stationery", "Repairs and Maintenance", "Cleaning",
                                 "Sports", "Printing", "Transport Fuel", "Miscellaneous"};
    // highs[i] is the largest amount for heads[i]; the two arrays must stay in step.
    const int highs[] = {9000, 3000, 1500, 4000, 12000, 2500, 3500, 6000, 8000, 2000};
    qint64 id = 0;
    // Heads are saved with ids 1 to 10 in array order, which is why an expense below uses head +
    // 1.
    for (const char* h : heads)
        saveExpenseHead(db, rights, ++id, QString::fromLatin1(h));
    c.expenseHeads = int(id);
    const char* const details[] = {"bill of the month", "paid in cash", "as per voucher", "from the market", "invoice"};
    for (QDate d = start; d <= today; d = d.addDays(1)) {
        if (d.dayOfWeek() == Qt::Sunday)
            continue;
        // On each day but Sunday, zero to three expenses are drawn.
        const int n = between(0, 3);
        for (int i = 0; i < n; ++i) {
            const int head = between(0, 9);
            // Amounts are multiples of 50 from 100 up to the head's high: for Electricity,
            // between(2, 180) * 50 gives 100 to 9,000.
            const qint64 amount = qint64(between(2, highs[head] / 50)) * 50;
            saveExpense(db, rights, {0, d, head + 1, QString::fromLatin1(details[between(0, 4)]), QString::number(amount), user});
            ++c.expenses;
            c.expensesTotal += amount;
        }
    }

    struct AssetSeed {
        const char* name;
        const char* details;
        int qty;
        int cost;
    };
    const AssetSeed assets[] = {
        {"Student desks", "two seats, wooden", 240, 4500}, {"Teachers' chairs", "", 40, 1800},
        {"Computers", "computer lab", 15, 65000},          {"Multimedia projector", "hall and lab", 2, 85000},
        {"Generator", "25 kVA", 1, 450000},                 {"Water coolers", "", 3, 38000},
    };
    for (const AssetSeed& a : assets) {
        saveAsset(db, rights, {0, QString::fromLatin1(a.name), QString::fromLatin1(a.details), QString::number(a.qty),
                               QString::number(a.cost)});
        ++c.assets;
    }
    return c;
}

} // namespace school::demo
