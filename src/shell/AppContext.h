// The program-wide values: set at login (and by the few screens that change them), read by
// every screen. One instance for the running program; tests make their own.
#pragma once

#include "shell/Db.h"
#include "shell/Rights.h"

#include <QDate>
#include <QString>
#include <memory>

namespace school {

struct AppContext {
    // The open database (null while logged out).
    std::unique_ptr<Db> db;

    // Start-up values.
    QString computerName;
    bool isServerRole = true;

    // The logged-in user.
    QString currentUser;
    int currentUserId = 0;
    UserRights rights;
    bool loggedIn() const { return !currentUser.isEmpty(); }

    // Loaded after login.
    QString currentSession;       // e.g. "2015-16"
    QString currentFeeMonth;      // e.g. "Apr-2019"
    QDate feeDueDate;
    QString currentSalaryMonth;
    int activeExamId = 0;
    int activeTestId = 0;
    int institutionCode = 0;
    QString schoolName;
    QString schoolAddress;
    QString schoolPhone;
    QString smsSignature;
};

// The running program's context.
AppContext& app();

} // namespace school
