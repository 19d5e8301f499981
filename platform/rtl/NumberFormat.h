#pragma once

// Number to text and back, with the platform's rules: 15 significant digits
// in the general form, rounding half away from zero, and the number mask
// language of FormatFloat ("#,##0.00;(#,##0.00);\"nil\"").

#include "platform/rtl/FormatSettings.h"

#include <QString>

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
