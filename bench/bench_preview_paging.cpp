// Paging through the preview window: the order list over 10,000 and
// 100,000 rows is formatted into the window, which then shows every page in
// turn with Next, at 100 % (the page picture) and at 50 % (the page and its
// scaled copy). Prints pages per second, milliseconds per page and the peak
// memory; then the time per page of the long report against the short one,
// which stays near 1 when a page costs the same wherever it stands.

#include "app/main/preview/repview.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/OrderListReport.h"
#include "wzreport/engine/wzReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>
#include <map>

using namespace tabulix;

namespace {

std::map<std::pair<int, int>, double> gMsPerPage;

void BM_PreviewPaging(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const int zoom = int(state.range(1));
    double seconds = 0;
    int pages = 0;
    for (auto _ : state) {
        TWZReport report;
        tabulix::bench::buildOrderListReport(report, rows);
        QWidget panel;
        auto *preview = new TPreviewFrm(&report);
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
            preview->MoveToPage(3);
        seconds = timer.nsecsElapsed() / 1e9;
        // Only the paging counts, not the formatting before it.
        state.SetIterationTime(seconds);
        delete preview;
        report.UnloadPreview();
    }
    const double msPerPage = seconds * 1000 / std::max(1, pages - 1);
    gMsPerPage[{rows, zoom}] = msPerPage;
    state.SetItemsProcessed(int64_t(state.iterations()) * (pages - 1));
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] = msPerPage;
    tabulix::bench::reportPeakMemory(state);
    std::printf("%d rows at %d %%: %d pages, %.0f pages/s, %.2f ms/page, peak %.1f MiB\n", rows, zoom, pages,
                (pages - 1) / seconds, msPerPage, tabulix::bench::peakResidentBytes() / 1048576.0);
    std::fflush(stdout);
}

BENCHMARK(BM_PreviewPaging)
    ->Args({10000, 100})
    ->Args({100000, 100})
    ->Args({10000, 50})
    ->Args({100000, 50})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tabulix::bench::setUpReportBench();
    if (!tabulix::bench::makeOrderDatabase())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const int zoom : {100, 50}) {
        if (gMsPerPage.count({10000, zoom}) && gMsPerPage.count({100000, zoom}))
            std::printf("at %d %%, a page of 100,000 rows took %.2f times as long as one of 10,000 (flat: 1)\n",
                        zoom, gMsPerPage[{100000, zoom}] / gMsPerPage[{10000, zoom}]);
    }
    benchmark::Shutdown();
    return 0;
}
