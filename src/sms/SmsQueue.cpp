/*
 * Keeps each message's send queue in StdSMSDet or EmpSMSDet and drives the run that works through
 * it. The free functions read the counts, take pending rows by a conditional update from 0 to
 * "sending", and write outcomes. Each outcome is written in one transaction together with the
 * message's done flag. SmsRun ties them together: start turns rows left "sending" into failures,
 * then a single-shot timer calls sendNext, which takes one row, composes its text and hands it to
 * the gateway. answered writes the result and schedules the next pause. m_running, m_stopping and
 * m_inFlight keep a single request on its way and let stop wait for its answer.
 */
#include "sms/SmsQueue.h"

#include "core/DataHelpers.h"

#include <QSet>

namespace school::sms {

namespace {

// The table and id column are spliced into the SQL with arg(); they only ever come from
// queueNames, never from input.
struct QueueNames {
    QString table;
    QString id;
};

// Students map to StdSMSDet keyed by STID; every other audience (Staff) maps to EmpSMSDet keyed by
// EID.
QueueNames queueNames(Audience who)
{
    if (who == Audience::Students)
        return {QStringLiteral("StdSMSDet"), QStringLiteral("STID")};
    return {QStringLiteral("EmpSMSDet"), QStringLiteral("EID")};
}

// Written into Reason by markInterrupted for rows a run found still "sending".
const QString kInterrupted = QStringLiteral(
    "Interrupted while sending: it may have reached the phone, so it was not sent again");

// Prefers the gateway's own message, else the HTTP status, else "Not sent", then appends the
// trimmed reply body once. Example: empty message, status 500, reply "quota" gives "The gateway
// answered 500: quota".
QString reasonOf(const SendResult& r)
{
    QString reason = r.message;
    if (reason.isEmpty())
        reason = r.httpStatus ? QStringLiteral("The gateway answered %1").arg(r.httpStatus)
                              : QStringLiteral("Not sent");
    // The reply is only added when there was an HTTP answer and the reason does not already
    // contain it, so it never appears twice.
    if (r.httpStatus && !r.reply.trimmed().isEmpty() && !reason.contains(r.reply.trimmed()))
        reason += QStringLiteral(": ") + r.reply.trimmed();
    // simplified() folds newlines and runs of spaces into single spaces; the cut to 250 matches
    // the limit reasonValue applies.
    return reason.simplified().left(250);
}

} // namespace

// A code outside the enum falls through the switch and comes back as its number, e.g. 7 gives "7".
QString queueStateName(int state)
{
    switch (QueueState(state)) {
    case QueueState::Pending: return QStringLiteral("Pending");
    case QueueState::Sent: return QStringLiteral("Sent");
    case QueueState::Failed: return QStringLiteral("Failed");
    case QueueState::Skipped: return QStringLiteral("Skipped");
    case QueueState::Sending: return QStringLiteral("Sending");
    }
    return QString::number(state);
}

// One grouped query per call. A state code outside the enum is added only to total, so total can
// then exceed the sum of the five buckets.
QueueCounts queueCounts(Db& db, Audience who, qint64 smid)
{
    QueueCounts c;
    for (const Row& r : db.rows(QStringLiteral("SELECT smsDone, COUNT(*) FROM %1 WHERE SMID = ? GROUP BY smsDone")
                                    .arg(queueNames(who).table),
                                {smid})) {
        const int n = r.at(1).toInt();
        switch (QueueState(r.at(0).toInt())) {
        case QueueState::Pending: c.pending += n; break;
        case QueueState::Sent: c.sent += n; break;
        case QueueState::Failed: c.failed += n; break;
        case QueueState::Skipped: c.skipped += n; break;
        case QueueState::Sending: c.sending += n; break;
        }
        c.total += n;
    }
    return c;
}

// Only rows still in Sending (4) change; the return value is the number of rows updated. start
// calls this before its first take, so such rows are never picked up again as pending.
int markInterrupted(Db& db, Audience who, qint64 smid)
{
    const QueueNames q = queueNames(who);
    return db.execAffected(QStringLiteral("UPDATE %1 SET smsDone = ?, Reason = ? WHERE SMID = ? AND smsDone = ?").arg(q.table),
                           {int(QueueState::Failed), kInterrupted, smid, int(QueueState::Sending)});
}

// Each lost race costs one more select-and-update round. After 1000 lost attempts the function
// returns nothing, which the run treats the same as an empty queue.
std::optional<QueueRow> takeNext(Db& db, Audience who, qint64 smid)
{
    const QueueNames q = queueNames(who);
    // Another workstation may take the same row between the look and the update: the update
    // only succeeds while the row is still pending, and then the next one is tried.
    for (int tries = 0; tries < 1000; ++tries) {
        const std::vector<Row> rows = db.rows(
            QStringLiteral("SELECT %2, Name, CellNo FROM %1 WHERE SMID = ? AND smsDone = 0 ORDER BY %2 LIMIT 1")
                .arg(q.table, q.id),
            {smid});
        if (rows.empty())
            return std::nullopt;
        // taken is 1 only when this update was the one that moved the row from 0 to Sending; the
        // mobile number is trimmed before use.
        const qint64 id = rows.front().at(0).toLongLong();
        const int taken = db.execAffected(
            QStringLiteral("UPDATE %1 SET smsDone = ? WHERE SMID = ? AND %2 = ? AND smsDone = 0").arg(q.table, q.id),
            {int(QueueState::Sending), smid, id});
        if (taken > 0)
            return QueueRow{id, rows.front().at(1).toString(), rows.front().at(2).toString().trimmed()};
    }
    return std::nullopt;
}

// A count of 0 or less returns at once without touching the database. The result keeps the
// select's id order but drops ids the UPDATE did not return. Example: the select finds 3, 5 and 8,
// another workstation has taken 5 meanwhile, so 3 and 8 come back.
std::vector<QueueRow> takeNextRows(Db& db, Audience who, qint64 smid, int count)
{
    std::vector<QueueRow> out;
    if (count <= 0)
        return out;
    const QueueNames q = queueNames(who);
    // The select and the claiming update run in one transaction, committed only after the
    // RETURNING ids have been collected.
    Transaction t(db);
    const std::vector<Row> rows =
        db.rows(QStringLiteral("SELECT %2, Name, CellNo FROM %1 WHERE SMID = ? AND smsDone = 0 ORDER BY %2 LIMIT ?")
                    .arg(q.table, q.id),
                {smid, count});
    if (rows.empty())
        return out;
    QVariantList ids;
    for (const Row& r : rows)
        ids << r.at(0);
    // Only the rows still pending are taken (the same condition as takeNext's): the ones this
    // update changed come back.
    QSet<qint64> taken;
    // The binds go in the order of the ?s in the SQL: the new state, the smid, then one value per
    // id for the placeholders(ids.size()) list.
    for (const QVariant& v : db.column(QStringLiteral("UPDATE %1 SET smsDone = ? WHERE SMID = ? AND smsDone = 0 AND %2 IN (%3) "
                                                      "RETURNING %2")
                                           .arg(q.table, q.id, placeholders(ids.size())),
                                       QVariantList{int(QueueState::Sending), smid} + ids))
        taken.insert(v.toLongLong());
    t.commit();
    for (const Row& r : rows)
        if (taken.contains(r.at(0).toLongLong()))
            out.push_back(QueueRow{r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toString().trimmed()});
    return out;
}

namespace {

// The message is finished when nothing waits any more.
void markMessageDone(Db& db, Audience who, qint64 smid)
{
    const QString msg = who == Audience::Students ? QStringLiteral("StdSMS") : QStringLiteral("EmpSMS");
    const QString done = who == Audience::Students ? QStringLiteral("done") : QStringLiteral("Done");
    // The flag is set to 0 while any row is pending (0) or sending (4), and to 1 otherwise, so
    // failed and skipped rows count as finished. The column is "done" in StdSMS and "Done" in
    // EmpSMS.
    db.exec(QStringLiteral("UPDATE %1 SET %2 = CASE WHEN EXISTS (SELECT 1 FROM %3 WHERE SMID = ? AND smsDone IN (0, 4)) "
                           "THEN 0 ELSE 1 END WHERE SMID = ?")
                .arg(msg, done, queueNames(who).table),
            {smid, smid});
}

// An empty reason is stored as NULL; anything else is cut to 250 characters.
QVariant reasonValue(const QString& reason)
{
    return reason.isEmpty() ? QVariant() : QVariant(reason.left(250));
}

} // namespace

// Overwrites the row whatever its current state. The done flag is refreshed in the same
// transaction, so it never disagrees with the rows.
void recordOutcome(Db& db, Audience who, qint64 smid, qint64 id, QueueState state, const QString& text,
                   const QString& reason, const QDate& day)
{
    const QueueNames q = queueNames(who);
    Transaction t(db);
    db.exec(QStringLiteral("UPDATE %1 SET smsDone = ?, TxtMain = ?, Dat = ?, Reason = ? WHERE SMID = ? AND %2 = ?")
                .arg(q.table, q.id),
            {int(state), text, day, reasonValue(reason), smid, id});
    markMessageDone(db, who, smid);
    t.commit();
}

// An empty list writes nothing, not even the done flag. The VALUES columns follow the order of
// each row at 294: column1 id, column2 state, column3 text, column4 reason, column5 day. The done
// flag is refreshed once after all rows.
void recordOutcomes(Db& db, Audience who, qint64 smid, const std::vector<QueueOutcome>& outcomes, const QDate& day)
{
    if (outcomes.empty())
        return;
    const QueueNames q = queueNames(who);
    std::vector<QVariantList> rows;
    rows.reserve(outcomes.size());
    for (const QueueOutcome& o : outcomes)
        rows.push_back({o.id, int(o.state), o.text, reasonValue(o.reason), day});
    Transaction t(db);
    execValueRows(db, QStringLiteral("UPDATE %1 SET smsDone = v.column2, TxtMain = v.column3, Reason = v.column4, "
                                     "Dat = v.column5 FROM (VALUES ")
                          .arg(q.table),
                  // (SQLite would read "cast(? as date)" as a number: the date stays uncast there.)
                  QStringLiteral("(cast(? as integer), cast(? as integer), cast(? as varchar), cast(? as varchar), %1)")
                      .arg(db.isSqlite() ? QStringLiteral("?") : QStringLiteral("cast(? as date)")),
                  QStringLiteral(") AS v WHERE %1.SMID = ? AND %1.%2 = v.column1").arg(q.table, q.id), rows, {smid},
                  1000);
    markMessageDone(db, who, smid);
    t.commit();
}

// Only a row still in Sending goes back to 0, so a row whose outcome was already recorded is left
// as it is.
void putBack(Db& db, Audience who, qint64 smid, qint64 id)
{
    const QueueNames q = queueNames(who);
    db.exec(QStringLiteral("UPDATE %1 SET smsDone = 0 WHERE SMID = ? AND %2 = ? AND smsDone = ?").arg(q.table, q.id),
            {smid, id, int(QueueState::Sending)});
}

// Needs both Save and Edit. Rows that markInterrupted turned into failures are Failed as well, so
// they are queued again too. Reason is cleared and the number of rows reset is returned.
int retryFailed(Db& db, const UserRights& rights, Audience who, qint64 smid)
{
    requireRight(rights, Section::SmsManagement, Right::Save);
    requireRight(rights, Section::SmsManagement, Right::Edit);
    const QueueNames q = queueNames(who);
    return db.execAffected(
        QStringLiteral("UPDATE %1 SET smsDone = 0, Reason = NULL WHERE SMID = ? AND smsDone = ?").arg(q.table),
        {smid, int(QueueState::Failed)});
}

// parts is the number of started 160-character blocks, at least one. Example: 161 characters give
// (161+159)/160 = 2, so 60 ms; an empty text gives 30 ms.
int pacingMs(GatewayKind kind, int textLength)
{
    if (kind == GatewayKind::Smartphone) {
        const int parts = std::max(1, (textLength + 159) / 160);
        return 30 * parts;
    }
    return 2500;
}

// ---------------------------------------------------------------------------------- the run

SmsRun::SmsRun(Db& db, SmsGateway& gateway, Audience who, qint64 smid, SmsContext ctx, QObject* parent)
    : QObject(parent), m_db(db), m_gateway(gateway), m_who(who), m_smid(smid), m_ctx(std::move(ctx))
{
    // Registration lets QueueCounts travel through queued signal connections.
    qRegisterMetaType<school::sms::QueueCounts>();
    m_timer.setSingleShot(true);
    // Each pause ends by signalling tick and then trying the next row.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        emit tick();
        sendNext();
    });
}

