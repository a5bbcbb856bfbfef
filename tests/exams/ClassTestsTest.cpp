// Class tests on both databases: defining a test makes a marks row per pupil and subject,
// marks and totals are stored per row, the result sheet pivots them by pupil and subject, and
// a deleted test takes its marks with it.
#include "ExamsFixture.h"

#include "core/Refusal.h"
#include "exams/ClassTests.h"
#include "exams/TestReports.h"

namespace school::test {
namespace {

class ClassTestsTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addClass(7, "Seven");   // no subjects
        addSection(51, 5, "A");
        addSection(52, 5, "B");
        addSection(71, 7, "A");
        addPupil(1, 5, 51, true, "Amna");
        addPupil(2, 5, 51, true, "Bilal");
        addPupil(3, 5, 52, true, "Cyra");
        addPupil(4, 5, 51, false, "Left");
        addPupil(5, 7, 71, true, "Dawood");
        db().exec("update Student set CNO = sTID * 10");
        addSubject(5, 1, "English", 100);
        addSubject(5, 2, "Maths", 100);
    }
    exams::TestSaved newTest(const QString& name, const QString& month = QStringLiteral("March-2017"))
    {
        return exams::saveTest(db(), allRights(), {kSession, "1", "1", name, month, false}, kSession);
    }
    exams::TestMarksSelection sel(qint64 testId, const QString& subject, qint64 secId = 51)
    {
        return {kSession, testId, 5, secId, subject};
    }
    void typeMarks(qint64 testId, const QString& subject, qint64 stid, const QString& marks)
    {
        exams::saveTestMarks(db(), allRights(), sel(testId, subject, stid == 3 ? 52 : 51), stid, marks, kSession);
    }
};

TEST_P(ClassTestsTest, SavingATestMakesAMarksRowPerActivePupilAndSubject)
{
    const exams::TestSaved t = newTest(QStringLiteral("March Test"));
    EXPECT_EQ(t.testId, 1);
    EXPECT_EQ(t.pupils, 3);      // the pupil who left and the class without subjects get none
    EXPECT_EQ(t.marksRows, 6);
    EXPECT_EQ(count("select count(*) from StdTest where STID in (4, 5)"), 0);
    EXPECT_EQ(text("select Mont from StdTest where STID = 1"), QStringLiteral("March-2017"));
    ASSERT_TRUE(exams::activeTest(db()));
    EXPECT_EQ(exams::activeTest(db())->name, QStringLiteral("March Test"));

    // A second new test while one is active, and a duplicate name, are refused.
    EXPECT_THROW(newTest(QStringLiteral("April Test")), Refusal);
    exams::closeActiveTest(db(), allRights());
    try {
        newTest(QStringLiteral("march test"));
        ADD_FAILURE() << "duplicate name";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), QStringLiteral("Test with this name already exist for this class. Can not add."));
    }
    // Editing renames and moves the month, nothing more.
    exams::saveTest(db(), allRights(), {kSession, "1", QString::number(t.sno), "March Test", "April-2017", true}, kSession);
    EXPECT_EQ(text("select Mont from Tests where SNO = ?", {t.sno}), QStringLiteral("April-2017"));
    EXPECT_EQ(count("select count(*) from StdTestMarks"), 6);
    EXPECT_THROW(exams::saveTest(db(), allBut(Section::TestManagement, Right::Save),
                                 {kSession, "2", "2", "May Test", "May-2017", false}, kSession),
                 RightsError);
    EXPECT_THROW(exams::saveTest(db(), allRights(), {kOldSession, "2", "2", "May Test", "May-2017", false}, kSession),
                 Refusal);
}

