#pragma once

// Numbers and money amounts in English words; ordinals in digits.

#include <QString>

namespace tabulix {

// 1 .. 999999999999 in words separated by single blanks ("one million one");
// 0 and negative numbers give the empty text.
QString EnglishNumberWords(qint64 number);

// options: see ReadAmountWordsOptions. "twelve dollars fifty cents".
// Throws EConvertError for a bad SubunitsDimension or a whole part beyond
// 32 bits.
QString EnglishAmountInWords(const QString &options, double amount);

// "1st", "2nd", "11th", "112th".
QString EnglishOrdinal(int number);

// English has no counted form of a number: always empty.
QString EnglishCardinalText(int number);

} // namespace tabulix