// A second start while running does nothing. The rights are checked before any row changes and
// throw on refusal. The 0 ms timer makes the first sendNext run from the event loop, after the
// first progress signal.
void SmsRun::start(const UserRights& rights)
{
    if (m_running)
        return;
    requireRight(rights, Section::SmsManagement, Right::Save);
    requireRight(rights, Section::SmsManagement, Right::Edit);
    markInterrupted(m_db, m_who, m_smid);
    m_running = true;
    m_stopping = false;
    emit progress(counts());
    m_timer.start(0);
}

// While a request is on its way, only the flag is set; scheduleNext then sees it after the answer
// has been written and ends the run. Otherwise the pending timer is cancelled and the run ends at
// once.
void SmsRun::stop()
{
    if (!m_running)
        return;
    m_stopping = true;
    if (!m_inFlight) {
        m_timer.stop();
        end(false, QString());
    }
}

// The average request time plus the pause, times the rows pending or sending. Example: 4 requests
// taking 2000 ms in all give 500; a pause of 2500 and 10 rows waiting give 30000 ms. Before the
// first answer the request share counts as 0.
qint64 SmsRun::remainingMs(const QueueCounts& c) const
{
    const qint64 perRequest = m_requests ? m_requestMsTotal / m_requests : 0;
    const qint64 pause = m_fixedInterval >= 0 ? m_fixedInterval : m_lastPause;
    return qint64(c.pending + c.sending) * (perRequest + pause);
}

