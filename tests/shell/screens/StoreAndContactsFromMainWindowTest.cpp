// The instruction, complaint and contact screens and the store open from the main window's
// command table, each behind its right.
#include "common/DbFixture.h"
#include "common/ScreenTest.h"
#include "core/AppContext.h"
#include "core/screens/ScreenMessages.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/ScreenRegistry.h"
#include "store/Schema.h"
#include "store/Views.h"
#include "../ShellTables.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace school;

namespace {

class StoreAndContactsFromMainWindowTest : public school::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // When the fixture has skipped this database parameter there is no database to build on,
        // so the setup stops before touching one.
        if (IsSkipped())
            return;
        // Screens are registered before any window exists so that the command table can find them
        // by name.
        school::ui::registerScreens();
        ensureSchema(db());
        createViews(db());
        school::test::addClassAndSection(db());
        // The window is given a second connection from the fixture, separate from the one the
        // schema and test class were written through.
        ctx.db = secondConnection();
        ctx.paths = WorkstationPaths::under(dir.path());
        ctx.computerName = "TESTPC";
        ctx.currentSession = "2024-25";
        // Every message a screen raises is collected in shown, and the handler returns false each
        // time; the tests then count or print these messages.
        ui::setMessageHandler([this](const ui::Message& m) {
            shown.push_back(m.text);
            return false;
        });
    }
    void TearDown() override
    {
        // The handler holds this fixture, so it is cleared first; the window is then destroyed
        // before the connection it was given.
        ui::setMessageHandler({});
        window.reset();
        ctx.db.reset();
        DbTest::TearDown();
    }
    MainWindow& open(const UserRights& rights)
    {
        window = std::make_unique<MainWindow>(ctx);
        window->resize(1280, 800);
        window->show();
        // The user and rights are set after the window is built and just before loggedIn(), so
        // each test picks the rights the window sees at login.
        ctx.currentUser = "clerk";
        ctx.currentUserId = 5;
        ctx.rights = rights;
        window->loggedIn();
        return *window;
    }

    QTemporaryDir dir;
    AppContext ctx;
    std::unique_ptr<MainWindow> window;
    QStringList shown;
};

TEST_P(StoreAndContactsFromMainWindowTest, EveryScreenOpensFromItsEntry)
{
    MainWindow& w = open(UserRights::all());
    // Each entry holds a command, the screen it must open and the tab that must be current on it;
    // -1 means the tab is not checked.
    const struct {
        const char* command;
        const char* screen;
        int tab;
    } entries[] = {{"mnuParInst", "frmParInst", -1},   {"mnuCompl", "frmComplaints", -1}, {"mnuGenContact", "frmPerson", 0},
                   {"mnuSupplier", "frmAddStock", 0},  {"mnuStockCateg", "frmAddStock", -1},
                   {"mnuStockEntry", "frmAddStock", -1}, {"mnuStockPurch", "frmPurchase", -1}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.command);
        w.runCommand(QString::fromLatin1(e.command));
        QWidget* s = w.findScreen(QString::fromLatin1(e.screen));
        ASSERT_NE(s, nullptr);
        if (e.tab >= 0) {
            EXPECT_EQ(s->findChild<QTabWidget*>()->currentIndex(), e.tab);
        }
    }
    // With every right granted, no command may raise a message; any message that was raised is
    // printed.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
}

TEST_P(StoreAndContactsFromMainWindowTest, TheStoreNeedsOtherAccounts)
{
    UserRights r = UserRights::all();
    // Only the View right of OtherAccounts is taken away; all other rights stay granted.
    r.set(Section::OtherAccounts, Right::View, false);
    MainWindow& w = open(r);
    for (const char* command : {"mnuSupplier", "mnuStockCateg", "mnuStockEntry", "mnuStockPurch"}) {
        SCOPED_TRACE(command);
        w.runCommand(QString::fromLatin1(command));
        EXPECT_EQ(w.findScreen(QStringLiteral("frmAddStock")), nullptr);
        EXPECT_EQ(w.findScreen(QStringLiteral("frmPurchase")), nullptr);
    }
    // Each of the four store commands is refused with exactly one message.
    EXPECT_EQ(shown.size(), 4);
}

INSTANTIATE_DB_TEST_SUITE_P(StoreAndContactsFromMainWindowTest);

} // namespace
