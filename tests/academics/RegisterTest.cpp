/*
 * Checks the pupil register. The rule tests cover the placeholders written into blank optional
 * fields and the order and wording of the validation refusals. The database tests cover which
 * class and section a pupil may be placed in, how new and edited pupils are written, what deleting
 * a pupil removes, and how the schema upgrade fills empty hostel and vehicle columns. The rule
 * tests call applyPlaceholders and validate directly, and the database tests go through
 * writeStudent and deleteStudent with full or reduced rights. kToday is passed wherever a date
 * rule applies, so the results do not depend on the day the tests run.
 */
#include "core/Refusal.h"
#include "AcademicsFixture.h"
#include "students/Register.h"
#include "store/SchemaUpgrade.h"

using namespace school;
using namespace school::students;

namespace {

const QDate kToday(2016, 5, 10);

// Only the fields validate needs are filled, so every other field is blank and its placeholder
// shows. The name has spaces around it to show that it gets trimmed.
StudentRecord minimalPupil(qint64 stid)
{
    StudentRecord r;
    r.stid = stid;
    r.name = QStringLiteral(" Ahmed ");
    r.fatherName = QStringLiteral("Bashir");
    r.birth = QDate(2010, 1, 1);
    r.admission = QDate(2016, 4, 1);
    r.classId = 1;
    r.sectionId = 1;
    r.admissionClass = QStringLiteral("One");
    return r;
}

TEST(RegisterRules, BlankOptionalFieldsTakeTheirPlaceholders)
{
    StudentRecord r = minimalPupil(42);
    // Unset admission-number slots get "0", slot 0 gets the pupil id, and a slot that was given is
    // trimmed.
    r.admissionNo[2] = QStringLiteral(" 77 ");
    applyPlaceholders(r);
    EXPECT_EQ(r.name, "Ahmed");
    EXPECT_EQ(r.motherName, " ");
    // The guardian defaults to the father's name.
    EXPECT_EQ(r.guardian, "Bashir");
    EXPECT_EQ(r.guardianContact, " ");
    EXPECT_EQ(r.nationality, "PAKISTANI");
    EXPECT_EQ(r.address, "abc");
    EXPECT_EQ(r.contact, "000");
    EXPECT_EQ(r.cellNo, "00");
    EXPECT_EQ(r.cnic, "000");
    EXPECT_EQ(r.formB, "000");
    EXPECT_EQ(r.fatherOccupation, " ");
    EXPECT_EQ(r.fatherQualification, " ");
    EXPECT_EQ(r.lastSchool, "Nill");
    EXPECT_EQ(r.lastClass, "Nill");
    EXPECT_EQ(r.remarks, "Nill");
    EXPECT_EQ(r.admissionNo[0], "42");
    EXPECT_EQ(r.admissionNo[1], "0");
    EXPECT_EQ(r.admissionNo[2], "77");
    EXPECT_EQ(r.admissionNo[4], "0");
}

TEST(RegisterRules, GivenValuesAreKept)
{
    StudentRecord r = minimalPupil(1);
    r.guardian = QStringLiteral("Uncle");
    r.nationality = QStringLiteral("AFGHANI");
    r.cellNo = QStringLiteral("03001234567");
    applyPlaceholders(r);
    EXPECT_EQ(r.guardian, "Uncle");
    EXPECT_EQ(r.nationality, "AFGHANI");
    EXPECT_EQ(r.cellNo, "03001234567");
}

TEST(RegisterRules, ChecksComeInOrderWithTheirMessages)
{
    struct Case {
        std::function<void(StudentRecord&)> spoil;
        const char* message;
    };
    // Each case spoils one field of an otherwise valid record, so each message shows that one
    // check on its own.
    const Case cases[] = {
        {[](StudentRecord& r) { r.stid = 0; }, "Student ID is invalid"},
        {[](StudentRecord& r) { r.name = " "; }, "Student Name is invalid"},
        {[](StudentRecord& r) { r.fatherName = ""; }, "Student Father Name is invalid"},
        {[](StudentRecord& r) { r.birth = kToday.addMonths(-23); }, "Date of birth must be atleast 2 years ago the current year"},
        {[](StudentRecord& r) { r.admission = kToday.addDays(1); }, "Date of Admission must less than current Date."},
    };
    for (const Case& c : cases) {
        StudentRecord r = minimalPupil(1);
        c.spoil(r);
        try {
            validate(r, kToday);
            ADD_FAILURE() << c.message;
        } catch (const school::Refusal& e) {
            EXPECT_EQ(e.title(), "Save");
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // The limits themselves pass: a birth exactly 24 months before kToday and an admission on
    // kToday.
    StudentRecord exactlyTwo = minimalPupil(1);
    exactlyTwo.birth = kToday.addMonths(-24);
    exactlyTwo.admission = kToday;
    EXPECT_NO_THROW(validate(exactlyTwo, kToday));
}

// The register's pupils go into class One, section A.
class RegisterDb : public test::AcademicsTest {
protected:
    void SetUp() override
    {
        AcademicsTest::SetUp();
        if (IsSkipped())
            return;
        addClass(1, QStringLiteral("One"));
        addClass(2, QStringLiteral("Two"));
        addSection(1, 1, QStringLiteral("A"));
        addSection(2, 2, QStringLiteral("B"));
    }
};

TEST_P(RegisterDb, APupilGoesOnlyIntoAClassAndSectionThatExist)
{
    struct Case {
        qint64 classId, sectionId;
        const char* field;
    };
    // 987654 is not a class and -1 is not a section. Section 2 exists but belongs to class 2, not
    // class 1. Class 0 with section 0 gives no class at all.
    for (const Case& c : {Case{987654, 1, "cboClass"}, Case{1, -1, "cboSection"}, Case{1, 2, "cboSection"},
                          Case{0, 0, "cboClass"}}) {
        StudentRecord r = minimalPupil(7);
        r.classId = c.classId;
        r.sectionId = c.sectionId;
        try {
            writeStudent(db(), allRights(), r, "2016-17", kToday);
            ADD_FAILURE() << "class " << c.classId << ", section " << c.sectionId << " taken";
        } catch (const Refusal& e) {
            EXPECT_EQ(e.field(), QString::fromLatin1(c.field)) << e.message().toStdString();
        }
    }
    // None of the refused cases wrote a row.
    EXPECT_EQ(db().scalar("select count(*) from Student").toLongLong(), 0);
}

TEST_P(RegisterDb, NewPupilIsWrittenWithPlaceholdersAndNumbers)
{
    EXPECT_EQ(nextStudentId(db()), 1);
    EXPECT_EQ(nextRegisterSerial(db()), 1);
    // writeStudent returns true for a new pupil.
    EXPECT_TRUE(writeStudent(db(), allRights(), minimalPupil(1234), "2016-17", kToday));
    const auto row = db().rows("select SNO, Name, Address, CellNo, MQual, ADNo1, ADNo3, ACT, SchSession, GID, BusID, "
                               "Guardian from Student where sTID = 1234").at(0);
    EXPECT_EQ(row[0].toInt(), 1);
    EXPECT_EQ(row[1].toString(), "Ahmed");
    EXPECT_EQ(row[2].toString(), "abc");
    EXPECT_EQ(row[3].toString(), "00");
    // MQual gets ".", even though the placeholder test does not check it.
    EXPECT_EQ(row[4].toString(), "..");
    // ADNo1 holds the pupil id.
    EXPECT_EQ(row[5].toString(), "1234");
    EXPECT_EQ(row[6].toString(), "0");
    EXPECT_EQ(row[7].toInt(), 1);
    EXPECT_EQ(row[8].toString(), "2016-17");
    EXPECT_EQ(row[9].toInt(), 0);
    EXPECT_EQ(row[10].toInt(), 0);
    EXPECT_EQ(row[11].toString(), "Bashir");
    // Both numbers are the largest so far plus one: id 1234 gives 1235 and serial 1 gives 2.
    EXPECT_EQ(nextStudentId(db()), 1235);
    EXPECT_EQ(nextRegisterSerial(db()), 2);
}

TEST_P(RegisterDb, EditingKeepsTheSerialAndSessionAndNeedsTheEditRight)
{
    writeStudent(db(), allRights(), minimalPupil(5), "2015-16", kToday);
    StudentRecord r = minimalPupil(5);
    r.name = QStringLiteral("O'Neil");
    r.sno = 99;
    EXPECT_THROW(writeStudent(db(), allBut(Section::AdmissionWithdrawal, Right::Edit), r, "2016-17", kToday),
                 RightsError);
    // For a pupil who already exists, writeStudent returns false and overwrites his row.
    EXPECT_FALSE(writeStudent(db(), allRights(), r, "2016-17", kToday));
    const auto row = db().rows("select SNO, Name, SchSession from Student where sTID = 5").at(0);
    EXPECT_EQ(row[0].toInt(), 1);
    EXPECT_EQ(row[1].toString(), "O'Neil");
    // The serial 1 and the session 2015-16 from the first write stay, although the edit passed 99
    // and 2016-17.
    EXPECT_EQ(row[2].toString(), "2015-16");
    EXPECT_THROW(writeStudent(db(), allBut(Section::AdmissionWithdrawal, Right::Save), minimalPupil(6), "2016-17", kToday),
                 RightsError);
}

TEST_P(RegisterDb, DeletingAPupilTakesWhatHangsOffHim)
{
    writeStudent(db(), allRights(), minimalPupil(1), "2016-17", kToday);
    writeStudent(db(), allRights(), minimalPupil(2), "2016-17", kToday);
    db().exec("insert into StdPic (STID, FileLength) values (1, 0)");
    db().exec("insert into Sibling (STID, SBGID) values (1, 1), (2, 1)");
    db().exec("insert into Concession (STID, reason) values (1, 'Orphan')");
    db().exec("insert into Withdraw (SNO, STID, ClassID, SecID) values (1, 1, 1, 1)");
    db().exec("insert into ParentalInst (STID, SNO, Detail) values (1, 1, 'Pick up at 2')");
    db().exec("insert into Complaints (StID, CpID, Details) values (1, 1, 'Late')");
    db().exec("insert into SessionFee (STID, SchSession) values (1, '2016-17')");
    EXPECT_TRUE(recordAdmissionPaid(db(), 1, "2016-17", kToday, 5000));
    // A second admission payment for the same pupil and session is not recorded.
    EXPECT_FALSE(recordAdmissionPaid(db(), 1, "2016-17", kToday, 5000));

    EXPECT_THROW(deleteStudent(db(), allBut(Section::AdmissionWithdrawal, Right::Delete), 1), RightsError);
    EXPECT_TRUE(deleteStudent(db(), allRights(), 1));
    // The pupil is already gone, so a second delete returns false.
    EXPECT_FALSE(deleteStudent(db(), allRights(), 1));
    for (const char* table : {"StdPic", "Concession", "Withdraw", "ParentalInst", "Complaints", "SessionFee",
                              "StdAdmission"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))), 0) << table;
    EXPECT_EQ(count("select count(*) from Sibling where STID = 1"), 0);
    // Pupil 2 is still in the register.
    EXPECT_EQ(count("select count(*) from Student"), 1);
}

// The schema upgrade (run at every login) makes them 0 once; screens no longer write them.
TEST_P(RegisterDb, EmptyHostelAndVehicleAreMadeZeroByTheUpgrade)
{
    db().exec("insert into Student (SNO, sTID, Name, FName, ACT, GID) values (1, 1, 'A', 'B', 1, 0)");
    db().exec("update Student set Hostel = null, BusID = null");
    ASSERT_TRUE(RunSchemaUpgrade(db()).ok());
    // Both null columns now read 0.
    EXPECT_EQ(db().rows("select Hostel, BusID from Student").at(0), (Row{0, 0}));
}

INSTANTIATE_DB_TEST_SUITE_P(RegisterDb);

} // namespace
