/*
 * Tests the workstation's files and settings without a database: where the standard folders lie,
 * what the login-screen start creates and reads, how the Data Server text picks the embedded
 * SQLite file, another SQLite file or a PostgreSQL host, and whether that makes this computer the
 * server. Most tests build WorkstationPaths under a temporary folder, so each starts empty and
 * leaves nothing behind. Helpers write raw bytes, put folders where files are expected to make
 * them unreadable, and read files back whole. The rest cover the owner-only settings file, the
 * main window's folder check, the version label and the logo size in twips.
 */
#include "core/Workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace school;

namespace {

// Computer name passed to every start; it fills the caption and Data Server files when they are
// first made.
const QString kOfficeComputer = QStringLiteral("OFFICE-PC");

// Makes the parent folders first, then writes the bytes raw so tests control the exact content and
// line endings. An ASSERT in this void helper returns only from the helper; the calling test goes
// on.
void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A folder in place of a file: exists, but cannot be read as one.
void blockWithFolder(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(path));
}

// An unopenable file yields "<missing>", which differs from every expected content, empty
// included, so a missing file never passes as an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(WorkstationPathsTest, StandardFoldersAreTheUsersConfigurationAndDataFolders)
{
    const WorkstationPaths p = WorkstationPaths::standard();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(p.systemFolder, config);
    // KELB files sit in the configuration folder, title and logo under SchMono in the data folder;
    // the role, user and settings files lie directly in the configuration folder.
    EXPECT_EQ(p.dataServerFile(), QDir(config).filePath("KELB/DServr.sys"));
    EXPECT_EQ(p.captionFile(), QDir(config).filePath("KELB/Pnt.sys"));
    EXPECT_EQ(p.roleFile(), QDir(config).filePath("KELBServer.sys"));
    EXPECT_EQ(p.userFile(), QDir(config).filePath("PSUser.SYS"));
    EXPECT_EQ(p.settingsFile(), QDir(config).filePath("Connection.ini"));
    EXPECT_EQ(p.titleFile(), QDir(data).filePath("SchMono/ScName.txt"));
    EXPECT_EQ(p.logoFile(), QDir(data).filePath("SchMono/SchoolMono.jpg"));
    EXPECT_EQ(p.embeddedDatabase(), QDir(data).filePath("KELB_SYS.sqlite"));
    EXPECT_EQ(p.windowsFolder, data);
}

TEST(WorkstationFilesTest, FirstStartMakesEveryFileWithItsDefaultContent)
{
    QTemporaryDir dir;
    const WorkstationPaths p = WorkstationPaths::under(dir.path());
    const LoginScreenStart s = prepareLoginScreen(p, kOfficeComputer);

    EXPECT_TRUE(QFileInfo(p.kelbFolder()).isDir());
    EXPECT_TRUE(QFileInfo(p.monoFolder).isDir());
    // The computer name goes into both the caption and Data Server files; each written file ends
    // with a newline.
    EXPECT_EQ(fileBytes(p.captionFile()), "OFFICE-PC\n");
    EXPECT_EQ(fileBytes(p.dataServerFile()), "OFFICE-PC\n");
    EXPECT_EQ(fileBytes(p.roleFile()), "Server\n");
    EXPECT_EQ(fileBytes(p.userFile()), "admin\n");
    EXPECT_EQ(fileBytes(p.titleFile()), "SCHOOL MANAGEMENT SYSTEM\n(Information System)\n");
    EXPECT_TRUE(QFileInfo(p.settingsFile()).isFile());

    // The caption is shown as "Login (<caption> )", a space before the closing parenthesis.
    EXPECT_EQ(s.caption, "Login (OFFICE-PC )");
    EXPECT_EQ(s.dataServer, "OFFICE-PC");
    EXPECT_EQ(s.userName, "admin");
    // The title file was only made this run: the labels show the lines it was made with, as
    // every later start does (one rule, not one title for the first start and another after).
    EXPECT_EQ(s.titleLine1, "SCHOOL MANAGEMENT SYSTEM");
    EXPECT_EQ(s.titleLine2, "(Information System)");
    // The Data Server is the computer name, which counts as local, so the role is Server.
    EXPECT_TRUE(s.isServerRole);
    EXPECT_EQ(s.roleText, "Server");
    EXPECT_EQ(s.versionText, "Version 8.0.4");
    // No logo file is made, so the logo stays null.
    EXPECT_TRUE(s.logo.isNull());

    // The second start reads the title file it made.
    const LoginScreenStart again = prepareLoginScreen(p, kOfficeComputer);
    EXPECT_EQ(again.titleLine1, "SCHOOL MANAGEMENT SYSTEM");
    EXPECT_EQ(again.titleLine2, "(Information System)");
}

