// The certificates: five for pupils (school leaving, character, sports, birth and "To Whom it
// may concern"), picked on frmStdSearch, and the staff's teaching experience certificate
// (frmExpCert). Each is a layout of the report layer with its rows already read; pictures
// (logo, signatures, photographs) come from the database straight into the layout.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"

#include <QDate>
#include <QString>
#include <optional>

namespace school::students {

// The certificate the picker was opened for (the menu item's number).
enum class CertificateKind { SchoolLeaving = 1, Character = 2, Sports = 3, Birth = 4, ToWhom = 5 };

// The menu item's caption, which is also the picker's action button: "School Leaving Certificate"...
QString certificateCaption(CertificateKind kind);
// 1 to 5; anything else gives the school leaving certificate.
CertificateKind certificateKindOf(int number);

enum class CertificateSearchField { Name, FatherName, ClassName, Address };

// "Admission #:" entries: 0 "StID", 1 to 5 "AdNo 1" to "AdNo 5".
QStringList admissionNumberChoices();
// The column printed as the admission number: "Student.sTID" or "Student.ADNo" + n.
QString admissionNumberColumn(int choice);

struct CertificateSearch {
    CertificateKind kind = CertificateKind::SchoolLeaving;
    CertificateSearchField field = CertificateSearchField::Name;
    QString text;
    QString session;
    bool firstThreeLetters = false;
};

// The picker's grid: StID, AdNo1..AdNo5, RegNo, Name, FName, Gender, DOB, DOA, Address, Contact,
// SLC, Class, Sec, SchSession, RollNo, by name. The school leaving certificate lists only
// withdrawn pupils. The text is looked for anywhere in the chosen column, % and _ as typed.
// No query (the grid is emptied) when "Use first 3 letters" is on and fewer than three
// characters are typed.
std::optional<Query> certificateSearchQuery(const CertificateSearch& search);

// "Use first 3 letters": options row 7 CHK. Changing it needs the Edit right of Admission and
// Withdrawal.
bool useFirstThreeLetters(Db& db);
void setUseFirstThreeLetters(Db& db, const UserRights& rights, bool on);

// The sessions, oldest first (the picker selects the last).
QStringList certificateSessions(Db& db);

// A date of birth in words: 5 March 2009 gives "Five March Two Thousand Nine".
QString dateInWords(const QDate& date);

// The first text of "To Whom it may concern": "It is certified that <name> S/O (D/O unless the
// gender is "Male") <father> is studying in class <class> in our institute, <school>."
QString toWhomText(const QString& name, const QString& gender, const QString& father, const QString& className,
                   const QString& schoolName);

// A certificate ready to lay out: the layout with its header, pictures and captions set, and
// the rows its detail fields show.
struct Certificate {
    report::ReportLayout layout;
    report::ReportTable rows;
};

// rptSLC (rptSLC32 when the institution code is 32), landscape with a counterfoil. A pupil
// without a withdrawal gives no rows. `today` is the printed date.
Certificate schoolLeavingCertificate(Db& db, qint64 stid, int admissionChoice, int institutionCode, const QDate& today);
// rptCharacter, landscape; `rollNo` is the "Roll #:" box.
Certificate characterCertificate(Db& db, qint64 stid, int admissionChoice, const QString& rollNo);
// rptBirthCer, portrait.
Certificate birthCertificate(Db& db, qint64 stid, int admissionChoice);

// The boxes of frmSportCert.
struct SportsWording {
    QString name, fatherName, className, section, competition, role, session;
};
// rptSportCert, landscape.
Certificate sportsCertificate(Db& db, qint64 stid, const SportsWording& wording);
// rptToWhom, portrait: the edited text and "Dated : " + today.
Certificate toWhomCertificate(Db& db, qint64 stid, const QString& text, const QDate& today);

// True when the pupil exists (a pupil deleted meanwhile produces nothing).
bool certificatePupilExists(Db& db, qint64 stid);

// ---- staff ---------------------------------------------------------------------------------

enum class StaffActivity { Active, NonActive, All };
enum class StaffGender { All, Male, Female };

struct StaffSearch {
    StaffActivity activity = StaffActivity::All;
    StaffGender gender = StaffGender::All;
    QString name;
    QString address;
};

// The grid of frmExpCert: EID, Name, FName, Gender, PhNo, Address, BPS, CategName,
// Designation, DOA, DORet, by name; name and address looked for as typed.
Query staffSearchQuery(const StaffSearch& search);

// The wording frmExpCert fills in for one employee.
struct ExperienceWording {
    QString opening;        // "This is to Certify that Mr." / "... Mst."
    QString relation;       // "son of:" / "doughter of:"
    QString name, fatherName, designation;
    QString period;         // "01-Apr-2010   till Date" or "... till   <retirement>"
    QString remark1, remark2;
};
ExperienceWording experienceWording(const QString& gender, const QString& name, const QString& fatherName,
                                    const QString& designation, const QDate& joined, const QDate& retired);
// The wording for an employee of the register (Emp, Designations); nullopt when there is none.
std::optional<ExperienceWording> experienceWordingFor(Db& db, qint64 eid);

// The employee's photograph (EmpPic), empty when there is none.
QByteArray staffPhotograph(Db& db, qint64 eid);

// rptExpCert, portrait. Needs the View right of Staff Accounts. Without `headings` the school's
// name, address, phone, logo and the photograph are left out.
Certificate experienceCertificate(Db& db, const UserRights& rights, qint64 eid, const ExperienceWording& wording,
                                  bool headings);

// The pages as the preview shows and the PDF prints them.
report::ReportDocument runCertificate(Db& db, const Certificate& certificate);

} // namespace school::students
