// Every grid shows readable headings, dates in one format and amounts with separators, while
// ids and years stay as they are.
#include "core/GridText.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

using school::cellText;
using school::columnCaption;

TEST(GridTextTest, HeadingsAreReadableAndUnknownNamesStay)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ELID", "Level ID"}, {"TutionF", "Tution Fee"}, {"VRegNo", "Reg. No."}, {"vregno", "Reg. No."},
        {"FName", "Father Name"}, {"SchSession", "Session"}, {"Mont", "Month"}, {"Bal", "Balance"},
        {"Name", "Name"}, {"Father Name", "Father Name"}, {"SomethingNew", "SomethingNew"}};
    for (const auto& [raw, caption] : cases)
        EXPECT_EQ(columnCaption(QString::fromLatin1(raw)), QString::fromLatin1(caption)) << raw;
}

TEST(GridTextTest, ValuesShowInTheProgramsFormats)
{
    const struct {
        QVariant value;
        const char* column;
        const char* shown;
    } cases[] = {
        {QVariant(qlonglong(1234567)), "Bal", "1,234,567"},
        {QVariant(-2500.0), "TutionF", "-2,500"},
        {QVariant(1250.5), "Amount", "1,250.50"},
        {QVariant(QStringLiteral("12500")), "Rec", "12,500"},   // SQLite may hand a number as text
        {QVariant(qlonglong(20160415)), "STID", "20160415"},    // ids keep their figures
        {QVariant(2016), "Yr", "2016"},
        {QVariant(QDate(2016, 3, 15)), "DatF", "15-Mar-2016"},
        {QVariant(QStringLiteral("2016-03-15")), "DatF", "15-Mar-2016"},   // SQLite's date text
        {QVariant(QStringLiteral("2016-03-15T00:00:00")), "DOB", "15-Mar-2016"},
        {QVariant(QStringLiteral("2016-03-15 is a date")), "Name", "2016-03-15 is a date"},
        {QVariant(QStringLiteral("O'Brien")), "Name", "O'Brien"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellText(c.value, QString::fromLatin1(c.column)), QString::fromLatin1(c.shown)) << c.shown;
    EXPECT_EQ(cellText(QVariant(), "Bal", "0"), "0");
}

} // namespace
