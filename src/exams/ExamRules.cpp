/*
 * Turns stored marks text into integer hundredths and derives everything a result shows from those
 * integers: grand marks text, marks in words, percentages, remarks, grades, pass or fail, and
 * positions. Percentages are passed around as hundredths of a percent, so 75.50% is 7550, and
 * every threshold below is written in that unit. Marks are normally parsed first with
 * marksHundredths, and densePositions then ranks the percentages that percentHundredths produces.
 */
#include "exams/ExamRules.h"

#include "core/Money.h"
#include "reports/NumberInWords.h"

#include <algorithm>
#include <numeric>

namespace school::exams {

// "7.25" gives 725, and "12.5" gives 1250.
qint64 marksHundredths(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == kAbsent || t == kNoPractical)
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // v != v is true only for NaN, which would otherwise slip past ok and poison every sum.
    if (!ok || v != v)
        return 0;
    return Money::roundHalfAway(v * 100.0);
}

bool isAbsent(const QString& text)
{
    return text.trimmed() == kAbsent;
}

// Works on the magnitude so the minus sign appears once. 1250 gives "12.5", 1225 gives "12.25",
// 1200 gives "12", and -50 gives "-0.5".
QString hundredthsText(qint64 h)
{
    const bool negative = h < 0;
    const qint64 a = negative ? -h : h;
    QString s = QString::number(a / 100);
    const qint64 frac = a % 100;
    if (frac != 0) {
        s += QLatin1Char('.');
        if (frac % 10 == 0)
            s += QString::number(frac / 10);
        else
            s += QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
    }
    return negative ? QStringLiteral("-") + s : s;
}

// The result is "A" only when both papers are missing. Theory "A" with practical "10" gives "10",
// and theory "30" with practical "-" gives "30".
QString grandObtained(const QString& theory, const QString& practical)
{
    const QString p = practical.trimmed();
    if (isAbsent(theory) && (p == kAbsent || p == kNoPractical || p.isEmpty()))
        return kAbsent;
    return hundredthsText(marksHundredths(theory) + marksHundredths(practical));
}

QString marksInWords(const QString& grand)
{
    if (isAbsent(grand))
        return QStringLiteral("Absent");
    // The words are built from the normalised text of the hundredths, so a non-numeric grand value
    // is spelled as 0. A blank result from NumberInWords becomes "Zero".
    const QString words = NumberInWords(hundredthsText(marksHundredths(grand)));
    return words.trimmed().isEmpty() ? QStringLiteral("Zero") : words;
}

// 2 marks of 3 gives obtainedHundredths 200, and 200 × 100 / 3 = 6666.67, which rounds to 6667,
// that is 66.67%. A zero or negative total returns 0 instead of dividing.
qint64 percentHundredths(qint64 obtainedHundredths, qint64 total)
{
    if (total <= 0)
        return 0;
    // obtained / total × 100, in hundredths: obtained(hundredths) × 100 / total.
    return Money::roundDiv(obtainedHundredths * 100, total);
}

// obtained is in hundredths of a mark, so its percentage equals obtained / total. For example, 45
// of 50 is 4500 against 90 × 50 = 4500, which gives "Outstanding".
QString subjectRemark(qint64 obtained, qint64 total)
{
    if (total == 0)
        return {};
    // ratio ≥ t  ⇔  obtained(hundredths) ≥ t × total (exact: no rounding of the ratio).
    const auto atLeast = [&](qint64 t) { return obtained >= t * total; };
    if (atLeast(90)) return QStringLiteral("Outstanding");
    if (atLeast(80)) return QStringLiteral("Excellent");
    if (atLeast(70)) return QStringLiteral("Very Good");
    if (atLeast(60)) return QStringLiteral("High Average");
    if (atLeast(50)) return QStringLiteral("Statisfactory");
    if (atLeast(40)) return QStringLiteral("Needs Improvement");
    return QStringLiteral("Unstatisfactory");
}

// The thresholds are in hundredths: 9000 means 90.00%, and 3999 (39.99%) already falls to the last
// remark.
QString overallRemark(qint64 p)
{
    if (p >= 9000) return QStringLiteral("OutStanding");
    if (p >= 8000) return QStringLiteral("Excellent");
    if (p >= 7000) return QStringLiteral("Very Good");
    if (p >= 6000) return QStringLiteral("High Average");
    if (p >= 5000) return QStringLiteral("Satisfactory");
    if (p >= 4000) return QStringLiteral("Needs Improvemnt");
    return QStringLiteral("UnSatisfactory");
}

// Anything under 3300 (33.00%) returns a single space, not an empty string.
QString gradeOf(qint64 p)
{
    if (p >= 8000) return QStringLiteral("A+");
    if (p >= 7000) return QStringLiteral("A");
    if (p >= 6000) return QStringLiteral("B");
    if (p >= 5000) return QStringLiteral("C");
    if (p >= 4000) return QStringLiteral("D");
    if (p >= 3300) return QStringLiteral("E");
    return QStringLiteral(" ");
}

// passingPercent is a whole percent and p is in hundredths, hence the × 100. With 33, the value
// 3300 passes and 3299 fails.
QString resultOf(qint64 p, qint64 passingPercent)
{
    if (passingPercent > 100)
        return QStringLiteral("Pass");
    return p >= passingPercent * 100 ? QStringLiteral("Pass") : QStringLiteral("Fail");
}

// The suffix is chosen from the magnitude, while the number keeps its sign: 112 gives "112th" and
// -1 gives "-1st".
QString ordinal(qint64 n)
{
    const qint64 a = n < 0 ? -n : n;
    QString suffix = QStringLiteral("th");
    const qint64 lastTwo = a % 100;
    if (lastTwo < 11 || lastTwo > 13) {
        switch (a % 10) {
        case 1: suffix = QStringLiteral("st"); break;
        case 2: suffix = QStringLiteral("nd"); break;
        case 3: suffix = QStringLiteral("rd"); break;
        default: break;
        }
    }
    return QString::number(n) + suffix;
}

// Pupils are ranked through an index order, so the output keeps the order of the input. The stable
// sort keeps equal percentages in their input order.
std::vector<qint64> densePositions(const std::vector<RankEntry>& entries)
{
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a].percent > entries[b].percent; });
    std::vector<qint64> out(entries.size(), -1);
    qint64 rank = 0;
    bool first = true;
    qint64 previous = 0;
    for (std::size_t i : order) {
        const RankEntry& e = entries[i];
        // A failed pupil neither takes a rank nor moves the counter, and he keeps -1. So 8550,
        // failed, 8000 gives 1, -1, 2.
        if (e.failed)
            continue;
        if (first || e.percent != previous) {
            ++rank;
            previous = e.percent;
            first = false;
        }
        // A zero-theory pupil is written as 0 but still advances the rank when his percentage is
        // new. So 8000 (zero theory) followed by 7000 gives 0, then 2.
        out[i] = e.zeroTheory ? 0 : rank;
    }
    return out;
}

// Only negative positions, the failed ones, become "-". A position of 0 prints as "0th".
QString positionText(qint64 position)
{
    return position < 0 ? QStringLiteral("-") : ordinal(position);
}

} // namespace school::exams
