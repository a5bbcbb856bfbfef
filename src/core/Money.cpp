/*
 * Implements Money as a checked count of ten-thousandths in a qint64. Values come in through
 * units, fromDouble, fromDb or parse, and every sum, difference and product goes through
 * checkedAdd, checkedMul or roundDiv128. roundDiv128 widens to 128 bits, so a product of two
 * scaled values is rounded once before it is narrowed back. Any result outside qint64 throws
 * MoneyOverflow. Formatting rounds the scaled value to the requested decimals by the same
 * half-away rule.
 */
#include "core/Money.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace school {

namespace {

constexpr qint64 kLargest = std::numeric_limits<qint64>::max();

qint64 checkedAdd(qint64 a, qint64 b)
{
    qint64 r = 0;
    // The compiler builtin reports overflow instead of letting signed arithmetic wrap.
    if (__builtin_add_overflow(a, b, &r))
        throw MoneyOverflow();
    return r;
}

qint64 checkedMul(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        throw MoneyOverflow();
    return r;
}

// num / den half away from zero in 128 bits; throws when the quotient leaves 64 bits.
qint64 roundDiv128(__int128 num, __int128 den)
{
    if (den == 0)
        throw MoneyOverflow();
    // Making den positive lets the sign of the result follow num alone.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const __int128 a = num < 0 ? -num : num;
    // Half away from zero: the remainder counts when twice it reaches den.
    const __int128 exact = a / den;
    const __int128 rem = a % den;
    // Example: 25/10 gives exact 2 and rem 5, and 10 >= 10 makes it 3; -25/10 gives -3; 24/10
    // stays 2.
    const __int128 mag = rem * 2 >= den ? exact + 1 : exact;
    // Only the magnitude is checked, so the most negative qint64 is never returned.
    if (mag > __int128(kLargest))
        throw MoneyOverflow();
    return num < 0 ? -qint64(mag) : qint64(mag);
}

QString groupThousands(QString digits)
{
    // Commas go in from the right every three digits, so "1234567" becomes "1,234,567"; the sign
    // is added later by the caller.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

QString formatScaled(qint64 scaled, int decimals, bool separators)
{
    // Decimals are clamped to 0..4 and unit becomes 10^(4-decimals); with 2 decimals unit is 100,
    // so scaled 12345 (1.2345) rounds to 123 hundredths.
    decimals = qBound(0, decimals, 4);
    qint64 unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    const qint64 v = Money::roundDiv(scaled, unit);   // in 10^-decimals
    qint64 pow = 1;
    for (int i = 0; i < decimals; ++i)
        pow *= 10;
    const quint64 a = v < 0 ? quint64(0) - quint64(v) : quint64(v);
    QString whole = QString::number(a / quint64(pow));
    if (separators)
        whole = groupThousands(whole);
    QString out = (v < 0 ? QStringLiteral("-") : QString()) + whole;
    // The fraction is zero-padded on the left: 105 hundredths prints as "1.05".
    if (decimals > 0)
        out += QLatin1Char('.') + QString::number(a % quint64(pow)).rightJustified(decimals, QLatin1Char('0'));
    return out;
}

} // namespace

MoneyOverflow::MoneyOverflow()
    : Refusal(QStringLiteral("Invalid Amount"),
              QStringLiteral("The amount is too large for the program. Nothing was saved."))
{
}

Money Money::units(qint64 whole)
{
    // The multiply by kScale is checked, so an amount of more than about 9.2e14 units throws.
    return fromScaled(checkedMul(whole, kScale));
}

Money Money::fromDouble(double value)
{
    const double s = value * double(kScale);
    // 9.2e18 lies below the qint64 maximum, so the later rounding cannot overflow; NaN and
    // infinities throw too.
    if (!std::isfinite(s) || std::fabs(s) >= 9.2e18)
        throw MoneyOverflow();
    return fromScaled(roundHalfAway(s));
}

Money Money::fromDb(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    // Integer types, bool included, are read as whole units, so true is 1.
    case QMetaType::Bool:
        return units(v.toLongLong());
    case QMetaType::ULongLong:
        // Unsigned values above the qint64 maximum would turn negative through toLongLong, so they
        // are refused first.
        if (v.toULongLong() > quint64(kLargest))
            throw MoneyOverflow();
        return units(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    default:
        // Other types, such as numeric text, are parsed exactly; text that does not parse gives 0.
        return parse(v.toString()).value_or(Money());
    }
}

std::optional<Money> Money::tryFromDb(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::Float:
        // Numeric types reuse fromDb and turn its overflow into nothing; text goes to parse, which
        // already gives nothing on failure.
        try {
            return fromDb(v);
        } catch (const MoneyOverflow&) {
            return std::nullopt;
        }
    default:
        return parse(v.toString());
    }
}

