/*
 * Admits and edits pupils: it checks the form, writes the Student register row, keeps concession,
 * transport and sibling groups, and builds or rebuilds the pupil's month fee row; it also loads a
 * pupil, answers ID and name lookups, and works out which buttons the screen offers for the user's
 * rights. saveAdmission runs the whole save in one Transaction in a fixed order: rights,
 * checkAdmission, one query of facts, the update or insert, the concession write, refreshAccount
 * when the fee basis moved, the sibling link for a new pupil, then the first month row through
 * buildChosenMonth. The tabs' own saves (transport, concession, month fees) reuse refreshAccount
 * and buildChosenMonth inside their own transactions. Each rebuild of a month row takes a snapshot
 * with monthRowFigures before the build and hands it to auditMonthRowBuilt afterwards, so the
 * trail records only the figures that moved.
 */
#include "students/Admission.h"
#include "core/DataHelpers.h"

#include "core/AuditTrail.h"
#include "core/Refusal.h"
#include "fees/FeeEngine.h"
#include "fees/FeeStructure.h"
#include "core/InputLimits.h"
#include "store/ColumnLimits.h"
#include "sms/SmsGateway.h"

#include <QLocale>

#include <cmath>

namespace school::students {

using school::Refusal;
using fees::ConcessionHead;

namespace {

// The register's rights section: the main save, the transport tab, hostel, siblings and the
// picture are all checked against it.
constexpr Section kAdmissionSection = Section::AdmissionWithdrawal;
// Month rows of the fee account, wherever they are made.
constexpr Section kMonthRowSection = Section::FeeCreation;

// Given back to the screen when a new pupil is saved but the user lacks Save in "Fee Creation", so
// no first month row is built.
QString monthRowRightMessage()
{
    return QStringLiteral("The student is saved. His fee for the month was not made: that needs the Save right of "
                          "\"Fee Creation\".");
}

// The register columns the form writes, in the order of registerValues().
const char* const kWrittenColumns =
    "Name, FName, MName, Guardian, GRDContact, DoB, DOA, Gender, Religion, Nationality, Address, Contact, "
    "CellNo, CNIC, FormB, FOccupation, FQual, MQual, LastSchool, LastClass, AdmClass, ClassID, SecID, NewStd, "
    "RegNo, ADNo1, ADNo2, ADNo3, ADNo4, ADNo5, Hostel, BusID, Remarks, isSchol, isOrph, IsTSon, SLCRec";

// The values must stay in exactly the order of kWrittenColumns, 37 of each: the update pairs them
// with "col = ?" and the insert appends them after SNO, sTID and SchSession. MQual always gets
// kMotherQualification, not a field of the record, and the flags go in as 1 or 0.
QVariantList registerValues(const StudentRecord& r, bool slcReceived)
{
    return {r.name, r.fatherName, r.motherName, r.guardian, r.guardianContact, r.birth, r.admission, r.gender,
            r.religion, r.nationality, r.address, r.contact, r.cellNo, r.cnic, r.formB, r.fatherOccupation,
            r.fatherQualification, QString::fromLatin1(kMotherQualification), r.lastSchool, r.lastClass,
            r.admissionClass, r.classId, r.sectionId, r.newAdmission ? 1 : 0, r.regNo, r.admissionNo[0],
            r.admissionNo[1], r.admissionNo[2], r.admissionNo[3], r.admissionNo[4], r.hostel ? 1 : 0, r.busId,
            r.remarks, r.scholarship ? 1 : 0, r.orphan ? 1 : 0, r.teachersChild ? 1 : 0, slcReceived ? 1 : 0};
}

// Splits on ", " exactly, so kWrittenColumns must keep that separator between names or the
// update's column list breaks.
QStringList writtenColumns()
{
    return QString::fromLatin1(kWrittenColumns).split(QStringLiteral(", "));
}

// Two columns per concession head, the amount and then the label, in kConcessionHeads order;
// feeBasis reads them so that a changed concession shows as a changed fee basis.
QStringList concessionColumns()
{
    QStringList cols;
    for (ConcessionHead h : fees::kConcessionHeads) {
        const auto& n = fees::concessionHeadNames(h);
        cols << identifier(QString::fromLatin1(n.amountColumn)) << identifier(QString::fromLatin1(n.labelColumn));
    }
    return cols;
}

// The concession the form asks for (none when "Avail Concession" is not ticked).
std::optional<fees::Concession> chosenConcession(bool avail, const fees::Concession& c)
{
    // An unticked box gives nullopt, which is what Concessions::put receives as "no concession".
    if (!avail)
        return std::nullopt;
    return c;
}

// What linking two pupils needs, with one query: the next group number, the pupil's group and
// the other's (NULL: none), and the other pupil's ID when he is on the roll (NULL: he is not).
Row groupFacts(Db& db, qint64 stid, qint64 other)
{
    // Scalar subqueries with no FROM always give exactly one row, so front() is safe. The columns
    // are [0] the largest group (0 when Sibling is empty), [1] the pupil's group, [2] the other's
    // group and [3] the other's ID, which is NULL when he is missing or withdrawn. The binds are
    // stid, other, other, in that order.
    return db.rows(QStringLiteral("select (select coalesce(max(SBGID), 0) from Sibling), (select SBGID from Sibling where STID = ?), "
                                  "(select SBGID from Sibling where STID = ?), (select sTID from Student where sTID = ? and ACT = 1)"),
                   {stid, other, other})
        .front();
}

// One group for the two pupils: the other pupil's when he has one, else the pupil's own,
// else a new one. Each pupil is in at most one group.
void linkInGroup(Db& db, qint64 stid, qint64 other, const Row& facts)
{
    // The later assignment wins, so the other pupil's group beats the pupil's own, and a new group
    // (max + 1) is used only when neither has one. Example: max 7 and neither in a group gives 8;
    // pupil in 2 and other in 5 gives 5, so the pupil moves from 2 to 5 and group 2 keeps its
    // other members.
    qint64 group = Money::unitsOf(facts[0]) + 1;
    if (!facts[1].isNull())
        group = Money::unitsOf(facts[1]);
    if (!facts[2].isNull())
        group = Money::unitsOf(facts[2]);
    // Only a pupil not yet in that group is written.
    QStringList tuples;
    QVariantList binds;
    const qint64 ids[] = {stid, other};
    // i = 0 is the pupil and i = 1 the other, and facts[1 + i] is that one's current group. The
    // break stops the same STID from being listed twice in one insert when the two IDs are equal.
    for (int i = 0; i < 2; ++i) {
        if (i == 1 && other == stid)
            break;
        if (!facts[1 + i].isNull() && Money::unitsOf(facts[1 + i]) == group)
            continue;
        tuples << QStringLiteral("(?, ?)");
        binds << ids[i] << group;
    }
    // The conflict clause on STID turns the insert into a move for a pupil already in another
    // group, which keeps each pupil in at most one group.
    if (!tuples.isEmpty())
        db.exec(QStringLiteral("insert into Sibling (STID, SBGID) values %1 on conflict (STID) do update set SBGID = excluded.SBGID")
                    .arg(tuples.join(QStringLiteral(", "))),
                binds);
}

// Shown when the engine reports NoFeeStructure, naming the pupil's ClassID.
QString feeStructureMessage(qint64 classId)
{
    return QStringLiteral("Fee Structure for ClassID : ") + QString::number(classId)
           + QStringLiteral(" is not defined. Please define it and then try");
}

// The engine's context is the session, the fee month and today's date, taken from the screen's
// context.
fees::FeeContext feeContext(const AdmissionContext& ctx)
{
    return {ctx.session, ctx.feeMonth, ctx.today};
}

// The figures of a pupil's month row that the trail records when admission builds or rebuilds
// it; empty when the pupil has no row for the month.
const char* const kMonthRowFigures[] = {"Total", "Prev", "StatF", "Disc", "Gtotal", "Rec", "Bal"};

// The query's column order must match kMonthRowFigures, because auditMonthRowBuilt names each
// figure by its index. Values go through Money::unitsOf, so the comparison is done in whole units.
std::vector<qint64> monthRowFigures(Db& db, qint64 stid, const QString& mont)
{
    const auto rows = db.rows(QStringLiteral("select Total, Prev, StatF, Disc, Gtotal, Rec, Bal from MonthFee "
                                             "where STID = ? and Mont = ?"),
                              {stid, mont});
    std::vector<qint64> out;
    if (!rows.empty())
        for (const QVariant& v : rows.front())
            out.push_back(Money::unitsOf(v));
    return out;
}

// The trail's line of a month row made or remade from the pupil's admission details: a new
// row with its figures, a rebuilt one only when its figures moved.
void auditMonthRowBuilt(Db& db, qint64 stid, const QString& mont, const std::vector<qint64>& before)
{
    // No trail line when the row still does not exist or no figure changed. An empty snapshot
    // gives "Insert" with plain values; otherwise it gives "Update" with before and after, and the
    // two vectors then both hold the seven figures.
    const std::vector<qint64> after = monthRowFigures(db, stid, mont);
    if (after.empty() || before == after)
        return;
    audit::Entry line = audit::Entry::about(audit::kind::MonthFee, before.empty() ? "Insert" : "Update", QStringLiteral("MonthFee"),
                                            QStringLiteral("STID %1, %2").arg(stid).arg(mont));
    line.stid = stid;
    line.mont = mont;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const QString name = QString::fromLatin1(kMonthRowFigures[i]);
        if (before.empty())
            line.value(name, after[i]);
        else
            line.change(name, before[i], after[i]);
    }
    audit::record(db, line);
}

// The pupil's row for the chosen month, with the Month Fees tab's balance and stationery.
fees::BuildResult buildChosenMonth(Db& db, const AdmissionContext& ctx, qint64 stid, const MonthFeeChoice& choice)
{
    // An empty or blank month choice falls back to the open fee month from the context.
    const QString mont = choice.mont.trimmed().isEmpty() ? ctx.feeMonth : choice.mont.trimmed();
    Transaction tx(db);
    // The snapshot must come before buildMonthRow, or the audit would compare the new row with
    // itself.
    const std::vector<qint64> before = monthRowFigures(db, stid, mont);
    fees::FeeEngine engine(db, feeContext(ctx));
    fees::MonthRowRequest req;
    req.stid = stid;
    req.mont = mont;
    req.heads = choice.heads;
    // The late fine rule passed to the engine is LateFineRule::keep().
    req.lateFine = fees::LateFineRule::keep();
    const fees::BuildResult built = engine.buildMonthRow(req);
    // When the engine did not build a row, this function has written nothing, and the status goes
    // back to the caller, which decides what to say (for example NoFeeStructure).
    if (!built.built()) {
        tx.commit();
        return built;
    }
    QStringList sets;
    QVariantList binds;
    // A running balance goes into Prev only on the row whose sno is 1; stationery goes in on any
    // row. Zero or negative amounts are skipped.
    if (choice.runningBalance > 0 && built.sno == 1) {
        sets << QStringLiteral("Prev = ?");
        binds << choice.runningBalance;
    }
    if (choice.stationery > 0) {
        sets << QStringLiteral("StatF = ?");
        binds << choice.stationery;
    }
    // After hand-typed Prev or StatF the row's totals are stale, so recalcFee runs first and
    // rechainReceipts follows it on the recalculated figures.
    if (!sets.isEmpty()) {
        binds << stid << mont;
        db.exec(QStringLiteral("update MonthFee set %1 where STID = ? and Mont = ?").arg(sets.join(QStringLiteral(", "))),
                binds);
        engine.recalcFee(stid);
        engine.rechainReceipts(stid);
    }
    // The session pivot is refreshed for this month whether or not anything was typed, with an
    // empty third argument.
    engine.refreshSessionPivot(stid, mont, QString());
    // The audit runs last so it sees the final figures, after the typed amounts and the
    // recalculation.
    auditMonthRowBuilt(db, stid, mont, before);
    tx.commit();
    return built;
}

// After a change of transport or concession: the open month's row, when the pupil has one, is
// built again with the heads the month charges and those the row already charged; otherwise
// the balances are carried.
void refreshAccount(Db& db, const AdmissionContext& ctx, qint64 stid)
{
    // With no open month, or no row for the pupil in it, only recalcFee runs to carry the
    // balances.
    if (!ctx.feeMonth.isEmpty()) {
        const auto row = db.rows(QStringLiteral("select RegFT, PromotFT, ExamFT, EventFT, OtherFT, TransFT, HostelAdT, "
                                                "HostelFT, HostelPT, SportF, BISERegFee, SecurityF from MonthFee "
                                                "where STID = ? and Mont = ?"),
                                 {stid, ctx.feeMonth});
        if (!row.empty()) {
            const Row& r = row.front();
            // A head counts as already charged when its column in the existing row is non-zero.
            // Indices 0 to 11 follow the order of the select list.
            auto charged = [&](int i) { return !Money::fromDb(r[i]).isZero(); };
            // The month's switches are OR-ed with what the row already charged, so the rebuild
            // keeps those heads. Example: the month has transport off but the row charged TransFT
            // 500, so transport stays on and is charged again at the new vehicle's rate.
            fees::HeadSwitches s = monthHeadSwitches(db, ctx.feeMonth);
            s.admission = s.admission || charged(0);
            s.promotion = s.promotion || charged(1);
            s.exam = s.exam || charged(2);
            s.event = s.event || charged(3);
            s.misc = s.misc || charged(4);
            s.transport = s.transport || charged(5);
            s.hostelAdm = s.hostelAdm || charged(6);
            s.hostelFee = s.hostelFee || charged(7);
            s.hostelProm = s.hostelProm || charged(8);
            s.sports = s.sports || charged(9);
            s.bise = s.bise || charged(10);
            s.security = s.security || charged(11);
            fees::FeeEngine engine(db, feeContext(ctx));
            fees::MonthRowRequest req;
            req.stid = stid;
            req.mont = ctx.feeMonth;
            req.heads = s;
            req.lateFine = fees::LateFineRule::keep();
            // The snapshot is taken before buildMonthRow, as in buildChosenMonth.
            const std::vector<qint64> before = monthRowFigures(db, stid, ctx.feeMonth);
            engine.buildMonthRow(req);
            auditMonthRowBuilt(db, stid, ctx.feeMonth, before);
            return;
        }
    }
    // Reached only when the open month is empty or the pupil has no row for it.
    fees::recalcFee(db, stid);
}

// What a pupil's month row is built from, besides the fee structure.
struct FeeBasis {
    // The defaulted == compares the pupil row and the concession rows field by field;
    // saveAdmission uses it to decide whether refreshAccount must run.
    Row pupil;                          // ClassID, SecID, Hostel, BusID
    std::vector<Row> concession;        // his Concession row, if any
    bool operator==(const FeeBasis&) const = default;
};

// A pupil not on file gives an empty pupil row, and a missing Concession row gives an empty
// vector, so "no concession" before and after compares equal.
FeeBasis feeBasis(Db& db, qint64 stid)
{
    FeeBasis b;
    const auto p = db.rows(QStringLiteral("select ClassID, SecID, Hostel, BusID from Student where sTID = ?"), {stid});
    if (!p.empty())
        b.pupil = p.front();
    b.concession = db.rows(QStringLiteral("select %1 from Concession where STID = ?")
                               .arg(concessionColumns().join(QStringLiteral(", "))),
                           {stid});
    return b;
}

// Either Save or Edit in the admission section is enough.
void requireSaveOrEdit(const UserRights& rights)
{
    requireEither(rights, kAdmissionSection, Right::Save, Right::Edit);
}

} // namespace

