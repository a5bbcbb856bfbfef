// Amounts, marks and dates of birth in English words with the South Asian grouping
// (Thousand, Lacs, Crores), as printed on certificates and result cards, and the plain
// replace-all used to normalise short names.
#pragma once

#include <QString>

namespace school {

// The text returned for values above 999999999.99.
inline constexpr const char* kNumberInWordsLimitText = "Digit excced Maximum limit";

// The number in words, e.g. "2015" gives "Two Thousand Fifteen" and "123456789.5" gives
// "Twelve Crores Thirty Four Lacs Fifty Six Thousand Seven Hundred Eighty Nine and Fifty ".
// The printed layouts rely on the exact spacing: a tens word keeps its trailing space,
// a group name is padded on both sides, 0 gives two spaces and 1 gives "One" + two spaces.
// Two digits after the point are read as a second number after " and " (".5" reads as 50,
// further digits are ignored). A text that is not a non-negative decimal number gives "".
QString NumberInWords(const QString& number);
QString NumberInWords(qint64 number);
QString NumberInWords(double number);

// The same words with one space where NumberInWords pads with two: 0 gives " ",
// 1 gives "One " and a fraction of 1 gives " and One ".
QString NumberInWordsCompact(const QString& number);
QString NumberInWordsCompact(qint64 number);
QString NumberInWordsCompact(double number);

// Every occurrence of `find` replaced by `replacement`, left to right, without scanning the
// inserted text again (case-sensitive). The text comes back unchanged when it is empty, when
// `find` is empty, or when `find` equals `replacement`.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);

} // namespace school
