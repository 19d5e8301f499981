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
// their rows). Last, the pipelined run with a link on every order (10,000
// and 100,000 rows), each link found by pdfinfo on its page, with its time
// and peak memory (the links go out with their pages, so ten times the
// links should not raise the peak).

#include "bench/support/BenchSupport.h"
#include "bench/support/OrderListReport.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/export/wzReportExportPdf.h"
#include "wzreport/export/wzReportPdfPipeline.h"

#include <QDateTime>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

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
// after the timed part when `checkPages` is set; each order links to its
// own address when `linked` is.
double pipelinedRun(int rows, const QString &file, double &peakMiB, int &pages, bool checkPages, bool linked = false)
{
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    TWZReport report;
    tabulix::bench::buildOrderListReport(report, rows);
    if (linked)
        qobject_cast<TWZPrintable *>(report.Bands[4]->Components(0))
            ->SetHyperLink(QStringLiteral("='https://example.org/order/' + to_string(dataset_field_val(1, 'id'))"));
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

// Every order's link, once, on pages in the orders' order.
void requireOrderLinks(const QString &file, int rows)
{
    const QByteArray urls = tabulix::bench::runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-url"), file});
    const QByteArray prefix = "https://example.org/order/";
    std::vector<int> pageOf(size_t(rows) + 1, 0);
    int links = 0;
    // A line at a time, not a list of a line for every order.
    for (qsizetype at = 0, end = 0; at < urls.size(); at = end + 1) {
        end = urls.indexOf('\n', at);
        if (end < 0)
            end = urls.size();
        const QByteArray line = urls.mid(at, end - at);
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() != 3 || !parts[2].startsWith(prefix))
            continue;
        const int id = parts[2].mid(prefix.size()).toInt();
        tabulix::bench::require(id >= 1 && id <= rows && pageOf[size_t(id)] == 0 && parts[0].toInt() >= 1,
                                QStringLiteral("a wrong order link: %1").arg(QString::fromLatin1(line)));
        pageOf[size_t(id)] = parts[0].toInt();
        ++links;
    }
    tabulix::bench::require(links == rows, QStringLiteral("%1 order links for %2 orders").arg(links).arg(rows));
    tabulix::bench::require(std::is_sorted(pageOf.begin() + 1, pageOf.end()),
                            QStringLiteral("the order links are not on their orders' pages"));
}

void BM_ReportToPdfLinks(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString file = tabulix::bench::scratchFolder().filePath(QStringLiteral("orders-linked.pdf"));
    double seconds = 0, peakMiB = 0;
    int pages = 0;
    for (auto _ : state)
        seconds = pipelinedRun(rows, file, peakMiB, pages, false, true);
    requireOrderLinks(file, rows);
    state.SetItemsProcessed(int64_t(state.iterations()) * rows);
    state.counters["links"] = rows;
    state.counters["pages"] = pages;
    state.counters["pipelined_peak_MiB"] = peakMiB;
    tabulix::bench::reportPeakMemory(state);
    std::printf("%d rows with a link each, %d pages: pipelined run %.2f s, peak %.0f MiB\n", rows, pages, seconds,
                peakMiB);
    std::fflush(stdout);
}

BENCHMARK(BM_ReportToPdf)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(tabulix::bench::kOrderListMaxRows)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportToPdfLinks)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return tabulix::bench::runReportBenchmarks(argc, argv, gSeconds);
}
