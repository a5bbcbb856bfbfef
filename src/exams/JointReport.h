// The joint report (frmProgReport "Update Data"): a pupil's year in one table, built into the
// work table StdExamAll from up to two examinations and up to four class tests of a session.
//
// Each pupil and subject gets a row with the marks of both exams (M1, M2) and of the tests
// (TM1 .. TM4), the half-year sums (first exam and tests 1 and 2; second exam and tests 3 and
// 4), the grand sum, the percentage and a remark. A sum with a missing part stays empty. Per
// pupil, lines 101 'Obtained', 102 'Out Of', 103 '%age' and 104 'Over All Position' follow,
// the last with the pupil's dense position in his section for every column.
//
// The rows belong to the run that made them (its RunID): two workstations building the joint
// report at once never see or delete each other's rows.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"
#include "reports/HtmlDocument.h"

#include <QString>
#include <vector>

namespace school::exams {

struct JointSelection {
    QString session;
    std::vector<qint64> exams;   // ticked, from the top: the first two are used
    std::vector<qint64> tests;   // ticked, from the top: the first four are used
};

struct JointOutcome {
    int subjectRows = 0;
    int pupils = 0;
};

// A run number for the joint report's rows (random, never 0).
qint64 newJointRunId();

// "Update Data": replaces the run's rows. No exam: "No exam selected. Please select an exam"
// (title "Exam??") and the run's rows are gone. Report (View) right of "Exam Results".
JointOutcome updateJointData(Db& db, const UserRights& rights, qint64 runId, const JointSelection& s);

// Removes the run's rows (the screen does when it closes).
void clearJointData(Db& db, qint64 runId);

// The joint report: one table per pupil of the run (optionally one class, section or pupil)
// with the exam, test, half-year and grand columns, the remarks and the lines 101 to 104.
// `examNames` and `testNames` head the columns (as many as were used).
HtmlDocument jointReportHtml(Db& db, qint64 runId, const QString& schoolName, const QStringList& examNames,
                             const QStringList& testNames, qint64 classId = 0, qint64 secId = 0);

} // namespace school::exams
