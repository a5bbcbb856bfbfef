// Logging in: opening the data server named in the Data Server box, checking the user's name
// and password, the per-login database work, and the program-wide values every screen reads.
//
// A login runs in two steps so that nothing of the running program changes until the whole
// sequence has succeeded: attemptLogin() does the work on a connection of its own and touches
// no AppContext; applyLogin() then hands the connection, the user and the values over.
#pragma once

#include "core/AppContext.h"
#include "core/Db.h"
#include "core/Workstation.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace school {

// ---- Opening the data server ----------------------------------------------------------------

struct OpenResult {
    enum class Status { Opened, FileMissing, Failed };
    Status status = Status::Failed;
    std::unique_ptr<Db> db;
    ServerTarget target;
    QString message;     // FileMissing: the question to ask; Failed: what failed (never a password)
};

// Opens the database the Data Server box names (see parseDataServer). The embedded database is
// made when missing; another SQLite file that does not exist is made only with
// `createMissing` (otherwise FileMissing asks first). `adminLogin` uses the Admin button's
// PostgreSQL login of the workstation settings.
OpenResult openDataServer(const WorkstationPaths& paths, const QString& computerName, const QString& dataServer,
                          bool adminLogin = false, bool createMissing = false);

// What the Data Server box names, in words for the user: the SQLite file, or the PostgreSQL
// database with its server, port and login (never the password).
QString describeDataServer(const WorkstationPaths& paths, const QString& computerName, const QString& dataServer);

// ---- Program-wide values --------------------------------------------------------------------

struct ProgramValues {
    QString currentSession;       // Sessions.SchSession where Act = 1
    QString currentFeeMonth;      // FeeMonthCrt.Mont where Clos = 0
    QDate feeDueDate;             // its DDate; the 10th of this month when NULL
    QString currentSalaryMonth;   // MonthCrt.Mont where Clos = 0
    int activeExamId = 0;         // Exams.EXID where Act = 1
    int activeTestId = 0;         // Tests.TestID where Act = 1
    int institutionCode = 0;      // options row 6 CHK
    QString schoolName;           // options row 2 Valu
    QString schoolAddress;        // row 6 Valu + " " + row 19 Valu
    QString schoolPhone;          // row 4 Valu
    QString smsSignature;         // row 18 Valu, "VEMA" when NULL
};
// Reads the values; a table that is missing reads as empty. `today` fixes the due-date default.
ProgramValues loadProgramValues(Db& db, const QDate& today = QDate::currentDate());
void applyProgramValues(const ProgramValues& values, AppContext& ctx);

// The caption of the menu item mnuCopyData: "Backup Data To: " + options row 20 Valu, or
// "Set Data Backup Location:" when it is NULL.
QString backupMenuCaption(Db& db);
// Options row 21 Valu: "Remember me".
bool rememberMeSetting(Db& db);
// The school picture of options row 1; null when there is none.
QImage schoolLogo(Db& db);

// ---- Logging in -----------------------------------------------------------------------------

struct LoginInput {
    QString dataServer;             // the Data Server box
    QString userName;               // the User Name box (trimmed for the check)
    QString password;               // the Password box (never trimmed)
    bool createMissingDatabase = false;
};

struct LoginAttempt {
    enum class Status {
        LoggedIn,           // apply it with applyLogin()
        WrongCredentials,   // "User Name or Password is incorrect. can not login." (title "Login")
        FirstStart,         // a new database: ask for the administrator password and the first user
        DatabaseMissing,    // ask `message`; yes: try again with createMissingDatabase
        Stop,               // show `message` (warning) and end the program
        Failed,             // show `message` (title "Error"); nothing changed
    };
    Status status = Status::Failed;
    QString message;
    QString title;
    QString dataServer;             // the box's text, kept as the program's data server
    bool roleKnown = false;         // true once the connection opened
    bool isServerRole = true;

    // Filled when LoggedIn.
    std::unique_ptr<Db> db;
    QString userName;               // USR.Name of the user
    int userId = 0;
    UserRights rights;
    ProgramValues values;
    QString serverVersionTag;
    bool rememberMe = false;
    QImage logo;                    // options row 1; null: empty the logo
    QString backupCaption;
    // A schema upgrade step that failed: shown (warning) once the login is done.
    QString noticeTitle;
    QString notice;
};

// Wrong passwords slow down the next tries of the same user name on the same workstation: after
// the third failure in a row the name must wait (1 s, then 2, 4, ... up to 5 minutes) before its
// password is checked again; a success clears the count. The clock is injected for tests.
class LoginThrottle {
public:
    using Clock = std::function<QDateTime()>;
    explicit LoginThrottle(Clock clock = {});
    // Seconds `name` must still wait on `computer`; 0 when a try is allowed now.
    qint64 secondsToWait(const QString& computer, const QString& name) const;
    void failed(const QString& computer, const QString& name);
    void succeeded(const QString& computer, const QString& name);
    // The wait after `failures` wrong passwords in a row.
    static qint64 delayAfter(int failures);
    // The running program's throttle.
    static LoginThrottle& shared();

private:
    struct Failures {
        int count = 0;
        QDateTime until;
    };
    static QString key(const QString& computer, const QString& name);
    QDateTime now() const;
    Clock m_clock;
    QHash<QString, Failures> m_failures;
};
QString loginWaitMessage(qint64 seconds);

// "Old Version": the question asked before an options table of the oldest form is converted.
QString oldVersionQuestion();
QString wrongCredentialsMessage();

// The Login button's sequence. `confirmOldVersion` is asked before the oldest options table
// is converted (no: the program ends). Touches only the workstation files.
// The password check costs the same for a name that does not exist, so names cannot be found
// by timing; an empty password never logs in; `throttle` counts the wrong passwords.
LoginAttempt attemptLogin(const WorkstationPaths& paths, const QString& computerName, const LoginInput& input,
                          const std::function<bool()>& confirmOldVersion = {},
                          LoginThrottle& throttle = LoginThrottle::shared());
// Makes a successful attempt the running program's login.
void applyLogin(LoginAttempt&& attempt, AppContext& ctx);
// Log off and log out: no user, no rights. The connection stays open.
void logOff(AppContext& ctx);

// The schema upgrade run after every successful login: RunSchemaUpgrade (store/SchemaUpgrade.h)
// where the program has it. `stop`: the database belongs to a newer program and must not be
// used; otherwise a non-empty message is a step that failed (shown, the login goes on).
// True once upgradeSchemaAfterLogin() calls RunSchemaUpgrade.
inline constexpr bool kSchemaUpgradeAtLogin = true;
struct SchemaUpgradeOutcome {
    bool stop = false;
    QString title;
    QString message;
};
// `who` (the user and the workstation) is written to the program's log when steps ran.
SchemaUpgradeOutcome upgradeSchemaAfterLogin(Db& db, const QString& who = {});

} // namespace school
