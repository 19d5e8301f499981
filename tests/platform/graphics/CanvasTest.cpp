/*
 * Draws on small in-memory images through TCanvas and compares the resulting pixels with what
 * coordinates, bit arithmetic or Qt's own painter say they should be. Figures, pen modes, hatches
 * and blits are checked at exact pixels; text is checked by its measures and by where its ink
 * falls, since glyph shapes depend on the font. Lines are held against a plain step-by-step walk,
 * or against a formula where that walk would take too long. Mapping, clipping and saved state are
 * checked both through the canvas's answers and through the pixels painted.
 */
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "tests/support/TestSupport.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// Declared here: the header holding it comes with clang's runtime only.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace tabulix;

namespace {

// The alpha byte is set because QImage::pixel() reports the pixels of an RGB32 image as opaque,
// and the comparisons take in all 32 bits.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;
constexpr QRgb red = 0xFFFF0000;

QImage blank(int w = 100, int h = 60, QRgb fill = white)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Pixels where the test image differs from what the mask wants, as text.
std::string mismatches(const QImage &image, const std::function<QRgb(int, int)> &want)
{
    std::string out;
    // The increment is reached only for a pixel that differs. It goes on past eight, so the text
    // lists the first eight places but gives the full count, and an empty text means that the
    // images agree.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != want(x, y) && count++ < 8)
                out += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    if (count)
        out += "[" + std::to_string(count) + " pixels]";
    return out;
}

// Both ends count as inside. Figures with an open right or bottom edge must therefore pass that
// edge minus one.
bool in(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

// One drawing with the pen it needs and the colour expected at every pixel of the image, so stray
// paint far from the figure is found as well.
struct Figure {
    const char *name;
    int penWidth;
    TPenStyle style;
    std::function<void(TCanvas &)> draw;
    std::function<QRgb(int, int)> mask;
};

// Outline of [l, r) x [t, b) with a pen of width w centred on the one-pixel frame.
std::function<QRgb(int, int)> rectangleMask(int l, int t, int r, int b, int w, bool inside)
{
    // For the box 10 to 90 and w = 5, out is 2 and in_ is 3, so the pen covers 8..12 and 87..91.
    // Whole-number halving fits odd widths only: w = 4 would give 2 + 3 = 5 pixels, which is why
    // that figure has a mask of its own.
    const int out = inside ? 0 : w / 2;     // how far the pen reaches outside
    const int in_ = inside ? w : w / 2 + 1; // pixels of pen inside the box
    // The values are captured by copy because the mask is called long after this function has
    // returned.
    return [=](int x, int y) -> QRgb {
        if (!in(x, l - out, r - 1 + out) || !in(y, t - out, b - 1 + out))
            return white;
        // What the pen leaves free inside is the brush's red. For w = 5 drawn inside the frame
        // that is x from 15 to 84.
        if (in(x, l + in_, r - 1 - in_) && in(y, t + in_, b - 1 - in_))
            return red;
        return black;
    };
}

// The brush is red while lines are drawn, so any filling by a line or polyline shows up as a
// mismatch against black and white.
std::function<QRgb(int, int)> lineMask(std::function<bool(int, int)> on)
{
    return [=](int x, int y) { return on(x, y) ? black : white; };
}

} // namespace

TEST(CanvasFigures, MatchMasksComputedFromCoordinates)
{
    // Widths 0 and 1 share one mask, as a pen of width 0 still draws one pixel. Rectangles leave
    // out their right and bottom coordinates: 10 to 90 covers pixels 10 to 89.
    const std::vector<Figure> figures = {
        {"rect w0", 0, psSolid, [](TCanvas &c) { c.Rectangle(10, 10, 90, 50); },
         rectangleMask(10, 10, 90, 50, 1, false)},
        {"rect w1", 1, psSolid, [](TCanvas &c) { c.Rectangle(10, 10, 90, 50); },
         rectangleMask(10, 10, 90, 50, 1, false)},
        {"rect w5", 5, psSolid, [](TCanvas &c) { c.Rectangle(10, 10, 90, 50); },
         rectangleMask(10, 10, 90, 50, 5, false)},
        {"rect w4", 4, psSolid, [](TCanvas &c) { c.Rectangle(10, 10, 90, 50); },
         // Around the outline pixels 10 and 89: 8..11 and 87..90.
         [](int x, int y) -> QRgb {
             // The upright sides cover 8..11 and 87..90, the level ones 8..11 and 47..50. An even
             // width cannot be centred on a pixel, and the spare one lies towards the top left.
             if (!in(x, 8, 90) || !in(y, 8, 50))
                 return white;
             return in(x, 12, 86) && in(y, 12, 46) ? red : black;
         }},
        {"rect w5 inside", 5, psInsideFrame, [](TCanvas &c) { c.Rectangle(10, 10, 90, 50); },
         rectangleMask(10, 10, 90, 50, 5, true)},
        {"rect reversed corners", 1, psSolid, [](TCanvas &c) { c.Rectangle(90, 50, 10, 10); },
         rectangleMask(10, 10, 90, 50, 1, false)},
        {"hline w0", 0, psSolid,
         [](TCanvas &c) {
             c.MoveTo(10, 30);
             c.LineTo(90, 30);
         },
         lineMask([](int x, int y) { return y == 30 && in(x, 10, 89); })},
        {"hline w1 backwards", 1, psSolid,
         [](TCanvas &c) {
             // The pixel a line ends on is left out, so direction matters: from 90 to 10 the
             // pixels are 90 down to 11, not 89 down to 10.
             c.MoveTo(90, 30);
             c.LineTo(10, 30);
         },
         lineMask([](int x, int y) { return y == 30 && in(x, 11, 90); })},
        {"vline w1", 1, psSolid,
         [](TCanvas &c) {
             c.MoveTo(40, 5);
             c.LineTo(40, 55);
         },
         lineMask([](int x, int y) { return x == 40 && in(y, 5, 54); })},
        {"diagonal w0", 0, psSolid,
         [](TCanvas &c) {
             c.MoveTo(10, 5);
             c.LineTo(60, 55);
         },
         lineMask([](int x, int y) { return x == y + 5 && in(x, 10, 59); })},
        {"hline w5", 5, psSolid,
         [](TCanvas &c) {
             c.MoveTo(10, 30);
             c.LineTo(90, 30);
         },
         // A round-capped band of half-width 2.5 around the pixel centres.
         lineMask([](int x, int y) {
             // Distances are taken from pixel centres, hence the halves. Clamping px gives the
             // nearest point of the line, so past the ends the distance is measured to the end
             // point and the cap comes out round. On row 30 the band runs from x = 8 to 92, and at
             // mid-line it covers rows 28 to 32.
             const double px = x + 0.5, py = y + 0.5;
             const double cx = std::clamp(px, 10.5, 90.5);
             return std::hypot(px - cx, py - 30.5) < 2.5;
         })},
        {"polyline w1", 1, psSolid,
         [](TCanvas &c) {
             // The corner at (50,10) belongs to the figure, and only the very last point, (50,40),
             // stays unpainted.
             c.Polyline(QPolygon({QPoint(10, 10), QPoint(50, 10), QPoint(50, 40)}));
         },
         lineMask([](int x, int y) { return (y == 10 && in(x, 10, 50)) || (x == 50 && in(y, 10, 39)); })},
    };
    for (const Figure &f : figures) {
        SCOPED_TRACE(f.name);
        QImage image = blank();
        {
            TCanvas canvas(&image);
            canvas.Pen.Color = clBlack;
            canvas.Pen.Width = f.penWidth;
            canvas.Pen.Style = f.style;
            canvas.Brush.Color = clRed;
            f.draw(canvas);
        }
        EXPECT_EQ(mismatches(image, f.mask), "");
    }
}

TEST(CanvasFigures, EllipseStaysInsideItsBoxAndTouchesEverySide)
{
    for (int w : {0, 1, 5}) {
        SCOPED_TRACE(w);
        QImage image = blank();
        {
            TCanvas canvas(&image);
            canvas.Pen.Width = w;
            canvas.Brush.Color = clRed;
            canvas.Ellipse(10, 10, 90, 50);
        }
        // A pen of width 5 reaches two pixels beyond the box on each side, so the painted columns
        // run from 8 to 91. Widths 0 and 1 stay on 10 to 89.
        const int out = w > 1 ? w / 2 : 0;
        // The limits start beyond the image on the wrong side, so a blank image fails the checks
        // below.
        int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                if (image.pixel(x, y) != white) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        EXPECT_EQ(minX, 10 - out);
        EXPECT_EQ(maxX, 89 + out);
        EXPECT_EQ(minY, 10 - out);
        EXPECT_EQ(maxY, 49 + out);
        EXPECT_EQ(image.pixel(50, 30), red);
        // At the middle of the top side this is the innermost row of the pen: row 12 for width 5,
        // where the pen covers 8 to 12, and row 10 for the thin pens.
        EXPECT_EQ(image.pixel(50, 10 + w / 2), black);
        EXPECT_EQ(image.pixel(11 + out, 11 + out), white) << "corners stay clear";
    }
}

TEST(CanvasFigures, ClearPenFillsExactlyTheRectangleAndClearBrushLeavesInside)
{
    QImage image = blank();
    {
        TCanvas canvas(&image);
        canvas.Pen.Style = psClear;
        canvas.Brush.Color = clRed;
        canvas.Rectangle(10, 10, 90, 50);
        canvas.Pen.Style = psSolid;
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(0, 0, 5, 5);
    }
    EXPECT_EQ(mismatches(image,
                         [](int x, int y) {
                             // Without an outline the fill keeps the same open right and bottom
                             // edges as an outlined rectangle, ending at 89 and 49.
                             if (in(x, 10, 89) && in(y, 10, 49))
                                 return red;
                             if ((x == 0 || x == 4 || y == 0 || y == 4) && in(x, 0, 4) && in(y, 0, 4))
                                 return black;
                             // This also covers pixels 1 to 3 inside the small square, which a
                             // clear brush must leave as they were.
                             return white;
                         }),
              "");
}

TEST(CanvasPenModes, EachModeCombinesPenAndDestinationOnce)
{
    // The two colours differ in every byte, so swapped channels would show. With pmXor the result
    // is F00FA5 ^ 123456 = E23BF3.
    const quint32 d = 0x123456, p = 0xF00FA5; // as pixels: red high
    struct Case {
        TPenMode mode;
        quint32 want;
    };
    const Case cases[] = {
        {pmBlack, 0},
        {pmWhite, 0xFFFFFF},
        {pmNop, d},
        {pmNot, ~d},
        {pmCopy, p},
        {pmNotCopy, ~p},
        {pmMergePenNot, p | ~d},
        {pmMaskPenNot, p & ~d},
        {pmMergeNotPen, ~p | d},
        {pmMaskNotPen, ~p & d},
        {pmMerge, p | d},
        {pmNotMerge, ~(p | d)},
        {pmMask, p & d},
        {pmNotMask, ~(p & d)},
        {pmXor, p ^ d},
        {pmNotXor, ~(p ^ d)},
    };
    const QRgb dest = 0xFF000000 | d;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        QImage image = blank(20, 20, dest);
        {
            TCanvas canvas(&image);
            canvas.Pen.Color = RGB(0xF0, 0x0F, 0xA5);
            canvas.Pen.Mode = c.mode;
            // The brush has the pen's colour, so outline and filling can be compared with one
            // expected value.
            canvas.Brush.Color = RGB(0xF0, 0x0F, 0xA5);
            canvas.Rectangle(2, 2, 12, 12);
        }
        // The inverted values also have bits set above the 24 colour bits. They are cut off here
        // before the opaque alpha is put in.
        const QRgb want = 0xFF000000 | (c.want & 0xFFFFFF);
        EXPECT_EQ(image.pixel(2, 2), want) << "outline";
        // The modes that invert or xor show a double stroke: p ^ (p ^ d) gives back the background
        // instead of E23BF3.
        EXPECT_EQ(image.pixel(6, 6), want) << "fill, combined only once";
        EXPECT_EQ(image.pixel(15, 15), dest) << "outside";
    }
}

