#include "platform/data/PostgresRows.h"

#include "platform/data/VariantInPlace.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <string_view>

namespace tabulix {

namespace {

// The few functions of libpq read here, as the library declares them.
struct PostgresApi {
    using Value = char *(*)(const void *result, int row, int column);
    using RowColumn = int (*)(const void *result, int row, int column);
    using Column = unsigned int (*)(const void *result, int column);
    using Count = int (*)(const void *result);
    Value getValue = nullptr;
    RowColumn getIsNull = nullptr;
    RowColumn getLength = nullptr;
    Column fieldType = nullptr;
    Count fieldCount = nullptr;
    Column fieldTable = nullptr;
    using TableColumn = int (*)(const void *result, int column);
    TableColumn fieldTableColumn = nullptr;
    bool complete = false;
};

const PostgresApi &postgresApi()
{
    static const PostgresApi loaded = [] {
        PostgresApi a;
        void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            return a;
        const auto resolve = [lib](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        a.complete = resolve(a.getValue, "PQgetvalue") & resolve(a.getIsNull, "PQgetisnull")
                     & resolve(a.getLength, "PQgetlength") & resolve(a.fieldType, "PQftype")
                     & resolve(a.fieldCount, "PQnfields");
        resolve(a.fieldTable, "PQftable");
        resolve(a.fieldTableColumn, "PQftablecol");
        dlclose(lib); // the Qt driver keeps the library loaded
        return a;
    }();
    return loaded;
}

const void *resultOf(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result)
        return nullptr;
    const QVariant handle = result->handle();
    // The driver registers the handle under libpq's struct name.
    const char *type = handle.typeName();
    if (!handle.isValid() || (qstrcmp(type, "pg_result*") != 0 && qstrcmp(type, "PGresult*") != 0))
        return nullptr;
    return *static_cast<const void *const *>(handle.constData());
}

using Kind = TPostgresRowReader::Kind;

// The server's fixed type ids of the kinds read directly.
Kind kindOfType(unsigned int oid)
{
    switch (oid) {
    case 16: return Kind::Bool;
    case 20: // int8
    case 21: // int2
    case 23: // int4
        return Kind::Integer;
    case 700: // float4
    case 701: // float8
        return Kind::Real;
    case 1700: return Kind::Numeric;
    case 18:   // "char"
    case 19:   // name, as in every catalogue query
    case 25:   // text
    case 26:   // oid, which the driver hands over as its text
    case 1042: // bpchar
    case 1043: // varchar
        return Kind::Text;
    case 1082: return Kind::Date;
    case 1083: return Kind::Time;
    case 1114: return Kind::Timestamp;
    case 1184: return Kind::TimestampZone;
    case 1266: return Kind::TimeZone;
    default: return Kind::Driver;
    }
}

// Whether the local time zone keeps one offset from UTC at every date, and
// Qt's local time agrees with it: then a local wall-clock time always exists
// and the server's timestamps keep their wall clock in the driver's hands.
bool localOffsetIsFixed(int &offsetSeconds)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid())
        return false;
    const QDateTime first(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    if (zone.hasTransitions() && zone.nextTransition(first).atUtc.isValid())
        return false;
    offsetSeconds = zone.offsetFromUtc(first);
    for (const QDate date : {QDate(1900, 1, 1), QDate(1970, 1, 1), QDate(2000, 7, 1), QDate(2100, 1, 1)}) {
        if (QDateTime(date, QTime(12, 0), Qt::LocalTime).offsetFromUtc() != offsetSeconds)
            return false;
    }
    return true;
}

// `count` decimal digits at `text` as a number, or -1.
int digits(const char *text, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned d = unsigned(text[i]) - '0';
        if (d > 9)
            return -1;
        n = n * 10 + int(d);
    }
    return n;
}

// `text` up to the first byte that is not a digit, at most `most` digits,
// as a number in `value`; the count of digits read.
int leadingDigits(const char *text, int size, int most, int &value)
{
    int count = 0;
    value = 0;
    for (; count < size && count < most && unsigned(text[count]) - '0' <= 9; ++count)
        value = value * 10 + (text[count] - '0');
    return count;
}

