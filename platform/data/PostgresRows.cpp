#include "platform/data/PostgresRows.h"

#include "platform/data/VariantInPlace.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlResult>
#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <dlfcn.h>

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
Kind kindOfType(unsigned int oid, bool numericAsDouble)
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
    case 1700: return numericAsDouble ? Kind::Numeric : Kind::Driver;
    case 25:   // text
    case 1042: // bpchar
    case 1043: // varchar
        return Kind::Text;
    case 1082: return Kind::Date;
    case 1114: return Kind::Timestamp;
    case 1184: return Kind::TimestampZone;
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

// "YYYY-MM-DD", the server's ISO form of a date of our era.
QDate readDate(const char *text)
{
    if (text[4] != '-' || text[7] != '-')
        return {};
    const int year = digits(text, 4), month = digits(text + 5, 2), day = digits(text + 8, 2);
    if (year < 1 || month < 0 || day < 0)
        return {};
    return QDate(year, month, day);
}

// "YYYY-MM-DD HH:MM:SS" with up to three places of a second (more would be
// rounded, which is the driver's to do); `end` is where the text after it
// starts.
QDateTime readWallClock(const char *text, int size, int &end)
{
    if (size < 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return {};
    const QDate date = readDate(text);
    const int hour = digits(text + 11, 2), minute = digits(text + 14, 2), second = digits(text + 17, 2);
    if (!date.isValid() || hour < 0 || minute < 0 || second < 0)
        return {};
    int msec = 0;
    end = 19;
    if (end < size && text[end] == '.') {
        int places = 0;
        for (++end; end < size && places < 4 && unsigned(text[end]) - '0' <= 9; ++end, ++places)
            msec = msec * 10 + (text[end] - '0');
        if (places == 0 || places > 3)
            return {};
        for (; places < 3; ++places)
            msec *= 10;
    }
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

// "+HH" or "+HH:MM" (or with a minus) to the end of the text, in seconds.
bool readZone(const char *text, int size, int &seconds)
{
    if (size != 3 && !(size == 6 && text[3] == ':'))
        return false;
    if (text[0] != '+' && text[0] != '-')
        return false;
    const int hours = digits(text + 1, 2), minutes = size == 6 ? digits(text + 4, 2) : 0;
    if (hours < 0 || minutes < 0 || minutes > 59)
        return false;
    seconds = (hours * 60 + minutes) * 60 * (text[0] == '-' ? -1 : 1);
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

} // namespace

std::unique_ptr<TPostgresRowReader> TPostgresRowReader::For(const QSqlQuery &query)
{
    if (!query.isActive() || !query.isForwardOnly() || !postgresApi().complete || !resultOf(query))
        return nullptr;
    return std::unique_ptr<TPostgresRowReader>(
        new TPostgresRowReader(query.numericalPrecisionPolicy() == QSql::LowPrecisionDouble));
}

TPostgresRowReader::TPostgresRowReader(bool numericAsDouble) : m_numericAsDouble(numericAsDouble)
{
}

void TPostgresRowReader::LearnKinds(const void *result, int count)
{
    const PostgresApi &a = postgresApi();
    m_kindsKnown = true;
    m_kinds.assign(size_t(count), Kind::Driver);
    if (a.fieldCount(result) != count)
        return;
    bool timestamps = false;
    for (int i = 0; i < count; ++i) {
        m_kinds[size_t(i)] = kindOfType(a.fieldType(result, i), m_numericAsDouble);
        timestamps |= m_kinds[size_t(i)] == Kind::Timestamp || m_kinds[size_t(i)] == Kind::TimestampZone;
    }
    if (timestamps && !localOffsetIsFixed(m_localOffsetSeconds)) {
        for (Kind &kind : m_kinds) {
            if (kind == Kind::Timestamp || kind == Kind::TimestampZone)
                kind = Kind::Driver;
        }
    }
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
            case Kind::Real:
            case Kind::Numeric: {
                double d;
                if ((read = readReal(text, size, d)))
                    SetInPlace(value, d);
                break;
            }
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
                if (size == 10) {
                    const QDate date = readDate(text);
                    if ((read = date.isValid()))
                        SetInPlace(value, date);
                }
                break;
            case Kind::Timestamp:
            case Kind::TimestampZone: {
                int end = 0;
                QDateTime wallClock = readWallClock(text, size, end);
                if (!wallClock.isValid())
                    break;
                if (kind == Kind::TimestampZone) {
                    // The driver shows the moment in local time.
                    int zone;
                    if (!readZone(text + end, size - end, zone))
                        break;
                    wallClock = wallClock.addSecs(m_localOffsetSeconds - zone);
                } else if (end != size) {
                    break;
                }
                value = QVariant(wallClock);
                read = true;
                break;
            }
            case Kind::Driver: break;
            }
        }
        if (!read)
            value = query.value(i);
    }
}

} // namespace tabulix