TEST(CanvasBrushes, HatchesRunInTheirDirection)
{
    // The first offset leads to the next pixel along the hatch line, the second across it. Since y
    // grows downwards, (1, 1) runs down to the right and (1, -1) up to the right.
    struct Case {
        TBrushStyle style;
        int dx1, dy1; // a set pixel's neighbour on the same line
        int dx2, dy2; // a neighbour that is never set for single-direction hatches
    };
    const Case cases[] = {
        {bsHorizontal, 1, 0, 0, 1},
        {bsVertical, 0, 1, 1, 0},
        {bsFDiagonal, 1, 1, 1, -1},
        {bsBDiagonal, 1, -1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.style));
        QImage image = blank();
        {
            TCanvas canvas(&image);
            canvas.Brush.Color = clBlack;
            canvas.Brush.Style = c.style;
            canvas.FillRect(QRect(0, 0, 100, 60));
        }
        int set = 0;
        // The margin keeps each neighbour looked up inside the image.
        for (int y = 2; y < 58; ++y)
            for (int x = 2; x < 98; ++x)
                if (image.pixel(x, y) == black) {
                    ++set;
                    ASSERT_EQ(image.pixel(x + c.dx1, y + c.dy1), black) << x << "," << y;
                    // The pixel across the line must be background, which holds the lines to one
                    // pixel of thickness and tells the two diagonals apart.
                    ASSERT_EQ(image.pixel(x + c.dx2, y + c.dy2), white) << x << "," << y;
                }
        // The loops look at 96 by 56 = 5376 pixels, so the count must lie between 336 and 1344,
        // that is, between one pixel in sixteen and one in four.
        EXPECT_GT(set, 96 * 56 / 16) << "one line in a few";
        EXPECT_LT(set, 96 * 56 / 4) << "background stays";
    }
    // Crossed hatches hold runs in both of their directions.
    struct Cross {
        TBrushStyle style;
        int ax, ay, bx, by;
    };
    for (const Cross &c : {Cross{bsCross, 1, 0, 0, 1}, Cross{bsDiagCross, 1, 1, 1, -1}}) {
        QImage image = blank();
        {
            TCanvas canvas(&image);
            canvas.Brush.Color = clBlack;
            canvas.Brush.Style = c.style;
            canvas.FillRect(QRect(0, 0, 100, 60));
        }
        // Looks for three black pixels in a row in the given direction. The margin of four leaves
        // room for the two steps in either direction.
        auto run = [&](int dx, int dy) {
            for (int y = 4; y < 56; ++y)
                for (int x = 4; x < 96; ++x)
                    if (image.pixel(x, y) == black && image.pixel(x + dx, y + dy) == black
                        && image.pixel(x + 2 * dx, y + 2 * dy) == black)
                        return true;
            return false;
        };
        EXPECT_TRUE(run(c.ax, c.ay)) << int(c.style);
        EXPECT_TRUE(run(c.bx, c.by)) << int(c.style);
    }
}

