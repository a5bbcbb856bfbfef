/*
 * Implements the fee-month workflow: proposing a month and its settings, running a generation over
 * it, and closing it. Proposals come from the latest FeeMonthCrt row by SNO and from options rows
 * 6, 10 and 24. generateFees checks rights and the request, then decides whether to open the month
 * or generate the open one again. It writes the options and the month's switches, then hands the
 * pupil list to FeeEngine, in one batch or pupil by pupil, through a progress callback that can
 * cancel and roll back everything. closeMonth sets Clos to 1 and clears NewStd in its own
 * transaction; the screen shows monthFigures and the close question first.
 */
#include "fees/FeeGeneration.h"

#include "fees/FeeEngine.h"
#include "core/AuditTrail.h"
#include "core/Options.h"

#include <QLocale>
#include <cmath>

namespace school::fees {

namespace {

using Col = Options::Column;

// Every refused run shows this title, whatever the reason.
const QString kGenerationTitle = QStringLiteral("Fee Generation");

// Gives an invalid QDate when the month text cannot be read (monthNumberOf gives 0); otherwise the
// 10th of that month, the default due date of a month without a row.
QDate tenthOf(const QString& mont)
{
    const int m = monthNumberOf(mont);
    return m == 0 ? QDate() : QDate(yearOf(mont), m, 10);
}

QString monthOfDate(const QDate& d)
{
    return monthText(d.month(), d.year());
}

// Steps from the first of the month, so addMonths never has to clamp a day, and a December month
// rolls over into January of the next year; unreadable text gives an empty string.
QString monthAfter(const QString& mont)
{
    const int m = monthNumberOf(mont);
    if (m == 0)
        return {};
    return monthOfDate(QDate(yearOf(mont), m, 1).addMonths(1));
}

// The stored settings of a month; none when it has no row.
std::optional<MonthSettings> storedSettings(Db& db, const QString& mont, const QDate& today, int fullDays)
{
    // If duplicate rows exist for a month, only the one with the lowest SNO is used.
    const auto rows = db.rows(QStringLiteral("select Fn, LtFine, TrDays, DDate from FeeMonthCrt where Mont = ? order by SNO"),
                              {mont});
    if (rows.empty())
        return std::nullopt;
    const Row& r = rows.front();
    MonthSettings s;
    s.heads = monthSwitches(db, mont);
    // Fn is read as a number: any nonzero value turns the late fine on.
    s.lateFine = Money::unitsOf(r[0]) != 0;
    s.finePercent = r[1].isNull() ? 0.0 : r[1].toDouble();
    // 0 is what a month without transport stores: the box then offers a full month again.
    const qint64 days = Money::unitsOf(r[2]);
    // A stored value is capped at the full month, e.g. TrDays 45 with a 30-day month gives 30; 0
    // or a negative value gives the full 30.
    s.transportDays = days > 0 ? int(qMin<qint64>(days, fullDays)) : fullDays;
    s.dueDate = toDate(r[3]);
    // An unreadable stored DDate falls back to the 10th of today's calendar month, not of the
    // stored month.
    if (!s.dueDate.isValid())
        s.dueDate = QDate(today.year(), today.month(), 10);
    return s;
}

QString numberText(double v)
{
    // Twelve significant digits in 'g' form write 2.5 as "2.5", with no padding zeros, into
    // options row 10.
    return QString::number(v, 'g', 12);
}

void refuse(GenerationResult& r, const QString& message)
{
    r.status = GenerationResult::Status::Refused;
    r.title = kGenerationTitle;
    r.message = message;
}

// Checks the numbers of a request; the message for the first that is out of range.
std::optional<QString> invalidRequest(const GenerationRequest& q)
{
    // The checks run in this order, and only the first failure is reported.
    if (monthNumberOf(q.month) == 0)
        return QStringLiteral("\"%1\" is not a fee month (expected a month such as Apr-2019).").arg(q.month);
    // A class without a section, or a section without a class, is refused: a run is either for the
    // whole school or for one class and section.
    if (q.classId.has_value() != q.secId.has_value())
        return QStringLiteral("Choose both a class and a section.");
    if (q.fullDays <= 0 || q.fullDays > 31)
        return QStringLiteral("A full month must have between 1 and 31 days.");
    // Transport days are checked only when the transport head is on; 0 days is allowed.
    if (q.heads.transport && (q.transportDays < 0 || q.transportDays > q.fullDays))
        return QStringLiteral("Transport days must be between 0 and %1.").arg(q.fullDays);
    // isfinite rejects NaN, which would otherwise pass both comparisons.
    if (q.lateFine && (!std::isfinite(q.finePercent) || q.finePercent < 0 || q.finePercent > 100))
        return QStringLiteral("The late fine must be between 0 and 100 %.");
    if (q.fineThreshold < 0)
        return QStringLiteral("The balance above which the late fine applies cannot be negative.");
    if (!q.dueDate.isValid())
        return QStringLiteral("Enter a valid due date for fee payment.");
    return std::nullopt;
}

// Three cases: no late fine gives zero; a newly opened month, or an explicit "update fine",
// recomputes it from the balance and threshold; any other run keeps the fine already on each row.
LateFineRule fineRule(const GenerationRequest& q, bool openedMonth)
{
    if (!q.lateFine)
        return LateFineRule::zero();
    if (openedMonth || q.updateFine)
        return LateFineRule::onBalance(q.finePercent, q.fineThreshold);
    return LateFineRule::keep();   // a fine edited on the receipt screen survives
}

} // namespace

// ---- the month to generate -------------------------------------------------------------------

int fullMonthDays(Db& db, const QString& mont)
{
    // An unreadable month counts as 30 days.
    const int m = monthNumberOf(mont);
    if (m == 0)
        return 30;
    const Lookup chk = Options::read(db, 6, Col::CHK);
    // Only when CHK of options row 6 holds 27 are calendar days used, e.g. a February in a leap
    // year gives 29 and a January gives 31.
    if (chk.hasValue() && Money::unitsOf(chk.value) == 27)
        return QDate(yearOf(mont), m, 1).daysInMonth();
    return 30;
}

double defaultFinePercent(Db& db)
{
    bool ok = false;
    // Text that does not parse, or falls outside 0 to 100, reads as 0.
    const double v = Options::text(db, 10, Col::Valu2).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) && v >= 0 && v <= 100 ? v : 0.0;
}

