/*
 * Turns a name someone typed into one safe path component by replacing forbidden and control
 * characters, collapsing runs of whitespace and trimming dots and spaces.
 */
#include "core/FileNames.h"

namespace school {

QString safePathPart(const QString& name)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString out;
    bool space = false;
    for (QChar c : name) {
        if (c.isSpace()) {
            space = true;
            continue;
        }
        // Whitespace is held back and written as a single space only when a visible character
        // follows, so leading and trailing runs vanish and " a \t b " gives "a b".
        if (space && !out.isEmpty())
            out += QLatin1Char(' ');
        space = false;
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || forbidden.contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    // No leading or trailing dots or spaces: ".." and "." are not names, and Windows drops them.
    while (!out.isEmpty() && (out.front() == QLatin1Char('.') || out.front() == QLatin1Char(' ')))
        out.remove(0, 1);
    while (!out.isEmpty() && (out.back() == QLatin1Char('.') || out.back() == QLatin1Char(' ')))
        out.chop(1);
    if (out.size() > 80)
        out.truncate(80);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

} // namespace school
