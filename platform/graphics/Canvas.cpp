/*
 * Draws lines, figures, text and images in the manner of a Windows device context, on one QPainter
 * kept open as long as the canvas lives. Figures pass through drawWithMode, which draws directly
 * or combines a layer with the target image by the pen mode; thin lines are stepped pixel by
 * pixel. On a page device clip changes are mostly just noted in m_clip, in device pixels, and
 * flushClip hands them to the painter, so drawing code must call it first. SaveDC and RestoreDC
 * carry the tools, the mapping and the noted clip together.
 */
#include "platform/graphics/Canvas.h"

#include "platform/graphics/Picture.h"
#include "platform/graphics/TextOutlines.h"
#include "platform/rtl/Exceptions.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tabulix {

int screenBitsPerPixel()
{
    // Without a primary screen 24 bits are assumed.
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 24;
}

namespace {

// Under a scaling Qt rounds each edge of a clip rectangle to the nearest
// device pixel, while what is drawn from the same logical edge starts in
// the pixel that edge falls into: a text starting at its box's edge lost
// the first column of its first letter at some zooms. The clip covers every
// device pixel the rectangle touches, as the drawing does.
void clipToTouchedPixels(QPainter &painter, const QRect &r, Qt::ClipOperation operation)
{
    const QTransform transform = painter.worldTransform();
    if (transform.type() != QTransform::TxScale || !r.isValid()) {
        painter.setClipRect(r, operation);
        return;
    }
    // Three columns from x 1 under a scale of 1.5 run from 1.5 to 6 and touch the pixels 1 to 5. A
    // QRect made of two points includes both, hence the minus one after rounding up.
    const QRectF device = transform.mapRect(QRectF(r));
    const QRect touched(QPoint(int(std::floor(device.left())), int(std::floor(device.top()))),
                        QPoint(int(std::ceil(device.right())) - 1, int(std::ceil(device.bottom())) - 1));
    // The clip is kept in device pixels; the drawing's scaling comes back.
    painter.setWorldTransform(QTransform());
    painter.setClipRect(touched, operation);
    painter.setWorldTransform(transform);
}


QRgb rop2(TPenMode mode, QRgb pen, QRgb dest)
{
    const quint32 p = pen & 0xFFFFFFu;
    const quint32 d = dest & 0xFFFFFFu;
    quint32 r = d;
    switch (mode) {
    case pmBlack: r = 0; break;
    case pmWhite: r = 0xFFFFFF; break;
    case pmNop: r = d; break;
    case pmNot: r = ~d; break;
    case pmCopy: r = p; break;
    case pmNotCopy: r = ~p; break;
    case pmMergePenNot: r = p | ~d; break;
    case pmMaskPenNot: r = p & ~d; break;
    case pmMergeNotPen: r = ~p | d; break;
    case pmMaskNotPen: r = ~p & d; break;
    case pmMerge: r = p | d; break;
    case pmNotMerge: r = ~(p | d); break;
    case pmMask: r = p & d; break;
    case pmNotMask: r = ~(p & d); break;
    case pmXor: r = p ^ d; break;
    case pmNotXor: r = ~(p ^ d); break;
    }
    // The inverting modes also set the top byte, so it is masked off and the target's own is put
    // back. White over 0x123456 with pmXor gives 0xEDCBA9, and a second time gives 0x123456 again.
    return (r & 0xFFFFFFu) | (dest & 0xFF000000u);
}

QVector<qreal> dashPattern(TPenStyle style)
{
    // Lengths alternate between drawn and left out, starting with drawn. Qt takes them in pen
    // widths, strokeLine in device pixels, cut to whole numbers, so entries must stay whole and
    // even in count. An empty list means an unbroken line.
    switch (style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

Qt::BrushStyle hatchStyle(TBrushStyle style)
{
    // bsClear would come out solid here, so qtBrush tests for it before calling.
    switch (style) {
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// Pads each tab with spaces up to the next stop of eight average
// characters. The line's width is carried along, one measurement per piece
// between tabs, and the spaces a tab needs follow from the width of one
// space: a long line with many tabs stays linear, and a font whose space
// measures nothing still gets one space per tab.
QString expandTabs(const QString &text, const QFontMetrics &metrics, const QFontMetricsF &exact)
{
    if (!text.contains(QLatin1Char('\t')))
        return text;
    // A sane font's space is a good part of its average character; a tab
    // never takes more spaces than this, whatever the font says.
    constexpr qsizetype maxSpacesPerTab = 64;
    // At least 1, as the width is divided by it below.
    const int stop = std::max(1, 8 * metrics.averageCharWidth());
    const qreal space = exact.horizontalAdvance(QLatin1Char(' '));
    QString out;
    out.reserve(text.size());
    qsizetype pieceStart = 0;
    qreal width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\n')) {
            out += QStringView(text).mid(pieceStart, i + 1 - pieceStart);
            pieceStart = i + 1;
            width = 0;
        } else if (ch == QLatin1Char('\t')) {
            const QStringView piece = QStringView(text).mid(pieceStart, i - pieceStart);
            out += piece;
            width += exact.horizontalAdvance(piece.toString());
            pieceStart = i + 1;
            // Text that ends exactly on a stop still moves to the next one. With stops every 56, a
            // width of 60 and a space of 4, the next stop is 112 and the tab becomes 52 / 4 = 13
            // spaces. Rounding up may pass the stop slightly, so width then grows by what the
            // spaces really measure.
            const qreal next = (std::floor(width / stop) + 1) * stop;
            qsizetype spaces = 1;
            if (space > 0)
                spaces = std::clamp<qsizetype>(qsizetype(std::ceil((next - width) / space)), 1, maxSpacesPerTab);
            out += QString(spaces, QLatin1Char(' '));
            width += spaces * space;
        }
    }
    return out + QStringView(text).mid(pieceStart);
}

} // namespace

TCanvas::TCanvas(QImage *image)
    : m_device(image)
    , m_image(image)
{
    if (!image || image->isNull())
        throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
    // The raster modes read and write scan lines as 32-bit pixels, so any other format is
    // converted. This replaces the caller's own image and has to happen before init, while no
    // painter is active on it.
    switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        *image = image->convertToFormat(image->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                  : QImage::Format_RGB32);
    }
    init();
}

TCanvas::TCanvas(QPaintDevice *device)
    : m_device(device)
{
    if (!device)
        throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
    if (device->devType() == QInternal::Image)
        m_image = static_cast<QImage *>(device);
    // A QPicture counts as vector but not as paged: raster modes do not apply to it, yet its clips
    // go to the painter at once. Each paged device is a vector one as well.
    m_vector = dynamic_cast<QPagedPaintDevice *>(device) != nullptr
        || device->devType() == QInternal::Printer || device->devType() == QInternal::Picture;
    m_paged = dynamic_cast<QPagedPaintDevice *>(device) != nullptr || device->devType() == QInternal::Printer;
    init();
}

TCanvas::~TCanvas()
{
    // The painter still uses the device here, so the device must outlive the canvas.
    if (m_painter.isActive())
        m_painter.end();
}

void TCanvas::init()
{
    // This fails, for instance, while another painter is active on the device. The exception
    // leaves the constructor, so a canvas that exists has a working painter.
    if (!m_painter.begin(m_device))
        throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Every drawing sets the pen it needs; a page device's painter rests
    // without one, so that the pen is not written out with every clip.
    if (m_paged)
        m_painter.setPen(Qt::NoPen);
    Font.setPixelsPerInch(devicePixelsPerInchY());
}

int TCanvas::devicePixelsPerInchX() const { return m_device->logicalDpiX(); }
int TCanvas::devicePixelsPerInchY() const { return m_device->logicalDpiY(); }

bool TCanvas::isCosmetic(int width) const
{
    // A width of 0 or less is a hairline at any zoom. A width of 1 is one only while the transform
    // keeps sizes, with mirroring allowed; under a scale of 2 it becomes an ordinary pen two
    // pixels wide.
    if (width <= 0)
        return true;
    if (width > 1)
        return false;
    const QTransform &t = m_painter.worldTransform();
    return std::abs(std::abs(t.m11()) - 1.0) < 1e-9 && std::abs(std::abs(t.m22()) - 1.0) < 1e-9
        && t.m12() == 0 && t.m21() == 0;
}

QPen TCanvas::qtPen() const
{
    if (Pen.Style == psClear)
        return QPen(Qt::NoPen);
    QPen pen(ColorToQColor(Pen.Color));
    pen.setWidth(isCosmetic(Pen.Width) ? 0 : Pen.Width);
    pen.setCosmetic(isCosmetic(Pen.Width));
    // Mitred joins give rectangles square corners. Thick lines and polylines replace join and cap
    // with round ones on their own copy of the pen.
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    const QVector<qreal> dashes = dashPattern(Pen.Style);
    if (!dashes.isEmpty())
        pen.setDashPattern(dashes);
    return pen;
}

QBrush TCanvas::qtBrush() const
{
    if (Brush.Style == bsClear)
        return QBrush(Qt::NoBrush);
    return QBrush(ColorToQColor(Brush.Color), hatchStyle(Brush.Style));
}

void TCanvas::paintText(const std::function<void(QPainter &)> &draw)
{
    // The drawing comes as a function, so that the same call can go to the painter directly or
    // through the outlines. Vector devices are always given the text as text.
    if (!m_vector && TextNeedsOutlines(m_painter))
        DrawTextAsOutlines(m_painter, draw);
    else
        draw(m_painter);
}

void TCanvas::applyFont()
{
    // Font may have changed since the last text call, so it is set anew before each measurement or
    // drawing; the metrics are then taken from the painter's font.
    m_painter.setFont(Font.toQFont(Font.PixelsPerInch()));
}

void TCanvas::drawWithMode(const std::function<void(QPainter &)> &draw)
{
    const TPenMode mode = Pen.Mode;
    if (mode == pmNop)
        return;
    m_painter.save();
    // The other modes need to read the target's pixels. Where there is no image, or the device is
    // a vector one, they are drawn as a plain copy instead.
    if (mode == pmCopy || m_vector || !m_image) {
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        draw(m_painter);
        m_painter.restore();
        return;
    }
    // Only the direct way needed the saved state. From here the painter is just read, and the
    // result is written to the image itself. The layer is as large as the whole image, so each
    // such figure costs a pass over every pixel, however small the figure.
    m_painter.restore();
    // The figure is drawn in copy mode onto a clear layer, then every pixel it
    // covers is combined with the target once, so fill and outline never
    // combine twice.
    QImage layer(m_image->size(), QImage::Format_ARGB32);
    layer.fill(0);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing, false);
        // The transform comes first, since clipPath gives logical coordinates. The draw function
        // must use only the painter it is passed, or its output would miss the layer.
        lp.setWorldTransform(m_painter.worldTransform());
        if (m_painter.hasClipping())
            lp.setClipPath(m_painter.clipPath());
        draw(lp);
    }
    for (int y = 0; y < layer.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        QRgb *dst = reinterpret_cast<QRgb *>(m_image->scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            // From half opacity on a pixel counts as covered and takes part with its full colour;
            // nothing is blended by degrees. The layer's format is not premultiplied, so src holds
            // the plain colour.
            if (qAlpha(src[x]) >= 128)
                dst[x] = rop2(mode, src[x], dst[x]);
        }
    }
}

