#include "sms/screens/SmsResultBox.h"

#include <QMessageBox>

namespace school::sms {

void showSmsResult(QWidget* parent, const SendResult& result)
{
    if (!result.shouldShow())
        return;
    QMessageBox::critical(parent, result.title, result.message);
}

} // namespace school::sms
