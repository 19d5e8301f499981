/*
 * Writes a date value as text through a mask, and reads dates and times back from text. For output
 * the value is split once into calendar fields, then the mask is walked token by token, with a
 * recursive call where a token stands for a mask held in the settings. For input a scanner moves
 * forward over the text while the date and time routines take numbers, separators and markers from
 * it. The Try functions also require that nothing but blanks is left and set the result on success
 * alone; the throwing forms wrap them.
 */
#include "platform/rtl/DateFormat.h"

#include "platform/rtl/Exceptions.h"

namespace tabulix {

namespace {

// Masks may name other masks ("c", "ddddd", "t"); one level of that is
// enough, and the limit stops settings that name themselves.
constexpr int MaxNesting = 2;

// Calendar fields of one value, decoded once and shared by nested masks. dayOfWeek runs from 1
// (Sunday) to 7, so name tables are indexed with dayOfWeek - 1; hasTime is false at exact
// midnight.
struct Parts {
    int year, month, day, hour, minute, second, msec, dayOfWeek;
    bool hasTime;
};

// Folds ASCII letters and leaves other characters as they are, so an accented letter in a mask is
// copied as text and not taken for a token.
inline char16_t upper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') ? char16_t(u - 32) : u;
}

// Pads with zeros up to width but never cuts: 7 with width 2 gives "07", 123 with width 2 gives
// "123". The sign is dropped.
void appendNumber(QString &out, int value, int width)
{
    char buf[12];
    int n = 0;
    unsigned v = unsigned(value < 0 ? -value : value);
    // Digits come out lowest first, so they are buffered and written backwards. The loop runs at
    // least once, which gives zero its one digit.
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    for (int i = n; i < width; ++i)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(buf[--n]);
}

// The word must be given in upper case, because folding is applied to the text side alone.
bool startsWithCI(const QChar *p, const QChar *end, const char *word)
{
    for (; *word; ++word, ++p) {
        if (p >= end || upper(*p) != char16_t(*word))
            return false;
    }
    return true;
}

// Whether an "h" at `p` is followed (before the next "h") by an am/pm marker.
bool twelveHourAhead(const QChar *p, const QChar *end)
{
    // Quoted text is skipped, so an "a" or "h" inside a literal has no effect on the hour. The
    // caller passes the position after its own run of "h", otherwise the scan would stop there at
    // once.
    QChar quote;
    for (; p < end; ++p) {
        const QChar c = *p;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        const char16_t u = upper(c);
        // The first unquoted "a" settles the answer, whether or not it begins a marker.
        if (u == 'A')
            return startsWithCI(p, end, "AM/PM") || startsWithCI(p, end, "A/P")
                || startsWithCI(p, end, "AMPM");
        if (u == 'H')
            return false;
    }
    return false;
}

// Appends the text for one mask to out. Each pass of the loop handles a quoted literal, a single
// non-letter or a letter token, and leaves p after what it used. depth counts how many masks from
// the settings are open.
void appendFormat(QString &out, const QString &mask, const Parts &t, const FormatSettings &fs,
                  int depth)
{
    const QChar *p = mask.constData();
    const QChar *const end = p + mask.size();
    // Holds the last letter token. Separators and quoted text do not change it, which lets "hh:mm"
    // see the hour across the colon. A nested mask starts with its own empty value.
    char16_t lastToken = 0;
    while (p < end) {
        const QChar c = *p;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const QChar *q = p + 1;
            while (q < end && *q != c)
                ++q;
            // The quotes themselves are dropped. A literal with no closing quote runs to the end
            // of the mask.
            out.append(p + 1, q - p - 1);
            p = q < end ? q + 1 : end;
            continue;
        }
        char16_t token = upper(c);
        if (token < 'A' || token > 'Z') {
            if (c == QLatin1Char('/'))
                out += fs.DateSeparator;
            else if (c == QLatin1Char(':'))
                out += fs.TimeSeparator;
            else
                out += c;
            ++p;
            continue;
        }
        // A run of the same letter is one token ("dddd").
        const QChar *q = p + 1;
        // "a" is not gathered into a run, because its markers are matched as whole words from p
        // further down. Those branches move q themselves.
        if (token != 'A') {
            while (q < end && upper(*q) == upper(c))
                ++q;
        }
        const int count = int(q - p);
        // An "m" right after an hour token means minutes. In "hh:mm d/m" the first m follows h and
        // gives minutes, the second follows d and gives the month.
        if (token == 'M' && lastToken == 'H')
            token = 'N';
        lastToken = token;
        switch (token) {
        case 'C':
            // At the nesting limit a token that names another mask adds nothing. With a short date
            // format of "c", the calls go to depths 1 and 2 and then stop.
            if (depth < MaxNesting) {
                appendFormat(out, fs.ShortDateFormat, t, fs, depth + 1);
                // A value at exact midnight shows the date alone.
                if (t.hasTime) {
                    out += QLatin1Char(' ');
                    appendFormat(out, fs.LongTimeFormat, t, fs, depth + 1);
                }
            }
            break;
        case 'D':
            switch (count) {
            case 1: appendNumber(out, t.day, 1); break;
            case 2: appendNumber(out, t.day, 2); break;
            case 3: out += fs.ShortDayNames[t.dayOfWeek - 1]; break;
            case 4: out += fs.LongDayNames[t.dayOfWeek - 1]; break;
            case 5:
                if (depth < MaxNesting)
                    appendFormat(out, fs.ShortDateFormat, t, fs, depth + 1);
                break;
            default:
                if (depth < MaxNesting)
                    appendFormat(out, fs.LongDateFormat, t, fs, depth + 1);
                break;
            }
            break;
        case 'M':
            switch (count) {
            case 1: appendNumber(out, t.month, 1); break;
            case 2: appendNumber(out, t.month, 2); break;
            case 3: out += fs.ShortMonthNames[t.month - 1]; break;
            default: out += fs.LongMonthNames[t.month - 1]; break;
            }
            break;
        case 'Y':
            // "y" and "yy" give two digits, so 2005 becomes "05"; longer runs give at least four,
            // so 987 becomes "0987".
            if (count <= 2)
                appendNumber(out, t.year % 100, 2);
            else
                appendNumber(out, t.year, 4);
            break;
        case 'H': {
            int hour = t.hour;
            // The 12-hour clock is used when a marker follows in the same mask: 0 becomes 12, 12
            // stays 12 and 13 becomes 1.
            if (twelveHourAhead(q, end)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            appendNumber(out, hour, count >= 2 ? 2 : 1);
            break;
        }
        case 'N':
            appendNumber(out, t.minute, count >= 2 ? 2 : 1);
            break;
        case 'S':
            appendNumber(out, t.second, count >= 2 ? 2 : 1);
            break;
        case 'Z':
            // One "z" writes 7 ms as "7"; two or more write "007".
            appendNumber(out, t.msec, count >= 2 ? 3 : 1);
            break;
        case 'T':
            if (depth < MaxNesting)
                appendFormat(out, count >= 2 ? fs.LongTimeFormat : fs.ShortTimeFormat, t, fs,
                             depth + 1);
            break;
        case 'A': {
            const bool pm = t.hour >= 12;
            if (startsWithCI(p, end, "AM/PM")) {
                // The marker is copied from the mask itself, which keeps its letter case: at 15:00
                // "am/pm" gives "pm" and "AM/PM" gives "PM". The "a/p" form does the same with one
                // letter, while "ampm" takes its text from the settings.
                out.append(p + (pm ? 3 : 0), 2);
                q = p + 5;
            } else if (startsWithCI(p, end, "A/P")) {
                out += p[pm ? 2 : 0];
                q = p + 3;
            } else if (startsWithCI(p, end, "AMPM")) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                q = p + 4;
            } else {
                // An "a" that begins no marker is ordinary text, and q still points just past it.
                out += c;
            }
            break;
        }
        default:
            // Letters with no meaning in the mask language are copied as typed, the whole run at
            // once.
            out.append(p, count);
            break;
        }
        p = q;
    }
}

