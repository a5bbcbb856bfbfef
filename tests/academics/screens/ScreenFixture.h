// A screen over a fresh database: the program-wide values on a second connection, all rights
// unless a test takes some away, and the messages recorded instead of shown.
#pragma once

#include "../AcademicsFixture.h"
#include "core/AppContext.h"
#include "shell/Commands.h"
#include "core/screens/ScreenMessages.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace school::test {

// Records every message instead of showing it and answers the questions with `answer`;
// installed while it lives.
class MessageRecorder {
public:
    MessageRecorder()
    {
        ui::setMessageHandler([this](const ui::Message& m) {
            shown.push_back(m);
            return answer;
        });
    }
    ~MessageRecorder() { ui::setMessageHandler({}); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const ui::Message* last() const { return shown.empty() ? nullptr : &shown.back(); }
    void clear() { shown.clear(); }

    std::vector<ui::Message> shown;
    bool answer = true;
};

class ScreenTest : public AcademicsTest {
protected:
    void SetUp() override
    {
        AcademicsTest::SetUp();
        if (IsSkipped())
            return;
        m_app = std::make_unique<AppContext>();
        m_app->db = secondConnection();
        m_app->rights = UserRights::all();
        m_app->currentSession = QStringLiteral("2016-17");
        m_app->currentUser = QStringLiteral("tester");
        m_ctx = std::make_unique<ScreenContext>(ScreenContext{*m_app, nullptr});
        m_sink = std::make_unique<MessageRecorder>();
    }
    void TearDown() override
    {
        m_sink.reset();
        m_ctx.reset();
        m_app.reset();
        AcademicsTest::TearDown();
    }

    template <typename W>
    W* child(QWidget* screen, const char* name)
    {
        W* w = screen->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << "no control " << name;
        return w;
    }
    void type(QWidget* screen, const char* name, const QString& text)
    {
        auto* e = child<QLineEdit>(screen, name);
        e->clear();
        QTest::keyClicks(e, text);
    }
    void click(QWidget* screen, const char* name) { child<QPushButton>(screen, name)->click(); }
    // Clicks the row of the grid whose column `column` shows `text`; false when none does.
    bool clickRow(QWidget* screen, const char* grid, int column, const QString& text)
    {
        auto* v = child<QTableView>(screen, grid);
        for (int r = 0; r < v->model()->rowCount(); ++r) {
            const QModelIndex i = v->model()->index(r, column);
            if (i.data().toString() == text) {
                emit v->clicked(i);
                emit v->doubleClicked(i);
                return true;
            }
        }
        return false;
    }
    QStringList column(QWidget* screen, const char* grid, int col)
    {
        auto* v = child<QTableView>(screen, grid);
        QStringList out;
        for (int r = 0; r < v->model()->rowCount(); ++r)
            out << v->model()->index(r, col).data().toString();
        return out;
    }
    QString lastMessage() const { return m_sink->last() ? m_sink->last()->text : QString(); }
    QString lastTitle() const { return m_sink->last() ? m_sink->last()->title : QString(); }

    // Saves the screen's picture to $SCHOOL_SCREENSHOT_DIR/<name>.png when that is set.
    static void screenshot(QWidget* screen, const QString& name)
    {
        const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        screen->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<ScreenContext> m_ctx;
    std::unique_ptr<MessageRecorder> m_sink;
};

} // namespace school::test
