#include "platform/rtl/NumberFormat.h"

#include "platform/rtl/Exceptions.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace tabulix {

namespace {

// Values carry at most 18 significant decimal digits; digits a mask asks
// for beyond them are zeros. Rounding of those digits is half away from zero.
constexpr int MaxDigits = 18;
// Plain masks switch to the general form at 1E18 and above.
constexpr int MaxFixedExponent = 18;
// Significant digits kept of a decimal's text (a server's numeric): more
// than any declared precision but the largest.
constexpr int MaxTextDigits = 128;

// |value| = 0.d1 d2 ... dn * 10^exponent; count == 0 is zero.
struct Decimal {
    char digits[MaxTextDigits + 2];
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

    // Keeps `keep` leading digits, rounding the rest half away from zero.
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

Decimal toDecimal(double magnitude)
{
    Decimal d;
    if (magnitude == 0)
        return d;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                                   MaxDigits - 1);
    *res.ptr = '\0';
    // "d.ddddddddddddddddde+XX"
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

bool isSpecial(double value, QString &text)
{
    if (std::isnan(value)) {
        text = QStringLiteral("NAN");
        return true;
    }
    if (std::isinf(value)) {
        text = value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
        return true;
    }
    return false;
}

void appendExponent(QString &out, int exp, bool alwaysSign, int minDigits)
{
    if (exp < 0)
        out += QLatin1Char('-');
    else if (alwaysSign)
        out += QLatin1Char('+');
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, exp < 0 ? -exp : exp);
    const int len = int(res.ptr - buf);
    for (int i = len; i < minDigits; ++i)
        out += QLatin1Char('0');
    out += QLatin1String(buf, len);
}

// Integer digits with a thousands separator between groups of three.
void appendGrouped(QString &out, const char *digits, int n, QChar separator, bool group)
{
    for (int i = 0; i < n; ++i) {
        out += QLatin1Char(digits[i]);
        const int left = n - 1 - i;
        if (group && left > 0 && left % 3 == 0 && !separator.isNull())
            out += separator;
    }
}

// Digits without exponent and without trailing zeros: "0.00123", "1234.5".
void appendPlain(QString &out, const Decimal &d, QChar decimalSeparator)
{
    const int e = d.exponent;
    if (e <= 0) {
        out += QLatin1Char('0');
        out += decimalSeparator;
        for (int i = e; i < 0; ++i)
            out += QLatin1Char('0');
        out += QLatin1String(d.digits, d.count);
        return;
    }
    for (int i = 0; i < e; ++i)
        out += QLatin1Char(d.at(i));
    if (d.count > e) {
        out += decimalSeparator;
        out += QLatin1String(d.digits + e, d.count - e);
    }
}

// The digits of a text of at most `precision` (up to 15) digits that
// reads back as the normal double `magnitude`; false when there is none.
// Such a text is also what rounding the exact value to `precision` digits
// gives: a normal double lies within 2^-53 of it, far closer than half a
// unit in its last digit for up to 15 digits, so no tie can arise. It is
// much cheaper to find than 18 exact digits.
bool roundTripDigits(double magnitude, int precision, Decimal &d)
{
    if (precision > 15 || !(magnitude >= std::numeric_limits<double>::min())
        || magnitude > std::numeric_limits<double>::max())
        return false;
    // Amounts, prices and counts are mostly an integer of a few digits over
    // a small power of ten; such a text that reads back as the double (the
    // division rounds correctly) is the one wanted too.
    static constexpr double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    for (int k = 0; k < int(std::size(powers)); ++k) {
        const double scaled = std::nearbyint(magnitude * powers[k]);
        if (scaled >= 1e15)
            break;
        if (scaled / powers[k] != magnitude)
            continue;
        char *end = std::to_chars(d.digits, d.digits + MaxDigits, qint64(scaled)).ptr;
        d.count = int(end - d.digits);
        d.exponent = d.count - k;
        d.trim();
        if (d.count > precision)
            break;
        return true;
    }
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    // "d[.ddd]e[+-]XX"
    const char *p = buf;
    int n = 0;
    // At most 17 digits: every double reads back from 17.
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.')
            d.digits[n++] = *p;
    }
    if (n > precision)
        return false;
    int exp = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), res.ptr, exp);
    d.count = n;
    d.exponent = exp + 1;
    d.trim();
    return true;
}

