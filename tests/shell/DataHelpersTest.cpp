/*
 * Checks the database helpers of core/DataHelpers and the Options store kept in SysOP, against
 * each backend DbTest is instantiated for, and ends with a few helpers that need no database.
 * HelpersTest seeds a Pupil table with ids 1, 2 and 41, holding an apostrophe, an underscore, a
 * percent sign and NULLs. The counts, next numbers and sums below all rest on those rows.
 */
#include "common/DbFixture.h"
#include "core/DataHelpers.h"
#include "core/Options.h"
#include "store/Schema.h"

using namespace school;
using school::test::DbTest;

namespace {

class HelpersTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skipped backend has no usable database, so no SQL is run.
        if (IsSkipped())
            return;
        db().exec("create table Pupil (STID integer primary key, Name varchar(100), Fee bigint, Note text)");
        db().execMany("insert into Pupil (STID, Name, Fee, Note) values (?, ?, ?, ?)",
                      {{1, "O'Brien", 1500, "100%"}, {2, "Ali_Khan", 2500, nullOf(QMetaType::QString)},
                       {41, "Zara", nullOf(QMetaType::LongLong), "x"}});
    }
};

TEST_P(HelpersTest, LookupValueTellsNoRowNullAndValueApart)
{
    // Lookup tells three results apart: a value, a row whose column is NULL, and no row. No row
    // reads as "" and 0.
    const Lookup v = LookupValue(db(), "Pupil", "Name", "Name = ?", {"O'Brien"});
    EXPECT_TRUE(v.hasValue());
    EXPECT_EQ(v.text(), "O'Brien");

    const Lookup n = LookupValue(db(), "Pupil", "Note", "STID = ?", {2});
    EXPECT_TRUE(n.found());
    EXPECT_TRUE(n.isNull());

    const Lookup none = LookupValue(db(), "Pupil", "Name", "STID = ?", {999});
    EXPECT_FALSE(none.found());
    EXPECT_FALSE(none.isNull());
    EXPECT_EQ(none.text(), "");
    EXPECT_EQ(none.toInt(), 0);

}

// A query that fails is an error, never an answer: "no such row" or "no rows" would let a
// first-start check offer to make an administrator because the users table could not be read.
TEST_P(HelpersTest, FailedQueriesRaiseInsteadOfReadingAsNoRows)
{
    // Errors raise DbError instead of reading as "not found" or 0.
    EXPECT_THROW(LookupValue(db(), "NoSuchTable", "Name", "1=1"), DbError);
    EXPECT_THROW(LookupValue(db(), "Pupil", "NoSuchColumn", "1=1"), DbError);
    EXPECT_THROW(CountRows(db(), "NoSuchTable"), DbError);
    EXPECT_THROW(CountRows(db(), "Pupil", "NoSuchColumn = ?", {1}), DbError);
    // A table name that is not an identifier is refused.
    EXPECT_THROW(CountRows(db(), "Pupil; drop table Pupil", "1=1"), DbError);
}

TEST_P(HelpersTest, PercentAndApostropheAreDataNotSql)
{
    // Values are bound as parameters, so % and ' are compared as data.
    EXPECT_EQ(CountRows(db(), "Pupil", "Note = ?", {"100%"}), 1);
    // With backslash as the escape character, Ali\_% matches a literal underscore, so only
    // Ali_Khan counts.
    EXPECT_EQ(CountRows(db(), "Pupil", "Name like ? escape '\\'", {"Ali\\_%"}), 1);
    // The quoted text is bound as one value and matches no name.
    EXPECT_EQ(CountRows(db(), "Pupil", "Name = ?", {"x' or '1'='1"}), 0);
    EXPECT_TRUE(RowExists(db(), "Pupil", "STID", "Name = ?", {"O'Brien"}));
    EXPECT_FALSE(RowExists(db(), "Pupil", "STID", "Name = ?", {"OBrien"}));
    // A name that is not an identifier never reaches the database.
    EXPECT_THROW(CountRows(db(), "Pupil; drop table Pupil", "1=1"), DbError);
    EXPECT_THROW(NextNumber(db(), "Pupil; drop table Pupil", "STID"), DbError);
    EXPECT_TRUE(db().tableExists("Pupil"));
}