TEST(CanvasBlits, TransparentBlitLeavesTheKeyedColourOut)
{
    QImage source(10, 10, QImage::Format_RGB32);
    source.fill(qRgb(255, 0, 255));
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 7; ++x)
            source.setPixel(x, y, qRgb(0, 0, 255));
    QImage image = blank(40, 40, qRgb(0, 128, 0));
    {
        TCanvas canvas(&image);
        canvas.TransparentStretchBlt(QRect(10, 10, 20, 20), source, source.rect(), clFuchsia);
    }
    // The source is doubled in size, so its blue pixels 3 to 6 land on 10 + 3 * 2 = 16 up to 10 +
    // 7 * 2 - 1 = 23. An exact match also shows that scaling mixes no key colour into the edges.
    EXPECT_EQ(mismatches(image,
                         [](int x, int y) -> QRgb {
                             return in(x, 16, 23) && in(y, 16, 23) ? qRgb(0, 0, 255) : qRgb(0, 128, 0);
                         }),
              "");
}

TEST(CanvasBlits, PictureWithDefaultTransparencyKeysItsBottomLeftPixel)
{
    QImage source(4, 4, QImage::Format_RGB32);
    // The corner colour fills all of the source but one pixel, so only that pixel, moved by the
    // drawing position from (1,1) to (3,3), may appear.
    source.fill(qRgb(9, 9, 9));
    source.setPixel(1, 1, qRgb(200, 0, 0));
    TPicture picture(source);
    picture.setTransparentColor(clDefault);
    QImage image = blank(10, 10);
    {
        TCanvas canvas(&image);
        canvas.Draw(2, 2, picture);
    }
    EXPECT_EQ(image.pixel(3, 3), qRgb(200, 0, 0));
    EXPECT_EQ(image.pixel(2, 2), white);
}