// Whether 0.d1 d2 ... * 10^exponent lies beyond the largest double.
bool beyondDoubleRange(const Decimal &d)
{
    if (d.count == 0 || d.exponent < std::numeric_limits<double>::max_exponent10 + 1)
        return false;
    char buf[MaxDigits + 16] = {'0', '.'};
    std::memcpy(buf + 2, d.digits, size_t(d.count));
    char *end = buf + 2 + d.count;
    *end++ = 'e';
    end = std::to_chars(end, buf + sizeof buf, d.exponent).ptr;
    double value = 0;
    const auto res = std::from_chars(buf, end, value);
    return res.ec == std::errc::result_out_of_range || !std::isfinite(value);
}

// The digits of the general form: the short text that reads back where
// there is one; subnormals, with fewer bits, and longer texts take the
// exact way.
Decimal generalDigits(double magnitude, int precision)
{
    Decimal d;
    if (roundTripDigits(magnitude, precision, d))
        return d;
    d = toDecimal(magnitude);
    Decimal rounded = d;
    rounded.round(precision);
    // Near the top of the range rounding up can leave it: 15 digits of the
    // largest double read as an overflow. The digits cut off then stay a
    // number, the closest one that still reads back.
    if (beyondDoubleRange(rounded)) {
        d.count = std::min(d.count, precision);
        d.trim();
        return d;
    }
    return rounded;
}

// The general form of the digits d into out (room for 32 characters):
// plain up to `precision` integer digits and down to 0.000ddd, else with an
// exponent of at least expDigits digits. The number of characters.
template <class Char>
int layoutGeneral(const Decimal &d, bool negative, Char separator, int precision, int expDigits, Char *out)
{
    if (d.count == 0) {
        out[0] = Char('0');
        return 1;
    }
    int n = 0;
    if (negative)
        out[n++] = Char('-');
    const int e = d.exponent;
    if (e > precision || e < -3) {
        out[n++] = Char(d.digits[0]);
        if (d.count > 1) {
            out[n++] = separator;
            for (int i = 1; i < d.count; ++i)
                out[n++] = Char(d.digits[i]);
        }
        out[n++] = Char('E');
        int exp = e - 1;
        if (exp < 0) {
            out[n++] = Char('-');
            exp = -exp;
        }
        char buf[8];
        const auto res = std::to_chars(buf, buf + sizeof buf, exp);
        const int len = int(res.ptr - buf);
        for (int i = len; i < expDigits; ++i)
            out[n++] = Char('0');
        for (int i = 0; i < len; ++i)
            out[n++] = Char(buf[i]);
    } else if (e <= 0) {
        out[n++] = Char('0');
        out[n++] = separator;
        for (int i = e; i < 0; ++i)
            out[n++] = Char('0');
        for (int i = 0; i < d.count; ++i)
            out[n++] = Char(d.digits[i]);
    } else {
        for (int i = 0; i < e; ++i)
            out[n++] = Char(d.at(i));
        if (d.count > e) {
            out[n++] = separator;
            for (int i = e; i < d.count; ++i)
                out[n++] = Char(d.digits[i]);
        }
    }
    return n;
}

QString formatGeneral(double value, int precision, int expDigits, const FormatSettings &fs)
{
    const Decimal d = generalDigits(std::fabs(value), precision);
    // At most a sign, "0", the separator, three zeros and 18 digits, or a
    // sign, 18 digits, the separator and "E-" with a four-digit exponent.
    char16_t out[32];
    const int n = layoutGeneral(d, value < 0, char16_t(fs.DecimalSeparator.unicode()), precision, expDigits, out);
    return QString(reinterpret_cast<const QChar *>(out), n);
}

QString formatExponent(double value, int precision, int expDigits, const FormatSettings &fs)
{
    Decimal d = toDecimal(std::fabs(value));
    d.round(precision);
    QString out;
    out.reserve(precision + 10);
    if (value < 0 && d.count > 0)
        out += QLatin1Char('-');
    out += QLatin1Char(d.at(0));
    if (precision > 1) {
        out += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i)
            out += QLatin1Char(d.at(i));
    }
    out += QLatin1Char('E');
    appendExponent(out, d.count == 0 ? 0 : d.exponent - 1, true, expDigits);
    return out;
}

