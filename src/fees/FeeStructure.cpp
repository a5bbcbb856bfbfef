/*
 * Checks, stores and lists the fee structures: rows of Fee keyed by ID, each holding a class, a
 * session and one amount per fee head. Screen text passes through parseFeeAmounts before save
 * writes an insert or update inside a transaction. auditStructure then records the heads that
 * differ, and only after that is the transaction committed. remove and copyToSession follow the
 * same transaction, trail, commit order. The readers share selectColumns and fromRow, so the
 * select list and the positional decoding must keep the same column order.
 */
#include "fees/FeeStructure.h"

#include "fees/FeeStructureReport.h"
#include "core/AuditTrail.h"
#include "core/Refusal.h"

#include <QRegularExpression>

namespace school::fees {

namespace {

// A run of more than 12 digits is refused before toLongLong, and 12 digits fit well inside qint64,
// so the conversion cannot overflow; the Money::kMaxAmount test after it sets the real ceiling.
constexpr int kMaxDigits = 12;

const QString kNullTitle = QStringLiteral("Null Value");
const QString kStructureTitle = QStringLiteral("Fee Structure");

// Columns are read by position: the four key fields first, then head i at index 4 + i, which only
// holds while selectColumns and feeColumnList keep that order.
FeeStructure fromRow(const Row& r)
{
    // ID, ClassID, Classes, SchSession, then the heads in kFeeColumns order.
    FeeStructure s;
    s.id = Money::unitsOf(r[0]);
    s.classId = Money::unitsOf(r[1]);
    s.className = r[2].toString();
    s.session = r[3].toString();
    for (int i = 0; i < kFeeColumnCount; ++i)
        s.amounts[std::size_t(i)] = Money::unitsOf(r[4 + i]);
    return s;
}

QString selectColumns()
{
    // The leading four names match the indexes 0 to 3 that fromRow reads.
    return QStringLiteral("ID, ClassID, Classes, SchSession, ") + feeColumnList();
}

QVariantList amountBinds(const FeeAmounts& a)
{
    // Values go out in the array's index order. update puts them before the ClassID, Classes,
    // SchSession and ID binds, and insert puts them after the four key values.
    QVariantList out;
    for (qint64 v : a)
        out << v;
    return out;
}

// The trail's line of a structure saved or removed: the class and session, and the heads that
// changed (every charged head of a new or removed one).
void auditStructure(Db& db, const char* action, const std::optional<FeeStructure>& before,
                    const std::optional<FeeStructure>& after)
{
    // The callers always pass at least one of before or after. When both are set, after supplies
    // the ID and names written to the trail.
    const FeeStructure& s = after ? *after : *before;
    audit::Entry line = audit::Entry::about(audit::kind::FeeStructure, action, QStringLiteral("Fee"),
                                            QStringLiteral("ID %1, %2, %3").arg(s.id).arg(s.className.trimmed(), s.session));
    line.docNo = s.id;
    if (before && after && before->classId != after->classId)
        line.change(QStringLiteral("Class"), before->className.trimmed(), after->className.trimmed());
    // There are three cases per head. An update records only differing heads, so TutionF 1500 to
    // 1800 gives one change and an unchanged 0 gives none. A delete records the old nonzero
    // amounts, and an insert records the new nonzero amounts.
    for (FeeColumn c : kFeeColumns) {
        const qint64 was = before ? before->amount(c) : 0;
        const qint64 now = after ? after->amount(c) : 0;
        if (before && after) {
            if (was != now)
                line.change(feeColumnName(c), was, now);
        } else if (before && was != 0) {
            line.was(feeColumnName(c), was);
        } else if (after && now != 0) {
            line.value(feeColumnName(c), now);
        }
    }
    audit::record(db, line);
}

} // namespace

QString feeBoxName(FeeColumn c)
{
    return QStringLiteral("txt") + feeColumnName(c);
}

FeeAmounts parseFeeAmounts(const std::array<QString, kFeeColumnCount>& text)
{
    // Only plain digits pass, so "-3", "12.5", "1,000" and "2 50" are all refused.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    FeeAmounts out{};
    // Typed text is refused first, box by box in screen order.
    for (FeeColumn c : kFeeColumns) {
        // Surrounding spaces are dropped, so " 250 " becomes 250, and a box holding only spaces
        // counts as empty.
        const QString t = text[std::size_t(c)].trimmed();
        if (t.isEmpty())
            continue;
        if (!digits.match(t).hasMatch() || t.size() > kMaxDigits)
            throw Refusal(QStringLiteral("Invalid Value"),
                          QStringLiteral("Enter %1 in whole figures Please").arg(feeColumnShortCaption(c)), feeBoxName(c));
        out[std::size_t(c)] = t.toLongLong();
        // A value of at most 12 digits can still be above the money ceiling, and it is refused
        // here naming the same box.
        if (out[std::size_t(c)] > Money::kMaxAmount)
            throw Refusal(QStringLiteral("Invalid Value"), amountTooLargeMessage(feeColumnShortCaption(c)), feeBoxName(c));
    }
    auto empty = [&](FeeColumn c) { return text[std::size_t(c)].trimmed().isEmpty(); };
    // The required boxes are checked only after the format pass. A malformed box anywhere is
    // therefore reported before a missing required one, in the order promotion, admission,
    // computer, event, then hostel fee.
    for (FeeColumn c : {FeeColumn::Promotion, FeeColumn::Admission, FeeColumn::Computer, FeeColumn::Event})
        if (empty(c))
            throw Refusal(kNullTitle, QStringLiteral("Enter Fee Please"), feeBoxName(c));
    if (empty(FeeColumn::HostelFee))
        throw Refusal(kNullTitle, QStringLiteral("Enter Hostel Fee Please"), feeBoxName(FeeColumn::HostelFee));
    // Every other empty box is 0 (already so in `out`).
    return out;
}

qint64 FeeStructures::nextId(Db& db)
{
    // coalesce makes an empty table give 1, and otherwise the result is the largest ID plus 1.
    return Money::unitsOf(db.scalar(QStringLiteral("select coalesce(max(ID), 0) + 1 from Fee")));
}

std::optional<FeeStructure> FeeStructures::byId(Db& db, qint64 id)
{
    const auto rows = db.rows(QStringLiteral("select %1 from Fee where ID = ?").arg(selectColumns()), {id});
    if (rows.empty())
        return std::nullopt;
    return fromRow(rows.front());
}

std::optional<FeeStructure> FeeStructures::forClass(Db& db, qint64 classId, const QString& session)
{
    // limit 1 with order by ID picks the lowest ID if a class somehow has two rows for the
    // session.
    const auto rows = db.rows(QStringLiteral("select %1 from Fee where ClassID = ? and SchSession = ? order by ID limit 1")
                                  .arg(selectColumns()),
                              {classId, session});
    if (rows.empty())
        return std::nullopt;
    return fromRow(rows.front());
}

std::vector<FeeStructure> FeeStructures::forSession(Db& db, const QString& session)
{
    std::vector<FeeStructure> out;
    for (const Row& r : db.rows(QStringLiteral("select %1 from Fee where SchSession = ? order by ID").arg(selectColumns()), {session}))
        out.push_back(fromRow(r));
    return out;
}

FeeStructure FeeStructures::save(Db& db, const UserRights& rights, const QString& currentSession, const FeeStructureForm& form)
{
    // Rights come first, then the session, then the class, then the amounts, so a user without the
    // right never sees a validation message.
    requireRight(rights, Section::FeeDefining, Right::Save);
    if (form.editingId)
        requireRight(rights, Section::FeeDefining, Right::Edit);
    // This check on the form's session runs before the database is touched. The stored row's own
    // session is checked again once it has been loaded.
    if (form.session.isEmpty() || form.session != currentSession)
        throw Refusal(kStructureTitle, QStringLiteral("The fee structure of a past session cannot be changed."));
    if (form.classId <= 0)
        throw Refusal(kNullTitle, QStringLiteral("Select a Class Please"), QStringLiteral("cboClass"));
    const FeeAmounts amounts = parseFeeAmounts(form.text);

    // From here on every read and write belongs to one transaction, and it is committed only after
    // the trail line has been recorded.
    Transaction tx(db);
    // The class must still exist; its stored name is written into Classes and shown in the
    // duplicate message.
    const Lookup className = db.lookup(QStringLiteral("select Name from Classes where ClassID = ?"), {form.classId});
    if (!className.found())
        throw Refusal(kNullTitle, QStringLiteral("Select a Class Please"), QStringLiteral("cboClass"));

    std::optional<FeeStructure> editing;
    if (form.editingId) {
        // If the row being edited has been deleted meanwhile, editing stays empty and the form is
        // saved through the insert branch.
        editing = byId(db, *form.editingId);
        if (editing && editing->session != currentSession)
            throw Refusal(kStructureTitle, QStringLiteral("The fee structure of a past session cannot be changed."));
    }
    // The duplicate search skips the edited row itself; -1 skips nothing for a new structure,
    // since nextId never gives an ID below 1.
    const qint64 selfId = editing ? editing->id : -1;
    const Lookup other = db.lookup(QStringLiteral("select ID from Fee where ClassID = ? and SchSession = ? and ID <> ? order by ID"),
                                   {form.classId, form.session, selfId});
    if (other.found())
        throw Refusal(kStructureTitle, QStringLiteral("Class : %1 already has a fee structure (Fee ID %2) for the session %3. "
                                                      "Double-click it in the list to change it.")
                                           .arg(className.text().trimmed())
                                           .arg(other.toInt())
                                           .arg(form.session),
                      QStringLiteral("cboClass"));

    FeeStructure saved;
    saved.classId = form.classId;
    saved.className = className.text().trimmed();
    saved.session = form.session;
    saved.amounts = amounts;

    QStringList sets;
    // The set list follows kFeeColumns, while amountBinds follows the array's index order, so both
    // must list the heads alike.
    for (FeeColumn c : kFeeColumns)
        sets << identifier(feeColumnName(c)) + QStringLiteral(" = ?");
    if (editing) {
        saved.id = editing->id;
        QVariantList binds = amountBinds(amounts);
        // The binds after the amounts are the new class, name and session, with the ID last for
        // the where clause.
        binds << saved.classId << saved.className << saved.session << saved.id;
        db.exec(QStringLiteral("update Fee set %1, ClassID = ?, Classes = ?, SchSession = ? where ID = ?")
                    .arg(sets.join(QStringLiteral(", "))),
                binds);
    } else {
        // A structure deleted meanwhile by another workstation is saved again as a new one.
        saved.id = nextId(db);
        QVariantList binds{saved.id, saved.classId, saved.className, saved.session};
        binds << amountBinds(amounts);
        // The statement has four fixed placeholders, then ", ?" once per head, so with 14 heads
        // there would be 18 binds.
        db.exec(QStringLiteral("insert into Fee (ID, ClassID, Classes, SchSession, %1) values (?, ?, ?, ?%2)")
                    .arg(feeColumnList(), QStringLiteral(", ?").repeated(kFeeColumnCount)),
                binds);
    }
    // For an insert, editing is empty, so the trail lists every nonzero head of the new structure.
    auditStructure(db, editing ? "Update" : "Insert", editing, saved);
    tx.commit();
    return saved;
}

void FeeStructures::remove(Db& db, const UserRights& rights, const QString& currentSession, qint64 id)
{
    requireRight(rights, Section::FeeDefining, Right::Delete);
    Transaction tx(db);
    const auto s = byId(db, id);
    // A missing ID commits and returns quietly, so a second delete of the same structure writes
    // nothing and raises nothing.
    if (!s) {
        tx.commit();
        return;
    }
    if (s->session != currentSession)
        throw Refusal(kStructureTitle, QStringLiteral("The fee structure of a past session cannot be changed."));
    db.exec(QStringLiteral("delete from Fee where ID = ?"), {id});
    auditStructure(db, "Delete", s, std::nullopt);
    tx.commit();
}

// No right is checked here, and no session is compared with the current one.
int FeeStructures::copyToSession(Db& db, const QString& fromSession, const QString& toSession)
{
    Transaction tx(db);
    int copied = 0;
    // IDs are taken once and then counted up locally inside the transaction. Copying three
    // structures from nextId 40 gives 40, 41 and 42.
    qint64 id = nextId(db);
    for (const FeeStructure& s : forSession(db, fromSession)) {
        // A class that already has a structure in the target session is skipped without any change
        // to it.
        if (forClass(db, s.classId, toSession))
            continue;
        QVariantList binds{id, s.classId, s.className, toSession};
        binds << amountBinds(s.amounts);
        db.exec(QStringLiteral("insert into Fee (ID, ClassID, Classes, SchSession, %1) values (?, ?, ?, ?%2)")
                    .arg(feeColumnList(), QStringLiteral(", ?").repeated(kFeeColumnCount)),
                binds);
        ++id;
        ++copied;
    }
    // A run that copies nothing leaves no trail line.
    if (copied > 0) {
        audit::Entry line = audit::Entry::about(audit::kind::FeeStructure, "Run", QStringLiteral("Fee"),
                                                QStringLiteral("%1 to %2").arg(fromSession, toSession));
        line.value(QStringLiteral("Copied"), copied);
        audit::record(db, line);
    }
    tx.commit();
    return copied;
}

std::vector<Row> FeeStructures::gridRows(Db& db, const QString& session)
{
    // The grid has 18 columns, and gridHeaders gives 18 titles in the same order.
    return db.rows(QStringLiteral("select ID, ClassID, Classes, TutionF, RegF, PromotF, LateF, EventF, SecurityF, CompF, ExamF, "
                                  "SportF, HostelAdm, HostelFee, HostelProm, OtherF, BISERegFee, StatF from Fee "
                                  "where SchSession = ? order by ID"),
                   {session});
}

QStringList FeeStructures::gridHeaders()
{
    // The titles differ from the column names only where the grid shows RegF as "AdmnF" and
    // BISERegFee as "BISE".
    return {QStringLiteral("ID"),        QStringLiteral("ClassID"),   QStringLiteral("Classes"),    QStringLiteral("TutionF"),
            QStringLiteral("AdmnF"),     QStringLiteral("PromotF"),   QStringLiteral("LateF"),      QStringLiteral("EventF"),
            QStringLiteral("SecurityF"), QStringLiteral("CompF"),     QStringLiteral("ExamF"),      QStringLiteral("SportF"),
            QStringLiteral("HostelAdm"), QStringLiteral("HostelFee"), QStringLiteral("HostelProm"), QStringLiteral("OtherF"),
            QStringLiteral("BISE"),      QStringLiteral("StatF")};
}

std::vector<Row> FeeStructures::reportRows(Db& db, const QString& session)
{
    return db.rows(feeStructureReportSql(), {session});
}

QStringList FeeStructures::reportHeaders()
{
    // The 17 titles are read by position against the columns of feeStructureReportSql.
    return {QStringLiteral("ID"),     QStringLiteral("Class"),   QStringLiteral("Tution"), QStringLiteral("Admn."),
            QStringLiteral("Promo."), QStringLiteral("Late"),    QStringLiteral("Exam"),   QStringLiteral("Comp."),
            QStringLiteral("Sports"), QStringLiteral("Event"),   QStringLiteral("Security"), QStringLiteral("Hostel"),
            QStringLiteral("Misc."),  QStringLiteral("H. Admn"), QStringLiteral("H. Prom."), QStringLiteral("BISE"),
            QStringLiteral("Stat.")};
}

QStringList FeeStructures::sessions(Db& db)
{
    QStringList out;
    // Sessions are listed by descending SNID.
    for (const QVariant& v : db.column(QStringLiteral("select SchSession from Sessions order by SNID desc")))
        out << v.toString();
    return out;
}

} // namespace school::fees
