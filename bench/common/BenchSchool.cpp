/*
 * Builds the demo school with fixed names, passwords, seed and day. From the fee months it
 * generated, it takes the open month and the one after it.
 */
#include "common/BenchSchool.h"

#include "fees/FeeHeads.h"

namespace school::bench {

QDate benchToday()
{
    return QDate(2026, 12, 14);
}

BenchSchool buildBenchSchool(Db& db, int pupils, quint32 seed)
{
    demo::DemoOptions o;
    o.pupils = pupils;
    o.seed = seed;
    o.today = benchToday();
    o.adminPassword = QStringLiteral("bench-admin");
    o.userName = QStringLiteral("bench");
    o.userPassword = QStringLiteral("bench-user");
    BenchSchool s;
    s.demo = demo::createDemoSchool(db, o);
    s.session = s.demo.session;
    s.feeMonths = s.demo.feeMonths;
    // The last generated month is the open one. value() returns an empty string, not an
    // out-of-range read, when no months exist.
    s.openMonth = s.feeMonths.value(s.feeMonths.size() - 1);
    // Adds one month to the first day of the open month, so a December open month gives January of
    // the following year.
    const QDate next = QDate(fees::yearOf(s.openMonth), fees::monthNumberOf(s.openMonth), 1).addMonths(1);
    s.nextMonth = fees::monthText(next.month(), next.year());
    s.today = o.today;
    return s;
}

} // namespace school::bench
