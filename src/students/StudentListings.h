// The pupil listings of the report section (frmReport) and the register's printed lists:
// the filters of the tabs "Enrolled Students", "All Students" and "Special Repots" as queries
// with bound values, the list layouts rptStud, rptStdAge, rptStudBISE, rptStudGen, rptStudList,
// rptStudList2, the class strength rptStdStrength, the sibling groups rptSiblingGrp, and the
// withdrawal reports. Headings are built from the names of the chosen class and section as
// the register holds them.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "reports/ReportLayout.h"
#include "students/Withdrawal.h"

#include <QString>

namespace school::students {

// A printed list: its layout, its query and the page's orientation.
struct ListingReport {
    report::ReportLayout layout;
    Query query;
    bool landscape = false;
};

// ---- "Enrolled Students": active pupils only.

enum class Admitted { All, AdmittedOnly, NotAdmitted };

struct EnrolledFilter {
    qint64 classId = 0;           // 0: not ticked
    qint64 sectionId = 0;         // 0: not ticked (a section stays a filter without its class)
    QString gender;               // "Male", "Female"; empty or "Both": no condition
    int slc = -1;                 // 1 received, 0 not received, -1 all
    bool scholarship = false, orphan = false, teacherSon = false;
    Admitted admitted = Admitted::All;   // the grid and the general report only
};

enum class EnrolledList { Grid, Report, Age, Bise, General };
// Grid and rptStud: StID, Name, FName, ClassName, SectionName, Contact; rptStdAge: ..., DOB,
// StAge; rptStudBISE: Name, FName, DOB, Gender, StID; rptStudGen: SrNo, AdNo1, Name, FName,
// DOB, CellNo, CNIC, FormB, Address (by name).
Query enrolledQuery(const EnrolledFilter& f, EnrolledList list);
// "Class : One   Sec : Red   Gender : Male   SLC : Received" from the names given.
QString enrolledCriteriaLine(const QString& className, const QString& sectionName, const QString& gender,
                             const QString& slcText);
// "Scholarship Students  , Orphan Students  , Teacher Sons" as ticked.
QString enrolledFlagsLine(const EnrolledFilter& f);
ListingReport enrolledReport(const EnrolledFilter& f, EnrolledList list, const QString& criteria,
                             const QString& flags);

// Writes each listed pupil's age text (AgeText of his birth date) into Student.StAge, in one
// transaction: the age report and the special lists print it. Returns the pupils refreshed.
int refreshAges(Db& db, const Query& pupils, const QDate& today = QDate::currentDate());
// The StIDs of the pupils of a filter (for refreshAges).
Query enrolledIds(const EnrolledFilter& f);

// ---- "All Students": every pupil ever registered.

enum class Activity { ActiveOnly, NonActive, All };
enum class ContactKind { General, Sms, Guardian };

struct AllStudentsFilter {
    QString session;              // empty: every session
    qint64 classId = 0;
    qint64 sectionId = 0;
    QString gender;
    QString admittedToClass;      // a class name; empty: any
    int admittedYear = 0;         // 0: any
    QString address;              // contained, without regard to case; empty: any
    Activity activity = Activity::All;
    ContactKind contact = ContactKind::General;
};
// Grid: RegNo, StID, Name, FName, Gender, DOB, ClassNm, Sec, the contact, Address; the report
// (rptStudList) the same without StID. By class, section, name and ID.
Query allStudentsQuery(const AllStudentsFilter& f, bool forReport);
ListingReport allStudentsReport(const AllStudentsFilter& f);

// ---- "Special Repots": pupils admitted in a year.

struct SpecialFilter {
    int year = 0;
    qint64 classId = 0;
    qint64 sectionId = 0;
    QString gender;
    Activity activity = Activity::ActiveOnly;
};
// Grid: AdNo1, Name, FName, ClassName, SecName, DOB, CellNo, DOA, CNIC, FormB, by DOA.
Query specialQuery(const SpecialFilter& f);
Query specialIds(const SpecialFilter& f);
// "Year of Admission : 2016,  Class : One   Sec : Red   Gender : Male".
QString specialCaption(int year, const QString& className, const QString& sectionName, const QString& gender);
ListingReport specialReport(const SpecialFilter& f, const QString& caption);

// The years pupils were admitted in, latest first.
QList<int> admissionYears(Db& db);

// ---- The main window's report commands.

// rptStdStrength: every class with its sections' numbers of active pupils.
ListingReport classStrengthReport();
// rptSiblingGrp: groups with more than one active member, their active members.
ListingReport siblingGroupReport();

// ---- Withdrawal reports (frmWDRep, frmWDBal).
QString withdrawalDateCaption(const QDate& from, const QDate& to);
ListingReport withdrawalReport(const WithdrawalFilter& f, const QString& classCaption, const QString& sessionCaption);
ListingReport withdrawalBalanceReport(const WithdrawalFilter& f, const QString& classCaption,
                                      const QString& sessionCaption);

} // namespace school::students
