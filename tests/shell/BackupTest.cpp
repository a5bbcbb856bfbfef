/*
 * Tests backupDatabase and restoreDatabase by comparing the rows of six tables before and after.
 * The fixture builds the exchange school, opens the first admin session and gives each test a
 * temporary folder for backup files. One test restores a backup after edits and then undoes the
 * restore from the copy it kept. Others cover a backup taken while another connection holds an
 * open transaction, file names for backups in the same second, refusal of a missing folder or a
 * non-backup file, and a backup cancelled before it starts.
 */
#include "ExchangeSchool.h"
#include "common/DbFixture.h"
#include "shell/Backup.h"
#include "shell/Users.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace school::test {
namespace {

// Only these tables are compared by snapshot, so a difference in any other table wouldn't show.
const QStringList kComparedTables = {QStringLiteral("Student"), QStringLiteral("StdPic"), QStringLiteral("MonthFee"),
                                     QStringLiteral("RecDetail"), QStringLiteral("EmpPic"), QStringLiteral("StdSMS")};

class BackupTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        makeExchangeSchool(db());
        admin.emplace(setFirstAdminPassword(db(), QStringLiteral("secret")));
        ASSERT_TRUE(folder.isValid());
    }
    std::map<QString, QStringList> snapshot()
    {
        std::map<QString, QStringList> s;
        for (const QString& t : kComparedTables)
            s[t] = tableRows(db(), t);
        return s;
    }
    // The time defaults to now. Tests pass a fixed time to control the file name, which also
    // carries the label "T1".
    BackupOutcome backup(const QDateTime& now = QDateTime::currentDateTime())
    {
        return backupDatabase(db().settings(), *admin, folder.path(), QStringLiteral("T1"), nullptr, now);
    }
    std::optional<AdminSession> admin;
    QTemporaryDir folder;
};

