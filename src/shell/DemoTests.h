// The demo school's class tests: two monthly tests (every class takes each), the totals of
// every section and subject set and marks typed for every pupil (a few absent); the first test
// is closed and the second stays active. Made through the class test functions, inside the
// demo's transaction.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>

namespace school::demo {

struct DemoTestCounts {
    int tests = 0;
    int marksRows = 0;
    int absences = 0;
};

DemoTestCounts makeDemoTests(Db& db, const UserRights& rights, const QString& session, const QDate& today, quint32 seed);

} // namespace school::demo
