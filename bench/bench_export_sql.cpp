// Data scripts of long texts: 200 and 1,000 rows, each with a memo of 40,000
// characters (ASCII with quotes and line ends, Cyrillic, accented Latin in
// turn) and a large exact decimal, exported as INSERTs for Firebird (pieces
// of at most 8,000 bytes joined as text blobs) and for Oracle (TO_CLOB
// pieces of at most 4,000 bytes, each line within the 2,499 bytes of its
// script tool). Prints rows per second and the peak memory. Each script is
// read back once, outside the timings: each row's decimal literal must be
// the decimal's text digit for digit, and its memo expression, evaluated,
// must give the memo again; else the program ends with status 1.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/MemDataSet.h"
#include "tests/support/SqlLiteralEvaluator.h"
#include "wzcommon/dataexport/wzExportSQL.h"

#include <QBuffer>

#include <memory>

using namespace tabulix;

namespace {

QString memoOf(int row)
{
    static const QString units[] = {QStringLiteral("it's a line of the memo\r\n"), QStringLiteral("Жизнь и 'слово' "),
                                    QStringLiteral("éàüç ôñ ")};
    QString text = QStringLiteral("%1 ").arg(row);
    const QString &unit = units[row % 3];
    while (text.size() < 40000)
        text += unit;
    text.truncate(40000);
    return text;
}

// The decimals have as many digits as the dialect's numeric holds, 10 of
// them places: 30 for Oracle, 18 for Firebird 3. Every digit changes with
// the row, every other one is negative, and none is a double's text.
constexpr int kScale = 10;
int decimalDigitsOf(TDBDrv drv)
{
    return drv == ddFB ? 18 : 30;
}

QString decimalOf(int row, int digits)
{
    QString text = row % 2 ? QStringLiteral("-") : QString();
    quint64 x = quint64(row) * 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < digits; ++i) {
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9ull;
        const int digit = int((x >> 33) % 10);
        text += QChar(QLatin1Char(char('0' + (i == 0 && digit == 0 ? 1 : digit))));
        if (i == digits - kScale - 1)
            text += QLatin1Char('.');
    }
    return text;
}

std::unique_ptr<TMemDataSet> table(int rows, TDBDrv drv)
{
    auto ds = std::make_unique<TMemDataSet>();
    ds->AddFieldDef(QStringLiteral("id"), ftInteger, 0);
    ds->AddFieldDef(QStringLiteral("amount"), ftFMTBcd, kScale).Precision = decimalDigitsOf(drv);
    ds->AddFieldDef(QStringLiteral("note"), ftMemo, 0);
    ds->CreateDataSet();
    for (int row = 1; row <= rows; ++row) {
        ds->Append();
        ds->FieldByName(QStringLiteral("id"))->SetValue(row);
        ds->FieldByName(QStringLiteral("amount"))->SetValue(decimalOf(row, decimalDigitsOf(drv)));
        ds->FieldByName(QStringLiteral("note"))->SetValue(memoOf(row));
        ds->Post();
    }
    ds->First();
    return ds;
}

QByteArray script(TDataSet &ds, TDBDrv drv)
{
    TWZExport2SQL e;
    e.SetTargetDBType(drv);
    e.SetIncludeMemo(true);
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    e.SetSrcDataset(&ds);
    e.CheckMappings();
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    e.ExportToStream(out);
    return out.data();
}

void checkScript(TDBDrv drv, const char *name)
{
    const int rows = 30;
    auto ds = table(rows, drv);
    QString memos;
    for (int row = 1; row <= rows; ++row)
        memos += memoOf(row);
    // Each row's statement is "VALUES (<id>, <decimal>, <memo>);".
    const QString text = QString::fromUtf8(script(*ds, drv));
    QString joined;
    int row = 0;
    for (qsizetype at = text.indexOf(QLatin1String("VALUES (")); at >= 0;
         at = text.indexOf(QLatin1String("VALUES ("), at)) {
        ++row;
        at = text.indexOf(QLatin1String(", "), at) + 2;
        const qsizetype decimalEnd = text.indexOf(QLatin1String(", "), at);
        const QString decimal = text.mid(at, decimalEnd - at);
        tabulix::bench::require(decimal == decimalOf(row, decimalDigitsOf(drv)),
                                QStringLiteral("the %1 script writes row %2's decimal %3 as %4")
                                    .arg(QLatin1String(name))
                                    .arg(row)
                                    .arg(decimalOf(row, decimalDigitsOf(drv)), decimal));
        at = decimalEnd + 2;
        const qsizetype end = text.indexOf(QLatin1String(");"), at);
        joined += test::SqlLiteralEvaluator(text.mid(at, end - at)).all();
        at = end;
    }
    tabulix::bench::require(
        row == rows, QStringLiteral("the %1 script has %2 rows, not %3").arg(QLatin1String(name)).arg(row).arg(rows));
    tabulix::bench::require(joined == memos,
                            QStringLiteral("the %1 script's literals do not give the memos").arg(QLatin1String(name)));
    // Oracle's script tool takes lines of at most 2,499 bytes.
    if (drv == ddORA) {
        for (const QString &line : text.split(QStringLiteral("\r\n")))
            tabulix::bench::require(line.toUtf8().size() <= 2499, QStringLiteral("an Oracle line is too long"));
    }
}

void exportRows(benchmark::State &state, TDBDrv drv)
{
    const int rows = int(state.range(0));
    auto ds = table(rows, drv);
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = script(*ds, drv).size();
    tabulix::bench::require(bytes > qint64(rows) * 40000, QStringLiteral("a script is shorter than its memos"));
    state.SetItemsProcessed(state.iterations() * rows);
    tabulix::bench::reportPeakMemory(state);
}

void BM_FirebirdLongTexts(benchmark::State &state)
{
    exportRows(state, ddFB);
}

void BM_OracleLongTexts(benchmark::State &state)
{
    exportRows(state, ddORA);
}

BENCHMARK(BM_FirebirdLongTexts)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OracleLongTexts)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Core;
    program.Prepare = [] {
        checkScript(ddFB, "Firebird");
        checkScript(ddORA, "Oracle");
        return true;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
