/*
 * Reads the open fee month with the highest SNO and its due date.
 */
#include "fees/OpenFeeMonth.h"

namespace school::fees {

OpenFeeMonth openFeeMonth(Db& db)
{
    OpenFeeMonth m;
    const auto rows = db.rows(QStringLiteral("select Mont, DDate from FeeMonthCrt where Clos = 0 order by SNO desc limit 1"));
    // With no open row, month stays empty and the date stays null.
    if (!rows.empty()) {
        m.month = rows.front()[0].toString();
        m.dueDate = toDate(rows.front()[1]);
    }
    return m;
}

} // namespace school::fees