// Searches by part of a name look for what was typed: %, _ and ! are letters, not wildcards.
TEST_P(HelpersTest, ContainsPatternsTakeWildcardsLiterally)
{
    // 50xyOFF would match 0%_o if % and _ stayed wildcards, so it shows they are literal.
    db().execMany("insert into Pupil (STID, Name) values (?, ?)",
                  {{50, "50%_OFF"}, {51, "50xyOFF"}, {52, "Wow!"}, {53, "Wo"}});
    const struct {
        const char* typed;
        std::vector<qint64> ids;
    } cases[] = {
        {"%", {50}}, {"_", {2, 50}}, {"0%_o", {50}}, {"!", {52}}, {"ali_k", {2}}, {"o'b", {1}}, {"WO", {52, 53}},
    };
    for (const auto& c : cases) {
        std::vector<qint64> ids;
        for (const QVariant& v : db().column("select STID from Pupil where lower(Name) like ? escape '!' order by STID",
                                             {likeContains(c.typed)}))
            ids.push_back(v.toLongLong());
        EXPECT_EQ(ids, c.ids) << c.typed;
    }
}

TEST_P(HelpersTest, NextNumbers)
{
    // The next number is max + 1: 41 + 1 = 42, and ids below 10 give 2 + 1 = 3. No matching rows,
    // or an empty table, give 1.
    EXPECT_EQ(NextNumber(db(), "Pupil", "STID"), 42);
    EXPECT_EQ(NextNumberWhere(db(), "Pupil", "STID", "STID < ?", {10}), 3);
    EXPECT_EQ(NextNumberWhere(db(), "Pupil", "STID", "STID > ?", {100}), 1);
    db().exec("create table Empty (ID integer)");
    EXPECT_EQ(NextNumber(db(), "Empty", "ID"), 1);
    // The largest value is NULL: the quiet form gives 0.
    EXPECT_EQ(NextNumberQuiet(db(), "Pupil", "Fee", "STID = ?", {41}), 0);
    // Over all rows the largest Fee is 2500, so the result is 2501. A missing table gives 0
    // instead of raising.
    EXPECT_EQ(NextNumberQuiet(db(), "Pupil", "Fee", "1=1"), 2501);
    EXPECT_EQ(NextNumberQuiet(db(), "Pupil", "Fee", "STID > ?", {100}), 1);
    EXPECT_EQ(NextNumberQuiet(db(), "Missing", "Fee", "1=1"), 0);
}

TEST_P(HelpersTest, LastValueFollowsTheOrder)
{
    // The value comes from the last row in the given order, so reversing the order flips the
    // answer. With no row it reads as 0.
    EXPECT_EQ(LastValue(db(), "Pupil", "Name", "1=1", "STID").toString(), "Zara");
    EXPECT_EQ(LastValue(db(), "Pupil", "Name", "1=1", "STID desc").toString(), "O'Brien");
    EXPECT_EQ(LastValue(db(), "Pupil", "Name", "STID > ?", "STID", {1000}).toInt(), 0);
}

TEST_P(HelpersTest, FillListItemsKeepIdsBesideText)
{
    // Four items: a leading blank item " " and then the three rows. Each text pads the id to a
    // fixed width before the name, and each id is kept beside it.
    auto items = FillListItems(db(), "select STID, Name from Pupil order by STID", {}, true, true);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, " ");
    EXPECT_EQ(items[1].text, "1      O'Brien");
    EXPECT_EQ(items[3].id.toInt(), 41);
    // No rows: no blank item either.
    EXPECT_TRUE(FillListItems(db(), "select STID, Name from Pupil where STID < 0", {}, true, true).empty());
}

