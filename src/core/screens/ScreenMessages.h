// The message boxes of the screens: one place that shows them, so that every message has its
// title and icon, and so that tests can answer them without a modal loop.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace school::ui {

enum class MessageIcon { Information, Warning, Error, Question };

struct Message {
    MessageIcon icon = MessageIcon::Information;
    QString title;
    QString text;
    bool question = false;   // Yes/No, default No
};

// Shows a message with an OK button.
void showMessage(QWidget* parent, MessageIcon icon, const QString& title, const QString& text);
// Asks a Yes/No question whose default is No; true for Yes.
bool askYesNo(QWidget* parent, const QString& title, const QString& text,
              MessageIcon icon = MessageIcon::Question);

// Replaces the message boxes (tests): the handler receives every message and answers the
// questions. An empty handler brings the boxes back.
using MessageHandler = std::function<bool(const Message&)>;
void setMessageHandler(MessageHandler handler);

} // namespace school::ui
