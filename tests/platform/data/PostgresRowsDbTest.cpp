// PostgreSQL datasets read the common kinds of value straight from the
// driver's result. Whatever they read must be what the dataset made of the
// driver's own value for the same statement where the driver reads it right:
// the driver's query is the reference here, over the edges of every kind read
// directly, finer fractions of a second, zone offsets of minutes and local
// time zones of a fixed offset and with daylight saving time. Dates, times
// and timestamps the driver misreads (years BC, offsets of seconds, a wall
// clock the local zone skips, fractions rounded into the next second, times
// with a zone) have their true values as the reference, and the
// server's infinities, which no date type here holds, stop the read naming
// the column and the value.

#include "tests/platform/data/DbServers.h"

#include "platform/data/Field.h"
#include "platform/data/PostgresRows.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <cstdlib>
#include <ctime>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Sets the process's local time zone for one test and puts it back.
class LocalZone {
public:
    explicit LocalZone(const char *zone)
    {
        if (const char *old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalZone()
    {
        if (m_old.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_old.c_str(), 1);
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    std::string m_old;
};

// Equal as the dataset keeps them: the same kind, timestamps with the same
// zone marking and wall clock, reals to the bit (not-a-number equal to itself).
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    if (a.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x.timeSpec() == y.timeSpec() && x.date() == y.date() && x.time() == y.time();
    }
    return a == b;
}

// Dates with their years before our era, timestamps with their time spec.
QString shown(const QVariant &v)
{
    QString text = v.toString();
    if (v.typeId() == QMetaType::QDate)
        text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    else if (v.typeId() == QMetaType::QDateTime)
        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz "))
               + QString::number(int(v.toDateTime().timeSpec()));
    return QStringLiteral("%1 %2").arg(QLatin1String(v.typeName() ? v.typeName() : "invalid"), text);
}

const char *const kColumns = "id integer primary key, b boolean, s smallint, n integer, big bigint, r real, "
                             "d double precision, num numeric(20,6), anynum numeric, t text, v varchar(30), "
                             "c char(8), dt date, ts timestamp, tsz timestamptz, tm time, nm name, ch \"char\", o oid";

// Rows of edge values, one kind of edge a row, and a row of nulls.
const char *const kRows[] = {
    "1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null",
    "2, true, -32768, -2147483648, -9223372036854775808, 1.5, 0.1, 123456789012.123456, 1e-30, 'plain', "
    "'x', 'ab', '2020-02-29', '2021-01-01 05:05:05', '2021-06-01 12:00:00+02', '10:11:12', 'pg_catalog', 'r', 0",
    "3, false, 32767, 2147483647, 9223372036854775807, '-0', '-0', 0, 0.00, 'Grüße aus Köln', 'Привет', "
    "'ÄÖ', '0001-01-01', '2021-03-28 01:30:00', '2021-01-01 00:30:00-05:30', '23:59:59.999', 'Größe Tabelle', 'ä', "
    "4294967295",
    "4, true, 0, 0, 0, 'NaN', 'NaN', 'NaN', 'NaN', '', '', '', '0044-03-15', '2021-01-01 05:05:05.5', "
    "'1950-01-01 00:00:00+00', '00:00:00', '', '', 3000000000",
    "5, false, 1, -1, 4294967296, 'Infinity', 'Infinity', -0.000001, -98765432109876543210.5, 'emoji 😀 end', "
    "'tab\there', 'a      b', '2000-02-29', '2021-01-01 05:05:05.123', '2021-10-31 02:30:00+01', '12:00:00.5', "
    "'emoji 😀 name', 'v', 2147483648",
    "6, true, 7, 8, -4294967296, '-Infinity', '-Infinity', 99999999999999.999999, 1, 'x', 'y', 'z', "
    "'4713-01-01', '2021-01-01 05:05:05.123456', '1999-12-31 23:59:59.9994+00', '01:02:03', "
    "'a name longer than the sixty-three bytes a name holds, cut by the server', ' ', 1",
    "7, false, 9, 10, 11, 3.4028235e+38, 1e308, 1.5, 2.5, 'a', 'b', 'c', '9999-12-31', "
    "'2038-01-19 03:14:08', '2038-01-19 03:14:08+00', '01:02:03', 'My Table', 'p', 2147483647",
    "8, true, 9, 10, 11, 1.17549435e-38, 4.9e-324, 1.5, 2.5, 'a', 'b', 'c', '1970-01-01', "
    "'1969-12-31 23:59:59.99', '1970-01-01 00:00:00+00', '01:02:03', 'tab\tname', 'f', 16384",
};

// The dataset's values against the driver's of the same statement, made
// what the dataset makes of them, for both ways of reading.
void expectValuesOfTheDriver(TSQLConnection &c, const QString &table)
{
    const QString sql = QStringLiteral("select * from %1 order by id").arg(table);
    QList<QVariantList> driver;
    {
        QSqlQuery q(c.Database());
        q.setForwardOnly(true);
        // Decimals as their text, as the dataset keeps them.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next()) {
            QVariantList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i);
            driver << values;
        }
    }
    ASSERT_EQ(driver.size(), int(std::size(kRows)));
    for (const bool forwardOnly : {false, true}) {
        SCOPED_TRACE(forwardOnly ? "forward-only" : "kept");
        TSQLQuery q;
        q.SetConnection(&c);
        q.SetSQL(sql);
        q.SetUniDirectional(forwardOnly);
        q.Open();
        int row = 0;
        for (; !q.Eof(); q.Next(), ++row) {
            ASSERT_LT(row, driver.size());
            for (int i = 0; i < q.FieldCount(); ++i) {
                const TField *f = q.Fields(i);
                const QVariant want = NormalizeFieldValue(f->DataType(), driver[row][i]);
                EXPECT_TRUE(sameValue(f->AsVariant(), want))
                    << "row " << row + 1 << " " << f->FieldName().toStdString() << ": "
                    << shown(f->AsVariant()).toStdString() << " where the driver's is " << shown(want).toStdString();
            }
        }
        EXPECT_EQ(row, int(std::size(kRows)));
    }
}

