// The conditions a list's filter adds: each case runs on both databases against a few rows.
#include "common/DbFixture.h"
#include "core/QueryFilter.h"

#include <functional>
#include <vector>

namespace school::test {
namespace {

// Each database instance creates FilterPupil with four rows. A null m_db means that database
// cannot be used, so SetUp stops and each test skips.
class QueryFilterTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (!m_db)
            return;
        db().exec(QStringLiteral("create table FilterPupil (ID integer primary key, Name varchar(40), ClassID integer, "
                                 "Session varchar(10), Born date, Orphan integer)"));
        // Row 2's name holds % and _ to test that wildcards are matched as typed. The birth dates
        // sit on the first and last day of 2010, to test inclusive ends and whole years.
        const std::vector<QVariantList> rows = {
            {1, QStringLiteral("Ali Khan"), 1, QStringLiteral("2024-25"), QDate(2010, 1, 1), 0},
            {2, QStringLiteral("Sara 50%_off"), 1, QStringLiteral("2024-25"), QDate(2010, 12, 31), 1},
            {3, QStringLiteral("Sara 50 off"), 2, QStringLiteral("2023-24"), QDate(2011, 1, 1), 0},
            {4, QStringLiteral("ZAHID ali"), 2, QStringLiteral("2024-25"), QDate(2009, 6, 15), 1},
        };
        db().execMany(QStringLiteral("insert into FilterPupil (ID, Name, ClassID, Session, Born, Orphan) "
                                     "values (?, ?, ?, ?, ?, ?)"),
                      rows);
    }

    // Runs the chosen conditions on a filter built over q, then reads q.sql and q.binds. The
    // filter must therefore write its clauses and binds into q itself. "where 1 = 1" gives it a
    // clause to extend.
    QList<qint64> ids(const std::function<void(QueryFilter&)>& conditions)
    {
        Query q{QStringLiteral("select ID from FilterPupil where 1 = 1"), {}};
        QueryFilter f(q);
        conditions(f);
        q.sql += QStringLiteral(" order by ID");
        QList<qint64> out;
        for (const QVariant& v : db().column(q.sql, q.binds))
            out << v.toLongLong();
        return out;
    }
};

TEST_P(QueryFilterTest, EachConditionOnlyWhenChosen)
{
    if (!m_db)
        GTEST_SKIP();
    struct Case {
        const char* what;
        std::function<void(QueryFilter&)> conditions;
        QList<qint64> expected;
    };
    // Zero or negative ids, blank text, empty contains, invalid dates, year 0 and an unset flag
    // each leave all four rows. "ALI" finds "Ali Khan" and "ZAHID ali". "50%_" finds only row 2,
    // not "Sara 50 off". from 2010-12-31 includes row 2, born on that day. The calls chain, so
    // several conditions must all hold.
    const std::vector<Case> cases = {
        {"nothing chosen", [](QueryFilter&) {}, {1, 2, 3, 4}},
        {"id 0 means all", [](QueryFilter& f) { f.id("ClassID", 0); }, {1, 2, 3, 4}},
        {"id below 0 means all", [](QueryFilter& f) { f.id("ClassID", -1); }, {1, 2, 3, 4}},
        {"an id", [](QueryFilter& f) { f.id("ClassID", 2); }, {3, 4}},
        {"blank text means all", [](QueryFilter& f) { f.text("Session", QStringLiteral("   ")); }, {1, 2, 3, 4}},
        {"text trimmed", [](QueryFilter& f) { f.text("Session", QStringLiteral(" 2024-25 ")); }, {1, 2, 4}},
        {"contains, any case", [](QueryFilter& f) { f.contains("Name", QStringLiteral("ALI")); }, {1, 4}},
        {"contains, wildcards as typed", [](QueryFilter& f) { f.contains("Name", QStringLiteral("50%_")); }, {2}},
        {"contains, blank means all", [](QueryFilter& f) { f.contains("Name", QString()); }, {1, 2, 3, 4}},
        {"from, inclusive", [](QueryFilter& f) { f.from("Born", QDate(2010, 12, 31)); }, {2, 3}},
        {"to, inclusive", [](QueryFilter& f) { f.to("Born", QDate(2010, 1, 1)); }, {1, 4}},
        {"invalid dates mean all", [](QueryFilter& f) { f.from("Born", QDate()).to("Born", QDate()); }, {1, 2, 3, 4}},
        {"a year, both ends", [](QueryFilter& f) { f.year("Born", 2010); }, {1, 2}},
        {"year 0 means all", [](QueryFilter& f) { f.year("Born", 0); }, {1, 2, 3, 4}},
        {"a flag", [](QueryFilter& f) { f.flag("Orphan", true); }, {2, 4}},
        {"a flag not set means all", [](QueryFilter& f) { f.flag("Orphan", false); }, {1, 2, 3, 4}},
        {"several together",
         [](QueryFilter& f) { f.id("ClassID", 1).text("Session", QStringLiteral("2024-25")).flag("Orphan", true); },
         {2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(c.conditions), c.expected) << c.what;
}

// Runs every case once for each database the fixture offers.
INSTANTIATE_DB_TEST_SUITE_P(QueryFilterTest);

} // namespace
} // namespace school::test
