#include "shell/DatabaseTools.h"

#include "shell/Commands.h"
#include "store/SchemaUpgrade.h"
#include "store/Views.h"

namespace school {

DatabaseToolResult runDatabaseTool(Db& db, DatabaseTool tool, bool administrator)
{
    DatabaseToolResult r;
    r.title = tool == DatabaseTool::CreateViews ? QStringLiteral("Views") : QStringLiteral("Database Update");
    if (!administrator) {
        r.title = rightsTitle();
        r.message = administratorOnlyMessage();
        return r;
    }
    try {
        if (tool == DatabaseTool::CreateViews) {
            CreateViews(db);
            r.ok = true;
            r.message = QStringLiteral("Views created.");
            return r;
        }
        const UpgradeResult u = tool == DatabaseTool::UpdateAll ? UpdateAll(db) : DatabaseUpdate(db);
        r.ok = u.ok();
        r.refused = u.refused();
        if (!u.title.isEmpty())
            r.title = u.title;
        r.message = !u.message.isEmpty() ? u.message : QStringLiteral("Database updated.");
    } catch (const DbError& e) {
        r.title = QStringLiteral("Error");
        r.message = e.message();
    }
    return r;
}

} // namespace school
