/*
 * Holds one shared set of generated schools, builds the single generation request every fee
 * benchmark makes, and removes a generated month so a loop can open it again.
 */
#include "common/FeeRunSchool.h"

namespace school::bench {

PreparedDbs<GeneratedSchool>& feeRunSchools()
{
    // The lambda fits the two-argument Make signature. generateSchool's third argument stays at
    // its default.
    static PreparedDbs<GeneratedSchool> all([](Db& db, int pupils) { return generateSchool(db, pupils); });
    return all;
}

fees::GenerationRequest feeRunRequest(const QString& month)
{
    fees::GenerationRequest q;
    q.month = month;
    q.heads.exam = q.heads.sports = q.heads.transport = true;
    q.transportDays = 20;
    q.fullDays = 30;
    q.lateFine = true;
    q.finePercent = 2;
    q.fineThreshold = 1000;
    q.dueDate = QDate(2016, 1, 10);
    return q;
}

void forgetFeeMonth(Db& db, const QString& month)
{
    Transaction t(db);
    // Deletes from the receipt details up to the month record, all in one transaction.
    db.exec(QStringLiteral("delete from RecDetail where Mont = ?"), {month});
    db.exec(QStringLiteral("delete from MonthFee where Mont = ?"), {month});
    db.exec(QStringLiteral("delete from FeeMonthCrt where Mont = ?"), {month});
    t.commit();
    // Runs after the commit, because PostgreSQL refuses vacuum inside a transaction. It refreshes
    // the statistics after the deletes.
    db.exec(db.isPostgres() ? QStringLiteral("vacuum analyze") : QStringLiteral("analyze"));
}

} // namespace school::bench