TEST_P(ClassTestsTest, MarksTotalsAndTheResultSheet)
{
    const qint64 id = newTest(QStringLiteral("March Test")).testId;
    // A new total: nothing for an empty box or 0.
    EXPECT_FALSE(exams::setTestTotal(db(), allRights(), sel(id, "English"), "", kSession));
    EXPECT_FALSE(exams::setTestTotal(db(), allRights(), sel(id, "English"), "0", kSession));
    EXPECT_TRUE(exams::setTestTotal(db(), allRights(), sel(id, "English"), "25", kSession));
    EXPECT_TRUE(exams::setTestTotal(db(), allRights(), sel(id, "Maths"), "20", kSession));
    // Section B keeps no total until it is set for it.
    EXPECT_EQ(count("select count(*) from StdTestMarks where Total is null and STID = 3"), 2);

    typeMarks(id, "English", 1, "21");
    typeMarks(id, "English", 2, "A");
    typeMarks(id, "Maths", 1, "007");
    try {
        typeMarks(id, "Maths", 2, "21");
        ADD_FAILURE() << "marks above the total";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), QStringLiteral("Obtained marks cannot be greater that total Marks. Please Correct."));
    }
    EXPECT_THROW(typeMarks(id, "Maths", 2, "1x"), Refusal);
    // A total below a mark already typed is refused too.
    EXPECT_THROW(exams::setTestTotal(db(), allRights(), sel(id, "English"), "20", kSession), Refusal);
    EXPECT_THROW(exams::saveTestMarks(db(), allBut(Section::TestManagement, Right::Edit), sel(id, "Maths"), 2, "5", kSession),
                 RightsError);

    const std::vector<Row> grid = exams::testMarksGrid(db(), sel(id, "English"));
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid[0][2].toString(), QStringLiteral("Amna"));
    EXPECT_EQ(grid[0][5].toLongLong(), 25);
    EXPECT_EQ(grid[0][6].toString(), QStringLiteral("21"));
    EXPECT_EQ(grid[1][6].toString(), QStringLiteral("A"));

    const exams::TestResult r = exams::testResult(db(), kSession, id, 5, 51);
    EXPECT_EQ(r.subjects, (QStringList{"English", "Maths"}));
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].marks, (QStringList{"21", "7"}));
    EXPECT_EQ(r.lines[0].totals, (QStringList{"25", "20"}));
    EXPECT_EQ(r.lines[1].marks, (QStringList{"A", ""}));

    // Once closed, the test's marks cannot change.
    exams::closeActiveTest(db(), allRights());
    EXPECT_THROW(typeMarks(id, "Maths", 2, "5"), Refusal);
    EXPECT_THROW(exams::testResult(db(), kSession, id, 7, 71), Refusal);   // no subjects
}

TEST_P(ClassTestsTest, AMissingMarksRowLeavesAGapAndShiftsNobody)
{
    const qint64 id = newTest(QStringLiteral("March Test")).testId;
    typeMarks(id, "English", 1, "10");
    typeMarks(id, "Maths", 1, "11");
    typeMarks(id, "English", 2, "20");
    typeMarks(id, "Maths", 2, "22");
    db().exec("delete from StdTestMarks where STID = 1 and ShortName = 'English'");
    const exams::TestResult r = exams::testResult(db(), kSession, id, 5, 51);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].marks, (QStringList{"", "11"}));
    EXPECT_EQ(r.lines[1].marks, (QStringList{"20", "22"}));
}

TEST_P(ClassTestsTest, ADeletedTestTakesItsMarksAndItsNumberIsNotUsedAgain)
{
    const exams::TestSaved first = newTest(QStringLiteral("March Test"));
    typeMarks(first.testId, "English", 1, "17");
    exams::deleteTest(db(), allRights(), kSession, first.sno, kSession);
    EXPECT_EQ(count("select count(*) from StdTestMarks"), 0);
    EXPECT_EQ(count("select count(*) from StdTest"), 0);

    // Marks rows left behind by an older program must not be inherited either.
    db().exec("insert into StdTestMarks (SchSession, TestID, STID, ShortName, Marks, Total) values (?, 4, 1, 'English', '9', 10)",
              {kSession});
    const exams::TestSaved second = newTest(QStringLiteral("March Test again"));
    EXPECT_EQ(second.testId, 5);
    const std::vector<Row> grid = exams::testMarksGrid(db(), sel(second.testId, "English"));
    ASSERT_EQ(grid.size(), 2u);
    for (const Row& r : grid) {
        EXPECT_TRUE(r[5].isNull());
        EXPECT_TRUE(r[6].isNull());
    }
}

TEST_P(ClassTestsTest, ASubjectAddedAfterTheTestAsksForTheTestToBeSavedAgain)
{
    const exams::TestSaved t = newTest(QStringLiteral("March Test"));
    addSubject(5, 3, "Urdu", 100);
    try {
        exams::testMarksGrid(db(), sel(t.testId, "Urdu"));
        ADD_FAILURE() << "no rows for the new subject";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), QStringLiteral("Save the test fist please"));
    }
    // Saving the active test again makes them; the marks typed stay.
    typeMarks(t.testId, "English", 1, "30");
    const exams::TestSaved again =
        exams::saveTest(db(), allRights(), {kSession, "1", QString::number(t.sno), "March Test", "March-2017", true}, kSession);
    EXPECT_EQ(again.marksRows, 3);
    EXPECT_EQ(exams::testMarksGrid(db(), sel(t.testId, "Urdu")).size(), 2u);
    EXPECT_EQ(text("select Marks from StdTestMarks where STID = 1 and ShortName = 'English'"), QStringLiteral("30"));
}

