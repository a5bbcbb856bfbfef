// The class-level exam reports (frmExamreport): the result sheet of a section as a cross table
// of its subjects, the position holders and the section-wise passing percentages, and the quick
// "Refresh" of an exam's summary totals and positions.
//
// The cross table is built in memory for each run: no table is made or dropped, so two
// workstations never share one. Every subject of the class gets its column (up to the 15 a
// class may have); the report turns to landscape when they do not fit across a portrait page.
// Pupils are matched and ranked by STID, never by roll number.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "exams/ExamReports.h"
#include "reports/ReportData.h"
#include "reports/ReportRun.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace school::exams {

// One section's cross table: RollNo, SName, one column per subject short name (SBID order),
// TotalM, TMObt, TPerc, PSec; one row per pupil, ordered by STID or by roll number.
struct ResultSheet {
    QStringList subjects;
    report::ReportTable table;
};
ResultSheet resultSheet(Db& db, const QString& session, qint64 exid, qint64 classId, qint64 secId, bool byRollNo);

// rptClassResult over the sheet: Label2 "Exam : " + exam + ",   Session : " + session, Label20
// "Class : " + class + ",   Section : " + section; headings S1... are the short names.
report::ReportLayout resultSheetLayout(const ResultSheet& sheet, const QString& session, const QString& exam,
                                       const QString& className, const QString& sectionName);
// The flags a sheet layout is run with (landscape when the layout turned).
report::ReportFlags sheetFlags(const report::ReportLayout& layout);
report::ReportDocument resultSheetReport(Db& db, const ResultSheet& sheet, const QString& session, const QString& exam,
                                         const QString& className, const QString& sectionName);

// " Position Holders": RollNo, Name, Mtotal, MObt, Percentage, Position in Section, in Class,
// in School of the section, best first.
Query positionHolders(const QString& session, qint64 exid, qint64 classId, qint64 secId);
report::ReportLayout positionLayout(const QString& session, const QString& exam, const QString& className,
                                    const QString& sectionName);
report::ReportDocument positionReport(Db& db, const QString& session, qint64 exid, qint64 classId, qint64 secId,
                                      const QString& exam, const QString& className, const QString& sectionName);

// "Percentage Results": secID, ClassName, SecName, Total, Pass, Percentage ("0.00") of every
// section with results in the exam, by class.
report::ReportTable percentageResults(Db& db, const QString& session, qint64 exid);
report::ReportLayout percentageLayout();
report::ReportDocument percentageReport(Db& db, const QString& session, qint64 exid);

// "Refresh": rebuilds the exam's summaries from the theory marks (totals, percentage, plain
// positions; no result, grade or remark until the exam is compiled again). Only the active exam
// of `currentSession`; Save and Edit rights of "Exam Results". Everything is computed first and
// written in one transaction; `progress` (units done, units in all) may cancel, and a cancel or
// failure at any point leaves the summaries as they were. Returns the summaries written.
using RefreshProgress = std::function<bool(qint64 done, qint64 total)>;
int refreshSummaries(Db& db, const UserRights& rights, const QString& session, qint64 exid, const QString& currentSession,
                     const RefreshProgress& progress = {});

} // namespace school::exams
