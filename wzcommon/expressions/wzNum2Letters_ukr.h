#pragma once

// Numbers and money amounts in Ukrainian words; ordinal and counted forms.
// The apostrophe inside words such as "п`ять" is the grave accent, as stored
// texts have always had it.

#include <QChar>
#include <QString>

namespace tabulix {

// 0 .. 2147483647 as words, each followed by a blank; "Нуль " for 0. One and
// two are feminine before "тисяча" and in the last group, except that the
// last group is masculine for the currency codes "usd" and "eur". Callers
// trim.
QString UkrainianNumberWords(qint64 number, const QString &currencyCode = QString());

// options: see ReadAmountWordsOptions (also UnitsShortened,
// SubUnitsShortened, Type=fraction). Throws EConvertError like the English
// form.
QString UkrainianAmountInWords(const QString &options, double amount);

// caseLetter A..F (nominative .. locative; anything else is A);
// genderLetter F, N, anything else masculine. "5-го".
QString UkrainianOrdinalNumeral(int number, QChar caseLetter, QChar genderLetter);

// "3" in case A; "3-х" in case F; "3-" in the other cases.
QString UkrainianQuantitativeNumeral(int number, QChar caseLetter, QChar genderLetter);

} // namespace tabulix