namespace {

// A device coordinate of a mapped logical one, rounded as the painter's own
// mapping of points rounds; far beyond any device it only has to stay far.
qint64 devicePixel(qreal v)
{
    // Up to 2^52 a double holds whole numbers exactly, and differences of two such coordinates
    // stay well inside qint64.
    constexpr qreal limit = qreal(qint64(1) << 52);
    return qRound64(std::clamp(v, -limit, limit));
}

// The minor axis's offset at step j of a line that moves `minor` pixels
// across `major` steps: the nearest pixel to the exact line, halves rounded
// on, as the classic integer walk picks them.
qint64 minorOffset(qint64 j, qint64 minor, qint64 major)
{
    // For 3 pixels across 4 steps the offsets at steps 0 to 3 are 0, 1, 2 and 2; the exact 1.5 at
    // step 2 goes up. The product of two lengths near 2^53 needs more than 64 bits. major must be
    // above zero, which strokeLine makes sure of by leaving early when there are no steps.
    const __int128 numerator = __int128(2) * minor * j + major;
    return qint64(numerator / (__int128(2) * major));
}

} // namespace

void TCanvas::strokeLine(QPainter &p, QPoint from, QPoint to)
{
    QPen pen = qtPen();
    p.setBrush(Qt::NoBrush);
    if (pen.isCosmetic() && !m_vector) {
        // Stepped in device pixels from the start, leaving out the end pixel
        // whichever way the line runs (Qt's own lines are symmetric). Only
        // the steps that land on the target are visited, so a line far
        // longer than the page costs no more than one across it.
        const QTransform t = p.worldTransform();
        const QPointF fa = t.map(QPointF(from));
        const QPointF fb = t.map(QPointF(to));
        const qint64 ax = devicePixel(fa.x()), ay = devicePixel(fa.y());
        const qint64 bx = devicePixel(fb.x()), by = devicePixel(fb.y());
        const qint64 dx = std::abs(bx - ax), dy = std::abs(by - ay);
        const qint64 sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
        const qint64 steps = std::max(dx, dy);
        if (steps == 0)
            return;
        // The visible area is the device cut by the clip's bounds, mapped from logical to device
        // coordinates and widened to whole pixels. It only limits the work; the painter's own clip
        // still cuts the points exactly.
        QRect target(0, 0, p.device()->width(), p.device()->height());
        if (p.hasClipping())
            target &= t.mapRect(p.clipBoundingRect()).toAlignedRect();
        if (target.isEmpty())
            return;
        // The longer direction advances one pixel per step and the shorter one follows by
        // minorOffset. From (2,3) to (10,6) there are 8 steps: x runs from 2 to 9 while y takes 3,
        // 3, 4, 4, 5, 5, 5, 6, and (10,6) itself is left out.
        const bool xMajor = dx >= dy;
        const qint64 minorLength = xMajor ? dy : dx;
        const qint64 majorStart = xMajor ? ax : ay, minorStart = xMajor ? ay : ax;
        const qint64 majorSign = xMajor ? sx : sy, minorSign = xMajor ? sy : sx;
        const qint64 majorLow = xMajor ? target.left() : target.top();
        const qint64 majorHigh = xMajor ? target.right() : target.bottom();
        const qint64 minorLow = xMajor ? target.top() : target.left();
        const qint64 minorHigh = xMajor ? target.bottom() : target.right();
        // Steps whose major coordinate lies on the target.
        qint64 first = 0, last = steps - 1;
        // A long line that starts at -1000 and runs right across a target of 0 to 99 keeps only
        // the steps 1000 to 1099. For a line running the other way the two ends of the target
        // change places.
        if (majorSign > 0) {
            first = std::max(first, majorLow - majorStart);
            last = std::min(last, majorHigh - majorStart);
        } else {
            first = std::max(first, majorStart - majorHigh);
            last = std::min(last, majorStart - majorLow);
        }
        if (first > last)
            return;
        // The minor offset grows with the step: bisect for the steps whose
        // minor coordinate lies on the target too.
        const qint64 offsetLow = minorSign > 0 ? minorLow - minorStart : minorStart - minorHigh;
        // The bounds are turned into distances from the start, so they compare with the offset,
        // which is never negative, in either direction. From 50 towards 0 on a target of 0 to 99
        // the allowed offsets are -49 to 50.
        const qint64 offsetHigh = minorSign > 0 ? minorHigh - minorStart : minorStart - minorLow;
        const auto offsetAt = [&](qint64 j) { return minorOffset(j, minorLength, steps); };
        // Finds the first step whose offset reaches offsetLow. Starting hi one past the last step
        // lets the search answer that there is none, which the check for first > last then
        // catches.
        qint64 lo = first, hi = last + 1;
        while (lo < hi) {
            const qint64 mid = lo + (hi - lo) / 2;
            if (offsetAt(mid) >= offsetLow)
                hi = mid;
            else
                lo = mid + 1;
        }
        first = lo;
        lo = first, hi = last + 1;
        // Finds the first step beyond offsetHigh; the one before it is the last visible step.
        while (lo < hi) {
            const qint64 mid = lo + (hi - lo) / 2;
            if (offsetAt(mid) > offsetHigh)
                hi = mid;
            else
                lo = mid + 1;
        }
        last = lo - 1;
        if (first > last)
            return;

        const QVector<qreal> dashes = dashPattern(Pen.Style);
        qint64 period = 0;
        for (qreal d : dashes)
            period += qint64(d);
        // The points are device pixels already, so the transform is taken off; the clip stays in
        // force. The pen is a plain one-pixel pen, as the loop below works out the dashes itself.
        p.save();
        p.resetTransform();
        p.setPen(QPen(pen.color(), 0));
        // Drawn in small batches: the pixels of a line are never all held.
        constexpr int batch = 512;
        QPolygon pixels;
        pixels.reserve(batch);
        for (qint64 j = first; j <= last; ++j) {
            if (period > 0) {
                // The place in the pattern counts from the line's start, not from the first
                // visible step, so clipping never shifts the dashes. With psDashDot the period is
                // 9 + 6 + 3 + 6 = 24: step 340 falls on place 4, inside the first dash, and step
                // 10 lies in the gap after it.
                qint64 pos = j % period;
                bool on = true;
                for (int i = 0; i < dashes.size(); ++i) {
                    if (pos < qint64(dashes[i])) {
                        on = i % 2 == 0;
                        break;
                    }
                    pos -= qint64(dashes[i]);
                }
                if (!on)
                    continue;
            }
            const qint64 major = majorStart + majorSign * j;
            const qint64 minor = minorStart + minorSign * offsetAt(j);
            // Both coordinates lie on the target by now, so they fit an int.
            pixels << (xMajor ? QPoint(int(major), int(minor)) : QPoint(int(minor), int(major)));
            if (pixels.size() == batch) {
                p.drawPoints(pixels);
                pixels.clear();
            }
        }
        if (!pixels.isEmpty())
            p.drawPoints(pixels);
        p.restore();
    } else if (pen.isCosmetic()) {
        // A vector device gets the line itself rather than its pixels.
        p.setPen(pen);
        p.drawLine(from, to);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        // Half a unit puts the line through the middle of the pixels its ends name. The round cap
        // covers the end point, unlike the thin line above.
        p.drawLine(QPointF(from) + QPointF(0.5, 0.5), QPointF(to) + QPointF(0.5, 0.5));
    }
}

