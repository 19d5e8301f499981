// The order list report (10,000 to 1,000,000 rows) from template to finished
// PDF: the report built and its data opened, the pages formatted and
// exported to PDF. Prints the time of the whole run and of the export,
// pages per second, the peak memory of the run and the file size. Then the
// same run with the pages exported while they are formatted, its time and
// peak memory beside the sequential run's; its file must be byte for byte
// the sequential one. Beside it
// the same formatted pages printed to a PDF file through Qt's PDF printer
// (the report's own printing of each page), with the ratio of the two
// times and both file sizes. The million rows run once, pipelined only
// (the sequential run and Qt's printer show their ratios by 100,000): its
// pages and its file are checked as the others are, and its peak memory
// shows whether memory stays flat. Then the pipelined time of each size
// against the next smaller one (linear time keeps it near the ratio of
// their rows).

#include "bench/support/BenchSupport.h"
#include "bench/support/OrderListReport.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/export/wzReportExportPdf.h"
#include "wzreport/export/wzReportPdfPipeline.h"

#include <QDateTime>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace tabulix;
using tabulix::bench::resetPeak;
using tabulix::bench::statusKiB;

namespace {

std::map<int, double> gSeconds;

// Both runs date their files alike, so that they can be compared.
const QDateTime kMade(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);

std::unique_ptr<TwzReportExportPdf> orderListExport(TWZReport &report, const QString &file)
{
    auto exporter = std::make_unique<TwzReportExportPdf>(&report);
    exporter->SetFileName(file);
    exporter->SetDocTitle(QStringLiteral("Orders"));
    exporter->SetCreationDate(kMade);
    return exporter;
}

// The report formatted while its pages are exported; seconds of the whole
// run, its peak memory in MiB and its page count. Its pages are checked
// after the timed part when `checkPages` is set.
double pipelinedRun(int rows, const QString &file, double &peakMiB, int &pages, bool checkPages)
{
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    TWZReport report;
    tabulix::bench::buildOrderListReport(report, rows);
    TwzReportPdfPipeline pipeline(report, [&report, &file] { return orderListExport(report, file); });
    pipeline.Attach();
    tabulix::bench::require(report.FormatPages(100, nullptr, nullptr, nullptr, nullptr),
                            QStringLiteral("formatting was aborted"));
    tabulix::bench::require(pipeline.Finish(), QStringLiteral("the pipelined export wrote nothing"));
    const double seconds = timer.nsecsElapsed() / 1e9;
    peakMiB = statusKiB("VmHWM:") / 1024.0;
    tabulix::bench::require(pipeline.Overlapped(), QStringLiteral("the pages were not exported while formatted"));
    pages = report.PageCount();
    if (checkPages)
        tabulix::bench::requireOrderListPages(report, rows);
    report.UnloadPreview();
    return seconds;
}

void BM_ReportToPdf(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString ours = tabulix::bench::scratchFolder().filePath(QStringLiteral("orders.pdf"));
    const QString peer = tabulix::bench::scratchFolder().filePath(QStringLiteral("orders-qt.pdf"));
    const QString piped = tabulix::bench::scratchFolder().filePath(QStringLiteral("orders-pipelined.pdf"));
    // The sequential run and Qt's printer beside the pipelined run up to
    // 100,000 rows: their ratios are known by then, and a million rows
    // through them would take most of the program's time.
    const bool sequential = rows <= 100000;
    double whole = 0, exporting = 0, printing = 0, peakMiB = 0, formattedMiB = 0, pipelined = 0, pipedMiB = 0;
    int pages = 0;
    for (auto _ : state) {
        if (!sequential) {
            pipelined = pipelinedRun(rows, piped, pipedMiB, pages, true);
            state.PauseTiming();
            tabulix::bench::requireOrderListPdf(piped, rows, pages);
            state.ResumeTiming();
            continue;
        }
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        TWZReport report;
        tabulix::bench::buildOrderListReport(report, rows);
        tabulix::bench::require(report.FormatPages(100, nullptr, nullptr, nullptr, nullptr),
                                QStringLiteral("formatting was aborted"));
        pages = report.PageCount();
        formattedMiB = statusKiB("VmHWM:") / 1024.0;
        QElapsedTimer exportTimer;
        exportTimer.start();
        orderListExport(report, ours)->Execute();
        exporting = exportTimer.nsecsElapsed() / 1e9;
        whole = timer.nsecsElapsed() / 1e9;
        peakMiB = statusKiB("VmHWM:") / 1024.0;

        state.PauseTiming();
        tabulix::bench::requireOrderListPages(report, rows);
        tabulix::bench::requireOrderListPdf(ours, rows, pages);
        if (qEnvironmentVariableIsEmpty("TABULIX_BENCH_NO_PEER")) {
            printing = tabulix::bench::printOrderList(report, peer);
            tabulix::bench::requirePdf(peer, pages, {{pages, QStringLiteral("Grand total")}});
        }
        report.UnloadPreview();
        state.ResumeTiming();
        int pipedPages = 0;
        pipelined = pipelinedRun(rows, piped, pipedMiB, pipedPages, false);
        state.PauseTiming();
        tabulix::bench::require(tabulix::bench::sameFileBytes(piped, ours),
                                QStringLiteral("the pipelined file differs from the sequential one"));
        state.ResumeTiming();
    }
    gSeconds[rows] = pipelined;
    state.SetItemsProcessed(int64_t(state.iterations()) * pages);
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["pipelined_s"] = pipelined;
    state.counters["pipelined_peak_MiB"] = pipedMiB;
    if (!sequential) {
        const double pipedBytes = double(QFileInfo(piped).size());
        state.counters["pipelined_pages_per_s"] = pages / pipelined;
        state.counters["pdf_MiB"] = pipedBytes / 1048576;
        tabulix::bench::reportPeakMemory(state);
        std::printf("%d rows, %d pages: pipelined run %.2f s, %.0f pages/s (peak %.0f MiB), %.1f MiB\n", rows, pages,
                    pipelined, pages / pipelined, pipedMiB, pipedBytes / 1048576);
        std::fflush(stdout);
        return;
    }
    const double ourBytes = double(QFileInfo(ours).size());
    const double peerBytes = double(QFileInfo(peer).size());
    state.counters["pages_per_s"] = pages / exporting;
    state.counters["run_peak_MiB"] = peakMiB;
    state.counters["formatted_peak_MiB"] = formattedMiB;
    state.counters["pdf_MiB"] = ourBytes / 1048576;
    state.counters["sequential_s"] = whole;
    if (printing > 0) {
        state.counters["qt_pdf_MiB"] = peerBytes / 1048576;
        state.counters["qt_time_ratio"] = printing / exporting;
    }
    tabulix::bench::reportPeakMemory(state);
    std::printf("%d rows, %d pages: whole run %.2f s (peak %.0f MiB, %.0f MiB when formatted); export %.2f s, %.0f "
                "pages/s, %.1f MiB",
                rows, pages, whole, peakMiB, formattedMiB, exporting, pages / exporting, ourBytes / 1048576);
    // Without the peer (TABULIX_BENCH_NO_PEER) there is nothing to compare.
    if (printing > 0)
        std::printf("; Qt's PDF printer %.2f s, %.0f pages/s, %.1f MiB; Qt takes %.2f times as long", printing,
                    pages / printing, peerBytes / 1048576, printing / exporting);
    std::printf("\n");
    std::printf("%d rows: pipelined run %.2f s (peak %.0f MiB) beside the sequential %.2f s: %.2f times as fast, "
                "same bytes\n",
                rows, pipelined, pipedMiB, whole, whole / pipelined);
    std::fflush(stdout);
}

BENCHMARK(BM_ReportToPdf)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(tabulix::bench::kOrderListMaxRows)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return tabulix::bench::runReportBenchmarks(argc, argv, gSeconds);
}
