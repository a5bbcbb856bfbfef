// The class tests' invariants, for the database check: at most one active test, every pupil's
// test row and marks row belongs to a test that exists (rows left by a deleted test would show
// in the next test of that number), and no marks above the subject's total.
#pragma once

#include "core/Db.h"

#include <QString>
#include <vector>

namespace school::exams {

struct TestProblem {
    qint64 stid = 0;
    QString detail;
};

// Reads only; raises DbError when a table cannot be read.
std::vector<TestProblem> checkClassTests(Db& db);

} // namespace school::exams
