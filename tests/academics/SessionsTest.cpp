/*
 * Tests session names and the Sessions table. A table of cases checks that nextSession turns an
 * active "YYYY-YY" text into the following one and its two-digit year, and that malformed text is
 * refused. firstSession builds a name from a date's year. The database cases check that
 * openNextSession and ensureFirstSession leave exactly one active row.
 */
#include "core/Refusal.h"
#include "academics/Sessions.h"
#include "AcademicsFixture.h"

using namespace school;
using namespace school::academics;

namespace {

// snYr is the expected short year of the resulting session, taken from its first year: "2016-17"
// gives 16 and "2100-01" gives 0.
struct NextCase {
    const char* active;
    const char* next;
    int snYr;
};

class NextSessionText : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextSessionText, FollowsTheActiveSession)
{
    const NextCase c = GetParam();
    const SessionName s = nextSession(QString::fromLatin1(c.active));
    EXPECT_EQ(s.text, QString::fromLatin1(c.next));
    EXPECT_EQ(s.snYr, c.snYr);
}

// The century turns forward: 2099-00 is followed by 2100-01, never by 2000-01.
INSTANTIATE_TEST_SUITE_P(Sessions, NextSessionText,
                         ::testing::Values(NextCase{"2015-16", "2016-17", 16}, NextCase{"2019-20", "2020-21", 20},
                                           NextCase{"2008-09", "2009-10", 9}, NextCase{"2098-99", "2099-00", 99},
                                           NextCase{"2099-00", "2100-01", 0}, NextCase{" 2015-16 ", "2016-17", 16}));

TEST(SessionText, MalformedActiveSessionIsRefused)
{
    // Each text breaks the format in its own way: empty, no second part, a gap of two years, a
    // two-digit start, a slash, letters, or a three-digit end. The streamed text names the case
    // that failed.
    for (const char* bad : {"", "2015", "2015-17", "15-16", "2015/16", "abcd-ef", "2015-160"})
        EXPECT_THROW(nextSession(QString::fromLatin1(bad)), Refusal) << bad;
}

TEST(SessionText, FirstSessionIsThisYearAndTheNext)
{
    EXPECT_EQ(firstSession(QDate(2024, 6, 1)).text, "2024-25");
    EXPECT_EQ(firstSession(QDate(2024, 6, 1)).snYr, 24);
    EXPECT_EQ(firstSession(QDate(2099, 1, 1)).text, "2099-00");
}

class SessionsDb : public test::AcademicsTest {};

// With 2015-16 active as SNID 2, the new row gets SNID 3 and SNYr 16, and the old row stops being
// active. Called with true, sessionTexts lists the newest session first.
TEST_P(SessionsDb, OpeningTheNextSessionLeavesExactlyOneActive)
{
    addSession(1, "2014-15", false);
    addSession(2, "2015-16", true);
    const SessionName s = openNextSession(db());
    EXPECT_EQ(s.text, "2016-17");
    EXPECT_EQ(count("select count(*) from Sessions where Act = 1"), 1);
    EXPECT_EQ(activeSession(db()), "2016-17");
    EXPECT_EQ(db().scalar("select SNID from Sessions where SchSession = '2016-17'").toInt(), 3);
    EXPECT_EQ(db().scalar("select SNYr from Sessions where SchSession = '2016-17'").toInt(), 16);
    EXPECT_EQ(sessionTexts(db(), true), (QStringList{"2016-17", "2015-16", "2014-15"}));
}

// The next session already exists as an inactive row, so the call is refused and the active row
// and row count stay as they were.
TEST_P(SessionsDb, NextSessionThatExistsAlreadyChangesNothing)
{
    addSession(1, "2016-17", false);
    addSession(2, "2015-16", true);
    EXPECT_THROW(openNextSession(db()), Refusal);
    EXPECT_EQ(activeSession(db()), "2015-16");
    EXPECT_EQ(count("select count(*) from Sessions"), 2);
}

// With no row there is no active session to follow, so openNextSession refuses. ensureFirstSession
// adds a row only while the table is empty, so the 2024 date is ignored.
TEST_P(SessionsDb, EmptyTableGetsTheFirstSessionOnce)
{
    EXPECT_EQ(activeSession(db()), "");
    EXPECT_THROW(openNextSession(db()), Refusal);
    EXPECT_TRUE(ensureFirstSession(db(), QDate(2023, 3, 5)));
    EXPECT_FALSE(ensureFirstSession(db(), QDate(2024, 3, 5)));
    EXPECT_EQ(activeSession(db()), "2023-24");
    EXPECT_EQ(db().scalar("select SNID from Sessions").toInt(), 1);
}

INSTANTIATE_DB_TEST_SUITE_P(SessionsDb);

} // namespace
