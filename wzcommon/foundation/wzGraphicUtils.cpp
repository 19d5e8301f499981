/*
 * Supplies the drawing and picture helpers behind the program's controls: colour arithmetic,
 * recognising and saving picture kinds, transparent and printed bitmaps, fonts as text, and the
 * painting of buttons. The largest path is PaintButton, which has DrawControlEdge draw the face
 * and then places caption, focus line, glyph and arrow on top, later parts covering earlier ones.
 * Long parameter lists are packed into TwzEdgeStyle and TwzButtonFace by thin overloads. Painting
 * goes to the canvas passed in; the one object kept between calls is the shared work image for
 * disabled glyphs.
 */
#include "wzcommon/foundation/wzGraphicUtils.h"

#include "platform/os/SystemInfo.h"
#include "platform/rtl/Exceptions.h"

#include <QFileInfo>
#include <QPainterPath>

#include <cmath>

namespace tabulix {

// ---------------------------------------------------------------- colours

TColor ContrastTextColor(TColor background)
{
    // System colours are resolved to RGB first, as their channels cannot be read directly. The
    // weights add up to 1, so brightness stays within 0 to 255. Pure red gives about 125 and gets
    // white text; pure green gives about 212 and gets black.
    const TColor c = ColorToRGB(background);
    const double r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    const long brightness = std::lround(std::sqrt(0.241 * r * r + 0.691 * g * g + 0.068 * b * b));
    return brightness <= 128 ? clWhite : clBlack;
}

QString ColorToHtml(TColor color)
{
    // No colour becomes an empty text, which HtmlToColor turns back into clNone.
    if (color == clNone)
        return QString();
    const TColor c = ColorToRGB(color);
    // By hand: every object read back from a page turns its colours into
    // text, and formatting with arg() showed in the export's profile.
    static constexpr char digits[] = "0123456789ABCDEF";
    const int channels[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    // All seven places start as "#"; the loop overwrites places 1 to 6. A channel of 200 is split
    // into 12 and 8 and written as "C8".
    QString text(7, QLatin1Char('#'));
    for (int i = 0; i < 3; ++i) {
        text[1 + 2 * i] = QLatin1Char(digits[(channels[i] >> 4) & 15]);
        text[2 + 2 * i] = QLatin1Char(digits[channels[i] & 15]);
    }
    return text;
}

// Text of an unusable length gives clNone, but seven characters with a bad digit pair raise
// EConvertError. Callers reading stored text must be ready for both, as FontFromText is.
TColor HtmlToColor(const QString &text)
{
    // "#RRGGBB" as written, read without copies (every drawn object has
    // colours); any other form below.
    const auto hexDigit = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'0' && u <= u'9'   ? int(u - u'0')
               : u >= u'a' && u <= u'f' ? int(u - u'a' + 10)
               : u >= u'A' && u <= u'F' ? int(u - u'A' + 10)
                                        : -1;
    };
    if (text.size() == 7 && text.at(0) != u' ') {
        int digits[6];
        bool plain = true;
        for (int i = 0; i < 6 && plain; ++i) {
            digits[i] = hexDigit(text.at(1 + i));
            plain = digits[i] >= 0;
        }
        if (plain)
            return RGB(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
    }
    QString s = text;
    s.remove(QLatin1Char(' '));
    // The short form doubles each digit: "#F80" becomes "#FF8800".
    if (s.size() == 4)
        s = s.left(1) + s[1] + s[1] + s[2] + s[2] + s[3] + s[3];
    if (s.size() != 7)
        return clNone;
    int channel[3];
    for (int i = 0; i < 3; ++i) {
        const QString pair = s.mid(1 + 2 * i, 2);
        bool ok = false;
        channel[i] = pair.toInt(&ok, 16);
        // toInt accepts a sign, so "+5" would pass as a number; in a colour it is an error.
        if (!ok || pair.startsWith(QLatin1Char('+')) || pair.startsWith(QLatin1Char('-')))
            throw EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(pair));
    }
    return RGB(channel[0], channel[1], channel[2]);
}

// Each channel loses the amount plus one hundredth of itself: 200 darkened by 30 gives 200 - 30 -
// 2 = 168. Channels not above the amount become 0.
TColor DarkenColor(TColor color, int amount)
{
    const TColor c = ColorToRGB(color);
    auto dark = [amount](int v) { return v > amount ? v - amount - v / 100 : 0; };
    return RGB(dark(GetRValue(c)), dark(GetGValue(c)), dark(GetBValue(c)));
}

// Channels stop at 255: with an amount of 30, 200 becomes 230 and 240 becomes 255.
TColor LightenColor(TColor color, int amount)
{
    const TColor c = ColorToRGB(color);
    auto light = [amount](int v) { return v < 255 - amount ? v + amount : 255; };
    return RGB(light(GetRValue(c)), light(GetGValue(c)), light(GetBValue(c)));
}

void ConvertBitmapToGrayscale(QImage &bitmap)
{
    // Pictures in any other pixel format are left unchanged, without notice to the caller.
    if (bitmap.format() != QImage::Format_RGB32 && bitmap.format() != QImage::Format_RGB888)
        return;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb p = bitmap.pixel(x, y);
            // Integer weights that add up to 256, so white stays 255 and the result needs no
            // clamping.
            const int g = (77 * qRed(p) + 151 * qGreen(p) + 28 * qBlue(p)) / 256;
            bitmap.setPixel(x, y, qRgb(g, g, g));
        }
    }
}

// ---------------------------------------------------------------- pictures

int PictureTypeFromExt(const QString &ext)
{
    const QString e = ext.toLower();
    if (e == QLatin1String(".ico"))
        return 0;
    if (e == QLatin1String(".png"))
        return 2;
    if (e == QLatin1String(".jpg") || e == QLatin1String(".jpeg"))
        return 3;
    if (e == QLatin1String(".gif"))
        return 4;
    return 1;
}

// Translates between two numberings that agree only in part: a JPEG is picture type 3 but image
// format 2, a PNG is 2 but 5. SaveGraphicAsPictureType expects the first numbering,
// SaveGraphicAsImageFormat the second.
int PictureTypeToImageFormat(int pictureType, int defaultFormat)
{
    switch (pictureType) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 5;
    case 3: return 2;
    case 4: return 4;
    case 5: return 3;
    default: return defaultFormat;
    }
}

