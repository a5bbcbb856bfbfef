// The date box takes dates typed the way an office types them, refuses the rest with a word at
// the box, and never holds a date other than the one it shows.
#include "core/screens/DateBox.h"
#include "core/screens/Validators.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using school::ui::DateBox;

// A fixed today keeps the handling of two-digit years stable.
const QDate kToday(2026, 12, 14);

TEST(DateBoxTest, ReadsTypedDates)
{
    // Six- and eight-digit runs are read as day, month, year. "1/1/46" gives 2046 and "1/1/47"
    // gives 1947. Impossible days, month 13, missing or extra parts, a partial month name and a
    // three-digit year all give an invalid date.
    const struct {
        const char* typed;
        QDate expected;
    } cases[] = {
        {"15/3/2016", QDate(2016, 3, 15)},   {"15-03-2016", QDate(2016, 3, 15)}, {"15.3.16", QDate(2016, 3, 15)},
        {"15 Mar 2016", QDate(2016, 3, 15)}, {"15-march-2016", QDate(2016, 3, 15)}, {"15032016", QDate(2016, 3, 15)},
        {"150316", QDate(2016, 3, 15)},      {"1/1/46", QDate(2046, 1, 1)},      {"1/1/47", QDate(1947, 1, 1)},
        {" 29/2/2024 ", QDate(2024, 2, 29)},
        // Not dates.
        {"31/2/2020", QDate()}, {"29/2/2023", QDate()}, {"15/13/2016", QDate()}, {"15/3", QDate()},
        {"15/3/2016/1", QDate()}, {"abc", QDate()}, {"", QDate()}, {"15/Ma/2016", QDate()}, {"15/3/016", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateBox::parseTyped(QString::fromLatin1(c.typed), kToday), c.expected) << c.typed;
}

// Typing alone changes nothing. Return takes the date, rewrites the text as dd-MMM-yyyy and emits
// dateChanged once, with no refusal left on the box.
TEST(DateBoxTest, TypedDateIsTakenWhenTheBoxIsLeft)
{
    DateBox box;
    box.setDate(QDate(2020, 1, 1));
    QSignalSpy changed(&box, &DateBox::dateChanged);
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("15/3/2016"));
    EXPECT_EQ(box.date(), QDate(2020, 1, 1));   // nothing taken while typing
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.date(), QDate(2016, 3, 15));
    EXPECT_EQ(box.text(), "15-Mar-2016");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDate(), QDate(2016, 3, 15));
    EXPECT_FALSE(box.property(school::ui::kRefusedInputProperty).isValid());
}

// "1/1/1850" is a real date, but the test expects it to be refused as outside the range.
// commitTyped returns false, the old date and its text come back, no signal is sent, and the
// refusal names the date kept.
TEST(DateBoxTest, TextThatIsNotADateInRangeIsRefusedAndTheDateKept)
{
    for (const char* typed : {"31/2/2020", "32-1-2020", "1/1/1850"}) {
        DateBox box;
        box.setDate(QDate(2020, 1, 1));
        QSignalSpy changed(&box, &DateBox::dateChanged);
        box.selectAll();
        QTest::keyClicks(&box, QString::fromLatin1(typed));
        EXPECT_FALSE(box.commitTyped()) << typed;
        EXPECT_EQ(box.date(), QDate(2020, 1, 1));
        EXPECT_EQ(box.text(), "01-Jan-2020");
        EXPECT_EQ(changed.count(), 0);
        const QString said = box.property(school::ui::kRefusedInputProperty).toString();
        EXPECT_TRUE(said.contains("01-Jan-2020")) << said.toStdString();
    }
}

TEST(DateBoxTest, KeysMoveTheDateAndTheRangeHolds)
{
    DateBox box;
    box.setDateRange(QDate(2016, 1, 1), QDate(2016, 12, 31));
    box.setDate(QDate(2016, 1, 31));
    // Up moves one day (31 Jan to 1 Feb) and PageUp one month (1 Feb to 1 Mar).
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.date(), QDate(2016, 2, 1));
    QTest::keyClick(&box, Qt::Key_PageUp);
    EXPECT_EQ(box.date(), QDate(2016, 3, 1));
    box.setDate(QDate(2017, 5, 5));   // brought inside the range
    EXPECT_EQ(box.date(), QDate(2016, 12, 31));
    // Characters that make no date are not taken, with a word at the box.
    box.clear();
    // The ";" is dropped and a refusal is recorded, while the digits stay.
    QTest::keyClicks(&box, QStringLiteral("1;2"));
    EXPECT_EQ(box.text(), "12");
    EXPECT_TRUE(box.property(school::ui::kRefusedInputProperty).isValid());
}

} // namespace
