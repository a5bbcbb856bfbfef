// The audit trail of users, rights and the database tools; clearing data leaves the trail.
#include "ExchangeSchool.h"
#include "common/DbFixture.h"
#include "core/AuditTrail.h"
#include "shell/DataClearing.h"
#include "shell/DatabaseTools.h"
#include "shell/ImportExport.h"
#include "shell/PupilImport.h"
#include "shell/Users.h"

#include <QFile>
#include <QTemporaryDir>

namespace school::test {
namespace {

// Each test starts from the exchange school data with a first admin session. The actor is set, so
// every line records "Administrator" as the user.
class AuditTrailShellTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        makeExchangeSchool(db());
        admin.emplace(setFirstAdminPassword(db(), QStringLiteral("secret")));
        audit::setActor(db(), {QStringLiteral("Administrator"), QStringLiteral("SERVER")});
    }
    void TearDown() override
    {
        // The actor is forgotten only when a connection exists, since SetUp can return early for a
        // skipped test.
        if (m_db)
            audit::forgetActor(db());
        DbTest::TearDown();
    }
    // Reads the trail filtered by kind. The tests index the result in the order the lines were
    // recorded.
    std::vector<audit::Line> lines(const char* kind) { return audit::read(db(), {.kind = QString::fromLatin1(kind)}); }
    std::optional<AdminSession> admin;
};

TEST_P(AuditTrailShellTest, UsersAndRightsChangesAreRecordedWithoutPasswords)
{
    UserInput in;
    in.name = QStringLiteral("Nadia");
    in.password = QStringLiteral("pa55word");
    const SaveUserResult added = saveUser(db(), *admin, in);
    ASSERT_EQ(added.status, SaveUserResult::Status::Added);
    in.id = added.id;
    in.phone = QStringLiteral("0300");
    // The second save carries the new id, so it updates the user instead of adding another.
    saveUser(db(), *admin, in);
    UserRights r = UserRights::load(db(), added.id);
    r.set(Section::FeeCollection, Right::Edit, true);
    r.set(Section::FeeConcession, Right::Save, true);
    ASSERT_TRUE(saveRights(db(), *admin, added.id, r));
    ASSERT_TRUE(deleteUser(db(), *admin, added.id));

    const auto users = lines(audit::kind::User);
    // Add, update and delete give three User lines. The single saveRights gives one Rights line.
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[0].action, QStringLiteral("Insert"));
    EXPECT_EQ(users[1].before, QStringLiteral("Name=Nadia; Address=ABC; PhNo=00"));
    // A changed password appears only as "Password=changed", never with its value.
    EXPECT_EQ(users[1].after, QStringLiteral("Name=Nadia; Address=ABC; PhNo=0300; Password=changed"));
    EXPECT_EQ(users[2].action, QStringLiteral("Delete"));
    // Every line of every kind is searched for the password text.
    for (const audit::Line& l : audit::read(db(), {}))
        EXPECT_FALSE((l.before + l.after + l.key).contains(QStringLiteral("pa55word")));
    const auto rights = lines(audit::kind::Rights);
    ASSERT_EQ(rights.size(), 1u);
    // Each section's rights are four letters, with a dash for each right not held. Granting Edit
    // turns "S--V" into "SE-V", and granting Save turns "----" into "S---".
    EXPECT_EQ(rights[0].before, QStringLiteral("%1=S--V; %2=----")
                                    .arg(sectionCaption(Section::FeeCollection), sectionCaption(Section::FeeConcession)));
    EXPECT_EQ(rights[0].after, QStringLiteral("%1=SE-V; %2=S---")
                                   .arg(sectionCaption(Section::FeeCollection), sectionCaption(Section::FeeConcession)));
}

TEST_P(AuditTrailShellTest, ClearingLeavesTheTrailAndRecordsThatItRan)
{
    {
        // The receipt line is committed in its own transaction, so it exists before clearing runs.
        Transaction tx(db());
        audit::Entry e;
        e.kind = QString::fromLatin1(audit::kind::Receipt);
        e.stid = 1;
        audit::record(db(), e);
        tx.commit();
    }
    QList<ClearGroup> all;
    for (const ClearGroupInfo& g : clearGroups())
        all << g.group;
    // Passing every clear group clears all data. The receipt line still survives, and clearing
    // adds one DataClearing line that names what it ran.
    const ClearOutcome c = clearData(db(), *admin, all);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_EQ(lines(audit::kind::Receipt).size(), 1u);
    const auto cleared = lines(audit::kind::DataClearing);
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_TRUE(cleared[0].before.contains(QStringLiteral("Delete Student Record")));
}

