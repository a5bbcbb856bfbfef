// A whole marks sheet saved at once stores what saving the same marks one by one stores, and a
// bad row anywhere on the sheet stores nothing.
#include "ExamsFixture.h"

#include "core/Refusal.h"
#include "exams/ExamRules.h"

namespace school::test {
namespace {

// Four active pupils in class 5 section A, English out of 100 and Science out of 75 with a 25-mark
// practical.
class MarksSheetTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addSection(51, 5, "A");
        for (qint64 stid = 1; stid <= 4; ++stid)
            addPupil(stid, 5, 51);
        addSubject(5, 1, "English", 100);
        addSubject(5, 2, "Science", 75, 25, 25);
    }
    std::vector<Row> stored(qint64 exid)
    {
        // Sorted by pupil, then subject, so two snapshots compare row by row.
        return db().rows("select STID, SBID, MObt, PMObt, GMTotal, GMObt, inWords from StdExam "
                         "where EXID = ? and SchSession = ? order by STID, SBID",
                         {exid, kSession});
    }
};

TEST_P(MarksSheetTest, StoresWhatSavingMarkByMarkStores)
{
    struct Typed {
        qint64 stid;
        const char* theory;
        const char* practical;
    };
    // The lines mix absent, empty and zero-padded marks and, in Science, missing or absent
    // practicals.
    const Typed english[] = {{1, "67", ""}, {2, "A", ""}, {3, "", ""}, {4, "007", ""}};
    const Typed science[] = {{1, "50", "20"}, {2, "A", "A"}, {3, "A", "12"}, {4, "75", ""}};

    const qint64 exid = newExam();
    for (const Typed& t : english)
        mark(exid, t.stid, 5, 1, t.theory);
    for (const Typed& t : science)
        mark(exid, t.stid, 5, 2, t.theory, t.practical);
    const std::vector<Row> markByMark = stored(exid);

    // Clears every marks column, so the sheet save must write each column itself for the snapshots
    // to match.
    db().exec("update StdExam set MObt = '0', PMObt = null, GMTotal = null, GMObt = '0', inWords = null");
    const auto sheetOf = [](const auto& typed) {
        std::vector<exams::SheetMarks> sheet;
        for (const Typed& t : typed)
            sheet.push_back({t.stid, QString::fromLatin1(t.theory), QString::fromLatin1(t.practical)});
        return sheet;
    };
    // Returns the number of lines on the sheet, here 4 each.
    EXPECT_EQ(exams::saveMarksSheet(db(), allRights(), kSession, exid, 5, 1, sheetOf(english)), 4);
    EXPECT_EQ(exams::saveMarksSheet(db(), allRights(), kSession, exid, 5, 2, sheetOf(science)), 4);
    const std::vector<Row> bySheet = stored(exid);

    ASSERT_EQ(bySheet.size(), markByMark.size());
    for (std::size_t i = 0; i < bySheet.size(); ++i)
        for (int c = 0; c < bySheet[i].size(); ++c)
            EXPECT_EQ(bySheet[i][c].toString(), markByMark[i][c].toString()) << "row " << i << " column " << c;
}

TEST_P(MarksSheetTest, ABadRowAnywhereStoresNothing)
{
    const qint64 exid = newExam();
    const std::vector<Row> before = stored(exid);
    // Each sheet starts with a valid line for pupil 1, which must not be stored either.
    const std::vector<std::vector<exams::SheetMarks>> badSheets = {
        {{1, "50", ""}, {2, "101", ""}},    // above the paper's total
        {{1, "50", ""}, {2, "fifty", ""}},  // not a number
        {{1, "50", ""}, {77, "40", ""}},    // no marks row for this pupil
    };
    for (const auto& sheet : badSheets) {
        EXPECT_THROW(exams::saveMarksSheet(db(), allRights(), kSession, exid, 5, 1, sheet), Refusal);
        const std::vector<Row> after = stored(exid);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i], before[i]);
    }
    // Saving a sheet needs the Edit right of ExamResults.
    EXPECT_THROW(exams::saveMarksSheet(db(), allBut(Section::ExamResults, Right::Edit), kSession, exid, 5, 1,
                                       {{1, "50", ""}}),
                 RightsError);
}

