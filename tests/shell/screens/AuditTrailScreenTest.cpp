// "Audit Trail" of the Database menu, offscreen: the command, the lines of every user, and its
// screenshot.
#include "common/DbFixture.h"
#include "common/ScreenTest.h"
#include "core/AuditTrail.h"
#include "core/screens/Messages.h"
#include "fees/screens/AuditTrailPanel.h"
#include "reports/GridModel.h"
#include "shell/Commands.h"
#include "shell/screens/AuditTrailScreen.h"
#include "store/Schema.h"

#include <QComboBox>
#include <QLineEdit>

namespace school::test {
namespace {

// Opens the audit trail screen on a schema holding six audit lines written under two users and two
// workstations, with every right and the administrator as current user.
class AuditTrailScreenTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // The audit table has to exist before the lines below are recorded.
        ensureSchema(db());
        app.db = secondConnection();
        app.rights = UserRights::all();
        app.currentUser = QStringLiteral("Administrator");
        // The unique_ptr keeps the screen context alive for the whole test, since screens are
        // built from it.
        screen = std::make_unique<ScreenContext>(ScreenContext{app, nullptr});
        // One audit line held as plain strings and converted with fromLatin1 into an audit::Entry;
        // stid and eid are 0 where no pupil or employee is concerned.
        struct Made { const char* user; const char* desk; const char* kind; const char* act; const char* key; qint64 stid; qint64 eid;
                      const char* mont; const char* before; const char* after; const char* reason; };
        // Two discount lines for STID 14, written from different workstations, are what the filter
        // test narrows down to 2 and then 1.
        const Made lines[] = {
            {"demo", "FRONT-DESK", audit::kind::FeeRun, "Run", "Apr-2026", 0, 0, "Apr-2026", "", "Pupils=600; Rows built=600; Month total=1,512,300", ""},
            {"demo", "FRONT-DESK", audit::kind::Receipt, "Insert", "STID 12, SNO 3", 12, 0, "Apr-2026", "Balance=3500", "Balance=1000; Received=2500; RecNo=1041", ""},
            {"Administrator", "OFFICE-SERVER", audit::kind::Rights, "Update", "USRID 2 demo", 0, 0, "", "Fee Collection=S--V", "Fee Collection=SE-V", ""},
            {"demo", "FRONT-DESK", audit::kind::Discount, "Update", "STID 14, Apr-2026", 14, 0, "Apr-2026", "Disc=0", "Disc=500", "Father lost his job"},
            {"Administrator", "OFFICE-SERVER", audit::kind::Discount, "Update", "STID 14, Apr-2026", 14, 0, "Apr-2026", "Disc=500", "Disc=0", "Waiver not approved"},
            {"demo", "FRONT-DESK", audit::kind::Advance, "Insert", "EID 3, SNO 1", 0, 3, "Apr-2026", "Advance balance=0", "Advance balance=5000; Credit=5000", ""},
        };
        for (const Made& m : lines) {
            // Setting the actor before each line makes the entry carry that user and workstation;
            // each line is committed in its own transaction.
            audit::setActor(db(), {QString::fromLatin1(m.user), QString::fromLatin1(m.desk)});
            Transaction tx(db());
            audit::Entry e;
            e.kind = QString::fromLatin1(m.kind);
            e.action = QString::fromLatin1(m.act);
            e.key = QString::fromLatin1(m.key);
            e.stid = m.stid;
            e.eid = m.eid;
            e.mont = QString::fromLatin1(m.mont);
            e.before = QString::fromLatin1(m.before);
            e.after = QString::fromLatin1(m.after);
            e.reason = QString::fromLatin1(m.reason);
            audit::record(db(), e);
            tx.commit();
        }
        // Later writes are no longer credited to the last actor.
        audit::forgetActor(db());
    }
    AppContext app;
    std::unique_ptr<ScreenContext> screen;
    ui::RecordingSink sink;
};

TEST_P(AuditTrailScreenTest, TheDatabaseMenuOpensItForTheAdministratorOnly)
{
    const CommandEntry* e = findCommand(QStringLiteral("mnuAuditTrail"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->screen, QStringLiteral("frmAuditTrail"));
    EXPECT_TRUE(e->administratorOnly);
    // The command sits under mnuData and only the administrator may run it.
    EXPECT_EQ(e->parent, QStringLiteral("mnuData"));
}

TEST_P(AuditTrailScreenTest, WhoGaveThisPupilADiscountAndWhen)
{
    ui::AuditTrailScreen w(*screen);
    auto* panel = w.panel();
    // With no filter all six lines show.
    EXPECT_EQ(panel->model().rowCount(), 6);
    // The fee run's line shows its month.
    EXPECT_EQ(panel->model().value(0, int(panel->model().headings().indexOf(QStringLiteral("Month")))).toString(),
              QStringLiteral("Apr-2026"));
    child<QLineEdit>(panel, "txtTrailSTID")->setText(QStringLiteral("14"));
    child<QComboBox>(panel, "cboTrailKind")->setCurrentText(QString::fromLatin1(audit::kind::Discount));
    // STID 14 with kind Discount matches the two discount lines.
    clickButton(panel, "cmdTrailShow");
    ASSERT_EQ(panel->model().rowCount(), 2);
    const QStringList h = panel->model().headings();
    EXPECT_EQ(panel->model().value(0, int(h.indexOf(QStringLiteral("User")))).toString(), QStringLiteral("demo"));
    // The date is the day SetUp wrote the lines, which is today.
    EXPECT_EQ(panel->model().value(0, int(h.indexOf(QStringLiteral("Date")))).toDate(), QDate::currentDate());
    child<QComboBox>(panel, "cboTrailWorkstation")->setCurrentText(QStringLiteral("OFFICE-SERVER"));
    // Adding the workstation leaves only the line written from OFFICE-SERVER.
    clickButton(panel, "cmdTrailShow");
    EXPECT_EQ(panel->model().rowCount(), 1);
    // Filtering showed nothing through the sink.
    EXPECT_TRUE(sink.shown.empty());
}

TEST_P(AuditTrailScreenTest, Screenshot)
{
    // The picture does not depend on the dialect, so only SQLite takes it.
    if (GetParam() != Dialect::SQLite)
        GTEST_SKIP() << "one screenshot is enough";
    ui::AuditTrailScreen w(*screen);
    // Saved under the screen's object name at a fixed size.
    EXPECT_TRUE(grabScreen(&w, QStringLiteral("frmAuditTrail.png"), QSize(1250, 520)));
}

// Each test runs once for each database dialect.
INSTANTIATE_DB_TEST_SUITE_P(AuditTrailScreenTest);

} // namespace
} // namespace school::test
