/*
 * Keeps the pupil register: checks and fills a pupil's record, writes it as a new row or an
 * update, deletes a pupil with the rows tied to them, and records an admission fee once per
 * session. writeStudent is the main path: validate runs on the raw record, applyPlaceholders fills
 * the blanks, then one transaction checks class and section, decides between insert and update by
 * whether the sTID exists, and requires Save or Edit to match. Every refusal here carries the
 * action "Save", a message and the form field to focus. The class and section check comes in two
 * forms: one reads three values at an offset of a row built from classAndSectionColumns, the other
 * runs that select alone.
 */
#include "students/Register.h"

#include "core/AuditTrail.h"
#include "core/Refusal.h"
#include "core/DataHelpers.h"
#include "core/InputLimits.h"
#include "store/ColumnLimits.h"

namespace school::students {

using school::Refusal;

namespace {

// The rights section checked by writeStudent and deleteStudent.
constexpr Section kRegisterSection = Section::AdmissionWithdrawal;

// The trimmed text, or the placeholder when nothing is left: "  " with placeholder "0" gives "0".
QString orPlaceholder(const QString& text, const char* placeholder)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QString::fromLatin1(placeholder) : t;
}

Refusal saveRefusal(const char* message, const char* field)
{
    return Refusal(QStringLiteral("Save"), QString::fromLatin1(message), QString::fromLatin1(field));
}

} // namespace

// Trims every text and fills the empty optional ones with fixed placeholders. The guardian falls
// back to the trimmed father name. The first admission number falls back to the student ID, so
// stid 42 with a blank ADNo1 gives "42". Levels 2 to 5 fall back to "0". Name, gender, religion,
// admission class, registration number and session are only trimmed and may stay empty.
void applyPlaceholders(StudentRecord& r)
{
    r.name = r.name.trimmed();
    r.fatherName = r.fatherName.trimmed();
    r.motherName = orPlaceholder(r.motherName, kBlankSpace);
    r.guardian = r.guardian.trimmed().isEmpty() ? r.fatherName : r.guardian.trimmed();
    r.guardianContact = orPlaceholder(r.guardianContact, kBlankSpace);
    r.gender = r.gender.trimmed();
    r.religion = r.religion.trimmed();
    r.nationality = orPlaceholder(r.nationality, kDefaultNationality);
    r.address = orPlaceholder(r.address, kNoAddress);
    r.contact = orPlaceholder(r.contact, kNoContact);
    r.cellNo = orPlaceholder(r.cellNo, kNoCell);
    r.cnic = orPlaceholder(r.cnic, kNoContact);
    r.formB = orPlaceholder(r.formB, kNoContact);
    r.fatherOccupation = orPlaceholder(r.fatherOccupation, kBlankSpace);
    r.fatherQualification = orPlaceholder(r.fatherQualification, kBlankSpace);
    r.lastSchool = orPlaceholder(r.lastSchool, kNone);
    r.lastClass = orPlaceholder(r.lastClass, kNone);
    r.remarks = orPlaceholder(r.remarks, kNone);
    r.admissionClass = r.admissionClass.trimmed();
    r.regNo = r.regNo.trimmed();
    r.session = r.session.trimmed();
    // The fallback is the student ID as text, which keeps ADNo1 from being empty.
    r.admissionNo[0] = r.admissionNo[0].trimmed().isEmpty() ? QString::number(r.stid) : r.admissionNo[0].trimmed();
    for (int i = 1; i < 5; ++i)
        r.admissionNo[i] = orPlaceholder(r.admissionNo[i], "0");
}

