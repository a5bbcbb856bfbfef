// Subjects on both databases: the next free number, the checks of Save in their order, the
// short name, in-use refusal, copying from the class below and Synchronize.
#include "ExamsFixture.h"

#include "core/Refusal.h"

namespace school::test {
namespace {

using exams::SubjectInput;

// Fixture with classes 4 and 5, one section each; input builds a class 5 subject of the current
// session from text fields, with total and passing defaulting to 100 and 33.
class SubjectsTest : public ExamsTest {
protected:
    void SetUp() override
    {
        ExamsTest::SetUp();
        if (IsSkipped())
            return;
        addClass(4, "Four");
        addClass(5, "Five");
        addSection(41, 4, "A");
        addSection(51, 5, "A");
    }
    SubjectInput input(const QString& sbid, const QString& name, const QString& shortName, const QString& total = "100",
                       const QString& passing = "33")
    {
        SubjectInput in;
        in.session = kSession;
        in.classId = 5;
        in.sbid = sbid;
        in.name = name;
        in.shortName = shortName;
        in.total = total;
        in.passing = passing;
        return in;
    }
    // The message of the refusal, or "saved".
    QString trySave(const SubjectInput& in)
    {
        try {
            exams::saveSubject(db(), allRights(), in, kSession);
            return QStringLiteral("saved");
        } catch (const Refusal& r) {
            return r.message();
        }
    }
};

TEST_P(SubjectsTest, NextNumberIsTheFirstGap)
{
    // With no subjects the first free number is 1.
    EXPECT_EQ(exams::nextSubjectId(db(), kSession, 5), 1);
    addSubject(5, 1, "English", 100);
    addSubject(5, 2, "Urdu", 100);
    addSubject(5, 4, "Science", 100);
    // Numbers 1, 2 and 4 are taken, so the lowest gap, 3, comes next; once it is filled the next
    // is 5.
    EXPECT_EQ(exams::nextSubjectId(db(), kSession, 5), 3);
    addSubject(5, 3, "Maths", 100);
    EXPECT_EQ(exams::nextSubjectId(db(), kSession, 5), 5);
    // Another session's subjects do not count.
    EXPECT_EQ(exams::nextSubjectId(db(), kOldSession, 5), 1);
}

TEST_P(SubjectsTest, SaveChecksInOrder)
{
    addSubject(5, 1, "English", 100);
    // Practical passing 30 over a practical total of 25 must be caught by the same check as
    // theory.
    SubjectInput practical = input("2", "Physics", "Phy");
    practical.practical = true;
    practical.practicalTotal = "25";
    practical.practicalPassing = "30";
    const struct {
        SubjectInput in;
        const char* message;
    } cases[] = {
        {input("", "Maths", "Maths"), "Subject ID is missing."},
        {input("16", "Maths", "Maths"), "You can not add more than 15 subjects for a class."},
        {input("2", "  ", "Maths"), "Enter Subject Name Please."},
        {input("2", "Maths", ""), "Enter Subject Short Name Please."},
        {input("2", "english", "Eng2"), "Subject with this name already exist for this class. Can not add."},
        {input("2", "Maths", "ENGLISH"), "Subject ShortName already exist for this class. Can not add."},
        {input("2", "Maths", "Maths", "0"), "Enter maximum marks for the subject."},
        {input("2", "Maths", "Maths", "100", ""), "Enter Passing marks for the subject."},
        {input("2", "Maths", "Maths", "50", "51"), "Passing marks should not be greater that total Marks."},
        {practical, "Passing marks should not be greater that total Marks."},
        {input("2", "Maths", "Maths"), "saved"},
    };
    // Each input breaks one rule and passes every rule checked before it, so each message shows
    // where that check runs; names and short names are compared without case. The last input is
    // valid and saves.
    for (const auto& c : cases)
        EXPECT_EQ(trySave(c.in), QString::fromLatin1(c.message)) << c.in.sbid.toStdString() << " " << c.in.name.toStdString();
    // Only the fixture's English and the final Maths exist: no refused save wrote a row.
    EXPECT_EQ(count("select count(*) from Subjects where SchSession = ? and ClassID = 5", {kSession}), 2);
}

TEST_P(SubjectsTest, ShortNameIsAPlainIdentifier)
{
    const struct {
        const char* shortName;
        bool ok;
    } cases[] = {{"Eng", true},     {"Comp_Sci", true}, {"_x1", true},       {"Maths2", true},   {"ABCDEFGHIJ", true},
                 {"ABCDEFGHIJK", false}, {"Eng Lit", false}, {"Sci.", false}, {"1st", false},     {"A-B", false},
                 {"Isl(A)", false},  {"x'y", false},    {"a;drop", false},   {"Ürdu", false}};
    // The subject number moves on only after a save, so a refused short name leaves its number to
    // the next case; names differ, so only the short name decides.
    int sbid = 1;
    for (const auto& c : cases) {
        // Accepted: letters, digits and underscore, not starting with a digit, up to ten
        // characters; spaces, dots, dashes, brackets, quotes, semicolons and "Ü" are refused.
        EXPECT_EQ(exams::isValidShortName(QString::fromUtf8(c.shortName)), c.ok) << c.shortName;
        const QString saved = trySave(input(QString::number(sbid), QStringLiteral("Subject %1").arg(sbid), QString::fromUtf8(c.shortName)));
        EXPECT_EQ(saved == QStringLiteral("saved"), c.ok) << c.shortName << ": " << saved.toStdString();
        if (c.ok)
            ++sbid;
    }
}

TEST_P(SubjectsTest, EditingKeepsItsOwnNameAndCarriesEveryColumnIntoTheMarks)
{
    addPupil(1, 5, 51);
    // Saved through the form path, so the edit below meets a subject with its own name and short
    // name, which the duplicate checks must not refuse.
    ASSERT_EQ(trySave(input("1", "Maths", "Maths")), QStringLiteral("saved"));
    const qint64 exid = newExam();
    // An absent mark that must survive the edit.
    mark(exid, 1, 5, 1, "A");
    SubjectInput edit = input("1", "Maths", "Maths", "75", "30");
    edit.editing = true;
    edit.practical = true;
    edit.practicalTotal = "25";
    edit.practicalPassing = "10";
    // The edit copies the new theory and practical totals and passing marks into the existing
    // marks row; the grand total becomes 75 + 25 = 100.
    EXPECT_EQ(trySave(edit), QStringLiteral("saved"));
    const std::vector<Row> r = db().rows("select Mtotal, MPass, PrExist, PMTotal, PMPass, GMTotal, MObt from StdExam where STID = 1");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toLongLong(), 75);
    EXPECT_EQ(r[0][1].toLongLong(), 30);   // the passing marks follow too
    EXPECT_EQ(r[0][2].toLongLong(), 1);
    EXPECT_EQ(r[0][3].toLongLong(), 25);
    EXPECT_EQ(r[0][4].toLongLong(), 10);
    EXPECT_EQ(r[0][5].toLongLong(), 100);
    EXPECT_EQ(r[0][6].toString(), QStringLiteral("A"));
}

TEST_P(SubjectsTest, OnlyTheCurrentSessionAndTheRightsWrite)
{
    SubjectInput old = input("1", "Maths", "Maths");
    old.session = kOldSession;
    // Saving into a session other than the current one is refused.
    EXPECT_THROW(exams::saveSubject(db(), allRights(), old, kSession), Refusal);
    EXPECT_THROW(exams::saveSubject(db(), allBut(Section::ExaminationBasics, Right::Save), input("1", "Maths", "Maths"), kSession),
                 RightsError);
    addSubject(5, 1, "Maths", 100);
    SubjectInput edit = input("1", "Maths", "Maths", "90");
    edit.editing = true;
    // An edit needs the Edit right and an add needs Save; the refused edit leaves the total at
    // 100.
    EXPECT_THROW(exams::saveSubject(db(), allBut(Section::ExaminationBasics, Right::Edit), edit, kSession), RightsError);
    // count returns the selected value here, the stored total.
    EXPECT_EQ(count("select MTotal from Subjects where ClassID = 5 and SBID = 1"), 100);
}

TEST_P(SubjectsTest, ASubjectInUseIsNeverDeleted)
{
    addPupil(1, 5, 51);
    addSubject(5, 1, "Maths", 100);
    addSubject(5, 2, "Art", 100);
    const qint64 exid = newExam();
    mark(exid, 1, 5, 1, "55");
    // Art's marks rows are removed so that only Maths is in use.
    db().exec("delete from StdExam where SBID = 2");
    try {
        exams::deleteSubject(db(), allRights(), kSession, 5, 1, kSession);
        FAIL() << "deleted a subject with marks";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), QStringLiteral("The subject is in use. Cannot delete."));
        // The refusal carries its own title besides the message.
        EXPECT_EQ(r.title(), QStringLiteral("delete"));
    }
    EXPECT_EQ(text("select MObt from StdExam where STID = 1 and SBID = 1"), QStringLiteral("55"));
    EXPECT_THROW(exams::deleteSubject(db(), allBut(Section::ExaminationBasics, Right::Delete), kSession, 5, 2, kSession), RightsError);
    // Art has no marks left, so it is deleted.
    exams::deleteSubject(db(), allRights(), kSession, 5, 2, kSession);
    EXPECT_EQ(count("select count(*) from Subjects where ClassID = 5"), 1);
}

