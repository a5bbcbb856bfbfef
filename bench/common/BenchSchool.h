// A school of N pupils for benchmarks, made by the demo school generator: the program's own
// functions build it (admissions, fee structure, three generated fee months with receipts), so
// what a benchmark measures runs over data shaped as the program itself shapes it.
#pragma once

#include "core/Db.h"
#include "shell/DemoSchool.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace school::bench {

struct BenchSchool {
    QString session;        // the active session
    QStringList feeMonths;  // oldest first; the last is open
    QString openMonth;
    QString nextMonth;      // the month after the open one
    QDate today;            // the day the school was made for
    demo::DemoResult demo;
};

// The day every bench school is made for, so that runs compare.
QDate benchToday();

// Builds the school in an empty database. Same pupils, same seed: the same school.
BenchSchool buildBenchSchool(Db& db, int pupils, quint32 seed = 20240401);

} // namespace school::bench
