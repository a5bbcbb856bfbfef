// What the database check asks of the SMS queues. Reads only.
#pragma once

#include "core/Db.h"

#include <QString>
#include <vector>

namespace school::sms {

struct SmsProblem {
    enum class Kind {
        Orphan,      // queue rows of a message that no longer exists
        State,       // a queue row with a state that is none, or left "sending" by a run cut off
        Duplicate,   // a recipient twice in one message's queue (he would get the message twice)
    };
    Kind kind;
    bool staff = false;   // EmpSMSDet (id = EID) or StdSMSDet (id = STID)
    qint64 smid = 0;
    qint64 id = 0;
    QString detail;
};

std::vector<SmsProblem> checkSms(Db& db);

} // namespace school::sms
