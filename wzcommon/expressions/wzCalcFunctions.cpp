/*
 * Implements the built-in functions of the expression language, with the tables that find them by
 * name and prefill their parameters. A function receives parameters that are already values and
 * writes a text tagged with a type. Numbers and dates travel between functions as number text in
 * the calculator's evaluation format, while the user's format serves dates typed or shown. A wrong
 * parameter type is reported through the error string, whereas a failed conversion or calculation
 * throws. The helpers for type checks, reading and results come first, because the functions below
 * rely on them to keep these conventions.
 */
#include "wzcommon/expressions/wzCalcFunctions.h"

#include "platform/graphics/Colors.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/expressions/wzNum2Letters_eng.h"
#include "wzcommon/expressions/wzNum2Letters_ukr.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringMatcher>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tabulix {

// A name added here also needs an entry in implementations(), since FindBuiltinFunction searches
// only that table. The last name ends in a comma like the others.
const QString BuiltinFunctionsWithParams = QStringLiteral(
    "max,min,ceil,power,int,abs,frac,sqrt,round,exp,ln,cos,sin,tan,atan,format_date_time,"
    "format_float,compare_date_time,add_date_time,date_time_diff,pos,substr_count,concat,"
    "unquote,file_created,file_last_modified,file_last_accessed,file_size,file_exists,"
    "dir_exists,file_version,extract_file_name,extract_file_ext,extract_file_dir,"
    "extract_file_path,extract_file_text,length,trim,trim_left,trim_right,remove_digits,"
    "digits_only,char,substr,string_replace,lpad,rpad,to_string,to_number,upper,lower,"
    "capitalize,pretty,rgb,parse,number_to_words,ordinal_number,quantitative_numeral,iif,");

const QString BuiltinFunctionsWithoutParams =
    QStringLiteral("date,time,date_time,emptystr,dbnull,");

