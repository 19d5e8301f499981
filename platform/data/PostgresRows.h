#pragma once

// Values of a QPSQL query read straight from the result the driver holds.
// The driver turns every value into text first and parses it again through
// QString (a timestamp through the full ISO date parser and the local time
// zone); the common kinds read directly from libpq's text give the values
// the dataset would keep for a fraction of the work. Dates and timestamps are
// always read here: the driver reads years BC as years of our era and fails
// on offsets of seconds, on years of five digits and on a wall clock that
// the local time zone skips. So are times: the driver rounds their fraction
// into the next second, and reads no time with a zone at all. A date beyond
// the years 1 to 9999 (years BC, years of five digits, the infinities) reads
// as empty, with one warning per column and read. Other types and forms not
// plainly of a common kind still come from the driver.
// The library is the one Qt's driver has loaded: nothing is used when it is
// not there.

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class QDateTime;
class QSqlQuery;
class QString;
class QVariant;

namespace tabulix {

// A timestamp the dataset keeps (its wall clock, marked as UTC whatever the
// zone) as the text to send to the server in its place: the wall clock with
// the local zone's offset at it. A column without a zone takes the wall clock
// as it stands (the server drops the offset given with such a value), one
// with its zone the moment the wall clock shows in local time, as it was
// read. The driver's own form, the wall clock as a moment of UTC, shifts the
// first by the session's offset and the second by the local one.
QString PostgresTimestampText(const QDateTime &wallClock);

// Where a read reports a value the dataset cannot hold, once per column and
// read; the message names the column. Without a handler it goes to the log.
// Returns the previous handler.
using TValueWarningHandler = std::function<void(const QString &message)>;
TValueWarningHandler SetValueWarningHandler(TValueWarningHandler handler);

class TPostgresRowReader {
public:
    // A reader for a forward-only QPSQL query, or null for another driver
    // or when libpq is not loaded.
    static std::unique_ptr<TPostgresRowReader> For(const QSqlQuery &query);

    // The `count` values of the row the query stands on into `values`, each
    // in the form the dataset keeps the driver's value in.
    void Read(const QSqlQuery &query, QVariant *values, int count);

    enum class Kind : quint8 {
        Driver,
        Bool,
        Integer,
        Real,
        Numeric,
        Text,
        Date,
        Time,
        TimeZone,
        Timestamp,
        TimestampZone
    };

private:
    TPostgresRowReader() = default;
    void LearnKinds(const void *result, int count);
    // A date beyond what a date value holds reads as empty; the first of a
    // column is reported.
    void EmptyBeyondDates(const QSqlQuery &query, int column, const char *text, int size, QVariant &value);

    std::vector<Kind> m_kinds;
    // Columns already reported for a date read as empty.
    std::vector<bool> m_warned;
    bool m_kindsKnown = false;
    // A timestamp with its zone is shown as the moment in local time, as the
    // driver shows it, and kept by its wall clock.
    QDateTime LocalWallClock(const QDateTime &utcWallClock, int zoneSeconds) const;

    // Where the local zone keeps one offset from UTC at every date, the
    // moment's local time is a plain shift.
    bool m_localOffsetFixed = false;
    int m_localOffsetSeconds = 0;
};

// The table (its oid) and the column number within it that a QPSQL result
// column reads; false for an expression, another driver, or when libpq is
// not loaded.
bool PostgresColumnOrigin(const QSqlQuery &query, int column, unsigned int &table, int &tableColumn);

} // namespace tabulix
