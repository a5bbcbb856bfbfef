// The workstation's own small files: the data server's name, the last user, the workstation's
// role, the school's title lines and logo, and the connection settings of the data server.
// Where they live is described in docs/workstation-notes.md; every path comes from one
// WorkstationPaths value, so tests can point the whole set at a temporary folder.
#pragma once

#include "core/Db.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace school {

// The folders of this workstation and the files in them.
struct WorkstationPaths {
    QString systemFolder;   // KELB/, KELBServer.sys, PSUser.SYS, the connection settings
    QString windowsFolder;  // documents the program writes for the operating system to open
    QString monoFolder;     // the school's title lines, logo and signature images
    QString dataFolder;     // the embedded database

    // The folders of the user running the program (configuration and data locations).
    static WorkstationPaths standard();
    // Every folder below `root` (tests).
    static WorkstationPaths under(const QString& root);

    QString kelbFolder() const;        // systemFolder/KELB
    QString captionFile() const;       // KELB/Pnt.sys: the name in the login window's caption
    QString dataServerFile() const;    // KELB/DServr.sys: the Data Server box
    QString roleFile() const;          // KELBServer.sys: "Server" or "Client"
    QString userFile() const;          // PSUser.SYS: the last user's name
    QString titleFile() const;         // SchMono/ScName.txt: two title lines
    QString logoFile() const;          // SchMono/SchoolMono.jpg
    QString settingsFile() const;      // Connection.ini: PostgreSQL port, database, user, password
    QString embeddedDatabase() const;  // dataFolder/KELB_SYS.sqlite
    QString monoImage(const QString& fileName) const;   // a picture in the SchMono folder
};

// The program's version: the label "Version 8.0.4" and the number 8.04 (major + "." + minor +
// revision, so 8.1.12 gives 8.112). The text "8.0.4" is programVersionText() (core/ProgramVersion.h).
QString versionLabelText();
double programVersionNumber(int major, int minor, int revision);
double programVersion();

// The date pattern that every date shown, typed or written into a file name follows. The
// program uses it itself; the operating system's regional settings are never changed.
QString shortDateFormat();

// This computer's name as the operating system reports it, at most 255 characters; "" when
// it cannot be read.
QString localComputerName();

// Small text files: one value a line, written whole and atomically (a failed write leaves
// the old content). Reading gives the lines without their line ends.
bool writeLines(const QString& path, const QStringList& lines);
// The first line of a file: `ok` false when the file is missing or cannot be read.
QString readFirstLine(const QString& path, bool* ok = nullptr);
QStringList readLines(const QString& path, bool* ok = nullptr);

// "Server" or "Client".
QString roleText(bool isServerRole);

// ---- The data server -------------------------------------------------------------------

// What the Data Server box names. DServr.sys keeps the box's text unchanged.
//  - empty, this computer's name (any letter case), "." or "(local)": the embedded SQLite
//    database KELB_SYS.sqlite in the data folder;
//  - a text with "/" or "\" in it, or ending in .sqlite, .sqlite3 or .db: that SQLite file
//    (a relative path is taken from the data folder);
//  - anything else: a PostgreSQL server, "host" or "host:port" ("[::1]:5433" for IPv6);
//    "localhost" is a PostgreSQL server on this computer.
struct ServerTarget {
    enum class Kind { EmbeddedSqlite, SqliteFile, Postgres };
    Kind kind = Kind::EmbeddedSqlite;
    QString sqlitePath;   // SQLite kinds
    QString host;         // PostgreSQL
    int port = 0;         // PostgreSQL; 0 = the port of the workstation settings

    bool isSqlite() const { return kind != Kind::Postgres; }
    // For messages: the file or host:port.
    QString describe() const;
};
ServerTarget parseDataServer(const QString& text, const QString& computerName, const WorkstationPaths& paths);

