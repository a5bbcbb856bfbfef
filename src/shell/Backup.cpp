/*
 * Makes, checks and restores database backups for SQLite and PostgreSQL connections.
 * backupDatabase names a fresh file and copies the database with VACUUM INTO or pg_dump. It then
 * reads the result back through checkBackupFile and deletes it if the check fails. restoreDatabase
 * checks the chosen file and first backs up the current database. It then copies the file in with
 * the SQLite online backup API or a single-transaction pg_restore. Progress and cancellation go
 * through an optional BackupProgress whose permille and cancel fields are written with store and
 * read with load; a null pointer disables both.
 */
#include "shell/Backup.h"

#include "core/Options.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>

namespace school {

namespace {

const QString kBackupTitle = QStringLiteral("Backup");
const QString kBackupErrorTitle = QStringLiteral("Data Bakup Error");
const QString kRestoreTitle = QStringLiteral("Restore");

// Clamps to 0..1000; a null progress is ignored.
void setProgress(BackupProgress* p, int permille)
{
    if (p)
        p->permille.store(qBound(0, permille, 1000));
}

bool cancelled(const BackupProgress* p) { return p && p->cancel.load(); }

// Extracts the raw sqlite3 pointer from the Qt driver handle. Returns null when the variant holds
// no sqlite3 pointer, as with a non-SQLite driver.
sqlite3* sqliteHandle(Db& db)
{
    const QVariant v = db.handle().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// Watches a VACUUM INTO: reports how far the copy has grown and stops it when cancelled.
struct VacuumWatch {
    BackupProgress* progress = nullptr;
    QString target;
    // Kept at least 1 so the progress division never divides by zero.
    qint64 expectedBytes = 1;
    // Counts handler calls, so the target file's size is sampled only on every 16th call.
    int calls = 0;
};

// SQLite progress callback; a nonzero return aborts the running VACUUM INTO. Progress reaches at
// most 900 permille, from the target file's size against the source file's size. For example, 45
// MB written of 100 MB gives 405.
int vacuumProgress(void* data)
{
    auto* w = static_cast<VacuumWatch*>(data);
    if (cancelled(w->progress))
        return 1;   // interrupts the statement
    if (++w->calls % 16 == 0)
        setProgress(w->progress, int(QFileInfo(w->target).size() * 900 / qMax<qint64>(1, w->expectedBytes)));
    return 0;
}

// A SQLite file opened read-only through its own connection; never written.
QString checkSqliteBackup(const QString& file)
{
    sqlite3* h = nullptr;
    const QByteArray path = QFile::encodeName(file);
    // On a failed open the handle may still be allocated, so it is closed; a null handle means
    // SQLite could not allocate one.
    if (sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString e = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
        sqlite3_close(h);
        return QStringLiteral("The file cannot be opened: %1").arg(e);
    }
    QString problem;
    sqlite3_stmt* st = nullptr;
    // quick_check returns a single "ok" row for an intact file; any other first row, or no row at
    // all, counts as damage.
    if (sqlite3_prepare_v2(h, "pragma quick_check", -1, &st, nullptr) != SQLITE_OK) {
        problem = QStringLiteral("The file is not a backup of this program: %1").arg(QString::fromUtf8(sqlite3_errmsg(h)));
    } else {
        if (sqlite3_step(st) != SQLITE_ROW
            || QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) != QLatin1String("ok"))
            problem = QStringLiteral("The backup file is damaged: %1").arg(QString::fromUtf8(sqlite3_errmsg(h)));
    }
    sqlite3_finalize(st);
    if (problem.isEmpty()) {
        st = nullptr;
        // Requires both the sysop and student tables, matched case-insensitively. A failed prepare
        // leaves st null, which counts as not a school backup.
        sqlite3_prepare_v2(h, "select count(*) from sqlite_master where type = 'table' and lower(name) in ('sysop', 'student')",
                           -1, &st, nullptr);
        if (!st || sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != 2)
            problem = QStringLiteral("The file is not a backup of a school database.");
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return problem;
}

// Runs a PostgreSQL client program with the connection's login; the password goes through the
// environment, never the command line. Polls `progress` and kills the program when cancelled.
struct ToolRun {
    bool ok = false;
    bool cancelled = false;
    QString output;
};

// ok is set only on a normal exit with code 0. output holds the merged stdout and stderr, or the
// start error. A missing tool or a cancel before starting returns without running anything.
// --no-password stops the tool from prompting, and the password, if any, comes from PGPASSWORD.
ToolRun runPostgresTool(const ConnectionSettings& s, const QString& tool, QStringList args, BackupProgress* progress,
                        const QString& growingFile = {}, qint64 expectedBytes = 0)
{
    ToolRun r;
    const QString program = postgresTool(tool);
    if (program.isEmpty()) {
        r.output = QStringLiteral("%1 was not found. Install the PostgreSQL client programs.").arg(tool);
        return r;
    }
    if (cancelled(progress)) {
        r.cancelled = true;
        return r;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!s.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(s.connectTimeoutSeconds));
    p.setProcessEnvironment(env);
    QStringList conn;
    if (!s.host.isEmpty())
        conn << QStringLiteral("--host=%1").arg(s.host);
    conn << QStringLiteral("--port=%1").arg(s.port);
    if (!s.user.isEmpty())
        conn << QStringLiteral("--username=%1").arg(s.user);
    conn << QStringLiteral("--no-password");
    p.setProgram(program);
    p.setArguments(conn + args);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    if (!p.waitForStarted(10000)) {
        r.output = p.errorString();
        return r;
    }
    // Polls every 100 ms for cancellation; a killed process gets up to 5 seconds to end. When a
    // growing file and an expected size are given, the file's size becomes progress up to 900; a
    // dump larger than expected is capped at 1000 by setProgress.
    while (!p.waitForFinished(100)) {
        if (cancelled(progress)) {
            p.kill();
            p.waitForFinished(5000);
            r.cancelled = true;
            return r;
        }
        if (!growingFile.isEmpty() && expectedBytes > 0)
            setProgress(progress, int(QFileInfo(growingFile).size() * 900 / expectedBytes));
    }
    r.output = QString::fromLocal8Bit(p.readAll()).trimmed();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

// An empty schema means no restriction; otherwise the name goes through identifier().
QStringList schemaArgs(const ConnectionSettings& s)
{
    if (s.schema.isEmpty())
        return {};
    return {QStringLiteral("--schema=%1").arg(identifier(s.schema))};
}

// pg_restore --list prints the archive's table of contents. The file counts as a school backup
// only if it lists a TABLE entry named student in any schema.
QString checkPostgresBackup(const QString& file)
{
    ToolRun r = runPostgresTool(ConnectionSettings{}, QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, nullptr);
    // --list needs no connection; the connection options above are harmless.
    if (!r.ok)
        return QStringLiteral("The file is not a backup of this program: %1").arg(r.output);
    const QRegularExpression table(QStringLiteral("\\bTABLE\\s+\\S+\\s+student\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!table.match(r.output).hasMatch())
        return QStringLiteral("The file is not a backup of a school database.");
    return {};
}

// Sets only title and message on a default-constructed outcome.
BackupOutcome failed(const QString& title, const QString& message)
{
    BackupOutcome o;
    o.title = title;
    o.message = message;
    return o;
}

// The progress handler runs every 1000 virtual-machine instructions and is removed on both paths,
// because watch lives in this stack frame. A failed or cancelled copy deletes any partial file.
// The expected size is the live database file's size. A DbError from Db::open escapes to
// backupDatabase.
BackupOutcome backupSqlite(const ConnectionSettings& settings, const QString& file, BackupProgress* progress)
{
    std::unique_ptr<Db> db = Db::open(settings);
    sqlite3* h = sqliteHandle(*db);
    if (!h)
        return failed(kBackupErrorTitle, QStringLiteral("The SQLite connection cannot be reached."));
    VacuumWatch watch{progress, file, qMax<qint64>(1, QFileInfo(settings.sqlitePath).size()), 0};
    sqlite3_progress_handler(h, 1000, &vacuumProgress, &watch);
    try {
        // One statement, one read transaction: the copy is the database at one moment.
        db->exec(QStringLiteral("vacuum into ?"), {file});
    } catch (const DbError& e) {
        sqlite3_progress_handler(h, 0, nullptr, nullptr);
        QFile::remove(file);
        if (cancelled(progress)) {
            BackupOutcome o = failed(kBackupTitle, QStringLiteral("The backup was cancelled; no file was left."));
            o.cancelled = true;
            return o;
        }
        return failed(kBackupErrorTitle, e.message());
    }
    sqlite3_progress_handler(h, 0, nullptr, nullptr);
    return {true, false, file, kBackupTitle, {}};
}

// The expected size is a quarter of the current schema's table sizes. A database error while
// measuring fails the backup before pg_dump runs.
BackupOutcome backupPostgres(const ConnectionSettings& settings, const QString& file, BackupProgress* progress)
{
    qint64 expected = 0;
    try {
        std::unique_ptr<Db> db = Db::open(settings);
        // Compressed dumps come out at a fraction of the tables' size: a rough guide for the bar.
        expected = db->scalar(QStringLiteral("select coalesce(sum(pg_total_relation_size(c.oid)), 0) from pg_class c "
                                             "join pg_namespace n on n.oid = c.relnamespace "
                                             "where c.relkind = 'r' and n.nspname = current_schema()"))
                       .toLongLong() / 4;
    } catch (const DbError& e) {
        return failed(kBackupErrorTitle, e.message());
    }
    // The custom format is what checkPostgresBackup lists and restoreDatabase hands to pg_restore.
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--file=%1").arg(file)};
    args << schemaArgs(settings) << QStringLiteral("--dbname=%1").arg(settings.database);
    const ToolRun r = runPostgresTool(settings, QStringLiteral("pg_dump"), args, progress, file, expected);
    if (r.cancelled || !r.ok) {
        QFile::remove(file);
        if (r.cancelled) {
            BackupOutcome o = failed(kBackupTitle, QStringLiteral("The backup was cancelled; no file was left."));
            o.cancelled = true;
            return o;
        }
        return failed(kBackupErrorTitle, r.output);
    }
    return {true, false, file, kBackupTitle, {}};
}

} // namespace

// Reads the same option row that setBackupFolder writes.
QString backupFolder(Db& db)
{
    return Options::text(db, 20, Options::Column::Valu);
}

void setBackupFolder(Db& db, const AdminSession&, const QString& folder)
{
    // Description and value are written in one transaction, so either both are stored or neither
    // is.
    Transaction t(db);
    Options::write(db, 20, Options::Column::Des, QStringLiteral("Data Bakup Location"));
    Options::write(db, 20, Options::Column::Valu, folder);
    t.commit();
}

// Builds prefix, cleaned tag, "(dd_MMM_yyyy)", then hour_minute_second with unpadded numbers; for
// example, 9:07:03 gives "9_7_3". The C locale keeps English month names. Characters other than
// letters, digits, "_", "." and "-" are removed from the tag. If the name is taken, -2, -3 and so
// on are appended until one is free.
QString backupFileName(const QString& folder, const QString& versionTag, const QDateTime& now, const QString& prefix)
{
    QString tag = versionTag;
    tag.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")));
    const QTime t = now.time();
    const QString stem = prefix + tag + QLatin1Char('(') + QLocale::c().toString(now.date(), QStringLiteral("dd_MMM_yyyy"))
                         + QLatin1Char(')') + QString::number(t.hour()) + QLatin1Char('_') + QString::number(t.minute())
                         + QLatin1Char('_') + QString::number(t.second());
    const QDir dir(folder);
    QString path = dir.filePath(stem + QStringLiteral(".bak"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(stem + QStringLiteral("-%1.bak").arg(n));
    return QDir::toNativeSeparators(path);
}

// Prefers the highest-numbered version folder under /usr/lib/postgresql that holds an executable
// of that name; the numeric sort makes 16 beat 9. It then falls back to searching PATH, and
// returns empty when neither search finds the tool.
QString postgresTool(const QString& name)
{
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
    for (const QString& v : versions) {
        const QString p = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
        if (QFileInfo(p).isExecutable())
            return p;
    }
    return QStandardPaths::findExecutable(name);
}

BackupOutcome backupDatabase(const ConnectionSettings& settings, const AdminSession&, const QString& folder,
                             const QString& versionTag, BackupProgress* progress, const QDateTime& now)
{
    // The folder must exist as a directory before a file name is chosen.
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return failed(QStringLiteral("Distination"), QStringLiteral("Distination Folder does not exist."));
    const QString file = backupFileName(folder, versionTag, now);
    setProgress(progress, 0);
    BackupOutcome o;
    try {
        o = settings.kind == Dialect::SQLite ? backupSqlite(settings, file, progress) : backupPostgres(settings, file, progress);
    } catch (const DbError& e) {
        QFile::remove(file);
        return failed(kBackupErrorTitle, e.message());
    }
    if (!o.ok)
        return o;
    // A backup that cannot be brought back is no backup: read it once before saying so.
    const QString problem = checkBackupFile(settings.kind, file);
    if (!problem.isEmpty()) {
        QFile::remove(file);
        return failed(kBackupErrorTitle, problem);
    }
    // Only a backup that passed the check is kept; it is restricted to its owner and reported at
    // 1000 permille.
    restrictToOwner(file);
    setProgress(progress, 1000);
    o.message = QStringLiteral("Data Backup completed successfully.");
    return o;
}

// An empty result means the file looks usable; otherwise the text says why not.
QString checkBackupFile(Dialect kind, const QString& file)
{
    if (!QFileInfo(file).isFile())
        return QStringLiteral("The backup file does not exist.");
    return kind == Dialect::SQLite ? checkSqliteBackup(file) : checkPostgresBackup(file);
}

BackupOutcome restoreDatabase(const ConnectionSettings& settings, const AdminSession& admin, const QString& file,
                              const QString& safetyFolder, const QString& versionTag, BackupProgress* progress)
{
    const QString problem = checkBackupFile(settings.kind, file);
    if (!problem.isEmpty())
        return failed(kRestoreTitle, problem);
    // First a copy of the database as it stands, so that the restore itself can be undone.
    BackupOutcome safety = backupDatabase(settings, admin, safetyFolder, versionTag, nullptr);
    if (!safety.ok)
        return failed(kRestoreTitle, QStringLiteral("No copy of the present database could be made, so nothing was restored: %1")
                                         .arg(safety.message));
    if (cancelled(progress)) {
        BackupOutcome o = failed(kRestoreTitle, QStringLiteral("The restore was cancelled; nothing was changed."));
        o.cancelled = true;
        o.file = safety.file;
        return o;
    }
    // The first tenth of the bar stands for the check and the safety copy.
    setProgress(progress, 100);

    BackupOutcome o;
    o.title = kRestoreTitle;
    o.file = safety.file;
    if (settings.kind == Dialect::SQLite) {
        std::unique_ptr<Db> db;
        try {
            db = Db::open(settings);
        } catch (const DbError& e) {
            o.message = e.message();
            return o;
        }
        sqlite3* dest = sqliteHandle(*db);
        sqlite3* src = nullptr;
        const QByteArray path = QFile::encodeName(file);
        if (!dest || sqlite3_open_v2(path.constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // sqlite3_close accepts a null handle, so this is sound when the open never ran.
            sqlite3_close(src);
            o.message = QStringLiteral("The backup file cannot be opened.");
            return o;
        }
        // The whole copy is one write transaction of the database: all of it or none of it.
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main");
        int rc = b ? SQLITE_OK : sqlite3_errcode(dest);
        int waited = 0;
        // Copies 256 pages per step. Busy or locked steps are retried every 50 ms until
        // busyTimeoutMs has been used up in total; any other error ends the loop. Progress runs
        // from 100 to 1000 by pages copied. For example, 300 of 1200 pages left gives 100 +
        // 900*900/1200 = 775.
        while (b && !cancelled(progress)) {
            rc = sqlite3_backup_step(b, 256);
            if (rc == SQLITE_DONE)
                break;
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (waited >= settings.busyTimeoutMs)
                    break;
                QThread::msleep(50);
                waited += 50;
                continue;
            }
            if (rc != SQLITE_OK)
                break;
            const int total = qMax(1, sqlite3_backup_pagecount(b));
            setProgress(progress, 100 + 900 * (total - sqlite3_backup_remaining(b)) / total);
        }
        // A cancel that arrives after the final step does not count once rc is SQLITE_DONE.
        const bool wasCancelled = cancelled(progress) && rc != SQLITE_DONE;
        if (b)
            sqlite3_backup_finish(b);
        const QString err = QString::fromUtf8(sqlite3_errmsg(dest));
        sqlite3_close(src);
        if (rc != SQLITE_DONE) {
            o.cancelled = wasCancelled;
            o.message = wasCancelled ? QStringLiteral("The restore was cancelled; nothing was changed.")
                        : rc == SQLITE_BUSY || rc == SQLITE_LOCKED
                            ? QStringLiteral("Another workstation is writing to the database; nothing was restored. Try again when it has finished.")
                            : QStringLiteral("The backup could not be restored; nothing was changed: %1").arg(err);
            return o;
        }
    } else {
        // pg_restore in one transaction: a failure rolls the whole restore back.
        QStringList args{QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                         QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error")};
        args << QStringLiteral("--dbname=%1").arg(settings.database) << file;
        // No growing file is passed, so the bar stays at 100 until pg_restore ends.
        const ToolRun r = runPostgresTool(settings, QStringLiteral("pg_restore"), args, progress);
        if (!r.ok) {
            o.cancelled = r.cancelled;
            o.message = r.cancelled ? QStringLiteral("The restore was cancelled; nothing was changed.")
                                    : QStringLiteral("The backup could not be restored; nothing was changed: %1").arg(r.output);
            return o;
        }
    }
    setProgress(progress, 1000);
    o.ok = true;
    o.message = QStringLiteral("The backup was restored. A copy of the database as it was is kept in %1")
                    .arg(QDir::toNativeSeparators(safety.file));
    return o;
}

} // namespace school
