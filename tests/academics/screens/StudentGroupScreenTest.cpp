/*
 * Drives the student grouping screen through its named controls over a fresh database with two
 * classes, a Debate club group and three pupils, and checks both what the screen shows and what
 * reaches the STGroup and Student tables. Each test builds the screen on the fixture's shared
 * context, so rights and recorded messages come from ScreenTest, and a test that narrows rights
 * does so before building the screen. The tests cover saving groups and refused deletes, moving
 * pupils in by double-click and out with Remove, the Save right, and the group report with its
 * caption.
 */
#include "academics/StudentGroups.h"
#include "academics/screens/StudentGroupScreen.h"
#include "reports/screens/ReportPreview.h"
#include "ScreenFixture.h"

#include <QTabWidget>

using namespace school;
using namespace school::academics;
using school::academics::StudentGroupScreen;

namespace {

class StudentGroupScreenTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A skipped run returns before adding any rows.
        if (IsSkipped())
            return;
        addClass(1, "One");
        addSection(1, 1, "A");
        // Class and section get four-digit ids so the grouping tab's class box and section filter
        // are tested with wide values, not only with 1.
        addClass(1234, "Twelve");
        addSection(4321, 1234, "Rose");
        // Debate club is saved with id 1; General is not added here, yet the screen lists it with
        // id 0.
        academics::saveGroup(db(), UserRights::all(), 1, "Debate club");
        addPupil(1, 1, 1, true, 0, 0, "Zara Khan");
        // Ali Raza is the pupil the tests later find as Debate club's one member.
        addPupil(2, 1234, 4321, true, 0, 1, "Ali Raza");
        addPupil(3, 1234, 4321, true, 0, 0, "Bilal Ahmed");
    }
};

TEST_P(StudentGroupScreenTest, ManagesGroupsAndNeverDeletesGeneral)
{
    StudentGroupScreen s(*m_ctx);
    EXPECT_EQ(s.windowTitle(), "Student Grouping");
    // With General at 0 and Debate club at 1, the ID box already shows 2 for a new group.
    EXPECT_EQ(child<QLineEdit>(&s, "txtGroupID")->text(), "2");
    EXPECT_EQ(column(&s, "grdGroups", 2), (QStringList{"General", "Debate club"}));
    type(&s, "txtGroupName", "Chess");
    click(&s, "cmdSaveGroup");
    EXPECT_EQ(column(&s, "grdGroups", 2), (QStringList{"General", "Debate club", "Chess"}));
    // The grouping tab's group box is refilled after the save, so Chess is offered there too.
    EXPECT_EQ(child<QComboBox>(&s, "cboGroup")->count(), 3);

    ASSERT_TRUE(clickRow(&s, "grdGroups", 2, "General"));
    EXPECT_EQ(child<QLineEdit>(&s, "txtGroupID")->text(), "0");
    // Deleting General is refused with a message titled Delete that names it.
    click(&s, "cmdDeleteGroup");
    EXPECT_EQ(lastTitle(), "Delete");
    EXPECT_TRUE(lastMessage().contains("General"));
    ASSERT_TRUE(clickRow(&s, "grdGroups", 2, "Debate club"));
    click(&s, "cmdDeleteGroup");
    // Debate club still holds Ali Raza, so its delete is refused with the member count.
    EXPECT_EQ(lastMessage(), "This group contains 1 records therefore cannot be deleted.");
    // Neither refused delete removed a group or touched a pupil row: General, Debate club and
    // Chess remain.
    EXPECT_EQ(count("select count(*) from STGroup"), 3);
    EXPECT_EQ(count("select count(*) from Student"), 3);

    // Chess has no members, so this delete goes through.
    ASSERT_TRUE(clickRow(&s, "grdGroups", 2, "Chess"));
    click(&s, "cmdDeleteGroup");
    EXPECT_EQ(column(&s, "grdGroups", 2), (QStringList{"General", "Debate club"}));
}

