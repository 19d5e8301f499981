// Reading 100,000 rows of 10 columns through the dataset (keeping every row,
// and forward-only), against the same through a bare forward-only QSqlQuery.
// SQLite always; PostgreSQL, MariaDB and Firebird when the settings of
// scripts/services (TABULIX_PG_*, TABULIX_MYSQL_*, TABULIX_FB_*) are in the
// environment. The first read of the process through the dataset is
// reported apart from the warm ones that follow. Every read checks every
// value of every row it read: each value is folded into its column's figure
// together with its row's key, and the figures must be those of the
// generator's values, which the server's own sums, lengths and (where it has
// one) hash of the stored table confirm once after filling. A wrong value
// stops the run naming its row and column. Ends with the rows per second of
// each and the ratio dataset/bare query of the same run. The forward-only
// reads of 1,000,000 rows show that its memory stays flat: run each alone
// (--benchmark_filter) to read its peak. Timestamps are wall clocks, so the
// program runs in UTC, where the bare driver keeps them too.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/SqlDataSet.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

namespace {

using namespace tabulix;
using bench::require;

constexpr int kRows = 100000;
const char *const kTable = "bench_rows";
constexpr int kManyRows = 1000000;
const char *const kManyTable = "bench_many_rows";
// The row whose every value is checked.
constexpr int kSampleRow = 76543;

enum Server { SQLite, PostgreSQL, MariaDB, Firebird, ServerCount };
const char *const kServerNames[] = {"SQLite", "PostgreSQL", "MariaDB", "Firebird"};

// One connection per kind, filled once for the whole run.
struct Source {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TSQLConnection> conn;
    bool ready = false;
    bool manyFilled = false;
    QString skip;
};

QString tableName(TSQLConnection &c, const char *table)
{
    return c.QuoteIdentifier(QString::fromLatin1(table));
}

// The generator's values of a row, as the dataset gives them back.
struct RowValues {
    qlonglong a, b;
    double c;
    double d;
    QString e, f;
    QDate g;
    QDateTime h;
    QString i;
};

RowValues rowValues(int r)
{
    return {r % 1000,
            qlonglong(r) * 1000003,
            r * 0.5,
            r % 100000 / 100.0,
            QStringLiteral("name %1").arg(r),
            QStringLiteral("text of row %1").arg(r % 777),
            QDate(2020, 1, 1).addDays(r % 3000),
            QDateTime(QDate(2021, 1, 1).addDays(r % 500), QTime(r % 24, r % 60, 0), Qt::UTC),
            QStringLiteral("k%1").arg(r % 10)};
}

constexpr int kColumns = 10;
const char *const kColumnNames[kColumns] = {"id", "a", "b", "c", "d", "e", "f", "g", "h", "i"};

// The generator's value of one column of row `key`, in the form the dataset
// gives it back.
QVariant generatedValue(int key, const RowValues &v, int column)
{
    switch (column) {
    case 0: return qlonglong(key);
    case 1: return v.a;
    case 2: return v.b;
    case 3: return v.c;
    case 4: return v.d;
    case 5: return v.e;
    case 6: return v.f;
    case 7: return v.g;
    case 8: return v.h;
    default: return v.i;
    }
}

// One value as a number: integers as they are, the real to the bit, the
// two-place decimal in hundredths, dates by their day, timestamps by the
// millisecond of their wall clock, texts by their hash. No generated value
// is empty.
quint64 valueFigure(int column, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0x6e756c6cULL;
    switch (column) {
    case 0:
    case 1:
    case 2: return quint64(v.toLongLong());
    case 3: {
        const double d = v.toDouble();
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        return bits;
    }
    case 4: return quint64(std::llround(v.toDouble() * 100));
    case 7: return quint64(v.toDate().toJulianDay());
    case 8: {
        const QDateTime t = v.toDateTime();
        return quint64(t.date().toJulianDay() * 86400000LL + t.time().msecsSinceStartOfDay());
    }
    default: return quint64(qHash(v.toString(), 0));
    }
}

// A value's figure bound to its row's key and column, so that a value
// moved to another row or column counts as wrong too.
quint64 boundFigure(qint64 key, int column, quint64 figure)
{
    quint64 z = figure + quint64(key) * 0x9E3779B97F4A7C15ULL + quint64(column + 1) * 0xD1B54A32D192ED03ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// What one read of a table adds up: its rows, the sum of their keys, and per
// column the sum of every value's bound figure, which does not depend on the
// order the rows come in.
struct ReadFigures {
    qint64 rows = 0;
    qint64 keySum = 0;
    std::array<quint64, kColumns> columns{};

    void addRow(qint64 key)
    {
        ++rows;
        keySum += key;
    }
    void add(qint64 key, int column, const QVariant &value)
    {
        columns[size_t(column)] += boundFigure(key, column, valueFigure(column, value));
    }
    bool operator==(const ReadFigures &) const = default;
};

// The figures of a whole table of `rows` generated rows, made once a size.
const ReadFigures &generatedFigures(int rows)
{
    static std::map<int, ReadFigures> made;
    auto it = made.find(rows);
    if (it != made.end())
        return it->second;
    ReadFigures f;
    for (int r = 0; r < rows; ++r) {
        const RowValues v = rowValues(r);
        f.addRow(r);
        for (int c = 0; c < kColumns; ++c)
            f.add(r, c, generatedValue(r, v, c));
    }
    return made.emplace(rows, f).first->second;
}

// The server's own figures of a filled table against the generator's, so
// that the generator's values are what the reads must find: sums of the
// numbers (the real doubled and the decimal in hundredths, both whole), of
// the texts' lengths, of the dates' days and the timestamps' seconds since
// 2000-01-01, and where the server has a hash, the MD5 of every text in key
// order.
void requireServerFigures(TSQLConnection &c, Server server, const char *table, int rows)
{
    const auto whole = [&](const QString &e) {
        return QStringLiteral("cast(%1 as %2)")
            .arg(e, server == SQLite    ? QStringLiteral("integer")
                    : server == MariaDB ? QStringLiteral("signed")
                                        : QStringLiteral("bigint"));
    };
    const QString length = server == SQLite || server == PostgreSQL ? QStringLiteral("length")
                                                                    : QStringLiteral("char_length");
    QString days, seconds, md5;
    switch (server) {
    case SQLite:
        days = QStringLiteral("round(julianday(g) - julianday('2000-01-01'))");
        seconds = QStringLiteral("round((julianday(h) - julianday('2000-01-01')) * 86400)");
        break;
    case PostgreSQL:
        days = QStringLiteral("(g - date '2000-01-01')");
        seconds = QStringLiteral("extract(epoch from h - timestamp '2000-01-01')");
        md5 = QStringLiteral("md5(string_agg(e || '|' || f || '|' || i, '|' order by id))");
        break;
    case MariaDB:
        days = QStringLiteral("datediff(g, '2000-01-01')");
        seconds = QStringLiteral("timestampdiff(second, '2000-01-01', h)");
        md5 = QStringLiteral("md5(group_concat(concat(e, '|', f, '|', i) order by id separator '|'))");
        c.ExecSQL(QStringLiteral("set session group_concat_max_len = 1073741824"));
        break;
    default:
        days = QStringLiteral("datediff(day from date '2000-01-01' to g)");
        seconds = QStringLiteral("datediff(second from timestamp '2000-01-01' to h)");
        break;
    }
    QStringList figures = {QStringLiteral("count(*)"),          whole(QStringLiteral("sum(id)")),
                           whole(QStringLiteral("sum(a)")),     whole(QStringLiteral("sum(b)")),
                           whole(QStringLiteral("sum(c * 2)")), whole(QStringLiteral("sum(d * 100)"))};
    for (const char *text : {"e", "f", "i"})
        figures << whole(QStringLiteral("sum(%1(%2))").arg(length, QLatin1String(text)));
    figures << whole(QStringLiteral("sum(%1)").arg(days)) << whole(QStringLiteral("sum(%1)").arg(seconds));
    if (!md5.isEmpty())
        figures << md5;

    QList<qint64> expected(11, 0);
    QCryptographicHash texts(QCryptographicHash::Md5);
    const QDate dayZero(2000, 1, 1);
    const QDateTime timeZero(dayZero, QTime(0, 0), Qt::UTC);
    for (int r = 0; r < rows; ++r) {
        const RowValues v = rowValues(r);
        const qint64 row[] = {1,
                              r,
                              v.a,
                              v.b,
                              std::llround(v.c * 2),
                              std::llround(v.d * 100),
                              v.e.size(),
                              v.f.size(),
                              v.i.size(),
                              dayZero.daysTo(v.g),
                              timeZero.secsTo(v.h)};
        for (int k = 0; k < 11; ++k)
            expected[k] += row[k];
        if (r > 0)
            texts.addData("|");
        texts.addData((v.e + u'|' + v.f + u'|' + v.i).toUtf8());
    }

    QSqlQuery q(c.Database());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("select %1 from %2")
                            .arg(figures.join(QStringLiteral(", ")), tableName(c, table));
    require(q.exec(sql) && q.next(),
            QStringLiteral("the server's figures of %1: %2").arg(QLatin1String(table), q.lastError().text()));
    static const char *const names[] = {"rows",         "sum of id", "sum of a",     "sum of b",
                                        "sum of c",     "sum of d",  "lengths of e", "lengths of f",
                                        "lengths of i", "days of g", "seconds of h"};
    for (int k = 0; k < 11; ++k)
        require(q.value(k).toLongLong() == expected[k],
                QStringLiteral("%1 of %2 on the server: %3, generated %4")
                    .arg(QLatin1String(names[k]), QLatin1String(table), q.value(k).toString())
                    .arg(expected[k]));
    if (!md5.isEmpty())
        require(q.value(11).toString() == QString::fromLatin1(texts.result().toHex()),
                QStringLiteral("the MD5 of the texts of %1 on the server: %2, generated %3")
                    .arg(QLatin1String(table), q.value(11).toString(), QString::fromLatin1(texts.result().toHex())));
}

void fill(TSQLConnection &c, Server server, const char *table = kTable, int rows = kRows)
{
    const QString t = tableName(c, table);
    try {
        c.ExecSQL(QStringLiteral("drop table ") + t);
    } catch (const EDatabaseError &) {
        // not there yet
    }
    // MariaDB's timestamp is bound to the session's time zone and its range.
    const QString stamp = server == MariaDB ? QStringLiteral("datetime") : QStringLiteral("timestamp");
    c.ExecSQL(QStringLiteral("create table %1 (id integer primary key, a integer, b bigint, c double precision, "
                             "d numeric(12,2), e varchar(40), f varchar(40), g date, h %2, i varchar(10))")
                  .arg(t, stamp));
    c.StartTransaction();
    QSqlQuery q(c.Database());
    require(q.prepare(QStringLiteral("insert into %1 values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(t)),
            QStringLiteral("preparing the insert: ") + q.lastError().text());
    for (int r = 0; r < rows; ++r) {
        const RowValues v = rowValues(r);
        q.addBindValue(r);
        q.addBindValue(v.a);
        q.addBindValue(v.b);
        q.addBindValue(v.c);
        q.addBindValue(v.d);
        q.addBindValue(v.e);
        q.addBindValue(v.f);
        q.addBindValue(v.g);
        q.addBindValue(v.h);
        q.addBindValue(v.i);
        if (!q.exec())
            TSQLConnection::RaiseSqlError(q.lastError());
    }
    c.Commit();
    requireServerFigures(c, server, table, rows);
}

// Rows per second of each way of reading, by name, for the ratios at the end.
std::map<QString, double> gRowsPerSecond;

void recordRate(benchmark::State &state, const QString &name, int rows, std::chrono::steady_clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    if (seconds > 0 && !name.isEmpty())
        gRowsPerSecond[name] = double(rows) * double(state.iterations()) / seconds;
    state.SetItemsProcessed(state.iterations() * rows);
    bench::reportPeakMemory(state);
}

// Closed before the application, while the SQL module's connection registry
// still exists.
Source sources[ServerCount];

bool configure(TSQLConnection &c, Server server, QString &skip)
{
    const char *prefix = server == PostgreSQL ? "TABULIX_PG_" : server == MariaDB ? "TABULIX_MYSQL_" : "TABULIX_FB_";
    const auto setting = [&](const char *name) {
        const QByteArray variable = QByteArray(prefix) + name;
        return qEnvironmentVariable(variable.constData());
    };
    if (setting("PORT").isEmpty()) {
        skip = QStringLiteral("%1 settings not in the environment").arg(QLatin1String(kServerNames[server]));
        return false;
    }
    c.SetDriverName(server == PostgreSQL ? QStringLiteral("QPSQL")
                    : server == MariaDB  ? QStringLiteral("QMYSQL")
                                         : QStringLiteral("QIBASE"));
    c.HostName = setting("HOST");
    c.Port = setting("PORT").toInt();
    c.UserName = setting("USER");
    c.Password = setting("PASSWORD");
    c.DatabaseName = setting("DATABASE");
    return true;
}

Source &source(Server server)
{
    Source &s = sources[server];
    if (s.ready || !s.skip.isEmpty())
        return s;
    s.conn = std::make_unique<TSQLConnection>();
    if (server == SQLite) {
        s.dir = std::make_unique<QTemporaryDir>();
        s.conn->SetDriverName(QStringLiteral("QSQLITE"));
        s.conn->DatabaseName = s.dir->filePath(QStringLiteral("bench.sqlite"));
    } else if (!configure(*s.conn, server, s.skip)) {
        return s;
    }
    try {
        s.conn->Open();
        fill(*s.conn, server);
        s.ready = true;
    } catch (const Exception &e) {
        s.skip = e.message();
    }
    return s;
}

// Stops the run when a read's figures are not the table's. The figures say
// that a value is wrong, not which: the table is read once more the same
// way, row by row against the generator, to name the first.
void requireWholeTable(const ReadFigures &read, int rows, const char *what,
                       const std::function<void(const std::function<void(const QVariant *)> &)> &readAgain)
{
    const ReadFigures &expected = generatedFigures(rows);
    if (read == expected)
        return;
    const qint64 keys = qint64(rows) * (rows - 1) / 2;
    require(read.rows == rows && read.keySum == keys, QStringLiteral("%1 read %2 rows with key sum %3; expected %4 "
                                                                     "rows with key sum %5")
                                                          .arg(QLatin1String(what))
                                                          .arg(read.rows)
                                                          .arg(read.keySum)
                                                          .arg(rows)
                                                          .arg(keys));
    QString wrong;
    readAgain([&](const QVariant *values) {
        const qint64 key = values[0].toLongLong();
        if (!wrong.isEmpty() || key < 0 || key >= rows)
            return;
        const RowValues v = rowValues(int(key));
        for (int c = 1; c < kColumns && wrong.isEmpty(); ++c) {
            const QVariant want = generatedValue(int(key), v, c);
            if (valueFigure(c, values[c]) != valueFigure(c, want))
                wrong = QStringLiteral("row %1, column %2: %3, where the table holds %4")
                            .arg(key)
                            .arg(QLatin1String(kColumnNames[c]), values[c].toString(), want.toString());
        }
    });
    int column = 0;
    while (column < kColumns && read.columns[size_t(column)] == expected.columns[size_t(column)])
        ++column;
    require(false, QStringLiteral("%1 read a value the table does not hold, %2")
                       .arg(QLatin1String(what), wrong.isEmpty()
                                                     ? QStringLiteral("in column %1 (not again when read once more)")
                                                           .arg(QLatin1String(kColumnNames[qMin(column, kColumns - 1)]))
                                                     : wrong));
}

// Reads the table through the dataset once, handing every row's values on.
void readRowsThroughDataSet(TSQLConnection &c, const QString &sql, bool forwardOnly,
                            const std::function<void(const QVariant *)> &row)
{
    TSQLQuery q;
    q.SetConnection(&c);
    q.SetSQL(sql);
    q.SetUniDirectional(forwardOnly);
    q.Open();
    require(q.FieldCount() == kColumns, QStringLiteral("%1 columns read").arg(q.FieldCount()));
    QVariant values[kColumns];
    for (; !q.Eof(); q.Next()) {
        for (int f = 0; f < kColumns; ++f)
            values[f] = q.Fields(f)->AsVariant();
        row(values);
    }
}

// Every value of one row, read through the dataset as the benchmark reads it.
void requireSampleRow(TSQLConnection &c, const char *table, bool forwardOnly)
{
    TSQLQuery q;
    q.SetConnection(&c);
    q.SetSQL(QStringLiteral("select * from %1 where id = %2").arg(tableName(c, table)).arg(kSampleRow));
    q.SetUniDirectional(forwardOnly);
    q.Open();
    require(!q.Eof() && q.FieldCount() == 10, QStringLiteral("row %1 not read").arg(kSampleRow));
    const RowValues v = rowValues(kSampleRow);
    const auto field = [&](int i) { return q.Fields(i); };
    const QString what = QStringLiteral("row %1 of %2: ").arg(kSampleRow).arg(QString::fromLatin1(table));
    require(field(0)->AsInteger() == kSampleRow, what + QStringLiteral("id ") + field(0)->AsString());
    require(field(1)->AsLargeInt() == v.a, what + QStringLiteral("a ") + field(1)->AsString());
    require(field(2)->AsLargeInt() == v.b, what + QStringLiteral("b ") + field(2)->AsString());
    require(field(3)->AsFloat() == v.c, what + QStringLiteral("c ") + field(3)->AsString());
    require(qAbs(field(4)->AsFloat() - v.d) < 0.001, what + QStringLiteral("d ") + field(4)->AsString());
    require(field(5)->AsString() == v.e, what + QStringLiteral("e ") + field(5)->AsString());
    require(field(6)->AsString() == v.f, what + QStringLiteral("f ") + field(6)->AsString());
    require(field(7)->AsVariant().toDate() == v.g, what + QStringLiteral("g ") + field(7)->AsString());
    require(field(8)->AsVariant().toDateTime() == v.h, what + QStringLiteral("h ") + field(8)->AsString());
    require(field(9)->AsString() == v.i, what + QStringLiteral("i ") + field(9)->AsString());
}

void readThroughDataSet(benchmark::State &state, Server server, bool forwardOnly = false, const char *table = kTable,
                        int rows = kRows, const char *rateName = nullptr)
{
    Source &s = source(server);
    if (!s.ready) {
        state.SkipWithError(s.skip.toStdString().c_str());
        return;
    }
    if (rows != kRows && !s.manyFilled) {
        fill(*s.conn, server, table, rows);
        s.manyFilled = true;
    }
    const QString sql = QStringLiteral("select * from %1").arg(tableName(*s.conn, table));
    const char *what = forwardOnly ? "the forward-only dataset" : "the dataset";
    generatedFigures(rows);
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        ReadFigures read;
        // The whole life of the query is timed, its clean-up included.
        const auto start = std::chrono::steady_clock::now();
        {
            TSQLQuery q;
            q.SetConnection(s.conn.get());
            q.SetSQL(sql);
            q.SetUniDirectional(forwardOnly);
            q.Open();
            const int fields = qMin(q.FieldCount(), kColumns);
            for (; !q.Eof(); q.Next()) {
                const qint64 key = q.Fields(0)->AsVariant().toLongLong();
                read.addRow(key);
                for (int f = 0; f < fields; ++f)
                    read.add(key, f, q.Fields(f)->AsVariant());
            }
        }
        elapsed += std::chrono::steady_clock::now() - start;
        requireWholeTable(read, rows, what, [&](const std::function<void(const QVariant *)> &row) {
            readRowsThroughDataSet(*s.conn, sql, forwardOnly, row);
        });
    }
    requireSampleRow(*s.conn, table, forwardOnly);
    QString name;
    if (rateName)
        name = QLatin1String(kServerNames[server]) + QLatin1Char(' ') + QLatin1String(rateName);
    recordRate(state, name, rows, elapsed);
}

void readThroughQSqlQuery(benchmark::State &state, Server server)
{
    Source &s = source(server);
    if (!s.ready) {
        state.SkipWithError(s.skip.toStdString().c_str());
        return;
    }
    const QString sql = QStringLiteral("select * from %1").arg(tableName(*s.conn, kTable));
    // The driver's own values: every one is checked as the dataset's are.
    const auto readBare = [&](const std::function<void(qint64, const QSqlQuery &)> &row) {
        QSqlQuery q(s.conn->Database());
        q.setForwardOnly(true);
        if (!q.exec(sql))
            require(false, QStringLiteral("the bare query failed: ") + q.lastError().text());
        require(q.record().count() == kColumns, QStringLiteral("%1 columns read").arg(q.record().count()));
        while (q.next())
            row(q.value(0).toLongLong(), q);
        if (q.lastError().isValid())
            require(false, QStringLiteral("the bare query's read failed: ") + q.lastError().text());
    };
    generatedFigures(kRows);
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        ReadFigures read;
        const auto start = std::chrono::steady_clock::now();
        readBare([&](qint64 key, const QSqlQuery &q) {
            read.addRow(key);
            for (int f = 0; f < kColumns; ++f)
                read.add(key, f, q.value(f));
        });
        elapsed += std::chrono::steady_clock::now() - start;
        requireWholeTable(read, kRows, "the bare query", [&](const std::function<void(const QVariant *)> &row) {
            QVariant values[kColumns];
            readBare([&](qint64, const QSqlQuery &q) {
                for (int f = 0; f < kColumns; ++f)
                    values[f] = q.value(f);
                row(values);
            });
        });
    }
    recordRate(state, QLatin1String(kServerNames[server]) + QLatin1String(" bare"), kRows, elapsed);
}

void printRatios()
{
    for (const char *server : kServerNames) {
        const QString name = QString::fromLatin1(server);
        const auto bare = gRowsPerSecond.find(name + QLatin1String(" bare"));
        if (bare == gRowsPerSecond.end())
            continue;
        std::printf("%s: bare QSqlQuery %.0f rows/s", server, bare->second);
        for (const char *mode : {"first read", "dataset", "forward-only"}) {
            const auto it = gRowsPerSecond.find(name + QLatin1Char(' ') + QLatin1String(mode));
            if (it != gRowsPerSecond.end())
                std::printf(", %s %.0f rows/s (ratio %.2f)", mode, it->second, it->second / bare->second);
        }
        std::printf("\n");
    }
}

// The first read of the process through the dataset, once per server and
// before any other read of it, then the warm ones.
template <Server server>
void BM_DataSet_First(benchmark::State &state)
{
    readThroughDataSet(state, server, false, kTable, kRows, "first read");
}
template <Server server>
void BM_QSqlQuery(benchmark::State &state)
{
    readThroughQSqlQuery(state, server);
}
template <Server server>
void BM_DataSet(benchmark::State &state)
{
    readThroughDataSet(state, server, false, kTable, kRows, "dataset");
}
template <Server server>
void BM_ForwardOnly(benchmark::State &state)
{
    readThroughDataSet(state, server, true, kTable, kRows, "forward-only");
}
void BM_ForwardOnly_SQLite_1M(benchmark::State &state)
{
    readThroughDataSet(state, SQLite, true, kManyTable, kManyRows);
}

#define TABULIX_DATASET_BENCHMARKS(server)                                                                             \
    BENCHMARK_TEMPLATE(BM_DataSet_First, server)->Unit(benchmark::kMillisecond)->Iterations(1);                        \
    BENCHMARK_TEMPLATE(BM_QSqlQuery, server)->Unit(benchmark::kMillisecond);                                           \
    BENCHMARK_TEMPLATE(BM_DataSet, server)->Unit(benchmark::kMillisecond);                                             \
    BENCHMARK_TEMPLATE(BM_ForwardOnly, server)->Unit(benchmark::kMillisecond)

TABULIX_DATASET_BENCHMARKS(SQLite);
TABULIX_DATASET_BENCHMARKS(PostgreSQL);
TABULIX_DATASET_BENCHMARKS(MariaDB);
TABULIX_DATASET_BENCHMARKS(Firebird);
BENCHMARK(BM_ForwardOnly_SQLite_1M)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // The dataset keeps a timestamp's wall clock; the bare driver moves it
    // into the local zone, which in UTC is the same wall clock.
    qputenv("TZ", "UTC");
    tzset();
    // Closed before the application goes, also when a check stops the run.
    tabulix::bench::releaseBeforeTheApplication([] {
        for (Source &s : sources)
            s = Source();
    });
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Core;
    program.Finish = [] {
        printRatios();
        return 0;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
