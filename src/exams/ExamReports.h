// The printed lists of the examination screens: rptClassSubjects, rptMarksEntry and
// rptResultCompile, each a layout with the query it is bound to and its caption lines filled.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"

namespace school::exams {

struct ExamReportJob {
    report::ReportLayout layout;
    Query query;
};

// Label2 "Class : " + class name, Label3 "Session : " + session.
ExamReportJob classSubjectsReport(const QString& session, qint64 classId, const QString& className);
// Label1 "Subject : " + subject + ",   Exam : " + exam + ",  Session: " + session.
ExamReportJob marksEntryReport(const Query& query, const QString& subject, const QString& exam, const QString& session);
// Label1 "Session: " + session + ",  " + " Exam : " + exam; Label10 " Class : " + class + ",   " + " Section : " + section.
ExamReportJob resultCompileReport(const Query& query, const QString& session, const QString& exam,
                                  const QString& className, const QString& sectionName);

// Lays the job out on pages with the school's header, as the preview shows it.
report::ReportDocument runExamReport(Db& db, const ExamReportJob& job);

} // namespace school::exams
