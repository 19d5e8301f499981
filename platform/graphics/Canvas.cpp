#include "platform/graphics/Canvas.h"

#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace tabulix {

int screenBitsPerPixel()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 24;
}

namespace {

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
    return (r & 0xFFFFFFu) | (dest & 0xFF000000u);
}

QVector<qreal> dashPattern(TPenStyle style)
{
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

QString expandTabs(const QString &text, const QFontMetrics &metrics)
{
    if (!text.contains(QLatin1Char('\t')))
        return text;
    const int stop = std::max(1, 8 * metrics.averageCharWidth());
    QString out;
    QString line;
    for (QChar ch : text) {
        if (ch == QLatin1Char('\n')) {
            out += line + ch;
            line.clear();
        } else if (ch == QLatin1Char('\t')) {
            const int next = (metrics.horizontalAdvance(line) / stop + 1) * stop;
            do
                line += QLatin1Char(' ');
            while (metrics.horizontalAdvance(line) < next);
        } else {
            line += ch;
        }
    }
    return out + line;
}

} // namespace

TCanvas::TCanvas(QImage *image)
    : m_device(image)
    , m_image(image)
{
    if (!image || image->isNull())
        throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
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
    m_vector = dynamic_cast<QPagedPaintDevice *>(device) != nullptr
        || device->devType() == QInternal::Printer || device->devType() == QInternal::Picture;
    init();
}

TCanvas::~TCanvas()
{
    if (m_painter.isActive())
        m_painter.end();
}

void TCanvas::init()
{
    if (!m_painter.begin(m_device))
        throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    Font.setPixelsPerInch(devicePixelsPerInchY());
}

int TCanvas::devicePixelsPerInchX() const { return m_device->logicalDpiX(); }
int TCanvas::devicePixelsPerInchY() const { return m_device->logicalDpiY(); }

bool TCanvas::isCosmetic(int width) const
{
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

void TCanvas::applyFont()
{
    m_painter.setFont(Font.toQFont(Font.PixelsPerInch()));
}

void TCanvas::drawWithMode(const std::function<void(QPainter &)> &draw)
{
    const TPenMode mode = Pen.Mode;
    if (mode == pmNop)
        return;
    m_painter.save();
    if (mode == pmCopy || m_vector || !m_image) {
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        draw(m_painter);
        m_painter.restore();
        return;
    }
    m_painter.restore();
    // The figure is drawn in copy mode onto a clear layer, then every pixel it
    // covers is combined with the target once, so fill and outline never
    // combine twice.
    QImage layer(m_image->size(), QImage::Format_ARGB32);
    layer.fill(0);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing, false);
        lp.setWorldTransform(m_painter.worldTransform());
        if (m_painter.hasClipping())
            lp.setClipPath(m_painter.clipPath());
        draw(lp);
    }
    for (int y = 0; y < layer.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        QRgb *dst = reinterpret_cast<QRgb *>(m_image->scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            if (qAlpha(src[x]) >= 128)
                dst[x] = rop2(mode, src[x], dst[x]);
        }
    }
}

