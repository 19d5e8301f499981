// The order list report (10,000 and 100,000 rows), formatted once, then
// exported to an XLSX workbook and to HTML in both layouts. Prints per
// export its time, pages and rows per second, the peak memory while it ran
// and the file size, and checks the document: every order once with its
// values, every group total and the grand total as SQLite sums them; then,
// per export, the time of 100,000 rows against 10,000 (linear time keeps it
// near 10). The million rows run once, to PDF, in bench_report_pdf.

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

// Export name -> rows -> seconds.
std::map<std::string, std::map<int, double>> gSeconds;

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
            const double seconds = timer.nsecsElapsed() / 1e9;
            const double peakMiB = statusKiB("VmHWM:") / 1024.0;
            const double fileMiB = QFileInfo(file).size() / 1048576.0;
            tabulix::bench::requireOrderListDocument(file, e.kind, rows);
            gSeconds[e.name][rows] = seconds;
            const std::string prefix = std::string(e.name) + "_";
            state.counters[prefix + "rows_per_s"] = rows / seconds;
            state.counters[prefix + "pages_per_s"] = pages / seconds;
            state.counters[prefix + "peak_MiB"] = peakMiB;
            state.counters[prefix + "MiB"] = fileMiB;
            std::printf("%d rows, %d pages to %s: %.2f s, %.0f rows/s, %.0f pages/s, peak %.0f MiB (%.0f MiB "
                        "formatted), file %.1f MiB\n",
                        rows, pages, e.name, seconds, rows / seconds, pages / seconds, peakMiB, formattedMiB, fileMiB);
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
    return status;
}