// Throws at the first failing check, in the order written. It runs on the record before
// placeholders are filled, so the length checks below see the typed text, not the placeholders.
void validate(const StudentRecord& r, const QDate& today)
{
    // A zero or negative ID is refused before checkNumber is reached.
    if (r.stid <= 0)
        throw saveRefusal("Student ID is invalid", "txtStID");
    checkNumber(r.stid, QStringLiteral("Student ID"), QStringLiteral("txtStID"));
    // Serial 0 means "assign one"; writeStudent then takes the next serial on insert.
    if (r.sno != 0)
        checkNumber(r.sno, QStringLiteral("The serial number"), QStringLiteral("txtSNo"));
    if (r.name.trimmed().isEmpty())
        throw saveRefusal("Student Name is invalid", "txtName");
    if (r.fatherName.trimmed().isEmpty())
        throw saveRefusal("Student Father Name is invalid", "txtFName");
    // Birth plus 24 months must not be after today, so a child who turns two today passes.
    if (!r.birth.isValid() || r.birth.addMonths(24) > today)
        throw saveRefusal("Date of birth must be atleast 2 years ago the current year", "dtpDoB");
    if (!r.admission.isValid() || r.admission > today)
        throw saveRefusal("Date of Admission must less than current Date.", "dtpDOA");
    // The match is exact and case-sensitive: "male" is refused.
    if (r.gender.trimmed() != QLatin1String("Male") && r.gender.trimmed() != QLatin1String("Female"))
        throw saveRefusal("Choose the gender: Male or Female.", "cboGender");
    // Dates that cannot be.
    checkDate(r.birth, QStringLiteral("The date of birth"), QStringLiteral("dtpDoB"));
    checkDate(r.admission, QStringLiteral("The date of admission"), QStringLiteral("dtpDOA"));
    // Both dates are known valid here, and admission on the day of birth is allowed.
    if (r.admission < r.birth)
        throw saveRefusal("The date of admission can not be before the date of birth.", "dtpDOA");
    // Every text within its column, on both databases.
    checkTextLengths(QStringLiteral("Student"),
                     {{"Name", r.name.trimmed(), QStringLiteral("Student Name"), QStringLiteral("txtName")},
                      {"FName", r.fatherName.trimmed(), QStringLiteral("Father Name"), QStringLiteral("txtFName")},
                      {"MName", r.motherName.trimmed(), QStringLiteral("Mother Name"), QStringLiteral("txtMName")},
                      {"Guardian", r.guardian.trimmed(), QStringLiteral("Guardian"), QStringLiteral("txtGuardian")},
                      {"GRDContact", r.guardianContact.trimmed(), QStringLiteral("Guardian Contact"), QStringLiteral("txtGRDContact")},
                      {"Religion", r.religion.trimmed(), QStringLiteral("Religion"), QStringLiteral("cboReligion")},
                      {"Nationality", r.nationality.trimmed(), QStringLiteral("Nationality"), QStringLiteral("cboNationality")},
                      {"Address", r.address.trimmed(), QStringLiteral("Address"), QStringLiteral("txtAddress")},
                      {"Contact", r.contact.trimmed(), QStringLiteral("Contact Number"), QStringLiteral("txtContact")},
                      {"CellNo", r.cellNo.trimmed(), QStringLiteral("Mobile Number"), QStringLiteral("txtCellNo")},
                      {"CNIC", r.cnic.trimmed(), QStringLiteral("CNIC"), QStringLiteral("txtCNIC")},
                      {"FormB", r.formB.trimmed(), QStringLiteral("Form B"), QStringLiteral("txtFormB")},
                      {"FOccupation", r.fatherOccupation.trimmed(), QStringLiteral("Father Occupation"), QStringLiteral("txtFOccupation")},
                      {"FQual", r.fatherQualification.trimmed(), QStringLiteral("Father Qualification"), QStringLiteral("txtFQual")},
                      {"LastSchool", r.lastSchool.trimmed(), QStringLiteral("Last School"), QStringLiteral("txtLastSchool")},
                      {"LastClass", r.lastClass.trimmed(), QStringLiteral("Last Class"), QStringLiteral("txtLastClass")},
                      {"AdmClass", r.admissionClass.trimmed(), QStringLiteral("Admitted to Class"), QStringLiteral("cboAdmClass")},
                      {"RegNo", r.regNo.trimmed(), QStringLiteral("Registration Number"), QStringLiteral("txtRegNo")},
                      {"ADNo1", r.admissionNo[0].trimmed(), QStringLiteral("Admission Number (level 1)"), QStringLiteral("txtADNo1")},
                      {"ADNo2", r.admissionNo[1].trimmed(), QStringLiteral("Admission Number (level 2)"), QStringLiteral("txtADNo2")},
                      {"ADNo3", r.admissionNo[2].trimmed(), QStringLiteral("Admission Number (level 3)"), QStringLiteral("txtADNo3")},
                      {"ADNo4", r.admissionNo[3].trimmed(), QStringLiteral("Admission Number (level 4)"), QStringLiteral("txtADNo4")},
                      {"ADNo5", r.admissionNo[4].trimmed(), QStringLiteral("Admission Number (level 5)"), QStringLiteral("txtADNo5")},
                      {"Remarks", r.remarks.trimmed(), QStringLiteral("Remarks"), QStringLiteral("txtRemarks")},
                      {"SchSession", r.session.trimmed(), QStringLiteral("Session")}});
}

