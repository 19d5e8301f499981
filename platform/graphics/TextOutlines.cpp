/*
 * Replays drawing as filled paths so that huge glyphs bypass the glyph cache. DrawTextAsOutlines
 * runs the caller's drawing on a recording painter over an OutlineDevice; its OutlineEngine turns
 * the calls into Shapes already mapped to device coordinates. The shapes are then filled on the
 * real painter in the order they were recorded, so later ones cover earlier ones.
 * TextNeedsOutlines only does the size test and draws nothing.
 */
#include "platform/graphics/TextOutlines.h"

#include <QFontInfo>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <vector>

namespace tabulix {

namespace {

// A painted area in device coordinates and what fills it.
struct Shape {
    QPainterPath area;
    QBrush brush;
};

// Keeps what a painter draws as areas instead of drawing it: glyphs as
// their outlines in the pen's brush, figures as their filled and stroked
// areas, each cut to the painter's clip.
class OutlineEngine : public QPaintEngine {
public:
    OutlineEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::vector<Shape> shapes;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Only the parts marked dirty are valid in the state, so the others keep their last value. The
    // clip is not copied here; clipped() asks the painter for it when a shape is added.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }

    void drawTextItem(const QPointF &origin, const QTextItem &item) override
    {
        QPainterPath glyphs;
        // With the default odd-even rule, overlapping contours within the text would leave holes.
        glyphs.setFillRule(Qt::WindingFill);
        glyphs.addText(origin, item.font(), item.text());
        add(glyphs, m_pen.brush());
    }

    void drawPath(const QPainterPath &path) override
    {
        // The fill is recorded before the stroke, so the outline ends up on top of it.
        if (m_brush.style() != Qt::NoBrush)
            add(path, m_brush);
        stroke(path);
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        // A polyline stays open and is never filled, whatever the brush.
        if (mode == PolylineMode) {
            stroke(path);
            return;
        }
        // Closing adds the edge from the last point back to the first, which the stroke would
        // otherwise lack.
        path.closeSubpath();
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        drawPath(path);
    }

    // The base class requires this method; pixmaps are dropped because they have no outline.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}

private:
    void stroke(const QPainterPath &path)
    {
        if (m_pen.style() == Qt::NoPen)
            return;
        QPainterPathStroker stroker(m_pen);
        // The path is mapped first and stroked afterwards, so the transform does not scale the
        // width. Under a scale of 3, a cosmetic pen of width 2 stays 2 pixels wide, while an
        // ordinary one becomes 6. The shape is stored directly because add() would apply the
        // transform a second time.
        if (m_pen.isCosmetic()) {
            // A cosmetic width is in device pixels.
            stroker.setWidth(std::max<qreal>(1, m_pen.widthF()));
            shapes.push_back({clipped(stroker.createStroke(m_transform.map(path))), m_pen.brush()});
            return;
        }
        add(stroker.createStroke(path), m_pen.brush());
    }

    void add(const QPainterPath &logical, const QBrush &brush)
    {
        shapes.push_back({clipped(m_transform.map(logical)), brush});
    }

    QPainterPath clipped(const QPainterPath &device) const
    {
        const QPainter *p = painter();
        if (!p || !p->hasClipping())
            return device;
        // clipPath() is in logical coordinates, so it is mapped to the device before it is
        // intersected with the area.
        return device.intersected(p->combinedTransform().map(p->clipPath()));
    }

    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
};

// A device with the metrics of another, whose painter keeps areas.
class OutlineDevice : public QPaintDevice {
public:
    explicit OutlineDevice(const QPaintDevice &like) : m_like(like) {}

    QPaintEngine *paintEngine() const override { return &m_engine; }
    std::vector<Shape> &shapes() { return m_engine.shapes; }

protected:
    // Fonts sized in points are resolved through the logical DPI, so text is laid out at the right
    // size only if these values match the real device.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_like.width();
        case PdmHeight: return m_like.height();
        case PdmWidthMM: return m_like.widthMM();
        case PdmHeightMM: return m_like.heightMM();
        case PdmNumColors: return m_like.colorCount();
        case PdmDepth: return m_like.depth();
        case PdmDpiX: return m_like.logicalDpiX();
        case PdmDpiY: return m_like.logicalDpiY();
        case PdmPhysicalDpiX: return m_like.physicalDpiX();
        case PdmPhysicalDpiY: return m_like.physicalDpiY();
        case PdmDevicePixelRatio: return m_like.devicePixelRatio();
        case PdmDevicePixelRatioScaled: return int(m_like.devicePixelRatioF() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Held by reference: the other device must outlive this one.
    const QPaintDevice &m_like;
    // Mutable because paintEngine() is const yet must hand out a modifiable engine.
    mutable OutlineEngine m_engine;
};

} // namespace

bool TextNeedsOutlines(const QPainter &painter)
{
    const QFont &font = painter.font();
    // pixelSize() is -1 for a font set in points; QFontInfo then gives the resolved size.
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // The longest a unit of the drawing becomes on the device.
    const QTransform t = painter.combinedTransform();
    // Each hypot is the device length of one unit axis, so rotation does not change the result. A
    // 100 pixel font at scale 12 gives 1200 and exceeds the limit of 1024; at scale 10 it gives
    // 1000 and does not.
    const qreal scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    return size * scale > OutlineTextPixels;
}

void DrawTextAsOutlines(QPainter &painter, const std::function<void(QPainter &)> &draw)
{
    OutlineDevice device(*painter.device());
    {
        // The inner scope ends the recorder before its shapes are read. If draw throws, the real
        // painter has not been changed yet.
        QPainter recorder(&device);
        recorder.setRenderHints(painter.renderHints());
        recorder.setLayoutDirection(painter.layoutDirection());
        recorder.setFont(painter.font());
        recorder.setPen(painter.pen());
        recorder.setBrush(painter.brush());
        recorder.setWorldTransform(painter.combinedTransform());
        draw(recorder);
    }
    painter.save();
    // The areas are already in device coordinates, so the painter's own transform must not apply
    // again. Its clip stays in force.
    painter.resetTransform();
    painter.setPen(Qt::NoPen);
    // Outlines are smoothed as Qt smooths the large glyphs it draws as paths.
    painter.setRenderHint(QPainter::Antialiasing, painter.testRenderHint(QPainter::TextAntialiasing));
    for (const Shape &shape : device.shapes())
        painter.fillPath(shape.area, shape.brush);
    painter.restore();
}

} // namespace tabulix