// ---- fee months ------------------------------------------------------------------------------

QString openFeeMonth(Db& db)
{
    // The open month is the latest unclosed one (Clos = 0), newest first by Yr, MonthNo and then
    // SNO.
    return db.lookup(QStringLiteral("select Mont from FeeMonthCrt where Clos = 0 order by Yr desc, MonthNo desc, SNO desc"))
        .text();
}

// Every fee month, closed or open, oldest first.
QStringList feeMonths(Db& db)
{
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("select Mont from FeeMonthCrt order by Yr, MonthNo, SNO")))
        out << v.toString();
    return out;
}

// A thin pass-through to fees::monthSwitches for the screen.
fees::HeadSwitches monthHeadSwitches(Db& db, const QString& mont)
{
    return fees::monthSwitches(db, mont);
}

// ---- save ---------------------------------------------------------------------------------------

qint64 checkAdmission(const AdmissionForm& form, const QDate& today)
{
    // The trimmed ID must parse as a whole number above zero, so "", "0", "-3" and "12a" are all
    // refused with focus on txtStID.
    const QString idText = form.idText.trimmed();
    bool ok = false;
    const qint64 stid = idText.toLongLong(&ok);
    if (idText.isEmpty() || !ok || stid <= 0)
        throw Refusal(QStringLiteral("Save"), QStringLiteral("Student ID is invalid"), QStringLiteral("txtStID"));
    // A copy of the record gets the parsed ID, so validate checks the record as it will be saved.
    StudentRecord r = form.pupil;
    r.stid = stid;
    validate(r, today);
    // The concession checks apply only when "Avail Concession" is ticked; an unticked form's
    // concession fields are never looked at.
    if (form.availConcession && form.concession.reason.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Concession"), QStringLiteral("Enter reason for concession please."),
                      QStringLiteral("txtReason"), Refusal::Severity::Notice);
    if (form.availConcession) {
        checkTextLengths(QStringLiteral("Concession"),
                         {{"reason", form.concession.reason.trimmed(), QStringLiteral("The reason for concession"),
                           QStringLiteral("txtReason")}});
        // Every head amount must be finite and no larger than Money::kMaxAmount either way, so NaN
        // and infinity are refused before any conversion.
        for (const auto& h : form.concession.heads)
            if (!std::isfinite(h.amount) || std::fabs(h.amount) > double(Money::kMaxAmount))
                throw Refusal(QStringLiteral("Invalid Amount"), amountTooLargeMessage(QStringLiteral("A concession amount")));
    }
    checkTypedAmount(form.month.runningBalance, QStringLiteral("The running balance"), QStringLiteral("txtRunBal"));
    checkTypedAmount(form.month.stationery, QStringLiteral("The stationery amount"), QStringLiteral("txtStationery"));
    // The vehicle number is checked only when transport is ticked and a vehicle is chosen; 0 means
    // none.
    if (form.availTransport && form.vehicle != 0)
        checkNumber(form.vehicle, QStringLiteral("The vehicle number"), QStringLiteral("txtVID"));
    return stid;
}

