// Number formatting and parsing, for the cases the fixture table cannot
// show: where the classic rules differ from the independent implementation,
// the values that are no numbers, errors and integer parsing.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tabulix;

namespace {

using test::s;

// Both separators have to change together: the invariant settings group with a comma, so replacing
// only the decimal separator would leave one character with two meanings.
FormatSettings commaSettings()
{
    FormatSettings fs = FormatSettings::invariant();
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    return fs;
}

// The tables can hold NaN because they compare formatted text. As a number NaN never equals
// itself, which is why the parsing test checks it with std::isnan outside its table.
const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(FormatNumber, FloatToStrGeneralForm)
{
    const FormatSettings fs = FormatSettings::invariant();
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0.1 + 0.2, "0.3"},      {1e20, "1E20"},          {1.5e-5, "1.5E-5"},
        {1e-5, "1E-5"},          {0.0001, "0.0001"},      {0.00012345, "0.00012345"},
        {1e15, "1E15"},          {123456789012345.0, "123456789012345"},
        {-0.0, "0"},             {-2.5, "-2.5"},          {1.0 / 3, "0.333333333333333"},
        {NaN, "NAN"},            {Inf, "INF"},            {-Inf, "-INF"},
        {5e-324, "4.94065645841247E-324"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(FloatToStr(c.value, fs)), c.text) << c.value;
    // The general form takes the decimal separator from the settings but never groups, so no '.'
    // appears after the 1.
    EXPECT_EQ(s(FloatToStr(-1234.5, commaSettings())), "-1234,5");
}

