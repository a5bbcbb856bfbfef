/*
 * Turns database values into report text according to a FieldFormat. Numbers go through Money:
 * scaledValue reads a value as an exact count of ten-thousandths, and formatScaled writes it back
 * with the format's decimals, either grouped or plain. formatValue chooses the path by kind and
 * falls back to the value's own text when it does not parse.
 */
#include "reports/ReportFormat.h"

#include "core/Db.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace school::report {

FieldFormat FieldFormat::number(int decimals, bool grouping)
{
    FieldFormat f;
    f.kind = Kind::Number;
    // Decimals are clamped to 0 to 4, the most a ten-thousandths amount can show; 6 becomes 4.
    f.decimals = std::clamp(decimals, 0, 4);
    f.grouping = grouping;
    return f;
}

FieldFormat FieldFormat::date(const QString& pattern)
{
    FieldFormat f;
    f.kind = Kind::Date;
    f.datePattern = pattern.isEmpty() ? QStringLiteral("MM/dd/yyyy") : pattern;
    return f;
}

bool scaledValue(const QVariant& value, qint64& tenThousandths)
{
    const auto m = Money::tryFromDb(value);
    if (!m)
        return false;
    tenThousandths = m->scaled();
    return true;
}

QString formatScaled(qint64 tenThousandths, const FieldFormat& format)
{
    // Clamped again because decimals is a public field and may have been set directly; other kinds
    // always show two decimals.
    const int decimals = format.kind == FieldFormat::Kind::Number ? std::clamp(format.decimals, 0, 4) : 2;
    const Money m = Money::fromScaled(tenThousandths);
    return format.grouping ? m.text(decimals) : m.plainText(decimals);
}

QString formatValue(const QVariant& value, const FieldFormat& format)
{
    // Checked before the kind, so nullText applies to text, number and date fields alike.
    if (!value.isValid() || value.isNull())
        return format.nullText;
    switch (format.kind) {
    case FieldFormat::Kind::Text:
        return value.toString();
    case FieldFormat::Kind::Number: {
        qint64 scaled = 0;
        if (scaledValue(value, scaled))
            return formatScaled(scaled, format);
        return value.toString();
    }
    case FieldFormat::Kind::Date: {
        const QDate d = school::toDate(value);
        if (!d.isValid())
            return value.toString();
        // The C locale keeps month and day names in English whatever the system language, e.g.
        // "dd-MMM-yyyy" gives "07-Mar-2015".
        return QLocale::c().toString(d, format.datePattern);
    }
    }
    // Reached only when kind holds a value the switch does not list.
    return value.toString();
}

} // namespace school::report
