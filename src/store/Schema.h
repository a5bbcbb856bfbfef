// The database's tables: created whole on a new database.
#pragma once

#include "core/ProgramVersion.h"
#include "store/SchemaDef.h"

namespace school {

// Every table of the system, in an order that satisfies the foreign keys.
const std::vector<TableDef>& schemaTables();
// Creates every missing table and the seed rows of a new database, in one transaction.
void ensureSchema(Db& db);
// The last upgrade step; a new database is created at this step.
inline constexpr int kLatestSchemaStep = 117;
// Records in options row 25 that the schema is at kLatestSchemaStep, written by this version.
void recordSchemaCurrent(Db& db);

// Seed rows of a new database (options rows 1 to 27, pupil group 0 "General", contact group
// 0 "General", education level 1, sibling discounts 1 to 10); adds only what is missing.
void seedDatabase(Db& db);

} // namespace school
