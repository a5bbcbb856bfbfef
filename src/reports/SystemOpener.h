// The one way the program hands a finished file (an HTML document, a spreadsheet) to the
// system's default program. Tests put a recorder in place of the real opener.
#pragma once

#include <QString>
#include <QStringList>

namespace school {

class SystemOpener {
public:
    virtual ~SystemOpener() = default;
    // Asks the system to open the file with its default program. The result is advisory:
    // callers ignore a failure to open (the file itself is already written).
    virtual bool open(const QString& filePath) = 0;

    // The opener in use: the desktop's default unless one was installed.
    static SystemOpener& instance();
    // Installs `opener` (not owned; nullptr restores the default) and returns the previous one.
    static SystemOpener* setInstance(SystemOpener* opener);
};

// Opens files through the desktop (QDesktopServices).
class DesktopOpener : public SystemOpener {
public:
    bool open(const QString& filePath) override;
};

// Remembers what it was asked to open and opens nothing.
class RecordingOpener : public SystemOpener {
public:
    bool open(const QString& filePath) override
    {
        opened.append(filePath);
        return result;
    }
    QStringList opened;
    bool result = true;
};

// Installs an opener for the lifetime of the guard.
class ScopedSystemOpener {
public:
    explicit ScopedSystemOpener(SystemOpener& opener) : m_previous(SystemOpener::setInstance(&opener)) {}
    ~ScopedSystemOpener() { SystemOpener::setInstance(m_previous); }
    ScopedSystemOpener(const ScopedSystemOpener&) = delete;
    ScopedSystemOpener& operator=(const ScopedSystemOpener&) = delete;
private:
    SystemOpener* m_previous;
};

} // namespace school
