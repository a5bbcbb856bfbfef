// The examinations of a session (frmExam): at most one active exam in the whole table, saving a
// new exam (or the active one again) with its marks rows, closing and deleting.
//
// Marks rows (StdExam) are made per pupil (STID) and subject of the pupil's class, for the
// chosen session only. Saving an exam again is how they are completed: rows for pupils
// admitted since and subjects added since are made, rows of pupils who left are dropped, marks
// already typed (digits and "A") are kept as they are.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QString>
#include <functional>
#include <optional>

namespace school::exams {

struct ExamRow {
    qint64 sno = 0;
    qint64 exid = 0;
    QString name;
    QString session;
    bool active = false;
};

// The active exam (Act = 1) of any session, if there is one.
std::optional<ExamRow> activeExam(Db& db);
// The exam `exid` of `session`.
std::optional<ExamRow> findExam(Db& db, const QString& session, qint64 exid);
// The next exam number of the session, and the next serial over all sessions.
qint64 nextExamId(Db& db, const QString& session);
qint64 nextExamSerial(Db& db);

struct ExamInput {
    QString session;      // the chosen session
    QString exid;         // as typed
    QString sno;          // as typed
    QString name;
    bool editing = false; // the active exam's own row was chosen
};

struct ExamSaved {
    qint64 sno = 0;
    qint64 exid = 0;
    int marksRowsAdded = 0;
    int marksRowsDropped = 0;
};

// Told after each step: steps done and steps in all; false cancels (nothing is kept).
using ExamProgress = std::function<bool(int done, int total)>;

// "Save New Exam": the checks in their order, then in one transaction: pupils without a roll
// number get their STID as one, the exam's marks rows follow their pupils' class and section,
// rows of pupils who left are dropped, the exam row is added (numbers taken inside the
// transaction) or renamed, and the marks rows are built. Only `currentSession`, Save right of
// "Examination Basics". A new exam is refused while another one is active.
ExamSaved saveExam(Db& db, const UserRights& rights, const ExamInput& in, const QString& currentSession,
                   const ExamProgress& progress = {});

// Makes the missing marks rows of the active exam `exid` of `session` (all classes, or one class
// and subject), and brings the subject columns of the existing ones in line. Returns rows added.
// Runs inside the caller's transaction when there is one.
int buildMarksRows(Db& db, const QString& session, qint64 exid, qint64 classId = 0, qint64 sbid = 0);

// Closes the active exam (Save right).
void closeActiveExam(Db& db, const UserRights& rights);

// Deletes the active exam of the session with its marks rows and results; a closed exam is
// refused ("This Examination is already closed. Cannot delete.", title "Delete"). Delete right.
void deleteExam(Db& db, const UserRights& rights, const QString& session, qint64 sno, qint64 exid);

// EXID, SNO, Exam, Act of the session's exams.
Query examGrid(const QString& session);
// ExID and Exam of the session, newest first (pick lists).
std::vector<ListItem> examItems(Db& db, const QString& session);

} // namespace school::exams