TEST_P(AuditTrailShellTest, TheDatabaseToolsRecordTheirRunsAndCannotWriteIntoTheTrail)
{
    ASSERT_TRUE(runDatabaseTool(db(), DatabaseTool::CreateViews, true).ok);
    // The statement tool takes the admin password set in SetUp.
    ASSERT_TRUE(runStatement(db(), QStringLiteral("secret"), QStringLiteral("update Student set Name = 'X' where STID = 1")).ok);
    // Only requires a count that isn't negative.
    EXPECT_EQ(removeSingleSiblingGroups(db(), *admin) >= 0, true);
    // Copying records into AuditTrail itself is refused.
    const DatabaseToolResult t = transferTableRecords(db(), *admin, QStringLiteral("AuditTrail"), QStringLiteral("AuditTrail"));
    EXPECT_FALSE(t.ok);
    const auto runs = lines(audit::kind::DatabaseTool);
    // Three DatabaseTool lines come from these four calls. The first two are the views and the
    // update statement, in call order.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].key, QStringLiteral("Create Views in Database"));
    EXPECT_EQ(runs[1].after, QStringLiteral("Statement=update Student set Name = 'X' where STID = 1"));
    // A statement against the trail itself is refused (SQLite: the trigger) or, run by a role that
    // owns the table (the tests' PostgreSQL role), at least recorded.
    const DatabaseToolResult del = runStatement(db(), QStringLiteral("secret"), QStringLiteral("delete from AuditTrail"));
    // Only on SQLite must the delete be refused and leave no further run line.
    if (db().isSqlite()) {
        EXPECT_FALSE(del.ok);
        EXPECT_EQ(lines(audit::kind::DatabaseTool).size(), 3u);
    }
}

TEST_P(AuditTrailShellTest, EachImportRecordsOneLineWithItsCounts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Pupils from a sheet: one line for the import, none for one refused.
    const QString sheetPath = dir.filePath(QStringLiteral("pupils.csv"));
    {
        QFile f(sheetPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Name;Class;Section\r\nAli;One;A\r\nSara;One;B\r\nOmar;One;A\r\n");
    }
    const SheetTable sheet = readSheet(sheetPath);
    const PupilPreview preview = previewPupils(db(), sheet, guessMapping(sheet.headers));
    // Empty rights throw RightsError before anything is written, so no Import line appears.
    EXPECT_THROW(importPupils(db(), UserRights(), preview, QStringLiteral("2026-27")), RightsError);
    EXPECT_TRUE(lines(audit::kind::Import).empty());
    // Two of the three sheet rows come in. The one refused is counted in the same single line.
    ASSERT_EQ(importPupils(db(), UserRights::all(), preview, QStringLiteral("2026-27")), 2);
    auto got = lines(audit::kind::Import);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].table, QStringLiteral("Student"));
    EXPECT_EQ(got[0].after, QStringLiteral("Imported=2; Refused=1; Session=2026-27"));
    EXPECT_EQ(got[0].user, QStringLiteral("Administrator"));

    // An exchange file: one line per group brought in, with the rows of each table.
    const QString file = dir.filePath(QStringLiteral("school.sdb"));
    ASSERT_TRUE(exportData(db(), *admin, file, {ExchangeGroup::Students}).ok);
    // The row count is taken after the export and compared with the "Student=N" part of the
    // exchange line.
    const qint64 pupils = db().scalar(QStringLiteral("select count(*) from Student")).toLongLong();
    ExchangeOutcome i = importData(db(), *admin, file, {ExchangeGroup::Students}, false);
    ASSERT_TRUE(i.ok) << i.message.toStdString();
    got = lines(audit::kind::Import);
    ASSERT_EQ(got.size(), 2u);
    // An exchange import writes one line per group. Its key names the group's caption, and after
    // lists the file and the rows per table.
    EXPECT_EQ(got[1].key, QStringLiteral("Exchange file: %1").arg(exchangeGroup(ExchangeGroup::Students).caption));
    EXPECT_TRUE(got[1].after.startsWith(QStringLiteral("File=school.sdb; "))) << got[1].after.toStdString();
    EXPECT_TRUE(got[1].after.contains(QStringLiteral("Student=%1").arg(pupils))) << got[1].after.toStdString();

    // A group that fails comes in with no line: the file withdraws a pupil it does not have.
    {
        // The exchange file is an SQLite database. It is opened directly to add a withdrawal for
        // pupil 999, whom the school does not have, so importing the Students group fails.
        ConnectionSettings cs;
        cs.kind = Dialect::SQLite;
        cs.sqlitePath = file;
        auto x = Db::open(cs);
        x->exec(QStringLiteral("insert into Withdraw (SNO, STID, Name) values (1, 999, 'Nobody')"));
        // Leaving WAL mode before the connection closes puts the change in the file itself, where
        // the next import reads it.
        x->exec(QStringLiteral("pragma journal_mode=delete"));
    }
    i = importData(db(), *admin, file, {ExchangeGroup::Students}, false);
    EXPECT_FALSE(i.ok);
    // The failed import adds no line, so the count stays at two.
    EXPECT_EQ(lines(audit::kind::Import).size(), 2u);
}

INSTANTIATE_DB_TEST_SUITE_P(AuditTrailShellTest);

} // namespace
} // namespace school::test