// The digits of a fixed-point number: integer part (at least "0") and
// exactly `decimals` fraction digits. Returns false when the value has more
// integer digits than `precision` allows.
bool fixedDigits(double value, int precision, int decimals, QString &out, bool &negative,
                 const FormatSettings &fs, bool group)
{
    Decimal d = toDecimal(std::fabs(value));
    if (d.count > 0 && d.exponent > precision)
        return false;
    d.round(std::min(precision, d.exponent + decimals));
    if (d.count > 0 && d.exponent > precision)
        return false;
    negative = value < 0 && d.count > 0;
    char intDigits[MaxDigits + 4];
    int n = 0;
    for (int i = 0; i < d.exponent; ++i)
        intDigits[n++] = d.at(i);
    if (n == 0)
        intDigits[n++] = '0';
    appendGrouped(out, intDigits, n, fs.ThousandSeparator, group);
    if (decimals > 0) {
        out += fs.DecimalSeparator;
        for (int i = 0; i < decimals; ++i)
            out += QLatin1Char(d.at(d.exponent + i));
    }
    return true;
}

QString currencyPattern(const QString &number, bool negative, const FormatSettings &fs)
{
    const QString &c = fs.CurrencyString;
    const QLatin1Char sp(' ');
    const QLatin1Char minus('-');
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 1: return number + c;
        case 2: return c + sp + number;
        case 3: return number + sp + c;
        default: return c + number;
        }
    }
    switch (fs.NegCurrFormat) {
    case 1: return minus + c + number;
    case 2: return c + minus + number;
    case 3: return c + number + minus;
    case 4: return QLatin1Char('(') + number + c + QLatin1Char(')');
    case 5: return minus + number + c;
    case 6: return number + minus + c;
    case 7: return number + c + minus;
    case 8: return minus + number + sp + c;
    case 9: return minus + c + sp + number;
    case 10: return number + sp + c + minus;
    case 11: return c + sp + number + minus;
    case 12: return c + sp + minus + number;
    case 13: return number + minus + sp + c;
    case 14: return QLatin1Char('(') + c + sp + number + QLatin1Char(')');
    case 15: return QLatin1Char('(') + number + sp + c + QLatin1Char(')');
    default: return QLatin1Char('(') + c + number + QLatin1Char(')');
    }
}

// --- FormatFloat -----------------------------------------------------------

struct Section {
    const QChar *begin = nullptr;
    const QChar *end = nullptr;
    bool empty() const { return begin == end; }
};

// Splits the mask at ';' outside quotes into at most three sections.
int splitSections(const QString &mask, Section sections[3])
{
    const QChar *p = mask.constData();
    const QChar *end = p + mask.size();
    int count = 0;
    sections[0].begin = p;
    QChar quote;
    for (; p < end; ++p) {
        const QChar c = *p;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections[count].end = p;
            if (count == 2)
                return 3;
            ++count;
            sections[count].begin = p + 1;
        }
    }
    sections[count].end = end;
    return count + 1;
}

// Copies the literal quoted at `p` ("..." or '...'; an open quote runs to
// the end) and returns the position of its closing quote.
const QChar *appendQuoted(QString &out, const QChar *p, const QChar *end)
{
    const QChar *q = p + 1;
    while (q < end && *q != *p)
        ++q;
    out.append(p + 1, q - p - 1);
    return q < end ? q : end - 1;
}

bool isExponentAt(const QChar *p, const QChar *end)
{
    return (*p == QLatin1Char('E') || *p == QLatin1Char('e')) && p + 1 < end
        && (p[1] == QLatin1Char('+') || p[1] == QLatin1Char('-'));
}

struct MaskInfo {
    int intPlaces = 0;      // '0' and '#' before the decimal point
    int intZeroPlaces = 0;  // integer places from the first '0' on
    int fracPlaces = 0;     // places after the decimal point
    int fracZeroPlaces = 0; // fraction places up to the last '0'
    bool thousands = false;
    bool scientific = false;
};

MaskInfo scanSection(const Section &s)
{
    MaskInfo info;
    bool afterPoint = false;
    bool seenIntZero = false;
    QChar quote;
    for (const QChar *p = s.begin; p < s.end; ++p) {
        const QChar c = *p;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        switch (c.unicode()) {
        case '"':
        case '\'':
            quote = c;
            break;
        case '0':
        case '#':
            if (afterPoint) {
                ++info.fracPlaces;
                if (c == QLatin1Char('0'))
                    info.fracZeroPlaces = info.fracPlaces;
            } else {
                ++info.intPlaces;
                if (c == QLatin1Char('0'))
                    seenIntZero = true;
                if (seenIntZero)
                    ++info.intZeroPlaces;
            }
            break;
        case '.':
            afterPoint = true;
            break;
        case ',':
            info.thousands = true;
            break;
        case 'E':
        case 'e':
            if (isExponentAt(p, s.end)) {
                info.scientific = true;
                return info; // what follows the exponent is literal text
            }
            break;
        default:
            break;
        }
    }
    return info;
}

