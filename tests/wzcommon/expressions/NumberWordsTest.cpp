/*
 * Fixes the exact wording of numbers and amounts in English and Ukrainian, down to blanks and
 * capitals. The number functions spell a bare integer. The amount functions take an option string
 * and a double, round it, split it into units and subunits and add the names of the currency or
 * fraction. Ordinals and the Ukrainian count forms, on which the endings of nouns depend, are
 * checked separately. Most tests are tables run in a loop that prints the failing row's input.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/expressions/wzAmountWords.h"
#include "wzcommon/expressions/wzNum2Letters_eng.h"
#include "wzcommon/expressions/wzNum2Letters_ukr.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

struct WordsCase {
    qint64 number;
    const char *words;
};

// The options are Name=value pairs separated by "|"; an empty string means no currency and two
// decimals.
struct AmountCase {
    const char *options;
    double amount;
    const char *words;
};

using test::s;

} // namespace

TEST(NumberWordsEnglishTest, Cardinals)
{
    // Zero gives an empty string here; the word "zero" appears only in the amount functions.
    // Groups that are zero are skipped, so 1000001 goes straight from "million" to "one".
    const WordsCase cases[] = {
        {0, ""},
        {1, "one"},
        {13, "thirteen"},
        {20, "twenty"},
        {21, "twenty one"},
        {99, "ninety nine"},
        {100, "one hundred"},
        {115, "one hundred fifteen"},
        {20000, "twenty thousand"},
        {100000, "one hundred thousand"},
        {1000001, "one million one"},
        {1001000, "one million one thousand"},
        {2147483647, "two billion one hundred forty seven million four hundred eighty three "
                     "thousand six hundred forty seven"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(EnglishNumberWords(c.number)), c.words) << c.number;
}

// Subunits appear as digits padded to their width unless ProcessSubunits asks for words, and zero
// subunits are left out unless ShowZeroSubunits is set. A negative amount is spelled from its
// absolute value behind "minus".
TEST(NumberWordsEnglishTest, Amounts)
{
    // With a currency, rounding happens twice: at SubunitsDimension=3, 1.2346 becomes 1.235 and
    // then 24 cents, while at 4 places 1.2349 stays and gives 23. In the same way 1.996 reaches
    // 100 cents, which carries into "two dollars" and leaves a visible 00. Without a currency the
    // first rounding decides alone, so 1.2346 reads "one 235" and 0.001 is plain "zero". A
    // negative dimension acts like 0 in the case shown. When an option is repeated, the first one
    // counts.
    const AmountCase cases[] = {
        {"CurrencyCode=usd|ProcessSubunits=true", 12.5, "twelve dollars fifty cents"},
        {"CurrencyCode=usd", 12.5, "twelve dollars 50 cents"},
        {"CurrencyCode=eur", 1, "one euro"},
        {"CurrencyCode=USD", 0.5, "zero dollars 50 cents"},
        {"", -3, "minus three"},
        {"", 0, "zero"},
        {"CurrencyCode=usd|ShowZeroSubunits=true", 5, "five dollars 00 cents"},
        {"CurrencyCode=usd|ShowZeroSubunits=true|ProcessSubunits=true", 5,
         "five dollars zero cents"},
        {"CurrencyCode=uah|ProcessSubunits=true", 2.01, "two hryvnias one kopiyka"},
        {"CurrencyCode=gbp", 1.21, "one dollar 21 cents"},
        // Plural for everything but exactly one.
        {"CurrencyCode=usd", 21, "twenty one dollars"},
        {"CurrencyCode=usd|ProcessSubunits=true", 11.11, "eleven dollars eleven cents"},
        // Without a currency the fraction shows in the kept decimals.
        {"", 12.5, "twelve 50"},
        {"SubunitsDimension=3", 1.2346, "one 235"},
        {"SubunitsDimension=0", 7.6, "eight"},
        {"SubunitsDimension=-4", 7.4, "seven"},
        {"SubunitsDimension=0|ProcessSubunits=true|ShowZeroSubunits=true", 7, "seven zero"},
        // A currency rounds to the option's places but counts hundredths.
        {"CurrencyCode=usd|SubunitsDimension=3", 1.2346, "one dollar 24 cents"},
        {"CurrencyCode=usd|SubunitsDimension=4", 1.2349, "one dollar 23 cents"},
        {"CurrencyCode=usd|SubunitsDimension=3", 1.996, "two dollars 00 cents"},
        {"CurrencyCode=usd|UnitsSubunitsSeparator= and |ProcessSubunits=true", 3.1,
         "three dollarsandten cents"},
        {"CurrencyCode=usd|UnitsSubunitsSeparator=", 3.1, "three dollars 10 cents"},
        // Names ignore case and blanks, values are trimmed, flags need "true".
        {" currencycode = usd | processsubunits = TRUE ", 3.1, "three dollars ten cents"},
        {"CurrencyCode=usd|ProcessSubunits=yes", 3.1, "three dollars 10 cents"},
        {"CurrencyCode=usd|CurrencyCode=eur", 2, "two dollars"},
        {"junk|CurrencyCode=eur", 2, "two euros"},
        {"", -0.25, "minus zero 25"},
        {"", 0.001, "zero"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(EnglishAmountInWords(QString::fromUtf8(c.options), c.amount)), c.words)
            << c.options << " " << c.amount;
}

TEST(NumberWordsEnglishTest, AmountsIgnoreTheDecimalSeparatorInForce)
{
    ScopedFormatSettings guard;
    // Comma and point trade their usual English roles here, so code that turned the amount into
    // text by these settings and then looked for a point would split 1234.5 wrongly.
    guard->DecimalSeparator = QLatin1Char(',');
    guard->ThousandSeparator = QLatin1Char('.');
    EXPECT_EQ(s(EnglishAmountInWords(QStringLiteral("CurrencyCode=usd"), 1234.5)),
              "one thousand two hundred thirty four dollars 50 cents");
    EXPECT_EQ(s(UkrainianAmountInWords(QString(), 1.25)), "одна 25");
}

TEST(NumberWordsEnglishTest, BadInputRaisesConversionError)
{
    EXPECT_THROW(EnglishAmountInWords(QStringLiteral("SubunitsDimension=two"), 1), EConvertError);
    EXPECT_THROW(EnglishAmountInWords(QStringLiteral("SubunitsDimension=1.5"), 1), EConvertError);
    EXPECT_THROW(UkrainianAmountInWords(QStringLiteral("SubunitsDimension=x"), 1), EConvertError);
    // 3e9 lies above 2147483647, the largest amount accepted, which the last line of this test
    // shows to pass.
    EXPECT_THROW(EnglishAmountInWords(QString(), 3e9), EConvertError);
    // The limit holds for subunits too: 0.5 at 12 places makes 500000000000 of them, too many to
    // be spelled.
    EXPECT_THROW(EnglishAmountInWords(QStringLiteral("SubunitsDimension=12|ProcessSubunits=true"),
                                      0.5),
                 EConvertError);
    EXPECT_NO_THROW(EnglishAmountInWords(QString(), 2147483647));
}

TEST(NumberWordsEnglishTest, OrdinalsAndCountedForm)
{
    // The ending follows the last digit, except that 11, 12 and 13 take "th", also at the end of
    // larger numbers such as 111. The sign plays no part, so -1 gives "-1st".
    const WordsCase cases[] = {{1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},
                               {11, "11th"},   {12, "12th"},   {13, "13th"},   {21, "21st"},
                               {102, "102nd"}, {111, "111th"}, {112, "112th"}, {123, "123rd"},
                               {0, "0th"},     {-1, "-1st"}};
    for (const auto &c : cases)
        EXPECT_EQ(s(EnglishOrdinal(int(c.number))), c.words);
    EXPECT_TRUE(EnglishCardinalText(5).isEmpty());
}

TEST(NumberWordsUkrainianTest, Cardinals)
{
    // The words keep a trailing blank, and only zero is capitalised. One and two agree in gender
    // with what is counted: feminine without a currency or for uah, masculine for usd and eur.
    // Thousands are feminine whatever the currency, and millions and milliards masculine, so 2002
    // with usd has "дві тисячі" but ends in "два". The group noun follows its own count: 21000
    // takes "тисяча", 2000 "тисячі" and 11000 "тисяч".
    const struct {
        qint64 number;
        const char *code;
        const char *words;
    } cases[] = {
        {0, "", "Нуль "},
        {1, "", "одна "},
        {2, "usd", "два "},
        {2, "eur", "два "},
        {2, "uah", "дві "},
        {5, "", "п`ять "},
        {11, "", "одинадцять "},
        {21, "", "двадцять одна "},
        {21, "usd", "двадцять один "},
        {90, "", "дев`яносто "},
        {512, "", "п`ятсот дванадцять "},
        {1000, "", "одна тисяча "},
        {2000, "", "дві тисячі "},
        {2000, "usd", "дві тисячі "},
        {2002, "usd", "дві тисячі два "},
        {5000, "", "п`ять тисяч "},
        {10000, "", "десять тисяч "},
        {11000, "", "одинадцять тисяч "},
        {21000, "", "двадцять одна тисяча "},
        {100000, "", "сто тисяч "},
        {2000000, "", "два мільйони "},
        {1000001, "", "один мільйон одна "},
        {5000000, "", "п`ять мільйонів "},
        {1000005000, "", "один мільярд п`ять тисяч "},
        {2147483647, "",
         "два мільярди сто сорок сім мільйонів чотириста вісімдесят три тисячі шістсот сорок "
         "сім "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(UkrainianNumberWords(c.number, QString::fromUtf8(c.code))), c.words)
            << c.number;
}

TEST(NumberWordsUkrainianTest, Amounts)
{
    // Units and subunits each choose their noun form by their own count, so 3.14 gives "гривні"
    // but "копійок". Type=fraction names the decimals by their number of places and pads the
    // digits to that width, so 0.011 at three places shows 011. Seven places have no name, which
    // leaves a trailing blank. A currency code takes precedence over Type=fraction. Zero is lower
    // case when it stands alone, but capitalised before a fraction or a currency.
    const AmountCase cases[] = {
        {"", 21, "двадцять одна"},
        {"CurrencyCode=usd", 21, "двадцять один долар"},
        {"", 1000, "одна тисяча"},
        {"", 2000000, "два мільйони"},
        {"CurrencyCode=uah", 15, "п`ятнадцять гривень"},
        {"CurrencyCode=uah", 22, "двадцять дві гривні"},
        {"CurrencyCode=uah", 11, "одинадцять гривень"},
        {"CurrencyCode=uah|ProcessSubunits=true", 1.01, "одна гривня одна копійка"},
        {"CurrencyCode=uah|ProcessSubunits=true", 3.14, "три гривні чотирнадцять копійок"},
        {"CurrencyCode=usd|ProcessSubunits=true", 2.02, "два долари два центи"},
        {"CurrencyCode=eur|ProcessSubunits=true", 5.21, "п`ять євро двадцять один цент"},
        {"CurrencyCode=uah|UnitsShortened=true|SubUnitsShortened=true", 7.5, "сім грн. 50 коп."},
        {"CurrencyCode=usd|UnitsShortened=true", 7.5, "сім дол. 50 центів"},
        {"CurrencyCode=eur|SubUnitsShortened=true", 1.01, "один євро 01 цент."},
        {"Type=fraction|ProcessSubunits=true", 1.25, "одна ціла двадцять п`ять сотих"},
        {"Type=fraction", 1.25, "одна ціла 25 сотих"},
        {"Type=fraction|ProcessSubunits=true|SubunitsDimension=1", 2.1, "дві цілих одна десята"},
        {"Type=fraction|SubunitsDimension=3", 0.011, "Нуль цілих 011 тисячних"},
        {"Type=FRACTION|SubunitsDimension=7", 0.5, "Нуль цілих 5000000 "},
        // Eleven takes the plural like every number ending in 11.
        {"Type=fraction|ProcessSubunits=true", 11.11, "одинадцять цілих одинадцять сотих"},
        {"Type=fraction|CurrencyCode=uah", 1.5, "одна гривня 50 копійок"},
        {"", 0, "нуль"},
        {"", 0.5, "Нуль 50"},
        {"CurrencyCode=uah|ShowZeroSubunits=true|ProcessSubunits=true", 3, "три гривні Нуль копійок"},
        {"", -2, "мінус дві"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(UkrainianAmountInWords(QString::fromUtf8(c.options), c.amount)), c.words)
            << c.options << " " << c.amount;
}

TEST(NumberWordsUkrainianTest, OrdinalEndings)
{
    // Rows A..F, columns feminine, neuter, masculine.
    const char *const expected[6][3] = {{"а", "е", "й"},    {"ої", "го", "го"},
                                        {"ій", "му", "му"}, {"у", "й", "е"},
                                        {"ою", "им", "им"}, {"ій", "му", "му"}};
    const char genders[3] = {'F', 'N', 'M'};
    // Rows map to the case letters by offset from "A", so row 2 asks for "C"; the order of the
    // table is therefore part of the test.
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QChar caseLetter(char16_t(u'A' + row));
            const QString want = QStringLiteral("7-") + QString::fromUtf8(expected[row][col]);
            EXPECT_EQ(s(UkrainianOrdinalNumeral(7, caseLetter, QLatin1Char(genders[col]))), s(want));
            // Lower-case letters select the same forms.
            EXPECT_EQ(s(UkrainianOrdinalNumeral(7, caseLetter.toLower(),
                                                QChar(genders[col]).toLower())),
                      s(want));
        }
    }
    EXPECT_EQ(s(UkrainianOrdinalNumeral(5, QLatin1Char('B'), QLatin1Char('M'))), "5-го");
    // An unknown or null case letter is treated as A and an unknown or null gender as masculine,
    // which together give "й".
    EXPECT_EQ(s(UkrainianOrdinalNumeral(5, QLatin1Char('Z'), QLatin1Char('Q'))), "5-й");
    EXPECT_EQ(s(UkrainianOrdinalNumeral(5, QChar(), QChar())), "5-й");
}

TEST(NumberWordsUkrainianTest, QuantitativeForms)
{
    // Only case F, in either letter case, adds an ending taken from the number: 24 ends in 4 and
    // gets "-х", while 11, 20 and 27 get "-и". Gender matters for numbers ending in 1 other than
    // 11. It is compared exactly, so a lower-case "f" gets the "-му" of the masculine, unlike in
    // the ordinal function. Case A and an unknown letter return the bare number.
    const struct {
        int number;
        char caseLetter;
        char gender;
        const char *text;
    } cases[] = {
        {3, 'A', 'M', "3"},    {3, 'x', 'M', "3"},     {3, 'F', 'M', "3-х"},
        {3, 'f', 'M', "3-х"},  {3, 'B', 'M', "3-"},    {3, 'E', 'F', "3-"},
        {1, 'F', 'F', "1-й"},  {1, 'F', 'f', "1-му"},  {1, 'F', 'M', "1-му"},
        {21, 'F', 'F', "21-й"}, {5, 'F', 'M', "5-и"},  {11, 'F', 'F', "11-и"},
        {20, 'F', 'M', "20-и"}, {24, 'F', 'M', "24-х"}, {27, 'F', 'M', "27-и"},
        {0, 'F', 'M', "0-и"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(UkrainianQuantitativeNumeral(c.number, QLatin1Char(c.caseLetter),
                                                 QLatin1Char(c.gender))),
                  c.text)
            << c.number << c.caseLetter << c.gender;
}

TEST(NumberWordsTest, CountForms)
{
    // The last digit decides, 1 for cfOne and 2 to 4 for cfFew, unless the last two digits are 11
    // to 14, which take cfMany. So 101 is cfOne, but 111 leaves 11 and is cfMany; 0 is cfMany as
    // well.
    const struct {
        qint64 n;
        TCountForm form;
    } cases[] = {{1, cfOne},  {21, cfOne},  {101, cfOne}, {11, cfMany}, {111, cfMany},
                 {2, cfFew},  {4, cfFew},   {34, cfFew},  {12, cfMany}, {14, cfMany},
                 {0, cfMany}, {5, cfMany},  {20, cfMany}};
    for (const auto &c : cases)
        EXPECT_EQ(CountFormOf(c.n), c.form) << c.n;
}
