/*
 * Counts the rows in other tables that still refer to a record and turns those counts into a
 * message; it also holds a strict parser for whole numbers.
 */
#include "core/InUse.h"

#include <QRegularExpression>

#include <algorithm>

namespace school {

std::vector<Use> findUses(Db& db, const std::vector<UseCheck>& checks, const QVariantList& binds)
{
    std::vector<Use> uses;
    for (const UseCheck& c : checks) {
        const int placeholders = int(c.condition.count(QLatin1Char('?')));
        QVariantList b;
        // Values are reused in turn when a condition has more ? than there are binds: two binds
        // and three placeholders give bind 1, 2, 1. With no binds, each placeholder gets an
        // invalid QVariant.
        for (int i = 0; i < placeholders; ++i)
            b << binds.value(i % std::max<qsizetype>(1, binds.size()));
        const QVariant n = db.scalar(
            QStringLiteral("select count(*) from %1 where %2").arg(identifier(c.table), c.condition), b);
        const qint64 count = n.toLongLong();
        if (count > 0)
            uses.push_back({c.what, count});
    }
    return uses;
}

QString inUseMessage(const QString& head, const std::vector<Use>& uses)
{
    QStringList parts;
    for (const Use& u : uses)
        parts << QStringLiteral("%1 (%2)").arg(u.what).arg(u.count);
    if (parts.isEmpty())
        return head;
    return head + QStringLiteral("\nUsed by: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

std::optional<qint64> parseWholeNumber(const QString& text)
{
    // At most 15 digits, so the value always fits in qint64; signs, decimals and spaces inside the
    // number are refused.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,15}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

} // namespace school
