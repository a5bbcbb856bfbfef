// Admission and the pupil's record: what the student information screen (frmStudent) reads and
// writes. A save writes the pupil, his transport, his concession, a sibling link and his first
// month row in one transaction. Rights: the section "Admission and Withdrawal"; a concession
// needs those of "Fee Concession" and a month row those of "Fee Creation", whichever screen
// they come from (the fee statement: the view right of "Fee Collection").
#pragma once

#include "fees/Concessions.h"
#include "fees/FeeHeads.h"
#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "students/Register.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace school::students {

// The program-wide values an admission works with.
struct AdmissionContext {
    QString session;                      // the current school session
    QString feeMonth;                     // the open fee month; empty when none is open
    QDate today = QDate::currentDate();
};

// The open fee month: Mont of the FeeMonthCrt row with Clos = 0 ("" when none).
QString openFeeMonth(Db& db);
// Every fee month, by year and month number.
QStringList feeMonths(Db& db);
// The head switches stored on a fee month (all off when the month has no row). Tuition is
// always charged; the switches of the Month Fees tab follow these.
fees::HeadSwitches monthHeadSwitches(Db& db, const QString& mont);

// ---- the pupil's file -----------------------------------------------------------------------

// The choices of the Month Fees tab: which heads the month row charges, the balance brought
// from before the pupil's account began, and a stationery amount.
struct MonthFeeChoice {
    QString mont;                  // empty: the open fee month
    fees::HeadSwitches heads;
    qint64 runningBalance = 0;     // becomes Prev of the row when above 0
    qint64 stationery = 0;         // becomes StatF when above 0
};

// Everything the screen sends when Save is pressed.
struct AdmissionForm {
    QString idText;                // "Student ID:" as typed
    qint64 loadedStid = 0;         // the pupil the form shows (0: a new pupil)
    StudentRecord pupil;           // stid is taken from idText
    bool slcReceived = false;      // "is SLC Received?"
    bool availTransport = false;
    qint64 vehicle = 0;            // the vehicle number when transport is availed
    bool availConcession = false;
    fees::Concession concession;
    qint64 siblingOf = 0;          // a pupil whose sibling group the new pupil joins (0: none)
    MonthFeeChoice month;
};

struct SaveOutcome {
    qint64 stid = 0;
    qint64 sno = 0;
    bool isNew = false;
    bool monthRowBuilt = false;
    QString monthRowMont;
    // Set when the first month's fee could not be made (the pupil is saved all the same):
    // the title and text to show.
    QString feeTitle, feeMessage;
    // Set when the mobile number is one the SMS gateway would refuse (the pupil is saved all
    // the same): the warning to show.
    QString mobileWarning;
};

// The checks of Save in their order, each a Refusal with title "Save" naming the field:
// "Student ID is invalid" (empty or not a positive number), "Student Name is invalid",
// "Student Father Name is invalid", the date of birth at least 24 months before today, the
// date of admission not after today; then the concession's reason when a concession is
// availed. Returns the pupil's ID.
qint64 checkAdmission(const AdmissionForm& form, const QDate& today);

// Save: the rights (Save for a new pupil, Edit for the pupil shown), the checks, then in one
// transaction the pupil's row (placeholders for empty fields; an existing pupil keeps his
// serial number, session and student group), his transport, his concession (written when
// availed, removed otherwise), the sibling link of a new pupil, and for a new pupil the row of
// the fee month when a month is open; for a pupil on file whose class, hostel, vehicle or
// concession changed, his row of the open month is built again. Nothing is written when
// anything fails. A changed concession needs the "Fee Concession" rights (an unchanged one is
// not written); a running balance or stationery for the first month needs the Save right of
// "Fee Creation", and without that right the first month row is not made (feeMessage says so).
// A mobile number the SMS gateway would refuse (blank, or not 11 figures beginning "03") does
// not stop the save; SaveOutcome::mobileWarning says the pupil will get no SMS.
// Refused without writing: the ID of a withdrawn pupil (withdrawnMessage), and the ID of
// another existing pupil than the one shown (a new pupil never overwrites one on file).
SaveOutcome saveAdmission(Db& db, const UserRights& rights, const AdmissionContext& ctx, const AdmissionForm& form);

// The warning of SaveOutcome::mobileWarning for the number typed; empty for a number the
// gateway takes.
QString mobileWarning(const QString& typed, const QString& pupilName);

// "Student with ID : 12 (Ali) was withdrawn on 05-Mar-2016. ..." with how to re-admit him.
QString withdrawnMessage(qint64 stid, const QString& name, const QDate& left);