// Splits a value into fields, or returns false when it is outside the supported years.
bool decodeParts(TDateTime value, Parts &t)
{
    TTimeStamp stamp;
    // This check has to come first: DecodeDateTime reports a bad value as zeros, and a month of 0
    // would index the month names at -1.
    if (!TryDateTimeToTimeStamp(value, stamp))
        return false;
    DecodeDateTime(value, t.year, t.month, t.day, t.hour, t.minute, t.second, t.msec);
    // Day 1, 0001-01-01, is a Monday: 1 % 7 + 1 gives 2.
    t.dayOfWeek = int(stamp.date % 7) + 1;
    t.hasTime = stamp.time != 0;
    return true;
}

// --- parsing ----------------------------------------------------------------

enum DateOrder { doMDY, doDMY, doYMD };

// The first unquoted d, m or y decides the order, so "dd.mm.yyyy" is day first and "yyyy-mm-dd"
// year first. A format with none of these letters counts as month first.
DateOrder dateOrderOf(const QString &shortDateFormat)
{
    bool quoted = false;
    QChar quote;
    for (QChar c : shortDateFormat) {
        if (quoted) {
            if (c == quote)
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quoted = true;
            quote = c;
            continue;
        }
        switch (upper(c)) {
        case 'D': return doDMY;
        case 'M': return doMDY;
        case 'Y': return doYMD;
        default: break;
        }
    }
    return doMDY;
}