std::optional<Money> Money::parse(const QString& text)
{
    // Captures the sign, then either comma groups led by 1 to 3 digits or plain digits (possibly
    // none), then an optional fraction after a dot. "1,234.5" matches; "12,34" and "1234,5" do
    // not.
    static const QRegularExpression re(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:,\\d{3})+|\\d*)(?:\\.(\\d*))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(2);
    whole.remove(QLatin1Char(','));
    QString frac = m.captured(3);
    // Rejects "", "+" and "." while taking ".5" and "5.".
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    bool ok = true;
    const qint64 w = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    bool roundUp = false;
    if (frac.size() > 4) {
        // Only the fifth decimal decides: "0.00005" becomes 1 ten-thousandth and "0.000049"
        // becomes 0.
        roundUp = frac.at(4).digitValue() >= 5;
        frac.truncate(4);
    }
    // Right-padding makes the fraction count ten-thousandths: "5" becomes "5000".
    frac = frac.leftJustified(4, QLatin1Char('0'));
    qint64 v = 0;
    try {
        // The round-up is added to the magnitude before the sign is applied, so negatives also
        // round away from zero.
        v = checkedAdd(checkedMul(w, kScale), frac.toLongLong() + (roundUp ? 1 : 0));
    } catch (const MoneyOverflow&) {
        return std::nullopt;
    }
    return fromScaled(m.captured(1) == QLatin1String("-") ? -v : v);
}

qint64 Money::unitsOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Bool:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return roundHalfAway(v.toDouble());
    // Text tries a plain integer first, then an exact decimal rounded to whole units, then a
    // double (which also reads forms such as "1e3"); anything else is 0.
    default: {
        const QString s = v.toString().trimmed();
        bool ok = false;
        const qint64 i = s.toLongLong(&ok);
        if (ok)
            return i;
        if (const auto m = parse(s))
            return m->wholeUnits();
        const double d = s.toDouble(&ok);
        return ok ? roundHalfAway(d) : 0;
    }
    }
}

qint64 Money::roundHalfAway(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        throw MoneyOverflow();
    // std::llround rounds halves away from zero, which matches the rule.
    return static_cast<qint64>(std::llround(value));
}

qint64 Money::roundDiv(qint64 num, qint64 den)
{
    return roundDiv128(num, den);
}

QVariant Money::toDb() const
{
    // Whole amounts bind as integers; only fractional ones go through double.
    if (isWhole())
        return QVariant(qint64(m_scaled / kScale));
    return QVariant(toDouble());
}

QString Money::text(int decimals) const
{
    return formatScaled(m_scaled, decimals, true);
}

QString Money::plainText(int decimals) const
{
    return formatScaled(m_scaled, decimals, false);
}

Money Money::operator+(Money other) const
{
    return fromScaled(checkedAdd(m_scaled, other.m_scaled));
}

Money Money::operator-(Money other) const
{
    // Negating the smallest qint64 has no result, so it is refused.
    if (other.m_scaled == std::numeric_limits<qint64>::min())
        throw MoneyOverflow();
    return fromScaled(checkedAdd(m_scaled, -other.m_scaled));
}

Money Money::operator-() const
{
    if (m_scaled == std::numeric_limits<qint64>::min())
        throw MoneyOverflow();
    return fromScaled(-m_scaled);
}

Money Money::times(qint64 factor) const
{
    return fromScaled(checkedMul(m_scaled, factor));
}

Money Money::mulDiv(qint64 num, qint64 den) const
{
    // The 128-bit product of two 64-bit values cannot overflow; only the quotient is
    // range-checked. Example: 100 units (1,000,000 scaled) with mulDiv(1, 3) gives 333,333, that
    // is 33.3333.
    return fromScaled(roundDiv128(__int128(m_scaled) * num, den));
}

// Example: 2000 units (20,000,000 scaled) at 12.5 per cent (125,000 scaled) gives 20,000,000 ×
// 125,000 / 1,000,000 = 2,500,000 scaled, that is 250 units.
Money Money::percent(Money rate) const
{
    // scaled * (rate.scaled / kScale) / 100
    return fromScaled(roundDiv128(__int128(m_scaled) * rate.m_scaled, __int128(kScale) * 100));
}

qint64 Money::mulDivWhole(qint64 num, qint64 den) const
{
    // Dividing by den × kScale lands on whole units with a single rounding: 10.5 units (105,000)
    // with mulDivWhole(1, 1) gives 11.
    return roundDiv128(__int128(m_scaled) * num, __int128(den) * kScale);
}

Money Money::percentWhole(Money rate) const
{
    // The extra kScale in the denominator yields whole units, which units() then scales back up
    // with a check.
    return units(roundDiv128(__int128(m_scaled) * rate.m_scaled, __int128(kScale) * 100 * kScale));
}

bool Money::withinTypedLimit() const
{
    const qint64 limit = kMaxAmount * kScale;
    return m_scaled <= limit && m_scaled >= -limit;
}

QString amountTooLargeMessage(const QString& label)
{
    return QStringLiteral("%1 is too large: the largest amount the program takes is %2.")
        .arg(label, Money::units(Money::kMaxAmount).text());
}

void checkTypedAmount(qint64 wholeUnits, const QString& label, const QString& field)
{
    // The range is symmetric, from -999,999,999 to 999,999,999 units.
    if (wholeUnits > Money::kMaxAmount || wholeUnits < -Money::kMaxAmount)
        throw Refusal(QStringLiteral("Invalid Amount"), amountTooLargeMessage(label), field);
}

} // namespace school