TEST_P(SubjectsTest, CopiesTheSubjectsOfTheClassBelow)
{
    addSubject(4, 1, "English", 100, 40, 0);
    addSubject(4, 3, "Science", 75, 25, 25);
    addSubject(4, 1, "Old", 50, 10, 0, kOldSession);
    // Class 4 has two subjects in the current session; its old session row is not copied, so the
    // count is 2.
    EXPECT_EQ(exams::copySubjectsFromClassBelow(db(), allRights(), kSession, 5, kSession), 2);
    const std::vector<Row> r = db().rows("select SBID, Subject, MTotal, MPass, PrExist, PMTotal from Subjects "
                                         "where SchSession = ? and ClassID = 5 order by SBID", {kSession});
    ASSERT_EQ(r.size(), 2u);
    // Subject numbers are kept, so Science stays 3 with its practical total.
    EXPECT_EQ(r[1][0].toLongLong(), 3);
    EXPECT_EQ(r[1][1].toString(), QStringLiteral("Science"));
    EXPECT_EQ(r[1][5].toLongLong(), 25);
    // A class with subjects is not copied into; the first class has none below.
    EXPECT_THROW(exams::copySubjectsFromClassBelow(db(), allRights(), kSession, 5, kSession), Refusal);
    addClass(2, "Two");
    // Class 2 is the lowest class here; with nothing below it, 0 subjects are copied and no
    // refusal is raised.
    EXPECT_EQ(exams::copySubjectsFromClassBelow(db(), allRights(), kSession, 2, kSession), 0);
}

