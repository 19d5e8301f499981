// ODS output: rows of 20 typed cells (numbers, texts, dates) written by our
// spreadsheet writer at 10,000 and 100,000 rows. Prints rows per second and
// the peak memory after each size: the sheet streams to disk, so the peak
// stays where the small run left it. Each file is then read by Python's
// XML parser: its rows, the sum of its numbers and the counts of its dates
// and texts must be what was written, or the program exits with status 1.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "wzcommon/documents/wzOds.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace tabulix;

namespace {

constexpr int kCols = 20;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

double gPeakMiB[2];

void requireOds(const QString &file, int rows)
{
    double total = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kCols; c += 2)
            if (c % 5 != 4)
                total += QString::number(r * 0.5 + c, 'g', 15).toDouble();
    const tabulix::bench::OdsContents read = tabulix::bench::readOds(file);
    tabulix::bench::require(read.rows == rows && std::fabs(read.sum - total) <= total * 1e-12 && read.dates == rows * 4
                                && read.texts == rows * 8,
                            QStringLiteral(
                                "the ODS file holds rows, sum, dates, texts %1 %2 %3 %4; expected %5 %6 %7 %8")
                                .arg(read.rows)
                                .arg(read.sum, 0, 'g', 17)
                                .arg(read.dates)
                                .arg(read.texts)
                                .arg(rows)
                                .arg(total, 0, 'g', 17)
                                .arg(rows * 4)
                                .arg(rows * 8));
}

void BM_OdsDocument(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        TwzOdsDocument doc;
        doc.FileName = scratch().filePath(QStringLiteral("ours.ods"));
        doc.WriteHeader();
        doc.AddSheet(QStringLiteral("Data"), 9, false, 0.7f, 0.7f, 0.75f, 0.75f);
        for (int c = 0; c < kCols; ++c)
            doc.AddColSetting(1.0f, c % 5 == 4 ? odtDate : c % 2 == 0 ? odtFloat : odtText, QStringLiteral("dd.mm.yyyy"));
        doc.WriteSheetCols();
        for (int r = 0; r < rows; ++r) {
            doc.AddRow(0, false);
            for (int c = 0; c < kCols; ++c) {
                if (c % 5 == 4)
                    doc.AddColData(QString::number(45000 + r % 1000), odtDate);
                else if (c % 2 == 0)
                    doc.AddColData(QString::number(r * 0.5 + c, 'g', 15), odtFloat);
                else
                    doc.AddColData(QStringLiteral("Customer %1 / %2").arg((r * 7 + c) % 500).arg(c), odtText);
            }
        }
        doc.WriteFooter();
        state.PauseTiming();
        requireOds(doc.FileName, rows);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    tabulix::bench::reportPeakMemory(state);
    gPeakMiB[rows > 10000] = double(tabulix::bench::peakResidentBytes()) / (1024.0 * 1024.0);
}

BENCHMARK(BM_OdsDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Font faces are looked up in the font database, which needs a GUI
    // application (offscreen is enough).
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Gui;
    program.Finish = [] {
        std::printf("peak memory after 10,000 rows %.1f MiB, after 100,000 rows %.1f MiB\n", gPeakMiB[0], gPeakMiB[1]);
        return 0;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
