// Result cards (frmDMC): the detailed marks certificate as a nested report (rptDMC: one pupil a
// page, his subject rows under him) and as an HTML page, the session's progress report
// (rptProgressRep: pupils, their exams, each exam's subjects), and the screen's "Update".
//
// Every document finds a pupil's marks by his STID, never by his roll number. The monogram and
// the signatures are read from the options table into memory (pictures of the report; inline
// pictures of the HTML page): no file is written for them.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "exams/ExamReports.h"
#include "exams/ResultCompile.h"
#include "reports/HtmlDocument.h"

#include <QString>

namespace school::exams {

// What the screen's lists chose (0 or "": not chosen). A STID restricts to that pupil.
struct CardSelection {
    QString session;
    qint64 exid = 0;
    qint64 classId = 0;
    qint64 secId = 0;
    qint64 stid = 0;
};

// The student grid: STID, RollNo, Name, FName, Gender, ClassName, SecName of the summaries of
// active pupils, filtered by what is chosen and the search text (bound), ordered by RollNo.
Query resultCardPupils(const CardSelection& s, const QString& search);

// rptDMC: parent rows StID, RollNo, EXID, SchSession, ClassID, SecID, Name, FName, ClassName,
// Mtotal, MObt, PMTotal, PMObt, GMTotal, GMObt, Percentage, PinSec, PinClass, PinSch, Result,
// Remarks, Grade, inWords, SecStdNo, ClassStdNo; nested `Level2` rows Subject, GMTotal, MObt,
// PMObt, GMObt, inWords. Lbsc, LblExam, Lbladdress, Label29 and the pictures filled.
ExamReportJob dmcReport(Db& db, const CardSelection& s, const QString& examName);

// rptProgressRep (landscape): the pupils with results in the session, under each his exams
// (`L2`), under each exam its subjects (`L1`). Lbsc, Label7, Label8, Label16 and pictures filled.
ExamReportJob progressReport(Db& db, const CardSelection& s);

// Lays a result card or progress report out (the header filled by the job itself).
report::ReportDocument runResultCard(Db& db, const ExamReportJob& job);

// True when the subject is failed: its passing marks (theory + practical) exceed the grand
// marks obtained ("A" counts 0). The HTML card shows such marks in a black circle.
bool subjectFailed(qint64 mPass, qint64 pmPass, const QString& grandObtained);

// "DMC with Picture": the certificates of the selection (the exam must be chosen), each
// followed by two and then `internalSpacing` + 1 line breaks.
HtmlDocument dmcHtml(Db& db, const CardSelection& s, int internalSpacing);

// "Internal Spacing" (options row 11, Valu2): read, and stored at once (Save right of "Exam Results").
int internalSpacing(Db& db);
void setInternalSpacing(Db& db, const UserRights& rights, int spacing);

// "Update": compiles the results of the chosen session through the one result compile: its
// active exam, which must belong to the current session (closed exams keep their results).
// Save and Edit rights of "Exam Results". Other sessions are never touched.
CompileOutcome updateSessionResults(Db& db, const UserRights& rights, const QString& session,
                                    const QString& currentSession, const CompileProgress& progress = {});

} // namespace school::exams
