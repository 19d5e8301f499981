#pragma once

// A list of equally sized images, as toolbars and buttons draw their glyphs
// from.

#include <QImage>
#include <QList>

namespace tabulix {

class TImageList {
public:
    TImageList(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return int(m_images.size()); }
    // Threshold used when a glyph of the list is drawn disabled; 0 means the default.
    int GrayscaleFactor = 0;

    // Adds an image; it is kept at its own size (a strip of glyphs may be
    // several times as wide as the list). Returns its index.
    int Add(const QImage &image)
    {
        m_images.append(image.convertToFormat(QImage::Format_ARGB32));
        return int(m_images.size()) - 1;
    }
    QImage Image(int index) const
    {
        return index >= 0 && index < m_images.size() ? m_images[index] : QImage();
    }

private:
    int m_width;
    int m_height;
    QList<QImage> m_images;
};

} // namespace tabulix
