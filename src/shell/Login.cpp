/*
 * Opens the workstation's data server and logs a user into it. attemptLogin drives the whole
 * sequence: openDataServer, the first-start check, LoginThrottle's wait, the password check
 * against USR, renaming an old options table, the schema upgrade, and loadProgramValues, which
 * reads each SysOP entry through lookupIfTable so that an older database without a table yields
 * empty values instead of an error. The open database leaves the attempt only when login succeeds;
 * applyLogin then moves it, and the loaded values, into the AppContext, and logOff clears only the
 * user and the rights.
 */
#include "shell/Login.h"

#include "store/SchemaUpgrade.h"

#include "core/DataHelpers.h"
#include "shell/Users.h"
#include "core/Options.h"
#include "store/Schema.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace school {

// ---- Opening the data server ----------------------------------------------------------------

QString describeDataServer(const WorkstationPaths& paths, const QString& computerName, const QString& dataServer)
{
    // A SQLite target is described by its file path; any other target is described from the
    // workstation's connection settings.
    const ServerTarget target = parseDataServer(dataServer, computerName, paths);
    if (target.isSqlite())
        return QStringLiteral("the SQLite database file %1").arg(QDir::toNativeSeparators(target.sqlitePath));
    const ConnectionSettings cs = connectionSettingsFor(target, WorkstationSettings::load(paths));
    QString text = QStringLiteral("the PostgreSQL database %1 on the server %2, port %3").arg(cs.database, cs.host).arg(cs.port);
    if (!cs.user.isEmpty())
        text += QStringLiteral(", login %1").arg(cs.user);
    return text;
}

OpenResult openDataServer(const WorkstationPaths& paths, const QString& computerName, const QString& dataServer,
                          bool adminLogin, bool createMissing)
{
    OpenResult r;
    r.target = parseDataServer(dataServer, computerName, paths);
    const WorkstationSettings ws = WorkstationSettings::load(paths);
    const ConnectionSettings cs = connectionSettingsFor(r.target, ws, adminLogin);

    if (r.target.isSqlite()) {
        const QString path = r.target.sqlitePath;
        const QFileInfo fi(path);
        // A folder at the path is refused outright, whether or not creating is allowed.
        if (fi.exists() && !fi.isFile()) {
            r.message = QStringLiteral("Could not open the SQLite database %1: it is a folder, not a database file.")
                            .arg(QDir::toNativeSeparators(path));
            return r;
        }
        if (!fi.exists()) {
            // Only a SqliteFile target asks before creating a missing file; any other SQLite
            // target, or a caller passing createMissing, gets the file's folder made and the file
            // created by the open.
            if (r.target.kind == ServerTarget::Kind::SqliteFile && !createMissing) {
                r.status = OpenResult::Status::FileMissing;
                r.message = QStringLiteral("The database file %1 does not exist. Make a new, empty database there?")
                                .arg(QDir::toNativeSeparators(path));
                return r;
            }
            if (!makePrivateFolder(fi.absolutePath())) {
                r.message = QStringLiteral("Could not open the SQLite database %1: the folder %2 cannot be made.")
                                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(fi.absolutePath()));
                return r;
            }
        }
    }
    try {
        r.db = Db::open(cs);
        // A file that is not a database opens but fails on its first statement.
        r.db->scalar(QStringLiteral("select 1"));
        if (r.db->isSqlite())
            r.db->scalar(QStringLiteral("select count(*) from sqlite_master"));
        r.status = OpenResult::Status::Opened;
    } catch (const DbError& e) {
        r.db.reset();
        r.message = e.message();
        // Messages that already start with "Could not open" are kept as they are; any other
        // message gets the description of the connection in front.
        if (!r.message.startsWith(QLatin1String("Could not open")))
            r.message = QStringLiteral("Could not open the %1: %2").arg(cs.describe(), r.message);
    }
    return r;
}

// ---- Program-wide values --------------------------------------------------------------------

