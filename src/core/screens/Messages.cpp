/*
 * Routes the screens' inform, warn, error and ask calls to one replaceable MessageSink: by default
 * a function-local BoxSink that forwards to showMessage and askYesNo, otherwise whatever
 * setMessageSink installed. RecordingSink installs itself as both the sink and the ScreenMessages
 * handler, so messages sent straight through showMessage or askYesNo are recorded too, and it
 * uninstalls both only while it is still the current sink.
 */
#include "core/screens/Messages.h"

namespace school::ui {

namespace {

class BoxSink : public MessageSink {
public:
    void show(QWidget* parent, MessageIcon icon, const QString& title, const QString& text) override
    {
        showMessage(parent, icon, title, text);
    }
    bool ask(QWidget* parent, const QString& title, const QString& text) override
    {
        return askYesNo(parent, title, text);
    }
};

BoxSink& boxes()
{
    static BoxSink sink;
    return sink;
}

MessageSink* current = nullptr;

} // namespace

MessageSink& messages()
{
    // A null pointer means no replacement is installed, so the box sink is used.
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
    setMessageHandler([this](const ui::Message& m) {
        shown.push_back({m.icon, m.title, m.text});
        // Plain messages report true; only questions take the recorded answer.
        return m.question ? answer : true;
    });
}

RecordingSink::~RecordingSink()
{
    // A sink installed after this one stays in place when this one is destroyed.
    if (current == this) {
        setMessageSink(nullptr);
        setMessageHandler({});
    }
}

void RecordingSink::show(QWidget*, MessageIcon icon, const QString& title, const QString& text)
{
    shown.push_back({icon, title, text});
}

bool RecordingSink::ask(QWidget*, const QString& title, const QString& text)
{
    shown.push_back({MessageIcon::Question, title, text});
    return answer;
}

} // namespace school::ui
