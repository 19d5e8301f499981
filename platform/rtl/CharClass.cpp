/*
 * Decides whether a code point may start or continue a name by testing its Unicode category
 * against bit masks built at compile time.
 */
#include "platform/rtl/CharClass.h"

#include <QChar>

namespace tabulix {

namespace {

constexpr quint64 bit(QChar::Category c)
{
    return quint64(1) << c;
}

constexpr quint64 kStart = bit(QChar::Letter_Uppercase) | bit(QChar::Letter_Lowercase)
                           | bit(QChar::Letter_Titlecase) | bit(QChar::Letter_Modifier)
                           | bit(QChar::Letter_Other) | bit(QChar::Number_Letter);
// An underscore is connector punctuation, so it can continue a name but not start one.
constexpr quint64 kPart = kStart | bit(QChar::Other_Format) | bit(QChar::Mark_NonSpacing)
                          | bit(QChar::Mark_SpacingCombining) | bit(QChar::Number_DecimalDigit)
                          | bit(QChar::Punctuation_Connector);

} // namespace

bool IsUnicodeIdentifierStart(char32_t codePoint)
{
    return (kStart & bit(QChar::category(codePoint))) != 0;
}

bool IsUnicodeIdentifierPart(char32_t codePoint)
{
    return (kPart & bit(QChar::category(codePoint))) != 0;
}

} // namespace tabulix