void TCanvas::LineTo(int x, int y)
{
    flushClip();
    const QPoint from = m_penPos;
    // The pen position moves even when nothing is drawn. As a thin line omits its end, the next
    // LineTo starts on a fresh pixel and pmXor does not undo the joint.
    m_penPos = QPoint(x, y);
    if (Pen.Style == psClear || from == m_penPos)
        return;
    drawWithMode([&](QPainter &p) { strokeLine(p, from, QPoint(x, y)); });
}

QRectF TCanvas::figureRect(int left, int top, int right, int bottom) const
{
    const int w = Pen.Width;
    // The pen's outer edge falls on the box. From 0 to 10 with a width of 3 the outline runs from
    // 1.5 to 8.5, and the pen covers exactly 0 to 10.
    if (Pen.Style == psInsideFrame && !isCosmetic(w))
        return QRectF(left + w / 2.0, top + w / 2.0, right - left - w, bottom - top - w);
    // An even pen reaches one pixel further out than in (pixels p - w/2 to
    // p + w/2 - 1 around the outline pixel p), as the model's pages expect;
    // centred on the pixel's middle it would reach one further in instead.
    const qreal middle = !isCosmetic(w) && w % 2 == 0 ? 0.0 : 0.5;
    // Right and bottom are exclusive, hence the minus one. From 0 to 10 a pen of 1 runs along 0.5
    // and 9.5 and covers the pixels 0 and 9; a pen of 2 runs along 0 and 9 and covers -1, 0, 8 and
    // 9.
    return QRectF(left + middle, top + middle, right - left - 1, bottom - top - 1);
}

