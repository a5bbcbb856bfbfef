// Parental instructions, complaints and the general contact list, on both databases.
#include "StudentsFixture.h"

#include "core/Refusal.h"
#include "reports/ReportRun.h"
#include "students/Complaints.h"
#include "students/ParentalInstructions.h"
#include "students/Persons.h"

#include <functional>

namespace school::test {
namespace {

using namespace school::students;

// Gathers the texts of every page in page order, joined by newlines, so a single contains() check
// can search the whole report; a document with no pages gives an empty string.
QString allText(const report::ReportDocument& doc)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        out << doc.texts(p);
    return out.join(QLatin1Char('\n'));
}

class RegisterNotesTest : public StudentsTest {
protected:
    // Three pupils: 1 and 2 are active, and 2 sits in class 1, section 2, which the later tests
    // read as One Blue. Pupil 3 is added with false and is then treated as inactive: it is refused
    // as a student and left out of the active grid.
    void SetUp() override
    {
        StudentsTest::SetUp();
        if (IsSkipped())
            return;
        addPupil(1, 1, QStringLiteral("Ali Raza"), QStringLiteral("Raza"));
        addPupil(2, 2, QStringLiteral("Sana Ali"), QStringLiteral("Ali"), true, 1, 2);
        addPupil(3, 3, QStringLiteral("Old Boy"), QStringLiteral("Someone"), false);
    }
    // Builds an instruction with a fixed date, person and relation. An sno of 0 asks for a new
    // number, and an existing sno replaces that instruction.
    InstructionInput instruction(qint64 stid, qint64 sno, const char* detail)
    {
        return {stid, sno, QDate(2016, 5, 1), QStringLiteral("Raza"), QStringLiteral("Father"), QString::fromLatin1(detail)};
    }
    // The pupil ID is given as text so the refusal tests can pass blanks or non-digits. A cpid of
    // 0 asks for the next school-wide number.
    ComplaintInput complaint(const QString& stid, qint64 cpid = 0)
    {
        ComplaintInput c;
        c.stidText = stid;
        c.cpid = cpid;
        c.date = QDate(2016, 5, 2);
        c.lodgedBy = QStringLiteral("Class teacher");
        c.details = QStringLiteral("Late every day");
        return c;
    }
    // Fails the test if f returns normally. A Refusal must match the title and message exactly,
    // and the field only when one is given. Any other exception is not caught here, so it leaves
    // the lambda and fails the test.
    static void expectRefusal(const std::function<void()>& f, const char* title, const char* message, const char* field = nullptr)
    {
        try {
            f();
            ADD_FAILURE() << "not refused: " << message;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.title(), QString::fromLatin1(title));
            EXPECT_EQ(r.message(), QString::fromLatin1(message));
            if (field)
                EXPECT_EQ(r.field(), QString::fromLatin1(field));
        }
    }
};

// Pupil 1 using number 1 leaves pupil 2 at 1, so numbers count per pupil; a later sno 0 for pupil
// 1 moves on to 2.
TEST_P(RegisterNotesTest, InstructionsAreNumberedPerPupilAndSavingAgainReplacesTheInstruction)
{
    EXPECT_EQ(nextInstructionNumber(db(), 1), 1);
    EXPECT_EQ(saveInstruction(db(), allRights(), instruction(1, 0, "Goes home with his uncle")), 1);
    EXPECT_EQ(nextInstructionNumber(db(), 1), 2);
    EXPECT_EQ(nextInstructionNumber(db(), 2), 1);
    // Save again without Clear: the same number, the second text replaces the first.
    EXPECT_EQ(saveInstruction(db(), allRights(), instruction(1, 1, "Goes home by van")), 1);
    EXPECT_EQ(count("select count(*) from ParentalInst where STID = 1"), 1);
    EXPECT_EQ(value("select Detail from ParentalInst where STID = 1 and SNO = 1").toString(), "Goes home by van");
    EXPECT_EQ(saveInstruction(db(), allRights(), instruction(1, 0, "No sweets")), 2);
    const auto grid = instructionGrid(1);
    EXPECT_EQ(db().rows(grid.sql, grid.binds).size(), 2u);
}

