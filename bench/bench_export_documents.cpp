// Exports of a forward-only SQLite query of ten columns into XML (data
// packet and recordset), XML spreadsheet and RTF files, and of its first
// seven columns (what fits across a landscape page) into PDF files, at
// 30,000 and 100,000 rows. Prints rows per second and the process's peak memory after
// each run; the exporters run one after another, smallest size first, so a
// peak that grows with the rows shows in the line of the run that caused it.
// Each file is then read by an independent reader (Python's XML parser,
// poppler's pdftotext, a plain text scan of the RTF) and must hold every
// row's note once, and every value of every row as the table holds it; a
// wrong file ends the program with status 1.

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

// How each file is read back, and what a row's note reads as there; and how
// its rows are read for every value.
struct Reader {
    const char *kind;
    QString pattern;
    const char *rows;
};
const QString kXmlNote = QStringLiteral(R"(^Order note (\d+) <shipped> & "handled"$)");

// Every value of every row of a file against the table as Python's own
// SQLite module reads it, the rows in the order of their ids: attributes of
// a data packet's rows, elements of a recordset's, the data of an XML
// spreadsheet's cells, the cells of an RTF table, the lines of a PDF's text
// (where a note shows what fits its cell).
const char *const kDocumentRowsScript = R"py(
import re, sqlite3, subprocess, sys
import xml.etree.ElementTree as ET
kind, path, db, rows, columns = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])

def local(tag):
    return tag.rsplit('}', 1)[-1]

def read_rows():
    if kind == 'packet':
        for _, e in ET.iterparse(path):
            if local(e.tag) == 'ROW':
                yield list(e.attrib.values())
                e.clear()
    elif kind == 'recordset':
        for _, e in ET.iterparse(path):
            if local(e.tag) == 'R1':
                yield [c.text or '' for c in e]
                e.clear()
    elif kind == 'sheet':
        # Each worksheet's table starts with the titles.
        first = True
        for _, e in ET.iterparse(path):
            if local(e.tag) == 'Row':
                if not first:
                    yield [''.join(d.itertext()) for d in e.iter() if local(d.tag) == 'Data']
                first = False
                e.clear()
            elif local(e.tag) == 'Table':
                first = True
    elif kind == 'rtf':
        text = open(path, encoding='latin-1').read()
        cells = [re.sub(r"\\'([0-9a-f]{2})", lambda m: bytes([int(m.group(1), 16)]).decode('cp1252'),
                        re.sub(r'\\u(-?\d+)\??', lambda m: chr(int(m.group(1)) % 65536), c)).replace('\\\\', '\\')
                 .replace('\\{', '{').replace('\\}', '}')
                 for c in re.findall(r'\\intbl\{\\\S+ (.*?)\\cell\}', text)]
        for at in range(columns, len(cells), columns):
            yield cells[at:at + columns]
    else:
        text = subprocess.run(['pdftotext', '-layout', path, '-'], capture_output=True, check=True).stdout.decode()
        for line in text.splitlines():
            m = re.match(r'^\s*(\d+)\s+(\d+)\s+(Customer \d+)\s+(\S+)\s+(\d+)\s+(\d{4}-\d\d-\d\d)\s+(Order note .*?)\s*$',
                         line)
            if m:
                yield list(m.groups())

def same(shown, value):
    if isinstance(value, str):
        return shown == value
    try:
        return float(shown) == value
    except ValueError:
        return False

table = sqlite3.connect(db).execute('select * from big where id <= ? order by id', (rows,))
names = [d[0] for d in table.description][:columns]
count = 0
for shown, held in zip(read_rows(), table):
    count += 1
    held = held[:columns]
    if len(shown) != columns:
        sys.exit(f'row {count} holds {len(shown)} values: {shown}')
    for name, s, h in zip(names, shown, held):
        # A PDF cell shows what fits its width: the note at least up to
        # its number.
        if kind == 'pdf' and name == 'note' and h.startswith(s) and len(s) >= len(f'Order note {count}'):
            continue
        if not same(s, h):
            sys.exit(f'row {count}, column {name}: {s!r}, where the table holds {h!r}')
if count != rows:
    sys.exit(f'{count} rows read; the table has {rows}')
)py";

void requireRowsAsTheTableHolds(const QString &file, const char *kind, int rows, int columns)
{
    tabulix::bench::runTool(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"), QString::fromLatin1(kDocumentRowsScript), QString::fromLatin1(kind),
                             file, databasePath(), QString::number(rows), QString::number(columns)});
}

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
        requireRowsAsTheTableHolds(target, reader.rows, rows, columns == kAllColumns ? 10 : 7);
        QFile::remove(target);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["MiB written"] = double(bytes) / (1024.0 * 1024.0);
    tabulix::bench::reportPeakMemory(state);
}

void BM_XmlDataPacket(benchmark::State &state)
{
    exportRows(state, "packet.xml", [] { return std::make_unique<TWZExport2XML>(); }, {"xml", kXmlNote, "packet"});
}

void BM_XmlRecordset(benchmark::State &state)
{
    exportRows(state, "recordset.xml",
               [] {
                   auto e = std::make_unique<TWZExport2XML>();
                   e->SetXMLSchema(2);
                   return e;
               },
               {"xml", kXmlNote, "recordset"});
}

void BM_ExcelXml(benchmark::State &state)
{
    exportRows(state, "sheet.xml", [] { return std::make_unique<TWZExport2ExcelXML>(); }, {"xml", kXmlNote, "sheet"});
}

// The table is held in memory until the colour and font tables are known,
// so this one runs last.
void BM_Rtf(benchmark::State &state)
{
    exportRows(state, "rtf", [] { return std::make_unique<TWZExport2RTF>(); },
               {"text", QStringLiteral(R"(Order note (\d+) <shipped> & "handled")"), "rtf"});
}

// Measures every row before drawing it, and lays out pages as it goes.
void BM_Pdf(benchmark::State &state)
{
    exportRows(
        state, "pdf", [] { return std::make_unique<TWZExport2PDF>(); },
        {"pdf", QStringLiteral(R"(Order note (\d+)\b)"), "pdf"}, kPdfColumns);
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