// One partly-filled start: setUp writes some files before prepareLoginScreen runs, and check
// inspects both the result and the files afterwards.
struct PartlyFilledCase {
    const char* name;
    std::function<void(const WorkstationPaths&)> setUp;
    std::function<void(const LoginScreenStart&, const WorkstationPaths&)> check;
};

class PartlyFilledFolder : public ::testing::TestWithParam<PartlyFilledCase> {};

TEST_P(PartlyFilledFolder, StartUsesWhatIsThereAndFallsBackWithoutStopping)
{
    // Each case gets its own empty temporary folder, so files from one case never reach another.
    QTemporaryDir dir;
    const WorkstationPaths p = WorkstationPaths::under(dir.path());
    GetParam().setUp(p);
    const LoginScreenStart s = prepareLoginScreen(p, kOfficeComputer);
    GetParam().check(s, p);
}

const PartlyFilledCase kPartlyFilled[] = {
    {"BlankDataServerGivesTheComputerName",
     [](const WorkstationPaths& p) { put(p.dataServerFile(), "   \n"); },
     [](const LoginScreenStart& s, const WorkstationPaths& p) {
         // A line of spaces counts as empty and gives the computer name.
         EXPECT_EQ(s.dataServer, kOfficeComputer);
         EXPECT_EQ(fileBytes(p.dataServerFile()), "   \n");   // not rewritten at start
     }},
    {"EmptyDataServerFileGivesTheComputerName",
     [](const WorkstationPaths& p) { put(p.dataServerFile(), ""); },
     [](const LoginScreenStart& s, const WorkstationPaths&) { EXPECT_EQ(s.dataServer, kOfficeComputer); }},
    {"RemoteServerMakesAClient",
     [](const WorkstationPaths& p) { put(p.dataServerFile(), "db.school.lan:5433\r\nignored\r\n"); },
     [](const LoginScreenStart& s, const WorkstationPaths&) {
         // Only the first line is read and its CR LF is dropped; a remote host makes this
         // workstation a Client.
         EXPECT_EQ(s.dataServer, "db.school.lan:5433");
         EXPECT_FALSE(s.isServerRole);
         EXPECT_EQ(s.roleText, "Client");
     }},
    {"LocalPostgresMakesAServer",
     [](const WorkstationPaths& p) { put(p.dataServerFile(), "localhost\n"); },
     [](const LoginScreenStart& s, const WorkstationPaths&) { EXPECT_EQ(s.roleText, "Server"); }},
    {"TitleLinesComeFromTheFile",
     [](const WorkstationPaths& p) { put(p.titleFile(), "GREEN VALLEY SCHOOL\nCity : Lahore\n"); },
     [](const LoginScreenStart& s, const WorkstationPaths&) {
         // Both title lines are taken from the file as written.
         EXPECT_EQ(s.titleLine1, "GREEN VALLEY SCHOOL");
         EXPECT_EQ(s.titleLine2, "City : Lahore");
     }},
    {"EmptyTitleFileGivesEmptyLines",
     [](const WorkstationPaths& p) { put(p.titleFile(), ""); },
     [](const LoginScreenStart& s, const WorkstationPaths&) {
         EXPECT_EQ(s.titleLine1, "");
         EXPECT_EQ(s.titleLine2, "");
     }},
    {"EmptyUserFileGivesAnEmptyBox",
     [](const WorkstationPaths& p) { put(p.userFile(), ""); },
     [](const LoginScreenStart& s, const WorkstationPaths& p) {
         // An empty user file gives an empty box and is not rewritten.
         EXPECT_EQ(s.userName, "");
         EXPECT_EQ(fileBytes(p.userFile()), "");
     }},
    {"ExistingFilesAreKept",
     [](const WorkstationPaths& p) {
         put(p.userFile(), "clerk\n");
         put(p.captionFile(), "FRONT-DESK\n");
         put(p.roleFile(), "Client\n");
     },
     [](const LoginScreenStart& s, const WorkstationPaths& p) {
         // Existing files are read as they stand; only the missing Data Server file gets its
         // default.
         EXPECT_EQ(s.userName, "clerk");
         EXPECT_EQ(s.caption, "Login (FRONT-DESK )");
         EXPECT_EQ(fileBytes(p.roleFile()), "Client\n");
         EXPECT_EQ(fileBytes(p.dataServerFile()), "OFFICE-PC\n");   // the missing one is made
     }},
    {"UnreadableCaptionFileKeepsTheBuiltInCaption",
     [](const WorkstationPaths& p) { blockWithFolder(p.captionFile()); },
     [](const LoginScreenStart& s, const WorkstationPaths&) {
         // A folder at the caption path makes the read fail; the caption stays plain "Login" and
         // the start goes on.
         EXPECT_EQ(s.caption, "Login");
         EXPECT_EQ(s.userName, "admin");   // later steps still run
     }},
    {"UnreadableDataServerFileLeavesTheBoxEmpty",
     [](const WorkstationPaths& p) { blockWithFolder(p.dataServerFile()); },
     [](const LoginScreenStart& s, const WorkstationPaths&) {
         // An unreadable Data Server file gives an empty box, not the computer name.
         EXPECT_EQ(s.dataServer, "");
         EXPECT_EQ(s.roleText, "Server");   // an empty box names the embedded database
     }},
    {"UnreadableTitleFileKeepsTheBuiltInTitles",
     [](const WorkstationPaths& p) { blockWithFolder(p.titleFile()); },
     [](const LoginScreenStart& s, const WorkstationPaths&) {
         EXPECT_EQ(s.titleLine1, "SCHOOL MANAGEMENT SYSTEM");
         EXPECT_EQ(s.titleLine2, "(Information System)");
     }},
    {"UnreadableUserFileLeavesTheBoxEmpty",
     [](const WorkstationPaths& p) { blockWithFolder(p.userFile()); },
     [](const LoginScreenStart& s, const WorkstationPaths&) { EXPECT_EQ(s.userName, ""); }},
    {"UnwritableMonoFolderIsSkipped",
     [](const WorkstationPaths& p) { put(p.monoFolder, "a file where the folder should be"); },
     [](const LoginScreenStart& s, const WorkstationPaths&) {
         // A file where the SchMono folder belongs rules out the title file and logo; the built-in
         // title is used and later steps still run.
         EXPECT_EQ(s.titleLine1, "SCHOOL MANAGEMENT SYSTEM");
         EXPECT_TRUE(s.logo.isNull());
         EXPECT_EQ(s.userName, "admin");
     }},
    {"LogoIsSizedToItsAspectRatio",
     [](const WorkstationPaths& p) {
         // Saved under a name that differs in case from the logo file's, yet the test expects it
         // to be found.
         QDir().mkpath(p.monoFolder);
         QImage img(400, 200, QImage::Format_RGB32);
         img.fill(Qt::darkGreen);
         ASSERT_TRUE(img.save(QDir(p.monoFolder).filePath("schoolmono.JPG"), "JPG"));
     },
     [](const LoginScreenStart& s, const WorkstationPaths&) {
         ASSERT_FALSE(s.logo.isNull());
         EXPECT_EQ(s.logo.size(), QSize(400, 200));
         // Height is fixed at 2325 twips, width follows the ratio: 2325 * 400 / 200 = 4650.
         EXPECT_EQ(s.logoSizeTwips, QSize(4650, 2325));
     }},
    {"DamagedLogoLeavesTheLogoEmpty",
     [](const WorkstationPaths& p) { put(p.logoFile(), "not a picture"); },
     [](const LoginScreenStart& s, const WorkstationPaths&) { EXPECT_TRUE(s.logo.isNull()); }},
};

