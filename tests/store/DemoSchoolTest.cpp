// The demo school: made through the program's own functions, it must pass the database check,
// be the same school for the same seed, leave nothing behind when cancelled, and refuse a
// database that already holds a school. The database check itself must catch broken data.
#include "common/DbFixture.h"
#include "academics/AcademicStructure.h"
#include "shell/Users.h"
#include "shell/DatabaseCheck.h"
#include "shell/DemoSchool.h"
#include "store/Schema.h"

#include <gtest/gtest.h>

#include <functional>

using namespace school;
using school::test::DbTest;

namespace {

const QDate kToday(2026, 12, 14);

demo::DemoOptions smallSchool(int pupils = 60)
{
    demo::DemoOptions o;
    o.pupils = pupils;
    o.today = kToday;
    o.adminPassword = QStringLiteral("Adm1n-demo");
    o.userPassword = QStringLiteral("pupil's-pass");
    return o;
}

qint64 count(Db& db, const QString& sql, const QVariantList& binds = {})
{
    return Money::unitsOf(db.scalar(sql, binds));
}

std::string problemsOf(const CheckReport& r)
{
    return r.lines().join(QLatin1Char('\n')).toStdString();
}

} // namespace

class DemoSchoolTest : public DbTest {};

TEST_P(DemoSchoolTest, SmallSchoolPassesTheDatabaseCheck)
{
    const demo::DemoResult r = demo::createDemoSchool(db(), smallSchool());
    ASSERT_FALSE(r.cancelled);

    const CheckReport check = checkDatabase(db());
    EXPECT_TRUE(check.ok()) << problemsOf(check);
    EXPECT_EQ(check.pupilsChecked, 60);
    EXPECT_EQ(check.monthRowsChecked, 180);   // three months of every pupil
    EXPECT_GT(check.receiptsChecked, 0);

    // What was asked for.
    EXPECT_EQ(r.counts.pupils, 60);
    EXPECT_EQ(r.counts.classes, 10);
    EXPECT_GE(r.counts.sections, 10);
    EXPECT_EQ(r.counts.sessions, 3);
    EXPECT_EQ(r.session, QStringLiteral("2026-27"));
    EXPECT_EQ(r.feeMonths, QStringList({"Oct-2026", "Nov-2026", "Dec-2026"}));
    EXPECT_EQ(count(db(), "select count(*) from FeeMonthCrt where Clos = 1"), 2);
    EXPECT_EQ(db().scalar("select Mont from FeeMonthCrt where Clos = 0").toString(), QStringLiteral("Dec-2026"));
    EXPECT_EQ(r.counts.feeStructures, 10);
    EXPECT_GT(r.counts.families, 0);
    EXPECT_GT(r.counts.vehicles, 0);
    EXPECT_GT(r.counts.holidays, 0);
    EXPECT_GT(r.counts.groups, 0);
    EXPECT_GT(count(db(), "select count(*) from Student where BusID <> 0"), 0);

    // Built in last session and promoted once: last session's map saved whole, its final class
    // withdrawn with the course completed, every older pupil moved up, the new pupils admitted
    // into this session, the fee structure copied.
    const QVariantList last{QStringLiteral("2025-26")};
    EXPECT_EQ(count(db(), "select count(*) from Promotion where SchSession = ?", last), r.counts.sections);
    EXPECT_EQ(count(db(), "select count(*) from Promotion where SchSession = ? and coalesce(PClassName, '') = ''", last), 0);
    EXPECT_EQ(r.counts.leavers, 3);
    EXPECT_EQ(count(db(), "select count(*) from Withdraw where SchSession = ? and Reason = 'Course Completed'", last), 3);
    EXPECT_EQ(count(db(), "select count(*) from Student where ACT = 0 and SLCause = 'Promotion'"), 3);
    const qint64 newThisSession = count(db(), "select count(*) from Student where ACT = 1 and DOA > ?", {QDate(2026, 1, 1)});
    EXPECT_GT(r.counts.promoted, 0);
    EXPECT_GT(newThisSession, 0);
    EXPECT_EQ(r.counts.promoted + newThisSession, 60);
    EXPECT_EQ(count(db(), "select count(*) from Student where ACT = 1 and coalesce(SchSession, '') <> ?", {r.session}), 0);
    EXPECT_EQ(count(db(), "select count(*) from Fee where SchSession = ?", last), 10);
    EXPECT_EQ(count(db(), "select count(*) from Sessions where Act = 1 and SchSession = ?", {r.session}), 1);

    // Some paid in full, some in part, some nothing, in the first (closed) month.
    const QVariantList oct{QStringLiteral("Oct-2026")};
    EXPECT_GT(count(db(), "select count(*) from MonthFee where Mont = ? and Rec = Gtotal and Rec > 0", oct), 0);
    EXPECT_GT(count(db(), "select count(*) from MonthFee where Mont = ? and Rec > 0 and Rec < Gtotal", oct), 0);
    EXPECT_GT(count(db(), "select count(*) from MonthFee where Mont = ? and Rec = 0", oct), 0);
    // Balances were carried into the next month.
    EXPECT_GT(count(db(), "select count(*) from MonthFee where Mont = 'Nov-2026' and Prev > 0"), 0);

    // The logins work with the passwords handed back, and only with them.
    EXPECT_EQ(r.adminPassword, QStringLiteral("Adm1n-demo"));
    EXPECT_TRUE(enterAdmin(db(), r.adminPassword).has_value());
    EXPECT_FALSE(enterAdmin(db(), QStringLiteral("admin")).has_value());
    const QString stored = db().scalar("select PW from USR where Name = ?", {r.userName}).toString();
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("pupil's-pass")));

    // The school's name and logo.
    EXPECT_EQ(db().scalar("select Valu from SysOP where SNO = 2").toString(), r.schoolName);
    EXPECT_GT(count(db(), "select FileLength from SysOP where SNO = 1"), 0);
    EXPECT_EQ(db().scalar("select Valu from SysOP where SNO = 18").toString(), QStringLiteral("CMHS"));
}