// The flags are cleared before the signals, so a receiver that calls start from finished can start
// again.
void SmsRun::end(bool completed, const QString& message)
{
    m_running = false;
    m_stopping = false;
    emit progress(counts());
    emit finished(completed, message);
}

// A stop requested during the request ends the run here instead of arming the timer. The pause is
// remembered for remainingMs.
void SmsRun::scheduleNext(int textLength)
{
    if (m_stopping) {
        end(false, QString());
        return;
    }
    m_lastPause = m_fixedInterval >= 0 ? m_fixedInterval : pacingMs(m_gateway.settings().kind, textLength);
    m_timer.start(m_lastPause);
}

// The guard keeps a stray timeout from starting a second request while one is in flight or after
// the run has ended.
void SmsRun::sendNext()
{
    if (!m_running || m_inFlight)
        return;
    if (m_stopping) {
        end(false, QString());
        return;
    }
    std::optional<QueueRow> row;
    ComposedText composed;
    try {
        row = takeNext(m_db, m_who, m_smid);
        if (!row) {
            end(true, QString());
            return;
        }
        composed = m_who == Audience::Students ? studentText(m_db, m_ctx, m_smid, row->id) : staffText(m_db, m_smid);
        // A skipped row stores its reason both as the text and as the reason. The next pause is
        // paced as for an empty text.
        if (!composed.skipReason.isEmpty() || composed.text.isEmpty()) {
            const QString reason = composed.skipReason.isEmpty() ? QStringLiteral("Empty text, Msg not sent")
                                                                 : composed.skipReason;
            recordOutcome(m_db, m_who, m_smid, row->id, QueueState::Skipped, reason, reason, m_ctx.today);
            emit rowDone(row->id, int(QueueState::Skipped), reason);
            emit progress(counts());
            scheduleNext(0);
            return;
        }
    } catch (const std::exception& e) {
        // A row already taken goes back to pending. A failure of putBack itself is swallowed so
        // the original error still reaches finished.
        if (row)
            try { putBack(m_db, m_who, m_smid, row->id); } catch (...) {}
        end(false, QString::fromUtf8(e.what()));
        return;
    }
    // m_inFlight is set before sendSms, so stop only flags and sendNext refuses to start another
    // request. The lambda captures copies of the row and the text.
    m_inFlight = true;
    m_requestClock.start();
    const QueueRow taken = *row;
    const QString text = composed.text;
    m_gateway.sendSms(text, taken.mobile, this, [this, taken, text](const SendResult& r) { answered(taken, text, r); });
}

