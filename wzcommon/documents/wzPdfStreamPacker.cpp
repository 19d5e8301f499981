/*
 * Compresses PDF streams through one job queue. Pack wraps the data in a task, keeps its future
 * for the caller and queues it; Work takes tasks from the front, so they start in the order given.
 * Without workers the task runs inside Pack, and the caller gets the same kind of future. FLock
 * guards the queue and the stopping flag.
 */
#include "wzcommon/documents/wzPdfStreamPacker.h"

#include "platform/rtl/Exceptions.h"

#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace tabulix {

namespace {

// One zlib stream per thread, reset for every PDF stream: setting its tables
// up for every page costs more than deflating the page.
class Deflater {
public:
    Deflater()
    {
        if (deflateInit(&m_z, Z_DEFAULT_COMPRESSION) != Z_OK)
            throw EWriteError(QStringLiteral("Cannot start compressing PDF streams."));
    }
    ~Deflater() { deflateEnd(&m_z); }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    QByteArray deflate(const QByteArray &data)
    {
        // Drops whatever the last stream left, even one that ended in an error, but keeps the
        // allocated memory.
        deflateReset(&m_z);
        // With room for the worst case, a single Z_FINISH call ends the stream, so any result but
        // Z_STREAM_END is an error.
        const uLong bound = deflateBound(&m_z, uLong(data.size()));
        QByteArray out(qsizetype(bound), Qt::Uninitialized);
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        m_z.avail_in = uInt(data.size());
        m_z.next_out = reinterpret_cast<Bytef *>(out.data());
        m_z.avail_out = uInt(bound);
        const int rc = ::deflate(&m_z, Z_FINISH);
        if (rc != Z_STREAM_END)
            throw EWriteError(QStringLiteral("Cannot compress a PDF stream (zlib error %1)").arg(rc));
        out.resize(qsizetype(m_z.total_out));
        return out;
    }

private:
    z_stream m_z{};
};

} // namespace

QByteArray TwzPdfStreamPacker::Deflate(const QByteArray &Data)
{
    thread_local std::unique_ptr<Deflater> deflater;
    if (!deflater)
        deflater = std::make_unique<Deflater>();
    return deflater->deflate(Data);
}

TwzPdfStreamPacker::TwzPdfStreamPacker(int Workers)
{
    // With 8 cores this gives min(7, 3) = 3 workers, with one core none.
    const int workers = Workers >= 0 ? Workers : std::clamp(QThread::idealThreadCount() - 1, 0, 3);
    for (int i = 0; i < workers; ++i)
        FThreads.emplace_back([this] { Work(); });
}

TwzPdfStreamPacker::~TwzPdfStreamPacker()
{
    {
        // Set under the lock, or a worker that has just tested the flag could miss the wake-up and
        // sleep on, blocking the join.
        const std::lock_guard<std::mutex> hold(FLock);
        FStopping = true;
    }
    FWake.notify_all();
    for (std::thread &t : FThreads)
        t.join();
}

std::future<QByteArray> TwzPdfStreamPacker::Pack(QByteArray Data)
{
    // Shared because std::function needs a copyable target and a packaged_task only moves. The
    // task stores an exception in the future, so it never ends a worker.
    auto job = std::make_shared<std::packaged_task<QByteArray()>>([data = std::move(Data)] { return Deflate(data); });
    std::future<QByteArray> done = job->get_future();
    if (FThreads.empty()) {
        (*job)();
        return done;
    }
    {
        const std::lock_guard<std::mutex> hold(FLock);
        FJobs.emplace_back([job] { (*job)(); });
    }
    FWake.notify_one();
    return done;
}

void TwzPdfStreamPacker::Work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> hold(FLock);
            FWake.wait(hold, [this] { return FStopping || !FJobs.empty(); });
            // The queue is worked off before the workers stop.
            if (FJobs.empty())
                return;
            job = std::move(FJobs.front());
            FJobs.pop_front();
        }
        // Run without the lock, so that workers deflate side by side and Pack can queue meanwhile.
        job();
    }
}

} // namespace tabulix