qint64 fineThreshold(Db& db)
{
    bool ok = false;
    const double v = Options::text(db, 24, Col::Valu2).trimmed().toDouble(&ok);
    // Text that does not parse, and any value of 0 or less, reads as 0; otherwise the value is
    // rounded with Money::roundHalfAway.
    return ok && std::isfinite(v) && v > 0 ? Money::roundHalfAway(v) : 0;
}

void saveFineThreshold(Db& db, const UserRights& rights, qint64 threshold)
{
    // A setting of the fee generation: its rights.
    requireRight(rights, Section::FeeCreation, Right::Save);
    // Both rights are checked before anything is written.
    requireRight(rights, Section::FeeCreation, Right::Edit);
    // A negative threshold is stored as 0.
    Options::write(db, 24, Col::Valu2, QString::number(qMax<qint64>(0, threshold)));
}


MonthSettings settingsForMonth(Db& db, const QString& mont, const QDate& today)
{
    const int full = fullMonthDays(db, mont);
    // A stored row replaces every default below. Without one, the heads keep their default
    // switches, transport gets a full month, the fine percent comes from options row 10 and the
    // due date is the month's 10th.
    if (auto s = storedSettings(db, mont, today, full))
        return *s;
    MonthSettings s;
    s.transportDays = full;
    s.finePercent = defaultFinePercent(db);
    s.dueDate = tenthOf(mont);
    return s;
}

