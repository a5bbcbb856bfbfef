// The shared single-value, count, next-number, list and sum helpers. Table and column names
// come from the code and are checked; conditions use `?` placeholders with bound values.
#pragma once

#include "core/Db.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace school {

// The result set, left open for the caller. Errors are raised.
QSqlQuery OpenQuery(Db& db, const QString& sql, const QVariantList& binds = {});
// True when at least one row of `table` matches. Errors are raised.
bool RowExists(Db& db, const QString& table, const QString& field, const QString& condition,
               const QVariantList& binds = {});
// Number of matching rows, computed by the database. Errors are raised (a failed count is
// never "no rows").
qint64 CountRows(Db& db, const QString& table, const QString& condition = QStringLiteral("1=1"),
                 const QVariantList& binds = {});
// First column of the first matching row: no row, NULL, or a value. Errors are raised.
Lookup LookupValue(Db& db, const QString& table, const QString& field, const QString& condition,
                   const QVariantList& binds = {});
// Largest value + 1, or 1 for an empty table. Errors are raised; a largest value at
// kMaxNumber (core/InputLimits.h) or above is refused ("Invalid Number") instead of wrapping.
qint64 NextNumber(Db& db, const QString& table, const QString& field);
qint64 NextNumberWhere(Db& db, const QString& table, const QString& field, const QString& condition,
                       const QVariantList& binds = {});
// The number after `largest` (a max() read with other values): 1 for NULL, refused as
// NextNumber refuses at kMaxNumber. `table` names the numbers in the refusal.
qint64 NextNumberAfter(const QVariant& largest, const QString& table);
// As NextNumberWhere, but 0 when the largest value is NULL, and 0 on any error.
qint64 NextNumberQuiet(Db& db, const QString& table, const QString& field, const QString& condition,
                       const QVariantList& binds = {});
// First column of the last row in `order` (a list of columns, each optionally asc or desc);
// 0 when there is no row or on error.
QVariant LastValue(Db& db, const QString& table, const QString& field, const QString& condition,
                   const QString& order, const QVariantList& binds = {});

// A query with its bound values, as a grid or a report is filled from it.
struct Query {
    QString sql;
    QVariantList binds;
};

// One entry of a pick list: the text shown and the identifier kept beside it.
struct ListItem {
    QString text;
    QVariant id;
};
// The entries FillList puts into a list: "id + six spaces + name" with two columns, a single
// space first when asked (only when the query returns rows). Errors are raised.
std::vector<ListItem> FillListItems(Db& db, const QString& sql, const QVariantList& binds, bool twoColumns,
                                    bool blankFirst);
QString listItemText(const QVariant& id, const QVariant& name);
// The name part of a list item's text made by listItemText.
QString listItemName(const QString& itemText);

// Exact sum of the first column (NULL and non-numbers count as 0). Errors are raised.
Money SumColumn(Db& db, const QString& sql, const QVariantList& binds = {});
// The same sum as text "0.00"; "0.00" on any error.
QString SumColumnText(Db& db, const QString& sql, const QVariantList& binds = {});

// A short tag for the database in use, for file names: "SQLite3", "PG15", or "DB?".
QString DetectServerVersion(Db& db);
QString versionTagFromText(const QString& versionText);

// Age as years + "y-" + months + "m-" + days + "d"; "" for an invalid or future date.
QString AgeText(const QDate& birth, const QDate& today = QDate::currentDate());
// A new, empty, uniquely named file in the temporary folder (prefix "per"); "" on failure.
QString TempFileName();
// The user's desktop folder, or "" when there is none.
QString DesktopFolder();
// Puts the text on the clipboard (needs a GUI application).
void CopyToClipboard(const QString& text);

// A LIKE pattern that matches `text` anywhere, lower-cased, with %, _ and the escape character
// itself escaped, so a name such as "50%_off" is looked for as typed. Goes with
// "lower(column) like ? escape '!'".
QString likeContains(const QString& text);

// "?, ?, ?": the placeholders of an "in (...)" list or a row of values, `n` of them.
QString placeholders(qsizetype n);

// Many rows written by one statement: `head` + a list of value rows + `tail`, run once for each
// chunk of `rows`: at most `maxRows` rows, and about 1,000 bound values on SQLite or 5,000 on
// PostgreSQL, where each is fastest. Each chunk's first row is written as `firstRow`, which
// carries the casts PostgreSQL needs (it types a list of values by its first row, and bound
// values reach it untyped), e.g. "(cast(? as integer), cast(? as varchar))" (a text is cast to
// no length: PostgreSQL would cut it, where the column refuses it); the others as plain "(?, ?)".
// A chunk binds its rows' values in order, then `after` (the `?` of `tail`). The list's columns
// are v.column1, v.column2... on both databases: head "update T set c = v.column2 from (values ",
// tail ") as v where T.k = v.column1 and T.s = ?". Returns the number of rows changed. Rows with
// the same key in one list update their row with one of them, unpredictably: give each key once.
qint64 execValueRows(Db& db, const QString& head, const QString& firstRow, const QString& tail,
                     const std::vector<QVariantList>& rows, const QVariantList& after = {}, qsizetype maxRows = 1000);

} // namespace school
