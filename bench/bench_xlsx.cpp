// XLSX output: our workbook writer beside libxlsxwriter writing the same
// 100,000 rows x 20 cells (numbers and strings, shared strings in both).
// Prints the time ratio and both peak memories, then has openpyxl read both
// files and compare their values.

#include "bench/support/BenchSupport.h"
#include "wzcommon/documents/wzXlsx.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>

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

double gSeconds[2];
double gPeakMiB[2];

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

void BM_Libxlsxwriter(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QByteArray path = scratch().filePath(QStringLiteral("peer.xlsx")).toLocal8Bit();
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        lxw_workbook *wb = workbook_new(path.constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Data");
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                if (c % 2 == 0)
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), numberAt(r, c), nullptr);
                else
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), textAt(r, c).toUtf8().constData(), nullptr);
            }
        }
        workbook_close(wb);
        elapsed += std::chrono::steady_clock::now() - start;
    }
    record(state, 1, rows, elapsed);
}

// Ours first (small, then the compared size) so the peak after each shows
// whether memory grows with the rows before the peer runs.
BENCHMARK(BM_XlsxDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Libxlsxwriter)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    if (gSeconds[0] > 0 && gSeconds[1] > 0) {
        std::printf("100,000 x %d cells: ours %.2f s, libxlsxwriter %.2f s, time ratio ours/libxlsxwriter %.2f\n", kCols,
                    gSeconds[0], gSeconds[1], gSeconds[0] / gSeconds[1]);
        std::printf("peak memory after ours %.1f MiB, after libxlsxwriter %.1f MiB\n", gPeakMiB[0], gPeakMiB[1]);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromLatin1(compareScript), scratch().filePath(QStringLiteral("ours.xlsx")),
                 scratch().filePath(QStringLiteral("peer.xlsx"))});
        p.waitForFinished(-1);
        std::printf("%s", p.readAll().constData());
    }
    return 0;
}
