// The general number form against the routine it replaced, kept here as
// the reference: 18 exact digits rounded half away from zero to the
// precision. The faster routine must give the same text for every double,
// so the comparison runs over random bit patterns (subnormals, NaN and
// infinities among them), decimal fractions as data holds them, powers of
// ten with their neighbours, and doubles next to rounding ties.

#include "platform/rtl/NumberFormat.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace tabulix;

namespace {

// --- the reference routine, as it stood ---------------------------------------

struct RefDecimal {
    char digits[20];
    int count = 0;
    int exponent = 0;

    void trim()
    {
        while (count > 0 && digits[count - 1] == '0')
            --count;
        if (count == 0)
            exponent = 0;
    }

    char at(int index) const { return index >= 0 && index < count ? digits[index] : '0'; }

    void round(int keep)
    {
        if (keep >= count)
            return;
        if (keep < 0) {
            count = 0;
            exponent = 0;
            return;
        }
        const bool up = digits[keep] >= '5';
        count = keep;
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[i];
            } else {
                digits[0] = '1';
                count = std::max(keep, 1);
                for (int j = 1; j < count; ++j)
                    digits[j] = '0';
                ++exponent;
            }
        }
        trim();
    }
};

RefDecimal refToDecimal(double magnitude)
{
    RefDecimal d;
    if (magnitude == 0)
        return d;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 17);
    *res.ptr = '\0';
    int n = 0;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits[n++] = *p;
    }
    d.count = n;
    d.exponent = std::atoi(p + 1) + 1;
    d.trim();
    return d;
}

QString referenceGeneral(double value, int precision, int expDigits, const FormatSettings &fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    precision = std::clamp(precision, 1, 18);
    expDigits = std::clamp(expDigits, 0, 4);
    RefDecimal d = refToDecimal(std::fabs(value));
    const RefDecimal exact = d;
    d.round(precision);
    // Rounded up past the largest double, the digits are cut instead, so
    // that the text still reads as a number.
    if (d.count > 0 && d.exponent > 308) {
        const std::string text = "0." + std::string(d.digits, size_t(d.count)) + "e" + std::to_string(d.exponent);
        if (std::isinf(std::strtod(text.c_str(), nullptr))) {
            d = exact;
            d.count = std::min(d.count, precision);
            d.trim();
        }
    }
    if (d.count == 0)
        return QStringLiteral("0");
    QString out;
    if (value < 0)
        out += QLatin1Char('-');
    const int e = d.exponent;
    if (e > precision || e < -3) {
        out += QLatin1Char(d.digits[0]);
        if (d.count > 1) {
            out += fs.DecimalSeparator;
            out += QLatin1String(d.digits + 1, d.count - 1);
        }
        out += QLatin1Char('E');
        const int exp = e - 1;
        if (exp < 0)
            out += QLatin1Char('-');
        const QString digits = QString::number(exp < 0 ? -exp : exp);
        for (int i = int(digits.size()); i < expDigits; ++i)
            out += QLatin1Char('0');
        return out + digits;
    }
    if (e <= 0) {
        out += QLatin1Char('0');
        out += fs.DecimalSeparator;
        for (int i = e; i < 0; ++i)
            out += QLatin1Char('0');
        return out + QLatin1String(d.digits, d.count);
    }
    for (int i = 0; i < e; ++i)
        out += QLatin1Char(d.at(i));
    if (d.count > e) {
        out += fs.DecimalSeparator;
        out += QLatin1String(d.digits + e, d.count - e);
    }
    return out;
}

// --- the values ---------------------------------------------------------------