// Returns an empty string for a number the SMS gateway accepts; otherwise it returns a warning
// only, and the save still goes ahead.
QString mobileWarning(const QString& typed, const QString& pupilName)
{
    const QString t = typed.trimmed();
    if (sms::isValidMobile(t))
        return {};
    // A blank name falls back to "This student" in both messages.
    const QString who = pupilName.trimmed().isEmpty() ? QStringLiteral("This student") : pupilName.trimmed();
    if (t.isEmpty())
        return QStringLiteral("No mobile number was entered: %1 will get no SMS. The record is saved.").arg(who);
    return QStringLiteral("The mobile number \"%1\" is not one the SMS service can send to (11 figures beginning with "
                          "03): %2 will get no SMS. The record is saved; correct the number to send messages.")
        .arg(t, who);
}

// The name is left out when it is blank, and the date only when it is invalid. The C locale keeps
// the month abbreviation the same on every workstation, whatever the system language.
QString withdrawnMessage(qint64 stid, const QString& name, const QDate& left)
{
    QString text = QStringLiteral("Student with ID : ") + QString::number(stid);
    if (!name.trimmed().isEmpty())
        text += QStringLiteral(" (") + name.trimmed() + QLatin1Char(')');
    text += QStringLiteral(" has been withdrawn");
    if (left.isValid())
        text += QStringLiteral(" on ") + QLocale::c().toString(left, QStringLiteral("dd-MMM-yyyy"));
    text += QStringLiteral(". His record is kept and cannot be changed or reused here. To bring him back, "
                           "re-admit him through Academics > Re-Admission.");
    return text;
}

