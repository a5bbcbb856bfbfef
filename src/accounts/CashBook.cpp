/*
 * Builds the school's cash reports for a month or a date range: a per-day grid of expenditure by
 * head, a numbered list of cash in and out, a cash-flow list, and the fee total of one day.
 * Helpers in the unnamed namespace each read one source through Db into plain rows: fee receipts,
 * expenses grouped by head and day, bank deposits and withdrawals without the withdrawal tax,
 * salaries paid and security paid. The public functions check the caller's right and the dates,
 * merge those rows, stably sort them by date and add up the totals. Nothing here writes to the
 * database.
 */
#include "accounts/CashBook.h"

#include "accounts/BankLedger.h"

#include <QLocale>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace school::accounts {

namespace {

QString shortMonthName(int month)
{
    // The C locale keeps the month name independent of the workstation's language, so month 3
    // always gives "Mar".
    return QLocale::c().monthName(month, QLocale::ShortFormat);
}

// One fee line of a pupil: a positive amount is money received, a negative one is a correction
// paid back.
struct FeeReceipt {
    QDate date;
    qint64 stid = 0;
    QString name;
    QString className;
    QString section;
    Money amount;
    qint64 receiptNo = 0;
};

// Every receipt line dated from..to: the itemised receipts (and corrections) of RecDetail, and
// the amount received of month rows that have none itemised, on the month's receipt date.
std::vector<FeeReceipt> feeReceipts(Db& db, const QDate& from, const QDate& to)
{
    std::vector<FeeReceipt> out;
    // %1 is filled with the table of each query so both share these joins; the left joins keep a
    // receipt whose pupil, class or section is gone, with empty names.
    const QString pupil = QStringLiteral(
        "left join Student on Student.sTID = %1.STID left join Classes on Classes.ClassID = Student.ClassID "
        "left join Sect on Sect.SecID = Student.SecID ");
    // Rows with Rec 0 are left out; negative Rec rows are kept and the callers show them as
    // adjustments.
    for (const Row& r : db.rows(QStringLiteral("select RecDetail.dat, RecDetail.STID, Student.Name, Classes.Name, Sect.NAME, "
                                               "RecDetail.Rec, RecDetail.RecNo from RecDetail ") +
                                    pupil.arg(QStringLiteral("RecDetail")) +
                                    QStringLiteral("where RecDetail.Rec <> 0 and RecDetail.dat >= ? and RecDetail.dat <= ?"),
                                {from, to}))
        out.push_back({toDate(r[0]), Money::unitsOf(r[1]), r[2].toString(), r[3].toString(), r[4].toString(),
                       Money::fromDb(r[5]), Money::unitsOf(r[6])});
    // A month row counts only when its Rec is positive and RecDetail has no line for that pupil
    // and month, so a month that is itemised is never counted twice.
    for (const Row& r : db.rows(QStringLiteral("select MonthFee.RecDate, MonthFee.STID, Student.Name, Classes.Name, Sect.NAME, "
                                               "MonthFee.Rec, MonthFee.FRecpt from MonthFee ") +
                                    pupil.arg(QStringLiteral("MonthFee")) +
                                    QStringLiteral("where MonthFee.Rec > 0 and MonthFee.RecDate >= ? and MonthFee.RecDate <= ? "
                                                   "and not exists (select 1 from RecDetail where RecDetail.STID = MonthFee.STID "
                                                   "and RecDetail.Mont = MonthFee.Mont)"),
                                {from, to}))
        out.push_back({toDate(r[0]), Money::unitsOf(r[1]), r[2].toString(), r[3].toString(), r[4].toString(),
                       Money::fromDb(r[5]), Money::unitsOf(r[6])});
    // Orders by date, then class, section, pupil name and receipt number; the stable sort keeps
    // RecDetail lines before MonthFee lines when all of these tie.
    std::stable_sort(out.begin(), out.end(), [](const FeeReceipt& a, const FeeReceipt& b) {
        return std::tie(a.date, a.className, a.section, a.name, a.receiptNo) <
               std::tie(b.date, b.className, b.section, b.name, b.receiptNo);
    });
    return out;
}

struct HeadDay {
    qint64 head = 0;
    QString name;
    QDate date;
    Money amount;
};

// The expenses of one head and one day added up, by date and head.
std::vector<HeadDay> expensesByHeadAndDay(Db& db, const QDate& from, const QDate& to)
{
    std::vector<HeadDay> out;
    // max(coalesce(...)) gives one name per group: the head's name in ExpHead, or the name stored
    // on the expense when the head has no ExpHead row.
    for (const Row& r : db.rows(QStringLiteral("select Exp.EHead, max(coalesce(ExpHead.HName, Exp.HName)), Exp.Dat, sum(Exp.Amount) "
                                               "from Exp left join ExpHead on ExpHead.EHead = Exp.EHead "
                                               "where Exp.Dat >= ? and Exp.Dat <= ? group by Exp.EHead, Exp.Dat "
                                               "order by Exp.Dat, Exp.EHead"),
                                {from, to}))
        out.push_back({Money::unitsOf(r[0]), r[1].toString(), toDate(r[2]), Money::fromDb(r[3])});
    return out;
}

struct BankMove {
    QDate date;
    QString bank;
    EntryKind kind = EntryKind::Deposit;
    Money amount;
};

// Deposits and withdrawals that moved cash: the bank's withdrawal tax is left out.
std::vector<BankMove> bankMoves(Db& db, const QDate& from, const QDate& to)
{
    std::vector<BankMove> out;
    // The left join keeps entries whose bank is gone; they carry an empty bank name.
    for (const Row& r : db.rows(QStringLiteral("select BStat.Dat, Bank.Name, BStat.W_D, BStat.Amount, BStat.Detail from BStat "
                                               "left join Bank on Bank.BSNO = BStat.BSNO "
                                               "where BStat.Dat >= ? and BStat.Dat <= ? order by BStat.Dat, BStat.Nbr"),
                                {from, to})) {
        const auto kind = entryKindFromText(r[2].toString());
        // An entry whose W_D text is neither known kind is skipped.
        if (!kind)
            continue;
        // Any withdrawal whose detail is exactly the tax text is treated as the tax and left out,
        // so it moves no cash in these reports.
        if (*kind == EntryKind::Withdrawal && r[4].toString() == withdrawalTaxDetail())
            continue;
        // paisaOf rounds the stored REAL to two decimals, as the ledger's header requires for
        // BStat amounts.
        out.push_back({toDate(r[0]), r[1].toString(), *kind, paisaOf(r[3])});
    }
    return out;
}

struct StaffMove {
    QDate date;
    qint64 eid = 0;
    QString name;
    Money amount;
};

std::vector<StaffMove> salariesPaid(Db& db, const QDate& from, const QDate& to)
{
    std::vector<StaffMove> out;
    // The name comes from MonthSalary's own column, not from Emp.
    for (const Row& r : db.rows(QStringLiteral("select Dat, EID, Name, Paid from MonthSalary where Paid > 0 and Dat >= ? and Dat <= ? "
                                               "order by Dat, EID"),
                                {from, to}))
        out.push_back({toDate(r[0]), Money::unitsOf(r[1]), r[2].toString(), Money::fromDb(r[3])});
    return out;
}

std::vector<StaffMove> securityPaid(Db& db, const QDate& from, const QDate& to)
{
    std::vector<StaffMove> out;
    // The left join keeps a payment whose employee is gone, with an empty name.
    for (const Row& r : db.rows(QStringLiteral("select StaffSecurity.dat, StaffSecurity.EID, Emp.Name, StaffSecurity.Paid "
                                               "from StaffSecurity left join Emp on Emp.EID = StaffSecurity.EID "
                                               "where StaffSecurity.Paid > 0 and StaffSecurity.dat >= ? and StaffSecurity.dat <= ? "
                                               "order by StaffSecurity.dat, StaffSecurity.EID"),
                                {from, to}))
        out.push_back({toDate(r[0]), Money::unitsOf(r[1]), r[2].toString(), Money::fromDb(r[3])});
    return out;
}

// The first of the next month minus one day; for February of a leap year that is the 29th.
QDate lastOfMonth(int month, int year)
{
    const QDate first(year, month, 1);
    return first.addMonths(1).addDays(-1);
}

void checkRange(const QDate& from, const QDate& to)
{
    // Both dates are required; an equal From and To date is a valid one-day range.
    if (!from.isValid() || !to.isValid())
        throw Refusal(QStringLiteral("Date"), QStringLiteral("Enter both dates, please."));
    if (to < from)
        throw Refusal(QStringLiteral("Date"), QStringLiteral("The To Date is before the From Date."), QStringLiteral("dtpTo"));
}

} // namespace

