/*
 * Converts stored values and doubles to ten-thousandths and divides with half-away-from-zero
 * rounding.
 */
#include "fees/FeeMoney.h"

#include "core/DataHelpers.h"

namespace school::fees {

qint64 scaled(const QVariant& v)
{
    ExactSum s;
    s.add(v);
    return s.tenThousandths;
}

qint64 scaledFromDouble(double d)
{
    return roundHalfAway(d * double(kScale));
}

// den must be non-zero; a negative den is folded into num first. Example: -15/10 gives q -1, r -5
// and twice 10, so the result is -2.
qint64 roundDiv(qint64 num, qint64 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const qint64 q = num / den;
    const qint64 r = num % den;   // same sign as num
    const qint64 twice = (r < 0 ? -r : r) * 2;
    if (twice >= den)
        return num < 0 ? q - 1 : q + 1;
    return q;
}

} // namespace school::fees
