// The designer's drawn pictures: the commands of the Standard toolbar and
// the menus, and the object kinds of the palette.

#include "app/designer/RepGlyphs.h"

#include <QFont>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <iterator>
#include <utility>

namespace tabulix {

namespace repGlyphs {

const QColor kInk(0x33, 0x33, 0x33);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kLines(0x99, 0x99, 0x99);
const QColor kBlue(0x2F, 0x6B, 0xBF);
const QColor kPaleBlue(0xBF, 0xD8, 0xF4);
const QColor kYellow(0xF2, 0xC8, 0x4B);
const QColor kPaleYellow(0xFA, 0xE3, 0x96);
const QColor kDarkYellow(0xA8, 0x7C, 0x18);
const QColor kRed(0xCC, 0x33, 0x33);
const QColor kGreen(0x3A, 0x93, 0x3A);
const QColor kOrange(0xEE, 0x8A, 0x2A);
const QColor kBrown(0xB5, 0x82, 0x4A);
const QColor kDarkBrown(0x70, 0x4A, 0x22);
const QColor kSilver(0xD6, 0xD6, 0xD6);

// A picture drawn on 16 by 16 cells. A stroke on a cell covers whole device
// pixels at every size (one pixel at 16, two at 24 and 32, three at 48), and
// fills reach exactly to the strokes around them; only slanted lines and
// curves are smoothed.
class Canvas {
public:
    Canvas(QPainter &painter, int pixels)
        : m_painter(painter), m_pixels(pixels), m_scale(pixels / 16.0),
          m_stroke(qMax(1, int(std::floor(pixels / 16.0 + 0.5))))
    {
    }

    // The device coordinate of the middle of a stroke on cell u.
    qreal at(qreal u) const { return std::floor(u * m_scale + (m_scale - m_stroke) / 2.0 + 0.5) + m_stroke / 2.0; }
    QPointF at(QPointF cell) const { return {at(cell.x()), at(cell.y())}; }
    // The device rectangle the cells x1..x2, y1..y2 cover, strokes included.
    QRectF cells(qreal x1, qreal y1, qreal x2, qreal y2) const
    {
        const qreal half = m_stroke / 2.0;
        return QRectF(QPointF(at(x1) - half, at(y1) - half), QPointF(at(x2) + half, at(y2) + half));
    }