// The sum of the line's day amounts.
Money DailyLine::total() const
{
    Money t;
    for (const Money& d : days)
        t += d;
    return t;
}

QString DailyStatement::heading() const
{
    return QStringLiteral("Daily Expenditure Statement for the month of :  ") + monthText;
}

// A linear search by head number; the pointer stays valid only while lines is not changed, and is
// nullptr when no line has that number.
const DailyLine* DailyStatement::line(qint64 hno) const
{
    for (const DailyLine& l : lines)
        if (l.hno == hno)
            return &l;
    return nullptr;
}

QString CashMonth::text() const
{
    return shortMonthName(month) + QLatin1Char('-') + QString::number(year);
}

std::vector<CashMonth> cashBookMonths(Db& db)
{
    // A set ordered by (year, month) drops duplicates and yields the months oldest first.
    std::set<std::pair<int, int>> months;   // (year, month)
    for (const Row& r : db.rows(QStringLiteral("select Yr, MonthNo from MonthCrt")))
        if (r[0].toInt() > 0 && r[1].toInt() >= 1 && r[1].toInt() <= 12)
            months.insert({r[0].toInt(), r[1].toInt()});
    // Besides the months of MonthCrt, any month with an expense, a bank entry or a salary paid is
    // offered; rows whose date does not convert are skipped.
    for (const char* sql : {"select distinct Dat from Exp", "select distinct Dat from BStat",
                            "select distinct Dat from MonthSalary where Paid > 0"})
        for (const QVariant& v : db.column(QString::fromLatin1(sql))) {
            const QDate d = toDate(v);
            if (d.isValid())
                months.insert({d.year(), d.month()});
        }
    std::vector<CashMonth> out;
    for (const auto& [y, m] : months)
        out.push_back({m, y});
    return out;
}

