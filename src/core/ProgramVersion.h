// The program's version as (major, minor, revision), compared part by part: 8.0.10 is newer
// than 8.0.4. Reads the three-part text "8.0.4" and the older one-number text "8.04"
// (major, then one digit of minor, then the revision digits).
#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace school {

class ProgramVersion {
public:
    constexpr ProgramVersion() = default;
    constexpr ProgramVersion(int major, int minor, int revision) : m_major(major), m_minor(minor), m_revision(revision) {}

    // The version this program was built as.
    static ProgramVersion current();
    // "8.0.4", "8.04", "8.1", "8" (surrounding spaces ignored); nothing for any other text.
    static std::optional<ProgramVersion> parse(const QString& text);

    constexpr int majorPart() const { return m_major; }
    constexpr int minorPart() const { return m_minor; }
    constexpr int revision() const { return m_revision; }

    // Always the three-part form, e.g. "8.0.4".
    QString toString() const;

    friend constexpr auto operator<=>(const ProgramVersion&, const ProgramVersion&) = default;

private:
    int m_major = 0;
    int m_minor = 0;
    int m_revision = 0;
};

// The version this program was built as, in its three-part text ("8.0.4").
QString programVersionText();

} // namespace school
