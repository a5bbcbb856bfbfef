/*
 * Registers factories for the SMS generation and reporting screens in the screen registry, keyed
 * by their form names.
 */
#include "sms/screens/SmsScreens.h"

#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"
#include "sms/screens/SmsGenScreen.h"
#include "sms/screens/SmsRepScreen.h"

namespace school::sms {

void registerSmsScreens()
{
    // Each needs the open database: none while logged out.
    ScreenRegistry::add(QStringLiteral("frmSMSGen"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        // A null database pointer yields no window; the generation screen sends through
        // programGateway().
        return c.app.db ? new SmsGenScreen(c, programGateway()) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmSMSRep"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new SmsRepScreen(c) : nullptr;
    });
}

} // namespace school::sms
