// What the database check asks of withdrawals and the promotion map. Reads only.
#pragma once

#include "core/Db.h"

#include <QString>
#include <vector>

namespace school::students {

struct StudentProblem {
    enum class Kind {
        Withdrawal,     // an active pupil who still has a withdrawal row, or a row named "Section:"
        PromotionMap,   // a saved map row of the active session whose target class or section does not exist
    };
    Kind kind;
    qint64 stid = 0;
    QString detail;
};

std::vector<StudentProblem> checkStudents(Db& db);

} // namespace school::students
