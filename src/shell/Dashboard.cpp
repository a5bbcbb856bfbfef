/*
 * Computes the dashboard's figures with counts and sums run by the database, and formats month
 * texts and money for it. Each figure goes through countIf or sumIf, which first check that every
 * table they read exists and give zero otherwise; sumIf also turns a DbError into zero. The fee
 * figures depend on currentFeeMonthText, which needs monthText and nextMonthText to agree on the
 * "Mmm-yyyy" form.
 */
#include "shell/Dashboard.h"

#include "core/Options.h"

#include <QLocale>

namespace school {

namespace {

// Stops at the first missing table; an empty list gives true.
bool tablesExist(Db& db, std::initializer_list<const char*> tables)
{
    for (const char* t : tables)
        if (!db.tableExists(QString::fromLatin1(t)))
            return false;
    return true;
}

qint64 countIf(Db& db, const char* table, const QString& condition, const QVariantList& binds = {})
{
    // A missing table gives 0 instead of a query error, so a new database shows zeros.
    if (!tablesExist(db, {table}))
        return 0;
    return CountRows(db, QString::fromLatin1(table), condition, binds);
}

Money sumIf(Db& db, std::initializer_list<const char*> tables, const QString& sql, const QVariantList& binds = {})
{
    if (!tablesExist(db, tables))
        return {};
    try {
        return SumColumn(db, sql, binds);
    } catch (const DbError&) {
        // An older database without one of the columns: the figure shows 0, as a missing table does.
        return {};
    }
}

} // namespace

QString monthText(const QDate& date)
{
    return QLocale::c().monthName(date.month(), QLocale::ShortFormat) + QLatin1Char('-') +
           QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
}

QString nextMonthText(const QString& month)
{
    const QString t = month.trimmed();
    // Only the exact "Mmm-yyyy" shape is read, after trimming: "Feb-2024" passes, while
    // "February-2024" or "Feb 2024" gives "".
    if (t.size() != 8 || t.at(3) != QLatin1Char('-'))
        return {};
    bool ok = false;
    const int year = t.right(4).toInt(&ok);
    if (!ok)
        return {};
    // The three letters are matched case-insensitively against the C locale's short names, so
    // "feb-2024" finds m = 2, and QDate(2024, 2, 1).addMonths(1) gives "Mar-2024".
    for (int m = 1; m <= 12; ++m) {
        if (QLocale::c().monthName(m, QLocale::ShortFormat).compare(t.left(3), Qt::CaseInsensitive) == 0)
            return monthText(QDate(year, m, 1).addMonths(1));
    }
    return {};
}

QString currentFeeMonthText(Db& db, const QDate& today, bool* open)
{
    if (open)
        *open = false;
    if (!tablesExist(db, {"FeeMonthCrt"}))
        return monthText(today);
    // With several open months, the one with the highest SNO is taken.
    const Lookup openMonth =
        db.lookup(QStringLiteral("select Mont from FeeMonthCrt where Clos = 0 order by SNO desc limit 1"));
    if (openMonth.hasValue()) {
        if (open)
            *open = true;
        return openMonth.value.toString();
    }
    // With no open month, this takes the month after the newest row by SNO, closed or not; a text
    // that nextMonthText cannot read falls through to the calendar month.
    const Lookup last = db.lookup(QStringLiteral("select Mont from FeeMonthCrt order by SNO desc limit 1"));
    if (last.hasValue()) {
        const QString next = nextMonthText(last.value.toString());
        if (!next.isEmpty())
            return next;
    }
    return monthText(today);
}

DashboardFigures computeDashboard(Db& db, const QString& session, const QDate& today)
{
    DashboardFigures f;
    f.activeStudents = countIf(db, "Student", QStringLiteral("ACT = 1"));
    f.activeBoys = countIf(db, "Student", QStringLiteral("ACT = 1 and Gender = ?"), {QStringLiteral("Male")});
    f.activeGirls = countIf(db, "Student", QStringLiteral("ACT = 1 and Gender = ?"), {QStringLiteral("Female")});
    f.activeStaff = countIf(db, "Emp", QStringLiteral("ACT = 1"));
    f.withdrawals = countIf(db, "Withdraw", QStringLiteral("SchSession = ?"), {session});

    // The calendar month as a half-open range: for 17 May 2024 the bounds are 1 May 2024 inclusive
    // and 1 June 2024 exclusive, so no count of the month's days is needed.
    const QDate first(today.year(), today.month(), 1);
    f.expensesThisMonth = sumIf(db, {"Exp"}, QStringLiteral("select sum(Amount) from Exp where Dat >= ? and Dat < ?"),
                                {first, first.addMonths(1)});

    f.feeMonth = currentFeeMonthText(db, today, &f.feeMonthOpen);
    // Without an open fee month both fee figures stay at zero, even though feeMonth names the
    // month to open next.
    if (f.feeMonthOpen) {
        // These are inner joins, so a pupil whose section or class row is missing drops out of
        // both fee sums.
        const QString joins = QStringLiteral(
            " from MonthFee join Student on Student.sTID = MonthFee.STID"
            " join Sect on Sect.SecID = Student.SecID join Classes on Classes.ClassID = Sect.ClassID"
            " where Student.ACT = 1 and MonthFee.Mont = ?");
        // Only positive balances add up, so a pupil in credit does not lower what the others owe.
        f.feeBalances = sumIf(db, {"MonthFee", "Student", "Sect", "Classes"},
                              QStringLiteral("select sum(MonthFee.Bal)") + joins + QStringLiteral(" and MonthFee.Bal > 0"),
                              {f.feeMonth});
        f.feesThisMonth = sumIf(db, {"MonthFee", "Student", "Sect", "Classes"},
                                QStringLiteral("select sum(MonthFee.Total)") + joins, {f.feeMonth});
    }

    // Each column goes through coalesce, so a NULL part counts as 0 instead of making the whole
    // row's sum NULL.
    f.netPay = sumIf(db, {"BalSheet", "Emp"},
                     QStringLiteral("select sum(coalesce(BalSheet.Pay, 0) + coalesce(BalSheet.PrevC, 0)"
                                    " + coalesce(BalSheet.Pother, 0) - coalesce(BalSheet.DAdv, 0)"
                                    " - coalesce(BalSheet.DOP, 0) - coalesce(BalSheet.Dother, 0)"
                                    " - coalesce(BalSheet.DSec, 0))"
                                    " from BalSheet join Emp on Emp.EID = BalSheet.EID where Emp.ACT = 1"));
    f.salariesPaid = sumIf(db, {"MonthSalary"}, QStringLiteral("select sum(Paid) from MonthSalary"));
    return f;
}

QString dashboardMoney(const Money& sum)
{
    // Whole units, decimals cut off, thousands separated: 15250.75 shows "15,250".
    return Money::fromScaled(sum.scaled() / Money::kScale * Money::kScale).text(0);
}

void dashboardHousekeeping(Db& db)
{
    // All eight rows are set under one transaction and one commit.
    Transaction tx(db);
    for (int row : {12, 13, 14, 15, 16, 17, 18, 22})
        Options::setDefaultIfNull(db, row, Options::Column::Valu2, QStringLiteral("0"));
    tx.commit();
}

QString dashboardVersionText()
{
    return QStringLiteral("Version %1.%2.%3").arg(SCHOOL_VERSION_MAJOR).arg(SCHOOL_VERSION_MINOR).arg(SCHOOL_VERSION_PATCH);
}

} // namespace school
