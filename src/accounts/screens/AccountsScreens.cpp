/*
 * Registers each accounts screen with the screen registry under its form name, so a request naming
 * that form gets the matching widget. Every factory builds its screen only while the application
 * holds an open database and otherwise returns null. Store screens are added by their own
 * registration function at the end.
 */
#include "accounts/screens/AccountsScreens.h"

#include "accounts/screens/AdminAdjScreen.h"
#include "accounts/screens/AssetScreen.h"
#include "accounts/screens/BankScreen.h"
#include "accounts/screens/CashBookScreen.h"
#include "accounts/screens/ExpenseScreen.h"
#include "accounts/screens/StoreScreens.h"
#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"

namespace school::accounts {

void registerAccountsScreens()
{
    // frmBank: the request's tab counts from 1 (4 is the statement, which "Bank Reports" asks
    // for); 0 opens on the banks. Each needs the open database: none while logged out.
    ScreenRegistry::add(QStringLiteral("frmBank"), [](ScreenContext& c, const OpenRequest& r) -> QWidget* {
        // Any tab outside 1–4 falls back to the banks tab, not only 0: a request for tab 2 gives
        // index 1, while tab 7 gives BanksTab.
        const int tab = (r.tab >= 1 && r.tab <= 4) ? r.tab - 1 : int(BankScreen::BanksTab);
        return c.app.db ? new BankScreen(c, tab) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmExp"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new ExpenseScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmFAss"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new AssetScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmAdminAdj"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new AdminAdjScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmCashBook"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        return c.app.db ? new CashBookScreen(c) : nullptr;
    });
    ScreenRegistry::add(QStringLiteral("frmTrialB"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        // The form name frmTrialB opens CashFlowScreen.
        return c.app.db ? new CashFlowScreen(c) : nullptr;
    });
    registerStoreScreens();
}

} // namespace school::accounts
