/*
 * Tests syllabus preparation and editing. prepareSyllabus adds a row for each subject of a class,
 * but only when the chosen session equals the current one, and a repeated call adds only rows that
 * are missing. setSyllabusMonth writes one month's text and accepts only month column names.
 * syllabusGrid reads the rows back.
 */
#include "core/Refusal.h"
#include "academics/Syllabus.h"
#include "AcademicsFixture.h"

using namespace school;
using namespace school::academics;

namespace {

class SyllabusDb : public test::AcademicsTest {
protected:
    void addSubject(const QString& session, qint64 classId, qint64 sbid, const QString& name)
    {
        // The short name is the first three letters plus the id, e.g. English with id 1 gives
        // "Eng1".
        db().exec("insert into Subjects (SchSession, ClassID, SBID, Subject, ShortName) values (?, ?, ?, ?, ?)",
                  {session, classId, sbid, name, name.left(3) + QString::number(sbid)});
    }
};

TEST_P(SyllabusDb, RowsAppearForTheCurrentSessionOnlyAndOnce)
{
    addClass(1, "One");
    addSubject("2016-17", 1, 1, "English");
    addSubject("2016-17", 1, 2, "Urdu");
    addSubject("2015-16", 1, 1, "English");
    // The session 2015-16 is not the current 2016-17, so the call returns false and writes
    // nothing.
    EXPECT_FALSE(prepareSyllabus(db(), UserRights::all(), "2015-16", 1, "2016-17"));
    EXPECT_EQ(count("select count(*) from Syllabus"), 0);
    EXPECT_TRUE(prepareSyllabus(db(), UserRights::all(), "2016-17", 1, "2016-17"));
    // The repeat still returns true, yet the count stays at 2, one row per subject.
    EXPECT_TRUE(prepareSyllabus(db(), UserRights::all(), "2016-17", 1, "2016-17"));
    EXPECT_EQ(count("select count(*) from Syllabus"), 2);

    setSyllabusMonth(db(), UserRights::all(), "2016-17", 1, 1, "April", "Chapters 1-2, Ali's poem");
    addSubject("2016-17", 1, 3, "Maths");   // a subject added later gets its row next time
    prepareSyllabus(db(), UserRights::all(), "2016-17", 1, "2016-17");
    const Query q = syllabusGrid("2016-17", 1);
    const auto rows = db().rows(q.sql, q.binds);
    ASSERT_EQ(rows.size(), 3u);
    // Column 4 holds the April text, and Maths (SBID 3) comes third.
    EXPECT_EQ(rows[0].size(), 16);
    EXPECT_EQ(rows[0][4].toString(), "Chapters 1-2, Ali's poem");
    EXPECT_EQ(rows[2][3].toString(), "Maths");
}

TEST_P(SyllabusDb, OnlyMonthColumnsCanBeWritten)
{
    EXPECT_THROW(setSyllabusMonth(db(), UserRights::all(), "2016-17", 1, 1, "Subject", "x"), Refusal);
    // A name carrying SQL text is refused like any other name that is not a month.
    EXPECT_THROW(setSyllabusMonth(db(), UserRights::all(), "2016-17", 1, 1, "April = 'x'; --", "x"), Refusal);
}

INSTANTIATE_DB_TEST_SUITE_P(SyllabusDb);

} // namespace
