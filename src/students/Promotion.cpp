/*
 * Moves the school from the active session to the next one. The promotion map (table Promotion,
 * one row per class and section per session) says where each section's pupils go; target class 0
 * means they leave the school. `ClassPlan` reads the classes and sections once and proposes the
 * next class and the section at the same position. `completeMapWith` adds missing rows and
 * renumbers SNO, and `saveMapRow` and `saveProposedMap` store targets after checking them.
 * `runPromotion` checks the session and the map, then in one transaction closes exams, moves or
 * withdraws pupils, opens the next session, copies fees and subjects and writes one audit line.
 */
#include "students/Promotion.h"

#include "academics/Sessions.h"
#include "core/AuditTrail.h"
#include "core/DataHelpers.h"
#include "core/Refusal.h"
#include "fees/FeeHeads.h"
#include "students/Withdrawal.h"

#include <QHash>
#include <map>

namespace school::students {

namespace {

// Map edits and the promotion run are all guarded by the Admission and Withdrawal section.
constexpr Section kPromotionSection = Section::AdmissionWithdrawal;

QString promotionTitle() { return QStringLiteral("Promotion"); }

// The school's classes in order, and each class's sections in order: read once.
struct ClassPlan {
    std::vector<std::pair<qint64, QString>> classes;                 // in ClassID order
    std::map<qint64, std::vector<std::pair<qint64, QString>>> sects; // per class, in SecID order

