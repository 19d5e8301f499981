// Workbook export of a query result: our XLSX exporter over a forward-only
// SQLite query beside a small C program (support/xlsx_export_peer.c) that
// reads the same rows through libsqlite3 and writes the same typed cells
// with libxlsxwriter in constant-memory mode, at 30,000 and 100,000 rows of
// 20 columns (ten numbers, ten texts); then our ODS exporter on the same
// rows, without a peer. Prints cells per second, the time ratio ours/peer
// and both peak memories, and has openpyxl compare the two workbooks of
// each size, and Python's XML parser sum each ODS file's numbers against
// SQLite's sum and compare its every cell with the table; a difference ends
// the program with status 1.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "wzcommon/dataexport/wzExportODS.h"
#include "wzcommon/dataexport/wzExportXLSX.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>

using namespace tabulix;

namespace {

constexpr int kMaxRows = 100000;
constexpr int kColumns = 20;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString databasePath()
{
    return scratch().filePath(QStringLiteral("wide.sqlite"));
}
QString querySql(int rows)
{
    return QStringLiteral("select * from wide where n0 <= %1 order by n0").arg(rows);
}
QString outPath(const char *who, int rows, const char *suffix)
{
    return scratch().filePath(QStringLiteral("%1_%2.%3").arg(QLatin1String(who)).arg(rows).arg(QLatin1String(suffix)));
}

// Ten numeric columns (integers and reals) and ten texts of 10 to 40
// characters, made inside sqlite3.
bool makeDatabase()
{
    QString columns = QStringLiteral("n0 integer primary key");
    QString values = QStringLiteral("i");
    for (int c = 1; c < 10; ++c) {
        columns += c % 2 ? QStringLiteral(", n%1 real").arg(c) : QStringLiteral(", n%1 integer").arg(c);
        values += c % 2 ? QStringLiteral(", (i %% %1) * 0.25").arg(c * 101) : QStringLiteral(", i * %1").arg(c);
    }
    for (int c = 0; c < 10; ++c) {
        columns += QStringLiteral(", t%1 varchar(40)").arg(c);
        values += QStringLiteral(", 'Customer ' || (i % %1) || ' of region %2'").arg(500 + c * 37).arg(c);
    }
    const QString script = QStringLiteral("pragma journal_mode=off; pragma synchronous=off;"
                                          "create table wide (%1);"
                                          "with recursive n(i) as (select 1 union all select i + 1 from n where i < %2)"
                                          " insert into wide select %3 from n;")
                               .arg(columns)
                               .arg(kMaxRows)
                               .arg(QString(values).replace(QStringLiteral("%%"), QStringLiteral("%")));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlite3"), {databasePath(), script});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 could not make the table: %s\n", p.readAll().constData());
        return false;
    }
    return true;
}

double fileMiB(const QString &path)
{
    return double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

// Every cell of every row of an ODS file against the table as Python's own
// SQLite module reads it, after the title row.
const char *const kOdsRowsScript = R"PY(
import sqlite3, sys, zipfile, xml.etree.ElementTree as ET
T = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
O = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
path, db, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])

def cells(row):
    for cell in row:
        if cell.tag != T + 'table-cell':
            continue
        kind = cell.get(O + 'value-type')
        value = float(cell.get(O + 'value')) if kind == 'float' else ''.join(cell.itertext())
        for _ in range(int(cell.get(T + 'number-columns-repeated', '1'))):
            yield value

def read_rows():
    with zipfile.ZipFile(path) as z, z.open('content.xml') as f:
        for _, e in ET.iterparse(f):
            if e.tag == T + 'table-row':
                values = list(cells(e))
                for _ in range(int(e.get(T + 'number-rows-repeated', '1'))):
                    yield values
                e.clear()

table = sqlite3.connect(db).execute('select * from wide where n0 <= ? order by n0', (rows,))
names = [d[0] for d in table.description]
shown = read_rows()
titles = next(shown, None)
if titles != names:
    sys.exit(f'the titles read {titles}')
count = 0
for held in table:
    count += 1
    values = next(shown, None)
    if values is None:
        sys.exit(f'{count - 1} rows read; the table has {rows}')
    if values != list(held):
        sys.exit(f'row {count} reads {values}; the table holds {list(held)}')
extra = next(shown, None)
if extra is not None:
    sys.exit(f'a row the table does not hold: {extra}')
)PY";

// The ODS file holds a title row and the rows' numbers and texts as SQLite
// counts and sums them, and every value of every row as the table holds it.
void requireOds(const QString &file, int rows)
{
    QString numbers = QStringLiteral("n0");
    for (int c = 1; c < 10; ++c)
        numbers += QStringLiteral(" + n%1").arg(c);
    const QList<QByteArray> expected =
        tabulix::bench::runTool(QStringLiteral("sqlite3"),
                                {databasePath(),
                                 QStringLiteral("select total(%1) from wide where n0 <= %2").arg(numbers).arg(rows)})
            .trimmed()
            .split(' ');
    const double sum = expected.value(0).toDouble();
    const tabulix::bench::OdsContents read = tabulix::bench::readOds(file);
    tabulix::bench::require(read.rows == rows + 1 && std::fabs(read.sum - sum) <= sum * 1e-9
                                && read.texts == qint64(rows) * 10 + kColumns,
                            QStringLiteral("%1 holds rows, sum, texts %2 %3 %4; SQLite sums %5 over %6 rows")
                                .arg(file)
                                .arg(read.rows)
                                .arg(read.sum, 0, 'g', 17)
                                .arg(read.texts)
                                .arg(sum, 0, 'g', 17)
                                .arg(rows));
    tabulix::bench::runTool(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"), QString::fromLatin1(kOdsRowsScript), file, databasePath(),
                             QString::number(rows)});
}