MonthProposal proposeMonth(Db& db, const QDate& today)
{
    MonthProposal p;
    // Only the newest month by SNO decides the proposal.
    const auto rows = db.rows(QStringLiteral("select Mont, Clos from FeeMonthCrt order by SNO desc limit 1"));
    // Offers the previous, current and next calendar months, with the current one selected.
    const auto calendar = [&] {
        p.months = {monthOfDate(today.addMonths(-1)), monthOfDate(today), monthOfDate(today.addMonths(1))};
        p.selected = 1;
    };
    if (rows.empty()) {
        calendar();
    } else {
        const QString latest = rows.front()[0].toString().trimmed();
        // Clos = 0 marks the open month.
        const bool open = Money::unitsOf(rows.front()[1]) == 0;
        // An open month is offered again for regeneration, and a closed one is followed by the
        // next month, e.g. a closed Mar-2019 offers Apr-2019.
        const QString offered = open ? latest : monthAfter(latest);
        if (offered.isEmpty() || monthNumberOf(offered) == 0)
            calendar();   // a month text this program cannot read: start from the calendar
        else
            p.months = {offered};
    }
    // The open month is read on its own, independent of which months the list offers.
    p.openMonth = openFeeMonth(db).month;
    const QString proposed = p.proposed();
    p.fullMonthDays = fullMonthDays(db, proposed);
    // Tells the screen whether the proposed month already has its FeeMonthCrt row, that is,
    // whether a run would open it.
    p.proposedExists = db.lookup(QStringLiteral("select SNO from FeeMonthCrt where Mont = ?"), {proposed}).found();
    p.settings = settingsForMonth(db, proposed, today);
    return p;
}

// ---- before a run ----------------------------------------------------------------------------

QString ClassWithoutFee::message() const
{
    return QStringLiteral("Class ") + name + QStringLiteral(" does not have fee structure. plz define it and then try.");
}

std::vector<ClassWithoutFee> classesWithoutFeeStructure(Db& db, const QString& session)
{
    // Class ids arrive through Money::unitsOf, as the other integer columns do; any class with no
    // Fee row for the session is listed.
    std::vector<ClassWithoutFee> out;
    for (const Row& r : db.rows(QStringLiteral("select ClassID, Name from Classes where not exists (select 1 from Fee "
                                               "where Fee.ClassID = Classes.ClassID and Fee.SchSession = ?) "
                                               "order by ClassID"),
                                {session}))
        out.push_back({Money::unitsOf(r[0]), r[1].toString()});
    return out;
}

// ---- the run ---------------------------------------------------------------------------------

QString generatedMessage(const QString& month)
{
    return QStringLiteral("Fee for the month :") + month + QStringLiteral(" generated");
}

QString noStudentsMessage(const QString& session)
{
    return QStringLiteral("There is No Student present in the current session : ") + session +
           QStringLiteral(". Cannot Proceed.");
}

