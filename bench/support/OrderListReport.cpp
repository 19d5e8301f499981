/*
 * Generates a table of orders in SQLite, lays out a grouped report over it, prints that report and
 * checks the result against the same table. The global screen and page sizes are set before a
 * report is built, and the database must be written before the report opens it. Bands are
 * addressed by fixed indexes, and the checks repeat the query's group arithmetic and note format,
 * so a change to the layout or the data often needs one there too.
 */
#include "bench/support/OrderListReport.h"

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzCellPositions.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/export/wzReportPrintPdf.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <iterator>

namespace tabulix::bench {

namespace {

QString databasePath()
{
    return scratchFolder().filePath(QStringLiteral("orders.sqlite"));
}

} // namespace

bool makeOrderDatabase()
{
    // One arg() fills the lowest marker, %1. QString would also take %06d and %07d for markers 6
    // and 7, so a second arg() would damage the SQL printf formats. Row 1 gets 'Customer number
    // 000001', amount 1.25, qty 1, created 2020-01-02 and flag 1.
    return runSqlite3(
        databasePath(),
        QStringLiteral("pragma journal_mode=off; pragma synchronous=off;"
                       "create table orders (id integer primary key, name varchar(40), amount real, qty integer,"
                       " created text, note varchar(80), flag integer);"
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                       " insert into orders select i, 'Customer number ' || printf('%06d', i % 100000),"
                       " (i % 10007) * 1.25, i % 50, date('2020-01-01', '+' || (i % 1500) || ' days'),"
                       " 'Order ' || printf('%07d', i) || ' shipped by road, handle with care please', i % 2 from n;")
            .arg(kOrderListMaxRows));
}

// Resident memory now and at its peak (since the last reset), from the
// kernel's accounting; the peak is reset before every run, after the
// allocator has handed back what it kept from earlier runs, so a run's peak
// is its own and not that of a larger run before it.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The field includes its colon: for "VmHWM:" the line "VmHWM:   5120 kB" gives 5120. A
        // missing field gives 0, as does a file that cannot be opened.
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void resetPeak()
{
    // The kernel sets the peak to what is resident at that moment, so freed memory has to go back
    // first.
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

namespace {

// The text is a caption, an expression or a field name, depending on T. The default top and
// height, 0.5 + 3.5, just fill the 4 mm data band. Returning the object lets a caller override the
// font size or set more.
template <class T>
T *add(TWZBand *band, const QString &text, float left, float width, float top = 0.5f, float height = 3.5f)
{
    auto *object = new T(band);
    object->SetText(text);
    object->SetFontName(QStringLiteral("Arial"));
    object->SetFontSize(8);
    object->SetLeftMM(left);
    object->SetTopMM(top);
    object->SetWidthMM(width);
    object->SetHeightMM(height);
    return object;
}

} // namespace

void buildOrderListReport(TWZReport &report, int rows)
{
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprDatabase, databasePath());
    TwzReportDataOptions &data = *report.DataOptions();
    data.SetConnectionAttrs(&attrs);
    // Integer division puts rows / 100 orders in a group: with 100000 rows, ids 1 to 1000 are
    // group 1 and 1001 starts group 2. rows must be at least 100, or the divisor is 0, and at most
    // kOrderListMaxRows for the table to supply them.
    data.SetDatasetText(QStringLiteral("select id, (id - 1) / %1 + 1 as grp, name, amount, qty, created, note, flag"
                                       " from orders where id <= %2 order by id")
                            .arg(rows / 100)
                            .arg(rows));
    QString error;
    if (!data.OpenDataset(error))
        throw Exception(error);
    data.ActivateDataset();

    for (TWZBand *band : report.Bands)
        band->SetVisible(false);
    const auto show = [&](int index, float height) {
        report.Bands[index]->SetVisible(true);
        report.Bands[index]->SetHeightMM(height);
        return report.Bands[index];
    };
    TWZBand *header = show(0, 14);
    // requireOrderListPages expects a header on every page, the first included.
    header->SetOnFirstPage(true);
    add<TWZLabel>(header, QStringLiteral("Orders by group"), 0, 80, 0.5f, 5)->SetFontSize(12);
    add<TWZExpression>(header, QStringLiteral("'Page ' + to_string(page_number)"), 150, 30)->SetAlign(1);
    // These arrays and fields below run in parallel. Each column ends 1 mm before the next begins,
    // as 14 + 11 = 25 before 26, and the last ends at 180 mm.
    const char *captions[] = {"Id", "Group", "Name", "Amount", "Qty", "Created", "Note", "Flag"};
    const float lefts[] = {0, 14, 26, 64, 84, 94, 112, 172};
    const float widths[] = {13, 11, 37, 19, 9, 17, 59, 8};
    for (int i = 0; i < 8; ++i)
        add<TWZLabel>(header, QString::fromLatin1(captions[i]), lefts[i], widths[i], 9);

    TWZBand *group = show(3, 5);
    group->SetBackgroundColor(QStringLiteral("#C0C0C0"));
    add<TWZExpression>(group, QStringLiteral("'Group ' + to_string(dataset_field_val(1, 'grp'))"), 0, 60);
    report.ReportOptions()->SetGroupingExpression1(QStringLiteral("dataset_field_val(1, 'grp')"));

    TWZBand *rowBand = show(4, 4);
    const char *fields[] = {"id", "grp", "name", "amount", "qty", "created", "note", "flag"};
    for (int i = 0; i < 8; ++i) {
        auto *text = add<TWZDBText>(rowBand, QString::fromLatin1(fields[i]), lefts[i], widths[i]);
        // Column 3 is amount and column 6 is note, so these tests must follow any reordering of
        // the arrays.
        if (i == 3) {
            text->SetMask(QStringLiteral("0.00"));
            text->SetAlign(1);
        }
        if (i == 6) {
            text->SetWordWrap(true);
            text->SetAutoStretch(true);
        }
    }

    TWZBand *footer = show(5, 5);
    add<TWZLabel>(footer, QStringLiteral("Group total"), 26, 37);
    // The second argument separates the group's sum from the grand total below, which passes 0.
    // Left 64 and width 19 put both under the amount column.
    add<TWZExpression>(footer, QStringLiteral("dataset_sum(1, 1, 'amount')"), 64, 19)->SetAlign(1);

    TWZBand *pageFooter = show(8, 6);
    add<TWZLabel>(pageFooter, QStringLiteral("Tabulix order list"), 0, 60);

    TWZBand *totals = show(7, 6);
    add<TWZLabel>(totals, QStringLiteral("Grand total"), 26, 37);
    add<TWZExpression>(totals, QStringLiteral("dataset_sum(1, 0, 'amount')"), 64, 19)->SetAlign(1);
}

QString orderNote(int id)
{
    // Must pad as the SQL printf does: 42 gives "Order 0000042". This is just the start of the
    // stored note.
    return QStringLiteral("Order %1").arg(id, 7, 10, QLatin1Char('0'));
}

void requireOrderListPdf(const QString &file, int rows, int pages)
{
    // The last order and the grand total have to share the last page, so a layout that pushes the
    // totals onto a page of their own stops the run here.
    requirePdf(file, pages,
               {{1, QStringLiteral("Orders by group")},
                {1, QStringLiteral("Page 1")},
                {1, orderNote(1)},
                {pages, QStringLiteral("Page %1").arg(pages)},
                {pages, orderNote(rows)},
                {pages, QStringLiteral("Grand total")}});
    requireOrderListDocument(file, "pdf", rows);
}

void requireOrderListDocument(const QString &file, const char *kind, int rows)
{
    // runTool stops the run when the checker fails, so the print below is reached only after
    // success.
    const QByteArray said = runTool(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral(ORDER_LIST_CHECKER), QString::fromLatin1(kind), file,
                                     databasePath(), QString::number(rows)});
    std::printf("  %s", said.constData());
    std::fflush(stdout);
}

