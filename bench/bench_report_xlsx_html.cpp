// The order list report (10,000 and 100,000 rows), formatted once, then
// exported to an XLSX workbook and to HTML in both layouts. Prints per
// export its time, pages and rows per second, the peak memory while it ran,
// the file size and the time per row, and checks the document: every order
// once with its values, every group total and the grand total as SQLite sums
// them; then, per export, the time of 100,000 rows against 10,000 (linear
// time keeps it near 10). The processor time per row (all threads, user and
// system) must not grow to more than twice the smaller run's: an export
// that does is measured twice more, and the least of the three counts, so
// that a busy machine does not fail it. The million rows run once, to PDF,
// in bench_report_pdf.

#include "bench/support/BenchSupport.h"
#include "bench/support/OrderListReport.h"
#include "platform/rtl/Exceptions.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/export/wzReportExportHtml.h"
#include "wzreport/export/wzReportExportXlsx.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>

#include <sys/resource.h>

using namespace tabulix;
using tabulix::bench::resetPeak;
using tabulix::bench::statusKiB;

namespace {

struct Export {
    const char *name;
    const char *file;
    // What the document is to the checker.
    const char *kind;
    std::function<std::unique_ptr<TwzReportExport>(TWZReport &)> make;
};

const Export kExports[] = {
    {"xlsx", "orders.xlsx", "xlsx",
     [](TWZReport &report) -> std::unique_ptr<TwzReportExport> {
         auto e = std::make_unique<TwzReportExportXlsx>(&report);
         // The dispatcher's presets.
         e->SetSuppressBlankRows(false);
         e->SetSuppressBlankCols(false);
         e->SetCollapseBlankCols(true);
         e->SetCollapseBlankRows(false);
         e->SetAdjustCellBounds(true);
         return e;
     }},
    {"html_divs", "orders-divs.html", "html",
     [](TWZReport &report) -> std::unique_ptr<TwzReportExport> {
         auto e = std::make_unique<TwzReportExportHtml>(&report);
         e->SetEncoding(QStringLiteral("UTF-8"));
         return e;
     }},
    {"html_table", "orders-table.html", "html",
     [](TWZReport &report) -> std::unique_ptr<TwzReportExport> {
         auto e = std::make_unique<TwzReportExportHtml>(&report);
         e->SetEncoding(QStringLiteral("UTF-8"));
         e->SetDocumentLayout(hdlTable);
         e->SetSuppressBlankRows(false);
         e->SetSuppressBlankCols(false);
         e->SetAdjustCellBounds(true);
         return e;
     }},
};

// How far the processor time per row may grow from the smaller run to a
// larger one: twice leaves room for a loaded machine and still catches work
// that grows with the whole document.
constexpr double kPerRowGrowthBound = 2.0;

// Export name -> rows -> seconds, by the clock and of the processor.
std::map<std::string, std::map<int, double>> gSeconds;
std::map<std::string, std::map<int, double>> gCpuSeconds;

// The processor time this process has used so far, every thread, in user
// and system mode.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
    double seconds = 0;
    double cpuSeconds = 0;
};

Timing runExport(const Export &e, TWZReport &report, const QString &file, int rows)
{
    Timing timing;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    try {
        std::unique_ptr<TwzReportExport> exporter = e.make(report);
        exporter->SetFileName(file);
        exporter->Execute();
    } catch (const Exception &error) {
        tabulix::bench::require(
            false, QStringLiteral("%1 rows to %2: %3").arg(rows).arg(QLatin1String(e.name), error.message()));
    }
    timing.seconds = timer.nsecsElapsed() / 1e9;
    timing.cpuSeconds = cpuSeconds() - cpuBefore;
    return timing;
}

