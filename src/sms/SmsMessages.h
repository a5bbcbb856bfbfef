// Messages to pupils' parents and to staff: composing, saving with one queue row per recipient,
// deleting, and the text each recipient gets.
//
// A message's recipients are fixed when it is saved (its queue, StdSMSDet / EmpSMSDet); the
// pupils or staff picked by hand travel with the request, so two workstations choosing
// recipients at the same time never see each other's marks. Each queue row keeps its own
// state (SmsQueue.h).
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace school::sms {

enum class Audience { Students = 0, Staff = 1 };

// StdSMS.Typ
enum class MessageType { Custom = 0, Balance = 1, Basic = 2, Results = 3, HomeWork = 4, Attendance = 5, Assessment = 6 };

// "All" of the class, section, category and designation lists.
inline constexpr qint64 kAll = -99;

// "Custom", "Balance", ... as the message lists show a type ("Other" for an unknown code).
QString typeName(int typ);
// (n div 160) "-" (n mod 160) for n = length of both texts: "0-0", "1-0" for 160 characters.
QString lengthCounter(const QString& mainText, const QString& extraText);

// The program-wide values the texts and the recipients depend on.
struct SmsContext {
    QString session;        // CurrentSession
    QString feeMonth;       // CurrentFeeMonth, "Apr-2019"
    int activeExamId = 0;   // ActiveExamID
    QString signature;      // SmsSignature, the tag in front of the texts
    QDate today;
};

struct StudentTarget {
    bool selected = false;      // "Selected": only the pupils in `chosen`
    qint64 classId = kAll;
    qint64 secId = kAll;
    QSet<qint64> chosen;        // STIDs picked on the "Target" tab
    qint64 minBalance = 0;      // Fee Balance: 0 takes balances above 0, else balances of at least this
    bool onLeave = false;       // Attendance: absent always, these two when ticked
    bool sickLeave = false;
};

struct StudentMessage {
    qint64 smid = 0;            // 0: a new message (its number is taken when it is saved)
    MessageType type = MessageType::Custom;
    StudentTarget target;
    QString mainText;
    QString extraText;
};

struct StaffTarget {
    bool selected = false;
    qint64 categoryId = kAll;
    qint64 designationId = kAll;
    QSet<qint64> chosen;        // EIDs picked on the "Staff Target" tab
};

struct StaffMessage {
    qint64 smid = 0;
    StaffTarget target;
    QString mainText;
    QString extraText;
};

struct Recipient {
    qint64 id = 0;              // STID or EID
    QString name;
    QString mobile;
    qint64 classId = 0;
    qint64 secId = 0;
    QString mark;               // attendance messages: "A", "L" or "S"
};

struct SavedMessage {
    qint64 smid = 0;
    int recipients = 0;
};

// The pupils a message of this type and target goes to (only those with a valid mobile number),
// each once.
std::vector<Recipient> studentRecipients(Db& db, const SmsContext& ctx, MessageType type, const StudentTarget& target);
// The staff members a staff message goes to (valid numbers only).
std::vector<Recipient> staffRecipients(Db& db, const StaffTarget& target);

// The number "New SMS" shows: the next one free. Saving takes its own number inside the
// transaction, so two workstations never get the same one.
qint64 proposedMessageId(Db& db, Audience who);

// Saves the message and builds its queue in one transaction. A new message needs the Save right
// of "SMS Management"; saving an existing one again (its queue rebuilt) needs Edit too and is
// refused once any of its recipients has been sent to. Refusals: "Type Text please" for an empty
// custom text, "Employees are not selected on the selected option, please" for staff.
SavedMessage saveStudentMessage(Db& db, const UserRights& rights, const SmsContext& ctx, const StudentMessage& m);
SavedMessage saveStaffMessage(Db& db, const UserRights& rights, const StaffMessage& m);

// Deletes the message and its whole queue (the Delete right of "SMS Management").
void deleteMessage(Db& db, const UserRights& rights, Audience who, qint64 smid);

// The text one recipient gets, built when the message leaves (balances and marks as they stand
// then). `skipReason` set means nothing is sent ("No Balanace, Msg not sent").
struct ComposedText {
    QString text;
    QString skipReason;
};
ComposedText studentText(Db& db, const SmsContext& ctx, qint64 smid, qint64 stid);
ComposedText staffText(Db& db, qint64 smid);

// The parts of the texts the screen shows in its summary.
QString attendanceStatus(const QString& mark);   // "absent", "not present due to illness", "on leave"

} // namespace school::sms