TEST_P(ClassTestsTest, TheMarksSheetAndAResultSheetOfTwelveSubjects)
{
    for (int i = 3; i <= 12; ++i)
        addSubject(5, i, QStringLiteral("Sub%1").arg(i, 2, 10, QLatin1Char('0')), 50);
    const qint64 id = newTest(QStringLiteral("March Test")).testId;
    exams::setTestTotal(db(), allRights(), sel(id, "English"), "25", kSession);
    typeMarks(id, "English", 1, "21");
    typeMarks(id, "English", 2, "A");
    typeMarks(id, "Sub12", 2, "4");

    const report::ReportDocument sheet =
        exams::runExamReport(db(), exams::testMarksEntryReport(sel(id, "English"), "English Language", "March Test"));
    EXPECT_EQ(sheet.textsNamed(0, "Label1"), QStringList{"Subject : English Language,   Test : March Test,  Session: 2016-17"});
    EXPECT_EQ(sheet.textsNamed(0, "Text2"), (QStringList{"Amna", "Bilal"}));
    EXPECT_EQ(sheet.textsNamed(0, "Text5"), (QStringList{"21", "A"}));

    const QStringList subjects = exams::testResult(db(), kSession, id, 5, 51).subjects;
    ASSERT_EQ(subjects.size(), 12);
    const exams::ExamReportJob job =
        exams::testResultsReport(subjects, kSession, id, 5, 51, "March-2017", "Five", "A");
    EXPECT_EQ(job.layout.page.orientation, QPageLayout::Landscape);
    const report::ReportDocument doc = exams::runExamReport(db(), job);
    EXPECT_EQ(doc.textsNamed(0, "Label20"), QStringList{" Class : Five,    Section : A"});
    EXPECT_EQ(doc.textsNamed(0, "Text3"), (QStringList{"21", "A"}));      // English marks
    EXPECT_EQ(doc.textsNamed(0, "Text4"), (QStringList{"25", "25"}));     // English total
    EXPECT_EQ(doc.textsNamed(0, "Text25"), QStringList{"4"});       // the twelfth subject (empty texts are not laid out)
}

// A sheet of marks is written together: it stores what typing the marks one by one stores,
// touches only its subject and pupils, keeps the later of two lines for one pupil, and a bad
// line anywhere stores nothing.
TEST_P(ClassTestsTest, TheMarksSheetStoresWhatTypingOneByOneStores)
{
    const qint64 id = newTest(QStringLiteral("March Test")).testId;
    exams::setTestTotal(db(), allRights(), sel(id, "English"), "25", kSession);
    const auto marksOf = [&](const QString& subject) {
        QStringList out;
        for (const Row& r : db().rows("select STID, Marks, Total from StdTestMarks where ShortName = ? order by STID", {subject}))
            out << r[0].toString() + ':' + (r[1].isNull() ? QStringLiteral("-") : r[1].toString()) + ':' +
                       (r[2].isNull() ? QStringLiteral("-") : r[2].toString());
        return out.join(' ');
    };
    typeMarks(id, "Maths", 1, "11");
    typeMarks(id, "English", 1, "007");
    typeMarks(id, "English", 2, "");
    typeMarks(id, "English", 3, " A ");
    const QString english = marksOf("English");
    const QString maths = marksOf("Maths");
    EXPECT_EQ(english, QStringLiteral("1:7:25 2:0:25 3:A:-"));

    db().exec("update StdTestMarks set Marks = null where ShortName = 'English'");
    EXPECT_EQ(exams::saveTestMarksSheet(db(), allRights(), sel(id, "English"), {{1, "20"}, {2, ""}, {3, " A "}, {1, "007"}},
                                        kSession),
              4);
    EXPECT_EQ(marksOf("English"), english);
    EXPECT_EQ(marksOf("Maths"), maths);

    const std::vector<std::vector<std::pair<qint64, QString>>> bad = {
        {{1, "5"}, {2, "26"}},   // above the total
        {{1, "5"}, {2, "x"}},    // not a number
        {{1, "5"}, {5, "3"}},    // a pupil without a marks row of this test
    };
    for (const auto& sheet : bad) {
        EXPECT_THROW(exams::saveTestMarksSheet(db(), allRights(), sel(id, "English"), sheet, kSession), Refusal);
        EXPECT_EQ(marksOf("English"), english);
    }
    EXPECT_THROW(exams::saveTestMarksSheet(db(), allBut(Section::TestManagement, Right::Edit), sel(id, "English"), {{1, "5"}},
                                           kSession),
                 RightsError);
    EXPECT_EQ(exams::saveTestMarksSheet(db(), allRights(), sel(id, "English"), {}, kSession), 0);
    exams::closeActiveTest(db(), allRights());
    EXPECT_THROW(exams::saveTestMarksSheet(db(), allRights(), sel(id, "English"), {{1, "5"}}, kSession), Refusal);
    EXPECT_EQ(marksOf("English"), english);
}

