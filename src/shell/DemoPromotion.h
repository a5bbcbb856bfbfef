// The demo school's year change: at the end of its build the school is promoted once into the
// next session through the promotion logic, so that its data carry a promotion history (the
// map of the old session, the final class withdrawn with "Course Completed", the fee structure
// and subjects copied).
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QString>

namespace school::demo {

struct DemoPromotionCounts {
    QString newSession;
    int promoted = 0;
    int withdrawn = 0;
};

// Accepts the proposed map of `session` and runs the promotion (all pupils).
DemoPromotionCounts makeDemoPromotion(Db& db, const UserRights& rights, const QString& session, const QString& userName,
                                      const QDate& today);

} // namespace school::demo
