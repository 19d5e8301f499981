#include "wzreport/export/wzPageStreamWindow.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <vector>

using namespace tabulix;

namespace {

// A stream of Size bytes where every byte follows from its position.
QByteArray patternBytes(qint64 Size)
{
    QByteArray data(Size, Qt::Uninitialized);
    for (qint64 i = 0; i < Size; ++i)
        data[i] = char((i * 7919 + i / 251) & 0xFF);
    return data;
}

class PageStreamWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = patternBytes(size);
        buffer.setBuffer(&source);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    }
    // Reads Length bytes at At through the window and checks them.
    void expectRead(TwzPageStreamWindow &window, qint64 At, qint64 Length)
    {
        ASSERT_TRUE(window.seek(At));
        const QByteArray got = window.read(Length);
        ASSERT_EQ(got.size(), std::min(Length, size - At)) << "at " << At;
        EXPECT_EQ(got, source.mid(At, got.size())) << "at " << At;
    }

    const qint64 size = 5 * TwzPageStreamWindow::WindowSize + 1234;
    QByteArray source;
    QBuffer buffer;
};

// An exporter reads the page table at the end, each page's boxes before
// it and the page's records at the front, page after page: every region
// is read once, not once for each switch between them.
TEST_F(PageStreamWindowTest, InterleavedRegionsAreReadOnce)
{
    TwzPageStreamWindow window(buffer);
    const qint64 tableStart = size - 20000;
    const qint64 boxesStart = size - TwzPageStreamWindow::WindowSize - 30000;
    const qint64 pageSize = 9000;
    const int pages = int(boxesStart / pageSize);
    for (int page = 0; page < pages; ++page) {
        expectRead(window, tableStart + 4 * page, 4);
        expectRead(window, boxesStart + 100 * page, 100);
        for (qint64 at = page * pageSize; at < (page + 1) * pageSize; at += 300)
            expectRead(window, at, 300);
    }
    // Each load reads a whole window; what is read twice is at most a
    // window per region where a read crosses a window's end.
    EXPECT_LE(window.SourceBytesRead(), size + 6 * TwzPageStreamWindow::WindowSize);
}

// Reads that cross a window's end, reach the stream's end or start beyond
// it, and reads larger than a window.
TEST_F(PageStreamWindowTest, EdgesOfWindowsAndStream)
{
    TwzPageStreamWindow window(buffer);
    const qint64 w = TwzPageStreamWindow::WindowSize;
    const struct {
        qint64 at;
        qint64 length;
    } reads[] = {
        {0, 16},          // starts a window
        {w - 8, 16},      // crosses its end
        {w + 100, 3 * w}, // larger than a window
        {size - 10, 10},  // the last bytes
        {size - 10, 50},  // past the end: what there is
        {0, 1},           // back to the start
        {2 * w - 1, 2},   // crosses again
        {size - 1, 1},
    };
    for (const auto &r : reads)
        expectRead(window, r.at, r.length);
    ASSERT_TRUE(window.seek(size));
    EXPECT_TRUE(window.read(4).isEmpty());
    EXPECT_EQ(window.size(), size);
}

// A source that fails to read gives a failed read, not stale bytes.
TEST_F(PageStreamWindowTest, FailedSourceReadFails)
{
    TwzPageStreamWindow window(buffer);
    expectRead(window, 0, 64);
    buffer.close();
    ASSERT_TRUE(window.seek(TwzPageStreamWindow::WindowSize + 10));
    char bytes[8];
    EXPECT_LT(window.read(bytes, sizeof bytes), 0);
    // Bytes already held are still served.
    ASSERT_TRUE(window.seek(8));
    EXPECT_EQ(window.read(bytes, sizeof bytes), qint64(sizeof bytes));
    EXPECT_EQ(QByteArray(bytes, sizeof bytes), source.mid(8, 8));
}

} // namespace