// What the screen shows of a pupil on file.
struct PupilFile {
    StudentRecord pupil;
    bool slcReceived = false;
    bool active = false;
    QString className, sectionName;
    QString classLevel;            // Classes.CLevel ("S" for school level)
    int educationLevel = 1;        // Classes.ELID, 1 to 5
    qint64 group = 0;              // student group (GID)
    bool hasConcessionMark = false;   // Conc = 1
    std::optional<fees::Concession> concession;   // when Conc = 1 and a row exists
    qint64 siblingGroup = 0;       // SBGID, 0 when none
    int monthRows = 0;             // rows of his fee account
    bool hasPicture = false;
};

// The pupil with that ID, active or not; none when there is no such row.
std::optional<PupilFile> loadPupil(Db& db, qint64 stid);

// What a text typed into "Student ID:" refers to.
struct IdLookup {
    enum class Kind {
        Active,       // an active pupil: load him
        Withdrawn,    // the pupil left: show `message`, never an empty form for his ID
        Free,         // a number no pupil has: a new pupil with that ID
        ByName,       // no number; exactly one active pupil's name contains it: load him
        ManyByName,   // several (or no) names contain it: search for it
        Invalid,      // nothing usable
    };
    Kind kind = Kind::Invalid;
    qint64 stid = 0;
    QString message;
};
IdLookup lookupTypedId(Db& db, const QString& text);

// Next register serial number and student ID for a new pupil.
qint64 proposedSerial(Db& db);
qint64 proposedStudentId(Db& db);

// Browsing in serial-number order, active pupils only: the previous (next) active pupil's ID
// before (after) the serial number shown; none at the ends.
std::optional<qint64> previousActive(Db& db, qint64 sno);
std::optional<qint64> nextActive(Db& db, qint64 sno);

// Search box: active pupils whose name (or father's name) contains the text, any letter case.
// Rows: StID, Name, FName, Classes, Section.
struct SearchQuery {
    QString sql;
    QVariantList binds;
};
SearchQuery searchQuery(const QString& text, bool byFatherName);

// True when a Student row has the ID (active or not).
bool pupilOnFile(Db& db, qint64 stid);

// Delete: false when no pupil has the ID ("Record does not exists"). The pupil, his concession
// and his sibling link go in one transaction; his picture, admissions paid, instructions,
// complaints and session fee go with him. Delete right.
bool deleteAdmission(Db& db, const UserRights& rights, qint64 stid);

// ---- class lists ------------------------------------------------------------------------------

std::vector<ListItem> classList(Db& db);                                // id + six spaces + name
std::vector<ListItem> sectionList(Db& db, qint64 classId);
QStringList classNames(Db& db);                                         // "Admitted to Class:"
struct ClassInfo {
    QString name;
    QString level;        // CLevel
    int educationLevel = 1;
};
ClassInfo classInfo(Db& db, qint64 classId);

// ---- transport tab ------------------------------------------------------------------------------

std::vector<ListItem> routeList(Db& db);                                // TripFee by name
std::vector<ListItem> vehicleList(Db& db, qint64 routeId);              // "VType (VRegNo)"
struct VehicleInfo {
    qint64 vid = 0;
    qint64 routeId = 0;
    QString driver, type, routeName;
    qint64 fee = 0;
};
std::optional<VehicleInfo> vehicleInfo(Db& db, qint64 vid);

// "Avail Hostel" takes effect at once (Save right; the pupil must be active).
void setHostel(Db& db, const UserRights& rights, qint64 stid, bool hostel);
// The tab's "Save this structure": Hostel and BusID (the vehicle when transport is availed,
// else 0), then the fee account is brought up to date. Edit right.
void saveTransport(Db& db, const UserRights& rights, const AdmissionContext& ctx, qint64 stid, bool availTransport,
                   qint64 vehicle, bool hostel);

// ---- concession tab -----------------------------------------------------------------------------

// The structure amount each concession head is measured against: the class's fee structure
// of the session, the route fee for transport.
struct ConcessionBase {
    std::array<qint64, fees::kConcessionHeadCount> amount{};
    bool hasStructure = false;
};
ConcessionBase concessionBase(Db& db, qint64 classId, const QString& session, qint64 routeFee);

// The tab's "Save this structure": with the concession availed, the reason is required
// ("Enter reason for concession please.", title "Concession") and the row is written with
// Conc = 1; otherwise the row goes and Conc = 0. Then the fee account is brought up to date.
// The rights of "Fee Concession" (Save; Edit to change a concession; Delete to remove one).
void saveConcession(Db& db, const UserRights& rights, const AdmissionContext& ctx, qint64 stid, bool avail,
                    const fees::Concession& concession);

