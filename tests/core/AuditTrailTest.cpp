// The audit trail's writer and reader, and what keeps it append-only, on both databases.
#include "common/DbFixture.h"
#include "core/AuditTrail.h"
#include "store/Schema.h"

#include <QRandomGenerator>

namespace school::test {
namespace {

// Each test starts with the schema created and the actor set to Clerk at FRONT-DESK; TearDown
// forgets the actor only when a connection exists, since a skipped PostgreSQL run has none.
class AuditTrailTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (!m_db)
            return;
        ensureSchema(db());
        audit::setActor(db(), {QStringLiteral("Clerk"), QStringLiteral("FRONT-DESK")});
    }
    void TearDown() override
    {
        if (m_db)
            audit::forgetActor(db());
        DbTest::TearDown();
    }
    // One entry recording a Discount change from 0 to 200, written in its own committed
    // transaction because record refuses to write outside one.
    void writeOne(qint64 stid, const QString& kind, qint64 amount = 0)
    {
        Transaction tx(db());
        audit::Entry e;
        e.kind = kind;
        e.action = QStringLiteral("Update");
        e.table = QStringLiteral("MonthFee");
        e.stid = stid;
        e.amount = amount;
        e.change(QStringLiteral("Discount"), 0, 200);
        audit::record(db(), e);
        tx.commit();
    }
};

TEST_P(AuditTrailTest, ALineCarriesWhoWhereAndTheFigures)
{
    writeOne(12, QString::fromLatin1(audit::kind::Discount));
    const auto lines = audit::read(db(), {});
    ASSERT_EQ(lines.size(), 1u);
    // The first line is numbered 1, and change() is written as before "Discount=0" and after
    // "Discount=200".
    EXPECT_EQ(lines[0].sno, 1);
    EXPECT_EQ(lines[0].user, QStringLiteral("Clerk"));
    EXPECT_EQ(lines[0].workstation, QStringLiteral("FRONT-DESK"));
    EXPECT_EQ(lines[0].date, QDate::currentDate());
    EXPECT_EQ(lines[0].before, QStringLiteral("Discount=0"));
    EXPECT_EQ(lines[0].after, QStringLiteral("Discount=200"));
    EXPECT_EQ(lines[0].stid, 12);
}

TEST_P(AuditTrailTest, OutsideATransactionNothingIsWritten)
{
    audit::Entry e;
    e.kind = QString::fromLatin1(audit::kind::Receipt);
    EXPECT_THROW(audit::record(db(), e), DbError);
    EXPECT_TRUE(audit::read(db(), {}).empty());
}

TEST_P(AuditTrailTest, AChangeRolledBackTakesItsLineWithIt)
{
    {
        // A Transaction destroyed without commit rolls back, and the audit line goes with it.
        Transaction tx(db());
        audit::Entry e;
        e.kind = QString::fromLatin1(audit::kind::Receipt);
        audit::record(db(), e);
        // no commit: the change failed
    }
    EXPECT_TRUE(audit::read(db(), {}).empty());
}

TEST_P(AuditTrailTest, TheFilterNarrowsByPupilKindUserAndDay)
{
    writeOne(1, QString::fromLatin1(audit::kind::Discount));
    writeOne(2, QString::fromLatin1(audit::kind::Receipt), 500);
    // The third line is by Head at OFFICE, so there are 3 lines in all: 2 for stid 2, 2 Discounts,
    // 1 by Head, 2 from FRONT-DESK.
    audit::setActor(db(), {QStringLiteral("Head"), QStringLiteral("OFFICE")});
    writeOne(2, QString::fromLatin1(audit::kind::Discount));

    struct Case { audit::Filter f; std::size_t n; };
    const QDate today = QDate::currentDate();
    // Empty filter fields do not narrow; from/to bound the day, so tomorrow or yesterday match
    // none.
    const Case cases[] = {
        {{}, 3},
        {{.stid = 2}, 2},
        {{.kind = QString::fromLatin1(audit::kind::Discount)}, 2},
        {{.user = QStringLiteral("Head")}, 1},
        {{.workstation = QStringLiteral("FRONT-DESK")}, 2},
        {{.from = today, .to = today}, 3},
        {{.from = today.addDays(1)}, 0},
        {{.to = today.addDays(-1)}, 0},
        {{.stid = 2, .kind = QString::fromLatin1(audit::kind::Discount)}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(audit::read(db(), c.f).size(), c.n) << c.f.user.toStdString() << " " << c.f.stid;
    // Each user and each workstation appears once, in the order shown.
    EXPECT_EQ(audit::users(db()), (QStringList{QStringLiteral("Clerk"), QStringLiteral("Head")}));
    EXPECT_EQ(audit::workstations(db()), (QStringList{QStringLiteral("FRONT-DESK"), QStringLiteral("OFFICE")}));
}

TEST_P(AuditTrailTest, TheSwitchOfTheBenchmarkWritesNothing)
{
    {
        // While off is in scope, writes leave no line; after it, recording resumes.
        audit::TrailOffForBenchmark off;
        writeOne(1, QString::fromLatin1(audit::kind::Receipt));
    }
    EXPECT_TRUE(audit::read(db(), {}).empty());
    writeOne(1, QString::fromLatin1(audit::kind::Receipt));
    EXPECT_EQ(audit::read(db(), {}).size(), 1u);
}

// SQLite: the triggers refuse. PostgreSQL: the program's role, given the two lines of the
// guide, is refused; the test plays that role.
TEST_P(AuditTrailTest, ChangingOrRemovingALineIsRefused)
{
    // This line, for pupil 7 with amount 500, must survive the refused update and delete.
    writeOne(7, QString::fromLatin1(audit::kind::Receipt), 500);
    QString role;
    if (db().isPostgres()) {
        // Roles are cluster-wide in PostgreSQL, so a random suffix keeps runs from clashing.
        role = QStringLiteral("school_clerk_%1").arg(QRandomGenerator::global()->bounded(1, 1 << 30));
        db().exec(QStringLiteral("create role %1 nologin").arg(role));
        const QString schema = db().scalar(QStringLiteral("select current_schema()")).toString();
        db().exec(QStringLiteral("grant usage on schema %1 to %2").arg(schema, role));
        for (const QString& line : audit::postgresGrantLines(role))
            db().exec(line);
        // The sequence grant lets the role number new lines.
        db().exec(QStringLiteral("grant usage on sequence audittrail_sno to %1").arg(role));
        db().exec(QStringLiteral("set role %1").arg(role));
    }
    EXPECT_THROW(db().exec(QStringLiteral("update AuditTrail set Amount = 0 where SNO = 1")), DbError);
    EXPECT_THROW(db().exec(QStringLiteral("delete from AuditTrail where SNO = 1")), DbError);
    if (db().isPostgres()) {
        // The role may still add lines: the program keeps working.
        writeOne(8, QString::fromLatin1(audit::kind::Receipt), 100);
        // The role is reset before it is dropped; drop owned removes its grants first.
        db().exec(QStringLiteral("reset role"));
        db().exec(QStringLiteral("drop owned by %1").arg(role));
        db().exec(QStringLiteral("drop role %1").arg(role));
    }
    const auto lines = audit::read(db(), {.stid = 7});
    ASSERT_EQ(lines.size(), 1u);
    // The amount is still 500, so the refused update changed nothing.
    EXPECT_EQ(lines[0].amount, 500);
}

INSTANTIATE_DB_TEST_SUITE_P(AuditTrailTest);

} // namespace
} // namespace school::test
