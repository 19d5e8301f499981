// Rows per second of a 10-column CSV table of 100,000 and 1,000,000 rows
// read through the text driver with a Schema.ini layout (integers, floats,
// dates, text), with the peak memory after each: the file is read in
// pieces, so the peak stays flat. Each pass is checked against what was
// written: its row count, the sums of its integer and float columns, the
// texts of its last row, and every value of every row, each folded with its
// row's id into its column's figure; a wrong value ends the program with
// status 1.

#include "bench/support/BenchSupport.h"
#include "platform/data/TextDriver.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <array>
#include <cstring>

namespace {

// The values row i was written with, as the layout reads them: the reals
// in the six digits the file holds them in.
QVariantList writtenRow(int i)
{
    return {qlonglong(i), qlonglong(i % 97), QByteArray::number(i * 0.25).toDouble(),
            // A date as the days since 1899-12-30 that a date value counts.
            double(QDate(1899, 12, 30).daysTo(QDate(2024, 1 + i % 9, 10 + i % 9))), QStringLiteral("Name %1").arg(i),
            QStringLiteral("City%1").arg(i % 50), QStringLiteral("C%1").arg(i % 1000), QStringLiteral("a, quoted note"),
            i % 2 != 0, QByteArray::number(i * 1.5).toDouble()};
}

// One value as a number, by its column's kind, bound to its row's id and
// column so that a value in the wrong row or column counts as wrong.
quint64 boundFigure(qint64 id, int column, const QVariant &v)
{
    quint64 figure = 0;
    switch (column) {
    case 0:
    case 1: figure = quint64(v.toLongLong()); break;
    case 2:
    case 3:
    case 9: {
        const double d = v.toDouble();
        std::memcpy(&figure, &d, sizeof figure);
        break;
    }
    case 8: figure = v.toBool() ? 1 : 0; break;
    default: figure = quint64(qHash(v.toString(), 0)); break;
    }
    if (!v.isValid())
        figure = 0x6e756c6cULL;
    quint64 z = figure + quint64(id) * 0x9E3779B97F4A7C15ULL + quint64(column + 1) * 0xD1B54A32D192ED03ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

using ColumnFigures = std::array<quint64, 10>;

void addRow(ColumnFigures &figures, const QVariantList &row)
{
    const qint64 id = row.value(0).toLongLong();
    for (int c = 0; c < 10; ++c)
        figures[size_t(c)] += boundFigure(id, c, row.value(c));
}

// What a pass over the table read: its rows and the sums of its columns.
struct Totals {
    qint64 rows = 0, ids = 0, qty = 0, flags = 0;
    double totals = 0;
    QVariantList last;
    ColumnFigures figures{};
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
    ColumnFigures written{};
    for (int r = 0; r < rows; ++r)
        addRow(written, writtenRow(r));
    for (int c = 0; c < 10; ++c)
        require(read.figures[size_t(c)] == written[size_t(c)],
                QStringLiteral("column %1 (%2) holds a value that was not written in its row")
                    .arg(c + 1)
                    .arg(table.Columns().value(c).Name));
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
                    + QByteArray::number(i) + "\",City" + QByteArray::number(i % 50) + ",C"
                    + QByteArray::number(i % 1000) + ",\"a, quoted note\"," + QByteArray::number(i % 2) + ','
                    + QByteArray::number(i * 1.5) + '\n';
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
            addRow(read.figures, row);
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
