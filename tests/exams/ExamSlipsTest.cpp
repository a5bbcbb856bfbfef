// Roll numbers in their four modes (marks always stay with their pupil), the date sheet, the
// workstations' own exam-card lists and the escaped HTML of slips and cards, on both databases.
#include "ExamsFixture.h"

#include "core/Refusal.h"
#include "exams/DateSheet.h"
#include "exams/ExamSlips.h"
#include "exams/RollNumbers.h"

namespace school::test {
namespace {

using exams::RollNoMode;
using exams::SerialOrder;

// Sets up classes 5 and 6 with five pupils of both genders, marks in one exam and compiled
// summaries. It then checks, on each database, roll number allotment in Format, Serial, StudentId
// and Manual modes, the refresh of roll numbers, the rights checks, the date sheet,
// per-workstation exam card lists and the HTML of slips and cards. Roll numbers are stored in
// Student, StdExamSummary and StdExam, and the tests read all three. marks() gives a text
// fingerprint of every marks row, which proves that renumbering never moves or drops a mark.
class ExamSlipsTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addClass(6, "Six");
        addSection(51, 5, "A");
        addSection(61, 6, "A");
        pupil(1, 5, 51, "Female", "Zara");
        pupil(2, 5, 51, "Male", "Bilal");
        pupil(3, 6, 61, "Male", "Ahmad");
        pupil(4, 6, 61, "Female", "Amna");
        pupil(5, 5, 51, "Male", "Umar");
        addSubject(5, 1, "English", 100);
        addSubject(5, 2, "Science", 75, 25, 25);
        addSubject(6, 1, "English", 100);
        exid = newExam();
        mark(exid, 1, 5, 1, "61");
        mark(exid, 2, 5, 1, "72");
        mark(exid, 3, 6, 1, "A");
        // Umar's Science has both a theory and a practical figure, so the fingerprint also covers
        // PMObt.
        mark(exid, 5, 5, 2, "40", "20");
        compile(exid);
    }
    // addPupil takes no gender, so it is set afterwards; the roll number orders depend on it.
    void pupil(qint64 stid, qint64 classId, qint64 secId, const char* gender, const char* name)
    {
        addPupil(stid, classId, secId, true, QString::fromLatin1(name));
        db().exec("update Student set Gender = ? where sTID = ?", {QString::fromLatin1(gender), stid});
    }
    // STID:MObt of every marks row of the exam, in pupil and subject order: what must survive.
    QString marks()
    {
        QStringList out;
        for (const Row& r : db().rows("select STID, SBID, MObt, PMObt from StdExam where EXID = ? and SchSession = ? "
                                      "order by STID, ClassID, SBID",
                                      {exid, kSession}))
            out << r[0].toString() + '/' + r[1].toString() + ':' + r[2].toString() + '+' + r[3].toString();
        return out.join(' ');
    }
    qint64 examRoll(qint64 stid)
    {
        // Reads the roll number from the pupil's subject 1 marks row; every class here has a
        // subject 1.
        return count("select RollNo from StdExam where EXID = ? and SchSession = ? and STID = ? and SBID = 1", {exid, kSession, stid});
    }
    qint64 summaryRoll(qint64 stid)
    {
        return count("select RollNo from StdExamSummary where EXID = ? and SchSession = ? and STID = ?", {exid, kSession, stid});
    }
    qint64 exid = 0;
};

