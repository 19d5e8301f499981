/*
 * Writes an image by hand in two little-endian Windows formats. encodePackedDib produces a header
 * and pixel rows; encodeWindowsMetafile embeds that result in a single stretch record, after the
 * records for mapping mode, origin and extent. The metafile's sizes are computed before anything
 * is written, so a changed or added record needs its word counts changed too.
 */
#include "platform/graphics/WmfWriter.h"

#include "platform/rtl/Exceptions.h"

#include <QDataStream>
#include <QIODevice>

namespace tabulix {

namespace {

constexpr quint16 META_SETMAPMODE = 0x0103;
constexpr quint16 META_SETWINDOWORG = 0x020B;
constexpr quint16 META_SETWINDOWEXT = 0x020C;
constexpr quint16 META_STRETCHDIB = 0x0F43;
constexpr quint16 MM_ANISOTROPIC = 8;
constexpr quint32 kWmfSrcCopy = 0x00CC0020;

} // namespace

QByteArray encodePackedDib(const QImage &source)
{
    if (source.isNull())
        throw EWriteError(QStringLiteral("There is no picture to save"));
    // RGB32 lays each scan line out as QRgb values, which the cast in the row loop relies on.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const qint32 w = image.width();
    const qint32 h = image.height();
    // Rounds the row up to a multiple of four: 5 pixels take 15 bytes, (15 + 3) & ~3 = 16.
    const qint32 stride = (w * 3 + 3) & ~3;
    QByteArray out;
    out.reserve(40 + stride * h);
    {
        QDataStream s(&out, QIODevice::WriteOnly | QIODevice::Append);
        s.setByteOrder(QDataStream::LittleEndian);
        s << quint32(40) << w << h << quint16(1) << quint16(24) << quint32(0) << quint32(stride * h)
          << qint32(3780) << qint32(3780) << quint32(0) << quint32(0);
    }
    // The buffer is reused for each row; the loop writes only the first w * 3 bytes, so the
    // padding stays zero.
    QByteArray row(stride, '\0');
    for (qint32 y = h - 1; y >= 0; --y) {
        const QRgb *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        char *bytes = row.data();
        for (qint32 x = 0; x < w; ++x) {
            *bytes++ = char(qBlue(pixels[x]));
            *bytes++ = char(qGreen(pixels[x]));
            *bytes++ = char(qRed(pixels[x]));
        }
        out.append(row);
    }
    return out;
}

QByteArray encodeWindowsMetafile(const QImage &image)
{
    if (image.isNull())
        throw EWriteError(QStringLiteral("There is no picture to save"));
    // Sizes are stored as signed 16-bit numbers, so this check must precede the casts below.
    if (image.width() > 32767 || image.height() > 32767)
        throw EWriteError(QStringLiteral("The picture is too large for a metafile"));
    const QByteArray dib = encodePackedDib(image);
    const qint16 w = qint16(image.width());
    const qint16 h = qint16(image.height());
    // Record sizes count 16-bit words, their own size and function included.
    const quint32 stretchWords = 3 + 2 + 1 + 8 + quint32(dib.size() / 2);
    // Header, map mode, origin, extent, bitmap and end record. A 2 x 2 image has a 56 byte bitmap,
    // so stretchWords is 14 + 28 = 42 and the total is 68.
    const quint32 totalWords = 9 + 4 + 5 + 5 + stretchWords + 3;
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    // Header: in memory, nine words, version 3.0.
    s << quint16(1) << quint16(9) << quint16(0x0300) << totalWords << quint16(0) << stretchWords << quint16(0);
    s << quint32(4) << META_SETMAPMODE << MM_ANISOTROPIC;
    s << quint32(5) << META_SETWINDOWORG << qint16(0) << qint16(0);
    // Metafile records hold their parameters in reverse order of the call, hence height before
    // width.
    s << quint32(5) << META_SETWINDOWEXT << h << w;
    s << stretchWords << META_STRETCHDIB << kWmfSrcCopy << quint16(0) // colours are RGB values
      << h << w << qint16(0) << qint16(0)                           // source size and origin
      << h << w << qint16(0) << qint16(0);                          // destination size and origin
    // Raw, because streaming the QByteArray with << would put a length in front of it.
    s.writeRawData(dib.constData(), int(dib.size()));
    s << quint32(3) << quint16(0); // end of file
    return out;
}

} // namespace tabulix
