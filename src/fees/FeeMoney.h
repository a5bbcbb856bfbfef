// Exact arithmetic for fee amounts. Most amounts are whole units, but a concession may be a
// fraction (a sibling discount is a percentage of the tuition) and pro-rated transport is a
// fraction of the route fee; those are carried in ten-thousandths so that rounding to whole
// units (half away from zero) never depends on floating point.
#pragma once

#include <QVariant>

namespace school::fees {

constexpr qint64 kScale = 10000;

// The value in ten-thousandths; NULL, empty and non-numbers count as 0.
qint64 scaled(const QVariant& v);
// A double in ten-thousandths, rounded half away from zero.
qint64 scaledFromDouble(double d);
// num / den rounded half away from zero (den > 0).
qint64 roundDiv(qint64 num, qint64 den);
// A ten-thousandths amount rounded to whole units, half away from zero.
inline qint64 wholeUnits(qint64 scaledValue) { return roundDiv(scaledValue, kScale); }
inline double toDouble(qint64 scaledValue) { return double(scaledValue) / double(kScale); }

} // namespace school::fees