void TCanvas::strokeLine(QPainter &p, QPoint from, QPoint to)
{
    QPen pen = qtPen();
    p.setBrush(Qt::NoBrush);
    if (pen.isCosmetic() && !m_vector) {
        // Stepped in device pixels from the start, leaving out the end pixel
        // whichever way the line runs (Qt's own lines are symmetric).
        const QTransform t = p.worldTransform();
        const QPoint a = t.map(from);
        const QPoint b = t.map(to);
        const QVector<qreal> dashes = dashPattern(Pen.Style);
        int period = 0;
        for (qreal d : dashes)
            period += int(d);
        QPolygon pixels;
        int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
        int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
        int err = dx + dy;
        int x = a.x(), y = a.y();
        for (int step = 0; !(x == b.x() && y == b.y()); ++step) {
            bool on = true;
            if (period > 0) {
                int pos = step % period;
                for (int i = 0; i < dashes.size(); ++i) {
                    if (pos < int(dashes[i])) {
                        on = i % 2 == 0;
                        break;
                    }
                    pos -= int(dashes[i]);
                }
            }
            if (on)
                pixels << QPoint(x, y);
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        p.save();
        p.resetTransform();
        QPen dotPen(pen.color(), 0);
        p.setPen(dotPen);
        p.drawPoints(pixels);
        p.restore();
    } else if (pen.isCosmetic()) {
        p.setPen(pen);
        p.drawLine(from, to);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawLine(QPointF(from) + QPointF(0.5, 0.5), QPointF(to) + QPointF(0.5, 0.5));
    }
}

void TCanvas::LineTo(int x, int y)
{
    const QPoint from = m_penPos;
    m_penPos = QPoint(x, y);
    if (Pen.Style == psClear || from == m_penPos)
        return;
    drawWithMode([&](QPainter &p) { strokeLine(p, from, QPoint(x, y)); });
}

QRectF TCanvas::figureRect(int left, int top, int right, int bottom) const
{
    const int w = Pen.Width;
    if (Pen.Style == psInsideFrame && !isCosmetic(w))
        return QRectF(left + w / 2.0, top + w / 2.0, right - left - w, bottom - top - w);
    // An even pen reaches one pixel further out than in (pixels p - w/2 to
    // p + w/2 - 1 around the outline pixel p), as the model's pages expect;
    // centred on the pixel's middle it would reach one further in instead.
    const qreal middle = !isCosmetic(w) && w % 2 == 0 ? 0.0 : 0.5;
    return QRectF(left + middle, top + middle, right - left - 1, bottom - top - 1);
}

namespace {

void normalise(int &left, int &top, int &right, int &bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

} // namespace

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    normalise(left, top, right, bottom);
    if (right == left || bottom == top)
        return;
    drawWithMode([&](QPainter &p) {
        const QBrush brush = qtBrush();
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
    normalise(left, top, right, bottom);
    if (right == left || bottom == top)
        return;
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
    if (points.size() < 2)
        return;
    QPolygonF centred;
    for (const QPoint &pt : points)
        centred << QPointF(pt) + QPointF(0.5, 0.5);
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
    if (points.size() < 2 || Pen.Style == psClear)
        return;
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
    m_penPos = points.last();
}

void TCanvas::FillRect(const QRect &r)
{
    const QBrush brush = qtBrush();
    if (brush.style() == Qt::NoBrush || r.isEmpty())
        return;
    m_painter.fillRect(r, brush);
}

void TCanvas::FrameRect(const QRect &r)
{
    if (r.isEmpty())
        return;
    const QColor c = ColorToQColor(Brush.Color);
    m_painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    m_painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    m_painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    m_painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

void TCanvas::GradientFillVertical(const QRect &r, TColor top, TColor bottom)
{
    if (r.isEmpty())
        return;
    const TColor a = ColorToRGB(top);
    const TColor b = ColorToRGB(bottom);
    const int h = r.height();
    for (int i = 0; i < h; ++i) {
        auto mix = [&](int ca, int cb) { return h > 1 ? ca + (cb - ca) * i / (h - 1) : ca; };
        const QColor c(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
                       mix(GetBValue(a), GetBValue(b)));
        m_painter.fillRect(QRect(r.left(), r.top() + i, r.width(), 1), c);
    }
}

void TCanvas::TextOut(int x, int y, const QString &text)
{
    applyFont();
    const QFontMetrics fm(m_painter.font(), m_device);
    const int w = fm.horizontalAdvance(text);
    qreal dx = 0;
    if ((m_textAlign & TA_CENTER) == TA_CENTER)
        dx = -w / 2;
    else if ((m_textAlign & TA_CENTER) == TA_RIGHT)
        dx = -w;
    qreal dy = fm.ascent();
    if ((m_textAlign & TA_BASELINE) == TA_BASELINE)
        dy = 0;
    else if ((m_textAlign & TA_BASELINE) == TA_BOTTOM)
        dy = -fm.descent();
    m_painter.save();
    m_painter.translate(x, y);
    if (Font.Orientation % 3600 != 0)
        m_painter.rotate(-Font.Orientation / 10.0);
    if (m_bkMode == OPAQUE && Brush.Style != bsClear)
        m_painter.fillRect(QRectF(dx, dy - fm.ascent(), w, fm.height()), ColorToQColor(Brush.Color));
    m_painter.setPen(ColorToQColor(Font.Color));
    m_painter.drawText(QPointF(dx, dy), text);
    m_painter.restore();
}

QSize TCanvas::TextExtent(const QString &text)
{
    applyFont();
    // Measured as DrawText lays out, so both agree to the pixel.
    const QFontMetrics fm(m_painter.font(), m_device);
    if (text.isEmpty())
        return QSize(0, fm.height());
    const QRect r = fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20),
                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return QSize(r.width(), fm.height());
}

int TCanvas::TextWidth(const QString &text) { return TextExtent(text).width(); }
int TCanvas::TextHeight(const QString &text) { return TextExtent(text).height(); }

int TCanvas::DrawText(const QString &text, QRect &rect, unsigned flags)
{
    applyFont();
    const QFontMetrics fm(m_painter.font(), m_device);
    QString s = text;
    const bool single = flags & DT_SINGLELINE;
    if (single)
        s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (flags & DT_EXPANDTABS)
        s = expandTabs(s, fm);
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
    if (!(flags & DT_NOPREFIX))
        q |= Qt::TextShowMnemonic;

    const QRect bound = s.isEmpty() ? QRect(rect.topLeft(), QSize(0, 0)) : fm.boundingRect(rect, q, s);
    if (flags & DT_CALCRECT) {
        rect = QRect(rect.left(), rect.top(), bound.width(), bound.height());
        return bound.height();
    }
    if (s.isEmpty())
        return 0;
    m_painter.save();
    m_painter.setClipRect(rect, Qt::IntersectClip);
    if (m_bkMode == OPAQUE && Brush.Style != bsClear)
        m_painter.fillRect(bound, ColorToQColor(Brush.Color));
    m_painter.setPen(ColorToQColor(Font.Color));
    m_painter.drawText(rect, q, s);
    m_painter.restore();
    return bound.height();
}

void TCanvas::Draw(int x, int y, const QImage &image)
{
    m_painter.drawImage(QPoint(x, y), image);
}

void TCanvas::StretchDraw(const QRect &dest, const QImage &image)
{
    if (image.isNull() || dest.isEmpty())
        return;
    m_painter.drawImage(QRectF(dest), image, QRectF(image.rect()));
}

void TCanvas::Draw(int x, int y, const TPicture &picture)
{
    StretchDraw(QRect(QPoint(x, y), picture.image().size()), picture);
}

void TCanvas::StretchDraw(const QRect &dest, const TPicture &picture)
{
    const QImage &image = picture.image();
    if (picture.transparentColor() != clNone)
        TransparentStretchBlt(dest, image, image.rect(), picture.effectiveTransparentColor());
    else
        StretchDraw(dest, image);
}

void TCanvas::CopyRect(const QRect &dest, const QImage &source, const QRect &sourceRect)
{
    if (source.isNull() || dest.isEmpty() || sourceRect.isEmpty())
        return;
    m_painter.drawImage(QRectF(dest), source, QRectF(sourceRect));
}

void TCanvas::TransparentStretchBlt(const QRect &dest, const QImage &source, const QRect &sourceRect,
                                    TColor transparentColor)
{
    if (source.isNull() || dest.isEmpty() || sourceRect.isEmpty())
        return;
    if (transparentColor == clNone) {
        CopyRect(dest, source, sourceRect);
        return;
    }
    QImage part = source.copy(sourceRect).convertToFormat(QImage::Format_ARGB32);
    const TColor key = ColorToRGB(transparentColor);
    const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFFu;
    for (int y = 0; y < part.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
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
    if (m_painter.hasClipping() && !m_painter.clipRegion().contains(QPoint(x, y)))
        return;
    const QPoint d = m_painter.worldTransform().map(QPoint(x, y));
    if (!m_image->rect().contains(d))
        return;
    const TColor rgb = ColorToRGB(color);
    m_image->setPixel(d, qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
}

void TCanvas::IntersectClipRect(const QRect &r)
{
    m_painter.setClipRect(r, Qt::IntersectClip);
}

void TCanvas::SelectClipRect(const QRect &r)
{
    m_painter.setClipRect(r, Qt::ReplaceClip);
}

void TCanvas::SelectClipRegion(const QRegion &region)
{
    m_painter.setClipRegion(region, Qt::ReplaceClip);
}

void TCanvas::ExcludeClip()
{
    m_painter.setClipping(false);
}

bool TCanvas::HasClip() const
{
    return m_painter.hasClipping();
}

int TCanvas::SaveDC()
{
    m_painter.save();
    m_saved.push_back(SavedState{Pen, Brush, Font, m_penPos, m_textAlign, m_bkMode, m_mapping});
    return int(m_saved.size());
}

void TCanvas::RestoreDC()
{
    if (m_saved.empty())
        return;
    const SavedState s = m_saved.back();
    m_saved.pop_back();
    m_painter.restore();
    Pen = s.pen;
    Brush = s.brush;
    Font = s.font;
    m_penPos = s.penPos;
    m_textAlign = s.textAlign;
    m_bkMode = s.bkMode;
    m_mapping = s.mapping;
}

QTransform TCanvas::mappingTransform() const
{
    QTransform t;
    t.translate(m_mapping.viewportOrg.x(), m_mapping.viewportOrg.y());
    if (m_mapping.anisotropic)
        t.scale(qreal(m_mapping.viewportExt.width()) / m_mapping.windowExt.width(),
                qreal(m_mapping.viewportExt.height()) / m_mapping.windowExt.height());
    t.translate(-m_mapping.windowOrg.x(), -m_mapping.windowOrg.y());
    return t;
}

void TCanvas::applyMapping()
{
    m_painter.setWorldTransform(mappingTransform());
}

void TCanvas::SetMapModeAnisotropic(QSize windowExt, QSize viewportExt)
{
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
    return mappingTransform().map(logical);
}

} // namespace tabulix
