// The database's own guard for fee months: at most one open month, on new databases and on
// databases that an older program left with several open months.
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

} // namespace
