// XLSX output: our workbook writer beside libxlsxwriter writing the same
// 100,000 rows x 20 cells (numbers and strings, shared strings in both),
// and beside libxlsxwriter's constant-memory mode (texts in the cells, rows
// streamed). Prints the time ratios and the peak memories, then has openpyxl
// read the files and compare their values.

#include "bench/support/BenchSupport.h"
#include "bench/support/OrderListReport.h"
#include "wzcommon/documents/wzXlsx.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <malloc.h>

using namespace tabulix;

namespace {

constexpr int kCols = 20;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Even columns hold numbers, odd ones one of 500 repeating texts.
double numberAt(int row, int col) { return row * 0.5 + col; }
QString textAt(int row, int col) { return QStringLiteral("Customer %1 / %2").arg((row * 7 + col) % 500).arg(col); }

double gSeconds[3];
double gPeakMiB[3];

void record(benchmark::State &state, int index, int rows, std::chrono::steady_clock::duration elapsed)
{
    gSeconds[index] = std::chrono::duration<double>(elapsed).count() / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * rows);
    tabulix::bench::reportPeakMemory(state);
    gPeakMiB[index] = double(tabulix::bench::peakResidentBytes()) / (1024.0 * 1024.0);
}

void BM_XlsxDocument(benchmark::State &state)
{
    const int rows = int(state.range(0));
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TwzXlsxDocument doc;
        doc.FileName = scratch().filePath(QStringLiteral("ours.xlsx"));
        doc.UseSharedStrings = true;
        doc.WriteHeader();
        doc.AddSheet(QStringLiteral("Data"), 9, false, 0.7f, 0.7f, 0.75f, 0.75f);
        for (int r = 0; r < rows; ++r) {
            doc.AddRow(15, false);
            for (int c = 0; c < kCols; ++c) {
                if (c % 2 == 0)
                    doc.AddColData(QString::number(numberAt(r, c), 'g', 15), xdtFloat);
                else
                    doc.AddColData(textAt(r, c), xdtText);
            }
        }
        doc.WriteFooter();
        elapsed += std::chrono::steady_clock::now() - start;
    }
    record(state, 0, rows, elapsed);
}

// Peer 1 keeps shared strings as ours does; peer 2 is the constant-memory
// mode, whose peak is its own (taken from where the run starts).
void runPeer(benchmark::State &state, int index)
{
    const int rows = int(state.range(0));
    const bool constantMemory = index == 2;
    const QByteArray path =
        scratch().filePath(constantMemory ? QStringLiteral("peer-cm.xlsx") : QStringLiteral("peer.xlsx")).toLocal8Bit();
    if (constantMemory) {
        // What the run before freed goes back first.
        malloc_trim(0);
        tabulix::bench::resetPeak();
    }
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        lxw_workbook_options options = {};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
        tabulix::bench::require(wb != nullptr, QStringLiteral("libxlsxwriter made no workbook"));
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Data");
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                if (c % 2 == 0)
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), numberAt(r, c), nullptr);
                else
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), textAt(r, c).toUtf8().constData(), nullptr);
            }
        }
        tabulix::bench::require(workbook_close(wb) == LXW_NO_ERROR, QStringLiteral("libxlsxwriter failed to write"));
        elapsed += std::chrono::steady_clock::now() - start;
    }
    record(state, index, rows, elapsed);
}

void BM_Libxlsxwriter(benchmark::State &state)
{
    runPeer(state, 1);
}

void BM_LibxlsxwriterConstantMemory(benchmark::State &state)
{
    runPeer(state, 2);
}

// Ours first (small, then the compared size) so the peak after each shows
// whether memory grows with the rows before the peer runs.
BENCHMARK(BM_XlsxDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Libxlsxwriter)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LibxlsxwriterConstantMemory)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

const char *const compareScript = R"(
import sys, openpyxl
a = openpyxl.load_workbook(sys.argv[1], read_only=True).active.iter_rows(values_only=True)
b = openpyxl.load_workbook(sys.argv[2], read_only=True).active.iter_rows(values_only=True)
n = 0
for ra, rb in zip(a, b):
    if tuple(ra) != tuple(rb):
        print("row", n + 1, "differs:", ra, rb)
        sys.exit(1)
    n += 1
print("openpyxl read", n, "equal rows from both files")
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto compare = [](const char *peer) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromLatin1(compareScript), scratch().filePath(QStringLiteral("ours.xlsx")),
                 scratch().filePath(QString::fromLatin1(peer))});
        p.waitForFinished(-1);
        std::printf("%s", p.readAll().constData());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    bool same = true;
    if (gSeconds[0] > 0 && gSeconds[1] > 0) {
        std::printf("100,000 x %d cells: ours %.2f s, libxlsxwriter %.2f s, time ratio ours/libxlsxwriter %.2f\n", kCols,
                    gSeconds[0], gSeconds[1], gSeconds[0] / gSeconds[1]);
        std::printf("peak memory after ours %.1f MiB, after libxlsxwriter %.1f MiB\n", gPeakMiB[0], gPeakMiB[1]);
        same = compare("peer.xlsx") && same;
    }
    if (gSeconds[0] > 0 && gSeconds[2] > 0) {
        std::printf("100,000 x %d cells: ours %.2f s, libxlsxwriter constant memory %.2f s, time ratio %.2f; "
                    "its own peak %.1f MiB\n",
                    kCols, gSeconds[0], gSeconds[2], gSeconds[0] / gSeconds[2], gPeakMiB[2]);
        same = compare("peer-cm.xlsx") && same;
    }
    if (!same)
        return 1;
    return 0;
}