GenerationResult generateFees(Db& db, const GenerationContext& ctx, const GenerationRequest& q,
                              const GenerationProgress& progress)
{
    // Rights are checked before the try, so a RightsError never becomes a Failed result.
    requireRight(ctx.rights, Section::FeeCreation, Right::Save);
    requireRight(ctx.rights, Section::FeeCreation, Right::Edit);

    GenerationResult result;
    result.month = q.month.trimmed();
    if (const auto why = invalidRequest(q)) {
        refuse(result, *why);
        return result;
    }
    const QString month = result.month;

    // Records how far the run got, so the handler below can tell a failure while inserting the
    // month row from any other.
    enum class Stage { Starting, OpeningMonth, Pupils } stage = Stage::Starting;
    try {
        Transaction tx(db);
        // One transaction for the whole run: the engine's per-pupil guards join it rather than
        // each making a savepoint (any failure rolls the whole run back in any case).
        JoinNestedTransactions join(db);

        // Only pupils of the current session whose class row exists are counted; a zero count
        // stops the run before anything is written.
        const qint64 active = Money::unitsOf(db.scalar(QStringLiteral("select count(*) from Student inner join Classes on "
                                                               "Student.ClassID = Classes.ClassID "
                                                               "where Student.ACT = 1 and Student.SchSession = ?"),
                                                {ctx.session}));
        if (active == 0) {
            result.status = GenerationResult::Status::NoStudents;
            result.title = QStringLiteral("Fee Structure ?");
            result.message = noStudentsMessage(ctx.session);
            return result;
        }

        // The month: generated again while it is open, opened when no other month is.
        const auto existing = db.rows(QStringLiteral("select SNO, Clos from FeeMonthCrt where Mont = ?"), {month});
        const Lookup otherOpen = db.lookup(QStringLiteral("select Mont from FeeMonthCrt where Clos = 0 and Mont <> ? "
                                                          "order by SNO desc limit 1"),
                                           {month});
        // A closed month is never generated again.
        if (!existing.empty() && Money::unitsOf(existing.front()[1]) != 0) {
            refuse(result, QStringLiteral("The fee month %1 is closed. A closed month cannot be generated again.").arg(month));
            return result;
        }
        // A new month cannot be opened while another one is open, since only one month is open at
        // a time.
        if (existing.empty() && otherOpen.hasValue()) {
            refuse(result, QStringLiteral("The fee month %1 is open. Close it before the fee of another month is generated.")
                               .arg(otherOpen.value.toString()));
            return result;
        }
        // A class run leaves the month's switches unwritten, so it needs a month whose row already
        // holds them.
        if (existing.empty() && q.classRun()) {
            refuse(result, QStringLiteral("The fee of one class and section can be generated only in the open month."));
            return result;
        }
        // No row yet means this run opens the month.
        result.openedMonth = existing.empty();

        // Null hostel amounts in the month rows are set to 0 before rows are built.
        db.exec(QStringLiteral("update MonthFee set HostelAdm = 0 where HostelAdm is null"));
        db.exec(QStringLiteral("update MonthFee set HostelFee = 0 where HostelFee is null"));
        // The threshold is saved on every run; the percent only on a whole-school run, which also
        // rewrites the month's switches.
        Options::write(db, 24, Col::Valu2, QString::number(q.fineThreshold));
        if (!q.classRun())
            Options::write(db, 10, Col::Valu2, numberText(q.finePercent));

        if (result.openedMonth) {
            stage = Stage::OpeningMonth;
            // The next SNO is max + 1, or 1 in an empty table; a second workstation doing the same
            // fails on the unique keys and is handled in the catch.
            const qint64 sno = Money::unitsOf(db.scalar(QStringLiteral("select coalesce(max(SNO), 0) + 1 from FeeMonthCrt")));
            db.exec(QStringLiteral("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos) values (?, ?, ?, ?, 0)"),
                    {sno, yearOf(month), month, monthNumberOf(month)});
        }
        // TrDays is stored as 0 when transport is off and LtFine as 0 when the late fine is off,
        // which storedSettings later reads back as a full month.
        if (!q.classRun()) {
            const HeadSwitches& h = q.heads;
            db.exec(QStringLiteral("update FeeMonthCrt set Adm = ?, Prom = ?, Exam = ?, Sport = ?, Event = ?, Misc = ?, "
                                   "Transp = ?, HFee = ?, HAdm = ?, HProm = ?, BISE = ?, Stat = ?, Security = ?, "
                                   "Fn = ?, TrDays = ?, LtFine = ?, DDate = ? where Mont = ?"),
                    {int(h.admission), int(h.promotion), int(h.exam), int(h.sports), int(h.event), int(h.misc),
                     int(h.transport), int(h.hostelFee), int(h.hostelAdm), int(h.hostelProm), int(h.bise),
                     int(h.stationery), int(h.security), int(q.lateFine), h.transport ? q.transportDays : 0,
                     q.lateFine ? q.finePercent : 0.0, q.dueDate, month});
        }
        // StatF nulls are zeroed both before and after the build.
        db.exec(QStringLiteral("update MonthFee set StatF = 0 where StatF is null"));

        stage = Stage::Pupils;
        // Pupils are ordered by sTID, so progress counts follow a fixed order.
        QString pupilSql = QStringLiteral("select Student.sTID from Student inner join Classes on "
                                          "Student.ClassID = Classes.ClassID where Student.ACT = 1");
        QVariantList binds;
        if (q.classRun()) {
            pupilSql += QStringLiteral(" and Student.ClassID = ? and Student.SecID = ?");
            binds << *q.classId << *q.secId;
        }
        pupilSql += QStringLiteral(" order by Student.sTID");
        const QVariantList pupils = db.column(pupilSql, binds);
        result.pupils = int(pupils.size());

        // Rolls back and clears the counts, skipped classes and openedMonth, so the result reports
        // nothing saved.
        const auto cancelled = [&] {
            tx.rollback();
            result.status = GenerationResult::Status::Cancelled;
            result.title = QStringLiteral("Fee");
            result.message = QStringLiteral("The fee generation was cancelled. Nothing was saved.");
            result.built = 0;
            result.openedMonth = false;
            result.skippedClasses.clear();
            return result;
        };
        // The callback gets one call with 0 before the engine starts; false cancels before any row
        // is built.
        if (progress && !progress(0, result.pupils))
            return cancelled();

        FeeEngine engine(db, FeeContext{ctx.session, month, ctx.today});
        MonthRowRequest row;
        row.mont = month;
        row.heads = q.heads;
        row.transportDays = q.transportDays;
        row.fullDays = q.fullDays;
        // The rule depends on whether this run opened the month; see fineRule.
        row.lateFine = fineRule(q, result.openedMonth);
        int done = 0;
        // Counts built rows and records each class without a fee structure once, found by a linear
        // scan over classId. done advances for every pupil, built or not, so progress always
        // reaches the total.
        const auto tally = [&](const BuildResult& built) {
            if (built.built()) {
                ++result.built;
            } else if (built.status == BuildStatus::NoFeeStructure) {
                bool known = false;
                for (const ClassWithoutFee& c : result.skippedClasses)
                    known = known || c.classId == built.classId;
                if (!known)
                    result.skippedClasses.push_back({built.classId, built.className});
            }
            return !progress || progress(++done, result.pupils);
        };
        // Both paths feed the same tally; in either, a false from progress cancels the whole run.
        if (q.pupilByPupil) {
            for (int i = 0; i < result.pupils; ++i) {
                row.stid = Money::unitsOf(pupils[i]);
                if (!tally(engine.buildMonthRow(row)))
                    return cancelled();
            }
        } else if (!engine.buildMonthRows(row, pupils, tally)) {
            return cancelled();
        }

        db.exec(QStringLiteral("update MonthFee set StatF = 0 where StatF is null"));
        // The due date is read back from the month row, so a class run reports the month's stored
        // date rather than the request's.
        result.dueDate = toDate(db.scalar(QStringLiteral("select DDate from FeeMonthCrt where Mont = ?"), {month}));
        {
            // One line for the whole run, with its totals.
            const auto totals = db.rows(QStringLiteral("select count(*), coalesce(sum(Gtotal), 0) from MonthFee where Mont = ?"), {month});
            audit::Entry line;
            line.kind = QString::fromLatin1(audit::kind::FeeRun);
            line.action = QStringLiteral("Run");
            line.table = QStringLiteral("MonthFee");
            line.key = q.classRun() ? QStringLiteral("%1, class %2 section %3").arg(month).arg(*q.classId).arg(*q.secId) : month;
            line.mont = month;
            line.value(QStringLiteral("Pupils"), result.pupils).value(QStringLiteral("Rows built"), result.built)
                .value(QStringLiteral("Month rows"), Money::unitsOf(totals[0][0]))
                .value(QStringLiteral("Month total"), Money::unitsOf(totals[0][1]))
                .value(QStringLiteral("Opened"), result.openedMonth ? QStringLiteral("yes") : QStringLiteral("no"));
            audit::record(db, line);
        }
        // The audit line commits together with the rows it describes.
        tx.commit();
    } catch (const RightsError&) {
        // Rights errors pass through to the caller unchanged.
        throw;
    } catch (const std::exception& e) {
        // The transaction has been rolled back: nothing of this run stays.
        const QString why = dynamic_cast<const DbError*>(&e) ? static_cast<const DbError&>(e).message()
                                                              : QString::fromLocal8Bit(e.what());
        // The reset keeps partial counts from a rolled-back run out of the result.
        result = GenerationResult{};
        result.month = month;
        result.status = GenerationResult::Status::Failed;
        result.title = QStringLiteral("Error");
        result.message = QStringLiteral("The fee of %1 was not generated and nothing was saved.\n\n%2").arg(month, why);
        // Only a failure while opening the month can be a clash with another workstation.
        if (stage == Stage::OpeningMonth) {
            // Two workstations opening a month at the same moment: the unique keys let one win.
            try {
                // A second try guards this re-read: if it fails too, the database message stays.
                const OpenFeeMonth now = openFeeMonth(db);
                if (!now.month.isEmpty())
                    result.message = QStringLiteral("Another workstation opened the fee month %1 at the same time. "
                                                    "Nothing was saved here; open Fee Generation again.")
                                         .arg(now.month);
            } catch (const std::exception&) {
                // The database's own message above stands.
            }
        }
        return result;
    }

    result.status = GenerationResult::Status::Generated;
    result.title = QStringLiteral("Fee");
    result.message = generatedMessage(month);
    return result;
}