TEST_P(HelpersTest, SumsAreExact)
{
    db().exec("create table Amt (V varchar(20))");
    std::vector<QVariantList> rows;
    for (int i = 0; i < 3000; ++i)
        rows.push_back({"4999.5"});
    db().execMany("insert into Amt (V) values (?)", rows);
    // 3000 × 4999.5 gives 14998500 exactly, to two decimals.
    EXPECT_EQ(SumColumnText(db(), "select V from Amt"), "14998500.00");
    EXPECT_DOUBLE_EQ(SumColumn(db(), "select V from Amt").toDouble(), 14998500.0);

    db().exec("delete from Amt");
    // NULL and text that is not a number add nothing, so the sum is 10.50.
    db().execMany("insert into Amt (V) values (?)", {{"10.5"}, {nullOf(QMetaType::QString)}, {"abc"}});
    EXPECT_EQ(SumColumnText(db(), "select V from Amt"), "10.50");
    db().exec("delete from Amt");
    db().exec("insert into Amt (V) values (null)");
    EXPECT_EQ(SumColumnText(db(), "select V from Amt"), "0.00");
    // A query that fails sums to 0.00 rather than raising, unlike CountRows.
    EXPECT_EQ(SumColumnText(db(), "select V from NoSuchTable"), "0.00");
    // The NULL fee of id 41 is skipped: 1500 + 2500 = 4000.
    EXPECT_EQ(SumColumnText(db(), "select Fee from Pupil"), "4000.00");
}

