/*
 * Registers the fee maintenance screens with the screen registry and calls the receipt and fee
 * report registrations. The factories here create their screens without checking for an open
 * database.
 */
#include "fees/screens/FeeScreens.h"

#include "fees/screens/FeeAdjScreen.h"
#include "fees/screens/FeeGenScreen.h"
#include "fees/screens/FeeReportScreens.h"
#include "fees/screens/FeeStructureScreen.h"
#include "fees/screens/SiblingDiscountScreen.h"
#include "core/screens/ScreenHost.h"

namespace school::fees {

void registerFeeScreens()
{
    ScreenRegistry::add(QStringLiteral("frmFee"),
                        [](ScreenContext& c, const OpenRequest&) { return new FeeStructureScreen(c.app); });
    ScreenRegistry::add(QStringLiteral("frmSibDisc"),
                        [](ScreenContext& c, const OpenRequest&) { return new SiblingDiscountScreen(c.app); });
    registerReceiptScreens();
    registerFeeReportScreens();
    // FeeGenScreen gets a callback that runs a named command through the host taken from the
    // screen context at opening time. When that context has no host, the command is dropped.
    ScreenRegistry::add(QStringLiteral("frmFeeGen"),
                        [](ScreenContext& c, const OpenRequest&) {
                            ScreenHost* host = c.host;
                            return new FeeGenScreen(c.app, [host](const QString& name) {
                                if (host)
                                    host->runCommand(name);
                            });
                        });
}

} // namespace school::fees
