// Page formatting of an order list over a generated SQLite table of 10,000
// and 100,000 rows: A4 portrait in 8 pt sans; a page header with
// the title, the page number and the column captions; a grey group header
// on grp (100 groups); a data band of eight fields (the note word-wrapped);
// a group footer with the group's sum of amount; a page footer; a report
// footer with the grand total. Prints rows per second, milliseconds per
// page, the peak memory formatting added above the opened data (the rows
// it reads included), and the page-file bytes per printed object; then the
// time of 100,000 rows against 10,000 (linear time keeps it near 10). The
// million rows are formatted once, while exported, in bench_report_pdf.

#include "bench/support/BenchSupport.h"
#include "bench/support/OrderListReport.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/BinaryStream.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace tabulix;

namespace {

using tabulix::bench::resetPeak;
using tabulix::bench::statusKiB;

std::map<int, double> gSeconds;

void BM_FormatPages(benchmark::State &state)
{
    const int rows = int(state.range(0));
    double seconds = 0;
    int pages = 0;
    double bytesPerObject = 0;
    double engineMiB = 0;
    for (auto _ : state) {
        TWZReport report;
        tabulix::bench::buildOrderListReport(report, rows);
        // Formatting reads the query itself, forward-only: what it adds
        // above the opened data is its own and the rows it holds at a time.
        resetPeak();
        const qint64 before = statusKiB("VmRSS:");

        QElapsedTimer timer;
        timer.start();
        tabulix::bench::require(report.FormatPages(100, nullptr, nullptr, nullptr, nullptr),
                                QStringLiteral("formatting was aborted"));
        seconds = timer.nsecsElapsed() / 1e9;
        engineMiB = (statusKiB("VmHWM:") - before) / 1024.0;
        pages = report.PageCount();
        state.PauseTiming();
        tabulix::bench::requireOrderListPages(report, rows);
        state.ResumeTiming();

        QIODevice &stream = *report.Stream();
        const qint64 size = stream.size();
        stream.seek(size - 4);
        const qint32 table = TBinaryReader(stream).ReadInt32();
        stream.seek(size - 8 - table);
        const qint32 boxBytes = TBinaryReader(stream).ReadInt32();
        bytesPerObject = double(size) / std::max(1, boxBytes / 31);
        report.UnloadPreview();
    }
    gSeconds[rows] = seconds;
    state.SetItemsProcessed(int64_t(state.iterations()) * rows);
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] = seconds * 1000 / std::max(1, pages);
    state.counters["engine_peak_MiB"] = engineMiB;
    state.counters["file_bytes_per_object"] = bytesPerObject;
    tabulix::bench::reportPeakMemory(state);
    std::printf("%d rows: %.2f s, %.0f rows/s, %d pages, %.2f ms/page, %.1f MiB above the opened data\n", rows, seconds,
                rows / seconds, pages, seconds * 1000 / std::max(1, pages), engineMiB);
    std::fflush(stdout);
}

BENCHMARK(BM_FormatPages)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return tabulix::bench::runReportBenchmarks(argc, argv, gSeconds);
}
