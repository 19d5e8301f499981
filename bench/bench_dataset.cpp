// Reading 100,000 rows of 10 columns through the dataset (keeping every row,
// and forward-only), against the same through a bare forward-only QSqlQuery.
// SQLite always; PostgreSQL when the TABULIX_PG_* settings of scripts/services
// are in the environment. Ends with the rows per second of each and the
// ratio dataset/bare query of the same run. The forward-only reads of
// 1,000,000 rows show that its memory stays flat: run each alone
// (--benchmark_filter) to read its peak.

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

constexpr int kRows = 100000;
const char *const kTable = "bench_rows";
constexpr int kManyRows = 1000000;
const char *const kManyTable = "bench_many_rows";

// One connection per kind, filled once for the whole run.
struct Source {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TSQLConnection> conn;
    bool ready = false;
    QString skip;
};

void fill(TSQLConnection &c, const char *table = kTable, int rows = kRows)
{
    const QString t = c.QuoteIdentifier(QString::fromLatin1(table));
    try {
        c.ExecSQL(QStringLiteral("drop table ") + t);
    } catch (const EDatabaseError &) {
        // not there yet
    }
    c.ExecSQL(QStringLiteral("create table %1 (id integer primary key, a integer, b bigint, c double precision, "
                             "d numeric(12,2), e varchar(40), f varchar(40), g date, h timestamp, i varchar(10))")
                  .arg(t));
    c.StartTransaction();
    QSqlQuery q(c.Database());
    q.prepare(QStringLiteral("insert into %1 values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(t));
    for (int r = 0; r < rows; ++r) {
        q.addBindValue(r);
        q.addBindValue(r % 1000);
        q.addBindValue(qlonglong(r) * 1000003);
        q.addBindValue(r * 0.5);
        q.addBindValue(r % 100000 / 100.0);
        q.addBindValue(QStringLiteral("name %1").arg(r));
        q.addBindValue(QStringLiteral("text of row %1").arg(r % 777));
        q.addBindValue(QDate(2020, 1, 1).addDays(r % 3000));
        q.addBindValue(QDateTime(QDate(2021, 1, 1).addDays(r % 500), QTime(r % 24, r % 60, 0), Qt::UTC));
        q.addBindValue(QStringLiteral("k%1").arg(r % 10));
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
Source sources[2];

Source &source(bool postgres)
{
    Source &s = sources[postgres ? 1 : 0];
    if (s.ready || !s.skip.isEmpty())
        return s;
    s.conn = std::make_unique<TSQLConnection>();
    if (postgres) {
        if (!qEnvironmentVariableIsSet("TABULIX_PG_PORT")) {
            s.skip = QStringLiteral("PostgreSQL settings not in the environment");
            return s;
        }
        s.conn->SetDriverName(QStringLiteral("QPSQL"));
        s.conn->HostName = qEnvironmentVariable("TABULIX_PG_HOST");
        s.conn->Port = qEnvironmentVariable("TABULIX_PG_PORT").toInt();
        s.conn->UserName = qEnvironmentVariable("TABULIX_PG_USER");
        s.conn->Password = qEnvironmentVariable("TABULIX_PG_PASSWORD");
        s.conn->DatabaseName = qEnvironmentVariable("TABULIX_PG_DATABASE");
    } else {
        s.dir = std::make_unique<QTemporaryDir>();
        s.conn->SetDriverName(QStringLiteral("QSQLITE"));
        s.conn->DatabaseName = s.dir->filePath(QStringLiteral("bench.sqlite"));
    }
    try {
        s.conn->Open();
        fill(*s.conn);
        s.ready = true;
    } catch (const Exception &e) {
        s.skip = e.message();
    }
    return s;
}

void readThroughDataSet(benchmark::State &state, bool postgres, bool forwardOnly = false,
                        const char *table = kTable, int rows = kRows)
{
    Source &s = source(postgres);
    if (!s.ready) {
        state.SkipWithError(s.skip.toStdString().c_str());
        return;
    }
    if (rows != kRows) {
        static bool filled[2] = {false, false};
        if (!filled[postgres ? 1 : 0]) {
            fill(*s.conn, table, rows);
            filled[postgres ? 1 : 0] = true;
        }
    }
    qint64 checksum = 0;
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        // The whole life of the query is timed, its clean-up included.
        const auto start = std::chrono::steady_clock::now();
        {
            TSQLQuery q;
            q.SetConnection(s.conn.get());
            q.SetSQL(QStringLiteral("select * from %1").arg(QString::fromLatin1(table)));
            q.SetUniDirectional(forwardOnly);
            q.Open();
            const int fields = q.FieldCount();
            for (; !q.Eof(); q.Next()) {
                for (int f = 0; f < fields; ++f)
                    checksum += q.Fields(f)->AsVariant().isValid();
            }
        }
        elapsed += std::chrono::steady_clock::now() - start;
    }
    benchmark::DoNotOptimize(checksum);
    if (rows == kRows)
        recordRate(state, QLatin1String(postgres ? "PostgreSQL " : "SQLite ") + QLatin1String(forwardOnly ? "forward-only" : "dataset"),
                   rows, elapsed);
    else
        recordRate(state, QString(), rows, elapsed);
}

void readThroughQSqlQuery(benchmark::State &state, bool postgres)
{
    Source &s = source(postgres);
    if (!s.ready) {
        state.SkipWithError(s.skip.toStdString().c_str());
        return;
    }
    qint64 checksum = 0;
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            QSqlQuery q(s.conn->Database());
            q.setForwardOnly(true);
            q.exec(QStringLiteral("select * from %1").arg(QString::fromLatin1(kTable)));
            const int fields = q.record().count();
            while (q.next()) {
                for (int f = 0; f < fields; ++f)
                    checksum += q.value(f).isValid();
            }
        }
        elapsed += std::chrono::steady_clock::now() - start;
    }
    benchmark::DoNotOptimize(checksum);
    recordRate(state, QLatin1String(postgres ? "PostgreSQL bare" : "SQLite bare"), kRows, elapsed);
}

void printRatios()
{
    for (const char *server : {"SQLite", "PostgreSQL"}) {
        const QString name = QString::fromLatin1(server);
        const auto bare = gRowsPerSecond.find(name + QLatin1String(" bare"));
        if (bare == gRowsPerSecond.end())
            continue;
        std::printf("%s: bare QSqlQuery %.0f rows/s", server, bare->second);
        for (const char *mode : {"dataset", "forward-only"}) {
            const auto it = gRowsPerSecond.find(name + QLatin1Char(' ') + QLatin1String(mode));
            if (it != gRowsPerSecond.end())
                std::printf(", %s %.0f rows/s (ratio %.2f)", mode, it->second, it->second / bare->second);
        }
        std::printf("\n");
    }
}

void BM_DataSet_SQLite(benchmark::State &state) { readThroughDataSet(state, false); }
void BM_QSqlQuery_SQLite(benchmark::State &state) { readThroughQSqlQuery(state, false); }
void BM_DataSet_PostgreSQL(benchmark::State &state) { readThroughDataSet(state, true); }
void BM_ForwardOnly_SQLite(benchmark::State &state) { readThroughDataSet(state, false, true); }
void BM_ForwardOnly_PostgreSQL(benchmark::State &state) { readThroughDataSet(state, true, true); }
void BM_ForwardOnly_SQLite_1M(benchmark::State &state)
{
    readThroughDataSet(state, false, true, kManyTable, kManyRows);
}
void BM_QSqlQuery_PostgreSQL(benchmark::State &state) { readThroughQSqlQuery(state, true); }

BENCHMARK(BM_QSqlQuery_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSet_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardOnly_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSqlQuery_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSet_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardOnly_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardOnly_SQLite_1M)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    for (Source &s : sources)
        s = Source();
    return 0;
}