// A forward-only cursor over the text. It holds a view, so the string must outlive it. Its methods
// skip leading blanks before they look, and those blanks stay skipped even when the match fails; a
// caller that wants to step back must save pos.
struct Scanner {
    QStringView s;
    qsizetype pos = 0;

    void skipBlanks()
    {
        while (pos < s.size() && s[pos] == QLatin1Char(' '))
            ++pos;
    }
    bool atEnd()
    {
        skipBlanks();
        return pos >= s.size();
    }
    // Also reports how many digits were typed, which tells a year "05" from "0005". A tenth digit
    // fails the read, and this keeps the value within int.
    bool number(int &value, int &digits)
    {
        skipBlanks();
        value = 0;
        digits = 0;
        while (pos < s.size() && s[pos].unicode() >= '0' && s[pos].unicode() <= '9') {
            if (digits >= 9)
                return false;
            value = value * 10 + (s[pos].unicode() - '0');
            ++digits;
            ++pos;
        }
        return digits > 0;
    }
    bool character(QChar c)
    {
        skipBlanks();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool word(const QString &w)
    {
        skipBlanks();
        // An empty word would match anywhere without using any text, so an empty marker in the
        // settings is refused here.
        if (w.isEmpty() || !s.mid(pos).startsWith(w, Qt::CaseInsensitive))
            return false;
        pos += w.size();
        return true;
    }
};

// Reads two or three numbers and leaves the scanner after them, so a time may follow. Calendar
// checks are left to TryEncodeDate.
bool scanDate(Scanner &sc, const FormatSettings &fs, TDateTime &result)
{
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!sc.number(n1, l1) || !sc.character(fs.DateSeparator) || !sc.number(n2, l2))
        return false;
    const DateOrder order = dateOrderOf(fs.ShortDateFormat);
    int year = 0, month = 0, day = 0, yearDigits = 4;
    // Remembered because the attempt at a third number may take a separator and then find no
    // digits.
    const qsizetype before = sc.pos;
    const bool haveYear = sc.character(fs.DateSeparator) && sc.number(n3, l3);
    if (!haveYear) {
        sc.pos = before;
        sc.character(fs.DateSeparator); // "15.3." ends with the separator
        year = QDate::currentDate().year();
        // Without a year, a year-first format reads the two numbers as month and day, like the
        // month-first one.
        if (order == doDMY) {
            day = n1;
            month = n2;
        } else {
            month = n1;
            day = n2;
        }
    } else {
        switch (order) {
        case doMDY: month = n1; day = n2; year = n3; yearDigits = l3; break;
        case doDMY: day = n1; month = n2; year = n3; yearDigits = l3; break;
        case doYMD: year = n1; month = n2; day = n3; yearDigits = l1; break;
        }
    }
    // Applies to years typed with one or two digits; "0005" stays year 5. In 2024 with a window of
    // 50 the pivot is 1974: 80 becomes 1980, while 30 becomes 1930, lies below the pivot and moves
    // to 2030. With a window of 0 the current century is kept.
    if (year <= 99 && yearDigits <= 2) {
        const int window = fs.TwoDigitYearCenturyWindow;
        const int pivot = QDate::currentDate().year() - window;
        year += pivot / 100 * 100;
        if (window > 0 && year < pivot)
            year += 100;
    }
    return TryEncodeDate(year, month, day, result);
}

// Sets baseHour to the hours a marker adds, and leaves it alone when no marker is found.
bool scanAmPm(Scanner &sc, const FormatSettings &fs, int &baseHour)
{
    if (sc.word(fs.TimeAMString) || sc.word(QStringLiteral("AM"))) {
        baseHour = 0;
        return true;
    }
    if (sc.word(fs.TimePMString) || sc.word(QStringLiteral("PM"))) {
        baseHour = 12;
        return true;
    }
    return false;
}