TEST(CanvasText, RotatedTextStaysInsideItsBox)
{
    pinFontSubstitutes();
    for (int angle : {90, 270}) {
        SCOPED_TRACE(angle);
        QImage image = blank(100, 100);
        QSize extent;
        {
            TCanvas canvas(&image);
            canvas.Font.Name = QStringLiteral("Arial");
            canvas.Font.setSize(10);
            // With the background off, each pixel that is not white is part of a letter and can be
            // counted as ink.
            canvas.SetBkMode(TRANSPARENT);
            // Measured before the text is turned, so this is the upright size. The box below swaps
            // width and height for the quarter turns.
            extent = canvas.TextExtent(QStringLiteral("Tabulix"));
            // Orientation is given in tenths of a degree, so 90 degrees is 900.
            canvas.Font.Orientation = angle * 10;
            canvas.TextOut(50, 50, QStringLiteral("Tabulix"));
        }
        // Counter-clockwise: at 90 the text runs up with its top to the left
        // of the reference point's column; at 270 down with its top right.
        const QRect box = angle == 90 ? QRect(50, 50 - extent.width(), extent.height(), extent.width())
                                      : QRect(50 - extent.height(), 50, extent.height(), extent.width());
        int ink = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (image.pixel(x, y) != white) {
                    ++ink;
                    // One pixel of tolerance on each side allows for smoothed glyph edges.
                    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(x, y)) << x << "," << y;
                }
        // Without this an image with no text at all would pass.
        EXPECT_GT(ink, 20);
    }
}

