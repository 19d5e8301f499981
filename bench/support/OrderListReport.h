#pragma once

// The order list report of the report benchmarks, over a generated SQLite
// table of up to 1,000,000 orders: A4 portrait in 8 pt sans; a page header
// with the title, the page number and the column captions; a grey group
// header on grp (100 groups); a data band of eight fields (the note
// word-wrapped); a group footer with the group's sum of amount; a page
// footer; a report footer with the grand total.

#include <QByteArray>
#include <QString>

#include <map>

namespace tabulix {
class TWZReport;
}

namespace tabulix::bench {

constexpr int kOrderListMaxRows = 1000000;

// Pins the screen to 96 dpi, A4 and the substitute fonts, and registers the
// report classes; call once with the application made.
void setUpReportBench();
// Writes the orders table into the run's scratch folder; false on failure.
bool makeOrderDatabase();
// The report over the first `rows` orders, with its data open.
void buildOrderListReport(TWZReport &report, int rows);

// Checks the formatted pages of the report over `rows` orders: a data band
// per order, a group header and footer per group, one grand total. Stops
// the run when they are wrong. Call before the preview is unloaded.
void requireOrderListPages(TWZReport &report, int rows);
// The note of an order as the data band prints it (word-wrapped after it).
QString orderNote(int id);
// Checks a PDF of the report over `rows` orders in `pages` pages: the
// title, page numbers, the first and last order and the grand total where
// they belong, then its whole content as requireOrderListDocument does.
// Stops the run when one is wrong.
void requireOrderListPdf(const QString &file, int rows, int pages);
// Checks a document of the report ("pdf", "xlsx" or "html") against the
// orders table: every order of the first `rows` exactly once with its own
// values, every group total and the grand total as SQLite sums them.
// Prints what it checked; stops the run when something is wrong.
void requireOrderListDocument(const QString &file, const char *kind, int rows);
// Prints the formatted pages on the process printer into a PDF file;
// seconds taken. Drawn page by page through Qt's PDF printer, or, asked to
// print as the preview and the command line do, as the report's own PDF
// document wherever the printer takes one.
double printOrderList(TWZReport &report, const QString &file, bool asThePreviewPrints = false);

// Prints the time of each size in `seconds` (rows -> seconds) against the
// next smaller one beside the ratio of their rows, which linear time keeps
// it near; `what` starts each line.
void printGrowth(const std::map<int, double> &seconds, const char *what);
// The main program of a report benchmark: the application, the screen, the
// database, the benchmarks; then the growth of the times in `seconds` as
// printGrowth prints it.
int runReportBenchmarks(int argc, char **argv, const std::map<int, double> &seconds);

// Resident memory from the kernel's accounting ("VmRSS:", "VmHWM:") in
// KiB, and a reset of the peak.
qint64 statusKiB(const char *field);
void resetPeak();

} // namespace tabulix::bench