namespace {

// A value of a table that an older database may not have yet: no row when the table is
// missing; any other error is raised.
Lookup lookupIfTable(Db& db, const QString& table, const QString& field, const QString& condition,
                     const QVariantList& binds)
{
    if (!db.tableExists(table))
        return {};
    return LookupValue(db, table, field, condition, binds);
}

} // namespace

ProgramValues loadProgramValues(Db& db, const QDate& today)
{
    ProgramValues v;
    const QVariantList one{1};
    const QVariantList zero{0};
    // This local lambda hides the free LookupValue inside this function, so every lookup below
    // goes through the table-exists check.
    auto LookupValue = [](Db& d, const QString& table, const QString& field, const QString& condition,
                          const QVariantList& binds) { return lookupIfTable(d, table, field, condition, binds); };
    v.currentSession = LookupValue(db, QStringLiteral("Sessions"), QStringLiteral("SchSession"), QStringLiteral("Act = ?"), one).text();
    v.currentFeeMonth = LookupValue(db, QStringLiteral("FeeMonthCrt"), QStringLiteral("Mont"), QStringLiteral("Clos = ?"), zero).text();
    const Lookup due = LookupValue(db, QStringLiteral("FeeMonthCrt"), QStringLiteral("DDate"), QStringLiteral("Clos = ?"), zero);
    v.feeDueDate = due.hasValue() ? toDate(due.value) : QDate();
    // When the open fee month has no valid due date, the 10th of today's month is used.
    if (!v.feeDueDate.isValid())
        v.feeDueDate = QDate(today.year(), today.month(), 10);
    v.currentSalaryMonth = LookupValue(db, QStringLiteral("MonthCrt"), QStringLiteral("Mont"), QStringLiteral("Clos = ?"), zero).text();
    v.activeExamId = int(LookupValue(db, QStringLiteral("Exams"), QStringLiteral("EXID"), QStringLiteral("Act = ?"), one).toInt());
    v.activeTestId = int(LookupValue(db, QStringLiteral("Tests"), QStringLiteral("TestID"), QStringLiteral("Act = ?"), one).toInt());

    auto option = [&db, &LookupValue](int sno, Options::Column c) {
        return LookupValue(db, QStringLiteral("SysOP"), Options::columnName(c), QStringLiteral("SNO = ?"), {sno});
    };
    // SysOP entries are picked by SNO. Entry 6 gives both the institution code (its CHK column)
    // and the first half of the address; entry 19 gives the second half, joined with a single
    // space.
    v.institutionCode = int(option(6, Options::Column::CHK).toInt());
    v.schoolName = option(2, Options::Column::Valu).text();
    v.schoolAddress = option(6, Options::Column::Valu).text() + QLatin1Char(' ') + option(19, Options::Column::Valu).text();
    v.schoolPhone = option(4, Options::Column::Valu).text();
    const Lookup sig = option(18, Options::Column::Valu);
    // A row with no signature, or no row at all, gives a fixed default signature.
    v.smsSignature = sig.isNull() || !sig.found() ? QStringLiteral("VEMA") : sig.text();
    return v;
}

void applyProgramValues(const ProgramValues& v, AppContext& ctx)
{
    ctx.currentSession = v.currentSession;
    ctx.currentFeeMonth = v.currentFeeMonth;
    ctx.feeDueDate = v.feeDueDate;
    ctx.currentSalaryMonth = v.currentSalaryMonth;
    ctx.activeExamId = v.activeExamId;
    ctx.activeTestId = v.activeTestId;
    ctx.institutionCode = v.institutionCode;
    ctx.schoolName = v.schoolName;
    ctx.schoolAddress = v.schoolAddress;
    ctx.schoolPhone = v.schoolPhone;
    ctx.smsSignature = v.smsSignature;
}

QString backupMenuCaption(Db& db)
{
    const Lookup l = lookupIfTable(db, QStringLiteral("SysOP"), QStringLiteral("Valu"), QStringLiteral("SNO = ?"), {20});
    if (!l.hasValue())
        return QStringLiteral("Set Data Backup Location:");
    return QStringLiteral("Backup Data To: ") + l.text();
}