TEST(CanvasText, DrawTextFlags)
{
    pinFontSubstitutes();
    QImage image = blank(200, 100);
    TCanvas canvas(&image);
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.setSize(10);
    const QSize one = canvas.TextExtent(QStringLiteral("alpha beta"));

    QRect r(5, 5, 190, 90);
    // With DT_CALCRECT the rectangle is an output too: its top left corner stays and its size
    // shrinks to that of the text, while the return value is the height.
    EXPECT_EQ(canvas.DrawText(QStringLiteral("alpha beta"), r, DT_SINGLELINE | DT_CALCRECT), one.height());
    EXPECT_EQ(r, QRect(5, 5, one.width(), one.height()));

    // The box has room for one word and two pixels, so the three words take three lines.
    r = QRect(0, 0, canvas.TextWidth(QStringLiteral("alpha")) + 2, 0);
    const int wrapped = canvas.DrawText(QStringLiteral("alpha beta gamma"), r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(wrapped, 3 * one.height());
    r = QRect(0, 0, 50, 0);
    EXPECT_EQ(canvas.DrawText(QStringLiteral("alpha beta gamma"), r, DT_SINGLELINE | DT_WORDBREAK | DT_CALCRECT),
              one.height())
        << "a single line never wraps";

    // "&&" is one ampersand unless prefixes are off; a lone "&" takes no room.
    r = QRect(0, 0, 190, 0);
    canvas.DrawText(QStringLiteral("a&&b"), r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.width(), canvas.TextWidth(QStringLiteral("a&b")));
    r = QRect(0, 0, 190, 0);
    canvas.DrawText(QStringLiteral("a&&b"), r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(r.width(), canvas.TextWidth(QStringLiteral("a&&b")));

    // Tabs expand only when asked.
    r = QRect(0, 0, 190, 0);
    canvas.DrawText(QStringLiteral("a\tb"), r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
    EXPECT_GE(r.width(), 8 * QFontMetrics(canvas.painter().font()).averageCharWidth());
}

// A canvas that remembers its measures gives what one measuring afresh
// gives, whatever changed since the same text was measured: the font, the
// rectangle, the flags, the text.
TEST(CanvasText, RememberedMeasuresFollowEveryChange)
{
    pinFontSubstitutes();
    QImage image = blank(200, 100);
    TCanvas remembering(&image);
    remembering.SetRememberMeasures(true);
    QImage plainImage = blank(200, 100);
    TCanvas plain(&plainImage);
    const QString text = QStringLiteral("alpha beta gamma delta");
    // One change and the measurement after it. The font changes add up over the steps, as each
    // lambda sets a single property and nothing puts the others back.
    struct Step {
        const char *what;
        std::function<void(TCanvas &)> change;
        QString text;
        QRect rect;
        unsigned flags;
    };
    const unsigned wrap = DT_WORDBREAK | DT_CALCRECT | DT_EXPANDTABS;
    const std::vector<Step> steps = {
        {"first measure", [](TCanvas &) {}, text, QRect(0, 0, 60, 0), wrap},
        {"the same again", [](TCanvas &) {}, text, QRect(0, 0, 60, 0), wrap},
        {"a larger size", [](TCanvas &c) { c.Font.setSize(14); }, text, QRect(0, 0, 60, 0), wrap},
        {"bold", [](TCanvas &c) { c.Font.Style = {fsBold}; }, text, QRect(0, 0, 60, 0), wrap},
        {"another face", [](TCanvas &c) { c.Font.Name = QStringLiteral("Times New Roman"); }, text, QRect(0, 0, 60, 0),
         wrap},
        {"a wider box", [](TCanvas &) {}, text, QRect(0, 0, 150, 0), wrap},
        {"another place", [](TCanvas &) {}, text, QRect(7, 9, 150, 0), wrap},
        {"one line", [](TCanvas &) {}, text, QRect(7, 9, 150, 0), DT_SINGLELINE | DT_CALCRECT},
        {"another text", [](TCanvas &) {}, text + QStringLiteral(" epsilon"), QRect(7, 9, 150, 0),
         DT_SINGLELINE | DT_CALCRECT},
        {"back to the first size", [](TCanvas &c) { c.Font.setSize(8); }, text, QRect(0, 0, 60, 0), wrap},
    };
    remembering.Font.Name = plain.Font.Name = QStringLiteral("Arial");
    // Both canvases must start from the same font, as every comparison below assumes that only the
    // remembering differs.
    remembering.Font.setSize(8);
    plain.Font.setSize(8);
    for (const Step &step : steps) {
        step.change(remembering);
        step.change(plain);
        // Each canvas gets its own copy, because DT_CALCRECT writes the measured size into the
        // rectangle.
        QRect got = step.rect;
        QRect want = step.rect;
        EXPECT_EQ(remembering.DrawText(step.text, got, step.flags), plain.DrawText(step.text, want, step.flags))
            << step.what;
        EXPECT_EQ(got, want) << step.what;
    }
}

// A tab pads to the next stop of eight average characters: what follows it
// starts at the stop, less than a space past it. Fonts whose space measures
// nothing (Arial at one pixel) and lines of many tabs end as well.
TEST(CanvasText, TabsPadToTheNextStop)
{
    pinFontSubstitutes();
    QImage image = blank(200, 100);
    TCanvas canvas(&image);
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.setSize(10);
    // The width is thrown away: measuring is a way to have the canvas's font on the painter before
    // the next line reads it from there.
    canvas.TextWidth(QString());
    const QFontMetrics metrics(canvas.painter().font(), &image);
    const int stop = 8 * metrics.averageCharWidth();
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));
    const int bee = canvas.TextWidth(QStringLiteral("b"));
    const int alphabet = canvas.TextWidth(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    // The start is given in pixels from the left edge of the measured rectangle. A tab at the very
    // beginning goes to the first stop, and two tabs in a row go to the second.
    struct Case {
        const char *text;
        int start; // where the "b" after the last tab starts
    };
    // The whole-number division finds the stop after the letters: with stops every 40 pixels and
    // letters 130 wide it gives (130 / 40 + 1) * 40 = 160.
    for (const Case &c : {Case{"a\tb", stop}, Case{"\tb", stop}, Case{"a\t\tb", 2 * stop},
                          Case{"abcdefghijklmnopqrstuvwxyz\tb", (alphabet / stop + 1) * stop},
                          Case{"abc\ndefghijklmnopqrstuvwxyz\tb", (alphabet / stop + 1) * stop}}) {
        SCOPED_TRACE(c.text);
        QRect r(0, 0, 1000, 0);
        canvas.DrawText(QString::fromLatin1(c.text), r, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
        // The "b" is the last thing on the widest line, so the measured width less its own width
        // is where it starts.
        EXPECT_GE(r.width() - bee, c.start);
        EXPECT_LT(r.width() - bee, c.start + space);
    }

    canvas.Font.setHeight(-1);
    canvas.TextWidth(QString());
    // Makes sure that the case is really met: padding by spaces of no width could never reach a
    // stop, and with a wider space the calls below would prove nothing about that.
    ASSERT_EQ(QFontMetrics(canvas.painter().font(), &image).horizontalAdvance(QLatin1Char(' ')), 0);
    QRect r(0, 0, 100, 0);
    EXPECT_GT(canvas.DrawText(QStringLiteral("a\tb\tc"), r, DT_SINGLELINE | DT_EXPANDTABS), 0);
    r = QRect(0, 0, 100, 0);
    // What is checked here is mainly that the call returns at all for 20,000 tabs with nothing to
    // pad them with.
    EXPECT_GT(canvas.DrawText(QString(20000, QLatin1Char('\t')) + QLatin1Char('x'), r, DT_SINGLELINE | DT_EXPANDTABS),
              0);
}

namespace {

// The bytes the process holds allocated now.
qint64 allocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer its own allocator serves the program, so the C library's figures
    // would not show these allocations.
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    // Large blocks are mapped separately and counted in hblkhd, not in uordblks. Glyph images of
    // many megabytes would be missed without adding it.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

} // namespace

// Letters far larger than a report means, as a damaged file can ask for,
// cost no glyph images: a colour glyph (which Qt otherwise keeps as an
// image of its drawn size, 144 MB at 6,000 pixels) and outline letters
// alike, turned or not. Outline letters look as Qt draws them itself.
TEST(CanvasText, HugeLettersCostNoGlyphImages)
{
    pinFontSubstitutes();
    const int id = QFontDatabase::addApplicationFont(
        test::fixturePath(QStringLiteral("graphics/fonts/colour-bitmap.ttf")));
    // Qt returns -1 for a font it cannot load. Going on would measure a substitute font instead of
    // the colour one.
    ASSERT_GE(id, 0);
    const QString colour = QFontDatabase::applicationFontFamilies(id).value(0);
    for (const QString &family : {colour, QStringLiteral("Arial")}) {
        for (const int angle : {0, 30}) {
            SCOPED_TRACE(family.toStdString() + " " + std::to_string(angle));
            QImage image = blank(300, 300);
            // Taken after the image is made and before the canvas exists, so the difference holds
            // only what drawing left behind.
            const qint64 before = allocatedBytes();
            {
                TCanvas canvas(&image);
                canvas.Font.Name = family;
                canvas.Font.setHeight(-6000);
                canvas.Font.Orientation = angle * 10;
                canvas.SetBkMode(TRANSPARENT);
                // The two angles also take different ways into the canvas: turned text goes
                // through TextOut, level text through DrawText.
                if (angle) {
                    canvas.TextOut(-100, -100, QString(QChar(0x2600)) + QStringLiteral("IW"));
                } else {
                    QRect r(-100, -100, 20000, 20000);
                    canvas.DrawText(QString(QChar(0x2600)) + QStringLiteral("IW"), r, DT_SINGLELINE | DT_NOPREFIX);
                }
            }
            // Checked after the canvas is gone, so this is memory that outlives it, such as a
            // glyph cache. The limit of 32 MB is well below the 144 MB (6000 * 6000 * 4 bytes) of
            // one colour glyph.
            EXPECT_LT(allocatedBytes() - before, qint64(32) << 20);
        }
    }
    // Fonts added this way belong to the whole process, so this one is taken out again before
    // other tests run.
    QFontDatabase::removeApplicationFont(id);

    // An outline letter drawn by the canvas and by Qt directly.
    QImage drawn = blank(300, 300);
    QImage direct = blank(300, 300);
    {
        TCanvas canvas(&drawn);
        canvas.Font.Name = QStringLiteral("Arial");
        canvas.Font.setHeight(-3000);
        canvas.SetBkMode(TRANSPARENT);
        // The rectangle starts far above and to the left, so that the small image shows a part of
        // the huge letter's strokes rather than the empty space around it.
        QRect r(-50, -1200, 5000, 5000);
        canvas.DrawText(QStringLiteral("Og"), r, DT_SINGLELINE | DT_NOPREFIX);
        QPainter painter(&direct);
        // Hints and font are read from the canvas's painter after it has drawn, so the direct
        // drawing uses the same settings and differs only in the way the letters are painted.
        painter.setRenderHints(canvas.painter().renderHints());
        painter.setFont(canvas.painter().font());
        painter.setPen(Qt::black);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("Og"));
    }
    int ink = 0, differing = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 300; ++x) {
            ink += drawn.pixel(x, y) != white;
            // Grey values are compared in eight steps of 32, so most slight differences in edge
            // smoothing do not count, while a shifted outline does.
            differing += qGray(drawn.pixel(x, y)) / 32 != qGray(direct.pixel(x, y)) / 32;
        }
    }
    // Two blank images would agree as well, so the letter must be shown to cross the image.
    EXPECT_GT(ink, 1000);
    EXPECT_LT(differing, 90) << "of 90,000 pixels";
}

