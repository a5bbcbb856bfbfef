// The settings of the options screen: which signatures appear on documents, the SMS switches,
// the fee reminder note, the school code and the SMS signature. Each change is written at once
// and checked against the user's rights here, not only by disabled boxes.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QString>

namespace school {

enum class OptionSwitch {
    PrincipalSign,     // row 2 CHK  "Use Principal Sign on Reports"
    AdmissionSign,     // row 3 CHK  "Use Admission Incharge Sign on documents"
    AccountantSign,    // row 4 CHK  "Use Accountant Sign on Reports"
    ExamSign,          // row 5 CHK  "Use Controller of Exam Sign on Reports"
    SmsOnFee,          // row 3 Valu2 "Send SMS on receiving of Fee"
    SmsOnAttendance,   // row 4 Valu2 "Send SMS on attendance (Absent, Leave)"
    ReminderNote,      // row 26 Valu2 "Use Fee Reminder note."
};

struct OptionsState {
    bool principalSign = false;
    bool admissionSign = false;
    bool accountantSign = false;
    bool examSign = false;
    bool smsOnFee = false;
    bool smsOnAttendance = false;
    bool reminderNote = false;
    QString reminderText;     // row 27 Valu2
    int schoolCode = 0;       // row 6 CHK, the institution code
    QString smsSignature;     // row 18 Valu, "VEMA" when NULL
    bool get(OptionSwitch s) const;
};

// The options screen's start-up work: row 26 Valu2 0 and row 27 Valu2 ".." where NULL; rows 26
// and 27 added, or their data-file paths filled, when missing. In one transaction.
void prepareOptionsRows(Db& db);
OptionsState loadOptionsState(Db& db);

// The SMS switches need the save or the edit right of SMS Management; every other setting of
// the screen needs both the save and the edit right of General Sections.
bool canChangeGeneralOptions(const UserRights& rights);
bool canChangeSmsSwitches(const UserRights& rights);
bool canChangeSwitch(const UserRights& rights, OptionSwitch s);

// Each throws RightsError without the right, DbError when the database fails.
void setOptionSwitch(Db& db, const UserRights& rights, OptionSwitch s, bool on);
void setSchoolCode(Db& db, const UserRights& rights, int code);
// A blank note is not saved (returns false); otherwise the trimmed text is.
bool setReminderText(Db& db, const UserRights& rights, const QString& text);
// A blank tag is not saved (returns false) and the previous signature stays.
bool setSmsSignature(Db& db, const UserRights& rights, const QString& tag);

} // namespace school
