/*
 * Checks the syllabus screen over two sessions and two classes. It opens on the current session
 * 2016-17 and class One, lists that session's subjects in a SyllabusModel whose month cells save
 * straight to the Syllabus table, and exports to a workbook through a recording opener instead of
 * the system's. Subjects are inserted directly; 2015-16 holds only English for class One, and
 * class Two has none in either session.
 */
#include "academics/screens/SyllabusScreen.h"
#include "reports/SystemOpener.h"
#include "ScreenFixture.h"

#include <QFileInfo>

using namespace school;
using school::academics::SyllabusModel;
using school::academics::SyllabusScreen;

namespace {

class SyllabusScreenTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped())
            return;
        addSession(1, "2015-16", false);
        // Only 2016-17 is marked current, matching the session the fixture's context carries.
        addSession(2, "2016-17", true);
        addClass(1, "One");
        addClass(2, "Two");
        addSubject("2016-17", 1, 1, "English");
        addSubject("2016-17", 1, 2, "Urdu");
        addSubject("2015-16", 1, 1, "English");
    }
    void addSubject(const QString& session, qint64 classId, qint64 sbid, const QString& name)
    {
        // ShortName takes the first three letters of the name, e.g. "Eng" for English.
        db().exec("insert into Subjects (SchSession, ClassID, SBID, Subject, ShortName) values (?, ?, ?, ?, ?)",
                  {session, classId, sbid, name, name.left(3)});
    }
};

TEST_P(SyllabusScreenTest, ShowsTheCurrentSessionsRowsAndSavesEditedMonths)
{
    SyllabusScreen s(*m_ctx);
    EXPECT_EQ(s.windowTitle(), "Syllabus");
    EXPECT_EQ(child<QComboBox>(&s, "cboSession")->currentText(), "2016-17");
    EXPECT_EQ(child<QComboBox>(&s, "cboClass")->currentText(), "1      One");
    SyllabusModel* m = s.model();
    // Class One has English and Urdu in 2016-17; the 2015-16 English row is not counted.
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 3).data().toString(), "English");
    EXPECT_FALSE(m->flags(m->index(0, 3)) & Qt::ItemIsEditable);   // the subject takes no keys
    // The text holds a semicolon and an apostrophe and must be stored exactly as typed.
    EXPECT_TRUE(m->setData(m->index(0, SyllabusModel::kFirstMonthColumn), "Alphabet; Ali's rhyme"));
    EXPECT_EQ(db().scalar("select April from Syllabus where SBID = 1 and SchSession = '2016-17'").toString(),
              "Alphabet; Ali's rhyme");
    // kFirstMonthColumn is April, so eleven columns on is the twelfth month cell, March.
    EXPECT_TRUE(m->setData(m->index(1, SyllabusModel::kFirstMonthColumn + 11), "Revision"));
    EXPECT_EQ(db().scalar("select March from Syllabus where SBID = 2").toString(), "Revision");
    s.resize(1000, 420);
    test::ScreenTest::screenshot(&s, "frmSyllabus");
}

TEST_P(SyllabusScreenTest, AnOlderSessionLeavesTheGridAsItIs)
{
    SyllabusScreen s(*m_ctx);
    child<QComboBox>(&s, "cboSession")->setCurrentText("2015-16");
    // Picking 2015-16 keeps the same two rows and creates no Syllabus rows for that session.
    EXPECT_EQ(s.model()->rowCount(), 2);
    EXPECT_EQ(count("select count(*) from Syllabus where SchSession = '2015-16'"), 0);
    child<QComboBox>(&s, "cboSession")->setCurrentText("2016-17");
    child<QComboBox>(&s, "cboClass")->setCurrentIndex(1);   // class Two has no subjects
    // Class Two has no subjects, so the grid empties.
    EXPECT_EQ(s.model()->rowCount(), 0);
}

TEST_P(SyllabusScreenTest, ExportSaysWhenThereIsNothingAndOpensTheWorkbookOtherwise)
{
    RecordingOpener opener;
    // While the scope lives, files the screen hands to the system are recorded in opener.opened.
    ScopedSystemOpener scope(opener);
    SyllabusScreen s(*m_ctx);
    child<QComboBox>(&s, "cboClass")->setCurrentIndex(1);
    click(&s, "cmdExcel");
    // Class Two has no rows, so the export only reports it and opens nothing.
    EXPECT_EQ(lastMessage(), "Zero records to export");
    EXPECT_TRUE(opener.opened.isEmpty());

    child<QComboBox>(&s, "cboClass")->setCurrentIndex(0);
    // Clearing the recorder lets the next check count only the messages of this second export.
    m_sink->clear();
    click(&s, "cmdExcel");
    EXPECT_EQ(m_sink->shown.size(), 0u) << lastMessage().toStdString();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opener.opened.front()).exists());
    // The test deletes the written workbook itself.
    QFile::remove(opener.opened.front());
}

INSTANTIATE_DB_TEST_SUITE_P(SyllabusScreenTest);

} // namespace
