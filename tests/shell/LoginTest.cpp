/*
 * Tests attemptLogin and the steps around it: the first start on an empty database, checking names
 * and passwords, and the workstation files written on success. It also covers the program-wide
 * values loaded at login, moving earlier password and options-table formats forward, the throttle
 * that delays repeated wrong passwords, and data servers that cannot be opened. The fixture's
 * login helper always passes the fixture's workstation paths, its current computer name and a
 * throttle driven by a test-owned clock. Failures therefore build up within one test but never
 * leak into another. The DataServerTest cases run without the fixture and call attemptLogin
 * directly.
 */
#include "ShellTestSupport.h"

#include "core/DataHelpers.h"
#include "shell/Login.h"
#include "shell/Users.h"
#include "core/Options.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

using namespace school;
using school::test::DbTest;
using school::test::TempWorkstation;

namespace {

// This name keys the throttle. In the embedded-database test, passing it as the data server
// selects the embedded database.
const QString kComputer = QStringLiteral("TESTPC");

// "<missing>" never equals a real file's content, so a missing workstation file fails the
// comparison.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

FirstStartInput firstStartInput(const QString& admin = "Adm1n", const QString& user = "Clerk",
                                const QString& password = "s3cret")
{
    // Fields in order: administrator password and its confirmation, user name, password and its
    // confirmation.
    return FirstStartInput{admin, admin, user, password, password};
}

class LoginTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // This is the data server text that leads attemptLogin to this run's scratch database.
        server = ws.dataServerFor(m_scratch->settings());
    }
    LoginAttempt login(const QString& user, const QString& password, const std::function<bool()>& confirm = {})
    {
        LoginInput in;
        in.dataServer = server;
        in.userName = user;
        in.password = password;
        // The confirm callback answers any question the login asks; an empty one is passed when a
        // test expects none.
        return attemptLogin(ws.paths, computer, in, confirm, throttle);
    }
    TempWorkstation ws;
    QString server;
    // A test can change this to log in as another workstation.
    QString computer = kComputer;
    // The wrong passwords of one test do not slow another; the clock is the test's.
    QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(9, 0), QTimeZone::utc());
    // The throttle reads the time through this lambda, so moving now moves the throttle's clock.
    LoginThrottle throttle{[this] { return now; }};
};

TEST_P(LoginTest, NewDatabaseAsksForTheAdministratorAndTheFirstUser)
{
    // The database has no users yet, so any name starts the first-start questions without a
    // connection being returned.
    LoginAttempt a = login("admin", "");
    ASSERT_EQ(a.status, LoginAttempt::Status::FirstStart) << a.message.toStdString();
    EXPECT_FALSE(a.db);
    EXPECT_FALSE(db().tableExists("USR"));   // nothing is made before the answers

    // The administrator and the first user (USRID 1) are made in one step.
    createFirstStart(db(), firstStartInput());
    EXPECT_FALSE(isFirstStart(db()));
    // Options row 5 holds the administrator entry: the marker "ADP" in Des2 and the argon2id hash
    // in Valu2.
    EXPECT_EQ(Options::text(db(), 5, Options::Column::Des2), "ADP");
    const QString adminHash = Options::text(db(), 5, Options::Column::Valu2);
    EXPECT_TRUE(adminHash.startsWith("$argon2id$")) << adminHash.toStdString();
    const QString userHash = db().scalar("select PW from USR where USRID = 1").toString();
    EXPECT_TRUE(userHash.startsWith("$argon2id$"));
    // No password is kept as text anywhere.
    EXPECT_EQ(CountRows(db(), "USR", "PW like ?", {"%s3cret%"}), 0);
    EXPECT_EQ(CountRows(db(), "SysOP", "Valu2 like ? or Valu like ?", {"%Adm1n%", "%Adm1n%"}), 0);

    a = login("Clerk", "s3cret");
    ASSERT_EQ(a.status, LoginAttempt::Status::LoggedIn) << a.message.toStdString();
    // The first user may work everywhere.
    for (int s = 1; s <= kSectionCount; ++s)
        for (Right r : {Right::Save, Right::Edit, Right::Delete, Right::View})
            EXPECT_TRUE(a.rights.can(Section(s), r)) << s;
    // The administrator password given at first start opens the Admin entry.
    EXPECT_TRUE(enterAdmin(db(), "Adm1n").has_value());
    // A second first start (another workstation at the same moment) is refused.
    EXPECT_THROW(createFirstStart(db(), firstStartInput("x", "Other", "y")), std::logic_error);
}

