// Identity cards of pupils and staff: the pick lists (one per workstation), the options the
// card screens keep (school line, validity date, chosen layout), the HTML cards with a front
// and a back face, the print-ready PDF card sheet (cards per A4 page with cut marks), and
// the four-slot layouts of "Student ID Card 2". Photographs are read from the database into
// the document: no picture files are written or read.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "reports/HtmlDocument.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace school::students {

enum class CardPerson { Pupil, Staff };

// ---- pick lists ----------------------------------------------------------------------------
// TempStIDCard / TempEmpIDCard rows of one workstation (`computer`). A person is in a list once:
// picking him again is refused ("Duplicate", "This student is already exist in the list." or
// "This Employee is already exist in the list."); a pupil who left or an employee who is no
// longer active cannot be picked.
void addCardPick(Db& db, CardPerson who, const QString& computer, qint64 id);
void removeCardPick(Db& db, CardPerson who, const QString& computer, qint64 id);
void clearCardPicks(Db& db, CardPerson who, const QString& computer);
// The pick grid: pupils STID, Name, FName, ClassName, SecName; staff EID, Name, Designation,
// CategName, FName.
Query cardPickList(CardPerson who, const QString& computer);

// The source grid of frmIDCards: active pupils, narrowed by class, section and name (as typed).
Query cardPupilSource(qint64 classId, qint64 sectionId, const QString& name);
// The source grid of frmStaffIDC: active employees, narrowed by category and name.
Query cardStaffSource(qint64 categoryId, const QString& name);

// ---- options -------------------------------------------------------------------------------
// Row 22 Valu2, the school line of the HTML cards: set to `schoolName` when NULL or "0" (unset).
QString cardSchoolLine(Db& db, const QString& schoolName);
// Stores the school line (trimmed; a blank is not stored). Needs the Edit right of Admission
// and Withdrawal.
void setCardSchoolLine(Db& db, const UserRights& rights, const QString& text);

// 31 March of the year the session ends: "2019-20" gives 31-Mar-2020. A session whose last two
// characters are no number gives 31 March of the year after `today`.
QDate defaultCardValidity(const QString& session, const QDate& today = QDate::currentDate());
// Row 23 Valu2 (dd-MMM-yyyy), set to the default when NULL or unreadable.
QDate cardValidity(Db& db, const QString& session, const QDate& today = QDate::currentDate());
// Stores the validity chosen on the screen; a date that is today or earlier is replaced by the
// default. Returns the date stored. Needs the Edit right of Admission and Withdrawal.
QDate setCardValidity(Db& db, const UserRights& rights, const QDate& chosen, const QString& session,
                      const QDate& today = QDate::currentDate());

// Row 17 Valu: the layout of "Student ID Card 2" (1 to 3); set to 2 when blank.
int cardTemplate(Db& db);
// Stores 1 to 3 (Des "IDCard"); others are refused. Needs the Edit right of Admission and Withdrawal.
void setCardTemplate(Db& db, const UserRights& rights, int number);

// ---- the cards -----------------------------------------------------------------------------
// Who gets a card: a whole class/section (0 for any) or staff category, or the workstation's picks.
struct CardSelection {
    bool byPicks = false;
    QString computer;
    qint64 classId = 0;      // pupils
    qint64 sectionId = 0;    // pupils
    qint64 categoryId = 0;   // staff
};

// One card's values, read once for the HTML and the PDF.
struct CardData {
    qint64 id = 0;
    QString name, fatherName;
    QString className, section;      // pupils
    QString designation, category;   // staff
    QString session, address, mobile, emergency, group, regNo;
    QDate birth;
    QByteArray photo;
};
std::vector<CardData> cardPeople(Db& db, CardPerson who, const CardSelection& selection);

// What is printed on every card besides the person.
struct CardSchool {
    QString line;           // the school line (row 22 Valu2); may not be blank
    QString address;
    QString phone;
    QString session;        // staff cards: "Session : " + this
    QDate validUpTo;        // pupils
    QByteArray logo;
};
// The school's address, phone and logo from the options; the line and the rest as given.
CardSchool cardSchool(Db& db, const QString& line, const QString& session, const QDate& validUpTo);

// The HTML document: for every person a front and a back face. Every value is escaped, the
// photographs and the logo are embedded from the database. A blank school line is refused
// ("School Name", "Enter school Name, Please.").
HtmlDocument cardsHtml(CardPerson who, const std::vector<CardData>& people, const CardSchool& school);

// The print-ready sheet: ten cards (85.6 by 54 mm) to an A4 page, two across and five down,
// with cut marks; each page of fronts is followed by the page of their backs, mirrored so
// that they fall behind their fronts when printed on both sides.
constexpr int kCardsPerSheet = 10;
report::ReportDocument cardSheet(CardPerson who, const std::vector<CardData>& people, const CardSchool& school);

// ---- "Student ID Card 2" -------------------------------------------------------------------
// A slot may be loaded with an active pupil only, and a pupil only into one slot; `slotIds` holds
// the four pupils loaded (0 for an empty slot). Returns the matches of a number or the start of
// a name: one row fills the slot, several are offered in the search grid.
std::vector<CardData> findSlotPupils(Db& db, const QString& numberOrName);
// Refuses ("Already Exists", "Record already loaded. Please select another student.") a pupil
// already held by another slot than `slot`.
void checkSlotFree(const std::array<qint64, 4>& slotIds, int slot, qint64 stid);

// The four-slot layout: template 1 rptIDCard, 2 rptIDCardB, 3 rptIDCardC, or rptCard2 with
// institution code 10. Slots without an active pupil are hidden. `today` for validity of rptCard2.
report::ReportLayout slotCardLayout(Db& db, const std::array<qint64, 4>& slotIds, int templateNo, int institutionCode);
report::ReportDocument runSlotCards(Db& db, const report::ReportLayout& layout);

} // namespace school::students
