/*
 * Closes or hides a screen's enclosing QMdiSubWindow when it has one, so the frame goes with it,
 * and otherwise acts on the screen widget itself; null is ignored.
 */
#include "core/screens/ScreenWindow.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace school::ui {

void closeScreenWindow(QWidget* screen)
{
    if (!screen)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
        sub->close();
    else
        screen->close();
}

void hideScreenWindow(QWidget* screen)
{
    if (!screen)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
        sub->hide();
    else
        screen->hide();
}

} // namespace school::ui
