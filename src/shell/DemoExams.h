// The demo school's examinations: subjects for every class of the session (the lower classes'
// copied upwards and added to), two examinations with marks for every pupil (a few absent),
// each compiled, the first closed; in the second one pupil is failed by hand, the roll numbers
// are carried into its rows and every class gets its date sheet. Made through the
// examination functions, inside the demo's transaction.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QString>
#include <functional>

namespace school::demo {

struct DemoExamCounts {
    int subjects = 0;
    int exams = 0;
    int marksRows = 0;
    int absences = 0;
    int results = 0;
    int dateSheetRows = 0;
};

// `tick` is called once per pupil and exam (2 × the active pupils).
DemoExamCounts makeDemoExams(Db& db, const UserRights& rights, const QString& session, quint32 seed,
                             const std::function<void()>& tick = {});

} // namespace school::demo
