/*
 * Builds a demo school into an empty schema and checks the SMS history it seeds: two saved
 * messages with matching detail rows, a notice that is fully sent with a seventh of its rows
 * failed, and a reminder that still has waiting rows. It also checks that no row marked done lacks
 * its text or date, and that the database check reports nothing for the SMS queue.
 */
#include "common/DbFixture.h"
#include "shell/DatabaseCheck.h"
#include "shell/DemoSchool.h"
#include "sms/SmsQueue.h"
#include "store/Schema.h"

using namespace school;
using school::test::DbTest;

namespace {

class DemoSmsTest : public DbTest {
protected:
    qint64 count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds).toLongLong(); }
};

// Two saved messages: yesterday's notice gone out with a refused number, today's fee reminder
// half way through; nothing the database check would name.
TEST_P(DemoSmsTest, TwoMessagesWithSentFailedAndWaitingRows)
{
    ensureSchema(db());
    demo::DemoOptions o;
    o.pupils = 30;
    o.today = QDate(2025, 3, 20);
    o.adminPassword = QStringLiteral("Adm1n-demo");
    o.userPassword = QStringLiteral("pupil's-pass");
    const demo::DemoResult r = demo::createDemoSchool(db(), o);
    ASSERT_FALSE(r.cancelled);
    EXPECT_EQ(r.counts.smsMessages, 2);
    EXPECT_EQ(count("select count(*) from StdSMS"), 2);
    EXPECT_EQ(count("select count(*) from StdSMSDet"), r.counts.smsRows);
    const auto notice = sms::queueCounts(db(), sms::Audience::Students, 1);
    EXPECT_GT(notice.sent, 0);
    EXPECT_EQ(notice.pending, 0);
    // Integer division: a notice with 35 rows must have exactly 5 failed, and one with 20 rows
    // must have 2.
    EXPECT_EQ(notice.failed, notice.total / 7);
    const auto reminder = sms::queueCounts(db(), sms::Audience::Students, 2);
    EXPECT_GT(reminder.total, 0);
    EXPECT_GT(reminder.pending, 0);
    EXPECT_GT(reminder.sent + reminder.skipped, 0);
    // Any row with smsDone = 1 must have both TxtMain and Dat filled in.
    EXPECT_EQ(count("select count(*) from StdSMSDet where smsDone = 1 and (TxtMain is null or Dat is null)"), 0);
    EXPECT_TRUE(checkDatabase(db()).of(CheckKind::SmsQueue).empty());
}

INSTANTIATE_DB_TEST_SUITE_P(DemoSmsTest);

} // namespace
