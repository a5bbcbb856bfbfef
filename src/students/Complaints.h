// Complaints lodged about a pupil, with their referral and resolution (Complaints). A
// complaint's number runs over the whole school. Rights: the section "Attendance/Complaints".
// Only an active pupil gets complaints.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "students/StudentReports.h"

#include <QDate>
#include <QString>
#include <vector>

namespace school::students {

qint64 nextComplaintNumber(Db& db);

// The pupil shown in the "Student Information" frame.
struct ComplaintPupil {
    qint64 stid = 0;
    QString name;
    QString fatherName;
    QString className;
    QString sectionName;
};

// What "Student ID:" finds: the pupil of that ID when the text is all digits, and the pupils
// whose name contains the text (bound, never spliced), by name. A text that matches nobody
// gives none.
std::vector<ComplaintPupil> findComplaintPupils(Db& db, const QString& text);

struct ComplaintInput {
    QString stidText;        // "Student ID:" as typed (digits only)
    qint64 cpid = 0;         // the number shown; 0 takes the next one
    QDate date;
    QString lodgedBy;
    QString details;
    QString referTo;         // blank: "..."
    QString actionTaken;     // blank: "..."
    QString resolved;        // blank: "..."
};

// Saves the complaint under its number for the pupil (Save right; a number saved before for
// this pupil is changed, which also needs Edit). Refused: a blank ID ("Enter Student ID
// Please"), an ID that is not digits, a pupil who is not active ("Record not found"), a blank
// "Lodged by:" or "Details:". A number that another pupil's complaint holds already is not
// taken over: the complaint gets the next free number. Returns the number saved.
qint64 saveComplaint(Db& db, const UserRights& rights, const ComplaintInput& in);
// Deletes the complaint by its number (Delete right).
void deleteComplaint(Db& db, const UserRights& rights, qint64 cpid);

// StID, Name, FName, ClassName, SecName, CpID, Dated, CompBy, Details, ReferTo, ActionTaken,
// Resolved of the pupil, newest first.
Query complaintGrid(qint64 stid);

// rptStudComplaints: one complaint of the pupil.
StudentReport complaintReport(qint64 stid, qint64 cpid);

} // namespace school::students
