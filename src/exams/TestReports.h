// The printed lists of the class tests: rptTestMarksEntry (one subject of a section) and
// rptTestResults (every subject of a section, one column pair per subject, as many as the class
// has: beyond ten subjects the sheet turns to landscape and the columns narrow).
#pragma once

#include "exams/ClassTests.h"
#include "exams/ExamReports.h"

namespace school::exams {

// "Test Marks Entry Sheet": C. No, Name, class and section, T.Marks, Marks. Obt, footer
// "TOTAL:". Label1 "Subject : " + subject + ",   Test : " + test + ",  Session: " + session.
ExamReportJob testMarksEntryReport(const TestMarksSelection& s, const QString& subjectName, const QString& testName);

// "Test Result Sheet": Roll No (the pupil's CNo), Name, then for each subject its marks (headed
// by the short name) and its total. Label2 "Session: " + session + ",  " + " Test : " + month;
// Label20 " Class : " + class + ",   " + " Section : " + section.
ExamReportJob testResultsReport(const QStringList& subjects, const QString& session, qint64 testId, qint64 classId,
                                qint64 secId, const QString& month, const QString& className, const QString& sectionName);

} // namespace school::exams
