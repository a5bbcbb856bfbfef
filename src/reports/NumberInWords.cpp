/*
 * Spells non-negative decimal numbers in English words with South Asian grouping: the last three
 * digits form the hundreds group, then two digits each for Thousand and Lacs, and the rest for
 * Crores. words validates the text, returns the limit text for values that are too large, and then
 * builds each group through groupWords, hundredsWords, twoDigitWords and unitWord. The fraction is
 * read as a second two-digit number. The public overloads differ only in how the number becomes
 * text and in the pad used for zero and one. ReplaceAll stands apart from the rest.
 */
#include "reports/NumberInWords.h"

#include <QLocale>
#include <QRegularExpression>

namespace school {

namespace {

QString unitWord(int digit)
{
    static const char* const words[] = {"", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
    // 0 and anything outside 1 to 9 give an empty string, so zero digits add no words.
    return (digit >= 1 && digit <= 9) ? QString::fromLatin1(words[digit]) : QString();
}

// Two digits ("07", "15", "40"): teens by the second digit, otherwise the tens word (with its
// trailing space) followed by the unit word of the second digit.
QString twoDigitWords(const QString& two)
{
    static const char* const teens[] = {"Ten", "Eleven", "Twelve", "Thirteen", "Fourteen",
                                        "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
    static const char* const tens[] = {"", "", "Twenty ", "Thirty ", "Forty ", "Fifty ",
                                       "Sixty ", "Seventy ", "Eighty ", "Ninety "};
    // Pads a single digit, so "7" becomes "07", which gives the empty tens word followed by
    // "Seven".
    const QString t = two.rightJustified(2, QLatin1Char('0'));
    const int first = t.at(0).digitValue();
    const int second = t.at(1).digitValue();
    if (first == 1)
        return QString::fromLatin1(teens[second]);
    // "40" gives "Forty " with its trailing space and no unit word; "45" gives "Forty Five".
    return QString::fromLatin1(tens[first]) + unitWord(second);
}

// A group of three digits whose value is not 0.
QString hundredsWords(const QString& group)
{
    const QString g = group.rightJustified(3, QLatin1Char('0'));
    QString words;
    if (g.at(0) != QLatin1Char('0'))
        words = unitWord(g.at(0).digitValue()) + QStringLiteral(" Hundred ");
    // With a zero tens digit only the unit word follows, so "305" gives "Three Hundred Five",
    // while "300" leaves "Three Hundred " with its trailing space.
    if (g.at(1) != QLatin1Char('0'))
        words += twoDigitWords(g.mid(1));
    else
        words += unitWord(g.at(2).digitValue());
    return words;
}

QString groupWords(const QString& digits)
{
    // The numeric value picks the reading, so a group such as "05" is read as 5 and not as
    // hundreds or tens.
    const int value = digits.toInt();
    if (value >= 100)
        return hundredsWords(digits);
    if (value >= 10)
        return twoDigitWords(digits.right(2));
    return unitWord(value);
}

// Above 999999999.99? `whole` and `fraction` are digit strings.
bool overLimit(const QString& whole, const QString& fraction)
{
    QString w = whole;
    // Leading zeros are stripped so "000123" counts as three digits; a lone "0" is kept.
    while (w.size() > 1 && w.startsWith(QLatin1Char('0')))
        w.remove(0, 1);
    if (w.size() != 9)
        return w.size() > 9;
    // Any nine-digit number below 999999999 is within the limit.
    if (w != QLatin1String("999999999"))
        return false;
    // Exactly 999999999: anything beyond .99 is over the limit.
    const QString f = fraction.leftJustified(2, QLatin1Char('0'));
    if (f.left(2) != QLatin1String("99"))
        return false;
    for (int i = 2; i < f.size(); ++i)
        if (f.at(i) != QLatin1Char('0'))
            return true;
    return false;
}

QString words(const QString& number, const QString& pad)
{
    // Accepts an optional plus sign, digits and an optional point with digits. A minus sign or any
    // other character fails the match, and "." alone is rejected by the empty-capture check below.
    static const QRegularExpression re(QStringLiteral("^\\+?(\\d*)(?:\\.(\\d*))?$"));
    const QString text = number.trimmed();
    const auto m = re.match(text);
    if (text.isEmpty() || !m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return {};
    QString whole = m.captured(1);
    const bool hasPoint = text.contains(QLatin1Char('.'));
    const QString fractionDigits = m.captured(2);
    if (overLimit(whole, fractionDigits))
        return QString::fromLatin1(kNumberInWordsLimitText);

    QString fraction;
    // Only the first two fraction digits count, padded on the right: ".5" reads as "50" and gives
    // "Fifty ", ".057" reads as "05" and gives "Five", and "12." pads to "00", which adds no
    // words.
    if (hasPoint)
        fraction = twoDigitWords(fractionDigits.left(2).leftJustified(2, QLatin1Char('0')));

    // Index 0 is never used and place 1 (the hundreds group) has no name, so places 1 to 4 map to
    // nothing, Thousand, Lacs and Crores.
    static const char* const groupNames[] = {"", "", " Thousand ", " Lacs ", " Crores "};
    QString result;
    for (int place = 1; place <= 4 && !whole.isEmpty(); ++place) {
        // Place 1 takes three digits, and later places take two or whatever is left. 123456789
        // becomes "789", "56", "34" and "12", read as Twelve Crores Thirty Four Lacs Fifty Six
        // Thousand Seven Hundred Eighty Nine.
        const int take = (place == 1 && whole.size() >= 3) ? 3 : qMin<int>(2, whole.size());
        const QString w = groupWords(whole.right(take));
        // A group that is all zeros has no words, so its name is left out: 100000 gives "One Lacs
        // ".
        if (!w.isEmpty())
            result = w + QString::fromLatin1(groupNames[place]) + result;
        switch (place) {
        case 1:
            whole = whole.size() >= 3 ? whole.left(whole.size() - 3) : QString();
            break;
        case 2:
            whole = whole.size() >= 2 ? whole.left(whole.size() - 2) : QString();
            break;
        case 3:
            whole = whole.size() >= 3 ? whole.left(whole.size() - 2) : QString();
            break;
        default:
            // Place 4 clears whatever remains, so leading zeros beyond the nine significant digits
            // are dropped here.
            whole.clear();
            break;
        }
    }

    // A zero whole part becomes just the pad. A result of exactly "One" gets the pad appended,
    // e.g. "One  ". Other results keep the spacing they were built with.
    if (result.isEmpty())
        result = pad;
    else if (result == QLatin1String("One"))
        result = QStringLiteral("One") + pad;

    // A fraction of .01 reads "One" and is padded the same way.
    if (fraction == QLatin1String("One"))
        fraction = QStringLiteral(" and One") + pad;
    else if (!fraction.isEmpty())
        fraction = QStringLiteral(" and ") + fraction;
    return result + fraction;
}

QString decimalText(double number)
{
    // Fixed notation in the C locale with the shortest digits that round-trip, so 2015.0 becomes
    // "2015" with no exponent or group separators. A negative value keeps its minus sign, which
    // words rejects.
    return QLocale::c().toString(number, 'f', QLocale::FloatingPointShortest);
}

const QString kTwoSpaces = QStringLiteral("  ");
const QString kOneSpace = QStringLiteral(" ");

} // namespace

QString NumberInWords(const QString& number) { return words(number, kTwoSpaces); }
QString NumberInWords(qint64 number) { return words(QString::number(number), kTwoSpaces); }
QString NumberInWords(double number) { return words(decimalText(number), kTwoSpaces); }

QString NumberInWordsCompact(const QString& number) { return words(number, kOneSpace); }
QString NumberInWordsCompact(qint64 number) { return words(QString::number(number), kOneSpace); }
QString NumberInWordsCompact(double number) { return words(decimalText(number), kOneSpace); }

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement)
{
    // Returning early when find equals replacement skips a pass that could not change the text.
    if (text.isEmpty() || find.isEmpty() || find == replacement)
        return text;
    QString out = text;
    out.replace(find, replacement, Qt::CaseSensitive);
    return out;
}

} // namespace school
