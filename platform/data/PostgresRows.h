#pragma once

// Values of a QPSQL query read straight from the result the driver holds.
// The driver turns every value into text first and parses it again through
// QString (a timestamp through the full ISO date parser and the local time
// zone); the common kinds read directly from libpq's text give the values
// the dataset would keep for a fraction of the work. Whatever is not plainly
// of such a kind (other types, infinities, years BC, finer fractions of a
// second, a local time zone with transitions) still comes from the driver.
// The library is the one Qt's driver has loaded: nothing is used when it is
// not there.

#include <QtGlobal>

#include <memory>
#include <vector>

class QSqlQuery;
class QVariant;

namespace tabulix {

class TPostgresRowReader {
public:
    // A reader for a forward-only QPSQL query, or null for another driver
    // or when libpq is not loaded.
    static std::unique_ptr<TPostgresRowReader> For(const QSqlQuery &query);

    // The `count` values of the row the query stands on into `values`, each
    // in the form the dataset keeps the driver's value in.
    void Read(const QSqlQuery &query, QVariant *values, int count);

    enum class Kind : quint8 { Driver, Bool, Integer, Real, Numeric, Text, Date, Timestamp, TimestampZone };

private:
    explicit TPostgresRowReader(bool numericAsDouble);
    void LearnKinds(const void *result, int count);

    std::vector<Kind> m_kinds;
    bool m_kindsKnown = false;
    bool m_numericAsDouble;
    // Timestamps keep the wall-clock time of the driver's local time: read
    // directly only where the local zone keeps this one offset from UTC.
    int m_localOffsetSeconds = 0;
};

} // namespace tabulix