// The request time is added before anything else, so failed and refused answers count in the
// average as well.
void SmsRun::answered(const QueueRow& row, const QString& text, const SendResult& r)
{
    m_inFlight = false;
    ++m_requests;
    m_requestMsTotal += m_requestClock.elapsed();
    try {
        // Off and NotConfigured end the run with the row back at pending, rather than failed or
        // sent.
        if (r.status == SendStatus::Off || r.status == SendStatus::NotConfigured) {
            // Nothing left the office: the row waits for the next run.
            putBack(m_db, m_who, m_smid, row.id);
            const QString why = r.message.isEmpty() ? QStringLiteral("SMS sending is switched off.") : r.message;
            end(false, why);
            return;
        }
        const QueueState state = r.sent() ? QueueState::Sent : QueueState::Failed;
        const QString reason = r.sent() ? QString() : reasonOf(r);
        recordOutcome(m_db, m_who, m_smid, row.id, state, text, reason, m_ctx.today);
        emit rowDone(row.id, int(state), reason);
        emit progress(counts());
    } catch (const std::exception& e) {
        end(false, QString::fromUtf8(e.what()));
        return;
    }
    // The pause after a sent or failed row depends on the length of the text that went out.
    scheduleNext(int(text.size()));
}

} // namespace school::sms
