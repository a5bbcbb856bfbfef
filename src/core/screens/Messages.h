// A sink-style face of the screens' message boxes (ScreenMessages.h): screens call inform, warn,
// error and ask; tests install a RecordingSink, which also records what goes through
// showMessage/askYesNo.
#pragma once

#include "core/screens/ScreenMessages.h"

#include <QString>
#include <vector>

class QWidget;

namespace school::ui {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(QWidget* parent, MessageIcon icon, const QString& title, const QString& text) = 0;
    // A Yes/No question whose default is No; true for Yes.
    virtual bool ask(QWidget* parent, const QString& title, const QString& text) = 0;
};

// The sink in use (the message boxes of ScreenMessages unless replaced).
MessageSink& messages();
// Replaces the sink; nullptr restores the message boxes. The caller keeps ownership.
void setMessageSink(MessageSink* sink);

void inform(QWidget* parent, const QString& title, const QString& text);
void warn(QWidget* parent, const QString& title, const QString& text);
void error(QWidget* parent, const QString& title, const QString& text);
bool ask(QWidget* parent, const QString& title, const QString& text);

// Records every message instead of showing it, and answers questions with `answer`. Installs
// itself (and a matching message handler) while it lives.
class RecordingSink : public MessageSink {
public:
    struct Message {
        MessageIcon icon;
        QString title;
        QString text;
    };
    RecordingSink();
    ~RecordingSink() override;
    void show(QWidget* parent, MessageIcon icon, const QString& title, const QString& text) override;
    bool ask(QWidget* parent, const QString& title, const QString& text) override;

    std::vector<Message> shown;
    bool answer = false;
    const Message* last() const { return shown.empty() ? nullptr : &shown.back(); }
    void clear() { shown.clear(); }
};

} // namespace school::ui
