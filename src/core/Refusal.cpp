/*
 * Checks required entry fields, returning the trimmed or parsed value or throwing a Refusal aimed
 * at the field.
 */
#include "core/Refusal.h"

#include "core/InUse.h"

namespace school {

qint64 requiredNumber(const QString& text, const QString& label, const QString& field)
{
    if (text.trimmed().isEmpty())
        throw blankField(label, field);
    // A blank is reported as a blank field; any other text that parseWholeNumber rejects gives
    // "Invalid Value".
    const auto n = parseWholeNumber(text);
    if (!n)
        throw Refusal(QStringLiteral("Invalid Value"),
                      QStringLiteral("%1 must be a whole number.").arg(label.trimmed()), field);
    return *n;
}

QString requiredText(const QString& text, const QString& label, const QString& field)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw blankField(label, field);
    return t;
}

} // namespace school
