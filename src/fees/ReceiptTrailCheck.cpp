#include "fees/ReceiptTrailCheck.h"

#include "core/AuditTrail.h"
#include "core/Money.h"

#include <map>

namespace school::fees {

namespace {

struct TrailReceipt {
    qint64 trail = 0;        // net amount the trail says stands
    bool posted = false;     // the trail saw it posted
    qint64 stored = 0;
    bool there = false;
    QString mont;
};

} // namespace

std::vector<ReceiptTrailProblem> checkReceiptTrail(Db& db, const QDate& from, const QDate& to)
{
    std::vector<ReceiptTrailProblem> out;
    QDate first = audit::firstDay(db);
    if (!first.isValid())
        return out;   // no trail yet: nothing to compare with
    // A clearing of the pupils or their fee records removed the receipts: compare from there.
    qint64 since = 0;
    const auto cleared = db.rows(QStringLiteral("select SNO, Dat from AuditTrail where Kind = ? and TabName = 'RecDetail' "
                                                "order by SNO desc limit 1"),
                                 {QString::fromLatin1(audit::kind::DataClearing)});
    if (!cleared.empty()) {
        since = Money::unitsOf(cleared[0][0]);
        first = toDate(cleared[0][1]);
    }
    QString range;
    QVariantList binds;
    if (from.isValid()) {
        range += QStringLiteral(" and %1 >= ?");
        binds << from;
    }
    if (to.isValid()) {
        range += QStringLiteral(" and %1 <= ?");
        binds << to;
    }
    std::map<std::pair<qint64, qint64>, TrailReceipt> receipts;
    const QVariantList trailBinds = QVariantList{QString::fromLatin1(audit::kind::Receipt),
                                                 QString::fromLatin1(audit::kind::ReceiptDeleted), since} + binds;
    for (const Row& r : db.rows(QStringLiteral("select STID, DocNo, Kind, Amount, Mont from AuditTrail where Kind in (?, ?) and SNO > ?")
                                    + QString(range).replace(QStringLiteral("%1"), QStringLiteral("DocDate")) + QStringLiteral(" order by SNO"),
                                trailBinds)) {
        TrailReceipt& t = receipts[{Money::unitsOf(r[0]), Money::unitsOf(r[1])}];
        t.trail += Money::unitsOf(r[3]);
        t.posted = t.posted || r[2].toString() == QLatin1String(audit::kind::Receipt);
        t.mont = r[4].toString();
    }
    // Receipts written since the trail began (their date may be earlier when typed so: those
    // the trail saw posted are compared too).
    const QVariantList storedBinds = QVariantList{first} + binds;
    for (const Row& r : db.rows(QStringLiteral("select STID, SNO, Rec, Mont, dat from RecDetail where dat >= ?")
                                    + QString(range).replace(QStringLiteral("%1"), QStringLiteral("dat")),
                                storedBinds)) {
        TrailReceipt& t = receipts[{Money::unitsOf(r[0]), Money::unitsOf(r[1])}];
        t.stored += Money::unitsOf(r[2]);
        t.there = true;
        t.mont = r[3].toString();
    }
    for (auto& [key, t] : receipts) {
        if (!t.posted)
            continue;   // posted before the trail began, deleted since
        if (t.there)
            continue;
        // Receipts the trail saw posted but dated before the trail began were not read above.
        const auto row = db.rows(QStringLiteral("select Rec from RecDetail where STID = ? and SNO = ?"), {key.first, key.second});
        if (!row.empty()) {
            t.stored = Money::unitsOf(row[0][0]);
            t.there = true;
        }
    }
    for (const auto& [key, t] : receipts) {
        ReceiptTrailProblem p{key.first, key.second, t.mont, {}};
        if (t.posted && t.trail != 0 && !t.there)
            p.detail = QStringLiteral("receipt %1 of %2 is in the audit trail but not in the receipts").arg(key.second).arg(t.trail);
        else if (t.there && !t.posted)
            p.detail = QStringLiteral("receipt %1 of %2 was not posted by the program (no line in the audit trail)")
                           .arg(key.second)
                           .arg(t.stored);
        else if (t.there && t.trail != t.stored)
            p.detail = QStringLiteral("receipt %1 is %2 in the receipts but %3 in the audit trail")
                           .arg(key.second)
                           .arg(t.stored)
                           .arg(t.trail);
        if (!p.detail.isEmpty())
            out.push_back(p);
    }
    return out;
}

} // namespace school::fees
