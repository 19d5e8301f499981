// Paging through the preview window: the order list over 10,000 and
// 30,000 rows is formatted into the window, which then shows every page in
// turn with Next, at 100 % (the page picture) and at 50 % (the page and its
// scaled copy). Prints pages per second, milliseconds per page and the peak
// memory; then the time per page of the long report against the short one,
// which stays near 1 when a page costs the same wherever it stands.
// Printing from the preview: the formatted order list printed whole to a
// PDF-file printer, drawn on the printer and stretched as page pictures, in
// pages per second with the peak memory.

#include "app/preview/repview.h"
#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/OrderListReport.h"
#include "platform/graphics/Printer.h"
#include "tests/app/preview/PreviewTestHost.h"
#include "wzreport/engine/wzReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <map>

using namespace tabulix;

namespace {

std::map<std::pair<int, int>, double> gMsPerPage;
std::map<std::pair<int, int>, double> gMsPerPrintedPage;

// The counters of a run over `items` pages in `seconds`; returns the
// milliseconds per page.
double reportPages(benchmark::State &state, int pages, int items, double seconds)
{
    const double msPerPage = seconds * 1000 / std::max(1, items);
    state.SetItemsProcessed(int64_t(state.iterations()) * items);
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] = msPerPage;
    tabulix::bench::reportPeakMemory(state);
    return msPerPage;
}

void BM_PreviewPrinting(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const bool stretch = state.range(1) != 0;
    // In this run's own folder: two runs at once must not print into one file.
    const QString file = tabulix::bench::scratchFolder().filePath(QStringLiteral("print-%1.pdf").arg(rows));
    double seconds = 0;
    int pages = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        TWZReport report;
        tabulix::bench::buildOrderListReport(report, rows);
        tabulix::test::TPreviewTestHost host;
        QWidget panel;
        auto *preview = new TPreviewFrm(host, &report);
        preview->MakeIntegrated(&panel);
        preview->FormatReport();
        host.Running = false;
        pages = report.PageCount();
        if (pages < 2) {
            state.SkipWithError("the report was not formatted");
            break;
        }
        Printer().OutputFileName = file;
        QElapsedTimer timer;
        timer.start();
        preview->PrintReport(1, pages, stretch);
        seconds = timer.nsecsElapsed() / 1e9;
        // Only the printing counts, not the formatting before it.
        state.SetIterationTime(seconds);
        Printer().OutputFileName.clear();
        bytes = QFile(file).size();
        QFile::remove(file);
        delete preview;
        report.UnloadPreview();
    }
    if (bytes == 0)
        state.SkipWithError("nothing was printed");
    const double msPerPage = reportPages(state, pages, pages, seconds);
    gMsPerPrintedPage[{rows, int(stretch)}] = msPerPage;
    std::printf("printing %d rows %s: %d pages, %.0f pages/s, %.2f ms/page, %.1f MiB of PDF, peak %.1f MiB\n", rows,
                stretch ? "stretched" : "drawn", pages, pages / seconds, msPerPage, bytes / 1048576.0,
                tabulix::bench::peakResidentBytes() / 1048576.0);
    std::fflush(stdout);
}

// Printing first: the peak memory is the process's, and the paging below
// opens the larger report.
BENCHMARK(BM_PreviewPrinting)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({30000, 0})
    ->Args({30000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PreviewPaging(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const int zoom = int(state.range(1));
    double seconds = 0;
    int pages = 0;
    for (auto _ : state) {
        TWZReport report;
        tabulix::bench::buildOrderListReport(report, rows);
        tabulix::test::TPreviewTestHost host;
        QWidget panel;
        auto *preview = new TPreviewFrm(host, &report);
        preview->MakeIntegrated(&panel);
        preview->FormatReport();
        pages = report.PageCount();
        if (pages < 2) {
            state.SkipWithError("the report was not formatted");
            break;
        }
        preview->Zoom(zoom);
        QElapsedTimer timer;
        timer.start();
        while (preview->CurPage < pages)
            preview->MoveToPage(TPageMove::Next);
        seconds = timer.nsecsElapsed() / 1e9;
        // Only the paging counts, not the formatting before it.
        state.SetIterationTime(seconds);
        delete preview;
        report.UnloadPreview();
    }
    const double msPerPage = reportPages(state, pages, pages - 1, seconds);
    gMsPerPage[{rows, zoom}] = msPerPage;
    std::printf("%d rows at %d %%: %d pages, %.0f pages/s, %.2f ms/page, peak %.1f MiB\n", rows, zoom, pages,
                (pages - 1) / seconds, msPerPage, tabulix::bench::peakResidentBytes() / 1048576.0);
    std::fflush(stdout);
}

BENCHMARK(BM_PreviewPaging)
    ->Args({10000, 100})
    ->Args({30000, 100})
    ->Args({10000, 50})
    ->Args({30000, 50})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Widgets;
    program.Prepare = [] {
        tabulix::bench::setUpReportBench();
        return tabulix::bench::makeOrderDatabase();
    };
    program.Finish = [] {
        for (const int stretch : {0, 1}) {
            if (gMsPerPrintedPage.count({10000, stretch}) && gMsPerPrintedPage.count({30000, stretch}))
                std::printf("printing %s, a page of 30,000 rows took %.2f times as long as one of 10,000 (flat: 1)\n",
                            stretch ? "stretched" : "drawn",
                            gMsPerPrintedPage[{30000, stretch}] / gMsPerPrintedPage[{10000, stretch}]);
        }
        for (const int zoom : {100, 50}) {
            if (gMsPerPage.count({10000, zoom}) && gMsPerPage.count({30000, zoom}))
                std::printf("at %d %%, a page of 30,000 rows took %.2f times as long as one of 10,000 (flat: 1)\n",
                            zoom, gMsPerPage[{30000, zoom}] / gMsPerPage[{10000, zoom}]);
        }
        return 0;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