SaveOutcome saveAdmission(Db& db, const UserRights& rights, const AdmissionContext& ctx, const AdmissionForm& form)
{
    // Without the right for what the form is doing nothing else is looked at.
    requireRight(rights, kAdmissionSection, form.loadedStid == 0 ? Right::Save : Right::Edit);
    // This runs after the first right check, so a user without the right gets the refusal about
    // rights, not one about a field.
    const qint64 stid = checkAdmission(form, ctx.today);
    // A balance brought forward or stationery on the first month row is a charge typed by hand:
    // the rights of "Fee Creation", as on the Month Fees tab.
    if (form.loadedStid == 0 && (form.month.runningBalance > 0 || form.month.stationery > 0))
        requireRight(rights, kMonthRowSection, Right::Save);

    // BusID becomes 0 when transport is unticked, so unticking takes the vehicle away on save.
    StudentRecord r = form.pupil;
    r.stid = stid;
    r.busId = form.availTransport ? form.vehicle : 0;
    applyPlaceholders(r);

    SaveOutcome out;
    out.stid = stid;
    // Uses the typed cell number but the name after applyPlaceholders.
    out.mobileWarning = mobileWarning(form.pupil.cellNo, r.name);

    // Every write below, including the concession, the sibling link and the first month row,
    // commits together at tx.commit().
    Transaction tx(db);
    // The class and section, the pupil on file under this ID and the largest serial number,
    // with one query.
    const Row facts = db.rows(QStringLiteral("select %1, m.mx, s.sTID, s.ACT, s.Name, s.DateSLC, s.SNO from "
                                             "(select max(SNO) as mx from Student) m left join Student s on s.sTID = ?")
                                  .arg(classAndSectionColumns()),
                              {r.classId, r.sectionId, r.sectionId, stid})
                          .front();
    // The binds fill classAndSectionColumns' three placeholders and then the join. The result is
    // [0..2] class and section facts, [3] the largest SNO, [4] the sTID on file and [5..8] ACT,
    // Name, DateSLC and SNO. The left join from the one-row max subquery always gives a row;
    // [4..8] are NULL when the ID is free.
    checkClassAndSection(facts, 0, r.classId, r.sectionId);
    std::optional<FeeBasis> feeBasisBefore;
    // An ID already on file takes the edit path; a free ID makes a new pupil.
    if (!facts[4].isNull()) {
        const Row e = facts.mid(5);   // ACT, Name, DateSLC, SNO
        // A withdrawn pupil can't be edited or his ID reused. The leaving date comes from DateSLC,
        // or else from his latest Withdraw row.
        if (Money::unitsOf(e[0]) != 1) {
            QDate left = toDate(e[2]);
            if (!left.isValid())
                left = toDate(db.scalar(QStringLiteral("select max(DOW) from Withdraw where STID = ?"), {stid}));
            throw Refusal(QStringLiteral("Withdrawn"), withdrawnMessage(stid, e[1].toString(), left),
                          QStringLiteral("txtStID"), Refusal::Severity::Warning);
        }
        // The ID belongs to a pupil the form did not load (a new form, or another pupil), so his
        // row is not overwritten.
        if (form.loadedStid != stid)
            throw Refusal(QStringLiteral("Save"),
                          QStringLiteral("Student ID ") + QString::number(stid) + QStringLiteral(" belongs to ")
                              + e[1].toString().trimmed()
                              + QStringLiteral(". Press Enter in \"Student ID:\" to open his record, or Clear for a "
                                               "new Student ID."),
                          QStringLiteral("txtStID"));
        requireRight(rights, kAdmissionSection, Right::Edit);
        // An edit keeps the pupil's serial number; SNO is not among the columns set.
        out.sno = Money::unitsOf(e[3]);
        // The fee basis is read before the update so it can be compared with the one after the
        // concession write.
        feeBasisBefore = feeBasis(db, stid);
        QStringList sets;
        for (const QString& c : writtenColumns())
            sets << c + QStringLiteral(" = ?");
        // The serial number and the student group stay; an empty session takes the current one.
        sets << QStringLiteral("SchSession = coalesce(nullif(SchSession, ''), ?)") << QStringLiteral("SMStmp = 0");
        QVariantList binds = registerValues(r, form.slcReceived);
        // The binds are the 37 register values, then the session for the coalesce and the ID for
        // the where clause.
        binds << ctx.session << stid;
        db.exec(QStringLiteral("update Student set %1 where sTID = ?").arg(sets.join(QStringLiteral(", "))), binds);
    } else {
        requireRight(rights, kAdmissionSection, Right::Save);
        out.isNew = true;
        // The new serial is the one after the largest SNO read in the facts query.
        out.sno = NextNumberAfter(facts[3], QStringLiteral("Student"));
        // The form's session is used when set, else the context's.
        QVariantList binds{out.sno, stid, r.session.isEmpty() ? ctx.session : r.session};
        binds << registerValues(r, form.slcReceived);
        // The 40 placeholders cover SNO, sTID, SchSession and the 37 register columns. The
        // literals make the pupil active (ACT 1) with GID, SMStmp and Conc at 0.
        db.exec(QStringLiteral("insert into Student (SNO, sTID, SchSession, %1, ACT, GID, SMStmp, Conc) "
                               "values (%2, 1, 0, 0, 0)")
                    .arg(QString::fromLatin1(kWrittenColumns), placeholders(int(binds.size()))),
                binds);
    }

    // The one concession write, with the rights of "Fee Concession"; an unchanged concession
    // is not written and needs no right.
    fees::Concessions::put(db, rights, stid, chosenConcession(form.availConcession, form.concession));

    // What the fee account charges changed (class, hostel, vehicle, concession): the open
    // month's row follows, as the tabs' own saves do.
    if (feeBasisBefore && !(*feeBasisBefore == feeBasis(db, stid)))
        refreshAccount(db, ctx, stid);

    // Siblings are linked here only for a new pupil, and a link to himself is ignored; an existing
    // pupil links through linkSiblings.
    if (out.isNew && form.siblingOf != 0 && form.siblingOf != stid) {
        const Row group = groupFacts(db, stid, form.siblingOf);
        // group[3] is NULL when the other ID is not an active pupil.
        if (group[3].isNull())
            throw Refusal(QStringLiteral("No Record"),
                          QStringLiteral("Student with ID : ") + QString::number(form.siblingOf)
                              + QStringLiteral(" does not exist."),
                          QStringLiteral("txtSibID"));
        linkInGroup(db, stid, form.siblingOf, group);
    }

    // The first month row is made only for a user who may make month rows ("Fee Creation");
    // for another the pupil is saved and the screen says why his fee was not made.
    rights.reload();
    // The month must exist in FeeMonthCrt exactly once. A new pupil whose user lacks "Fee
    // Creation" Save gets the message instead of a row; the second branch builds the row for
    // everyone else.
    if (out.isNew && !ctx.feeMonth.isEmpty() && !rights.can(kMonthRowSection, Right::Save)
        && Money::unitsOf(db.scalar(QStringLiteral("select count(*) from FeeMonthCrt where Mont = ?"), {ctx.feeMonth})) == 1) {
        out.feeTitle = QStringLiteral("Fee");
        out.feeMessage = monthRowRightMessage();
    } else if (out.isNew && !ctx.feeMonth.isEmpty()
        && Money::unitsOf(db.scalar(QStringLiteral("select count(*) from FeeMonthCrt where Mont = ?"), {ctx.feeMonth})) == 1) {
        const fees::BuildResult built = buildChosenMonth(db, ctx, stid, form.month);
        // monthRowMont uses the same fallback as buildChosenMonth, so it names the month that was
        // actually built.
        if (built.built()) {
            out.monthRowBuilt = true;
            out.monthRowMont = form.month.mont.trimmed().isEmpty() ? ctx.feeMonth : form.month.mont.trimmed();
        } else if (built.status == fees::BuildStatus::NoFeeStructure) {
            out.feeTitle = QStringLiteral("Fee Structure");
            out.feeMessage = feeStructureMessage(r.classId);
        }
    }
    tx.commit();
    return out;
}

