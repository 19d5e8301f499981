// The data grid's copy of selected rows: Ctrl+A and Ctrl+C on a multi-select
// row-select grid over a SQLite table of 100,000 rows, beside the sqlite3
// program writing the same rows tab-separated. Prints rows per second of
// both, their ratio, whether the two texts are equal (line ends aside), and
// the process's peak memory; exits 1 when the texts differ. Runs on Qt's offscreen platform.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/os/Clipboard.h"
#include "wzcommon/controls/wzDBGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using namespace tabulix;

// Serves as the number of rows inserted, the expected selection count and the factor in both
// rates, so the two benchmarks stay comparable when it changes.
constexpr int kRows = 100000;

// Members are destroyed in reverse order: the grid goes first, then the source, table and
// connection, and the temporary directory holding the database file last. Keep the declaration
// order.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    TSQLConnection conn;
    TSQLTable table;
    TDataSource source;
    std::unique_ptr<TWZDBGrid> grid;

    Fixture()
    {
        path = dir.filePath(QStringLiteral("rows.sqlite"));
        conn.SetDriverName(QStringLiteral("QSQLITE"));
        conn.DatabaseName = path;
        conn.Open();
        conn.ExecSQL(QStringLiteral("create table rows (id integer primary key, name varchar(30), qty integer)"));
        // One transaction around all the inserts spares SQLite a commit for each row.
        conn.StartTransaction();
        QSqlQuery q(conn.Database());
        q.prepare(QStringLiteral("insert into rows values (?, ?, ?)"));
        for (int r = 1; r <= kRows; ++r) {
            // Values bind by position, so these calls must follow the column order. Row 978, for
            // example, becomes 978, item_978, 1.
            q.addBindValue(r);
            q.addBindValue(QStringLiteral("item_%1").arg(r));
            q.addBindValue(r % 977);
            q.exec();
        }
        conn.Commit();
        table.SetConnection(&conn);
        table.SetTableName(QStringLiteral("rows"));
        source.SetDataSet(&table);
        table.Open();
        grid = std::make_unique<TWZDBGrid>();
        grid->resize(400, 300);
        grid->SetDataSource(&source);
        grid->SetDBOptions(grid->DBOptions() | dgMultiSelect | dgRowSelect);
    }
};

// Made on first use and freed before the application goes.
std::unique_ptr<Fixture> gFixture;

// Both benchmarks call this before their loops, so creating and filling the table stays out of the
// measured time.
Fixture &fixture()
{
    if (!gFixture)
        gFixture = std::make_unique<Fixture>();
    return *gFixture;
}

// These four carry results from the benchmark functions to the final comparison in main; a rate
// still at 0 means that its benchmark set no result.
double gGridRowsPerSecond = 0;
double gSqliteRowsPerSecond = 0;
QString gGridText;
QString gSqliteText;

// sendEvent delivers synchronously, so the widget's handlers have returned by the time the caller
// reads its timer.
void press(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &up);
}

// Clearing the selection and going back to the first record happen before the stopwatch starts, so
// they count in the benchmark library's own loop time but not in gGridRowsPerSecond.
void BM_GridSelectAllAndCopy(benchmark::State &state)
{
    Fixture &f = fixture();
    double seconds = 0;
    double selecting = 0;
    for (auto _ : state) {
        f.grid->ClearSelectedRows();
        f.table.First();
        QElapsedTimer timer;
        timer.start();
        press(f.grid.get(), Qt::Key_A, Qt::ControlModifier);
        // The timer keeps running, so the selection time is also part of the total added below.
        selecting += timer.nsecsElapsed() / 1e9;
        press(f.grid.get(), Qt::Key_C, Qt::ControlModifier);
        gGridText = clipboardText();
        seconds += timer.nsecsElapsed() / 1e9;
    }
    state.counters["select_ms"] = selecting * 1000 / double(state.iterations());
    if (f.grid->SelectedRowCount() != kRows)
        state.SkipWithError("Ctrl+A did not select every row");
    // Three iterations taking 1.5 seconds together give 100000 * 3 / 1.5 = 200,000 rows per
    // second.
    gGridRowsPerSecond = kRows * double(state.iterations()) / seconds;
    state.SetItemsProcessed(state.iterations() * kRows);
    tabulix::bench::reportPeakMemory(state);
}

// The measured time covers starting the process, running the query and decoding its output, not
// the query alone.
void BM_Sqlite3Tsv(benchmark::State &state)
{
    Fixture &f = fixture();
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess sqlite;
        // The tab separator, column order and sorting by id matter, because main compares this
        // output with the grid's text character by character.
        sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-separator"), QStringLiteral("\t"), f.path,
                                                QStringLiteral("select id, name, qty from rows order by id")});
        // The wait is limited to ten minutes and also fails if the program can't be started.
        // Returning here skips setting the rate.
        if (!sqlite.waitForFinished(600000) || sqlite.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        gSqliteText = QString::fromUtf8(sqlite.readAllStandardOutput());
        seconds += timer.nsecsElapsed() / 1e9;
    }
    gSqliteRowsPerSecond = kRows * double(state.iterations()) / seconds;
    state.SetItemsProcessed(state.iterations() * kRows);
    tabulix::bench::reportPeakMemory(state);
}

} // namespace

// A fixed count keeps the library from choosing its own number of repeats for these long runs.
BENCHMARK(BM_GridSelectAllAndCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sqlite3Tsv)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Widgets;
    program.Finish = [] {
        int status = 0;
        // If only one benchmark ran, there is nothing to compare and the status stays 0.
        if (gGridRowsPerSecond > 0 && gSqliteRowsPerSecond > 0) {
            QString grid = gGridText;
            grid.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            const bool equal = grid == gSqliteText;
            std::printf("rows per second copying %d selected rows: grid %.0f, sqlite3 %.0f; ratio %.2f; texts %s\n",
                        kRows, gGridRowsPerSecond, gSqliteRowsPerSecond, gGridRowsPerSecond / gSqliteRowsPerSecond,
                        equal ? "equal" : "differ");
            if (!equal) {
                std::fprintf(stderr, "\nBENCHMARK CHECK FAILED: the grid's copy differs from sqlite3's rows\n");
                status = 1;
            }
        }
        // The grid is a widget and must be destroyed while the application object exists; left to
        // static destruction, it would go only after main returns.
        gFixture.reset();
        return status;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
