// PDF output of text-heavy pages: our document writer beside libharu writing
// the same pages (40 text boxes in Helvetica per A4 page, compression on),
// and ours in the Unicode mode, which embeds subsets of the real font
// files, with pdffonts checking that every font is an embedded subset with
// a map back to Unicode. The three take turns on the same 1,000 pages, so
// that a slow spell of the machine falls on all of them alike; from the
// quickest turn of each it prints pages per second, bytes per page and the
// ratios, and fails when the Unicode mode writes at less than half the ANSI
// mode's speed.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/graphics/Font.h"
#include "wzcommon/documents/wzPDFDocument.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <hpdf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace tabulix;

namespace {

constexpr int kBoxesPerPage = 40;
constexpr int kRightAligned = 10; // the last boxes of a page hold right-aligned amounts

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString boxText(int page, int box)
{
    if (box >= kBoxesPerPage - kRightAligned)
        return QStringLiteral("%1.%2").arg(page * 1000 + box * 37).arg(box % 100, 2, 10, QChar(u'0'));
    return QStringLiteral("Page %1, line %2: customer order details and delivery notes").arg(page).arg(box);
}

// Both writers' files hold the pages and the texts of the first and the last.
void requirePages(const QString &file, int pages)
{
    tabulix::bench::requirePdf(file, pages,
                               {{1, boxText(0, 0)},
                                {1, boxText(0, kBoxesPerPage - 1)},
                                {pages, boxText(pages - 1, kBoxesPerPage - kRightAligned - 1)},
                                {pages, boxText(pages - 1, kBoxesPerPage - 1)}});
}

// Pages per second in the quickest of the turns (the one least disturbed
// by other work on the machine): ours (ANSI), libharu, ours in the Unicode
// mode.
double gPagesPerSecond[3];
// The least the Unicode mode may reach of the ANSI mode's speed.
constexpr double kUnicodeShareGoal = 0.5;

// A benchmark's total time over its iterations and its quickest one.
struct Timing {
    std::chrono::steady_clock::duration Total{};
    std::chrono::steady_clock::duration Best = std::chrono::steady_clock::duration::max();
    void add(std::chrono::steady_clock::duration elapsed)
    {
        Total += elapsed;
        Best = std::min(Best, elapsed);
    }
};

TRectF boxRect(int box)
{
    const bool right = box >= kBoxesPerPage - kRightAligned;
    TRectF r{36, float(800 - (box % 30) * 25), right ? 559.f : 450.f, 0};
    if (right)
        r.Left = 460;
    return r;
}

QString linkTarget(int page, int box)
{
    return QStringLiteral("https://example.org/orders/%1/%2").arg(page).arg(box);
}

// The text pages into File; with Links every box also links to its own
// address, added as its page is drawn; with Unicode in the mode that embeds
// the fonts.
void writeTextPages(QFile &File, int Pages, bool Links, bool Unicode = false)
{
    TwzPDFDocument doc(&File);
    const QString font = doc.CheckAddFont(QStringLiteral("Arial"), false, false);
    doc.WriteHeader(true, Unicode, 842, 595, 36, 36, 36, 36, QStringLiteral("bench"), QStringLiteral("bench"),
                    QStringLiteral("bench"), QStringLiteral("bench"));
    TStringArray remaining;
    for (int p = 0; p < Pages; ++p) {
        doc.WritePageHeader();
        for (int b = 0; Links && b < kBoxesPerPage; ++b)
            doc.CheckAddHyperlink(linkTarget(p, b), boxRect(b), p + 1);
        for (int b = 0; b < kBoxesPerPage; ++b) {
            const bool right = b >= kBoxesPerPage - kRightAligned;
            TRectF r = boxRect(b);
            doc.WriteTextBox(boxText(p, b), false, font, 9, clBlack, right ? taRightJustify : taLeftJustify, tlTop,
                             false, false, {}, r, remaining);
        }
        doc.WritePageFooter();
    }
    doc.WriteFooter();
}

void recordRate(benchmark::State &state, int pages, qint64 bytes)
{
    state.SetItemsProcessed(state.iterations() * pages);
    state.counters["bytes_per_page"] = benchmark::Counter(double(bytes) / pages);
    tabulix::bench::reportPeakMemory(state);
}

// Writes the pages into Path once per iteration: the times it took and the
// file's size.
Timing timeTextPages(benchmark::State &state, const QString &path, int pages, bool links, qint64 &bytes,
                     bool unicode = false)
{
    Timing timing;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            tabulix::bench::require(false, QStringLiteral("cannot write ") + path);
        writeTextPages(file, pages, links, unicode);
        file.close();
        timing.add(std::chrono::steady_clock::now() - start);
        bytes = file.size();
    }
    return timing;
}

