/*
 * Message boxes and Yes/No questions all go through one replaceable MessageSink. messages()
 * returns the installed sink, or a function-local static BoxSink that shows modal QMessageBox
 * dialogs when none is installed. inform, warn, error and ask fix the icon and forward to that
 * sink. A RecordingSink installs itself when constructed and keeps each message in `shown` instead
 * of showing it.
 */
#include "shell/screens/Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace school::ui {

namespace {

class BoxSink : public MessageSink {
public:
    void show(QWidget* parent, MessageIcon icon, const QString& title, const QString& text) override
    {
        // Information is only the starting value, because the switch sets a box icon for each of
        // the four MessageIcon values; Error maps to QMessageBox::Critical.
        QMessageBox::Icon i = QMessageBox::Information;
        switch (icon) {
        case MessageIcon::Information: i = QMessageBox::Information; break;
        case MessageIcon::Warning: i = QMessageBox::Warning; break;
        case MessageIcon::Error: i = QMessageBox::Critical; break;
        case MessageIcon::Question: i = QMessageBox::Question; break;
        }
        QMessageBox box(i, title, text, QMessageBox::Ok, parent);
        box.exec();
    }
    bool ask(QWidget* parent, const QString& title, const QString& text) override
    {
        // No is the default button, so the result is true only when the user actually presses Yes.
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    }
};

BoxSink& boxes()
{
    // Constructed on first use and lives for the rest of the program, so the reference returned
    // from messages() stays valid.
    static BoxSink sink;
    return sink;
}

// Null means the modal message boxes; it is set only through setMessageSink.
MessageSink* current = nullptr;

} // namespace

MessageSink& messages()
{
    return current ? *current : boxes();
}

void setMessageSink(MessageSink* sink)
{
    current = sink;
}

void inform(QWidget* parent, const QString& title, const QString& text)
{
    messages().show(parent, MessageIcon::Information, title, text);
}

void warn(QWidget* parent, const QString& title, const QString& text)
{
    messages().show(parent, MessageIcon::Warning, title, text);
}

void error(QWidget* parent, const QString& title, const QString& text)
{
    messages().show(parent, MessageIcon::Error, title, text);
}

bool ask(QWidget* parent, const QString& title, const QString& text)
{
    return messages().ask(parent, title, text);
}

RecordingSink::RecordingSink()
{
    setMessageSink(this);
}

RecordingSink::~RecordingSink()
{
    // Resets only if this sink is still the installed one, so destroying an older recorder does
    // not remove a newer sink installed after it.
    if (current == this)
        setMessageSink(nullptr);
}

void RecordingSink::show(QWidget*, MessageIcon icon, const QString& title, const QString& text)
{
    shown.push_back({icon, title, text});
}

bool RecordingSink::ask(QWidget*, const QString& title, const QString& text)
{
    // Questions land in the same list with the Question icon, so a test can check them like any
    // other message.
    shown.push_back({MessageIcon::Question, title, text});
    return answer;
}

} // namespace school::ui
