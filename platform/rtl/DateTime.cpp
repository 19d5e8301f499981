/*
 * Converts between day-count doubles, calendar fields and Qt date types. Encoding checks the
 * fields, turns them into a day number or a fraction of a day, and joins the two by the sign rule.
 * Decoding goes through TryDateTimeToTimeStamp, which rounds to a whole millisecond before it
 * splits day from time, so separately decoded parts of one value agree. The Try forms report bad
 * input by returning false and leave the result untouched.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"

#include <cmath>

namespace tabulix {

namespace {

// Days from 0001-01-01 (day 1) to 1899-12-30.
constexpr qint64 DateDelta = 693594;
constexpr double MinDateTime = -693593.0;          // 0001-01-01
constexpr double MaxDateTime = 2958465.99999999;   // 9999-12-31 23:59:59.999

// The first row is for common years, the second for leap years. Column 0 is a filler so that
// months index from 1.
const int MonthDays[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Days since 1899-12-30 of a valid date, by the proleptic Gregorian calendar.
qint64 daysOf(int year, int month, int day)
{
    const int *table = MonthDays[IsLeapYear(year) ? 1 : 0];
    qint64 days = day;
    for (int m = 1; m < month; ++m)
        days += table[m];
    // Adds the full years before this one with their leap days. For 1899-12-30, y is 1898: 692770
    // + 474 - 18 + 4 plus day 364 of the year is 693594, and subtracting DateDelta gives 0.
    const qint64 y = year - 1;
    days += y * 365 + y / 4 - y / 100 + y / 400;
    return days - DateDelta;
}

// The inverse of daysOf, apart from the different day origin. It takes out whole cycles of 400,
// 100, 4 and 1 years, then walks the months. days must be at least 1.
void decodeDays(qint64 days, int &year, int &month, int &day)
{
    // days counts from 0001-01-01 = 1
    constexpr qint64 D1 = 365;
    constexpr qint64 D4 = D1 * 4 + 1;
    constexpr qint64 D100 = D4 * 25 - 1;
    constexpr qint64 D400 = D100 * 4 + 1;
    qint64 t = days - 1;
    qint64 y = 1;
    y += (t / D400) * 400;
    t %= D400;
    qint64 i = t / D100;
    qint64 d = t % D100;
    // The last day of a 400-year cycle divides out as a fifth century. For 2000-12-31 t is 146096,
    // so i is 4 and d is 0; without this step the result would be 2001-01-01.
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    i = d / D4;
    d %= D4;
    y += i * 4;
    i = d / D1;
    d %= D1;
    // The same correction for the last day of a leap year that ends a four-year cycle, such as
    // 2024-12-31.
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    year = int(y);
    const int *table = MonthDays[IsLeapYear(year) ? 1 : 0];
    int m = 1;
    // d is the zero-based day within the year, so it is below the year's length and the loop ends
    // by December.
    while (d >= table[m]) {
        d -= table[m];
        ++m;
    }
    month = m;
    day = int(d) + 1;
}

} // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return MonthDays[IsLeapYear(year) ? 1 : 0][month];
}

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1
        || day > DaysInMonth(year, month))
        return false;
    result = double(daysOf(year, month, day));
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result)
{
    // 24:00 and a leap second of 60 are refused. 18:00 passes and becomes 64800000 / 86400000 =
    // 0.75.
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0
        || msec >= 1000)
        return false;
    const qint64 ms = ((qint64(hour) * 60 + min) * 60 + sec) * 1000 + msec;
    result = double(ms) / double(MSecsPerDay);
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime &result)
{
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time))
        return false;
    result = ComposeDateTime(date, time);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, min, sec, msec, result))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

bool TryDateTimeToTimeStamp(TDateTime value, TTimeStamp &result)
{
    // A coarse check that keeps NaN, infinities and huge values away from the integer conversion.
    // The extra day is needed at the lower end: -693593.5 is noon on 0001-01-01 and still valid.
    if (!std::isfinite(value) || value < MinDateTime - 1 || value > MaxDateTime + 1)
        return false;
    // Round to the millisecond as one integer, then split: the integral
    // part is the day and the remainder's magnitude the time, also below zero.
    const qint64 ms = qint64(std::nearbyint(value * double(MSecsPerDay)));
    // For -1.25, ms is -108000000: the day is -1 and the time 21600000 ms, or 06:00. Floor
    // division would give day -2 instead.
    const qint64 days = ms / MSecsPerDay; // truncates toward zero
    const qint64 time = (ms < 0 ? -ms : ms) % MSecsPerDay;
    const qint64 date = days + DateDelta;
    // The exact range check comes after rounding, so a value that rounds up past the end of 9999
    // is refused too.
    if (date < 1 || date > daysOf(9999, 12, 31) + DateDelta)
        return false;
    result.date = date;
    result.time = int(time);
    return true;
}

TTimeStamp DateTimeToTimeStamp(TDateTime value)
{
    TTimeStamp result;
    if (!TryDateTimeToTimeStamp(value, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    TTimeStamp stamp;
    if (!TryDateTimeToTimeStamp(value, stamp)) {
        // Year 0 cannot come from a valid value, and IncMonth uses it to detect failure.
        year = month = day = 0;
        return;
    }
    decodeDays(stamp.date, year, month, day);
}

void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec)
{
    TTimeStamp stamp;
    if (!TryDateTimeToTimeStamp(value, stamp)) {
        // These zeros look the same as midnight, so a caller that must tell them apart has to
        // check the value first.
        hour = min = sec = msec = 0;
        return;
    }
    int t = stamp.time;
    msec = t % 1000;
    t /= 1000;
    sec = t % 60;
    t /= 60;
    min = t % 60;
    hour = t / 60;
}

void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &min,
                    int &sec, int &msec)
{
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    // Whole days in the time and its sign are ignored. Date -1 with time 0.25 gives -1.25, date 1
    // gives 1.25.
    const double d = std::trunc(date);
    const double t = std::fabs(time - std::trunc(time));
    return d < 0 ? d - t : d + t;
}

TDateTime DateOf(TDateTime value)
{
    TTimeStamp stamp;
    // Out-of-range values are truncated without rounding, and no error is raised.
    if (!TryDateTimeToTimeStamp(value, stamp))
        return std::trunc(value);
    return double(stamp.date - DateDelta);
}

TDateTime TimeOf(TDateTime value)
{
    TTimeStamp stamp;
    if (!TryDateTimeToTimeStamp(value, stamp))
        return std::fabs(value - std::trunc(value));
    // The result is at least 0 and below 1, also for dates before 1899-12-30.
    return double(stamp.time) / double(MSecsPerDay);
}

TDateTime Now()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return QDateToDateTime(QDate::currentDate());
}

TDateTime Time()
{
    return QTimeToDateTime(QTime::currentTime());
}

int DayOfWeek(TDateTime value)
{
    const TTimeStamp stamp = DateTimeToTimeStamp(value);
    // 1899-12-30 is day 693594, which leaves 6 when divided by 7, so the result is 7, Saturday.
    return int(stamp.date % 7) + 1;
}

TDateTime IncMonth(TDateTime value, int months)
{
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(value, year, month, day);
    if (year == 0)
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    // Counts months from zero so that year changes need no special case. 2024-01-31 plus one month
    // is 24289, which splits into year 2024 and month 2, and the day is cut to 29.
    qint64 total = qint64(year) * 12 + (month - 1) + months;
    const int newYear = int(total / 12);
    const int newMonth = int(total % 12) + 1;
    const int newDay = std::min(day, DaysInMonth(newYear, newMonth));
    // EncodeDate throws when the new year falls outside 1..9999.
    return ComposeDateTime(EncodeDate(newYear, newMonth, newDay), TimeOf(value));
}

bool DateTimeHolds(const QDate &date)
{
    // QDate covers a far wider span of years than this type accepts.
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

TDateTime QDateToDateTime(const QDate &date)
{
    if (!DateTimeHolds(date))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return double(date.toJulianDay() - DateDeltaJulianDay);
}

TDateTime QTimeToDateTime(const QTime &time)
{
    if (!time.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return double(time.msecsSinceStartOfDay()) / double(MSecsPerDay);
}

TDateTime QDateTimeToDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return ComposeDateTime(QDateToDateTime(dateTime.date()), QTimeToDateTime(dateTime.time()));
}

QDate DateTimeToQDate(TDateTime value)
{
    const TTimeStamp stamp = DateTimeToTimeStamp(value);
    // Moves the day count from its 0001-01-01 origin to 1899-12-30, then to the Julian day: 693594
    // becomes 0, then 2415019.
    return QDate::fromJulianDay(stamp.date - DateDelta + DateDeltaJulianDay);
}

QTime DateTimeToQTime(TDateTime value)
{
    const TTimeStamp stamp = DateTimeToTimeStamp(value);
    return QTime::fromMSecsSinceStartOfDay(stamp.time);
}

QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec timeSpec)
{
    // Both halves round the same way, so 23:59:59.9996 becomes midnight of the next day and not of
    // the same one.
    return QDateTime(DateTimeToQDate(value), DateTimeToQTime(value), timeSpec);
}

} // namespace tabulix
