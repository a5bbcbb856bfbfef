/*
 * Widget tests of the addition screen, whose tabs edit levels, classes and sections. They check
 * the proposed next numbers, saving by button or Enter, refusals and confirmations shown through
 * the message sink, buttons that follow the user's rights, and the section report preview. A
 * second fixture checks that every academics screen opens by name from the registry.
 */
#include "academics/screens/AdditionScreen.h"
#include "reports/screens/ReportPreview.h"
#include "ScreenFixture.h"

#include <QTabWidget>

using namespace school;
using school::academics::AdditionScreen;

namespace {

class AdditionScreenTest : public test::ScreenTest {};

TEST_P(AdditionScreenTest, OpensOnLevelsWithTheNextNumbersProposed)
{
    addClass(1, "One");
    addSection(4, 1, "A");
    AdditionScreen s(*m_ctx);
    EXPECT_EQ(s.windowTitle(), "Addition Section");
    EXPECT_EQ(s.currentTab(), 0);
    // Each proposed number is one past the highest existing one: class 1 gives 2 and section 4
    // gives 5. Level 2 follows the single existing level listed in the grid.
    EXPECT_EQ(child<QLineEdit>(&s, "txtLevelID")->text(), "2");
    EXPECT_EQ(child<QLineEdit>(&s, "txtClassID")->text(), "2");
    EXPECT_EQ(child<QLineEdit>(&s, "txtSecID")->text(), "5");
    EXPECT_EQ(column(&s, "grdLevels", 2), (QStringList{"Primary Level"}));
    // The levels tab is current, and it has no report.
    EXPECT_FALSE(child<QPushButton>(&s, "cmdReport")->isEnabled());   // no report of levels
    s.resize(720, 520);
    s.showTab(AdditionScreen::ClassesTab);
    test::ScreenTest::screenshot(&s, "frmAdd");
}

TEST_P(AdditionScreenTest, SavesAClassAndProposesTheNext)
{
    AdditionScreen s(*m_ctx, AdditionScreen::ClassesTab);
    EXPECT_EQ(child<QLineEdit>(&s, "txtClassID")->text(), "1");
    type(&s, "txtClassName", "Nursery");
    QTest::keyClick(child<QLineEdit>(&s, "txtClassName"), Qt::Key_Return);   // Enter saves
    // No message was shown, so the save succeeded. The proposed number then moves to 2 and the
    // name box is cleared.
    EXPECT_EQ(m_sink->shown.size(), 0u) << lastMessage().toStdString();
    EXPECT_EQ(column(&s, "grdClasses", 2), (QStringList{"Nursery"}));
    // The new class is listed with the level "Primary Level".
    EXPECT_EQ(column(&s, "grdClasses", 4), (QStringList{"Primary Level"}));
    EXPECT_EQ(child<QLineEdit>(&s, "txtClassID")->text(), "2");
    EXPECT_EQ(child<QLineEdit>(&s, "txtClassName")->text(), "");

    // The name box was cleared by the save, so this save is refused and the class count stays at
    // 1.
    click(&s, "cmdSave");   // blank name
    EXPECT_EQ(lastTitle(), "Null Value");
    EXPECT_EQ(lastMessage(), "Enter Class Name  Please");
    EXPECT_EQ(count("select count(*) from Classes"), 1);
}

TEST_P(AdditionScreenTest, FourDigitClassesWorkInTheSectionTab)
{
    addClass(1234, "Twelve");
    addClass(7, "Seven");
    addSection(50, 1234, "Rose");
    AdditionScreen s(*m_ctx, AdditionScreen::SectionsTab);
    auto* classes = child<QComboBox>(&s, "cboClass");
    ASSERT_EQ(classes->count(), 2);
    // The item text is the full four-digit id followed by padding and the name.
    EXPECT_EQ(classes->itemText(1), "1234      Twelve");
    EXPECT_TRUE(column(&s, "grdSections", 2).isEmpty());
    classes->setCurrentIndex(1);
    EXPECT_EQ(column(&s, "grdSections", 2), (QStringList{"Rose"}));
    type(&s, "txtSecName", "Tulip");
    child<QComboBox>(&s, "cboGender")->setCurrentText("Girls");
    click(&s, "cmdSave");
    // The new section keeps the four-digit class id and the chosen gender.
    EXPECT_EQ(db().scalar("select ClassID from Sect where NAME = 'Tulip'").toInt(), 1234);
    EXPECT_EQ(db().scalar("select SecGender from Sect where NAME = 'Tulip'").toString(), "Girls");
    EXPECT_EQ(column(&s, "grdSections", 2), (QStringList{"Rose", "Tulip"}));
}

TEST_P(AdditionScreenTest, ClassInUseIsRefusedWithWhatUsesIt)
{
    addClass(1, "One");
    addSection(1, 1, "A");
    addPupil(1, 1, 1);
    AdditionScreen s(*m_ctx, AdditionScreen::ClassesTab);
    ASSERT_TRUE(clickRow(&s, "grdClasses", 2, "One"));
    EXPECT_EQ(child<QLineEdit>(&s, "txtClassID")->text(), "1");
    click(&s, "cmdDelete");
    EXPECT_EQ(lastTitle(), "Delete");
    // The refusal names what uses the class, here with a count of pupils. Neither the class nor
    // its section is removed.
    EXPECT_TRUE(lastMessage().startsWith("Class ID is in use. Cannot delete."));
    EXPECT_TRUE(lastMessage().contains("pupils (1)"));
    EXPECT_EQ(count("select count(*) from Classes"), 1);
    EXPECT_EQ(count("select count(*) from Sect"), 1);
}

TEST_P(AdditionScreenTest, DeleteAsksFirstAndNoMeansNo)
{
    addClass(1, "One");
    AdditionScreen s(*m_ctx, AdditionScreen::ClassesTab);
    clickRow(&s, "grdClasses", 2, "One");
    // answer is the reply given to the delete confirmation. With false, nothing is deleted.
    m_sink->answer = false;
    click(&s, "cmdDelete");
    EXPECT_EQ(count("select count(*) from Classes"), 1);
    m_sink->answer = true;
    click(&s, "cmdDelete");
    EXPECT_EQ(count("select count(*) from Classes"), 0);
    EXPECT_TRUE(column(&s, "grdClasses", 2).isEmpty());
}

TEST_P(AdditionScreenTest, RowsLoadOnlyWithTheEditRightAndButtonsFollowRights)
{
    addClass(1, "One");
    m_app->rights.set(Section::AdmissionWithdrawal, Right::Edit, false);
    m_app->rights.set(Section::AdmissionWithdrawal, Right::Delete, false);
    AdditionScreen s(*m_ctx, AdditionScreen::ClassesTab);
    clickRow(&s, "grdClasses", 2, "One");
    // Without the Edit right, clicking a row loads nothing into the boxes.
    EXPECT_EQ(child<QLineEdit>(&s, "txtClassName")->text(), "");
    EXPECT_FALSE(child<QPushButton>(&s, "cmdDelete")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&s, "cmdSave")->isEnabled());
    // Typing an existing number does not get around the missing Edit right.
    type(&s, "txtClassID", "1");
    type(&s, "txtClassName", "Renamed");
    click(&s, "cmdSave");
    // The save is refused under the title "User Rights" and the stored name stays "One".
    EXPECT_EQ(lastTitle(), "User Rights");
    EXPECT_EQ(db().scalar("select Name from Classes").toString(), "One");
}

