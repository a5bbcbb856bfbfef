// The data layer when things go wrong: a query that fails while its rows are read, a database
// held by another writer, the database's refusals in the program's words, and a server that
// closes the connection (a restart) between two actions or in the middle of one.
#include "common/DbFixture.h"

#include "core/Db.h"

#include <functional>

using namespace school;

namespace {

class DbFailureTest : public test::DbTest {
protected:
    // A query whose fifth row fails (on SQLite an integer overflow, on PostgreSQL a division by
    // zero), or its first when `firstRow`.
    QString failingQuery(bool firstRow = false)
    {
        // Rows with x below bad are plain; with bad 5, x = 1..4 pass and row 5 fails, while bad 1
        // fails on the very first row.
        const int bad = firstRow ? 1 : 5;
        if (db().isSqlite())
            return QStringLiteral("with recursive s(x) as (select 1 union all select x + 1 from s where x < 10) "
                                  "select case when x < %1 then x else abs(-9223372036854775807 - 1) end, x from s")
                .arg(bad);
        // generate_series gives x = 1..10, and x - x is always zero.
        return QStringLiteral("select case when x < %1 then x else 1 / (x - x) end, x from generate_series(1, 10) as g(x)").arg(bad);
    }
};

TEST_P(DbFailureTest, QueryFailingWhileItsRowsAreReadThrows)
{
    struct Case {
        const char* name;
        bool firstRow;
        std::function<void(Db&, const QString&)> run;
    };
    // rows and column read every row, so they reach the fifth-row failure after four good rows;
    // scalar and lookup get a query that fails on its first row.
    const Case cases[] = {
        {"rows", false, [](Db& d, const QString& sql) { d.rows(sql); }},
        {"column", false, [](Db& d, const QString& sql) { d.column(sql); }},
        {"scalar", true, [](Db& d, const QString& sql) { d.scalar(sql); }},
        {"lookup", true, [](Db& d, const QString& sql) { d.lookup(sql); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run(db(), failingQuery(c.firstRow));
            ADD_FAILURE() << "no error: the rows read before the failure passed for the answer";
        } catch (const DbError& e) {
            // Every case must end here, and the error must carry the database's own text.
            EXPECT_FALSE(e.databaseText().isEmpty());
        }
    }
    // The connection is usable afterwards.
    EXPECT_EQ(db().scalar("select 1").toInt(), 1);
}

TEST_P(DbFailureTest, RefusalIsExplainedWithTheDatabaseTextBeneath)
{
    try {
        // Not valid SQL, so the database refuses it.
        db().exec("select from where");
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Refused);
        // The message starts with the program's explanation for the kind, ends with the database
        // text, and is more than that text alone.
        EXPECT_TRUE(e.message().startsWith(explainDbError(DbErrorKind::Refused))) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(e.databaseText()));
        EXPECT_NE(e.databaseText(), e.message());
    }
    // Row 1 sets up the duplicate case, and varchar(3) sets up the too-long case.
    db().exec("create table Shorts (ID int primary key, Name varchar(3))");
    db().exec("insert into Shorts (ID, Name) values (1, 'abc')");
    struct Case {
        const char* name;
        QString sql;
        QVariantList binds;
        DbErrorKind kind;
        // SQLite does not enforce varchar lengths and stores integers up to 64 bits, so only the
        // duplicate case is refused there; 1 << 40 = 1099511627776 is past PostgreSQL's int range.
        bool sqliteToo;
    };
    const Case cases[] = {
        {"duplicate", "insert into Shorts (ID, Name) values (?, ?)", {1, "x"}, DbErrorKind::Duplicate, true},
        {"too long", "insert into Shorts (ID, Name) values (?, ?)", {2, "abcdef"}, DbErrorKind::TooLong, false},
        {"out of range", "insert into Shorts (ID, Name) values (?, ?)", {qint64(1) << 40, "x"}, DbErrorKind::OutOfRange, false},
    };
    for (const Case& c : cases) {
        if (db().isSqlite() && !c.sqliteToo)
            continue;
        SCOPED_TRACE(c.name);
        try {
            db().exec(c.sql, c.binds);
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(explainDbError(c.kind)));
            // Checked with contains, not endsWith, so text after the database's own is allowed
            // here.
            EXPECT_TRUE(e.message().contains(e.databaseText()));
        }
    }
}

