/*
 * Builds attendance SMS texts for pupils and staff and sends them through an SMS gateway one at a
 * time. pupilAbsenceMessages and staffAbsenceMessages first check the SMS Management save and edit
 * rights. They then turn the chosen marks into bound values, query the day's column of the month's
 * attendance rows and format one text per row. AbsenceSender takes that list and sends each
 * message only after the reply to the previous one has arrived. It counts sends and failures in an
 * SmsRunReport and emits progress and finished; stop only sets a flag that sendNext reads before
 * the next message.
 */
#include "attendance/AbsenceSms.h"

#include "core/DataHelpers.h"
#include "core/Refusal.h"

#include <QPointer>
#include <QTimer>

namespace school::attendance {

namespace {

QString smsDate(const QDate& date)
{
    // English month names whatever the locale: "05-March-2024".
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    // Both message builders return early on an invalid date, so month() is 1 to 12 here and
    // indexes names directly.
    return QStringLiteral("%1-%2-%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(names[date.month() - 1]))
        .arg(date.year());
}

QStringList chosenMarks(const SmsChoice& c)
{
    // The marks always come out in the order A, L, S, P. The list sizes the IN clause and also
    // supplies its bound values, so an all-false choice gives an empty list and no query is run.
    QStringList m;
    if (c.absent)
        m << QStringLiteral("A");
    if (c.leave)
        m << QStringLiteral("L");
    if (c.sick)
        m << QStringLiteral("S");
    if (c.present)
        m << QStringLiteral("P");
    return m;
}

void requireSmsRights(const UserRights& rights)
{
    // Both rights are needed, and Save is checked before Edit.
    requireRight(rights, Section::SmsManagement, Right::Save);
    requireRight(rights, Section::SmsManagement, Right::Edit);
}

} // namespace

QString pupilSmsText(const QString& signature, const QString& name, const QString& className,
                     const QString& secName, const QString& mark, const QDate& date)
{
    // markStatus supplies the wording for the mark. For example, signature "Hill School", name
    // "Sam", class "5", section "B" on 5 March 2024 gives "From Hill School:\nAttendance: Sam (
    // Class:5-B) is <status> on 05-March-2024".
    return QStringLiteral("From ") + signature + QStringLiteral(":\nAttendance: ") + name + QStringLiteral(" ( Class:")
        + className + QLatin1Char('-') + secName + QStringLiteral(") is ") + markStatus(mark) + QStringLiteral(" on ")
        + smsDate(date);
}

QString staffSmsText(const QString& schoolName, const QString& gender, const QString& name, const QString& mark,
                     const QDate& date)
{
    // After trimming and upper-casing, only "MALE" gets "Mr. ". Any other gender, empty included,
    // gets "Miss ".
    const QString title = gender.trimmed().toUpper() == QLatin1String("MALE") ? QStringLiteral("Mr. ") : QStringLiteral("Miss ");
    return QStringLiteral("From ") + schoolName + QStringLiteral(":\nAttendance: ") + title + name + QStringLiteral(" is ")
        + markStatus(mark) + QStringLiteral(" on ") + smsDate(date);
}

std::vector<AbsenceMessage> pupilAbsenceMessages(Db& db, const UserRights& rights, const ClassDay& day,
                                                 const SmsChoice& choice, const QString& signature)
{
    requireSmsRights(rights);
    const QStringList marks = chosenMarks(choice);
    if (marks.isEmpty() || !day.date.isValid())
        return {};
    // The day picks a column by name and is pasted into the SQL, while the month, session and
    // marks are all bound values.
    const QString col = QStringLiteral("StdAttendance.") + dayColumn(day.date.day());
    // The bind order must follow the ? order in the query: session, month, class, section, then
    // one value for each mark in the IN list.
    QVariantList binds{day.session, monthOf(day.date), day.classId, day.secId};
    for (const QString& m : marks)
        binds << m;
    std::vector<AbsenceMessage> out;
    // Columns are read by position: 0 id, 1 name, 2 and 3 class and section, 4 mobile, 5 the day's
    // mark. Only active pupils are taken.
    for (const Row& r : db.rows(QStringLiteral("SELECT Student.STID, Student.Name, StdAttendance.ClassName, "
                                               "StdAttendance.SecName, Student.CellNo, %1 "
                                               "FROM StdAttendance INNER JOIN Student ON Student.STID = StdAttendance.STID "
                                               "WHERE StdAttendance.SchSession = ? AND StdAttendance.Mont = ? "
                                               "AND StdAttendance.ClassID = ? AND StdAttendance.SecID = ? "
                                               "AND Student.ACT = 1 AND %1 IN (%2) "
                                               "ORDER BY StdAttendance.CNO, Student.Name, Student.STID")
                                    .arg(col, placeholders(int(marks.size()))),
                                binds))
        out.push_back({r.at(0).toLongLong(), r.at(1).toString(), r.at(4).toString().trimmed(),
                       pupilSmsText(signature, r.at(1).toString(), r.at(2).toString(), r.at(3).toString(),
                                    r.at(5).toString().trimmed(), day.date)});
    return out;
}

std::vector<AbsenceMessage> staffAbsenceMessages(Db& db, const UserRights& rights, const QString& session,
                                                 const QDate& date, const SmsChoice& choice, const QString& schoolName)
{
    requireSmsRights(rights);
    SmsChoice c = choice;
    c.present = false;   // staff are told of absence, leave and sickness only
    const QStringList marks = chosenMarks(c);
    if (marks.isEmpty() || !date.isValid())
        return {};
    const QString col = QStringLiteral("StaffAttendance.") + dayColumn(date.day());
    // Unlike the pupil query there is no class or section filter. Every active staff member with a
    // row for the session and month, and a chosen mark that day, gets a message.
    QVariantList binds{session, monthOf(date)};
    for (const QString& m : marks)
        binds << m;
    std::vector<AbsenceMessage> out;
    for (const Row& r : db.rows(QStringLiteral("SELECT Emp.EID, Emp.Name, Emp.Gender, Emp.SMSContact, %1 "
                                               "FROM Emp INNER JOIN StaffAttendance ON StaffAttendance.EID = Emp.EID "
                                               "WHERE StaffAttendance.SchSession = ? AND StaffAttendance.Mont = ? "
                                               "AND Emp.ACT = 1 AND %1 IN (%2) ORDER BY Emp.EID")
                                    .arg(col, placeholders(int(marks.size()))),
                                binds))
        out.push_back({r.at(0).toLongLong(), r.at(1).toString(), r.at(3).toString().trimmed(),
                       staffSmsText(schoolName, r.at(2).toString(), r.at(1).toString(), r.at(4).toString().trimmed(),
                                    date)});
    return out;
}

QString SmsRunReport::summary() const
{
    // For example, 7 sent out of 10 on a stopped run gives "7 of 10 messages sent. Sending was
    // stopped.", then one line per failure. An empty mobile shows as "no number".
    QString s = QStringLiteral("%1 of %2 messages sent.").arg(sent).arg(total);
    if (cancelled)
        s += QStringLiteral(" Sending was stopped.");
    for (const SmsFailure& f : failures)
        s += QStringLiteral("\n%1 (%2): %3").arg(f.name, f.mobile.isEmpty() ? QStringLiteral("no number") : f.mobile, f.message);
    return s;
}

AbsenceSender::AbsenceSender(sms::SmsGateway& gateway, QObject* parent) : QObject(parent), m_gateway(gateway)
{
}

void AbsenceSender::start(std::vector<AbsenceMessage> messages)
{
    // A second start during a run is ignored, and the current list and report are kept.
    if (m_running)
        return;
    m_messages = std::move(messages);
    m_next = 0;
    m_stop = false;
    // The report is reset so that counts from an earlier run don't carry over; total is fixed from
    // the list size before anything is sent.
    m_report = {};
    m_report.total = int(m_messages.size());
    m_running = true;
    // The first message leaves from the event loop, so a caller connects before anything ends.
    QTimer::singleShot(0, this, [this] { sendNext(); });
}

void AbsenceSender::stop()
{
    // Only sets the flag. A reply already awaited still counts, and sendNext marks the report
    // cancelled before the next message.
    m_stop = true;
}

void AbsenceSender::sendNext()
{
    // The loop continues only past numbers that fail the mobile check; these are recorded with no
    // gateway call. A valid number leaves after one sendSms, and its reply calls sendNext again,
    // so at most one message is out at a time.
    while (m_next < m_messages.size()) {
        if (m_stop) {
            m_report.cancelled = true;
            break;
        }
        // m_next moves on before sending, so progress counts messages handled, for example 3 of 10
        // after the third.
        const AbsenceMessage& m = m_messages[m_next++];
        if (!sms::isValidMobile(m.mobile)) {
            m_report.failures.push_back({m.id, m.name, m.mobile, QStringLiteral("not a valid mobile number")});
            emit progress(int(m_next), m_report.total);
            continue;
        }
        // The reply arrives later, so the callback captures its own copy of the message's id, name
        // and mobile.
        const AbsenceMessage msg = m;
        m_gateway.sendSms(msg.text, msg.mobile, this, [this, msg](const sms::SendResult& r) {
            if (r.sent())
                ++m_report.sent;
            else
                m_report.failures.push_back(
                    {msg.id, msg.name, msg.mobile,
                     r.message.isEmpty() ? QStringLiteral("SMS are switched off (API Setting).") : r.message});
            emit progress(int(m_next), m_report.total);
            sendNext();
        });
        return;
    }
    // Reached when the list is used up or the run was stopped. An empty list finishes at once from
    // the event loop, with total 0.
    m_running = false;
    emit finished(m_report);
}

} // namespace school::attendance

