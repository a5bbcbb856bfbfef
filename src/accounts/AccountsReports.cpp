/*
 * Builds the printed accounts reports. Where a report reads the database, its function first
 * checks the user's View right. Each function then sets up a ReportLayout with captions, columns
 * and totals. It pairs that layout with a ReportTable, either queried straight from SQL or filled
 * from ledger and cash-book objects built by the caller. Money goes into the rows as exact text,
 * and zero amounts are often left blank. runAccountsReport is the one step that hands a layout and
 * its rows to the report layer, carrying the landscape flag.
 */
#include "accounts/AccountsReports.h"

#include "reports/ReportRun.h"

#include <QLocale>

namespace school::accounts {

using report::Align;
using report::ColumnSpec;
using report::FieldFormat;
using report::ReportLayout;

namespace {

ReportLayout booksLayout(const char* name, const char* title)
{
    return ReportLayout::list(QString::fromLatin1(name), QString::fromLatin1(title));
}

void booksCaption(ReportLayout& r, const char* name, const QString& text)
{
    r.captionRow(QString::fromLatin1(name), text);
}

// A figure printed exactly (numeric text, read back exactly by the report's sums).
QVariant exact(Money m)
{
    return m.plainText(2);
}

// The C locale keeps the digits and separators fixed whatever the machine's locale. An invalid
// date gives an empty string, so an open-ended filter prints as "From :    To :".
QString ddMMyyyy(const QDate& d)
{
    return QLocale::c().toString(d, QStringLiteral("dd/MM/yyyy"));
}

// Dates inside the grids print as dd-MM-yyyy, while the captions use dd/MM/yyyy through ddMMyyyy.
const FieldFormat kBooksDate = FieldFormat::date(QStringLiteral("dd-MM-yyyy"));

} // namespace

AccountsReport bankListReport(Db& db, const UserRights& rights)
{
    requireRight(rights, kBankSection, Right::View);
    ReportLayout r = booksLayout("rptBank", "List of Banks");
    r.columns({{QStringLiteral("Code"), 900, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Bank Name"), 3600},
               {QStringLiteral("Account No."), 2600},
               {QStringLiteral("Contact #"), 2200}});
    // The rows come from the same SQL as the bank grid, so the four columns are BSNO, Name, AccNo
    // and Contact in that order.
    return {r, report::ReportTable::fromQuery(db, bankGrid().sql)};
}

QString statementTypeCaption(const std::optional<EntryKind>& kind)
{
    // With no kind chosen the caption reads "All Type Transactions"; otherwise it is the kind's
    // stored text.
    return kind ? entryKindText(*kind) : QStringLiteral("All Type Transactions");
}

AccountsReport bankStatementReport(Db& db, const UserRights& rights, qint64 bsno, const EntryFilter& filter)
{
    requireRight(rights, kBankSection, Right::View);
    const auto bank = loadBank(db, bsno);
    // The bank is looked up before any layout is built, so an unknown BSNO refuses the report with
    // the focus sent to the statement's bank box.
    if (!bank)
        throw Refusal(QStringLiteral("Bank"), QStringLiteral("Enter a valid Bank  please"), QStringLiteral("cboStatBank"));
    ReportLayout r = booksLayout("rptBankStat", "Bank Statement");
    booksCaption(r, "lblBank", QStringLiteral("Bank : ") + bank->name + QStringLiteral("  (A/C # ") + bank->accountNo +
                                   QLatin1Char(')'));
    booksCaption(r, "lblCriteria", QStringLiteral("From : ") + ddMMyyyy(filter.from) + QStringLiteral("   To :") +
                                       ddMMyyyy(filter.to) + QStringLiteral(",   Type : ") + statementTypeCaption(filter.kind));
    // The opening is the running balance of the bank's last entry before the start date. With no
    // start date nothing comes before the statement, so it is zero.
    const Money opening = filter.from.isValid() ? openingBalance(db, bsno, filter.from) : Money();
    // A zero opening prints as a bare "0" rather than with two decimals.
    booksCaption(r, "lblOpening", opening.isZero() ? QStringLiteral("Opening Balance :  0")
                                                   : QStringLiteral("Opening Balance : ") + opening.text(2));
    r.columns({{QStringLiteral("SNO"), 800, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Dated"), 1200, kBooksDate},
               {QStringLiteral("Type"), 1200},
               {QStringLiteral("Detail"), 3000},
               {QStringLiteral("Amount"), 1500, FieldFormat::number(2, true)},
               {QStringLiteral("Balance"), 1600, FieldFormat::number(2, true)},
               {QStringLiteral("User"), 1100}});
    report::ReportTable t;
    // The seven table names follow the seven layout columns in order. Type is rebuilt from the
    // parsed kind, so it prints as Deposite or Withdrawal whatever case or spaces W_D holds.
    t.columns = {"SNO", "Dated", "W_D", "Detail", "Amount", "Balance", "USR"};
    for (const BankEntry& e : bankEntries(db, bsno, filter))
        t.rows.push_back({e.nbr, e.date, entryKindText(e.kind), e.detail, exact(e.amount), exact(e.balance), e.user});
    return {r, t};
}

AccountsReport expenseReport(Db& db, const UserRights& rights, const ExpenseFilter& filter)
{
    requireRight(rights, Section::Expenses, Right::View);
    ReportLayout r = booksLayout("rptExp", "Expenses Details");
    // Either end of the date filter turns the caption into a range, with the missing end printed
    // empty; only with neither set does it read "All".
    booksCaption(r, "lblDate", QStringLiteral("Date  : ") + (filter.from.isValid() || filter.to.isValid()
                                                               ? QStringLiteral("From : ") + ddMMyyyy(filter.from) +
                                                                     QStringLiteral("   To : ") + ddMMyyyy(filter.to)
                                                               : QStringLiteral("All")));
    QString head = QStringLiteral("All");
    // A chosen head prints as its code, two spaces and its HName from ExpHead.
    if (filter.head) {
        const Lookup n = db.lookup(QStringLiteral("select HName from ExpHead where EHead = ?"), {*filter.head});
        head = QString::number(*filter.head) + QStringLiteral("  ") + n.text();
    }
    booksCaption(r, "lblHead", QStringLiteral("Exp. Head  : ") + head);
    booksCaption(r, "lblUser", QStringLiteral("User Name : ") + filter.user.value_or(QStringLiteral("All")));
    r.columns({{QStringLiteral("SNO"), 700, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Dated"), 1200, kBooksDate},
               {QStringLiteral("HD"), 600, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Head Name"), 2200},
               {QStringLiteral("Details"), 2900},
               {QStringLiteral("Amount"), 1400, FieldFormat::number(2, true)},
               {QStringLiteral("User"), 1100}});
    // Totals are indexed from zero over the columns (SNO is 0), so 5 sums Amount.
    r.totals({5});
    const Query q = expenseList(filter);
    return {r, report::ReportTable::fromQuery(db, q.sql, q.binds)};
}

AccountsReport assetReport(Db& db, const UserRights& rights)
{
    requireRight(rights, kAssetSection, Right::View);
    ReportLayout r = booksLayout("rptFixAss", "Fixed Assets");
    r.columns({{QStringLiteral("SNO"), 700, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Assets Name"), 2600},
               {QStringLiteral("Details"), 3000},
               {QStringLiteral("Quantity"), 1000, FieldFormat::integer()},
               {QStringLiteral("Unit Cost"), 1400, FieldFormat::number(2, true)},
               {QStringLiteral("Total Cost"), 1600, FieldFormat::number(2, true)}});
    // Index 5 is Total Cost, the only column summed.
    r.totals({5});
    return {r, report::ReportTable::fromQuery(db, assetList().sql)};
}

AccountsReport dailyExpenditureReport(const DailyStatement& s)
{
    ReportLayout r = booksLayout("rptCashBook1", "Daily Expenditure Statement");
    // 31 days side by side: A3 across (a printer with A4 only scales it down).
    r.page.paper = QPageSize::A3;
    r.page.orientation = QPageLayout::Landscape;
    r.font.pointSize = 6.5;
    booksCaption(r, "lblHeading", s.heading());
    // Head, days 1 to 31 and Total make 33 columns. The loop below names the table's HeadName, D1
    // to D31 and Total at the same time, so the two lists stay aligned.
    std::vector<ColumnSpec> specs{{QStringLiteral("Head"), 1600}};
    report::ReportTable t;
    t.columns << QStringLiteral("HeadName");
    for (int d = 1; d <= 31; ++d) {
        // Day cells print with no decimals; only the Total column has two.
        specs.push_back({QString::number(d), 620, FieldFormat::number(0, false)});
        t.columns << QStringLiteral("D%1").arg(d);
    }
    specs.push_back({QStringLiteral("Total"), 1400, FieldFormat::number(2, true)});
    t.columns << QStringLiteral("Total");
    r.columns(specs);
    std::vector<int> sums;
    // Indices 1 to 32 sum every day column and Total, leaving only the Head column (index 0)
    // unsummed.
    for (int c = 1; c <= 32; ++c)
        sums.push_back(c);
    r.totals(sums);
    for (const DailyLine& l : s.lines) {
        Row row;
        row << l.headName;
        for (const Money& d : l.days)
            row << (d.isZero() ? QVariant() : exact(d));
        row << exact(l.total());
        t.rows.push_back(row);
    }
    // The third member sets landscape, which runAccountsReport passes on to the report run.
    return {r, t, true};
}

AccountsReport cashTransactionReport(const CashReport& c)
{
    ReportLayout r = booksLayout("rptCashRec", "Cash Transaction Report");
    booksCaption(r, "lblHeading", c.heading());
    r.columns({{QStringLiteral("SNO"), 600, FieldFormat::integer(), Align::Center},
               {QStringLiteral("Description"), 3100},
               {QStringLiteral("Class"), 1000},
               {QStringLiteral("Sec"), 700},
               {QStringLiteral("Date"), 1250, kBooksDate},
               {QStringLiteral("Cash In"), 1400, FieldFormat::number(2, true)},
               {QStringLiteral("Cash Out"), 1400, FieldFormat::number(2, true)},
               {QStringLiteral("Rec. No"), 900, FieldFormat::integer(), Align::Center}});
    // Cash In and Cash Out (indices 5 and 6) are totalled. The footer's balance comes from the
    // CashReport itself, not from these sums.
    r.totals({5, 6});
    r.reportFooter.textRow(QStringLiteral("lblBalance"), QStringLiteral("Balance : ") + c.closing().plainText(2), Align::Right).bold();
    report::ReportTable t;
    t.columns = {"SNO", "Name1", "Classes", "Sect", "Dat1", "Cin", "Cot", "A4"};
    for (const CashLine& l : c.lines)
        t.rows.push_back({l.sno, l.name, l.className, l.section, l.date, l.in.isZero() ? QVariant() : exact(l.in),
                          l.out.isZero() ? QVariant() : exact(l.out), l.receiptNo > 0 ? QVariant(l.receiptNo) : QVariant()});
    return {r, t};
}

AccountsReport cashFlowReport(const CashFlow& f, const QDate& from, const QDate& to)
{
    ReportLayout r = booksLayout("rptTrialBal", "Cash Flow");
    booksCaption(r, "lblHeading", QStringLiteral("From : ") + ddMMyyyy(from) + QStringLiteral("   To : ") + ddMMyyyy(to));
    r.columns({{QStringLiteral("Date"), 1200, kBooksDate},
               {QStringLiteral("Head"), 700},
               {QStringLiteral("Detail"), 4600},
               {QStringLiteral("Received"), 1700, FieldFormat::number(2, true)},
               {QStringLiteral("Paid"), 1700, FieldFormat::number(2, true)}});
    // Received and Paid (indices 3 and 4) are totalled; the footer's net figure is taken from
    // CashFlow::net rather than worked out here.
    r.totals({3, 4});
    r.reportFooter.textRow(QStringLiteral("lblNet"), QStringLiteral("Net Cash Flow : ") + f.net().plainText(2), Align::Right).bold();
    report::ReportTable t;
    t.columns = {"Dat", "THead", "Detail", "Rec", "Paid"};
    for (const FlowLine& l : f.lines)
        t.rows.push_back({l.date, l.head, l.detail, exact(l.received), exact(l.paid)});
    return {r, t};
}

report::ReportDocument runAccountsReport(Db& db, const AccountsReport& r)
{
    report::ReportFlags flags;
    flags.landscape = r.landscape;
    return report::RunReport(db, r.layout, r.rows, flags);
}

} // namespace school::accounts
