#include "wzreport/export/wzReportPdfPipeline.h"

#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/documents/wzPdfStreamPacker.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/export/wzPageStreamWindow.h"
#include "wzreport/export/wzReportExportPdf.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tabulix {

namespace {

// Pages formatted but not yet drawn before formatting waits for the export:
// enough to even out their different paces, few enough to keep memory flat.
constexpr size_t kWaitingPages = 16;

struct TFormattedPage {
    int PageNum = 0;
    QByteArray Boxes;
};

// The page file as far as formatting has put it there: its size is taken
// once a page, not asked of the file system at every read.
class TFormattedPart : public QIODevice {
public:
    explicit TFormattedPart(QFile &File) : m_file(File) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    // The file has grown by another page.
    void Grown() { m_size = m_file.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        if (at >= m_size)
            return 0;
        if (m_file.pos() != at && !m_file.seek(at))
            return -1;
        return m_file.read(data, std::min(maxSize, m_size - at));
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile &m_file;
    qint64 m_size = 0;
};

// A page's links as the spool keeps them, before its packed content.
QByteArray spooledLinks(const QList<TPDFHyperlink> &Links)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(Links.size());
    for (const TPDFHyperlink &h : Links)
        out << h.Hyperlink << h.R.Left << h.R.Top << h.R.Right << h.R.Bottom << qint32(h.PageNum);
    return bytes;
}

// Splits a page's spooled bytes into its links and its packed content.
QByteArray readSpooledPage(const QByteArray &Bytes, QList<TPDFHyperlink> &Links)
{
    QDataStream in(Bytes);
    qint32 count = 0;
    in >> count;
    Links.clear();
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        TPDFHyperlink h;
        qint32 page = 0;
        in >> h.Hyperlink >> h.R.Left >> h.R.Top >> h.R.Right >> h.R.Bottom >> page;
        h.PageNum = page;
        Links.append(std::move(h));
    }
    if (in.status() != QDataStream::Ok || count < 0)
        throw EReadError(QStringLiteral("Cannot read a temporary file. It is damaged."));
    return Bytes.mid(qsizetype(in.device()->pos()));
}

} // namespace

struct TwzReportPdfPipeline::TState {
    // Between formatting (the report's thread) and the export's thread.
    std::mutex Lock;
    std::condition_variable PageCame;
    std::condition_variable PageTaken;
    std::deque<TFormattedPage> Waiting;
    bool Ended = false;
    bool Stopping = false;
    std::thread Worker;

    // Set up on the report's thread at the first page, then the export's
    // thread's own until Finish has joined it.
    std::unique_ptr<TwzReportExportPdf> Export;
    QFile PageFile;
    std::unique_ptr<TFormattedPart> Formatted;
    std::unique_ptr<TwzPageStreamWindow> PageReader;
    TwzPdfStreamPacker Packer;
    // Pages being packed, with their links: both wait in the spool (links
    // first) until the document is written, so that memory holds neither.
    struct TPacking {
        std::future<QByteArray> Packed;
        QList<TPDFHyperlink> Links;
    };
    std::deque<TPacking> Packing;
    TFlooredFile<QTemporaryFile> Spool{TDiskFloor::ForTemporaryFiles()};
    std::vector<qint64> SpoolStarts;
    // The pictures of each page drawn (contents and links are spooled).
    std::vector<TPDFPageContent> Pages;
    // Set when the pages cannot be drawn this way, or drawing them failed:
    // the export then runs the usual way after formatting, which reports a
    // failure that is still there.
    bool GaveUp = false;

    void Run();
    bool NextPage(TFormattedPage &Page);
    void DrawPage(const TFormattedPage &Page);
    // Writes packed contents to the spool in page order: those done, or all.
    void SpoolPacked(bool All);
};

bool TwzReportPdfPipeline::TState::NextPage(TFormattedPage &Page)
{
    std::unique_lock<std::mutex> hold(Lock);
    PageCame.wait(hold, [this] { return Stopping || Ended || !Waiting.empty(); });
    if (Stopping || Waiting.empty())
        return false;
    Page = std::move(Waiting.front());
    Waiting.pop_front();
    PageTaken.notify_one();
    return true;
}

void TwzReportPdfPipeline::TState::Run()
{
    // Pages keep being taken after a failure, so that formatting never
    // waits for a page that nobody takes.
    TFormattedPage page;
    while (NextPage(page)) {
        if (GaveUp)
            continue;
        try {
            DrawPage(page);
        } catch (...) {
            // Ignored: the export runs again after formatting, where the
            // failure, if it is still there, reaches the user.
            GaveUp = true;
        }
    }
    try {
        if (!GaveUp)
            SpoolPacked(true);
    } catch (...) {
        // Ignored: as above, the export after formatting reports it.
        GaveUp = true;
    }
    // The packers still at work finish before the state goes.
    for (TPacking &packing : Packing) {
        if (packing.Packed.valid())
            packing.Packed.wait();
    }
}

