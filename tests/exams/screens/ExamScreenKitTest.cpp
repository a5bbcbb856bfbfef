// The session list of the exam screens: its order, the session chosen at first (the newest, or
// the one asked for when it is listed), the classes read with it, and no change signalled while
// it is filled.
#include "../ExamsFixture.h"

#include "common/ScreenTest.h"
#include "core/AppContext.h"
#include "core/screens/ScreenBase.h"
#include "core/screens/ScreenKit.h"
#include "exams/screens/ExamScreenKit.h"

#include <QComboBox>
#include <QSignalSpy>

namespace school::test {
namespace {

// Fixture with a third, inactive session for 2017-18 and two classes; the session list cases
// expect three sessions in all.
class ExamScreenKitTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        if (IsSkipped())
            return;
        db().exec("insert into Sessions (SNID, SNYr, SchSession, Act) values (3, 17, '2017-18', 0)");
        addClass(5, "Five");
        addClass(6, "Six");
        app.db = secondConnection();
        app.rights = UserRights::all();
        app.currentSession = kSession;
    }
    void TearDown() override
    {
        app.db.reset();
        ExamsTest::TearDown();
    }

    AppContext app;
};

// Each case gives an order and a preferred session, then the expected list and choice: with no
// preference, or one not listed such as 2030-31, the newest (2017-18) is chosen even in
// oldest-first order; a listed preference such as kSession is chosen.
TEST_P(ExamScreenKitTest, SessionListOrderAndFirstChoice)
{
    const struct {
        exams::SessionOrder order;
        QString prefer;
        QStringList listed;
        QString chosen;
    } cases[] = {
        {exams::SessionOrder::NewestFirst, {}, {"2017-18", "2016-17", "2015-16"}, "2017-18"},
        {exams::SessionOrder::OldestFirst, {}, {"2015-16", "2016-17", "2017-18"}, "2017-18"},
        {exams::SessionOrder::NewestFirst, kSession, {"2017-18", "2016-17", "2015-16"}, kSession},
        {exams::SessionOrder::NewestFirst, "2030-31", {"2017-18", "2016-17", "2015-16"}, "2017-18"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefer.toStdString() + (c.order == exams::SessionOrder::NewestFirst ? " newest first" : " oldest first"));
        // A new screen and new lists for each case, so nothing carries over from the case before.
        ui::ScreenBase screen(app);
        auto* sessions = ui::pickList("cboSession", &screen);
        auto* classes = ui::pickList("cboClass", &screen);
        // The spy proves that filling the list and setting its first choice never emits
        // currentIndexChanged.
        QSignalSpy changed(sessions, &QComboBox::currentIndexChanged);
        EXPECT_TRUE(exams::fillSessionList(screen, sessions, c.order, classes, c.prefer));
        QStringList listed;
        for (int i = 0; i < sessions->count(); ++i)
            listed << sessions->itemText(i);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(sessions->currentText(), c.chosen);
        EXPECT_EQ(changed.count(), 0);
        // The class list passed in is filled too, with both classes of the fixture.
        EXPECT_EQ(classes->count(), 2);
    }
}

// With every session deleted, filling still succeeds in both orders but leaves the list empty with
// index -1.
TEST_P(ExamScreenKitTest, NoSessionsLeavesNothingChosen)
{
    db().exec("delete from Sessions");
    for (const auto order : {exams::SessionOrder::NewestFirst, exams::SessionOrder::OldestFirst}) {
        ui::ScreenBase screen(app);
        auto* sessions = ui::pickList("cboSession", &screen);
        EXPECT_TRUE(exams::fillSessionList(screen, sessions, order));
        EXPECT_EQ(sessions->count(), 0);
        EXPECT_EQ(sessions->currentIndex(), -1);
    }
}

} // namespace

INSTANTIATE_DB_TEST_SUITE_P(ExamScreenKitTest);

} // namespace school::test
