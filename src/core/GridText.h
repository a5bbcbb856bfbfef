// How every grid of the program shows its columns and values, in one place:
//   - a heading a person reads ("Tution Fee", "Reg. No.", "Level ID") in place of a column's
//     name in the database (TutionF, VRegNo, ELID); names not in the list show as they are;
//   - dates as dd-MMM-yyyy (also the ISO texts SQLite hands back for date columns);
//   - amounts of the money columns with thousands separators ("12,500"); other numbers (ids,
//     years, receipt numbers) as they are.
// The grid models of the screens and of the report layer call these; the column names they
// keep (to find a column) stay the database's.
#pragma once

#include <QString>
#include <QVariant>

namespace school {

// The heading of a column (compared without letter case).
QString columnCaption(const QString& column);
// True for the columns that hold amounts.
bool isMoneyColumn(const QString& column);
// The date in a value (a QDate, a QDateTime, or an ISO date text), or an invalid date.
QDate dateInValue(const QVariant& value);
// The text of `value` in `column`; an empty (NULL) value gives `nullText`.
QString cellText(const QVariant& value, const QString& column, const QString& nullText = {});

} // namespace school