void TwzReportPdfPipeline::TState::DrawPage(const TFormattedPage &Page)
{
    Formatted->Grown();
    TPDFPageContent content;
    if (Page.PageNum != int(Pages.size()) + 1 || !Export->StreamPage(Page.PageNum, Page.Boxes, content)) {
        GaveUp = true;
        return;
    }
    Packing.push_back({Packer.Pack(std::move(content.Content)), std::exchange(content.Links, {})});
    content.Content.clear();
    Pages.push_back(std::move(content));
    SpoolPacked(false);
}

void TwzReportPdfPipeline::TState::SpoolPacked(bool All)
{
    const size_t inFlight = Packer.InFlight();
    while (!Packing.empty()
           && (All || Packing.size() > inFlight
               || Packing.front().Packed.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
        const QByteArray links = spooledLinks(Packing.front().Links);
        const QByteArray packed = Packing.front().Packed.get();
        Packing.pop_front();
        SpoolStarts.push_back(Spool.pos());
        if (Spool.write(links) != links.size() || Spool.write(packed) != packed.size())
            throw EWriteError(QStringLiteral("Cannot write a temporary file. %1").arg(Spool.errorString()));
    }
}

TwzReportPdfPipeline::TwzReportPdfPipeline(TWZReport &Report, TMakeExport Make)
    : FReport(Report), FMake(std::move(Make))
{
}

TwzReportPdfPipeline::~TwzReportPdfPipeline()
{
    if (!FState)
        return;
    FReport.OnPageFormatted = nullptr;
    {
        const std::lock_guard<std::mutex> hold(FState->Lock);
        FState->Stopping = true;
    }
    FState->PageCame.notify_all();
    if (FState->Worker.joinable())
        FState->Worker.join();
}

void TwzReportPdfPipeline::Attach()
{
    FState = std::make_unique<TState>();
    FOverlapped = false;
    TState &state = *FState;
    if (!state.Spool.open()) {
        // No room for the spool: the pages are exported once formatted.
        state.GaveUp = true;
        return;
    }
    FReport.OnPageFormatted = [this, &state](int PageNum, const QByteArray &Boxes) {
        if (PageNum == 1 && !state.Export) {
            // The page size and the page file exist from here on. The export
            // reads the page file through a reader of its own.
            if (!FReport.OpenPageFileReader(state.PageFile)) {
                state.GaveUp = true;
                return;
            }
            state.Formatted = std::make_unique<TFormattedPart>(state.PageFile);
            state.PageReader = std::make_unique<TwzPageStreamWindow>(*state.Formatted);
            state.Export = FMake();
            state.Export->BeginStreamedPages(*state.PageReader);
            state.Worker = std::thread([&state] { state.Run(); });
        }
        if (!state.Export)
            return;
        std::unique_lock<std::mutex> hold(state.Lock);
        state.PageTaken.wait(hold, [&state] { return state.Waiting.size() < kWaitingPages || state.Stopping; });
        state.Waiting.push_back({PageNum, Boxes});
        state.PageCame.notify_one();
    };
}

bool TwzReportPdfPipeline::Finish()
{
    FReport.OnPageFormatted = nullptr;
    if (FState && FState->Worker.joinable()) {
        {
            const std::lock_guard<std::mutex> hold(FState->Lock);
            FState->Ended = true;
        }
        FState->PageCame.notify_all();
        FState->Worker.join();
    }
    FWarnings.clear();
    FOverlapped = FinishOverlapped();
    if (FOverlapped)
        FWarnings = FState->Export->Warnings();
    FState.reset();
    if (FOverlapped)
        return true;
    // The usual way: the pages as formatted, exported afresh.
    const std::unique_ptr<TwzReportExportPdf> exporter = FMake();
    const bool written = exporter->Execute();
    FWarnings = exporter->Warnings();
    return written;
}

bool TwzReportPdfPipeline::FinishOverlapped()
{
    if (!FState || FState->GaveUp || !FState->Export || !FReport.PagesComplete())
        return false;
    TState &state = *FState;
    const int pages = int(state.Pages.size());
    if (pages == 0 || pages != FReport.PageCount())
        return false;
    state.SpoolStarts.push_back(state.Spool.pos());
    const auto packed = [&state](int PageNum, TPDFPageContent &Page) {
        const qint64 start = state.SpoolStarts[size_t(PageNum - 1)];
        const qint64 length = state.SpoolStarts[size_t(PageNum)] - start;
        if (!state.Spool.seek(start))
            throw EReadError(QStringLiteral("Cannot read a temporary file. %1").arg(state.Spool.errorString()));
        QByteArray bytes = state.Spool.read(length);
        if (bytes.size() != length)
            throw EReadError(QStringLiteral("Cannot read a temporary file. %1").arg(state.Spool.errorString()));
        return readSpooledPage(bytes, Page.Links);
    };
    return state.Export->WriteStreamedPages(state.Pages, packed);
}

} // namespace tabulix