TEST_P(BackupTest, RestoreBringsBackEveryRowAndKeepsACopyOfTheDatabaseItReplaced)
{
    const auto before = snapshot();
    BackupProgress progress;
    const BackupOutcome b = backupDatabase(db().settings(), *admin, folder.path(), QStringLiteral("T1"), &progress);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    EXPECT_EQ(b.message, QStringLiteral("Data Backup completed successfully."));
    EXPECT_TRUE(QFileInfo(b.file).isFile());
    // Progress is counted in thousandths and ends at 1000 on success.
    EXPECT_EQ(progress.permille.load(), 1000);

    // The office goes on working after the backup...
    db().exec(QStringLiteral("delete from MonthFee where STID = 1"));
    db().exec(QStringLiteral("update Student set Name = 'Changed' where sTID = 2"));
    db().exec(QStringLiteral("delete from Student where sTID = 3"));   // takes its picture and receipt along
    db().exec(QStringLiteral("update StdPic set Picture = ? where STID = 4"), {QByteArray("other")});
    db().exec(QStringLiteral("insert into Student (sTID, Name, GID) values (100, 'New', 0)"));
    const auto changed = snapshot();
    // Confirms the edits really touched compared rows, so the restore check isn't empty.
    ASSERT_NE(changed, before);

    // ...then brings the backup back.
    QTemporaryDir safety;
    // Before replacing the database, restore keeps a copy of it in the safety folder and returns
    // that copy as r.file.
    const BackupOutcome r = restoreDatabase(db().settings(), *admin, b.file, safety.path(), QStringLiteral("T1"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(snapshot(), before);

    // The copy kept first holds the database as it was just before the restore.
    ASSERT_TRUE(QFileInfo(r.file).isFile());
    ASSERT_TRUE(QFileInfo(r.file).absolutePath() == QDir(safety.path()).absolutePath());
    // Restoring that copy must bring back the edited state exactly.
    const BackupOutcome undo = restoreDatabase(db().settings(), *admin, r.file, safety.path(), QStringLiteral("T1"));
    ASSERT_TRUE(undo.ok) << undo.message.toStdString();
    EXPECT_EQ(snapshot(), changed);
}

TEST_P(BackupTest, BackupTakenWhileAnotherWorkstationWritesHoldsOnlyWhatWasCommitted)
{
    auto other = secondConnection();
    BackupOutcome b;
    {
        Transaction t(*other);
        other->exec(QStringLiteral("insert into Student (sTID, Name, GID) values (50, 'Being saved', 0)"));
        other->exec(QStringLiteral("update RecDetail set Rec = 1 where STID = 1"));
        // The other workstation's transaction is open while the backup runs: the backup neither
        // waits for it nor takes its unfinished rows.
        b = backup();
        t.commit();
    }
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    // After the commit the live database has six students: the five it had plus 50.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Student")).toInt(), 6);
    other.reset();

    QTemporaryDir safety;
    const BackupOutcome r = restoreDatabase(db().settings(), *admin, b.file, safety.path(), QStringLiteral("T1"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Student")).toInt(), 5);
    // The restored row has the value from before the uncommitted update, 1001, not the 1 written
    // in the open transaction.
    EXPECT_EQ(db().scalar(QStringLiteral("select Rec from RecDetail where STID = 1")).toLongLong(), 1001);
}

TEST_P(BackupTest, TwoBackupsInOneMinuteNeverShareAFile)
{
    const QDateTime now(QDate(2026, 12, 12), QTime(9, 5, 7));
    const BackupOutcome first = backup(now);
    const BackupOutcome sameSecond = backup(now);
    const BackupOutcome laterSecond = backup(now.addSecs(30));
    ASSERT_TRUE(first.ok && sameSecond.ok && laterSecond.ok);
    // Names follow "KELB_Backup_<label>(day_Mon_year)h_m_s.bak" without leading zeros, so 9:05:07
    // gives 9_5_7. A second backup in the same second adds "-2", and 30 seconds later gives
    // 9_5_37.
    EXPECT_EQ(QFileInfo(first.file).fileName(), QStringLiteral("KELB_Backup_T1(12_Dec_2026)9_5_7.bak"));
    EXPECT_EQ(QFileInfo(sameSecond.file).fileName(), QStringLiteral("KELB_Backup_T1(12_Dec_2026)9_5_7-2.bak"));
    EXPECT_EQ(QFileInfo(laterSecond.file).fileName(), QStringLiteral("KELB_Backup_T1(12_Dec_2026)9_5_37.bak"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
}

TEST_P(BackupTest, RefusesAMissingFolderAndAFileThatIsNoBackup)
{
    const BackupOutcome b = backupDatabase(db().settings(), *admin, folder.filePath(QStringLiteral("missing")),
                                           QStringLiteral("T1"));
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.title, QStringLiteral("Distination"));
    EXPECT_EQ(b.message, QStringLiteral("Distination Folder does not exist."));
    // A refused backup leaves the folder without files.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    const auto before = snapshot();
    QFile junk(folder.filePath(QStringLiteral("junk.bak")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of filler that aren't a backup: the restore must fail with a message and leave
    // every compared row as it was.
    junk.write(QByteArray(4096, 'j'));
    junk.close();
    const BackupOutcome r = restoreDatabase(db().settings(), *admin, junk.fileName(), folder.path(), QStringLiteral("T1"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(snapshot(), before);
}

TEST_P(BackupTest, ACancelledBackupLeavesNoFile)
{
    BackupProgress progress;
    // Cancel is set before the call, so the backup stops, reports cancelled and leaves no partial
    // file.
    progress.cancel = true;
    const BackupOutcome b = backupDatabase(db().settings(), *admin, folder.path(), QStringLiteral("T1"), &progress);
    EXPECT_FALSE(b.ok);
    EXPECT_TRUE(b.cancelled);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_DB_TEST_SUITE_P(BackupTest);

} // namespace
} // namespace school::test