void BM_PdfDocument(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const QString path = scratch().filePath(QStringLiteral("ours.pdf"));
    qint64 bytes = 0;
    timeTextPages(state, path, pages, false, bytes);
    requirePages(path, pages);
    recordRate(state, pages, bytes);
}

// Every font of a Unicode-mode file is an embedded subset (a six-letter tag
// before its name) of a TrueType font, with a map back to Unicode.
void requireEmbeddedSubsets(const QString &path)
{
    const QList<QByteArray> lines = tabulix::bench::runTool(QStringLiteral("pdffonts"), {path}).split('\n');
    int fonts = 0;
    // "name type encoding emb sub uni object ID", after two lines of heading.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> words = lines[i].simplified().split(' ');
        if (words.size() < 7)
            continue;
        ++fonts;
        const QByteArray &name = words[0];
        const bool subsetName = name.size() > 7 && name[6] == '+';
        const QByteArray emb = words[words.size() - 5], sub = words[words.size() - 4], uni = words[words.size() - 3];
        tabulix::bench::require(subsetName && lines[i].contains("TrueType") && emb == "yes" && sub == "yes"
                                    && uni == "yes",
                                QStringLiteral("pdffonts: %1 is no embedded subset with a Unicode map")
                                    .arg(QString::fromLatin1(lines[i].simplified())));
    }
    tabulix::bench::require(fonts > 0, QStringLiteral("pdffonts lists no font in ") + path);
}

void BM_PdfDocumentUnicode(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const QString path = scratch().filePath(QStringLiteral("unicode.pdf"));
    qint64 bytes = 0;
    timeTextPages(state, path, pages, false, bytes, true);
    requirePages(path, pages);
    requireEmbeddedSubsets(path);
    recordRate(state, pages, bytes);
}

void BM_PdfDocumentLinks(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const QString path = scratch().filePath(QStringLiteral("links.pdf"));
    qint64 bytes = 0;
    const Timing timing = timeTextPages(state, path, pages, true, bytes);
    // The peak before the check, which reads the file.
    tabulix::bench::reportPeakMemory(state);
    requirePages(path, pages);
    // Poppler's list of the links, read as it comes: every box's link on
    // its own page, in the order added.
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(QStringLiteral("pdfinfo"), {QStringLiteral("-url"), path});
    tabulix::bench::require(reader.waitForStarted(), QStringLiteral("pdfinfo does not start"));
    qint64 links = 0;
    bool header = true;
    const auto check = [&](const QByteArray &line) {
        // "Page  Type  URL", then "<page> Annotation <url>".
        const QList<QByteArray> words = line.simplified().split(' ');
        if (header || words.size() < 3) {
            header = false;
            return;
        }
        const int page = int(links / kBoxesPerPage), box = int(links % kBoxesPerPage);
        tabulix::bench::require(words[0].toInt() == page + 1 && words[2] == linkTarget(page, box).toLatin1(),
                                QStringLiteral("link %1 is %2").arg(links + 1).arg(QString::fromLatin1(line)));
        ++links;
    };
    for (;;) {
        while (reader.canReadLine())
            check(reader.readLine());
        if (reader.state() == QProcess::NotRunning)
            break;
        if (!reader.waitForReadyRead(120000) && reader.state() != QProcess::NotRunning)
            tabulix::bench::require(false, QStringLiteral("pdfinfo gives no answer"));
    }
    if (reader.bytesAvailable() > 0)
        check(reader.readAll());
    tabulix::bench::require(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0,
                            QStringLiteral("pdfinfo cannot read ") + path);
    tabulix::bench::require(links == qint64(pages) * kBoxesPerPage,
                            QStringLiteral("%1 pages gave %2 links").arg(pages).arg(links));
    const double seconds = std::chrono::duration<double>(timing.Total).count();
    state.SetItemsProcessed(state.iterations() * pages);
    state.counters["links"] = double(links);
    state.counters["pages_per_s"] = double(pages) * double(state.iterations()) / seconds;
}

void harfuError(HPDF_STATUS error, HPDF_STATUS detail, void *)
{
    std::fprintf(stderr, "libharu error %04X %u\n", unsigned(error), unsigned(detail));
}

