// The demo school's messages: a notice to one class that went out (one number refused by the
// gateway) and a fee-balance reminder half way through its queue, written through the SMS
// logic. No message leaves the machine: the outcomes are recorded as the gateway would have
// answered.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>

namespace school::demo {

struct DemoCounts;

// Fills counts.smsMessages and counts.smsRows.
void makeDemoSms(Db& db, const UserRights& rights, const QString& session, const QString& feeMonth, const QDate& today,
                 DemoCounts& counts);

} // namespace school::demo
