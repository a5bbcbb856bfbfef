/*
 * Implements the payroll helpers: two PostgreSQL advisory locks held for the rest of the
 * transaction, writing and reading month texts in the "Mar-2024" form, and the pay and net-salary
 * arithmetic. On other databases the lock functions do nothing.
 */
#include "payroll/PayrollCommon.h"

#include "core/InputLimits.h"
#include "core/Money.h"
#include "core/Refusal.h"

#include <QStringList>

namespace school::payroll {

namespace {

// Both locks share this first key. The second key hashes the current schema with a ":payroll" or
// ":staff" suffix, which keeps the two locks, and each schema, apart.
constexpr int kPayrollLock = 640415;   // PostgreSQL advisory lock key (with the schema)

const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

void lockPayroll(Db& db)
{
    // The lock is requested only when firstTimeInTransaction agrees for the "payroll" tag, and
    // pg_advisory_xact_lock releases it at commit or rollback.
    if (db.isPostgres() && db.firstTimeInTransaction(QStringLiteral("payroll")))
        db.exec(QStringLiteral("select pg_advisory_xact_lock(?, hashtext(current_schema() || ':payroll'))"),
                {kPayrollLock});
}

void lockStaffNumbers(Db& db)
{
    if (db.isPostgres() && db.firstTimeInTransaction(QStringLiteral("staff numbers")))
        db.exec(QStringLiteral("select pg_advisory_xact_lock(?, hashtext(current_schema() || ':staff'))"),
                {kPayrollLock});
}

QString salaryMonthText(int month, int year)
{
    if (month < 1 || month > 12)
        return {};
    // (3, 2024) gives "Mar-2024", while month 0 or 13 gives an empty string.
    return QString::fromLatin1(kMonthNames[month - 1]) + QLatin1Char('-') + QString::number(year);
}

QString SalaryMonth::text() const { return salaryMonthText(month, year); }

SalaryMonth SalaryMonth::next() const
{
    // Dec-2024 moves to Jan-2025; every other month keeps its year.
    return month == 12 ? SalaryMonth{1, year + 1} : SalaryMonth{month + 1, year};
}

std::optional<SalaryMonth> parseSalaryMonth(const QString& text)
{
    const QString t = text.trimmed();
    // The text must be exactly eight characters with the hyphen fourth, so only four-digit years
    // pass: "Mar-24" is rejected.
    if (t.size() != 8 || t.at(3) != QLatin1Char('-'))
        return std::nullopt;
    const QString name = t.left(3).toLower();
    int month = 0;
    // Both sides are lowercased, so "MAR", "mar" and "Mar" all give month 3.
    for (int i = 0; i < 12; ++i)
        if (name == QString::fromLatin1(kMonthNames[i]).toLower())
            month = i + 1;
    bool ok = false;
    const int year = t.mid(4).toInt(&ok);
    // toInt accepts a leading plus sign, so "Mar-+999" would parse as 999 without the explicit '+'
    // test. Years outside kEarliestYear..kLatestYear are also rejected.
    if (month == 0 || !ok || t.mid(4).contains(QLatin1Char('+')) || year < kEarliestYear || year > kLatestYear)
        return std::nullopt;
    return SalaryMonth{month, year};
}

SalaryMonth requireSalaryMonth(const QString& text, const QString& field)
{
    const auto m = parseSalaryMonth(text);
    if (!m)
        throw Refusal(QStringLiteral("Month"),
                      QStringLiteral("\"%1\" is not a salary month. Write the first three letters of the month, "
                                     "a hyphen and the year, for example Mar-2024.")
                          .arg(text.trimmed()),
                      field);
    return *m;
}

qint64 payForDays(qint64 grossPay, qint64 days)
{
    // The divisor is 30 for every month, whatever the calendar month's length.
    return Money::units(grossPay).mulDivWhole(days, 30);
}

qint64 netSalary(qint64 pay, qint64 prevC, qint64 pother, qint64 dadv, qint64 dop, qint64 dother, qint64 dsec)
{
    // Example: pay 10000, prevC 500 and pother 0, less dadv 1000, dop 0, dother 200 and dsec 300,
    // give 9000.
    return pay + prevC + pother - dadv - dop - dother - dsec;
}

} // namespace school::payroll
