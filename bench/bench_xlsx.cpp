// XLSX output: our workbook writer beside libxlsxwriter writing the same
// 100,000 rows x 20 cells (numbers and strings, shared strings in both),
// and beside libxlsxwriter's constant-memory mode (texts in the cells, rows
// streamed), which runs in a program of its own so that its peak memory is
// its own. Ours runs twice: compressing on as many cores as it takes, then
// pinned to one core. Prints the time ratios and the peak memories, then
// has openpyxl read the files and compare every row of them.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/OrderListReport.h"
#include "wzcommon/documents/wzXlsx.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <sched.h>
#include <vector>

using namespace tabulix;

namespace {

constexpr int kCols = 20;
// The rows of the files the run ends by comparing.
constexpr int kComparedRows = 100000;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Even columns hold numbers, odd ones one of 500 repeating texts.
double numberAt(int row, int col)
{
    return row * 0.5 + col;
}
// A number as the caller hands it to our writer: its shortest text at 15
// significant digits ("%.15g"), made in the timed loop as the peer makes
// its own.
QString numberText(double v)
{
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, 15).ptr;
    return QString::fromLatin1(digits, end - digits);
}
// The 500 texts of each column, made once, so that every writer is timed
// on its writing and not on making the texts.
struct Texts {
    QString text[500][kCols];
    QByteArray utf8[500][kCols];
    Texts()
    {
        for (int k = 0; k < 500; ++k) {
            for (int c = 0; c < kCols; ++c) {
                text[k][c] = QStringLiteral("Customer %1 / %2").arg(k).arg(c);
                utf8[k][c] = text[k][c].toUtf8();
            }
        }
    }
};
const Texts &texts()
{
    static const Texts made;
    return made;
}
const QString &textAt(int row, int col)
{
    return texts().text[(row * 7 + col) % 500][col];
}
const char *utf8At(int row, int col)
{
    return texts().utf8[(row * 7 + col) % 500][col].constData();
}

// Ours, libxlsxwriter, libxlsxwriter's constant-memory mode, ours on one core.
double gSeconds[4];
double gPeakMiB[4];

void record(benchmark::State &state, int index, int rows, std::chrono::steady_clock::duration elapsed)
{
    gSeconds[index] = std::chrono::duration<double>(elapsed).count() / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * rows);
    tabulix::bench::reportPeakMemory(state);
    gPeakMiB[index] = double(tabulix::bench::peakResidentBytes()) / (1024.0 * 1024.0);
}

// Pins the process to its first allowed core while it lives: the writer
// then sees one core and compresses on the thread that writes.
class OneCore {
public:
    OneCore()
    {
        sched_getaffinity(0, sizeof m_saved, &m_saved);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof m_saved, &m_saved); }
    OneCore(const OneCore &) = delete;
    OneCore &operator=(const OneCore &) = delete;

private:
    cpu_set_t m_saved;
};

void writeOurs(benchmark::State &state, int index, const QString &name)
{
    const int rows = int(state.range(0));
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TwzXlsxDocument doc;
        doc.FileName = scratch().filePath(name);
        doc.UseSharedStrings = true;
        doc.WriteHeader();
        doc.AddSheet(QStringLiteral("Data"), 9, false, 0.7f, 0.7f, 0.75f, 0.75f);
        for (int r = 0; r < rows; ++r) {
            doc.AddRow(15, false);
            for (int c = 0; c < kCols; ++c) {
                if (c % 2 == 0)
                    doc.AddColData(numberText(numberAt(r, c)), xdtFloat);
                else
                    doc.AddColData(textAt(r, c), xdtText);
            }
        }
        doc.WriteFooter();
        elapsed += std::chrono::steady_clock::now() - start;
    }
    record(state, index, rows, elapsed);
}

void BM_XlsxDocument(benchmark::State &state)
{
    writeOurs(state, 0, QStringLiteral("ours.xlsx"));
}

void BM_XlsxDocumentOneCore(benchmark::State &state)
{
    const OneCore pinned;
    writeOurs(state, 3, QStringLiteral("ours-one-core.xlsx"));
}

// The peer that keeps shared strings as ours does.
void BM_Libxlsxwriter(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QByteArray path = scratch().filePath(QStringLiteral("peer.xlsx")).toLocal8Bit();
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        lxw_workbook *wb = workbook_new(path.constData());
        tabulix::bench::require(wb != nullptr, QStringLiteral("libxlsxwriter made no workbook"));
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Data");
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                if (c % 2 == 0)
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), numberAt(r, c), nullptr);
                else
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), utf8At(r, c), nullptr);
            }
        }
        tabulix::bench::require(workbook_close(wb) == LXW_NO_ERROR, QStringLiteral("libxlsxwriter failed to write"));
        elapsed += std::chrono::steady_clock::now() - start;
    }
    record(state, 1, rows, elapsed);
}

// The constant-memory mode in its own program, which times its writing
// and reads its own peak memory.
void BM_LibxlsxwriterConstantMemory(benchmark::State &state)
{
    const int rows = int(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        const QList<QByteArray> said = tabulix::bench::runTool(QStringLiteral(XLSX_CELLS_PEER),
                                                               {QString::number(rows),
                                                                scratch().filePath(QStringLiteral("peer-cm.xlsx"))})
                                           .simplified()
                                           .split(' ');
        tabulix::bench::require(said.size() == 2, QStringLiteral("the constant-memory peer said nothing"));
        seconds += said[0].toDouble();
        gPeakMiB[2] = said[1].toDouble() / 1024.0;
    }
    gSeconds[2] = seconds / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["peer_peak_MiB"] = gPeakMiB[2];
}

