// The database's own guard for fee months: at most one open month, on new databases and on
// databases that an older program left with several open months. And the indexes through which
// every run finds the month rows an older program left blank.
#include "FeeFixture.h"

#include "fees/FeeGeneration.h"
#include "store/SchemaUpgrade.h"

using namespace school;
using school::test::FeeDbTest;

namespace {

class FeeMonthKeyTest : public FeeDbTest {
protected:
    void addMonth(int sno, const char* mont, int clos)
    {
        const QString m = QString::fromLatin1(mont);
        db().exec("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos) values (?, ?, ?, ?, ?)",
                  {sno, fees::yearOf(m), m, fees::monthNumberOf(m), clos});
    }
    int openMonths() { return db().scalar("select count(*) from FeeMonthCrt where Clos = 0").toInt(); }
};

TEST_P(FeeMonthKeyTest, ANewDatabaseAllowsOneOpenMonth)
{
    addMonth(1, "Nov-2015", 1);
    addMonth(2, "Dec-2015", 1);     // any number of closed months
    addMonth(3, "Jan-2016", 0);
    EXPECT_THROW(addMonth(4, "Feb-2016", 0), DbError);
    db().exec("update FeeMonthCrt set Clos = 1 where Mont = 'Jan-2016'");
    addMonth(4, "Feb-2016", 0);
    EXPECT_EQ(openMonths(), 1);
}

TEST_P(FeeMonthKeyTest, TheUpgradeGivesAnOlderDatabaseTheGuard)
{
    // An older database: no index, and two months left open.
    db().exec("drop index ux_FeeMonthCrt_open");
    addMonth(1, "Dec-2015", 0);
    addMonth(2, "Jan-2016", 0);
    addMonth(3, "Nov-2015", 1);
    const UpgradeResult r = RunSchemaUpgrade(db());
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // The latest open month stays open; the older one, which no screen could reach, is closed.
    EXPECT_EQ(openMonths(), 1);
    EXPECT_EQ(fees::openFeeMonth(db()).month, "Jan-2016");
    EXPECT_THROW(addMonth(4, "Feb-2016", 0), DbError);
    // Running the upgrade again changes nothing.
    ASSERT_TRUE(RunSchemaUpgrade(db()).ok());
    EXPECT_EQ(fees::openFeeMonth(db()).month, "Jan-2016");
}

INSTANTIATE_DB_TEST_SUITE_P(FeeMonthKeyTest);

using FeeBlankRowsTest = FeeMonthKeyTest;

TEST_P(FeeBlankRowsTest, TheUpgradeGivesTheBlankIndexesAndTheRunStillFillsTheBlanks)
{
    const QStringList blanks = {QStringLiteral("HostelAdm"), QStringLiteral("HostelFee"), QStringLiteral("StatF")};
    auto hasIndex = [&](const QString& column) {
        const QString name = QStringLiteral("ix_MonthFee_%1_null").arg(column);
        return db().isSqlite()
                   ? db().scalar("select count(*) from sqlite_master where type = 'index' and name = ?", {name}).toInt() == 1
                   : db().scalar("select count(*) from pg_indexes where schemaname = current_schema() and indexname = ?",
                                 {name.toLower()})
                             .toInt() == 1;
    };
    for (const QString& c : blanks) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_TRUE(hasIndex(c)) << "a new database has it";
        db().exec(QStringLiteral("drop index ix_MonthFee_%1_null").arg(c));
    }
    // An older database's rows, blank in those columns.
    addClass(1, QStringLiteral("One"));
    addSection(1, 1, QStringLiteral("A"));
    setFee(1, {{fees::FeeColumn::Tuition, 1000}, {fees::FeeColumn::Stationery, 200}});
    addPupil({1, 1, 1});
    addPupil({2, 1, 1});
    addMonthRow(1, {1, QStringLiteral("Dec-2015"), 1000, 0, 0, 0, 0, 0, 1000, 1000, 1000});
    addMonthRow(2, {1, QStringLiteral("Nov-2015"), 1000, 0, 0, 0, 0, 0, 1000, 1000, 1000});
    db().exec("update MonthFee set HostelAdm = null, HostelFee = null, StatF = null");

    ASSERT_TRUE(RunSchemaUpgrade(db()).ok());
    for (const QString& c : blanks)
        EXPECT_TRUE(hasIndex(c)) << c.toStdString() << ": the upgrade makes it";

    fees::GenerationRequest q;
    q.month = QStringLiteral("Jan-2016");
    q.dueDate = QDate(2016, 1, 10);
    q.heads.stationery = true;
    const fees::GenerationResult r =
        fees::generateFees(db(), fees::GenerationContext{QString::fromLatin1(kSession), QDate(2016, 1, 5),
                                                         UserRights::all()},
                           q);
    ASSERT_EQ(r.status, fees::GenerationResult::Status::Generated) << r.message.toStdString();
    EXPECT_EQ(db().scalar("select count(*) from MonthFee where HostelAdm is null or HostelFee is null or StatF is null").toInt(), 0);
    // The older rows hold 0 now; the new rows charge stationery.
    EXPECT_EQ(db().scalar("select sum(StatF) from MonthFee where Mont <> 'Jan-2016'").toLongLong(), 0);
    EXPECT_EQ(db().scalar("select sum(StatF) from MonthFee where Mont = 'Jan-2016'").toLongLong(), 400);
}

INSTANTIATE_DB_TEST_SUITE_P(FeeBlankRowsTest);

} // namespace