TEST(PostgresRowsDb, EveryValueIsTheDriversInAnyLocalTimeZone)
{
    TABULIX_OPEN_DB(db, DbKind::PostgreSQL);
    TSQLConnection &c = db.conn();
    const QString table = db.uniqueName(QStringLiteral("pgrows"));
    TableGuard guard(c, table);
    ExecDdl(c, QStringLiteral("create table %1 (%2)").arg(table, QLatin1String(kColumns)), table, true);
    for (const char *row : kRows)
        c.ExecSQL(QStringLiteral("insert into %1 values (%2)").arg(table, QString::fromUtf8(row)));
    // Zone offsets of whole hours and of minutes.
    c.ExecSQL(QStringLiteral("set time zone 'Asia/Kolkata'"));
    for (const char *zone : {"UTC", "XYZ-3", "Europe/Berlin", "America/St_Johns"}) {
        SCOPED_TRACE(zone);
        LocalZone local(zone);
        expectValuesOfTheDriver(c, table);
    }
    // Exact decimals, which the driver then hands over as text.
    c.Database().setNumericalPrecisionPolicy(QSql::HighPrecision);
    expectValuesOfTheDriver(c, table);
}

// What the server sends for one value, seen in one session zone and one local
// zone, and what the dataset keeps (timestamps by their local wall clock).
struct TrueValueCase {
    const char *value;
    const char *sessionZone;
    const char *localZone;
    QVariant kept;
};

