// Printing a data grid over a SQLite table of six columns on A4 at 600
// pixels per inch: every page into a PDF file for 20,000 and 60,000 rows,
// and laying the row pages out (FormatPages) for 100,000 and 300,000 rows,
// in rows per second, with the process's peak memory after each run. Runs
// on Qt's offscreen platform. Each PDF is read by poppler's tools: its page
// count, the title, every row's id once, and every printed value of every
// row against the table; a wrong file ends the program with status 1.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/graphics/Printer.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "wzcommon/controls/wzDBGrid.h"
#include "wzcommon/dataexport/wzDBGridPrint.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace tabulix;

constexpr int kMaxRows = 300000;

QString databasePath()
{
    return tabulix::bench::scratchFolder().filePath(QStringLiteral("grid.sqlite"));
}

bool makeDatabase()
{
    const QString script =
        QStringLiteral(
            "pragma journal_mode=off; pragma synchronous=off;"
            "create table rows (id integer primary key, name varchar(40), amount real, created text,"
            " note varchar(60), code varchar(8));"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
            " insert into rows select i, 'Customer ' || (i % 5000), (i % 10007) * 1.25,"
            " date('2020-01-01', '+' || (i % 1500) || ' days'), 'Order note ' || i, printf('C%05d', i % 100000)"
            " from n;")
            .arg(kMaxRows);
    return tabulix::bench::runSqlite3(databasePath(), script);
}

// An A4 laser printer of 600 pixels per inch.
void installPrinter()
{
    auto backend = tabulix::test::officePrinters();
    for (tabulix::test::FakePrinter &p : backend->printers)
        p.resolution = 600;
    SetPrinterBackend(std::move(backend));
}

// Every printed row against the table as Python's own SQLite module reads it:
// its id, name, amount and note, and its code (the date column is a memo,
// printed as its placeholder). pdftotext may put columns that touch into
// one word, so blanks do not count.
const char *const kPrintedRowsScript = R"py(
import re, sqlite3, subprocess, sys
pdf, db, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
text = subprocess.run(['pdftotext', pdf, '-'], capture_output=True, check=True).stdout.decode('utf-8')
# A row: id, name, amount, the memo's placeholder, then the note with the
# code after the note's first line.
flat = re.sub(r'\s+', '', text)
printed = flat.count('(WIDEMEMO)')
if printed != rows:
    sys.exit(f'{printed} rows printed; the table has {rows}')
at = 0
for key, name, amount, note, code in sqlite3.connect(db).execute(
        'select id, name, amount, note, code from rows where id <= ? order by id', (rows,)):
    head = f'{key}{name}{amount:.15g}(WIDEMEMO)'.replace(' ', '')
    note = note.replace(' ', '')
    found = flat.find(head, at)
    tail = flat[found + len(head):found + len(head) + len(note) + len(code)]
    if found < 0 or code not in tail or tail.replace(code, '', 1) != note:
        sys.exit(f'row {key} ({name}, {amount:.15g}, {note}, {code}) is not printed as the table holds it')
    at = found + len(head)
)py";

void requirePrintedAsTheTableHoldsThem(const QString &pdf, int rows)
{
    tabulix::bench::runTool(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"), QString::fromLatin1(kPrintedRowsScript), pdf, databasePath(),
                             QString::number(rows)});
}

struct Grid {
    TSQLConnection conn;
    TSQLQuery query;
    TDataSource source;
    TWZDBGrid grid;
    TWZDBGridPrint printer;

    explicit Grid(int rows)
    {
        conn.SetDriverName(QStringLiteral("QSQLITE"));
        conn.DatabaseName = databasePath();
        conn.Open();
        query.SetConnection(&conn);
        query.SetSQL(QStringLiteral("select * from rows where id <= %1 order by id").arg(rows));
        source.SetDataSet(&query);
        grid.SetDataSource(&source);
        query.Open();
        printer.SetDBGrid(&grid);
        printer.PixelsPerInch = 96;
        printer.PrnPixelsPerInchX = printer.PrnPixelsPerInchY = Printer().PixelsPerInchX();
        printer.SetPrintCellBorders(true);
        printer.SetAlternateRowColor(clSilver);
        printer.SetTitle(QStringLiteral("Orders"));
    }
};

void BM_GridPrintFormatPages(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<Grid>(rows);
        state.ResumeTiming();
        g->printer.FormatPages(false);
        benchmark::DoNotOptimize(g->printer.PageCount());
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    tabulix::bench::reportPeakMemory(state);
}

void BM_GridPrintToPdf(benchmark::State &state)
{
    const int rows = int(state.range(0));
    qint64 bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<Grid>(rows);
        const QString target = tabulix::bench::scratchFolder().filePath(QStringLiteral("grid_%1.pdf").arg(rows));
        Printer().OutputFileName = target;
        state.ResumeTiming();
        g->printer.Print(1, 1, 1, false);
        state.PauseTiming();
        Printer().OutputFileName.clear();
        pages = g->printer.PageCount();
        bytes = QFileInfo(target).size();
        tabulix::bench::requirePdf(target, pages, {{1, QStringLiteral("Orders")}});
        // Each row's id before its customer's name (the note is cut to its
        // column's width).
        tabulix::bench::requireNumberedTexts(target, "pdf", QStringLiteral(R"(^(\d+) Customer \d+)"), rows);
        requirePrintedAsTheTableHoldsThem(target, rows);
        QFile::remove(target);
        g.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["pages"] = pages;
    state.counters["MiB written"] = double(bytes) / (1024.0 * 1024.0);
    tabulix::bench::reportPeakMemory(state);
}

// Printing first, so its peak memory is its own and not the layout's of
// more rows.
BENCHMARK(BM_GridPrintToPdf)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GridPrintFormatPages)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Widgets;
    program.Prepare = [] {
        if (!makeDatabase())
            return false;
        installPrinter();
        return true;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