DailyStatement dailyExpenditure(Db& db, const UserRights& rights, int month, int year)
{
    // This statement asks the Expenses right, unlike the other reports, which ask Other Accounts.
    requireRight(rights, Section::Expenses, Right::View);
    if (month < 1 || month > 12 || year < 1900 || year > 2099)
        throw Refusal(QStringLiteral("Month"), QStringLiteral("Choose a month, please."));
    DailyStatement s;
    s.month = month;
    s.year = year;
    s.monthText = CashMonth{month, year}.text();
    s.lines.push_back({kSalaryLine, QStringLiteral("Salary"), {}});
    s.lines.push_back({kBankDepositLine, QStringLiteral("Bank Deposite"), {}});
    // index maps a head number to its position in lines, so each head fills exactly one line.
    std::map<qint64, std::size_t> index{{kSalaryLine, 0}, {kBankDepositLine, 1}};
    for (const Row& r : db.rows(QStringLiteral("select EHead, HName from ExpHead order by EHead"))) {
        index[Money::unitsOf(r[0])] = s.lines.size();
        s.lines.push_back({Money::unitsOf(r[0]), r[1].toString(), {}});
    }
    const QDate from(year, month, 1);
    const QDate to = lastOfMonth(month, year);
    // An expense whose head has no ExpHead row gets a line appended under the expense's own name;
    // the reference is taken after that push_back.
    auto lineOf = [&](qint64 hno, const QString& name) -> DailyLine& {
        auto it = index.find(hno);
        if (it == index.end()) {
            it = index.emplace(hno, s.lines.size()).first;
            s.lines.push_back({hno, name, {}});
        }
        return s.lines[it->second];
    };
    for (const HeadDay& e : expensesByHeadAndDay(db, from, to))
        lineOf(e.head, e.name).days[std::size_t(e.date.day() - 1)] += e.amount;
    for (const StaffMove& p : salariesPaid(db, from, to))
        s.lines[0].days[std::size_t(p.date.day() - 1)] += p.amount;
    // Only deposits count here; withdrawals bring cash in and are not expenditure.
    for (const BankMove& b : bankMoves(db, from, to))
        if (b.kind == EntryKind::Deposit)
            s.lines[1].days[std::size_t(b.date.day() - 1)] += b.amount;
    return s;
}

QString CashReport::heading() const
{
    const QLocale c = QLocale::c();
    // Both dates print in the C locale as day/short month/year, e.g. "05/Mar/…".
    return QStringLiteral("From : ") + c.toString(from, QStringLiteral("dd/MMM/yyyy")) + QStringLiteral("   To : ") +
           c.toString(to, QStringLiteral("dd/MMM/yyyy"));
}