// The generator turns each case's name into the test name, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Cases, PartlyFilledFolder, ::testing::ValuesIn(kPartlyFilled),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkstationFilesTest, RewritesReplaceTheWholeFile)
{
    QTemporaryDir dir;
    const WorkstationPaths p = WorkstationPaths::under(dir.path());
    // Makes every file first, so each write below replaces an existing one.
    prepareLoginScreen(p, kOfficeComputer);
    // A longer, two-line content checks that a shorter write truncates rather than overwriting in
    // place.
    put(p.userFile(), "a much longer old name\nsecond line\n");
    ASSERT_TRUE(writeLastUser(p, "Ali"));
    EXPECT_EQ(fileBytes(p.userFile()), "Ali\n");
    ASSERT_TRUE(writeRole(p, false));
    EXPECT_EQ(fileBytes(p.roleFile()), "Client\n");
    // The text is written as given, spaces kept; trimming is left to parseDataServer.
    ASSERT_TRUE(writeDataServer(p, "  db.lan "));
    EXPECT_EQ(fileBytes(p.dataServerFile()), "  db.lan \n");
    ASSERT_TRUE(writeTitleLines(p, "ONE", "TWO"));
    EXPECT_EQ(fileBytes(p.titleFile()), "ONE\nTWO\n");

    // A write that cannot happen reports it and leaves no half-written file.
    blockWithFolder(QDir(p.systemFolder).filePath("blocked"));
    EXPECT_FALSE(writeLines(QDir(p.systemFolder).filePath("blocked"), {"x"}));
    EXPECT_TRUE(QFileInfo(QDir(p.systemFolder).filePath("blocked")).isDir());
}

