#include "store/Schema.h"

#include "store/Options.h"

namespace school {

namespace {

ColumnDef col(const char* name, ColType t, int size = 0, bool notNull = false, const char* def = nullptr)
{
    return ColumnDef{QString::fromLatin1(name), t, size, notNull, def ? QString::fromLatin1(def) : QString()};
}

std::vector<TableDef> buildTables()
{
    std::vector<TableDef> t;
    t.push_back({QStringLiteral("SysOP"),
                 {col("SNO", ColType::Int, 0, true), col("Des", ColType::VarChar, 250), col("Valu", ColType::VarChar, 250),
                  col("Des2", ColType::VarChar, 250), col("Valu2", ColType::VarChar, 200), col("CHK", ColType::Int),
                  col("Picture", ColType::Blob), col("FileLength", ColType::BigInt)},
                 {QStringLiteral("SNO")}, {}, {}, {}});
    // Shared report scratch rows; each report run owns the rows carrying its RunID.
    t.push_back({QStringLiteral("General"),
                 {col("RunID", ColType::BigInt, 0, true, "0"), col("SNO", ColType::Int), col("Name1", ColType::VarChar, 250),
                  col("Classes", ColType::VarChar, 100), col("Sect", ColType::VarChar, 100), col("Dat1", ColType::Date),
                  col("Mont", ColType::VarChar, 20), col("RNo", ColType::Int), col("A1", ColType::Real),
                  col("A2", ColType::Real), col("A3", ColType::Real), col("A4", ColType::Real)},
                 {}, {}, {}, {{QStringLiteral("RunID")}}});
    t.push_back({QStringLiteral("USR"),
                 {col("USRID", ColType::Int, 0, true), col("Name", ColType::VarChar, 100, true),
                  col("Address", ColType::VarChar, 250), col("PhNo", ColType::VarChar, 50),
                  // An argon2id hash (libsodium's encoded form), never the password itself.
                  col("PW", ColType::VarChar, 255)},
                 {QStringLiteral("USRID")}, {}, {}, {}});
    t.push_back({QStringLiteral("UsrRight"),
                 {col("UsrID", ColType::Int, 0, true), col("Sect", ColType::Int, 0, true),
                  col("SaV", ColType::SmallInt, 0, true, "0"), col("Edt", ColType::SmallInt, 0, true, "0"),
                  col("DLT", ColType::SmallInt, 0, true, "0"), col("Rpt", ColType::SmallInt, 0, true, "0")},
                 {QStringLiteral("UsrID"), QStringLiteral("Sect")}, {}, {}, {}});
    return t;
}

} // namespace

const std::vector<TableDef>& schemaTables()
{
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

void ensureSchema(Db& db)
{
    Transaction tx(db);
    for (const TableDef& t : schemaTables())
        createTableIfMissing(db, t);
    seedDatabase(db);
    tx.commit();
}

void seedDatabase(Db& db)
{
    Options::seedRows(db);
}

} // namespace school