namespace {

void normalise(int &left, int &top, int &right, int &bottom)
{
    // Callers may give the corners in any order; the figure code relies on sizes that are not
    // negative.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

} // namespace

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    flushClip();
    normalise(left, top, right, bottom);
    if (right == left || bottom == top)
        return;
    drawWithMode([&](QPainter &p) {
        const QBrush brush = qtBrush();
        // The fill takes the whole box and the outline then goes over its border. In the raster
        // modes both land on the layer first, so the border pixels are combined once.
        if (brush.style() != Qt::NoBrush)
            p.fillRect(QRect(left, top, right - left, bottom - top), brush);
        if (Pen.Style != psClear) {
            p.setPen(qtPen());
            p.setBrush(Qt::NoBrush);
            p.drawRect(figureRect(left, top, right, bottom));
        }
    });
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    flushClip();
    normalise(left, top, right, bottom);
    if (right == left || bottom == top)
        return;
    drawWithMode([&](QPainter &p) {
        const QBrush brush = qtBrush();
        const bool pen = Pen.Style != psClear;
        const QRectF outline = figureRect(left, top, right, bottom);
        if (brush.style() != Qt::NoBrush) {
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            // With a pen the fill follows the same curve as the outline, so no gap shows between
            // them; without one it takes the full box.
            p.drawEllipse(pen ? outline : QRectF(left, top, right - left, bottom - top));
        }
        if (pen) {
            p.setPen(qtPen());
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(outline);
        }
    });
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    flushClip();
    normalise(left, top, right, bottom);
    if (right == left || bottom == top)
        return;
    // The corner sizes are the full width and height of the corner ellipse, while Qt wants radii:
    // 10 by 6 becomes 5 and 3. Negative sizes give square corners.
    const qreal rx = std::max(0, cornerWidth) / 2.0;
    const qreal ry = std::max(0, cornerHeight) / 2.0;
    drawWithMode([&](QPainter &p) {
        const QBrush brush = qtBrush();
        const bool pen = Pen.Style != psClear;
        const QRectF outline = figureRect(left, top, right, bottom);
        if (brush.style() != Qt::NoBrush) {
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            p.drawRoundedRect(pen ? outline : QRectF(left, top, right - left, bottom - top), rx, ry);
        }
        if (pen) {
            p.setPen(qtPen());
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(outline, rx, ry);
        }
    });
}

void TCanvas::Polygon(const QPolygon &points)
{
    flushClip();
    if (points.size() < 2)
        return;
    QPolygonF centred;
    for (const QPoint &pt : points)
        centred << QPointF(pt) + QPointF(0.5, 0.5);
    // By the odd-even rule, parts enclosed twice stay unfilled, such as the middle of a
    // five-pointed star drawn in one stroke. Unlike Polyline, this leaves the pen position alone.
    drawWithMode([&](QPainter &p) {
        const QBrush brush = qtBrush();
        if (brush.style() != Qt::NoBrush) {
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            p.drawPolygon(centred, Qt::OddEvenFill);
        }
        if (Pen.Style != psClear) {
            p.setPen(qtPen());
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(centred, Qt::OddEvenFill);
        }
    });
}

