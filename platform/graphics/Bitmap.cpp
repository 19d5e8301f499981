/*
 * Moves a picture in and out of a template's binary property and copies it between objects.
 * Loading tries to decode the bytes and otherwise keeps them whole, so a bitmap holds either an
 * image or raw bytes, never both. Saving writes the image when there is one and falls back on the
 * kept bytes.
 */
#include "platform/graphics/Bitmap.h"

#include "platform/classes/PropertyTable.h"
#include "platform/graphics/Picture.h"

#include <QtEndian>

namespace tabulix {

TBitmap::TBitmap(QObject *parent)
    : TPersistent(parent)
{
}

void TBitmap::Assign(const TPersistent *source)
{
    if (const auto *other = qobject_cast<const TBitmap *>(source)) {
        m_image = other->m_image;
        m_undecoded = other->m_undecoded;
        m_transparent = other->m_transparent;
        return;
    }
    TPersistent::Assign(source);
}

void TBitmap::DefineProperties(TPropertyTable &table) const
{
    TPersistent::DefineProperties(table);
    table.DefineBinaryProperty(
        "Data",
        [](const TPersistent *o) {
            // Bytes that did not decode count as content too; otherwise saving would drop them.
            const auto *b = static_cast<const TBitmap *>(o);
            return !b->m_image.isNull() || !b->m_undecoded.isEmpty();
        },
        [](TPersistent *o, const QByteArray &data) { static_cast<TBitmap *>(o)->ReadStreamData(data); },
        [](const TPersistent *o) { return static_cast<const TBitmap *>(o)->StreamData(); });
}

void TBitmap::SetImage(const QImage &image)
{
    m_image = image;
    m_undecoded.clear();
}

QByteArray TBitmap::StreamData() const
{
    if (m_image.isNull())
        return m_undecoded;
    const QByteArray bmp = TPicture(m_image).toData(gkBitmap);
    QByteArray out(4, '\0');
    qToLittleEndian<qint32>(qint32(bmp.size()), out.data());
    return out + bmp;
}

void TBitmap::ReadStreamData(const QByteArray &data)
{
    m_image = QImage();
    m_undecoded.clear();
    if (data.size() < 4)
        return;
    const qint32 count = qFromLittleEndian<qint32>(data.constData());
    // A zero count means no picture. The data is not kept, so StreamData then gives nothing.
    if (count == 0)
        return;
    // The count may not exceed what follows its own four bytes: of 10 bytes, a count of 6 is
    // decoded, while 7 or a negative one keeps all 10 as they came.
    if (count < 0 || count > data.size() - 4) {
        m_undecoded = data;
        return;
    }
    try {
        m_image = TPicture::fromData(data.mid(4, count)).image();
    } catch (const Exception &) {
        // Ignored: bytes that no reader decodes are kept as they came, so that saving writes them back unchanged.
        m_undecoded = data;
    }
}

QImage DeviceIndependentBitmap(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
        return image.convertToFormat(QImage::Format_RGB888);
    default:
        return image;
    }
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_Bitmap.cpp"
