#pragma once

// A drawing surface with the coordinate rules the report model was laid out
// for: integer coordinates name pixels; lines leave out their end pixel and
// figures their right and bottom edge; a pen wider than one pixel is centred
// on the one-pixel outline (inside it for psInsideFrame). Pen modes are the 16
// binary raster operations, exact on images; printers and PDF draw in copy
// mode.

#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;

namespace tabulix {

class TPicture;

// Vertical placement of text in a cell or frame.
enum TTextLayout { tlTop, tlCenter, tlBottom };

// Flags of DrawText.
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;

// Reference point of TextOut.
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;

// Background modes: text cells and the gaps of hatches and dashes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Colour depth of the screen in bits per pixel.
int screenBitsPerPixel();

class TCanvas {
public:
    // Draws on an image; the image must outlive the canvas.
    explicit TCanvas(QImage *image);
    // Draws on any paint device (printer, PDF writer, widget).
    explicit TCanvas(QPaintDevice *device);
    ~TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    QPaintDevice *device() const { return m_device; }
    QImage *image() const { return m_image; }
    // True for printers and PDF writers, where pen modes fall back to copy.
    bool isVectorDevice() const { return m_vector; }
    int devicePixelsPerInchX() const;
    int devicePixelsPerInchY() const;
    // On a printer or PDF writer the clip goes to the painter when drawing;
    // taking the painter brings it up to date. Its clip is the canvas's:
    // set it through the canvas.
    QPainter &painter();