// The role before any connection: the SQLite file on a local disk, or a PostgreSQL server on
// this computer, makes this workstation the "Server"; a file on a network file system or a
// server elsewhere makes it a "Client".
bool roleBeforeLogin(const ServerTarget& target, const QString& computerName);
// The role once connected: for PostgreSQL the server's own address is asked (a local socket,
// a loopback address or one of this computer's addresses means "Server").
bool roleAfterConnect(Db& db, const ServerTarget& target, const QString& computerName);
// True when `path` lies on a network file system (NFS, SMB/CIFS, sshfs and the like).
bool isOnNetworkFileSystem(const QString& path);

// The workstation's connection settings for a PostgreSQL data server, kept in an ini file
// that only its owner may read (mode 0600). An empty password lets the client library look
// in ~/.pgpass. The password is never logged or shown.
struct WorkstationSettings {
    int port = 5432;
    QString database = QStringLiteral("kelb_sys");
    QString user;               // empty: the client library's default (the login name)
    QString password;
    QString schema;             // optional search_path
    QString adminUser;          // the Admin button's login on a Client workstation;
    QString adminPassword;      //   empty user: the same login as above
    int connectTimeoutSeconds = 10;

    static WorkstationSettings load(const WorkstationPaths& paths);
    // Writes the file with mode 0600; false when it cannot be written.
    bool save(const WorkstationPaths& paths) const;
};

// The settings to open `target` with. `adminLogin` picks the Admin button's login.
ConnectionSettings connectionSettingsFor(const ServerTarget& target, const WorkstationSettings& ws,
                                         bool adminLogin = false);

// ---- Start-up ---------------------------------------------------------------------------

// The main window's start: the folders exist and can be written, KELB is made and
// KELBServer.sys is created with "Server" when missing. `failedFolder` names the first folder
// that cannot be made or written; then the program shows adminMessage() and ends.
bool prepareMainWindowStart(const WorkstationPaths& paths, QString* failedFolder = nullptr);
// True when `folder` exists (or can be made) and a file can be written in it.
bool folderWritable(const QString& folder);
// "Run the software as Adminstrator." with the title "Admin??".
QString adminMessage();
QString adminMessageTitle();

// What the login screen shows when it starts. Every step that fails is skipped and its box
// keeps the built-in text; no step stops the start.
struct LoginScreenStart {
    QString computerName;
    QString caption = QStringLiteral("Login");   // "Login (" + first line of Pnt.sys + " )"
    QString dataServer;                          // DServr.sys, or the computer name when blank
    QString userName;                            // PSUser.SYS
    // One rule for the title lines: those of the title file (the school's name once a dashboard
    // has shown it), else the file's default lines below, on every start alike.
    QString titleLine1 = QStringLiteral("SCHOOL MANAGEMENT SYSTEM");
    QString titleLine2 = QStringLiteral("(Information System)");
    bool isServerRole = true;
    QString roleText = QStringLiteral("Server");
    QString versionText;                         // "Version 8.0.4"
    QImage logo;                                 // SchoolMono.jpg; null when missing
    QSize logoSizeTwips;                         // 2325 twips high, width in proportion
};
LoginScreenStart prepareLoginScreen(const WorkstationPaths& paths, const QString& computerName);

// Pixel size of the logo: 2325 twips high and as wide as the picture's aspect ratio asks.
QSize logoSizeTwips(const QSize& pixels);
// Twips to screen pixels at 96 dots an inch (15 twips a pixel).
int twipsToPixels(int twips);

// Rewrites after a login attempt.
bool writeDataServer(const WorkstationPaths& paths, const QString& text);
bool writeLastUser(const WorkstationPaths& paths, const QString& userName);
bool writeRole(const WorkstationPaths& paths, bool isServerRole);
// The dashboard, options and institution screens rewrite the title lines.
bool writeTitleLines(const WorkstationPaths& paths, const QString& line1, const QString& line2);

} // namespace school
