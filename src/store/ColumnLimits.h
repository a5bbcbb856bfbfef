// The length of every text column, as the table descriptions give it: what a text box may take
// and what the logic checks before it writes (PostgreSQL refuses a longer text, SQLite would
// keep it).
#pragma once

#include <QString>
#include <initializer_list>

namespace school {

// The size of a VarChar column (names compared without case); 0 when the column has none or
// is unknown.
int columnLength(const QString& table, const QString& column);

// One typed text and where it goes.
struct TextField {
    const char* column;
    QString text;
    QString label;      // as the screen names the box
    QString field = {}; // the box's object name
};
// Refuses the first text longer than its column (checkLength of core/InputLimits.h).
void checkTextLengths(const QString& table, std::initializer_list<TextField> fields);

} // namespace school
