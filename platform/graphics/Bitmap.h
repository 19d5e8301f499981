#pragma once

// A bitmap property of a streamed object. Templates carry it as binary
// "Data": a 32-bit little-endian byte count, then the picture in the BMP
// file form. Pictures from templates are decoded under the picture limits.

#include "platform/classes/Persistent.h"

#include <QByteArray>
#include <QImage>

namespace tabulix {

class TBitmap : public TPersistent {
    Q_OBJECT
public:
    explicit TBitmap(QObject *parent = nullptr);

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;

    const QImage &Image() const { return m_image; }
    // Drops content kept from a template that could not be decoded.
    void SetImage(const QImage &image);
    void Clear() { SetImage(QImage()); }
    bool Empty() const { return m_image.isNull(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }

    // The bottom-left pixel's colour is left out when drawn transparently.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value) { m_transparent = value; }

    // The count and BMP bytes of the streamed form; empty without a picture.
    QByteArray StreamData() const;
    // Reads the streamed form. A count beyond the bytes given, or content
    // that does not decode, leaves the bitmap empty; those bytes are written
    // back unchanged, so that saving the template loses nothing.
    void ReadStreamData(const QByteArray &data);

private:
    QImage m_image;
    QByteArray m_undecoded;
    bool m_transparent = false;
};

// The bitmap as a device-independent picture: 15- and 16-bit pixels become
// 24-bit ones; other formats stay as they are.
QImage DeviceIndependentBitmap(const QImage &image);

} // namespace tabulix
