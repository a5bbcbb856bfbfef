/*
 * Reads and writes a pupil's Concession row, keeps Student.Conc in step with it, and writes an
 * audit line for each insert, update and delete. It also stores the ten sibling discount
 * percentages and applies them to tuition concessions. concessionColumns gives each head its
 * amount column and then its label column, in kConcessionHeads order, so index 2i of a row is an
 * amount, 2i+1 is its label, and the reason follows the pairs. save, remove and put each open a
 * Transaction, and put calls save or remove inside its own.
 */
#include "fees/Concessions.h"
#include "core/AuditTrail.h"
#include "core/Refusal.h"


namespace school::fees {

namespace {

// Two names per head, the amount column and then the label column; the load, the save and the
// audit text all index into this list.
QStringList concessionColumns()
{
    QStringList cols;
    for (ConcessionHead h : kConcessionHeads) {
        const auto& n = concessionHeadNames(h);
        cols << identifier(QString::fromLatin1(n.amountColumn)) << identifier(QString::fromLatin1(n.labelColumn));
    }
    return cols;
}

// "TutionF=500 (Half); ExamF=200 (Optional)": the heads that give something.
QString concessionFigures(const std::optional<Concession>& c)
{
    if (!c)
        return QStringLiteral("none");
    const QStringList cols = concessionColumns();
    QStringList parts;
    for (int i = 0; i < kConcessionHeadCount; ++i) {
        const ConcessionEntry& e = c->heads[std::size_t(i)];
        // Only heads with a nonzero amount are listed, named by their amount column (cols[2 * i]).
        if (e.amount != 0)
            parts << QStringLiteral("%1=%2 (%3)").arg(cols[2 * i], Money::fromDb(e.amount).text(), e.type.trimmed());
    }
    // "none" means there is no concession row; "nothing" means a row exists but every amount is
    // zero.
    return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral("; "));
}

void auditConcession(Db& db, qint64 stid, const char* action, const std::optional<Concession>& before,
                     const std::optional<Concession>& after)
{
    audit::Entry e;
    e.kind = QString::fromLatin1(audit::kind::Concession);
    e.action = QString::fromLatin1(action);
    e.table = QStringLiteral("Concession");
    e.key = QStringLiteral("STID %1").arg(stid);
    e.stid = stid;
    e.before = concessionFigures(before);
    e.after = concessionFigures(after);
    // The reason of the new concession; a delete records none.
    e.reason = after ? after->reason.trimmed() : QString();
    audit::record(db, e);
}

} // namespace

const QStringList& concessionTypes()
{
    static const QStringList types = {QStringLiteral("Non"), QStringLiteral("Optional"), QStringLiteral("Half"),
                                      QStringLiteral("Full")};
    return types;
}

double concessionAmountForType(const QString& type, qint64 structureAmount, double typed)
{
    if (type == QLatin1String("Non"))
        return 0;
    // "Half" divides the structure amount by 2 with Money::roundDiv's rounding and ignores the
    // typed amount.
    if (type == QLatin1String("Half"))
        return double(Money::roundDiv(structureAmount, 2));
    if (type == QLatin1String("Full"))
        return double(structureAmount);
    // "Optional" and any type not listed above keep the amount typed.
    return typed;
}

std::optional<Concession> Concessions::load(Db& db, qint64 stid)
{
    const auto rows = db.rows(QStringLiteral("select %1, reason from Concession where STID = ?")
                                  .arg(concessionColumns().join(QStringLiteral(", "))),
                              {stid});
    // No row gives nullopt, which save and put treat as having no concession.
    if (rows.empty())
        return std::nullopt;
    const Row& r = rows.front();
    Concession c;
    for (int i = 0; i < kConcessionHeadCount; ++i) {
        c.heads[std::size_t(i)].amount = Money::fromDb(r[2 * i]).toDouble();
        const QString label = r[2 * i + 1].toString();
        // A blank label is read back as "Non", matching what save stores.
        c.heads[std::size_t(i)].type = label.isEmpty() ? QStringLiteral("Non") : label;
    }
    // The reason comes after the amount/label pairs, at index 2 * kConcessionHeadCount.
    c.reason = r[2 * kConcessionHeadCount].toString();
    return c;
}