TEST_P(DbFailureTest, DatabaseHeldByAnotherWriterSaysWhatToDo)
{
    if (!db().isSqlite())
        GTEST_SKIP() << "PostgreSQL writers queue row by row";
    ConnectionSettings s = db().settings();
    // A 50 ms busy timeout makes the second connection give up on the lock quickly.
    s.busyTimeoutMs = 50;
    auto impatient = Db::open(s);
    // The create table inside makes this transaction a writer, and starting a transaction on the
    // other connection is expected to fail while it is held.
    Transaction holding(db());
    db().exec("create table Held (ID int)");
    try {
        Transaction t(*impatient);
        FAIL() << "the write lock was taken twice";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Busy);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The database is busy"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("locked"))) << e.message().toStdString();
    }
    // Once the lock is released, the same impatient connection can begin and commit.
    holding.rollback();
    Transaction after(*impatient);
    after.commit();
}

// ---- a server that restarts -------------------------------------------------------------------

class ReconnectTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        if (!db().isPostgres())
            GTEST_SKIP() << "an SQLite file has no server to lose";
        db().exec("create table Paid (ID int primary key, Amount bigint)");
        // The notice is set on Db itself, not on this connection, and it captures this, so
        // TearDown clears it before the fixture goes.
        Db::setReconnectNotice([this](const QString& text) { notices << text; });
    }
    void TearDown() override
    {
        Db::setReconnectNotice({});
        test::DbTest::TearDown();
    }
    // What a server restart does to this workstation's connection.
    void dropConnection()
    {
        // The server's process id for this connection's session, which is the one to terminate.
        const qint64 pid = Money::unitsOf(db().scalar("select pg_backend_pid()"));
        auto admin = secondConnection();
        // Done from a second connection; pg_terminate_backend returns true when it signalled the
        // process.
        ASSERT_TRUE(admin->scalar("select pg_terminate_backend(?)", {pid}).toBool());
    }
    QStringList notices;
};

TEST_P(ReconnectTest, NextActionReconnectsAndSaysSoOnce)
{
    db().exec("insert into Paid (ID, Amount) values (1, 100)");
    dropConnection();
    // A read: answered on the restored connection, with this workstation's schema.
    EXPECT_EQ(Money::unitsOf(db().scalar("select sum(Amount) from Paid")), 100);
    EXPECT_EQ(db().reconnections(), 1);
    // One reconnection gives exactly one notice.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.front(), Db::reconnectedMessage());
    // A write after the next restart: its transaction begins on the restored connection.
    dropConnection();
    {
        Transaction t(db());
        db().exec("insert into Paid (ID, Amount) values (2, 50)");
        t.commit();
    }
    EXPECT_EQ(Money::unitsOf(db().scalar("select sum(Amount) from Paid")), 150);
    EXPECT_EQ(notices.size(), 2);
}

TEST_P(ReconnectTest, ConnectionLostInTheMiddleOfASaveLosesNothingSaved)
{
    db().exec("insert into Paid (ID, Amount) values (1, 100)");
    try {
        Transaction t(db());
        db().exec("insert into Paid (ID, Amount) values (2, 50)");
        // Row 2 exists only inside the open transaction on the session that is now terminated.
        dropConnection();
        // This statement meets the lost connection and throws; t is destroyed during unwinding
        // without a commit.
        db().exec("insert into Paid (ID, Amount) values (3, 25)");
        t.commit();
        FAIL() << "a save on a lost connection passed for done";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::ConnectionLost);
        EXPECT_TRUE(e.message().contains(QStringLiteral("has been restored"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("was not saved")));
        EXPECT_FALSE(e.message().startsWith(QStringLiteral("FATAL")));
    }
    // The half-done save is gone as a whole; what was saved before stays; the next action works.
    EXPECT_EQ(db().transactionDepth(), 0);
    // A sum of 100 is row 1 alone, so row 2 went with the terminated session.
    EXPECT_EQ(Money::unitsOf(db().scalar("select sum(Amount) from Paid")), 100);
    Transaction again(db());
    db().exec("insert into Paid (ID, Amount) values (2, 50)");
    again.commit();
    // Two rows, IDs 1 and 2: inserting ID 2 again raised no duplicate, which shows the first row 2
    // was never saved.
    EXPECT_EQ(Money::unitsOf(db().scalar("select count(*) from Paid")), 2);
    EXPECT_TRUE(notices.isEmpty()) << "the error said it already";
}

} // namespace

INSTANTIATE_DB_TEST_SUITE_P(DbFailureTest);
INSTANTIATE_DB_TEST_SUITE_P(ReconnectTest);
