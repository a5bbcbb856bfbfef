/*
 * Accepts the proposed class map of the session, then runs the promotion of every pupil through
 * the promotion logic. It returns the new session's text and the numbers of pupils promoted and
 * withdrawn.
 */
#include "shell/DemoPromotion.h"

#include "students/Promotion.h"

namespace school::demo {

DemoPromotionCounts makeDemoPromotion(Db& db, const UserRights& rights, const QString& session, const QString& userName,
                                      const QDate& today)
{
    students::saveProposedMap(db, rights, session);
    students::PromotionRequest req;
    req.session = session;
    req.issuedBy = userName;
    req.today = today;
    const students::PromotionResult r = students::runPromotion(db, rights, req);
    return {r.newSession, r.promoted, r.withdrawn};
}

} // namespace school::demo