CashReport cashTransactions(Db& db, const UserRights& rights, const QDate& from, const QDate& to)
{
    requireRight(rights, Section::OtherAccounts, Right::View);
    checkRange(from, to);
    CashReport rep;
    rep.from = from;
    rep.to = to;
    const QString dash = QStringLiteral("-");
    auto add = [&](const QString& name, const QDate& date, const QString& cls, const QString& sec, Money in, Money out,
                   qint64 receiptNo = 0) {
        // sno is 0 for now; lines are numbered after the sort.
        rep.lines.push_back({0, name, date, cls, sec, in, out, receiptNo});
    };
    for (const FeeReceipt& r : feeReceipts(db, from, to)) {
        // A negative receipt becomes cash out with its sign turned: Rec -500 gives out 500 and the
        // "(Fee Adjustment)" name.
        if (r.amount > Money())
            add(r.name, r.date, r.className, r.section, r.amount, {}, r.receiptNo);
        else
            add(r.name + QStringLiteral(" (Fee Adjustment)"), r.date, r.className, r.section, {}, -r.amount, r.receiptNo);
    }
    const std::vector<BankMove> bank = bankMoves(db, from, to);
    // A withdrawal brings cash into the school, so it is cash in; a deposit takes cash out.
    for (const BankMove& b : bank)
        if (b.kind == EntryKind::Withdrawal)
            add(b.bank + QStringLiteral(" Withdrawal"), b.date, dash, dash, b.amount, {});
    for (const BankMove& b : bank)
        if (b.kind == EntryKind::Deposit)
            add(b.bank + QStringLiteral(" Deposite"), b.date, dash, dash, {}, b.amount);
    for (const HeadDay& e : expensesByHeadAndDay(db, from, to))
        add(e.name, e.date, dash, dash, {}, e.amount);
    // Credit is an advance handed to staff (out), Debit a recovery (in); a row with both gives two
    // lines.
    for (const Row& r : db.rows(QStringLiteral("select Name, Dat, Credit, Debit from Advance where Dat >= ? and Dat <= ? "
                                               "order by Dat, EID, SNO"),
                                {from, to})) {
        const Money credit = Money::fromDb(r[2]);
        const Money debit = Money::fromDb(r[3]);
        if (credit > Money())
            add(r[0].toString() + QStringLiteral(" (Advance)"), toDate(r[1]), dash, dash, {}, credit);
        if (debit > Money())
            add(r[0].toString() + QStringLiteral(" (Advance Recovery)"), toDate(r[1]), dash, dash, debit, {});
    }
    for (const StaffMove& p : salariesPaid(db, from, to))
        add(p.name + QStringLiteral(" (Salary)"), p.date, dash, dash, {}, p.amount);
    for (const StaffMove& p : securityPaid(db, from, to))
        add(p.name + QStringLiteral(" (Security)"), p.date, dash, dash, {}, p.amount);

    // Sorted by date only, so within one day the lines keep the order they were added: fees,
    // withdrawals, deposits, expenses, advances, salaries, security.
    std::stable_sort(rep.lines.begin(), rep.lines.end(), [](const CashLine& a, const CashLine& b) { return a.date < b.date; });
    int sno = 0;
    // Numbering after the sort runs sno from 1 in printed order; the totals are summed in the same
    // pass.
    for (CashLine& l : rep.lines) {
        l.sno = ++sno;
        rep.totalIn += l.in;
        rep.totalOut += l.out;
    }
    return rep;
}

// Unlike cashTransactions, this list has no bank movements or advances, and its expenses are
// single Exp rows with a positive amount rather than sums per head and day.
CashFlow cashFlow(Db& db, const UserRights& rights, const QDate& from, const QDate& to)
{
    requireRight(rights, Section::OtherAccounts, Right::View);
    checkRange(from, to);
    CashFlow f;
    for (const FeeReceipt& r : feeReceipts(db, from, to)) {
        if (r.amount > Money())
            f.lines.push_back({r.date, QStringLiteral("FC"), QStringLiteral("Fee collection from STID : %1").arg(r.stid), r.amount, {}});
        else
            f.lines.push_back({r.date, QStringLiteral("FC"), QStringLiteral("Fee adjustment for STID : %1").arg(r.stid), {}, -r.amount});
    }
    for (const Row& r : db.rows(QStringLiteral("select Dat, EHead, Amount from Exp where Amount > 0 and Dat >= ? and Dat <= ? "
                                               "order by Dat, SNO"),
                                {from, to}))
        f.lines.push_back({toDate(r[0]), QStringLiteral("Exp"), QStringLiteral("Expense in Head No : %1").arg(Money::unitsOf(r[1])),
                           {}, Money::fromDb(r[2])});
    for (const StaffMove& p : salariesPaid(db, from, to))
        f.lines.push_back({p.date, QStringLiteral("SS"), QStringLiteral("Salary paid to : %1---%2").arg(p.eid).arg(p.name), {}, p.amount});
    for (const StaffMove& p : securityPaid(db, from, to))
        f.lines.push_back({p.date, QStringLiteral("SP"), QStringLiteral("Security paid to : %1---%2").arg(p.eid).arg(p.name), {}, p.amount});
    // The lines are sorted by date only, so same-day lines keep the order: fees, expenses,
    // salaries, security.
    std::stable_sort(f.lines.begin(), f.lines.end(), [](const FlowLine& a, const FlowLine& b) { return a.date < b.date; });
    for (const FlowLine& l : f.lines) {
        f.totalReceived += l.received;
        f.totalPaid += l.paid;
    }
    return f;
}

// Adds the day's receipt lines as they stand, so a negative correction lowers the total; no right
// is checked here.
Money receiptsOfDay(Db& db, const QDate& day)
{
    Money sum;
    for (const FeeReceipt& r : feeReceipts(db, day, day))
        sum += r.amount;
    return sum;
}

} // namespace school::accounts