bool rememberMeSetting(Db& db)
{
    const Lookup l = lookupIfTable(db, QStringLiteral("SysOP"), QStringLiteral("Valu"), QStringLiteral("SNO = ?"), {21});
    bool ok = false;
    // Only an entry that parses as a non-zero integer turns the option on; "1" gives true, while
    // "0", "yes" or a missing entry give false.
    const int n = l.text().trimmed().toInt(&ok);
    return ok && n != 0;
}

QImage schoolLogo(Db& db)
{
    const Lookup l = lookupIfTable(db, QStringLiteral("SysOP"), QStringLiteral("Picture"), QStringLiteral("SNO = ?"), {1});
    if (!l.hasValue())
        return {};
    // A missing or undecodable picture gives a null QImage.
    return QImage::fromData(l.value.toByteArray());
}

// ---- Logging in -----------------------------------------------------------------------------

QString oldVersionQuestion()
{
    return QStringLiteral("This database was made by an older version of the program and must be upgraded "
                          "before it can be used. After the upgrade an earlier version of the program can no "
                          "longer open it.\n\nUpgrade the database now?");
}

QString wrongCredentialsMessage()
{
    return QStringLiteral("User Name or Password is incorrect. can not login.");
}

SchemaUpgradeOutcome upgradeSchemaAfterLogin(Db& db, const QString& who)
{
    SchemaUpgradeOutcome out;
    // The one call site of the schema upgrade at login. It runs for whoever logs in first after
    // a new program is installed ("Database Update" from the menu is the administrator's), so
    // the program's log says who ran it.
    const UpgradeResult r = RunSchemaUpgrade(db);
    // Only an actual upgrade or a failed one is written to the log; any other outcome leaves the
    // log alone.
    if (r.outcome == UpgradeResult::Outcome::Upgraded || r.outcome == UpgradeResult::Outcome::Failed)
        qInfo().noquote() << QStringLiteral("Schema upgrade at login by %1: %2")
                                 .arg(who.isEmpty() ? QStringLiteral("(unknown)") : who,
                                      r.outcome == UpgradeResult::Outcome::Upgraded ? QStringLiteral("upgraded")
                                                                            : QStringLiteral("failed: ") + r.message);
    // A refused upgrade stops the login. Any result that is not ok carries a title ("Error" when
    // the result has none) and its message back to the caller as a notice.
    out.stop = r.refused();
    if (!r.ok()) {
        out.title = r.title.isEmpty() ? QStringLiteral("Error") : r.title;
        out.message = r.message;
    }
    return out;
}

namespace {

bool legacyOptionsTablePresent(Db& db)
{
    return db.tableExists(QStringLiteral("Sysinfo")) || db.tableExists(QStringLiteral("Info"));
}

} // namespace

LoginThrottle::LoginThrottle(Clock clock) : m_clock(std::move(clock)) {}

LoginThrottle& LoginThrottle::shared()
{
    // One throttle for the whole process, made on first use; the failure counts live only in this
    // object.
    static LoginThrottle throttle;
    return throttle;
}

QString LoginThrottle::key(const QString& computer, const QString& name)
{
    // Both parts are trimmed and lowercased, so " Admin" and "admin" on one computer share a
    // single counter.
    return computer.trimmed().toLower() + QLatin1Char('\n') + name.trimmed().toLower();
}

