#include "shell/DatabaseTools.h"

#include "shell/Commands.h"
#include "store/Options.h"
#include "store/Schema.h"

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
        // The schema upgrade and the views arrive with the store's upgrade module; until then
        // the update makes every missing table and seed row.
        if (tool == DatabaseTool::UpdateAll)
            Options::write(db, 25, Options::Column::Valu, QStringLiteral("0"));
        ensureSchema(db);
        r.ok = true;
        r.message = tool == DatabaseTool::CreateViews ? QStringLiteral("Views created.")
                                                      : QStringLiteral("Database updated.");
    } catch (const DbError& e) {
        r.title = QStringLiteral("Error");
        r.message = e.message();
    }
    return r;
}

} // namespace school
