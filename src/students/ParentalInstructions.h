// Instructions given about a pupil by his parents or guardians (ParentalInst), numbered per
// pupil. Rights: the section "Attendance/Complaints". Only an active pupil gets instructions.
#pragma once

#include "core/DataHelpers.h"
#include "core/Db.h"
#include "core/Rights.h"
#include "students/StudentReports.h"

#include <QDate>
#include <QString>
#include <optional>

namespace school::students {

// The pupils of the instruction screen: StID, Name, FName, Clas, Sec of the active pupils,
// narrowed to a class, a section and a part of the name when given, by name.
Query activePupilGrid(std::optional<qint64> classId, std::optional<qint64> sectionId, const QString& nameText);

// The next instruction number of the pupil (largest SNO of his + 1, or 1).
qint64 nextInstructionNumber(Db& db, qint64 stid);

struct InstructionInput {
    qint64 stid = 0;
    qint64 sno = 0;         // the number shown; 0 takes the next one
    QDate date;
    QString person;
    QString relation;
    QString detail;
};

// Saves the pupil's instruction under its number: a new number adds it, the number of one
// saved before replaces it (Save right). A pupil who is not active is refused ("Student with
// given ID does not exists.", title "Student"); a blank person, relationship or details gives
// "Fill the box please." (title "Empty?") on that box. Returns the number saved.
qint64 saveInstruction(Db& db, const UserRights& rights, const InstructionInput& in);
// Deletes the chosen instruction (Delete right); one that is gone already changes nothing.
void deleteInstruction(Db& db, const UserRights& rights, qint64 stid, qint64 sno);

// SNO, STID, Dat, PName, Relation, Detail of the pupil, by number.
Query instructionGrid(qint64 stid);

// rptParental: each pupil with instructions (name, father's name, ID, class, section), and
// under him his instructions. `stid` for the selected pupil; otherwise every pupil of the
// class and section.
StudentReport parentalReport(std::optional<qint64> stid, qint64 classId = 0, qint64 sectionId = 0);

} // namespace school::students