namespace {

// Stores a day number, whose fraction is the time of day, so 0.25 stands for six in the morning.
// It must be written with the evaluation settings, because num reads it back with the same ones.
void dayNumberResult(TWzCalculator &calc, TDateTime value, TFunctionParamType type,
                     TFunctionValue &result)
{
    result.AValue = FloatToStr(value, calc.EvalFormatSettings());
    result.AType = type;
}

void fnDate(TWzCalculator &calc, const TFunctionParams &, TFunctionValue &v, bool &, QString &)
{
    dayNumberResult(calc, Date(), fptDate, v);
}

void fnTime(TWzCalculator &calc, const TFunctionParams &, TFunctionValue &v, bool &, QString &)
{
    dayNumberResult(calc, Time(), fptTime, v);
}

void fnDateTime(TWzCalculator &calc, const TFunctionParams &, TFunctionValue &v, bool &,
                QString &)
{
    dayNumberResult(calc, Now(), fptDateTime, v);
}

void fnEmptyStr(TWzCalculator &, const TFunctionParams &, TFunctionValue &v, bool &, QString &)
{
    v.AValue = QString();
    v.AType = fptString;
}

// The text is the same as that of emptystr; only the type tells the two apart.
void fnDbNull(TWzCalculator &, const TFunctionParams &, TFunctionValue &v, bool &, QString &)
{
    v.AValue = QString();
    v.AType = fptDbNull;
}

// Both branches arrive as finished values, so this merely picks one. The result takes the type of
// the chosen branch: with a False condition, a number and a string, the answer is a string.
void fnIif(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &, QString &err)
{
    if (p.size() != 3 || p[0].ParamType != fptBoolean) {
        err = CalcErrMessage(ceTypeMismatchInFunction, QStringLiteral("iif"));
        return;
    }
    // Case is ignored because Boolean text may be written in more than one way; any text but
    // "true" selects the third parameter.
    const TFunctionParam &chosen =
        p[0].ParamValue.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? p[1] : p[2];
    v.AType = chosen.ParamType;
    v.AValue = chosen.ParamValue;
}

// --- shared by the functions below ------------------------------------------


// The types a function accepts, one letter per parameter: S string,
// N numeric, B Boolean, D date, time or date and time; "-" any.
bool typesMatch(const TFunctionParams &p, const char *types)
{
    // Only as many parameters as there are letters are examined: "SNN" with two parameters fails
    // at the third letter, while a surplus parameter passes unnoticed.
    for (qsizetype i = 0; types[i] != 0; ++i) {
        if (i >= p.size())
            return false;
        // A parameter of unknown type matches none of the four letters, so functions that accept
        // typed dates skip this check and use dateOf.
        const TFunctionParamType t = p[i].ParamType;
        switch (types[i]) {
        case 'S': if (t != fptString) return false; break;
        case 'N': if (t != fptNumeric) return false; break;
        case 'B': if (t != fptBoolean) return false; break;
        case 'D': if (t != fptDate && t != fptTime && t != fptDateTime) return false; break;
        default: break;
        }
    }
    return true;
}

// Checks the types; on a mismatch sets the function's error and returns false.
bool checked(const TFunctionParams &p, const char *types, const char *name, QString &err)
{
    // The error string is left untouched on success, so callers may return at once when this gives
    // false.
    if (typesMatch(p, types))
        return true;
    err = CalcErrMessage(ceTypeMismatchInFunction, QLatin1String(name));
    return false;
}

// A string parameter holds its value; any other its text.
QString str(const TFunctionParam &p)
{
    return p.ParamType == fptString ? p.ParamValue : UnquotePascalString(p.ParamValue);
}

// A parameter's text as the language writes it: a string in quotes, which
// is never read as a number, so that a string where a number belongs fails
// with its quoted text in the message.
QString written(const TFunctionParam &p)
{
    // This is what makes max('12', 3) fail: the text handed to the conversion is '12' with its
    // quotes. to_number reads strings through str instead, because converting them is its purpose.
    return p.ParamType == fptString ? QuotePascalString(p.ParamValue) : p.ParamValue;
}

double num(TWzCalculator &calc, const TFunctionParam &p)
{
    // The settings must be those used by numberResult, or a fraction written by one function could
    // not be read by the next.
    return StrToFloat(written(p), calc.EvalFormatSettings());
}

int integer(const TFunctionParam &p)
{
    // The text has to be a whole number; 2.5 is refused and not cut to 2.
    return StrToInt(written(p));
}

// A computed number: refused when it is no number, as the platform's
// arithmetic refuses it, instead of travelling on as "NAN".
void numberResult(TWzCalculator &calc, double value, TFunctionValue &v,
                  TFunctionParamType type = fptNumeric)
{
    // The math functions lean on these two tests instead of checking their own domains: the square
    // root of -1 comes back as NaN and is an invalid operation, and exp(1000) comes back infinite
    // and is an overflow.
    if (std::isnan(value))
        throw EMathError(QString::fromLatin1(MsgInvalidOp));
    if (std::isinf(value))
        throw EMathError(QString::fromLatin1(MsgOverflow));
    v.AValue = FloatToStr(value, calc.EvalFormatSettings());
    v.AType = type;
}

void stringResult(const QString &text, TFunctionValue &v)
{
    v.AValue = text;
    v.AType = fptString;
}

// Whole numbers for results that the language gives as integers.
qint64 wholeNumber(double value)
{
    // Converting a double outside the 64-bit range is undefined in C++, so the test has to come
    // before the cast. The limit is 2 to the power 63, and the same magnitude below zero is
    // refused too.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2233720368547758e18)
        throw EMathError(QString::fromLatin1(MsgInvalidOp));
    return qint64(value);
}

// Text to a day number: numbers travel as day numbers; a value of unknown
// kind is a date typed in the user's form.
TDateTime dateOf(TWzCalculator &calc, const TFunctionParam &p, bool unknownIsDateText)
{
    // Only text of unknown type is read in the user's date form. A parameter already typed as a
    // date holds a day number and would not parse as a date.
    if (unknownIsDateText && p.ParamType == fptUnknown)
        return StrToDate(p.ParamValue, calc.UserFormatSettings());
    return num(calc, p);
}

bool isBlank(QChar c)
{
    // Control characters such as tabs and line ends count as blanks too, but the no-break space,
    // code 160, does not.
    return c.unicode() <= 32;
}

// --- numbers ----------------------------------------------------------------

void fnMax(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &, QString &)
{
    // There is no type check here: num itself refuses a string, and dates can be compared because
    // they are day numbers. Both parameters must be present.
    const double a = num(calc, p[0]);
    const double b = num(calc, p[1]);
    numberResult(calc, a > b ? a : b, v);
}

void fnMin(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &, QString &)
{
    const double a = num(calc, p[0]);
    const double b = num(calc, p[1]);
    numberResult(calc, a >= b ? b : a, v);
}

void fnPower(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &, QString &)
{
    const double a = num(calc, p[0]);
    const double b = num(calc, p[1]);
    // Without this test the infinite result of the power would be reported as an overflow instead
    // of a division by zero. Zero to the power 0 passes and gives 1.
    if (a == 0 && b < 0)
        throw EZeroDivide(QString::fromLatin1(MsgFloatZeroDivide));
    numberResult(calc, std::pow(a, b), v);
}

// The name and the function are template arguments, so each instance has the plain signature that
// the table of implementations stores. The result still passes through numberResult, which catches
// NaN and infinity.
template <const char *Name, double (*F)(double)>
void unaryMath(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &,
               QString &err)
{
    if (checked(p, "N", Name, err))
        numberResult(calc, F(num(calc, p[0])), v);
}

double mCeil(double x)
{
    const double r = std::ceil(x);
    // The result must fit 32 bits. The condition is written as a negation so that NaN, for which
    // both comparisons are false, is refused as well.
    if (!(r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max()))
        throw EMathError(QString::fromLatin1(MsgInvalidOp));
    return r;
}
// Cuts toward zero, so -2.7 gives -2 where a floor would give -3. Unlike ceil it sets no 32-bit
// limit.
double mInt(double x) { return std::trunc(x); }
double mAbs(double x) { return std::fabs(x); }
// Keeps the sign of the number: -2.75 gives -0.75, so that int and frac add up to the original.
double mFrac(double x) { return x - std::trunc(x); }
double mSqrt(double x) { return std::sqrt(x); }
double mRound(double x)
{
    // Called only for its range check; the returned integer is dropped.
    wholeNumber(x);
    // The default rounding mode sends halves to the even neighbour.
    return std::nearbyint(x);
}
double mExp(double x) { return std::exp(x); }
double mLn(double x)
{
    // The logarithm of zero is minus infinity, which would otherwise surface as an overflow. A
    // negative number gives NaN and is refused in numberResult.
    if (x == 0)
        throw EZeroDivide(QString::fromLatin1(MsgFloatZeroDivide));
    return std::log(x);
}
// Angles are in radians here and in the sine, tangent and arctangent below.
double mCos(double x) { return std::cos(x); }
double mSin(double x) { return std::sin(x); }
double mTan(double x) { return std::tan(x); }
double mAtan(double x) { return std::atan(x); }

// Named arrays are needed because a string literal cannot be a template argument. The texts are
// the function names shown in type mismatch errors.
constexpr char nCeil[] = "ceil", nInt[] = "int", nAbs[] = "abs", nFrac[] = "frac",
               nSqrt[] = "sqrt", nRound[] = "round", nExp[] = "exp", nLn[] = "ln",
               nCos[] = "cos", nSin[] = "sin", nTan[] = "tan", nAtan[] = "atan";

void fnFormatFloat(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &,
                   QString &err)
{
    // The mask is applied with the evaluation settings, whereas format_date_time uses those of the
    // user.
    if (checked(p, "NS", "format_float", err))
        stringResult(FormatFloat(str(p[1]), num(calc, p[0]), calc.EvalFormatSettings()), v);
}

void fnToNumber(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &,
                QString &)
{
    const TFunctionParam &a = p[0];
    double value = 0;
    // Read through str and not num, which would quote the text and refuse it. The swap of
    // separators below is not applied to strings.
    if (a.ParamType == fptString) {
        value = StrToFloat(str(a), calc.EvalFormatSettings());
    } else if (a.ParamType == fptBoolean) {
        value = a.ParamValue.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    } else {
        // A number typed with either separator reads with the one in force.
        const QChar sep = calc.EvalFormatSettings().DecimalSeparator;
        // With a point in force "3,5" becomes "3.5". With a comma in force "3.5" becomes "3,5",
        // and the second replacement then writes the same comma again.
        QString text = a.ParamValue;
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            text[dot] = sep;
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma >= 0)
            text[comma] = sep;
        value = StrToFloat(text, calc.EvalFormatSettings());
    }
    numberResult(calc, value, v);
}

