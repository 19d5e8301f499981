#pragma once

// The separators, masks and names that number and date formatting read.
// Passed by value or const reference; the process-wide default is changed
// only through ScopedFormatSettings.

#include <QChar>
#include <QLocale>
#include <QString>

#include <array>

namespace tabulix {

struct FormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString;
    QString TimePMString;
    QString CurrencyString;
    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int CurrencyFormat = 0;
    // 0 "($1)" 1 "-$1" 2 "$-1" 3 "$1-" 4 "(1$)" 5 "-1$" 6 "1-$" 7 "1$-"
    // 8 "-1 $" 9 "-$ 1" 10 "1 $-" 11 "$ 1-" 12 "$ -1" 13 "1- $" 14 "($ 1)" 15 "(1 $)"
    int NegCurrFormat = 0;
    int CurrencyDecimals = 2;
    std::array<QString, 12> ShortMonthNames; // January first
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // Sunday first
    std::array<QString, 7> LongDayNames;
    // Two-digit years typed by users fall within this many years before the
    // current year and the century after; 0 means the current century.
    int TwoDigitYearCenturyWindow = 50;

    // United States English, the same on every machine.
    static FormatSettings invariant();
    // Built from a Qt locale (the system locale by default).
    static FormatSettings fromLocale(const QLocale &locale = QLocale::system());

    bool operator==(const FormatSettings &other) const = default;
};

// Converts a Qt date/time format ("dd.MM.yyyy HH:mm") to the mask language
// of FormatDateTime ("dd.mm.yyyy hh:nn").
QString QtFormatToDateMask(const QString &qtFormat);

// The settings used where no settings are passed. Starts as invariant();
// not guarded against concurrent change, so threads pass their own copy.
FormatSettings &DefaultFormatSettings();

// Switches fields of the process-wide settings for a scope and puts all of
// them back when the scope ends, also when it ends by an exception.
class ScopedFormatSettings {
public:
    ScopedFormatSettings();
    explicit ScopedFormatSettings(const FormatSettings &replacement);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings &) = delete;
    ScopedFormatSettings &operator=(const ScopedFormatSettings &) = delete;

    FormatSettings &settings() { return DefaultFormatSettings(); }
    FormatSettings *operator->() { return &DefaultFormatSettings(); }

private:
    FormatSettings m_saved;
};

} // namespace tabulix