TEST_P(ExamSlipsTest, FormatCountsOverTheSchoolWithBoyOrGirl)
{
    const QString before = marks();
    // A Format number is the class, the last two digits of the given date's year, B or G, and a
    // serial counted over the whole school. The 2026 date gives 526 for class 5 and 626 for class
    // 6.
    exams::allotRollNumbers(db(), allRights(), RollNoMode::Format, SerialOrder::BoysFirst, kSession, QDate(2026, 3, 1));
    // Class 5 by name: Bilal, Umar, Zara; then class 6: Ahmad, Amna.
    const struct { qint64 stid; const char* rns; } cases[] = {
        {2, "526-B-1"}, {5, "526-B-2"}, {1, "526-G-3"}, {3, "626-B-4"}, {4, "626-G-5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stid);
        // The same text must reach Student, the summary row and the exam's marks rows.
        EXPECT_EQ(text("select RNs from Student where sTID = ?", {c.stid}), QString::fromLatin1(c.rns));
        EXPECT_EQ(text("select RNs from StdExamSummary where STID = ? and EXID = ?", {c.stid, exid}), QString::fromLatin1(c.rns));
        EXPECT_EQ(text("select max(RNs) from StdExam where STID = ? and EXID = ?", {c.stid, exid}), QString::fromLatin1(c.rns));
    }
    // Class 12, year 2009 and a girl give 1209-G-30 for serial 30.
    EXPECT_EQ(exams::formattedRollNo(12, 2009, false, 30), QStringLiteral("1209-G-30"));
    EXPECT_EQ(marks(), before);
}

TEST_P(ExamSlipsTest, SerialNumbersEveryBoyBeforeTheFirstGirlOrClassWise)
{
    const QString before = marks();
    exams::allotRollNumbers(db(), allRights(), RollNoMode::Serial, SerialOrder::BoysFirst, kSession);
    // Boys: 2, 5 (class 5), 3 (class 6); girls: 1 (class 5), 4 (class 6).
    const qint64 boysFirst[][2] = {{2, 1}, {5, 2}, {3, 3}, {1, 4}, {4, 5}};
    for (const auto& c : boysFirst) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(count("select RollNo from Student where sTID = ?", {c[0]}), c[1]);
        EXPECT_EQ(summaryRoll(c[0]), c[1]);
        EXPECT_EQ(examRoll(c[0]), c[1]);
    }
    // ClassMixed numbers class by class without splitting by gender: class 5 takes 1 to 3 for
    // pupils 1, 2 and 5, and class 6 takes 4 and 5.
    exams::allotRollNumbers(db(), allRights(), RollNoMode::Serial, SerialOrder::ClassMixed, kSession);
    const qint64 mixed[][2] = {{1, 1}, {2, 2}, {5, 3}, {3, 4}, {4, 5}};
    for (const auto& c : mixed) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(count("select RollNo from Student where sTID = ?", {c[0]}), c[1]);
        EXPECT_EQ(examRoll(c[0]), c[1]);
    }
    EXPECT_EQ(marks(), before);
}

TEST_P(ExamSlipsTest, StudentIdAndManualModesWriteTheExamRowsByPupil)
{
    const QString before = marks();
    // StudentId mode uses each pupil's STID as the roll number, so pupil 4 gets 4 and pupil 3 gets
    // 3.
    exams::allotRollNumbers(db(), allRights(), RollNoMode::StudentId, SerialOrder::BoysFirst, kSession);
    EXPECT_EQ(count("select RollNo from Student where sTID = 4"), 4);
    EXPECT_EQ(summaryRoll(4), 4);
    EXPECT_EQ(examRoll(3), 3);
    // Two pupils typed the same number by hand: each keeps his own marks.
    exams::setRollNumber(db(), allRights(), 1, "77", false);
    exams::setRollNumber(db(), allRights(), 2, "77", false);
    // Manual mode carries the number typed into Student over to the exam rows, so pupils 1 and 2
    // both get 77. The unchanged fingerprint shows that each kept his own marks.
    exams::allotRollNumbers(db(), allRights(), RollNoMode::Manual, SerialOrder::BoysFirst, kSession);
    EXPECT_EQ(examRoll(1), 77);
    EXPECT_EQ(summaryRoll(2), 77);
    EXPECT_EQ(marks(), before);
    // A roll number containing a letter is refused, and the stored 77 stays.
    EXPECT_THROW(exams::setRollNumber(db(), allRights(), 1, "7a", false), Refusal);
    EXPECT_EQ(count("select RollNo from Student where sTID = 1"), 77);
}

