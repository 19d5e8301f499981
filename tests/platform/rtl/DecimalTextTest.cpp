// Decimals kept as their text: the plain form, ordering, and masks applied
// without a double, so that every digit of a numeric(38,10) survives.

#include "platform/rtl/NumberFormat.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tabulix;

namespace {

using test::s;

// Swaps the two separators of the invariant settings, so output that ignores the settings passed
// in would be noticed.
FormatSettings decimalCommaSettings()
{
    FormatSettings fs = FormatSettings::invariant();
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    return fs;
}

} // namespace

TEST(DecimalText, PlainFormOfServerAndOtherTexts)
{
    // The plain form drops blanks, a plus sign and needless leading zeros, and writes exponents
    // out: 1.25e-3 becomes 0.00125. Trailing zeros stay because they carry the scale, so -0.000
    // becomes 0.000, losing only its sign. A comma is refused, as are a lone sign and an exponent
    // without digits.
    const struct {
        const char *text;
        const char *plain; // null: no decimal
    } cases[] = {
        {"-9999999999999999999999999999.9999999999", "-9999999999999999999999999999.9999999999"},
        {"12345678901234567890.0123456789", "12345678901234567890.0123456789"},
        {"100000000000000.0000", "100000000000000.0000"},
        {"  +007.50 ", "7.50"},
        {"-0.000", "0.000"},
        {".5", "0.5"},
        {"1.5E+3", "1500"},
        {"1.25e-3", "0.00125"},
        {"-12.5E2", "-1250"},
        {"NaN", "NaN"},
        {"-Infinity", "-Infinity"},
        {"1,5", nullptr},
        {"12a", nullptr},
        {"", nullptr},
        {"-", nullptr},
        {"1E", nullptr},
    };
    for (const auto &c : cases) {
        QString plain;
        const bool ok = TryDecimalText(QString::fromLatin1(c.text), plain);
        EXPECT_EQ(ok, c.plain != nullptr) << c.text;
        // The second condition keeps a null pointer out of the comparison when a text is accepted
        // that should have been refused; the line above has already reported that.
        if (ok && c.plain) {
            EXPECT_EQ(s(plain), c.plain) << c.text;
        }
    }
    EXPECT_TRUE(IsPlainDecimalText(u"-12345678901234.5678"));
    // Only text already in plain form passes. These three are a signed zero, a needless leading
    // zero and a point with no digits after it.
    EXPECT_FALSE(IsPlainDecimalText(u"-0.00"));
    EXPECT_FALSE(IsPlainDecimalText(u"01"));
    EXPECT_FALSE(IsPlainDecimalText(u"1."));
}

TEST(DecimalText, DoublesAndBack)
{
    // The text is the short form that leads back to the same double, not the full binary expansion
    // of 0.1, and it is written without an exponent even at 1e20 or 1.5e-7.
    EXPECT_EQ(s(DecimalTextOfFloat(0.1)), "0.1");
    EXPECT_EQ(s(DecimalTextOfFloat(-1e20)), "-100000000000000000000");
    EXPECT_EQ(s(DecimalTextOfFloat(1.5e-7)), "0.00000015");
    EXPECT_EQ(s(DecimalTextOfFloat(-0.0)), "0");
    EXPECT_EQ(s(DecimalTextOfFloat(std::nan(""))), "NaN");
    EXPECT_EQ(DecimalTextToFloat(u"-12345678901234.5678"), -12345678901234.5678);
    EXPECT_EQ(DecimalTextToFloat(u"-Infinity"), -INFINITY);
    EXPECT_TRUE(std::isnan(DecimalTextToFloat(u"NaN")));
}