    // Lines and figures.
    void MoveTo(int x, int y) { m_penPos = QPoint(x, y); }
    void LineTo(int x, int y);
    QPoint PenPos() const { return m_penPos; }
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const QRect &r) { Rectangle(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
    void Ellipse(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void Polygon(const QPolygon &points);
    void Polyline(const QPolygon &points);

    // Brush only, no pen, no pen mode: the rectangle's pixels, right and
    // bottom edge excluded.
    void FillRect(const QRect &r);
    // A one-pixel frame in the brush colour.
    void FrameRect(const QRect &r);
    // Top-to-bottom colour ramp over the rectangle.
    void GradientFillVertical(const QRect &r, TColor top, TColor bottom);

    // Text.
    void TextOut(int x, int y, const QString &text);
    int TextWidth(const QString &text);
    int TextHeight(const QString &text);
    QSize TextExtent(const QString &text);
    // Returns the height of the text; with DT_CALCRECT the rectangle is set
    // to the text's extent and nothing is drawn.
    int DrawText(const QString &text, QRect &rect, unsigned flags);
    // Keeps the last few extents DrawText measured (DT_CALCRECT): the same
    // text measured again in the same font, rectangle and flags on this
    // canvas is not laid out again. For a canvas that measures the same
    // texts more than once, as formatting does.
    void SetRememberMeasures(bool remember);
    void SetTextAlign(unsigned align) { m_textAlign = align; }
    unsigned TextAlign() const { return m_textAlign; }
    void SetBkMode(int mode) { m_bkMode = mode; }
    int BkMode() const { return m_bkMode; }

    // Pictures.
    void Draw(int x, int y, const QImage &image);
    void Draw(int x, int y, const TPicture &picture);
    void StretchDraw(const QRect &dest, const QImage &image);
    void StretchDraw(const QRect &dest, const TPicture &picture);
    // Copies a part of an image, stretched to dest.
    void CopyRect(const QRect &dest, const QImage &source, const QRect &sourceRect);
    // Like CopyRect, leaving out the source pixels of the transparent colour.
    void TransparentStretchBlt(const QRect &dest, const QImage &source, const QRect &sourceRect,
                               TColor transparentColor);

    // Pixel access in logical coordinates; clNone outside an image target.
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    // Clipping in logical coordinates.
    void IntersectClipRect(const QRect &r);
    void SelectClipRect(const QRect &r);
    void SelectClipRegion(const QRegion &region);
    void ExcludeClip();
    bool HasClip() const;
    // The logical rectangle that can still receive pixels (the target
    // within the clip), a pixel larger on each side; empty when nothing can.
    QRect ClipBox() const;

    // State stack: pens, brush, font, modes, mapping, clip.
    int SaveDC();
    void RestoreDC();

    // Anisotropic mapping: device = (logical - windowOrg) * viewportExt / windowExt + viewportOrg.
    void SetMapModeAnisotropic(QSize windowExt, QSize viewportExt);
    void SetWindowOrg(QPoint origin);
    void SetViewportOrg(QPoint origin);
    void ResetMapping();
    QPoint LPtoDP(QPoint logical) const;

private:
    struct Mapping {
        bool anisotropic = false;
        QSize windowExt{1, 1};
        QSize viewportExt{1, 1};
        QPoint windowOrg;
        QPoint viewportOrg;
    };
    struct SavedState {
        TPen pen;
        TBrush brush;
        TFont font;
        QPoint penPos;
        unsigned textAlign = 0;
        int bkMode = 0;
        Mapping mapping;
        std::optional<QRectF> clip;
        bool clipKnown = true;
        // What the canvas changes of a page device's painter, put back by
        // RestoreDC unless the painter's own stack was used.
        bool painterSaved = false;
        QPen painterPen;
        QBrush painterBrush;
        QFont painterFont;
        QTransform painterTransform;
    };

    void init();
    void applyMapping();
    QTransform mappingTransform() const;
    bool isCosmetic(int width) const;
    QPen qtPen() const;
    QBrush qtBrush() const;
    bool penVisible() const { return Pen.Style != psClear && Pen.Mode != pmNop; }
    void applyFont();
    // Draws text with the painter; on a picture, letters beyond any text a
    // report means are drawn as outlines, which cost no glyph images.
    void paintText(const std::function<void(QPainter &)> &draw);
    // Runs a drawing of pen and brush through the pen mode.
    void drawWithMode(const std::function<void(QPainter &)> &draw);
    void strokeLine(QPainter &p, QPoint from, QPoint to);
    QRectF figureRect(int left, int top, int right, int bottom) const;
    // Clipping to a logical rectangle widened to whole device pixels; on a
    // page device a clip that would not change is left alone and a
    // narrower one is set as one rectangle.
    void clipTo(const QRect &r, Qt::ClipOperation operation);
    // The device rectangle a clip to `r` gives on a page device, when the
    // mapping keeps rectangles upright.
    std::optional<QRectF> deviceClipOf(const QRect &r) const;
    // Whether drawing inside `r` needs no clip of its own: the clip in
    // force already lies within it.
    bool clipLiesWithin(const QRect &r) const;
    // Hands the clip in force to a page device's painter, when it differs
    // from what the painter has.
    void flushClip();

    // An extent DrawText measured: what it was asked and what it gave.
    struct TMeasure {
        QFont font;
        int dpiX = 0;
        int dpiY = 0;
        QString text;
        QRect rect;
        unsigned flags = 0;
        QRect extent;
        int height = 0;
    };

    QPaintDevice *m_device;
    QImage *m_image = nullptr;
    bool m_rememberMeasures = false;
    std::vector<TMeasure> m_measures;
    size_t m_nextMeasure = 0;
    bool m_vector = false;
    // Printers and PDF writers: every state change of their painter is
    // written into the page, so clips are kept as few and as flat as the
    // drawing allows.
    bool m_paged = false;
    // On a page device, the clip in force in device coordinates (none: no
    // clip), while m_clipKnown says it is one upright rectangle or none.
    std::optional<QRectF> m_clip;
    bool m_clipKnown = true;
    // What the painter of a page device was last given.
    std::optional<QRectF> m_appliedClip;
    bool m_appliedClipKnown = true;
    QPainter m_painter;
    QPoint m_penPos;
    unsigned m_textAlign = TA_LEFT | TA_TOP;
    int m_bkMode = OPAQUE;
    Mapping m_mapping;
    std::vector<SavedState> m_saved;
};

} // namespace tabulix
