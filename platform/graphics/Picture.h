#pragma once

// A picture: an image plus the kind of file it came from. JPEG pictures keep
// their original bytes so they can be written again without re-encoding.

#include "platform/graphics/Colors.h"
#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tabulix {

enum TGraphicKind { gkNone, gkIcon, gkBitmap, gkPNG, gkJPEG, gkGIF, gkMetafile };

// Picture content that cannot be decoded: damaged, unknown or too large.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class TPicture {
public:
    // Pictures from outside larger than this many pixels are refused.
    static constexpr qint64 maxPixels = 100'000'000;
    static constexpr int maxSide = 32767;

    TPicture() = default;
    explicit TPicture(const QImage &image, TGraphicKind kind = gkBitmap);

    const QImage &image() const { return m_image; }
    TGraphicKind kind() const { return m_kind; }
    bool isEmpty() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    // The original bytes of a JPEG picture; empty for any other.
    const QByteArray &jpegData() const { return m_jpegData; }

    // clNone draws every pixel; clDefault takes the bottom-left pixel's colour.
    TColor transparentColor() const { return m_transparentColor; }
    void setTransparentColor(TColor color) { m_transparentColor = color; }
    TColor effectiveTransparentColor() const;

    // Decodes BMP, PNG, JPEG, GIF and ICO content. Metafiles raise
    // ENotSupported; anything damaged, unknown or too large EInvalidGraphic.
    static TPicture fromData(const QByteArray &data);
    static TPicture loadFromFile(const QString &fileName);

    // Encodes as the given kind: BMP, PNG, JPEG, ICO, GIF or an enhanced
    // metafile holding the image. A JPEG picture saved as JPEG keeps its bytes.
    QByteArray toData(TGraphicKind format) const;
    // Writes atomically; failures raise EWriteError or EFOpenError.
    // keepDiskFloor: as writeFileAtomically's (an export's pictures).
    void saveToFile(const QString &fileName, TGraphicKind format, bool keepDiskFloor = false) const;

private:
    QImage m_image;
    TGraphicKind m_kind = gkNone;
    QByteArray m_jpegData;
    TColor m_transparentColor = clNone;
};

// A GIF (89a) of the image, with up to 256 colours; pixels of the transparent
// colour, or fully transparent pixels, become the transparent index.
QByteArray encodeGif(const QImage &image, TColor transparentColor = clNone);

// An enhanced metafile that stretches the image as one device-independent
// bitmap over its own size at 96 pixels per inch.
QByteArray encodeEnhancedMetafile(const QImage &image);

// Whether the bytes begin like a metafile (enhanced or placeable).
bool looksLikeMetafile(const QByteArray &data);

} // namespace tabulix