void fnToString(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &,
                QString &)
{
    const TFunctionParam &a = p[0];
    // Dates are written for a reader here, hence the user's settings, although num reads the day
    // number with the evaluation settings.
    const FormatSettings &user = calc.UserFormatSettings();
    switch (a.ParamType) {
    case fptString: stringResult(str(a), v); break;
    // The three masks are the standard ones for the short date, the long time, and the date
    // followed by the time.
    case fptDate: stringResult(FormatDateTime(QStringLiteral("ddddd"), num(calc, a), user), v); break;
    case fptTime: stringResult(FormatDateTime(QStringLiteral("tt"), num(calc, a), user), v); break;
    case fptDateTime: stringResult(FormatDateTime(QStringLiteral("c"), num(calc, a), user), v); break;
    // Numbers and Booleans keep the text they travel with, so a number shows the evaluation
    // separator and not the user's.
    default: stringResult(a.ParamValue, v); break;
    }
}

void fnRgb(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &, QString &err)
{
    // The three components must be whole numbers, since integer refuses fractions; the result is a
    // string holding the HTML form of the colour.
    if (checked(p, "NNN", "rgb", err))
        stringResult(ColorToHtml(RGB(integer(p[0]), integer(p[1]), integer(p[2]))), v);
}

// --- dates ------------------------------------------------------------------

void fnFormatDateTime(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &,
                      QString &err)
{
    // The check lets in only values typed as date, time or both; a plain number is refused even
    // though a date travels as one.
    if (checked(p, "DS", "format_date_time", err))
        stringResult(FormatDateTime(str(p[1]), num(calc, p[0]), calc.UserFormatSettings()), v);
}

void fnCompareDateTime(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &,
                       QString &)
{
    // Either side may be a typed date or a day number. The answer is 1 when the first is later, -1
    // when it is earlier and 0 when they are equal.
    const TDateTime a = dateOf(calc, p[0], true);
    const TDateTime b = dateOf(calc, p[1], true);
    numberResult(calc, a > b ? 1 : a < b ? -1 : 0, v);
}

void fnDateTimeDiff(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &,
                    QString &)
{
    // The result is in days, the first minus the second, so it is negative when the first is
    // earlier and half a day is 0.5.
    numberResult(calc, dateOf(calc, p[0], true) - dateOf(calc, p[1], true), v);
}

void fnAddDateTime(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &,
                   QString &)
{
    // The second parameter is in days: 0.5 adds twelve hours. The result is typed as date and time
    // even for a pure date, which makes to_string show both parts.
    numberResult(calc, dateOf(calc, p[0], true) + num(calc, p[1]), v, fptDateTime);
}