TEST(FormatNumber, FloatToStrFClassicRules)
{
    const FormatSettings fs = FormatSettings::invariant();
    // The meaning of digits depends on the format: decimals for ffFixed, ffNumber and ffCurrency,
    // the least number of exponent digits for ffExponent and ffGeneral. Precision is applied
    // first: 1234567.891 at 7 digits becomes 1234568, and the two decimals are then filled with
    // zeros. A value with more integer digits than the precision, such as 1e20 at 15, falls back
    // to the general form even under ffFixed.
    const struct {
        double value;
        TFloatFormat format;
        int precision, digits;
        const char *text;
    } cases[] = {
        {1.0, ffExponent, 15, 0, "1.00000000000000E+0"},
        {0.0, ffExponent, 4, 2, "0.000E+00"},
        {-1234.5, ffExponent, 3, 3, "-1.23E+003"},
        {1e20, ffFixed, 15, 2, "1E20"},
        {1234567.891, ffFixed, 7, 2, "1234568.00"},
        {1.005, ffFixed, 15, 2, "1.00"},     // the double lies below the tie
        {0.125, ffFixed, 15, 2, "0.13"},     // an exact tie rounds away from zero
        {-0.125, ffFixed, 15, 2, "-0.13"},
        {-0.001, ffFixed, 15, 2, "0.00"},    // no sign on a value rounded to zero
        {-0.001, ffCurrency, 15, 0, "$0"},
        {1234567.5, ffNumber, 15, 1, "1,234,567.5"},
        {1e20, ffGeneral, 15, 4, "1E0020"},
        {0.1, ffGeneral, 18, 0, "0.100000000000000006"},
        {0.5, ffGeneral, 0, 0, "0.5"},       // precision is at least 1
        {NaN, ffFixed, 15, 2, "NAN"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(FloatToStrF(c.value, c.format, c.precision, c.digits, fs)), c.text)
            << c.value << " format " << c.format << "," << c.precision << "," << c.digits;
}

TEST(FormatNumber, CurrencyPatterns)
{
    FormatSettings fs = FormatSettings::invariant();
    fs.CurrencyString = QStringLiteral("EUR");
    // The position in the array is the NegCurrFormat number itself, so the order of these strings
    // is part of the expectation. The sign, the currency string and the space are placed by the
    // pattern alone; the digits stay 1.5 throughout.
    const char *negative[16] = {"(EUR1.5)", "-EUR1.5",  "EUR-1.5",  "EUR1.5-",
                                "(1.5EUR)", "-1.5EUR",  "1.5-EUR",  "1.5EUR-",
                                "-1.5 EUR", "-EUR 1.5", "1.5 EUR-", "EUR 1.5-",
                                "EUR -1.5", "1.5- EUR", "(EUR 1.5)", "(1.5 EUR)"};
    for (int f = 0; f < 16; ++f) {
        fs.NegCurrFormat = f;
        EXPECT_EQ(s(FloatToStrF(-1.5, ffCurrency, 15, 1, fs)), negative[f]) << f;
    }
    // NegCurrFormat is still 15 from the loop above, which must not matter here because a positive
    // amount is laid out by CurrencyFormat only.
    const char *positive[4] = {"EUR1.5", "1.5EUR", "EUR 1.5", "1.5 EUR"};
    for (int f = 0; f < 4; ++f) {
        fs.CurrencyFormat = f;
        EXPECT_EQ(s(FloatToStrF(1.5, ffCurrency, 15, 1, fs)), positive[f]) << f;
    }
}

TEST(FormatNumber, FormatFloatClassicRules)
{
    // A mask holds up to three sections split by ';', for positive, negative and zero values. The
    // section is chosen before rounding: -0.001 under "0.00;(0.00)" takes the negative one and
    // gives (0.00), although its digits round to zero. When the positive section that stands in
    // for a missing one is empty too, the general form is used, so ";;" shows -2.5 as it is. In
    // the 20-decimal row, 0.1 is rounded to 18 significant digits, 0.100000000000000006, and two
    // zeros fill the rest.
    const FormatSettings fs = FormatSettings::invariant();
    const struct {
        const char *mask;
        double value;
        const char *text;
    } cases[] = {
        // empty negative or zero sections use the positive one
        {"0.00;;\"Z\"", -1, "-1.00"},
        {"0.0;", -1, "-1.0"},
        {"0.0;;", 0, "0.0"},
        {";\"neg\";", 0, "0"},
        {"", 1.5, "1.5"},
        {";;", -2.5, "-2.5"},
        // the sign of zero is never shown; a value rounded to zero keeps its sign
        {"0.00", -0.0, "0.00"},
        {"0.00", -0.001, "-0.00"},
        {"0.00;(0.00)", -0.001, "(0.00)"},
        // half away from zero
        {"0", 0.5, "1"},
        {"0", -0.5, "-1"},
        {"0", 2.5, "3"},
        {"0.00", 1.005, "1.00"},
        // exponent forms
        {"0.0E+", 1234.5, "1.2E+3"},
        {"0.00E-00", 0.00123, "1.23E-03"},
        {"0.00E+00 \"m\"", 12345, "1.23E+04 m"},
        // 18 significant digits, zeros beyond them; 1E18 and up in the general form
        {"0.00000000000000000000", 0.1, "0.10000000000000000600"},
        {"0", 999999999999999872.0, "999999999999999872"},
        {"0", 1e18, "1E18"},
        {"#,##0.00", 1e300, "1E300"},
        // literals, also with ';' and placeholders inside quotes
        {"\"0;x\" 0", 5, "0;x 5"},
        {"'a''b' 0", 5, "ab 5"},
        {"0 \"unterminated", 5, "5 unterminated"},
        {"#,##0.00", NaN, "NAN"},
        {"#,##0.00", -Inf, "-INF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(FormatFloat(QString::fromUtf8(c.mask), c.value, fs)), c.text)
            << "mask '" << c.mask << "' value " << c.value;
}

TEST(FormatNumber, FormatFloatLongMasksAndSeparators)
{
    // Masks far longer than the 18 significant digits must still yield one character for each '0':
    // 70 zeros around the value 1 give 69 zeros and the 1.
    const QString seventy(70, QLatin1Char('0'));
    EXPECT_EQ(FormatFloat(seventy, 1), QString(69, QLatin1Char('0')) + QLatin1Char('1'));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.") + seventy, 0.5),
              QStringLiteral("0.5") + QString(69, QLatin1Char('0')));
    // In the mask ',' and '.' are fixed symbols for grouping and the decimal point; the settings
    // decide only which characters are written. The call after this one passes no settings and so
    // depends on the defaults being '.' and ','.
    EXPECT_EQ(s(FormatFloat(QStringLiteral("#,##0.00"), 1234567.891, commaSettings())), "1.234.567,89");
    EXPECT_EQ(s(FormatFloat(QStringLiteral("#,##0.00"), -1234567.891)), "-1,234,567.89");
    FormatSettings noGroup = FormatSettings::invariant();
    // A null QChar means no grouping character at all: the digits must close up, with no null
    // character left between them.
    noGroup.ThousandSeparator = QChar();
    EXPECT_EQ(s(FormatFloat(QStringLiteral("#,##0"), 1234567, noGroup)), "1234567");
}

// Blanks around the number are accepted, blanks or group separators inside it are not. The range
// ends are treated differently: 1e-400 is too small and reads as 0, while 1e400 is too large and
// is refused.
TEST(FormatNumber, StrToFloatRules)
{
    const FormatSettings fs = FormatSettings::invariant();
    const struct {
        const char *text;
        double value;
    } good[] = {
        {"  1.5  ", 1.5}, {"-2", -2}, {"+.5e1", 5}, {"5.", 5}, {"1E-3", 0.001},
        {"1e-400", 0}, {"0.1", 0.1}, {"inf", Inf}, {"-INF", -Inf},
    };
    for (const auto &c : good) {
        double v = 0;
        EXPECT_TRUE(TryStrToFloat(QString::fromUtf8(c.text), v, fs)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("NaN"), v, fs));
    EXPECT_TRUE(std::isnan(v));
    // -0.0 equals 0.0 in a comparison, so only the sign bit can show that the minus survived.
    EXPECT_TRUE(std::signbit(StrToFloat(QStringLiteral("-0"), fs)));
    // 600 ones are about 1.11e599, beyond any double, but e-590 brings the number back to about
    // 1.11e9. Digits and exponent must therefore be combined before the range is judged.
    EXPECT_EQ(StrToFloat(QString(600, QLatin1Char('1')) + QStringLiteral("e-590"), fs),
              StrToFloat(QStringLiteral("1.11111111111111111111e9"), fs));
    for (const char *bad : {"", " ", "abc", "1e", "e5", "1.2.3", "1,000.5", "1 000", "12a", "1e400",
                            "-", ".", "1e+", "--1"}) {
        // Set again before each call, so that the check for 42 below proves a failed parse leaves
        // the caller's variable untouched.
        v = 42;
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(bad), v, fs)) << bad;
        EXPECT_EQ(v, 42) << bad;
    }
    EXPECT_EQ(StrToFloat(QStringLiteral("1,5"), commaSettings()), 1.5);
    // A plain try block instead of EXPECT_THROW, because the message is checked as well;
    // ADD_FAILURE catches the case where nothing is thrown.
    try {
        StrToFloat(QStringLiteral("abc"), fs);
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError &e) {
        EXPECT_EQ(s(e.message()), "'abc' is not a valid floating point value");
    }
}