TEST(CanvasText, AlignmentAndClipping)
{
    pinFontSubstitutes();
    struct Case {
        unsigned flags;
        bool right, bottom, middle;
    };
    const Case cases[] = {
        {DT_SINGLELINE, false, false, false},
        {DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, true, true, false},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, false, false, true},
        {DT_BOTTOM, false, false, false}, // vertical placement needs a single line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        QImage image = blank(200, 100);
        QRect r(20, 20, 160, 60);
        {
            TCanvas canvas(&image);
            canvas.Font.Name = QStringLiteral("Arial");
            canvas.Font.setSize(10);
            canvas.DrawText(QStringLiteral("IIII"), r, c.flags);
        }
        // Grows into the smallest rectangle around all ink. A null QRect united with another gives
        // that other one, so the first pixel needs no special case.
        QRect ink;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (image.pixel(x, y) != white)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(r.contains(ink));
        // The rectangle covers x from 20 to 179 and y from 20 to 79, so text set right or at the
        // bottom starts well beyond 150 or 60, and text set left or at the top does not.
        EXPECT_EQ(ink.left() > 150, c.right);
        EXPECT_EQ(ink.top() > 60, c.bottom);
        // The middle of the rectangle is (100,50). The height gets a little more tolerance, as
        // capitals do not fill their line evenly above and below.
        EXPECT_EQ(std::abs(ink.center().x() - 100) <= 2 && std::abs(ink.center().y() - 50) <= 3, c.middle);
    }
    // A rectangle smaller than the text clips it.
    QImage image = blank(200, 100);
    {
        TCanvas canvas(&image);
        canvas.Font.setSize(20);
        // Only 20 by 8 pixels for text of size 20, so it overflows to the right and below.
        QRect r(10, 10, 20, 8);
        canvas.DrawText(QStringLiteral("WWWW"), r, DT_SINGLELINE);
    }
    int ink = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (image.pixel(x, y) != white) {
                ++ink;
                ASSERT_TRUE(QRect(10, 10, 20, 8).contains(x, y)) << x << "," << y;
            }
        }
    }
    // Clipping must cut the text off, not drop it altogether.
    EXPECT_GT(ink, 0);
}

