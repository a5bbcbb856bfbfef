// Puts the SMS screens into the main window's screen registry: frmSMSGen and frmSMSRep.
#pragma once

namespace school::sms {

void registerSmsScreens();

} // namespace school::sms
