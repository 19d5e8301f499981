// Rows per second of a 10-column CSV table of 100,000 and 1,000,000 rows
// read through the text driver with a Schema.ini layout (integers, floats,
// dates, text), with the peak memory after each: the file is read in
// pieces, so the peak stays flat. Each pass is checked against what was
// written: its row count, the sums of its integer and float columns, and
// the texts of its last row; a wrong value ends the program with status 1.

#include "bench/support/BenchSupport.h"
#include "platform/data/TextDriver.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// What a pass over the table read: its rows and the sums of its columns.
struct Totals {
    qint64 rows = 0, ids = 0, qty = 0, flags = 0;
    double totals = 0;
    QVariantList last;
};

void requireTable(const tabulix::TTextTableReader &table, const Totals &read, int rows)
{
    using tabulix::bench::require;
    require(table.Columns().size() == 10, QStringLiteral("%1 columns read").arg(table.Columns().size()));
    require(read.rows == rows, QStringLiteral("%1 of %2 rows read").arg(read.rows).arg(rows));
    qint64 expectedQty = 0;
    double expectedTotals = 0;
    for (int i = 0; i < rows; ++i) {
        expectedQty += i % 97;
        expectedTotals += QByteArray::number(i * 1.5).toDouble();
    }
    require(read.ids == qint64(rows) * (rows - 1) / 2, QStringLiteral("the ids sum to %1").arg(read.ids));
    require(read.qty == expectedQty, QStringLiteral("qty sums to %1, expected %2").arg(read.qty).arg(expectedQty));
    require(read.flags == rows / 2, QStringLiteral("%1 flags set").arg(read.flags));
    require(read.totals == expectedTotals,
            QStringLiteral("totals sum to %1, expected %2").arg(read.totals).arg(expectedTotals));
    const QVariantList &last = read.last;
    const int i = rows - 1;
    require(last.size() == 10 && last[4].toString() == QStringLiteral("Name %1").arg(i)
                && last[5].toString() == QStringLiteral("City%1").arg(i % 50)
                && last[7].toString() == QStringLiteral("a, quoted note"),
            QStringLiteral("the last row reads %1").arg(QVariant(last).toStringList().join(u'|')));
}

void BM_ReadCsvTable(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("big.csv"));
    {
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        // Written in pieces, so that the file is no part of the peak memory.
        QByteArray text = "id,qty,price,day,name,city,code,note,flag,total\n";
        for (int i = 0; i < rows; ++i) {
            if (text.size() > (1 << 20)) {
                f.write(text);
                text.clear();
            }
            text += QByteArray::number(i) + ',' + QByteArray::number(i % 97) + ',' + QByteArray::number(i * 0.25) + ','
                + "2024-0" + QByteArray::number(1 + i % 9) + "-1" + QByteArray::number(i % 9) + ",\"Name "
                + QByteArray::number(i) + "\",City" + QByteArray::number(i % 50) + ",C" + QByteArray::number(i % 1000)
                + ",\"a, quoted note\"," + QByteArray::number(i % 2) + ',' + QByteArray::number(i * 1.5) + '\n';
        }
        f.write(text);
        QFile ini(dir.filePath(QStringLiteral("Schema.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[big.csv]\nColNameHeader=True\nFormat=CSVDelimited\nCol1=id Integer\nCol2=qty Integer\n"
                  "Col3=price Float\nCol4=day Date\nCol5=name Char Width 40\nCol6=city Char Width 20\n"
                  "Col7=code Char Width 8\nCol8=note Char Width 40\nCol9=flag Bit\nCol10=total Float\n");
    }
    tabulix::TTextTableLayout layout;
    tabulix::ReadTextTableSchema(csv, layout);
    for (auto _ : state) {
        // Opened (every value checked) and read row by row, as the text
        // dataset reads it.
        tabulix::TTextTableReader table(csv, layout);
        Totals read;
        QVariantList row;
        while (table.Next(row)) {
            ++read.rows;
            read.ids += row[0].toLongLong();
            read.qty += row[1].toLongLong();
            read.flags += row[8].toBool() ? 1 : 0;
            read.totals += row[9].toDouble();
            read.last = row;
        }
        state.PauseTiming();
        requireTable(table, read, rows);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    tabulix::bench::reportPeakMemory(state);
}

} // namespace

BENCHMARK(BM_ReadCsvTable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