TEST_P(AdditionScreenTest, LevelSixIsRefused)
{
    AdditionScreen s(*m_ctx);
    type(&s, "txtLevelID", "6");
    type(&s, "txtLevelName", "Sixth");
    click(&s, "cmdSave");
    // Six is one past the limit of five levels.
    EXPECT_EQ(lastMessage(), "You cannot add more than 5 levels.");
    type(&s, "txtLevelID", "12a");   // the box takes digits only
    EXPECT_EQ(child<QLineEdit>(&s, "txtLevelID")->text(), "12");
}

TEST_P(AdditionScreenTest, SectionReportOpensInThePreview)
{
    addClass(1, "One");
    addSection(1, 1, "Rose");
    AdditionScreen s(*m_ctx, AdditionScreen::SectionsTab);
    click(&s, "cmdReport");
    auto* preview = s.findChild<report::ReportPreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->document().name, "rptSections");
    // Text4 in part 0 of the previewed document lists the section names.
    EXPECT_EQ(preview->document().textsNamed(0, "Text4"), (QStringList{"Rose"}));
}

INSTANTIATE_DB_TEST_SUITE_P(AdditionScreenTest);

} // namespace

#include "academics/screens/AcademicsScreens.h"

namespace {

class AcademicsRegistryTest : public test::ScreenTest {};

TEST_P(AcademicsRegistryTest, EveryScreenOpensFromTheRegistryByName)
{
    academics::registerAcademicsScreens();
    for (const char* name : {"frmAdd", "frmTransport", "frmManageHoliday", "frmSyllabus", "frmStdGroup"}) {
        const ScreenFactory* f = ScreenRegistry::find(QString::fromLatin1(name));
        ASSERT_NE(f, nullptr) << name;
        // The unique_ptr owns each new widget. Each widget must carry the name it was opened by.
        std::unique_ptr<QWidget> w((*f)(*m_ctx, OpenRequest{QString::fromLatin1(name), 0, {}}));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(name));
    }
    // Tabs count from 1: the school-structure check opens the sections as tab 3.
    const ScreenFactory* add = ScreenRegistry::find("frmAdd");
    std::unique_ptr<QWidget> sections((*add)(*m_ctx, OpenRequest{"frmAdd", 3, {}}));
    // Tab 3 becomes SectionsTab and tab 1 becomes LevelsTab.
    EXPECT_EQ(static_cast<AdditionScreen*>(sections.get())->currentTab(), AdditionScreen::SectionsTab);
    std::unique_ptr<QWidget> first((*add)(*m_ctx, OpenRequest{"frmAdd", 1, {}}));
    EXPECT_EQ(static_cast<AdditionScreen*>(first.get())->currentTab(), AdditionScreen::LevelsTab);
}

INSTANTIATE_DB_TEST_SUITE_P(AcademicsRegistryTest);

} // namespace
