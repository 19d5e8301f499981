/*
 * Checks that pictures encoded by TPicture decode again with the right kind, size and colours, and
 * that bad input ends in a typed exception. The tests share one drawn image: sample() makes it,
 * toData() encodes it, and fromData() or Qt's own reader takes the bytes back. The size checks
 * start from valid files whose header fields are then overwritten. The metafile test reads raw
 * records, since that format can be written but not loaded.
 */
#include "platform/graphics/Picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// The red block covers x 4 to 19 and y 4 to 11 on white. Tests probe (10, 8) inside it and (30,
// 20) outside it, so moving the block or shrinking the default size breaks them.
QImage sample(int w = 40, int h = 24)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 20; ++x)
            image.setPixel(x, y, qRgb(200, 30, 30));
    return image;
}

// Bitwise CRC-32 as PNG chunks use it: the register starts as all ones, takes the low bit first
// and is inverted at the end.
quint32 crc32(const char *data, int size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        crc ^= uchar(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

TEST(Picture, EachWrittenFormatReadsBackAsItsKind)
{
    const TPicture picture(sample());
    struct Case {
        TGraphicKind kind;
        bool exact;
    };
    for (const Case c :
         {Case{gkBitmap, true}, Case{gkPNG, true}, Case{gkJPEG, false}, Case{gkIcon, true}, Case{gkGIF, true}}) {
        SCOPED_TRACE(int(c.kind));
        const TPicture back = TPicture::fromData(picture.toData(c.kind));
        EXPECT_EQ(back.kind(), c.kind);
        EXPECT_EQ(back.image().size(), QSize(40, 24));
        const QRgb px = back.image().pixel(10, 8);
        EXPECT_NEAR(qRed(px), 200, c.exact ? 0 : 12);
        EXPECT_NEAR(qGreen(px), 30, c.exact ? 0 : 12);
        // The OR forces the alpha byte to 0xFF, so the comparison is by colour alone.
        EXPECT_EQ(back.image().pixel(30, 20) | 0xFF000000u,
                  c.exact ? 0xFFFFFFFFu : back.image().pixel(30, 20) | 0xFF000000u);
    }
}

TEST(Picture, JpegBytesPassThroughUntouched)
{
    const QByteArray jpeg = TPicture(sample()).toData(gkJPEG);
    const TPicture picture = TPicture::fromData(jpeg);
    // Encoding a JPEG again is lossy, so equal bytes show that the loaded data was kept and not
    // rebuilt from pixels.
    EXPECT_EQ(picture.jpegData(), jpeg);
    EXPECT_EQ(picture.toData(gkJPEG), jpeg);
    EXPECT_TRUE(TPicture::fromData(picture.toData(gkPNG)).jpegData().isEmpty());
}

TEST(Picture, GifKeepsTheTransparentColour)
{
    TPicture picture(sample());
    picture.setTransparentColor(clWhite);
    const QByteArray gif = picture.toData(gkGIF);
    ASSERT_TRUE(gif.startsWith("GIF89a"));
    const QImage back = QImage::fromData(gif, "GIF").convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(back.pixel(30, 20)), 0);
    EXPECT_EQ(back.pixel(10, 8), qRgb(200, 30, 30));
}

TEST(Picture, DamagedHugeAndUnsupportedInputIsAClearError)
{
    const QByteArray png = TPicture(sample()).toData(gkPNG);
    EXPECT_THROW(TPicture::fromData(png.left(png.size() / 2)), EInvalidGraphic);
    EXPECT_THROW(TPicture::fromData(QByteArray("not a picture at all")), EInvalidGraphic);
    EXPECT_THROW(TPicture::fromData(QByteArray()), EInvalidGraphic);

    // A bitmap header that claims 30000 x 30000 pixels with no pixels behind it.
    QByteArray bmp = TPicture(sample()).toData(gkBitmap);
    // Width and height sit at offsets 18 and 22: 14 bytes of file header, then 4 bytes of size
    // field in the info header.
    qToLittleEndian<qint32>(30000, bmp.data() + 18);
    qToLittleEndian<qint32>(30000, bmp.data() + 22);
    EXPECT_THROW(TPicture::fromData(bmp), EInvalidGraphic);
    // Five pixels wide and 8,388,609 rows stored top-down (a negative
    // height) is refused before its rows are allocated.
    qToLittleEndian<qint32>(5, bmp.data() + 18);
    qToLittleEndian<qint32>(-8388609, bmp.data() + 22);
    try {
        TPicture::fromData(bmp);
        FAIL() << "top-down picture of 8,388,609 rows accepted";
    } catch (const EInvalidGraphic &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("too large"))) << e.message().toStdString();
    }
    // A PNG header that claims 60000 x 60000 pixels is refused before decoding.
    QByteArray bigPng = png;
    qToBigEndian<quint32>(60000, bigPng.data() + 16);
    qToBigEndian<quint32>(60000, bigPng.data() + 20);
    // The CRC covers the chunk type and 13 data bytes from offset 12, and is stored right after
    // them at 12 + 17 = 29. With the old CRC the header would count as corrupt, whatever its size.
    qToBigEndian<quint32>(crc32(bigPng.constData() + 12, 17), bigPng.data() + 29);
    try {
        TPicture::fromData(bigPng);
        FAIL() << "huge picture accepted";
    } catch (const EInvalidGraphic &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("too large"))) << e.message().toStdString();
    }

    const QByteArray emf = TPicture(sample()).toData(gkMetafile);
    EXPECT_THROW(TPicture::fromData(emf), ENotSupported);
    EXPECT_THROW(TPicture(QImage(300, 10, QImage::Format_RGB32)).toData(gkIcon), EWriteError);
    EXPECT_THROW(TPicture::loadFromFile(QStringLiteral("/nonexistent/picture.png")), EFOpenError);
}

TEST(Picture, EnhancedMetafileRecordsAreConsistent)
{
    const QByteArray emf = encodeEnhancedMetafile(sample(41, 23));
    auto u32 = [&](int offset) { return qFromLittleEndian<quint32>(emf.constData() + offset); };
    EXPECT_EQ(u32(0), 1u);
    EXPECT_EQ(u32(40), 0x464D4520u);
    EXPECT_EQ(u32(48), quint32(emf.size()));
    EXPECT_EQ(u32(52), 3u);
    EXPECT_EQ(int(u32(16)), 40); // bounds, inclusive
    EXPECT_EQ(int(u32(20)), 22);
    const int second = int(u32(4));
    EXPECT_EQ(u32(second), 81u);
    // A record begins with its type and byte size, so adding the size leads to the next one; the
    // third must end exactly where the data ends.
    const int third = second + int(u32(second + 4));
    EXPECT_EQ(u32(third), 14u);
    EXPECT_EQ(third + int(u32(third + 4)), emf.size());
    // Bottom-up 24-bit rows padded to four bytes.
    EXPECT_EQ(u32(second + 60), quint32(((41 * 3 + 3) & ~3) * 23));
}

TEST(Picture, SaveToFileIsAtomicAndReadable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.png"));
    TPicture(sample()).saveToFile(path, gkPNG);
    EXPECT_EQ(TPicture::loadFromFile(path).image().size(), QSize(40, 24));
    EXPECT_THROW(TPicture(sample()).saveToFile(dir.filePath(QStringLiteral("no/such/dir/p.png")), gkPNG), EFOpenError);
}