// The sheet's rows are written together: only its class, subject and pupils change, and a pupil
// typed twice keeps the later marks, as saving row by row would.
TEST_P(MarksSheetTest, OnlyTheSheetsRowsChangeAndTheLaterOfTwoLinesCounts)
{
    addClass(6, "Six");
    addSection(61, 6, "A");
    addPupil(9, 6, 61);
    addSubject(6, 1, "English", 100);
    const qint64 exid = newExam();
    // These rows are not on the sheet: pupil 3 English, pupil 1 Science and pupil 9 of class 6.
    mark(exid, 3, 5, 1, "44");
    mark(exid, 1, 5, 2, "50", "20");
    mark(exid, 9, 6, 1, "60");
    const std::vector<Row> before = stored(exid);

    // 3 counts each typed line, the repeated pupil included; pupil 1's second line, "031" with
    // practical "9", wins.
    EXPECT_EQ(exams::saveMarksSheet(db(), allRights(), kSession, exid, 5, 1, {{1, "30", ""}, {2, "", ""}, {1, "031", "9"}}),
              3);
    std::vector<Row> expected = before;
    for (Row& r : expected) {
        // Only the English rows of pupils 1 and 2 change.
        if (r[1].toLongLong() != 1 || (r[0].toLongLong() != 1 && r[0].toLongLong() != 2))
            continue;
        // Pupil 1's "031" is stored as "31"; pupil 2's empty theory becomes "0".
        const QString theory = r[0].toLongLong() == 1 ? QStringLiteral("31") : QStringLiteral("0");
        r[2] = theory;
        // English has no practical paper, so pupil 1's typed "9" ends as kNoPractical.
        r[3] = exams::kNoPractical;
        r[4] = 100;
        r[5] = exams::grandObtained(theory, exams::kNoPractical);
        r[6] = exams::marksInWords(r[5].toString());
    }
    const std::vector<Row> after = stored(exid);
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        for (int c = 0; c < after[i].size(); ++c)
            EXPECT_EQ(after[i][c].toString(), expected[i][c].toString()) << "row " << i << " column " << c;
}

// More pupils than one statement carries: every one of them gets his own marks.
TEST_P(MarksSheetTest, ASheetLongerThanOneStatement)
{
    // Pupils 101 to 1102 (1002 of them) join section 51 in one execMany call.
    std::vector<QVariantList> pupils;
    for (qint64 stid = 101; stid <= 1102; ++stid)
        pupils.push_back({stid, stid, stid + 1000});
    db().execMany("insert into Student (SNO, sTID, Name, FName, ClassID, SecID, ACT, RollNo) values (?, ?, 'Pupil', 'Father', 5, 51, 1, ?)",
                  pupils);
    const qint64 exid = newExam();
    std::vector<exams::SheetMarks> sheet;
    for (qint64 stid = 1; stid <= 1102; ++stid)
        if (stid <= 4 || stid > 100)
            sheet.push_back({stid, stid % 7 == 0 ? QStringLiteral("A") : QString::number(stid % 101), QString()});
    ASSERT_EQ(sheet.size(), 1006u);
    EXPECT_EQ(exams::saveMarksSheet(db(), allRights(), kSession, exid, 5, 1, sheet), 1006);
    qint64 checked = 0;
    for (const Row& r : db().rows("select STID, MObt, GMObt, GMTotal from StdExam where EXID = ? and SchSession = ? and SBID = 1 "
                                  "order by STID",
                                  {exid, kSession})) {
        const qint64 stid = r[0].toLongLong();
        const QString want = stid % 7 == 0 ? QStringLiteral("A") : QString::number(stid % 101);
        EXPECT_EQ(r[1].toString(), want) << stid;
        // English has no practical, so the grand obtained equals the theory mark.
        EXPECT_EQ(r[2].toString(), want) << stid;
        EXPECT_EQ(r[3].toLongLong(), 100) << stid;
        ++checked;
    }
    EXPECT_EQ(checked, 1006);
    // The Science rows of every pupil keep their initial "0".
    EXPECT_EQ(count("select count(*) from StdExam where SBID = 2 and MObt <> '0'"), 0);
}

INSTANTIATE_DB_TEST_SUITE_P(MarksSheetTest);

} // namespace
} // namespace school::test
