/*
 * Keeps the opener that the program hands files to: a pointer set through setInstance, falling
 * back to one static DesktopOpener while that pointer is null.
 */
#include "reports/SystemOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace school {

namespace {

// Returns a reference to the stored pointer so setInstance can assign through it.
SystemOpener*& installed()
{
    static SystemOpener* opener = nullptr;
    return opener;
}

} // namespace

SystemOpener& SystemOpener::instance()
{
    static DesktopOpener desktop;
    SystemOpener* o = installed();
    return o ? *o : desktop;
}

SystemOpener* SystemOpener::setInstance(SystemOpener* opener)
{
    SystemOpener* previous = installed();
    installed() = opener;
    return previous;
}

bool DesktopOpener::open(const QString& filePath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
}

} // namespace school
