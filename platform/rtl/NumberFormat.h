#pragma once

// Number to text and back, with the platform's rules: 15 significant digits
// in the general form, rounding half away from zero, and the number mask
// language of FormatFloat ("#,##0.00;(#,##0.00);\"nil\"").

#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <QStringView>

namespace tabulix {

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General form with 15 significant digits: "0.3" for 0.1 + 0.2, "1E20",
// "1.5E-5"; "NAN", "INF", "-INF" for the values that are no numbers.
QString FloatToStr(double value, const FormatSettings &settings);
QString FloatToStr(double value);
// FloatToStr's text of a value that 15 digits or fewer give back exactly,
// as ASCII with the decimal separator given, into out (room for 32 bytes):
// its length, or 0 for a value that needs more digits, a subnormal one and
// the values that are no numbers, which FloatToStr must write.
int ShortFloatToChars(double value, char decimalSeparator, char *out);

// precision: significant digits (1..18); digits: exponent digits for
// ffGeneral/ffExponent (0..4), decimals for the others (0..18).
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const FormatSettings &settings);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);

QString FormatFloat(const QString &mask, double value, const FormatSettings &settings);
QString FormatFloat(const QString &mask, double value);

// Decimals as servers send them (numeric, decimal), kept as their text so
// that no digit is lost: "-12.3400" in the plain form, a minus, the integer
// digits without leading zeros, '.', the fraction's digits as the scale
// gives them; "NaN", "Infinity" and "-Infinity" for the values that are no
// numbers.
bool IsPlainDecimalText(QStringView text);
// The plain form of a decimal written with a '+', leading zeros, blanks
// around or an exponent ("1.5E+3" is "1500"); false for a text that is no
// decimal.
bool TryDecimalText(QStringView text, QString &plain);
// The shortest plain text that reads back as the double.
QString DecimalTextOfFloat(double value);
// The double nearest to a plain decimal text.
double DecimalTextToFloat(QStringView text);
// Orders plain decimal texts by their values; NaN above every number.
int CompareDecimalTexts(QStringView a, QStringView b);
// FormatFloat's mask applied to a plain decimal text, rounding in decimal:
// every digit the mask asks for is the value's own, however many. An empty
// mask section writes every digit. A text that is no decimal stays as it is.
QString FormatDecimal(const QString &mask, QStringView decimal, const FormatSettings &settings);
QString FormatDecimal(const QString &mask, QStringView decimal);

// Blanks around, a sign, digits with the settings' decimal separator and an
// exponent; no thousands separators. Throws EConvertError
// "'abc' is not a valid floating point value".
double StrToFloat(const QString &text, const FormatSettings &settings);
double StrToFloat(const QString &text);
bool TryStrToFloat(const QString &text, double &value, const FormatSettings &settings);
bool TryStrToFloat(const QString &text, double &value);

QString IntToStr(qint64 value);

// Decimal or hexadecimal ("$1F", "0x1F") with leading blanks and a sign.
// Throws EConvertError "'x' is not a valid integer value".
int StrToInt(const QString &text);
qint64 StrToInt64(const QString &text);
bool TryStrToInt(const QString &text, int &value);
bool TryStrToInt64(const QString &text, qint64 &value);
int StrToIntDef(const QString &text, int defaultValue);

// A currency amount: at most four decimals, never an exponent.
QString CurrToStr(double value, const FormatSettings &settings);
QString CurrToStr(double value);

} // namespace tabulix
