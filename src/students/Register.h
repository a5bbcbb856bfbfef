// The pupil register's own rules: the placeholders that keep optional fields non-empty (so
// reports need no NULL tests), the required fields and dates, the next numbers, writing a
// pupil's row, and deleting a pupil with what hangs off him. Rights: the section
// "Admission and Withdrawal".
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>

namespace school::students {

// The register fields of one pupil as the admission screen gathers them. Texts are
// trimmed when written; blank optional texts take their placeholders.
struct StudentRecord {
    qint64 stid = 0;
    qint64 sno = 0;            // 0: the next serial number for a new pupil
    QString name, fatherName, motherName, guardian, guardianContact;
    QDate birth, admission;
    QString gender = QStringLiteral("Male");
    QString religion, nationality;
    QString address, contact, cellNo, cnic, formB;
    QString fatherOccupation, fatherQualification;
    QString lastSchool, lastClass;
    QString admissionClass;    // the class's name at admission
    qint64 classId = 0;
    qint64 sectionId = 0;
    QString session;           // empty: the current session
    bool newAdmission = true;
    QString regNo;
    QString admissionNo[5];    // levels 1..5
    bool hostel = false;
    qint64 busId = 0;
    QString remarks;
    bool scholarship = false, orphan = false, teachersChild = false;
};

// The placeholder texts.
inline constexpr const char* kBlankSpace = " ";
inline constexpr const char* kNoContact = "000";
inline constexpr const char* kNoCell = "00";
inline constexpr const char* kNoAddress = "abc";
inline constexpr const char* kNone = "Nill";
inline constexpr const char* kDefaultNationality = "PAKISTANI";
inline constexpr const char* kMotherQualification = "..";

// Trims every text and fills the blank optional ones: mother's name, guardian's contact,
// father's occupation and qualification " "; guardian the father's name; nationality
// "PAKISTANI"; address "abc"; contact, CNIC and form B "000"; mobile "00"; last school, last
// class and remarks "Nill"; admission number of level 1 the pupil's ID, of levels 2 to 5 "0".
void applyPlaceholders(StudentRecord& r);

// The register's checks, in order, with the admission screen's messages (title "Save"):
// ID, name, father's name, a birth date at least two years (24 months) before `today`, an
// admission date not after `today`, gender "Male" or "Female"; then the bounds of every
// register: the ID from 1 to kMaxNumber, dates from 1900 to 2099 with the admission not before
// the birth, every text within its column. Raises school::Refusal.
void validate(const StudentRecord& r, const QDate& today = QDate::currentDate());
// The pupil's class exists and his section exists and belongs to it (Refusal, title "Save").
void checkClassAndSection(Db& db, qint64 classId, qint64 sectionId);
// The same checks on what classAndSectionColumns() read, from column `at` of `row`, for a query
// that reads more beside them. The columns take the binds classId, sectionId, sectionId.
QString classAndSectionColumns();
void checkClassAndSection(const Row& row, int at, qint64 classId, qint64 sectionId);

// Largest sTID + 1 and largest SNO + 1 (1 for an empty register).
qint64 nextStudentId(Db& db);
qint64 nextRegisterSerial(Db& db);

// Writes the pupil after validate() and applyPlaceholders(), in one transaction. A new pupil
// (Save right) gets the next serial number when none is given, ACT 1 and the session;
// an existing one (Edit right) keeps his serial number and, when his session is empty, takes
// `currentSession`. Returns true for a new pupil.
bool writeStudent(Db& db, const UserRights& rights, StudentRecord r, const QString& currentSession,
                  const QDate& today = QDate::currentDate());

// Deletes the pupil (Delete right) in one transaction: his concession and sibling rows
// first, then his row; the database's cascades take his picture, admissions paid, parental
// instructions, complaints, session fee pivot and withdrawal rows. false when he does not exist.
bool deleteStudent(Db& db, const UserRights& rights, qint64 stid);

// Records the admission fee paid in `session` once: true when the row was added, false when
// the pupil already has one for that session.
bool recordAdmissionPaid(Db& db, qint64 stid, const QString& session, const QDate& date, qint64 amount);

} // namespace school::students
