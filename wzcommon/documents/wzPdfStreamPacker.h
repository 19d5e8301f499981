#pragma once

// Deflates the streams of a PDF document on worker threads, so that a page's
// content is packed while the next one is drawn. The packed bytes do not
// depend on the thread or on how many there are: every stream is deflated
// on its own, from a fresh state, at zlib's default level.

#include <QByteArray>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace tabulix {

class TwzPdfStreamPacker {
public:
    // Workers: as many as the cores beside the caller's allow, at most three
    // (the default, -1), or the number given; with none, Pack packs on the
    // calling thread.
    explicit TwzPdfStreamPacker(int Workers = -1);
    // Waits for the streams handed over.
    ~TwzPdfStreamPacker();
    TwzPdfStreamPacker(const TwzPdfStreamPacker &) = delete;
    TwzPdfStreamPacker &operator=(const TwzPdfStreamPacker &) = delete;

    int Workers() const { return int(FThreads.size()); }
    // How many streams a caller keeps handed over before it waits for the
    // oldest: enough that a worker woken late (a virtual machine's idle
    // processor takes a while) still finds work queued, few enough that the
    // waiting pages hold little memory.
    size_t InFlight() const { return size_t(8 * Workers() + 1); }
    // The deflated stream, when it is done; a failure raises EWriteError
    // from the future's get.
    std::future<QByteArray> Pack(QByteArray Data);

    // Deflates one stream on the calling thread; safe on any thread.
    static QByteArray Deflate(const QByteArray &Data);

private:
    void Work();

    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};

} // namespace tabulix
