/*
 * Shows an SMS send result in an error box, unless the result says it needn't be shown.
 */
#include "sms/screens/SmsResultBox.h"

#include "core/screens/Messages.h"

namespace school::sms {

void showSmsResult(QWidget* parent, const SendResult& result)
{
    if (!result.shouldShow())
        return;
    ui::error(parent, result.title, result.message);
}

} // namespace school::sms
