// Date formatting and parsing beyond the fixture table: the classic rules
// where the independent implementation differs, nesting, limits and errors.

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tabulix;

namespace {

using test::s;

// A leap day with an afternoon hour and distinct minutes, seconds and milliseconds, so that
// swapped fields or a missed 12-hour conversion show in the text.
const TDateTime Sample = EncodeDateTime(2024, 2, 29, 13, 5, 9, 123);

} // namespace

TEST(FormatDate, ClassicTokenRules)
{
    // The settings are passed in explicitly, so the expected texts do not depend on the machine's
    // locale.
    const FormatSettings fs = FormatSettings::invariant();
    const struct {
        const char *mask;
        const char *text;
    } cases[] = {
        {"x", "x"},                       // letters that are no tokens pass as written
        {"q ww", "q ww"},
        {"hh mm", "13 05"},               // "m" after "h" is minutes, blanks between or not
        {"h:nn a", "13:05 a"},            // a lone "a" is text and no 12-hour marker
        {"h \"am/pm\"", "13 am/pm"},      // a quoted marker does not switch the clock
        {"h a/p", "1 p"},
        {"hh:nn:ss AM/pm", "01:05:09 pm"},
        {"h ampm", "1 PM"},
        {"hh:nn h am/pm", "13:05 1 pm"},  // each "h" looks ahead only to the next "h"
        {"", "2/29/2024 1:05:09 PM"},     // an empty mask is "c"
        {"c", "2/29/2024 1:05:09 PM"},
        {"dddddd", "Thursday, February 29, 2024"},
        {"yyyy-mm-dd'T'hh:nn:ss.zzz", "2024-02-29T13:05:09.123"},
        {"z zz", "123 123"},
        {"d/m", "29/2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(FormatDateTime(QString::fromUtf8(c.mask), Sample, fs)), c.text) << c.mask;
}

TEST(FormatDate, SeparatorsNamesAndNegativeValues)
{
    FormatSettings fs = FormatSettings::invariant();
    fs.DateSeparator = QLatin1Char('-');
    fs.TimeSeparator = QLatin1Char('.');
    fs.LongMonthNames[1] = QStringLiteral("Février");
    // "/" and ":" in a mask stand for the configured separators, while "-" and blanks are copied.
    // Month names are indexed from 0, so entry 1 is February.
    EXPECT_EQ(s(FormatDateTime(QStringLiteral("d/m/yy h:nn mmmm"), Sample, fs)), "29-2-24 13.05 Février");
    // Day 0 is 1899-12-30. In a negative value the fraction still counts forward from midnight:
    // -1.25 is day -1 plus 0.25 of a day, hence 06:00 on the 29th and not 18:00 on the 28th.
    EXPECT_EQ(s(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), -1.25, fs)), "1899-12-29 06.00");
    // At midnight "c" writes the date alone.
    EXPECT_EQ(s(FormatDateTime(QStringLiteral("c"), 0.0, fs)), "12-30-1899");
    EXPECT_EQ(s(FormatDateTime(QStringLiteral("yyyy"), EncodeDate(5, 1, 1), fs)), "0005");
}

TEST(FormatDate, SelfReferringSettingsEnd)
{
    FormatSettings fs = FormatSettings::invariant();
    fs.ShortDateFormat = QStringLiteral("ddddd [c]");
    fs.LongTimeFormat = QStringLiteral("tt");
    // Nesting is cut off, and a reference past the limit yields nothing. The inner date is " []";
    // the outer one is that text, " [", then "c" as the inner date, a blank and an empty time,
    // then "]".
    EXPECT_EQ(s(FormatDateTime(QStringLiteral("ddddd"), Sample, fs)), " [] [ [] ]");
    EXPECT_EQ(s(FormatDateTime(QStringLiteral("tt"), Sample, fs)), "");
}

TEST(FormatDate, ValuesOutsideTheCalendarThrow)
{
    // NaN has no date, 1e12 days lies far beyond the year 9999, and -1e7 days lies before the year
    // 1.
    for (double v : {std::nan(""), 1e12, -1e7})
        EXPECT_THROW(FormatDateTime(QStringLiteral("c"), v), EConvertError) << v;
}

TEST(FormatDate, ParsingFollowsShortDateFormatOrder)
{
    FormatSettings ymd = FormatSettings::invariant();
    ymd.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    ymd.DateSeparator = QLatin1Char('-');
    FormatSettings dmy = FormatSettings::invariant();
    dmy.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    // An invalid QDate marks text that must be refused. Blanks around a date are accepted, but a
    // month of 15, a foreign separator, February 29 outside a leap year and a five-digit year are
    // not.
    const struct {
        const FormatSettings *fs;
        const char *text;
        QDate date;
    } cases[] = {
        {&ymd, "2023-03-15", QDate(2023, 3, 15)},
        {&ymd, " 0001-1-1 ", QDate(1, 1, 1)},
        {&dmy, "15/3/2023", QDate(2023, 3, 15)},
        {&dmy, "3/15/2023", QDate()},
        {&ymd, "2023/03/15", QDate()},
        {&dmy, "29/2/2023", QDate()},
        {&dmy, "1/1/99999", QDate()},
    };
    for (const auto &c : cases) {
        TDateTime v = -1;
        const bool ok = TryStrToDate(QString::fromUtf8(c.text), v, *c.fs);
        EXPECT_EQ(ok, c.date.isValid()) << c.text;
        // The value is looked at only after success; what a failed parse leaves in v is not part
        // of the check.
        if (ok) {
            EXPECT_EQ(DateTimeToQDate(v), c.date) << c.text;
        }
    }
}

