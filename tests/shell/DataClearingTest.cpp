/*
 * Checks clearData, which deletes the tables of the chosen clear groups in one request under an
 * administrator session. SetUp loads the exchange school sample and sets the first administrator
 * password, keeping the AdminSession that every clearData call needs. The table counts in the
 * assertions are those the sample loads.
 */
#include "ExchangeSchool.h"
#include "common/DbFixture.h"
#include "shell/DataClearing.h"
#include "shell/Users.h"

namespace school::test {
namespace {

class DataClearingTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        makeExchangeSchool(db());
        // Kept in an optional because the session can only be made once SetUp has a database.
        admin.emplace(setFirstAdminPassword(db(), QStringLiteral("secret")));
    }
    qint64 count(const char* table)
    {
        // The table name goes into the SQL text, so only literal names are passed.
        return db().scalar(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))).toLongLong();
    }
    void addAttendance()
    {
        db().exec(QStringLiteral("insert into StdAttendance (STID, CNO, SchSession, Mont) values (1, 1, '2026-27', 'Apr-2026')"));
    }
    std::optional<AdminSession> admin;
};

TEST_P(DataClearingTest, ClearingOneGroupTakesOnlyItsTables)
{
    // Clearing only Sms empties StdSMS and leaves the sample's other counts untouched.
    const ClearOutcome c = clearData(db(), *admin, {ClearGroup::Sms});
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_EQ(c.message, QStringLiteral("Task Completed."));
    EXPECT_EQ(count("StdSMS"), 0);
    EXPECT_EQ(count("Student"), 5);
    EXPECT_EQ(count("StdPic"), 5);
    EXPECT_EQ(count("MonthFee"), 10);
    EXPECT_EQ(count("Emp"), 1);
}

TEST_P(DataClearingTest, SessionsThatHoldAttendanceGoOnlyWithTheAttendance)
{
    addAttendance();
    // Sessions cannot go while attendance exists unless Attendance is chosen too. The whole
    // request is refused before anything is deleted, so StdSMS keeps its row.
    ClearOutcome c = clearData(db(), *admin, {ClearGroup::Sms, ClearGroup::Sessions});
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.message.contains(QStringLiteral("Attendance"))) << c.message.toStdString();
    EXPECT_EQ(count("StdSMS"), 1);   // nothing at all was deleted
    EXPECT_EQ(count("StdAttendance"), 1);

    // With the date given, one session remains: 2026-27, with year number 26 and marked active.
    c = clearData(db(), *admin, {ClearGroup::Sessions, ClearGroup::Attendance}, QDate(2026, 12, 14));
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_EQ(count("StdAttendance"), 0);
    const auto sessions = db().rows(QStringLiteral("select SNID, SNYr, SchSession, Act from Sessions"));
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0][1].toInt(), 26);
    EXPECT_EQ(sessions[0][2].toString(), QStringLiteral("2026-27"));
    EXPECT_EQ(sessions[0][3].toInt(), 1);
}

TEST_P(DataClearingTest, EverythingChosenGoesInOneGoAndTheGeneralGroupStays)
{
    addAttendance();
    QList<ClearGroup> all;
    for (const ClearGroupInfo& g : clearGroups())
        all << g.group;
    // Every group at once empties all listed tables, yet Sessions keeps one row and the General
    // group with GID 0 survives.
    const ClearOutcome c = clearData(db(), *admin, all);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    for (const char* t : {"Student", "StdPic", "MonthFee", "Emp", "EmpPic", "StdSMS", "Classes", "Sect", "StdAttendance"})
        EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(count("Sessions"), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select GroupName from STGroup where GID = 0")).toString(), QStringLiteral("General"));
}

INSTANTIATE_DB_TEST_SUITE_P(DataClearingTest);

} // namespace
} // namespace school::test
