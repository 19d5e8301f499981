#pragma once

// Date and time to text with the platform's date mask language
// ("dddd, d mmmm yyyy", "hh:nn am/pm", "c"), and text typed by users back
// to dates in the order of the short date format.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <QString>

namespace tabulix {

// An empty mask means "c". Throws EConvertError for a value outside the
// years 1..9999.
QString FormatDateTime(const QString &mask, TDateTime value, const FormatSettings &settings);
QString FormatDateTime(const QString &mask, TDateTime value);

// Numbers separated by DateSeparator, in the order of ShortDateFormat
// (day-month-year, month-day-year or year-month-day). Two numbers mean the
// current year; a year typed with one or two digits follows
// TwoDigitYearCenturyWindow. Throws EConvertError "'x' is not a valid date".
TDateTime StrToDate(const QString &text, const FormatSettings &settings);
TDateTime StrToDate(const QString &text);
bool TryStrToDate(const QString &text, TDateTime &value, const FormatSettings &settings);
bool TryStrToDate(const QString &text, TDateTime &value);

// h[:n[:s[<DecimalSeparator>z]]] with an optional AM/PM marker.
// Throws EConvertError "'x' is not a valid time".
TDateTime StrToTime(const QString &text, const FormatSettings &settings);
TDateTime StrToTime(const QString &text);
bool TryStrToTime(const QString &text, TDateTime &value, const FormatSettings &settings);
bool TryStrToTime(const QString &text, TDateTime &value);

// A date, a time, or a date followed by a time.
// Throws EConvertError "'x' is not a valid date and time".
TDateTime StrToDateTime(const QString &text, const FormatSettings &settings);
TDateTime StrToDateTime(const QString &text);
bool TryStrToDateTime(const QString &text, TDateTime &value, const FormatSettings &settings);
bool TryStrToDateTime(const QString &text, TDateTime &value);

} // namespace tabulix