TEST(WorkstationFilesTest, NonAsciiLinesSurviveTheRoundTrip)
{
    QTemporaryDir dir;
    const QString f = QDir(dir.path()).filePath("x.txt");
    // Two non-ASCII lines must read back equal, so writing and reading agree on the encoding.
    const QStringList lines = {QString::fromUtf8("\u00c9cole \u00f1"), QString::fromUtf8("\u0633\u06a9\u0648\u0644")};
    ASSERT_TRUE(writeLines(f, lines));
    bool ok = false;
    EXPECT_EQ(readLines(f, &ok), lines);
    EXPECT_TRUE(ok);
    // A missing file sets ok to false.
    readFirstLine(QDir(dir.path()).filePath("missing"), &ok);
    EXPECT_FALSE(ok);
}

struct ParseCase {
    const char* text;
    ServerTarget::Kind kind;
    const char* pathOrHost;   // for SQLite: relative to the data folder when it starts with "@"
    int port;
};

class DataServerText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DataServerText, NamesTheRightDatabase)
{
    QTemporaryDir dir;
    const WorkstationPaths p = WorkstationPaths::under(dir.path());
    const ParseCase& c = GetParam();
    const ServerTarget t = parseDataServer(QString::fromUtf8(c.text), kOfficeComputer, p);
    EXPECT_EQ(t.kind, c.kind) << c.text;
    QString expected = QString::fromUtf8(c.pathOrHost);
    // SQLite expectations are written relative: '@' joins the rest to the data folder, '~/' to the
    // home folder, both cleaned as the parser is expected to.
    if (t.isSqlite()) {
        if (expected.startsWith('@'))
            expected = QDir::cleanPath(QDir(p.dataFolder).filePath(expected.mid(1)));
        else if (expected.startsWith('~'))
            expected = QDir::cleanPath(QDir::home().filePath(expected.mid(2)));
        EXPECT_EQ(t.sqlitePath, expected) << c.text;
    } else {
        EXPECT_EQ(t.host, expected) << c.text;
        EXPECT_EQ(t.port, c.port) << c.text;
    }
}

