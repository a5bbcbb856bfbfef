/*
 * Tests the key filters and Enter-as-Tab on line edits. Each filter kind is run through three
 * checks: typing key by key, pasting a good and then a bad clipboard text, and insert(). Another
 * test probes single characters at the edges of each filter's set. The last test moves Enter
 * through three boxes, only the first two of which have EnterAsTab installed.
 */
#include "core/screens/Validators.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using school::ui::EnterAsTab;
using school::ui::KeyFilter;
using Kind = school::ui::KeyFilter::Kind;

namespace {

// One row per filter kind, fed to both parameterised tests below.
struct FilterCase {
    const char* name;
    Kind kind;
    const char* typed;        // typed key by key
    const char* afterTyping;  // what the box holds
    const char* goodPaste;    // taken whole
    const char* badPaste;     // refused whole
};

// For example, DigitsOrA typed as "1aA2b3" keeps "1A23": the upper-case A passes and the
// lower-case a and b are dropped, as the border test also checks.
const FilterCase kCases[] = {
    {"Digits", Kind::Digits, "12a3.4-5 ", "12345", "03001234567", "1,500"},
    {"Decimal", Kind::Decimal, "12a3.4,5", "123.45", "1500.50", "1 500"},
    {"DateChars", Kind::DateChars, "12/05-2024.x ", "12/05-2024.", "04/15/2024", "15 Apr 2024"},
    {"DigitsOrA", Kind::DigitsOrA, "1aA2b3", "1A23", "A", "abs"},
    {"LettersOnly", Kind::LettersOnly, "Ali Khan1!-", "Ali Khan", "Zara Noor", "Zara-Noor"},
    {"NoQuotes", Kind::NoQuotes, "O'Brien; & co, a/b:c*d\"e", "OBrien  co abcde", "House 4 Street B",
     "House 4, Street 'B'"},
};

class KeyFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(KeyFilterTest, TypingDropsTheRefusedCharacters)
{
    const FilterCase& c = GetParam();
    QLineEdit box;
    school::ui::setKeyFilter(&box, c.kind);
    QTest::keyClicks(&box, QString::fromUtf8(c.typed));
    EXPECT_EQ(box.text(), QString::fromUtf8(c.afterTyping));
}

TEST_P(KeyFilterTest, PastingCannotSlipPastTheFilter)
{
    const FilterCase& c = GetParam();
    QLineEdit box;
    school::ui::setKeyFilter(&box, c.kind);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.goodPaste));
    box.paste();
    EXPECT_EQ(box.text(), QString::fromUtf8(c.goodPaste));

    // With everything selected, the bad paste would replace the whole text. The box still holds
    // the good paste afterwards, so the refusal takes nothing away.
    box.selectAll();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.badPaste));
    box.paste();
    EXPECT_EQ(box.text(), QString::fromUtf8(c.goodPaste)) << "the whole paste is refused, nothing is lost";
    // insert() is the path of drops and of other programmatic edits.
    box.insert(QString::fromUtf8(c.badPaste));
    EXPECT_EQ(box.text(), QString::fromUtf8(c.goodPaste));
}

// The name generator gives each instance its case's name instead of an index.
INSTANTIATE_TEST_SUITE_P(Filters, KeyFilterTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyFilterCharacters, BordersOfEachFilter)
{
    EXPECT_TRUE(KeyFilter::allows(Kind::Digits, '0'));
    EXPECT_TRUE(KeyFilter::allows(Kind::Digits, '9'));
    // '/' and ':' sit just below '0' and just above '9', so both ends of the digit range are
    // checked.
    EXPECT_FALSE(KeyFilter::allows(Kind::Digits, '/'));
    EXPECT_FALSE(KeyFilter::allows(Kind::Digits, ':'));
    EXPECT_FALSE(KeyFilter::allows(Kind::Digits, QChar(0x0663)));   // an Arabic-Indic digit
    EXPECT_FALSE(KeyFilter::allows(Kind::DigitsOrA, 'a'));
    EXPECT_FALSE(KeyFilter::allows(Kind::LettersOnly, QChar(0x00eb)));
    EXPECT_TRUE(KeyFilter::allows(Kind::LettersOnly, 'z'));
    // '@' and '[' sit just before 'A' and just after 'Z'.
    EXPECT_FALSE(KeyFilter::allows(Kind::LettersOnly, '@'));
    EXPECT_FALSE(KeyFilter::allows(Kind::LettersOnly, '['));
    // The byte array stops at the literal's terminator, so each of the eight listed punctuation
    // characters is checked.
    for (char c : QByteArray("'*&;:\"/,"))
        EXPECT_FALSE(KeyFilter::allows(Kind::NoQuotes, c)) << c;
    EXPECT_TRUE(KeyFilter::allows(Kind::NoQuotes, QChar(0x0628)));
    EXPECT_TRUE(KeyFilter::allows(Kind::NoQuotes, '-'));
}

TEST(EnterAsTabTest, EnterMovesOnAndTheLastBoxKeepsItsEnter)
{
    QWidget form;
    auto* a = new QLineEdit(&form);
    auto* b = new QLineEdit(&form);
    auto* c = new QLineEdit(&form);
    auto* v = new QVBoxLayout(&form);
    v->addWidget(a);
    v->addWidget(b);
    v->addWidget(c);
    EnterAsTab::install(a);
    EnterAsTab::install(b);
    QSignalSpy aReturn(a, &QLineEdit::returnPressed);
    QSignalSpy cReturn(c, &QLineEdit::returnPressed);
    form.show();
    // Focus can only be observed once the form is the active window, so the test waits for that
    // first.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    a->setFocus();
    QTest::keyClicks(a, "x");
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_TRUE(b->hasFocus());
    // Return on a is consumed: returnPressed is not emitted and the text is unchanged.
    EXPECT_EQ(aReturn.count(), 0);
    EXPECT_EQ(a->text(), "x");
    // The keypad Enter moves focus just as Return does.
    QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(c->hasFocus());
    // c has no EnterAsTab, so Return keeps focus on it and emits returnPressed once.
    QTest::keyClick(c, Qt::Key_Return);
    EXPECT_TRUE(c->hasFocus());
    EXPECT_EQ(cReturn.count(), 1);
    // Other keys pass through.
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Backspace);
    EXPECT_EQ(a->text(), "");
}

} // namespace