void TCanvas::Polyline(const QPolygon &points)
{
    flushClip();
    if (points.size() < 2 || Pen.Style == psClear)
        return;
    // All segments share one layer, so a raster mode combines a pixel once even where the line
    // crosses itself. A thin pen starts its dashes anew on every segment.
    drawWithMode([&](QPainter &p) {
        QPen pen = qtPen();
        p.setBrush(Qt::NoBrush);
        if (pen.isCosmetic()) {
            // Each segment leaves out its end, which the next one starts on.
            for (int i = 1; i < points.size(); ++i)
                strokeLine(p, points[i - 1], points[i]);
        } else {
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            QPolygonF centred;
            for (const QPoint &pt : points)
                centred << QPointF(pt) + QPointF(0.5, 0.5);
            p.drawPolyline(centred);
        }
    });
    // Reached only when the line was not skipped above: with a clear pen or fewer than two points
    // the position stays where it was.
    m_penPos = points.last();
}

void TCanvas::FillRect(const QRect &r)
{
    flushClip();
    const QBrush brush = qtBrush();
    if (brush.style() == Qt::NoBrush || r.isEmpty())
        return;
    // Painted straight onto the target, so Pen.Mode has no effect on it.
    m_painter.fillRect(r, brush);
}

void TCanvas::FrameRect(const QRect &r)
{
    flushClip();
    if (r.isEmpty())
        return;
    // The frame takes the brush's colour, whatever the brush style, and is one logical unit thick.
    // It lies inside the rectangle, as right() and bottom() name the last column and row within
    // it.
    const QColor c = ColorToQColor(Brush.Color);
    m_painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    m_painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    m_painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    m_painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

void TCanvas::GradientFillVertical(const QRect &r, TColor top, TColor bottom)
{
    flushClip();
    if (r.isEmpty())
        return;
    const TColor a = ColorToRGB(top);
    const TColor b = ColorToRGB(bottom);
    const int h = r.height();
    for (int i = 0; i < h; ++i) {
        // Whole-number steps that hit both end colours exactly: from 0 to 255 over four rows gives
        // 0, 85, 170 and 255. A single row takes the top colour, which also avoids dividing by
        // zero.
        auto mix = [&](int ca, int cb) { return h > 1 ? ca + (cb - ca) * i / (h - 1) : ca; };
        const QColor c(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
                       mix(GetBValue(a), GetBValue(b)));
        m_painter.fillRect(QRect(r.left(), r.top() + i, r.width(), 1), c);
    }
}

void TCanvas::TextOut(int x, int y, const QString &text)
{
    flushClip();
    applyFont();
    const QFontMetrics fm(m_painter.font(), m_device);
    const int w = fm.horizontalAdvance(text);
    qreal dx = 0;
    // TA_CENTER includes the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the whole
    // field is compared. A plain bit test would take centred text for right-aligned.
    if ((m_textAlign & TA_CENTER) == TA_CENTER)
        dx = -w / 2;
    else if ((m_textAlign & TA_CENTER) == TA_RIGHT)
        dx = -w;
    // The distance from y down to the baseline. With an ascent of 12 and a descent of 3 it is 12
    // when y is the top, 0 for the baseline and -3 for the bottom.
    qreal dy = fm.ascent();
    if ((m_textAlign & TA_BASELINE) == TA_BASELINE)
        dy = 0;
    else if ((m_textAlign & TA_BASELINE) == TA_BOTTOM)
        dy = -fm.descent();
    m_painter.save();
    m_painter.translate(x, y);
    // Orientation is in tenths of a degree, anticlockwise, while Qt turns clockwise, hence the
    // minus: 900 becomes -90 degrees. Turning after the shift to (x, y) makes the aligned text and
    // its background rotate about that point.
    if (Font.Orientation % 3600 != 0)
        m_painter.rotate(-Font.Orientation / 10.0);
    if (m_bkMode == OPAQUE && Brush.Style != bsClear)
        m_painter.fillRect(QRectF(dx, dy - fm.ascent(), w, fm.height()), ColorToQColor(Brush.Color));
    m_painter.setPen(ColorToQColor(Font.Color));
    paintText([&](QPainter &p) { p.drawText(QPointF(dx, dy), text); });
    m_painter.restore();
}

QSize TCanvas::TextExtent(const QString &text)
{
    applyFont();
    // Measured as DrawText lays out, so both agree to the pixel.
    const QFontMetrics fm(m_painter.font(), m_device);
    // Empty text has no width but still the height of a line.
    if (text.isEmpty())
        return QSize(0, fm.height());
    const QRect r = fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20),
                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return QSize(r.width(), fm.height());
}

int TCanvas::TextWidth(const QString &text) { return TextExtent(text).width(); }
int TCanvas::TextHeight(const QString &text) { return TextExtent(text).height(); }

void TCanvas::SetRememberMeasures(bool remember)
{
    m_rememberMeasures = remember;
    // Switching in either direction drops what was remembered.
    m_measures.clear();
    m_nextMeasure = 0;
}

