/*
 * Spells an amount by splitting it into billions, millions, thousands and a rest, with one helper
 * writing each group below a thousand. EnglishAmountInWords reads the options first, has
 * SplitAmount cut the amount into units and subunits, then builds the text from left to right and
 * puts the sign in front last. Ordinals stay in digits and only get a suffix.
 */
#include "wzcommon/expressions/wzNum2Letters_eng.h"

#include "wzcommon/expressions/wzAmountWords.h"

#include <QStringList>

namespace tabulix {

namespace {

const char *const kOnes[] = {"",        "one",     "two",       "three",    "four",
                             "five",    "six",     "seven",     "eight",    "nine",
                             "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                             "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char *const kTensEng[] = {"",      "",      "twenty",  "thirty", "forty",
                             "fifty", "sixty", "seventy", "eighty", "ninety"};

// Takes 0 to 999 and adds nothing for 0. For 342 it writes "three hundred", goes on with 42 for
// "forty" and with 2 for "two"; 15 passes the tens table by, since kOnes reaches nineteen.
void appendBelowThousand(int n, QStringList &words)
{
    if (n >= 100) {
        words << QLatin1String(kOnes[n / 100]) << QStringLiteral("hundred");
        n %= 100;
    }
    if (n >= 20) {
        words << QLatin1String(kTensEng[n / 10]);
        n %= 10;
    }
    if (n > 0)
        words << QLatin1String(kOnes[n]);
}

struct CurrencyNames {
    const char *unit;
    const char *subunit;
};

CurrencyNames currencyNames(const QString &code)
{
    if (code == QLatin1String("uah"))
        return {"hryvnia", "kopiyka"};
    if (code == QLatin1String("eur"))
        return {"euro", "cent"};
    // Any other code gets the dollar names, the empty one too; the caller writes no names for an
    // empty code.
    return {"dollar", "cent"};
}

// English counts in the plural for everything but exactly one.
QString countedName(const char *name, qint64 number)
{
    QString result = QLatin1String(name);
    if (number != 1)
        result += QLatin1Char('s');
    return result;
}

QString wordsOrZero(qint64 number)
{
    return number == 0 ? QStringLiteral("zero") : EnglishNumberWords(number);
}

} // namespace

QString EnglishNumberWords(qint64 number)
{
    if (number <= 0)
        return QString();
    static const struct {
        qint64 size;
        const char *name;
    } scales[] = {{1000000000, "billion"}, {1000000, "million"}, {1000, "thousand"}};
    QStringList words;
    qint64 rest = number;
    for (const auto &scale : scales) {
        // With 2000015 the billions are skipped, the millions give "two million" and leave 15, the
        // thousands are skipped, and the call after the loop writes "fifteen".
        if (rest >= scale.size) {
            appendBelowThousand(int(rest / scale.size % 1000), words);
            words << QLatin1String(scale.name);
            rest %= scale.size;
        }
    }
    appendBelowThousand(int(rest), words);
    return words.join(QLatin1Char(' '));
}

QString EnglishAmountInWords(const QString &options, double amount)
{
    const TAmountWordsOptions opts = ReadAmountWordsOptions(options);
    const TAmountParts parts = SplitAmount(opts, amount);
    const CurrencyNames names = currencyNames(opts.CurrencyCode);

    QString result = parts.zero ? QStringLiteral("zero") : wordsOrZero(parts.units);
    if (!opts.CurrencyCode.isEmpty())
        result += QLatin1Char(' ') + countedName(names.unit, parts.units);
    if (parts.writeSubunits) {
        result += opts.UnitsSubunitsSeparator;
        result += opts.ProcessSubunits ? wordsOrZero(parts.subunits) : parts.subunitDigits;
        if (!opts.CurrencyCode.isEmpty())
            result += QLatin1Char(' ') + countedName(names.subunit, parts.subunits);
    }
    if (parts.negative)
        result.prepend(QStringLiteral("minus "));
    return result;
}

QString EnglishOrdinal(int number)
{
    // Widened before the sign change, because the lowest int has no positive counterpart in 32
    // bits.
    const qint64 n = number < 0 ? -qint64(number) : number;
    const char *suffix = "th";
    // 11, 12 and 13 keep "th" in every hundred: 112 leaves 12 and misses the switch, while 122
    // leaves 22 and gets "nd".
    if (n % 100 < 11 || n % 100 > 13) {
        switch (n % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    return QString::number(number) + QLatin1String(suffix);
}

QString EnglishCardinalText(int)
{
    return QString();
}

} // namespace tabulix