// ---- closing -----------------------------------------------------------------------------------

QString closeMonthQuestion()
{
    return QStringLiteral("Are you sure to close this month?");
}

MonthFigures monthFigures(Db& db, const QString& mont)
{
    MonthFigures f;
    // One aggregate row comes back even for a month without rows, with count 0 and null sums for
    // Money::fromDb.
    const std::vector<Row> rows = db.rows(QStringLiteral("select count(*), sum(Total), sum(Rec), sum(case when Bal > 0 then Bal else 0 end) "
                                        "from MonthFee where Mont = ?"),
                                           {mont.trimmed()});
    if (rows.empty())
        return f;
    const Row& r = rows.front();
    f.pupils = r.value(0).toInt();
    f.billed = Money::fromDb(r.value(1));
    f.received = Money::fromDb(r.value(2));
    f.outstanding = Money::fromDb(r.value(3));
    return f;
}

QString closeMonthQuestion(const QString& mont, const MonthFigures& f)
{
    // The C locale keeps the pupil count's format the same whatever the user's locale.
    return QStringLiteral("Month: %1\nPupils generated: %2\nTotal billed: %3\nReceived: %4\nOutstanding: %5\n\n%6")
        .arg(mont.trimmed(), QLocale::c().toString(f.pupils), f.billed.text(), f.received.text(), f.outstanding.text(),
             closeMonthQuestion());
}

