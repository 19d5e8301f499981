/*
 * Checks the conversions between calendar dates, clock times and TDateTime, a floating-point count
 * of days from 1899-12-30 whose fraction is the time of day. Known serials and Qt's own calendar
 * serve as references, and round trips cover dates on both sides of day zero. The cases also fix
 * how the functions refuse bad input: the Try forms return false, DecodeDate reports year 0, and
 * the others shown with invalid values throw EConvertError.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tabulix;

namespace {

struct DateCase {
    int year, month, day;
    double serial;
};

} // namespace

TEST(DateTime, KnownSerialsEncodeAndDecode)
{
    // Day zero is 1899-12-30, so 1900-01-01 is 2 and earlier dates are negative. The rows for
    // years 1 and 9999 are the two ends of the accepted range.
    const DateCase cases[] = {
        {1899, 12, 30, 0},       {1899, 12, 31, 1},        {1900, 1, 1, 2},
        {1899, 12, 29, -1},      {2000, 1, 1, 36526},      {2024, 2, 29, 45351},
        {1, 1, 1, -693593},      {9999, 12, 31, 2958465},  {1600, 3, 1, -109511},
    };
    for (const DateCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.serial);
        int y = 0, m = 0, d = 0;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
    }
}

// A step of 37 shares no factor with 7, so the walk lands on all weekdays while drifting through
// months and leap years, at a fraction of the cost of visiting every day.
TEST(DateTime, CalendarAgreesWithQtOverAllYears)
{
    // Every 37th day from year 1 to 9999: serials, weekdays and Q conversions.
    for (qint64 jd = QDate(1, 1, 1).toJulianDay(); jd <= QDate(9999, 12, 31).toJulianDay(); jd += 37) {
        const QDate q = QDate::fromJulianDay(jd);
        const TDateTime serial = EncodeDate(q.year(), q.month(), q.day());
        ASSERT_EQ(serial, QDateToDateTime(q)) << q.toString(Qt::ISODate).toStdString();
        // For dates before day zero the time is subtracted, so -2 with 0.75 becomes -2.75; the day
        // read back must still be the one that went in.
        ASSERT_EQ(DateTimeToQDate(ComposeDateTime(serial, 0.75)), q);
        // Qt numbers Monday 1 to Sunday 7, while DayOfWeek starts with Sunday as 1. Sunday gives 7
        // % 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7.
        ASSERT_EQ(DayOfWeek(serial), q.dayOfWeek() % 7 + 1) << q.toString(Qt::ISODate).toStdString();
    }
}

TEST(DateTime, InvalidArgumentsAreRefused)
{
    // 1900 is in the list because a century year is a leap year only when divisible by 400.
    const int dates[][3] = {{2023, 2, 29}, {0, 1, 1}, {10000, 1, 1}, {2000, 13, 1}, {2000, 0, 1},
                            {2000, 4, 31}, {1900, 2, 29}};
    for (const auto &d : dates) {
        // The odd start value shows that a refused date leaves the output untouched.
        TDateTime out = 123;
        EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], out));
        EXPECT_EQ(out, 123);
        try {
            EncodeDate(d[0], d[1], d[2]);
            ADD_FAILURE() << "no exception for " << d[0] << "-" << d[1] << "-" << d[2];
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid argument to date encode"));
        }
    }
    const int times[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto &t : times) {
        TDateTime out = 0;
        EXPECT_FALSE(TryEncodeTime(t[0], t[1], t[2], t[3], out));
        EXPECT_THROW(EncodeTime(t[0], t[1], t[2], t[3]), EConvertError);
    }
}

TEST(DateTime, NegativeValuesKeepTheTimeAsMagnitudeOfTheFraction)
{
    // -1.25 is 1899-12-29 06:00, not 18:00.
    const TDateTime value = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
    EXPECT_EQ(value, -1.25);
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(-1.25, y, mo, d, h, mi, s, ms);
    EXPECT_EQ(QDate(y, mo, d), QDate(1899, 12, 29));
    EXPECT_EQ(QTime(h, mi, s, ms), QTime(6, 0));
    EXPECT_EQ(DateOf(-1.25), -1);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
    // Between -1 and 0 the day is 1899-12-30 itself.
    EXPECT_EQ(DateTimeToQDateTime(-0.5, Qt::UTC), QDateTime(QDate(1899, 12, 30), QTime(12, 0), Qt::UTC));
    // Adding 0.5 to -700 would give -699.5, which belongs to day -699; for negative days the time
    // has to be subtracted.
    EXPECT_EQ(ComposeDateTime(-700, 0.5), -700.5);
    EXPECT_EQ(ComposeDateTime(700, 0.5), 700.5);
}

TEST(DateTime, MillisecondRoundTripsAreExact)
{
    // The step is no multiple of a second, so the milliseconds vary along with hours, minutes and
    // seconds.
    for (int ms = 0; ms < MSecsPerDay; ms += 7919) {
        const QTime t = QTime::fromMSecsSinceStartOfDay(ms);
        ASSERT_EQ(DateTimeToQTime(QTimeToDateTime(t)), t) << ms;
        // A date in 1850 has a negative serial, which covers the subtracted time as well. UTC
        // keeps local clock changes out of the comparison.
        const QDateTime dt(QDate(1850, 6, 15), t, Qt::UTC);
        ASSERT_EQ(DateTimeToQDateTime(QDateTimeToDateTime(dt), Qt::UTC), dt) << ms;
    }
    int h, mi, s, ms;
    DecodeTime(EncodeTime(13, 5, 9, 123), h, mi, s, ms);
    EXPECT_EQ(QTime(h, mi, s, ms), QTime(13, 5, 9, 123));
}

TEST(DateTime, RoundingToTheMillisecondCarriesIntoTheNextDay)
{
    // 0.4 ms before the end of 2024-02-29 is nearer to midnight than to the last full millisecond.
    // Date and time must be rounded together: otherwise the result could be the old day with time
    // 0:00, a whole day off.
    const TDateTime almostMidnight = 45351.0 + (MSecsPerDay - 0.4) / double(MSecsPerDay);
    EXPECT_EQ(DateTimeToQDate(almostMidnight), QDate(2024, 3, 1));
    EXPECT_EQ(DateTimeToQTime(almostMidnight), QTime(0, 0));
    EXPECT_EQ(DateOf(almostMidnight), 45352.0);
    EXPECT_EQ(TimeOf(almostMidnight), 0.0);
    const TDateTime justAfter = 45351.0 + 0.6 / double(MSecsPerDay);
    EXPECT_EQ(DateTimeToQTime(justAfter), QTime(0, 0, 0, 1));
}

TEST(DateTime, OutOfRangeValuesThrowInConversions)
{
    // -700000 lies before the first valid day, -693593, and 1e10 far beyond the last, 2958465.
    for (double v : {std::nan(""), double(INFINITY), 1e10, -700000.0}) {
        EXPECT_THROW(DateTimeToQDate(v), EConvertError) << v;
        EXPECT_THROW(DateTimeToQDateTime(v), EConvertError) << v;
        EXPECT_THROW(DayOfWeek(v), EConvertError) << v;
        // Starting at 1 proves that DecodeDate wrote the 0. It signals a bad value that way and
        // does not throw.
        int y = 1, m = 1, d = 1;
        DecodeDate(v, y, m, d);
        EXPECT_EQ(y, 0);
    }
    EXPECT_THROW(QDateToDateTime(QDate()), EConvertError);
    EXPECT_THROW(QDateToDateTime(QDate(10000, 1, 1)), EConvertError);
    EXPECT_THROW(QDateToDateTime(QDate(0, 12, 31)), EConvertError);
}

TEST(DateTime, LeapYearsAndMonthLengths)
{
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    // A month outside 1 to 12 has 0 days and raises no error.
    const int cases[][3] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2023, 4, 30},
                            {2023, 12, 31}, {2023, 13, 0}, {2023, 0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(DaysInMonth(c[0], c[1]), c[2]) << c[0] << "-" << c[1];
}

TEST(DateTime, IncMonthClampsTheDayAndKeepsTheTime)
{
    struct Case {
        QDateTime from;
        int months;
        QDateTime to;
    };
    // The day is cut to the length of the target month, so 31 January 2024 becomes 29 February.
    // Going back 13 months from January 2024 crosses two year ends and gives December 2022. The
    // 1899 row has a negative serial, -333.25, and must become -305.25 with the time still 6:00.
    const Case cases[] = {
        {QDateTime(QDate(2024, 1, 31), QTime(13, 0)), 1, QDateTime(QDate(2024, 2, 29), QTime(13, 0))},
        {QDateTime(QDate(2023, 1, 31), QTime()), 1, QDateTime(QDate(2023, 2, 28), QTime(0, 0))},
        {QDateTime(QDate(2024, 3, 31), QTime(6, 30)), -1, QDateTime(QDate(2024, 2, 29), QTime(6, 30))},
        {QDateTime(QDate(2024, 5, 15), QTime(0, 0)), 12, QDateTime(QDate(2025, 5, 15), QTime(0, 0))},
        {QDateTime(QDate(2024, 1, 15), QTime(0, 0)), -13, QDateTime(QDate(2022, 12, 15), QTime(0, 0))},
        {QDateTime(QDate(1899, 1, 31), QTime(6, 0)), 1, QDateTime(QDate(1899, 2, 28), QTime(6, 0))},
    };
    for (const Case &c : cases) {
        const TDateTime result = IncMonth(QDateTimeToDateTime(c.from), c.months);
        EXPECT_EQ(DateTimeToQDateTime(result), c.to) << c.from.toString(Qt::ISODate).toStdString();
    }
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(DateTime, NowDateAndTimeFollowTheClock)
{
    // Two readings of the local clock bracket Now(), so the check needs no tolerance.
    const TDateTime before = QDateTimeToDateTime(QDateTime::currentDateTime());
    const TDateTime now = Now();
    const TDateTime after = QDateTimeToDateTime(QDateTime::currentDateTime());
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_EQ(Date(), std::trunc(Date()));
    EXPECT_GE(Time(), 0.0);
    EXPECT_LT(Time(), 1.0);
    // The clock is read twice and midnight may fall in between, so a difference of one day is
    // accepted.
    EXPECT_LE(std::fabs(Date() - DateOf(Now())), 1.0);
}