TEST(FormatNumber, FloatTextRoundTrips)
{
    const FormatSettings comma = commaSettings();
    // 17 significant digits identify a double, so the 18-digit text must read back exactly.
    // FloatToStr keeps 15, which can be off by up to 5e-15 of the value, hence the tolerance of
    // 1e-14 on the second check.
    for (double v : {0.1, -123.456, 1e-10, 6.02214076e23, 1.0 / 3, 1e15, 99.995}) {
        const QString text = FloatToStrF(v, ffExponent, 18, 0, comma);
        EXPECT_EQ(StrToFloat(text, comma), v) << s(text);
        EXPECT_NEAR(StrToFloat(FloatToStr(v, comma), comma), v, std::fabs(v) * 1e-14) << v;
    }
}

TEST(FormatNumber, GeneralTextsOfTheRangesEdgesReadBackAsNumbers)
{
    // Rounded up to 15 digits, the largest doubles left the range and read
    // back as an overflow: a field of 1.7976931348623157e308 showed "???".
    const FormatSettings fs = FormatSettings::invariant();
    using L = std::numeric_limits<double>;
    // The largest double is 1.7976931348623157e308. Rounded to 15 digits it would end in ...232
    // and overflow when read, so the digits are cut to ...231 instead; at 4 digits 1.798 becomes
    // 1.797 for the same reason. With 17 digits nothing needs cutting.
    const struct {
        double value;
        int precision;
        const char *text;
    } cases[] = {
        {L::max(), 15, "1.79769313486231E308"},
        {-L::max(), 15, "-1.79769313486231E308"},
        {std::nextafter(L::max(), 0.0), 15, "1.79769313486231E308"},
        {1.797693134862315e308, 15, "1.79769313486231E308"},
        {1.79769313486231e308, 15, "1.79769313486231E308"},
        {1.7976931348623e308, 15, "1.7976931348623E308"},
        {L::max(), 4, "1.797E308"},
        {L::max(), 16, "1.797693134862315E308"},
        {L::max(), 17, "1.7976931348623157E308"},
        {9.99999999999999999e307, 15, "1E308"},
        {L::min(), 15, "2.2250738585072E-308"},
        {-L::min(), 15, "-2.2250738585072E-308"},
        {L::denorm_min(), 15, "4.94065645841247E-324"},
        {L::min() / 3, 15, "7.41691286169067E-309"},
    };
    for (const auto &c : cases) {
        const QString text = FloatToStrF(c.value, ffGeneral, c.precision, 0, fs);
        EXPECT_EQ(s(text), c.text) << c.precision;
        double back = 0;
        EXPECT_TRUE(TryStrToFloat(text, back, fs)) << s(text);
        // Equality is not asked for, since the shorter text loses digits. It must only stay
        // finite, keep its sign and not collapse to zero.
        EXPECT_TRUE(std::isfinite(back) && back != 0 && (back < 0) == (c.value < 0)) << s(text);
    }
    EXPECT_EQ(s(FloatToStr(-L::max(), commaSettings())), "-1,79769313486231E308");
}