// --- strings ----------------------------------------------------------------

void fnPos(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &, QString &err)
{
    if (!checked(p, "SS", "pos", err))
        return;
    const QString sub = str(p[0]);
    // An empty search text is handled apart because indexOf would find it at index 0 and the
    // answer would be 1. Adding one below turns a miss into 0 and index 1 of "abc" into position
    // 2. Case matters.
    const qsizetype at = sub.isEmpty() ? -1 : str(p[1]).indexOf(sub);
    v.AValue = QString::number(at + 1);
    v.AType = fptNumeric;
}

void fnSubstrCount(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &,
                   QString &err)
{
    if (!checked(p, "SS", "substr_count", err))
        return;
    // The searched text is the first parameter and the part to count the second, the reverse of
    // pos.
    v.AValue = QString::number(CountSubstrings(str(p[0]), str(p[1])));
    v.AType = fptNumeric;
}

void fnConcat(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &, QString &err)
{
    if (!checked(p, "SS", "concat", err))
        return;
    const QString a = str(p[0]);
    const QString b = str(p[1]);
    // The sum is made in 64 bits and checked before the joined text is allocated.
    CheckBuiltTextLength(qint64(a.size()) + b.size(), QStringLiteral("concat"));
    stringResult(a + b, v);
}

void fnUnquote(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &, QString &err)
{
    if (checked(p, "S", "unquote", err))
        stringResult(str(p[0]), v);
}

void fnLength(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &, QString &err)
{
    if (!checked(p, "S", "length", err))
        return;
    // Counts UTF-16 units, so a character beyond the 16-bit range counts as two.
    v.AValue = QString::number(str(p[0]).size());
    v.AType = fptNumeric;
}

// Wraps a function from string to string, as unaryMath does for numbers; the mapped functions can
// therefore rely on a parameter of string type.
template <const char *Name, QString (*F)(const QString &)>
void stringMap(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &, QString &err)
{
    if (checked(p, "S", Name, err))
        stringResult(F(str(p[0])), v);
}

QString sTrimLeft(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && isBlank(s.at(i)))
        ++i;
    return s.mid(i);
}
QString sTrimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && isBlank(s.at(n - 1)))
        --n;
    return s.left(n);
}
QString sTrim(const QString &s) { return sTrimLeft(sTrimRight(s)); }
QString sRemoveDigits(const QString &s)
{
    QString r;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            r += c;
    return r;
}
QString sDigitsOnly(const QString &s)
{
    QString r;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}
// The default locale decides the mapping, and the length may change: a German sharp s becomes two
// letters.
QString sUpper(const QString &s) { return QLocale().toUpper(s); }
QString sLower(const QString &s) { return QLocale().toLower(s); }
QString sPretty(const QString &s)
{
    QString r = QLocale().toLower(s);
    // Everything after the first character stays lower case, so "HELLO World" becomes "Hello
    // world". An empty text has no first character to raise.
    if (!r.isEmpty())
        r.replace(0, 1, QLocale().toUpper(r.left(1)));
    return r;
}
// Without a slash lastIndexOf gives -1, so the copy starts at 0 and the whole text is the name.
// The slash is the only delimiter known to these path functions.
QString sFileName(const QString &s) { return s.mid(s.lastIndexOf(QLatin1Char('/')) + 1); }
QString sFileExt(const QString &s)
{
    const qsizetype i = s.lastIndexOf(QLatin1Char('.'));
    // The dot must come after the last slash, so "/a.b/c" has no extension. With neither character
    // both indexes are -1 and the result is empty. The dot belongs to the result.
    return i > s.lastIndexOf(QLatin1Char('/')) ? s.mid(i) : QString();
}
// The closing slash is kept: "/a/b" gives "/a/", and a bare name gives an empty path.
QString sFilePath(const QString &s) { return s.left(s.lastIndexOf(QLatin1Char('/')) + 1); }
QString sFileDir(const QString &s)
{
    const qsizetype i = s.lastIndexOf(QLatin1Char('/'));
    // The root keeps its delimiter: the folder of "/x" is "/".
    if (i > 0 && s.at(i - 1) != QLatin1Char('/'))
        return s.left(i);
    // Reached for "/x", for a doubled slash as in "//x", which keeps both, and for a name without
    // any slash, where the index is -1 and the result is empty.
    return s.left(i + 1);
}
QString sFileVersion(const QString &s) { return GetFileVersionString(s); }
// UTF-16 code units that UTF-8 bytes decode to: one per byte that starts a
// character, two for a character beyond the 16-bit range.
qint64 utf8Units(const QByteArray &bytes, qsizetype from)
{
    qint64 units = 0;
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        // Continuation bytes have the form 10xxxxxx and add nothing, so a two-byte letter counts
        // once.
        if ((b & 0xC0) != 0x80)
            ++units;
        // A lead byte of the form 11110xxx starts a four-byte character, which needs a surrogate
        // pair and thus counts twice.
        if ((b & 0xF8) == 0xF0)
            ++units;
    }
    return units;
}

