// The send queue of a message and the run that works through it.
//
// Every queue row (StdSMSDet / EmpSMSDet) carries its own state in smsDone:
//   0 pending, 1 sent, 2 failed (Reason holds the gateway's answer), 3 skipped (nothing to
//   send, e.g. no balance), 4 sending (taken by a run, its request on the way).
// A run takes one pending row at a time (a conditional update, so two workstations never
// take the same row), marks it "sending" and commits before the request leaves; the answer
// then makes it sent or failed. A row found "sending" when a run starts was cut off by a stop
// or a crash between sending and writing the answer: it may have reached the phone, so it is
// never sent again automatically; it becomes failed with a reason that says so.
//
//   SmsRun run(db, programGateway(), Audience::Students, smid, ctx);
//   connect(&run, &SmsRun::progress, ...);  run.start(rights);  ...  run.stop();
#pragma once

#include "sms/SmsGateway.h"
#include "sms/SmsMessages.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

namespace school::sms {

enum class QueueState { Pending = 0, Sent = 1, Failed = 2, Skipped = 3, Sending = 4 };
QString queueStateName(int state);   // "Pending", "Sent", "Failed", "Skipped", "Sending"

struct QueueCounts {
    int pending = 0, sending = 0, sent = 0, failed = 0, skipped = 0, total = 0;
    int done() const { return sent + failed + skipped; }
};
QueueCounts queueCounts(Db& db, Audience who, qint64 smid);

struct QueueRow {
    qint64 id = 0;   // STID or EID
    QString name;
    QString mobile;
};

// Marks the message's rows still "sending" as failed ("interrupted"); returns how many.
int markInterrupted(Db& db, Audience who, qint64 smid);
// Takes the first pending row (by STID / EID) and marks it "sending"; none when nothing waits.
std::optional<QueueRow> takeNext(Db& db, Audience who, qint64 smid);
// Writes the outcome of one row (the text as sent, today's date, the reason for a failure or a skip).
void recordOutcome(Db& db, Audience who, qint64 smid, qint64 id, QueueState state, const QString& text,
                   const QString& reason, const QDate& day);
// Up to `count` pending rows taken at once, as takeNext takes them one by one (in STID / EID
// order, each marked "sending"; a row another workstation took meanwhile is not among them).
std::vector<QueueRow> takeNextRows(Db& db, Audience who, qint64 smid, int count);
// The outcomes of several rows, as recordOutcome writes each, in one transaction.
struct QueueOutcome {
    qint64 id = 0;
    QueueState state = QueueState::Sent;
    QString text;
    QString reason;
};
void recordOutcomes(Db& db, Audience who, qint64 smid, const std::vector<QueueOutcome>& outcomes, const QDate& day);
// Puts a row taken by takeNext back to pending (sending was not possible: SMS off, no settings).
void putBack(Db& db, Audience who, qint64 smid, qint64 id);
// Failed rows of the message back to pending, for a new try (Save and Edit of "SMS Management").
int retryFailed(Db& db, const UserRights& rights, Audience who, qint64 smid);

// Time between two messages: the provider 2.5 s; the smartphone 30 ms per started 160
// characters (the gateway keeps its own pause after each message), at least one part even for
// an empty text.
int pacingMs(GatewayKind kind, int textLength);

// Works through a message's queue: one request at a time, the next row taken only after the
// answer to the previous one has been written, and the pause between them a single-shot timer
// started after that answer, so it never ticks while a request is on its way.
class SmsRun : public QObject {
    Q_OBJECT
public:
    SmsRun(Db& db, SmsGateway& gateway, Audience who, qint64 smid, SmsContext ctx, QObject* parent = nullptr);

    // Fixes the pause between messages (otherwise pacingMs for the gateway and the text).
    void setIntervalMs(int ms) { m_fixedInterval = ms; }
    // Starts or resumes (Save and Edit rights of "SMS Management"): rows cut off by an earlier
    // run become failed, then the pending rows are sent. Throws RightsError.
    void start(const UserRights& rights);
    // Stops after the request on its way (if any) has been answered and written.
    void stop();

    bool isRunning() const { return m_running; }
    bool inFlight() const { return m_inFlight; }
    qint64 messageId() const { return m_smid; }
    Audience audience() const { return m_who; }
    // Estimated time until the queue is through, from the pending rows and the pace so far.
    qint64 remainingMs(const QueueCounts& c) const;

signals:
    // After each row and at start: the queue's counts.
    void progress(const school::sms::QueueCounts& counts);
    // One row finished: its state and, for a failure or a skip, the reason.
    void rowDone(qint64 id, int state, const QString& reason);
    // The run ended: `completed` when nothing is pending any more; `message` says why it stopped
    // otherwise (empty after stop()).
    void finished(bool completed, const QString& message);
    // Each pacing tick (the screen blinks its activity mark).
    void tick();

private:
    void sendNext();
    void answered(const QueueRow& row, const QString& text, const SendResult& r);
    void scheduleNext(int textLength);
    void end(bool completed, const QString& message);
    QueueCounts counts() { return queueCounts(m_db, m_who, m_smid); }

    Db& m_db;
    SmsGateway& m_gateway;
    Audience m_who;
    qint64 m_smid;
    SmsContext m_ctx;
    QTimer m_timer;
    int m_fixedInterval = -1;
    bool m_running = false;
    bool m_stopping = false;
    bool m_inFlight = false;
    qint64 m_requests = 0;
    qint64 m_requestMsTotal = 0;
    int m_lastPause = 0;
    QElapsedTimer m_requestClock;
};

} // namespace school::sms

Q_DECLARE_METATYPE(school::sms::QueueCounts)
