/*
 * Finds a column's text length limit in the schema tables and checks given field texts against
 * those limits.
 */
#include "store/ColumnLimits.h"

#include "core/InputLimits.h"
#include "store/Schema.h"

namespace school {

int columnLength(const QString& table, const QString& column)
{
    // Table and column names match without regard to case. The first matching table decides. A
    // missing table or column, or a column that isn't VarChar, gives 0.
    for (const TableDef& t : schemaTables()) {
        if (t.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const ColumnDef& c : t.columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return c.type == ColType::VarChar ? c.size : 0;
        return 0;
    }
    return 0;
}

void checkTextLengths(const QString& table, std::initializer_list<TextField> fields)
{
    for (const TextField& f : fields)
        checkLength(f.text, columnLength(table, QString::fromLatin1(f.column)), f.label, f.field);
}

} // namespace school
