/*
 * Tests the data-setting screen against a test school whose first administrator password is
 * "secret" and whose option 20 points at a temporary folder. SetUp builds the school on the
 * fixture's connection and hands the screen a second connection through the context. The backup
 * test types a wrong password, which stops at the login message, and then the right one, which
 * asks first. It then waits, up to 30 seconds per step, for the background run to end and for
 * exactly one file to appear in the folder.
 */
#include "../ExchangeSchool.h"
#include "../ShellTestSupport.h"
#include "common/DbFixture.h"
#include "common/ScreenTest.h"
#include "core/Options.h"
#include "shell/Users.h"
#include "shell/screens/DataSettingScreen.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace school::test {
namespace {

class DataSettingScreenTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Without a database for this dialect there is nothing to prepare, and db() must not be
        // touched.
        if (!m_db)
            return;
        makeExchangeSchool(db());
        setFirstAdminPassword(db(), QStringLiteral("secret"));
        ASSERT_TRUE(folder.isValid());
        Options::write(db(), 20, Options::Column::Valu, folder.path());
        ctx.db = secondConnection();
        ctx.serverVersionTag = QStringLiteral("T1");
        screen = std::make_unique<ScreenContext>(ScreenContext{ctx, nullptr});
    }
    QTemporaryDir folder;
    AppContext ctx;
    std::unique_ptr<ScreenContext> screen;
};

TEST_P(DataSettingScreenTest, BackupRunsBehindTheAdministratorPasswordWithoutHoldingTheWindow)
{
    MessageRecorder messages(true);
    ui::DataSettingScreen w(*screen, 1, true);
    auto* password = w.findChild<QLineEdit*>(QStringLiteral("txtAdminPassword"));
    auto* backup = w.findChild<QPushButton*>(QStringLiteral("cmdBackup"));
    ASSERT_TRUE(password && backup);
    EXPECT_EQ(w.findChild<QTabWidget*>(QStringLiteral("tabData"))->count(), 4);

    password->setText(QStringLiteral("wrong"));
    backup->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Password Invalid. Can not login"));
    EXPECT_FALSE(w.running());

    password->setText(QStringLiteral("secret"));
    backup->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Do you want to backup database?"));
    // The first wait gets past the "Do you want to backup" question; the second waits until
    // running() turns false, so the window stays usable while the backup runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.lastTitle() != QStringLiteral("Backup") || messages.messages.size() > 2; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.running(); }, 30000));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Data Backup completed successfully."));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

TEST_P(DataSettingScreenTest, CopyDatabaseHidesTheBackupButtonAndDataSettingsOpensTheCommandTab)
{
    ui::DataSettingScreen copy(*screen, 1, false);
    EXPECT_TRUE(copy.findChild<QPushButton*>(QStringLiteral("cmdBackup"))->isHidden());
    ui::DataSettingScreen settings(*screen, 3, true);
    EXPECT_EQ(settings.findChild<QTabWidget*>(QStringLiteral("tabData"))->currentIndex(), 2);
}

INSTANTIATE_DB_TEST_SUITE_P(DataSettingScreenTest);

} // namespace
} // namespace school::test
