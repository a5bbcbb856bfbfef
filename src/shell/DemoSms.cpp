/*
 * Writes the demo school's two SMS messages through the SMS logic, then records the gateway's
 * answers itself, so nothing is sent. makeDemoSms saves each message under a shared context.
 * recordDemoOutcomes then takes the first rows of that message's queue, composes each pupil's text
 * and records every row as skipped, failed or sent. The notice is dated the day before `today` and
 * answered in full. The reminder is dated `today` and only half its recipients are answered, so
 * the rest stay waiting.
 */
#include "shell/DemoSms.h"

#include "core/Options.h"
#include "shell/DemoSchool.h"
#include "sms/SmsMessages.h"
#include "sms/SmsQueue.h"

namespace school::demo {

namespace {

// Records the first `count` rows of the queue as the gateway answered: every `failEvery`th refused.
void recordDemoOutcomes(Db& db, const sms::SmsContext& ctx, qint64 smid, int count, int failEvery)
{
    std::vector<sms::QueueOutcome> outcomes;
    int i = 0;
    // Only the first `count` rows of this message's queue are taken; any rows beyond them keep
    // their waiting state.
    for (const sms::QueueRow& row : sms::takeNextRows(db, sms::Audience::Students, smid, count)) {
        ++i;
        const sms::ComposedText t = sms::studentText(db, ctx, smid, row.id);
        if (!t.skipReason.isEmpty()) {
            // A pupil whose text cannot be composed is recorded as skipped, with the reason given
            // both as its text and as its error.
            outcomes.push_back({row.id, sms::QueueState::Skipped, t.skipReason, t.skipReason});
            continue;
        }
        // `i` counts every row taken, skipped ones included. With failEvery 7, rows 7, 14, 21...
        // fail unless they were skipped; a failEvery of 0 fails none.
        const bool failed = failEvery > 0 && i % failEvery == 0;
        outcomes.push_back({row.id, failed ? sms::QueueState::Failed : sms::QueueState::Sent, t.text,
                            failed ? QStringLiteral("The gateway answered 400: invalid number") : QString()});
    }
    sms::recordOutcomes(db, sms::Audience::Students, smid, outcomes, ctx.today);
}

} // namespace

void makeDemoSms(Db& db, const UserRights& rights, const QString& session, const QString& feeMonth, const QDate& today,
                 DemoCounts& counts)
{
    sms::SmsContext ctx;
    ctx.session = session;
    ctx.feeMonth = feeMonth;
    ctx.signature = Options::text(db, 18, Options::Column::Valu, QStringLiteral("VEMA"));
    // The notice is dated yesterday. ctx.today is set back to `today` only after its outcomes are
    // recorded, so this order must be kept.
    ctx.today = today.addDays(-1);

    // With no active pupil, MIN gives NULL and COALESCE turns it into 0, so the notice falls back
    // to sms::kAll.
    const qint64 firstClass = db.scalar(QStringLiteral("SELECT COALESCE(MIN(ClassID), 0) FROM Student WHERE ACT = 1")).toLongLong();
    sms::StudentMessage notice;
    notice.type = sms::MessageType::Custom;
    notice.target.classId = firstClass ? firstClass : sms::kAll;
    notice.mainText = QStringLiteral("The school will remain closed tomorrow for the local holiday.");
    notice.extraText = QStringLiteral("Classes resume the day after.");
    const sms::SavedMessage first = sms::saveStudentMessage(db, rights, ctx, notice);
    recordDemoOutcomes(db, ctx, first.smid, first.recipients, 7);

    ctx.today = today;
    sms::StudentMessage reminder;
    reminder.type = sms::MessageType::Balance;
    // Only pupils whose balance is at least 500 are targeted by the reminder.
    reminder.target.minBalance = 500;
    reminder.extraText = QStringLiteral("Kindly clear the dues before the 10th.");
    const sms::SavedMessage second = sms::saveStudentMessage(db, rights, ctx, reminder);
    // Integer halving: with 45 recipients, 22 are answered and 23 are left in the queue.
    recordDemoOutcomes(db, ctx, second.smid, second.recipients / 2, 9);

    counts.smsMessages = 2;
    // The rows count every recipient of both messages, whether answered or still waiting.
    counts.smsRows = first.recipients + second.recipients;
}

} // namespace school::demo