void BM_ReportToXlsxAndHtml(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QDir scratch(tabulix::bench::scratchFolder().path());
    for (auto _ : state) {
        TWZReport report;
        tabulix::bench::buildOrderListReport(report, rows);
        tabulix::bench::require(report.FormatPages(100, nullptr, nullptr, nullptr, nullptr),
                                QStringLiteral("formatting was aborted"));
        const int pages = report.PageCount();
        tabulix::bench::requireOrderListPages(report, rows);
        malloc_trim(0);
        const double formattedMiB = statusKiB("VmRSS:") / 1024.0;
        for (const Export &e : kExports) {
            const QString file = scratch.filePath(QString::fromLatin1(e.file));
            // What the export before this one freed goes back first, so the
            // peak is this export's own.
            malloc_trim(0);
            resetPeak();
            Timing timing = runExport(e, report, file, rows);
            const double seconds = timing.seconds;
            const double peakMiB = statusKiB("VmHWM:") / 1024.0;
            const double fileMiB = QFileInfo(file).size() / 1048576.0;
            tabulix::bench::requireOrderListDocument(file, e.kind, rows);
            std::map<int, double> &cpu = gCpuSeconds[e.name];
            // The smaller run before this one, when there was one.
            const auto above = cpu.lower_bound(rows);
            const auto smaller = above == cpu.begin() ? cpu.end() : std::prev(above);
            const auto perRowGrowth = [&] { return (timing.cpuSeconds / rows) / (smaller->second / smaller->first); };
            for (int again = 0; smaller != cpu.end() && perRowGrowth() > kPerRowGrowthBound && again < 2; ++again) {
                std::printf("%d rows to %s: %.1f us of processor time per row, %.2f times the %d rows' per row; "
                            "measuring again\n",
                            rows, e.name, timing.cpuSeconds / rows * 1e6, perRowGrowth(), smaller->first);
                std::fflush(stdout);
                const Timing next = runExport(e, report, file, rows);
                timing.seconds = std::min(timing.seconds, next.seconds);
                timing.cpuSeconds = std::min(timing.cpuSeconds, next.cpuSeconds);
            }
            if (smaller != cpu.end())
                tabulix::bench::require(
                    perRowGrowth() <= kPerRowGrowthBound,
                    QStringLiteral("%1 rows to %2 took %3 us of processor time per row, %4 times the %5 rows' %6 us")
                        .arg(rows)
                        .arg(QLatin1String(e.name))
                        .arg(timing.cpuSeconds / rows * 1e6, 0, 'f', 1)
                        .arg(perRowGrowth(), 0, 'f', 2)
                        .arg(smaller->first)
                        .arg(smaller->second / smaller->first * 1e6, 0, 'f', 1));
            gSeconds[e.name][rows] = seconds;
            cpu[rows] = timing.cpuSeconds;
            const std::string prefix = std::string(e.name) + "_";
            state.counters[prefix + "rows_per_s"] = rows / seconds;
            state.counters[prefix + "pages_per_s"] = pages / seconds;
            state.counters[prefix + "us_per_row"] = seconds / rows * 1e6;
            state.counters[prefix + "cpu_us_per_row"] = timing.cpuSeconds / rows * 1e6;
            state.counters[prefix + "peak_MiB"] = peakMiB;
            state.counters[prefix + "MiB"] = fileMiB;
            std::printf("%d rows, %d pages to %s: %.2f s (%.2f s of processor time), %.0f rows/s, %.0f pages/s, "
                        "%.1f us per row (%.1f us of processor time), peak %.0f MiB (%.0f MiB formatted), file "
                        "%.1f MiB\n",
                        rows, pages, e.name, seconds, timing.cpuSeconds, rows / seconds, pages / seconds,
                        seconds / rows * 1e6, timing.cpuSeconds / rows * 1e6, peakMiB, formattedMiB, fileMiB);
            std::fflush(stdout);
        }
        // The picture folders of the HTML pages.
        for (const char *folder : {"orders-divs_files", "orders-table_files"})
            QDir(scratch.filePath(QString::fromLatin1(folder))).removeRecursively();
        report.UnloadPreview();
        state.counters["rows"] = rows;
        state.counters["pages"] = pages;
        state.SetItemsProcessed(int64_t(rows));
    }
    tabulix::bench::reportPeakMemory(state);
}

BENCHMARK(BM_ReportToXlsxAndHtml)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const int status = tabulix::bench::runReportBenchmarks(argc, argv, {});
    for (const auto &[name, seconds] : gSeconds)
        tabulix::bench::printGrowth(seconds, (name + ": ").c_str());
    for (const auto &[name, seconds] : gCpuSeconds)
        tabulix::bench::printGrowth(seconds, (name + " (processor time): ").c_str());
    return status;
}