void Concessions::save(Db& db, const UserRights& rights, qint64 stid, const Concession& c)
{
    // The Save right is checked before the reason, so a user without the right is refused for the
    // right and not for a blank reason.
    requireRight(rights, Section::FeeConcession, Right::Save);
    if (c.reason.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Concession"), QStringLiteral("Enter reason for concession please."), {},
                      Refusal::Severity::Notice);

    Transaction tx(db);
    // The stored values are read inside the transaction, so the audit's before-image and the write
    // belong to the same transaction.
    const std::optional<Concession> before = load(db, stid);
    const bool exists = before.has_value();
    // Changing an existing row also needs Edit. A new row is inserted with only STID and is then
    // filled by the same update statement.
    if (exists)
        requireRight(rights, Section::FeeConcession, Right::Edit);
    else
        db.exec(QStringLiteral("insert into Concession (STID) values (?)"), {stid});

    QStringList sets;
    QVariantList binds;
    const QStringList cols = concessionColumns();
    for (int i = 0; i < kConcessionHeadCount; ++i) {
        const ConcessionEntry& e = c.heads[std::size_t(i)];
        sets << cols[2 * i] + QStringLiteral(" = ?") << cols[2 * i + 1] + QStringLiteral(" = ?");
        binds << e.amount << (e.type.trimmed().isEmpty() ? QStringLiteral("Non") : e.type.trimmed());
    }
    sets << QStringLiteral("reason = ?");
    // STID is bound last for the where clause, after one value per column and the reason.
    binds << c.reason.trimmed() << stid;
    db.exec(QStringLiteral("update Concession set %1 where STID = ?").arg(sets.join(QStringLiteral(", "))), binds);
    db.exec(QStringLiteral("update Student set Conc = 1 where STID = ?"), {stid});
    auditConcession(db, stid, exists ? "Update" : "Insert", before, c);
    tx.commit();
}

bool sameConcession(const Concession& a, const Concession& b)
{
    auto type = [](const ConcessionEntry& e) { return e.type.trimmed().isEmpty() ? QStringLiteral("Non") : e.type.trimmed(); };
    for (int i = 0; i < kConcessionHeadCount; ++i) {
        const ConcessionEntry& x = a.heads[std::size_t(i)];
        const ConcessionEntry& y = b.heads[std::size_t(i)];
        // Adding 1 lets qFuzzyCompare work when an amount is 0: 0 against 0 compares 1.0 with 1.0.
        if (type(x) != type(y) || !qFuzzyCompare(1.0 + x.amount, 1.0 + y.amount))
            return false;
    }
    return a.reason.trimmed() == b.reason.trimmed();
}

bool Concessions::put(Db& db, const UserRights& rights, qint64 stid, const std::optional<Concession>& c)
{
    // When nothing differs, put commits and returns false without calling save or remove, so no
    // right is checked.
    Transaction tx(db);
    const std::optional<Concession> stored = load(db, stid);
    if (c) {
        if (stored && sameConcession(*stored, *c)) {
            tx.commit();
            return false;
        }
        save(db, rights, stid, *c);
    } else {
        if (!stored) {
            tx.commit();
            return false;
        }
        remove(db, rights, stid);
    }
    tx.commit();
    return true;
}

void Concessions::remove(Db& db, const UserRights& rights, qint64 stid)
{
    requireRight(rights, Section::FeeConcession, Right::Delete);
    Transaction tx(db);
    const std::optional<Concession> before = load(db, stid);
    // The delete and the Conc = 0 update run even when there is no row; the audit line is written
    // only when a row existed.
    db.exec(QStringLiteral("delete from Concession where STID = ?"), {stid});
    db.exec(QStringLiteral("update Student set Conc = 0 where STID = ?"), {stid});
    if (before)
        auditConcession(db, stid, "Delete", before, std::nullopt);
    tx.commit();
}

// ---- sibling discounts ------------------------------------------------------------------------

QString siblingRatioText(int percent)
{
    return QString::number(percent) + QStringLiteral(" %");
}

int siblingRatioValue(const QString& text)
{
    bool ok = false;
    // Takes the text before the first space: "20 %" gives 20, and a text that does not start with
    // a number gives 0.
    const int v = text.trimmed().section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok ? v : 0;
}

QString siblingPositionCaption(int position)
{
    // Only position 1 has a long caption. Positions 2 and 3 take "nd" and "rd", and the others
    // take "th".
    if (position == 1)
        return QStringLiteral("1st Sibling student of highest class");
    QString suffix = QStringLiteral("th");
    if (position == 2)
        suffix = QStringLiteral("nd");
    else if (position == 3)
        suffix = QStringLiteral("rd");
    return QString::number(position) + suffix + QStringLiteral(" Sibling");
}

