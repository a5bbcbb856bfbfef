// The cash statements, drawn from the money records of the other parts every time they are
// asked for: fee receipts (RecDetail), expenses (Exp), the bank ledger (BStat), salaries paid
// (MonthSalary), advances (Advance) and security refunds (StaffSecurity).
//
// Each statement is built in memory for the one run that asks for it: there are no shared
// scratch rows that two workstations could empty under each other, and reading a statement
// writes nothing (month rows with an amount received but no itemised receipt, left by older
// versions, are read as one receipt on the month's receipt date instead of being written).
//
// What counts where:
//   - a receipt counts on its own date (not on the month's last receipt date), and a
//     correction of a month's amount received (receipt number 0, see BalanceAdjustment) on
//     the day it was made: cash in when positive, cash out when negative;
//   - expenses of one head and one day add up to one line;
//   - salaries count on the day of their salary row with the amount paid (not the amount due);
//   - a bank withdrawal is cash in, a deposit cash out; the bank's withdrawal tax never
//     reaches the cash: it is not cash in;
//   - the closing figure is income less expenditure, 0.00 (a number) when a side has no rows.
#pragma once

#include "core/Db.h"
#include "core/Money.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace school::accounts {

// ---- the daily expenditure statement ("Expenditure Details", rptCashBook1) ------------------

inline constexpr qint64 kSalaryLine = -99;
inline constexpr qint64 kBankDepositLine = 0;

struct DailyLine {
    qint64 hno = 0;                  // the expense head; kSalaryLine; kBankDepositLine
    QString headName;                // the head's name, "Salary", "Bank Deposite"
    std::array<Money, 31> days{};    // day 1 at index 0
    Money total() const;
};

struct DailyStatement {
    int month = 0;
    int year = 0;
    QString monthText;               // "Apr-2019"
    std::vector<DailyLine> lines;    // Salary, Bank Deposite, then every head in head order
    // "Daily Expenditure Statement for the month of :  " + month text
    QString heading() const;
    const DailyLine* line(qint64 hno) const;
};

// The months that have salaries, expenses or bank entries, oldest first ("Apr-2019").
struct CashMonth {
    int month = 0;
    int year = 0;
    QString text() const;
};
std::vector<CashMonth> cashBookMonths(Db& db);

// Needs the View right of "Expenses".
DailyStatement dailyExpenditure(Db& db, const UserRights& rights, int month, int year);

// ---- the cash transaction report ("Cash Transaction Report", rptCashRec) -------------------

struct CashLine {
    int sno = 0;
    QString name;          // Name1
    QDate date;            // Dat1
    QString className;     // Classes ("-" for lines other than fees)
    QString section;       // Sect
    Money in;              // A1
    Money out;             // A2
    qint64 receiptNo = 0;  // A4 (fee payments)
};

struct CashReport {
    QDate from;
    QDate to;
    std::vector<CashLine> lines;   // numbered 1, 2, 3 ... by date
    Money totalIn;
    Money totalOut;
    Money closing() const { return totalIn - totalOut; }
    // "From : dd/MMM/yyyy   To : dd/MMM/yyyy"
    QString heading() const;
};

// Needs the View right of "Other Accounts". Dates inclusive.
CashReport cashTransactions(Db& db, const UserRights& rights, const QDate& from, const QDate& to);

// ---- the cash flow statement (frmTrialB, rptTrialBal) --------------------------------------

struct FlowLine {
    QDate date;
    QString head;          // FC fee collection, Exp expense, SS salary paid, SP staff security paid
    QString detail;
    Money received;        // Rec
    Money paid;            // Paid
};

struct CashFlow {
    std::vector<FlowLine> lines;   // by date
    Money totalReceived;
    Money totalPaid;
    Money net() const { return totalReceived - totalPaid; }
};

// Needs the View right of "Other Accounts". Dates inclusive.
CashFlow cashFlow(Db& db, const UserRights& rights, const QDate& from, const QDate& to);

// The fee receipts of one day as the cash statements count them (the database check compares
// it with RecDetail): the sum of the day's receipt lines.
Money receiptsOfDay(Db& db, const QDate& day);

} // namespace school::accounts
