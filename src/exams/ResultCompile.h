// Result compiling (frmResultCompile, "Complie Results" of marks entry): one computation in
// memory over the marks of one exam, written back in one transaction.
//
// For the exam's session and exam only: marks rows of pupils who left are dropped (by STID),
// a pupil who changed class keeps only his new class's rows once they exist, every marks row
// gets its grand total, grand marks ("A" stays "A") and remark, and every pupil one summary row
// with totals, percentage (two decimals), remark, result, grade and dense positions in section,
// class and school, computed on whole hundredths of a percent. A pupil who failed (by the
// passing percentage, or marked Fail by hand) gets no position ("-"). Summary columns the
// compile does not compute (RNs, AgrPr, AgrPos) are kept. Closed exams are never touched.
// A failure or a cancel rolls the whole run back.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QString>
#include <functional>

namespace school::exams {

// The passing percentage of SysOP row 24 (33 when missing or blank); above 100 every pupil passes.
qint64 passingPercent(Db& db);
// Stores it (row 24: "Passing Perc"). Save right of "Exam Results".
void setPassingPercent(Db& db, const UserRights& rights, qint64 percent);

// Told as the run goes: units done and units in all (the total is known once the marks are
// read; it never shrinks). false cancels.
using CompileProgress = std::function<bool(qint64 done, qint64 total)>;

struct CompileOutcome {
    bool cancelled = false;
    int pupils = 0;             // summary rows written
    int marksRows = 0;          // marks rows of the exam (kept)
    int marksRowsChanged = 0;
    int marksRowsDropped = 0;
    int summariesDropped = 0;
};

// Compiles the exam `exid` of `session`, which must be the active exam. Save and Edit rights of
// "Exam Results". `passing` is stored in row 24 first. Errors roll back and are raised.
CompileOutcome compileResults(Db& db, const UserRights& rights, const QString& session, qint64 exid, qint64 passing,
                              const CompileProgress& progress = {});

// A result typed by hand ("Pass" or "Fail") and the remark beside it; positions are ranked
// again at once (a pupil failed by hand loses his position). Only for the active exam; Save
// and Edit rights of "Exam Results".
void setResultByHand(Db& db, const UserRights& rights, const QString& session, qint64 exid, qint64 stid,
                     const QString& result, const QString& remarks);
// Double-clicking a Result cell: "Fail" becomes "Pass", anything else "Fail".
QString toggledResult(const QString& result);

// STID, RollNo, Name, ClassName, SecName, GMtotal, GMObt, Percentage, PinSec, PinClass, PinSch,
// Result, Remarks of the section, ordered by RollNo.
Query resultGrid(const QString& session, qint64 exid, qint64 classId, qint64 secId);
// rptResultCompile: RollNo, Name, ClassName, SecName, Mtotal, MObt, Result, Remarks.
Query resultReportQuery(const QString& session, qint64 exid, qint64 classId, qint64 secId);

} // namespace school::exams
