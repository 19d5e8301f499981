/*
 * Checks where format settings come from and how long they last. Settings are taken from the
 * invariant set or built from a Qt locale, then judged mostly by the text that the number and date
 * routines produce with them, so a wrong field shows up as wrong output. Qt's own date patterns
 * are translated into the mask language those routines read. The last test changes the
 * process-wide defaults through nested guards, which calls without a settings argument pick up.
 */
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tabulix;

namespace {

using test::s;

} // namespace

TEST(FormatSettings, InvariantIsUnitedStatesEnglish)
{
    const FormatSettings fs = FormatSettings::invariant();
    EXPECT_EQ(fs.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(fs.ThousandSeparator, QLatin1Char(','));
    // The name arrays count from zero: month 11 is December, and day 0 is Sunday.
    EXPECT_EQ(s(fs.LongMonthNames[11]), "December");
    EXPECT_EQ(s(fs.ShortDayNames[0]), "Sun");
    const TDateTime t = EncodeDateTime(2024, 7, 4, 15, 30, 0, 0);
    EXPECT_EQ(s(FormatDateTime(QStringLiteral("c"), t, fs)), "7/4/2024 3:30:00 PM");
    EXPECT_EQ(s(FloatToStrF(-1234.5, ffCurrency, 15, 2, fs)), "($1,234.50)");
}

TEST(FormatSettings, BuiltFromQtLocales)
{
    const struct {
        QLocale locale;
        const char *decimal, *thousand, *shortDate, *month3, *currency, *negCurrency;
        const char *formatted;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), ",", ".", "dd.mm.yy", "März", "1,50 €", "-1,50 €",
         "Donnerstag, 29. Februar 2024 13:05:09"},
        {QLocale(QLocale::English, QLocale::UnitedStates), ".", ",", "m/d/yy", "March", "$1.50", "($1.50)",
         "Thursday, February 29, 2024 1:05:09 PM"},
        {QLocale(QLocale::French, QLocale::France), ",", "\u202f", "dd/mm/yyyy", "mars", "1,50 €",
         "(1,50 €)", "jeudi 29 février 2024 13:05:09"},
    };
    // A leap day at 13:05:09 tells 12-hour from 24-hour clocks and shows zero padding.
    // Milliseconds are zero because the text carries only whole seconds and must read back to the
    // same value. The two-digit years of the German and American short dates must also return to
    // 2024.
    const TDateTime sample = EncodeDateTime(2024, 2, 29, 13, 5, 9, 0);
    for (const auto &c : cases) {
        // Adds the locale's name to any failure below, as the rows share the same checks.
        SCOPED_TRACE(c.locale.name().toStdString());
        const FormatSettings fs = FormatSettings::fromLocale(c.locale);
        EXPECT_EQ(s(QString(fs.DecimalSeparator)), c.decimal);
        EXPECT_EQ(s(QString(fs.ThousandSeparator)), c.thousand);
        EXPECT_EQ(s(fs.ShortDateFormat), c.shortDate);
        EXPECT_EQ(s(fs.LongMonthNames[2]), c.month3);
        EXPECT_EQ(s(FloatToStrF(1.5, ffCurrency, 15, fs.CurrencyDecimals, fs)), c.currency);
        EXPECT_EQ(s(FloatToStrF(-1.5, ffCurrency, 15, fs.CurrencyDecimals, fs)), c.negCurrency);
        EXPECT_EQ(s(FormatDateTime(QStringLiteral("dddddd tt"), sample, fs)), c.formatted);
        // what the locale shows, it reads back
        EXPECT_EQ(StrToDateTime(FormatDateTime(QStringLiteral("ddddd tt"), sample, fs), fs), sample);
    }
}

// Qt tells months from minutes by case, MM against mm; the mask writes mm for months and nn for
// minutes. Literal text moves from single to double quotes, so a doubled '' inside it becomes one
// plain apostrophe. The time zone letter t is dropped along with the blank before it.
TEST(FormatSettings, QtFormatsBecomeDateMasks)
{
    const struct {
        const char *qt, *mask;
    } cases[] = {
        {"dd.MM.yyyy HH:mm:ss", "dd.mm.yyyy hh:nn:ss"},
        {"h:mm AP", "h:nn ampm"},
        {"h:mm:ss ap t", "h:nn:ss ampm"},
        {"d 'de' MMMM 'de' yyyy", "d \"de\" mmmm \"de\" yyyy"},
        {"yy-M-d", "yy-m-d"},
        {"hh 'o''clock'", "hh \"o'clock\""},
        {"HH.mm.ss.zzz", "hh.nn.ss.zzz"},
        {"ddd MMM", "ddd mmm"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(QtFormatToDateMask(QString::fromUtf8(c.qt))), c.mask) << c.qt;
}

TEST(FormatSettings, ScopedGuardRestoresAlsoOnExceptions)
{
    const FormatSettings before = DefaultFormatSettings();
    try {
        ScopedFormatSettings guard;
        guard->DecimalSeparator = QLatin1Char(',');
        guard->ThousandSeparator = QLatin1Char('.');
        EXPECT_EQ(s(FloatToStr(1.5)), "1,5");
        EXPECT_EQ(s(FormatFloat(QStringLiteral("#,##0.0"), 1234.5)), "1.234,5");
        {
            // The inner guard replaces the defaults for its block only; the read of "2,25" after
            // it proves that the outer guard's comma came back.
            ScopedFormatSettings inner(FormatSettings::invariant());
            EXPECT_EQ(s(FloatToStr(1.5)), "1.5");
        }
        EXPECT_EQ(StrToFloat(QStringLiteral("2,25")), 2.25);
        // Leaves the block by unwinding, so only the guard's destructor can restore the defaults
        // compared below.
        throw std::runtime_error("report failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(DefaultFormatSettings() == before);
    EXPECT_EQ(s(FloatToStr(1.5)), "1.5");
}
