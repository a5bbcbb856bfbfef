// Saving an exam (re-runnable, the chosen session only, keyed by pupil) and marks entry on
// both databases.
#include "ExamsFixture.h"

#include "core/Refusal.h"

namespace school::test {
namespace {

// Each test starts with classes 5 and 6, pupils 1 and 2 in the two sections of class 5, pupil 3
// and the inactive pupil 9 in class 6, and three subjects.
class ExamStructureTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        // When the base fixture skipped the test, no rows are inserted.
        if (IsSkipped())
            return;
        addClass(5, "Five");
        addClass(6, "Six");
        addSection(51, 5, "A");
        addSection(52, 5, "B");
        addSection(61, 6, "A");
        addPupil(1, 5, 51);
        addPupil(2, 5, 52);
        addPupil(3, 6, 61);
        addPupil(9, 6, 61, false);   // left the school
        addSubject(5, 1, "English", 100);
        // Science has a 25-mark practical, so its grand total is 75 + 25 = 100 and its practical
        // pass mark is 25 / 3 = 8.
        addSubject(5, 2, "Science", 75, 25, 25);
        addSubject(6, 1, "English", 100);
    }
    // Counts only the current session's rows of the exam, so rows with the same EXID in
    // kOldSession are left out.
    qint64 rows(qint64 exid) { return count("select count(*) from StdExam where EXID = ? and SchSession = ?", {exid, kSession}); }
};

TEST_P(ExamStructureTest, SavingAnExamMakesOneRowPerPupilAndSubject)
{
    const qint64 exid = newExam();
    EXPECT_EQ(exid, 1);
    // Inactive pupil 9 gets no rows, which the count of 5 depends on.
    EXPECT_EQ(rows(exid), 5);   // 2 pupils × 2 subjects + 1 × 1
    // A fresh row of pupil 2 in Science: marks "0", words "Zero", GMTotal 75 + 25, roll number 2 +
    // 1000 and the pupil's section 52.
    const std::vector<Row> r = db().rows("select MObt, inWords, PMObt, GMTotal, RollNo, SecID from StdExam where STID = 2 and SBID = 2");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toString(), QStringLiteral("0"));
    EXPECT_EQ(r[0][1].toString(), QStringLiteral("Zero"));
    EXPECT_EQ(r[0][2].toString(), QStringLiteral("0"));
    EXPECT_EQ(r[0][3].toLongLong(), 100);
    EXPECT_EQ(r[0][4].toLongLong(), 1002);
    EXPECT_EQ(r[0][5].toLongLong(), 52);
    // Saving a new exam makes it the active one.
    EXPECT_EQ(exams::activeExam(db())->exid, exid);
}

TEST_P(ExamStructureTest, SavingAgainCompletesTheRowsAndKeepsTheMarks)
{
    const qint64 exid = newExam();
    // Pupil 1 is absent in English and has 40 theory and 20 practical in Science; the re-save must
    // keep these (GMObt 60 is checked below).
    mark(exid, 1, 5, 1, "A");
    mark(exid, 1, 5, 2, "40", "20");
    // An old session's exam of the same number: never touched.
    db().exec("insert into StdExam (EXID, STID, ClassID, SecID, SchSession, SBID, MObt) values (?, 2, 5, 51, ?, 1, '77')",
              {exid, kOldSession});
    addPupil(4, 5, 51);                                   // admitted since
    db().exec("update Student set ACT = 0 where sTID = 2");   // left since
    db().exec("update Student set RollNo = 555 where sTID = 1");   // a new roll number
    addSubject(6, 2, "Maths", 50);                        // a subject added since
    // editing = true re-saves exam 1 of this session instead of adding another exam.
    exams::ExamInput again;
    again.session = kSession;
    again.exid = QString::number(exid);
    again.sno = QStringLiteral("1");
    again.name = QStringLiteral("First Term");
    again.editing = true;
    const exams::ExamSaved saved = exams::saveExam(db(), allRights(), again, kSession);
    // Added: new pupil 4 × class 5's two subjects = 2, plus Maths for pupil 3 = 1; dropped: the
    // two rows of pupil 2, now inactive; 5 + 3 − 2 = 6.
    EXPECT_EQ(saved.marksRowsAdded, 3);
    EXPECT_EQ(saved.marksRowsDropped, 2);
    EXPECT_EQ(rows(exid), 6);
    EXPECT_EQ(text("select MObt from StdExam where SchSession = ? and STID = 1 and SBID = 1", {kSession}), QStringLiteral("A"));
    EXPECT_EQ(text("select GMObt from StdExam where SchSession = ? and STID = 1 and SBID = 2", {kSession}), QStringLiteral("60"));
    EXPECT_EQ(text("select MObt from StdExam where SchSession = ?", {kOldSession}), QStringLiteral("77"));
    // Running it a third time changes nothing.
    EXPECT_EQ(exams::saveExam(db(), allRights(), again, kSession).marksRowsAdded, 0);
    EXPECT_EQ(rows(exid), 6);
}