QString sFileText(const QString &s)
{
    // Devices and pipes would block the report or never end.
    const QFileInfo info(s);
    // A missing file passes this test on purpose of the order: the open below then fails and
    // supplies the system's reason.
    if (info.exists() && !info.isFile())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". Not a regular file.").arg(s));
    QFile file(s);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(s, file.errorString()));
    // A byte-order mark chooses the encoding, as for every text file read;
    // without one the ANSI page. Each character takes at most three bytes
    // (UTF-8), two (UTF-16) or one (ANSI): more bytes than that for the
    // cap are more characters than the cap, refused before they are read.
    int bomLength = 0;
    // Peeking leaves the read position at the start, so the bytes read later still include the
    // mark and it has to be skipped when counting and decoding.
    const TEncoding *bom = TEncoding::DetectBOM(file.peek(4), &bomLength);
    const TEncoding *encoding = bom ? bom : TEncoding::ANSI();
    const qint64 bytesPerChar = encoding == TEncoding::UTF8() ? 3 : bom ? 2 : 1;
    const qint64 byteLimit = bomLength + bytesPerChar * MaxBuiltTextLength;
    static const QString name = QStringLiteral("extract_file_text");
    if (file.size() > byteLimit)
        throw ETextTooLong(CalcErrMessage(ceTextTooLong, name, QStringLiteral("more than 16777216")));
    // One byte more than the limit is requested, so a file that grew after the size test, or whose
    // reported size is too small, is still caught.
    const QByteArray bytes = file.read(byteLimit + 1);
    if (bytes.size() > byteLimit)
        throw ETextTooLong(CalcErrMessage(ceTextTooLong, name, QStringLiteral("more than 16777216")));
    // The size in characters is worked out from the raw bytes, so that an oversized text is
    // refused before the decoder allocates it. For ANSI the byte count serves as it is.
    const qint64 body = bytes.size() - bomLength;
    qint64 units = body;
    if (encoding == TEncoding::UTF8())
        units = utf8Units(bytes, bomLength);
    else if (bom)
        units = body / 2;
    CheckBuiltTextLength(units, name);
    QString text = encoding->GetString(bytes.mid(bomLength));
    // Bytes that are no UTF-8 may decode to more than counted.
    CheckBuiltTextLength(text.size(), name);
    return text;
}

constexpr char nTrim[] = "trim", nTrimLeft[] = "trim_left", nTrimRight[] = "trim_right",
               nRemoveDigits[] = "remove_digits", nDigitsOnly[] = "digits_only",
               nUpper[] = "upper", nLower[] = "lower", nCapitalize[] = "capitalize",
               nPretty[] = "pretty", nFileName[] = "extract_file_name",
               nFileExt[] = "extract_file_ext", nFileDir[] = "extract_file_dir",
               nFilePath[] = "extract_file_path", nFileVersion[] = "file_version",
               nFileText[] = "extract_file_text";

void fnChar(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &, QString &err)
{
    if (checked(p, "N", "char", err))
        stringResult(QString(QChar(char16_t(integer(p[0]) & 0xFFFF))), v);
}

void fnSubstr(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &, QString &err)
{
    if (!checked(p, "SNN", "substr", err))
        return;
    const QString s = str(p[0]);
    const int start = integer(p[1]);
    const int count = integer(p[2]);
    // Copy rules: a start before the text counts from its first character
    // without shortening the count; parts outside the text are cut.
    const qsizetype from = start < 1 ? 0 : qMin<qsizetype>(qsizetype(start) - 1, s.size());
    const qsizetype n = count < 0 ? 0 : qMin<qsizetype>(count, s.size() - from);
    stringResult(s.mid(from, n), v);
}

// Every match, left to right without overlapping, replaced into a text
// made at its final length: one pass, whatever the number of matches.
QString replaceAll(const QString &text, const QString &search, const QString &replacement, qint64 hits)
{
    // The buffer is uninitialized and sized from hits, so hits must be the exact number of
    // non-overlapping matches: too few would write past the end, too many would leave garbage.
    // Replacing two dashes in "a-b-c" with "::" needs 5 + 2 * 1 = 7 characters. The search text
    // must not be empty.
    QString out(text.size() + hits * (replacement.size() - search.size()), Qt::Uninitialized);
    QChar *dst = out.data();
    const QChar *src = text.constData();
    auto put = [&dst](const QChar *from, qsizetype count) {
        std::copy(from, from + count, dst);
        dst += count;
    };
    if (search.size() == 1) {
        // Short replacements are written in place: a library copy for each
        // of millions of hits would cost more than the text itself.
        const QChar wanted = search.front();
        const QChar *r = replacement.constData();
        const qsizetype rn = replacement.size();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (src[i] != wanted) {
                *dst++ = src[i];
                continue;
            }
            // The cases fall through from the last character to the first and end in the shared
            // advance: a replacement of two characters writes dst[1], then dst[0], then moves on
            // by two. An empty one writes nothing.
            switch (rn) {
            case 4: dst[3] = r[3]; [[fallthrough]];
            case 3: dst[2] = r[2]; [[fallthrough]];
            case 2: dst[1] = r[1]; [[fallthrough]];
            case 1: dst[0] = r[0]; [[fallthrough]];
            case 0: dst += rn; break;
            default: put(r, rn); break;
            }
        }
        return out;
    }
    // The matcher prepares the search text once and reuses it for each match.
    const QStringMatcher matcher(search);
    qsizetype from = 0;
    for (qsizetype at = matcher.indexIn(text, 0); at >= 0; at = matcher.indexIn(text, from)) {
        put(src + from, at - from);
        put(replacement.constData(), replacement.size());
        // Continuing after the whole match keeps matches from overlapping: "aa" is found once in
        // "aaa".
        from = at + search.size();
    }
    // The rest after the last match completes the length computed at the top.
    put(src + from, text.size() - from);
    return out;
}