// A date or timestamp as the server writes it in the ISO style:
// "YYYY-MM-DD", for timestamps " HH:MM:SS" with up to six places of a
// second, with a zone "+HH", "+HH:MM" or "+HH:MM:SS" (a date from before
// the zones were set is shown in local mean time, an offset of seconds), and
// " BC" after a year before our era. Years may have more than four digits.
struct ServerDateTime {
    QDate date;
    // The nearest millisecond within the value's own second: 23:59:59.9996
    // stays 23:59:59.999 and never becomes the next day's midnight.
    qint64 msecsOfDay = 0;
    int zoneSeconds = 0;

    // The wall clock, marked as UTC as every timestamp is kept.
    QDateTime WallClock() const { return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecsOfDay)), Qt::UTC); }
};

// "HH:MM:SS" with up to six places of a second at `at`, moved past it.
// Milliseconds are the nearest within the value's own second, as for
// timestamps: the driver rounds 12:00:00.9996 up to the next second and
// 23:59:59.9996 to no time at all.
bool readServerTime(const char *text, int size, int &at, qint64 &msecsOfDay, bool endOfDay = false)
{
    if (size < at + 8 || text[at + 2] != ':' || text[at + 5] != ':')
        return false;
    const int hour = digits(text + at, 2), minute = digits(text + at + 3, 2), second = digits(text + at + 6, 2);
    if (endOfDay && std::string_view(text + at, 8) == "24:00:00") {
        // A time's end of the day, which no time value holds: its last
        // millisecond, not the midnight it starts with.
        at += 8;
        msecsOfDay = 86400000 - 1;
        return true;
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    at += 8;
    int micros = 0;
    if (at < size && text[at] == '.') {
        const int places = leadingDigits(text + at + 1, size - at - 1, 6, micros);
        if (places == 0)
            return false;
        for (int p = places; p < 6; ++p)
            micros *= 10;
        at += 1 + places;
    }
    msecsOfDay = ((hour * 60 + minute) * 60 + second) * 1000LL + std::min((micros + 500) / 1000, 999);
    return true;
}

// A zone "+HH", "+HH:MM" or "+HH:MM:SS" at `at` in seconds east of UTC,
// moved past it.
bool readServerZone(const char *text, int size, int &at, int &zoneSeconds)
{
    if (at >= size || (text[at] != '+' && text[at] != '-'))
        return false;
    const int sign = text[at] == '-' ? -1 : 1;
    int seconds = 0, unit = 3600;
    for (int part = 0; part < 3 && at < size; ++part, unit /= 60) {
        if (part > 0 && text[at] != ':')
            return false;
        const int n = size >= at + 3 ? digits(text + at + 1, 2) : -1;
        if (n < 0 || (part > 0 && n > 59))
            return false;
        seconds += n * unit;
        at += 3;
    }
    zoneSeconds = sign * seconds;
    return true;
}

bool readServerDateTime(const char *text, int size, bool withTime, bool withZone, ServerDateTime &out)
{
    const bool beforeOurEra = size > 3 && std::string_view(text + size - 3, 3) == " BC";
    if (beforeOurEra)
        size -= 3;
    int year = 0;
    int at = leadingDigits(text, size, 9, year);
    if (at < 4 || year < 1 || size < at + 6 || text[at] != '-' || text[at + 3] != '-')
        return false;
    // The server's year 1 BC is the year before 1, as QDate counts too.
    out.date = QDate(beforeOurEra ? -year : year, digits(text + at + 1, 2), digits(text + at + 4, 2));
    if (!out.date.isValid())
        return false;
    at += 6;
    out.msecsOfDay = 0;
    out.zoneSeconds = 0;
    if (withTime) {
        if (at >= size || text[at] != ' ')
            return false;
        ++at;
        if (!readServerTime(text, size, at, out.msecsOfDay))
            return false;
    }
    if (withZone && !readServerZone(text, size, at, out.zoneSeconds))
        return false;
    return at == size;
}

// A time of day as the server writes it, "24:00:00" included, a time with
// its zone followed by the zone. The zone is dropped: the time reads as the
// wall clock the server shows, as its own cast to a time without zone does,
// for no date says which local offset it would move to.
bool readServerTimeOfDay(const char *text, int size, bool withZone, QTime &time)
{
    int at = 0, zoneSeconds = 0;
    qint64 msecs = 0;
    if (!readServerTime(text, size, at, msecs, true) || (withZone && !readServerZone(text, size, at, zoneSeconds))
        || at != size)
        return false;
    time = QTime::fromMSecsSinceStartOfDay(int(msecs));
    return true;
}

// A real as the driver parses it; the forms it judges by rules of its own
// (infinities, not-a-number, values too small for a normal double) are left
// to it.
bool readReal(const char *text, int size, double &value)
{
    const auto [end, error] = std::from_chars(text, text + size, value);
    if (error != std::errc() || end != text + size)
        return false;
    if (std::isnormal(value))
        return true;
    if (value != 0)
        return false;
    // Zero only from a text of zeros, not from one that underflowed.
    for (int i = 0; i < size && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] >= '1' && text[i] <= '9')
            return false;
    }
    return true;
}