TEST(FormatDate, TwoDigitYearsUseTheCenturyWindow)
{
    FormatSettings fs = FormatSettings::invariant();
    const int year = QDate::currentDate().year();
    // The expected years are computed from today's date, because the window moves with the current
    // year.
    const int yy = year % 100;
    const int century = year - yy;
    // Padded to two digits, so that a year such as 2005 is typed as "05".
    const QString thisYear = QStringLiteral("1/2/%1").arg(yy, 2, 10, QLatin1Char('0'));
    // window 50: from 50 years back to 49 years ahead
    fs.TwoDigitYearCenturyWindow = 50;
    EXPECT_EQ(DateTimeToQDate(StrToDate(thisYear, fs)).year(), year);
    // With 2024 as the current year the pivot is 1974: "74" reads as 1974, while "73" lies below
    // it and moves up a century to 2073.
    const int pivot = year - 50;
    const QString atPivot = QStringLiteral("1/2/%1").arg(pivot % 100, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(DateTimeToQDate(StrToDate(atPivot, fs)).year(), pivot);
    // Adding 100 before the remainder does not change the two digits and keeps the operand
    // positive; the expected year below is the same sum without the remainder.
    const QString belowPivot = QStringLiteral("1/2/%1").arg((pivot - 1 + 100) % 100, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(DateTimeToQDate(StrToDate(belowPivot, fs)).year(), pivot - 1 + 100);
    // window 0: always the current century
    fs.TwoDigitYearCenturyWindow = 0;
    EXPECT_EQ(DateTimeToQDate(StrToDate(QStringLiteral("1/2/99"), fs)).year(), century + 99);
    EXPECT_EQ(DateTimeToQDate(StrToDate(QStringLiteral("1/2/00"), fs)).year(), century);
    // four digits typed are taken as they are
    EXPECT_EQ(DateTimeToQDate(StrToDate(QStringLiteral("1/2/0099"), fs)).year(), 99);
    // without a year: this year
    EXPECT_EQ(DateTimeToQDate(StrToDate(QStringLiteral("1/2"), fs)), QDate(year, 1, 2));
}

TEST(FormatDate, TimesAndMarkers)
{
    const FormatSettings fs = FormatSettings::invariant();
    // With a marker the hour must lie between 1 and 12, so "0:30 AM" and "13:00 PM" fail, and 12
    // AM is hour 0. A lone hour is enough, but a separator or point with nothing after it is
    // refused. An invalid QTime marks the failures.
    const struct {
        const char *text;
        QTime time;
    } cases[] = {
        {"12:30 AM", QTime(0, 30)},   {"12:30 pm", QTime(12, 30)}, {"PM 1:30", QTime(13, 30)},
        {"0:30 AM", QTime()},         {"13:00 PM", QTime()},       {"23:59:59.999", QTime(23, 59, 59, 999)},
        {"7", QTime(7, 0)},           {"7:", QTime()},             {"24:00", QTime()},
        {"1:2:3.", QTime()},
    };
    for (const auto &c : cases) {
        TDateTime v = -1;
        const bool ok = TryStrToTime(QString::fromUtf8(c.text), v, fs);
        EXPECT_EQ(ok, c.time.isValid()) << c.text;
        if (ok) {
            EXPECT_EQ(DateTimeToQTime(v), c.time) << c.text;
        }
    }
    EXPECT_EQ(DateTimeToQDateTime(StrToDateTime(QStringLiteral("2/29/2024 1:05:09 PM"), fs)),
              QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)));
}

TEST(FormatDate, ParseErrorsNameTheText)
{
    const struct {
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {[] { StrToDate(QStringLiteral("abc")); }, "'abc' is not a valid date"},
        {[] { StrToTime(QStringLiteral("x")); }, "'x' is not a valid time"},
        {[] { StrToDateTime(QStringLiteral("garbage")); }, "'garbage' is not a valid date and time"},
        {[] { StrToDateTime(QStringLiteral("2/29/2024 25:00")); }, "'2/29/2024 25:00' is not a valid date and time"},
    };
    for (const auto &c : cases) {
        try {
            c.call();
            // Records the missing exception without ending the test, so the remaining rows still
            // run.
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const EConvertError &e) {
            EXPECT_EQ(s(e.message()), c.message);
        }
    }
}

TEST(FormatDate, FormattedTextParsesBack)
{
    const FormatSettings fs = FormatSettings::invariant();
    const TDateTime value = EncodeDateTime(1987, 11, 30, 23, 59, 58, 0);
    // The value has no milliseconds because "c" does not write them; otherwise the parsed value
    // could not be equal. The comparison is exact, so formatting and parsing must arrive at the
    // same double.
    EXPECT_EQ(StrToDateTime(FormatDateTime(QStringLiteral("c"), value, fs), fs), value);
    EXPECT_EQ(StrToDate(FormatDateTime(QStringLiteral("ddddd"), value, fs), fs), DateOf(value));
}
