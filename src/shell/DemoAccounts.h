// The demo school's books: two bank accounts with a month of deposits and withdrawals (one
// large enough to book the bank's withdrawal tax), expense heads with a month of expenses,
// and a few fixed assets, all entered through the books' own functions.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>

namespace school::demo {

struct DemoBooksCounts {
    int banks = 0;
    int bankEntries = 0;   // tax entries included
    int expenseHeads = 0;
    int expenses = 0;
    int assets = 0;
    qint64 expensesTotal = 0;
};

// The month before `today` up to `today`; `seed` draws the amounts (same seed, same books).
DemoBooksCounts makeDemoBooks(Db& db, const UserRights& rights, const QDate& today, quint32 seed, const QString& user);

} // namespace school::demo