// Empty text, the computer name in any case with spaces, "." and "(local)" name the embedded
// database; a path or a file name like copy.db is a SQLite file, relative ones under the data
// folder; anything else is a PostgreSQL host. A trailing :port is split off only when valid, so
// non-digits and 99999 stay in the host with port 0. Brackets mark an IPv6 host with a port; a
// bare ::1 is a host without one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataServerText,
    ::testing::Values(ParseCase{"", ServerTarget::Kind::EmbeddedSqlite, "@KELB_SYS.sqlite", 0},
                      ParseCase{"OFFICE-PC", ServerTarget::Kind::EmbeddedSqlite, "@KELB_SYS.sqlite", 0},
                      ParseCase{"  office-pc ", ServerTarget::Kind::EmbeddedSqlite, "@KELB_SYS.sqlite", 0},
                      ParseCase{".", ServerTarget::Kind::EmbeddedSqlite, "@KELB_SYS.sqlite", 0},
                      ParseCase{"(local)", ServerTarget::Kind::EmbeddedSqlite, "@KELB_SYS.sqlite", 0},
                      ParseCase{"/srv/school/kelb.sqlite", ServerTarget::Kind::SqliteFile, "/srv/school/kelb.sqlite", 0},
                      ParseCase{"copy.db", ServerTarget::Kind::SqliteFile, "@copy.db", 0},
                      ParseCase{"backups/2024.sqlite3", ServerTarget::Kind::SqliteFile, "@backups/2024.sqlite3", 0},
                      ParseCase{"~/school.sqlite", ServerTarget::Kind::SqliteFile, "~/school.sqlite", 0},
                      ParseCase{"localhost", ServerTarget::Kind::Postgres, "localhost", 0},
                      ParseCase{"db.school.lan", ServerTarget::Kind::Postgres, "db.school.lan", 0},
                      ParseCase{"10.0.0.5:5433", ServerTarget::Kind::Postgres, "10.0.0.5", 5433},
                      ParseCase{"[::1]:6000", ServerTarget::Kind::Postgres, "::1", 6000},
                      ParseCase{"::1", ServerTarget::Kind::Postgres, "::1", 0},
                      ParseCase{"host:notaport", ServerTarget::Kind::Postgres, "host:notaport", 0},
                      ParseCase{"host:99999", ServerTarget::Kind::Postgres, "host:99999", 0}));

TEST(DataServerRoleTest, LocalTargetsAreServerOthersClient)
{
    QTemporaryDir dir;
    const WorkstationPaths p = WorkstationPaths::under(dir.path());
    auto role = [&](const char* text) { return roleBeforeLogin(parseDataServer(text, kOfficeComputer, p), kOfficeComputer); };
    EXPECT_TRUE(role(""));
    EXPECT_TRUE(role("OFFICE-PC"));
    EXPECT_TRUE(role("localhost:5433"));
    EXPECT_TRUE(role("127.0.0.1"));
    EXPECT_TRUE(role("[::1]:5432"));
    EXPECT_FALSE(role("db.school.lan"));
    EXPECT_FALSE(role("192.0.2.10:5432"));
    EXPECT_TRUE(role("/tmp/some.sqlite"));
}

