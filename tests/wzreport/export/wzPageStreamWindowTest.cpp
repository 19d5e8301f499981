#include "wzreport/export/wzPageStreamWindow.h"

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exceptions.h"
#include "wzreport/engine/wzDrawing.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <limits>
#include <variant>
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

// Records read field by field through the window give what the same
// reads straight from the stream give, with every field that straddles a
// window's end among them: one byte of flag first leaves the numbers
// after it off the windows' four-byte boundaries, and texts of odd
// lengths move them on.
TEST(PageStreamWindowRecords, FieldsAcrossWindowEndsReadAsFromTheStream)
{
    using TField = std::variant<bool, qint32, QString>;
    std::vector<TField> fields;
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        TWZPageRecordWriter writer(out);
        for (int i = 0; bytes.size() < 3 * TwzPageStreamWindow::WindowSize; ++i) {
            if (i % 50 == 0) {
                const QString text = QString(i % 7 + 1, QChar(u'a' + i % 26));
                writer.WriteText(text);
                fields.emplace_back(text);
            } else if (i % 3 == 0) {
                writer.WriteBool(i % 2 == 0);
                fields.emplace_back(i % 2 == 0);
            } else {
                writer.WriteInt32(i * 7919 - 1000000);
                fields.emplace_back(qint32(i * 7919 - 1000000));
            }
            writer.Flush();
            out.seek(bytes.size());
        }
    }
    QBuffer source(&bytes);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    TwzPageStreamWindow window(source);
    TWZPageRecordReader in(window, 3);
    for (size_t i = 0; i < fields.size(); ++i) {
        const qint64 at = window.pos();
        if (const bool *flag = std::get_if<bool>(&fields[i])) {
            ASSERT_EQ(in.ReadBool(), *flag) << "field " << i << " at " << at;
        } else if (const qint32 *number = std::get_if<qint32>(&fields[i])) {
            ASSERT_EQ(in.ReadInt32(), *number) << "field " << i << " at " << at;
        } else {
            ASSERT_EQ(in.ReadText(), std::get<QString>(fields[i])) << "field " << i << " at " << at;
        }
    }
    EXPECT_EQ(window.pos(), bytes.size());
    // A window starts at the field that did not fit the one before: bytes
    // read twice show that fields crossed windows' ends.
    EXPECT_GT(window.SourceBytesRead(), bytes.size());
    EXPECT_THROW(in.ReadBool(), Exception);
}

// A reader keeps the bytes it took its last field from; when reads
// elsewhere have loaded every window anew, its next field is read from the
// stream as it stands, not from the bytes it kept.
TEST(PageStreamWindowRecords, FieldsAfterOtherReadsMovedTheWindowsComeFromTheStream)
{
    const qint64 w = TwzPageStreamWindow::WindowSize;
    const int windows = TwzPageStreamWindow::WindowCount + 2;
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        TBinaryWriter writer(out);
        for (qint64 i = 0; i < windows * w / 4; ++i)
            writer.WriteInt32(qint32(i));
    }
    QBuffer source(&bytes);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    TwzPageStreamWindow window(source);
    TWZPageRecordReader in(window, 3);
    TWZPageRecordReader other(window, 3);
    ASSERT_EQ(in.ReadInt32(), 0);
    // Each load reuses the oldest window's memory.
    for (int k = 1; k < windows; ++k) {
        ASSERT_TRUE(window.seek(k * w + 8));
        ASSERT_EQ(other.ReadInt32(), qint32(k * w / 4 + 2));
    }
    ASSERT_TRUE(window.seek(4));
    EXPECT_EQ(in.ReadInt32(), 1);
    EXPECT_EQ(in.ReadInt32(), 2);
    EXPECT_EQ(window.pos(), 12);
}

// A page file cut short or damaged: the field that runs past its end fails
// with the report's own error, whether it lies in a window or crosses the
// end of one, and the reader is not left past the end.
TEST(PageStreamWindowRecords, CutOrDamagedRecordFailsWithTheReportError)
{
    const qint64 w = TwzPageStreamWindow::WindowSize;
    struct Case {
        const char *what;
        qint64 size;  // bytes of the stream
        qint64 at;    // where the field starts
        qint32 count; // a text whose count claims more than is there, or none
    };
    const Case cases[] = {
        {"a number cut by the end", 100, 98, 0},
        {"a number cut by the end beyond the first window", w + 10, w + 8, 0},
        {"a number cut where a window would end", w + 1, w - 2, 0},
        {"a text longer than what is left", 100, 50, 100},
        {"a text longer than what is left, across windows", 2 * w, w - 2, qint32(w)},
        {"a text of the largest count", 100, 50, std::numeric_limits<qint32>::max()},
        {"a text of a negative count", 100, 50, -2},
    };
    for (const Case &c : cases) {
        QByteArray bytes(c.size, '\x01');
        if (c.count != 0) {
            QBuffer out(&bytes);
            out.open(QIODevice::ReadWrite);
            out.seek(c.at);
            TBinaryWriter(out).WriteInt32(c.count);
        }
        QBuffer source(&bytes);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        TwzPageStreamWindow window(source);
        // A read before leaves a window in front of the field.
        ASSERT_TRUE(window.seek(0));
        TWZPageRecordReader in(window, 3);
        EXPECT_TRUE(in.ReadBool()) << c.what;
        ASSERT_TRUE(window.seek(c.at));
        try {
            if (c.count != 0)
                in.ReadText();
            else
                in.ReadInt32();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("WZR-00004: Invalid report structure.")) << c.what;
        }
        EXPECT_LE(window.pos(), c.size) << c.what;
    }
}

} // namespace
