// Registers the screens of the books with the screen registry.
#pragma once

namespace school::accounts {

void registerAccountsScreens();

} // namespace school::accounts
