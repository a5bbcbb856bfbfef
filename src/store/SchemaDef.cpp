/*
 * Turns the table descriptions into SQL text for SQLite or PostgreSQL and runs it. columnTypeSql
 * picks each column's type word. createTableSql places the column lines first, then the primary
 * key, unique keys, foreign keys and checks. createIndexSql adds the plain indexes and then the
 * partial ones. createTableIfMissing runs the CREATE TABLE before the index statements, because
 * each index names its table.
 */
#include "store/SchemaDef.h"

namespace school {

QString columnTypeSql(const ColumnDef& c, Dialect d)
{
    // Only Real, DateTime and Blob differ between the two dialects; every other type gives the
    // same text on both.
    const bool pg = d == Dialect::PostgreSQL;
    switch (c.type) {
    case ColType::Int: return QStringLiteral("INTEGER");
    case ColType::BigInt: return QStringLiteral("BIGINT");
    case ColType::SmallInt: return QStringLiteral("SMALLINT");
    case ColType::Real: return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case ColType::Text: return QStringLiteral("TEXT");
    // A VarChar without a size falls back to 255, so size 0 gives VARCHAR(255) and size 10 gives
    // VARCHAR(10).
    case ColType::VarChar: return QStringLiteral("VARCHAR(%1)").arg(c.size > 0 ? c.size : 255);
    case ColType::Date: return QStringLiteral("DATE");
    case ColType::DateTime: return pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME");
    case ColType::Blob: return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    }
    // Reached only when c.type holds a value outside the listed enumerators.
    return QStringLiteral("TEXT");
}

QString createTableSql(const TableDef& t, Dialect d)
{
    QStringList parts;
    for (const ColumnDef& c : t.columns) {
        // Each column line is its name, type, then NOT NULL, then DEFAULT; defaultSql is pasted
        // verbatim, so it must already be an SQL literal such as '' or 0.
        QString s = identifier(c.name) + QLatin1Char(' ') + columnTypeSql(c, d);
        if (c.notNull)
            s += QStringLiteral(" NOT NULL");
        if (!c.defaultSql.isEmpty())
            s += QStringLiteral(" DEFAULT ") + c.defaultSql;
        parts << s;
    }
    if (!t.primaryKey.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(QStringLiteral(", ")));
    for (const QStringList& u : t.uniqueKeys)
        parts << QStringLiteral("UNIQUE (%1)").arg(u.join(QStringLiteral(", ")));
    for (const ForeignKeyDef& fk : t.foreignKeys) {
        QString s = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)")
                        .arg(fk.columns.join(QStringLiteral(", ")), identifier(fk.refTable),
                             fk.refColumns.join(QStringLiteral(", ")));
        // An empty onDelete or onUpdate adds no clause, so the database's own default action
        // applies.
        if (!fk.onDelete.isEmpty())
            s += QStringLiteral(" ON DELETE ") + fk.onDelete;
        if (!fk.onUpdate.isEmpty())
            s += QStringLiteral(" ON UPDATE ") + fk.onUpdate;
        parts << s;
    }
    for (const QString& c : t.checks)
        parts << QStringLiteral("CHECK (%1)").arg(c);
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(identifier(t.name), parts.join(QStringLiteral(",\n  ")));
}

QStringList createIndexSql(const TableDef& t, Dialect)
{
    QStringList out;
    for (const QStringList& cols : t.indexes) {
        QStringList names;
        for (const QString& c : cols)
            names << identifier(c);
        // The index name is built from the table name and the column names joined by underscores;
        // IF NOT EXISTS lets the statements run again without error.
        out << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_%2 ON %1 (%3)")
                   .arg(t.name, names.join(QLatin1Char('_')), names.join(QStringLiteral(", ")));
    }
    // Partial indexes come after the plain ones for the same table.
    out << createPartialIndexSql(t);
    return out;
}

QStringList createPartialIndexSql(const TableDef& t)
{
    QStringList out;
    for (const PartialIndexDef& u : t.partialIndexes) {
        QStringList names;
        for (const QString& c : u.columns)
            names << identifier(c);
        // The unique flag puts "UNIQUE " before INDEX; the where text is inserted as given.
        out << QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4) WHERE %5")
                   .arg(u.unique ? QStringLiteral("UNIQUE ") : QString(), identifier(u.name), identifier(t.name),
                        names.join(QStringLiteral(", ")), u.where);
    }
    return out;
}

void createTableIfMissing(Db& db, const TableDef& t)
{
    // An existing table returns here, so its indexes are not touched by this call.
    if (db.tableExists(t.name))
        return;
    db.exec(createTableSql(t, db.dialect()));
    for (const QString& s : createIndexSql(t, db.dialect()))
        db.exec(s);
}

} // namespace school