void fnStringReplace(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &,
                     QString &err)
{
    if (!checked(p, "SSS", "string_replace", err))
        return;
    const QString text = str(p[0]);
    const QString search = str(p[1]);
    const QString replacement = str(p[2]);
    if (search.isEmpty())
        return stringResult(text, v);
    // The length of the result is known from the number of matches before
    // it is built: a few nested calls would double it each time.
    const qint64 hits = search.size() == 1 ? text.count(search.front()) : CountSubstrings(text, search);
    if (hits == 0)
        return stringResult(text, v);
    // The difference is negative for a shorter replacement, and the result then shrinks with every
    // hit.
    CheckBuiltTextLength(text.size() + hits * (replacement.size() - search.size()),
                         QStringLiteral("string_replace"));
    stringResult(replaceAll(text, search, replacement, hits), v);
}

template <bool Left>
void fnPad(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &, QString &err)
{
    if (!checked(p, "SNS", Left ? "lpad" : "rpad", err))
        return;
    const QString s = str(p[0]);
    // A negative length counts as 0 and gives an empty text.
    const int length = qMax(0, integer(p[1]));
    CheckBuiltTextLength(length, QLatin1String(Left ? "lpad" : "rpad"));
    const QString padText = str(p[2]);
    // Only the first character of the pad text is used, and a space stands in for an empty one.
    const QChar pad = padText.isEmpty() ? QLatin1Char(' ') : padText.at(0);
    // A longer text is cut to its leftmost characters by both functions: lpad('abcd', 2, '0')
    // gives "ab", while lpad('7', 3, '0') gives "007".
    if (s.size() >= length)
        stringResult(s.left(length), v);
    else if (Left)
        stringResult(QString(length - s.size(), pad) + s, v);
    else
        stringResult(s + QString(length - s.size(), pad), v);
}

// --- files ------------------------------------------------------------------

template <const char *Name, TDateTime (*F)(const QString &)>
void fileTime(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &,
              QString &err)
{
    // The file time is a day number and is typed as date and time, so the date functions accept it
    // directly.
    if (checked(p, "S", Name, err))
        numberResult(calc, F(str(p[0])), v, fptDateTime);
}

constexpr char nCreated[] = "file_created", nModified[] = "file_last_modified",
               nAccessed[] = "file_last_accessed";

void fnFileSize(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &, QString &err)
{
    if (!checked(p, "S", "file_size", err))
        return;
    // The full size: files beyond 4 GiB are ordinary today.
    v.AValue = QString::number(GetFileSizeByName(str(p[0])));
    v.AType = fptNumeric;
}

template <bool Folder>
void fnExists(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &, QString &err)
{
    if (!checked(p, "S", Folder ? "dir_exists" : "file_exists", err))
        return;
    const QString name = str(p[0]);
    const QFileInfo info(name); // follows links
    // A device or pipe is neither a regular file nor a folder, so both functions answer False for
    // it, as they do for a link whose target is gone.
    const bool found = !name.isEmpty() && (Folder ? info.isDir() : info.isFile());
    v.AValue = found ? QStringLiteral("True") : QStringLiteral("False");
    v.AType = fptBoolean;
}

// --- words and evaluation ---------------------------------------------------

QChar firstLetter(const TFunctionParam &p)
{
    const QString t = str(p).trimmed();
    // A blank text yields the null character, which the Ukrainian numeral functions receive in
    // place of a letter.
    return t.isEmpty() ? QChar() : t.at(0);
}

bool ukrainian(const TFunctionParam &p)
{
    // Any other language tag, even an unknown one, leads to the English speller.
    return str(p).toLower() == QLatin1String("uk-ua");
}

void fnNumberToWords(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &,
                     QString &err)
{
    v.AType = fptString;
    // This must come before the type check, which would refuse a dbnull value: its type is not
    // numeric, but its empty text should give an empty result. An empty string parameter does not
    // qualify and is refused by the check.
    if (p[0].ParamType != fptString && p[0].ParamValue.isEmpty()) {
        v.AValue = QString();
        return;
    }
    if (!checked(p, "NSS", "number_to_words", err))
        return;
    const double amount = num(calc, p[0]);
    v.AValue = ukrainian(p[1]) ? UkrainianAmountInWords(str(p[2]), amount)
                               : EnglishAmountInWords(str(p[2]), amount);
}