// A sheet longer than one statement's share of pupils (a whole school typed as one sheet) is
// read and written in parts: every row ends as typing the marks one by one leaves it, a pupil
// typed twice keeps his later marks even when his two lines fall into different parts, and a
// bad line in the last part stores nothing of the first.
TEST_P(ClassTestsTest, ALongSheetStoresWhatTypingOneByOneStores)
{
    constexpr qint64 kFirst = 100, kPupils = 1100;
    {
        Transaction tx(db());
        for (qint64 stid = kFirst; stid < kFirst + kPupils; ++stid)
            addPupil(stid, 5, 51);
        tx.commit();
    }
    const qint64 id = newTest(QStringLiteral("Long Test")).testId;
    const exams::TestMarksSelection english = sel(id, "English");
    exams::setTestTotal(db(), allRights(), english, "50", kSession);
    std::vector<std::pair<qint64, QString>> sheet;
    for (qint64 stid = kFirst + kPupils - 1; stid >= kFirst; --stid)   // backwards: not in key order
        sheet.emplace_back(stid, stid % 17 == 0 ? QStringLiteral("A") : QString::number(stid % 51));
    sheet.emplace_back(kFirst + kPupils - 1, QStringLiteral("49"));     // typed again at the end of the sheet
    sheet.emplace_back(1, QStringLiteral("12"));
    const auto marksOf = [&] {
        QStringList out;
        for (const Row& r : db().rows("select STID, ShortName, Marks, Total from StdTestMarks order by STID, ShortName"))
            out << r[0].toString() + ':' + r[1].toString() + ':' + (r[2].isNull() ? QStringLiteral("-") : r[2].toString()) +
                       ':' + (r[3].isNull() ? QStringLiteral("-") : r[3].toString());
        return out;
    };

    for (const auto& [stid, marks] : sheet)
        exams::saveTestMarks(db(), allRights(), english, stid, marks, kSession);
    const QStringList oneByOne = marksOf();
    db().exec("update StdTestMarks set Marks = null");
    EXPECT_EQ(exams::saveTestMarksSheet(db(), allRights(), english, sheet, kSession), int(sheet.size()));
    EXPECT_EQ(marksOf(), oneByOne);

    db().exec("update StdTestMarks set Marks = null");
    std::vector<std::pair<qint64, QString>> bad = sheet;
    bad.back().second = QStringLiteral("51");   // above the total, in the last part
    EXPECT_THROW(exams::saveTestMarksSheet(db(), allRights(), english, bad, kSession), Refusal);
    EXPECT_EQ(db().scalar("select count(*) from StdTestMarks where Marks is not null").toLongLong(), 0);
    bad.back() = {5, QStringLiteral("3")};      // a pupil of the class without the subject
    EXPECT_THROW(exams::saveTestMarksSheet(db(), allRights(), english, bad, kSession), Refusal);
    EXPECT_EQ(db().scalar("select count(*) from StdTestMarks where Marks is not null").toLongLong(), 0);
}

