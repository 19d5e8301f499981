/*
 * Turns outside bytes into a picture and pictures back into file content. Decoding rejects
 * metafiles, then unknown formats, then oversized dimensions, and only after that reads pixels.
 * Encoding picks a Qt writer, the kept JPEG bytes or the GIF and metafile encoders, and saving
 * hands the finished bytes to the atomic file writer.
 */
#include "platform/graphics/Picture.h"

#include "platform/rtl/AtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

namespace tabulix {

namespace {

// Anything not listed becomes gkNone, which makes fromData refuse a format even if an installed Qt
// plugin could read it.
TGraphicKind kindFromFormat(const QByteArray &format)
{
    const QByteArray f = format.toLower();
    if (f == "png")
        return gkPNG;
    if (f == "jpeg" || f == "jpg")
        return gkJPEG;
    if (f == "gif")
        return gkGIF;
    if (f == "ico" || f == "cur")
        return gkIcon;
    if (f == "bmp" || f == "dib")
        return gkBitmap;
    return gkNone;
}

QImage opaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    // Transparent areas become white, as on a page.
    QImage out(image.size(), QImage::Format_RGB32);
    // The new image starts with its own default resolution, so the source's is copied by hand;
    // convertToFormat above carries it over.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

// A negative quality leaves the writer's default in place.
QByteArray writeWithQt(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        throw EWriteError(QStringLiteral("Cannot write the picture as %1: %2")
                              .arg(QString::fromLatin1(format).toUpper(), writer.errorString()));
    return bytes;
}

} // namespace

// A null image is recorded as gkNone, whatever kind the caller passes.
TPicture::TPicture(const QImage &image, TGraphicKind kind) : m_image(image), m_kind(image.isNull() ? gkNone : kind)
{
}

TColor TPicture::effectiveTransparentColor() const
{
    // An explicit colour or clNone is returned as it is. With no image there is no pixel to
    // sample, so clDefault also comes back unchanged.
    if (m_transparentColor != clDefault || m_image.isNull())
        return m_transparentColor;
    const QRgb px = m_image.pixel(0, m_image.height() - 1);
    return RGB(qRed(px), qGreen(px), qBlue(px));
}

bool looksLikeMetafile(const QByteArray &data)
{
    // The enhanced signature sits at offset 40, after the type, the size and two rectangles (4 + 4
    // + 16 + 16), so 44 bytes are needed to read it.
    if (data.size() >= 44 && qFromLittleEndian<quint32>(data.constData() + 40) == 0x464D4520u)
        return true;
    return data.size() >= 22 && qFromLittleEndian<quint32>(data.constData()) == 0x9AC6CDD7u;
}

TPicture TPicture::fromData(const QByteArray &data)
{
    if (data.isEmpty())
        throw EInvalidGraphic(QStringLiteral("The picture is empty"));
    // Tested before the reader runs, so that metafiles raise ENotSupported and not the error for
    // unknown formats.
    if (looksLikeMetafile(data))
        throw ENotSupported(QStringLiteral("Metafile pictures cannot be read on this system"));
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Keeps the pixels as stored, without applying an orientation tag.
    reader.setAutoTransform(false);
    // Decoding never allocates more than this, whatever the header claims.
    reader.setAllocationLimit(int(maxPixels * 4 / (1024 * 1024)));
    const TGraphicKind kind = kindFromFormat(reader.format());
    if (kind == gkNone)
        throw EInvalidGraphic(QStringLiteral("The picture format is not recognised"));
    // A bitmap stored top-down gives a negative height: its rows count all
    // the same.
    const QSize size = reader.size();
    // Both limits matter: 20000 x 6000 passes the side limit but has 120,000,000 pixels and is
    // refused, while 10000 x 10000 is just accepted. A size the reader cannot tell is -1 x -1,
    // which passes as 1 x 1 and leaves the decision to the read below.
    const qint64 width = qAbs(qint64(size.width()));
    const qint64 height = qAbs(qint64(size.height()));
    if (width > maxSide || height > maxSide || width * height > maxPixels)
        throw EInvalidGraphic(
            QStringLiteral("The picture is too large (%1 x %2 pixels)").arg(size.width()).arg(size.height()));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw EInvalidGraphic(QStringLiteral("The picture is damaged: %1").arg(reader.errorString()));
    TPicture picture(image, kind);
    // Kept so that toData can return the file's bytes unchanged, with no loss from a second
    // compression.
    if (kind == gkJPEG)
        picture.m_jpegData = data;
    return picture;
}

TPicture TPicture::loadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    // Compressed pictures are far smaller than their pixels; a file above the
    // pixel budget is refused before it is read into memory.
    if (file.size() > maxPixels * 4)
        throw EInvalidGraphic(QStringLiteral("The picture is too large"));
    return fromData(file.readAll());
}

QByteArray TPicture::toData(TGraphicKind format) const
{
    if (m_image.isNull())
        throw EWriteError(QStringLiteral("There is no picture to save"));
    switch (format) {
    // BMP and JPEG are flattened onto white first; PNG and icons are written with their alpha.
    case gkBitmap: return writeWithQt(opaque(m_image), "bmp");
    case gkPNG: return writeWithQt(m_image, "png");
    case gkJPEG:
        // Both tests are needed: a picture built from an image with kind gkJPEG has no original
        // bytes and is encoded at quality 90.
        if (m_kind == gkJPEG && !m_jpegData.isEmpty())
            return m_jpegData;
        return writeWithQt(opaque(m_image), "jpeg", 90);
    case gkIcon:
        // The icon directory holds one byte per side.
        if (m_image.width() > 256 || m_image.height() > 256)
            throw EWriteError(QStringLiteral("An icon cannot be larger than 256 x 256 pixels (this picture is %1 x %2)")
                                  .arg(m_image.width())
                                  .arg(m_image.height()));
        return writeWithQt(m_image.convertToFormat(QImage::Format_ARGB32), "ico");
    // The colour is resolved here, so clDefault reaches the encoder as the bottom-left pixel's
    // colour.
    case gkGIF: return encodeGif(m_image, effectiveTransparentColor());
    case gkMetafile: return encodeEnhancedMetafile(m_image);
    case gkNone: break;
    }
    throw EWriteError(QStringLiteral("Unknown picture format"));
}

void TPicture::saveToFile(const QString &fileName, TGraphicKind format, bool keepDiskFloor) const
{
    // Encoding finishes before the file is touched, so a picture that cannot be encoded leaves an
    // existing file as it was.
    const QByteArray bytes = toData(format);
    writeFileAtomically(fileName, bytes, keepDiskFloor);
}

} // namespace tabulix