int TCanvas::DrawText(const QString &text, QRect &rect, unsigned flags)
{
    applyFont();
    // Only calls that measure can be answered from memory; one that draws has to run in full.
    const bool remembered = m_rememberMeasures && (flags & DT_CALCRECT);
    if (remembered) {
        const QFont &font = m_painter.font();
        for (const TMeasure &m : m_measures) {
            // Each input compared here can change the result, so one that differs means measuring
            // again. The device's resolution is part of it, as the metrics depend on it.
            if (m.flags == flags && m.rect == rect && m.text == text && m.font == font
                && m.dpiX == m_device->logicalDpiX() && m.dpiY == m_device->logicalDpiY()) {
                rect = m.extent;
                return m.height;
            }
        }
    }
    // rect is overwritten with the result below, so the rectangle asked about is kept for the
    // remembered entry.
    const QRect asked = rect;
    const QFontMetrics fm(m_painter.font(), m_device);
    QString s = text;
    const bool single = flags & DT_SINGLELINE;
    // Line breaks are removed, not replaced with spaces: two words parted only by a break run
    // together.
    if (single)
        s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (flags & DT_EXPANDTABS)
        s = expandTabs(s, fm, QFontMetricsF(m_painter.font(), m_device));
    int q = 0;
    if (flags & DT_CENTER)
        q |= Qt::AlignHCenter;
    else if (flags & DT_RIGHT)
        q |= Qt::AlignRight;
    else
        q |= Qt::AlignLeft;
    // Vertical placement applies to a single line only.
    if (single && (flags & DT_VCENTER))
        q |= Qt::AlignVCenter;
    else if (single && (flags & DT_BOTTOM))
        q |= Qt::AlignBottom;
    else
        q |= Qt::AlignTop;
    if (single)
        q |= Qt::TextSingleLine;
    else if (flags & DT_WORDBREAK)
        q |= Qt::TextWordWrap;
    // An ampersand then underlines the next character and is not shown itself.
    if (!(flags & DT_NOPREFIX))
        q |= Qt::TextShowMnemonic;

    const bool opaque = m_bkMode == OPAQUE && Brush.Style != bsClear;
    // On a page device a transparent text is laid out once, by the drawing
    // itself, which gives the same extent.
    const bool measureWhenDrawn = m_paged && !opaque && !(flags & DT_CALCRECT);
    // The background has to be painted under the text, so an opaque text is measured beforehand.
    // Where measuring is left to the drawing, bound starts empty and drawText fills it in, so the
    // returned height is right either way.
    QRect bound = s.isEmpty() || measureWhenDrawn ? QRect(rect.topLeft(), QSize(0, 0)) : fm.boundingRect(rect, q, s);
    if (flags & DT_CALCRECT) {
        // The corner stays where it was and only the size changes, also for centred or
        // right-aligned text.
        rect = QRect(rect.left(), rect.top(), bound.width(), bound.height());
        if (remembered) {
            // A few, the oldest replaced first.
            constexpr size_t kept = 4;
            TMeasure m{m_painter.font(), m_device->logicalDpiX(), m_device->logicalDpiY(), text, asked, flags, rect,
                       bound.height()};
            if (m_measures.size() < kept)
                m_measures.push_back(std::move(m));
            else
                m_measures[m_nextMeasure] = std::move(m);
            // The index also advances while the list fills, so after four entries it is back at 0,
            // the oldest.
            m_nextMeasure = (m_nextMeasure + 1) % kept;
        }
        return bound.height();
    }
    if (s.isEmpty())
        return 0;
    // On a page device a clip the text's box already has (the label's own,
    // say) is not set again, and one it needs is set when drawing: each
    // change is written into the page.
    const std::optional<QRectF> clip = m_clip;
    const bool clipKnown = m_clipKnown;
    // There are three ways from here. A clip already inside the box is left alone; on a page with
    // a known clip the box is only noted and the old clip noted again afterwards; otherwise the
    // painter's state is saved, clipped and restored. Without a page device it is always the last.
    const bool ownClip = !clipLiesWithin(rect);
    const bool lazyClip = m_paged && m_clipKnown && deviceClipOf(rect);
    const QPen pen = m_painter.pen();
    if (ownClip && !lazyClip) {
        flushClip();
        m_painter.save();
    }
    if (ownClip)
        clipTo(rect, Qt::IntersectClip);
    // This follows clipTo, so that the narrowed clip reaches the painter before the background and
    // the text.
    flushClip();
    if (opaque)
        m_painter.fillRect(bound, ColorToQColor(Brush.Color));
    m_painter.setPen(ColorToQColor(Font.Color));
    // Within the clip just checked or set, Qt's own clip to the box would
    // only repeat it.
    if (clipLiesWithin(rect))
        q |= Qt::TextDontClip;
    paintText([&](QPainter &p) { p.drawText(rect, q, s, measureWhenDrawn ? &bound : nullptr); });
    if (ownClip && !lazyClip) {
        m_painter.restore();
        // The painter is back at the clip that was flushed before its state was saved, so that
        // clip is recorded as the applied one.
        m_appliedClip = clip;
        m_appliedClipKnown = clipKnown;
    } else {
        m_painter.setPen(pen);
    }
    // Without a restore the painter may still hold the text's own clip; the next flushClip sees
    // the difference and sets the right one.
    m_clip = clip;
    m_clipKnown = clipKnown;
    return bound.height();
}

void TCanvas::Draw(int x, int y, const QImage &image)
{
    flushClip();
    m_painter.drawImage(QPoint(x, y), image);
}

void TCanvas::StretchDraw(const QRect &dest, const QImage &image)
{
    flushClip();
    if (image.isNull() || dest.isEmpty())
        return;
    m_painter.drawImage(QRectF(dest), image, QRectF(image.rect()));
}

void TCanvas::Draw(int x, int y, const TPicture &picture)
{
    flushClip();
    StretchDraw(QRect(QPoint(x, y), picture.image().size()), picture);
}

void TCanvas::StretchDraw(const QRect &dest, const TPicture &picture)
{
    flushClip();
    const QImage &image = picture.image();
    if (picture.transparentColor() != clNone)
        TransparentStretchBlt(dest, image, image.rect(), picture.effectiveTransparentColor());
    else
        StretchDraw(dest, image);
}

void TCanvas::CopyRect(const QRect &dest, const QImage &source, const QRect &sourceRect)
{
    flushClip();
    if (source.isNull() || dest.isEmpty() || sourceRect.isEmpty())
        return;
    m_painter.drawImage(QRectF(dest), source, QRectF(sourceRect));
}

void TCanvas::TransparentStretchBlt(const QRect &dest, const QImage &source, const QRect &sourceRect,
                                    TColor transparentColor)
{
    flushClip();
    if (source.isNull() || dest.isEmpty() || sourceRect.isEmpty())
        return;
    if (transparentColor == clNone) {
        CopyRect(dest, source, sourceRect);
        return;
    }
    // Working on a copy leaves the source as it was. The colour is matched before any stretching,
    // and in a format that is not premultiplied, so pixels are compared by their plain colours.
    QImage part = source.copy(sourceRect).convertToFormat(QImage::Format_ARGB32);
    const TColor key = ColorToRGB(transparentColor);
    const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFFu;
    for (int y = 0; y < part.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            // Alpha plays no part in the match. Matching pixels become fully transparent and the
            // others keep the alpha they had.
            if ((line[x] & 0xFFFFFFu) == keyRgb)
                line[x] = 0;
        }
    }
    m_painter.save();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.drawImage(QRectF(dest), part, QRectF(part.rect()));
    m_painter.restore();
}

