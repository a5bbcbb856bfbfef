// Monthly attendance sheets of pupils and staff: one row per person and month, a mark per day.
#include "store/SchemaTables.h"

#include <cstdio>

namespace school {

namespace {

void dayColumns(TableBuilder& t)
{
    for (int d = 1; d <= 31; ++d) {
        char name[4];
        std::snprintf(name, sizeof name, "D%d", d);
        t.varchar(name, 1);   // "P", "A", "L", "S" or empty
    }
}

} // namespace

void addAttendanceTables(std::vector<TableDef>& out)
{
    // Deleting a session must never delete attendance: a session in use cannot be deleted.
    TableBuilder s("StdAttendance");
    s.integer("STID").notNull()
        .integer("CNO").notNull()
        .varchar("Name", 100)
        .integer("ClassID")
        .varchar("ClassName", 50)
        .integer("SecID")
        .varchar("SecName", 50)
        .varchar("SchSession", 10)
        .varchar("Mont", 20).notNull();
    dayColumns(s);
    s.primaryKey({"STID", "CNO", "Mont"})
        .foreignKey({"SchSession"}, "Sessions", {"SchSession"}, "RESTRICT")
        .index({"Mont", "ClassID", "SecID"});
    out.push_back(s.build());

    TableBuilder e("StaffAttendance");
    e.integer("EID").notNull()
        .integer("CID")
        .varchar("Name", 100)
        .varchar("CategName", 50)
        .varchar("Desig", 50)
        .varchar("SchSession", 10).notNull()
        .varchar("Mont", 20).notNull();
    dayColumns(e);
    // One sheet row per employee and month, whichever session or workstation creates it.
    e.primaryKey({"EID", "SchSession", "Mont"}).unique({"EID", "Mont"}).index({"Mont"});
    out.push_back(e.build());
}

} // namespace school
