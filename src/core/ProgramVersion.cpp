/*
 * Builds the running version from compile-time definitions and turns version text into
 * ProgramVersion values that compare part by part.
 */
#include "core/ProgramVersion.h"

#include <QRegularExpression>

#ifndef SCHOOL_VERSION_MAJOR
#error "SCHOOL_VERSION_MAJOR/MINOR/PATCH come from the project version in CMakeLists.txt"
#endif

namespace school {

ProgramVersion ProgramVersion::current()
{
    return ProgramVersion(SCHOOL_VERSION_MAJOR, SCHOOL_VERSION_MINOR, SCHOOL_VERSION_PATCH);
}

std::optional<ProgramVersion> ProgramVersion::parse(const QString& text)
{
    const QString s = text.trimmed();
    static const QRegularExpression threeParts(QStringLiteral("^(\\d{1,6})\\.(\\d{1,6})\\.(\\d{1,6})$"));
    // Each part has at most six digits, so toInt cannot overflow. The optional tail splits after
    // its first digit: "8.12" gives 8,1,2, "8.1" gives 8,1,0, and both "8" and "8." give 8,0,0.
    static const QRegularExpression oneNumber(QStringLiteral("^(\\d{1,6})(?:\\.(\\d?)(\\d{0,6}))?$"));
    if (const auto m = threeParts.match(s); m.hasMatch())
        return ProgramVersion(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const auto m = oneNumber.match(s); m.hasMatch()) {
        // "8.04": the first digit after the point is the minor number, the rest the revision.
        return ProgramVersion(m.captured(1).toInt(), m.captured(2).isEmpty() ? 0 : m.captured(2).toInt(),
                              m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    }
    return std::nullopt;
}

QString ProgramVersion::toString() const
{
    // Always three parts, so a value parsed from "8.12" prints as "8.1.2".
    return QStringLiteral("%1.%2.%3").arg(m_major).arg(m_minor).arg(m_revision);
}

QString programVersionText()
{
    return QStringLiteral(SCHOOL_VERSION);
}

} // namespace school
