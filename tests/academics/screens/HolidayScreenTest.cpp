/*
 * Widget tests of the holiday screen, which starts with sessions 2015-16 and 2016-17, the latter
 * active. It proposes the next holiday number within the chosen session, so changing the session
 * must drop any loaded holiday. The cases also cover date and name checks, delete confirmation,
 * and buttons that follow AttendanceComplaints rights with a tooltip saying why. The weekly
 * off-day is stored at once in option 23, and the report follows the chosen session.
 */
#include "academics/Holidays.h"
#include "academics/screens/HolidayScreen.h"
#include "reports/screens/ReportPreview.h"
#include "ScreenFixture.h"
#include "core/Options.h"

#include "core/screens/DateBox.h"
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace school;
using namespace school::academics;
using school::academics::HolidayScreen;

namespace {

class HolidayScreenTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped())
            return;
        addSession(1, "2015-16", false);
        addSession(2, "2016-17", true);
    }
    void addHoliday(const QString& session, const QString& name)
    {
        // Number 0 makes each call add a new holiday. The screen cases show that numbers count
        // separately within each session.
        saveHoliday(db(), UserRights::all(), {session, 0, name, QDate(2016, 1, 1), QDate(2016, 1, 2)});
    }
};

TEST_P(HolidayScreenTest, OpensOnTheNewestSessionWithItsNextNumberAndTheWeekday)
{
    // Option 23 holds the weekly off-day, and the screen checks the matching radio button.
    Options::write(db(), 23, Options::Column::Valu, "Friday");
    addHoliday("2016-17", "Eid");
    HolidayScreen s(*m_ctx);
    EXPECT_EQ(s.windowTitle(), "Holidays Management");
    auto* sessions = child<QComboBox>(&s, "cboSession");
    EXPECT_EQ(sessions->currentText(), "2016-17");
    EXPECT_EQ(sessions->itemText(1), "2015-16");
    // Eid holds number 1 in the newest session, so 2 is proposed. The start date defaults to
    // today.
    EXPECT_EQ(child<QLabel>(&s, "lblSNo")->text(), "2");
    EXPECT_TRUE(child<QRadioButton>(&s, "optFriday")->isChecked());
    EXPECT_EQ(column(&s, "grdHolidays", 2), (QStringList{"Eid"}));
    EXPECT_EQ(child<ui::DateBox>(&s, "dtpFrom")->date(), QDate::currentDate());
    s.resize(820, 560);
    test::ScreenTest::screenshot(&s, "frmManageHoliday");
}

TEST_P(HolidayScreenTest, HolidayOfAnOlderSessionTakesThatSessionsNextNumber)
{
    addHoliday("2015-16", "Spring");
    addHoliday("2015-16", "Summer");
    addHoliday("2015-16", "Winter");
    addHoliday("2016-17", "Current");
    HolidayScreen s(*m_ctx);
    child<QComboBox>(&s, "cboSession")->setCurrentText("2015-16");
    // The older session holds three holidays, so 4 is proposed even though 2016-17 holds only one.
    EXPECT_EQ(child<QLabel>(&s, "lblSNo")->text(), "4");
    type(&s, "txtName", "Added later");
    click(&s, "cmdSave");
    EXPECT_EQ(m_sink->shown.size(), 0u) << lastMessage().toStdString();
    EXPECT_EQ(column(&s, "grdHolidays", 2), (QStringList{"Spring", "Summer", "Winter", "Added later"}));
    EXPECT_EQ(count("select count(*) from Holidays"), 5);

    // A second save without Clear changes the same holiday.
    type(&s, "txtName", "Added later, renamed");
    click(&s, "cmdSave");
    // The row count stays at 5 because the second save changes the holiday it just added.
    EXPECT_EQ(count("select count(*) from Holidays"), 5);
    EXPECT_EQ(column(&s, "grdHolidays", 2).last(), "Added later, renamed");
}

TEST_P(HolidayScreenTest, AnEndBeforeTheStartIsRefusedAtTheEndDate)
{
    HolidayScreen s(*m_ctx);
    // The screen is shown so that where the focus lands can be checked.
    s.show();
    type(&s, "txtName", "Backwards");
    child<ui::DateBox>(&s, "dtpFrom")->setDate(QDate(2016, 9, 2));
    child<ui::DateBox>(&s, "dtpTo")->setDate(QDate(2016, 9, 1));
    click(&s, "cmdSave");
    ASSERT_EQ(m_sink->shown.size(), 1u);
    EXPECT_EQ(m_sink->last()->title, "Date");
    EXPECT_EQ(m_sink->last()->text, "The holiday cannot end before it starts.");
    // Focus moves to the end date, the field that needs correcting.
    EXPECT_EQ(s.focusWidget(), child<ui::DateBox>(&s, "dtpTo"));
    EXPECT_EQ(count("select count(*) from Holidays"), 0);
}

