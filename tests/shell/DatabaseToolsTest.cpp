/*
 * Checks the administrator database tools against the five-pupil school that makeExchangeSchool
 * builds. The tools are a free SQL statement gated by the administrator password, a row copy
 * between two tables that matches columns by name, and the removal of sibling groups with a single
 * member. Before each test the fixture builds the school and sets the first administrator password
 * to "secret". runStatement checks that password again on every call, while the copy and sibling
 * tools take the resulting AdminSession.
 */
#include "ExchangeSchool.h"
#include "common/DbFixture.h"
#include "shell/DatabaseTools.h"
#include "shell/Users.h"

namespace school::test {
namespace {

// Each parameterised run gets its own school, so row counts such as the five pupils are known at
// the start of every test.
class DatabaseToolsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        makeExchangeSchool(db());
        // The session is held in an optional because it can only be made once the schema exists;
        // tests dereference it, so it must be set before any tool that takes the session runs.
        admin.emplace(setFirstAdminPassword(db(), QStringLiteral("secret")));
    }
    std::optional<AdminSession> admin;
};

TEST_P(DatabaseToolsTest, AStatementRunsOnlyWithTheAdministratorPasswordAndShowsTheDatabaseMessage)
{
    const QString sql = QStringLiteral("  update Student set Name = 'X' where sTID = 1 ");
    // A wrong password refuses the statement, so the follow-up query still reads the fixture's
    // name "Pupil 1".
    DatabaseToolResult r = runStatement(db(), QStringLiteral("wrong"), sql);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Password Invalid. Can not login"));
    EXPECT_EQ(db().scalar(QStringLiteral("select Name from Student where sTID = 1")).toString(), QStringLiteral("Pupil 1"));

    // The same statement, surrounding spaces included, runs with the right password, and a
    // separate query then sees the change.
    r = runStatement(db(), QStringLiteral("secret"), sql);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Updated"));
    EXPECT_EQ(r.title, QStringLiteral("KELB"));
    EXPECT_EQ(db().scalar(QStringLiteral("select Name from Student where sTID = 1")).toString(), QStringLiteral("X"));

    // A statement the database rejects comes back as ok false with the title "Error" and a
    // non-empty message, not as an exception.
    r = runStatement(db(), QStringLiteral("secret"), QStringLiteral("update NoSuchTable set a = 1"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.title, QStringLiteral("Error"));
    EXPECT_FALSE(r.message.isEmpty());
}

TEST_P(DatabaseToolsTest, TransferCopiesByNameAndStopsWholeOnTheFirstRefusedRow)
{
    struct Case { const char* from; const char* to; bool ok; const char* message; };
    // Three refusals: an empty source name, a source with no rows (the school has no Bank rows),
    // and a name carrying a second statement, whose exact message is not pinned.
    const Case cases[] = {
        {"", "Student", false, "Enter table name please"},
        {"Bank", "Student", false, "No record found in source table."},
        {"Student; drop table Student", "Student", false, nullptr},
    };
    for (const Case& c : cases) {
        const DatabaseToolResult r = transferTableRecords(db(), *admin, QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        EXPECT_EQ(r.ok, c.ok) << c.from;
        if (c.message)
            EXPECT_EQ(r.message, QString::fromLatin1(c.message));
    }
    // Student still has its five rows, so the name with an embedded drop ran nothing.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Student")).toInt(), 5);

    // Student into Withdraw: the columns of the same name (SNO, STID, Name, FName, ClassID...).
    db().exec(QStringLiteral("update Student set SNO = sTID"));
    // Names in other cases than the schema's still resolve. The update before this call gives each
    // pupil an SNO equal to its sTID, so the five copied rows carry SNO 1 to 5.
    DatabaseToolResult r = transferTableRecords(db(), *admin, QStringLiteral("student"), QStringLiteral("WITHDRAW"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Withdraw where Name like 'Pupil %'")).toInt(), 5);

    // Again, with two of the five still there: the first duplicate stops it whole.
    db().exec(QStringLiteral("delete from Withdraw where SNO <= 3"));
    // After deleting SNO 1 to 3, rows 4 and 5 are still there, so copying the five pupils again
    // meets a duplicate and the whole copy is undone.
    r = transferTableRecords(db(), *admin, QStringLiteral("Student"), QStringLiteral("Withdraw"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("nothing was added"))) << r.message.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Withdraw")).toInt(), 2);
}

TEST_P(DatabaseToolsTest, ExtraRemovesOnlySiblingGroupsOfOne)
{
    db().exec(QStringLiteral("insert into Sibling (STID, SBGID) values (1, 1), (2, 1), (3, 2)"));
    // Group 1 has two members and group 2 only pupil 3, so one row goes and the call returns 1.
    EXPECT_EQ(removeSingleSiblingGroups(db(), *admin), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Sibling")).toInt(), 2);
}

INSTANTIATE_DB_TEST_SUITE_P(DatabaseToolsTest);

} // namespace
} // namespace school::test
