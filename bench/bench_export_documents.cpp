// Exports of a forward-only SQLite query of ten columns into XML (data
// packet and recordset), XML spreadsheet and RTF files, and of its first
// seven columns (what fits across a landscape page) into PDF files, at
// 30,000 and 100,000 rows. Prints rows per second and the process's peak memory after
// each run; the exporters run one after another, smallest size first, so a
// peak that grows with the rows shows in the line of the run that caused it.
// Each file is then read by an independent reader (Python's XML parser,
// poppler's pdftotext, a plain text scan of the RTF) and must hold every
// row's note once; a wrong file ends the program with status 1.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataexport/wzExportExcelXML.h"
#include "wzcommon/dataexport/wzExportPDF.h"
#include "wzcommon/dataexport/wzExportRTF.h"
#include "wzcommon/dataexport/wzExportXML.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

using namespace tabulix;

namespace {

constexpr int kMaxRows = 100000;

QString databasePath()
{
    return tabulix::bench::scratchFolder().filePath(QStringLiteral("big.sqlite"));
}

bool makeDatabase()
{
    return tabulix::bench::makeBigTable(databasePath(), kMaxRows,
                                        QStringLiteral("'Order note ' || i || ' <shipped> & \"handled\"'"));
}

// Every column, or those that fit across a PDF page.
const QString kAllColumns = QStringLiteral("*");
const QString kPdfColumns = QStringLiteral("id, grp, name, amount, qty, created, note");

// How each file is read back, and what a row's note reads as there.
struct Reader {
    const char *kind;
    QString pattern;
};
const Reader kXmlReader{"xml", QStringLiteral(R"(^Order note (\d+) <shipped> & "handled"$)")};

void exportRows(benchmark::State &state, const char *suffix, const std::function<std::unique_ptr<TWZExport>()> &make,
                const Reader &reader, const QString &columns = kAllColumns)
{
    const int rows = int(state.range(0));
    qint64 bytes = 0;
    for (auto _ : state) {
        TSQLConnection conn;
        conn.SetDriverName(QStringLiteral("QSQLITE"));
        conn.DatabaseName = databasePath();
        conn.Open();
        TSQLQuery query;
        query.SetConnection(&conn);
        query.SetSQL(QStringLiteral("select %1 from big where id <= %2 order by id").arg(columns).arg(rows));
        query.SetUniDirectional(true);
        query.Open();
        std::unique_ptr<TWZExport> e = make();
        e->SetEncoding(QStringLiteral("UTF-8"));
        e->SetSrcDataset(&query);
        e->CheckMappings();
        QString target = tabulix::bench::scratchFolder().filePath(
            QStringLiteral("out_%1.%2").arg(rows).arg(QLatin1String(suffix)));
        // A run the exporter refuses or cancels is this benchmark's error,
        // not the end of the program.
        try {
            e->ExportToFile(target);
        } catch (const Exception &error) {
            state.SkipWithError(error.message().toUtf8().constData());
            return;
        }
        if (e->ExportResult().Fail) {
            state.SkipWithError(e->ExportResult().ErrorMessage.toUtf8().constData());
            return;
        }
        if (e->RowsExported() != rows) {
            state.SkipWithError(
                QStringLiteral("%1 of %2 rows exported").arg(e->RowsExported()).arg(rows).toUtf8().constData());
            return;
        }
        bytes = QFileInfo(target).size();
        state.PauseTiming();
        tabulix::bench::requireNumberedTexts(target, reader.kind, reader.pattern, rows);
        QFile::remove(target);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["MiB written"] = double(bytes) / (1024.0 * 1024.0);
    tabulix::bench::reportPeakMemory(state);
}

void BM_XmlDataPacket(benchmark::State &state)
{
    exportRows(
        state, "packet.xml", [] { return std::make_unique<TWZExport2XML>(); }, kXmlReader);
}

void BM_XmlRecordset(benchmark::State &state)
{
    exportRows(
        state, "recordset.xml",
        [] {
            auto e = std::make_unique<TWZExport2XML>();
            e->SetXMLSchema(2);
            return e;
        },
        kXmlReader);
}

void BM_ExcelXml(benchmark::State &state)
{
    exportRows(
        state, "sheet.xml", [] { return std::make_unique<TWZExport2ExcelXML>(); }, kXmlReader);
}

// The table is held in memory until the colour and font tables are known,
// so this one runs last.
void BM_Rtf(benchmark::State &state)
{
    exportRows(state, "rtf", [] { return std::make_unique<TWZExport2RTF>(); },
               {"text", QStringLiteral(R"(Order note (\d+) <shipped> & "handled")")});
}

// Measures every row before drawing it, and lays out pages as it goes.
void BM_Pdf(benchmark::State &state)
{
    exportRows(
        state, "pdf", [] { return std::make_unique<TWZExport2PDF>(); },
        {"pdf", QStringLiteral(R"(Order note (\d+)\b)")}, kPdfColumns);
}

BENCHMARK(BM_XmlDataPacket)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_XmlRecordset)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExcelXml)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Pdf)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Rtf)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // The PDF writer measures texts with the platform's fonts.
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Gui;
    program.Prepare = makeDatabase;
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