TEST_P(SubjectsTest, SynchronizeTouchesOnlyTheSessionAndKeepsAbsent)
{
    addPupil(1, 5, 51);
    addSubject(5, 1, "Physics", 75);
    addSubject(5, 2, "Maths", 100);
    const qint64 exid = newExam();
    mark(exid, 1, 5, 1, "A");
    mark(exid, 1, 5, 2, "A");
    // An old session's row with a stale practical.
    addSubject(5, 1, "Physics", 75, 25, 25, kOldSession);
    db().exec("insert into StdExam (EXID, STID, ClassID, SecID, SchSession, SBID, Mtotal, MObt, PMTotal, PMObt, GMObt) "
              "values (1, 1, 5, 51, ?, 1, 75, '10', 0, null, 'old')", {kOldSession});
    // The subject gains a practical afterwards.
    db().exec("update Subjects set PrExist = 1, PMTotal = 25, PMPass = 8 where SchSession = ? and SBID = 1", {kSession});
    EXPECT_THROW(exams::synchronizeSubjects(db(), allBut(Section::ExaminationBasics, Right::Edit), kSession), RightsError);
    // One change is reported: only the Physics data was out of step.
    EXPECT_EQ(exams::synchronizeSubjects(db(), allRights(), kSession), 1);
    const std::vector<Row> r = db().rows("select SBID, PrExist, PMTotal, PMObt, GMTotal, GMObt, MObt from StdExam "
                                         "where SchSession = ? order by SBID", {kSession});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][2].toLongLong(), 25);
    // Theory absent and the practical now 0, so Physics's grand mark becomes "0" out of 75 + 25 =
    // 100.
    EXPECT_EQ(r[0][3].toString(), QStringLiteral("0"));
    EXPECT_EQ(r[0][4].toLongLong(), 100);
    EXPECT_EQ(r[0][5].toString(), QStringLiteral("0"));   // absent from theory, practical 0
    EXPECT_EQ(r[1][3].toString(), QStringLiteral("-"));
    EXPECT_EQ(r[1][5].toString(), QStringLiteral("A"));   // absent, no practical: stays "A"
    EXPECT_EQ(r[1][6].toString(), QStringLiteral("A"));
    // The old session's row keeps its stale value.
    EXPECT_EQ(text("select GMObt from StdExam where SchSession = ?", {kOldSession}), QStringLiteral("old"));
    // Run again: nothing left to change.
    EXPECT_EQ(exams::synchronizeSubjects(db(), allRights(), kSession), 0);
}

INSTANTIATE_DB_TEST_SUITE_P(SubjectsTest);

} // namespace
} // namespace school::test