// The section's text of the digits d; withSign writes a minus before it.
QString applySection(const Section &s, const MaskInfo &info, Decimal d, bool withSign, const FormatSettings &fs)
{
    // Digits for the integer places (already padded to the '0' places) and
    // the fraction places (trimmed to the last '0' place).
    QVarLengthArray<char, 64> intDigits;
    QVarLengthArray<char, 64> fracDigits;
    int exponent = 0;
    const bool nonZero = d.count > 0;

    if (info.scientific) {
        // Places beyond the digits d holds are zeros.
        const int total = std::clamp(info.intPlaces + info.fracPlaces, 1, MaxTextDigits);
        d.round(total);
        exponent = d.count == 0 ? 0 : d.exponent - info.intPlaces;
        for (int i = 0; i < info.intPlaces; ++i)
            intDigits.append(d.at(i));
        for (int i = 0; i < info.fracPlaces; ++i)
            fracDigits.append(d.at(info.intPlaces + i));
        while (fracDigits.size() > info.fracZeroPlaces && fracDigits.back() == '0')
            fracDigits.removeLast();
    } else {
        const int decimals = info.fracPlaces;
        d.round(d.exponent + decimals);
        const int intLen = d.count > 0 ? std::max(d.exponent, 0) : 0;
        const int pad = std::max(info.intZeroPlaces - intLen, 0);
        for (int i = 0; i < pad; ++i)
            intDigits.append('0');
        for (int i = 0; i < intLen; ++i)
            intDigits.append(d.at(i));
        for (int i = 0; i < decimals; ++i)
            fracDigits.append(d.at(d.exponent + i));
        // A value that rounds away to nothing keeps all its fraction places.
        const bool roundedToZero = d.count == 0 && nonZero;
        if (!roundedToZero) {
            while (fracDigits.size() > info.fracZeroPlaces && fracDigits.back() == '0')
                fracDigits.removeLast();
        }
    }

    const int intCount = int(intDigits.size());
    const int fracCount = int(fracDigits.size());
    QString out;
    out.reserve(int(s.end - s.begin) + intCount + fracCount + 8);
    if (withSign)
        out += QLatin1Char('-');

    int intPlace = 0;
    int fracPlace = 0;
    bool afterPoint = false;
    int emitted = 0; // integer digits written so far
    auto emitInt = [&](int upTo) {
        for (; emitted < upTo; ++emitted) {
            out += QLatin1Char(intDigits[emitted]);
            const int left = intCount - 1 - emitted;
            if (info.thousands && left > 0 && left % 3 == 0 && !fs.ThousandSeparator.isNull())
                out += fs.ThousandSeparator;
        }
    };
    for (const QChar *p = s.begin; p < s.end; ++p) {
        const QChar c = *p;
        switch (c.unicode()) {
        case '"':
        case '\'':
            p = appendQuoted(out, p, s.end);
            break;
        case '0':
        case '#':
            if (afterPoint) {
                if (fracPlace < fracCount)
                    out += QLatin1Char(fracDigits[fracPlace]);
                ++fracPlace;
            } else {
                // The first place takes every digit beyond the places.
                ++intPlace;
                emitInt(std::max(intCount - (info.intPlaces - intPlace), 0));
            }
            break;
        case '.':
            if (!afterPoint) {
                afterPoint = true;
                emitInt(intCount);
                if (fracCount > 0)
                    out += fs.DecimalSeparator;
            }
            break;
        case ',':
            break;
        case 'E':
        case 'e':
            if (info.scientific && isExponentAt(p, s.end)) {
                emitInt(intCount);
                const bool alwaysSign = p[1] == QLatin1Char('+');
                const QChar *q = p + 2;
                int minDigits = 0;
                while (q < s.end && *q == QLatin1Char('0') && minDigits < 4) {
                    ++minDigits;
                    ++q;
                }
                out += c;
                appendExponent(out, exponent, alwaysSign, minDigits);
                // the rest of the section is literal text
                for (; q < s.end; ++q) {
                    if (*q == QLatin1Char('"') || *q == QLatin1Char('\''))
                        q = appendQuoted(out, q, s.end);
                    else
                        out += *q;
                }
                return out;
            }
            out += c;
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

} // namespace

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const FormatSettings &settings)
{
    QString special;
    if (isSpecial(value, special))
        return special;
    precision = std::clamp(precision, 1, MaxDigits);
    switch (format) {
    case ffExponent:
        return formatExponent(value, precision, std::clamp(digits, 0, 4), settings);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        digits = std::clamp(digits, 0, MaxDigits);
        QString number;
        number.reserve(32);
        bool negative = false;
        if (!fixedDigits(value, precision, digits, number, negative, settings, format != ffFixed))
            return formatGeneral(value, precision, 0, settings);
        if (format == ffCurrency)
            return currencyPattern(number, negative, settings);
        return negative ? QLatin1Char('-') + number : number;
    }
    case ffGeneral:
    default:
        return formatGeneral(value, precision, std::clamp(digits, 0, 4), settings);
    }
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, DefaultFormatSettings());
}