TEST(CanvasState, MappingClipSaveRestoreAndPixels)
{
    QImage image = blank(100, 100);
    TCanvas canvas(&image);
    // The factors differ, 192 / 96 = 2 across and 288 / 96 = 3 down, so that swapped axes would
    // show.
    canvas.SetMapModeAnisotropic(QSize(96, 96), QSize(192, 288));
    EXPECT_EQ(canvas.LPtoDP(QPoint(10, 10)), QPoint(20, 30));
    canvas.Brush.Color = clRed;
    canvas.FillRect(QRect(0, 0, 10, 10));
    // The 10 by 10 square covers 20 by 30 device pixels, which makes (19,29) its last one and the
    // next pixel each way still white.
    EXPECT_EQ(image.pixel(19, 29), red);
    EXPECT_EQ(image.pixel(20, 29), white);
    EXPECT_EQ(image.pixel(19, 30), white);
    // From here on logical and device coordinates are the same again, which the pixel positions
    // below rely on.
    canvas.ResetMapping();

    // Both the clip and the brush are changed after saving, so RestoreDC has to bring back red and
    // lift the clip.
    canvas.SaveDC();
    canvas.IntersectClipRect(QRect(50, 50, 10, 10));
    canvas.Brush.Color = clBlue;
    canvas.FillRect(QRect(40, 40, 40, 40));
    canvas.RestoreDC();
    EXPECT_EQ(canvas.Brush.Color, clRed);
    EXPECT_FALSE(canvas.HasClip());
    EXPECT_EQ(image.pixel(55, 55), qRgb(0, 0, 255));
    // This pixel lies in the filled rectangle but before the clip, and (60,60) is the first one
    // past it, as the clip covers 50 to 59.
    EXPECT_EQ(image.pixel(45, 45), white);
    EXPECT_EQ(image.pixel(60, 60), white);

    canvas.SetPixel(70, 70, clGreen);
    EXPECT_EQ(canvas.Pixel(70, 70), clGreen);
    // Reading outside the image gives clNone instead of a colour, which tells it apart from a
    // white pixel.
    EXPECT_EQ(canvas.Pixel(-1, 5), clNone);
    EXPECT_EQ(canvas.Pixel(90, 5), clWhite);
    canvas.SetPixel(90, 5, clBtnFace);
    // A system colour is stored as the RGB value it stands for, so reading the pixel does not give
    // clBtnFace back.
    EXPECT_EQ(canvas.Pixel(90, 5), ColorToRGB(clBtnFace));
}

namespace {

// One-pixel lines as the integer walk has always drawn them: every step from
// the start, the end left out, dashes counted in steps from the start.
QImage referenceLine(QImage image, QPoint a, QPoint b, TPenStyle style, QPoint shift)
{
    a += shift;
    b += shift;
    // Lengths alternate between drawn and left out, starting with drawn. Any other style leaves
    // the list empty and the line solid.
    std::vector<int> dashes;
    if (style == psDash)
        dashes = {18, 6};
    else if (style == psDot)
        dashes = {3, 3};
    else if (style == psDashDot)
        dashes = {9, 6, 3, 6};
    int period = 0;
    for (int d : dashes)
        period += d;
    // The error term holds dx positive and dy negative, so one loop serves all eight directions
    // and sx and sy carry the signs.
    const int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
    const int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy, x = a.x(), y = a.y();
    // The test comes before painting, so the end point stays out and a line whose ends coincide
    // draws nothing.
    for (int step = 0; !(x == b.x() && y == b.y()); ++step) {
        bool on = true;
        if (period > 0) {
            // For psDashDot at step 16 the position passes 9 and 6, leaving 1 within the third
            // length. Its index 2 is even, so the pixel is drawn.
            int pos = step % period;
            for (size_t i = 0; i < dashes.size(); ++i) {
                if (pos < dashes[i]) {
                    on = i % 2 == 0;
                    break;
                }
                pos -= dashes[i];
            }
        }
        // A pixel off the image is skipped but its step still counts, so the pattern comes onto
        // the image in the phase it has from the start.
        if (on && image.rect().contains(x, y))
            image.setPixel(x, y, black);
        // The doubled error is kept from before either change, so both tests see the same value
        // and one step can move along both axes.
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
    return image;
}

} // namespace

TEST(CanvasLines, ClippedLinesKeepThePixelsOfTheFullWalk)
{
    // Lines that start and end on the image, beyond each edge, in every
    // direction and slope, with the patterns counted from their start.
    std::mt19937 random(4106);
    // Against an image of 100 by 60 this gives x from -80 to 180 and, halved, y from -40 to 90.
    // The generator has a fixed seed, so a failing line number means the same line in the next
    // run.
    std::uniform_int_distribution<int> coordinate(-80, 180);
    const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot};
    for (int i = 0; i < 600; ++i) {
        const QPoint a(coordinate(random), coordinate(random) / 2);
        const QPoint b(coordinate(random), coordinate(random) / 2);
        // Style, shift and clip repeat every 4, 3 and 5 lines. These numbers share no factor, so
        // each combination comes up once in 60 lines and ten times in all.
        const TPenStyle style = styles[i % 4];
        const QPoint shift = i % 3 == 0 ? QPoint(7, -5) : QPoint();
        QImage image = blank();
        {
            TCanvas canvas(&image);
            canvas.SetViewportOrg(shift);
            if (i % 5 == 0)
                canvas.IntersectClipRect(QRect(10, 5, 50, 30));
            canvas.Pen = TPen{clBlack, 1, style, pmCopy};
            canvas.MoveTo(a.x(), a.y());
            canvas.LineTo(b.x(), b.y());
        }
        QImage want = referenceLine(blank(), a, b, style, shift);
        if (i % 5 == 0) {
            // The clip was set in logical coordinates with the shift in force, so it moves along
            // on the image. The reference is drawn whole and cut afterwards, which keeps the
            // dashes counted from the true start.
            const QRect clip = QRect(10, 5, 50, 30).translated(shift);
            for (int y = 0; y < want.height(); ++y)
                for (int x = 0; x < want.width(); ++x)
                    if (!clip.contains(x, y))
                        want.setPixel(x, y, white);
        }
        ASSERT_EQ(mismatches(image, [&](int x, int y) { return want.pixel(x, y); }), "")
            << "line " << i << " (" << a.x() << "," << a.y() << ")-(" << b.x() << "," << b.y() << ") style "
            << int(style);
    }
}

