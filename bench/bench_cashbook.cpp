// The cash statements of a busy month and a long bank ledger:
//   - CashTransactionMonth: the cash transaction report of one month (20,000 receipts, 1,000 expenses,
//     300 salaries, 200 bank entries), beside a reference that only reads the same source rows
//     (one plain select per table, no joins, no sorting) in the same run;
//   - BankLedgerEdit: changing the amount of the first entry of a 2,000-entry ledger (every later
//     balance moves), beside a reference that updates one row in its own transaction.
// Each on SQLite, and on PostgreSQL when SCHOOL_TEST_PG_* names a server.
#include "common/BenchDb.h"

#include "accounts/BankLedger.h"
#include "accounts/CashBook.h"
#include "store/Schema.h"

#include <benchmark/benchmark.h>

using namespace school;
using namespace school::accounts;

namespace {

// Every date fillMonth writes falls inside this range: kFrom.addDays(i % 30) runs from April 1 (i
// % 30 = 0) to April 30 (i % 30 = 29).
const QDate kFrom(2015, 4, 1);
const QDate kTo(2015, 4, 30);
// Used both as the number of pupils and of receipts: pupil i gets exactly one receipt, with STID
// and receipt number both i.
constexpr int kReceipts = 20000;
// Ledger entries are dated one day apart from 2010-01-01, so entry 2000 falls on day 1999 after
// it.
constexpr int kLedger = 2000;

// Builds the schema and everything but the bank entries in one transaction. The bank entries are
// saved after the commit through saveBankEntry, the program's own path, rather than by plain
// inserts.
void fillMonth(Db& db)
{
    ensureSchema(db);
    Transaction tx(db);
    db.exec("insert into Classes (ClassID, Name, CLevel, ELID) values (1, 'One', 'S', 1)");
    db.exec("insert into Sect (SecID, NAME, ClassID, SecGender) values (1, 'A', 1, 'Boys')");
    std::vector<QVariantList> pupils, receipts, expenses, salaries;
    for (int i = 1; i <= kReceipts; ++i) {
        pupils.push_back({i, i, QStringLiteral("Pupil %1").arg(i)});
        // The receipt amount is 1500 + i % 700; for example, i = 701 gives 1501 and i = 699 gives
        // 2199.
        receipts.push_back({1, i, QStringLiteral("Apr-2015"), kFrom.addDays(i % 30), i, 1500 + i % 700});
    }
    db.execMany("insert into Student (SNO, sTID, Name, FName, ClassID, SecID, ACT, BusID, GID) values (?, ?, ?, 'F', 1, 1, 1, 0, 0)",
                pupils);
    db.execMany("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession) "
                "values (?, ?, ?, ?, ?, 0, ?, 0, '2015-16')",
                receipts);
    // Ten heads, so that EHead = i % 10 + 1 (1 to 10) in the expenses below always names one of
    // them.
    for (int h = 1; h <= 10; ++h)
        db.exec("insert into ExpHead (EHead, HName) values (?, ?)", {h, QStringLiteral("Head %1").arg(h)});
    for (int i = 1; i <= 1000; ++i)
        expenses.push_back({i, kFrom.addDays(i % 30), i % 10 + 1, 100 + i % 900});
    db.execMany("insert into Exp (SNO, Dat, EHead, HName, Details, Amount, USR) values (?, ?, ?, 'h', 'd', ?, 'u')", expenses);
    // Salaries are dated in the first five days of the month (e % 5 gives offsets 0 to 4).
    for (int e = 1; e <= 300; ++e) {
        db.exec("insert into Emp (EID, Name) values (?, ?)", {e, QStringLiteral("Teacher %1").arg(e)});
        salaries.push_back({e, QStringLiteral("Teacher %1").arg(e), kFrom.addDays(e % 5), 30000, 30000});
    }
    db.execMany("insert into MonthSalary (SNO, EID, Name, Mont, Dat, Total, Paid, Bal) values (1, ?, ?, 'Apr-2015', ?, ?, ?, 0)",
                salaries);
    db.exec("insert into Bank (BSNO, Name, AccNo, Contact) values (1, 'City Bank', '1', '1')");
    tx.commit();
    // A withdrawal when i % 3 is 0 (i = 0, 3, ... 198, that is 67 of the 200 entries); a deposit
    // otherwise.
    for (int i = 0; i < 200; ++i)
        saveBankEntry(db, UserRights::all(), {0, 1, kFrom.addDays(i % 30), i % 3 ? EntryKind::Deposit : EntryKind::Withdrawal,
                                              QStringLiteral("entry"), QStringLiteral("1000"), QStringLiteral("u")});
}

// Builds a fresh filled database for each case. The reference counts rows from four plain selects;
// the real case counts the report's lines. The lines counter keeps the last iteration's count.
void CashTransactionMonth(benchmark::State& state, Dialect kind, bool reference)
{
    auto b = bench::BenchDb::make(kind);
    if (!b) {
        state.SkipWithError("no PostgreSQL server configured");
        return;
    }
    fillMonth(b->db());
    std::size_t lines = 0;
    for (auto _ : state) {
        if (reference) {
            lines = b->db().rows("select dat, STID, Rec, RecNo from RecDetail where dat >= ? and dat <= ?", {kFrom, kTo}).size();
            lines += b->db().rows("select Dat, EHead, Amount from Exp where Dat >= ? and Dat <= ?", {kFrom, kTo}).size();
            lines += b->db().rows("select Dat, Name, Paid from MonthSalary where Dat >= ? and Dat <= ?", {kFrom, kTo}).size();
            lines += b->db().rows("select Dat, W_D, Amount from BStat where Dat >= ? and Dat <= ?", {kFrom, kTo}).size();
        } else {
            lines = cashTransactions(b->db(), UserRights::all(), kFrom, kTo).lines.size();
        }
        // Keeps the count live so that the timed reads cannot be dropped as unused.
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
}

// Fills a 2,000-deposit ledger in one transaction before timing. Each iteration then changes one
// amount, either through saveBankEntry or, for the reference, by a single-row update.
void BankLedgerEdit(benchmark::State& state, Dialect kind, bool reference)
{
    auto b = bench::BenchDb::make(kind);
    if (!b) {
        state.SkipWithError("no PostgreSQL server configured");
        return;
    }
    Db& db = b->db();
    ensureSchema(db);
    db.exec("insert into Bank (BSNO, Name, AccNo, Contact) values (1, 'City Bank', '1', '1')");
    {
        Transaction tx(db);
        for (int i = 0; i < kLedger; ++i)
            saveBankEntry(db, UserRights::all(), {0, 1, QDate(2010, 1, 1).addDays(i), EntryKind::Deposit, QStringLiteral("entry"),
                                                  QStringLiteral("100.25"), QStringLiteral("u")});
        tx.commit();
    }
    int n = 0;
    for (auto _ : state) {
        // The amount cycles through 50 values: n = 1 gives "201.50", n = 49 gives "249.50" and n =
        // 50 gives "200.50".
        const QString amount = QStringLiteral("%1.50").arg(200 + (++n % 50));
        if (reference) {
            Transaction tx(db);
            // The reference touches only this row; no later balance is recomputed.
            db.exec("update BStat set Amount = ? where Nbr = 1", {amount.toDouble()});
            tx.commit();
        } else {
            // Passes 1 where the fill passed 0, with the first entry's date and kind, aiming at
            // the entry the reference updates as Nbr = 1. Only the amount differs from what was
            // saved.
            saveBankEntry(db, UserRights::all(), {1, 1, QDate(2010, 1, 1), EntryKind::Deposit, QStringLiteral("entry"), amount,
                                                  QStringLiteral("u")});
        }
    }
    state.counters["entries"] = kLedger;
}

} // namespace

// Each operation is registered four times: program and reference, on SQLite and on PostgreSQL.
BENCHMARK_CAPTURE(CashTransactionMonth, SQLite, Dialect::SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CashTransactionMonth, SQLite_reference, Dialect::SQLite, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CashTransactionMonth, PostgreSQL, Dialect::PostgreSQL, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CashTransactionMonth, PostgreSQL_reference, Dialect::PostgreSQL, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BankLedgerEdit, SQLite, Dialect::SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BankLedgerEdit, SQLite_reference, Dialect::SQLite, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BankLedgerEdit, PostgreSQL, Dialect::PostgreSQL, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BankLedgerEdit, PostgreSQL_reference, Dialect::PostgreSQL, true)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
