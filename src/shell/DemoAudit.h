// The demo school's audit trail: its runs are recorded as the demo's user at the front desk
// (DemoTrailActor, for the whole build), then a few edits by its two users: the administrator
// grants the user the discount rights, the user grants a discount and a concession, and the
// administrator withdraws the discount again.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>

namespace school::demo {

// While it lives, the trail names `userName` at "FRONT-DESK" on `db`; the connection's
// earlier actor comes back afterwards.
class DemoTrailActor {
public:
    DemoTrailActor(Db& db, const QString& userName);
    ~DemoTrailActor();
    DemoTrailActor(const DemoTrailActor&) = delete;
    DemoTrailActor& operator=(const DemoTrailActor&) = delete;
private:
    Db& m_db;
};

// The edits, inside the build's transaction. Returns the number of trail lines they added.
int makeDemoAudit(Db& db, const UserRights& rights, const QString& session, const QString& openMonth, const QDate& today,
                  const QString& adminPassword, const QString& userName);

} // namespace school::demo