std::vector<double> valuesToCompare()
{
    std::mt19937_64 rng(20261214);
    std::vector<double> values;
    // Any bit pattern: every exponent, subnormals, NaN and infinities.
    for (int i = 0; i < 300000; ++i)
        values.push_back(std::bit_cast<double>(rng()));
    // Decimal fractions as tables hold them: amounts, prices, ratios.
    std::uniform_int_distribution<int64_t> mantissa(0, 999999999999999999LL);
    std::uniform_int_distribution<int> scale(0, 22), digits(1, 18);
    for (int i = 0; i < 300000; ++i) {
        int64_t m = mantissa(rng);
        for (int keep = digits(rng); keep < 18; ++keep)
            m /= 10;
        const double v = double(m) / std::pow(10.0, scale(rng));
        values.push_back(i % 2 ? -v : v);
    }
    for (int i = -2000; i <= 2000; ++i) {
        values.push_back(i * 0.25);
        values.push_back(i * 0.1);
        values.push_back(i / 3.0);
        values.push_back(double(i));
    }
    // Powers of ten and the doubles on either side.
    for (int e = -325; e <= 308; ++e) {
        const double p = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
        values.push_back(p);
        values.push_back(std::nextafter(p, 0.0));
        values.push_back(std::nextafter(p, std::numeric_limits<double>::infinity()));
    }
    // Doubles nearest to a 5 after 15, 16 or 17 digits, and their neighbours.
    std::uniform_int_distribution<int> exponent(-330, 300);
    for (int i = 0; i < 100000; ++i) {
        const int len = 15 + i % 3;
        std::string text = std::to_string(1 + mantissa(rng) % 9);
        while (int(text.size()) < len)
            text += char('0' + rng() % 10);
        text += "5e" + std::to_string(exponent(rng));
        const double v = std::strtod(text.c_str(), nullptr);
        values.push_back(v);
        values.push_back(std::nextafter(v, 0.0));
        values.push_back(std::nextafter(v, std::numeric_limits<double>::infinity()));
    }
    // Subnormals and the smallest normals.
    for (int i = 0; i < 20000; ++i) {
        values.push_back(std::bit_cast<double>(rng() % (uint64_t(1) << 52)));
        values.push_back(std::numeric_limits<double>::min() * (1 + double(i) / 20000));
    }
    values.push_back(0.0);
    values.push_back(-0.0);
    values.push_back(std::numeric_limits<double>::max());
    values.push_back(std::numeric_limits<double>::denorm_min());
    return values;
}

} // namespace

TEST(FormatGeneral, SameTextAsTheExactRoutineForEveryKindOfDouble)
{
    const FormatSettings dot = FormatSettings::invariant();
    FormatSettings comma = dot;
    comma.DecimalSeparator = QLatin1Char(',');
    std::mt19937 rng(7);
    for (const double v : valuesToCompare()) {
        // The program-wide form, then a random precision and exponent width.
        ASSERT_EQ(FloatToStr(v, dot).toStdString(), referenceGeneral(v, 15, 0, dot).toStdString()) << std::bit_cast<uint64_t>(v);
        const int precision = int(rng() % 20); // 0 and 19 are clamped
        const int expDigits = int(rng() % 6) - 1;
        const FormatSettings &fs = rng() % 2 ? dot : comma;
        ASSERT_EQ(FloatToStrF(v, ffGeneral, precision, expDigits, fs).toStdString(),
                  referenceGeneral(v, precision, expDigits, fs).toStdString())
            << std::bit_cast<uint64_t>(v) << " precision " << precision << " exponent digits " << expDigits;
    }
}

// The byte form writes FloatToStr's text wherever that text gives the value
// back, and declines exactly where it does not (or the value is subnormal
// or no number), leaving those to FloatToStr.
TEST(FormatGeneral, ShortBytesAreFloatToStrWhereItReadsBack)
{
    const FormatSettings dot = FormatSettings::invariant();
    FormatSettings comma = dot;
    comma.DecimalSeparator = QLatin1Char(',');
    int declined = 0;
    for (const double v : valuesToCompare()) {
        const bool useComma = (std::bit_cast<uint64_t>(v) & 1) != 0;
        char out[32];
        const int n = ShortFloatToChars(v, useComma ? ',' : '.', out);
        const QString text = FloatToStr(v, useComma ? comma : dot);
        if (n > 0) {
            ASSERT_EQ(std::string(out, size_t(n)), text.toStdString()) << std::bit_cast<uint64_t>(v);
            continue;
        }
        ++declined;
        const bool normal = std::isfinite(v) && std::fabs(v) >= std::numeric_limits<double>::min();
        double back = 0;
        const std::string dotted = FloatToStr(v, dot).toStdString();
        std::from_chars(dotted.data(), dotted.data() + dotted.size(), back);
        ASSERT_TRUE(!normal || back != v) << "declined " << dotted;
    }
    EXPECT_GT(declined, 0);
}
