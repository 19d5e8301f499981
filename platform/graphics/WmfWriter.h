#pragma once

// Pictures for documents that embed old-style Windows pictures: the packed
// device-independent bitmap of an image, and a Windows metafile (without
// the placeable header) that stretches that bitmap over its own size.

#include <QByteArray>
#include <QImage>

namespace tabulix {

// A bitmap information header for 24 bits a pixel (no colour table), then
// the rows bottom-up, each padded to four bytes. Raises EWriteError for an
// empty image.
QByteArray encodePackedDib(const QImage &image);

// A metafile in anisotropic mapping whose window extent is the image's size
// in pixels, holding one stretched bitmap over it. Raises EWriteError for an
// empty image or one wider or higher than a metafile can address.
QByteArray encodeWindowsMetafile(const QImage &image);

} // namespace tabulix
