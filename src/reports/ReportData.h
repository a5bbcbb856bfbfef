// The rows a report prints: column names and values, read from a query or given directly.
#pragma once

#include "core/Db.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace school::report {

struct ReportTable {
    QStringList columns;
    std::vector<Row> rows;

    // Position of a column by name, compared without regard to case (PostgreSQL folds
    // unquoted names to lower case); -1 when there is none.
    int columnIndex(const QString& name) const;
    int columnCount() const { return int(columns.size()); }
    bool isEmpty() const { return rows.empty(); }

    // Runs the query with its bound values and keeps every row. Errors raise DbError.
    static ReportTable fromQuery(Db& db, const QString& sql, const QVariantList& binds = {});
};

// The rows whose column `Bal` holds a number greater than 0 (the arrears lists print only
// those). NULL and non-numbers are left out. A result without a `Bal` column raises ReportError.
ReportTable onlyPositiveBalance(const ReportTable& table, const QString& column = QStringLiteral("Bal"));

} // namespace school::report
