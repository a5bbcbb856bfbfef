// How a report field turns a database value into text: plain text, a number with a fixed
// count of decimals, money (two decimals) or a date in a given pattern.
#pragma once

#include <QString>
#include <QVariant>

namespace school::report {

struct FieldFormat {
    enum class Kind { Text, Number, Date };

    Kind kind = Kind::Text;
    int decimals = 0;                               // Number: digits after the point (0 to 4)
    bool grouping = false;                          // Number: thousands separated by commas
    QString datePattern = QStringLiteral("MM/dd/yyyy");   // Date: a QDate pattern, English month names
    QString nullText;                               // what a NULL shows

    static FieldFormat text() { return {}; }
    static FieldFormat number(int decimals = 0, bool grouping = false);
    static FieldFormat integer() { return number(0); }
    static FieldFormat money() { return number(2, true); }   // "2,817,400.00"
    static FieldFormat date(const QString& pattern = QStringLiteral("MM/dd/yyyy"));

    bool isNumeric() const { return kind == Kind::Number; }
};

// The value as the format shows it. A value that does not fit the format (text in a number
// field, an impossible date) is shown as it is, so nothing is silently lost.
QString formatValue(const QVariant& value, const FieldFormat& format);

// A number kept exactly in ten-thousandths, shown in the format (Number kind; other kinds
// show two decimals).
QString formatScaled(qint64 tenThousandths, const FieldFormat& format);

// Reads a database value as an exact number of ten-thousandths; false for NULL or non-numbers.
bool scaledValue(const QVariant& value, qint64& tenThousandths);

} // namespace school::report
