// Field formats and label tokens.
#include "reports/ReportFormat.h"
#include "reports/ReportPaginator.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace school::report;

namespace {

// One formatValue check: a label for the failure message, the input value, the format and the
// expected text.
struct FormatCase {
    const char* what;
    QVariant value;
    FieldFormat format;
    QString expected;
};

// Takes the format by value and returns the copy with its nullText set, which then replaces the
// empty text shown for NULL.
FieldFormat withNull(FieldFormat f, const QString& t)
{
    f.nullText = t;
    return f;
}

} // namespace

TEST(ReportFormat, ValuesShowAsTheirFormatSays)
{
    // Numbers stored as text, as PostgreSQL returns numeric values, are read before formatting.
    // Rounding is half away from zero: 2.345 gives 2.35 and -2.345 gives -2.35, and 0.1 + 0.2,
    // just above 0.3 in binary, gives 0.30. A value that cannot be read in its format is shown as
    // given rather than blanked.
    const FormatCase cases[] = {
        {"text as is", QVariant("O'Brien"), FieldFormat::text(), "O'Brien"},
        {"null text", QVariant(), FieldFormat::text(), ""},
        {"null with its own text", QVariant(), withNull(FieldFormat::money(), "-"), "-"},
        {"integer", QVariant(qint64(1250)), FieldFormat::integer(), "1250"},
        {"money of an integer", QVariant(1250), FieldFormat::money(), "1,250.00"},
        {"money of numeric text (PostgreSQL)", QVariant("1250.5"), FieldFormat::money(), "1,250.50"},
        {"money rounds half away from zero", QVariant("2.345"), FieldFormat::money(), "2.35"},
        {"negative rounds half away from zero", QVariant("-2.345"), FieldFormat::money(), "-2.35"},
        {"a double that is not exact in binary", QVariant(0.1 + 0.2), FieldFormat::money(), "0.30"},
        {"whole number from a double", QVariant(2.5), FieldFormat::integer(), "3"},
        {"grouping", QVariant(1234567), FieldFormat::number(2, true), "1,234,567.00"},
        {"small negative keeps its sign", QVariant("-0.5"), FieldFormat::money(), "-0.50"},
        {"text in a number field stays visible", QVariant("abc"), FieldFormat::money(), "abc"},
        {"date from a date (PostgreSQL)", QVariant(QDate(2019, 4, 1)), FieldFormat::date(), "04/01/2019"},
        {"date from ISO text (SQLite)", QVariant("2019-04-01"), FieldFormat::date(), "04/01/2019"},
        {"date in a given pattern, English months", QVariant(QDate(2019, 4, 1)), FieldFormat::date("dd-MMM-yyyy"),
         "01-Apr-2019"},
        {"impossible date stays visible", QVariant("2019-02-30"), FieldFormat::date(), "2019-02-30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatValue(c.value, c.format), c.expected) << c.what;
}

TEST(ReportFormat, LabelTokens)
{
    // %p is the page, %P the page count, %d a short date, %D a long date and %t the time. %i is
    // the title passed last, and %% gives a percent sign. An unknown token or a trailing % stays
    // as written, and 0 is passed as page and count where no page token is used.
    const QDateTime now(QDate(2019, 4, 1), QTime(14, 5, 9));
    EXPECT_EQ(expandTokens("Page %p of %P", 2, 7, now, "T"), "Page 2 of 7");
    EXPECT_EQ(expandTokens("Print Date: %d", 0, 0, now, "T"), "Print Date: 04/01/2019");
    EXPECT_EQ(expandTokens("%D %t", 0, 0, now, "T"), "Monday, April 1, 2019 2:05 PM");
    EXPECT_EQ(expandTokens("%i: 100%% %x", 0, 0, now, "Fee List"), "Fee List: 100% %x");
    EXPECT_EQ(expandTokens("ends with %", 0, 0, now, "T"), "ends with %");
}