TEST_P(ExamSlipsTest, RefreshKeepsEveryMarkAndMakesTheNewcomersRows)
{
    const QString before = marks();
    // A roll number nobody holds any more, a pupil admitted after the exam was made, and a
    // pupil whose roll number was cleared: nothing of theirs is deleted.
    db().exec("update Student set RollNo = 999 where sTID = 1");
    db().exec("update Student set RollNo = null where sTID = 2");
    pupil(7, 5, 51, "Male", "Newcomer");
    exams::setRollNumber(db(), allRights(), 7, "70", false);
    const exams::RollNoRefresh r = exams::refreshRollNumbers(db(), allRights(), kSession, 5, 51);
    // Two new rows, one for each of the newcomer's two class 5 subjects.
    EXPECT_EQ(r.marksRowsAdded, 2);
    EXPECT_EQ(examRoll(1), 999);
    EXPECT_EQ(summaryRoll(1), 999);
    // Bilal's cleared roll number reads back as 0.
    EXPECT_EQ(examRoll(2), 0);
    EXPECT_EQ(examRoll(7), 70);
    // Every marks entry from before must still be present; the newcomer's new rows are allowed as
    // extras.
    for (const QString& kept : before.split(' '))
        EXPECT_TRUE(marks().split(' ').contains(kept)) << kept.toStdString();
}

TEST_P(ExamSlipsTest, RollNumbersAndDateSheetsNeedTheExaminationBasicsRights)
{
    const QString before = marks();
    const qint64 roll = examRoll(1);
    // Roll numbers and the date sheet need ExaminationBasics rights: Save to allot, refresh or
    // create, Edit to change one pupil's number or an existing row, and Delete to remove one.
    EXPECT_THROW(exams::allotRollNumbers(db(), allBut(Section::ExaminationBasics, Right::Save), RollNoMode::StudentId,
                                         SerialOrder::BoysFirst, kSession),
                 RightsError);
    EXPECT_THROW(exams::refreshRollNumbers(db(), allBut(Section::ExaminationBasics, Right::Save), kSession, 5, 51), RightsError);
    EXPECT_THROW(exams::setRollNumber(db(), allBut(Section::ExaminationBasics, Right::Edit), 1, "5", false), RightsError);
    EXPECT_EQ(examRoll(1), roll);
    exams::DateSheetInput in{kSession, exid, 5, 1, QDate(2017, 3, 6), "9.00 AM", "12.00 PM"};
    EXPECT_THROW(exams::saveDateSheetRow(db(), allBut(Section::ExaminationBasics, Right::Save), in, kSession), RightsError);
    exams::saveDateSheetRow(db(), allRights(), in, kSession);
    in.fromTime = "10.00 AM";
    // The row exists now, so saving it again needs Edit rather than Save.
    EXPECT_THROW(exams::saveDateSheetRow(db(), allBut(Section::ExaminationBasics, Right::Edit), in, kSession), RightsError);
    EXPECT_THROW(exams::deleteDateSheetRow(db(), allBut(Section::ExaminationBasics, Right::Delete), kSession, exid, 5, 1),
                 RightsError);
    // The refused edit leaves the stored 9.00 AM in place.
    EXPECT_EQ(text("select FromTime from DateSheet where ClassID = 5 and SBID = 1"), QStringLiteral("9.00 AM"));
    EXPECT_EQ(marks(), before);
}

TEST_P(ExamSlipsTest, DateSheetShowsEverySubjectButWritesOnlyOnSave)
{
    auto grid = [&] {
        // dateSheetGrid lists every subject of the class, with or without a stored row.
        const Query q = exams::dateSheetGrid(db(), kSession, exid, 5);
        return db().rows(q.sql, q.binds);
    };
    std::vector<Row> g = grid();
    ASSERT_EQ(g.size(), 2u);
    // An unsaved subject has no date and shows the default times 9.00 AM and 12.00 PM.
    EXPECT_TRUE(g[0][0].isNull());
    EXPECT_EQ(g[0][4].toString(), QStringLiteral("9.00 AM"));
    EXPECT_EQ(g[1][5].toString(), QStringLiteral("12.00 PM"));
    EXPECT_EQ(count("select count(*) from DateSheet"), 0);   // looking writes nothing

    exams::DateSheetInput in{kSession, exid, 5, 2, QDate(2017, 3, 6), "9.00 AM", ""};
    try {
        exams::saveDateSheetRow(db(), allRights(), in, kSession);
        ADD_FAILURE();
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), QStringLiteral("Enter ending time please."));
        EXPECT_EQ(r.title(), QStringLiteral("Time"));
    }
    in.toTime = "11.30 AM";
    exams::saveDateSheetRow(db(), allRights(), in, kSession);
    // The day name is worked out from the date, 6 March 2017 being a Monday, and the subject name
    // is stored with the row.
    EXPECT_EQ(text("select DY from DateSheet where SBID = 2"), QStringLiteral("Monday"));
    EXPECT_EQ(text("select Subject from DateSheet where SBID = 2"), QStringLiteral("Science"));
    g = grid();
    ASSERT_EQ(g.size(), 2u);
    // Science, which now has a date, comes before the undated English.
    EXPECT_EQ(g[0][2].toLongLong(), 2);   // dated rows first
    EXPECT_EQ(toDate(g[0][0]), QDate(2017, 3, 6));

    // A closed exam's date sheet is shown as stored but cannot be saved.
    exams::closeActiveExam(db(), allRights());
    // Once the exam is closed only stored rows are listed, here the one Science row. Saving is
    // refused, but deleting still works.
    EXPECT_EQ(grid().size(), 1u);
    EXPECT_THROW(exams::saveDateSheetRow(db(), allRights(), in, kSession), Refusal);
    exams::deleteDateSheetRow(db(), allRights(), kSession, exid, 5, 2);
    EXPECT_EQ(count("select count(*) from DateSheet"), 0);
}