TEST_P(HelpersTest, TransactionsRollBackUnlessCommitted)
{
    {
        Transaction t(db());
        db().exec("insert into Pupil (STID, Name) values (50, 'A')");
        {
            // The inner transaction ends without commit and undoes only its own insert; the outer
            // commit keeps id 50.
            Transaction inner(db());
            db().exec("insert into Pupil (STID, Name) values (51, 'B')");
            // inner rolls back
        }
        t.commit();
    }
    EXPECT_EQ(CountRows(db(), "Pupil", "STID = ?", {50}), 1);
    EXPECT_EQ(CountRows(db(), "Pupil", "STID = ?", {51}), 0);
    try {
        Transaction t(db());
        db().exec("insert into Pupil (STID, Name) values (60, 'C')");
        // The duplicate key raises from exec, so commit is never reached. t is destroyed while the
        // exception unwinds and rolls back id 60, and the depth returns to 0.
        db().exec("insert into Pupil (STID, Name) values (60, 'dup')");
        t.commit();
        FAIL() << "duplicate key accepted";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(CountRows(db(), "Pupil", "STID = ?", {60}), 0);
    EXPECT_EQ(db().transactionDepth(), 0);
}

// Statistics gathered inside a long transaction see the rows it wrote (PostgreSQL), so later
// statements of the same transaction are planned for the table as it is; a name that is not a
// plain identifier is refused before it reaches the database.
TEST_P(HelpersTest, PlannerStatisticsInsideATransaction)
{
    Transaction t(db());
    std::vector<QVariantList> rows;
    for (int i = 100; i < 1100; ++i)
        rows.push_back({i, QStringLiteral("Pupil %1").arg(i)});
    // A thousand rows inside the open transaction; with the three seeded rows the table ends at
    // 1003.
    db().execMany("insert into Pupil (STID, Name) values (?, ?)", rows);
    db().refreshPlannerStatistics({QStringLiteral("Pupil")});
    if (db().isPostgres())
        EXPECT_GE(db().scalar("select reltuples from pg_class where relname = 'pupil' "
                              "and relnamespace = current_schema()::regnamespace").toDouble(),
                  1000.0);
    EXPECT_THROW(db().refreshPlannerStatistics({QStringLiteral("Pupil; drop table Pupil")}), DbError);
    t.commit();
    EXPECT_EQ(CountRows(db(), "Pupil"), 1003);
}

// A commit is on the disk before the call returns: WAL with a full flush at each commit.
TEST_P(HelpersTest, SqliteCommitsAreFlushed)
{
    if (!db().isSqlite())
        GTEST_SKIP() << "SQLite only";
    EXPECT_EQ(db().scalar("PRAGMA journal_mode").toString().toLower(), QStringLiteral("wal"));
    EXPECT_EQ(db().scalar("PRAGMA synchronous").toInt(), 2);   // FULL
}

TEST_P(HelpersTest, ServerVersionTag)
{
    const QString tag = DetectServerVersion(db());
    EXPECT_TRUE(tag.startsWith(db().isSqlite() ? "SQLite" : "PG")) << tag.toStdString();
}

INSTANTIATE_DB_TEST_SUITE_P(HelpersTest);

class OptionsTest : public DbTest {};

TEST_P(OptionsTest, NewDatabaseHasRowsWithDefaults)
{
    ensureSchema(db());
    // ensureSchema seeds rows 1 to 27. value applies a row's default, while text and read give
    // what is stored.
    EXPECT_EQ(CountRows(db(), "SysOP", "SNO between 1 and 27"), 27);
    EXPECT_EQ(Options::value(db(), 1, Options::Column::Valu2), "600");
    EXPECT_EQ(Options::value(db(), 18, Options::Column::Valu), "VEMA");
    // Row 21 missing: "Remember me" reads as 0.
    db().exec("delete from SysOP where SNO = 21");
    // A missing row reads as 0, and write returns false without creating the row.
    EXPECT_EQ(Options::number(db(), 21, Options::Column::Valu), 0);
    EXPECT_FALSE(Options::write(db(), 21, Options::Column::Valu, "1"));
    // Two columns of one row written separately do not disturb each other.
    Options::write(db(), 3, Options::Column::Valu, "Mrs. O'Neil");
    Options::write(db(), 3, Options::Column::CHK, 1);
    EXPECT_EQ(Options::text(db(), 3, Options::Column::Valu), "Mrs. O'Neil");
    EXPECT_EQ(Options::number(db(), 3, Options::Column::CHK), 1);
    // NULL gets the default back.
    Options::write(db(), 18, Options::Column::Valu, QVariant());
    EXPECT_TRUE(Options::read(db(), 18, Options::Column::Valu).isNull());
    EXPECT_EQ(Options::value(db(), 18, Options::Column::Valu), "VEMA");
    // Seeding again adds back only the missing row and keeps values.
    Options::seedRows(db());
    EXPECT_EQ(CountRows(db(), "SysOP"), 27);
    EXPECT_EQ(Options::text(db(), 3, Options::Column::Valu), "Mrs. O'Neil");
}

TEST_P(OptionsTest, PicturesRoundTrip)
{
    ensureSchema(db());
    // 70000 bytes in a repeating pattern, so a truncated or reordered copy would not compare
    // equal.
    QByteArray bytes(70000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    ASSERT_TRUE(Options::setPicture(db(), 2, bytes));
    EXPECT_EQ(Options::picture(db(), 2), bytes);
    // CHK of row 2 still reads as the default given, -1, so setPicture leaves it unset; FileLength
    // records the byte count.
    EXPECT_EQ(Options::number(db(), 2, Options::Column::CHK, -1), -1);
    EXPECT_EQ(db().scalar("select FileLength from SysOP where SNO = 2").toLongLong(), 70000);
}

TEST_P(OptionsTest, RenameFromOlderNames)
{
    const char* create = "create table %1 (SNO integer, Des varchar(250), Valu varchar(250), Des2 varchar(250), "
                         "Valu2 varchar(200), CHK integer, Picture %2, FileLength bigint)";
    // The picture column type depends on the backend.
    const QString blob = db().isSqlite() ? "blob" : "bytea";
    db().exec(QString(create).arg("Sysinfo", blob));
    db().exec("insert into Sysinfo (SNO, Valu) values (2, 'Old School')");
    bool asked = false;
    // A Sysinfo table is renamed without calling the question callback.
    ASSERT_TRUE(Options::renameLegacyTable(db(), [&] { asked = true; return true; }, nullptr));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(db().tableExists("Sysinfo"));
    EXPECT_EQ(Options::text(db(), 2, Options::Column::Valu), "Old School");

    db().exec("drop table SysOP");
    db().exec(QString(create).arg("Info", blob));
    db().exec("insert into Info (SNO, Valu) values (2, 'Older School')");
    QString message;
    // For Info the callback is asked; a no keeps Info and returns false, and a later yes renames
    // it.
    EXPECT_FALSE(Options::renameLegacyTable(db(), [&] { asked = true; return false; }, &message));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(db().tableExists("Info"));
    ASSERT_TRUE(Options::renameLegacyTable(db(), [] { return true; }, nullptr));
    EXPECT_EQ(Options::text(db(), 2, Options::Column::Valu), "Older School");

    db().exec("drop table SysOP");
    // With neither old table present it fails and the message names Info.
    EXPECT_FALSE(Options::renameLegacyTable(db(), {}, &message));
    EXPECT_EQ(message, "Table 'Info' does not exist in the database.");
}

TEST_P(OptionsTest, ScratchRowsBelongToOneRun)
{
    ensureSchema(db());
    auto other = secondConnection();
    GeneralScratch mine(db());
    {
        GeneralScratch theirs(*other);
        other->exec("insert into General (RunID, SNO, Name1) values (?, 1, 'theirs')", {theirs.runId()});
        db().exec("insert into General (RunID, SNO, Name1) values (?, 1, 'mine')", {mine.runId()});
        // clear removes only rows of its own RunID, so the other connection's row stays.
        mine.clear();
        EXPECT_EQ(CountRows(*other, "General", "RunID = ?", {theirs.runId()}), 1);
    }
    // The count reaching 0 after theirs leaves scope shows its rows do not outlive it.
    EXPECT_EQ(CountRows(db(), "General"), 0);
}

INSTANTIATE_DB_TEST_SUITE_P(OptionsTest);

TEST(AgeText, Cases)
{
    struct Case { QDate birth, today; const char* expected; };
    // A birth date after today, or an invalid one, gives an empty string; an exact birthday gives
    // 0m-0d.
    const Case cases[] = {
        {{2015, 3, 20}, {2025, 1, 10}, "9y-9m-20d"},
        {{2015, 3, 20}, {2025, 3, 20}, "10y-0m-0d"},
        {{2025, 3, 20}, {2025, 1, 10}, ""},
        {QDate(), {2025, 1, 10}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgeText(c.birth, c.today), c.expected) << c.birth.toString().toStdString();
}

TEST(MoneySumTest, RoundsHalfAwayFromZero)
{
    // Halves round away from zero for both signs, so 2.005 becomes 2.01 and -2.005 becomes -2.01.
    EXPECT_EQ(Money::fromDb(QVariant("2.005")).plainText(2), "2.01");
    EXPECT_EQ(Money::fromDb(QVariant("-2.005")).plainText(2), "-2.01");
    EXPECT_EQ(Money::roundHalfAway(2.5), 3);
    EXPECT_EQ(Money::roundHalfAway(-2.5), -3);
    // A PostgreSQL text gives PG and its major version; an unrecognised server text gives DB?.
    EXPECT_EQ(versionTagFromText("PostgreSQL 15.18 on x86_64"), "PG15");
    EXPECT_EQ(versionTagFromText("Microsoft SQL Server 2022"), "DB?");
}

TEST(TempFile, IsCreatedEmpty)
{
    // TempFileName creates the file, empty and with the per prefix; the test removes it
    // afterwards.
    const QString f = TempFileName();
    ASSERT_FALSE(f.isEmpty());
    EXPECT_TRUE(QFileInfo(f).fileName().startsWith("per"));
    EXPECT_EQ(QFileInfo(f).size(), 0);
    QFile::remove(f);
}

} // namespace