TEST_P(RegisterNotesTest, DeleteRemovesOnlyTheChosenInstruction)
{
    // Pupil 1 gets numbers 1 and 2 and pupil 2 gets its own number 1, so the delete below must
    // match both the pupil and the number.
    saveInstruction(db(), allRights(), instruction(1, 0, "one"));
    saveInstruction(db(), allRights(), instruction(1, 0, "two"));
    saveInstruction(db(), allRights(), instruction(2, 0, "other pupil"));
    deleteInstruction(db(), allRights(), 1, 2);
    EXPECT_EQ(count("select count(*) from ParentalInst"), 2);
    EXPECT_EQ(value("select Detail from ParentalInst where STID = 1").toString(), "one");
    // Only the delete right of the attendance/complaints section is taken away, and that alone is
    // enough to throw RightsError before any row is removed.
    EXPECT_THROW(deleteInstruction(db(), allBut(Section::AttendanceComplaints, Right::Delete), 1, 1), RightsError);
    EXPECT_EQ(count("select count(*) from ParentalInst"), 2);
}

// Each case is refused before anything is written: the inactive pupil 3 gets the same message as
// the missing ID 99, and boxes holding only spaces count as empty.
TEST_P(RegisterNotesTest, InstructionRefusalsWriteNothing)
{
    expectRefusal([&] { saveInstruction(db(), allRights(), instruction(3, 0, "x")); }, "Student",
                  "Student with given ID does not exists.");
    expectRefusal([&] { saveInstruction(db(), allRights(), instruction(99, 0, "x")); }, "Student",
                  "Student with given ID does not exists.");
    InstructionInput blankPerson = instruction(1, 0, "x");
    blankPerson.person = QStringLiteral("  ");
    expectRefusal([&] { saveInstruction(db(), allRights(), blankPerson); }, "Empty?", "Fill the box please.", "txtPName");
    InstructionInput blankRelation = instruction(1, 0, "x");
    blankRelation.relation.clear();
    expectRefusal([&] { saveInstruction(db(), allRights(), blankRelation); }, "Empty?", "Fill the box please.", "txtRelation");
    expectRefusal([&] { saveInstruction(db(), allRights(), instruction(1, 0, " ")); }, "Empty?", "Fill the box please.",
                  "txtDetail");
    EXPECT_THROW(saveInstruction(db(), allBut(Section::AttendanceComplaints, Right::Save), instruction(1, 0, "x")), RightsError);
    EXPECT_EQ(count("select count(*) from ParentalInst"), 0);
}

TEST_P(RegisterNotesTest, PupilGridSearchesTheNameAsTypedAndOnlyActivePupils)
{
    // Column 1 of the grid holds the pupil's name.
    const auto names = [&](const Query& q) {
        QStringList out;
        for (const Row& r : db().rows(q.sql, q.binds))
            out << r.at(1).toString();
        return out;
    };
    // With no class, no section and empty text, the grid lists every active pupil and leaves out
    // pupil 3.
    EXPECT_EQ(names(activePupilGrid(std::nullopt, std::nullopt, {})), QStringList({"Ali Raza", "Sana Ali"}));
    EXPECT_EQ(names(activePupilGrid(1, 2, {})), QStringList({"Sana Ali"}));
    // The lower-case "ali" still finds both names, so the match ignores case.
    EXPECT_EQ(names(activePupilGrid(std::nullopt, std::nullopt, QStringLiteral("ali"))), QStringList({"Ali Raza", "Sana Ali"}));
    // A quote or a wildcard is looked for as typed, never run.
    EXPECT_TRUE(names(activePupilGrid(std::nullopt, std::nullopt, QStringLiteral("x' or '1'='1"))).isEmpty());
    EXPECT_TRUE(names(activePupilGrid(std::nullopt, std::nullopt, QStringLiteral("%"))).isEmpty());
}

