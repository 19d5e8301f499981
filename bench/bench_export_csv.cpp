// CSV export of a query result: our text exporter over a forward-only SQLite
// query beside `sqlite3 -csv -header` running the same query on the same
// file, at 100,000, 300,000 and 1,000,000 rows of ten columns. Prints rows
// per second, the time ratio ours/sqlite3 and our peak memory after each
// size, then has Python's csv module read both outputs and compare them
// (numbers as numbers: sqlite3 writes a whole real as "1.0"); exits 1 when
// they differ.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "wzcommon/dataexport/wzExportText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace tabulix;

namespace {

constexpr int kMaxRows = 1000000;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString databasePath()
{
    return scratch().filePath(QStringLiteral("big.sqlite"));
}
QString querySql(int rows)
{
    return QStringLiteral("select * from big where id <= %1 order by id").arg(rows);
}
QString oursPath(int rows)
{
    return scratch().filePath(QStringLiteral("ours_%1.csv").arg(rows));
}
QString peerPath(int rows)
{
    return scratch().filePath(QStringLiteral("sqlite3_%1.csv").arg(rows));
}

// The note holds commas and now and then a quote.
bool makeDatabase()
{
    return tabulix::bench::makeBigTable(
        databasePath(), kMaxRows,
        QStringLiteral("'Order note ' || i || ', shipped by road' || case when i % 7 = 0 then ' \"express\"' else '' "
                       "end || ', handle with care'"));
}

std::map<int, double> gOurs, gPeer, gPeakMiB;

void BM_OursCsv(benchmark::State &state)
{
    const int rows = int(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TSQLConnection conn;
        conn.SetDriverName(QStringLiteral("QSQLITE"));
        conn.DatabaseName = databasePath();
        conn.Open();
        TSQLQuery query;
        query.SetConnection(&conn);
        query.SetSQL(querySql(rows));
        query.SetUniDirectional(true);
        query.Open();
        TWZExport2Text e;
        e.SetSeparator(QStringLiteral(","));
        e.SetEncoding(QStringLiteral("UTF-8"));
        e.SetSrcDataset(&query);
        e.CheckMappings();
        QString target = oursPath(rows);
        e.ExportToFile(target);
        seconds += double(timer.nsecsElapsed()) / 1e9;
        if (e.ExportResult().Fail) {
            state.SkipWithError(e.ExportResult().ErrorMessage.toUtf8().constData());
            return;
        }
    }
    gOurs[rows] = seconds / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * rows);
    tabulix::bench::reportPeakMemory(state);
    gPeakMiB[rows] = double(tabulix::bench::peakResidentBytes()) / (1024.0 * 1024.0);
}

void BM_Sqlite3Csv(benchmark::State &state)
{
    const int rows = int(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess p;
        p.setStandardOutputFile(peerPath(rows));
        p.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-csv"), QStringLiteral("-header"), databasePath(), querySql(rows)});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        seconds += double(timer.nsecsElapsed()) / 1e9;
    }
    gPeer[rows] = seconds / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * rows);
}

// A small run first, outside the timings: the database driver loaded and the
// file in the system's cache, as in a program that is running. sqlite3
// reads the same file after it.
BENCHMARK(BM_OursCsv)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
// Ours and sqlite3 in turn at each size, so that both meet the same load of
// a busy machine; sqlite3 runs in its own process, so the peak after each
// of ours still shows whether our memory grows with the rows.
BENCHMARK(BM_OursCsv)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Sqlite3Csv)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OursCsv)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Sqlite3Csv)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OursCsv)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Sqlite3Csv)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Both files as rows of cells; cells that both read as numbers compare as
// numbers, the rest as text.
const char *const compareScript = R"(
import csv, sys
def num(s):
    try:
        return float(s)
    except ValueError:
        return None
with open(sys.argv[1], newline='', encoding='utf-8-sig') as fa, open(sys.argv[2], newline='', encoding='utf-8-sig') as fb:
    a, b = csv.reader(fa), csv.reader(fb)
    n = 0
    for ra, rb in zip(a, b):
        n += 1
        if len(ra) != len(rb):
            print("row", n, "has", len(ra), "and", len(rb), "cells"); sys.exit(1)
        for x, y in zip(ra, rb):
            nx, ny = num(x), num(y)
            if (nx is not None and ny is not None and nx != ny) or ((nx is None or ny is None) and x != y):
                print("row", n, "differs:", ra, rb); sys.exit(1)
    if next(a, None) is not None or next(b, None) is not None:
        print("the files have different row counts"); sys.exit(1)
print("python csv read", n, "equal rows from both files")
)";

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Core;
    program.Prepare = makeDatabase;
    program.Finish = [] {
        int status = 0;
        for (const auto &[rows, ours] : gOurs) {
            if (!gPeer.count(rows))
                continue;
            const double peer = gPeer[rows];
            std::printf("%d rows: ours %.2f s (%.0f rows/s), sqlite3 %.2f s (%.0f rows/s), ratio ours/sqlite3 %.2f, "
                        "peak memory after ours %.1f MiB\n",
                        rows, ours, rows / ours, peer, rows / peer, ours / peer, gPeakMiB[rows]);
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromLatin1(compareScript), oursPath(rows), peerPath(rows)});
            const bool finished = p.waitForFinished(-1);
            std::printf("  %s", p.readAll().constData());
            if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                std::fprintf(stderr, "\nBENCHMARK CHECK FAILED: %d rows: our CSV differs from sqlite3's\n", rows);
                status = 1;
            }
        }
        return status;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
