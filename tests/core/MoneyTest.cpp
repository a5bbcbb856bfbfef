/*
 * Checks school::Money, a fixed-point amount that these cases treat as a signed 64-bit count of
 * ten-thousandths (kScale), so 1500 units is 15,000,000 scaled. The tests cover reading typed
 * text, rounding, formatting, arithmetic, converting to and from database values, and the
 * typed-amount limit. Values are built with parse, units or fromScaled and compared with
 * operator== or scaled(). Going past the 64-bit range throws MoneyOverflow, and the overflow test
 * expects to catch it as a Refusal.
 */
#include "core/Money.h"

#include <gtest/gtest.h>

#include <limits>

using school::Money;
using school::MoneyOverflow;
using school::Refusal;

namespace {

// One typed text, whether parse should accept it, and the scaled value it should give; scaled is
// ignored when taken is false.
struct ParseCase {
    const char* text;
    bool taken;
    qint64 scaled;   // ten-thousandths when taken
};

TEST(MoneyTest, ParsesExactlyOrNotAtAll)
{
    // Worked example: "1,234.50" is 1234.50 × 10,000 = 12,345,000. "2.00005" has a fifth decimal,
    // so it rounds to 2.0001, which is 20,001. "1,23" and "12,34,567" are refused because
    // separators must split groups of three. The twenty-nines are refused rather than wrapping.
    const ParseCase cases[] = {
        {"0", true, 0},
        {"1500", true, 15'000'000},
        {" 1500 ", true, 15'000'000},
        {"+7", true, 70'000},
        {"-50", true, -500'000},
        {"12.5", true, 125'000},
        {".25", true, 2'500},
        {"3.", true, 30'000},
        {"1,234,567", true, 12'345'670'000},
        {"1,234.50", true, 12'345'000},
        {"2.00005", true, 20'001},      // fifth decimal rounds half away from zero
        {"-2.00005", true, -20'001},
        {"2.00004", true, 20'000},
        {"-50abc", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"1e3", false, 0},
        {"12.3.4", false, 0},
        {"1,23", false, 0},
        {"12,34,567", false, 0},
        {"--5", false, 0},
        {"5-", false, 0},
        {"٥٠", false, 0},                // digits of another script are not taken
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        const auto m = Money::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(m.has_value(), c.taken) << c.text;
        // The scaled value is compared only when parse and the case agree on acceptance, so a text
        // that is wrongly accepted fails only on the has_value check.
        if (m && c.taken) {
            EXPECT_EQ(m->scaled(), c.scaled) << c.text;
        }
    }
}

// roundDiv takes the sign from both operands and rounds the exact quotient half away from zero:
// -5/2 = -2.5 gives -3, 5/-2 gives -3, and 7/3 = 2.33 gives 2.
TEST(MoneyTest, RoundsHalfAwayFromZero)
{
    EXPECT_EQ(Money::roundHalfAway(2.5), 3);
    EXPECT_EQ(Money::roundHalfAway(-2.5), -3);
    EXPECT_EQ(Money::roundHalfAway(2.4999), 2);
    EXPECT_EQ(Money::roundDiv(5, 2), 3);
    EXPECT_EQ(Money::roundDiv(-5, 2), -3);
    EXPECT_EQ(Money::roundDiv(5, -2), -3);
    EXPECT_EQ(Money::roundDiv(7, 3), 2);
    // wholeUnits rounds the scaled value: 25,000 is 2.5, which gives 3, and 24,999 is 2.4999,
    // which gives 2. rounded() gives the same rounding back as a Money.
    EXPECT_EQ(Money::fromScaled(25'000).wholeUnits(), 3);
    EXPECT_EQ(Money::fromScaled(-25'000).wholeUnits(), -3);
    EXPECT_EQ(Money::fromScaled(24'999).wholeUnits(), 2);
    EXPECT_EQ(Money::fromScaled(-25'000).rounded(), Money::units(-3));
}

TEST(MoneyTest, FormatsWithThousandsSeparators)
{
    EXPECT_EQ(Money::units(0).text(), "0");
    EXPECT_EQ(Money::units(999).text(), "999");
    EXPECT_EQ(Money::units(1000).text(), "1,000");
    EXPECT_EQ(Money::units(1234567).text(), "1,234,567");
    EXPECT_EQ(Money::units(-1234567).text(), "-1,234,567");
    // text(2) rounds to two decimals half away from zero: 12,345,050 is 1234.5050, shown as
    // "1,234.51".
    EXPECT_EQ(Money::fromScaled(12'345'050).text(2), "1,234.51");   // 1234.505 -> .51
    EXPECT_EQ(Money::fromScaled(-12'345'050).text(2), "-1,234.51");
    // -4,000 is -0.4. With two places it shows as "-0.40"; with no places it rounds to zero and
    // shows "0", not "-0".
    EXPECT_EQ(Money::fromScaled(-4'000).text(2), "-0.40");
    EXPECT_EQ(Money::fromScaled(-4'000).text(), "0");
    // 152,507,500 scaled is 15250.75. plainText shows it with no separators.
    EXPECT_EQ(Money::fromScaled(15'250'7500).plainText(2), "15250.75");
    EXPECT_EQ(Money::units(1234567).plainText(0), "1234567");
    // What is shown parses back to the same amount.
    for (qint64 v : {qint64(0), qint64(7), qint64(-1500), qint64(1'000'000), Money::kMaxAmount}) {
        const Money m = Money::units(v);
        EXPECT_EQ(Money::parse(m.text()), m) << v;
    }
}

// The parsed amounts 0.1, 0.2 and 0.3 are whole counts of ten-thousandths, so their sum equals the
// parsed 0.6 exactly.
TEST(MoneyTest, AddsAndTakesPercentagesWithTheOneRule)
{
    Money sum;
    for (const char* t : {"0.1", "0.2", "0.3"})
        sum += *Money::parse(QString::fromLatin1(t));
    EXPECT_EQ(sum, *Money::parse(QStringLiteral("0.6")));   // no floating point drift
    EXPECT_EQ((Money::units(10) - Money::units(25)).wholeUnits(), -15);
    EXPECT_EQ(-Money::units(4), Money::units(-4));
    EXPECT_EQ(Money::units(3).times(4), Money::units(12));

    // percent keeps the fraction: 12.5% of 1 is 0.125, which is 1,250 scaled. percentWhole rounds
    // to whole units, so 5% of 10 = 0.5 gives 1.
    EXPECT_EQ(Money::units(1500).percent(20.0), Money::units(300));
    EXPECT_EQ(Money::units(1).percent(12.5), Money::fromScaled(1'250));
    EXPECT_EQ(Money::units(5).percentWhole(Money::units(10)), Money::units(1));    // 0.5 -> 1
    EXPECT_EQ(Money::units(-5).percentWhole(Money::units(10)), Money::units(-1));  // -0.5 -> -1
    EXPECT_EQ(Money::units(4).percentWhole(Money::units(10)), Money::units(0));    // 0.4 -> 0
    // Rounded once: 24.9995 % of 10 = 2.49995 is 2, not 2.5000 then 3.
    EXPECT_EQ(Money::units(10).percentWhole(Money::fromScaled(249'995)), Money::units(2));

    // 1000 × 10 / 30 = 333.33333…, which is kept as 3,333,333 ten-thousandths. mulDivWhole rounds
    // to whole units: 1 × 1 / 2 = 0.5 gives 1.
    EXPECT_EQ(Money::units(1000).mulDiv(10, 30), Money::fromScaled(3'333'333));
    EXPECT_EQ(Money::units(1000).mulDivWhole(15, 30), 500);
    EXPECT_EQ(Money::units(1).mulDivWhole(1, 2), 1);
    EXPECT_EQ(Money::units(-1).mulDivWhole(1, 2), -1);
}

TEST(MoneyTest, ReadsAndBindsDatabaseValues)
{
    // fromDb turns a null, a typed null or junk text into zero. tryFromDb instead returns empty
    // for these, and also for 1e300, which is beyond the range.
    EXPECT_EQ(Money::fromDb(QVariant()), Money());
    EXPECT_EQ(Money::fromDb(QVariant(QMetaType(QMetaType::LongLong))), Money());
    EXPECT_EQ(Money::fromDb(QVariant(qint64(1500))), Money::units(1500));
    EXPECT_EQ(Money::fromDb(QVariant(12)), Money::units(12));
    EXPECT_EQ(Money::fromDb(QVariant(300.25)), Money::fromScaled(3'002'500));
    EXPECT_EQ(Money::fromDb(QVariant(QStringLiteral("1500.5000"))), Money::fromScaled(15'005'000));   // numeric
    EXPECT_EQ(Money::fromDb(QVariant(QStringLiteral("junk"))), Money());
    EXPECT_FALSE(Money::tryFromDb(QVariant(QStringLiteral("junk"))).has_value());
    EXPECT_FALSE(Money::tryFromDb(QVariant()).has_value());
    EXPECT_FALSE(Money::tryFromDb(QVariant(1e300)).has_value());

    // unitsOf rounds to whole units half away from zero. The qint64 maximum comes back unchanged,
    // so it is not multiplied by kScale along the way.
    EXPECT_EQ(Money::unitsOf(QVariant(2.5)), 3);
    EXPECT_EQ(Money::unitsOf(QVariant(QStringLiteral("-2.5"))), -3);
    EXPECT_EQ(Money::unitsOf(QVariant(std::numeric_limits<qint64>::max())), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Money::unitsOf(QVariant(QStringLiteral("abc"))), 0);

    // toDb binds a LongLong when there is no fraction and a Double otherwise.
    const QVariant whole = Money::units(1500).toDb();
    EXPECT_EQ(whole.metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(whole.toLongLong(), 1500);
    const QVariant fraction = Money::fromScaled(3'002'500).toDb();
    EXPECT_EQ(fraction.metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(fraction.toDouble(), 300.25);
}

TEST(MoneyTest, ArithmeticBeyondTheRangeThrowsInsteadOfWrapping)
{
    const qint64 top = std::numeric_limits<qint64>::max();
    // units multiplies by kScale, so top / kScale is the largest whole amount that fits.
    EXPECT_THROW(Money::units(top), MoneyOverflow);
    EXPECT_THROW(Money::units(top / Money::kScale + 1), MoneyOverflow);
    EXPECT_NO_THROW(Money::units(top / Money::kScale));
    // Five below the maximum, so adding one unit (10,000 scaled) overflows.
    const Money big = Money::fromScaled(top - 5);
    EXPECT_THROW(big + Money::units(1), MoneyOverflow);
    EXPECT_THROW(-big - Money::units(1) - Money::units(1), MoneyOverflow);
    EXPECT_THROW(big.times(2), MoneyOverflow);
    EXPECT_THROW(Money::fromScaled(std::numeric_limits<qint64>::min()) - Money::units(1), MoneyOverflow);
    // Negating the minimum overflows, because its magnitude is one more than the maximum.
    EXPECT_THROW(-Money::fromScaled(std::numeric_limits<qint64>::min()), MoneyOverflow);
    // 1e15 × 10,000 = 1e19, which is beyond the qint64 maximum of about 9.22e18.
    EXPECT_THROW(Money::fromDouble(1e15), MoneyOverflow);
    EXPECT_THROW(Money::roundHalfAway(std::numeric_limits<double>::quiet_NaN()), MoneyOverflow);
    EXPECT_THROW(Money::roundHalfAway(1e19), MoneyOverflow);
    EXPECT_THROW(Money::roundDiv(1, 0), MoneyOverflow);
    EXPECT_THROW(big.percent(200.0), MoneyOverflow);
    // The wide intermediate of a percentage does not overflow on its own.
    EXPECT_EQ(Money::units(Money::kMaxAmount).percentWhole(Money::units(100)), Money::units(Money::kMaxAmount));
    // An overflow is a refusal the screens show, not a crash.
    try {
        (void)(big + big);
        // Reached only if big + big did not throw.
        FAIL() << "no overflow";
    } catch (const Refusal& r) {
        EXPECT_FALSE(r.message().isEmpty());
    }
}

TEST(MoneyTest, TypedAmountsHaveOneMaximum)
{
    // Far above any school fee, far below the range of the arithmetic: a year of sums of
    // maximal amounts for thousands of pupils still fits.
    static_assert(Money::kMaxAmount >= 100'000'000);
    // kMaxAmount × kScale × 100,000 still fits in a qint64. This checks at compile time the
    // headroom the comment above describes.
    static_assert(Money::kMaxAmount <= std::numeric_limits<qint64>::max() / Money::kScale / 100'000);
    EXPECT_NO_THROW(school::checkTypedAmount(Money::kMaxAmount, "Amount"));
    EXPECT_NO_THROW(school::checkTypedAmount(-Money::kMaxAmount, "Amount"));
    EXPECT_THROW(school::checkTypedAmount(Money::kMaxAmount + 1, "Amount"), Refusal);
    EXPECT_THROW(school::checkTypedAmount(qint64(1'000'000'000'000'000), "Amount", "txtAmount"), Refusal);
    try {
        school::checkTypedAmount(qint64(1'000'000'000'000'000), QStringLiteral("The amount"), QStringLiteral("txtAmount"));
    } catch (const Refusal& r) {
        // field() returns the box name given as the third argument, and the message is expected to
        // show the limit with separators.
        EXPECT_EQ(r.field(), "txtAmount");
        EXPECT_TRUE(r.message().contains("999,999,999")) << r.message().toStdString();
    }
    EXPECT_TRUE(Money::units(Money::kMaxAmount).withinTypedLimit());
    EXPECT_FALSE(Money::units(Money::kMaxAmount + 1).withinTypedLimit());
}

} // namespace