TColor TCanvas::Pixel(int x, int y)
{
    if (!m_image)
        return clNone;
    // The point is logical and follows the painter's transform. Off the image, or without one, the
    // answer is clNone.
    const QPoint d = m_painter.worldTransform().map(QPoint(x, y));
    if (!m_image->rect().contains(d))
        return clNone;
    const QRgb px = m_image->pixel(d);
    return RGB(qRed(px), qGreen(px), qBlue(px));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (!m_image || color == clNone)
        return;
    // The colour is written into the image past the painter, so the clip must be tested by hand.
    // clipRegion is in logical coordinates, so the test uses the point before it is mapped.
    if (m_painter.hasClipping() && !m_painter.clipRegion().contains(QPoint(x, y)))
        return;
    const QPoint d = m_painter.worldTransform().map(QPoint(x, y));
    if (!m_image->rect().contains(d))
        return;
    const TColor rgb = ColorToRGB(color);
    m_image->setPixel(d, qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
}

std::optional<QRectF> TCanvas::deviceClipOf(const QRect &r) const
{
    if (!m_paged || !r.isValid())
        return std::nullopt;
    const QTransform &transform = m_painter.worldTransform();
    // A result exists only for a transform that at most shifts and scales. For the rest callers
    // get none and leave the clip to the painter.
    switch (transform.type()) {
    case QTransform::TxNone:
    case QTransform::TxTranslate: return transform.mapRect(QRectF(r));
    case QTransform::TxScale: {
        // As clipToTouchedPixels widens it.
        const QRectF device = transform.mapRect(QRectF(r));
        const QRect touched(QPoint(int(std::floor(device.left())), int(std::floor(device.top()))),
                            QPoint(int(std::ceil(device.right())) - 1, int(std::ceil(device.bottom())) - 1));
        return QRectF(touched);
    }
    default: return std::nullopt;
    }
}

bool TCanvas::clipLiesWithin(const QRect &r) const
{
    // False means that a clip still has to be set, so it is the answer whenever the current clip
    // is unknown, missing or empty.
    if (!m_paged || !m_clipKnown || !m_clip || m_clip->isEmpty())
        return false;
    const std::optional<QRectF> box = deviceClipOf(r);
    return box && box->contains(*m_clip);
}

void TCanvas::clipTo(const QRect &r, Qt::ClipOperation operation)
{
    if (m_paged) {
        const std::optional<QRectF> wanted = deviceClipOf(r);
        // Replacing does not depend on the clip so far, so it can be noted even when that is
        // unknown; intersecting needs a known one. With no clip set, the intersection is the
        // wanted rectangle itself.
        if (wanted && (operation == Qt::ReplaceClip || m_clipKnown)) {
            m_clip = operation == Qt::IntersectClip && m_clip ? m_clip->intersected(*wanted) : *wanted;
            m_clipKnown = true;
            return;
        }
        // A clip that is no upright rectangle goes to the painter at once.
        flushClip();
        // From here the painter alone knows its clip. The flush above had to come first, because
        // an intersection builds on the clip the painter already has.
        m_clipKnown = false;
        m_appliedClipKnown = false;
    }
    clipToTouchedPixels(m_painter, r, operation);
}

void TCanvas::flushClip()
{
    // Nothing to do when the painter already has the noted clip or when the clip is left to the
    // painter. This keeps repeated calls cheap, as one drawing method may call another that
    // flushes too.
    if (!m_paged || !m_clipKnown || (m_appliedClipKnown && m_appliedClip == m_clip))
        return;
    if (!m_clip) {
        m_painter.setClipping(false);
    } else {
        bool invertible = false;
        // setClipRect takes logical coordinates, so the device rectangle is mapped back through
        // the current transform. Without an inverse it is set with the transform taken off for the
        // moment.
        const QTransform transform = m_painter.worldTransform();
        const QTransform back = transform.inverted(&invertible);
        if (invertible) {
            m_painter.setClipRect(back.mapRect(*m_clip), Qt::ReplaceClip);
        } else {
            m_painter.setWorldTransform(QTransform());
            m_painter.setClipRect(*m_clip, Qt::ReplaceClip);
            m_painter.setWorldTransform(transform);
        }
    }
    m_appliedClip = m_clip;
    m_appliedClipKnown = true;
}

QPainter &TCanvas::painter()
{
    // The caller may draw at once under the right clip. A clip set directly on the returned
    // painter is not noted in m_clip.
    flushClip();
    return m_painter;
}

void TCanvas::IntersectClipRect(const QRect &r)
{
    clipTo(r, Qt::IntersectClip);
}

void TCanvas::SelectClipRect(const QRect &r)
{
    clipTo(r, Qt::ReplaceClip);
}

void TCanvas::SelectClipRegion(const QRegion &region)
{
    m_painter.setClipRegion(region, Qt::ReplaceClip);
    // A region cannot be held as one rectangle, so the clip counts as unknown. Forgetting the
    // applied clip as well makes the next noted one sure to be set.
    m_clipKnown = false;
    m_appliedClipKnown = false;
}

void TCanvas::ExcludeClip()
{
    if (m_paged) {
        // Takes the clip away altogether. An empty m_clip that is known means no clip, which
        // differs from one that is unknown.
        m_clip.reset();
        m_clipKnown = true;
        return;
    }
    m_painter.setClipping(false);
}

QRect TCanvas::ClipBox() const
{
    // Starts from the whole device, narrows it by the clip and maps the rest back to logical
    // coordinates. The result may be somewhat too large but not too small; it is empty when
    // nothing is visible or the transform has no inverse.
    QRect device(0, 0, m_device->width(), m_device->height());
    const QTransform &t = m_painter.worldTransform();
    if (m_paged && m_clipKnown) {
        if (m_clip)
            device &= m_clip->toAlignedRect();
    } else if (m_painter.hasClipping()) {
        device &= t.mapRect(m_painter.clipBoundingRect()).toAlignedRect();
    }
    if (device.isEmpty())
        return QRect();
    bool invertible = false;
    const QTransform back = t.inverted(&invertible);
    if (!invertible)
        return QRect();
    // A pixel's worth either side, so that rounding never leaves out a
    // logical coordinate that lands on the device.
    const QRectF logical = back.mapRect(QRectF(device.adjusted(-1, -1, 1, 1)));
    // Converting a double beyond int's range is undefined, so values are clamped first. Half the
    // range leaves room for the one added or taken off.
    constexpr qreal limit = qreal(std::numeric_limits<int>::max() / 2);
    const auto edge = [&](qreal v) { return int(std::clamp(v, -limit, limit)); };
    return QRect(QPoint(edge(std::floor(logical.left())) - 1, edge(std::floor(logical.top())) - 1),
                 QPoint(edge(std::ceil(logical.right())) + 1, edge(std::ceil(logical.bottom())) + 1));
}

bool TCanvas::HasClip() const
{
    if (m_paged && m_clipKnown)
        return m_clip.has_value();
    return m_painter.hasClipping();
}

int TCanvas::SaveDC()
{
    SavedState state;
    state.pen = Pen;
    state.brush = Brush;
    state.font = Font;
    state.penPos = m_penPos;
    state.textAlign = m_textAlign;
    state.bkMode = m_bkMode;
    state.mapping = m_mapping;
    state.clip = m_clip;
    state.clipKnown = m_clipKnown;
    if (m_paged && m_clipKnown) {
        // The painter's own state stack would write the whole state into
        // the page at each restore; what the canvas changes of the painter
        // is put back by hand.
        state.painterPen = m_painter.pen();
        state.painterBrush = m_painter.brush();
        state.painterFont = m_painter.font();
        state.painterTransform = m_painter.worldTransform();
    } else {
        flushClip();
        m_painter.save();
        // RestoreDC goes by this flag and not by the clip's state at that time, which may have
        // changed in between; otherwise the painter's saves and restores would not pair up.
        state.painterSaved = true;
    }
    m_saved.push_back(std::move(state));
    // The depth after saving: 1 for the first call.
    return int(m_saved.size());
}

void TCanvas::RestoreDC()
{
    // A restore without a matching save does nothing.
    if (m_saved.empty())
        return;
    const SavedState s = m_saved.back();
    m_saved.pop_back();
    if (s.painterSaved) {
        m_painter.restore();
        // The painter's own restore brought back the clip it had at the save, so the record of the
        // applied clip goes back with it.
        m_appliedClip = s.clip;
        m_appliedClipKnown = s.clipKnown;
    } else {
        // Each value is compared first, so that unchanged ones cause no needless output to the
        // page.
        if (m_painter.pen() != s.painterPen)
            m_painter.setPen(s.painterPen);
        if (m_painter.brush() != s.painterBrush)
            m_painter.setBrush(s.painterBrush);
        if (m_painter.font() != s.painterFont)
            m_painter.setFont(s.painterFont);
        if (m_painter.worldTransform() != s.painterTransform)
            m_painter.setWorldTransform(s.painterTransform);
    }
    Pen = s.pen;
    Brush = s.brush;
    Font = s.font;
    m_penPos = s.penPos;
    m_textAlign = s.textAlign;
    m_bkMode = s.bkMode;
    m_mapping = s.mapping;
    // After a restore by hand the painter may still have a later clip; the applied one is left as
    // recorded, so flushClip notices and sets this one.
    m_clip = s.clip;
    m_clipKnown = s.clipKnown;
}

QTransform TCanvas::mappingTransform() const
{
    QTransform t;
    // Qt applies the last step added first: a point loses the window origin, is scaled and then
    // gains the viewport origin. With origins 10 and 5 and extents 100 to 200, x 60 becomes (60 -
    // 10) * 2 + 5 = 105.
    t.translate(m_mapping.viewportOrg.x(), m_mapping.viewportOrg.y());
    if (m_mapping.anisotropic)
        t.scale(qreal(m_mapping.viewportExt.width()) / m_mapping.windowExt.width(),
                qreal(m_mapping.viewportExt.height()) / m_mapping.windowExt.height());
    t.translate(-m_mapping.windowOrg.x(), -m_mapping.windowOrg.y());
    return t;
}

void TCanvas::applyMapping()
{
    // Replaces the painter's whole transform, including one set through painter(). A noted clip is
    // in device pixels, so it stays in place when the mapping changes.
    m_painter.setWorldTransform(mappingTransform());
}

void TCanvas::SetMapModeAnisotropic(QSize windowExt, QSize viewportExt)
{
    // A zero window extent would divide by zero in mappingTransform, and a zero viewport extent
    // would leave a transform without an inverse. Negative extents are allowed and mirror the
    // axis.
    if (windowExt.width() == 0 || windowExt.height() == 0 || viewportExt.width() == 0
        || viewportExt.height() == 0)
        throw EInvalidOperation(QStringLiteral("Mapping extents must not be zero"));
    m_mapping.anisotropic = true;
    m_mapping.windowExt = windowExt;
    m_mapping.viewportExt = viewportExt;
    applyMapping();
}

void TCanvas::SetWindowOrg(QPoint origin)
{
    m_mapping.windowOrg = origin;
    applyMapping();
}

void TCanvas::SetViewportOrg(QPoint origin)
{
    m_mapping.viewportOrg = origin;
    applyMapping();
}

void TCanvas::ResetMapping()
{
    m_mapping = Mapping{};
    applyMapping();
}

QPoint TCanvas::LPtoDP(QPoint logical) const
{
    // Uses the canvas's own mapping only, not other transforms set on the painter.
    return mappingTransform().map(logical);
}

} // namespace tabulix
