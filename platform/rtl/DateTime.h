#pragma once

// TDateTime: days since 1899-12-30 as a double; the fraction is the time of
// day. Before that day the integral part is still the (negative) day and the
// absolute value of the fraction is the time, so -1.25 is 1899-12-29 06:00.

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace tabulix {

using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = 24 * 60;
constexpr int SecsPerDay = 24 * 60 * 60;
constexpr qint64 MSecsPerDay = qint64(SecsPerDay) * 1000;
// Julian day number of 1899-12-30, day zero of TDateTime.
constexpr qint64 DateDeltaJulianDay = 2415019;

bool IsLeapYear(int year);
// Days of the month (1..12) of the year; 0 for a month out of range.
int DaysInMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime &result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime &result);
// Throw EConvertError on arguments out of range.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);

// Values are rounded to the nearest millisecond first, so 23:59:59.9996
// decodes as the next day. Values outside the years 1..9999 decode as zeros
// (DecodeDate) or throw (the Q conversions).
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec);
void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &min,
                    int &sec, int &msec);

// Joins a date and a time of day following the sign rule above.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

TDateTime Now();
TDateTime Date();
TDateTime Time();

// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);
// Adds months, clamping the day to the target month's length; keeps the time.
TDateTime IncMonth(TDateTime value, int months = 1);

// Exact conversions at millisecond precision. TDateTime carries no time
// zone: a QDateTime is read as its wall-clock value and made in `timeSpec`.
// Dates of the years 1 to 9999 only (DateTimeHolds); others raise.
bool DateTimeHolds(const QDate &date);
TDateTime QDateToDateTime(const QDate &date);
TDateTime QTimeToDateTime(const QTime &time);
TDateTime QDateTimeToDateTime(const QDateTime &dateTime);
QDate DateTimeToQDate(TDateTime value);
QTime DateTimeToQTime(TDateTime value);
QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec timeSpec = Qt::LocalTime);

// The value split into whole days (from 0001-01-01 as day 1) and
// milliseconds of the day, rounded as every decoder above does.
struct TTimeStamp {
    qint64 date = 0; // days, 0001-01-01 = 1
    int time = 0;    // milliseconds since midnight
};
// Throws EConvertError for a NaN, infinite or out-of-range value.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
bool TryDateTimeToTimeStamp(TDateTime value, TTimeStamp &result);

} // namespace tabulix
