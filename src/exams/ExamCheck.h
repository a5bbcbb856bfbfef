// The results' invariants, for the database check: every marks row belongs to a pupil and to a
// subject of its class in its session (and, in the active exam, to the active pupil's present
// class), every summary adds up to its pupil's marks rows (a summary the quick Refresh rebuilt,
// without a result yet, to its theory marks), every date-sheet paper is a subject of its class,
// and in the active exam a pupil's rows carry one roll number.
#pragma once

#include "core/Db.h"

#include <QString>
#include <vector>

namespace school::exams {

struct ExamProblem {
    enum class Kind {
        MarksWithoutPupil,    // a marks row of a pupil not in the register
        MarksWithoutSubject,  // a marks row of a subject its class does not have in its session
        MarksOtherClass,      // the active exam: rows of a class the active pupil is no longer in, beside his class's
        SummaryTotals,        // a summary that is not the sum of its marks rows, or a wrong percentage
        SummaryWithoutMarks,  // a summary with no marks rows
        DateSheetWithoutSubject,  // a date-sheet paper of a subject its class does not have in its session
        RollNoDiffers,        // the active exam: a pupil's marks rows and result carry different roll numbers
    };
    Kind kind;
    qint64 stid = 0;
    QString detail;
};

// Reads only; raises DbError when a table cannot be read.
std::vector<ExamProblem> checkExams(Db& db);

} // namespace school::exams