// Decimal text must fit the signed range, but hexadecimal may fill all 32 bits, so $FFFFFFFF is
// read as the bit pattern of -1 and $100000000 is refused. Leading blanks pass, trailing ones do
// not.
TEST(FormatNumber, IntegerParsing)
{
    const struct {
        const char *text;
        qint64 value;
    } good[] = {
        {"123", 123},           {"  42", 42},                {"-7", -7},
        {"+7", 7},              {"$FF", 255},                {"0x1f", 31},
        {"$FFFFFFFF", -1},      {"-$10", -16},               {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto &c : good) {
        int v = 0;
        EXPECT_TRUE(TryStrToInt(QString::fromUtf8(c.text), v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    for (const char *bad : {"", "2147483648", "-2147483649", "$100000000", "12a", "42 ", "1.5",
                            "$", "0x", "- 1", "abc"}) {
        int v = 0;
        EXPECT_FALSE(TryStrToInt(QString::fromUtf8(bad), v)) << bad;
        // The default is returned for every kind of failure, overflow as well as bad syntax.
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(bad), -99), -99) << bad;
    }
    try {
        StrToInt(QStringLiteral("x"));
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError &e) {
        EXPECT_EQ(s(e.message()), "'x' is not a valid integer value");
    }
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")), std::numeric_limits<qint64>::max());
    // The magnitude of the lowest value is one more than the highest qint64, so a parser cannot
    // read it as a positive qint64 and negate it. IntToStr meets the same limit in the other
    // direction below.
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(StrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF")), -1);
    EXPECT_THROW(StrToInt64(QStringLiteral("9223372036854775808")), EConvertError);
    EXPECT_EQ(s(IntToStr(std::numeric_limits<qint64>::min())), "-9223372036854775808");
}

// Four decimals are the limit, not a fixed width: 1.23456 rounds to 1.2346, while 2.5 gains no
// zeros. Large amounts such as 1e10 stay in plain digits.
TEST(FormatNumber, CurrToStrKeepsFourDecimals)
{
    EXPECT_EQ(s(CurrToStr(1.23456)), "1.2346");
    EXPECT_EQ(s(CurrToStr(2.5)), "2.5");
    EXPECT_EQ(s(CurrToStr(-0.00005)), "-0.0001");
    EXPECT_EQ(s(CurrToStr(0.00004)), "0");
    EXPECT_EQ(s(CurrToStr(1e10)), "10000000000");
    EXPECT_EQ(s(CurrToStr(1.5, commaSettings())), "1,5");
}
