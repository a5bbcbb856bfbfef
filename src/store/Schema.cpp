#include "store/Schema.h"

#include "core/Options.h"
#include "store/SchemaTables.h"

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
                 {QStringLiteral("SNO")}, {}, {}, {}, {}});
    // Shared report scratch rows; each report run owns the rows carrying its RunID.
    t.push_back({QStringLiteral("General"),
                 {col("RunID", ColType::BigInt, 0, true, "0"), col("SNO", ColType::Int), col("Name1", ColType::VarChar, 250),
                  col("Classes", ColType::VarChar, 100), col("Sect", ColType::VarChar, 100), col("Dat1", ColType::Date),
                  col("Mont", ColType::VarChar, 20), col("RNo", ColType::Int), col("A1", ColType::Real),
                  col("A2", ColType::Real), col("A3", ColType::Real), col("A4", ColType::Real)},
                 {}, {}, {}, {{QStringLiteral("RunID")}}, {}});
    t.push_back({QStringLiteral("USR"),
                 {col("USRID", ColType::Int, 0, true), col("Name", ColType::VarChar, 100, true),
                  col("Address", ColType::VarChar, 250), col("PhNo", ColType::VarChar, 50),
                  // An argon2id hash (libsodium's encoded form), never the password itself.
                  col("PW", ColType::VarChar, 255)},
                 {QStringLiteral("USRID")}, {}, {}, {}, {}});
    t.push_back({QStringLiteral("UsrRight"),
                 {col("UsrID", ColType::Int, 0, true), col("Sect", ColType::Int, 0, true),
                  col("SaV", ColType::SmallInt, 0, true, "0"), col("Edt", ColType::SmallInt, 0, true, "0"),
                  col("DLT", ColType::SmallInt, 0, true, "0"), col("Rpt", ColType::SmallInt, 0, true, "0")},
                 {QStringLiteral("UsrID"), QStringLiteral("Sect")}, {}, {}, {}, {}});
    // Parents before children, so that each foreign key finds its table.
    addAcademicsTables(t);
    addStudentTables(t);
    addFeeTables(t);
    addPayrollTables(t);
    addAttendanceTables(t);
    addAccountsTables(t);
    addExamTables(t);
    addMessagingTables(t);
    addAuditTables(t);
    return t;
}

// The names (lower case) of the tables the database holds, read from its catalogue at once: one
// question instead of one per table described.
QSet<QString> tablesInDatabase(Db& db)
{
    const QVariantList names =
        db.isSqlite()
            ? db.column(QStringLiteral("select lower(name) from sqlite_master where type = 'table'"))
            : db.column(QStringLiteral("select lower(c.relname) from pg_catalog.pg_class c inner join pg_catalog.pg_namespace n "
                                       "on n.oid = c.relnamespace where n.nspname = current_schema() and c.relkind in ('r', 'p')"));
    QSet<QString> out;
    for (const QVariant& v : names)
        out.insert(v.toString());
    return out;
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
    // A database without the options table is new: it is created at the latest design. The
    // tables present are read once, inside the transaction that creates the missing ones.
    const QSet<QString> present = tablesInDatabase(db);
    const bool newDatabase = !present.contains(QStringLiteral("sysop"));
    for (const TableDef& t : schemaTables()) {
        if (present.contains(t.name.toLower()))
            continue;
        db.exec(createTableSql(t, db.dialect()));
        for (const QString& s : createIndexSql(t, db.dialect()))
            db.exec(s);
    }
    ensureAuditGuards(db);
    seedDatabase(db);
    if (newDatabase)
        recordSchemaCurrent(db);
    tx.commit();
}

namespace {

// Inserts (key, text) into a two-column label table when the key is missing.
void seedLabel(Db& db, const char* table, const char* keyColumn, const char* textColumn, int key, const char* text)
{
    const QString t = identifier(QString::fromLatin1(table));
    const QString k = identifier(QString::fromLatin1(keyColumn));
    if (db.lookup(QStringLiteral("select %1 from %2 where %1 = ?").arg(k, t), {key}).found())
        return;
    db.exec(QStringLiteral("insert into %1 (%2, %3) values (?, ?)").arg(t, k, identifier(QString::fromLatin1(textColumn))),
            {key, QString::fromLatin1(text)});
}

} // namespace

void seedDatabase(Db& db)
{
    Transaction tx(db);
    Options::seedRows(db);
    seedLabel(db, "STGroup", "GID", "GroupName", 0, "General");
    seedLabel(db, "PersonGroup", "GID", "GroupName", 0, "General");
    seedLabel(db, "ELevels", "ELID", "LevelName", 1, "Primary Level");
    // Tuition discount per position in a sibling group: 20 % for the 2nd to 5th child.
    for (int sno = 1; sno <= 10; ++sno) {
        if (db.lookup(QStringLiteral("select SNO from SiblingDisc where SNO = ?"), {sno}).found())
            continue;
        db.exec(QStringLiteral("insert into SiblingDisc (SNO, DRatio) values (?, ?)"),
                {sno, (sno >= 2 && sno <= 5) ? 20.0 : 0.0});
    }
    tx.commit();
}

void recordSchemaCurrent(Db& db)
{
    db.exec(QStringLiteral("update SysOP set Valu = ?, Valu2 = ? where SNO = 25"),
            {QString::number(kLatestSchemaStep), programVersionText()});
}

} // namespace school
