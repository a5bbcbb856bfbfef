// The figures of the "Charts" window: a session's recovery and balances per month, the dues of
// each class in a month and the concessions per month. Read straight from the month rows;
// nothing is written and no placeholder row is made.
#pragma once

#include "core/Db.h"
#include "core/Money.h"

#include <QString>
#include <vector>

namespace school::fees {

struct ChartPoint {
    QString label;     // "Apr-2015", or a class's name
    Money first;       // received (months), balance (classes), concession (months)
    Money second;      // balance (months)
};

// Received and balance per month of the session, in calendar order (year, then month).
std::vector<ChartPoint> collectionByMonth(Db& db, const QString& session);
// The balance of each class's active pupils in the month, by class.
std::vector<ChartPoint> duesByClass(Db& db, const QString& mont);
// The concession given per month of the session (all concession heads together).
std::vector<ChartPoint> concessionsByMonth(Db& db, const QString& session);

} // namespace school::fees