TEST_P(ExamStructureTest, APupilWhoChangedSectionIsFollowed)
{
    const qint64 exid = newExam();
    db().exec("update Student set SecID = 52 where sTID = 1");
    // Aggregate fields in order: session, exid, sno, name, editing.
    exams::ExamInput again{kSession, QString::number(exid), QStringLiteral("1"), QStringLiteral("First Term"), true};
    exams::saveExam(db(), allRights(), again, kSession);
    // Both of pupil 1's rows, English and Science, take the new section 52.
    EXPECT_EQ(count("select count(*) from StdExam where STID = 1 and SecID = 52"), 2);
}

TEST_P(ExamStructureTest, ChecksAndTheOneActiveExam)
{
    // Each case must be refused with exactly its message; ADD_FAILURE reports the case's message
    // when saveExam does not throw.
    const struct {
        exams::ExamInput in;
        const char* message;
    } cases[] = {
        {{kSession, "", "1", "Mid Term", false}, "Subject SNO is missing."},
        {{kSession, "1", "1", "", false}, "Enter Exam Name Please."},
        {{kSession, "1", "0", "Mid Term", false}, "Enter Exam ID."},
    };
    for (const auto& c : cases) {
        try {
            exams::saveExam(db(), allRights(), c.in, kSession);
            ADD_FAILURE() << c.message;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.message(), QString::fromLatin1(c.message));
        }
    }
    // Missing only the Save right of ExaminationBasics makes the save fail with RightsError.
    EXPECT_THROW(exams::saveExam(db(), allBut(Section::ExaminationBasics, Right::Save),
                                 {kSession, "1", "1", "Mid Term", false}, kSession),
                 RightsError);
    const qint64 first = newExam(QStringLiteral("Mid Term"));
    // Another new exam while one is active, or an exam of the same name, is refused.
    EXPECT_THROW(exams::saveExam(db(), allRights(), {kSession, "2", "2", "Final", false}, kSession), Refusal);
    exams::closeActiveExam(db(), allRights());
    try {
        // "mid term" differs from "Mid Term" only in case and is still refused, so the name check
        // ignores case.
        exams::saveExam(db(), allRights(), {kSession, "2", "2", "mid term", false}, kSession);
        ADD_FAILURE() << "duplicate name";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), QStringLiteral("Exam with this name already exist for this class. Can not add."));
    }
    // Numbers are taken in the transaction, whatever the form proposed.
    const exams::ExamSaved second = exams::saveExam(db(), allRights(), {kSession, "1", "1", "Final", false}, kSession);
    EXPECT_EQ(second.exid, first + 1);
    EXPECT_EQ(second.sno, 2);
    EXPECT_EQ(count("select count(*) from Exams where Act = 1"), 1);
}

TEST_P(ExamStructureTest, DeletingAClosedExamIsRefused)
{
    const qint64 exid = newExam();
    // Compiling gives the exam StdExamSummary rows, which the later successful delete must also
    // remove.
    compile(exid);
    exams::closeActiveExam(db(), allRights());
    try {
        exams::deleteExam(db(), allRights(), kSession, 1, exid);
        FAIL() << "deleted a closed exam";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), QStringLiteral("This Examination is already closed. Cannot delete."));
    }
    EXPECT_EQ(rows(exid), 5);
    // Reopening the exam by hand lets the same delete go through.
    db().exec("update Exams set Act = 1");
    exams::deleteExam(db(), allRights(), kSession, 1, exid);
    EXPECT_EQ(rows(exid), 0);
    EXPECT_EQ(count("select count(*) from StdExamSummary"), 0);
    EXPECT_EQ(count("select count(*) from Exams"), 0);
}

// ---- marks entry ----

