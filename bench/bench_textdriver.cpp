// Rows per second of a 100,000-row, 10-column CSV table read through the
// text driver with a Schema.ini layout (integers, floats, dates, text).

#include "bench/support/BenchSupport.h"
#include "platform/data/TextDriver.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

void BM_ReadCsvTable(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("big.csv"));
    {
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        QByteArray text = "id,qty,price,day,name,city,code,note,flag,total\n";
        for (int i = 0; i < rows; ++i)
            text += QByteArray::number(i) + ',' + QByteArray::number(i % 97) + ',' + QByteArray::number(i * 0.25) + ','
                + "2024-0" + QByteArray::number(1 + i % 9) + "-1" + QByteArray::number(i % 9) + ",\"Name "
                + QByteArray::number(i) + "\",City" + QByteArray::number(i % 50) + ",C" + QByteArray::number(i % 1000)
                + ",\"a, quoted note\"," + QByteArray::number(i % 2) + ',' + QByteArray::number(i * 1.5) + '\n';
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
        tabulix::TTextTableReader table(csv, layout);
        benchmark::DoNotOptimize(table.Rows().size());
    }
    state.SetItemsProcessed(state.iterations() * rows);
    tabulix::bench::reportPeakMemory(state);
}

} // namespace

BENCHMARK(BM_ReadCsvTable)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