bool readInteger(const char *text, int size, qlonglong &value)
{
    const auto [end, error] = std::from_chars(text, text + size, value);
    return error == std::errc() && end == text + size;
}

// The server's infinite dates and timestamps: no date value holds them.
bool isInfinity(const char *text, int size)
{
    const std::string_view v(text, size_t(size));
    return v == "infinity" || v == "-infinity";
}

// The days a date value holds: the years 1 to 9999, which every date
// function and format of the reports reads.
bool isDateValue(const QDate &date)
{
    return date.year() >= 1 && date.year() <= 9999;
}

// Any other form the reader does not know stops the read, naming the column
// and the value as the server sent it: the driver's empty value would pass
// for a missing one.
[[noreturn]] void valueCannotBeHeld(const QSqlQuery &query, int column, const char *text, int size, bool withTime)
{
    throw EConvertError(QStringLiteral("Column \"%1\": '%2' is not a valid %3 value")
                            .arg(query.record().fieldName(column), QString::fromUtf8(text, size),
                                 withTime ? QStringLiteral("date and time") : QStringLiteral("date")));
}

TValueWarningHandler &valueWarningHandler()
{
    static TValueWarningHandler handler;
    return handler;
}

} // namespace

TValueWarningHandler SetValueWarningHandler(TValueWarningHandler handler)
{
    TValueWarningHandler previous = std::move(valueWarningHandler());
    valueWarningHandler() = std::move(handler);
    return previous;
}

QString PostgresTimestampText(const QDateTime &wallClock)
{
    const QDate date = wallClock.date();
    const QTime time = wallClock.time();
    const QDateTime local(date, time, Qt::LocalTime);
    // A wall clock the local zone skips has the offset from before the skip.
    const int offset = local.isValid() ? local.offsetFromUtc()
                                       : QDateTime(date, time, Qt::UTC).addDays(-1).toLocalTime().offsetFromUtc();
    const int zone = std::abs(offset);
    QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d%c%02d:%02d:%02d", std::abs(date.year()),
                                     date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec(),
                                     offset < 0 ? '-' : '+', zone / 3600, zone / 60 % 60, zone % 60);
    if (date.year() < 0)
        text += QLatin1String(" BC");
    return text;
}

std::unique_ptr<TPostgresRowReader> TPostgresRowReader::For(const QSqlQuery &query)
{
    // The library is looked up once, so only for a result of the driver
    // that has loaded it: looked up for another driver's query first, it
    // would be missing for good.
    if (!query.isActive() || !query.isForwardOnly() || !resultOf(query) || !postgresApi().complete)
        return nullptr;
    return std::unique_ptr<TPostgresRowReader>(new TPostgresRowReader());
}

void TPostgresRowReader::LearnKinds(const void *result, int count)
{
    const PostgresApi &a = postgresApi();
    m_kindsKnown = true;
    m_kinds.assign(size_t(count), Kind::Driver);
    m_warned.assign(size_t(count), false);
    if (a.fieldCount(result) != count)
        return;
    bool timestampsWithZone = false;
    for (int i = 0; i < count; ++i) {
        m_kinds[size_t(i)] = kindOfType(a.fieldType(result, i));
        timestampsWithZone |= m_kinds[size_t(i)] == Kind::TimestampZone;
    }
    m_localOffsetFixed = timestampsWithZone && localOffsetIsFixed(m_localOffsetSeconds);
}

