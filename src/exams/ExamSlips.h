// What a pupil takes into the examination hall and what teachers fill in: roll-number slips
// (frmRollNoSlip: HTML and rptRollNumberSlip), examination cards (frmExamCard, with each
// workstation's own pick list) and award lists (frmAwardList, rptAwardList). Every value from
// the database is escaped in the HTML; the school's monogram is put into the page itself.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "exams/ExamReports.h"
#include "reports/HtmlDocument.h"

#include <QString>

namespace school::exams {

// One pupil by STID, or a class and section (0: all).
struct SlipSelection {
    qint64 stid = 0;
    qint64 classId = 0;
    qint64 secId = 0;
};

// Active pupils whose name contains the text (bound, wildcards taken as typed): StID, Name,
// FName, ClassName, SecName, ordered by name.
Query pupilSearch(const QString& text);

// Active pupils of the selection ("Selected : " count).
qint64 selectedPupils(Db& db, const SlipSelection& s);

// The HTML roll-number slips of the selection's pupils who have a roll number, for the active
// exam of `currentSession`: frame, header with monogram and photograph, particulars with the
// fee balance of `feeMonth`, the class's date sheet and `blankLines` line breaks after each.
// No pupil: Refusal "No record found" (title "No Record").
HtmlDocument rollNumberSlipsHtml(Db& db, const SlipSelection& s, const QString& currentSession,
                                 const QString& feeMonth, int blankLines);

// rptRollNumberSlip: one pupil a parent row (RollNo, ClassID, SecID, StID, Name, FName, Gender,
// ClassName, SecName, SchSession, Exam, EXID, Balance) with his date-sheet lines nested under it.
ExamReportJob rollNumberSlipReport(Db& db, const SlipSelection& s, const QString& currentSession,
                                   const QString& feeMonth);

// The exam-card pick list of one workstation (`computer`): a pupil once per list.
// "This student is already exist in the list." (title "Duplicate").
void addExamCardPupil(Db& db, const QString& computer, qint64 stid);
void removeExamCardPupil(Db& db, const QString& computer, qint64 stid);
void clearExamCardPupils(Db& db, const QString& computer);
// STID, Name, FName, ClassName, SecName of the workstation's list.
Query examCardList(const QString& computer);

// The examination cards: the workstation's list (`byList`) or the class and section, with the
// school name ("Enter school Name, Please.", title "School Name", when empty) and the arrears
// of `feeMonth`; two cards to a row.
HtmlDocument examCardsHtml(Db& db, bool byList, const QString& computer, const SlipSelection& s,
                           const QString& schoolName, const QString& feeMonth, const QString& currentSession);

// The blank lines after each slip (options row 21, Valu2; 4 when not set), and storing them
// (Save right of "Examination Basics"; 0 to 50).
int slipBlankLines(Db& db);
void setSlipBlankLines(Db& db, const UserRights& rights, int lines);
// The school name printed on exam cards (options row 22, Valu2; the institution's name when not
// set), and storing it upper-cased (Save right of "Examination Basics").
QString examCardSchoolName(Db& db);
void setExamCardSchoolName(Db& db, const UserRights& rights, const QString& name);

// rptAwardList: Label10 "Class : " + class + " ( " + section + " )", Label1 "Subject: " + subject,
// Label3 the exam; rows RollNo, STID, Name, FName of the section's active pupils by roll number.
ExamReportJob awardListReport(qint64 classId, qint64 secId, const QString& className, const QString& sectionName,
                              const QString& subject, const QString& examCaption);

} // namespace school::exams