QString FloatToStr(double value, const FormatSettings &settings)
{
    return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

QString FloatToStr(double value)
{
    return FloatToStr(value, DefaultFormatSettings());
}

int ShortFloatToChars(double value, char decimalSeparator, char *out)
{
    const double magnitude = std::fabs(value);
    Decimal d;
    if (magnitude != 0 && !roundTripDigits(magnitude, 15, d))
        return 0;
    return layoutGeneral(d, value < 0, decimalSeparator, 15, 0, out);
}

QString FormatFloat(const QString &mask, double value, const FormatSettings &settings)
{
    QString special;
    if (isSpecial(value, special))
        return special;
    Section sections[3];
    const int count = splitSections(mask, sections);
    // Empty negative or zero sections fall back to the positive one; an
    // empty positive section means the general form.
    int chosen = 0;
    if (value == 0) {
        if (count >= 3 && !sections[2].empty())
            chosen = 2;
    } else if (value < 0) {
        if (count >= 2 && !sections[1].empty())
            chosen = 1;
    }
    const Section &s = sections[chosen];
    if (s.empty())
        return formatGeneral(value, 15, 0, settings);
    const MaskInfo info = scanSection(s);
    const Decimal d = toDecimal(std::fabs(value));
    if (!info.scientific && d.count > 0 && d.exponent > MaxFixedExponent)
        return formatGeneral(value, 15, 0, settings);
    return applySection(s, info, d, chosen == 0 && value < 0, settings);
}

QString FormatFloat(const QString &mask, double value)
{
    return FormatFloat(mask, value, DefaultFormatSettings());
}

// --- decimal texts ----------------------------------------------------------

namespace {

// A decimal's text cut into its parts: sign, integer digits without leading
// zeros, fraction digits as written, and the power of ten of an exponent.
struct DecimalParts {
    bool negative = false;
    QStringView integer;
    QStringView fraction;
    int exponent = 0;
};

bool isDigitChar(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool splitDecimal(QStringView text, DecimalParts &parts)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        parts.negative = text[i++] == QLatin1Char('-');
    const qsizetype intBegin = i;
    while (i < n && isDigitChar(text[i]))
        ++i;
    parts.integer = text.mid(intBegin, i - intBegin);
    if (i < n && text[i] == QLatin1Char('.')) {
        const qsizetype fracBegin = ++i;
        while (i < n && isDigitChar(text[i]))
            ++i;
        parts.fraction = text.mid(fracBegin, i - fracBegin);
    }
    if (parts.integer.isEmpty() && parts.fraction.isEmpty())
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            negativeExponent = text[i++] == QLatin1Char('-');
        if (i == n)
            return false;
        int exponent = 0;
        for (; i < n && isDigitChar(text[i]); ++i) {
            exponent = exponent * 10 + (text[i].unicode() - '0');
            if (exponent > 100000)
                return false;
        }
        parts.exponent = negativeExponent ? -exponent : exponent;
    }
    if (i != n)
        return false;
    while (!parts.integer.isEmpty() && parts.integer.front() == QLatin1Char('0'))
        parts.integer = parts.integer.mid(1);
    return true;
}

// NaN sorts above every number, as servers sort it; 0 for a number.
int specialRank(QStringView text)
{
    if (text == QLatin1String("NaN"))
        return 3;
    if (text == QLatin1String("Infinity"))
        return 2;
    if (text == QLatin1String("-Infinity"))
        return -2;
    return 0;
}

bool allZeros(QStringView digits)
{
    for (QChar c : digits) {
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}

// The digits of a plain decimal text, rounded half away from zero to
// MaxTextDigits significant digits.
bool decimalOfText(QStringView text, Decimal &d, bool &negative)
{
    DecimalParts parts;
    if (!splitDecimal(text, parts) || parts.exponent != 0)
        return false;
    negative = parts.negative;
    d.count = 0;
    d.exponent = int(parts.integer.size());
    auto push = [&](QChar c) {
        if (d.count <= MaxTextDigits)
            d.digits[d.count++] = char(c.unicode());
    };
    for (QChar c : parts.integer)
        push(c);
    for (QChar c : parts.fraction) {
        if (d.count == 0 && c == QLatin1Char('0')) {
            --d.exponent;
            continue;
        }
        push(c);
    }
    d.round(MaxTextDigits);
    d.trim();
    return true;
}

} // namespace

bool IsPlainDecimalText(QStringView text)
{
    // Met once per decimal of every row read: the servers' own texts pass
    // here without being built again.
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == QLatin1Char('-'))
        ++i;
    const qsizetype intBegin = i;
    while (i < n && isDigitChar(text[i]))
        ++i;
    if (i == intBegin || (i - intBegin > 1 && text[intBegin] == QLatin1Char('0')))
        return false;
    if (i < n && text[i] == QLatin1Char('.')) {
        const qsizetype fracBegin = ++i;
        while (i < n && isDigitChar(text[i]))
            ++i;
        if (i == fracBegin)
            return false;
    }
    if (i != n)
        return false;
    // A negative zero is written without its sign.
    if (text[0] != QLatin1Char('-'))
        return true;
    for (QChar c : text) {
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return true;
    }
    return false;
}