// The third save, for pupil 1 again, gets 3 rather than 2, so one counter serves every pupil.
TEST_P(RegisterNotesTest, ComplaintNumbersRunOverTheWholeSchool)
{
    EXPECT_EQ(nextComplaintNumber(db()), 1);
    EXPECT_EQ(saveComplaint(db(), allRights(), complaint("1")), 1);
    EXPECT_EQ(saveComplaint(db(), allRights(), complaint("2")), 2);
    EXPECT_EQ(saveComplaint(db(), allRights(), complaint("1")), 3);
    // A number proposed to pupil 2 that pupil 1's complaint holds is not taken over.
    EXPECT_EQ(saveComplaint(db(), allRights(), complaint("2", 1)), 4);
    // Complaint 1 still belongs to pupil 1 after pupil 2's save that named number 1.
    EXPECT_EQ(value("select StID from Complaints where CpID = 1").toLongLong(), 1);
    // Saving again under the pupil's own number changes that complaint.
    ComplaintInput again = complaint("1", 3);
    again.resolved = QStringLiteral("Parents called");
    EXPECT_EQ(saveComplaint(db(), allRights(), again), 3);
    EXPECT_EQ(count("select count(*) from Complaints"), 4);
    EXPECT_EQ(value("select Resolved from Complaints where CpID = 3").toString(), "Parents called");
    // The helper leaves ReferTo and ActionTaken unset, and both are stored as "..." on the first
    // save and on a re-save alike.
    EXPECT_EQ(value("select ReferTo from Complaints where CpID = 3").toString(), "...");
    EXPECT_EQ(value("select ActionTaken from Complaints where CpID = 1").toString(), "...");
    const auto grid = complaintGrid(1);
    const auto rows = db().rows(grid.sql, grid.binds);
    ASSERT_EQ(rows.size(), 2u);
    // Column 5 holds CpID, so pupil 1's complaints come back as 3, then 1.
    EXPECT_EQ(rows.at(0).at(5).toLongLong(), 3);   // newest first
    deleteComplaint(db(), allRights(), 3);
    EXPECT_EQ(count("select count(*) from Complaints"), 3);
}

TEST_P(RegisterNotesTest, ComplaintRefusals)
{
    struct Case {
        ComplaintInput in;
        const char* title;
        const char* message;
    };
    ComplaintInput noLodger = complaint("1");
    noLodger.lodgedBy = QStringLiteral(" ");
    ComplaintInput noDetails = complaint("1");
    noDetails.details.clear();
    // Blank or non-digit IDs are refused before any lookup. The inactive pupil 3 and the missing
    // 77 both get "Record not found".
    const Case cases[] = {
        {complaint(QStringLiteral(" ")), "Student", "Enter Student ID Please"},
        {complaint(QStringLiteral("1 or 1=1")), "Student", "Student ID takes digits only."},
        {complaint(QStringLiteral("3")), "Student", "Record not found"},
        {complaint(QStringLiteral("77")), "Student", "Record not found"},
        {noLodger, "Lodged by??", "Enter Lodged by Please."},
        {noDetails, "Details", "Enter Details  Please."},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case's message.
        SCOPED_TRACE(c.message);
        expectRefusal([&] { saveComplaint(db(), allRights(), c.in); }, c.title, c.message);
    }
    EXPECT_THROW(saveComplaint(db(), allBut(Section::AttendanceComplaints, Right::Save), complaint("1")), RightsError);
    // No case in the table wrote a row, including the one without the save right.
    EXPECT_EQ(count("select count(*) from Complaints"), 0);
}