QDateTime TPostgresRowReader::LocalWallClock(const QDateTime &utcWallClock, int zoneSeconds) const
{
    if (m_localOffsetFixed)
        return utcWallClock.addSecs(m_localOffsetSeconds - zoneSeconds);
    const QDateTime local = utcWallClock.addSecs(-zoneSeconds).toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

void TPostgresRowReader::EmptyBeyondDates(const QSqlQuery &query, int column, const char *text, int size,
                                          QVariant &value)
{
    // Read as empty, not as a made-up date that a sum or a comparison would
    // take for a real one.
    value = QVariant();
    if (m_warned[size_t(column)])
        return;
    m_warned[size_t(column)] = true;
    const QString message = QStringLiteral(
                                "Column \"%1\" holds dates beyond the years 1 to 9999 ('%2'); they read as empty.")
                                .arg(query.record().fieldName(column), QString::fromUtf8(text, size));
    if (const TValueWarningHandler &handler = valueWarningHandler())
        handler(message);
    else
        qWarning("%s", qPrintable(message));
}

void TPostgresRowReader::Read(const QSqlQuery &query, QVariant *values, int count)
{
    const PostgresApi &a = postgresApi();
    const void *result = resultOf(query);
    if (result && !m_kindsKnown)
        LearnKinds(result, count);
    // In single-row mode the driver's result holds the current row alone.
    const int row = query.isForwardOnly() ? 0 : query.at();
    for (int i = 0; i < count; ++i) {
        QVariant &value = values[i];
        const Kind kind = result ? m_kinds[size_t(i)] : Kind::Driver;
        if (kind != Kind::Driver && a.getIsNull(result, row, i)) {
            value = QVariant();
            continue;
        }
        bool read = false;
        if (kind != Kind::Driver) {
            const char *text = a.getValue(result, row, i);
            const int size = a.getLength(result, row, i);
            switch (kind) {
            case Kind::Bool:
                SetInPlace(value, text[0] == 't');
                read = true;
                break;
            case Kind::Integer: {
                qlonglong n;
                if ((read = readInteger(text, size, n)))
                    SetInPlace(value, n);
                break;
            }
            case Kind::Real: {
                double d;
                if ((read = readReal(text, size, d)))
                    SetInPlace(value, d);
                break;
            }
            case Kind::Numeric:
                // The server's own digits, which a decimal field keeps.
                SetAsciiText(value, reinterpret_cast<const unsigned char *>(text), size);
                read = true;
                break;
            case Kind::Text: {
                const auto *bytes = reinterpret_cast<const unsigned char *>(text);
                if (IsAsciiText(bytes, size))
                    SetAsciiText(value, bytes, size);
                else
                    value = QVariant(QString::fromUtf8(text, size));
                read = true;
                break;
            }
            case Kind::Date:
            case Kind::Timestamp:
            case Kind::TimestampZone: {
                ServerDateTime when;
                const bool withTime = kind != Kind::Date, withZone = kind == Kind::TimestampZone;
                read = true;
                if (isInfinity(text, size)) {
                    EmptyBeyondDates(query, i, text, size, value);
                    break;
                }
                if (!readServerDateTime(text, size, withTime, withZone, when))
                    valueCannotBeHeld(query, i, text, size, withTime);
                if (!withTime) {
                    if (!isDateValue(when.date))
                        EmptyBeyondDates(query, i, text, size, value);
                    else
                        SetInPlace(value, when.date);
                    break;
                }
                const QDateTime wallClock = withZone ? LocalWallClock(when.WallClock(), when.zoneSeconds)
                                                     : when.WallClock();
                if (!isDateValue(wallClock.date()))
                    EmptyBeyondDates(query, i, text, size, value);
                else
                    value = QVariant(wallClock);
                break;
            }
            case Kind::Time:
            case Kind::TimeZone: {
                QTime time;
                if ((read = readServerTimeOfDay(text, size, kind == Kind::TimeZone, time)))
                    value = QVariant(time);
                break;
            }
            case Kind::Driver: break;
            }
        }
        if (!read)
            value = query.value(i);
    }
}

bool PostgresColumnOrigin(const QSqlQuery &query, int column, unsigned int &table, int &tableColumn)
{
    const PostgresApi &a = postgresApi();
    const void *result = resultOf(query);
    if (!result || !a.fieldTable || !a.fieldTableColumn || !a.fieldCount || column < 0
        || column >= a.fieldCount(result))
        return false;
    table = a.fieldTable(result, column);
    tableColumn = a.fieldTableColumn(result, column);
    // libpq's InvalidOid and column 0: not a plain column of a table.
    return table != 0 && tableColumn > 0;
}

} // namespace tabulix