TEST_P(LoginTest, NameIsTrimmedAndAnyCasePasswordIsExact)
{
    // The first start returns the administrator session that saveUser needs to add O'Brien.
    auto admin = createFirstStart(db(), firstStartInput());
    UserInput obrien;
    obrien.name = "O'Brien";
    obrien.password = " it's mine ";
    ASSERT_EQ(saveUser(db(), admin, obrien).status, SaveUserResult::Status::Added);

    struct Case {
        const char* user;
        const char* password;
        bool ok;
    };
    // Names are trimmed of spaces and tabs and matched in any case. Passwords must match exactly,
    // so an added space or another case fails, while a password with its own spaces passes when
    // typed the same. Input full of quotes is just a wrong name and password.
    const Case cases[] = {
        {"Clerk", "s3cret", true},
        {"  Clerk \t", "s3cret", true},
        {"CLERK", "s3cret", true},
        {"Clerk", " s3cret", false},
        {"Clerk", "s3cret ", false},
        {"Clerk", "S3CRET", false},
        {"Clerk2", "s3cret", false},
        {"", "s3cret", false},
        {"", "", false},
        {"Clerk' --", "x' or '1'='1", false},
        {"O'Brien", " it's mine ", true},
        {"O'Brien", "it's mine", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("user [") + c.user + "] password [" + c.password + "]");
        const LoginAttempt a = login(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        if (c.ok) {
            EXPECT_EQ(a.status, LoginAttempt::Status::LoggedIn) << a.message.toStdString();
        } else {
            // Every refusal gives the same message and title, whether the name or the password was
            // wrong.
            EXPECT_EQ(a.status, LoginAttempt::Status::WrongCredentials);
            EXPECT_EQ(a.message, "User Name or Password is incorrect. can not login.");
            EXPECT_EQ(a.title, "Login");
            EXPECT_FALSE(a.db);
        }
    }
}

TEST_P(LoginTest, SuccessRewritesTheWorkstationFilesAndFillsTheContext)
{
    createFirstStart(db(), firstStartInput());
    // The user file holds "admin" after this call, and a failed attempt must not replace it.
    prepareLoginScreen(ws.paths, kComputer);

    LoginAttempt wrong = login(" Clerk ", "nope");
    ASSERT_EQ(wrong.status, LoginAttempt::Status::WrongCredentials);
    EXPECT_EQ(contents(ws.paths.userFile()), "admin\n");                  // only a success writes it
    EXPECT_EQ(contents(ws.paths.dataServerFile()), (server + "\n").toUtf8());   // every attempt that connected

    LoginAttempt a = login(" Clerk ", "s3cret");
    ASSERT_EQ(a.status, LoginAttempt::Status::LoggedIn) << a.message.toStdString();
    EXPECT_EQ(contents(ws.paths.userFile()), " Clerk \n");   // the box's text
    EXPECT_EQ(contents(ws.paths.roleFile()), "Server\n");
    EXPECT_TRUE(a.isServerRole);

    AppContext ctx;
    // The attempt is moved into the context, which gets the trimmed name, the first user's id 1
    // and the open connection.
    applyLogin(std::move(a), ctx);
    ASSERT_TRUE(ctx.db);
    EXPECT_EQ(ctx.currentUser, "Clerk");
    EXPECT_EQ(ctx.currentUserId, 1);
    EXPECT_TRUE(ctx.loggedIn());
    EXPECT_EQ(ctx.dataServer, server);
    EXPECT_FALSE(ctx.serverVersionTag.isEmpty());
    // No signature option was written in this test, so the default signature is used.
    EXPECT_EQ(ctx.smsSignature, "VEMA");
    // Logging off clears the logged-in state and the rights but keeps ctx.db.
    logOff(ctx);
    EXPECT_FALSE(ctx.loggedIn());
    EXPECT_FALSE(ctx.rights.can(Section::FeeCollection, Right::View));
    EXPECT_TRUE(ctx.db);   // the connection stays open
}

TEST_P(LoginTest, MissingRightsRowsAreAddedWithNoRights)
{
    createFirstStart(db(), firstStartInput());
    // Deletes two of the clerk's section rows. The login adds rows back up to kSectionCount with
    // no rights, so the assertions show FeeCreation and OtherAccounts without rights while
    // FeeCollection keeps its own.
    db().exec("delete from UsrRight where UsrID = 1 and Sect in (3, 16)");
    const LoginAttempt a = login("Clerk", "s3cret");
    ASSERT_EQ(a.status, LoginAttempt::Status::LoggedIn) << a.message.toStdString();
    EXPECT_EQ(CountRows(db(), "UsrRight", "UsrID = ?", {1}), kSectionCount);
    EXPECT_FALSE(a.rights.can(Section::FeeCreation, Right::View));
    EXPECT_FALSE(a.rights.can(Section::OtherAccounts, Right::Save));
    EXPECT_TRUE(a.rights.can(Section::FeeCollection, Right::Edit));
}

TEST_P(LoginTest, ProgramWideValuesAreLoaded)
{
    createFirstStart(db(), firstStartInput());
    // Only session 2 is active, so 2024-25 becomes the current session.
    db().exec("insert into Sessions (SNID, SNYr, SchSession, Act) values (1, 2023, '2023-24', 0), (2, 2024, '2024-25', 1)");
    // Only Apr-2024 is open (Clos 0), so it becomes the current fee month and 15 April its due
    // date.
    db().exec("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos, DDate) values (1, 2024, 'Mar-2024', 3, 1, ?), "
              "(2, 2024, 'Apr-2024', 4, 0, ?)",
              {QDate(2024, 3, 12), QDate(2024, 4, 15)});
    // The open salary month is Mar-2024.
    db().exec("insert into MonthCrt (SNO, Mont, Yr, MonthNo, Clos) values (1, 'Mar-2024', 2024, 3, 0)");
    db().exec("insert into Exams (SNO, EXID, Exam, SchSession, Act) values (1, 3, 'Final', '2024-25', 1)");
    db().exec("insert into Tests (SNO, TestID, TestName, SchSession, Act) values (1, 7, 'May test', '2024-25', 1)");
    // The assertions show what each options row feeds: 2 the school name, 4 the phone, 6 the
    // address with CHK as the institution code, 19 the text appended to the address, 18 the SMS
    // signature, 21 remember-me and 20 the backup folder.
    Options::write(db(), 2, Options::Column::Valu, "Green Valley School");
    Options::write(db(), 4, Options::Column::Valu, "042-111");
    Options::write(db(), 6, Options::Column::Valu, "12 Canal Road");
    Options::write(db(), 6, Options::Column::CHK, 23);
    Options::write(db(), 19, Options::Column::Valu, "Lahore");
    Options::write(db(), 18, Options::Column::Valu, "GVS");
    Options::write(db(), 21, Options::Column::Valu, "1");
    Options::write(db(), 20, Options::Column::Valu, "/backups");

    const LoginAttempt a = login("Clerk", "s3cret");
    ASSERT_EQ(a.status, LoginAttempt::Status::LoggedIn) << a.message.toStdString();
    const ProgramValues& v = a.values;
    EXPECT_EQ(v.currentSession, "2024-25");
    EXPECT_EQ(v.currentFeeMonth, "Apr-2024");
    EXPECT_EQ(v.feeDueDate, QDate(2024, 4, 15));
    EXPECT_EQ(v.currentSalaryMonth, "Mar-2024");
    EXPECT_EQ(v.activeExamId, 3);
    EXPECT_EQ(v.activeTestId, 7);
    EXPECT_EQ(v.institutionCode, 23);
    EXPECT_EQ(v.schoolName, "Green Valley School");
    EXPECT_EQ(v.schoolAddress, "12 Canal Road Lahore");
    EXPECT_EQ(v.schoolPhone, "042-111");
    EXPECT_EQ(v.smsSignature, "GVS");
    EXPECT_TRUE(a.rememberMe);
    EXPECT_EQ(a.backupCaption, "Backup Data To: /backups");
    EXPECT_TRUE(a.logo.isNull());

    // An open month without a due date: the 10th of the current month.
    db().exec("update FeeMonthCrt set DDate = null where SNO = 2");
    // 27 Feb 2025 gives 10 Feb 2025 as the due date.
    EXPECT_EQ(loadProgramValues(db(), QDate(2025, 2, 27)).feeDueDate, QDate(2025, 2, 10));
    // With options 20 and 18 null and 21 set to "0", the backup caption, signature and remember-me
    // fall back to their defaults.
    Options::write(db(), 20, Options::Column::Valu, nullOf(QMetaType::QString));
    Options::write(db(), 18, Options::Column::Valu, nullOf(QMetaType::QString));
    Options::write(db(), 21, Options::Column::Valu, "0");
    EXPECT_EQ(backupMenuCaption(db()), "Set Data Backup Location:");
    EXPECT_EQ(loadProgramValues(db()).smsSignature, "VEMA");
    EXPECT_FALSE(rememberMeSetting(db()));
}

TEST_P(LoginTest, ValuesOfTablesThatDoNotExistReadAsEmpty)
{
    // Only the options and user tables are created, so every other source of program values is
    // missing.
    for (const char* t : {"SysOP", "USR", "UsrRight"})
        for (const TableDef& d : schemaTables())
            if (d.name == QLatin1String(t))
                createTableIfMissing(db(), d);
    // Missing tables read as empty text and zero ids, and the due date still falls on the 10th,
    // here 10 June 2025.
    const ProgramValues v = loadProgramValues(db(), QDate(2025, 6, 3));
    EXPECT_EQ(v.currentSession, "");
    EXPECT_EQ(v.currentFeeMonth, "");
    EXPECT_EQ(v.feeDueDate, QDate(2025, 6, 10));
    EXPECT_EQ(v.activeExamId, 0);
    EXPECT_EQ(v.schoolName, "");
    EXPECT_EQ(v.smsSignature, "VEMA");
    EXPECT_FALSE(rememberMeSetting(db()));
}

TEST_P(LoginTest, PasswordsOfAnEarlierProgramAreHashedAtTheFirstLogin)
{
    ensureSchema(db());
    // These passwords are stored as plain text.
    db().exec("insert into USR (USRID, Name, Address, PhNo, PW) values (1, 'Clerk', 'ABC', '00', 'pw1'), "
              "(2, 'Other', 'ABC', '00', 'pw2')");
    // Rights rows are added for user 1 so the clerk can log in.
    ADDRights(db(), 1);
    // "boss " as the earlier program kept it: Base64 of the UTF-16LE bytes.
    QByteArray utf16;
    for (QChar c : QStringLiteral("boss "))
        utf16 += char(c.unicode() & 0xff), utf16 += char(c.unicode() >> 8);
    Options::write(db(), 5, Options::Column::Valu2, QString::fromLatin1(utf16.toBase64()));

    // The plain-text check is per user: Clerk's row does not accept Other's password.
    EXPECT_EQ(login("Clerk", "pw2").status, LoginAttempt::Status::WrongCredentials);
    const LoginAttempt a = login("Clerk", "pw1");
    ASSERT_EQ(a.status, LoginAttempt::Status::LoggedIn) << a.message.toStdString();
    // One successful login hashes the passwords of both users, so Other's login then verifies
    // against a hash.
    EXPECT_EQ(CountRows(db(), "USR", "PW like ?", {"$argon2id$%"}), 2);
    EXPECT_EQ(login("Other", "pw2").status, LoginAttempt::Status::LoggedIn);
    EXPECT_TRUE(Options::text(db(), 5, Options::Column::Valu2).startsWith("$argon2id$"));
    // The stored "boss " is accepted as " boss" but not as "Boss": surrounding spaces do not count
    // here, but case does.
    EXPECT_TRUE(enterAdmin(db(), " boss").has_value());
    EXPECT_FALSE(enterAdmin(db(), "Boss").has_value());
}

TEST_P(LoginTest, OptionsTableOfTheEarlierNameIsMovedSilently)
{
    createFirstStart(db(), firstStartInput());
    db().exec("alter table SysOP rename to Sysinfo");
    // The callback fails the test if it is called, so this rename must happen without a question.
    const LoginAttempt a = login("Clerk", "s3cret", [] {
        ADD_FAILURE() << "no question for Sysinfo";
        return false;
    });
    ASSERT_EQ(a.status, LoginAttempt::Status::LoggedIn) << a.message.toStdString();
    EXPECT_TRUE(db().tableExists("SysOP"));
    EXPECT_FALSE(db().tableExists("Sysinfo"));
    EXPECT_TRUE(enterAdmin(db(), "Adm1n").has_value());
}

TEST_P(LoginTest, OptionsTableOfTheOldestNameIsMovedOnlyAfterTheQuestion)
{
    createFirstStart(db(), firstStartInput());
    db().exec("alter table SysOP rename to Info");
    int asked = 0;
    // Declining the question stops the login and converts nothing.
    LoginAttempt a = login("Clerk", "s3cret", [&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(a.status, LoginAttempt::Status::Stop);
    EXPECT_FALSE(a.message.isEmpty());
    EXPECT_TRUE(db().tableExists("Info"));   // nothing converted
    EXPECT_FALSE(db().tableExists("SysOP"));

    // Accepting the question moves the table and logs in.
    a = login("Clerk", "s3cret", [] { return true; });
    ASSERT_EQ(a.status, LoginAttempt::Status::LoggedIn) << a.message.toStdString();
    EXPECT_TRUE(db().tableExists("SysOP"));
    EXPECT_FALSE(db().tableExists("Info"));
}

TEST_P(LoginTest, DatabaseOfANewerProgramEndsTheLogin)
{
    if (!kSchemaUpgradeAtLogin)
        GTEST_SKIP() << "the schema upgrade is not called at login yet";
    createFirstStart(db(), firstStartInput());
    // Options row 5 of Valu2 is not involved here; row 25 of Valu2 holds the database's program
    // version, and a version above the running program's ends the login without a connection.
    Options::write(db(), 25, Options::Column::Valu2, "99.0.0");
    const LoginAttempt a = login("Clerk", "s3cret");
    ASSERT_EQ(a.status, LoginAttempt::Status::Stop) << a.message.toStdString();
    EXPECT_EQ(a.title, "Old Version");
    EXPECT_TRUE(a.message.startsWith("Software Old Version is not compatible with this datavase."));
    EXPECT_FALSE(a.db);
}

// Wrong passwords make the same name on the same workstation wait, longer each time; the
// right password inside the wait is refused as well; a success clears the count.
TEST_P(LoginTest, WrongPasswordsMakeTheNameWaitLongerEachTime)
{
    createFirstStart(db(), firstStartInput());
    // Waits in seconds by failure count: none up to two, then 1 and 2 seconds, and 300 at
    // twenty-five.
    EXPECT_EQ(LoginThrottle::delayAfter(2), 0);
    EXPECT_EQ(LoginThrottle::delayAfter(3), 1);
    EXPECT_EQ(LoginThrottle::delayAfter(4), 2);
    EXPECT_EQ(LoginThrottle::delayAfter(25), 300);

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(login("Clerk", "guess").message, wrongCredentialsMessage());
    EXPECT_EQ(login("Clerk", "s3cret").status, LoginAttempt::Status::LoggedIn);   // two: no wait

    // Each wrong password counts once its wait is over; inside the wait nothing is checked.
    for (int i = 0; i < 25; ++i) {
        // The lower-case name with a trailing space counts against "Clerk", as the secondsToWait
        // call below for "Clerk" shows.
        EXPECT_EQ(login("clerk ", "guess").status, LoginAttempt::Status::WrongCredentials);
        // Jumps the clock to the end of the current wait so the next wrong password is checked and
        // counted.
        now = now.addSecs(throttle.secondsToWait(kComputer, "Clerk"));
        if (i == 2) {
            // After the third failure the wait is 1 second. Stepping back 1 second puts the clock
            // just inside it, where even the right password gets the wait message.
            now = now.addSecs(-1);
            EXPECT_EQ(login("Clerk", "s3cret").message, loginWaitMessage(1));   // the right one too
            now = now.addSecs(1);
        }
    }
    // After twenty-five failures the wait is 300 seconds; stepping back 300 puts the clock at its
    // start.
    now = now.addSecs(-300);
    LoginAttempt a = login("Clerk", "s3cret");
    EXPECT_EQ(a.status, LoginAttempt::Status::WrongCredentials);
    EXPECT_EQ(a.message, loginWaitMessage(300));
    EXPECT_FALSE(a.db);

    // Another workstation is not held up by this one's failures.
    computer = QStringLiteral("OTHERPC");
    // The count is kept per workstation and name, so OTHERPC logs in at once.
    EXPECT_EQ(login("Clerk", "s3cret").status, LoginAttempt::Status::LoggedIn);
    computer = kComputer;

    // After 299 seconds, 1 second remains; one more second and the right password succeeds.
    now = now.addSecs(299);
    EXPECT_EQ(login("Clerk", "s3cret").message, loginWaitMessage(1));
    now = now.addSecs(1);
    EXPECT_EQ(login("Clerk", "s3cret").status, LoginAttempt::Status::LoggedIn);
    // The count starts again.
    for (int i = 0; i < 2; ++i)
        login("Clerk", "guess");
    // After a success, two failures again cause no wait.
    EXPECT_EQ(login("Clerk", "s3cret").status, LoginAttempt::Status::LoggedIn);
}

// An empty password is never a password: not at the login (an older program may have stored
// one), not for a new user, not as a new password.
TEST_P(LoginTest, EmptyPasswordsAreRefused)
{
    AdminSession admin = createFirstStart(db(), firstStartInput());
    UserInput blank;
    blank.name = "Blank";
    // No password, or only spaces, gives PasswordEmpty and adds no row.
    EXPECT_EQ(saveUser(db(), admin, blank).status, SaveUserResult::Status::PasswordEmpty);
    blank.password = "   ";
    EXPECT_EQ(saveUser(db(), admin, blank).status, SaveUserResult::Status::PasswordEmpty);
    EXPECT_EQ(CountRows(db(), "USR", "Name = ?", {"Blank"}), 0);

    // An empty stored password, whether as text or as a hash of the empty string, never lets an
    // empty password in.
    db().exec("update USR set PW = '' where Name = 'Clerk'");
    EXPECT_EQ(login("Clerk", "").status, LoginAttempt::Status::WrongCredentials);
    db().exec("update USR set PW = ? where Name = 'Clerk'", {hashPassword("")});
    EXPECT_EQ(login("Clerk", "").status, LoginAttempt::Status::WrongCredentials);

    db().exec("update USR set PW = ? where Name = 'Clerk'", {hashPassword("s3cret")});
    const int id = int(db().scalar("select USRID from USR where Name = 'Clerk'").toInt());
    // An empty new password is refused, and the old one keeps working.
    EXPECT_EQ(changeOwnPassword(db(), id, "s3cret", "", ""), PasswordChange::Empty);
    EXPECT_EQ(login("Clerk", "s3cret").status, LoginAttempt::Status::LoggedIn);
}

// The Admin button on an older database: its options table still has its old name, so the
// administrator password could not be found there. The table is renamed first, the password
// is found, and no first administrator password can be set over it.
TEST_P(LoginTest, NoAdministratorTakeoverOnAnOlderDatabase)
{
    createFirstStart(db(), firstStartInput("Adm1n"));
    db().exec("alter table SysOP rename to Sysinfo");

    // Under the table's earlier name the database is still not a first start, so a first
    // administrator password is refused and the table is left as it is.
    EXPECT_FALSE(isFirstStart(db()));
    EXPECT_THROW(setFirstAdminPassword(db(), "taken-over"), std::logic_error);
    EXPECT_TRUE(db().tableExists("Sysinfo"));

    // The callback answers yes, so the table is renamed and the stored administrator hash is
    // found.
    ASSERT_TRUE(prepareAdminEntry(db(), [] { return true; }));
    EXPECT_FALSE(db().tableExists("Sysinfo"));
    EXPECT_TRUE(adminPasswordSet(db()));
    EXPECT_FALSE(isFirstStart(db()));
    EXPECT_FALSE(enterAdmin(db(), "taken-over").has_value());
    EXPECT_TRUE(enterAdmin(db(), "Adm1n").has_value());
    EXPECT_THROW(setFirstAdminPassword(db(), "taken-over"), std::logic_error);
    EXPECT_EQ(login("Clerk", "s3cret").status, LoginAttempt::Status::LoggedIn);

    // Users but no administrator password: still no first password from the Admin button.
    db().exec("update SysOP set Valu2 = NULL where SNO = 5");
    EXPECT_FALSE(isFirstStart(db()));
    EXPECT_THROW(setFirstAdminPassword(db(), "taken-over"), std::logic_error);
    EXPECT_FALSE(adminPasswordSet(db()));
}

// A query that fails is an error, never "a new database".
TEST_P(LoginTest, AFailedCheckIsNeverAFirstStart)
{
    createFirstStart(db(), firstStartInput());
    std::unique_ptr<Transaction> aborted;
    if (db().isPostgres()) {
        // A closed PostgreSQL connection is opened again on the next statement, so the failure
        // is made another way: every statement of an aborted transaction fails.
        aborted = std::make_unique<Transaction>(db());
        // The failed statement aborts the transaction, so every check below fails too.
        EXPECT_THROW(db().exec("select NoSuchColumn from USR"), DbError);
    } else {
        // On SQLite, closing the handle makes each later statement fail.
        db().handle().close();
    }
    // Each check throws DbError instead of reporting a new database.
    EXPECT_THROW(isFirstStart(db()), DbError);
    EXPECT_THROW(adminPasswordSet(db()), DbError);
    EXPECT_THROW(setFirstAdminPassword(db(), "taken-over"), DbError);
}

INSTANTIATE_DB_TEST_SUITE_P(LoginTest);

// The database file holds password hashes, the SMS secrets and every pupil: readable by its
// owner only, with its -wal and -shm files and the folder it is made in.
TEST(DataServerTest, NewDatabaseFileAndFolderAreTheOwnersOnly)
{
    // Only the group and other bits are checked; the owner's bits may be anything.
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
    TempWorkstation ws;
    const QString folder = ws.paths.dataFolder + "/school data";
    const QString path = folder + "/new.sqlite";
    ConnectionSettings cs;
    cs.kind = Dialect::SQLite;
    cs.sqlitePath = path;
    {
        auto db = Db::open(cs);
        ensureSchema(*db);
        // SQLite's -wal and -shm files are checked along with the main file.
        for (const QString& f : {path, path + "-wal", path + "-shm"}) {
            SCOPED_TRACE(f.toStdString());
            ASSERT_TRUE(QFileInfo::exists(f));
            EXPECT_EQ(QFileInfo(f).permissions() & others, QFile::Permissions());
        }
        EXPECT_EQ(QFileInfo(folder).permissions() & others, QFile::Permissions());
    }
    // A file left readable by others is closed to them when it is opened.
    QFile::setPermissions(path, QFile::Permissions(0x6644));
    auto db = Db::open(cs);
    EXPECT_EQ(QFileInfo(path).permissions() & others, QFile::Permissions());
}

// ---- Data servers that cannot be used ----------------------------------------------------------

TEST(DataServerTest, EmbeddedDatabaseIsMadeInTheDataFolder)
{
    TempWorkstation ws;
    LoginInput in;
    // A data server equal to the computer name selects the embedded database, made in the data
    // folder.
    in.dataServer = kComputer;
    in.userName = "admin";
    const LoginAttempt a = attemptLogin(ws.paths, kComputer, in);
    EXPECT_EQ(a.status, LoginAttempt::Status::FirstStart) << a.message.toStdString();
    EXPECT_TRUE(QFileInfo(ws.paths.embeddedDatabase()).isFile());
    EXPECT_TRUE(a.isServerRole);
}

TEST(DataServerTest, AMissingDatabaseFileIsMadeOnlyWhenAsked)
{
    TempWorkstation ws;
    const QString path = QDir(ws.dir.path()).filePath("elsewhere/school.sqlite");
    LoginInput in;
    in.dataServer = path;
    LoginAttempt a = attemptLogin(ws.paths, kComputer, in);
    // The file's folder does not exist either, and nothing is created without
    // createMissingDatabase.
    ASSERT_EQ(a.status, LoginAttempt::Status::DatabaseMissing);
    EXPECT_TRUE(a.message.contains(QDir::toNativeSeparators(path)));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(ws.paths.dataServerFile()));   // nothing opened, nothing rewritten

    // Once creation is asked for, the folder and file are made and the empty database reaches the
    // first start.
    in.createMissingDatabase = true;
    a = attemptLogin(ws.paths, kComputer, in);
    EXPECT_EQ(a.status, LoginAttempt::Status::FirstStart) << a.message.toStdString();
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST(DataServerTest, FilesThatAreNoDatabaseGiveAClearMessage)
{
    TempWorkstation ws;
    const QDir d(ws.dir.path());
    {
        QFile f(d.filePath("notes.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    // This plain file named blocker means a path through it can never be made as a folder.
    QFile(d.filePath("blocker")).open(QIODevice::WriteOnly);
    d.mkpath("folder.sqlite");
    const struct {
        QString server;
        bool create;
        QString named;
    } cases[] = {
        {d.filePath("notes.db"), false, "notes.db"},
        {d.filePath("folder.sqlite"), false, "folder.sqlite"},
        {d.filePath("blocker/inside/x.sqlite"), true, "x.sqlite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server.toStdString());
        LoginInput in;
        in.dataServer = c.server;
        in.createMissingDatabase = c.create;
        const LoginAttempt a = attemptLogin(ws.paths, kComputer, in);
        // Each case fails with the "Error" title and a message naming the file, whether the file
        // holds text, is a folder, or cannot be created.
        EXPECT_EQ(a.status, LoginAttempt::Status::Failed);
        EXPECT_EQ(a.title, "Error");
        EXPECT_TRUE(a.message.contains(c.named)) << a.message.toStdString();
        EXPECT_TRUE(a.message.startsWith("Could not open the SQLite database")) << a.message.toStdString();
    }
    // The text file is untouched.
    QFile f(d.filePath("notes.db"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'x'));
}

TEST(DataServerTest, PostgresServerThatIsDownIsNamedAndThePasswordIsNot)
{
    TempWorkstation ws;
    WorkstationSettings s;
    s.user = "office";
    s.password = "Sup3r-S3cret";
    s.connectTimeoutSeconds = 3;
    ASSERT_TRUE(s.save(ws.paths));
    LoginInput in;
    // A host and port is taken as a PostgreSQL server, using the user and password saved in the
    // workstation settings.
    in.dataServer = "127.0.0.1:1";
    const LoginAttempt a = attemptLogin(ws.paths, kComputer, in);
    ASSERT_EQ(a.status, LoginAttempt::Status::Failed);
    EXPECT_TRUE(a.message.contains("127.0.0.1:1")) << a.message.toStdString();
    // The message names the server but never the saved password.
    EXPECT_FALSE(a.message.contains("Sup3r-S3cret"));
    // No connection was made, so the role stays unknown.
    EXPECT_FALSE(a.roleKnown);
}

TEST(DataServerTest, PostgresDatabaseThatDoesNotExistIsNamed)
{
    if (!school::test::postgresConfigured())
        GTEST_SKIP() << "PostgreSQL not configured";
    TempWorkstation ws;
    ConnectionSettings pg = school::test::postgresSettings();
    pg.database = "no_such_school_db";
    const QString server = ws.dataServerFor(pg);
    LoginInput in;
    // The server is given as server:port, with the settings' database changed to one that does not
    // exist.
    in.dataServer = QStringLiteral("%1:%2").arg(server).arg(pg.port);
    const LoginAttempt a = attemptLogin(ws.paths, kComputer, in);
    ASSERT_EQ(a.status, LoginAttempt::Status::Failed);
    EXPECT_TRUE(a.message.contains("no_such_school_db")) << a.message.toStdString();
}

} // namespace