// Breaking the data one way at a time: the check names what broke. Each break is undone by
// rolling its transaction back, so one school serves every case.
TEST_P(DemoSchoolTest, DatabaseCheckCatchesBrokenData)
{
    demo::createDemoSchool(db(), smallSchool(20));
    ASSERT_TRUE(checkDatabase(db()).ok()) << problemsOf(checkDatabase(db()));

    // A pupil who paid something in October and has a sibling.
    const qint64 payer = count(db(), "select min(STID) from RecDetail where Mont = 'Oct-2026'");
    const qint64 sibling = count(db(), "select min(STID) from Sibling");
    const qint64 otherClassSection =
        count(db(), "select min(SecID) from Sect where ClassID <> (select ClassID from Student where sTID = ?)", {payer});
    ASSERT_GT(payer, 0);
    ASSERT_GT(sibling, 0);

    struct Case {
        const char* name;
        std::function<void(Db&)> breakIt;
        CheckKind expected;
        qint64 stid;
        const char* mont;
    };
    const std::vector<Case> cases = {
        {"balance of a closed month", [&](Db& d) { d.exec("update MonthFee set Bal = Bal + 100 where STID = ? and Mont = 'Oct-2026'", {payer}); },
         CheckKind::Balance, payer, "Oct-2026"},
        {"the next month then starts from the wrong balance",
         [&](Db& d) { d.exec("update MonthFee set Bal = Bal + 100 where STID = ? and Mont = 'Oct-2026'", {payer}); },
         CheckKind::BalanceChain, payer, "Nov-2026"},
        {"balance brought forward", [&](Db& d) { d.exec("update MonthFee set Prev = Prev + 5, Gtotal = Gtotal + 5, Bal = Bal + 5 where STID = ? and Mont = 'Dec-2026'", {payer}); },
         CheckKind::BalanceChain, payer, "Dec-2026"},
        {"grand total", [&](Db& d) { d.exec("update MonthFee set Total = Total + 1 where STID = ? and Mont = 'Nov-2026'", {payer}); },
         CheckKind::GrandTotal, payer, "Nov-2026"},
        {"balance never carried", [&](Db& d) { d.exec("update MonthFee set Bal = null where STID = ? and Mont = 'Dec-2026'", {payer}); },
         CheckKind::NotCarried, payer, "Dec-2026"},
        {"a receipt changed", [&](Db& d) { d.exec("update RecDetail set Rec = Rec + 1 where STID = ? and Mont = 'Oct-2026'", {payer}); },
         CheckKind::Receipts, payer, "Oct-2026"},
        {"a receipt for a month without a row",
         [&](Db& d) {
             d.exec("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession) "
                    "values (999, ?, 'Jan-2020', ?, 99999, 10, 10, 0, '2026-27')",
                    {payer, kToday});
         },
         CheckKind::ReceiptWithoutRow, payer, "Jan-2020"},
        {"a pupil in a section of another class",
         [&](Db& d) { d.exec("update Student set SecID = ? where sTID = ?", {otherClassSection, payer}); },
         CheckKind::PupilClass, payer, ""},
        {"a pupil in a class that does not exist", [&](Db& d) { d.exec("update Student set ClassID = 999 where sTID = ?", {payer}); },
         CheckKind::PupilClass, payer, ""},
        {"two active sessions", [&](Db& d) { d.exec("update Sessions set Act = 1"); }, CheckKind::ActiveSession, 0, ""},
        {"no active session", [&](Db& d) { d.exec("update Sessions set Act = 0"); }, CheckKind::ActiveSession, 0, ""},
        {"siblings with different fathers",
         [&](Db& d) { d.exec("update Student set FName = 'Someone Else' where sTID = (select max(STID) from Sibling where SBGID = (select SBGID from Sibling where STID = ?))", {sibling}); },
         CheckKind::SiblingFather, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction t(db());
        c.breakIt(db());
        const CheckReport report = checkDatabase(db());
        const auto found = report.of(c.expected);
        ASSERT_FALSE(found.empty()) << problemsOf(report);
        if (c.stid != 0) {
            bool named = false;
            for (const CheckProblem& p : found)
                named = named || (p.stid == c.stid && p.mont == QString::fromLatin1(c.mont));
            EXPECT_TRUE(named) << problemsOf(report);
        }
        t.rollback();
    }
    // A father's name differing only in letter case and spaces is the same father.
    {
        Transaction t(db());
        db().exec("update Student set FName = ' ' || upper(FName) || ' ' where sTID = ?", {sibling});
        EXPECT_TRUE(checkDatabase(db()).of(CheckKind::SiblingFather).empty());
        t.rollback();
    }
    EXPECT_TRUE(checkDatabase(db()).ok());
}

// Cancelled at any stage, the database is as new: no pupil, no user, first start again.
TEST_P(DemoSchoolTest, CancelLeavesNothingBehind)
{
    struct Point {
        const char* stage;   // cancel at the first step whose text starts with it
    };
    for (const Point& point : {Point{"Preparing"}, Point{"Admitting"}, Point{"Generating the fee of Nov"}, Point{"Receiving the fee of Dec"}}) {
        SCOPED_TRACE(point.stage);
        bool stopped = false;
        const demo::DemoResult r = demo::createDemoSchool(db(), smallSchool(20), [&](int, int, const QString& stage) {
            stopped = stopped || stage.startsWith(QString::fromLatin1(point.stage));
            return !stopped;
        });
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(r.cancelled);
        // Cancelled before the tables were made, there are none.
        for (const char* table : {"Student", "MonthFee", "Classes", "USR"})
            if (db().tableExists(QString::fromLatin1(table)))
                EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ") + QString::fromLatin1(table)), 0) << table;
        EXPECT_TRUE(isFirstStart(db()));
        EXPECT_EQ(db().transactionDepth(), 0);
    }
    // And the demo can still be made afterwards.
    EXPECT_FALSE(demo::createDemoSchool(db(), smallSchool(20)).cancelled);
    EXPECT_TRUE(checkDatabase(db()).ok());
}

TEST_P(DemoSchoolTest, RefusesADatabaseThatHoldsASchool)
{
    ensureSchema(db());
    academics::saveClass(db(), UserRights::all(), {QStringLiteral("1"), QStringLiteral("Nursery"), 1});
    try {
        demo::createDemoSchool(db(), smallSchool(20));
        FAIL() << "a database with a class was taken";
    } catch (const Refusal& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("already holds a school"))) << e.what();
    }
    EXPECT_EQ(count(db(), "select count(*) from Classes"), 1);
    EXPECT_EQ(count(db(), "select count(*) from USR"), 0);
}

