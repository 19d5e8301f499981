// ODS output: rows of 20 typed cells (numbers, texts, dates) written by our
// spreadsheet writer at 10,000 and 100,000 rows. Prints rows per second and
// the peak memory after each size: the sheet streams to disk, so the peak
// stays where the small run left it.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "wzcommon/documents/wzOds.h"

#include <QGuiApplication>
#include <QTemporaryDir>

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
