// Printing against exporting: the order list report (10,000 and 100,000
// rows) formatted once, then exported to PDF by the report's PDF export and
// printed to a PDF file through the process printer as the preview and the
// command line print (the report's own PDF document, where the printer takes
// one). Prints both times,
// their ratio (the print should take at most twice the export), pages per
// second, the peak memory of each step and both file sizes. Both files are
// checked with poppler's tools outside the timed part. Then the same from the
// template, as the command line runs it: printing while formatting against
// exporting while formatting (at most 1.1 times the export, 64 MiB), in
// two pairs taking turns, each side judged by its quicker run; every run's
// time is printed.

#include "bench/support/BenchSupport.h"
#include "bench/support/OrderListReport.h"
#include "platform/graphics/Printer.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/export/wzReportExportPdf.h"
#include "wzreport/export/wzReportPdfPipeline.h"
#include "wzreport/export/wzReportPrintPdf.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace tabulix;
using tabulix::bench::resetPeak;
using tabulix::bench::statusKiB;

namespace {

double exportOrderList(TWZReport &report, const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    TwzReportExportPdf exporter(&report);
    exporter.SetFileName(file);
    exporter.SetDocTitle(QStringLiteral("Orders"));
    exporter.Execute();
    return timer.nsecsElapsed() / 1e9;
}

// Rows -> pages of the report formatted before it is exported or printed;
// the pipelined runs below must give as many.
std::map<int, int> gFormattedPages;

void BM_PrintAgainstExport(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString exported = tabulix::bench::scratchFolder().filePath(QStringLiteral("orders-export.pdf"));
    const QString printed = tabulix::bench::scratchFolder().filePath(QStringLiteral("orders-print.pdf"));
    double exporting = 0, printing = 0, exportMiB = 0, printMiB = 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TWZReport report;
        tabulix::bench::buildOrderListReport(report, rows);
        tabulix::bench::require(report.FormatPages(100, nullptr, nullptr, nullptr, nullptr),
                                QStringLiteral("formatting was aborted"));
        pages = report.PageCount();
        tabulix::bench::requireOrderListPages(report, rows);
        gFormattedPages[rows] = pages;
        state.ResumeTiming();

        resetPeak();
        exporting = exportOrderList(report, exported);
        exportMiB = statusKiB("VmHWM:") / 1024.0;
        resetPeak();
        printing = tabulix::bench::printOrderList(report, printed, true);
        printMiB = statusKiB("VmHWM:") / 1024.0;

        state.PauseTiming();
        tabulix::bench::requireOrderListPdf(exported, rows, pages);
        tabulix::bench::requireOrderListPdf(printed, rows, pages);
        report.UnloadPreview();
        state.ResumeTiming();
    }
    const double exportBytes = double(QFileInfo(exported).size());
    const double printBytes = double(QFileInfo(printed).size());
    state.SetItemsProcessed(int64_t(state.iterations()) * pages);
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["export_s"] = exporting;
    state.counters["print_s"] = printing;
    state.counters["print_pages_per_s"] = pages / printing;
    state.counters["print_to_export"] = printing / exporting;
    state.counters["export_peak_MiB"] = exportMiB;
    state.counters["print_peak_MiB"] = printMiB;
    tabulix::bench::reportPeakMemory(state);
    std::printf("%d rows, %d pages: export %.2f s (%.0f pages/s, peak %.0f MiB, %.1f MiB file); "
                "print %.2f s (%.0f pages/s, peak %.0f MiB, %.1f MiB file); printing takes %.2f times the export "
                "(target: at most 2)\n",
                rows, pages, exporting, pages / exporting, exportMiB, exportBytes / 1048576, printing, pages / printing,
                printMiB, printBytes / 1048576, printing / exporting);
    std::fflush(stdout);
}

BENCHMARK(BM_PrintAgainstExport)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the template to the finished document, as the command line runs it:
// the pages exported to PDF while they are formatted, against the same
// report printed while it is formatted (the command line's print where the
// printer takes PDF). Seconds of the whole run, its peak memory and its
// page count.
double pipelinedRun(int rows, const QString &file, bool print, double &peakMiB, int &pages)
{
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    TWZReport report;
    tabulix::bench::buildOrderListReport(report, rows);
    TPrinter &printer = Printer();
    const QString target = print ? file + QStringLiteral(".job") : file;
    if (print) {
        printer.OutputFileName = file;
        printer.Title = QStringLiteral("Orders");
    }
    TwzReportPdfPipeline pipeline(report, [&report, &target, print] {
        auto exporter = std::make_unique<TwzReportExportPdf>(&report);
        exporter->SetFileName(target);
        exporter->SetDocTitle(QStringLiteral("Orders"));
        if (print)
            SetUpPrinterPdfExport(*exporter, report);
        return exporter;
    });
    pipeline.Attach();
    tabulix::bench::require(report.FormatPages(100, nullptr, nullptr, nullptr, nullptr),
                            QStringLiteral("formatting was aborted"));
    tabulix::bench::require(pipeline.Finish(), QStringLiteral("the pipeline wrote nothing"));
    if (print)
        tabulix::bench::require(PrintPdfDocument(target), QStringLiteral("the print job was not sent"));
    const double seconds = timer.nsecsElapsed() / 1e9;
    peakMiB = statusKiB("VmHWM:") / 1024.0;
    tabulix::bench::require(pipeline.Overlapped(), QStringLiteral("the pages were not written while formatted"));
    printer.OutputFileName.clear();
    pages = report.PageCount();
    report.UnloadPreview();
    return seconds;
}