INSTANTIATE_DB_TEST_SUITE_P(DemoSchoolTest);

// The same seed gives the same school; another seed another. Random passwords never repeat.
TEST(DemoSchoolSeedTest, SameSeedSameSchool)
{
    auto pupils = [](quint32 seed) {
        school::test::ScratchDatabase scratch(Dialect::SQLite);
        auto db = scratch.connect();
        demo::DemoOptions o = smallSchool(24);
        o.seed = seed;
        demo::createDemoSchool(*db, o);
        QStringList out;
        for (const Row& r : db->rows("select sTID, Name, FName, ClassID, SecID, BusID from Student order by sTID")) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        out << QString::number(Money::unitsOf(db->scalar("select sum(Rec) from RecDetail")));
        return out;
    };
    const QStringList a = pupils(7);
    EXPECT_EQ(a.size(), 26);   // 24 pupils, one who left when last session closed, the money
    EXPECT_EQ(a, pupils(7));
    EXPECT_NE(a, pupils(8));

    const QString p1 = demo::randomPassword(), p2 = demo::randomPassword();
    EXPECT_EQ(p1.size(), 10);
    EXPECT_NE(p1, p2);
}

TEST(DemoSchoolOptionsTest, TooSmallASchoolIsRefused)
{
    school::test::ScratchDatabase scratch(Dialect::SQLite);
    auto db = scratch.connect();
    demo::DemoOptions o = smallSchool(5);
    EXPECT_THROW(demo::createDemoSchool(*db, o), Refusal);
}

