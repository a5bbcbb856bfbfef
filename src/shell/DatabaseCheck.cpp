/*
 * Checks the database for inconsistencies and collects every finding into one CheckReport.
 * checkDatabase first runs the local checks: fee accounts, receipts, pupils' classes, sessions and
 * open months, and sibling fathers. It then runs the checks of the exam, payroll, accounts,
 * attendance, student, SMS, class-test, store and receipt-trail code, mapping each of their
 * problems onto a CheckKind. Each problem carries a pupil id (0 when none applies), a month (empty
 * when none) and a detail text. CheckReport::of filters the problems by kind, and lines() formats
 * them in the order the checks found them.
 */
#include "shell/DatabaseCheck.h"

#include "exams/ExamCheck.h"
#include "exams/TestCheck.h"
#include "accounts/AccountsCheck.h"
#include "accounts/Store.h"
#include "attendance/AttendanceCheck.h"
#include "students/StudentsCheck.h"
#include "fees/ReceiptTrailCheck.h"
#include "fees/FeeHeads.h"
#include "payroll/PayrollCheck.h"
#include "sms/SmsCheck.h"

#include <map>
#include <optional>
#include <utility>

namespace school {

namespace {

// Whole units as plain digits with no separators: 1700 stays "1700".
QString money(qint64 v)
{
    return QString::number(v);
}

void add(CheckReport& r, CheckKind kind, qint64 stid, const QString& mont, const QString& detail)
{
    r.problems.push_back({kind, stid, mont, detail});
}

// Every head of a month row, as its Total adds them: the net charges (miscellaneous and
// stationery among them), plus fine and late fine, less the discount.
QString headColumns()
{
    // The net columns come through identifier() for use in SQL; Fine, Disc and LtFine are appended
    // last as plain names, in the order headsTotal reads them.
    QStringList cols;
    for (const QString& c : fees::monthRowNetColumns())
        cols << identifier(c);
    cols << QStringLiteral("Fine") << QStringLiteral("Disc") << QStringLiteral("LtFine");
    return cols.join(QStringLiteral(", "));
}

// An amount of a month row within the largest the program takes; false (and what was
// found, named) for one beyond it, also one too large to be read as money at all.
bool amountInRange(const QVariant& v, const QString& name, QString& outOfRange)
{
    // A NULL amount counts as 0 and passes; a value tryFromDb cannot read gives nullopt and is
    // reported with its raw text.
    const auto m = v.isNull() ? std::optional<Money>(Money()) : Money::tryFromDb(v);
    if (m && m->withinTypedLimit())
        return true;
    // Only the first failure of a row is named; later failures still return false.
    if (outOfRange.isEmpty())
        outOfRange = QStringLiteral("%1 %2").arg(name, m ? m->text(2) : v.toString());
    return false;
}

// The heads' total of a month row (columns from `offset` in headColumns() order); nothing
// when a head is beyond the largest amount (named in `outOfRange`).
std::optional<Money> headsTotal(const Row& r, int offset, QString& outOfRange)
{
    // The names are read back from headColumns() so that the offsets match the select list.
    const QStringList names = headColumns().split(QStringLiteral(", "));
    Money sum;
    bool inRange = true;
    for (int i = 0; i < names.size(); ++i) {
        if (!amountInRange(r[offset + i], names[i], outOfRange)) {
            // Keeps going after a failure so that every column is tried, but the total is then not
            // returned.
            inRange = false;
            continue;
        }
        const Money m = Money::fromDb(r[offset + i]);
        // Disc is the one head that is subtracted; every other head, fine and late fine included,
        // is added.
        if (names[i] == QLatin1String("Disc"))
            sum -= m;
        else
            sum += m;
    }
    return inRange ? std::optional<Money>(sum) : std::nullopt;
}

void checkFeeAccounts(Db& db, CheckReport& report)
{
    // Ordered by STID then SNO, so each pupil's months come together and in the order the chain of
    // balances is checked. Columns 0 to 7 are fixed, and the heads start at 8.
    const auto rows = db.rows(QStringLiteral("select STID, SNO, Mont, Prev, Total, Gtotal, Rec, Bal, %1 from MonthFee "
                                             "order by STID, SNO")
                                  .arg(headColumns()));
    report.monthRowsChecked = int(rows.size());
    qint64 lastStid = -1;
    bool havePrevious = false;
    qint64 previousBal = 0;
    QString previousMont;
    for (const Row& r : rows) {
        const qint64 stid = Money::unitsOf(r[0]);
        const QString mont = r[2].toString();
        // A new pupil starts a new chain: the first row has no earlier balance to compare its Prev
        // with.
        if (stid != lastStid) {
            lastStid = stid;
            havePrevious = false;
        }
        const qint64 prev = Money::unitsOf(r[3]);
        const qint64 total = Money::unitsOf(r[4]);
        const qint64 rec = Money::unitsOf(r[6]);
        QString outOfRange;
        const std::optional<Money> heads = headsTotal(r, 8, outOfRange);
        const QStringList totals{QStringLiteral("Prev"), QStringLiteral("Total"), QStringLiteral("Gtotal"),
                                 QStringLiteral("Rec"), QStringLiteral("Bal")};
        // Checks Prev, Total, Gtotal, Rec and Bal as well, only to name an out-of-range value; the
        // result is not used.
        for (int i = 3; i <= 7; ++i)
            amountInRange(r[i], totals[i - 3], outOfRange);
        if (!outOfRange.isEmpty())
            add(report, CheckKind::AmountRange, stid, mont,
                QStringLiteral("%1 is beyond the largest amount, %2").arg(outOfRange, Money::units(Money::kMaxAmount).text()));
        // Skipped when a head is out of range or Total is NULL, since then there is nothing to
        // compare.
        if (heads && !r[4].isNull() && heads->wholeUnits() != total)
            add(report, CheckKind::MonthTotal, stid, mont,
                QStringLiteral("Total %1 is not the sum of the heads %2").arg(money(total), money(heads->wholeUnits())));
        // A row without Gtotal or Bal breaks the chain, so the pupil's next row is not compared
        // with it.
        if (r[5].isNull() || r[7].isNull()) {
            add(report, CheckKind::NotCarried, stid, mont, QStringLiteral("the balance was never carried forward"));
            havePrevious = false;
            continue;
        }
        const qint64 gtotal = Money::unitsOf(r[5]);
        const qint64 bal = Money::unitsOf(r[7]);
        // For example, a month closing with Bal 500 followed by one with Prev 450 is reported with
        // both values and the earlier month.
        if (havePrevious && prev != previousBal)
            add(report, CheckKind::BalanceChain, stid, mont,
                QStringLiteral("Prev %1 is not the balance %2 of %3").arg(money(prev), money(previousBal), previousMont));
        // With Total 1200 and Prev 500, Gtotal must be 1700; with Rec 1000, Bal must then be 700.
        if (gtotal != total + prev)
            add(report, CheckKind::GrandTotal, stid, mont,
                QStringLiteral("Gtotal %1 is not Total %2 + Prev %3").arg(money(gtotal), money(total), money(prev)));
        if (bal != gtotal - rec)
            add(report, CheckKind::Balance, stid, mont,
                QStringLiteral("Bal %1 is not Gtotal %2 - Rec %3").arg(money(bal), money(gtotal), money(rec)));
        havePrevious = true;
        previousBal = bal;
        previousMont = mont;
    }
}

void checkReceipts(Db& db, CheckReport& report)
{
    // Keyed by pupil and month text; when a pupil has two rows for one month, the row read last is
    // kept.
    std::map<std::pair<qint64, QString>, qint64> received;   // (pupil, month) -> Rec of the row
    for (const Row& r : db.rows(QStringLiteral("select STID, Mont, Rec from MonthFee")))
        received[{Money::unitsOf(r[0]), r[1].toString()}] = Money::unitsOf(r[2]);

    // Counts the receipt rows, while the comparison below works on their sums per pupil and month.
    report.receiptsChecked = int(Money::unitsOf(db.scalar(QStringLiteral("select count(*) from RecDetail"))));
    std::map<std::pair<qint64, QString>, qint64> itemised;
    for (const Row& r : db.rows(QStringLiteral("select STID, Mont, sum(Rec) from RecDetail group by STID, Mont")))
        itemised[{Money::unitsOf(r[0]), r[1].toString()}] = Money::unitsOf(r[2]);

    // Receipts of 300 and 200 for a month whose row has Rec 450 give one Receipts problem, naming
    // 500 and 450.
    for (const auto& [key, sum] : itemised) {
        const auto it = received.find(key);
        if (it == received.end())
            add(report, CheckKind::ReceiptWithoutRow, key.first, key.second,
                QStringLiteral("receipts of %1 for a month the pupil has no fee row for").arg(money(sum)));
        else if (it->second != sum)
            add(report, CheckKind::Receipts, key.first, key.second,
                QStringLiteral("receipts add up to %1, the month row received %2").arg(money(sum), money(it->second)));
    }
    // The reverse direction: a row that received money but has no receipts at all. A row with Rec
    // 0 and no receipts is not reported.
    for (const auto& [key, rec] : received)
        if (rec != 0 && itemised.find(key) == itemised.end())
            add(report, CheckKind::Receipts, key.first, key.second,
                QStringLiteral("the month row received %1 with no receipt behind it").arg(money(rec)));
}

void checkPupils(Db& db, CheckReport& report)
{
    // The left joins keep pupils whose class or section is missing, with NULL in column 3 or 4;
    // only active pupils are read.
    const auto rows = db.rows(QStringLiteral("select Student.sTID, Student.ClassID, Student.SecID, Classes.ClassID, "
                                             "Sect.SecID, Sect.ClassID from Student "
                                             "left join Classes on Classes.ClassID = Student.ClassID "
                                             "left join Sect on Sect.SecID = Student.SecID "
                                             "where Student.ACT = 1 order by Student.sTID"));
    report.pupilsChecked = int(rows.size());
    for (const Row& r : rows) {
        const qint64 stid = Money::unitsOf(r[0]);
        // Only the first failing test is reported for each pupil: a missing class, then a missing
        // section, then a section that belongs to another class.
        if (r[3].isNull())
            add(report, CheckKind::PupilClass, stid, {},
                QStringLiteral("class %1 does not exist").arg(r[1].isNull() ? QStringLiteral("(none)") : r[1].toString()));
        else if (r[4].isNull())
            add(report, CheckKind::PupilClass, stid, {},
                QStringLiteral("section %1 does not exist").arg(r[2].isNull() ? QStringLiteral("(none)") : r[2].toString()));
        else if (Money::unitsOf(r[5]) != Money::unitsOf(r[1]))
            add(report, CheckKind::PupilClass, stid, {},
                QStringLiteral("section %1 belongs to class %2, not to class %3").arg(r[2].toString(), r[5].toString(),
                                                                                     r[1].toString()));
    }
}

void checkSessionAndMonth(Db& db, CheckReport& report)
{
    const qint64 active = Money::unitsOf(db.scalar(QStringLiteral("select count(*) from Sessions where Act = 1")));
    // Both no active session and several active sessions are reported.
    if (active != 1)
        add(report, CheckKind::ActiveSession, 0, {}, QStringLiteral("%1 active sessions instead of one").arg(active));
    const QVariantList open = db.column(QStringLiteral("select Mont from FeeMonthCrt where Clos = 0 order by SNO"));
    // Several open fee months are reported, listed by SNO; having no open month is not a problem.
    if (open.size() > 1) {
        QStringList names;
        for (const QVariant& m : open)
            names << m.toString();
        add(report, CheckKind::OpenMonth, 0, {}, QStringLiteral("%1 open fee months: %2").arg(open.size()).arg(names.join(QStringLiteral(", "))));
    }
}

void checkSiblings(Db& db, CheckReport& report)
{
    // The inner join skips sibling rows whose pupil no longer exists; the ordering puts each
    // group's pupils together.
    const auto rows = db.rows(QStringLiteral("select Sibling.SBGID, Student.sTID, Student.FName from Sibling "
                                             "inner join Student on Student.sTID = Sibling.STID "
                                             "order by Sibling.SBGID, Student.sTID"));
    qint64 group = -1;
    QString father;
    qint64 first = 0;
    for (const Row& r : rows) {
        const qint64 g = Money::unitsOf(r[0]);
        const QString name = r[2].toString().trimmed();
        // The first pupil of a group sets the father's name; each later pupil's name is trimmed
        // and compared with it case-insensitively.
        if (g != group) {
            group = g;
            father = name;
            first = Money::unitsOf(r[1]);
            continue;
        }
        if (name.compare(father, Qt::CaseInsensitive) != 0)
            add(report, CheckKind::SiblingFather, Money::unitsOf(r[1]), {},
                QStringLiteral("sibling group %1: father \"%2\", but pupil %3 has \"%4\"")
                    .arg(g)
                    .arg(name, QString::number(first), father));
    }
}

} // namespace

QString checkKindCaption(CheckKind kind)
{
    // Every kind has a case; the final return gives an empty caption only for a value outside the
    // enumeration.
    switch (kind) {
    case CheckKind::BalanceChain: return QStringLiteral("Balance brought forward");
    case CheckKind::GrandTotal: return QStringLiteral("Grand total");
    case CheckKind::Balance: return QStringLiteral("Balance");
    case CheckKind::NotCarried: return QStringLiteral("Balance not carried");
    case CheckKind::Receipts: return QStringLiteral("Receipts");
    case CheckKind::ReceiptWithoutRow: return QStringLiteral("Receipt without a month");
    case CheckKind::PupilClass: return QStringLiteral("Class and section");
    case CheckKind::ActiveSession: return QStringLiteral("Active session");
    case CheckKind::OpenMonth: return QStringLiteral("Open fee month");
    case CheckKind::SiblingFather: return QStringLiteral("Siblings");
    case CheckKind::MonthTotal: return QStringLiteral("Month total");
    case CheckKind::AmountRange: return QStringLiteral("Amount out of range");
    case CheckKind::ExamMarks: return QStringLiteral("Marks");
    case CheckKind::ExamResults: return QStringLiteral("Results");
    case CheckKind::ExamDocuments: return QStringLiteral("Date sheets and roll numbers");
    case CheckKind::SalaryChain: return QStringLiteral("Salary brought forward");
    case CheckKind::SalaryBalance: return QStringLiteral("Salary balance");
    case CheckKind::AdvanceBalance: return QStringLiteral("Advance balance");
    case CheckKind::OpenSalaryMonth: return QStringLiteral("Open salary month");
    case CheckKind::BankBalance: return QStringLiteral("Bank balance");
    case CheckKind::CashBookReceipts: return QStringLiteral("Cash book receipts");
    case CheckKind::AttendanceMark: return QStringLiteral("Attendance mark");
    case CheckKind::AttendanceDay: return QStringLiteral("Attendance day");
    case CheckKind::AttendanceSheet: return QStringLiteral("Attendance sheet");
    case CheckKind::Withdrawal: return QStringLiteral("Withdrawal");
    case CheckKind::PromotionMap: return QStringLiteral("Promotion map");
    case CheckKind::SmsQueue: return QStringLiteral("SMS queue");
    case CheckKind::ClassTests: return QStringLiteral("Class tests");
    case CheckKind::StoreAccount: return QStringLiteral("Store accounts");
    case CheckKind::ReceiptTrail: return QStringLiteral("Receipts and audit trail");
    }
    return {};
}

std::vector<CheckProblem> CheckReport::of(CheckKind kind) const
{
    std::vector<CheckProblem> out;
    for (const CheckProblem& p : problems)
        if (p.kind == kind)
            out.push_back(p);
    return out;
}

QStringList CheckReport::lines() const
{
    QStringList out;
    for (const CheckProblem& p : problems) {
        // For example, "Balance: pupil 42, Apr-2019: Bal 650 is not Gtotal 1700 - Rec 1000"; with
        // pupil 0 the pupil and month part is left out.
        QString line = checkKindCaption(p.kind) + QStringLiteral(": ");
        if (p.stid != 0)
            line += QStringLiteral("pupil %1").arg(p.stid) + (p.mont.isEmpty() ? QString() : QStringLiteral(", ") + p.mont)
                    + QStringLiteral(": ");
        out << line + p.detail;
    }
    return out;
}

CheckReport checkDatabase(Db& db)
{
    CheckReport report;
    // The order of these calls is the order of the problems in the report and in lines().
    checkFeeAccounts(db, report);
    checkReceipts(db, report);
    checkPupils(db, report);
    checkSessionAndMonth(db, report);
    checkSiblings(db, report);
    // Relies on the order of ExamProblem::Kind: kinds from DateSheetWithoutSubject on become
    // documents, kinds from SummaryTotals on become results, and earlier kinds become marks.
    for (const exams::ExamProblem& p : exams::checkExams(db))
        add(report, p.kind >= exams::ExamProblem::Kind::DateSheetWithoutSubject ? CheckKind::ExamDocuments
                    : p.kind >= exams::ExamProblem::Kind::SummaryTotals ? CheckKind::ExamResults : CheckKind::ExamMarks,
            p.stid, {}, p.detail);
    // Maps by offset from SalaryChain, so the payroll kinds must follow SalaryChain,
    // SalaryBalance, AdvanceBalance and OpenSalaryMonth in that order. The employee goes into the
    // detail, and the pupil field stays 0.
    for (const payroll::PayrollProblem& p : payroll::checkPayroll(db))
        report.problems.push_back({CheckKind(int(CheckKind::SalaryChain) + int(p.kind)), 0, p.mont,
                                   p.eid ? QStringLiteral("employee %1: %2").arg(p.eid).arg(p.detail) : p.detail});
    // BankBalance keeps its kind; every other books problem counts as a cash book receipt problem.
    for (const accounts::BooksProblem& p : accounts::checkBooks(db))
        add(report, p.kind == accounts::BooksProblem::Kind::BankBalance ? CheckKind::BankBalance : CheckKind::CashBookReceipts,
            0, {}, p.detail);
    // The attendance kinds follow AttendanceProblem::Kind in order.
    for (const attendance::AttendanceProblem& p : attendance::checkAttendance(db))
        report.problems.push_back({CheckKind(int(CheckKind::AttendanceMark) + int(p.kind)), p.staff ? 0 : p.id, p.mont,
                                   (p.staff ? QStringLiteral("employee %1: ").arg(p.id) : QString()) + p.detail});
    // Maps by offset from Withdrawal, in the same way as the payroll kinds.
    for (const students::StudentProblem& p : students::checkStudents(db))
        add(report, CheckKind(int(CheckKind::Withdrawal) + int(p.kind)), p.stid, {}, p.detail);
    // A problem with a staff message gets 0 as its pupil id.
    for (const sms::SmsProblem& p : sms::checkSms(db))
        add(report, CheckKind::SmsQueue, p.staff ? 0 : p.id, {}, p.detail);
    for (const exams::TestProblem& p : exams::checkClassTests(db))
        add(report, CheckKind::ClassTests, p.stid, {}, p.detail);
    // Store problems come as plain texts, with no pupil or month.
    for (const QString& p : accounts::checkStore(db))
        add(report, CheckKind::StoreAccount, 0, {}, p);
    for (const fees::ReceiptTrailProblem& p : fees::checkReceiptTrail(db))
        add(report, CheckKind::ReceiptTrail, p.stid, p.mont, p.detail);
    return report;
}

} // namespace school