// libharu writes the same pages into Path.
void writeLibharuPages(const QByteArray &path, int pages)
{
    HPDF_Doc pdf = HPDF_New(harfuError, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    HPDF_Font font = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
    for (int p = 0; p < pages; ++p) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        for (int b = 0; b < kBoxesPerPage; ++b) {
            const bool right = b >= kBoxesPerPage - kRightAligned;
            const QByteArray text = boxText(p, b).toLatin1();
            HPDF_Page_SetRGBFill(page, 0, 0, 0);
            HPDF_Page_BeginText(page);
            HPDF_Page_SetFontAndSize(page, font, 9);
            float x = 36;
            if (right)
                x = 559 - HPDF_Page_TextWidth(page, text.constData());
            HPDF_Page_TextOut(page, x, float(801 - (b % 30) * 25), text.constData());
            HPDF_Page_EndText(page);
        }
    }
    if (HPDF_SaveToFile(pdf, path.constData()) != HPDF_OK)
        tabulix::bench::require(false, QStringLiteral("libharu could not save the file"));
    HPDF_Free(pdf);
}

// Ours in the ANSI mode, libharu and ours in the Unicode mode write the
// same pages in turn, each round started by the next of them; each one's
// quickest turn gives its pages per second.
void BM_WritersInTurn(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const QString paths[3] = {scratch().filePath(QStringLiteral("ours.pdf")),
                              scratch().filePath(QStringLiteral("peer.pdf")),
                              scratch().filePath(QStringLiteral("unicode.pdf"))};
    const auto write = [&](int writer) {
        if (writer == 1) {
            writeLibharuPages(paths[1].toLocal8Bit(), pages);
            return;
        }
        QFile file(paths[writer]);
        if (!file.open(QIODevice::WriteOnly))
            tabulix::bench::require(false, QStringLiteral("cannot write ") + paths[writer]);
        writeTextPages(file, pages, false, writer == 2);
    };
    Timing timing[3];
    int round = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 3; ++turn) {
            const int writer = (round + turn) % 3;
            const auto start = std::chrono::steady_clock::now();
            write(writer);
            timing[writer].add(std::chrono::steady_clock::now() - start);
        }
        ++round;
    }
    tabulix::bench::reportPeakMemory(state);
    static const char *const names[3] = {"ours", "libharu", "unicode"};
    for (int writer = 0; writer < 3; ++writer) {
        requirePages(paths[writer], pages);
        gPagesPerSecond[writer] = double(pages) / std::chrono::duration<double>(timing[writer].Best).count();
        state.counters[std::string(names[writer]) + "_pages_per_s"] = gPagesPerSecond[writer];
        state.counters[std::string(names[writer]) + "_bytes_per_page"] = double(QFile(paths[writer]).size()) / pages;
    }
    requireEmbeddedSubsets(paths[2]);
    state.SetItemsProcessed(state.iterations() * 3 * pages);
}

// Ours first, small then large, so that the peak memory after each shows
// whether it grows with the page count before the peer runs. Eight rounds
// of turns: the quickest of eight is steadier than of three when the
// machine has slow spells.
BENCHMARK(BM_PdfDocument)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PdfDocumentUnicode)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WritersInTurn)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(8);
// A link on every box, added as its page is drawn: the document holds the
// links of a few pages only, so memory stays the same at any length.
BENCHMARK(BM_PdfDocumentLinks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Gui;
    program.Prepare = [] {
        pinFontSubstitutes();
        return true;
    };
    program.Finish = [] {
        if (gPagesPerSecond[0] > 0 && gPagesPerSecond[1] > 0)
            std::printf("pages per second at 1000 pages (quickest turn): ours %.0f, libharu %.0f, ratio "
                        "ours/libharu %.2f\n",
                        gPagesPerSecond[0], gPagesPerSecond[1], gPagesPerSecond[0] / gPagesPerSecond[1]);
        if (gPagesPerSecond[0] > 0 && gPagesPerSecond[2] > 0) {
            const double share = gPagesPerSecond[2] / gPagesPerSecond[0];
            std::printf("pages per second at 1000 pages (quickest turn): ours in the Unicode mode (embedded "
                        "subsets) %.0f, in the ANSI mode %.0f, ratio Unicode/ANSI %.2f (goal at least %.2f)\n",
                        gPagesPerSecond[2], gPagesPerSecond[0], share, kUnicodeShareGoal);
            if (share < kUnicodeShareGoal) {
                std::fprintf(stderr, "The Unicode mode runs below %.2f of the ANSI mode's speed.\n", kUnicodeShareGoal);
                return 1;
            }
        }
        return 0;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