// Ordering by value, where the texts' order differs: lengths, signs,
// trailing zeros of the scale, and digits a double cannot tell apart.
TEST(DecimalText, OrdersByValue)
{
    // Signs, length and scale all matter: -10 is below -9 although its text is longer, and 1.50
    // equals 1.5. Near 1.2e19 neighbouring doubles are 2048 apart, so the pair differing in the
    // tenth decimal can be ordered only by its digits. NaN sorts above Infinity, which gives it a
    // fixed place.
    const struct {
        const char *a;
        const char *b;
        int order;
    } cases[] = {
        {"9", "10", -1},
        {"-10", "-9", -1},
        {"-1", "0", -1},
        {"1.50", "1.5", 0},
        {"0.00", "0", 0},
        {"12345678901234567890.0123456789", "12345678901234567890.0123456788", 1},
        {"-9999999999999999999999999999.9999999999", "-9999999999999999999999999999.9999999998", -1},
        {"0.09", "0.1", -1},
        {"NaN", "Infinity", 1},
        {"-Infinity", "-1E300", -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CompareDecimalTexts(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order)
            << c.a << " vs " << c.b;
        // Swapping the operands must flip the sign and leave 0 as it is; sorting relies on that
        // symmetry.
        EXPECT_EQ(CompareDecimalTexts(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order)
            << c.b << " vs " << c.a;
    }
}

// A mask applied to the text rounds in decimal and keeps every digit it
// asks for; FormatFloat on the nearest double gives other digits.
TEST(DecimalText, MasksKeepEveryDigit)
{
    const FormatSettings fs = FormatSettings::invariant();
    // Halves round away from zero, so 0.005 gives 0.01 and -0.005 gives -0.01. A carry may run
    // through all digits and lengthen the number: 99999999999999.9999 with two decimals becomes
    // 100000000000000.00. In a mask with three sections the second serves negative values and
    // supplies its own brackets, so no minus sign is added, and the third serves zero, even when
    // written 0.000. An empty mask returns the digits unchanged.
    const struct {
        const char *mask;
        const char *value;
        const char *text;
    } cases[] = {
        {"#,##0.00", "-9999999999999999999999999999.9999999999", "-10,000,000,000,000,000,000,000,000,000.00"},
        {"0.0000000000", "-9999999999999999999999999999.9999999999", "-9999999999999999999999999999.9999999999"},
        {"#,##0.0000", "12345678901234567890.0123456789", "12,345,678,901,234,567,890.0123"},
        {"0.00", "99999999999999.9999", "100000000000000.00"},
        {"0.0000", "99999999999999.9999", "99999999999999.9999"},
        {"#,##0.###", "-12345678901234.5678", "-12,345,678,901,234.568"},
        {"0.00", "0.005", "0.01"},
        {"0.00", "-0.005", "-0.01"},
        {"0.00", "2.675", "2.68"}, // 2.67 through the double 2.67499999...
        {"0.00;(0.00);\"nil\"", "-1.5", "(1.50)"},
        {"0.00;(0.00);\"nil\"", "0.000", "nil"},
        {"0.00E+00", "12345678901234567890.0123456789", "1.23E+19"},
        {"", "12345678901234567890.0123456789", "12345678901234567890.0123456789"},
        {"0.00", "NaN", "NAN"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(FormatDecimal(QString::fromLatin1(c.mask), QString::fromLatin1(c.value), fs)), c.text)
            << c.mask << " " << c.value;
    // The mask always uses a comma for grouping and a point for decimals; the characters written
    // come from the settings.
    EXPECT_EQ(s(FormatDecimal(QStringLiteral("#,##0.00"), u"-12345678901234.5678", decimalCommaSettings())),
              "-12.345.678.901.234,57");
    // The masks of doubles are unchanged by the shared layout.
    EXPECT_EQ(s(FormatFloat(QStringLiteral("#,##0.00"), -1234567.891, fs)), "-1,234,567.89");
    // At this size FormatFloat leaves the mask and falls back to exponent form, unlike
    // FormatDecimal, which wrote 28 digits before the point in the table above.
    EXPECT_EQ(s(FormatFloat(QStringLiteral("0.00"), 1e20, fs)), "1E20");
}
