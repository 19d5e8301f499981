// The data grid over a SQLite table of 100,000 rows and 20 columns: repaints
// of a grid showing 50 rows of 20 columns, and page-downs through the table,
// in frames per second; and fitting 10 columns to the contents of 25,000 and
// 100,000 rows, in rows per second; each with the process's peak memory. Runs on Qt's
// offscreen platform unless a display is set. What each produced is checked
// once: the picture is not blank, the page-downs land on the record whose
// id matches its place, every row it paged through holds every value as
// the table was filled, and each fitted column is as wide as its widest
// text; a wrong result ends the program with status 1.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "wzcommon/controls/wzDBGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

using namespace tabulix;

constexpr int kRows = 100000;
constexpr int kColumns = 20;
constexpr int kVisibleRows = 50;

// The value a row holds in a column: every third a number, the others texts.
QVariant filledValue(int row, int column)
{
    if (column == 0)
        return row;
    return column % 3 == 0 ? QVariant(row * 0.25 + column)
                           : QVariant(QStringLiteral("row %1 col %2").arg(row).arg(column));
}

struct Fixture {
    QTemporaryDir dir;
    TSQLConnection conn;
    TSQLTable table;
    TDataSource source;
    std::unique_ptr<TWZDBGrid> grid;

    explicit Fixture(int rows = kRows, int columnCount = kColumns)
    {
        conn.SetDriverName(QStringLiteral("QSQLITE"));
        conn.DatabaseName = dir.filePath(QStringLiteral("grid.sqlite"));
        conn.Open();
        QStringList columns{QStringLiteral("id integer primary key")};
        for (int c = 1; c < columnCount; ++c)
            columns << (c % 3 == 0 ? QStringLiteral("n%1 double precision").arg(c)
                                   : QStringLiteral("t%1 varchar(30)").arg(c));
        conn.ExecSQL(QStringLiteral("create table rows (%1)").arg(columns.join(QStringLiteral(", "))));
        conn.StartTransaction();
        QSqlQuery q(conn.Database());
        QStringList marks(columnCount, QStringLiteral("?"));
        q.prepare(QStringLiteral("insert into rows values (%1)").arg(marks.join(QLatin1Char(','))));
        for (int r = 0; r < rows; ++r) {
            q.addBindValue(r);
            for (int c = 1; c < columnCount; ++c)
                q.addBindValue(filledValue(r, c));
            q.exec();
        }
        conn.Commit();
        table.SetConnection(&conn);
        table.SetTableName(QStringLiteral("rows"));
        source.SetDataSet(&table);
        table.Open();
        grid = std::make_unique<TWZDBGrid>();
        grid->SetDataSource(&source);
        for (int c = 0; c < grid->ColumnCount(); ++c)
            grid->Columns(c)->SetWidth(70);
        // Tall enough for 50 data rows below the titles, wide enough for 20 columns.
        grid->resize(12 + kColumns * 71 + 4, (kVisibleRows + 2) * (grid->InitRowHeight() + 1) + 4);
    }
};

Fixture &fixture()
{
    static tabulix::bench::KeptFixtures<Fixture> fixtures;
    return fixtures.get(kRows);
}

void BM_RepaintGrid(benchmark::State &state)
{
    Fixture &f = fixture();
    f.table.First();
    QPixmap target(f.grid->viewport()->size());
    for (auto _ : state) {
        f.grid->viewport()->render(&target);
        benchmark::DoNotOptimize(target);
    }
    const QImage picture = target.toImage();
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; ++y)
        for (int x = 0; x < picture.width() && !drawn; ++x)
            drawn = picture.pixel(x, y) != picture.pixel(0, 0);
    tabulix::bench::require(drawn, QStringLiteral("the grid drew a blank picture"));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cells/frame"] = double(f.grid->RowCount() - 1) * kColumns;
    tabulix::bench::reportPeakMemory(state);
}
BENCHMARK(BM_RepaintGrid)->Unit(benchmark::kMillisecond);

// 100 page-downs, each moving the dataset and repainting the grid.
void BM_PageDowns(benchmark::State &state)
{
    Fixture &f = fixture();
    QPixmap target(f.grid->viewport()->size());
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.table.First();
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(f.grid.get(), &key);
            f.grid->viewport()->render(&target);
            ++frames;
        }
    }
    // A hundred pages of about 50 rows each, on the row of that place.
    const int record = f.table.RecNo();
    const int id = f.table.FieldByName(QStringLiteral("id"))->AsInteger();
    tabulix::bench::require(record >= 100 * (kVisibleRows - 2) && record <= 100 * kVisibleRows + 1 && id == record - 1,
                            QStringLiteral("after 100 page-downs the grid is on record %1, id %2").arg(record).arg(id));
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["record"] = record;
    tabulix::bench::reportPeakMemory(state);
    // Every value of every row the grid paged through, as the table was
    // filled, read again untimed through the grid's own dataset.
    int row = 0;
    for (f.table.First(); !f.table.Eof() && row < record; f.table.Next(), ++row) {
        for (int c = 0; c < kColumns; ++c) {
            const QVariant held = f.table.Fields(c)->AsVariant();
            const QVariant filled = filledValue(row, c);
            const bool same = filled.typeId() == QMetaType::QString ? held.toString() == filled.toString()
                                                                    : held.toDouble() == filled.toDouble();
            tabulix::bench::require(same, QStringLiteral("row %1, column %2 reads %3; it was filled with %4")
                                              .arg(row)
                                              .arg(c)
                                              .arg(held.toString(), filled.toString()));
        }
    }
    tabulix::bench::require(row == record, QStringLiteral("the grid's table read %1 of %2 rows").arg(row).arg(record));
}
BENCHMARK(BM_PageDowns)->Unit(benchmark::kMillisecond);

// Every column of a 10-column table fitted to its title and all its texts.
void BM_AutosizeColumns(benchmark::State &state)
{
    const int rows = int(state.range(0));
    static tabulix::bench::KeptFixtures<Fixture> fixtures;
    Fixture &f = fixtures.get(rows, rows, 10);
    for (auto _ : state) {
        f.grid->AutosizeColumns();
        benchmark::DoNotOptimize(f.grid->Columns(1)->Width());
    }
    // Each text column as wide as its widest cell or title, plus the margin.
    for (int c = 1; c < 10; ++c) {
        if (c % 3 == 0)
            continue;
        TColumn *column = f.grid->Columns(c);
        const QFontMetrics metrics(column->Font().toQFont(96));
        int widest = 0;
        for (int r = 0; r < rows; ++r)
            widest = std::max(widest, metrics.horizontalAdvance(QStringLiteral("row %1 col %2").arg(r).arg(c)));
        const int expected = std::min(f.grid->viewport()->width() - 19, widest + 6);
        tabulix::bench::require(column->Width() >= expected,
                                QStringLiteral("column %1 was fitted to %2 pixels; its widest text needs %3")
                                    .arg(c)
                                    .arg(column->Width())
                                    .arg(expected));
    }
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * rows, benchmark::Counter::kIsRate);
    tabulix::bench::reportPeakMemory(state);
}
BENCHMARK(BM_AutosizeColumns)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Widgets;
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