double printOrderList(TWZReport &report, const QString &file, bool asThePreviewPrints)
{
    QElapsedTimer timer;
    timer.start();
    TPrinter &printer = Printer();
    printer.OutputFileName = file;
    printer.Title = QStringLiteral("Orders");
    // As the preview and the command line print: the report's own PDF where
    // the printer takes one, otherwise drawn page by page.
    if (asThePreviewPrints && printer.TakesPdf()) {
        require(PrintReportAsPdf(report, 1, report.PageCount()), QStringLiteral("the print job was stopped"));
        return timer.nsecsElapsed() / 1e9;
    }
    printer.BeginDoc();
    const int pages = report.PageCount();
    for (int page = 1; page <= pages; ++page) {
        report.SetCurrentPage(page);
        report.DrawPage(true, true, page, 100, nullptr, nullptr, nullptr);
        // BeginDoc already opens the first page, so three pages need two NewPage calls.
        if (page != pages)
            printer.NewPage();
    }
    printer.EndDoc();
    return timer.nsecsElapsed() / 1e9;
}

void requireOrderListPages(TWZReport &report, int rows)
{
    const int pages = report.PageCount();
    require(pages > 0, QStringLiteral("%1 rows gave no page").arg(rows));
    // Band records by band index, over every page.
    qint64 bands[TWZPageKindCode::LastBandIndex + 1] = {};
    for (int page = 1; page <= pages; ++page) {
        TwzReportCellPositions boxes;
        report.ReadCellPositions(page, QStringList(), boxes);
        for (int i = 0; i < boxes.Count(); ++i) {
            const TWZPageKindCode kind = boxes.Items(i)->KindCode();
            // The bounds test keeps an unexpected kind code from writing outside bands.
            if (kind.isBand() && kind.code() >= 0 && kind.code() <= TWZPageKindCode::LastBandIndex)
                ++bands[kind.code()];
        }
    }
    // Repeats the query's grouping: 100000 / 1000 = 100 groups. rows must divide evenly by rows /
    // 100, since a last partial group is not counted.
    const int groups = rows / (rows / 100);
    require(bands[4] == rows && bands[3] == groups && bands[5] == groups && bands[7] == 1 && bands[0] == pages
                && bands[8] == pages,
            QStringLiteral("%1 rows on %2 pages gave %3 data bands, %4 group headers, %5 group footers, %6 grand "
                           "totals, %7 page headers, %8 page footers")
                .arg(rows)
                .arg(pages)
                .arg(bands[4])
                .arg(bands[3])
                .arg(bands[5])
                .arg(bands[7])
                .arg(bands[0])
                .arg(bands[8]));
}

