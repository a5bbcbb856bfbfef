// Shows what became of an SMS, for the windows that send one (receipts, attendance, bulk SMS).
#pragma once

#include "sms/SmsGateway.h"

class QWidget;

namespace school::sms {

// A message box (error icon) with the result's title and text when there is something to say
// (a missing setting, a refusal, no connection, no answer); nothing for a sent message or
// when SMS is switched off.
void showSmsResult(QWidget* parent, const SendResult& result);

} // namespace school::sms
