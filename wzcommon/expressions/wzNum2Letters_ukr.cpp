/*
 * Builds Ukrainian number words group by group, where each group of three digits also decides the
 * form of the scale word after it. The amount text joins such words with currency or fraction
 * nouns, whose form depends on the whole count, and the gender of "one" and "two" has to agree
 * with the noun chosen. The ordinal and counted forms work apart from this: they keep the digits
 * and only pick an ending by case, gender and last digit. Source literals are UTF-8 and pass
 * through one conversion helper.
 */
#include "wzcommon/expressions/wzNum2Letters_ukr.h"

#include "wzcommon/expressions/wzAmountWords.h"

namespace tabulix {

namespace {

const char *const kHundreds[] = {"",         "сто",      "двісті",    "триста",
                                 "чотириста", "п`ятсот",  "шістсот",   "сімсот",
                                 "вісімсот",  "дев`ятсот"};
const char *const kTeens[] = {"десять",     "одинадцять",  "дванадцять",   "тринадцять",
                              "чотирнадцять", "п`ятнадцять", "шістнадцять", "сімнадцять",
                              "вісімнадцять", "дев`ятнадцять"};
const char *const kTensUkr[] = {"",         "",         "двадцять",   "тридцять",   "сорок",
                             "п`ятдесят", "шістдесят", "сімдесят", "вісімдесят", "дев`яносто"};
const char *const kUnits[] = {"",     "один",  "два",  "три",   "чотири",
                              "п`ять", "шість", "сім", "вісім", "дев`ять"};

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The noun form a group asks for: gcOne after a last digit 1, gcFew after 2 to 4, gcMany for the
// rest, with 10 to 19 counted as gcMany.
enum GroupClass { gcOne, gcFew, gcMany };

// Writes the last three digits of `n`; returns the form class of the group.
GroupClass appendGroup(int n, bool feminine, QString &out)
{
    const int hundreds = n / 100 % 10;
    const int tens = n / 10 % 10;
    const int units = n % 10;
    GroupClass cls = gcMany;
    if (hundreds != 0)
        out += u(kHundreds[hundreds]) + QLatin1Char(' ');
    // A teen is one word and takes the many form whatever its last digit: 12 writes "дванадцять"
    // and returns at once, while 22 writes "двадцять", goes on to the unit 2 and returns gcFew.
    if (tens == 1) {
        out += u(kTeens[units]) + QLatin1Char(' ');
        return gcMany;
    }
    if (tens >= 2)
        out += u(kTensUkr[tens]) + QLatin1Char(' ');
    if (units != 0) {
        if (feminine && units == 1)
            out += u("одна ");
        else if (feminine && units == 2)
            out += u("дві ");
        else
            out += u(kUnits[units]) + QLatin1Char(' ');
    }
    if (units == 1)
        cls = gcOne;
    else if (units >= 2 && units <= 4)
        cls = gcFew;
    return cls;
}

struct Forms {
    const char *one;
    const char *few;
    const char *many;
    const char *shortForm;
};

QString formFor(const Forms &forms, bool shortened, qint64 number)
{
    // The short form does not change with the number, so the count is not looked at.
    if (shortened)
        return u(forms.shortForm);
    switch (CountFormOf(number)) {
    case cfOne: return u(forms.one);
    case cfFew: return u(forms.few);
    default: return u(forms.many);
    }
}

const Forms kDollar = {"долар", "долари", "доларів", "дол."};
const Forms kEuro = {"євро", "євро", "євро", "євр."};
const Forms kHryvnia = {"гривня", "гривні", "гривень", "грн."};
const Forms kCent = {"цент", "центи", "центів", "цент."};
const Forms kKopiyka = {"копійка", "копійки", "копійок", "коп."};

const Forms &unitForms(const QString &code)
{
    if (code == QLatin1String("usd"))
        return kDollar;
    if (code == QLatin1String("eur"))
        return kEuro;
    // Any code but "usd" and "eur" means hryvnia here, and kopiyka in subunitForms; the two must
    // stay in step, or units and subunits would come from different currencies.
    return kHryvnia;
}

const Forms &subunitForms(const QString &code)
{
    return code == QLatin1String("usd") || code == QLatin1String("eur") ? kCent : kKopiyka;
}

QString fractionWord(int dimension, qint64 subunits)
{
    static const char *const words[][2] = {
        {"десята", "десятих"},         {"сота", "сотих"},
        {"тисячна", "тисячних"},       {"десятитисячна", "десятитисячних"},
        {"стотисячна", "стотисячних"}, {"мільйонна", "мільйонних"}};
    // The dimension is the number of decimal places and picks the row: 2 with a count of one gives
    // "сота", with 25 "сотих". Outside 1 to 6 there is no word, and the caller's blank is left at
    // the end.
    if (dimension < 1 || dimension > 6)
        return QString();
    return u(words[dimension - 1][CountFormOf(subunits) == cfOne ? 0 : 1]);
}

QString wordsOf(qint64 number, const QString &code)
{
    return UkrainianNumberWords(number, code).trimmed();
}

} // namespace

QString UkrainianNumberWords(qint64 number, const QString &currencyCode)
{
    static const Forms scales[] = {{"мільярд", "мільярди", "мільярдів", ""},
                                   {"мільйон", "мільйони", "мільйонів", ""},
                                   {"тисяча", "тисячі", "тисяч", ""}};
    // Must list the same codes that unitForms gives a masculine or neuter noun. Hryvnia, kopiyka
    // and the fraction words are feminine, so other codes and the empty one use "одна" and "дві".
    const bool masculineCurrency =
        currencyCode == QLatin1String("usd") || currencyCode == QLatin1String("eur");
    QString out;
    const qint64 groups[] = {number / 1000000000, number % 1000000000 / 1000000,
                             number % 1000000 / 1000};
    const bool present[] = {number >= 1000000000, number % 1000000000 >= 1000000,
                            number % 1000000 >= 1000};
    for (int i = 0; i < 3; ++i) {
        // An absent group must write no scale word either, or 1000005 would get a stray "тисяч"
        // between its parts.
        if (!present[i])
            continue;
        // Тисяча is feminine whatever is counted.
        const bool feminine = i == 2;
        // For 21005 the thousands group is 21: it writes "двадцять одна " and returns gcOne, so
        // "тисяча " follows, and the last group adds "п`ять ".
        const GroupClass cls = appendGroup(int(groups[i] % 1000), feminine, out);
        const Forms &f = scales[i];
        out += u(cls == gcOne ? f.one : cls == gcFew ? f.few : f.many) + QLatin1Char(' ');
    }
    appendGroup(int(number % 1000), !masculineCurrency, out);
    // Nothing has been written only when every group was zero.
    if (out.isEmpty())
        return u("Нуль ");
    return out;
}

QString UkrainianAmountInWords(const QString &options, double amount)
{
    const TAmountWordsOptions opts = ReadAmountWordsOptions(options);
    const TAmountParts parts = SplitAmount(opts, amount);
    const QString &code = opts.CurrencyCode;
    // Fraction wording needs an empty currency code; with a code the currency nouns win and the
    // type has no effect.
    const bool fraction = code.isEmpty() && opts.Type == QLatin1String("fraction");

    QString result = parts.zero ? u("нуль") : wordsOf(parts.units, code);
    if (!code.isEmpty())
        result += QLatin1Char(' ') + formFor(unitForms(code), opts.UnitsShortened, parts.units);
    else if (fraction)
        result += QLatin1Char(' ') + u(CountFormOf(parts.units) == cfOne ? "ціла" : "цілих");
    if (parts.writeSubunits) {
        result += opts.UnitsSubunitsSeparator;
        result += opts.ProcessSubunits ? wordsOf(parts.subunits, code) : parts.subunitDigits;
        if (!code.isEmpty())
            result += QLatin1Char(' ')
                      + formFor(subunitForms(code), opts.SubUnitsShortened, parts.subunits);
        else if (fraction)
            result += QLatin1Char(' ') + fractionWord(parts.dimension, parts.subunits);
    }
    if (parts.negative)
        result.prepend(u("мінус "));
    return result;
}

QString UkrainianOrdinalNumeral(int number, QChar caseLetter, QChar genderLetter)
{
    // Rows: cases A..F; columns: feminine, neuter, masculine.
    static const char *const endings[6][3] = {
        {"а", "е", "й"},    {"ої", "го", "го"}, {"ій", "му", "му"},
        {"у", "й", "е"},    {"ою", "им", "им"}, {"ій", "му", "му"}};
    const char16_t c = caseLetter.toUpper().unicode();
    // A letter outside A to F falls back to row 0. Case C is row 2, so 5 with gender N becomes
    // "5-му".
    const int row = c >= u'A' && c <= u'F' ? c - u'A' : 0;
    const char16_t g = genderLetter.toUpper().unicode();
    const int column = g == u'F' ? 0 : g == u'N' ? 1 : 2;
    return QString::number(number) + QLatin1Char('-') + u(endings[row][column]);
}

QString UkrainianQuantitativeNumeral(int number, QChar caseLetter, QChar genderLetter)
{
    const char16_t c = caseLetter.toUpper().unicode();
    if (c < u'B' || c > u'F')
        return QString::number(number);
    QString result = QString::number(number) + QLatin1Char('-');
    if (c != u'F')
        return result;
    // Tested before the last digit, so that 12 becomes "12-и" and not "12-х"; 23 is past the
    // range, goes by its last digit 3 and becomes "23-х".
    if (number >= 5 && number <= 20)
        return result + u("и");
    // Widened first, because the lowest int cannot change its sign in 32 bits.
    const int last = int((number < 0 ? -qint64(number) : number) % 10);
    if (last == 1)
        return result + u(genderLetter == QLatin1Char('F') ? "й" : "му");
    if (last >= 2 && last <= 4)
        return result + u("х");
    return result + u("и");
}

} // namespace tabulix
