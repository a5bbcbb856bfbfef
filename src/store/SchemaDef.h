// One description of a table that yields the CREATE statements of both databases.
#pragma once

#include "core/Db.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace school {

enum class ColType {
    Int,        // 32-bit integer
    BigInt,     // 64-bit integer (money, counts)
    SmallInt,   // flags: 0/1 so that `act=1` works on both databases
    Real,       // double precision, where a value is truly fractional
    Text,       // unbounded text
    VarChar,    // text of at most `size` characters
    Date,
    DateTime,
    Blob,       // pictures and files
};

struct ColumnDef {
    QString name;
    ColType type = ColType::Text;
    int size = 0;
    bool notNull = false;
    QString defaultSql;   // a literal, e.g. "0" or "''"
};

struct ForeignKeyDef {
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    QString onDelete;     // "", "CASCADE", "RESTRICT", "SET NULL"
    QString onUpdate;     // "", "CASCADE", "RESTRICT"
};

// An index over the rows that match a condition only: unique (e.g. at most one row with
// Clos = 0), or plain, so that a statement with the same condition finds its few rows without
// reading the table (e.g. the rows a value is still missing on). Both databases accept
// CREATE [UNIQUE] INDEX ... WHERE with a portable condition.
struct PartialIndexDef {
    QString name;
    QStringList columns;
    QString where;        // portable SQL, e.g. "Clos = 0"
    bool unique = true;
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QStringList primaryKey;
    std::vector<QStringList> uniqueKeys;
    std::vector<ForeignKeyDef> foreignKeys;
    std::vector<QStringList> indexes;
    QStringList checks;   // CHECK expressions in portable SQL, e.g. "SNO between 1 and 10"
    std::vector<PartialIndexDef> partialIndexes = {};
};

QString columnTypeSql(const ColumnDef& c, Dialect d);
QString createTableSql(const TableDef& t, Dialect d);
QStringList createIndexSql(const TableDef& t, Dialect d);
// The table's partial indexes (also part of createIndexSql), each "IF NOT EXISTS".
QStringList createPartialIndexSql(const TableDef& t);
// Creates the table and its indexes when the table is missing.
void createTableIfMissing(Db& db, const TableDef& t);

} // namespace school