    void fill(qreal x1, qreal y1, qreal x2, qreal y2, const QColor &colour)
    {
        m_painter.fillRect(cells(x1, y1, x2, y2), colour);
    }
    void hline(qreal x1, qreal x2, qreal y, const QColor &colour) { fill(x1, y, x2, y, colour); }
    void vline(qreal x, qreal y1, qreal y2, const QColor &colour) { fill(x, y1, x, y2, colour); }
    // An outlined box on the cells x1..x2, y1..y2, filled inside.
    void box(qreal x1, qreal y1, qreal x2, qreal y2, const QColor &pen, const QColor &inside = Qt::transparent)
    {
        if (inside.alpha() > 0)
            fill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, inside);
        hline(x1, x2, y1, pen);
        hline(x1, x2, y2, pen);
        vline(x1, y1, y2, pen);
        vline(x2, y1, y2, pen);
    }
    // A line through the middles of cells, `weight` strokes wide; closed
    // and filled when `inside` is given.
    void path(const QList<QPointF> &points, const QColor &pen, qreal weight = 1, const QColor &inside = Qt::transparent)
    {
        QPainterPath line;
        line.moveTo(at(points.first()));
        for (qsizetype i = 1; i < points.size(); ++i)
            line.lineTo(at(points[i]));
        if (inside.alpha() > 0) {
            line.closeSubpath();
            m_painter.fillPath(line, inside);
        }
        stroke(line, pen, weight);
    }
    // A curve from a to b pulled towards c1 and c2.
    void curve(QPointF a, QPointF c1, QPointF c2, QPointF b, const QColor &pen, qreal weight = 1)
    {
        QPainterPath line;
        line.moveTo(at(a));
        line.cubicTo(at(c1), at(c2), at(b));
        stroke(line, pen, weight);
    }
    void ellipse(qreal x1, qreal y1, qreal x2, qreal y2, const QColor &pen, const QColor &inside = Qt::transparent,
                 qreal weight = 1)
    {
        QPainterPath round;
        round.addEllipse(QRectF(at(QPointF(x1, y1)), at(QPointF(x2, y2))));
        if (inside.alpha() > 0)
            m_painter.fillPath(round, inside);
        stroke(round, pen, weight);
    }
    // Text filling the cells' height `size` (in cells), centred in the box.
    void text(qreal x1, qreal y1, qreal x2, qreal y2, const QString &text, const QColor &colour, qreal size,
              bool italic = false, const QString &family = QStringLiteral("DejaVu Sans"))
    {
        QFont font(family);
        font.setPixelSize(qMax(6, int(std::lround(size * m_scale))));
        font.setBold(true);
        font.setItalic(italic);
        m_painter.setFont(font);
        m_painter.setPen(colour);
        m_painter.drawText(cells(x1, y1, x2, y2), Qt::AlignCenter, text);
    }
    // Draws what follows mirrored left to right; the cells map onto
    // themselves, so strokes stay on whole pixels.
    void mirror()
    {
        m_painter.translate(m_pixels, 0);
        m_painter.scale(-1, 1);
    }

private:
    void stroke(const QPainterPath &line, const QColor &pen, qreal weight)
    {
        m_painter.strokePath(line, QPen(pen, m_stroke * weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }

    QPainter &m_painter;
    int m_pixels;
    qreal m_scale;
    int m_stroke;
};

using Draw = void (*)(Canvas &);

QIcon drawnIcon(Draw draw)
{
    QIcon icon;
    for (int size : DesignerGlyphSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            Canvas canvas(painter, size);
            draw(canvas);
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

// --- parts shared by several pictures ----------------------------------------

// A sheet of paper with its top right corner folded.
void document(Canvas &c)
{
    c.path({{2, 1}, {9, 1}, {13, 5}, {13, 15}, {2, 15}}, kInk, 1, kPaper);
    c.path({{9, 1}, {9, 5}, {13, 5}}, kInk);
}

// Grey lines of text on a sheet.
void textLines(Canvas &c, qreal x1, qreal x2, std::initializer_list<qreal> rows)
{
    int i = 0;
    for (qreal y : rows)
        c.hline(x1, ++i % 3 == 0 ? x2 - 2 : x2, y, kLines);
}

// A drum standing in the lower right corner: the field of a database.
void databaseBadge(Canvas &c)
{
    c.ellipse(9, 13, 15, 15, kInk, kYellow);
    c.fill(9, 10, 15, 13.5, kYellow);
    c.vline(9, 10, 14, kInk);
    c.vline(15, 10, 14, kInk);
    c.ellipse(9, 8, 15, 10.5, kInk, kPaleYellow);
}

void landscape(Canvas &c, qreal x1, qreal y1, qreal x2, qreal y2)
{
    c.box(x1, y1, x2, y2, kInk, kPaleBlue);
    const qreal w = x2 - x1;
    const qreal h = y2 - y1;
    c.ellipse(x1 + w * 0.62, y1 + 2, x1 + w * 0.62 + 2, y1 + 4, kOrange, kYellow);
    c.path({{x1 + 1, y2 - 1},
            {x1 + w * 0.35, y1 + h * 0.4},
            {x1 + w * 0.6, y2 - h * 0.25},
            {x1 + w * 0.75, y2 - h * 0.45},
            {x2 - 1, y2 - 1}},
           kGreen, 1, kGreen);
}

void checkBox(Canvas &c, qreal x1, qreal y1, qreal x2, qreal y2)
{
    c.box(x1, y1, x2, y2, kInk, kPaper);
    const qreal w = x2 - x1;
    const qreal h = y2 - y1;
    c.path({{x1 + w * 0.2, y1 + h * 0.52}, {x1 + w * 0.45, y1 + h * 0.78}, {x1 + w * 0.82, y1 + h * 0.2}}, kGreen, 2);
}

// --- the commands --------------------------------------------------------------

void drawOpen(Canvas &c)
{
    c.box(1, 3, 13, 13, kDarkYellow, kYellow);
    c.hline(2, 6, 2, kDarkYellow);
    c.path({{4, 7}, {15, 7}, {12, 13}, {1, 13}}, kDarkYellow, 1, kPaleYellow);
}

void drawSave(Canvas &c)
{
    c.box(1, 1, 14, 14, kInk, kBlue);
    c.fill(4, 2, 11, 5, kSilver);
    c.vline(9, 2, 4, kInk);
    c.box(3, 8, 12, 14, kInk, kPaper);
    c.hline(5, 10, 10, kLines);
    c.hline(5, 10, 12, kLines);
}

void drawPreview(Canvas &c)
{
    c.box(1, 1, 10, 14, kInk, kPaper);
    textLines(c, 3, 8, {3, 5, 7});
    c.ellipse(6, 6, 12, 12, kInk, kPaleBlue);
    c.path({{11.5, 11.5}, {14.5, 14.5}}, kInk, 2);
}

void drawUndo(Canvas &c)
{
    c.curve({13, 14}, {15, 5}, {10, 5}, {5, 5}, kBlue, 2);
    c.path({{1, 5}, {6, 1}, {6, 9}}, kBlue, 1, kBlue);
}

void drawRedo(Canvas &c)
{
    c.mirror();
    drawUndo(c);
}

void drawCut(Canvas &c)
{
    c.path({{11, 1}, {4.5, 10.5}}, kInk);
    c.path({{4, 1}, {10.5, 10.5}}, kInk);
    c.ellipse(1, 10, 5, 14, kRed, Qt::transparent, 1.5);
    c.ellipse(10, 10, 14, 14, kRed, Qt::transparent, 1.5);
}

void drawCopy(Canvas &c)
{
    c.box(1, 1, 9, 11, kInk, kPaper);
    textLines(c, 3, 7, {3, 5});
    c.box(6, 5, 14, 15, kInk, kPaper);
    c.hline(8, 12, 8, kBlue);
    c.hline(8, 12, 10, kBlue);
    c.hline(8, 11, 12, kBlue);
}

void drawPaste(Canvas &c)
{
    c.box(1, 2, 12, 15, kDarkBrown, kBrown);
    c.box(4, 1, 9, 3, kInk, kSilver);
    c.box(6, 6, 14, 15, kInk, kPaper);
    c.hline(8, 12, 9, kBlue);
    c.hline(8, 12, 11, kBlue);
    c.hline(8, 11, 13, kBlue);
}

void drawDelete(Canvas &c)
{
    c.path({{3, 3}, {12, 12}}, kRed, 2);
    c.path({{12, 3}, {3, 12}}, kRed, 2);
}

// A report page in a style, and the brush that restyles it.
void drawRebuild(Canvas &c)
{
    c.box(1, 2, 11, 15, kInk, kPaper);
    c.fill(2, 3, 10, 4, kBlue);
    c.fill(2, 7, 10, 7, kPaleBlue);
    c.fill(2, 10, 10, 10, kPaleBlue);
    c.fill(2, 13, 10, 14, kPaleYellow);
    c.path({{14.5, 0.5}, {10.5, 5.5}}, kDarkBrown, 2);
    c.path({{9, 5}, {12, 7.5}, {9.5, 11}, {5.5, 12.5}, {7, 8.5}}, kRed, 1, kRed);
}

void drawFind(Canvas &c)
{
    c.ellipse(1, 1, 10, 10, kInk, kPaleBlue, 1.5);
    c.path({{9.5, 9.5}, {14.5, 14.5}}, kInk, 2.5);
}

// A form: a title, two captions and their boxes.
void drawReportProperties(Canvas &c)
{
    c.box(1, 1, 14, 14, kInk, kPaper);
    c.fill(2, 2, 13, 3, kBlue);
    c.hline(3, 5, 6, kInk);
    c.box(7, 5, 12, 7, kLines, kPaper);
    c.hline(3, 5, 11, kInk);
    c.box(7, 10, 12, 12, kLines, kPaper);
}

// A page and its margins.
void drawPageProperties(Canvas &c)
{
    c.box(2, 1, 13, 14, kInk, kPaper);
    c.vline(4, 2, 13, kPaleBlue);
    c.vline(11, 2, 13, kPaleBlue);
    c.hline(3, 12, 3, kPaleBlue);
    c.hline(3, 12, 12, kPaleBlue);
    textLines(c, 5, 10, {5, 7, 9});
}

void drawTree(Canvas &c)
{
    c.vline(3, 5, 12, kLines);
    c.hline(4, 7, 7, kLines);
    c.hline(4, 7, 12, kLines);
    c.box(1, 1, 6, 4, kInk, kYellow);
    c.box(8, 5, 14, 9, kInk, kPaleBlue);
    c.box(8, 10, 14, 14, kInk, kPaleBlue);
}

// A grid of captions and values.
void drawInspector(Canvas &c)
{
    c.box(1, 1, 14, 14, kInk, kPaper);
    c.fill(2, 2, 6, 13, kSilver);
    c.vline(7, 2, 13, kLines);
    c.hline(2, 13, 5, kLines);
    c.hline(2, 13, 9, kLines);
    for (const qreal y : {3, 7, 11}) {
        c.hline(3, 5, y, kInk);
        c.hline(9, y == 7 ? 11 : 12, y, kBlue);
    }
}

void drawArrow(Canvas &c)
{
    c.path({{4, 1}, {4, 13}, {7, 10}, {9, 14}, {11, 13}, {9, 9}, {13, 9}}, kInk, 1, kPaper);
}

// --- the object kinds ------------------------------------------------------------

// The palette's kinds by the surface's number of a new object; the kinds
// bound to a database field carry the drum.
const std::pair<TDesignKind, Draw> objectKinds[] = {
    {TDesignKind::Label, [](Canvas &c) { c.text(0, 0, 15, 15, QStringLiteral("A"), kInk, 16); }},
    {TDesignKind::DBText,
     [](Canvas &c) {
         c.text(0, 0, 10, 13, QStringLiteral("A"), kInk, 13);
         databaseBadge(c);
     }},
    {TDesignKind::Expression,
     [](Canvas &c) { c.text(0, 0, 15, 15, QStringLiteral("fx"), kBlue, 13, true, QStringLiteral("DejaVu Serif")); }},
    {TDesignKind::Image, [](Canvas &c) { landscape(c, 1, 2, 14, 13); }},
    {TDesignKind::DBImage,
     [](Canvas &c) {
         landscape(c, 0, 1, 12, 12);
         databaseBadge(c);
     }},
    // Two overlapping shapes.
    {TDesignKind::Shape,
     [](Canvas &c) {
         c.box(1, 6, 9, 14, kInk, kBlue);
         c.ellipse(6, 1, 14, 9, kInk, kOrange);
     }},
    {TDesignKind::CheckBox, [](Canvas &c) { checkBox(c, 2, 2, 13, 13); }},
    {TDesignKind::DBCheckBox,
     [](Canvas &c) {
         checkBox(c, 0, 1, 10, 11);
         databaseBadge(c);
     }},
    // Sheets of a file: its text, its picture, its small picture.
    {TDesignKind::FileText,
     [](Canvas &c) {
         document(c);
         textLines(c, 4, 10, {7, 9, 11, 13});
     }},
    {TDesignKind::FileImage,
     [](Canvas &c) {
         document(c);
         landscape(c, 4, 7, 11, 13);
     }},
    {TDesignKind::FileIcon,
     [](Canvas &c) {
         document(c);
         c.box(5, 8, 10, 13, kInk, kOrange);
         c.fill(7, 10, 8, 11, kPaper);
     }},
};

} // namespace repGlyphs

QIcon DesignerGlyph(TDesignerGlyph glyph)
{
    using namespace repGlyphs;
    // In the order of the enumeration, after None.
    static const Draw commands[] = {drawOpen,           drawSave,    drawPreview,   drawUndo,
                                    drawRedo,           drawCut,     drawCopy,      drawPaste,
                                    drawDelete,         drawRebuild, drawFind,      drawReportProperties,
                                    drawPageProperties, drawTree,    drawInspector, drawArrow};
    const int index = int(glyph) - int(TDesignerGlyph::Open);
    return index >= 0 && index < int(std::size(commands)) ? drawnIcon(commands[index]) : QIcon();
}

QIcon ObjectKindGlyph(TDesignKind Kind)
{
    for (const auto &[kind, draw] : repGlyphs::objectKinds)
        if (kind == Kind)
            return repGlyphs::drawnIcon(draw);
    return QIcon();
}

} // namespace tabulix
