/*
 * Loads query results into a ReportTable of column names and value rows, and filters rows by a
 * positive balance. fromQuery copies every value out of the query before finishing it, so the
 * table does not depend on the query afterwards. onlyPositiveBalance reads its amounts through
 * scaledValue, the same exact reading used for money formatting.
 */
#include "reports/ReportData.h"

#include "reports/ReportError.h"
#include "reports/ReportFormat.h"

#include <QSqlRecord>

namespace school::report {

int ReportTable::columnIndex(const QString& name) const
{
    // The first match wins, so duplicate column names resolve to the earliest one.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ReportTable ReportTable::fromQuery(Db& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = db.exec(sql, binds);
    ReportTable t;
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    t.columns.reserve(n);
    for (int i = 0; i < n; ++i)
        t.columns << rec.fieldName(i);
    while (q.next()) {
        Row r;
        r.reserve(n);
        for (int i = 0; i < n; ++i)
            r << q.value(i);
        t.rows.push_back(std::move(r));
    }
    // Releases the result set once every row has been copied.
    q.finish();
    return t;
}

ReportTable onlyPositiveBalance(const ReportTable& table, const QString& column)
{
    const int c = table.columnIndex(column);
    if (c < 0)
        throw ReportError(QStringLiteral("The report's rows have no column named %1.").arg(column));
    ReportTable out;
    out.columns = table.columns;
    for (const Row& r : table.rows) {
        qint64 v = 0;
        // A row shorter than the column list is skipped rather than read past its end. v is in
        // ten-thousandths, so 0.0001 already counts as positive.
        if (c < r.size() && scaledValue(r[c], v) && v > 0)
            out.rows.push_back(r);
    }
    return out;
}

} // namespace school::report
