// The school that the fee run's benchmarks work on (bench_feegen, bench_audit): one generated
// school per database and size, the month after its history opened by a run with examination,
// sports and transport charged and the late fine on, and a way to take that month away again.
#pragma once

#include "common/PreparedDbs.h"
#include "common/SchoolGenerator.h"
#include "fees/FeeGeneration.h"

namespace school::bench {

// One school per database and size, kept for every benchmark of the program.
PreparedDbs<GeneratedSchool>& feeRunSchools();

// The run every benchmark makes: the next month with examination, sports and transport charged
// (20 of 30 days) and a 2 % late fine above 1,000.
fees::GenerationRequest feeRunRequest(const QString& month);

// Takes the month away again (its receipts, rows and month record), so that the next
// iteration opens it anew from the same tables, without the dead rows of the one before.
void forgetFeeMonth(Db& db, const QString& month);

} // namespace school::bench
