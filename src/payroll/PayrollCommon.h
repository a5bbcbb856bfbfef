// What every part of the payroll shares: its two rights sections, the one lock that every write
// of salaries, advances and deposits takes, the salary month text, and pay by days.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>
#include <optional>

namespace school::payroll {

// The staff register, categories and designations.
inline constexpr Section kStaffBasics = Section::StaffBasics;
// Salary structures, salary months, payments, advances, deposits and every salary report.
inline constexpr Section kStaffAccounts = Section::StaffAccounts;

// Salaries, advances and deposits are written one workstation at a time: SQLite's write
// transaction already serialises them; PostgreSQL takes a lock held to the end of the
// transaction. Taken before anything that is written back is read.
void lockPayroll(Db& db);
// New employee numbers likewise.
void lockStaffNumbers(Db& db);

// A salary month: "Mar-2024" with its month number and year.
struct SalaryMonth {
    int month = 0;
    int year = 0;
    QString text() const;
    // Months in order: year, then month.
    int ordinal() const { return year * 12 + month - 1; }
    SalaryMonth next() const;
    static SalaryMonth of(const QDate& d) { return SalaryMonth{d.month(), d.year()}; }
};

// The first three letters of the English month name, "-" and the year ("Mar-2024").
QString salaryMonthText(int month, int year);
// Reads "Mar-2024" (the letters in any case, blanks around it ignored); none for anything else
// or a year outside 1900..2099.
std::optional<SalaryMonth> parseSalaryMonth(const QString& text);
// As parseSalaryMonth, refusing (title "Month") what is not a month text.
SalaryMonth requireSalaryMonth(const QString& text, const QString& field = {});

// The pay for `days` of a monthly salary of 30 days: gross × days / 30, a half rounded away
// from zero (10,001 for 15 days is 5,001). The one rule of every salary screen and of generation.
qint64 payForDays(qint64 grossPay, qint64 days);
// The month's net salary: pay and additions less the deductions.
qint64 netSalary(qint64 pay, qint64 prevC, qint64 pother, qint64 dadv, qint64 dop, qint64 dother, qint64 dsec);

} // namespace school::payroll
