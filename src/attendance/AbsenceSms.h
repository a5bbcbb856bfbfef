// Absence messages to pupils' parents and to staff, through the SMS gateway.
//
// The messages are built from the marks as saved (never from a grid being typed), only for
// active pupils and staff, and only for a user with the Save and Edit rights of "SMS
// Management". They then leave one at a time through the gateway; every failure (a number
// that is no mobile number, a gateway that refuses or cannot be reached) is kept with the
// person's name, and sending goes on with the next.
#pragma once

#include "attendance/PupilAttendance.h"
#include "attendance/StaffAttendance.h"
#include "sms/SmsGateway.h"

#include <QObject>
#include <QPointer>

namespace school::attendance {

// Which marks get a message.
struct SmsChoice {
    bool absent = false;
    bool leave = false;
    bool sick = false;
    bool present = false;   // pupils only
    bool any() const { return absent || leave || sick || present; }
};

struct AbsenceMessage {
    qint64 id = 0;       // STID or EID
    QString name;
    QString mobile;
    QString text;
};

// "From " + signature + ":\nAttendance: " + name + " ( Class:" + class + "-" + section + ") is "
// + status + " on " + date (dd-MMMM-yyyy).
QString pupilSmsText(const QString& signature, const QString& name, const QString& className,
                     const QString& secName, const QString& mark, const QDate& date);
// "From " + school + ":\nAttendance: " + "Mr. " (gender MALE) or "Miss " + name + " is " +
// status + " on " + date (dd-MMMM-yyyy).
QString staffSmsText(const QString& schoolName, const QString& gender, const QString& name, const QString& mark,
                     const QDate& date);

// The messages of one section's day, for the active pupils whose saved mark is chosen.
std::vector<AbsenceMessage> pupilAbsenceMessages(Db& db, const UserRights& rights, const ClassDay& day,
                                                 const SmsChoice& choice, const QString& signature);
// The messages of one day for the active employees of the session whose saved mark is chosen
// (every category).
std::vector<AbsenceMessage> staffAbsenceMessages(Db& db, const UserRights& rights, const QString& session,
                                                 const QDate& date, const SmsChoice& choice, const QString& schoolName);

struct SmsFailure {
    qint64 id = 0;
    QString name;
    QString mobile;
    QString message;
};

struct SmsRunReport {
    int total = 0;
    int sent = 0;
    std::vector<SmsFailure> failures;
    bool cancelled = false;
    // "n of m messages sent." and one line per failure.
    QString summary() const;
};

// Sends a list of messages one after the other through a gateway (the program's, or a test's)
// and reports once at the end. Deletes nothing it does not own; stop() ends the run after the
// message on its way.
class AbsenceSender : public QObject {
    Q_OBJECT
public:
    explicit AbsenceSender(sms::SmsGateway& gateway, QObject* parent = nullptr);
    void start(std::vector<AbsenceMessage> messages);
    void stop();
    bool running() const { return m_running; }
    const SmsRunReport& report() const { return m_report; }

signals:
    void progress(int done, int total);
    void finished(const school::attendance::SmsRunReport& report);

private:
    void sendNext();
    sms::SmsGateway& m_gateway;
    std::vector<AbsenceMessage> m_messages;
    std::size_t m_next = 0;
    bool m_running = false;
    bool m_stop = false;
    SmsRunReport m_report;
};

} // namespace school::attendance