// ---- loading ----------------------------------------------------------------------------------

std::optional<PupilFile> loadPupil(Db& db, qint64 stid)
{
    // 46 columns, indices 0 to 45. The left joins keep a pupil whose class or section row is gone,
    // with the names as NULL.
    const auto rows = db.rows(
        QStringLiteral("select Student.SNO, Student.sTID, Student.Name, Student.FName, Student.MName, Student.Guardian, "
                       "Student.GRDContact, Student.DoB, Student.DOA, Student.Gender, Student.Religion, "
                       "Student.Nationality, Student.Address, Student.Contact, Student.CellNo, Student.CNIC, "
                       "Student.FormB, Student.FOccupation, Student.FQual, Student.LastSchool, Student.LastClass, "
                       "Student.AdmClass, Student.ClassID, Student.SecID, Student.SchSession, Student.NewStd, "
                       "Student.RegNo, Student.ADNo1, Student.ADNo2, Student.ADNo3, Student.ADNo4, Student.ADNo5, "
                       "Student.Hostel, Student.BusID, Student.Remarks, Student.isSchol, Student.isOrph, "
                       "Student.IsTSon, Student.SLCRec, Student.ACT, Student.GID, Student.Conc, Classes.Name, "
                       "Sect.NAME, Classes.CLevel, Classes.ELID "
                       "from Student left join Classes on Classes.ClassID = Student.ClassID "
                       "left join Sect on Sect.SecID = Student.SecID where Student.sTID = ?"),
        {stid});
    if (rows.empty())
        return std::nullopt;
    const Row& v = rows.front();
    // NULL maps to an empty string; a flag is true only when the value is exactly 1.
    auto text = [&](int i) { return v[i].isNull() ? QString() : v[i].toString(); };
    auto flag = [&](int i) { return Money::unitsOf(v[i]) == 1; };
    PupilFile f;
    StudentRecord& r = f.pupil;
    r.sno = Money::unitsOf(v[0]);
    r.stid = Money::unitsOf(v[1]);
    r.name = text(2);
    r.fatherName = text(3);
    r.motherName = text(4);
    r.guardian = text(5);
    r.guardianContact = text(6);
    r.birth = toDate(v[7]);
    r.admission = toDate(v[8]);
    r.gender = text(9);
    r.religion = text(10);
    r.nationality = text(11);
    r.address = text(12);
    r.contact = text(13);
    r.cellNo = text(14);
    r.cnic = text(15);
    r.formB = text(16);
    r.fatherOccupation = text(17);
    r.fatherQualification = text(18);
    r.lastSchool = text(19);
    r.lastClass = text(20);
    r.admissionClass = text(21);
    r.classId = Money::unitsOf(v[22]);
    r.sectionId = Money::unitsOf(v[23]);
    r.session = text(24);
    r.newAdmission = flag(25);
    r.regNo = text(26);
    for (int i = 0; i < 5; ++i)
        r.admissionNo[i] = text(27 + i);
    r.hostel = flag(32);
    r.busId = Money::unitsOf(v[33]);
    r.remarks = text(34);
    r.scholarship = flag(35);
    r.orphan = flag(36);
    r.teachersChild = flag(37);
    f.slcReceived = flag(38);
    f.active = flag(39);
    f.group = Money::unitsOf(v[40]);
    f.hasConcessionMark = flag(41);
    f.className = text(42);
    f.sectionName = text(43);
    f.classLevel = text(44).trimmed();
    // ELID is clamped to 1..5 and NULL means 1. Example: 7 gives 5 and 0 gives 1.
    f.educationLevel = v[45].isNull() ? 1 : int(qBound<qint64>(qint64(1), Money::unitsOf(v[45]), qint64(5)));
    // The concession is loaded only when the pupil's Conc mark is set.
    if (f.hasConcessionMark)
        f.concession = fees::Concessions::load(db, stid);
    f.siblingGroup = siblingGroupOf(db, stid);
    f.monthRows = monthRowCount(db, stid);
    // A picture counts only when StdPic has a non-null Picture for the pupil.
    f.hasPicture = db.lookup(QStringLiteral("select STID from StdPic where STID = ? and Picture is not null"), {stid}).found();
    return f;
}

