// Roll numbers (frmRollNo): the four ways of allotting them to the active exam of the current
// session, the "Refresh" that brings the active exam's marks rows in line with the register,
// a roll number typed by hand, and the grids and list of the screen.
//
// Marks rows and summaries belong to their pupil (STID), never to a roll number: allotting,
// refreshing or typing roll numbers only rewrites the roll-number columns of a pupil's rows and
// never deletes or moves a mark. Pupils who left lose their rows when results are compiled.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>

namespace school::exams {

enum class RollNoMode {
    Format,      // "Roll Number by Format (126-B-01)": ClassID + yy + "-" + B/G + "-" + count, into RNs
    StudentId,   // "Student ID as Roll Number"
    Serial,      // "Continuous Serial for all classes"
    Manual,      // "Allot Roll Number Mannualy": the pupils' own roll numbers into the exam's rows
};

enum class SerialOrder {
    BoysFirst,   // "Boys and Girls Separted"
    ClassMixed,  // "Arrange Classwise Mixed"
};

// The formatted roll number: 5, 2026, male, 1 → "526-B-1".
QString formattedRollNo(qint64 classId, int year, bool male, qint64 count);

struct RollNoOutcome {
    qint64 exid = 0;
    int pupils = 0;       // pupils numbered
    int marksRows = 0;    // marks rows given the number
    int summaries = 0;    // summary rows given the number
};

// "Save Roll Numbers" for the active exam of `currentSession`, in one transaction. `today`
// gives the year of the format. Save right of "Examination Basics".
RollNoOutcome allotRollNumbers(Db& db, const UserRights& rights, RollNoMode mode, SerialOrder order,
                               const QString& currentSession, const QDate& today = QDate::currentDate());

struct RollNoRefresh {
    int marksRowsAdded = 0;
    int pupils = 0;
};

// "Refresh" for a class (and section, 0 for all): the class's missing marks rows of the active
// exam are made, then every active pupil's exam rows take his roll number (0 when he has none),
// his section and, for the summary, his class. No row is deleted. Save right of "Examination
// Basics". One transaction.
RollNoRefresh refreshRollNumbers(Db& db, const UserRights& rights, const QString& currentSession, qint64 classId,
                                 qint64 secId);

// A roll number typed into the grid for one pupil: digits only (blank clears it); the format
// mode types the RNs text. Edit right of "Examination Basics".
void setRollNumber(Db& db, const UserRights& rights, qint64 stid, const QString& typed, bool formatText);

// "Check Roll  Numbers": STID, RNs or RollNo, Name, ClassName, SecName of the active exam's
// summaries of the section.
Query rollNoCheckGrid(const QString& session, qint64 exid, qint64 classId, qint64 secId, bool formatText);
// The editable grid: StID, roll number, Name, FName, SecID of the section's active pupils.
Query rollNoEditGrid(qint64 classId, qint64 secId, bool formatText);
// rptStudRollNo: RollNO, Name, FName, ClassName, SecName of the section's active pupils.
Query rollNoReportQuery(qint64 classId, qint64 secId);

} // namespace school::exams
