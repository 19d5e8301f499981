/*
 * Encodes an image as a GIF through giflib. The pixels are first reduced to palette indexes,
 * exactly when the colours fit and by dithering otherwise; then a transparent index is chosen, and
 * the screen, optional transparency block and rows are written into a byte array. Failures raise
 * EWriteError, and the two guard structs release the giflib objects on the way out.
 */
#include "platform/graphics/Picture.h"

#include <QHash>

#include <gif_lib.h>

namespace tabulix {

namespace {

// Output callback for giflib; UserData is the byte array given to EGifOpen. The returned count
// must equal the requested length, or giflib takes the write as failed.
int appendToBuffer(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

[[noreturn]] void gifFailed(int code)
{
    const char *text = GifErrorString(code);
    throw EWriteError(QStringLiteral("Cannot write the picture as GIF: %1")
                          .arg(text ? QString::fromLatin1(text) : QString::number(code)));
}

// Closes the encoder when an exception leaves encodeGif. An error from that close is dropped,
// since another failure is already on its way; the normal path empties the pointer and closes by
// itself.
struct GifCloser {
    GifFileType *gif = nullptr;
    ~GifCloser()
    {
        if (gif) {
            int error = 0;
            EGifCloseFile(gif, &error);
        }
    }
};

struct MapFree {
    ColorMapObject *map = nullptr;
    ~MapFree() { GifFreeMapObject(map); }
};

// The image with an exact palette when it has at most 255 opaque colours
// (one index stays free for transparency); a null image otherwise.
QImage exactIndexed(const QImage &argb)
{
    QHash<QRgb, int> index;
    QList<QRgb> table;
    QImage out(argb.size(), QImage::Format_Indexed8);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            // Alpha is forced to opaque, so pixels that differ only in alpha share one palette
            // entry.
            const QRgb c = line[x] | 0xFF000000u;
            auto it = index.constFind(c);
            if (it == index.constEnd()) {
                // The 256th distinct colour ends the attempt. Stored indexes therefore stop at
                // 254, which fits a byte and leaves 255 for transparency.
                if (table.size() == 255)
                    return QImage();
                it = index.insert(c, int(table.size()));
                table.append(c);
            }
            dst[x] = uchar(*it);
        }
    }
    out.setColorTable(table);
    return out;
}

} // namespace

QByteArray encodeGif(const QImage &source, TColor transparentColor)
{
    if (source.isNull())
        throw EWriteError(QStringLiteral("There is no picture to save"));
    if (source.width() > 65535 || source.height() > 65535)
        throw EWriteError(QStringLiteral("A GIF picture cannot be larger than 65535 pixels on a side"));

    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QImage indexed = exactIndexed(argb);
    // The dithered palette may use all 256 entries, unlike the exact one.
    if (indexed.isNull())
        indexed = argb.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    QList<QRgb> table = indexed.colorTable();

    int transparentIndex = -1;
    if (transparentColor != clNone) {
        const TColor key = ColorToRGB(transparentColor);
        const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
        for (int i = 0; i < table.size(); ++i) {
            // Only the colour bits are compared. A key colour that is not in the palette leaves
            // the index at -1.
            if ((table[i] & 0xFFFFFFu) == (keyRgb & 0xFFFFFFu)) {
                transparentIndex = i;
                break;
            }
        }
    }
    // Alpha is considered only when no key colour matched and the palette has a free entry. Pixels
    // with alpha below 128 then count as clear.
    if (argb.hasAlphaChannel() && transparentIndex < 0 && table.size() < 256) {
        bool anyClear = false;
        for (int y = 0; y < argb.height() && !anyClear; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                anyClear = anyClear || qAlpha(line[x]) < 128;
        }
        if (anyClear) {
            // Only the local table grows. The colour map is built from it, and the indexed image
            // supplies nothing but pixel bytes from here on.
            transparentIndex = int(table.size());
            table.append(qRgba(0, 0, 0, 0));
            for (int y = 0; y < argb.height(); ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
                uchar *out = indexed.scanLine(y);
                for (int x = 0; x < argb.width(); ++x) {
                    if (qAlpha(line[x]) < 128)
                        out[x] = uchar(transparentIndex);
                }
            }
        }
    }

    // A GIF colour map holds a power of two entries: 5 colours give a map of 8 and 3 bits, with
    // the spare entries left black.
    int mapSize = 2;
    int bits = 1;
    while (mapSize < table.size()) {
        mapSize *= 2;
        ++bits;
    }
    std::vector<GifColorType> colors(size_t(mapSize), GifColorType{0, 0, 0});
    for (int i = 0; i < table.size(); ++i)
        colors[size_t(i)] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                         GifByteType(qBlue(table[i]))};
    MapFree map{GifMakeMapObject(mapSize, colors.data())};
    if (!map.map)
        gifFailed(E_GIF_ERR_NOT_ENOUGH_MEM);

    // Declared before the closer so that it is destroyed after it; closing the encoder still
    // appends the trailer to this array.
    QByteArray bytes;
    int error = 0;
    GifCloser closer{EGifOpen(&bytes, appendToBuffer, &error)};
    if (!closer.gif)
        gifFailed(error);
    // Must come before the screen descriptor, which writes the version stamp at the start of the
    // data.
    EGifSetGifVersion(closer.gif, true);
    if (EGifPutScreenDesc(closer.gif, indexed.width(), indexed.height(), bits, 0, map.map) == GIF_ERROR)
        gifFailed(closer.gif->Error);
    // A graphics control block applies to the image that follows it, so it goes out before the
    // image descriptor.
    if (transparentIndex >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.UserInputFlag = false;
        gcb.DelayTime = 0;
        gcb.TransparentColor = transparentIndex;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&gcb, extension);
        if (EGifPutExtension(closer.gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR)
            gifFailed(closer.gif->Error);
    }
    if (EGifPutImageDesc(closer.gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_ERROR)
        gifFailed(closer.gif->Error);
    for (int y = 0; y < indexed.height(); ++y) {
        if (EGifPutLine(closer.gif, indexed.scanLine(y), indexed.width()) == GIF_ERROR)
            gifFailed(closer.gif->Error);
    }
    GifFileType *gif = closer.gif;
    // Emptied before the close, so that a throw from gifFailed below cannot close the encoder a
    // second time.
    closer.gif = nullptr;
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        gifFailed(error);
    return bytes;
}

} // namespace tabulix
