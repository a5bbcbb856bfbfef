#include "accounts/AccountsCheck.h"

#include "accounts/BankLedger.h"
#include "accounts/CashBook.h"

#include <QLocale>
#include <map>

namespace school::accounts {

std::vector<BooksProblem> checkBooks(Db& db)
{
    std::vector<BooksProblem> out;
    for (const LedgerProblem& p : checkBankLedgers(db))
        out.push_back({BooksProblem::Kind::BankBalance, p.detail});

    // The receipts of each day, from RecDetail, beside what the cash book counts that day.
    std::map<QDate, Money> ofDay;
    for (const Row& r : db.rows(QStringLiteral("select dat, sum(Rec) from RecDetail where Rec <> 0 group by dat")))
        ofDay[toDate(r[0])] = Money::fromDb(r[1]);
    for (const QVariant& v : db.column(QStringLiteral(
             "select distinct RecDate from MonthFee where Rec > 0 and RecDate is not null and not exists "
             "(select 1 from RecDetail where RecDetail.STID = MonthFee.STID and RecDetail.Mont = MonthFee.Mont)")))
        ofDay.try_emplace(toDate(v), Money());
    for (const auto& [day, receipts] : ofDay) {
        if (!day.isValid())
            continue;
        const Money counted = receiptsOfDay(db, day);
        if (counted != receipts)
            out.push_back({BooksProblem::Kind::CashBookReceipts,
                           QStringLiteral("%1: the cash book counts %2, the receipts of the day add up to %3 "
                                          "(a month's amount received that has no itemised receipt)")
                               .arg(QLocale::c().toString(day, QStringLiteral("dd-MMM-yyyy")), counted.text(2), receipts.text(2))});
    }
    return out;
}

} // namespace school::accounts