TEST_P(ExamStructureTest, MarksFollowTheRules)
{
    // The cases run in order on pupil 1's rows, so each grand-total check sees what earlier cases
    // left, and a refused case must leave GMObt unchanged.
    const qint64 exid = newExam();
    // For example "055" is stored as "55"; "101" is refused and GMObt stays "55"; in Science,
    // practical "12" beside theory "0" gives grand "12", both papers "A" give "A", and an empty
    // theory is stored as "0" and turns the grand to "0".
    const struct {
        qint64 sbid;
        exams::Paper paper;
        const char* typed;
        const char* stored;   // the marks stored, or the refusal's message
        const char* grand;
        const char* words;
    } cases[] = {
        {1, exams::Paper::Theory, "A", "A", "A", "Absent"},
        {1, exams::Paper::Theory, "055", "55", "55", "Fifty Five"},
        {1, exams::Paper::Theory, "101", "Obtained marks cannot be greater that total Marks. Please Correct.", "55", ""},
        {1, exams::Paper::Theory, "12.5", "Type the marks in digits, or \"A\" for an absent student.", "55", ""},
        {1, exams::Paper::Theory, "a", "Type the marks in digits, or \"A\" for an absent student.", "55", ""},
        {1, exams::Paper::Practical, "10", "This subject has no practical or oral test.", "55", ""},
        {2, exams::Paper::Practical, "12", "12", "12", "Twelve"},
        {2, exams::Paper::Theory, "A", "A", "12", "Twelve"},        // "A" counts 0 beside practical marks
        {2, exams::Paper::Practical, "26", "Obtained marks cannot be greater that total Marks. Please Correct.", "12", ""},
        {2, exams::Paper::Practical, "A", "A", "A", "Absent"},
        {2, exams::Paper::Theory, "", "0", "0", "Zero"},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        try {
            const exams::MarksSaved s = exams::saveMarks(db(), allRights(), key(exid, 1, 5, c.sbid), c.paper, typed);
            EXPECT_EQ(s.marks, QString::fromLatin1(c.stored)) << c.typed;
            // Words are compared after trimming surrounding whitespace.
            EXPECT_EQ(s.inWords.trimmed(), QString::fromLatin1(c.words)) << c.typed;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.message(), QString::fromLatin1(c.stored)) << c.typed;
        }
        // Checked after refused cases as well, which shows that a refusal writes nothing.
        EXPECT_EQ(text("select GMObt from StdExam where STID = 1 and SBID = ?", {c.sbid}), QString::fromLatin1(c.grand)) << c.typed;
    }
}

TEST_P(ExamStructureTest, MarksNeedTheRightsAndAnActiveExam)
{
    const qint64 exid = newExam();
    // Both Save and Edit in ExamResults are needed; lacking either one throws RightsError.
    EXPECT_THROW(exams::saveMarks(db(), allBut(Section::ExamResults, Right::Save), key(exid, 1, 5, 1), exams::Paper::Theory, "50"),
                 RightsError);
    EXPECT_THROW(exams::saveMarks(db(), allBut(Section::ExamResults, Right::Edit), key(exid, 1, 5, 1), exams::Paper::Theory, "50"),
                 RightsError);
    // Rights of another section do not help.
    UserRights basics;
    // Only the two ExaminationBasics rights are set on this otherwise default UserRights.
    basics.set(Section::ExaminationBasics, Right::Save, true);
    basics.set(Section::ExaminationBasics, Right::Edit, true);
    EXPECT_THROW(exams::saveMarks(db(), basics, key(exid, 1, 5, 1), exams::Paper::Theory, "50"), RightsError);
    exams::closeActiveExam(db(), allRights());
    // Once the exam is closed, marks are refused even with every right.
    EXPECT_THROW(exams::saveMarks(db(), allRights(), key(exid, 1, 5, 1), exams::Paper::Theory, "50"), Refusal);
    // None of the refused calls changed the stored "0".
    EXPECT_EQ(text("select MObt from StdExam where STID = 1 and SBID = 1"), QStringLiteral("0"));
}

TEST_P(ExamStructureTest, RefreshMakesTheRowsOfASubjectAddedLater)
{
    const qint64 exid = newExam();
    addSubject(5, 3, "Art", 50);
    // Art was added after the exam was saved, so it has no marks rows yet.
    EXPECT_EQ(exams::marksRowCount(db(), kSession, exid, 5, 3), 0);
    EXPECT_THROW(exams::refreshMarksRows(db(), allBut(Section::ExamResults, Right::Save), kSession, exid, 5, 3), RightsError);
    // 2 rows for pupils 1 and 2, the active pupils of class 5; the second call finds them already
    // there and adds 0.
    EXPECT_EQ(exams::refreshMarksRows(db(), allRights(), kSession, exid, 5, 3), 2);
    EXPECT_EQ(exams::refreshMarksRows(db(), allRights(), kSession, exid, 5, 3), 0);
    EXPECT_EQ(exams::marksRowCount(db(), kSession, exid, 5, 3), 2);
    // The grid of a section shows its pupils, the typed paper's total in column 5.
    const Query q = exams::marksGrid({kSession, exid, 5, 51, 2}, exams::Paper::Practical);
    const std::vector<Row> r = db().rows(q.sql, q.binds);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][5].toLongLong(), 25);
    EXPECT_EQ(r[0][11].toLongLong(), 1);
}

// Each TEST_P above runs once for every parameter this macro instantiates.
INSTANTIATE_DB_TEST_SUITE_P(ExamStructureTest);

} // namespace
} // namespace school::test
