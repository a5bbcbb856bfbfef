// The Database menu's own commands: "Database Update", "Update All" and "Create Views in
// Database", the one place where the menus reach the schema upgrade. The administrator only.
#pragma once

#include "core/Db.h"
#include "shell/Backup.h"
#include "shell/Users.h"

#include <QString>

namespace school {

struct DatabaseToolResult {
    bool ok = false;
    bool refused = false;   // the database belongs to a newer program: the program must end
    QString title;
    QString message;
};

enum class DatabaseTool { Update, UpdateAll, CreateViews };

// Runs the tool when `administrator` is true; otherwise refuses with the administrator message.
// Never throws: a failure comes back with its description.
DatabaseToolResult runDatabaseTool(Db& db, DatabaseTool tool, bool administrator);

// The "Command" tab: the trimmed text run as one statement, after the administrator password
// (asked each time) was checked. "Updated" (title "KELB") or the database's message (title
// "Error"); a wrong password runs nothing. An empty box does nothing (ok false, no message).
DatabaseToolResult runStatement(Db& db, const QString& adminPassword, const QString& statement);

// The "Transfer Table records" tab: every row of `from` added to `to`, column by column of the
// same name, in one transaction: the first row `to` refuses stops it whole, nothing added.
// Both names must be tables of this program. Never throws.
DatabaseToolResult transferTableRecords(Db& db, const AdminSession& admin, const QString& from, const QString& to,
                                        BackupProgress* progress = nullptr);

// The "Extra" tab: removes every sibling group with one member; returns the groups removed.
int removeSingleSiblingGroups(Db& db, const AdminSession& admin);

} // namespace school
