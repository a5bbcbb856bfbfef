// A payroll screen over a fresh database: the program-wide values on a second connection, all
// rights unless a test takes some away, and the messages recorded instead of shown.
#pragma once

#include "../PayrollFixture.h"
#include "common/ScreenTest.h"
#include "core/AppContext.h"
#include "core/screens/ScreenHost.h"
#include "core/screens/ScreenMessages.h"
#include "reports/GridModel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace school::test {

// Adds to PayrollTest an AppContext and a ScreenContext for the screens. It also adds helpers that
// find controls by object name and drive them, and it records every message in shown.
class PayrollScreenTest : public PayrollTest {
protected:
    // The screens get secondConnection rather than db(). They work on their own connection while
    // the test reads their results through db(). The user "tester" is what screen saves write as
    // USR.
    void SetUp() override
    {
        PayrollTest::SetUp();
        // When the base setup skipped the test, nothing else is built. TearDown still runs and
        // resets the null pointers.
        if (IsSkipped())
            return;
        m_app = std::make_unique<AppContext>();
        m_app->db = secondConnection();
        m_app->rights = UserRights::all();
        m_app->currentSession = QStringLiteral("2023-24");
        m_app->currentUser = QStringLiteral("tester");
        // ScreenContext keeps a reference to *m_app, so m_app must outlive m_ctx.
        m_ctx = std::make_unique<ScreenContext>(ScreenContext{*m_app, nullptr});
        // Each message is appended to shown and answered with answer. A test sets answer to false
        // to decline a question.
        ui::setMessageHandler([this](const ui::Message& m) {
            shown.push_back(m);
            return answer;
        });
    }
    void TearDown() override
    {
        // The handler captures this, so it is cleared first. m_ctx is reset before the AppContext
        // it refers to.
        ui::setMessageHandler({});
        m_ctx.reset();
        m_app.reset();
        PayrollTest::TearDown();
    }

    template <typename W = QWidget>
    W* find(QWidget* screen, const char* name)
    {
        // A missing control is recorded as a failure, but null is still returned to the caller.
        W* w = screen->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << "no control " << name;
        return w;
    }
    void type(QWidget* screen, const char* name, const QString& text)
    {
        // The field is cleared, then keyClicks sends one key event per character, so the screen's
        // text-change handlers run as they would for typing.
        auto* e = find<QLineEdit>(screen, name);
        e->clear();
        QTest::keyClicks(e, text);
    }
    void enter(QWidget* screen, const char* name)
    {
        QTest::keyClick(find<QLineEdit>(screen, name), Qt::Key_Return);
    }
    void press(QWidget* screen, const char* name) { find<QPushButton>(screen, name)->click(); }
    QString text(QWidget* screen, const char* name) { return find<QLineEdit>(screen, name)->text(); }
    // Clicks the grid row whose column shows `value`; false when none does.
    bool clickRow(QWidget* screen, const char* grid, int column, const QString& value)
    {
        auto* v = find<QTableView>(screen, grid);
        // Rows are scanned top-down and the first whose display text in column matches wins.
        // setCurrentIndex does not emit clicked, so clicked is emitted by hand for the screen's
        // row handler.
        for (int r = 0; r < v->model()->rowCount(); ++r) {
            const QModelIndex i = v->model()->index(r, column);
            if (i.data().toString() == value) {
                v->setCurrentIndex(i);
                emit v->clicked(i);
                return true;
            }
        }
        return false;
    }
    int gridRows(QWidget* screen, const char* grid) { return find<QTableView>(screen, grid)->model()->rowCount(); }
    // Both getters give an empty QString when no message was shown.
    QString lastMessage() const { return shown.empty() ? QString() : shown.back().text; }
    QString lastTitle() const { return shown.empty() ? QString() : shown.back().title; }

    // One picture per screen (SQLite run only), into SCHOOL_SCREENSHOT_DIR (docs/screenshots) or
    // the temporary folder.
    void grab(QWidget& w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR", QDir::tempPath());
        QDir().mkpath(dir);
        // The widget is shown and pending events are processed, so it is laid out before grab
        // renders it.
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<ScreenContext> m_ctx;
    std::vector<ui::Message> shown;
    bool answer = true;
};

} // namespace school::test