IdLookup lookupTypedId(Db& db, const QString& typed)
{
    IdLookup out;
    const QString text = typed.trimmed();
    // Empty text gives the default IdLookup unchanged.
    if (text.isEmpty())
        return out;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (ok) {
        // A number of zero or below also gives the default; a positive number is checked against
        // the register whether active or not.
        if (n <= 0)
            return out;
        out.stid = n;
        const auto rows = db.rows(QStringLiteral("select ACT, Name, DateSLC from Student where sTID = ?"), {n});
        if (rows.empty()) {
            out.kind = IdLookup::Kind::Free;
        } else if (Money::unitsOf(rows.front()[0]) == 1) {
            out.kind = IdLookup::Kind::Active;
        } else {
            out.kind = IdLookup::Kind::Withdrawn;
            QDate left = toDate(rows.front()[2]);
            if (!left.isValid())
                left = toDate(db.scalar(QStringLiteral("select max(DOW) from Withdraw where STID = ?"), {n}));
            out.message = withdrawnMessage(n, rows.front()[1].toString(), left);
        }
        return out;
    }
    // Text that does not parse as a number is a name search over active pupils, using the '!'
    // escape with likeContains. Limit 2 is enough to tell one match from many.
    const QVariantList ids = db.column(QStringLiteral("select sTID from Student where lower(Name) like ? escape '!' "
                                                      "and ACT = 1 order by sTID limit 2"),
                                       {likeContains(text)});
    // Exactly one match opens that pupil. Zero matches, like two or more, give ManyByName.
    if (ids.size() == 1) {
        out.kind = IdLookup::Kind::ByName;
        out.stid = Money::unitsOf(ids.front());
    } else {
        out.kind = IdLookup::Kind::ManyByName;
    }
    return out;
}

qint64 proposedSerial(Db& db)
{
    return nextRegisterSerial(db);
}

qint64 proposedStudentId(Db& db)
{
    return nextStudentId(db);
}

std::optional<qint64> previousActive(Db& db, qint64 sno)
{
    // The active pupil just before this serial number; withdrawn pupils are skipped.
    const Lookup l = db.lookup(QStringLiteral("select sTID from Student where ACT = 1 and SNO < ? order by SNO desc limit 1"),
                               {sno});
    if (!l.hasValue())
        return std::nullopt;
    return l.toInt();
}

std::optional<qint64> nextActive(Db& db, qint64 sno)
{
    // The active pupil just after this serial number.
    const Lookup l = db.lookup(QStringLiteral("select sTID from Student where ACT = 1 and SNO > ? order by SNO limit 1"),
                               {sno});
    if (!l.hasValue())
        return std::nullopt;
    return l.toInt();
}

SearchQuery searchQuery(const QString& text, bool byFatherName)
{
    const QString column = byFatherName ? QStringLiteral("Student.FName") : QStringLiteral("Student.Name");
    // The inner joins leave out pupils whose section or class row is missing. Only active pupils
    // match, case-insensitively on the chosen name column.
    return {QStringLiteral("select Student.StID as StID, Student.Name, Student.FName, Classes.Name as Classes, "
                           "Sect.NAME as Section "
                           "from Sect inner join Student on Sect.SecID = Student.SecID "
                           "inner join Classes on Sect.ClassID = Classes.ClassID "
                           "where lower(%1) like ? escape '!' and Student.ACT = 1 order by Student.Name, Student.sTID")
                .arg(column),
            {likeContains(text.trimmed())}};
}

bool pupilOnFile(Db& db, qint64 stid)
{
    // True for any pupil on file, active or withdrawn.
    return db.lookup(QStringLiteral("select sTID from Student where sTID = ?"), {stid}).found();
}

bool deleteAdmission(Db& db, const UserRights& rights, qint64 stid)
{
    return deleteStudent(db, rights, stid);
}

// ---- class lists ----------------------------------------------------------------------------------

std::vector<ListItem> classList(Db& db)
{
    return FillListItems(db, QStringLiteral("select ClassID, Name from Classes order by ClassID"), {}, true, false);
}

std::vector<ListItem> sectionList(Db& db, qint64 classId)
{
    return FillListItems(db, QStringLiteral("select SecID, NAME from Sect where ClassID = ? order by SecID"), {classId},
                         true, false);
}

QStringList classNames(Db& db)
{
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("select Name from Classes order by ClassID")))
        out << v.toString();
    return out;
}

ClassInfo classInfo(Db& db, qint64 classId)
{
    ClassInfo c;
    const auto rows = db.rows(QStringLiteral("select Name, CLevel, ELID from Classes where ClassID = ?"), {classId});
    if (rows.empty())
        return c;
    c.name = rows.front()[0].toString();
    c.level = rows.front()[1].toString().trimmed();
    c.educationLevel = rows.front()[2].isNull() ? 1 : int(qBound<qint64>(qint64(1), Money::unitsOf(rows.front()[2]), qint64(5)));
    return c;
}

// ---- transport --------------------------------------------------------------------------------------

std::vector<ListItem> routeList(Db& db)
{
    return FillListItems(db, QStringLiteral("select ID, Name from TripFee order by Name, ID"), {}, true, false);
}

std::vector<ListItem> vehicleList(Db& db, qint64 routeId)
{
    // coalesce keeps a NULL VType or VRegNo from making the whole label NULL, since || with NULL
    // gives NULL.
    return FillListItems(db,
                         QStringLiteral("select VID, coalesce(VType, '') || ' (' || coalesce(VRegNo, '') || ')' "
                                        "from Transport where Rout = ? order by VID"),
                         {routeId}, true, false);
}

std::optional<VehicleInfo> vehicleInfo(Db& db, qint64 vid)
{
    // The left join keeps a vehicle whose route is missing; its route name and fee then come from
    // NULL values.
    const auto rows = db.rows(QStringLiteral("select Transport.VID, Transport.Rout, Transport.DriverName, Transport.VType, "
                                             "TripFee.Name, TripFee.Fee from Transport left join TripFee on "
                                             "Transport.Rout = TripFee.ID where Transport.VID = ?"),
                              {vid});
    if (rows.empty())
        return std::nullopt;
    const Row& r = rows.front();
    VehicleInfo v;
    v.vid = Money::unitsOf(r[0]);
    v.routeId = Money::unitsOf(r[1]);
    v.driver = r[2].toString();
    v.type = r[3].toString();
    v.routeName = r[4].toString();
    v.fee = Money::unitsOf(r[5]);
    return v;
}

void setHostel(Db& db, const UserRights& rights, qint64 stid, bool hostel)
{
    requireSaveOrEdit(rights);
    // Only active pupils are updated. An unknown or withdrawn ID changes nothing and raises no
    // error.
    db.exec(QStringLiteral("update Student set Hostel = ? where sTID = ? and ACT = 1"), {hostel ? 1 : 0, stid});
}

void saveTransport(Db& db, const UserRights& rights, const AdmissionContext& ctx, qint64 stid, bool availTransport,
                   qint64 vehicle, bool hostel)
{
    // The tab changes a pupil on file: the Edit right.
    requireRight(rights, kAdmissionSection, Right::Edit);
    Transaction tx(db);
    // Zero affected rows means there is no active pupil under this ID. BusID is 0 when transport
    // is not availed.
    if (db.execAffected(QStringLiteral("update Student set Hostel = ?, BusID = ? where sTID = ? and ACT = 1"),
                        {hostel ? 1 : 0, availTransport ? vehicle : 0, stid})
        == 0)
        throw Refusal(QStringLiteral("No Record"),
                      QStringLiteral("Student is not saved yet. Save the student and then try again"));
    // The open month's row is rebuilt in the same transaction, with the new vehicle or hostel.
    refreshAccount(db, ctx, stid);
    tx.commit();
}

