// Reading 100,000 rows of 10 columns through the dataset (keeping every row,
// and forward-only), against the same through a bare forward-only QSqlQuery.
// SQLite always; PostgreSQL, MariaDB and Firebird when the settings of
// scripts/services (TABULIX_PG_*, TABULIX_MYSQL_*, TABULIX_FB_*) are in the
// environment. The first read of the process through the dataset is
// reported apart from the warm ones that follow. Every benchmark checks
// what it read (rows, a sum over the keys, every value of one row) outside
// its timed loop and stops the run when it is wrong. Ends with the rows per
// second of each and the ratio dataset/bare query of the same run. The
// forward-only reads of 1,000,000 rows show that its memory stays flat: run
// each alone (--benchmark_filter) to read its peak.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/SqlDataSet.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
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

// Closed in main, while the SQL module's connection registry still exists.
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

// What a read counts: its rows and the sum of their keys, which every
// reading of the whole table must match.
struct ReadTally {
    qint64 rows = 0;
    qint64 keySum = 0;
};

void requireWholeTable(const ReadTally &tally, qint64 iterations, int rows, const char *what)
{
    const qint64 keys = qint64(rows) * (rows - 1) / 2;
    require(tally.rows == iterations * rows && tally.keySum == iterations * keys,
            QStringLiteral("%1 read %2 rows with key sum %3; expected %4 rows with key sum %5")
                .arg(QLatin1String(what))
                .arg(tally.rows)
                .arg(tally.keySum)
                .arg(iterations * rows)
                .arg(iterations * keys));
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
    ReadTally tally;
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        // The whole life of the query is timed, its clean-up included.
        const auto start = std::chrono::steady_clock::now();
        {
            TSQLQuery q;
            q.SetConnection(s.conn.get());
            q.SetSQL(sql);
            q.SetUniDirectional(forwardOnly);
            q.Open();
            const int fields = q.FieldCount();
            for (; !q.Eof(); q.Next()) {
                ++tally.rows;
                tally.keySum += q.Fields(0)->AsVariant().toLongLong();
                for (int f = 1; f < fields; ++f)
                    benchmark::DoNotOptimize(q.Fields(f)->AsVariant().isValid());
            }
        }
        elapsed += std::chrono::steady_clock::now() - start;
    }
    requireWholeTable(tally, state.iterations(), rows, forwardOnly ? "the forward-only dataset" : "the dataset");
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
    ReadTally tally;
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            QSqlQuery q(s.conn->Database());
            q.setForwardOnly(true);
            if (!q.exec(sql))
                require(false, QStringLiteral("the bare query failed: ") + q.lastError().text());
            const int fields = q.record().count();
            while (q.next()) {
                ++tally.rows;
                tally.keySum += q.value(0).toLongLong();
                for (int f = 1; f < fields; ++f)
                    benchmark::DoNotOptimize(q.value(f).isValid());
            }
            if (q.lastError().isValid())
                require(false, QStringLiteral("the bare query's read failed: ") + q.lastError().text());
        }
        elapsed += std::chrono::steady_clock::now() - start;
    }
    requireWholeTable(tally, state.iterations(), kRows, "the bare query");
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

#define TABULIX_DATASET_BENCHMARKS(server)                                                                  \
    BENCHMARK_TEMPLATE(BM_DataSet_First, server)->Unit(benchmark::kMillisecond)->Iterations(1);             \
    BENCHMARK_TEMPLATE(BM_QSqlQuery, server)->Unit(benchmark::kMillisecond);                                \
    BENCHMARK_TEMPLATE(BM_DataSet, server)->Unit(benchmark::kMillisecond);                                  \
    BENCHMARK_TEMPLATE(BM_ForwardOnly, server)->Unit(benchmark::kMillisecond)

TABULIX_DATASET_BENCHMARKS(SQLite);
TABULIX_DATASET_BENCHMARKS(PostgreSQL);
TABULIX_DATASET_BENCHMARKS(MariaDB);
TABULIX_DATASET_BENCHMARKS(Firebird);
BENCHMARK(BM_ForwardOnly_SQLite_1M)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Core;
    program.Finish = [] {
        printRatios();
        for (Source &s : sources)
            s = Source();
        return 0;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
