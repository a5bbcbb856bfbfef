// The invariants of the books, for the database check: every bank balance is the running sum
// of its entries (in date order), and the receipts the cash book counts on a day are the
// receipts of that day.
#pragma once

#include "core/Db.h"

#include <QString>
#include <vector>

namespace school::accounts {

struct BooksProblem {
    enum class Kind { BankBalance, CashBookReceipts };
    Kind kind = Kind::BankBalance;
    QString detail;
};

std::vector<BooksProblem> checkBooks(Db& db);

} // namespace school::accounts