void BM_PipelinedPrintAgainstPipelinedExport(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString exported = tabulix::bench::scratchFolder().filePath(QStringLiteral("orders-piped-export.pdf"));
    const QString printed = tabulix::bench::scratchFolder().filePath(QStringLiteral("orders-piped-print.pdf"));
    // Two pairs, export and print taking turns; each side is judged by its
    // quicker run, so that a moment of load on the machine during one run
    // does not decide the ratio. The peaks are the larger of each side's.
    constexpr int kPairs = 2;
    double exporting = 0, printing = 0, exportMiB = 0, printMiB = 0;
    QStringList times;
    // TABULIX_BENCH_PRINT_FIRST=1 starts with the print instead of the
    // export.
    const bool printFirst = qEnvironmentVariableIntValue("TABULIX_BENCH_PRINT_FIRST") == 1;
    for (auto _ : state) {
        std::vector<double> exportTimes, printTimes;
        exportMiB = printMiB = 0;
        for (int run = 0; run < 2 * kPairs; ++run) {
            const bool print = (run % 2 == 0) == printFirst;
            double peakMiB = 0;
            int runPages = 0;
            const double seconds = pipelinedRun(rows, print ? printed : exported, print, peakMiB, runPages);
            (print ? printTimes : exportTimes).push_back(seconds);
            double &sidePeak = print ? printMiB : exportMiB;
            sidePeak = std::max(sidePeak, peakMiB);
            times << QStringLiteral("%1 %2 s (peak %3 MiB)")
                         .arg(print ? QStringLiteral("print") : QStringLiteral("export"))
                         .arg(seconds, 0, 'f', 2)
                         .arg(peakMiB, 0, 'f', 0);
            state.PauseTiming();
            // Formatting while writing gives the pages of formatting first.
            if (!gFormattedPages.count(rows)) {
                TWZReport counted;
                tabulix::bench::buildOrderListReport(counted, rows);
                tabulix::bench::require(counted.FormatPages(100, nullptr, nullptr, nullptr, nullptr),
                                        QStringLiteral("formatting was aborted"));
                gFormattedPages[rows] = counted.PageCount();
                counted.UnloadPreview();
            }
            const int pages = gFormattedPages[rows];
            tabulix::bench::require(runPages == pages,
                                    QStringLiteral("%1 rows: the pipelined %2 made %3 pages, formatting alone %4")
                                        .arg(rows)
                                        .arg(print ? QStringLiteral("print") : QStringLiteral("export"))
                                        .arg(runPages)
                                        .arg(pages));
            tabulix::bench::requireOrderListPdf(print ? printed : exported, rows, pages);
            state.ResumeTiming();
        }
        exporting = *std::min_element(exportTimes.begin(), exportTimes.end());
        printing = *std::min_element(printTimes.begin(), printTimes.end());
    }
    state.counters["rows"] = rows;
    state.counters["export_s"] = exporting;
    state.counters["print_s"] = printing;
    state.counters["print_to_export"] = printing / exporting;
    state.counters["export_peak_MiB"] = exportMiB;
    state.counters["print_peak_MiB"] = printMiB;
    tabulix::bench::reportPeakMemory(state);
    std::printf("%d rows from the template, in turn: %s\n", rows, qPrintable(times.join(QStringLiteral(", "))));
    std::printf("%d rows from the template: pipelined export %.2f s (peak %.0f MiB), pipelined print %.2f s "
                "(peak %.0f MiB), the quicker of %d runs each; printing takes %.2f times the export (target: at most "
                "1.1, peak at most 64 MiB)\n",
                rows, exporting, exportMiB, printing, printMiB, kPairs, printing / exporting);
    std::fflush(stdout);
}

BENCHMARK(BM_PipelinedPrintAgainstPipelinedExport)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return tabulix::bench::runReportBenchmarks(argc, argv, {});
}
