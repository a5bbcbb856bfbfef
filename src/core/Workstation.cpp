/*
 * Works out where the workstation keeps its folders and small setting files. It turns the
 * data-server text into a SQLite or PostgreSQL target and decides whether this machine has the
 * server role. It loads and saves the PostgreSQL settings and prepares what the login screen
 * shows. prepareLoginScreen creates each missing file with a default before reading it back. It
 * then parses the data server and calls roleBeforeLogin. After connecting, roleAfterConnect can
 * ask the server for its address, and connectionSettingsFor joins the target with
 * WorkstationSettings into ConnectionSettings.
 */
#include "core/Workstation.h"
#include "core/ProgramVersion.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUuid>

#ifndef SCHOOL_VERSION_MAJOR
// These apply only when the build does not define the version macros; programVersion() reads them.
#define SCHOOL_VERSION_MAJOR 8
#define SCHOOL_VERSION_MINOR 0
#define SCHOOL_VERSION_PATCH 4
#endif

namespace school {

namespace {

// Fixed height of the login logo; logoSizeTwips scales the width to keep the picture's
// proportions.
constexpr int kLogoHeightTwips = 2325;
constexpr int kTwipsPerPixel = 15;

QString join(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

// A host counts as local when it is "localhost", the computer's own name, a loopback address, or
// an address of one of this machine's interfaces.
bool isLocalHostName(const QString& host, const QString& computerName)
{
    const QString h = host.trimmed();
    if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    if (!computerName.isEmpty() && h.compare(computerName, Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress a;
    // Names other than the two above do not parse as addresses, so they count as remote without
    // any lookup.
    if (!a.setAddress(h))
        return false;
    if (a.isLoopback())
        return true;
    const auto local = QNetworkInterface::allAddresses();
    for (const QHostAddress& l : local)
        if (l.isEqual(a, QHostAddress::TolerantConversion))
            return true;
    return false;
}

} // namespace

// ---- Paths --------------------------------------------------------------------------------

WorkstationPaths WorkstationPaths::standard()
{
    WorkstationPaths p;
    // Settings files go under the application's config location; the data, Windows and mono
    // folders go under its data location.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    p.systemFolder = config;
    p.windowsFolder = data;
    p.monoFolder = join(data, QStringLiteral("SchMono"));
    p.dataFolder = data;
    return p;
}

WorkstationPaths WorkstationPaths::under(const QString& root)
{
    WorkstationPaths p;
    // Under a given root: config holds the system files, and data serves as both the Windows and
    // the data folder.
    p.systemFolder = join(root, QStringLiteral("config"));
    p.windowsFolder = join(root, QStringLiteral("data"));
    p.monoFolder = join(p.windowsFolder, QStringLiteral("SchMono"));
    p.dataFolder = p.windowsFolder;
    return p;
}

// The caption and data-server files live in the KELB folder below the system folder; the role and
// user files sit in the system folder itself.
QString WorkstationPaths::kelbFolder() const { return join(systemFolder, QStringLiteral("KELB")); }
QString WorkstationPaths::captionFile() const { return join(kelbFolder(), QStringLiteral("Pnt.sys")); }
QString WorkstationPaths::dataServerFile() const { return join(kelbFolder(), QStringLiteral("DServr.sys")); }
QString WorkstationPaths::roleFile() const { return join(systemFolder, QStringLiteral("KELBServer.sys")); }
QString WorkstationPaths::userFile() const { return join(systemFolder, QStringLiteral("PSUser.SYS")); }
QString WorkstationPaths::titleFile() const { return join(monoFolder, QStringLiteral("ScName.txt")); }
QString WorkstationPaths::logoFile() const { return monoImage(QStringLiteral("SchoolMono.jpg")); }
QString WorkstationPaths::settingsFile() const { return join(systemFolder, QStringLiteral("Connection.ini")); }
QString WorkstationPaths::embeddedDatabase() const { return join(dataFolder, QStringLiteral("KELB_SYS.sqlite")); }

QString WorkstationPaths::monoImage(const QString& fileName) const
{
    // Names in the folder are matched without regard to letter case.
    const QDir dir(monoFolder);
    const QString exact = dir.filePath(fileName);
    // The exact spelling is preferred, then any spelling that differs only in case. If neither
    // exists, the exact path is returned anyway, so callers get a stable path to create or test.
    if (QFileInfo::exists(exact))
        return exact;
    const auto entries = dir.entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return exact;
}

// ---- Version, date pattern, computer name ---------------------------------------------------

QString versionLabelText()
{
    return QStringLiteral("Version ") + programVersionText();
}

double programVersionNumber(int major, int minor, int revision)
{
    // Minor and revision are run together after the point: (8, 1, 12) gives the text "8.112" and
    // the value 8.112.
    return QStringLiteral("%1.%2%3").arg(major).arg(minor).arg(revision).toDouble();
}

double programVersion()
{
    return programVersionNumber(SCHOOL_VERSION_MAJOR, SCHOOL_VERSION_MINOR, SCHOOL_VERSION_PATCH);
}

QString shortDateFormat()
{
    return QStringLiteral("MM/dd/yyyy");
}

QString localComputerName()
{
    // The host name is cut to 255 characters.
    return QSysInfo::machineHostName().left(255);
}

// ---- Small text files -----------------------------------------------------------------------

bool writeLines(const QString& path, const QStringList& lines)
{
    // The parent folder is made first. QSaveFile then replaces the file only on commit, so readers
    // never see a half-written file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString& l : lines) {
        bytes += l.toUtf8();
        // Each line ends with "\n", including the last one, which readLines drops again.
        bytes += '\n';
    }
    if (f.write(bytes) != bytes.size()) {
        // cancelWriting discards the partial output and keeps any old file.
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

QStringList readLines(const QString& path, bool* ok)
{
    QFile f(path);
    // A missing path or a folder gives ok = false. An empty file gives ok = true with no lines, so
    // callers can tell the two apart.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    const QString text = QString::fromUtf8(f.readAll());
    if (ok)
        *ok = true;
    QStringList lines = text.split(QLatin1Char('\n'));
    // The trailing newline would otherwise add an empty last line; an empty file therefore gives
    // an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

QString readFirstLine(const QString& path, bool* ok)
{
    // value(0) gives "" when there are no lines.
    return readLines(path, ok).value(0);
}

QString roleText(bool isServerRole)
{
    return isServerRole ? QStringLiteral("Server") : QStringLiteral("Client");
}

// ---- The data server ------------------------------------------------------------------------

QString ServerTarget::describe() const
{
    if (isSqlite())
        return sqlitePath;
    // A port of 0 means none was given, so only the host is shown.
    return port > 0 ? QStringLiteral("%1:%2").arg(host).arg(port) : host;
}

ServerTarget parseDataServer(const QString& text, const QString& computerName, const WorkstationPaths& paths)
{
    ServerTarget t;
    const QString s = text.trimmed();
    // Empty text, ".", "(local)" or this computer's name all select the embedded database in the
    // data folder.
    if (s.isEmpty() || s == QLatin1String(".") || s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0
        || (!computerName.isEmpty() && s.compare(computerName, Qt::CaseInsensitive) == 0)) {
        t.kind = ServerTarget::Kind::EmbeddedSqlite;
        t.sqlitePath = paths.embeddedDatabase();
        return t;
    }
    const QString lower = s.toLower();
    // A slash or backslash, or a .sqlite, .sqlite3 or .db ending, marks a SQLite file rather than
    // a PostgreSQL host.
    if (s.contains(QLatin1Char('/')) || s.contains(QLatin1Char('\\')) || lower.endsWith(QLatin1String(".sqlite"))
        || lower.endsWith(QLatin1String(".sqlite3")) || lower.endsWith(QLatin1String(".db"))) {
        t.kind = ServerTarget::Kind::SqliteFile;
        QString path = s;
        // "~/" is expanded to the home folder, and other relative paths are placed under the data
        // folder.
        if (path.startsWith(QLatin1String("~/")))
            path = QDir::home().filePath(path.mid(2));
        else if (QDir::isRelativePath(path))
            path = QDir(paths.dataFolder).filePath(path);
        t.sqlitePath = QDir::cleanPath(path);
        return t;
    }
    t.kind = ServerTarget::Kind::Postgres;
    t.host = s;
    auto takePort = [](const QString& p, int* out) {
        bool ok = false;
        const int n = p.toInt(&ok);
        // Only 1 to 65535 is taken; anything else leaves the port at 0 and the whole text as the
        // host.
        if (ok && n > 0 && n < 65536) {
            *out = n;
            return true;
        }
        return false;
    };
    // Bracketed form: "[name]" or "[name]:5433" gives host "name". Malformed text after the
    // bracket keeps the whole text as the host.
    if (s.startsWith(QLatin1Char('['))) {
        const int close = s.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString rest = s.mid(close + 1);
            int port = 0;
            if (rest.isEmpty() || (rest.startsWith(QLatin1Char(':')) && takePort(rest.mid(1), &port))) {
                t.host = s.mid(1, close - 1);
                t.port = port;
            }
        }
    } else if (s.count(QLatin1Char(':')) == 1) {
        const int colon = s.indexOf(QLatin1Char(':'));
        int port = 0;
        if (colon > 0 && takePort(s.mid(colon + 1), &port)) {
            t.host = s.left(colon);
            t.port = port;
        }
    }
    return t;
}

bool isOnNetworkFileSystem(const QString& path)
{
    QFileInfo fi(path);
    QString probe = fi.absoluteFilePath();
    // Walk up to a part of the path that exists.
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        const QString parent = QFileInfo(probe).absolutePath();
        if (parent == probe)
            break;
        probe = parent;
    }
    const QStorageInfo st(probe);
    if (!st.isValid())
        return false;
    const QString type = QString::fromLatin1(st.fileSystemType()).toLower();
    static const QStringList network = {QStringLiteral("nfs"),   QStringLiteral("nfs4"),  QStringLiteral("cifs"),
                                        QStringLiteral("smb"),   QStringLiteral("smb2"),  QStringLiteral("smb3"),
                                        QStringLiteral("smbfs"), QStringLiteral("afs"),   QStringLiteral("ncpfs"),
                                        QStringLiteral("9p"),    QStringLiteral("davfs"), QStringLiteral("ceph"),
                                        QStringLiteral("glusterfs")};
    // The file-system type is compared in lower case against common network types and FUSE mounts
    // of sshfs, davfs and glusterfs.
    return network.contains(type) || type.startsWith(QLatin1String("fuse.sshfs"))
           || type.startsWith(QLatin1String("fuse.davfs")) || type.startsWith(QLatin1String("fuse.glusterfs"));
}

bool roleBeforeLogin(const ServerTarget& target, const QString& computerName)
{
    // A SQLite database on a local disk makes this machine the server; a network-mounted one makes
    // it a client.
    if (target.isSqlite())
        return !isOnNetworkFileSystem(target.sqlitePath);
    return isLocalHostName(target.host, computerName);
}

bool roleAfterConnect(Db& db, const ServerTarget& target, const QString& computerName)
{
    if (target.isSqlite() || !db.isPostgres())
        return !isOnNetworkFileSystem(target.sqlitePath);
    try {
        const Lookup addr = db.lookup(QStringLiteral("select cast(inet_server_addr() as text)"));
        // inet_server_addr() is NULL over a Unix-domain socket, which is necessarily on this
        // machine.
        if (!addr.hasValue())
            return true;   // a local socket
        QString text = addr.value.toString();
        // Any "/mask" suffix in the address text is cut off before comparing.
        const int slash = text.indexOf(QLatin1Char('/'));
        if (slash > 0)
            text = text.left(slash);
        return isLocalHostName(text, computerName);
    } catch (const DbError&) {
        // When the query fails, the role falls back to the host name as it was typed.
        return isLocalHostName(target.host, computerName);
    }
}

WorkstationSettings WorkstationSettings::load(const WorkstationPaths& paths)
{
    WorkstationSettings ws;
    // Without a settings file every field keeps its default.
    if (!QFileInfo(paths.settingsFile()).isFile())
        return ws;
    QSettings s(paths.settingsFile(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("postgres"));
    const int port = s.value(QStringLiteral("port"), ws.port).toInt();
    // An out-of-range port or a non-positive timeout in the file keeps the default; an empty
    // database name also keeps the default.
    if (port > 0 && port < 65536)
        ws.port = port;
    const QString dbName = s.value(QStringLiteral("database")).toString().trimmed();
    if (!dbName.isEmpty())
        ws.database = dbName;
    ws.user = s.value(QStringLiteral("user")).toString().trimmed();
    ws.password = s.value(QStringLiteral("password")).toString();
    ws.schema = s.value(QStringLiteral("schema")).toString().trimmed();
    ws.adminUser = s.value(QStringLiteral("admin_user")).toString().trimmed();
    ws.adminPassword = s.value(QStringLiteral("admin_password")).toString();
    const int timeout = s.value(QStringLiteral("connect_timeout"), ws.connectTimeoutSeconds).toInt();
    if (timeout > 0)
        ws.connectTimeoutSeconds = timeout;
    s.endGroup();
    return ws;
}

bool WorkstationSettings::save(const WorkstationPaths& paths) const
{
    const QString file = paths.settingsFile();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    // Passwords are written to this file, so it is made owner-only while still empty.
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    {
        // Make the file private before any secret goes into it.
        QFile f(file);
        if (!f.exists()) {
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.close();
        }
        if (!f.setPermissions(ownerOnly))
            return false;
    }
    {
        QSettings s(file, QSettings::IniFormat);
        s.beginGroup(QStringLiteral("postgres"));
        s.setValue(QStringLiteral("port"), port);
        s.setValue(QStringLiteral("database"), database);
        s.setValue(QStringLiteral("user"), user);
        s.setValue(QStringLiteral("password"), password);
        s.setValue(QStringLiteral("schema"), schema);
        s.setValue(QStringLiteral("admin_user"), adminUser);
        s.setValue(QStringLiteral("admin_password"), adminPassword);
        s.setValue(QStringLiteral("connect_timeout"), connectTimeoutSeconds);
        s.endGroup();
        s.sync();
        // sync() writes the file now, so status() reports a failed write here.
        if (s.status() != QSettings::NoError)
            return false;
    }
    // Permissions are set again after QSettings has written, so the file as it ends up is
    // owner-only too.
    return QFile::setPermissions(file, ownerOnly);
}

ConnectionSettings connectionSettingsFor(const ServerTarget& target, const WorkstationSettings& ws, bool adminLogin)
{
    ConnectionSettings c;
    if (target.isSqlite()) {
        c.kind = Dialect::SQLite;
        c.sqlitePath = target.sqlitePath;
        return c;
    }
    c.kind = Dialect::PostgreSQL;
    c.host = target.host;
    // A port given in the data-server text overrides the one in the settings.
    c.port = target.port > 0 ? target.port : ws.port;
    c.database = ws.database;
    c.schema = ws.schema;
    c.connectTimeoutSeconds = ws.connectTimeoutSeconds;
    // An admin login uses the admin account only when one is configured; otherwise it uses the
    // normal user.
    if (adminLogin && !ws.adminUser.isEmpty()) {
        c.user = ws.adminUser;
        c.password = ws.adminPassword;
    } else {
        c.user = ws.user;
        c.password = ws.password;
    }
    return c;
}

// ---- Start-up -------------------------------------------------------------------------------

QString adminMessage()
{
    return QStringLiteral("Run the software as Adminstrator.");
}

QString adminMessageTitle()
{
    return QStringLiteral("Admin??");
}

bool folderWritable(const QString& folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // A random name keeps the probe from clashing with an existing file or with another probe.
    const QString probe = QDir(folder).filePath(QStringLiteral(".write-test-") + QUuid::createUuid().toString(QUuid::Id128));
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const bool ok = f.write("x", 1) == 1;
    f.close();
    // The probe is removed whether or not the write succeeded.
    f.remove();
    return ok;
}

bool prepareMainWindowStart(const WorkstationPaths& paths, QString* failedFolder)
{
    // Each folder is made and tested in this order; the first that fails is reported in native
    // form.
    const QStringList folders = {paths.systemFolder, paths.kelbFolder(), paths.windowsFolder, paths.monoFolder,
                                 paths.dataFolder};
    for (const QString& f : folders) {
        if (!folderWritable(f)) {
            if (failedFolder)
                *failedFolder = QDir::toNativeSeparators(f);
            return false;
        }
    }
    // A missing role file starts with "Server".
    if (!QFileInfo::exists(paths.roleFile()))
        writeLines(paths.roleFile(), {QStringLiteral("Server")});
    return true;
}

int twipsToPixels(int twips)
{
    // Rounds to the nearest pixel: 22 twips gives (22 + 7) / 15 = 1, and 23 gives 2.
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

QSize logoSizeTwips(const QSize& pixels)
{
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return {};
    // The product is taken in 64 bits so that wide pictures cannot overflow: 300 × 200 pixels
    // gives 300 × 2325 / 200 = 3487 twips wide.
    const qint64 w = qint64(pixels.width()) * kLogoHeightTwips / pixels.height();
    return QSize(int(w), kLogoHeightTwips);
}

LoginScreenStart prepareLoginScreen(const WorkstationPaths& paths, const QString& computerName)
{
    LoginScreenStart s;
    s.computerName = computerName;
    QDir().mkpath(paths.kelbFolder());
    s.versionText = versionLabelText();
    if (!QFileInfo::exists(paths.captionFile()))
        writeLines(paths.captionFile(), {computerName});
    QDir().mkpath(paths.monoFolder);
    if (!QFileInfo::exists(paths.roleFile()))
        writeLines(paths.roleFile(), {QStringLiteral("Server")});

    const QString logo = paths.logoFile();
    if (QFileInfo(logo).isFile()) {
        QImage img;
        // An unreadable logo leaves the logo and its size empty.
        if (img.load(logo) && !img.isNull()) {
            s.logo = img;
            s.logoSizeTwips = logoSizeTwips(img.size());
        }
    }

    if (!QFileInfo::exists(paths.titleFile())) {
        // A missing title file is created from the title lines' initial values, and those values
        // are shown.
        writeLines(paths.titleFile(), {s.titleLine1, s.titleLine2});
    } else {
        bool ok = false;
        const QStringList lines = readLines(paths.titleFile(), &ok);
        if (ok) {
            s.titleLine1 = lines.value(0);
            s.titleLine2 = lines.value(1);
        }
    }

    if (!QFileInfo::exists(paths.dataServerFile()))
        writeLines(paths.dataServerFile(), {computerName});

    bool ok = false;
    const QString captionLine = readFirstLine(paths.captionFile(), &ok);
    if (ok)
        s.caption = QStringLiteral("Login (") + captionLine + QStringLiteral(" )");

    const QString server = readFirstLine(paths.dataServerFile(), &ok);
    if (ok)
        s.dataServer = server.trimmed().isEmpty() ? computerName : server;

    if (!QFileInfo::exists(paths.userFile()))
        writeLines(paths.userFile(), {QStringLiteral("admin")});
    const QString user = readFirstLine(paths.userFile(), &ok);
    if (ok)
        s.userName = user;

    if (!QFileInfo::exists(paths.settingsFile()))
        WorkstationSettings().save(paths);

    // The role is known before any connection, from the data-server text alone.
    s.isServerRole = roleBeforeLogin(parseDataServer(s.dataServer, computerName, paths), computerName);
    s.roleText = roleText(s.isServerRole);
    return s;
}

bool writeDataServer(const WorkstationPaths& paths, const QString& text)
{
    // These writers replace the whole file with the given lines, through writeLines.
    return writeLines(paths.dataServerFile(), {text});
}

bool writeLastUser(const WorkstationPaths& paths, const QString& userName)
{
    return writeLines(paths.userFile(), {userName});
}

bool writeRole(const WorkstationPaths& paths, bool isServerRole)
{
    return writeLines(paths.roleFile(), {roleText(isServerRole)});
}

bool writeTitleLines(const WorkstationPaths& paths, const QString& line1, const QString& line2)
{
    return writeLines(paths.titleFile(), {line1, line2});
}

} // namespace school
