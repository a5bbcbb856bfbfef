// A generated school for benchmarks: classes with two sections each, a fee structure per class,
// routes and vehicles, pupils (some on transport, some in the hostel, some with a concession)
// and a year of closed fee months with their month rows, receipts and carried balances.
#pragma once

#include "core/Db.h"

#include <QString>

namespace school::bench {

struct GeneratedSchool {
    QString session;      // the active session, "2015-16"
    QString nextMonth;    // the month after the history, to be generated next
    int pupils = 0;
    int classes = 0;
};

// Builds the school in an empty database (the program's schema is created first). Fee
// structures and concessions go through the program's own functions; pupils and the months of
// history are written in bulk, with the balances the fee account would carry.
GeneratedSchool generateSchool(Db& db, int pupils, int historyMonths = 12);

} // namespace school::bench
