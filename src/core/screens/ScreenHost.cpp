/*
 * Keeps the screen factories in one process-wide hash keyed by screen name, created on first use;
 * adding a name again replaces its factory.
 */
#include "core/screens/ScreenHost.h"

#include <QHash>

namespace school {

namespace {

QHash<QString, ScreenFactory>& factories()
{
    static QHash<QString, ScreenFactory> map;
    return map;
}

} // namespace

void ScreenRegistry::add(const QString& screen, ScreenFactory factory)
{
    factories().insert(screen, std::move(factory));
}

void ScreenRegistry::remove(const QString& screen)
{
    factories().remove(screen);
}

bool ScreenRegistry::has(const QString& screen)
{
    return factories().contains(screen);
}

const ScreenFactory* ScreenRegistry::find(const QString& screen)
{
    auto it = factories().constFind(screen);
    // The pointer refers into the hash, so use it before the registry next changes.
    return it == factories().constEnd() ? nullptr : &it.value();
}

QStringList ScreenRegistry::names()
{
    QStringList n = factories().keys();
    n.sort();
    return n;
}

} // namespace school