CloseResult closeMonth(Db& db, const UserRights& rights, const QString& mont)
{
    requireRight(rights, Section::FeeCreation, Right::Save);
    requireRight(rights, Section::FeeCreation, Right::Edit);
    CloseResult r;
    Transaction tx(db);
    // The Clos = 0 condition means a month closed meanwhile updates no row, and that is reported
    // instead of closing it twice.
    if (db.execAffected(QStringLiteral("update FeeMonthCrt set Clos = 1 where Mont = ? and Clos = 0"), {mont.trimmed()}) == 0) {
        r.message = QStringLiteral("The fee month %1 is not open: it may have been closed on another workstation.")
                        .arg(mont.trimmed());
        return r;
    }
    // Newly admitted pupils become continuing ones (the others are left as they are: a rewritten
    // row costs a new version of it and of every index entry).
    db.exec(QStringLiteral("update Student set NewStd = 0 where ACT = 1 and (NewStd is null or NewStd <> 0)"));
    audit::Entry line;
    line.kind = QString::fromLatin1(audit::kind::MonthClosed);
    line.action = QStringLiteral("Update");
    line.table = QStringLiteral("FeeMonthCrt");
    line.key = mont.trimmed();
    line.mont = mont.trimmed();
    // The audit records Clos going from 0 to 1; it commits in the same transaction as the update.
    line.change(QStringLiteral("Clos"), 0, 1);
    audit::record(db, line);
    tx.commit();
    r.closed = true;
    return r;
}

// ---- program-wide values -----------------------------------------------------------------------

std::vector<Row> createdMonthRows(Db& db)
{
    // Active reads "Yes" only for the open month (Clos = 0).
    return db.rows(QStringLiteral("select SNO, Yr, Mont, case when Clos = 0 then 'Yes' else 'No' end from FeeMonthCrt "
                                  "order by SNO desc"));
}

QStringList createdMonthHeaders()
{
    return {QStringLiteral("SNO"), QStringLiteral("Yr"), QStringLiteral("Month"), QStringLiteral("Active")};
}

} // namespace school::fees