// Ours first (small, then the compared size) so the peak after each shows
// whether memory grows with the rows before the peer runs.
BENCHMARK(BM_XlsxDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_XlsxDocumentOneCore)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Libxlsxwriter)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LibxlsxwriterConstantMemory)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

const char *const compareScript = R"(
import itertools, sys, warnings, openpyxl
warnings.filterwarnings("ignore", module="openpyxl")
a = openpyxl.load_workbook(sys.argv[1], read_only=True).active.iter_rows(values_only=True)
b = openpyxl.load_workbook(sys.argv[2], read_only=True).active.iter_rows(values_only=True)
n = 0
for ra, rb in itertools.zip_longest(a, b):
    if ra is None or rb is None or tuple(ra) != tuple(rb):
        print("row", n + 1, "differs:", ra, rb)
        sys.exit(1)
    n += 1
if n != int(sys.argv[3]):
    print("openpyxl read", n, "rows; expected", sys.argv[3])
    sys.exit(1)
print("openpyxl read", n, "equal rows from", sys.argv[2].rsplit("/", 1)[-1], "and ours")
)";

// Reads the deflated bytes of the sheet from both files.
const char *const sameSheetScript = R"(
import sys, zipfile
def deflated(path):
    with zipfile.ZipFile(path) as z:
        info = z.getinfo("xl/worksheets/sheet1.xml")
    with open(path, "rb") as f:
        f.seek(info.header_offset + 26)
        skip = int.from_bytes(f.read(2), "little") + int.from_bytes(f.read(2), "little")
        f.seek(skip, 1)
        return f.read(info.compress_size)
a, b = deflated(sys.argv[1]), deflated(sys.argv[2])
if a != b:
    print("the sheet deflates to", len(a), "bytes on several cores and", len(b), "on one")
    sys.exit(1)
print("the sheet deflates to the same", len(a), "bytes on one core and on several")
)";

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Core;
    program.Finish = [] {
        // The comparisons read a few million cells each: they run side by
        // side, their findings printed in the order they were started.
        std::vector<std::unique_ptr<QProcess>> comparisons;
        const auto compare = [&comparisons](const char *ours, const char *peer) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(compareScript),
                      scratch().filePath(QString::fromLatin1(ours)), scratch().filePath(QString::fromLatin1(peer)),
                      QString::number(kComparedRows)});
            comparisons.push_back(std::move(p));
        };
        bool same = true;
        if (gSeconds[0] > 0 && gSeconds[3] > 0)
            std::printf("100,000 x %d cells: ours %.2f s compressing on the cores it takes, %.2f s on one core\n",
                        kCols, gSeconds[0], gSeconds[3]);
        if (gSeconds[0] > 0 && gSeconds[1] > 0) {
            std::printf("100,000 x %d cells: ours %.2f s, libxlsxwriter %.2f s, time ratio ours/libxlsxwriter %.2f\n",
                        kCols, gSeconds[0], gSeconds[1], gSeconds[0] / gSeconds[1]);
            std::printf("peak memory after ours %.1f MiB, after libxlsxwriter %.1f MiB\n", gPeakMiB[0], gPeakMiB[1]);
            compare("ours.xlsx", "peer.xlsx");
        }
        if (gSeconds[0] > 0 && gSeconds[2] > 0) {
            std::printf("100,000 x %d cells: ours %.2f s (one core %.2f s), libxlsxwriter constant memory %.2f s, "
                        "time ratio ours/it %.2f (one core %.2f); its own peak in its own process %.1f MiB\n",
                        kCols, gSeconds[0], gSeconds[3], gSeconds[2], gSeconds[0] / gSeconds[2],
                        gSeconds[3] / gSeconds[2], gPeakMiB[2]);
            compare("ours.xlsx", "peer-cm.xlsx");
        }
        if (gSeconds[3] > 0)
            compare("ours-one-core.xlsx", "ours.xlsx");
        for (const std::unique_ptr<QProcess> &p : comparisons) {
            p->waitForFinished(-1);
            std::printf("%s", p->readAll().constData());
            same = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && same;
        }
        const auto size = [](const char *name) {
            return QFileInfo(scratch().filePath(QString::fromLatin1(name))).size();
        };
        const auto mib = [](qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); };
        if (gSeconds[0] > 0)
            std::printf("file size ours %.2f MiB, libxlsxwriter %.2f MiB, its constant memory (texts in the cells) "
                        "%.2f MiB\n",
                        mib(size("ours.xlsx")), mib(size("peer.xlsx")), mib(size("peer-cm.xlsx")));
        // The pieces of a part are deflated alike however many cores take
        // them, so the sheet deflated on one core is the same to the byte.
        if (gSeconds[0] > 0 && gSeconds[3] > 0) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromLatin1(sameSheetScript), scratch().filePath("ours.xlsx"),
                     scratch().filePath("ours-one-core.xlsx")});
            p.waitForFinished(-1);
            std::printf("%s", p.readAll().constData());
            same = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && same;
        }
        return same ? 0 : 1;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