    // Two queries: classes by ClassID, then sections grouped per class by SecID, so positions
    // within a class follow SecID.
    static ClassPlan read(Db& db)
    {
        ClassPlan p;
        for (const Row& r : db.rows(QStringLiteral("select ClassID, Name from Classes order by ClassID")))
            p.classes.emplace_back(r[0].toLongLong(), r[1].toString());
        for (const Row& r : db.rows(QStringLiteral("select ClassID, SecID, NAME from Sect order by ClassID, SecID")))
            p.sects[r[0].toLongLong()].emplace_back(r[1].toLongLong(), r[2].toString());
        return p;
    }
    // A linear search; the returned pointer points into `classes` and is only valid while this
    // plan lives.
    const QString* className(qint64 id) const
    {
        for (const auto& c : classes)
            if (c.first == id)
                return &c.second;
        return nullptr;
    }
    const std::vector<std::pair<qint64, QString>>& sectionsOf(qint64 classId) const
    {
        // An unknown class gets a shared empty list, so callers can loop over the result without a
        // check.
        static const std::vector<std::pair<qint64, QString>> none;
        const auto it = sects.find(classId);
        return it == sects.end() ? none : it->second;
    }
    // The first class with a larger ID, that is, the smallest larger one. With classes 1, 2 and 5,
    // class 2 goes to 5 and class 5, the highest, goes to 0 (withdraw).
    PromotionTarget nextClass(qint64 classId) const
    {
        for (const auto& c : classes)
            if (c.first > classId)
                return {c.first, c.second};
        return {0, QString::fromLatin1(kWithdrawTarget)};
    }
    // Keeps the section's position: class 2 with sections [3, 7] and section 7 (position 1) to
    // class 5 with [9, 11, 12] gives 11. If the target class has only [9], position 1 is out of
    // range and 9 is used. An unknown section keeps position 0, and a target class without
    // sections gives an empty target.
    PromotionTarget proposedSection(qint64 classId, qint64 sectionId, qint64 targetClassId) const
    {
        if (targetClassId == 0)
            return {0, QString::fromLatin1(kWithdrawTarget)};
        const auto& target = sectionsOf(targetClassId);
        if (target.empty())
            return {};
        const auto& own = sectionsOf(classId);
        std::size_t pos = 0;
        for (std::size_t i = 0; i < own.size(); ++i)
            if (own[i].first == sectionId)
                pos = i;
        const auto& s = pos < target.size() ? target[pos] : target.front();
        return {s.first, s.second};
    }
};

// Column order must match the selects in `promotionMap` and `saveMapRow`; NULL target names become
// null strings.
PromotionMapRow mapRowOf(const Row& r)
{
    PromotionMapRow m;
    m.sno = r[0].toLongLong();
    m.classId = r[1].toLongLong();
    m.className = r[2].toString();
    m.sectionId = r[3].toLongLong();
    m.sectionName = r[4].toString();
    m.targetClassId = r[5].toLongLong();
    m.targetClassName = r[6].isNull() ? QString() : r[6].toString();
    m.targetSectionId = r[7].toLongLong();
    m.targetSectionName = r[8].isNull() ? QString() : r[8].toString();
    return m;
}

// The names of a target, checked against the classes and sections that exist.
std::pair<QString, QString> targetNames(const ClassPlan& plan, const PromotionMapRow& row, qint64 targetClassId,
                                        qint64 targetSectionId)
{
    // Withdrawal needs no lookup: both names are the withdraw label.
    if (targetClassId == 0)
        return {QString::fromLatin1(kWithdrawTarget), QString::fromLatin1(kWithdrawTarget)};
    const QString* cls = plan.className(targetClassId);
    if (!cls)
        throw Refusal(QStringLiteral("Promotion Map"),
                      QStringLiteral("The class %1 chosen for %2 (%3) does not exist. Choose the class again.")
                          .arg(targetClassId)
                          .arg(row.className, row.sectionName));
    for (const auto& s : plan.sectionsOf(targetClassId))
        if (s.first == targetSectionId)
            return {*cls, s.second};
    throw Refusal(QStringLiteral("Promotion Map"),
                  QStringLiteral("The section chosen for %1 (%2) is not a section of the class %3. Choose the section "
                                 "again.")
                      .arg(row.className, row.sectionName, *cls));
}

// Adds a row for each class and section missing from the session's map, with the proposed target,
// and returns how many were added. With fewer than two classes nothing is added.
int completeMapWith(Db& db, const ClassPlan& plan, const QString& session)
{
    if (plan.classes.size() < 2)
        return 0;
    // Pairs already present are skipped, so targets saved before are never overwritten.
    QSet<QPair<qint64, qint64>> present;
    for (const Row& r : db.rows(QStringLiteral("select ClassID, SecID from Promotion where SchSession = ?"), {session}))
        present.insert({r[0].toLongLong(), r[1].toLongLong()});
    std::vector<QVariantList> added;
    for (const auto& c : plan.classes) {
        const PromotionTarget target = plan.nextClass(c.first);
        for (const auto& s : plan.sectionsOf(c.first)) {
            if (present.contains({c.first, s.first}))
                continue;
            const PromotionTarget sec = plan.proposedSection(c.first, s.first, target.id);
            // When the target class has no section, the target section is stored as NULL;
            // withdrawal rows store 0.
            added.push_back({session, c.first, c.second, s.first, s.second, target.id,
                             sec.name.isEmpty() && target.id != 0 ? QVariant() : QVariant(sec.id)});
        }
    }
    if (added.empty())
        return 0;
    Transaction tx(db);
    // New rows go in with SNO 0 and get their real numbers in the renumbering below.
    db.execMany(QStringLiteral("insert into Promotion (SNO, SchSession, ClassID, ClassName, SecID, SecName, PClassid, "
                               "PSecID) values (0, ?, ?, ?, ?, ?, ?, ?)"),
                added);
    std::vector<QVariantList> numbers;
    // All rows of the session are renumbered 1..n in ClassID, SecID order, so a section added
    // later still sits in order: (1,1), (1,2), (2,1) become 1, 2, 3.
    qint64 sno = 0;
    for (const Row& r : db.rows(QStringLiteral("select ClassID, SecID from Promotion where SchSession = ? "
                                               "order by ClassID, SecID"),
                                {session}))
        numbers.push_back({++sno, session, r[0], r[1]});
    db.execMany(QStringLiteral("update Promotion set SNO = ? where SchSession = ? and ClassID = ? and SecID = ?"), numbers);
    tx.commit();
    return int(added.size());
}

} // namespace

// Same rule as `ClassPlan::nextClass`, done with one query instead of reading the whole plan.
PromotionTarget nextClassOf(Db& db, qint64 classId)
{
    const auto r = db.rows(QStringLiteral("select ClassID, Name from Classes where ClassID > ? order by ClassID limit 1"),
                           {classId});
    if (r.empty())
        return {0, QString::fromLatin1(kWithdrawTarget)};
    return {r[0][0].toLongLong(), r[0][1].toString()};
}

// Reads the whole class plan on each call.
PromotionTarget proposedSectionIn(Db& db, qint64 classId, qint64 sectionId, qint64 targetClassId)
{
    return ClassPlan::read(db).proposedSection(classId, sectionId, targetClassId);
}

int completeDefaultMap(Db& db, const QString& session)
{
    return completeMapWith(db, ClassPlan::read(db), session);
}

std::vector<PromotionMapRow> promotionMap(Db& db, const QString& session)
{
    std::vector<PromotionMapRow> out;
    for (const Row& r : db.rows(QStringLiteral("select SNO, ClassID, ClassName, SecID, SecName, PClassid, PClassName, "
                                               "PSecID, PSecName from Promotion where SchSession = ? "
                                               "order by ClassID, SecID"),
                                {session}))
        out.push_back(mapRowOf(r));
    return out;
}

// Returns false, changing nothing, unless exactly one map row exists for the session, class and
// section.
bool saveMapRow(Db& db, const UserRights& rights, const QString& session, qint64 classId, qint64 sectionId,
                qint64 targetClassId, qint64 targetSectionId)
{
    requireRight(rights, kPromotionSection, Right::Save);
    Transaction tx(db);
    const auto rows = db.rows(QStringLiteral("select SNO, ClassID, ClassName, SecID, SecName, PClassid, PClassName, "
                                             "PSecID, PSecName from Promotion where SchSession = ? and ClassID = ? "
                                             "and SecID = ?"),
                              {session, classId, sectionId});
    if (rows.size() != 1)
        return false;
    const ClassPlan plan = ClassPlan::read(db);
    // For withdrawal the section is forced to 0; `targetNames` throws on a missing class or a
    // foreign section before the update.
    const auto names = targetNames(plan, mapRowOf(rows.front()), targetClassId, targetClassId == 0 ? 0 : targetSectionId);
    db.exec(QStringLiteral("update Promotion set PClassid = ?, PClassName = ?, PSecID = ?, PSecName = ? "
                           "where SchSession = ? and ClassID = ? and SecID = ?"),
            {targetClassId, names.first, targetClassId == 0 ? 0 : targetSectionId, names.second, session, classId,
             sectionId});
    tx.commit();
    return true;
}

// Completes the map, then stores the proposal for each row not yet saved, and returns how many
// rows were stored.
int saveProposedMap(Db& db, const UserRights& rights, const QString& session)
{
    requireRight(rights, kPromotionSection, Right::Save);
    Transaction tx(db);
    const ClassPlan plan = ClassPlan::read(db);
    completeMapWith(db, plan, session);
    int saved = 0;
    for (const PromotionMapRow& row : promotionMap(db, session)) {
        if (row.saved())
            continue;
        // The proposal stored with the row, or a fresh one when its class has gone since.
        qint64 cls = row.targetClassId;
        qint64 sec = row.targetSectionId;
        // A stored target class that no longer exists is replaced by a fresh proposal from the
        // current plan.
        if (cls != 0 && !plan.className(cls)) {
            cls = plan.nextClass(row.classId).id;
            sec = plan.proposedSection(row.classId, row.sectionId, cls).id;
        }
        // A missing target section is proposed again within the chosen class.
        if (cls != 0 && sec == 0)
            sec = plan.proposedSection(row.classId, row.sectionId, cls).id;
        if (cls != 0 && sec == 0)
            continue;   // the target class has no section: left for the office
        // Each row goes through `saveMapRow`, which checks the right again and checks the target's
        // names.
        saveMapRow(db, rights, session, row.classId, row.sectionId, cls, sec);
        ++saved;
    }
    tx.commit();
    return saved;
}

void refreshMap(Db& db, const UserRights& rights, const QString& session)
{
    requireRight(rights, kPromotionSection, Right::Save);
    Transaction tx(db);
    // All rows of the session are dropped, including saved choices, and rebuilt with fresh
    // proposals.
    db.exec(QStringLiteral("delete from Promotion where SchSession = ?"), {session});
    completeDefaultMap(db, session);
    tx.commit();
}

qint64 activeExamOf(Db& db, const QString& session)
{
    // The active exam of the session with the highest SNO; it falls back to 0 when there is none.
    return db.lookup(QStringLiteral("select EXID from Exams where Act = 1 and SchSession = ? order by SNO desc"), {session})
        .toInt(0);
}

bool passedResultsExist(Db& db, const QString& session, qint64 examId)
{
    // A missing exam (0 or less) is answered without a query.
    if (examId <= 0)
        return false;
    return db.lookup(QStringLiteral("select STID from StdExamSummary where SchSession = ? and EXID = ? "
                                    "and Result = 'Pass' limit 1"),
                     {session, examId})
        .found();
}

PromotionResult runPromotion(Db& db, const UserRights& rights, const PromotionRequest& request,
                             const PromotionProgress& progress)
{
    // A run needs both rights, since it adds rows and changes existing pupils.
    requireRight(rights, kPromotionSection, Right::Save);
    requireRight(rights, kPromotionSection, Right::Edit);

    // The callback gets the step, its index and the step count; returning false throws before the
    // commit at the end, so the transaction is never committed.
    const auto step = [&](PromotionStep s) {
        if (progress && !progress(s, int(s), kPromotionSteps))
            throw Refusal(promotionTitle(), QStringLiteral("The promotion was cancelled. Nothing was changed."), {},
                          Refusal::Severity::Notice);
    };

    Transaction tx(db);
    // Thousands of nested guards would only slow the run: they join this one transaction.
    JoinNestedTransactions join(db);

    // The session on the screen must still be the active one; a mismatch means a run has already
    // moved it.
    const QString session = request.session.trimmed();
    const QString active = academics::activeSession(db);
    if (active.isEmpty())
        throw Refusal(promotionTitle(), QStringLiteral("There is no active session."));
    if (session != active)
        throw Refusal(promotionTitle(),
                      QStringLiteral("The session %1 is not the active session (%2 is): it has been promoted already. "
                                     "Open the screen again.")
                          .arg(session, active));
    // The next session must not exist yet, so a session cannot be promoted twice.
    const academics::SessionName next = academics::nextSession(active);
    if (db.lookup(QStringLiteral("select SNID from Sessions where SchSession = ?"), {next.text}).found())
        throw Refusal(promotionTitle(),
                      QStringLiteral("The session %1 has been promoted already: the session %2 exists.")
                          .arg(session, next.text));
    // Promoting only passed pupils needs an exam to read the results from.
    if (request.onlyPassed && request.examId <= 0)
        throw Refusal(promotionTitle(), QStringLiteral("There is no active exam: only passed students cannot be chosen."));

    const ClassPlan plan = ClassPlan::read(db);
    completeMapWith(db, plan, session);
    const std::vector<PromotionMapRow> map = promotionMap(db, session);
    for (const PromotionMapRow& row : map)
        if (!row.saved())
            throw Refusal(QStringLiteral("Incomplete Map"),
                          QStringLiteral("Promotion map is incomplete. Please complete it and then try."));
    // Every target is checked against the current classes and sections; a missing one throws
    // before anything is changed.
    for (const PromotionMapRow& row : map)
        targetNames(plan, row, row.targetClassId, row.targetSectionId);   // the targets still exist

    PromotionResult result;
    result.oldSession = session;
    result.newSession = next.text;

    step(PromotionStep::CloseExams);
    // Every active exam and test is closed, not only those of this session.
    db.exec(QStringLiteral("update Exams set Act = 0 where Act = 1"));
    db.exec(QStringLiteral("update Tests set Act = 0 where Act = 1"));

    step(PromotionStep::MovePupils);
    // From the highest class down. A pupil moved takes the new session in the same statement,
    // so no later row of the map can move him again.
    const QString notMoved = QStringLiteral(" ACT = 1 and ClassID = ? and SecID = ? and coalesce(SchSession, '') <> ?");
    // Narrows to pupils with a Pass in the chosen exam while in this class and section.
    const QString passed = QStringLiteral(" and sTID in (select STID from StdExamSummary where SchSession = ? "
                                          "and EXID = ? and Result = 'Pass' and ClassID = ? and SecID = ?)");
    QList<qint64> leaving;
    for (auto it = map.rbegin(); it != map.rend(); ++it) {
        const PromotionMapRow& row = *it;
        const QVariantList where{row.classId, row.sectionId, next.text};
        // Withdrawal branch: `onlyPassed` does not narrow it, so every pupil of such a section
        // leaves.
        if (row.targetClassId == 0) {
            const QVariantList ids = db.column(QStringLiteral("select sTID from Student where") + notMoved
                                                   + QStringLiteral(" order by sTID"),
                                               where);
            if (ids.isEmpty())
                continue;
            // Withdraw numbers run on from the next free one, in sTID order: with next number 41,
            // three pupils get 41, 42 and 43.
            qint64 sno = NextNumber(db, QStringLiteral("Withdraw"), QStringLiteral("SNO"));
            std::vector<QVariantList> rows;
            rows.reserve(std::size_t(ids.size()));
            for (const QVariant& id : ids) {
                rows.push_back({sno++, request.today, QString::fromLatin1(kCourseCompleted), request.issuedBy, session, id});
                leaving << id.toLongLong();
            }
            // Each Withdraw row copies the pupil's names, class and section from Student; the
            // bound values are number, date, reason, issuer, session, then the pupil ID.
            db.execMany(QStringLiteral("insert into Withdraw (SNO, STID, Name, FName, ClassID, SecID, DOW, WD, Reason, "
                                       "IssuedBy, SignedBy, SchSession) select ?, sTID, Name, FName, ClassID, SecID, "
                                       "?, 1, ?, ?, 'Principal', ? from Student where sTID = ?"),
                        rows);
            // Pupils are marked inactive after their Withdraw rows are written, and only then
            // counted as withdrawn.
            result.withdrawn += db.execAffected(QStringLiteral("update Student set ACT = 0, SLCause = 'Promotion', "
                                                               "DateSLC = ? where") + notMoved,
                                                QVariantList{request.today} + where);
            continue;
        }
        // The bind order follows the SQL: target class, target section and new session for the
        // SET, then class, section and new session for `notMoved`.
        QVariantList binds{row.targetClassId, row.targetSectionId, next.text};
        binds += where;
        QString sql = QStringLiteral("update Student set ClassID = ?, SecID = ?, SchSession = ? where") + notMoved;
        if (request.onlyPassed) {
            sql += passed;
            binds += QVariantList{session, request.examId, row.classId, row.sectionId};
        }
        result.promoted += db.execAffected(sql, binds);
    }
    // Sibling links of the pupils who left are dissolved once, after all sections.
    dissolveSiblingLinks(db, leaving);
    // Active pupils still on another session (those not passed or not moved) take the new session
    // in their old class.
    result.keptInClass = db.execAffected(QStringLiteral("update Student set SchSession = ? where ACT = 1 "
                                                        "and coalesce(SchSession, '') <> ?"),
                                         {next.text, next.text});

    step(PromotionStep::NewSession);
    // The next session is opened only after the pupils carry its name.
    academics::openNextSession(db);

    step(PromotionStep::CopyFees);
    {
        // Fee rows of the old session for classes without a row in the new one. The `is not null`
        // is needed because NOT IN with a NULL in its list matches nothing.
        const QVariantList ids = db.column(QStringLiteral("select ID from Fee where SchSession = ? and ClassID not in "
                                                          "(select ClassID from Fee where SchSession = ? "
                                                          "and ClassID is not null) order by ID"),
                                           {session, next.text});
        if (!ids.isEmpty()) {
            // New IDs follow on from the next free one, one per copied row.
            qint64 id = NextNumber(db, QStringLiteral("Fee"), QStringLiteral("ID"));
            std::vector<QVariantList> rows;
            for (const QVariant& old : ids)
                rows.push_back({id++, next.text, old});
            // The same column list is used for the insert and the select, so the values line up.
            const QString cols = fees::feeColumnList();
            db.execMany(QStringLiteral("insert into Fee (ID, SchSession, ClassID, Classes, %1) select ?, ?, ClassID, "
                                       "Classes, %1 from Fee where ID = ?")
                            .arg(cols),
                        rows);
            result.feeRowsCopied = int(rows.size());
        }
    }

    step(PromotionStep::CopySubjects);
    // A class and subject pair already in the new session is skipped, so subjects are never
    // doubled.
    result.subjectsCopied = db.execAffected(
        QStringLiteral("insert into Subjects (SchSession, ClassID, SBID, Subject, ShortName, MTotal, MPass, PrExist, "
                       "PMTotal, PMPass) select ?, S.ClassID, S.SBID, S.Subject, S.ShortName, S.MTotal, S.MPass, "
                       "S.PrExist, S.PMTotal, S.PMPass from Subjects S where S.SchSession = ? and not exists "
                       "(select 1 from Subjects T where T.SchSession = ? and T.ClassID = S.ClassID and T.SBID = S.SBID)"),
        {next.text, session, next.text});

    // What the pupils are charged follows their new classes and the copied structures: one line
    // for the whole run.
    audit::Entry line = audit::Entry::about(audit::kind::Promotion, "Run", QStringLiteral("Student"),
                                            QStringLiteral("%1 to %2").arg(session, next.text));
    line.value(QStringLiteral("Promoted"), result.promoted).value(QStringLiteral("Kept in class"), result.keptInClass)
        .value(QStringLiteral("Withdrawn"), result.withdrawn).value(QStringLiteral("Fee structures copied"), result.feeRowsCopied);
    audit::record(db, line);

    // The last step can still cancel, before anything is committed.
    step(PromotionStep::Done);
    tx.commit();
    return result;
}

} // namespace school::students
