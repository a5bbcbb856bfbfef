// The database's tables: created whole on a new database.
#pragma once

#include "store/SchemaDef.h"

namespace school {

// Every table of the system, in an order that satisfies the foreign keys.
const std::vector<TableDef>& schemaTables();
// Creates every missing table and the seed rows of a new database, in one transaction.
void ensureSchema(Db& db);
// Seed rows of a new database (options rows 1 to 27 and the like); adds only what is missing.
void seedDatabase(Db& db);

} // namespace school
