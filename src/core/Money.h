// Money, exactly. An amount is held in ten-thousandths of a unit in 64 bits: whole units for
// what is charged and received, and the fractions some rows carry (a sibling discount is a
// percentage of the tuition, transport of part of a month is pro-rated). Rounding to whole
// units is always half away from zero, never through floating point. Arithmetic is checked:
// a result beyond the range throws MoneyOverflow instead of wrapping round.
//
// An amount a user types may not exceed kMaxAmount whole units (far above any school fee, far
// below the range): checkTypedAmount() refuses it with a message.
#pragma once

#include "core/Refusal.h"

#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

namespace school {

// An amount beyond the range of the money type; a Refusal, so screens show it as such.
class MoneyOverflow : public Refusal {
public:
    MoneyOverflow();
};

class Money {
public:
    static constexpr qint64 kScale = 10000;               // ten-thousandths
    static constexpr qint64 kMaxAmount = 999'999'999;     // largest amount typed, whole units

    constexpr Money() = default;

    // Whole units; throws MoneyOverflow beyond the range.
    static Money units(qint64 whole);
    static constexpr Money fromScaled(qint64 tenThousandths)
    {
        Money m;
        m.m_scaled = tenThousandths;
        return m;
    }
    // A double rounded half away from zero to ten-thousandths.
    static Money fromDouble(double value);
    // A value read from the database: integer, numeric text (PostgreSQL numeric) or double.
    // NULL, empty and non-numbers count as 0.
    static Money fromDb(const QVariant& value);
    // The same, but nothing for NULL, a non-number or a value beyond the range.
    static std::optional<Money> tryFromDb(const QVariant& value);
    // A decimal text, exactly: optional sign, digits (thousands separators allowed in groups of
    // three), optional fraction. More than four decimals round half away from zero. Anything
    // else ("-50abc", "1e3", "", "12.3.4") gives nothing.
    static std::optional<Money> parse(const QString& text);

    // A database value in whole units, half away from zero; integers pass unchanged (also
    // numbers such as receipt and pupil numbers read through it). NULL and non-numbers are 0.
    static qint64 unitsOf(const QVariant& value);
    // The one rounding rule: half away from zero.
    static qint64 roundHalfAway(double value);
    // num / den rounded half away from zero; den must not be 0.
    static qint64 roundDiv(qint64 num, qint64 den);

    constexpr qint64 scaled() const { return m_scaled; }
    qint64 wholeUnits() const { return roundDiv(m_scaled, kScale); }
    double toDouble() const { return double(m_scaled) / double(kScale); }
    bool isWhole() const { return m_scaled % kScale == 0; }
    bool isZero() const { return m_scaled == 0; }
    // Rounded to whole units (half away from zero).
    Money rounded() const { return fromScaled(wholeUnits() * kScale); }

    // The value to bind: whole units (qint64) when whole, otherwise a double for the few
    // fractional columns.
    QVariant toDb() const;
    // With thousands separators: "1,234,567", or "-1,234.50" with two decimals.
    QString text(int decimals = 0) const;
    // Without separators: "1234.50" (reports, exports).
    QString plainText(int decimals = 2) const;

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    // Times a whole number.
    Money times(qint64 factor) const;
    // this * num / den, rounded half away from zero to ten-thousandths.
    Money mulDiv(qint64 num, qint64 den) const;
    // `percent` per cent of this amount (percent itself may be fractional), rounded half away
    // from zero to ten-thousandths.
    Money percent(Money rate) const;
    Money percent(double rate) const { return percent(fromDouble(rate)); }
    // The same two, rounded once, straight to whole units (no rounding in between).
    qint64 mulDivWhole(qint64 num, qint64 den) const;
    Money percentWhole(Money rate) const;

    constexpr auto operator<=>(const Money&) const = default;

    // True when a typed amount of this size is taken (|amount| <= kMaxAmount).
    bool withinTypedLimit() const;

private:
    qint64 m_scaled = 0;
};

// Refuses a typed amount beyond kMaxAmount (title "Invalid Amount"), naming the box.
void checkTypedAmount(qint64 wholeUnits, const QString& label, const QString& field = {});
// The same message as text, for screens that check as the user types.
QString amountTooLargeMessage(const QString& label);

} // namespace school