namespace {

// Takes the first bytes of a picture and the size of its stream. The order matters: the
// distinctive signatures come first and the loose icon test last, since that one looks at just two
// bytes and would claim other data.
TGraphicKind classifyAt(const QByteArray &head, qint64 size)
{
    // Places beyond the bytes read count as 0, so short input needs no separate check before each
    // test.
    auto byte = [&](int i) { return i < head.size() ? uchar(head[i]) : 0; };
    auto u32 = [&](int i) {
        return quint32(byte(i)) | quint32(byte(i + 1)) << 8 | quint32(byte(i + 2)) << 16 | quint32(byte(i + 3)) << 24;
    };
    if (size >= 14 && head.startsWith("BM"))
        return gkBitmap;
    // Any JPEG marker after the start of image, not only JFIF: camera
    // pictures begin with an Exif marker.
    if (size >= 10 && byte(0) == 0xFF && byte(1) == 0xD8 && byte(2) == 0xFF && byte(3) >= 0xC0 && byte(3) != 0xFF)
        return gkJPEG;
    if (size >= 6 && head.left(3).toUpper() == "GIF")
        return gkGIF;
    if (size >= 32 && head.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return gkPNG;
    if (size >= 108 && u32(40) == 0x464D4520u)
        return gkMetafile;
    if (size >= 22 && u32(0) == 0x9AC6CDD7u)
        return gkMetafile;
    if (size >= 10 && (byte(2) | byte(3) << 8) <= 1)
        return gkIcon;
    return gkNone;
}

} // namespace

// Recognises a picture without consuming it: the stream is put back where it was. When the picture
// sits behind an eight-byte prefix, headerSize tells the caller how many bytes to skip before
// loading; otherwise it is 0.
TGraphicKind GraphicClassFromStream(QIODevice &stream, int &headerSize)
{
    headerSize = 0;
    const qint64 position = stream.pos();
    const qint64 size = stream.size();
    // Eight bytes more than one test needs, so that the second attempt behind the prefix still has
    // 120 bytes to look at.
    const QByteArray head = stream.read(8 + 120);
    stream.seek(position);
    TGraphicKind kind = classifyAt(head, size);
    // The prefix itself is not taken for an icon: its bytes 2 and 3 give 0 + 1 * 256 = 256, above
    // the limit of 1. The first attempt can therefore fail and lead here.
    if (kind == gkNone && size >= 4 && head.startsWith(QByteArray("\x01\x00\x00\x01", 4))) {
        kind = classifyAt(head.mid(8), size);
        if (kind != gkNone)
            headerSize = 8;
    }
    return kind;
}

void LoadPictureIntoBitmap(QImage &bitmap, const QString &fileName, int pictureType)
{
    const TPicture picture = TPicture::loadFromFile(fileName);
    if (pictureType == 0 || picture.kind() == gkIcon) {
        // Icons are drawn onto a bitmap of their size.
        QImage out(picture.image().size(), QImage::Format_RGB32);
        // The target has no alpha channel, so the transparent parts of the icon show this white.
        out.fill(Qt::white);
        QPainter p(&out);
        p.drawImage(0, 0, picture.image());
        p.end();
        bitmap = out;
    } else {
        bitmap = picture.image();
    }
}

void SaveGraphicAsPictureType(const TPicture &graphic, const QString &fileName, int pictureType, bool keepDiskFloor)
{
    switch (pictureType) {
    case 2: graphic.saveToFile(fileName, gkPNG, keepDiskFloor); return;
    case 3: graphic.saveToFile(fileName, gkJPEG, keepDiskFloor); return;
    case 4: graphic.saveToFile(fileName, gkGIF, keepDiskFloor); return;
    case 5: graphic.saveToFile(fileName, gkMetafile, keepDiskFloor); return;
    // Type 1 and unknown types keep the picture's own kind where they can: a JPEG stays a JPEG.
    // Only an empty picture or a metafile is written as a bitmap.
    default:
        graphic.saveToFile(fileName,
                           graphic.kind() == gkNone || graphic.kind() == gkMetafile ? gkBitmap : graphic.kind(),
                           keepDiskFloor);
    }
}

// Here the requested format decides, whatever kind the picture has; an unlisted number gives a
// bitmap.
void SaveGraphicAsImageFormat(const TPicture &graphic, const QString &fileName, int imageFormat)
{
    switch (imageFormat) {
    case 0: graphic.saveToFile(fileName, gkIcon); return;
    case 2: graphic.saveToFile(fileName, gkJPEG); return;
    case 3: graphic.saveToFile(fileName, gkMetafile); return;
    case 4: graphic.saveToFile(fileName, gkGIF); return;
    case 5: graphic.saveToFile(fileName, gkPNG); return;
    default: graphic.saveToFile(fileName, gkBitmap); return;
    }
}

// Sizes below 1 stand for the full picture, on the source side together with an origin of 0. A
// transparent colour of clNone copies every pixel, and clDefault takes the colour from the picture
// itself.
void PaintBitmapPartTransparent(TCanvas &canvas, const QImage &bitmap, TColor transparentColor, int destX, int destY,
                                int destWidth, int destHeight, int sourceX, int sourceY, int sourceWidth,
                                int sourceHeight)
{
    if (bitmap.isNull())
        return;
    // By default a picture covers its logical size: one made for a
    // high-density screen draws its extra pixels into the same place.
    if (destWidth < 1)
        destWidth = int(std::lround(bitmap.deviceIndependentSize().width()));
    if (destHeight < 1)
        destHeight = int(std::lround(bitmap.deviceIndependentSize().height()));
    if (sourceWidth < 1) {
        sourceX = 0;
        sourceWidth = bitmap.width();
    }
    if (sourceHeight < 1) {
        sourceY = 0;
        sourceHeight = bitmap.height();
    }
    const QRect dest(destX, destY, destWidth, destHeight);
    const QRect source(sourceX, sourceY, sourceWidth, sourceHeight);
    if (transparentColor == clNone) {
        canvas.CopyRect(dest, bitmap, source);
        return;
    }
    TColor key = transparentColor;
    if (key == clDefault) {
        // A two-colour picture uses white as its transparent colour. Others use their bottom left
        // pixel, so a glyph must leave that corner as background.
        if (bitmap.format() == QImage::Format_Mono || bitmap.format() == QImage::Format_MonoLSB) {
            key = clWhite;
        } else {
            const QRgb p = bitmap.pixel(0, bitmap.height() - 1);
            key = RGB(qRed(p), qGreen(p), qBlue(p));
        }
    }
    canvas.TransparentStretchBlt(dest, bitmap, source, key);
}

void PaintBitmapTransparent(TCanvas &canvas, int x, int y, TColor transparentColor, const QImage &bitmap)
{
    PaintBitmapPartTransparent(canvas, bitmap, transparentColor, x, y, 0, 0, 0, 0, 0, 0);
}

void BlitTransparentStretched(TCanvas &dest, const QRect &destRect, const QImage &source, const QRect &sourceRect,
                              TColor transparentColor)
{
    dest.TransparentStretchBlt(destRect, source, sourceRect, transparentColor);
}

void PrintBitmap(TCanvas &printerCanvas, const QImage &bitmap, int mode)
{
    if (bitmap.isNull())
        return;
    // The products of bitmap and printer sizes are formed before dividing, hence 64-bit numbers.
    const qint64 bw = bitmap.width(), bh = bitmap.height();
    qint64 w = bw, h = bh;
    // Mode 0 keeps the size seen on screen: 96 pixels on a 96 dpi screen become 600 on a 600 dpi
    // printer. Mode 1 fits the page, and any other value prints one printer pixel for each bitmap
    // pixel.
    if (mode == 0) {
        const qint64 screen = std::max<qint64>(1, std::lround(screenPixelsPerInch()));
        w = bw * printerCanvas.devicePixelsPerInchX() / screen;
        h = bh * printerCanvas.devicePixelsPerInchY() / screen;
    } else if (mode == 1) {
        const qint64 pageW = printerCanvas.device()->width();
        const qint64 pageH = printerCanvas.device()->height();
        // Tries the full page height first and falls back to the full width if that is too wide. A
        // bitmap of 400 x 200 on a page of 1000 x 1500 would need a width of 3000, so it becomes
        // 1000 x 500. The proportions are kept.
        w = bw * pageH / bh;
        h = pageH;
        if (w >= pageW) {
            w = pageW;
            h = bh * pageW / bw;
        }
    }
    printerCanvas.StretchDraw(QRect(0, 0, int(w), int(h)), bitmap);
}

int GetScreenBitsPerPixel()
{
    return screenBitsPerPixel();
}

void SetCanvasScaling(TCanvas &canvas, int windowWidth, int windowHeight, int viewportWidth, int viewportHeight)
{
    canvas.SetMapModeAnisotropic(QSize(windowWidth, windowHeight), QSize(viewportWidth, viewportHeight));
}

QString FitTextWithEllipsis(const QString &text, TCanvas &canvas, int width)
{
    if (canvas.TextWidth(text) <= width)
        return text;
    QString result = text;
    // The first attempt drops two characters, so "Orders" becomes "Orde...". If nothing fits, the
    // result is "..." alone, which may still be wider than asked. A text of a single character is
    // returned whole, since the loop does not run.
    for (int cut = 2; cut <= text.size(); ++cut) {
        result = text.left(text.size() - cut) + QStringLiteral("...");
        if (canvas.TextWidth(result) <= width)
            break;
    }
    return result;
}

void DrawSizeGrip(TCanvas &canvas, int x, int y, TColor color)
{
    // Places relative to the corner (x, y), for squares of two pixels: three in the right column,
    // two in the middle and one on the left, forming a triangle that points into the corner.
    static constexpr int offsets[6][2] = {{-4, -10}, {-4, -7}, {-4, -4}, {-7, -7}, {-7, -4}, {-10, -4}};
    const QColor c = ColorToQColor(color);
    for (const auto &o : offsets)
        canvas.painter().fillRect(QRect(x + o[0], y + o[1], 2, 2), c);
}

QRect StatusProgressRect(const QRect &rect, int percent)
{
    // Below 8 and above 100 percent there is no bar, and the empty rectangle tells
    // DrawStatusProgress to draw nothing.
    if (percent < 8 || percent > 100)
        return QRect();
    const int right = rect.left() + rect.width() - 1;
    // The width of 104 fits ten blocks: the last one starts at 3 + 90 and is 8 wide, ending at
    // 101, which leaves the same margin of 3 as on the left.
    return QRect(right - 104, rect.top(), 104, rect.height());
}

void DrawStatusProgress(TCanvas &canvas, const QRect &rect, int percent)
{
    const QRect bar = StatusProgressRect(rect, percent);
    if (bar.isEmpty())
        return;
    try {
        const int left = bar.left();
        const int right = bar.left() + bar.width();
        const int top = bar.top();
        const int bottom = bar.top() + bar.height();
        canvas.SaveDC();
        canvas.Pen = TPen{clBtnShadow, 1, psSolid, pmCopy};
        canvas.Brush = TBrush{clWhite, bsSolid};
        canvas.RoundRect(left, top, right, bottom, 6, 6);
        canvas.Brush.Color = clTeal;
        // One block for each full ten percent: 45 draws four, while 8 or 9 draws the empty frame.
        for (int i = 0; i < percent / 10; ++i)
            canvas.FillRect(QRect(left + 3 + i * 10, top + 3, 8, bottom - top - 6));
        canvas.RestoreDC();
    } catch (...) {
        // A status bar that cannot draw its progress must not stop the work.
    }
}

// ---------------------------------------------------------------- font text

namespace {

// A quick shape test before the text is split: exactly three semicolons guarantee the four parts
// that the readers index without further checks.
bool isValidFontText(const QString &text)
{
    return !text.isEmpty() && text.count(QLatin1Char(';')) == 3 && text.size() > 10;
}

} // namespace

// Produces text such as "Arial; 10; Bold Italic; #FF0000", the form FontFromText and ParseFontText
// read. With no style set the word is "Regular", which the readers ignore.
QString FontToText(const TFont &font)
{
    QStringList styles;
    if (font.Style.contains(fsBold))
        styles << QStringLiteral("Bold");
    if (font.Style.contains(fsItalic))
        styles << QStringLiteral("Italic");
    if (font.Style.contains(fsUnderline))
        styles << QStringLiteral("Underline");
    if (font.Style.contains(fsStrikeOut))
        styles << QStringLiteral("StrikeThrough");
    return QStringLiteral("%1; %2; %3; %4")
        .arg(font.Name)
        .arg(font.Size())
        .arg(styles.isEmpty() ? QStringLiteral("Regular") : styles.join(QLatin1Char(' ')), ColorToHtml(font.Color));
}

// Changes only what the text states legibly; an empty name or bad size leaves the font's value.
// Styles are added but not removed, so "Regular" does not make a bold font plain: start from a
// font without styles if the text is to decide alone.
void FontFromText(const QString &text, TFont &font)
{
    if (!isValidFontText(text))
        return;
    const QStringList parts = text.split(QLatin1Char(';'));
    const QString name = parts[0].trimmed();
    if (!name.isEmpty())
        font.Name = name;
    bool ok = false;
    const int size = parts[1].trimmed().toInt(&ok);
    if (ok)
        font.setSize(size);
    const QString styles = parts[2].toLower();
    if (styles.contains(QLatin1String("bold")))
        font.Style.include(fsBold);
    if (styles.contains(QLatin1String("italic")))
        font.Style.include(fsItalic);
    if (styles.contains(QLatin1String("underline")))
        font.Style.include(fsUnderline);
    if (styles.contains(QLatin1String("strikethrough")))
        font.Style.include(fsStrikeOut);
    const QString colour = parts[3].trimmed();
    // The shortest form accepted is "#RGB", four characters; an empty colour part leaves the
    // colour as it is.
    if (colour.size() > 3 && colour.startsWith(QLatin1Char('#'))) {
        try {
            font.Color = HtmlToColor(colour);
        } catch (const EConvertError &) {
            // A damaged colour keeps the font's colour.
        }
    }
}

// Unlike FontFromText, this sets each style flag to true or false. The size is written only if it
// can be read, so the caller should preset it, and the colour is handed over as text without being
// checked. On false no output has been touched.
bool ParseFontText(const QString &text, QString &name, QString &colorText, bool &bold, bool &italic, bool &underline,
                   bool &strikeThrough, int &size)
{
    if (!isValidFontText(text))
        return false;
    const QStringList parts = text.split(QLatin1Char(';'));
    name = parts[0].trimmed();
    bool ok = false;
    const int s = parts[1].trimmed().toInt(&ok);
    if (ok)
        size = s;
    const QString styles = parts[2].toLower();
    bold = styles.contains(QLatin1String("bold"));
    italic = styles.contains(QLatin1String("italic"));
    underline = styles.contains(QLatin1String("underline"));
    strikeThrough = styles.contains(QLatin1String("strikethrough"));
    colorText = parts[3].trimmed();
    return true;
}

// ---------------------------------------------------------------- control painting

namespace {

// Draws one outline with the given pen, fills it with the canvas's current brush and shrinks r by
// one pixel on each side. Successive calls thus nest inside each other and leave r as the area
// still free.
void ring(TCanvas &canvas, QRect &r, TwzControlEdgeType edgeType, TColor pen)
{
    canvas.Pen = TPen{pen, 1, psSolid, pmCopy};
    // Computed by hand because QRect::right() is left + width - 1, one less than the value used
    // here.
    const int right = r.left() + r.width(), bottom = r.top() + r.height();
    if (edgeType == efEllipse)
        canvas.Ellipse(r.left(), r.top(), right, bottom);
    else
        canvas.Rectangle(r.left(), r.top(), right, bottom);
    r.adjust(1, 1, -1, -1);
}

// These four tests say which corners an edge type rounds. The left, right, top and bottom variants
// round two corners, so that adjoining parts can keep straight inner sides, as in a split button.
bool roundsTopLeft(TwzControlEdgeType e)
{
    return e == efRoundRect || e == efRoundRectLeft || e == efRoundRectTop;
}
bool roundsBottomLeft(TwzControlEdgeType e)
{
    return e == efRoundRect || e == efRoundRectLeft || e == efRoundRectBottom;
}
bool roundsTopRight(TwzControlEdgeType e)
{
    return e == efRoundRect || e == efRoundRectRight || e == efRoundRectTop;
}
bool roundsBottomRight(TwzControlEdgeType e)
{
    return e == efRoundRect || e == efRoundRectRight || e == efRoundRectBottom;
}

// Paints the dark parts of a glyph as an embossed, disabled mark: highlight
// one pixel right and down, shadow in place. The image is reduced to black
// and white first: a pixel counts as dark unless one channel is above the
// threshold while another is not zero.
void paintEmbossed(TCanvas &canvas, QImage &work, int x, int y, int threshold)
{
    // Zero or less asks for the default threshold.
    if (threshold <= 0)
        threshold = 175;
    QImage mask(work.size(), QImage::Format_RGB32);
    for (int py = 0; py < work.height(); ++py) {
        for (int px = 0; px < work.width(); ++px) {
            const QRgb p = work.pixel(px, py) & 0xFFFFFFu;
            bool whitePx = p == 0xFFFFFFu;
            if (p != 0 && !whitePx) {
                const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
                bool over = false, other = false;
                for (int i = 0; i < 3; ++i) {
                    // With the default of 175, light grey (200, 200, 200) counts as white, while
                    // pure red (200, 0, 0) has no second channel and stays part of the mark. Mid
                    // grey (100, 100, 100) is also dark.
                    if (c[i] > threshold) {
                        over = true;
                        for (int j = 0; j < 3; ++j)
                            other = other || (j != i && c[j] != 0);
                    }
                }
                whitePx = over && other;
            }
            // Inverted: the dark pixels are the mark.
            mask.setPixel(px, py, whitePx ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    const QColor highlight = ColorToQColor(clBtnHighlight);
    const QColor shadow = ColorToQColor(clBtnShadow);
    // A picture made for a high-density screen keeps its pixels: each is a
    // fraction of a logical pixel; the highlight still sits one logical
    // pixel off.
    const qreal dpr = work.devicePixelRatio();
    // The highlight must go first: the shadow pass then covers it wherever the two overlap,
    // leaving a light rim on the lower right.
    for (int pass = 0; pass < 2; ++pass) {
        const int off = pass == 0 ? 1 : 0;
        const QColor c = pass == 0 ? highlight : shadow;
        for (int py = 0; py < mask.height(); ++py)
            for (int px = 0; px < mask.width(); ++px)
                if (mask.pixel(px, py) == qRgb(255, 255, 255))
                    canvas.painter().fillRect(QRectF(x + px / dpr + off, y + py / dpr + off, 1 / dpr, 1 / dpr), c);
    }
}

} // namespace

static bool hotOrDownState(int state)
{
    return state == wzdsHot || state == wzdsDown;
}

// Created on first use and owned here, so callers must not delete it. Each disabled glyph drawn
// with it replaces its contents, which therefore last only until the next such call.
QImage *SharedGlyphWorkBitmap()
{
    static std::unique_ptr<QImage> shared;
    if (!shared)
        shared = std::make_unique<QImage>();
    return shared.get();
}

// Draws the frame and face of a control and shrinks rect to what lies inside the rings, which
// callers can use for content. The rings are drawn square even for rounded types; rounding is done
// at the end by putting back the corner pixels saved at the start.
void DrawControlEdge(TCanvas &canvas, QRect &rect, int state, const TwzEdgeStyle &style)
{
    const bool rounded = style.EdgeType != efRect && style.EdgeType != efEllipse;
    const QRect outer = rect;
    // Taken before the rings shrink rect; r and b are the last pixels inside the area, not the
    // ones after it.
    const int l = outer.left(), t = outer.top(), r = outer.left() + outer.width() - 1,
              b = outer.top() + outer.height() - 1;
    TColor corner[4] = {clNone, clNone, clNone, clNone};
    // On an image the corner pixels are kept as they are, alpha included, so
    // that a face painted on a transparent image leaves its corners clear.
    QImage *image = canvas.image();
    auto imagePoint = [&](int x, int y) { return canvas.painter().worldTransform().map(QPoint(x, y)); };
    QRgb rawCorner[4] = {0, 0, 0, 0};
    if (rounded) {
        const QPoint points[4] = {{l, t}, {r, t}, {l, b}, {r, b}};
        for (int i = 0; i < 4; ++i) {
            // Must happen before the first ring, which overwrites the corners.
            corner[i] = canvas.Pixel(points[i].x(), points[i].y());
            if (image && image->rect().contains(imagePoint(points[i].x(), points[i].y())))
                rawCorner[i] = image->pixel(imagePoint(points[i].x(), points[i].y()));
        }
    }

    const bool hotOrDown = state == wzdsHot || state == wzdsDown;
    TColor light = clBtnHighlight, mid = clBtnShadow, dark = cl3DDkShadow;
    if (hotOrDown) {
        // When the light colour does not differ from the control's own, the hot state would not
        // stand out, so the system highlight colour takes its place. Three steps of 15 then give
        // the ring shades.
        const TColor base = style.LightColor == style.Color ? clHighlight : style.LightColor;
        light = DarkenColor(base, 15);
        mid = DarkenColor(base, 30);
        dark = DarkenColor(base, 45);
    }

    canvas.SaveDC();
    const bool ellipse = style.EdgeType == efEllipse;
    TColor outline = clNone;
    auto first = [&](TColor c) {
        // Remembers the colour of the outermost ring, with which the rounded corners are joined
        // later. If it is still clNone at the end, no ring was drawn.
        if (outline == clNone)
            outline = c;
        ring(canvas, rect, style.EdgeType, c);
    };
    switch (state) {
    case wzdsHot:
        // ring() fills with this brush, so a transparent control keeps its background and gets
        // only the outlines.
        canvas.Brush = style.Transparent ? TBrush{light, bsClear} : TBrush{light, bsSolid};
        if (!ellipse) {
            first(dark);
        } else if (style.Flat) {
            first(mid);
            first(light);
        } else {
            first(clWindowFrame);
            first(mid);
            first(light);
        }
        break;
    case wzdsDown:
        canvas.Brush = TBrush{light, bsSolid};
        if (ellipse) {
            first(dark);
            if (!style.Flat)
                first(light);
        } else {
            first(style.EdgeType == efRect ? light : dark);
        }
        break;
    case wzdsDisabled:
        // A transparent control shows no frame at all when disabled; the default case treats the
        // normal state alike.
        if (!style.Transparent) {
            canvas.Brush.Style = bsClear;
            first(clBtnShadow);
            if (ellipse && !style.Flat)
                first(clBtnHighlight);
        }
        break;
    default:
        if (!style.Transparent) {
            canvas.Brush = TBrush{clBtnFace, bsSolid};
            if (ellipse) {
                first(clBtnShadow);
                if (!style.Flat)
                    first(clBtnHighlight);
            } else {
                first(style.Flat ? clBtnShadow : cl3DDkShadow);
                if (!style.Flat)
                    first(clBtnHighlight);
            }
        }
        break;
    }

    // Limits the gradient to the inside of the rings just drawn, so it cannot cover them. The
    // corner pixels lie outside this area and are set after RestoreDC.
    if (!style.Transparent || hotOrDown) {
        QPainterPath clip;
        const QRectF area(rect);
        if (ellipse)
            clip.addEllipse(area);
        else if (rounded)
            clip.addRoundedRect(area, 1, 1);
        else
            clip.addRect(area);
        canvas.painter().setClipPath(clip, Qt::IntersectClip);
    }

    // A disabled control gets no gradient, and a flat one only while pressed. Pressing runs from
    // shadow to white instead of from white to dark, so the face looks sunken.
    if (style.Gradient && state != wzdsDisabled && (!style.Flat || state == wzdsDown) && !rect.isEmpty()) {
        TColor from = clWhite, to = DarkenColor(style.Color, 30);
        if (state == wzdsHot)
            to = DarkenColor(style.LightColor, 30);
        else if (state == wzdsDown) {
            from = clBtnShadow;
            to = clWhite;
        }
        if (ellipse) {
            // Drawn off-screen and copied through the elliptic clip.
            QImage face(rect.size(), QImage::Format_RGB32);
            {
                TCanvas off(&face);
                off.GradientFillVertical(face.rect(), from, to);
            }
            canvas.CopyRect(rect, face, face.rect());
        } else {
            canvas.GradientFillVertical(rect, from, to);
        }
    }
    canvas.RestoreDC();

    // In these states nothing was drawn, so there are no corners to round.
    if (style.Transparent && (state == wzdsNormal || state == wzdsDisabled))
        return;

    if (rounded && outline != clNone) {
        struct Corner {
            bool on;
            int x, y, dx, dy;
            TColor saved;
            QRgb raw;
        };
        // Each corner has its own position and the direction towards the centre, so one loop body
        // serves all four.
        const Corner corners[4] = {
            {roundsTopLeft(style.EdgeType), l, t, 1, 1, corner[0], rawCorner[0]},
            {roundsTopRight(style.EdgeType), r, t, -1, 1, corner[1], rawCorner[1]},
            {roundsBottomLeft(style.EdgeType), l, b, 1, -1, corner[2], rawCorner[2]},
            {roundsBottomRight(style.EdgeType), r, b, -1, -1, corner[3], rawCorner[3]},
        };
        for (const Corner &c : corners) {
            if (!c.on)
                continue;
            const QPoint at = imagePoint(c.x, c.y);
            // On an image the raw value goes back with its alpha; on other devices only the colour
            // can be restored.
            if (image && image->rect().contains(at))
                image->setPixel(at, c.raw);
            else
                canvas.SetPixel(c.x, c.y, c.saved);
            // Closes the outline across the corner. At the top left, (l, t) gets its old pixel
            // back and (l + 1, t + 1) takes the outline colour, which cuts the corner by one
            // pixel.
            canvas.SetPixel(c.x + c.dx, c.y + c.dy, outline);
            if (state != wzdsDisabled) {
                canvas.SetPixel(c.x + c.dx, c.y, outline);
                canvas.SetPixel(c.x, c.y + c.dy, outline);
            }
        }
    }
}

void DrawControlEdge(bool soft, TCanvas &canvas, QRect &rect, int state, TwzControlEdgeType edgeType, bool showFocus,
                     bool focused, bool gradient, bool transparent, bool flat, TColor lightColor, TColor color)
{
    DrawControlEdge(canvas, rect, state,
                    {.Soft = soft,
                     .EdgeType = edgeType,
                     .ShowFocus = showFocus,
                     .Focused = focused,
                     .Gradient = gradient,
                     .Transparent = transparent,
                     .Flat = flat,
                     .LightColor = lightColor,
                     .Color = color});
}

// The arrow is centred in the strip of dropDownWidth at the right end, and moves one pixel right
// and down when pressed. For a button from 0 to 100 with a strip of 16, cx is 91. Its three rows
// are 5, 3 and 1 pixels wide.
void DrawDropDownArrow(TCanvas &canvas, const QRect &rect, bool pressed, int state, int dropDownWidth)
{
    const int right = rect.left() + rect.width();
    const int cx = right - dropDownWidth / 2 - 1 + (pressed ? 1 : 0);
    const int cy = rect.top() + rect.height() / 2 - 1 + (pressed ? 1 : 0);
    const QColor c = ColorToQColor(state == wzdsDisabled ? clBtnShadow : clBtnText);
    for (int row = 0; row < 3; ++row)
        canvas.painter().fillRect(QRect(cx - 2 + row, cy + row, 5 - 2 * row, 1), c);
}

void DrawImageListGlyphDisabled(const TImageList &imageList, TCanvas &canvas, int x, QImage *workBitmap, int threshold,
                                int imageIndex, int y)
{
    QImage local;
    QImage &work = workBitmap ? *workBitmap : local;
    work = QImage(imageList.Width(), imageList.Height(), QImage::Format_RGB32);
    // paintEmbossed turns dark pixels into the mark, so whatever the glyph leaves transparent must
    // be white beforehand.
    work.fill(Qt::white);
    {
        QPainter p(&work);
        p.drawImage(0, 0, imageList.Image(imageIndex));
    }
    paintEmbossed(canvas, work, x, y, threshold);
}

// Works from back to front: face, caption, focus line, glyph and arrow. The layout is computed
// once from the glyph's logical size and the caption's width, and the state then shifts parts by a
// pixel or two without moving the others.
void PaintButton(TCanvas &canvas, const QRect &rect, int state, const TwzButtonFace &face)
{
    // Zero without a drop-down part, so the later widths can subtract it unconditionally.
    const int ddw = face.DropDown ? std::max(0, face.DropDownWidth) : 0;
    QRect inner = rect;
    if (face.DropDown && face.Split) {
        // The two parts share the width exactly: with a width of 100 and a strip of 16, the main
        // part takes 83 and the drop-down part 17.
        QRect main(rect.left(), rect.top(), rect.width() - ddw - 1, rect.height());
        QRect part(main.left() + main.width(), rect.top(), ddw + 1, rect.height());
        // A rounded button rounds the outer sides of its two parts.
        const bool rounded = face.Edge.EdgeType == efRoundRect;
        TwzEdgeStyle edge = face.Edge;
        edge.EdgeType = rounded ? efRoundRectLeft : face.Edge.EdgeType;
        DrawControlEdge(canvas, main, state, edge);
        edge.EdgeType = rounded ? efRoundRectRight : face.Edge.EdgeType;
        DrawControlEdge(canvas, part, face.DropDownPressed ? wzdsDown : state, edge);
        if (state != wzdsDisabled) {
            // Two lines side by side form a groove where the parts meet; their colours change
            // while the drop-down part is pressed.
            const int x = rect.left() + rect.width() - ddw - 1;
            const bool sunken = face.DropDownPressed;
            canvas.painter().fillRect(QRect(x - 1, rect.top() + 2, 1, rect.height() - 4),
                                      ColorToQColor(sunken ? cl3DDkShadow : clBtnShadow));
            canvas.painter().fillRect(QRect(x, rect.top() + 2, 1, rect.height() - 4),
                                      ColorToQColor(sunken ? clBtnShadow : clBtnHighlight));
        }
        inner = main;
    } else {
        // Without a split, pressing the arrow sinks the whole button.
        if (face.DropDown && face.DropDownPressed)
            state = wzdsDown;
        DrawControlEdge(canvas, inner, state, face.Edge);
    }
    const QRect content(rect.left(), rect.top(), rect.width() - ddw, rect.height());

    // Glyph size and image.
    const int n = std::max(1, face.NumGlyphs);
    int gw = 0, gh = 0;
    QImage strip;
    bool listImage = false;
    // gw/gh are the glyph's logical size, which lays the button out;
    // pixelW/pixelH its size in the picture's own pixels, more of them
    // than logical pixels when it was made for a high-density screen.
    qreal dpr = 1;
    int pixelW = 0, pixelH = 0;
    if (face.Glyph && !face.Glyph->isNull()) {
        strip = *face.Glyph;
        dpr = std::max<qreal>(1, strip.devicePixelRatio());
        // The pictures stand side by side in one strip. A strip of 64 x 32 pixels with two glyphs
        // and a pixel ratio of 2 has pictures of 32 x 32 pixels that take 16 x 16 in the layout.
        pixelW = face.Glyph->width() / n;
        pixelH = face.Glyph->height();
        gw = int(std::lround(pixelW / dpr));
        gh = int(std::lround(pixelH / dpr));
    } else if (face.ImageList && face.ImageIndex >= 0 && face.ImageIndex < face.ImageList->Count()) {
        strip = face.ImageList->Image(face.ImageIndex);
        listImage = true;
        gw = face.ImageList->Width();
        gh = face.ImageList->Height();
        // A list image whose width is exactly n times its height is taken as a strip of square
        // glyphs; otherwise it is a single picture, used for every state.
        if (strip.width() == n * strip.height()) {
            gw = strip.width() / n;
            gh = strip.height();
        }
        pixelW = gw;
        pixelH = gh;
    }
    // Pictures are ordered normal, disabled, hot, pressed, focused. A strip that lacks one falls
    // back to the normal picture, except that pressed uses the hot one when there are three.
    int pick = 0;
    if (state == wzdsHot)
        pick = n > 2 ? 2 : 0;
    else if (state == wzdsDown)
        pick = n > 3 ? 3 : (n > 2 ? 2 : 0);
    else if (state == wzdsDisabled)
        pick = n > 1 ? 1 : 0;
    else if (face.Edge.Focused)
        pick = n > 4 ? 4 : 0;

    // Layout.
    // "&" marks the accelerator character: it is underlined, not shown, and
    // takes no room ("&&" shows one "&").
    auto shownWidth = [&canvas](const QString &s) {
        QString shown;
        for (qsizetype i = 0; i < s.size(); ++i) {
            // Skips the mark and takes the next character as it is: "Save && &Exit" is measured as
            // "Save & Exit". A single "&" at the very end is kept.
            if (s[i] == QLatin1Char('&') && i + 1 < s.size())
                ++i;
            shown += s[i];
        }
        return canvas.TextWidth(shown);
    };
    QString text = face.Caption;
    const int gap = gw > 0 && !text.isEmpty() ? 6 : 0;
    int textWidth = text.isEmpty() ? 0 : shownWidth(text);
    // In a button 80 wide with a glyph of 16, a gap of 6 and a text of 70, the total of 92 exceeds
    // 75, so the text is shortened to fit 80 - 16 - 8 = 56.
    if (gw + gap + textWidth > rect.width() - ddw - 5 && !text.isEmpty()) {
        text = FitTextWithEllipsis(text, canvas, rect.width() - ddw - gw - 8);
        textWidth = shownWidth(text);
    }
    int textHeight = canvas.TextHeight(text);
    // Wrapping applies only without a glyph. DT_CALCRECT draws nothing and sets the rectangle to
    // the size the wrapped text needs, which replaces the single-line measures.
    if (face.WordWrap && !text.isEmpty() && gw == 0) {
        QRect measure(0, 0, content.width() - 4, 0);
        textHeight = canvas.DrawText(text, measure, DT_WORDBREAK | DT_CALCRECT | DT_CENTER);
        textWidth = measure.width();
    }
    // Glyph, gap and text are centred as one group. With a content width of 100, a glyph of 16, a
    // gap of 6 and a text of 40, the group starts at 19 and the text at 41; with the glyph on the
    // right the text starts at 19 and the glyph at 65.
    const int groupWidth = gw + gap + textWidth;
    const int groupLeft = content.left() + (content.width() - groupWidth) / 2;
    const int glyphX = face.GlyphRight ? groupLeft + textWidth + gap : groupLeft;
    const int glyphY = content.top() + (content.height() - gh) / 2;
    const int textX = face.GlyphRight ? groupLeft : groupLeft + gw + gap;
    const int textY = content.top() + (content.height() - textHeight) / 2;

    // Caption.
    if (!text.isEmpty()) {
        canvas.SaveDC();
        canvas.SetBkMode(TRANSPARENT);
        const unsigned flags = (face.WordWrap && gw == 0 ? DT_WORDBREAK | DT_CENTER : DT_SINGLELINE);
        auto draw = [&](int dx, int dy, TColor c) {
            canvas.Font.Color = c;
            QRect r(textX + dx, textY + dy, textWidth + 1, textHeight);
            canvas.DrawText(text, r, flags);
        };
        const TColor normal = face.Edge.Focused ? face.FontColor : canvas.Font.Color;
        const int shift = face.GlyphRight && state == wzdsDown ? 1 : 0;
        // A white copy one pixel right and down under the grey text gives the engraved look; the
        // white one must be drawn first.
        if (state == wzdsDisabled) {
            draw(1, 1, clWhite);
            draw(0, 0, clGrayText);
        } else if (hotOrDownState(state) && face.HilightMode == bhmTextShadow) {
            draw(shift - 1, -1, clBtnHighlight);
            draw(shift, 0, normal);
        } else if (hotOrDownState(state) && face.HilightMode == bhmTextGrey) {
            draw(shift, 0, clGrayText);
            // When hot, the caption rises two pixels and uncovers its grey copy; when pressed, it
            // falls back onto the copy and hides it.
            const int up = state == wzdsHot ? -2 : 0;
            draw(shift + up, up, normal);
        } else {
            draw(shift, 0, normal);
        }
        canvas.RestoreDC();
    }

    // Focus line.
    if (face.Edge.ShowFocus && face.Edge.Focused) {
        // The focus mark is two one-pixel lines at the bottom, leaving out the drop-down strip. It
        // moves in by one more pixel when the button is flat, hot or pressed.
        const int inset = 2 + (face.Edge.Flat || state == wzdsHot || state == wzdsDown ? 1 : 0);
        const int right = rect.left() + rect.width() - ddw;
        const QColor c = ColorToQColor(clHighlight);
        for (int i = 0; i < 2; ++i) {
            const int y = rect.top() + rect.height() - inset - i;
            int x1 = rect.left() + inset, x2 = right - inset;
            if (face.Edge.EdgeType == efEllipse) {
                const double a = rect.width() / 2.0, bAxis = rect.height() / 2.0;
                const double cy = rect.top() + bAxis, cx = rect.left() + a;
                // Half the ellipse's width at the centre of this pixel row, from the ellipse
                // equation: at 0.8 of the half height it is 0.6 of the half width. The lower bound
                // of 0 keeps the square root defined for rows outside the ellipse.
                const double k = std::max(0.0, 1.0 - std::pow((y + 0.5 - cy) / bAxis, 2));
                const int half = int(a * std::sqrt(k));
                x1 = std::max(x1, int(cx) - half + 1);
                x2 = std::min(x2, int(cx) + half - 1);
            }
            if (x2 > x1)
                canvas.painter().fillRect(QRect(x1, y, x2 - x1, 1), c);
        }
    }

    // Glyph.
    if (gw > 0 && gh > 0) {
        int gx = glyphX, gy = glyphY;
        // A pressed glyph moves one pixel right and down, except on a button smaller than 20 in
        // both directions.
        const bool big = rect.width() >= 20 || rect.height() >= 20;
        if (state == wzdsDown && big && face.HilightMode != bhmGlyphShadow) {
            ++gx;
            ++gy;
        }
        // A single list image has nothing to pick from, so it is cut from its left edge; a strip
        // is cut at the chosen glyph. Measures here are the picture's own pixels, not logical
        // ones.
        QImage image = strip.copy(listImage && strip.width() != n * strip.height() ? 0 : pick * pixelW, 0, pixelW,
                                  pixelH);
        // Tells the drawing code to show these pixels at the logical size used in the layout.
        image.setDevicePixelRatio(dpr);
        if (state == wzdsHot && face.HilightMode == bhmGlyphShadow) {
            // The glyph's shape in grey, one pixel right and down of where
            // the lifted glyph is drawn.
            const QImage alpha = image.convertToFormat(QImage::Format_ARGB32);
            const QRgb key = face.Glyph ? image.pixel(0, pixelH - 1) : 0;
            const QColor grey = ColorToQColor(clBtnShadow);
            for (int y = 0; y < pixelH; ++y)
                for (int x = 0; x < pixelW; ++x) {
                    const QRgb p = alpha.pixel(x, y);
                    // Plain glyphs mark transparency by the colour of their bottom left pixel,
                    // list images by their alpha, where half or more counts as visible.
                    const bool visible = face.Glyph ? (p & 0xFFFFFFu) != (key & 0xFFFFFFu) : qAlpha(p) >= 128;
                    if (visible)
                        canvas.painter().fillRect(QRectF(gx + x / dpr, gy + y / dpr, 1 / dpr, 1 / dpr), grey);
                }
            --gx;
            --gy;
        }
        if (!listImage) {
            // With no separate disabled picture, one is made from the normal glyph. Background
            // pixels are left white in the work image, since paintEmbossed would otherwise count a
            // dark background as part of the mark. Strips of two or more take the other branch
            // with the picture already picked.
            if (state == wzdsDisabled && n == 1) {
                QImage work(pixelW, pixelH, QImage::Format_RGB32);
                work.setDevicePixelRatio(dpr);
                work.fill(Qt::white);
                const QRgb key = image.pixel(0, pixelH - 1);
                for (int y = 0; y < pixelH; ++y)
                    for (int x = 0; x < pixelW; ++x)
                        if ((image.pixel(x, y) & 0xFFFFFFu) != (key & 0xFFFFFFu))
                            work.setPixel(x, y, image.pixel(x, y));
                paintEmbossed(canvas, work, gx, gy, 0);
            } else {
                PaintBitmapTransparent(canvas, gx, gy, clDefault, image);
            }
        } else if (state == wzdsDisabled) {
            // A picture meant for the disabled state is preferred; a negative index has the normal
            // one embossed, with the list's GrayscaleFactor as threshold.
            if (face.DisabledImageIndex >= 0)
                canvas.Draw(gx, gy, face.ImageList->Image(face.DisabledImageIndex));
            else
                DrawImageListGlyphDisabled(*face.ImageList, canvas, gx, SharedGlyphWorkBitmap(),
                                           face.ImageList->GrayscaleFactor, face.ImageIndex, gy);
        } else {
            canvas.Draw(gx, gy, image);
        }
    }

    if (face.DropDown)
        DrawDropDownArrow(canvas, rect, face.DropDownPressed || state == wzdsDown, state, ddw);
}

// Copies the separate arguments into a TwzButtonFace and paints that. Many neighbouring parameters
// are bool or int, so swapped arguments compile unnoticed; the fields are assigned by name for
// that reason.
void PaintButton(bool soft, TCanvas &canvas, const QRect &rect, int disabledImageIndex, int imageIndex,
                 const TImageList *imageList, bool wordWrap, int dropDownWidth, bool split, bool dropDownPressed,
                 bool dropDown, bool glyphRight, TwzButtonHilightMode hilightMode, int numGlyphs, const QImage *glyph,
                 const QString &caption, int state, TwzControlEdgeType edgeType, bool showFocus, bool focused,
                 bool gradient, bool transparent, bool flat, TColor fontColor, TColor lightColor, TColor color)
{
    TwzButtonFace face;
    face.Edge = {.Soft = soft,
                 .EdgeType = edgeType,
                 .ShowFocus = showFocus,
                 .Focused = focused,
                 .Gradient = gradient,
                 .Transparent = transparent,
                 .Flat = flat,
                 .LightColor = lightColor,
                 .Color = color};
    face.Caption = caption;
    face.WordWrap = wordWrap;
    face.FontColor = fontColor;
    face.Glyph = glyph;
    face.NumGlyphs = numGlyphs;
    face.ImageList = imageList;
    face.ImageIndex = imageIndex;
    face.DisabledImageIndex = disabledImageIndex;
    face.GlyphRight = glyphRight;
    face.HilightMode = hilightMode;
    face.DropDown = dropDown;
    face.Split = split;
    face.DropDownPressed = dropDownPressed;
    face.DropDownWidth = dropDownWidth;
    PaintButton(canvas, rect, state, face);
}

void DrawInplaceEditButton(TCanvas &canvas, const QRect &rect, int kind, bool hot, bool pressed, bool enabled)
{
    // Disabled outweighs pressed, and pressed outweighs hot.
    const int state = !enabled ? wzdsDisabled : pressed ? wzdsDown : hot ? wzdsHot : wzdsNormal;
    // DrawControlEdge shrinks its rectangle, so it gets a copy; the mark is centred on the full
    // one.
    QRect r = rect;
    DrawControlEdge(canvas, r, state,
                    {.Soft = true, .Gradient = true, .LightColor = RGB(166, 202, 240), .Color = RGB(214, 214, 214)});
    const int cx = rect.left() + rect.width() / 2;
    const int cy = rect.top() + rect.height() / 2;
    // Kind 1 draws three dots of two pixels, one pixel apart, which move only while the button is
    // both hot and pressed. Any other kind draws a downward triangle with rows of 7, 5, 3 and 1
    // pixels.
    if (kind == 1) {
        const int shift = hot && pressed ? 1 : 0;
        for (int i = 0; i < 3; ++i)
            canvas.painter().fillRect(QRect(cx - 4 + 3 * i + shift, cy + shift, 2, 2), QColor(Qt::black));
    } else {
        const QColor c = enabled ? QColor(Qt::black) : ColorToQColor(clBtnShadow);
        for (int row = 0; row < 4; ++row)
            canvas.painter().fillRect(QRect(cx - 3 + row, cy + row, 7 - 2 * row, 1), c);
    }
}

} // namespace tabulix