TEST_P(StudentGroupScreenTest, DoubleClickAddsAPupilAndRemovePutsHimBack)
{
    StudentGroupScreen s(*m_ctx);
    s.showTab(StudentGroupScreen::GroupingTab);
    auto* groups = child<QComboBox>(&s, "cboGroup");
    groups->setCurrentIndex(1);   // Debate club
    EXPECT_EQ(column(&s, "grdMembers", 2), (QStringList{"Ali Raza"}));

    // The lower-case "zar" still finds Zara Khan, and only her.
    type(&s, "txtSearch", "zar");
    EXPECT_EQ(column(&s, "grdPupils", 2), (QStringList{"Zara Khan"}));
    // clickRow emits both clicked and doubleClicked; the double-click is what moves Zara into the
    // selected group, writing GID 1.
    ASSERT_TRUE(clickRow(&s, "grdPupils", 2, "Zara Khan"));
    EXPECT_EQ(db().scalar("select GID from Student where sTID = 1").toInt(), 1);
    EXPECT_EQ(column(&s, "grdMembers", 2), (QStringList{"Ali Raza", "Zara Khan"}));

    // Four-digit class and section ids filter the members.
    auto* cls = child<QComboBox>(&s, "cboGClass");
    ASSERT_EQ(cls->itemText(2), "1234      Twelve");
    cls->setCurrentIndex(2);
    // The section box carries the section id as item data, here 4321 for Rose.
    EXPECT_EQ(child<QComboBox>(&s, "cboGSection")->itemData(1).toInt(), 4321);
    // Class Twelve leaves Ali Raza, because Zara Khan sits in class One.
    EXPECT_EQ(column(&s, "grdMembers", 2), (QStringList{"Ali Raza"}));

    auto* members = child<QTableView>(&s, "grdMembers");
    members->selectRow(0);
    click(&s, "cmdRemove");
    // Remove sets the pupil's GID back to 0 and keeps his row, as the count of 3 below shows.
    EXPECT_EQ(db().scalar("select GID from Student where sTID = 2").toInt(), 0);
    EXPECT_TRUE(column(&s, "grdMembers", 2).isEmpty());
    EXPECT_EQ(count("select count(*) from Student"), 3);

    cls->setCurrentIndex(0);
    s.resize(1100, 560);
    test::ScreenTest::screenshot(&s, "frmStdGroup");
}

TEST_P(StudentGroupScreenTest, AddingNeedsTheSaveRight)
{
    // Rights are narrowed before the screen is built.
    m_app->rights.set(Section::AdmissionWithdrawal, Right::Save, false);
    StudentGroupScreen s(*m_ctx);
    child<QComboBox>(&s, "cboGroup")->setCurrentIndex(1);
    // The double-click is refused with a User Rights message and the pupil's GID stays 0.
    ASSERT_TRUE(clickRow(&s, "grdPupils", 2, "Zara Khan"));
    EXPECT_EQ(lastTitle(), "User Rights");
    EXPECT_EQ(db().scalar("select GID from Student where sTID = 1").toInt(), 0);
    EXPECT_FALSE(child<QPushButton>(&s, "cmdRemove")->isEnabled());
}

TEST_P(StudentGroupScreenTest, ReportOfTheGroupWithItsCaption)
{
    StudentGroupScreen s(*m_ctx);
    child<QComboBox>(&s, "cboGroup")->setCurrentIndex(1);
    // Index 2 of the class box is Twelve, so the report holds Debate club members of that class
    // only, which is Ali Raza.
    child<QComboBox>(&s, "cboGClass")->setCurrentIndex(2);
    click(&s, "cmdReport");
    auto* preview = s.findChild<report::ReportPreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->document().name, "rptStudGroup");
    EXPECT_EQ(preview->document().textsNamed(0, "Label10"), (QStringList{"Group Name : Debate club,   Class :Twelve"}));
    EXPECT_EQ(preview->document().textsNamed(0, "Text2"), (QStringList{"Ali Raza"}));
}

INSTANTIATE_DB_TEST_SUITE_P(StudentGroupScreenTest);

} // namespace