TEST(WorkstationSettingsTest, SavedPrivatelyAndReadBack)
{
    QTemporaryDir dir;
    const WorkstationPaths p = WorkstationPaths::under(dir.path());
    // Without a settings file, load gives port 5432, database kelb_sys and no login.
    WorkstationSettings defaults = WorkstationSettings::load(p);
    EXPECT_EQ(defaults.port, 5432);
    EXPECT_EQ(defaults.database, "kelb_sys");
    EXPECT_TRUE(defaults.user.isEmpty());
    EXPECT_TRUE(defaults.password.isEmpty());

    WorkstationSettings ws;
    ws.port = 6543;
    ws.database = "school";
    ws.user = "office";
    // A password with a space, semicolon, equals sign and quotes must survive the round trip.
    ws.password = "pa ss;word=\"x\"";
    ws.adminUser = "dba";
    ws.adminPassword = "root pw";
    ASSERT_TRUE(ws.save(p));
    // The owner can read and write; group and others get no permission bit at all.
    const QFile::Permissions perms = QFile::permissions(p.settingsFile());
    EXPECT_TRUE(perms.testFlag(QFile::ReadOwner) && perms.testFlag(QFile::WriteOwner));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(perms & others, QFile::Permissions());
    const WorkstationSettings back = WorkstationSettings::load(p);
    EXPECT_EQ(back.port, 6543);
    EXPECT_EQ(back.database, "school");
    EXPECT_EQ(back.user, "office");
    EXPECT_EQ(back.password, ws.password);

    const ServerTarget t = parseDataServer("db.lan", kOfficeComputer, p);
    // false picks the normal login, true the admin login, both from the same settings.
    const ConnectionSettings normal = connectionSettingsFor(t, back, false);
    EXPECT_EQ(normal.user, "office");
    EXPECT_EQ(normal.port, 6543);
    const ConnectionSettings admin = connectionSettingsFor(t, back, true);
    EXPECT_EQ(admin.user, "dba");
    EXPECT_EQ(admin.password, "root pw");
    // describe() leaves out both passwords.
    EXPECT_FALSE(normal.describe().contains(ws.password));
    EXPECT_FALSE(admin.describe().contains("root pw"));
    // A port in the box wins over the settings.
    EXPECT_EQ(connectionSettingsFor(parseDataServer("db.lan:7000", kOfficeComputer, p), back).port, 7000);
}

TEST(MainWindowStartTest, FoldersMustBeWritable)
{
    QTemporaryDir dir;
    const WorkstationPaths p = WorkstationPaths::under(dir.path());
    QString failed;
    // On a fresh folder the start writes the role file as Server and makes the KELB folder.
    ASSERT_TRUE(prepareMainWindowStart(p, &failed));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(fileBytes(p.roleFile()), "Server\n");
    EXPECT_TRUE(QFileInfo(p.kelbFolder()).isDir());

    // A configuration folder that cannot be made (a file stands in its way).
    QTemporaryDir other;
    WorkstationPaths bad = WorkstationPaths::under(other.path());
    // A file at the configuration folder's path blocks it; failed receives that path in native
    // separators.
    put(bad.systemFolder, "in the way");
    EXPECT_FALSE(prepareMainWindowStart(bad, &failed));
    EXPECT_EQ(failed, QDir::toNativeSeparators(bad.systemFolder));
    EXPECT_EQ(adminMessage(), "Run the software as Adminstrator.");
    EXPECT_EQ(adminMessageTitle(), "Admin??");
}

TEST(VersionTest, NumberAndLabel)
{
    // The expected numbers put minor and patch one after the other behind the point: 8, 1, 12
    // gives 8.112.
    EXPECT_DOUBLE_EQ(programVersionNumber(8, 0, 4), 8.04);
    EXPECT_DOUBLE_EQ(programVersionNumber(8, 1, 12), 8.112);
    EXPECT_DOUBLE_EQ(programVersion(), 8.04);
    EXPECT_EQ(versionLabelText(), "Version 8.0.4");
    EXPECT_EQ(shortDateFormat(), "MM/dd/yyyy");
}

TEST(LogoSizeTest, HeightIsFixedWidthFollows)
{
    // Height is fixed at 2325 twips and width follows: 100x300 gives 2325 * 100 / 300 = 775.
    EXPECT_EQ(logoSizeTwips(QSize(400, 200)), QSize(4650, 2325));
    EXPECT_EQ(logoSizeTwips(QSize(100, 300)), QSize(775, 2325));
    // A zero-size image gives an empty QSize.
    EXPECT_EQ(logoSizeTwips(QSize(0, 0)), QSize());
    // 2325 twips are 155 pixels, 15 twips per pixel.
    EXPECT_EQ(twipsToPixels(2325), 155);
}

} // namespace