// Whatever the day, the school is whole: the session the day falls in (from April), the two
// months before the day's month closed and the day's month open.
TEST(DemoSchoolDatesTest, AnyDayOfTheYear)
{
    struct Case {
        QDate today;
        const char* session;
        const char* months;
    };
    const Case cases[] = {
        {QDate(2027, 1, 31), "2026-27", "Nov-2026,Dec-2026,Jan-2027"},
        {QDate(2027, 3, 31), "2026-27", "Jan-2027,Feb-2027,Mar-2027"},
        {QDate(2027, 4, 1), "2027-28", "Feb-2027,Mar-2027,Apr-2027"},
        {QDate(2026, 7, 1), "2026-27", "May-2026,Jun-2026,Jul-2026"},
        {QDate(2028, 2, 29), "2027-28", "Dec-2027,Jan-2028,Feb-2028"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        school::test::ScratchDatabase scratch(Dialect::SQLite);
        auto db = scratch.connect();
        demo::DemoOptions o = smallSchool(12);
        o.today = c.today;
        const demo::DemoResult r = demo::createDemoSchool(*db, o);
        EXPECT_EQ(r.session, QString::fromLatin1(c.session));
        EXPECT_EQ(r.feeMonths.join(','), QString::fromLatin1(c.months));
        const CheckReport check = checkDatabase(*db);
        EXPECT_TRUE(check.ok()) << problemsOf(check);
        // Nothing dated after the day.
        EXPECT_EQ(Money::unitsOf(db->scalar("select count(*) from Student where DOA > ?", {c.today})), 0);
        EXPECT_EQ(Money::unitsOf(db->scalar("select count(*) from RecDetail where dat > ?", {c.today})), 0);
    }
}
