// A box with a filter never changes what was typed without a word: "-50abc" typed into a
// figures-only box leaves 50 and a message at the box.
#include "core/screens/Validators.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using school::ui::KeyFilter;

// The Digits filter drops "-" and the letters. The refusal stored on the box is exactly
// refusedInputMessage for that kind.
TEST(RefusedInputTest, AFilteredBoxSaysWhatItDidNotTake)
{
    QLineEdit box;
    school::ui::setKeyFilter(&box, KeyFilter::Kind::Digits);
    QTest::keyClicks(&box, QStringLiteral("-50abc"));
    EXPECT_EQ(box.text(), "50");
    const QString said = box.property(school::ui::kRefusedInputProperty).toString();
    EXPECT_EQ(said, school::ui::refusedInputMessage(KeyFilter::Kind::Digits));
    EXPECT_FALSE(said.isEmpty());
}

// Text that fits its filter is kept whole and leaves the refusal property unset.
TEST(RefusedInputTest, ABoxTypedAsItAsksSaysNothing)
{
    for (const auto& [kind, typed] : {std::pair{KeyFilter::Kind::Digits, "1500"}, std::pair{KeyFilter::Kind::Decimal, "12.5"},
                                      std::pair{KeyFilter::Kind::DateChars, "15/3/2016"},
                                      std::pair{KeyFilter::Kind::LettersOnly, "Ali Raza"}}) {
        QLineEdit box;
        school::ui::setKeyFilter(&box, kind);
        QTest::keyClicks(&box, QString::fromLatin1(typed));
        EXPECT_EQ(box.text(), QString::fromLatin1(typed));
        EXPECT_FALSE(box.property(school::ui::kRefusedInputProperty).isValid()) << typed;
    }
}

// limitLength sets maxLength and names the limit in the tooltip. The sixth character is dropped
// with an "At most 5 characters" refusal.
TEST(RefusedInputTest, ABoxTakesItsColumnsLengthAndSaysSo)
{
    QLineEdit box;
    school::ui::limitLength(&box, 5);
    EXPECT_EQ(box.maxLength(), 5);
    EXPECT_TRUE(box.toolTip().contains("5"));
    QTest::keyClicks(&box, QStringLiteral("Fatima"));
    EXPECT_EQ(box.text(), "Fatim");
    EXPECT_TRUE(box.property(school::ui::kRefusedInputProperty).toString().contains("At most 5 characters"));

    // A figures box that is full says it is full; one that is not says what it takes.
    QLineEdit mobile;
    school::ui::setKeyFilter(&mobile, KeyFilter::Kind::Digits);
    school::ui::limitLength(&mobile, 3);
    // The box is not yet full, so the "a" is refused with the Digits message.
    QTest::keyClicks(&mobile, QStringLiteral("0a"));
    EXPECT_EQ(mobile.property(school::ui::kRefusedInputProperty).toString(),
              school::ui::refusedInputMessage(KeyFilter::Kind::Digits));
    // "34" fills the box to three characters and the "5" is dropped. The refusal now names the
    // length instead of the digits.
    QTest::keyClicks(&mobile, QStringLiteral("345"));
    EXPECT_EQ(mobile.text(), "034");
    EXPECT_TRUE(mobile.property(school::ui::kRefusedInputProperty).toString().contains("At most 3 characters"));
}

// Each of these six kinds must have a non-empty message, because refusals show it at the box.
TEST(RefusedInputTest, EveryFilterHasItsMessage)
{
    for (auto kind : {KeyFilter::Kind::Digits, KeyFilter::Kind::Decimal, KeyFilter::Kind::DateChars,
                      KeyFilter::Kind::DigitsOrA, KeyFilter::Kind::LettersOnly, KeyFilter::Kind::NoQuotes})
        EXPECT_FALSE(school::ui::refusedInputMessage(kind).isEmpty());
}

} // namespace