// ---- month fees tab ---------------------------------------------------------------------------

// Builds the pupil's row for the chosen month through the fee engine with the tab's choices.
// Refusals: an inactive or unknown pupil ("Student with ID :" + ID + " does not exists", title
// "Student"); a class without a fee structure ("Fee Structure for ClassID : " + class + " is
// not defined. Please define it and then try", title "Fee Structure"). The Save right of "Fee
// Creation" (and Save or Edit of "Admission and Withdrawal" when the hostel box changes).
// Returns the message to show: "Fee for the Student :" + name + " generated".
QString generateMonthFee(Db& db, const UserRights& rights, const AdmissionContext& ctx, qint64 stid, bool hostel,
                         const MonthFeeChoice& choice);
// The month-fee action is offered while the pupil has at most one month row.
int monthRowCount(Db& db, qint64 stid);

// ---- siblings -----------------------------------------------------------------------------------

struct SiblingInfo {
    qint64 stid = 0;
    QString name, fatherName, cnic, classText, gender;
    QDate birth;
    bool active = false;
    qint64 group = 0;
};
// "St. Id:" with Enter: the pupil with that number (class as "Class ( Section )").
std::optional<SiblingInfo> siblingInfo(Db& db, qint64 stid);

// Whether two fathers' names are the same for sibling linking: trimmed, any letter case.
bool sameFather(const QString& a, const QString& b);

// Links two pupils into one sibling group: the group of the other pupil when he has one, else
// the pupil's own, else a new group (largest SBGID + 1). Refusals (title "No Record"): the
// pupil or the other one missing. When the fathers' names differ, `confirmed` must be true
// (the screen asks "Father Name is not matching. Do you want to add it anyway?"); returns
// false without writing otherwise. Save right.
enum class SiblingLink { Linked, FathersDiffer };
SiblingLink linkSiblings(Db& db, const UserRights& rights, qint64 stid, qint64 otherStid, bool confirmed);
// Takes a pupil out of his sibling group (Delete right).
void removeSibling(Db& db, const UserRights& rights, qint64 stid);
// The grid of the group a pupil belongs to, or of the pupil alone when he has no group (the
// group a new pupil will join on Save).
SearchQuery siblingGridQueryFor(Db& db, qint64 stid);
// The group grid: STID, SBGID, Name, FName, GND, CL, Sec, DOB (active pupils, youngest first).
SearchQuery siblingGridQuery(qint64 group);
qint64 siblingGroupOf(Db& db, qint64 stid);

// ---- what the student screen offers ------------------------------------------------------------

// The tabs of the screen, in their order.
enum class AdmissionTab { Transport = 0, Concession = 1, MonthFees = 2, Siblings = 3 };

// Which actions the screen offers a user, from the same rights the logic checks: Save (a new
// pupil needs Save and Edit of "Admission and Withdrawal", a pupil on file Edit); the tab's
// "Save this structure" (Transport: Edit of "Admission and Withdrawal"; Concession: Save or
// Edit of "Fee Concession"; Month Fees: Save of "Fee Creation", while the pupil has at most one
// month row); adding a sibling (Save) and removing one (Delete); the picture (Save or Edit).
struct AdmissionActions {
    bool save = false;
    bool tabSave = false;
    bool addSibling = false;
    bool removeSibling = false;
    bool picture = false;
    bool remove = false;
};
AdmissionActions admissionActions(const UserRights& rights, bool pupilOnFile, AdmissionTab tab, int monthRows);

// Whether a head's concession boxes apply: all with "Avail Concession"; transport only with
// "Avail Transport"; the three hostel heads only with "Avail Hostel".
bool concessionHeadApplies(fees::ConcessionHead head, bool availConcession, bool availTransport, bool availHostel);

// A sibling chosen for a pupil not saved yet (the link is made by Save): the other pupil must
// be an active pupil (Refusal "No Record" otherwise); `fathersDiffer` asks the screen to confirm.
struct PendingSibling {
    SiblingInfo other;
    bool fathersDiffer = false;
};
PendingSibling checkPendingSibling(Db& db, qint64 otherStid, const QString& fatherName);

// ---- small screen rules ---------------------------------------------------------------------------

// The colour of the mobile-number box while typing.
enum class CellColour { Plain, White, LightRed, LightGreen };
CellColour cellNoColour(const QString& text);

// The admission-number fields enabled for a class of education level `level` (1 to 5).
int enabledAdmissionLevels(int level);

} // namespace school::students