TEST_P(HolidayScreenTest, AButtonDisabledForWantOfARightSaysWhy)
{
    m_app->rights.set(Section::AttendanceComplaints, Right::Delete, false);
    HolidayScreen s(*m_ctx);
    auto* del = child<QPushButton>(&s, "cmdDelete");
    EXPECT_FALSE(del->isEnabled());
    EXPECT_EQ(del->toolTip(), "You do not have the rights to delete from this Section.");
    auto* save = child<QPushButton>(&s, "cmdSave");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(save->toolTip().isEmpty());
}

TEST_P(HolidayScreenTest, ChangingTheSessionNeverCarriesALoadedNumberAcross)
{
    addHoliday("2016-17", "Current one");
    addHoliday("2015-16", "Old one");
    HolidayScreen s(*m_ctx);
    ASSERT_TRUE(clickRow(&s, "grdHolidays", 2, "Current one"));
    EXPECT_EQ(s.holidayNumber(), 1);
    child<QComboBox>(&s, "cboSession")->setCurrentText("2015-16");
    // Switching the session drops the holiday loaded from 2016-17. The save therefore adds a new
    // holiday to 2015-16 and overwrites neither number 1.
    EXPECT_EQ(s.holidayNumber(), 0);
    type(&s, "txtName", "Typed after switching");
    click(&s, "cmdSave");
    EXPECT_EQ(db().scalar("select HolidayName from Holidays where SchSession = '2015-16' and SNO = 1").toString(),
              "Old one");
    EXPECT_EQ(db().scalar("select HolidayName from Holidays where SchSession = '2016-17' and SNO = 1").toString(),
              "Current one");
    EXPECT_EQ(count("select count(*) from Holidays"), 3);
}

TEST_P(HolidayScreenTest, BlankNameAndDelete)
{
    addHoliday("2016-17", "Eid");
    HolidayScreen s(*m_ctx);
    click(&s, "cmdSave");
    EXPECT_EQ(lastTitle(), "Name");
    EXPECT_EQ(lastMessage(), "Enter a valid Name for this holiday please.");
    ASSERT_TRUE(clickRow(&s, "grdHolidays", 2, "Eid"));
    click(&s, "cmdDelete");
    // The confirmation is answered yes here, so the holiday is deleted and the grid empties.
    EXPECT_EQ(lastMessage(), "Are you sure to delete this holiday?");
    EXPECT_EQ(count("select count(*) from Holidays"), 0);
    EXPECT_TRUE(column(&s, "grdHolidays", 2).isEmpty());
}

TEST_P(HolidayScreenTest, WeekdayIsStoredAtOnceAndFollowsTheSaveRight)
{
    HolidayScreen s(*m_ctx);
    child<QRadioButton>(&s, "optSunday")->click();
    // The weekday is written as soon as the radio button is clicked, without Save.
    EXPECT_EQ(Options::text(db(), 23, Options::Column::Valu), "Sunday");

    m_app->rights.set(Section::AttendanceComplaints, Right::Save, false);
    m_app->rights.set(Section::AttendanceComplaints, Right::Edit, false);
    HolidayScreen limited(*m_ctx);
    // Without the Save and Edit rights, both the weekday choice and the Save button are disabled.
    EXPECT_FALSE(child<QRadioButton>(&limited, "optMonday")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&limited, "cmdSave")->isEnabled());
}

TEST_P(HolidayScreenTest, ReportOfTheChosenSession)
{
    addHoliday("2015-16", "Old one");
    HolidayScreen s(*m_ctx);
    child<QComboBox>(&s, "cboSession")->setCurrentText("2015-16");
    click(&s, "cmdReport");
    auto* preview = s.findChild<report::ReportPreview*>();
    ASSERT_NE(preview, nullptr);
    // The caption and rows come from the chosen session, not the active one.
    EXPECT_EQ(preview->document().textsNamed(0, "Label7"), (QStringList{"Session : 2015-16"}));
    EXPECT_EQ(preview->document().textsNamed(0, "Text2"), (QStringList{"Old one"}));
}

INSTANTIATE_DB_TEST_SUITE_P(HolidayScreenTest);

} // namespace