TEST_P(RegisterNotesTest, StudentIdSearchFindsByNumberOrNameAndNothingForNoMatch)
{
    // A digit string is taken as an ID and gives exactly one pupil, with its class and section
    // names filled in.
    const auto one = findComplaintPupils(db(), QStringLiteral("2"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.front().name, "Sana Ali");
    EXPECT_EQ(one.front().className, "One");
    EXPECT_EQ(one.front().sectionName, "Blue");
    // Text is matched against names: "ali" finds both pupils. A quoted string is searched for as
    // it stands and finds nothing.
    EXPECT_EQ(findComplaintPupils(db(), QStringLiteral("ali")).size(), 2u);
    EXPECT_TRUE(findComplaintPupils(db(), QStringLiteral("zzz")).empty());
    EXPECT_TRUE(findComplaintPupils(db(), QStringLiteral("' or ''='")).empty());
}

TEST_P(RegisterNotesTest, InstructionsAndComplaintsGoWithThePupil)
{
    saveInstruction(db(), allRights(), instruction(1, 0, "x"));
    saveComplaint(db(), allRights(), complaint("1"));
    saveComplaint(db(), allRights(), complaint("2"));
    // Deleting pupil 1's row straight through SQL also takes his instruction and his complaint;
    // only pupil 2's complaint is left.
    db().exec("delete from Student where sTID = 1");
    EXPECT_EQ(count("select count(*) from ParentalInst"), 0);
    EXPECT_EQ(count("select count(*) from Complaints"), 1);
}

TEST_P(RegisterNotesTest, InstructionAndComplaintReportsPrint)
{
    saveInstruction(db(), allRights(), instruction(1, 0, "Goes home with his uncle"));
    saveInstruction(db(), allRights(), instruction(1, 0, "No sweets"));
    saveInstruction(db(), allRights(), instruction(2, 0, "Glasses in class"));
    const auto text = [&](const StudentReport& r) { return allText(runStudentReport(db(), r)); };
    // A report for one pupil shows only his instructions.
    const QString selected = text(parentalReport(1));
    EXPECT_TRUE(selected.contains("Ali Raza"));
    EXPECT_TRUE(selected.contains("No sweets"));
    EXPECT_FALSE(selected.contains("Glasses in class"));
    // With no pupil, the class and section pick out pupil 2's instruction alone.
    const QString section = text(parentalReport(std::nullopt, 1, 2));
    EXPECT_TRUE(section.contains("Glasses in class"));
    EXPECT_FALSE(section.contains("No sweets"));
    const qint64 cp = saveComplaint(db(), allRights(), complaint("2"));
    const QString c = text(complaintReport(2, cp));
    EXPECT_TRUE(c.contains("Late every day"));
    // The complaint report prints the class and section names side by side.
    EXPECT_TRUE(c.contains("One Blue"));
}

TEST_P(RegisterNotesTest, APersonIsSavedWithHisGroupAndFoundAgain)
{
    // Group 0 is already there from the seed data, so the first free group number is 1.
    EXPECT_EQ(nextPersonGroupNumber(db()), 1);   // after the seed group 0
    savePersonGroup(db(), allRights(), 1, QStringLiteral(" Plumbers "));
    EXPECT_EQ(nextPersonNumber(db()), 1);
    // The fields are ID text, name, address, cell number, group and active. The cell number is
    // left empty here.
    PersonInput p{QStringLiteral("1"), QStringLiteral("Akram"), QStringLiteral("Street 4"), QString(), 1, false};
    EXPECT_EQ(savePerson(db(), allRights(), p), 1);
    auto found = loadPerson(db(), 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Akram");
    EXPECT_EQ(found->gid, 1);
    // An empty cell number is stored and read back as "0".
    EXPECT_EQ(found->cellNo, "0");
    EXPECT_FALSE(found->active);
    // Found again through the list by any of the three columns.
    const auto hits = [&](PersonSearch by, const char* t) {
        const Query q = personList(by, QString::fromLatin1(t), PersonOrder::Name);
        return db().rows(q.sql, q.binds).size();
    };
    // Each search looks only in its own column: "street" finds the address but not a name.
    EXPECT_EQ(hits(PersonSearch::Name, "kra"), 1u);
    EXPECT_EQ(hits(PersonSearch::Address, "street"), 1u);
    EXPECT_EQ(hits(PersonSearch::ContactNumber, "0"), 1u);
    EXPECT_EQ(hits(PersonSearch::Name, "street"), 0u);
    // Changing him keeps one row.
    p.name = QStringLiteral("Akram Khan");
    // Saving again under the same ID moves the person to group 0 and changes the name in place.
    p.gid = 0;
    p.cellNo = QStringLiteral("0300");
    savePerson(db(), allRights(), p);
    found = loadPerson(db(), 1);
    EXPECT_EQ(found->name, "Akram Khan");
    EXPECT_EQ(found->gid, 0);
    EXPECT_EQ(count("select count(*) from Persons"), 1);
    EXPECT_TRUE(allText(runStudentReport(db(), personsReport(PersonOrder::SerialNo))).contains("Akram Khan"));
}

TEST_P(RegisterNotesTest, PersonRefusalsAndRights)
{
    // Blank and non-digit IDs, a blank name and an empty address all give the same title and
    // message; only the named field tells them apart.
    const struct {
        PersonInput in;
        const char* field;
    } cases[] = {
        {{QString(), QStringLiteral("A"), QStringLiteral("B"), {}, 0, true}, "txtPID"},
        {{QStringLiteral("x1"), QStringLiteral("A"), QStringLiteral("B"), {}, 0, true}, "txtPID"},
        {{QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("B"), {}, 0, true}, "txtName"},
        {{QStringLiteral("1"), QStringLiteral("A"), QString(), {}, 0, true}, "txtAddress"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        expectRefusal([&] { savePerson(db(), allRights(), c.in); }, "Invalid", "Entry is Invalid", c.field);
    }
    expectRefusal([&] { savePersonGroup(db(), allRights(), 1, QStringLiteral(" ")); }, "Group Name", "Enter group name please");
    const PersonInput ok{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("B"), {}, 0, true};
    // Person and group rights belong to the admission/withdrawal section, not to the
    // attendance/complaints section.
    EXPECT_THROW(savePerson(db(), allBut(Section::AdmissionWithdrawal, Right::Save), ok), RightsError);
    EXPECT_THROW(savePersonGroup(db(), allBut(Section::AdmissionWithdrawal, Right::Save), 1, "G"), RightsError);
    EXPECT_EQ(count("select count(*) from Persons"), 0);
    savePerson(db(), allRights(), ok);
    // Without the delete right neither the person nor the seed group can be removed, and the
    // person count stays at 1.
    EXPECT_THROW(deletePerson(db(), allBut(Section::AdmissionWithdrawal, Right::Delete), 1), RightsError);
    EXPECT_THROW(deletePersonGroup(db(), allBut(Section::AdmissionWithdrawal, Right::Delete), 0), RightsError);
    EXPECT_EQ(count("select count(*) from Persons"), 1);
    deletePerson(db(), allRights(), 1);
    EXPECT_EQ(count("select count(*) from Persons"), 0);
}

TEST_P(RegisterNotesTest, DeletingAGroupDeletesItsPersonsAndTheSeedGroupCanGo)
{
    // Person 1 goes into group 0 and person 2 into the new group 1.
    savePersonGroup(db(), allRights(), 1, QStringLiteral("Vendors"));
    savePerson(db(), allRights(), {QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("B"), {}, 0, true});
    savePerson(db(), allRights(), {QStringLiteral("2"), QStringLiteral("C"), QStringLiteral("D"), {}, 1, true});
    // Removing seed group 0 takes person 1 with it and leaves group 1 and person 2.
    deletePersonGroup(db(), allRights(), 0);
    EXPECT_EQ(count("select count(*) from PersonGroup"), 1);
    EXPECT_EQ(count("select count(*) from Persons"), 1);
    // This query yields the PID of the one remaining person, so the expected 2 is the member of
    // group 1.
    EXPECT_EQ(count("select PID from Persons"), 2);
}

INSTANTIATE_DB_TEST_SUITE_P(RegisterNotesTest);

} // namespace
} // namespace school::test