// Ordinal and counted forms of a 32-bit number; empty for an empty number.
template <const char *Name, QString (*Ukrainian)(int, QChar, QChar), QString (*English)(int)>
void numeralForm(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &,
                 QString &err)
{
    v.AType = fptString;
    if (p[0].ParamType != fptString && p[0].ParamValue.isEmpty()) {
        v.AValue = QString();
        return;
    }
    // The last two parameters must be strings for English too, although only the Ukrainian form
    // uses their first letters.
    if (!checked(p, "NSSS", Name, err))
        return;
    const int n = integer(p[0]);
    v.AValue = ukrainian(p[1]) ? Ukrainian(n, firstLetter(p[2]), firstLetter(p[3])) : English(n);
}

constexpr char nOrdinal[] = "ordinal_number", nQuantitative[] = "quantitative_numeral";

// Evaluates a text as an expression by calling back into the calculator that is running this
// function.
void fnParse(TWzCalculator &calc, const TFunctionParams &p, TFunctionValue &v, bool &cancel,
             QString &err)
{
    const QString text = str(p[0]);
    bool partial = false;
    // In a report the flag depends on the marker "<<<" in the text; elsewhere it depends on the
    // global function name, and it stays false when that name is empty.
    if (calc.CalcType() == ctWzReport)
        partial = text.contains(QLatin1String("<<<"));
    else if (!calc.GlobalFunctionName().isEmpty())
        partial = text.contains(calc.GlobalFunctionName(), Qt::CaseInsensitive);
    bool innerCancel = false;
    quint16 kind = 0;
    const QString result = calc.Parse(text, partial, innerCancel, kind);
    // An inner cancel is passed outward, and one already set is never cleared.
    cancel = cancel || innerCancel;
    // An inner failure is the call's failure, whichever form its text has;
    // the outer evaluation puts the "Calculation error: " in front again.
    static const QString prefix = QStringLiteral("Calculation error: ");
    if (result.contains(QLatin1String("CalcErr-"))
        || result.contains(QLatin1String("Calculation error"))) {
        // Removing the prefix keeps it from appearing twice: "Calculation error: x" is handed on
        // as "x". A message without it is passed whole.
        err = result.startsWith(prefix) ? result.mid(prefix.size()) : result;
        stringResult(QString(), v);
        return;
    }
    // The kind that Parse reports is not used. The result is a string even when it looks like a
    // number, so to_number is needed before a numeric function takes it.
    stringResult(result, v);
}

const QHash<QString, TBuiltinFunctionProc> &implementations()
{
    // Built once, on the first lookup, and shared afterwards. The keys are lower case and matched
    // exactly.
    static const QHash<QString, TBuiltinFunctionProc> table = {
        {QStringLiteral("date"), fnDate},
        {QStringLiteral("time"), fnTime},
        {QStringLiteral("date_time"), fnDateTime},
        {QStringLiteral("emptystr"), fnEmptyStr},
        {QStringLiteral("dbnull"), fnDbNull},
        {QStringLiteral("iif"), fnIif},
        {QStringLiteral("max"), fnMax},
        {QStringLiteral("min"), fnMin},
        {QStringLiteral("power"), fnPower},
        {QStringLiteral("ceil"), unaryMath<nCeil, mCeil>},
        {QStringLiteral("int"), unaryMath<nInt, mInt>},
        {QStringLiteral("abs"), unaryMath<nAbs, mAbs>},
        {QStringLiteral("frac"), unaryMath<nFrac, mFrac>},
        {QStringLiteral("sqrt"), unaryMath<nSqrt, mSqrt>},
        {QStringLiteral("round"), unaryMath<nRound, mRound>},
        {QStringLiteral("exp"), unaryMath<nExp, mExp>},
        {QStringLiteral("ln"), unaryMath<nLn, mLn>},
        {QStringLiteral("cos"), unaryMath<nCos, mCos>},
        {QStringLiteral("sin"), unaryMath<nSin, mSin>},
        {QStringLiteral("tan"), unaryMath<nTan, mTan>},
        {QStringLiteral("atan"), unaryMath<nAtan, mAtan>},
        {QStringLiteral("format_date_time"), fnFormatDateTime},
        {QStringLiteral("format_float"), fnFormatFloat},
        {QStringLiteral("compare_date_time"), fnCompareDateTime},
        {QStringLiteral("add_date_time"), fnAddDateTime},
        {QStringLiteral("date_time_diff"), fnDateTimeDiff},
        {QStringLiteral("pos"), fnPos},
        {QStringLiteral("substr_count"), fnSubstrCount},
        {QStringLiteral("concat"), fnConcat},
        {QStringLiteral("unquote"), fnUnquote},
        {QStringLiteral("file_created"), fileTime<nCreated, GetFileCreationTime>},
        {QStringLiteral("file_last_modified"), fileTime<nModified, GetFileLastWriteTime>},
        {QStringLiteral("file_last_accessed"), fileTime<nAccessed, GetFileLastAccessTime>},
        {QStringLiteral("file_size"), fnFileSize},
        {QStringLiteral("file_exists"), fnExists<false>},
        {QStringLiteral("dir_exists"), fnExists<true>},
        {QStringLiteral("file_version"), stringMap<nFileVersion, sFileVersion>},
        {QStringLiteral("extract_file_name"), stringMap<nFileName, sFileName>},
        {QStringLiteral("extract_file_ext"), stringMap<nFileExt, sFileExt>},
        {QStringLiteral("extract_file_dir"), stringMap<nFileDir, sFileDir>},
        {QStringLiteral("extract_file_path"), stringMap<nFilePath, sFilePath>},
        {QStringLiteral("extract_file_text"), stringMap<nFileText, sFileText>},
        {QStringLiteral("length"), fnLength},
        {QStringLiteral("trim"), stringMap<nTrim, sTrim>},
        {QStringLiteral("trim_left"), stringMap<nTrimLeft, sTrimLeft>},
        {QStringLiteral("trim_right"), stringMap<nTrimRight, sTrimRight>},
        {QStringLiteral("remove_digits"), stringMap<nRemoveDigits, sRemoveDigits>},
        {QStringLiteral("digits_only"), stringMap<nDigitsOnly, sDigitsOnly>},
        {QStringLiteral("char"), fnChar},
        {QStringLiteral("substr"), fnSubstr},
        {QStringLiteral("string_replace"), fnStringReplace},
        {QStringLiteral("lpad"), fnPad<true>},
        {QStringLiteral("rpad"), fnPad<false>},
        {QStringLiteral("to_string"), fnToString},
        {QStringLiteral("to_number"), fnToNumber},
        {QStringLiteral("upper"), stringMap<nUpper, sUpper>},
        {QStringLiteral("lower"), stringMap<nLower, sLower>},
        {QStringLiteral("capitalize"), stringMap<nCapitalize, CapitalizeWords>},
        {QStringLiteral("pretty"), stringMap<nPretty, sPretty>},
        {QStringLiteral("rgb"), fnRgb},
        {QStringLiteral("parse"), fnParse},
        {QStringLiteral("number_to_words"), fnNumberToWords},
        {QStringLiteral("ordinal_number"),
         numeralForm<nOrdinal, UkrainianOrdinalNumeral, EnglishOrdinal>},
        {QStringLiteral("quantitative_numeral"),
         numeralForm<nQuantitative, UkrainianQuantitativeNumeral, EnglishCardinalText>},
    };
    return table;
}

