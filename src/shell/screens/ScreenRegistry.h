// The one list of screens the program can open: one factory per screen name. An entry of the
// command table (shell/Commands.cpp) that opens a screen is shown as soon as its screen is here.
#pragma once

namespace school::ui {

// Registers every screen built so far (idempotent).
void registerScreens();

} // namespace school::ui