TEST_P(ExamSlipsTest, EachWorkstationKeepsItsOwnExamCardList)
{
    // Each workstation name has its own list: one pupil can be on both OFFICE-1 and OFFICE-2, but
    // a second add to the same list is refused.
    exams::addExamCardPupil(db(), "OFFICE-1", 1);
    exams::addExamCardPupil(db(), "OFFICE-1", 2);
    exams::addExamCardPupil(db(), "OFFICE-2", 1);
    try {
        exams::addExamCardPupil(db(), "OFFICE-1", 2);
        ADD_FAILURE();
    } catch (const Refusal& r) {
        EXPECT_EQ(r.title(), QStringLiteral("Duplicate"));
        EXPECT_EQ(r.message(), QStringLiteral("This student is already exist in the list."));
    }
    // Clearing OFFICE-2 leaves the two pupils on OFFICE-1 alone.
    exams::clearExamCardPupils(db(), "OFFICE-2");
    const Query one = exams::examCardList("OFFICE-1");
    EXPECT_EQ(db().rows(one.sql, one.binds).size(), 2u);
    const Query two = exams::examCardList("OFFICE-2");
    EXPECT_EQ(db().rows(two.sql, two.binds).size(), 0u);
    exams::removeExamCardPupil(db(), "OFFICE-1", 1);
    EXPECT_EQ(db().rows(one.sql, one.binds).size(), 1u);
}

TEST_P(ExamSlipsTest, EveryValueInTheSlipsAndCardsIsEscaped)
{
    db().exec("update Student set Name = ?, FName = ? where sTID = 2",
              {QStringLiteral("<b>O'Brien & Sons</b>"), QStringLiteral("\"Dad\" <script>")});
    exams::DateSheetInput in{kSession, exid, 5, 1, QDate(2017, 3, 6), "<i>9</i>", "12 & 1"};
    exams::saveDateSheetRow(db(), allRights(), in, kSession);
    // Slips print names in capitals, so the tag letters become B before escaping. The time text
    // typed into the date sheet is escaped as well.
    const QString slips = exams::rollNumberSlipsHtml(db(), {2, 0, 0}, kSession, QStringLiteral("Mar-2017"), 2).text();
    EXPECT_TRUE(slips.contains(QStringLiteral("&lt;B&gt;O&#39;BRIEN &amp; SONS&lt;/B&gt;"))) << slips.toStdString();
    EXPECT_FALSE(slips.contains(QStringLiteral("<b>O'Brien")));
    EXPECT_TRUE(slips.contains(QStringLiteral("&lt;i&gt;9&lt;/i&gt;")));
    EXPECT_FALSE(slips.contains(QStringLiteral("<script>")));

    exams::addExamCardPupil(db(), "OFFICE-1", 2);
    // Cards keep the name's own case, the caption passed in is escaped like any other value, and a
    // caption of blanks only is refused.
    const QString cards = exams::examCardsHtml(db(), true, "OFFICE-1", {}, QStringLiteral("Grammar & <Co>"),
                                               QStringLiteral("Mar-2017"), kSession)
                              .text();
    EXPECT_TRUE(cards.contains(QStringLiteral("&lt;b&gt;O&#39;Brien &amp; Sons&lt;/b&gt;"))) << cards.toStdString();
    EXPECT_TRUE(cards.contains(QStringLiteral("Grammar &amp; &lt;Co&gt;")));
    EXPECT_FALSE(cards.contains(QStringLiteral("<b>O'Brien")));
    EXPECT_THROW(exams::examCardsHtml(db(), true, "OFFICE-1", {}, "  ", "Mar-2017", kSession), Refusal);
}