QDateTime LoginThrottle::now() const
{
    // A clock given to the constructor replaces the system's UTC time.
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

qint64 LoginThrottle::delayAfter(int failures)
{
    // Waits begin with the third failure and double each time after. For example, 3 failures give
    // 1 s, 5 give 4 s, and 11 give 256 s. From 12 failures on (nine doublings), the wait is the
    // 300 s ceiling, and the guard keeps the shift from growing without limit.
    if (failures < 3)
        return 0;
    constexpr qint64 longest = 300;
    const int doublings = failures - 3;
    return doublings >= 9 ? longest : std::min<qint64>(longest, qint64(1) << doublings);
}

qint64 LoginThrottle::secondsToWait(const QString& computer, const QString& name) const
{
    const auto it = m_failures.constFind(key(computer, name));
    if (it == m_failures.constEnd() || !it->until.isValid())
        return 0;
    const qint64 ms = now().msecsTo(it->until);
    // Rounds up, so 1500 ms still to wait is shown as 2 seconds.
    return ms <= 0 ? 0 : (ms + 999) / 1000;
}

void LoginThrottle::failed(const QString& computer, const QString& name)
{
    Failures& f = m_failures[key(computer, name)];
    ++f.count;
    const qint64 wait = delayAfter(f.count);
    // The count never resets on its own; only succeeded clears it. Below three failures, `until`
    // is left invalid, which means no wait.
    f.until = wait > 0 ? now().addSecs(wait) : QDateTime();
}

void LoginThrottle::succeeded(const QString& computer, const QString& name)
{
    m_failures.remove(key(computer, name));
}

QString loginWaitMessage(qint64 seconds)
{
    return QStringLiteral("Too many wrong passwords for this user name. Try again in %1 second(s).").arg(seconds);
}

namespace {

// A hash that no typed password matches: checked when the name is unknown, so that an unknown
// name costs the same as a known one.
const QString& stand_inPasswordHash()
{
    static const QString h = hashPassword(QStringLiteral("stand-in password that is never stored"));
    return h;
}

} // namespace

LoginAttempt attemptLogin(const WorkstationPaths& paths, const QString& computerName, const LoginInput& input,
                          const std::function<bool()>& confirmOldVersion, LoginThrottle& throttle)
{
    LoginAttempt a;
    a.dataServer = input.dataServer;
    // Opens without the administrator login; creating a missing file depends on the user's earlier
    // answer carried in the input.
    OpenResult opened = openDataServer(paths, computerName, input.dataServer, false, input.createMissingDatabase);
    if (opened.status == OpenResult::Status::FileMissing) {
        a.status = LoginAttempt::Status::DatabaseMissing;
        a.message = opened.message;
        a.title = QStringLiteral("Data Server");
        return a;
    }
    if (opened.status != OpenResult::Status::Opened) {
        a.status = LoginAttempt::Status::Failed;
        a.message = opened.message;
        a.title = QStringLiteral("Error");
        return a;
    }
    Db& db = *opened.db;
    // The data server is stored, and the role worked out, before any password is checked.
    writeDataServer(paths, input.dataServer);
    a.isServerRole = roleAfterConnect(db, opened.target, computerName);
    a.roleKnown = true;

    try {
        a.serverVersionTag = DetectServerVersion(db);
        // A new database with neither a current nor an old options table returns FirstStart before
        // any password is asked for.
        if (!legacyOptionsTablePresent(db) && isFirstStart(db)) {
            a.status = LoginAttempt::Status::FirstStart;
            return a;
        }

        // The password check.
        const QString name = input.userName.trimmed();
        // A name that is still waiting is refused without reading USR, and that refusal does not
        // add another failure.
        if (const qint64 wait = throttle.secondsToWait(computerName, name); wait > 0) {
            a.status = LoginAttempt::Status::WrongCredentials;
            a.message = loginWaitMessage(wait);
            a.title = QStringLiteral("Login");
            return a;
        }
        std::vector<Row> candidates;
        if (db.tableExists(QStringLiteral("USR")))
            candidates = db.rows(QStringLiteral("select USRID, Name, PW from USR where lower(Name) = lower(?) order by USRID"),
                                 {name});
        bool matched = false;
        int checked = 0;
        for (const Row& r : candidates) {
            if (r[2].isNull() || r[2].toString().isEmpty())
                continue;
            ++checked;
            // An empty password never logs in, even where an older program stored one.
            if (verifyPassword(r[2].toString(), input.password) && !input.password.isEmpty()) {
                a.userId = r[0].toInt();
                a.userName = r[1].toString();
                matched = true;
                break;
            }
        }
        // Also covers a known name whose rows have no stored password, since those rows are
        // skipped and not counted.
        if (checked == 0)
            verifyPassword(stand_inPasswordHash(), input.password);
        if (!matched) {
            throttle.failed(computerName, name);
            a.status = LoginAttempt::Status::WrongCredentials;
            a.message = wrongCredentialsMessage();
            a.title = QStringLiteral("Login");
            return a;
        }
        throttle.succeeded(computerName, name);
        writeLastUser(paths, input.userName);
        writeRole(paths, a.isServerRole);

        // The options table of an earlier program; a database without one is new.
        const bool hasOptions = db.tableExists(QStringLiteral("SysOP"));
        // An old options table with no SysOP must be renamed, and a refusal stops the login. When
        // both SysOP and Sysinfo exist, a rename is tried, and its result does not affect the
        // login.
        if (!hasOptions && legacyOptionsTablePresent(db)) {
            QString why;
            if (!Options::renameLegacyTable(db, confirmOldVersion, &why)) {
                a.status = LoginAttempt::Status::Stop;
                a.message = why;
                a.title = QStringLiteral("Old Version");
                return a;
            }
        } else if (hasOptions && db.tableExists(QStringLiteral("Sysinfo"))) {
            QString why;
            Options::renameLegacyTable(db, confirmOldVersion, &why);
        }
        // Runs only when SysOP or UsrRight is still missing after the rename.
        if (!db.tableExists(QStringLiteral("SysOP")) || !db.tableExists(QStringLiteral("UsrRight")))
            ensureSchema(db);

        // Rights are read after old plain passwords are hashed, and the schema upgrade runs only
        // after the user is known, so the log can name them.
        hashLegacyPasswords(db);
        a.rights = loadUserRights(db, a.userId);
        const SchemaUpgradeOutcome upgrade =
            upgradeSchemaAfterLogin(db, QStringLiteral("%1 (user %2) on %3").arg(a.userName).arg(a.userId).arg(computerName));
        if (upgrade.stop) {
            a.status = LoginAttempt::Status::Stop;
            a.message = upgrade.message;
            a.title = upgrade.title;
            return a;
        }
        a.noticeTitle = upgrade.title;
        a.notice = upgrade.message;
        a.values = loadProgramValues(db);
        a.rememberMe = rememberMeSetting(db);
        a.logo = schoolLogo(db);
        a.backupCaption = backupMenuCaption(db);
        // The database moves into the attempt only here; on every earlier return it closes along
        // with `opened`.
        a.db = std::move(opened.db);
        a.status = LoginAttempt::Status::LoggedIn;
    } catch (const DbError& e) {
        a.status = LoginAttempt::Status::Failed;
        a.message = e.message();
        a.title = QStringLiteral("Error");
    } catch (const std::exception& e) {
        a.status = LoginAttempt::Status::Failed;
        a.message = QString::fromUtf8(e.what());
        a.title = QStringLiteral("Error");
    }
    return a;
}

void applyLogin(LoginAttempt&& a, AppContext& ctx)
{
    // Does nothing unless the attempt logged in and still holds its database.
    if (a.status != LoginAttempt::Status::LoggedIn || !a.db)
        return;
    ctx.db = std::move(a.db);
    ctx.isServerRole = a.isServerRole;
    ctx.dataServer = a.dataServer;
    ctx.serverVersionTag = a.serverVersionTag;
    ctx.currentUser = a.userName;
    ctx.currentUserId = a.userId;
    ctx.rights = a.rights;
    applyProgramValues(a.values, ctx);
}

void logOff(AppContext& ctx)
{
    // The database connection and the program values stay in the context for the next login.
    ctx.currentUser.clear();
    ctx.currentUserId = 0;
    ctx.rights = UserRights();
}

} // namespace school