TEST(CanvasLines, ALineFarLongerThanThePageDrawsOnlyWhatThePageShows)
{
    // 2^30 steps across, half as many down: the pixels on the image are
    // those nearest to y = 40 + x / 2, halves rounded down the page, whichever
    // way the line is drawn; the start lies far off to the left and up.
    const int half = 1 << 29;
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards);
        QImage image = blank(300, 100);
        {
            TCanvas canvas(&image);
            canvas.Pen = TPen{clBlack, 1, psSolid, pmCopy};
            // The ends lie evenly around (0,40), so the line passes exactly through that point. A
            // walk over all 2^30 steps would be too slow for a reference, hence the formulas
            // below.
            const QPoint a(-half, 40 - half / 2), b(half, 40 + half / 2);
            canvas.MoveTo(backwards ? b.x() : a.x(), backwards ? b.y() : a.y());
            canvas.LineTo(backwards ? a.x() : b.x(), backwards ? a.y() : b.y());
        }
        if (!backwards) {
            // At x = 1 the line is at 40.5: this formula gives 40 + 2 / 2 = 41, the one for the
            // other direction 40 + 1 / 2 = 40.
            EXPECT_EQ(mismatches(image, [](int x, int y) { return y == 40 + (x + 1) / 2 ? black : white; }), "");
        } else {
            // Walked from the other end, halves round up the page instead.
            EXPECT_EQ(mismatches(image, [](int x, int y) { return y == 40 + x / 2 ? black : white; }), "");
        }
    }

    // Along an edge and through the corner of a mapped canvas: the clipped
    // ends are the first and last pixels of the image.
    QImage image = blank(300, 100);
    {
        TCanvas canvas(&image);
        // The scale is 600 / 96 = 6.25, which puts the ends at about 3.4 thousand million device
        // pixels, more than a 32-bit integer holds.
        canvas.SetMapModeAnisotropic(QSize(96, 96), QSize(600, 600));
        canvas.Pen = TPen{clBlack, 0, psSolid, pmCopy};
        canvas.MoveTo(-half, 0);
        canvas.LineTo(half, 0);
    }
    // The whole top row must be black up to its last pixel, as the end that is left out lies far
    // beyond the image.
    EXPECT_EQ(mismatches(image, [](int, int y) { return y == 0 ? black : white; }), "");
}

TEST(CanvasLines, TheClipBoxCoversWhatCanStillBePainted)
{
    QImage image = blank(200, 100);
    TCanvas canvas(&image);
    // Only containment is asked for, so the box may be somewhat larger than the image, but not by
    // the ten pixels that the next check tries.
    EXPECT_TRUE(canvas.ClipBox().contains(QRect(0, 0, 200, 100)));
    EXPECT_FALSE(canvas.ClipBox().contains(QPoint(210, 50)));
    canvas.IntersectClipRect(QRect(20, 10, 30, 40));
    EXPECT_TRUE(canvas.ClipBox().contains(QRect(20, 10, 30, 40)));
    EXPECT_FALSE(canvas.ClipBox().contains(QPoint(60, 10)));
    // Scaled down by half: logical pixels reach twice as far.
    canvas.SelectClipRect(QRect(0, 0, 1000, 1000));
    // Two logical units make one device pixel, so the 200 by 100 image spans 400 by 200 logical
    // units.
    canvas.SetMapModeAnisotropic(QSize(2, 2), QSize(1, 1));
    EXPECT_TRUE(canvas.ClipBox().contains(QRect(0, 0, 400, 200)));
    // At half scale this lies at 2500 device pixels, off the image, so nothing is left to paint
    // and the box must say so.
    canvas.IntersectClipRect(QRect(5000, 5000, 10, 10));
    EXPECT_TRUE(canvas.ClipBox().isEmpty());
}
