// The open fee month: the one FeeMonthCrt row with Clos = 0.
#pragma once

#include "core/Db.h"

#include <QDate>
#include <QString>

namespace school::fees {

struct OpenFeeMonth {
    QString month;    // "Apr-2019"; empty when no month is open
    QDate dueDate;    // the month's DDate
};
OpenFeeMonth openFeeMonth(Db& db);

} // namespace school::fees
