// The printed books: the bank list and statement, the expense list, the fixed assets, the
// daily expenditure statement, the cash transaction report and the cash flow. Each is laid
// out through the report layer from rows built here (the cash statements in memory, for the
// one run), with the school's header; the preview shows, prints and saves them as PDF.
#pragma once

#include "accounts/BankLedger.h"
#include "accounts/CashBook.h"
#include "accounts/Expenses.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"

namespace school::accounts {

// A layout with the rows it prints.
struct AccountsReport {
    report::ReportLayout layout;
    report::ReportTable rows;
    bool landscape = false;
};

// rptBank: BSNo, Name, AccNo, Contact. View right of "Other Accounts".
AccountsReport bankListReport(Db& db, const UserRights& rights);
// rptBankStat: the statement of one bank with its captions ("Bank : ", "From : ... To :...,
// Type : ...", "Opening Balance : ..."). View right of "Other Accounts".
AccountsReport bankStatementReport(Db& db, const UserRights& rights, qint64 bsno, const EntryFilter& filter);
// The type caption of the statement: "All Type Transactions", "Deposite" or "Withdrawal".
QString statementTypeCaption(const std::optional<EntryKind>& kind);

// rptExp, headed "Date  : ", "Exp. Head  : ", "User Name : ". View right of "Expenses".
AccountsReport expenseReport(Db& db, const UserRights& rights, const ExpenseFilter& filter);
// rptFixAss. View right of "General Sections".
AccountsReport assetReport(Db& db, const UserRights& rights);

// rptCashBook1 (landscape): HeadName, days 1 to 31, Total.
AccountsReport dailyExpenditureReport(const DailyStatement& s);
// rptCashRec: SNO, Name1, Classes, Sect, Dat1, Cin, Cot, A4 with the closing balance.
AccountsReport cashTransactionReport(const CashReport& r);
// rptTrialBal: Dat, THead, Detail, Rec, Paid with the totals and their difference.
AccountsReport cashFlowReport(const CashFlow& f, const QDate& from, const QDate& to);

// Lays the report out with the school's header, as the preview would show it.
report::ReportDocument runAccountsReport(Db& db, const AccountsReport& r);

} // namespace school::accounts
