// Checks that the school's data hang together: the rules the program keeps as it writes, read
// back from the tables. Meant for a "check database" tool and for the tests of anything that
// writes much at once (the demo school). It only reads.
//
// What it checks:
//   - the fee account of every pupil: month rows in order of SNO, each row's Prev the previous
//     row's Bal, Total = every head (tuition ... miscellaneous, stationery, board fee, fine,
//     late fine) less the discount, Gtotal = Total + Prev, Bal = Gtotal - Rec, no balance left
//     uncarried (NULL), no amount beyond the largest the program takes;
//   - the receipts: RecDetail of a pupil and month add up to that month row's Rec, and no
//     receipt stands for a month row that does not exist;
//   - every active pupil's class exists, and his section exists and belongs to that class;
//   - exactly one active session;
//   - at most one open fee month;
//   - the pupils of one sibling group have the same father's name (trimmed, any letter case);
//   - the salaries and advances of the staff (payroll::checkPayroll).
#pragma once

#include "core/Db.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace school {

enum class CheckKind {
    BalanceChain,       // Prev is not the previous row's Bal
    GrandTotal,         // Gtotal is not Total + Prev
    Balance,            // Bal is not Gtotal - Rec
    NotCarried,         // Gtotal or Bal is empty
    Receipts,           // RecDetail does not add up to Rec
    ReceiptWithoutRow,  // RecDetail for a month the pupil has no row for
    PupilClass,         // the class or section of an active pupil is missing or does not match
    ActiveSession,      // not exactly one active session
    OpenMonth,          // more than one open fee month
    SiblingFather,      // a sibling group with different fathers' names
    MonthTotal,         // Total is not the sum of every head less the discount
    AmountRange,        // an amount of a month row beyond Money::kMaxAmount
    ExamMarks,          // a marks row of no pupil, of no subject of its class, or of a class the pupil left
    ExamResults,        // a result that is not the sum of its marks rows, or a result without marks
    SalaryChain,        // a salary month's PrevT is not the employee's previous Bal
    SalaryBalance,      // a salary month's Bal is not PrevT + Total - Paid
    AdvanceBalance,     // an advance row's Bal is not the running balance
    OpenSalaryMonth,    // more than one open salary month
    BankBalance,        // a bank entry's balance is not the running sum of the bank's entries
    CashBookReceipts,   // the receipts the cash book counts on a day differ from that day's receipts
    AttendanceMark,     // an attendance day holding something else than P, L, A or S
    AttendanceDay,      // an attendance mark on a day the month lacks (D31 of April)
    AttendanceSheet,    // two sheets of a pupil's month, a sheet of nobody, a month that is none
    ExamDocuments,      // a date-sheet paper of no subject, roll numbers that differ within a pupil's exam rows
    Withdrawal,         // an active pupil with a withdrawal row, a withdrawal row named "Section:"
    PromotionMap,       // a saved map row of the active session aimed at a class or section that does not exist
    SmsQueue,           // SMS queue rows of no message, of no state, or twice for one recipient
    ClassTests,         // more than one active test, test rows of no test, test marks above their total
    StoreAccount,       // a supplier's balance or a purchase card's account entry that does not add up
    ReceiptTrail,       // a receipt that differs from what the audit trail says was posted (fees::checkReceiptTrail)
};

struct CheckProblem {
    CheckKind kind;
    qint64 stid = 0;       // the pupil, where there is one
    QString mont;          // the month, where there is one
    QString detail;        // what was found, for a person to read
};

struct CheckReport {
    std::vector<CheckProblem> problems;
    int pupilsChecked = 0;
    int monthRowsChecked = 0;
    int receiptsChecked = 0;

    bool ok() const { return problems.empty(); }
    // The problems of one kind.
    std::vector<CheckProblem> of(CheckKind kind) const;
    // One line a problem, for a message or a log.
    QStringList lines() const;
};

QString checkKindCaption(CheckKind kind);

// Runs every check. Reads only; throws DbError when a table cannot be read.
CheckReport checkDatabase(Db& db);

} // namespace school