// A section's sheets saved together store what "Set" and the marks sheet store subject by
// subject: every column of every marks row, a pupil of another section on a sheet, a subject
// given twice, a blank total that leaves the totals alone. A refusal in any sheet stores
// nothing of the others.
TEST_P(ClassTestsTest, TheSectionsSheetsTogetherStoreWhatSheetBySheetStores)
{
    addSubject(5, 3, "Science", 50);
    const qint64 id = newTest(QStringLiteral("March Test")).testId;
    const exams::TestMarksSelection section{kSession, id, 5, 51, {}};
    const std::vector<exams::TestSubjectSheet> sheets = {
        {"English", "25", {{1, "20"}, {2, ""}, {1, "007"}}},
        {"Maths", " 30 ", {{2, "30"}, {1, "A"}, {3, "12"}}},   // pupil 3 sits in section B: no total for him
        {"Science", "", {{1, "9"}}},                           // no total typed
        {"English", "40", {{2, "39"}}},                        // the same subject again
        {"Maths", "0", {}},
    };
    const auto allMarks = [&] {
        QStringList out;
        for (const Row& r : db().rows("select SchSession, TestID, STID, ShortName, Marks, Total from StdTestMarks "
                                      "order by STID, ShortName"))
            out << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                               r[4].isNull() ? QStringLiteral("-") : r[4].toString(),
                               r[5].isNull() ? QStringLiteral("-") : r[5].toString()}
                       .join(':');
        return out;
    };
    const QStringList before = allMarks();
    int lines = 0;
    for (const exams::TestSubjectSheet& sheet : sheets) {
        exams::TestMarksSelection s = section;
        s.shortName = sheet.shortName;
        exams::setTestTotal(db(), allRights(), s, sheet.total, kSession);
        lines += exams::saveTestMarksSheet(db(), allRights(), s, sheet.marks, kSession);
    }
    const QStringList sheetBySheet = allMarks();
    ASSERT_NE(sheetBySheet, before);
    db().exec("update StdTestMarks set Marks = null, Total = null");
    ASSERT_EQ(allMarks(), before);
    EXPECT_EQ(exams::saveTestSectionSheets(db(), allRights(), section, sheets, kSession), lines);
    EXPECT_EQ(allMarks(), sheetBySheet);

    // Refusals, each in the last sheet: nothing of the first is stored.
    db().exec("update StdTestMarks set Marks = null, Total = null");
    const std::vector<exams::TestSubjectSheet> bad[] = {
        {sheets[0], {"Maths", "x", {}}},                 // a total that is not a number
        {sheets[0], {"English", "5", {}}},               // a total below marks typed (7) on the first sheet
        {sheets[0], {"Maths", "5", {{1, "6"}}}},         // marks above the total
        {sheets[0], {"Maths", "5", {{1, "b"}}}},         // marks that are not a number
        {sheets[0], {"Maths", "5", {{5, "1"}}}},         // a pupil without a marks row of the test
    };
    for (const auto& b : bad) {
        EXPECT_THROW(exams::saveTestSectionSheets(db(), allRights(), section, b, kSession), Refusal);
        EXPECT_EQ(allMarks(), before);
    }
    EXPECT_THROW(exams::saveTestSectionSheets(db(), allBut(Section::TestManagement, Right::Edit), section, sheets, kSession),
                 RightsError);
    EXPECT_THROW(exams::saveTestSectionSheets(db(), allRights(), section, sheets, QStringLiteral("2099-00")), Refusal);
    exams::closeActiveTest(db(), allRights());
    EXPECT_THROW(exams::saveTestSectionSheets(db(), allRights(), section, sheets, kSession), Refusal);
    EXPECT_EQ(allMarks(), before);
}

INSTANTIATE_DB_TEST_SUITE_P(ClassTestsTest);

// The month list, without a database.
TEST(TestMonths, FollowTodayOrTheActiveTestsOwnYear)
{
    const struct {
        QDate today;
        const char* active;
        QStringList months;
    } cases[] = {
        {{2026, 12, 15}, nullptr, {"November-2026", "December-2026", "January-2027"}},
        {{2026, 12, 1}, nullptr, {"November-2026", "December-2026", "January-2027"}},
        {{2026, 1, 31}, nullptr, {"January-2026", "February-2026"}},
        {{2026, 6, 10}, nullptr, {"May-2026", "June-2026", "July-2026"}},
        {{2026, 12, 15}, "November-2026", {"December-2026", "January-2027"}},
        {{2027, 3, 2}, "November-2026", {"December-2026", "January-2027"}},
        {{2026, 1, 5}, "December-2025", {"January-2026", "February-2026"}},
        {{2026, 5, 5}, "not a month", {"April-2026", "May-2026", "June-2026"}},
    };
    for (const auto& c : cases) {
        const std::optional<QString> active = c.active ? std::optional<QString>(QString::fromLatin1(c.active)) : std::nullopt;
        EXPECT_EQ(exams::testMonthChoices(c.today, active), c.months) << c.today.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(exams::testMonthDate("March-2024"), QDate(2024, 3, 1));
    EXPECT_FALSE(exams::testMonthDate("Mar-2024").isValid());
}

} // namespace
} // namespace school::test
