// The program-wide values: set at login (and by the few screens that change them), read by
// every screen. One instance for the running program; tests make their own.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"
#include "core/Workstation.h"

#include <QDate>
#include <QString>
#include <memory>

namespace school {

struct AppContext {
    // The open database: null before the first login, kept open after a log off.
    std::unique_ptr<Db> db;

    // Start-up values.
    WorkstationPaths paths;       // the workstation's folders and files
    QString computerName;
    bool isServerRole = true;
    double programVersion = 0;    // 8.0.4 gives 8.04
    int logoWidth = 0;            // pixel size of the logo last loaded (SchoolMono.jpg)
    int logoHeight = 0;
    QString dataServer;           // the Data Server box at the last login
    QString serverVersionTag;     // DetectServerVersion at the last login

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

// Closes the running program's connection when it goes. main() holds one for as long as its
// QApplication lives: the context itself is a static that outlives main(), and a connection
// still open then is closed after the SQL drivers have gone, which crashes the program as it
// ends.
class ProgramConnectionCloser {
public:
    ProgramConnectionCloser() = default;
    ~ProgramConnectionCloser();
    ProgramConnectionCloser(const ProgramConnectionCloser&) = delete;
    ProgramConnectionCloser& operator=(const ProgramConnectionCloser&) = delete;
};

} // namespace school
