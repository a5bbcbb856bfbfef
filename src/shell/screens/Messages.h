// Message boxes through one replaceable interface, so that tests can read what a screen would
// have shown instead of stopping at a modal box.
#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace school::ui {

enum class MessageIcon { Information, Warning, Error, Question };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(QWidget* parent, MessageIcon icon, const QString& title, const QString& text) = 0;
    // A Yes/No question whose default is No; true for Yes.
    virtual bool ask(QWidget* parent, const QString& title, const QString& text) = 0;
};

// The sink in use (modal message boxes unless replaced).
MessageSink& messages();
// Replaces the sink; nullptr restores the message boxes. The caller keeps ownership.
void setMessageSink(MessageSink* sink);

// Shortcuts.
void inform(QWidget* parent, const QString& title, const QString& text);
void warn(QWidget* parent, const QString& title, const QString& text);
void error(QWidget* parent, const QString& title, const QString& text);
bool ask(QWidget* parent, const QString& title, const QString& text);

// Records every message instead of showing it, and answers questions with `answer`. Installs
// itself while it lives.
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