// A null default ends the row, whereas an empty string is a real default that also sets the type:
// the first parameter of lpad gets an empty text typed as string.
struct DefRow {
    const char16_t *names; // comma-terminated
    const char *defaults[4];
    TFunctionParamType types[4];
};

// Parameter types and defaults that the expression builder prefills; the
// entries not named stay empty strings.
const DefRow defRows[] = {
    {u"max,min,power,", {"0", "0"}, {fptNumeric, fptNumeric}},
    {u"ceil,int,abs,frac,sqrt,round,exp,ln,cos,sin,tan,atan,char,to_string,", {"0"}, {fptNumeric}},
    {u"format_date_time,", {"date", "mm/dd/yyyy"}, {fptDate, fptString}},
    {u"format_float,", {"0", "0.00"}, {fptNumeric, fptString}},
    {u"compare_date_time,date_time_diff,", {"date", "date"}, {fptDate, fptDate}},
    {u"add_date_time,", {"date", "1"}, {fptDate, fptNumeric}},
    {u"substr,", {"", "1", "1"}, {fptString, fptNumeric, fptNumeric}},
    {u"lpad,rpad,", {"", "10", " "}, {fptString, fptNumeric, fptString}},
    {u"to_number,", {"0"}, {fptString}},
    {u"rgb,", {"0", "0", "0"}, {fptNumeric, fptNumeric, fptNumeric}},
    {u"parse,", {""}, {fptAnyType}},
    {u"number_to_words,", {"0", "en-US", ""}, {fptNumeric, fptString, fptString}},
    {u"ordinal_number,", {"0", "en-US", "A", "M"}, {fptNumeric, fptString, fptString, fptString}},
    {u"quantitative_numeral,",
     {"0", "uk-UA", "A", "M"},
     {fptNumeric, fptString, fptString, fptString}},
    {u"iif,", {"False", "1", "0"}, {fptBoolean, fptNumeric, fptNumeric}},
};

} // namespace

TBuiltinFunctionProc FindBuiltinFunction(QStringView LowerName)
{
    // The caller must lower the name first; an unknown name gives null, which has to be tested
    // before the call.
    return implementations().value(LowerName.toString(), nullptr);
}

void SetBuiltinParamDefs(QStringView LowerName, TFunctionParamDefs &Defs)
{
    for (const DefRow &row : defRows) {
        // The first row that lists the name is used and the search ends there. A function without
        // a row, such as trim, leaves Defs unchanged.
        if (!NameInCommaList(LowerName, QStringView(row.names), true))
            continue;
        // Bounded by both the caller's list and the four slots of a row, so Defs must already have
        // its entries; none are added here. For power two are filled and the third slot is null.
        for (qsizetype i = 0; i < Defs.size() && i < 4; ++i) {
            if (row.defaults[i] == nullptr)
                break;
            Defs[i].DefaultValue = QLatin1String(row.defaults[i]);
            Defs[i].ParamType = row.types[i];
        }
        return;
    }
}

} // namespace tabulix
