// The data grid's single-record view over a SQLite table of 1,001 rows of
// 100 or 200 columns: 1,000 scrolls through the table, each refreshing every
// value of the view, in scrolls per second and values per second, with the
// process's peak memory. Runs on Qt's offscreen platform unless a display is
// set. After the timed scrolls the view is scrolled once more through the
// same records, untimed, and every value it shows is checked against the
// values the table was filled with; a wrong one ends the program with
// status 1.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/controls/wzDBGridEx.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

using namespace tabulix;

constexpr int kRows = 1001;
constexpr int kScrolls = 1000;

// The value a row holds in a column: every fourth a number, the others texts.
QVariant filledValue(int row, int column)
{
    if (column == 0)
        return row;
    return column % 4 == 0 ? QVariant(row * 0.5 + column)
                           : QVariant(QStringLiteral("row %1 col %2").arg(row).arg(column));
}

struct Fixture {
    QTemporaryDir dir;
    TSQLConnection conn;
    TSQLTable table;
    TDataSource source;
    std::unique_ptr<QWidget> host;
    TwzDBGridEx *grid = nullptr;

    explicit Fixture(int columnCount)
    {
        conn.SetDriverName(QStringLiteral("QSQLITE"));
        conn.DatabaseName = dir.filePath(QStringLiteral("view.sqlite"));
        conn.Open();
        QStringList columns{QStringLiteral("id integer primary key")};
        for (int c = 1; c < columnCount; ++c)
            columns << (c % 4 == 0 ? QStringLiteral("n%1 double precision").arg(c)
                                   : QStringLiteral("t%1 varchar(30)").arg(c));
        conn.ExecSQL(QStringLiteral("create table rows (%1)").arg(columns.join(QStringLiteral(", "))));
        conn.StartTransaction();
        QSqlQuery q(conn.Database());
        const QStringList marks(columnCount, QStringLiteral("?"));
        q.prepare(QStringLiteral("insert into rows values (%1)").arg(marks.join(QLatin1Char(','))));
        for (int r = 0; r < kRows; ++r) {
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
        host = std::make_unique<QWidget>();
        host->resize(1000, 600);
        auto *layout = new QVBoxLayout(host.get());
        grid = new TwzDBGridEx(host.get());
        layout->addWidget(grid);
        grid->SetDataSource(&source);
        host->show();
        grid->SetSingleRecordView(true);
    }
};

void BM_RecordViewScrolls(benchmark::State &state)
{
    const int columns = int(state.range(0));
    static tabulix::bench::KeptFixtures<Fixture> fixtures;
    Fixture &f = fixtures.get(columns, columns);
    TwzStringDBGrid *view = f.grid->SingleRecordViewGrid();
    for (auto _ : state) {
        state.PauseTiming();
        f.table.First();
        state.ResumeTiming();
        for (int i = 0; i < kScrolls; ++i)
            f.table.Next();
        benchmark::DoNotOptimize(view->Cells(1, 1));
    }
    if (view->Cells(1, 1) != QString::number(kScrolls))
        state.SkipWithError("the view did not follow the record");
    // Every value of every record the scrolls showed: one row of the view a
    // column, its value in the view's second column.
    f.table.First();
    for (int r = 0; r <= kScrolls; ++r, f.table.Next()) {
        for (int c = 0; c < columns; ++c) {
            const QString shown = view->Cells(1, c + 1);
            const QVariant want = filledValue(r, c);
            double number = 0;
            const bool same = want.typeId() == QMetaType::QString
                                  ? shown == want.toString()
                                  : TryStrToFloat(shown, number) && number == want.toDouble();
            tabulix::bench::require(same, QStringLiteral("record %1, column %2 shows \"%3\"; the table holds %4")
                                              .arg(r)
                                              .arg(c)
                                              .arg(shown, want.toString()));
        }
    }
    state.counters["scrolls/s"] = benchmark::Counter(double(state.iterations()) * kScrolls,
                                                     benchmark::Counter::kIsRate);
    state.counters["values/s"] = benchmark::Counter(double(state.iterations()) * kScrolls * columns,
                                                    benchmark::Counter::kIsRate);
    state.counters["rows"] = view->RowCount();
    tabulix::bench::reportPeakMemory(state);
}
BENCHMARK(BM_RecordViewScrolls)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Widgets;
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