TEST_P(ExamSlipsTest, OneSlipAsWritten)
{
    // Pupil 3 is in class 6, whose only subject is English, and the slip takes this date sheet
    // row.
    exams::saveDateSheetRow(db(), allRights(), {kSession, exid, 6, 1, QDate(2017, 3, 7), "9.00 AM", "12.00 PM"}, kSession);
    const QString html = exams::rollNumberSlipsHtml(db(), {3, 0, 0}, kSession, QStringLiteral("Mar-2017"), 1).text();
    // Only the text from the first slip onward is compared, and startsWith lets anything after
    // that expected block differ.
    const QString body = html.mid(html.indexOf(QStringLiteral("<div class=\"slip\">")));
    // The date is printed as day, month name and year, with the day name worked out from it (7
    // March 2017 is a Tuesday), and the photo is named after the STID.
    const QString expected = QStringLiteral(
        "<div class=\"slip\">\n"
        "<table width=\"600\"><tr><td><img src=\"\" width=\"40\" height=\"50\"></td><td align=\"center\"><font size=\"4\"><b></b></font>"
        "<br>Roll # Slip for First Term</td><td align=\"right\"><img src=\"3.jpg\" width=\"45\" height=\"50\"></td></tr></table>\n"
        "<table width=\"600\"><tr><td>Name    : AHMAD</td><td>STID :  3</td><td rowspan=\"3\" align=\"right\">Roll No: "
        "<font size=\"6\"><b>1003</b></font></td></tr><tr><td>F.Name :  FATHER</td><td>Class :  Six</td></tr>"
        "<tr><td>Fee :  0</td><td>Section :  A</td></tr></table>\n"
        "<table width=\"600\" border=\"1\" cellpadding=\"2\"><tr><th>Date</th><th>Day</th><th>Subject</th><th>From Time</th>"
        "<th>To Time</th></tr>\n"
        "<tr><td>07-Mar-2017</td><td>Tuesday</td><td>English</td><td>9.00 AM</td><td>12.00 PM</td></tr>\n"
        "</table></div>\n"
        "<br>\n");
    EXPECT_TRUE(body.startsWith(expected)) << body.toStdString();
}

TEST_P(ExamSlipsTest, NoSlipsForASectionWithoutRollNumbers)
{
    // With every roll number in class 6 cleared, section 61 has no slip to print and the call is
    // refused.
    db().exec("update Student set RollNo = null where ClassID = 6");
    try {
        exams::rollNumberSlipsHtml(db(), {0, 6, 61}, kSession, QStringLiteral("Mar-2017"), 4);
        ADD_FAILURE();
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), QStringLiteral("No record found"));
        EXPECT_EQ(r.title(), QStringLiteral("No Record"));
    }
}

TEST_P(ExamSlipsTest, SearchTextIsBoundAndTakenAsTyped)
{
    db().exec("update Student set Name = ? where sTID = 4", {QStringLiteral("50%_off'; drop table Student; --")});
    // The search text is bound as a parameter and matched as typed, so only pupil 4 is found, and
    // Student is still there for the next query.
    const Query q = exams::pupilSearch(QStringLiteral("%_off'; drop"));
    const std::vector<Row> r = db().rows(q.sql, q.binds);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toLongLong(), 4);
    // A lone underscore matches only the one name that contains it, so _ is not taken as a
    // wildcard.
    const Query none = exams::pupilSearch(QStringLiteral("_"));
    EXPECT_EQ(db().rows(none.sql, none.binds).size(), 1u);
}

} // namespace

INSTANTIATE_DB_TEST_SUITE_P(ExamSlipsTest);

} // namespace school::test
