/*
 * Tests converting a number given as text, qint64 or double into English words grouped as Crores,
 * Lacs, Thousand and Hundred, with the decimal part read as two digits after "and". The table
 * fixes the exact output, including every space. Values above 999999999.99 give a fixed message,
 * and text that is not a plain non-negative number gives an empty string. ReplaceAll, a literal
 * find-and-replace helper from the same header, is tested at the end.
 */
#include "reports/NumberInWords.h"

#include <gtest/gtest.h>

using namespace school;

namespace {

struct WordsCase {
    const char* number;
    const char* words;     // NumberInWords, spaces exact
};

// 123456789.5 splits as 12, 34, 56, 7 and 89, giving Twelve Crores, Thirty Four Lacs, Fifty Six
// Thousand, Seven Hundred, Eighty Nine, and its .5 reads as 50. 12.345 keeps only the first two
// decimals, 34. Surrounding blanks and leading zeros are ignored, while an empty part still leaves
// its padding spaces, as the 0 and 0.01 rows show.
const WordsCase kWords[] = {
    {"0", "  "},
    {"0000", "  "},
    {"1", "One  "},
    {"2", "Two"},
    {"9", "Nine"},
    {"10", "Ten"},
    {"11", "Eleven"},
    {"13", "Thirteen"},
    {"19", "Nineteen"},
    {"20", "Twenty "},
    {"21", "Twenty One"},
    {"40", "Forty "},
    {"99", "Ninety Nine"},
    {"100", "One Hundred "},
    {"101", "One Hundred One"},
    {"110", "One Hundred Ten"},
    {"115", "One Hundred Fifteen"},
    {"120", "One Hundred Twenty "},
    {"999", "Nine Hundred Ninety Nine"},
    {"1000", "One Thousand "},
    {"1001", "One Thousand One"},
    {"1010", "One Thousand Ten"},
    {"2015", "Two Thousand Fifteen"},
    {"10000", "Ten Thousand "},
    {"99999", "Ninety Nine Thousand Nine Hundred Ninety Nine"},
    {"100000", "One Lacs "},
    {"100100", "One Lacs One Hundred "},
    {"1000000", "Ten Lacs "},
    {"10000000", "One Crores "},
    {"100000000", "Ten Crores "},
    {"999999999", "Ninety Nine Crores Ninety Nine Lacs Ninety Nine Thousand Nine Hundred Ninety Nine"},
    {"999999999.99",
     "Ninety Nine Crores Ninety Nine Lacs Ninety Nine Thousand Nine Hundred Ninety Nine and Ninety Nine"},
    {"123456789.5", "Twelve Crores Thirty Four Lacs Fifty Six Thousand Seven Hundred Eighty Nine and Fifty "},
    {"0.01", "   and One  "},
    {"0.5", "   and Fifty "},
    {"1.01", "One   and One  "},
    {"12.345", "Twelve and Thirty Four"},
    {"5.", "Five"},
    {"5.00", "Five"},
    {" 42 ", "Forty Two"},
    {"007", "Seven"},
    // Above the largest value.
    {"1000000000", "Digit excced Maximum limit"},
    {"999999999.991", "Digit excced Maximum limit"},
    {"12345678901234567890", "Digit excced Maximum limit"},
    // Not a number.
    {"", ""},
    {"abc", ""},
    {"-5", ""},
    {"1.2.3", ""},
};

class NumberInWordsCases : public ::testing::TestWithParam<WordsCase> {};

TEST_P(NumberInWordsCases, ExactText)
{
    const WordsCase c = GetParam();
    // Converting to std::string lets gtest print both texts in full when they differ.
    EXPECT_EQ(NumberInWords(QString::fromLatin1(c.number)).toStdString(), std::string(c.words))
        << "number \"" << c.number << "\"";
}

INSTANTIATE_TEST_SUITE_P(Table, NumberInWordsCases, ::testing::ValuesIn(kWords));

TEST(NumberInWordsTest, CompactPadsWithOneSpace)
{
    // The compact form gives the same words but pads each empty part with one space instead of
    // two: 0 gives one space, and 0.01 gives two spaces before "and One ".
    const WordsCase cases[] = {
        {"0", " "},
        {"1", "One "},
        {"0.01", "  and One "},
        {"1.01", "One  and One "},
        {"2015", "Two Thousand Fifteen"},
        {"100", "One Hundred "},
        {"123456789.5", "Twelve Crores Thirty Four Lacs Fifty Six Thousand Seven Hundred Eighty Nine and Fifty "},
        {"1000000000", "Digit excced Maximum limit"},
    };
    for (const WordsCase& c : cases)
        EXPECT_EQ(NumberInWordsCompact(QString::fromLatin1(c.number)).toStdString(), std::string(c.words))
            << "number \"" << c.number << "\"";
}

TEST(NumberInWordsTest, NumbersReadAsTheirShortestText)
{
    // The numeric overloads read the number as its shortest decimal text, so 45.5 becomes the
    // words for 45 and Fifty, and 1e9 is over the limit.
    EXPECT_EQ(NumberInWords(qint64(2015)), "Two Thousand Fifteen");
    EXPECT_EQ(NumberInWords(qint64(0)), "  ");
    EXPECT_EQ(NumberInWords(qint64(1000000000)), "Digit excced Maximum limit");
    EXPECT_EQ(NumberInWords(45.5), "Forty Five and Fifty ");
    EXPECT_EQ(NumberInWords(0.01), "   and One  ");
    EXPECT_EQ(NumberInWords(123456789.5),
              "Twelve Crores Thirty Four Lacs Fifty Six Thousand Seven Hundred Eighty Nine and Fifty ");
    EXPECT_EQ(NumberInWords(1e9), "Digit excced Maximum limit");
    EXPECT_EQ(NumberInWordsCompact(qint64(1)), "One ");
    EXPECT_EQ(NumberInWordsCompact(0.0), " ");
}

TEST(ReplaceAllTest, Cases)
{
    // Replacement is literal and case-sensitive and scans left to right without re-reading
    // inserted text; an empty find or an empty text leaves the text unchanged.
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"Eng-I", "-", "", "EngI"},
        {"a.b.c", ".", " ", "a b c"},
        {"aaa", "a", "aa", "aaaaaa"},      // inserted text is not scanned again
        {"abab", "ab", "ab", "abab"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"ABC", "b", "x", "ABC"},          // case matters
        {"Urdu Urdu", "Urdu", "Ur", "Ur Ur"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(QString::fromLatin1(c.text), QString::fromLatin1(c.find),
                             QString::fromLatin1(c.replacement)),
                  QString::fromLatin1(c.result))
            << c.text << " / " << c.find << " / " << c.replacement;
}

} // namespace
