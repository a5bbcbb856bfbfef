/*
 * Implements the rights checks, the error-catching wrapper and the close action that every screen
 * shares, each delegating to the free helpers of ScreenKit, ScreenMessages and ScreenWindow with
 * the screen itself as parent.
 */
#include "core/screens/ScreenBase.h"

#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "core/screens/ScreenWindow.h"

namespace school::ui {

ScreenBase::ScreenBase(AppContext& app, QWidget* parent, ScreenHost* host)
    : QWidget(parent), m_app(app), m_host(host)
{
}

ScreenBase::ScreenBase(ScreenContext& ctx, QWidget* parent) : ScreenBase(ctx.app, parent, ctx.host) {}

bool ScreenBase::allowed(Section s, Right r)
{
    if (rights().can(s, r))
        return true;
    // The refusal is reported here, so callers only need to return on false.
    showMessage(this, MessageIcon::Error, rightsTitle(), rightsMessage(r));
    return false;
}

void ScreenBase::enableFor(QWidget* control, Section s, Right r)
{
    ui::enableFor(control, rights().can(s, r), rightsMessage(r));
}

bool ScreenBase::attempt(const std::function<void()>& action)
{
    return ui::attempt(this, action);
}

void ScreenBase::closeScreen()
{
    closeScreenWindow(this);
}

} // namespace school::ui
