#include "reports/ReportFormat.h"

#include "core/Db.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace school::report {

namespace {

constexpr qint64 kPow10[] = {1, 10, 100, 1000, 10000};

// Exact parse of "[+-]digits[.digits]" into ten-thousandths, rounding the fifth decimal half away.
bool parseDecimalText(const QString& raw, qint64& out)
{
    const QString s = raw.trimmed();
    int i = 0;
    const int n = int(s.size());
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    int digits = 0;
    for (; i < n && s[i].isDigit(); ++i, ++digits) {
        if (whole > (std::numeric_limits<qint64>::max() / 10 - 10) / 10000)
            return false;   // too large to keep exactly
        whole = whole * 10 + s[i].digitValue();
    }
    qint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        for (; i < n && s[i].isDigit(); ++i, ++fracDigits) {
            if (fracDigits < 4)
                frac = frac * 10 + s[i].digitValue();
            else if (fracDigits == 4)
                roundUp = s[i].digitValue() >= 5;
        }
    }
    if (i != n || (digits == 0 && fracDigits == 0))
        return false;
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    qint64 v = whole * 10000 + frac + (roundUp ? 1 : 0);
    out = negative ? -v : v;
    return true;
}

qint64 roundToUnit(qint64 value, qint64 unit)
{
    const qint64 half = unit / 2;
    return value >= 0 ? (value + half) / unit : -((-value + half) / unit);
}

QString groupThousands(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    out.reserve(n + n / 3);
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

} // namespace

FieldFormat FieldFormat::number(int decimals, bool grouping)
{
    FieldFormat f;
    f.kind = Kind::Number;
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
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        tenThousandths = value.toLongLong() * 10000;
        return true;
    case QMetaType::Bool:
        tenThousandths = value.toBool() ? 10000 : 0;
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9.0e14)
            return false;
        tenThousandths = std::llround(d * 10000.0);
        return true;
    }
    default:
        return parseDecimalText(value.toString(), tenThousandths);
    }
}

QString formatScaled(qint64 tenThousandths, const FieldFormat& format)
{
    const int decimals = format.kind == FieldFormat::Kind::Number ? std::clamp(format.decimals, 0, 4) : 2;
    const qint64 rounded = roundToUnit(tenThousandths, kPow10[4 - decimals]);
    const qint64 a = rounded < 0 ? -rounded : rounded;
    QString whole = QString::number(a / kPow10[decimals]);
    if (format.grouping)
        whole = groupThousands(whole);
    QString text;
    text.reserve(whole.size() + decimals + 2);
    if (rounded < 0)
        text += QLatin1Char('-');
    text += whole;
    if (decimals > 0) {
        text += QLatin1Char('.');
        text += QStringLiteral("%1").arg(a % kPow10[decimals], decimals, 10, QLatin1Char('0'));
    }
    return text;
}

QString formatValue(const QVariant& value, const FieldFormat& format)
{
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
        return QLocale::c().toString(d, format.datePattern);
    }
    }
    return value.toString();
}

} // namespace school::report
