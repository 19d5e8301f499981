/*
 * Builds the settings that govern how dates, times and currency amounts are written, either from
 * fixed US-style values or from a QLocale. fromLocale starts with the invariant set, overwrites
 * what the locale supplies, translates Qt's date patterns into the program's mask syntax and finds
 * the currency patterns by trial formatting. DefaultFormatSettings holds one process-wide
 * instance, which ScopedFormatSettings saves and puts back.
 */
#include "platform/rtl/FormatSettings.h"

#include "platform/rtl/NumberFormat.h"

namespace tabulix {

FormatSettings FormatSettings::invariant()
{
    FormatSettings fs;
    fs.DecimalSeparator = QLatin1Char('.');
    fs.ThousandSeparator = QLatin1Char(',');
    fs.DateSeparator = QLatin1Char('/');
    fs.TimeSeparator = QLatin1Char(':');
    fs.ShortDateFormat = QStringLiteral("m/d/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    fs.ShortTimeFormat = QStringLiteral("h:nn AMPM");
    fs.LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    fs.CurrencyString = QStringLiteral("$");
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 0;
    fs.CurrencyDecimals = 2;
    fs.TwoDigitYearCenturyWindow = 50;
    static const char *const shortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *const longMonths[12] = {"January", "February", "March",     "April",
                                               "May",     "June",     "July",      "August",
                                               "September", "October", "November", "December"};
    static const char *const shortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const longDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 12; ++i) {
        fs.ShortMonthNames[i] = QString::fromLatin1(shortMonths[i]);
        fs.LongMonthNames[i] = QString::fromLatin1(longMonths[i]);
    }
    for (int i = 0; i < 7; ++i) {
        fs.ShortDayNames[i] = QString::fromLatin1(shortDays[i]);
        fs.LongDayNames[i] = QString::fromLatin1(longDays[i]);
    }
    return fs;
}

// Reads the pattern as runs of equal characters and translates each run. Month and minute must not
// be mixed up: Qt tells them apart by case, while the mask uses m for months and n for minutes.
// "dd.MM.yyyy HH:mm" becomes "dd.mm.yyyy hh:nn".
QString QtFormatToDateMask(const QString &qtFormat)
{
    QString out;
    out.reserve(qtFormat.size() + 4);
    const qsizetype n = qtFormat.size();
    qsizetype i = 0;
    // Captures i by reference, so it counts from the current position of the main loop.
    auto runOf = [&](QChar c) {
        qsizetype j = i;
        while (j < n && qtFormat.at(j) == c)
            ++j;
        return j - i;
    };
    while (i < n) {
        const QChar c = qtFormat.at(i);
        if (c == QLatin1Char('\'')) {
            // Qt quotes literals with '...' and writes a quote as ''.
            qsizetype j = i + 1;
            QString literal;
            while (j < n) {
                if (qtFormat.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && qtFormat.at(j + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += qtFormat.at(j);
                ++j;
            }
            // An empty pair of quotes is Qt's way to write one apostrophe, which the mask gets
            // inside double quotes. An unclosed literal runs to the end of the pattern and is
            // still emitted.
            if (j == i + 1 && j < n) {
                out += QStringLiteral("\"'\"");
            } else if (!literal.isEmpty()) {
                out += QLatin1Char('"') + literal + QLatin1Char('"');
            }
            i = j + 1;
            continue;
        }
        const qsizetype run = runOf(c);
        switch (c.unicode()) {
        case 'd':
            // Four is the longest form the mask is given, so longer runs are cut to it.
            out += QString(std::min<qsizetype>(run, 4), QLatin1Char('d'));
            break;
        case 'M':
            out += QString(std::min<qsizetype>(run, 4), QLatin1Char('m'));
            break;
        case 'y':
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'h':
        case 'H':
            out += run >= 2 ? QStringLiteral("hh") : QStringLiteral("h");
            break;
        case 'm':
            out += run >= 2 ? QStringLiteral("nn") : QStringLiteral("n");
            break;
        case 's':
            out += run >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
            break;
        case 'z':
            out += run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        case 'A':
        case 'a':
            // Qt's AP or ap marker spans two different letters, so it is consumed here as a unit;
            // continue skips the advance by run at the loop's end.
            if (run == 1 && i + 1 < n
                && (qtFormat.at(i + 1) == QLatin1Char('P') || qtFormat.at(i + 1) == QLatin1Char('p'))) {
                out += QStringLiteral("ampm");
                i += 2;
                continue;
            }
            out += QLatin1Char('"') + QString(run, c) + QLatin1Char('"');
            break;
        // The blanks before the zone go with it: "HH:mm:ss t" becomes "hh:nn:ss" without a
        // trailing space.
        case 't':
            // time zone: TDateTime has none
            while (!out.isEmpty() && out.back() == QLatin1Char(' '))
                out.chop(1);
            break;
        default:
            // Letters without a meaning here are quoted, so the mask cannot take them for codes. A
            // double quote is wrapped in single quotes instead; blanks and punctuation pass
            // unchanged.
            if (c.isLetter())
                out += QLatin1Char('"') + QString(run, c) + QLatin1Char('"');
            else if (c == QLatin1Char('"'))
                out += QLatin1Char('\'') + QString(run, c) + QLatin1Char('\'');
            else
                out += QString(run, c);
            break;
        }
        i += run;
    }
    return out;
}

namespace {

// Finds the first character outside quotes that is neither a letter nor a space: "dd.MM.yy" gives
// '.', and "h:mm AP" gives ':'. A pattern without one yields the fallback.
QChar firstSeparator(const QString &format, QChar fallback)
{
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter() && !c.isSpace())
            return c;
    }
    return fallback;
}

// Locales put no-break spaces around the symbol; the patterns use blanks.
QString currencySample(const QLocale &locale, double value, const QString &symbol)
{
    // Zero decimals keep the fraction out of the sample, so the comparison turns on the placing of
    // symbol, sign and blanks.
    QString text = locale.toCurrencyString(value, symbol, 0);
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    return text;
}

// Which of the sixteen negative currency patterns the locale writes.
int negCurrFormatOf(const QLocale &locale, const FormatSettings &fs)
{
    const QString wanted = currencySample(locale, -1.0, fs.CurrencyString);
    FormatSettings probe = fs;
    // Works by trial: -1 is formatted with each pattern in turn and the first exact match with the
    // locale's text wins. If none matches, the value already in fs stays.
    for (int f = 0; f < 16; ++f) {
        probe.NegCurrFormat = f;
        if (FloatToStrF(-1.0, ffCurrency, 15, 0, probe) == wanted)
            return f;
    }
    return fs.NegCurrFormat;
}

// The same trial for positive amounts, with 1 and the four patterns they can have.
int currFormatOf(const QLocale &locale, const FormatSettings &fs)
{
    const QString wanted = currencySample(locale, 1.0, fs.CurrencyString);
    FormatSettings probe = fs;
    for (int f = 0; f < 4; ++f) {
        probe.CurrencyFormat = f;
        if (FloatToStrF(1.0, ffCurrency, 15, 0, probe) == wanted)
            return f;
    }
    return fs.CurrencyFormat;
}

} // namespace

FormatSettings FormatSettings::fromLocale(const QLocale &locale)
{
    // Fields the locale does not set, such as TwoDigitYearCenturyWindow, keep their invariant
    // value.
    FormatSettings fs = invariant();
    const QString decimal = locale.decimalPoint();
    // The field holds a single QChar; a longer decimal sign leaves the invariant '.' in place.
    if (decimal.size() == 1)
        fs.DecimalSeparator = decimal.at(0);
    const QString group = locale.groupSeparator();
    // Here there is no such default: a group separator that is not exactly one character becomes a
    // null QChar.
    fs.ThousandSeparator = group.size() == 1 ? group.at(0) : QChar();
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    fs.DateSeparator = firstSeparator(shortDate, QLatin1Char('/'));
    fs.TimeSeparator = firstSeparator(shortTime, QLatin1Char(':'));
    fs.ShortDateFormat = QtFormatToDateMask(shortDate);
    fs.LongDateFormat = QtFormatToDateMask(locale.dateFormat(QLocale::LongFormat));
    fs.ShortTimeFormat = QtFormatToDateMask(shortTime);
    fs.LongTimeFormat = QtFormatToDateMask(locale.timeFormat(QLocale::LongFormat));
    fs.TimeAMString = locale.amText();
    fs.TimePMString = locale.pmText();
    for (int i = 0; i < 12; ++i) {
        fs.ShortMonthNames[i] = locale.monthName(i + 1, QLocale::ShortFormat);
        fs.LongMonthNames[i] = locale.monthName(i + 1, QLocale::LongFormat);
    }
    for (int i = 0; i < 7; ++i) {
        // The name arrays start with Sunday, so index 0 asks Qt for day 7 and index 1 for day 1.
        const int qtDay = i == 0 ? 7 : i; // Qt counts Monday = 1 .. Sunday = 7
        fs.ShortDayNames[i] = locale.dayName(qtDay, QLocale::ShortFormat);
        fs.LongDayNames[i] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    fs.CurrencyString = locale.currencySymbol(QLocale::CurrencySymbol);
    const QString sample = locale.toCurrencyString(1.0, fs.CurrencyString);
    // Counts the digits after the last decimal separator. In "$1.00" it stands at index 2 and two
    // digits follow, giving 2; a sample without a separator gives 0.
    const qsizetype point = sample.lastIndexOf(fs.DecimalSeparator);
    if (point < 0) {
        fs.CurrencyDecimals = 0;
    } else {
        int digits = 0;
        for (qsizetype i = point + 1; i < sample.size() && sample.at(i).isDigit(); ++i)
            ++digits;
        fs.CurrencyDecimals = digits;
    }
    // Comes after the separators and the currency symbol are set, because the trials format with a
    // copy of fs and would otherwise compare against the wrong symbol.
    fs.CurrencyFormat = currFormatOf(locale, fs);
    fs.NegCurrFormat = negCurrFormatOf(locale, fs);
    return fs;
}

// Returns a reference to the one shared object, so an assignment through it changes the defaults
// for the whole process.
FormatSettings &DefaultFormatSettings()
{
    static FormatSettings settings = FormatSettings::invariant();
    return settings;
}

// Changes nothing yet; it lets a caller alter single fields of the defaults and have them all
// restored at the end of the scope.
ScopedFormatSettings::ScopedFormatSettings()
    : m_saved(DefaultFormatSettings())
{
}

ScopedFormatSettings::ScopedFormatSettings(const FormatSettings &replacement)
    : m_saved(DefaultFormatSettings())
{
    DefaultFormatSettings() = replacement;
}

// Puts back the whole saved copy, also when an exception unwinds, and so discards any change made
// within the scope. Nested scopes must end in reverse order, as local objects do.
ScopedFormatSettings::~ScopedFormatSettings()
{
    DefaultFormatSettings() = m_saved;
}

} // namespace tabulix
