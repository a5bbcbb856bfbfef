/*
 * Shows modal message boxes unless a handler has been set with setMessageHandler, in which case
 * each message goes to the handler instead and no box appears.
 */
#include "core/screens/ScreenMessages.h"

#include <QMessageBox>

namespace school::ui {

namespace {

MessageHandler& handler()
{
    static MessageHandler h;
    return h;
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    }
    // Reached only for a value outside the enum, which gets no icon.
    return QMessageBox::NoIcon;
}

} // namespace

void showMessage(QWidget* parent, MessageIcon icon, const QString& title, const QString& text)
{
    if (handler()) {
        // The handler's answer is ignored for plain messages.
        handler()(Message{icon, title, text, false});
        return;
    }
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool askYesNo(QWidget* parent, const QString& title, const QString& text, MessageIcon icon)
{
    if (handler())
        return handler()(Message{icon, title, text, true});
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default so that pressing Enter declines.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void setMessageHandler(MessageHandler h)
{
    handler() = std::move(h);
}

} // namespace school::ui