// Three subqueries, bound as classId, sectionId, sectionId: how many classes have that ID, how
// many sections have that ID, and the class the section belongs to. A caller can splice them into
// a larger select and read all three from one row.
QString classAndSectionColumns()
{
    return QStringLiteral("(select count(*) from Classes where ClassID = ?), (select count(*) from Sect where SecID = ?), "
                          "(select ClassID from Sect where SecID = ?)");
}

// Reads the three values at row[at], row[at + 1] and row[at + 2] through Money::unitsOf. The class
// must exist, then the section, then the section must belong to the class. For example, section 7
// of class 3 sent with classId 2 passes the first two checks and fails the third.
void checkClassAndSection(const Row& row, int at, qint64 classId, qint64 sectionId)
{
    if (Money::unitsOf(row[at]) == 0)
        throw Refusal(QStringLiteral("Save"),
                      QStringLiteral("Class %1 does not exist. Choose the class from the list, please.").arg(classId),
                      QStringLiteral("cboClass"));
    if (Money::unitsOf(row[at + 1]) == 0)
        throw Refusal(QStringLiteral("Save"),
                      QStringLiteral("Section %1 does not exist. Choose the section from the list, please.").arg(sectionId),
                      QStringLiteral("cboSection"));
    if (Money::unitsOf(row[at + 2]) != classId)
        throw Refusal(QStringLiteral("Save"),
                      QStringLiteral("Section %1 is not a section of class %2. Choose the section from the list, please.")
                          .arg(sectionId)
                          .arg(classId),
                      QStringLiteral("cboSection"));
}

// A select with no from clause returns a single row, so front() has a row to read.
void checkClassAndSection(Db& db, qint64 classId, qint64 sectionId)
{
    const auto rows = db.rows(QStringLiteral("select %1").arg(classAndSectionColumns()), {classId, sectionId, sectionId});
    checkClassAndSection(rows.front(), 0, classId, sectionId);
}

// The next free pupil ID, read from Student.sTID through NextNumber.
qint64 nextStudentId(Db& db)
{
    return NextNumber(db, QStringLiteral("Student"), QStringLiteral("sTID"));
}

// The next register serial, read from Student.SNO the same way.
qint64 nextRegisterSerial(Db& db)
{
    return NextNumber(db, QStringLiteral("Student"), QStringLiteral("SNO"));
}