QDateTime wallClock(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

TEST(PostgresRowsDb, DatesAndTimesTheDriverMisreadsKeepTheirTrueValues)
{
    TABULIX_OPEN_DB(db, DbKind::PostgreSQL);
    TSQLConnection &c = db.conn();
    const TrueValueCase cases[] = {
        // The first and last days a date value holds.
        {"date '0001-01-01'", "UTC", "UTC", QDate(1, 1, 1)},
        {"timestamp '9999-12-31 23:59:59.999'", "UTC", "UTC", wallClock(9999, 12, 31, 23, 59, 59, 999)},
        // Finer fractions keep the value's own second, minute and day: the
        // nearest millisecond within the second, never the next day.
        {"timestamp '9999-12-31 23:59:59.999999'", "UTC", "UTC", wallClock(9999, 12, 31, 23, 59, 59, 999)},
        {"timestamp '2024-06-30 23:59:59.9999'", "UTC", "UTC", wallClock(2024, 6, 30, 23, 59, 59, 999)},
        {"timestamp '2024-06-30 10:59:59.9995'", "UTC", "UTC", wallClock(2024, 6, 30, 10, 59, 59, 999)},
        {"timestamp '2024-06-30 10:20:30.0005'", "UTC", "UTC", wallClock(2024, 6, 30, 10, 20, 30, 1)},
        {"timestamptz '1999-12-31 23:59:59.9999+00'", "UTC", "UTC", wallClock(1999, 12, 31, 23, 59, 59, 999)},
        {"timestamptz '2021-06-01 21:59:59.99995+00'", "Asia/Kolkata", "Europe/Berlin",
         wallClock(2021, 6, 1, 23, 59, 59, 999)},
        // Offsets of seconds: a date from before the zones were set, in the
        // session's local mean time (+05:53:28, -04:56:02).
        {"timestamptz '1850-01-01 00:00:00+00'", "Asia/Kolkata", "UTC", wallClock(1850, 1, 1, 0, 0)},
        {"timestamptz '1850-01-01 00:00:00+00'", "Asia/Kolkata", "XYZ-3", wallClock(1850, 1, 1, 3, 0)},
        {"timestamptz '1850-01-01 12:00:00.25+00'", "America/New_York", "UTC", wallClock(1850, 1, 1, 12, 0, 0, 250)},
        // A wall clock without a zone that the local zone skips is the
        // server's, not a moment of the local zone.
        {"timestamp '2021-03-28 02:30:00'", "UTC", "Europe/Berlin", wallClock(2021, 3, 28, 2, 30)},
        // The moment shown in local time, whatever the session's zone.
        {"timestamptz '2021-06-01 12:00:00+00'", "Asia/Kolkata", "Europe/Berlin", wallClock(2021, 6, 1, 14, 0)},
        {"timestamptz '2021-03-28 01:30:00+00'", "UTC", "Europe/Berlin", wallClock(2021, 3, 28, 3, 30)},
        // Times keep their own second as timestamps do: the driver read the
        // first as 12:00:01 and the second as no time at all.
        {"time '12:00:00.9996'", "UTC", "UTC", QTime(12, 0, 0, 999)},
        {"time '23:59:59.999999'", "UTC", "UTC", QTime(23, 59, 59, 999)},
        {"time '10:20:30.0005'", "UTC", "UTC", QTime(10, 20, 30, 1)},
        {"time '00:00:00'", "UTC", "UTC", QTime(0, 0)},
        // The end of the day stays at the end, not at the midnight before.
        {"time '24:00:00'", "UTC", "UTC", QTime(23, 59, 59, 999)},
        {"timetz '24:00:00+02'", "UTC", "UTC", QTime(23, 59, 59, 999)},
        // A time with its zone reads as the wall clock the server shows,
        // whatever the session's and the local zone; the driver read none.
        {"timetz '12:00:00.9996+02'", "UTC", "UTC", QTime(12, 0, 0, 999)},
        {"timetz '08:30:00-05:30'", "Asia/Kolkata", "Europe/Berlin", QTime(8, 30)},
        {"timetz '23:59:59.5+05:53:28'", "UTC", "XYZ-3", QTime(23, 59, 59, 500)},
    };
    for (const TrueValueCase &test : cases) {
        SCOPED_TRACE(std::string(test.value) + " in session " + test.sessionZone + ", local " + test.localZone);
        c.ExecSQL(QStringLiteral("set time zone '%1'").arg(QLatin1String(test.sessionZone)));
        LocalZone local(test.localZone);
        TSQLQuery q;
        q.SetConnection(&c);
        q.SetSQL(QStringLiteral("select %1 as v").arg(QLatin1String(test.value)));
        q.Open();
        ASSERT_FALSE(q.Eof());
        const QVariant kept = q.Fields(0)->AsVariant();
        EXPECT_TRUE(sameValue(kept, test.kept))
            << shown(kept).toStdString() << " where " << shown(test.kept).toStdString() << " was sent";
    }
    c.ExecSQL(QStringLiteral("reset time zone"));
}

// Dates no date value holds, which the driver reads as years of our era or
// not at all: the infinities, years before our era and years of more than
// four digits read as empty, and each read names the column once. The last
// microsecond of the year 9999 is no such date: it reads, and is not named.
TEST(PostgresRowsDb, DatesBeyondTheDateValuesReadAsEmptyWithOneWarningPerColumn)
{
    TABULIX_OPEN_DB(db, DbKind::PostgreSQL);
    TSQLConnection &c = db.conn();
    QStringList warnings;
    const TValueWarningHandler previous = SetValueWarningHandler(
        [&warnings](const QString &message) { warnings << message; });
    const auto restore = qScopeGuard([&] { SetValueWarningHandler(previous); });
    // The last second of the year 9999 is a date value in UTC.
    c.ExecSQL(QStringLiteral("set time zone 'UTC'"));
    LocalZone utc("UTC");
    TSQLQuery q;
    q.SetConnection(&c);
    q.SetSQL(QStringLiteral(
        "select * from (values "
        "(1, timestamp 'infinity', timestamptz '2020-01-02 00:00+00', date '2020-01-02'), "
        "(2, timestamp '2021-05-06 07:08', timestamptz '-infinity', date '0044-03-15 BC'), "
        "(3, timestamp '12345-06-07 08:09:10.123456', timestamptz '0100-02-01 00:00:00+00 BC', date '5874897-12-31'), "
        "(4, timestamp '0044-03-15 10:11:12.5 BC', timestamptz 'infinity', date '-infinity'), "
        "(5, timestamp '9999-12-31 23:59:59.999999', timestamptz '9999-12-31 23:59:59.9999+00', date '9999-12-31')) "
        "as t(id, ends_at, since, due) order by id"));
    q.Open();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList values;
        for (int i = 1; i < 4; ++i)
            values << (q.Fields(i)->IsNull() ? QStringLiteral("null") : QStringLiteral("set"));
        rows << values.join(u' ');
    }
    EXPECT_EQ(rows, (QStringList{"null set set", "set null null", "null null null", "null null null", "set set set"}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ends_at"))->DataType(), ftDateTime);
    const auto warning = [](const char *column, const char *value) {
        return QStringLiteral("Column \"%1\" holds dates beyond the years 1 to 9999 ('%2'); they read as empty.")
            .arg(QLatin1String(column), QLatin1String(value));
    };
    EXPECT_EQ(warnings, (QStringList{warning("ends_at", "infinity"), warning("since", "-infinity"),
                                     warning("due", "0044-03-15 BC")}));

    // Each read warns again.
    q.Close();
    q.Open();
    EXPECT_EQ(warnings.size(), 6);
}

// A record written back keeps what it shows: a timestamp its wall clock,
// whatever the session's zone, and a timestamp with its zone the moment the
// local wall clock stands for, whatever the local zone. The server's own
// client is the reference.
TEST(PostgresRowsDb, TimestampsWrittenBackKeepTheirWallClockAndMoment)
{
    TABULIX_OPEN_DB(db, DbKind::PostgreSQL);
    TSQLConnection &c = db.conn();
    const QString table = db.uniqueName(QStringLiteral("pgwrite"));
    TableGuard guard(c, table);
    // Keyed by the moment, so that finding the record again depends on it.
    ExecDdl(c,
            QStringLiteral("create table %1 (tsz timestamptz primary key, ts timestamp, note varchar(10))").arg(table),
            table, true);
    c.ExecSQL(
        QStringLiteral("insert into %1 values ('2021-06-01 12:00:00+00', '2021-06-01 12:00:00', 'kept')").arg(table));
    c.ExecSQL(QStringLiteral("set time zone 'America/New_York'"));
    LocalZone local("Europe/Berlin");
    {
        TSQLTable t;
        t.SetConnection(&c);
        t.SetTableName(table);
        t.Open();
        ASSERT_EQ(t.FieldByName(QStringLiteral("tsz"))->AsVariant(), QVariant(wallClock(2021, 6, 1, 14, 0)));
        // A change of another column finds the record by its moment.
        t.Edit();
        t.FieldByName(QStringLiteral("note"))->SetValue(QStringLiteral("edited"));
        t.Post();
        t.Append();
        t.FieldByName(QStringLiteral("tsz"))->SetValue(wallClock(2021, 12, 24, 18, 30));
        t.FieldByName(QStringLiteral("ts"))->SetValue(wallClock(-44, 3, 15, 10, 0));
        t.FieldByName(QStringLiteral("note"))->SetValue(QStringLiteral("new"));
        t.Post();
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("ts"))->SetValue(wallClock(2021, 3, 28, 2, 30, 15, 250));
        t.Post();
    }
    c.ExecSQL(QStringLiteral("reset time zone"));
    EXPECT_EQ(db.client(QStringLiteral("select (tsz at time zone 'UTC')::text || ' ' || ts::text || ' ' || note "
                                       "from %1 order by tsz")
                            .arg(table)),
              QStringList({QStringLiteral("2021-06-01 12:00:00 2021-03-28 02:30:15.25 edited"),
                           QStringLiteral("2021-12-24 17:30:00 0044-03-15 10:00:00 BC new")}));
}

} // namespace
