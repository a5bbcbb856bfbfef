// Backing the database up and bringing a backup back. The administrator only.
//
// SQLite: an online copy (VACUUM INTO) taken inside one read transaction, so the copy is the
// database as it stood at one moment while other workstations keep writing; a backup comes back
// through SQLite's backup API in one write transaction. PostgreSQL: pg_dump in its custom format,
// brought back by pg_restore in one transaction. Both run on a connection of their own, so a
// window can run them on a worker thread, watch `BackupProgress` and cancel.
#pragma once

#include "core/Db.h"
#include "shell/Users.h"

#include <QDateTime>
#include <QString>
#include <atomic>

namespace school {

// Shared between the thread that runs a backup or restore and the window that watches it.
struct BackupProgress {
    std::atomic<int> permille{0};     // 0..1000, as far as it can be told
    std::atomic<bool> cancel{false};  // set by the window; the run stops and leaves nothing behind
};

struct BackupOutcome {
    bool ok = false;
    bool cancelled = false;
    QString file;          // the backup written (backup), the copy kept of the database (restore)
    QString title;
    QString message;
};

// Options row 20 `Valu`: the backup folder.
QString backupFolder(Db& db);
// Writes the backup folder to options row 20 (`Des` "Data Bakup Location").
void setBackupFolder(Db& db, const AdminSession& admin, const QString& folder);

// "KELB_Backup_" + tag + "(" + dd_MMM_yyyy + ")" + hour + "_" + minute + "_" + second + ".bak"
// inside `folder` (a folder whether or not its text ends with a separator). The time to the
// second; a name already taken gets "-2", "-3"... so a backup never overwrites another.
QString backupFileName(const QString& folder, const QString& versionTag, const QDateTime& now,
                       const QString& prefix = QStringLiteral("KELB_Backup_"));

// The pg_dump/pg_restore program: the newest PostgreSQL installation's, else the one on PATH;
// empty when there is none.
QString postgresTool(const QString& name);

// Backs up the database `settings` names into `folder`. Never throws: the outcome says what
// failed ("Distination Folder does not exist." when the folder is missing). Titles: "Backup",
// "Distination", "Data Bakup Error".
BackupOutcome backupDatabase(const ConnectionSettings& settings, const AdminSession& admin, const QString& folder,
                             const QString& versionTag, BackupProgress* progress = nullptr,
                             const QDateTime& now = QDateTime::currentDateTime());

// Checks that `file` is a backup of a school database of this kind; empty when it is.
QString checkBackupFile(Dialect kind, const QString& file);

// Brings the backup `file` back into the database `settings` names: the file is checked, a
// copy of the database as it stands is kept in `safetyFolder` first (outcome.file), then the
// backup replaces the data in one transaction. A failure leaves the database as it was.
BackupOutcome restoreDatabase(const ConnectionSettings& settings, const AdminSession& admin, const QString& file,
                              const QString& safetyFolder, const QString& versionTag,
                              BackupProgress* progress = nullptr);

} // namespace school