void printGrowth(const std::map<int, double> &seconds, const char *what)
{
    for (auto it = seconds.begin(); it != seconds.end(); ++it) {
        // The map is sorted by rows, so each size meets the next larger one. A time of 0 or less
        // cannot be a divisor and ends the list. With 10000 rows in 0.5 s and 100000 in 5.5 s, the
        // line says 11.00 times, linear 10.
        const auto next = std::next(it);
        if (next == seconds.end() || it->second <= 0)
            break;
        std::printf("%s%s rows took %.2f times as long as %s (linear: %g)\n", what,
                    qPrintable(QLocale(QLocale::English).toString(next->first)), next->second / it->second,
                    qPrintable(QLocale(QLocale::English).toString(it->first)), double(next->first) / it->first);
    }
}

int runReportBenchmarks(int argc, char **argv, const std::map<int, double> &seconds)
{
    BenchProgram program;
    program.Application = BenchApplication::Gui;
    program.Prepare = [] {
        setUpReportBench();
        return makeOrderDatabase();
    };
    // seconds is captured by reference, so this sees the times stored while the benchmarks ran.
    program.Finish = [&seconds] {
        printGrowth(seconds, "");
        return 0;
    };
    return runBenchmarkProgram(argc, argv, program);
}

void setUpReportBench()
{
    pinFontSubstitutes();
    RegisterReportModelClasses();
    // 96 dpi is 96 / 25.4 = 3.78 pixels per mm, so A4's 210 x 297 mm comes to 793.7 x 1122.5
    // pixels, rounded to 794 x 1123.
    ScreenPixelsPerInchX = ScreenPixelsPerInchY = 96;
    ScreenPixelsPerMMX = ScreenPixelsPerMMY = float(96 / 25.4);
    DefaultPageWidthPix = 794;
    DefaultPageHeightPix = 1123;
}

} // namespace tabulix::bench