SiblingRatios SiblingDiscounts::load(Db& db)
{
    SiblingRatios out{};
    for (const Row& r : db.rows(QStringLiteral("select SNO, DRatio from SiblingDisc where SNO between 1 and 10 order by SNO"))) {
        // The where clause keeps SNO within 1 to 10, so sno - 1 is a valid index. Positions with
        // no row keep the 0 set above.
        const qint64 sno = Money::unitsOf(r[0]);
        out[std::size_t(sno - 1)] = int(Money::fromDb(r[1]).wholeUnits());
    }
    return out;
}

void SiblingDiscounts::save(Db& db, const UserRights& rights, const SiblingRatios& ratios)
{
    // The ten rows are seeded with the database: saving changes them.
    requireRight(rights, Section::FeeConcession, Right::Edit);
    Transaction tx(db);
    const SiblingRatios before = load(db);
    audit::Entry line;
    line.kind = QString::fromLatin1(audit::kind::Concession);
    line.action = QStringLiteral("Update");
    line.table = QStringLiteral("SiblingDisc");
    line.key = QStringLiteral("sibling discounts");
    // Only positions whose percentage changed are added to the audit line, and the line is written
    // only when something was added.
    for (int i = 0; i < kSiblingPositions; ++i)
        if (before[std::size_t(i)] != ratios[std::size_t(i)])
            line.change(siblingPositionCaption(i + 1), siblingRatioText(before[std::size_t(i)]), siblingRatioText(ratios[std::size_t(i)]));
    if (!line.after.isEmpty())
        audit::record(db, line);
    for (int i = 0; i < kSiblingPositions; ++i) {
        const int sno = i + 1;
        const double ratio = ratios[std::size_t(i)];
        // Update first, and insert when no row was there, so a missing position is created.
        if (db.execAffected(QStringLiteral("update SiblingDisc set DRatio = ? where SNO = ?"), {ratio, sno}) == 0)
            db.exec(QStringLiteral("insert into SiblingDisc (SNO, DRatio) values (?, ?)"), {sno, ratio});
    }
    tx.commit();
}

SiblingApplyResult SiblingDiscounts::apply(Db& db, const UserRights& rights, const QString& session,
                                           const std::array<QString, kSiblingPositions>& listTexts)
{
    // Applying rewrites the tuition concession of pupils who have one.
    requireRight(rights, Section::FeeConcession, Right::Edit);
    SiblingApplyResult result;
    Transaction tx(db);
    // Each active pupil of a sibling group in the session, with his class's tuition for it;
    // within a group the highest class first, then the later date of birth, then the higher section.
    const auto rows = db.rows(QStringLiteral(
                                  "select Sibling.SBGID, Student.STID, coalesce(Fee.TutionF, 0) from Sibling "
                                  "inner join Student on Student.STID = Sibling.STID "
                                  "left join Fee on Fee.ClassID = Student.ClassID and Fee.SchSession = Student.SchSession "
                                  "where Student.SchSession = ? and Student.ACT = 1 "
                                  "order by Sibling.SBGID, Student.ClassID desc, Student.DoB desc nulls last, "
                                  "Student.SecID desc, Student.STID"),
                              {session});
    QVariant group;
    int position = 0;
    for (const Row& r : rows) {
        // The first row, or a row from a new group, starts again at position 1; otherwise the
        // position counts up within the group in the query's order.
        if (position == 0 || r[0] != group) {
            group = r[0];
            position = 1;
        } else {
            ++position;
        }
        // Pupils past position ten are counted and left unchanged.
        if (position > kSiblingPositions) {
            ++result.beyondTen;
            continue;
        }
        const QString& text = listTexts[std::size_t(position - 1)];
        // The position's percentage of the class tuition: tuition 1000 with "20 %" gives 200. A
        // missing fee row gives 0 through the coalesce.
        const double amount = Money::fromDb(r[2]).percent(siblingRatioValue(text)).toDouble();
        // Only an existing Concession row is updated and none is inserted, so a pupil without one
        // is counted and keeps no concession.
        if (db.execAffected(QStringLiteral("update Concession set TutionF = ?, TTu = ? where STID = ?"), {amount, text, r[1]}) > 0)
            ++result.updated;
        else
            ++result.withoutConcession;
    }
    // Each run writes one summary audit line with its three counts.
    audit::Entry line;
    line.kind = QString::fromLatin1(audit::kind::Concession);
    line.action = QStringLiteral("Run");
    line.table = QStringLiteral("Concession");
    line.key = QStringLiteral("sibling discounts applied, session %1").arg(session);
    line.value(QStringLiteral("Updated"), result.updated).value(QStringLiteral("Without concession"), result.withoutConcession)
        .value(QStringLiteral("Beyond ten"), result.beyondTen);
    audit::record(db, line);
    tx.commit();
    return result;
}

} // namespace school::fees