// ---- concession -------------------------------------------------------------------------------------

ConcessionBase concessionBase(Db& db, qint64 classId, const QString& session, qint64 routeFee)
{
    ConcessionBase base;
    const auto structure = fees::FeeStructures::forClass(db, classId, session);
    base.hasStructure = structure.has_value();
    for (int i = 0; i < fees::kConcessionHeadCount; ++i) {
        const auto& names = fees::concessionHeadNames(fees::kConcessionHeads[std::size_t(i)]);
        // A head with no fee column (transport) is based on the route's fee. The others take the
        // class structure's amount and stay at the default when there is no structure.
        if (!names.feeColumn)
            base.amount[std::size_t(i)] = routeFee;
        else if (structure)
            base.amount[std::size_t(i)] = structure->amount(*names.feeColumn);
    }
    return base;
}

void saveConcession(Db& db, const UserRights& rights, const AdmissionContext& ctx, qint64 stid, bool avail,
                    const fees::Concession& concession)
{
    // A concession is money off: the rights of "Fee Concession" (Save, Edit to change one,
    // Delete to take it away), checked by the one concession write.
    if (avail && concession.reason.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Concession"), QStringLiteral("Enter reason for concession please."),
                      QStringLiteral("txtReason"), Refusal::Severity::Notice);
    Transaction tx(db);
    if (!db.lookup(QStringLiteral("select sTID from Student where sTID = ? and ACT = 1"), {stid}).found())
        throw Refusal(QStringLiteral("No Record"),
                      QStringLiteral("Student is not saved yet. Save the student and then try again"));
    // Ticking saves the concession; unticking passes nullopt, which the concession write treats as
    // taking it away.
    if (avail)
        fees::Concessions::save(db, rights, stid, concession);
    else
        fees::Concessions::put(db, rights, stid, std::nullopt);
    // The concession changes what the open month charges, so the row is rebuilt or the balances
    // are carried.
    refreshAccount(db, ctx, stid);
    tx.commit();
}

// ---- month fees ---------------------------------------------------------------------------------------

QString generateMonthFee(Db& db, const UserRights& rights, const AdmissionContext& ctx, qint64 stid, bool hostel,
                         const MonthFeeChoice& choice)
{
    // A month row with a balance brought forward and stationery is fee creation, whichever
    // screen it comes from.
    requireRight(rights, kMonthRowSection, Right::Save);
    const auto pupil = db.rows(QStringLiteral("select Name, ClassID, Hostel from Student where sTID = ? and ACT = 1"), {stid});
    if (pupil.empty())
        throw Refusal(QStringLiteral("Student"),
                      QStringLiteral("Student with ID :") + QString::number(stid) + QStringLiteral(" does not exists"));
    const QString mont = choice.mont.trimmed().isEmpty() ? ctx.feeMonth : choice.mont.trimmed();
    // monthNumberOf returning 0 means no usable month, so the refusal points at the month box.
    if (fees::monthNumberOf(mont) == 0)
        throw Refusal(QStringLiteral("Fee"), QStringLiteral("There is no fee month to generate. Create the fee month first."),
                      QStringLiteral("cboMonth"));
    // The hostel box belongs to the pupil's record.
    if ((Money::unitsOf(pupil.front()[2]) == 1) != hostel)
        requireEither(rights, kAdmissionSection, Right::Save, Right::Edit);
    Transaction tx(db);
    // Hostel is written even when unchanged, so the row is built from the box as shown.
    db.exec(QStringLiteral("update Student set Hostel = ? where sTID = ?"), {hostel ? 1 : 0, stid});
    MonthFeeChoice c = choice;
    // The resolved month is fixed in the copy, so the build and the refusals use the same month.
    c.mont = mont;
    const fees::BuildResult built = buildChosenMonth(db, ctx, stid, c);
    // The class in the message is the pupil's stored ClassID.
    if (built.status == fees::BuildStatus::NoFeeStructure)
        throw Refusal(QStringLiteral("Fee Structure"), feeStructureMessage(Money::unitsOf(pupil.front()[1])));
    if (!built.built())
        throw Refusal(QStringLiteral("Student"),
                      QStringLiteral("Student with ID :") + QString::number(stid) + QStringLiteral(" does not exists"));
    tx.commit();
    return QStringLiteral("Fee for the Student :") + pupil.front()[0].toString() + QStringLiteral(" generated");
}

int monthRowCount(Db& db, qint64 stid)
{
    // Counts every month row the pupil has, closed months included.
    return int(Money::unitsOf(db.scalar(QStringLiteral("select count(*) from MonthFee where STID = ?"), {stid})));
}

// ---- siblings -------------------------------------------------------------------------------------------

std::optional<SiblingInfo> siblingInfo(Db& db, qint64 stid)
{
    const auto rows = db.rows(QStringLiteral("select Student.sTID, Student.Name, Student.FName, Student.CNIC, Classes.Name, "
                                             "Sect.NAME, Student.Gender, Student.DoB, Student.ACT from Student "
                                             "left join Classes on Classes.ClassID = Student.ClassID "
                                             "left join Sect on Sect.SecID = Student.SecID where Student.sTID = ?"),
                              {stid});
    if (rows.empty())
        return std::nullopt;
    const Row& r = rows.front();
    SiblingInfo s;
    s.stid = Money::unitsOf(r[0]);
    s.name = r[1].toString();
    s.fatherName = r[2].toString();
    s.cnic = r[3].toString();
    // Shown as "Class ( Section )"; missing names leave the parts empty.
    s.classText = r[4].toString() + QStringLiteral(" ( ") + r[5].toString() + QStringLiteral(" )");
    s.gender = r[6].toString();
    s.birth = toDate(r[7]);
    s.active = Money::unitsOf(r[8]) == 1;
    s.group = siblingGroupOf(db, stid);
    return s;
}

bool sameFather(const QString& a, const QString& b)
{
    // Trimmed and case-insensitive, so " ali khan" and "ALI KHAN" count as the same father.
    return a.trimmed().toUpper() == b.trimmed().toUpper();
}

