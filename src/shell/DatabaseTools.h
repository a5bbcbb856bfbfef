// The Database menu's own commands: "Database Update", "Update All" and "Create Views in
// Database", the one place where the menus reach the schema upgrade. The administrator only.
#pragma once

#include "core/Db.h"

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

} // namespace school
