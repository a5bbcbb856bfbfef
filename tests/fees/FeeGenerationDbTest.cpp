// The connection's joined transaction guards that a generation run works under: inner guards
// make no savepoints, and an inner guard that did not commit keeps the whole from committing.
#include "common/DbFixture.h"

using namespace school;
using school::test::DbTest;

namespace {

class JoinedGuardsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db().exec("create table T (N integer primary key)");
    }
    int rows() { return db().scalar("select count(*) from T").toInt(); }
    void insertIn(int n, bool commit)
    {
        Transaction inner(db());
        db().exec("insert into T (N) values (?)", {n});
        if (commit)
            inner.commit();
    }
};

TEST_P(JoinedGuardsTest, InnerGuardsJoinTheOuterTransaction)
{
    {
        Transaction outer(db());
        JoinNestedTransactions join(db());
        insertIn(1, true);
        insertIn(2, true);
        EXPECT_EQ(db().transactionDepth(), 1);
        outer.commit();
    }
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_P(JoinedGuardsTest, AnInnerGuardLeftUncommittedKeepsEverythingFromCommitting)
{
    {
        Transaction outer(db());
        JoinNestedTransactions join(db());
        insertIn(1, true);
        insertIn(2, false);   // e.g. an exception caught by someone in between
        EXPECT_THROW(outer.commit(), DbError);
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(db().transactionDepth(), 0);

    // The next transaction starts clean; outside the join, inner guards are savepoints again.
    {
        Transaction outer(db());
        insertIn(3, false);
        insertIn(4, true);
        outer.commit();
    }
    EXPECT_EQ(db().column("select N from T"), QVariantList{4});
}

TEST_P(JoinedGuardsTest, AnExceptionRollsBackTheWhole)
{
    try {
        Transaction outer(db());
        JoinNestedTransactions join(db());
        insertIn(1, true);
        Transaction inner(db());
        db().exec("insert into T (N) values (1)");   // duplicate key
        inner.commit();
        outer.commit();
        ADD_FAILURE() << "no error";
    } catch (const DbError&) {
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(db().transactionDepth(), 0);
}

INSTANTIATE_DB_TEST_SUITE_P(JoinedGuardsTest);

} // namespace