SiblingLink linkSiblings(Db& db, const UserRights& rights, qint64 stid, qint64 otherStid, bool confirmed)
{
    requireRight(rights, kAdmissionSection, Right::Save);
    const Lookup own = db.lookup(QStringLiteral("select FName from Student where sTID = ? and ACT = 1"), {stid});
    if (!own.found())
        throw Refusal(QStringLiteral("No Record"), QStringLiteral("Student with ID : ") + QString::number(stid)
                                                       + QStringLiteral(" in main form does not exist."));
    const Lookup other = db.lookup(QStringLiteral("select FName from Student where sTID = ? and ACT = 1"), {otherStid});
    // Both pupils must be active and different.
    if (!other.found() || otherStid == stid)
        throw Refusal(QStringLiteral("No Record"), QStringLiteral("Student with ID : ") + QString::number(otherStid)
                                                       + QStringLiteral(" does not exist."),
                      QStringLiteral("txtSibID"));
    // Nothing is written when the fathers differ and the link is not yet confirmed; the caller
    // asks the user and calls again with confirmed set.
    if (!confirmed && !sameFather(own.text(), other.text()))
        return SiblingLink::FathersDiffer;
    Transaction tx(db);
    linkInGroup(db, stid, otherStid, groupFacts(db, stid, otherStid));
    tx.commit();
    return SiblingLink::Linked;
}

void removeSibling(Db& db, const UserRights& rights, qint64 stid)
{
    requireRight(rights, kAdmissionSection, Right::Delete);
    // Only this pupil leaves the group; the others stay linked to each other.
    db.exec(QStringLiteral("delete from Sibling where STID = ?"), {stid});
}

SearchQuery siblingGridQuery(qint64 group)
{
    // Active group members only, youngest first by DOB, with the ID breaking ties.
    return {QStringLiteral("select Student.STID as STID, Sibling.SBGID, Student.Name, Student.FName, "
                           "substr(Student.Gender, 1, 1) as GND, Classes.Name as CL, Sect.NAME as Sec, Student.DOB as DOB "
                           "from Sibling "
                           "inner join Student on Student.sTID = Sibling.STID "
                           "inner join Sect on Sect.SecID = Student.SecID "
                           "inner join Classes on Classes.ClassID = Sect.ClassID "
                           "where Sibling.SBGID = ? and Student.ACT = 1 order by Student.DOB desc, Student.STID"),
            {group}};
}

SearchQuery siblingGridQueryFor(Db& db, qint64 stid)
{
    const qint64 group = siblingGroupOf(db, stid);
    if (group != 0)
        return siblingGridQuery(group);
    // A pupil in no group still gets a one-row grid, with SBGID 0.
    return {QStringLiteral("select Student.STID as STID, 0 as SBGID, Student.Name, Student.FName, "
                           "substr(Student.Gender, 1, 1) as GND, Classes.Name as CL, Sect.NAME as Sec, Student.DOB as DOB "
                           "from Student "
                           "inner join Sect on Sect.SecID = Student.SecID "
                           "inner join Classes on Classes.ClassID = Sect.ClassID "
                           "where Student.STID = ? and Student.ACT = 1"),
            {stid}};
}

qint64 siblingGroupOf(Db& db, qint64 stid)
{
    // 0 means the pupil is in no group.
    return db.lookup(QStringLiteral("select SBGID from Sibling where STID = ?"), {stid}).toInt(0);
}

// ---- what the student screen offers -------------------------------------------------------------------------

AdmissionActions admissionActions(const UserRights& rights, bool pupilOnFile, AdmissionTab tab, int monthRows)
{
    auto can = [&rights](Section s, Right r) { return rights.can(s, r); };
    AdmissionActions a;
    // A new pupil needs both Save and Edit, since a later save of the same form edits him; a pupil
    // on file needs only Edit.
    a.save = pupilOnFile ? can(kAdmissionSection, Right::Edit)
                         : can(kAdmissionSection, Right::Save) && can(kAdmissionSection, Right::Edit);
    switch (tab) {
    case AdmissionTab::Transport: a.tabSave = can(kAdmissionSection, Right::Edit); break;
    case AdmissionTab::Concession:
        a.tabSave = can(Section::FeeConcession, Right::Save) || can(Section::FeeConcession, Right::Edit);
        break;
    // The month tab saves only with "Fee Creation" Save, and for a pupil on file only while he has
    // at most one month row.
    case AdmissionTab::MonthFees: a.tabSave = can(kMonthRowSection, Right::Save) && (!pupilOnFile || monthRows <= 1); break;
    case AdmissionTab::Siblings: a.tabSave = false; break;
    }
    a.addSibling = can(kAdmissionSection, Right::Save);
    a.removeSibling = can(kAdmissionSection, Right::Delete);
    a.picture = can(kAdmissionSection, Right::Save) || can(kAdmissionSection, Right::Edit);
    a.remove = can(kAdmissionSection, Right::Delete);
    return a;
}

bool concessionHeadApplies(fees::ConcessionHead head, bool availConcession, bool availTransport, bool availHostel)
{
    using H = fees::ConcessionHead;
    // Every head is off without a concession. Transport and the three hostel heads also need that
    // service.
    if (!availConcession)
        return false;
    if (head == H::Transport)
        return availTransport;
    if (head == H::HostelAdm || head == H::HostelFee || head == H::HostelProm)
        return availHostel;
    return true;
}

PendingSibling checkPendingSibling(Db& db, qint64 otherStid, const QString& fatherName)
{
    std::optional<SiblingInfo> s;
    // An ID of zero or below is never looked up and is refused like a missing one.
    if (otherStid > 0)
        s = siblingInfo(db, otherStid);
    if (!s || !s->active)
        throw Refusal(QStringLiteral("No Record"),
                      QStringLiteral("Student with ID : ") + QString::number(otherStid) + QStringLiteral(" does not exist."),
                      QStringLiteral("txtSibID"));
    // The flag is true when the typed father's name differs from the sibling's.
    return {*s, !sameFather(fatherName, s->fatherName)};
}

// ---- small rules ------------------------------------------------------------------------------------------

CellColour cellNoColour(const QString& text)
{
    const QString t = text.trimmed();
    // Example: "03001234567" (11, starts 03) is light green, "0300" is white because it is still
    // being typed, "0421234" is light red, a single character is plain, and anything longer than
    // 11 is light red.
    const bool mobile = t.startsWith(QStringLiteral("03"));
    if (t.size() < 2)
        return CellColour::Plain;
    if (t.size() <= 10)
        return mobile ? CellColour::White : CellColour::LightRed;
    if (t.size() == 11)
        return mobile ? CellColour::LightGreen : CellColour::LightRed;
    return CellColour::LightRed;
}

int enabledAdmissionLevels(int level)
{
    // Clamps the level to 1..5, so 0 gives 1 and 9 gives 5.
    return qBound(1, level, 5);
}

} // namespace school::students
