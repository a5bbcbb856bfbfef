// The receipts as the audit trail tells them beside the receipts in RecDetail: every receipt the
// program posted (less those it deleted) must still be there with its amount, and every receipt
// there must have been posted by the program. A difference is a receipt written, changed or
// removed behind the program's back.
#pragma once

#include "core/Db.h"

#include <QDate>
#include <QString>
#include <vector>

namespace school::fees {

struct ReceiptTrailProblem {
    qint64 stid = 0;
    qint64 sno = 0;          // the RecDetail row
    QString mont;
    QString detail;
};

// Receipts dated from `from` to `to` (a null date: no bound). Receipts older than the trail's
// first line are not compared: the trail did not see them posted. Reads only.
std::vector<ReceiptTrailProblem> checkReceiptTrail(Db& db, const QDate& from = {}, const QDate& to = {});

} // namespace school::fees
