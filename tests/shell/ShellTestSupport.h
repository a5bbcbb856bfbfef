// Shared by the shell tests: a workstation in a temporary folder that points at the test
// database, and a recorder that answers the screens' message boxes.
#pragma once

#include "common/DbFixture.h"
#include "core/Workstation.h"
#include "core/screens/ScreenMessages.h"

#include <QTemporaryDir>
#include <ostream>
#include <vector>

// Readable QStrings in the messages of failed expectations.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace school::test {

// A workstation whose folders lie in a temporary folder. dataServerFor() gives the Data
// Server text that reaches `settings` (and writes the PostgreSQL login into Connection.ini).
class TempWorkstation {
public:
    TempWorkstation() : paths(WorkstationPaths::under(dir.path())) {}
    QString dataServerFor(const ConnectionSettings& settings) const
    {
        if (settings.kind == Dialect::SQLite)
            return settings.sqlitePath;
        WorkstationSettings ws;
        ws.port = settings.port;
        ws.database = settings.database;
        ws.user = settings.user;
        ws.password = settings.password;
        ws.schema = settings.schema;
        ws.save(paths);
        return settings.host;
    }
    QTemporaryDir dir;
    WorkstationPaths paths;
};

// Records every message; questions get `answer`. Restores the real boxes when it goes.
class MessageRecorder {
public:
    explicit MessageRecorder(bool answer = true) : m_answer(answer)
    {
        ui::setMessageHandler([this](const ui::Message& m) {
            messages.push_back(m);
            return m_answer;
        });
    }
    ~MessageRecorder() { ui::setMessageHandler({}); }
    void setAnswer(bool a) { m_answer = a; }
    QString lastText() const { return messages.empty() ? QString() : messages.back().text; }
    QString lastTitle() const { return messages.empty() ? QString() : messages.back().title; }
    std::vector<ui::Message> messages;
private:
    bool m_answer;
};

} // namespace school::test