bool TryDecimalText(QStringView text, QString &plain)
{
    text = text.trimmed();
    if (IsPlainDecimalText(text)) {
        plain = text.toString();
        return true;
    }
    if (specialRank(text) != 0) {
        plain = text.toString();
        return true;
    }
    DecimalParts parts;
    if (!splitDecimal(text, parts))
        return false;
    // The point moved by the exponent, the fraction's digits kept: they
    // are the decimal's scale.
    QString digits = parts.integer.toString() + parts.fraction.toString();
    qsizetype point = parts.integer.size() + parts.exponent;
    if (point < 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    } else if (point > digits.size()) {
        digits.append(QString(point - digits.size(), QLatin1Char('0')));
    }
    QString integer = digits.left(point);
    while (integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    const QString fraction = digits.mid(point);
    plain.clear();
    if (parts.negative && !(allZeros(integer) && allZeros(fraction)))
        plain += QLatin1Char('-');
    plain += integer;
    if (!fraction.isEmpty())
        plain += QLatin1Char('.') + fraction;
    return true;
}

QString DecimalTextOfFloat(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // Most values (amounts, prices) have a short text without an exponent,
    // found without Qt's shortest-digits search: this runs once per
    // decimal of every row a driver hands over as a double.
    char buf[32];
    const int n = ShortFloatToChars(value, '.', buf);
    if (n > 0 && std::memchr(buf, 'E', size_t(n)) == nullptr)
        return QString::fromLatin1(buf, n);
    QString plain;
    TryDecimalText(QString::number(value, 'g', QLocale::FloatingPointShortest), plain);
    return plain;
}

double DecimalTextToFloat(QStringView text)
{
    switch (specialRank(text)) {
    case 3: return std::numeric_limits<double>::quiet_NaN();
    case 2: return std::numeric_limits<double>::infinity();
    case -2: return -std::numeric_limits<double>::infinity();
    default: break;
    }
    const QByteArray latin1 = text.toLatin1();
    double value = 0;
    const auto res = std::from_chars(latin1.constData(), latin1.constData() + latin1.size(), value);
    if (res.ec == std::errc::result_out_of_range)
        return latin1.startsWith('-') ? -std::numeric_limits<double>::infinity()
                                      : std::numeric_limits<double>::infinity();
    return value;
}

int CompareDecimalTexts(QStringView a, QStringView b)
{
    const int ra = specialRank(a), rb = specialRank(b);
    // A number (rank 0) lies between the infinities.
    if (ra != 0 || rb != 0)
        return ra < rb ? -1 : (ra > rb ? 1 : 0);
    DecimalParts pa, pb;
    if (!splitDecimal(a, pa) || !splitDecimal(b, pb)) {
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    auto trimFraction = [](QStringView f) {
        while (!f.isEmpty() && f.back() == QLatin1Char('0'))
            f.chop(1);
        return f;
    };
    pa.fraction = trimFraction(pa.fraction);
    pb.fraction = trimFraction(pb.fraction);
    const bool za = pa.integer.isEmpty() && pa.fraction.isEmpty();
    const bool zb = pb.integer.isEmpty() && pb.fraction.isEmpty();
    const int sa = za ? 0 : (pa.negative ? -1 : 1);
    const int sb = zb ? 0 : (pb.negative ? -1 : 1);
    if (sa != sb)
        return sa < sb ? -1 : 1;
    if (sa == 0)
        return 0;
    // Magnitudes: more integer digits is larger, then digit by digit.
    int c = 0;
    if (pa.integer.size() != pb.integer.size()) {
        c = pa.integer.size() < pb.integer.size() ? -1 : 1;
    } else {
        c = QStringView(pa.integer).compare(pb.integer);
        if (c == 0)
            c = QStringView(pa.fraction).compare(pb.fraction);
        c = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return sa < 0 ? -c : c;
}

QString FormatDecimal(const QString &mask, QStringView decimal, const FormatSettings &settings)
{
    Decimal d;
    bool negative = false;
    if (!decimalOfText(decimal, d, negative)) {
        switch (specialRank(decimal)) {
        case 3: return QStringLiteral("NAN");
        case 2: return QStringLiteral("INF");
        case -2: return QStringLiteral("-INF");
        default: return decimal.toString();
        }
    }
    negative = negative && d.count > 0;
    Section sections[3];
    const int count = splitSections(mask, sections);
    int chosen = 0;
    if (d.count == 0) {
        if (count >= 3 && !sections[2].empty())
            chosen = 2;
    } else if (negative) {
        if (count >= 2 && !sections[1].empty())
            chosen = 1;
    }
    const Section &s = sections[chosen];
    if (s.empty()) {
        // Every digit of the value, with the settings' decimal separator.
        QString out;
        if (negative)
            out += QLatin1Char('-');
        if (d.count == 0)
            out += QLatin1Char('0');
        else
            appendPlain(out, d, settings.DecimalSeparator);
        return out;
    }
    return applySection(s, scanSection(s), d, chosen == 0 && negative, settings);
}

QString FormatDecimal(const QString &mask, QStringView decimal)
{
    return FormatDecimal(mask, decimal, DefaultFormatSettings());
}

// --- parsing ----------------------------------------------------------------

namespace {

bool parseFloat(QStringView text, QChar decimalSeparator, double &value)
{
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && text[i].unicode() <= ' ')
        ++i;
    while (n > i && text[n - 1].unicode() <= ' ')
        --n;
    if (i >= n)
        return false;
    QStringView body = text.mid(i, n - i);
    const bool negative = body.startsWith(QLatin1Char('-'));
    const QStringView unsignedBody = (negative || body.startsWith(QLatin1Char('+'))) ? body.mid(1) : body;
    if (unsignedBody.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0) {
        value = negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
        return true;
    }
    if (body.compare(QLatin1String("NAN"), Qt::CaseInsensitive) == 0) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }

    // Copy to ASCII with '.' as the decimal point, checking the grammar:
    // [sign] digits [sep digits] [e [sign] digits], at least one digit.
    char buf[512];
    std::string big;
    char *out = buf;
    const qsizetype len = body.size();
    if (len + 2 > qsizetype(sizeof buf)) {
        big.resize(size_t(len) + 2);
        out = big.data();
    }
    char *const start = out;
    qsizetype p = 0;
    if (body[p] == QLatin1Char('+') || body[p] == QLatin1Char('-')) {
        if (body[p] == QLatin1Char('-'))
            *out++ = '-';
        ++p;
    }
    int mantissaDigits = 0;
    int intDigits = 0;       // significant integer digits
    int leadingFracZeros = 0; // zeros right after the point before any digit
    bool nonZeroSeen = false;
    while (p < len && body[p].unicode() >= '0' && body[p].unicode() <= '9') {
        if (body[p] != QLatin1Char('0') || nonZeroSeen) {
            nonZeroSeen = true;
            ++intDigits;
        }
        *out++ = char(body[p].unicode());
        ++mantissaDigits;
        ++p;
    }
    if (p < len && body[p] == decimalSeparator) {
        *out++ = '.';
        ++p;
        while (p < len && body[p].unicode() >= '0' && body[p].unicode() <= '9') {
            if (!nonZeroSeen && body[p] == QLatin1Char('0'))
                ++leadingFracZeros;
            else
                nonZeroSeen = true;
            *out++ = char(body[p].unicode());
            ++mantissaDigits;
            ++p;
        }
    }
    if (mantissaDigits == 0)
        return false;
    long long exp10 = 0;
    if (p < len && (body[p] == QLatin1Char('e') || body[p] == QLatin1Char('E'))) {
        *out++ = 'e';
        ++p;
        bool expNegative = false;
        if (p < len && (body[p] == QLatin1Char('+') || body[p] == QLatin1Char('-'))) {
            expNegative = body[p] == QLatin1Char('-');
            *out++ = char(body[p].unicode());
            ++p;
        }
        int expDigits = 0;
        while (p < len && body[p].unicode() >= '0' && body[p].unicode() <= '9') {
            if (exp10 < 100000)
                exp10 = exp10 * 10 + (body[p].unicode() - '0');
            *out++ = char(body[p].unicode());
            ++expDigits;
            ++p;
        }
        if (expDigits == 0)
            return false;
        if (expNegative)
            exp10 = -exp10;
    }
    if (p != len)
        return false;
    double result = 0;
    const auto res = std::from_chars(start, out, result);
    if (res.ptr != out)
        return false;
    if (res.ec == std::errc::result_out_of_range) {
        if (!nonZeroSeen) {
            result = 0;
        } else {
            const long long magnitude = intDigits > 0 ? exp10 + intDigits : exp10 - leadingFracZeros;
            if (magnitude > 0)
                return false; // overflow
            result = 0;       // underflow
        }
        if (negative)
            result = -result;
    } else if (res.ec != std::errc()) {
        return false;
    }
    value = result;
    return true;
}

[[noreturn]] void throwNotFloat(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

[[noreturn]] void throwNotInteger(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// Parses into an unsigned magnitude; hex accepts the full width of `bits`.
bool parseInteger(QStringView text, int bits, qint64 &value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return false;
    const quint64 limitHex = bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
    const quint64 limitDec = (quint64(1) << (bits - 1)) - (negative ? 0 : 1);
    quint64 acc = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        const quint64 base = hex ? 16 : 10;
        const quint64 limit = hex ? limitHex : limitDec;
        if (acc > (limit - quint64(digit)) / base)
            return false;
        acc = acc * base + quint64(digit);
    }
    if (hex) {
        // Hex spells the bit pattern: $FFFFFFFF is -1 as a 32-bit value.
        qint64 v = bits == 64 ? qint64(acc) : qint64(qint32(quint32(acc)));
        value = negative ? qint64(0 - quint64(v)) : v;
        return true;
    }
    value = negative ? qint64(0 - acc) : qint64(acc);
    return true;
}

} // namespace

bool TryStrToFloat(const QString &text, double &value, const FormatSettings &settings)
{
    return parseFloat(text, settings.DecimalSeparator, value);
}

bool TryStrToFloat(const QString &text, double &value)
{
    return TryStrToFloat(text, value, DefaultFormatSettings());
}

double StrToFloat(const QString &text, const FormatSettings &settings)
{
    double value = 0;
    if (!parseFloat(text, settings.DecimalSeparator, value))
        throwNotFloat(text);
    return value;
}

double StrToFloat(const QString &text)
{
    return StrToFloat(text, DefaultFormatSettings());
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

bool TryStrToInt64(const QString &text, qint64 &value)
{
    return parseInteger(text, 64, value);
}

bool TryStrToInt(const QString &text, int &value)
{
    qint64 v = 0;
    if (!parseInteger(text, 32, v))
        return false;
    value = int(v);
    return true;
}

int StrToInt(const QString &text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throwNotInteger(text);
    return value;
}

qint64 StrToInt64(const QString &text)
{
    qint64 value = 0;
    if (!TryStrToInt64(text, value))
        throwNotInteger(text);
    return value;
}

int StrToIntDef(const QString &text, int defaultValue)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

QString CurrToStr(double value, const FormatSettings &settings)
{
    QString special;
    if (isSpecial(value, special))
        return special;
    Decimal d = toDecimal(std::fabs(value));
    d.round(d.exponent + 4);
    if (d.count == 0)
        return QStringLiteral("0");
    QString out;
    if (value < 0)
        out += QLatin1Char('-');
    appendPlain(out, d, settings.DecimalSeparator);
    return out;
}

QString CurrToStr(double value)
{
    return CurrToStr(value, DefaultFormatSettings());
}

} // namespace tabulix
