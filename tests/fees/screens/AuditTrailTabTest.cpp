// The receipt screen's "Audit Trail" tab and the trail panel, offscreen by object name.
#include "../ReceiptFixture.h"

#include "common/ScreenTest.h"
#include "core/AuditTrail.h"
#include "core/screens/Messages.h"
#include "fees/screens/AuditTrailPanel.h"
#include "fees/screens/FeeAdjScreen.h"
#include "reports/GridModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace school;
using namespace school::fees;
using school::test::kApr;

namespace {

// The screen reads through its own second connection (app.db), while the test writes through db(),
// so the screen sees only what has been committed.
class AuditTrailTabTest : public test::ReceiptDbTest {
protected:
    void SetUp() override
    {
        ReceiptDbTest::SetUp();
        if (IsSkipped())
            return;
        app.db = secondConnection();
        app.rights = UserRights::all();
        app.currentSession = QString::fromLatin1(kSession);
        app.currentFeeMonth = kApr;
        app.currentUser = QStringLiteral("tester");
        pupil(7);
    }
    void TearDown() override
    {
        // Only when the fixture has a connection. The actor set by discount() is cleared so it
        // cannot label rows written by the next test.
        if (m_db)
            audit::forgetActor(db());
        ReceiptDbTest::TearDown();
    }
    // A discount on pupil 7's month, by `who`.
    void discount(const QString& who, qint64 amount, const QString& reason)
    {
        // Who and the workstation "DESK-<who>" are recorded on the connection, and later trail
        // rows carry them.
        audit::setActor(db(), {who, QStringLiteral("DESK-%1").arg(who)});
        // Starts from the month's current charges, so the trail shows only the discount changing.
        AdjustmentInput in{7, kApr, loadMonthAccount(db(), ctx(), 7)->charges, reason};
        in.charges[MonthBox::Discount] = amount;
        adjustMonth(db(), rights, ctx(), in);
    }
    std::unique_ptr<FeeAdjScreen> openOn(qint64 stid)
    {
        auto w = std::make_unique<FeeAdjScreen>(app);
        auto* id = test::child<QLineEdit>(w.get(), "txtSTID");
        id->setText(QString::number(stid));
        QTest::keyClick(id, Qt::Key_Return);
        return w;
    }
    AppContext app;
    ui::RecordingSink sink;
};

TEST_P(AuditTrailTabTest, ThePupilsTabShowsADiscountGrantedAndThenRemoved)
{
    discount(QStringLiteral("Nadia"), 300, QStringLiteral("Widow's son"));
    discount(QStringLiteral("Head"), 0, QStringLiteral("Not approved"));
    auto w = openOn(7);
    auto* tabs = test::child<QTabWidget>(w.get(), "tabLists");
    // The trail tab is expected to be the last tab.
    ASSERT_EQ(tabs->tabText(tabs->count() - 1), QStringLiteral("Audit Trail"));
    auto* panel = w->findChild<AuditTrailPanel*>(QStringLiteral("pnlPupilTrail"));
    ASSERT_NE(panel, nullptr);
    auto* kind = test::child<QComboBox>(panel, "cboTrailKind");
    kind->setCurrentText(QString::fromLatin1(audit::kind::Discount));
    test::clickButton(panel, "cmdTrailShow");
    const GridModel& m = panel->model();
    // Rows come oldest first: the grant of 300 by Nadia, then the removal by Head, whose row
    // records the workstation set for him.
    ASSERT_EQ(m.rowCount(), 2);
    const QStringList h = m.headings();
    // Looks up columns by heading text rather than by position.
    const auto cell = [&](int row, const char* heading) { return m.value(row, int(h.indexOf(QString::fromLatin1(heading)))).toString(); };
    EXPECT_EQ(cell(0, "User"), QStringLiteral("Nadia"));
    EXPECT_EQ(cell(0, "Before"), QStringLiteral("Disc=0"));
    EXPECT_EQ(cell(0, "After"), QStringLiteral("Disc=300"));
    EXPECT_EQ(cell(0, "Reason"), QStringLiteral("Widow's son"));
    EXPECT_EQ(cell(1, "User"), QStringLiteral("Head"));
    EXPECT_EQ(cell(1, "Workstation"), QStringLiteral("DESK-Head"));
    EXPECT_EQ(cell(1, "After"), QStringLiteral("Disc=0"));
    EXPECT_TRUE(sink.shown.empty());
}

TEST_P(AuditTrailTabTest, OnlyUsersWhoMayEditFeeCollectionGetTheTab)
{
    // Save and View on fee collection, but not the edit right, so the trail panel is not created
    // at all.
    app.rights = UserRights();
    app.rights.set(Section::FeeCollection, Right::Save, true);
    app.rights.set(Section::FeeCollection, Right::View, true);
    auto w = openOn(7);
    EXPECT_EQ(w->findChild<AuditTrailPanel*>(QStringLiteral("pnlPupilTrail")), nullptr);
}

TEST_P(AuditTrailTabTest, ThePanelFiltersByUserAndPupil)
{
    pupil(8);
    discount(QStringLiteral("Nadia"), 100, QStringLiteral("Orphan"));
    audit::setActor(db(), {QStringLiteral("Omar"), QStringLiteral("DESK-2")});
    postPayment(db(), rights, ctx(), payment(8, 100, 55));
    // Everything mode shows Nadia's discount on pupil 7 and Omar's payment on pupil 8. Filtering
    // on Omar leaves one row. Index 0 clears the user filter, since Omar and pupil 7 together
    // would give no rows.
    AuditTrailPanel panel(app, AuditTrailPanel::Mode::Everything);
    test::clickButton(&panel, "cmdTrailShow");
    EXPECT_EQ(panel.model().rowCount(), 2);
    test::child<QComboBox>(&panel, "cboTrailUser")->setCurrentText(QStringLiteral("Omar"));
    test::clickButton(&panel, "cmdTrailShow");
    EXPECT_EQ(panel.model().rowCount(), 1);
    test::child<QComboBox>(&panel, "cboTrailUser")->setCurrentIndex(0);
    test::child<QLineEdit>(&panel, "txtTrailSTID")->setText(QStringLiteral("7"));
    test::clickButton(&panel, "cmdTrailShow");
    EXPECT_EQ(panel.model().rowCount(), 1);
    EXPECT_EQ(panel.filter().stid, 7);
}

INSTANTIATE_DB_TEST_SUITE_P(AuditTrailTabTest);

} // namespace