std::map<int, double> gOurs, gOds, gPeer, gOursPeak, gOdsPeak, gPeerPeak;

template <class TExporter>
void runOurs(benchmark::State &state, const char *suffix, std::map<int, double> &seconds, std::map<int, double> &peak)
{
    const int rows = int(state.range(0));
    double total = 0;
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
        TExporter e;
        e.SetExportMode(emReplaceInsert);
        // One sheet, as the peer writes (80,000 rows would start a second).
        e.SetSheetRowCount(1000000);
        e.SetSrcDataset(&query);
        e.CheckMappings();
        QString target = outPath("ours", rows, suffix);
        e.ExportToFile(target);
        total += double(timer.nsecsElapsed()) / 1e9;
        if (e.ExportResult().Fail) {
            state.SkipWithError(e.ExportResult().ErrorMessage.toUtf8().constData());
            return;
        }
    }
    seconds[rows] = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * rows * kColumns);
    tabulix::bench::reportPeakMemory(state);
    peak[rows] = double(tabulix::bench::peakResidentBytes()) / (1024.0 * 1024.0);
}

void BM_OursXlsx(benchmark::State &state)
{
    runOurs<TWZExport2Xlsx>(state, "xlsx", gOurs, gOursPeak);
}
void BM_OursOds(benchmark::State &state)
{
    runOurs<TWZExport2Ods>(state, "ods", gOds, gOdsPeak);
}

void BM_PeerXlsx(benchmark::State &state)
{
    const int rows = int(state.range(0));
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(XLSX_EXPORT_PEER), {databasePath(), querySql(rows), outPath("peer", rows, "xlsx")});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            state.SkipWithError("the libxlsxwriter peer failed");
            return;
        }
        total += double(timer.nsecsElapsed()) / 1e9;
        // The peer prints the peak of its own image in KiB (not of this
        // process, which it was forked from).
        bool ok = false;
        const double peakKiB = p.readAllStandardOutput().trimmed().toDouble(&ok);
        if (!ok || peakKiB <= 0) {
            state.SkipWithError("the libxlsxwriter peer printed no peak memory");
            return;
        }
        gPeerPeak[rows] = peakKiB / 1024.0;
    }
    gPeer[rows] = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * rows * kColumns);
    state.counters["peer_peak_MiB"] = gPeerPeak[rows];
}

// A small run first, outside the timings: the database file into the
// system's cache and the fonts loaded, as in a program that is running.
BENCHMARK(BM_OursXlsx)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
// Ours at both sizes first, so the peak after each shows whether memory
// grows with the rows; the peer runs in its own process.
BENCHMARK(BM_OursXlsx)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeerXlsx)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OursOds)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Both workbooks' values, row by row; the peer writes every number as a
// float, so numbers compare as numbers.
const char *const compareScript = R"PY(
import sys, openpyxl
a = openpyxl.load_workbook(sys.argv[1], read_only=True).active.iter_rows(values_only=True)
b = openpyxl.load_workbook(sys.argv[2], read_only=True).active.iter_rows(values_only=True)
n = 0
for ra, rb in zip(a, b):
    n += 1
    if len(ra) != len(rb) or any(x != y for x, y in zip(ra, rb)):
        print("row", n, "differs:", ra, rb); sys.exit(1)
ra, rb = next(a, None), next(b, None)
if ra is not None or rb is not None:
    print("the workbooks have different row counts after", n, "rows:", ra, rb); sys.exit(1)
print("openpyxl read", n, "equal rows from both workbooks")
)PY";

} // namespace

int main(int argc, char **argv)
{
    // The ODS export measures letters with the screen's fonts.
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Gui;
    program.Prepare = makeDatabase;
    program.Finish = [] {
        for (const auto &[rows, ours] : gOurs) {
            const double cells = double(rows) * kColumns;
            if (gPeer.count(rows)) {
                const double peer = gPeer[rows];
                std::printf("XLSX %d rows x %d: ours %.2f s (%.0f cells/s), libxlsxwriter %.2f s (%.0f cells/s), "
                            "ratio ours/libxlsxwriter %.2f, peak memory ours %.1f MiB, libxlsxwriter %.1f MiB, "
                            "file ours %.2f MiB, libxlsxwriter %.2f MiB\n",
                            rows, kColumns, ours, cells / ours, peer, cells / peer, ours / peer, gOursPeak[rows],
                            gPeerPeak[rows], fileMiB(outPath("ours", rows, "xlsx")),
                            fileMiB(outPath("peer", rows, "xlsx")));
            }
        }
        for (const auto &[rows, ods] : gOds) {
            requireOds(outPath("ours", rows, "ods"), rows);
            std::printf("ODS %d rows x %d: ours %.2f s (%.0f cells/s), peak memory %.1f MiB, file %.2f MiB\n", rows,
                        kColumns, ods, double(rows) * kColumns / ods, gOdsPeak[rows],
                        fileMiB(outPath("ours", rows, "ods")));
        }
        int status = 0;
        // Every size both wrote, cell by cell.
        for (const auto &[rows, ours] : gOurs) {
            if (!gPeer.count(rows))
                continue;
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(compareScript),
                                                         outPath("ours", rows, "xlsx"), outPath("peer", rows, "xlsx")});
            const bool finished = p.waitForFinished(-1);
            std::printf("  %s", p.readAll().constData());
            if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                std::fprintf(stderr, "\nBENCHMARK CHECK FAILED: our workbook differs from libxlsxwriter's\n");
                status = 1;
            }
        }
        return status;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