bool scanTime(Scanner &sc, const FormatSettings &fs, TDateTime &result)
{
    // -1 means no marker has been seen and the hour is on the 24-hour clock. The marker may stand
    // before the time or after it.
    int baseHour = -1;
    scanAmPm(sc, fs, baseHour);
    int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
    if (!sc.number(hour, digits))
        return false;
    if (sc.character(fs.TimeSeparator)) {
        if (!sc.number(minute, digits))
            return false;
        if (sc.character(fs.TimeSeparator)) {
            if (!sc.number(second, digits))
                return false;
            if (sc.character(fs.DecimalSeparator) && !sc.number(msec, digits))
                return false;
        }
    }
    if (baseHour < 0)
        scanAmPm(sc, fs, baseHour);
    if (baseHour >= 0) {
        // With a marker the hour must be 1 to 12. 12 counts as 0 before the base is added, so 12
        // AM is 0, 12 PM is 12 and 3 PM is 15.
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    }
    // Minutes, seconds and a 24-hour value are range-checked here.
    return TryEncodeTime(hour, minute, second, msec, result);
}

[[noreturn]] void throwNot(const QString &text, const char *what)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

} // namespace

QString FormatDateTime(const QString &mask, TDateTime value, const FormatSettings &settings)
{
    Parts t{};
    if (!decodeParts(value, t))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    QString out;
    out.reserve(mask.size() + 16);
    appendFormat(out, mask.isEmpty() ? QStringLiteral("c") : mask, t, settings, 0);
    return out;
}

QString FormatDateTime(const QString &mask, TDateTime value)
{
    return FormatDateTime(mask, value, DefaultFormatSettings());
}

bool TryStrToDate(const QString &text, TDateTime &value, const FormatSettings &settings)
{
    Scanner sc{text};
    TDateTime date = 0;
    // Text left after the date, such as a time, makes this fail.
    if (!scanDate(sc, settings, date) || !sc.atEnd())
        return false;
    value = date;
    return true;
}

bool TryStrToDate(const QString &text, TDateTime &value)
{
    return TryStrToDate(text, value, DefaultFormatSettings());
}

TDateTime StrToDate(const QString &text, const FormatSettings &settings)
{
    TDateTime value = 0;
    if (!TryStrToDate(text, value, settings))
        throwNot(text, "date");
    return value;
}

TDateTime StrToDate(const QString &text)
{
    return StrToDate(text, DefaultFormatSettings());
}

bool TryStrToTime(const QString &text, TDateTime &value, const FormatSettings &settings)
{
    Scanner sc{text};
    TDateTime time = 0;
    if (!scanTime(sc, settings, time) || !sc.atEnd())
        return false;
    value = time;
    return true;
}

bool TryStrToTime(const QString &text, TDateTime &value)
{
    return TryStrToTime(text, value, DefaultFormatSettings());
}

TDateTime StrToTime(const QString &text, const FormatSettings &settings)
{
    TDateTime value = 0;
    if (!TryStrToTime(text, value, settings))
        throwNot(text, "time");
    return value;
}

TDateTime StrToTime(const QString &text)
{
    return StrToTime(text, DefaultFormatSettings());
}

// Tries a date first. Once a date has been read, the rest must be empty or a valid time; there is
// no second attempt at the whole text.
bool TryStrToDateTime(const QString &text, TDateTime &value, const FormatSettings &settings)
{
    Scanner sc{text};
    TDateTime date = 0;
    if (scanDate(sc, settings, date)) {
        if (sc.atEnd()) {
            value = date;
            return true;
        }
        TDateTime time = 0;
        if (scanTime(sc, settings, time) && sc.atEnd()) {
            // A plain sum would be wrong before 1899-12-30, where the time is subtracted from the
            // day.
            value = ComposeDateTime(date, time);
            return true;
        }
        return false;
    }
    // No date at the start, as in "10:30", so the text is scanned again from its beginning as a
    // time.
    return TryStrToTime(text, value, settings);
}

bool TryStrToDateTime(const QString &text, TDateTime &value)
{
    return TryStrToDateTime(text, value, DefaultFormatSettings());
}

TDateTime StrToDateTime(const QString &text, const FormatSettings &settings)
{
    TDateTime value = 0;
    if (!TryStrToDateTime(text, value, settings))
        throwNot(text, "date and time");
    return value;
}

TDateTime StrToDateTime(const QString &text)
{
    return StrToDateTime(text, DefaultFormatSettings());
}

} // namespace tabulix
