// The bounds of what a user may type, the same on SQLite and PostgreSQL: numbers (receipt,
// pupil, structure numbers...) fit the 32-bit integer columns, dates lie in a sensible window,
// texts fit their columns. Each check refuses with a message naming the box; nothing reaches
// the database that one of them would take and the other refuse.
// (Amounts: Money::kMaxAmount and checkTypedAmount in core/Money.h.)
#pragma once

#include "core/Refusal.h"

#include <QDate>
#include <QString>

namespace school {

// The largest number of any register (the integer columns of PostgreSQL end there).
inline constexpr qint64 kMaxNumber = 2'147'483'647;
// The window of dates the program takes.
inline constexpr int kEarliestYear = 1900;
inline constexpr int kLatestYear = 2099;

// A number from 1 to kMaxNumber, else Refusal "Invalid Number".
void checkNumber(qint64 value, const QString& label, const QString& field = {});
// A valid date from 01-Jan-1900 to 31-Dec-2099, else Refusal "Invalid Date".
void checkDate(const QDate& date, const QString& label, const QString& field = {});
bool dateInWindow(const QDate& date);
// At most `maxLength` characters (0: no limit), else Refusal "Too Long".
void checkLength(const QString& text, int maxLength, const QString& label, const QString& field = {});

} // namespace school
