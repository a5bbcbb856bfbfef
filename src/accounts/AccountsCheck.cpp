/*
 * Checks the accounts for inconsistencies and returns each finding as a BooksProblem. checkBooks
 * first turns each bank ledger problem into a BankBalance entry, then appends a CashBookReceipts
 * entry for every day whose receipts differ from the cash book. An amount too large for Money
 * becomes a single finding for the bank check, or one finding per affected day for receipts, so
 * the remaining checks still run.
 */
#include "accounts/AccountsCheck.h"

#include "accounts/BankLedger.h"
#include "accounts/CashBook.h"

#include <QLocale>
#include <map>

namespace school::accounts {

namespace {

// The day-by-day comparison; an amount beyond the program's range throws MoneyOverflow.
void compareReceiptDays(Db& db, std::vector<BooksProblem>& out)
{
    // The receipts of each day, from RecDetail, beside what the cash book counts that day.
    std::map<QDate, QVariant> ofDay;
    // Only rows with a non-zero Rec add to a day's sum.
    for (const Row& r : db.rows(QStringLiteral("select dat, sum(Rec) from RecDetail where Rec <> 0 group by dat")))
        ofDay[toDate(r[0])] = r[1];
    // try_emplace adds days with fee money received but no itemised receipt, with a sum of 0, and
    // leaves a day already summed as it is: a day with 500 itemised keeps 500.
    for (const QVariant& v : db.column(QStringLiteral(
             "select distinct RecDate from MonthFee where Rec > 0 and RecDate is not null and not exists "
             "(select 1 from RecDetail where RecDetail.STID = MonthFee.STID and RecDetail.Mont = MonthFee.Mont)")))
        ofDay.try_emplace(toDate(v), QVariant(0));
    // std::map keeps the days in ascending order, so the findings come out by date.
    for (const auto& [day, sum] : ofDay) {
        // Days that are not valid dates are skipped.
        if (!day.isValid())
            continue;
        // The C locale keeps the month abbreviation the same whatever the user's language.
        const QString dayText = QLocale::c().toString(day, QStringLiteral("dd-MMM-yyyy"));
        try {
            const Money receipts = Money::fromDb(sum);
            const Money counted = receiptsOfDay(db, day);
            if (counted != receipts)
                out.push_back({BooksProblem::Kind::CashBookReceipts,
                               QStringLiteral("%1: the cash book counts %2, the receipts of the day add up to %3 "
                                              "(a month's amount received that has no itemised receipt)")
                                   .arg(dayText, counted.text(2), receipts.text(2))});
        } catch (const MoneyOverflow&) {
            // The overflow is caught for each day, so one bad day does not stop the check of the
            // others.
            out.push_back({BooksProblem::Kind::CashBookReceipts,
                           QStringLiteral("%1: the receipts of the day are beyond the amounts the program takes").arg(dayText)});
        }
    }
}

} // namespace

std::vector<BooksProblem> checkBooks(Db& db)
{
    std::vector<BooksProblem> out;
    try {
        for (const LedgerProblem& p : checkBankLedgers(db))
            out.push_back({BooksProblem::Kind::BankBalance, p.detail});
    } catch (const MoneyOverflow&) {
        out.push_back({BooksProblem::Kind::BankBalance,
                       QStringLiteral("The bank ledger holds an amount beyond the amounts the program takes.")});
    }
    // Runs after the bank check even if that check overflowed, so both kinds of findings can
    // appear together.
    compareReceiptDays(db, out);
    return out;
}

} // namespace school::accounts
