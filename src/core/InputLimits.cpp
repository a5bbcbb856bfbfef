/*
 * Implements the input bounds declared in the header. Each check either returns quietly or throws
 * a Refusal whose title names the kind of fault, whose text names the label, and which passes on
 * the field so the screen can point at the box.
 */
#include "core/InputLimits.h"

#include "core/Money.h"

namespace school {

void checkNumber(qint64 value, const QString& label, const QString& field)
{
    // Zero and negative numbers fail as well as values above kMaxNumber; the limit is printed
    // through Money::units(...).text() so it shows with thousands separators, "2,147,483,647".
    if (value < 1 || value > kMaxNumber)
        throw Refusal(QStringLiteral("Invalid Number"),
                      QStringLiteral("%1 must be a number from 1 to %2.")
                          .arg(label, Money::units(kMaxNumber).text()),
                      field);
}

bool dateInWindow(const QDate& date)
{
    // An invalid QDate fails before either year is compared.
    return date.isValid() && date.year() >= kEarliestYear && date.year() <= kLatestYear;
}

void checkDate(const QDate& date, const QString& label, const QString& field)
{
    if (!dateInWindow(date))
        throw Refusal(QStringLiteral("Invalid Date"),
                      QStringLiteral("%1 must be a date from 01-Jan-%2 to 31-Dec-%3.").arg(label).arg(kEarliestYear).arg(kLatestYear),
                      field);
}

void checkLength(const QString& text, int maxLength, const QString& label, const QString& field)
{
    // A maxLength of 0 or below turns the check off; size() counts the QString's UTF-16 code
    // units.
    if (maxLength > 0 && text.size() > maxLength)
        throw Refusal(QStringLiteral("Too Long"),
                      QStringLiteral("%1 may be at most %2 characters long; it has %3. Shorten it, please.")
                          .arg(label)
                          .arg(maxLength)
                          .arg(text.size()),
                      field);
}

} // namespace school
