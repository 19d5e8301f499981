#include "platform/graphics/Picture.h"
#include "platform/graphics/WmfWriter.h"

#include <QtEndian>

namespace tabulix {

namespace {

class LittleEndianWriter {
public:
    explicit LittleEndianWriter(QByteArray &out)
        : m_out(out)
    {
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_out.append(b, 4);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_out.append(b, 2);
    }
    void rect(qint32 l, qint32 t, qint32 r, qint32 b)
    {
        i32(l);
        i32(t);
        i32(r);
        i32(b);
    }

private:
    QByteArray &m_out;
};

constexpr quint32 EMR_HEADER = 1;
constexpr quint32 EMR_EOF = 14;
constexpr quint32 EMR_STRETCHDIBITS = 81;
constexpr quint32 ENHMETA_SIGNATURE = 0x464D4520;
constexpr quint32 kEmfSrcCopy = 0x00CC0020;
constexpr int headerSize = 108;
constexpr int stretchHeaderSize = 80;
constexpr int bitmapInfoSize = 40;
constexpr int eofSize = 20;
// Reference device: 1920 x 1440 pixels at 96 per inch is exactly 508 x 381 mm.
constexpr qint32 deviceWidth = 1920;
constexpr qint32 deviceHeight = 1440;
constexpr qint32 deviceWidthMm = 508;
constexpr qint32 deviceHeightMm = 381;

} // namespace

QByteArray encodeEnhancedMetafile(const QImage &source)
{
    if (source.isNull())
        throw EWriteError(QStringLiteral("There is no picture to save"));
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const qint32 w = image.width();
    const qint32 h = image.height();
    const qint32 stride = (w * 3 + 3) & ~3;
    const qint64 bitsSize = qint64(stride) * h;
    const qint64 stretchSize = stretchHeaderSize + bitmapInfoSize + bitsSize;
    const qint64 total = headerSize + stretchSize + eofSize;
    if (total > 0x7FFFFFFF)
        throw EWriteError(QStringLiteral("The picture is too large for a metafile"));

    QByteArray out;
    out.reserve(int(total));
    LittleEndianWriter le(out);

    // Header. The frame is in hundredths of a millimetre, inclusive.
    le.u32(EMR_HEADER);
    le.u32(headerSize);
    le.rect(0, 0, w - 1, h - 1);
    le.rect(0, 0, qint32((qint64(w) * 2540 + 48) / 96) - 1, qint32((qint64(h) * 2540 + 48) / 96) - 1);
    le.u32(ENHMETA_SIGNATURE);
    le.u32(0x10000);
    le.u32(quint32(total));
    le.u32(3); // records
    le.u16(1); // handles: the reserved one
    le.u16(0);
    le.u32(0); // description length
    le.u32(0); // description offset
    le.u32(0); // palette entries
    le.i32(deviceWidth);
    le.i32(deviceHeight);
    le.i32(deviceWidthMm);
    le.i32(deviceHeightMm);
    le.u32(0); // pixel format size
    le.u32(0); // pixel format offset
    le.u32(0); // no OpenGL
    le.i32(deviceWidthMm * 1000);
    le.i32(deviceHeightMm * 1000);

    // One stretched device-independent bitmap over the whole picture.
    le.u32(EMR_STRETCHDIBITS);
    le.u32(quint32(stretchSize));
    le.rect(0, 0, w - 1, h - 1);
    le.i32(0); // destination x, y
    le.i32(0);
    le.i32(0); // source x, y
    le.i32(0);
    le.i32(w); // source size
    le.i32(h);
    le.u32(stretchHeaderSize);
    le.u32(bitmapInfoSize);
    le.u32(stretchHeaderSize + bitmapInfoSize);
    le.u32(quint32(bitsSize));
    le.u32(0); // colours are RGB values
    le.u32(kEmfSrcCopy);
    le.i32(w); // destination size
    le.i32(h);

    // The bitmap's header and its bottom-up rows.
    out.append(encodePackedDib(image));

    le.u32(EMR_EOF);
    le.u32(eofSize);
    le.u32(0);  // palette entries
    le.u32(16); // palette offset
    le.u32(eofSize);
    return out;
}

} // namespace tabulix