// Returns true when a row was inserted and false when one was updated. The record arrives by
// value, so placeholders never reach the caller's copy.
bool writeStudent(Db& db, const UserRights& rights, StudentRecord r, const QString& currentSession, const QDate& today)
{
    validate(r, today);
    applyPlaceholders(r);

    Transaction tx(db);
    // The class and section check and the existence lookup run inside the transaction, before
    // anything is written.
    checkClassAndSection(db, r.classId, r.sectionId);
    const Lookup old = db.lookup(QStringLiteral("select SchSession from Student where sTID = ?"), {r.stid});
    const bool isNew = !old.found();
    // The right depends on the row: Save for a new pupil, Edit for an existing one.
    requireRight(rights, kRegisterSection, isNew ? Right::Save : Right::Edit);

    // The values must stay in the same order as kColumns (36 of each). MQual is always written
    // from kMotherQualification, not from the record.
    const QVariantList values{r.name, r.fatherName, r.motherName, r.guardian, r.guardianContact, r.birth,
                              r.admission, r.gender, r.religion, r.nationality, r.address, r.contact, r.cellNo,
                              r.cnic, r.formB, r.fatherOccupation, r.fatherQualification,
                              QString::fromLatin1(kMotherQualification), r.lastSchool, r.lastClass,
                              r.admissionClass, r.classId, r.sectionId, r.newAdmission ? 1 : 0, r.regNo,
                              r.admissionNo[0], r.admissionNo[1], r.admissionNo[2], r.admissionNo[3],
                              r.admissionNo[4], r.hostel ? 1 : 0, r.busId, r.remarks, r.scholarship ? 1 : 0,
                              r.orphan ? 1 : 0, r.teachersChild ? 1 : 0};
    static const char* const kColumns =
        "Name, FName, MName, Guardian, GRDContact, DoB, DOA, Gender, Religion, Nationality, Address, Contact, "
        "CellNo, CNIC, FormB, FOccupation, FQual, MQual, LastSchool, LastClass, AdmClass, ClassID, SecID, NewStd, "
        "RegNo, ADNo1, ADNo2, ADNo3, ADNo4, ADNo5, Hostel, BusID, Remarks, isSchol, isOrph, IsTSon";
    // Splitting on ", " gives one name per column; the update builds its "column = ?" list from
    // these names.
    const QStringList columns = QString::fromLatin1(kColumns).split(QStringLiteral(", "));

    if (isNew) {
        // A positive serial from the record is kept; otherwise the next free one is taken.
        const qint64 sno = r.sno > 0 ? r.sno : nextRegisterSerial(db);
        const QString session = r.session.isEmpty() ? currentSession : r.session;
        QVariantList binds{sno, r.stid, session};
        binds << values;
        // The binds are SNO, sTID and SchSession, then the 36 values. ACT 1, GID 0 and SMStmp 0
        // are written as literals after the placeholders.
        db.exec(QStringLiteral("insert into Student (SNO, sTID, SchSession, %1, ACT, GID, SMStmp) values (%2, 1, 0, 0)")
                    .arg(QString::fromLatin1(kColumns), placeholders(binds.size())),
                binds);
    } else {
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        QVariantList binds = values;
        // A row without a session takes the current one; a set one is kept.
        sets << QStringLiteral("SchSession = coalesce(nullif(SchSession, ''), ?)") << QStringLiteral("GID = 0")
             << QStringLiteral("SMStmp = 0");
        // The bind order must follow the text: the 36 column values, then the session for the
        // coalesce, then the sTID for the where clause.
        binds << currentSession << r.stid;
        db.exec(QStringLiteral("update Student set %1 where sTID = ?").arg(sets.join(QStringLiteral(", "))), binds);
    }
    tx.commit();
    return isNew;
}

// Returns false when there is no such pupil. The Delete right is checked before the transaction
// opens.
bool deleteStudent(Db& db, const UserRights& rights, qint64 stid)
{
    requireRight(rights, kRegisterSection, Right::Delete);
    Transaction tx(db);
    if (!db.lookup(QStringLiteral("select sTID from Student where sTID = ?"), {stid}).found())
        return false;
    // An audit entry is written only when at least one concession row was removed.
    if (db.execAffected(QStringLiteral("delete from Concession where STID = ?"), {stid}) > 0) {
        // A standing concession goes with the pupil: the trail says so.
        audit::Entry line;
        line.kind = QString::fromLatin1(audit::kind::Concession);
        line.action = QStringLiteral("Delete");
        line.table = QStringLiteral("Concession");
        line.key = QStringLiteral("STID %1").arg(stid);
        line.stid = stid;
        line.reason = QStringLiteral("The pupil was deleted from the register.");
        audit::record(db, line);
    }
    // Sibling rows go before the pupil's own row, and all of it is committed together.
    db.exec(QStringLiteral("delete from Sibling where STID = ?"), {stid});
    db.exec(QStringLiteral("delete from Student where sTID = ?"), {stid});
    tx.commit();
    return true;
}

// Returns false when the pupil already has an admission row for that session, so a fee is recorded
// at most once per session. No right is checked here.
bool recordAdmissionPaid(Db& db, qint64 stid, const QString& session, const QDate& date, qint64 amount)
{
    Transaction tx(db);
    if (db.lookup(QStringLiteral("select STID from StdAdmission where STID = ? and SchSession = ?"), {stid, session})
            .found())
        return false;
    db.exec(QStringLiteral("insert into StdAdmission (STID, SchSession, AdmDate, AdmFee) values (?, ?, ?, ?)"),
            {stid, session, date, amount});
    tx.commit();
    return true;
}

} // namespace school::students
