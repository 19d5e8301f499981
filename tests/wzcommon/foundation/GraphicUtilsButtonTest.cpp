/*
 * Paints buttons into small in-memory images and compares chosen pixels with the expected colours.
 * Images start filled with one background colour, so a pixel still in that colour counts as
 * untouched. paint() wraps the long PaintButton call for the tests on a 60x24 button; the in-place
 * edit and dense-screen tests set up their own canvases. Many pictures also go through keep(),
 * which writes them to disk and has no influence on the result.
 */
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// Must differ from the colours a button is painted with, or painted pixels would pass as
// untouched.
const QRgb background = qRgb(255, 0, 255);

// ColorToRGB turns system colours such as clBtnFace into plain RGB first. qRgb sets full alpha, as
// image.pixel() does for an RGB32 image, so the two compare equal.
QRgb rgbOf(TColor c)
{
    const TColor v = ColorToRGB(c);
    return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
}

// Pictures of painted buttons are kept next to the test program for a person to look at.
void keep(const QImage &image, const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts/buttons");
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The button covers the whole image: its corners are (0, 0) and (59, 23), its middle is about (30,
// 12), and a pixel left in the background colour was not painted.
QImage paint(int state, TwzControlEdgeType edge, bool transparent = false, bool flat = false,
             const QImage *glyph = nullptr, int glyphs = 1, const QString &caption = QString())
{
    QImage image(60, 24, QImage::Format_RGB32);
    image.fill(background);
    TCanvas canvas(&image);
    canvas.Font.Color = clBtnText;
    PaintButton(false, canvas, QRect(0, 0, 60, 24), -1, -1, nullptr, false, 0, false, false, false, false, bhmNormal,
                glyphs, glyph, caption, state, edge, false, false, false, transparent, flat, clBtnText, clBtnFace,
                clBtnFace);
    return image;
}

} // namespace

TEST(GraphicUtilsButtons, EdgesByStateAndShape)
{
    // Both name tables are indexed by the numeric state and edge values, so they must keep the
    // order of the enumerators and grow with them.
    const char *stateNames[] = {"normal", "hot", "down", "disabled"};
    const char *edgeNames[] = {"rect", "roundrect", "ellipse", "left", "right", "top", "bottom"};
    // Hot and down derive their colours from the highlight colour when the
    // light colour equals the face colour.
    const QRgb hotDark = rgbOf(DarkenColor(clHighlight, 45));
    const QRgb hotLight = rgbOf(DarkenColor(clHighlight, 15));
    for (int state = 0; state < 4; ++state) {
        for (int e = 0; e <= efRoundRectBottom; ++e) {
            const auto edge = TwzControlEdgeType(e);
            SCOPED_TRACE(std::string(stateNames[state]) + " " + edgeNames[e]);
            const QImage image = paint(state, edge);
            keep(image, QStringLiteral("%1-%2").arg(QLatin1String(stateNames[state]), QLatin1String(edgeNames[e])));
            // An ellipse has no straight edges for the checks further down, so it gets two checks
            // of its own.
            if (edge == efEllipse) {
                EXPECT_EQ(image.pixel(0, 0), background) << "ellipse leaves the corners";
                EXPECT_NE(image.pixel(30, 0), background) << "and touches the top";
                continue;
            }
            // A one-sided shape rounds only the corners on its side. efRoundRectLeft leaves (0, 0)
            // in the background colour but paints (59, 23); efRoundRectRight does the reverse.
            const bool topLeftRound = edge == efRoundRect || edge == efRoundRectLeft || edge == efRoundRectTop;
            const bool bottomRightRound = edge == efRoundRect || edge == efRoundRectRight || edge == efRoundRectBottom;
            EXPECT_EQ(image.pixel(0, 0) == background, topLeftRound) << "top-left corner";
            EXPECT_EQ(image.pixel(59, 23) == background, bottomRightRound) << "bottom-right corner";
            QRgb outline = 0, face = 0;
            switch (state) {
            case wzdsNormal:
                outline = rgbOf(cl3DDkShadow);
                face = rgbOf(clBtnFace);
                break;
            case wzdsHot:
                outline = hotDark;
                face = hotLight;
                break;
            case wzdsDown:
                // A pressed plain rectangle has an outline of the same colour as its face; the
                // rounded shapes keep the darker one.
                outline = edge == efRect ? hotLight : hotDark;
                face = hotLight;
                break;
            // A disabled button gets an outline but no face fill, so the background shows through
            // in the middle.
            default:
                outline = rgbOf(clBtnShadow);
                face = background;
                break;
            }
            EXPECT_EQ(image.pixel(30, 0), outline) << "outline";
            EXPECT_EQ(image.pixel(30, 12), face) << "face";
            if (state == wzdsNormal) {
                // One pixel below the outline tested at (30, 0).
                EXPECT_EQ(image.pixel(30, 1), rgbOf(clBtnHighlight)) << "raised inner ring";
            }
        }
    }
}

TEST(GraphicUtilsButtons, TransparentFlatNormalButtonDrawsOnlyItsContent)
{
    QImage glyph(8, 8, QImage::Format_RGB32);
    glyph.fill(qRgb(0, 200, 0));
    glyph.setPixel(0, 7, qRgb(1, 2, 3)); // bottom-left pixel is the transparent colour
    for (int e : {efRect, efRoundRect, efEllipse}) {
        const QImage image = paint(wzdsNormal, TwzControlEdgeType(e), true, true, &glyph);
        keep(image, QStringLiteral("transparent-flat-%1").arg(e));
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x) {
                // The 8x8 glyph is centred: (60 - 8) / 2 = 26 and (24 - 8) / 2 = 8. Its
                // transparent pixel (0, 7) lands on (26, 15), where the background must remain.
                const bool inGlyph = QRect(26, 8, 8, 8).contains(x, y) && !(x == 26 && y == 15);
                // ASSERT ends the test at the first wrong pixel, which avoids up to 1440 messages.
                ASSERT_EQ(image.pixel(x, y), inGlyph ? qRgb(0, 200, 0) : background) << x << "," << y;
            }
    }
}

TEST(GraphicUtilsButtons, GlyphStripImageByState)
{
    const QRgb colours[] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(200, 200, 0)};
    // Builds n pictures of 8x8 side by side, each in its own colour, with the bottom-left pixel
    // kept white as the transparent colour.
    auto strip = [&](int n) {
        QImage image(8 * n, 8, QImage::Format_RGB32);
        for (int i = 0; i < n; ++i)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    image.setPixel(8 * i + x, y, y == 7 && x == 0 ? qRgb(255, 255, 255) : colours[i]);
        return image;
    };
    struct Case {
        int glyphs, state, shown;
    };
    const QImage four = strip(4), two = strip(2);
    // shown is the index into the strip: normal 0, disabled 1, hot 2, down 3. A strip of two has
    // no hot picture, so that state falls back to the first.
    for (const Case &c : {Case{4, wzdsNormal, 0}, Case{4, wzdsHot, 2}, Case{4, wzdsDown, 3}, Case{2, wzdsDisabled, 1},
                          Case{2, wzdsNormal, 0}, Case{2, wzdsHot, 0}}) {
        SCOPED_TRACE(std::to_string(c.glyphs) + " glyphs, state " + std::to_string(c.state));
        const QImage image = paint(c.state, efRect, false, false, c.glyphs == 4 ? &four : &two, c.glyphs);
        // A pressed button moves its content one pixel right and down, so the test point moves
        // with it.
        const int shift = c.state == wzdsDown ? 1 : 0;
        EXPECT_EQ(image.pixel(30 + shift, 12 + shift), colours[c.shown]);
    }
}

TEST(GraphicUtilsButtons, LongCaptionIsShortenedInsideTheButton)
{
    pinFontSubstitutes();
    const QImage image = paint(wzdsNormal, efRect, true, true, nullptr, 1,
                               QStringLiteral("A caption far too long for this button"));
    keep(image, QStringLiteral("long-caption"));
    // The button is painted transparent and flat, so pixels that differ from the background belong
    // to the caption.
    int ink = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x)
            if (image.pixel(x, y) != background) {
                ++ink;
                ASSERT_TRUE(x >= 1 && x <= 58) << x;
            }
    // Without this an empty image would pass the bounds check above.
    EXPECT_GT(ink, 10);
    // The last pixels of the shortened caption are the three dots, on the base line.
    QImage image2(60, 24, QImage::Format_RGB32);
    image2.fill(background);
    TCanvas canvas(&image2);
    EXPECT_TRUE(FitTextWithEllipsis(QStringLiteral("A caption far too long for this button"), canvas, 52)
                    .endsWith(QStringLiteral("...")));
}

TEST(GraphicUtilsButtons, InplaceEditButtonMarks)
{
    struct Case {
        int kind;
        bool hot, pressed, enabled;
        QPoint black;
    };
    // black is a point the mark must cover. When pressed, the mark moves by one pixel each way,
    // from (6, 10) to (7, 11).
    for (const Case &c : {Case{1, false, false, true, QPoint(6, 10)}, Case{1, true, true, true, QPoint(7, 11)},
                          Case{1, false, false, false, QPoint(12, 10)}, Case{0, false, false, true, QPoint(10, 10)}}) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(background);
        {
            // The block ends the canvas before the image is saved and its pixels are read.
            TCanvas canvas(&image);
            DrawInplaceEditButton(canvas, QRect(0, 0, 20, 20), c.kind, c.hot, c.pressed, c.enabled);
        }
        keep(image, QStringLiteral("inplace-%1-%2%3%4").arg(c.kind).arg(c.hot).arg(c.pressed).arg(c.enabled));
        EXPECT_EQ(image.pixel(c.black), qRgb(0, 0, 0)) << c.kind << c.hot << c.pressed << c.enabled;
        EXPECT_NE(image.pixel(0, 0), background) << "edge drawn";
    }
    QImage disabled(20, 20, QImage::Format_RGB32);
    disabled.fill(background);
    {
        TCanvas canvas(&disabled);
        DrawInplaceEditButton(canvas, QRect(0, 0, 20, 20), 0, false, false, false);
    }
    // The same point is black in the enabled case above, so only the colour changes.
    EXPECT_EQ(disabled.pixel(10, 10), rgbOf(clBtnShadow)) << "disabled triangle";
}

// On a screen of two device pixels per logical pixel a toolbar picture has
// twice the pixels; the button lays it out by its logical size and draws
// every pixel, neither clipped nor doubled.
TEST(GraphicUtilsButtons, APictureForADenseScreenKeepsItsLogicalSize)
{
    const qreal dpr = 2;
    QImage glyph(32, 32, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    // Draws a 28x28 square with a frame two pixels wide, inside a transparent margin of two
    // pixels. In the frame are columns 2, 3, 28 and 29, and the same rows.
    for (int y = 2; y < 30; ++y)
        for (int x = 2; x < 30; ++x) {
            const bool frame = x < 4 || x > 27 || y < 4 || y > 27;
            glyph.setPixel(x, y, frame ? qRgb(0, 160, 0) : qRgb(220, 0, 0));
        }
    // Makes the 32x32 pixels count as a 16x16 logical picture.
    glyph.setDevicePixelRatio(dpr);

    const struct {
        const char *name;
        int state;
        QRect expected; // device pixels the picture may cover
        // True when the drawn area must equal expected, false when it only has to lie within it.
        bool exact;
    } cases[] = {
        // 60x24 logical button, 16x16 logical picture centred at (22, 4):
        // device pixels 44..75 x 8..39, the drawn square 2 pixels inside.
        {"normal", wzdsNormal, QRect(46, 10, 28, 28), true},
        // The embossed picture adds its highlight one logical pixel down and right.
        {"disabled", wzdsDisabled, QRect(44, 8, 34, 34), false},
    };
    // The disabled area is the whole picture, 44..75, plus one logical or two device pixels for
    // the highlight: 44..77, which is 34 wide.
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // The canvas works in logical units, 60x24, while pixel() below counts device pixels,
        // 120x48.
        QImage image(120, 48, QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(background);
        TCanvas canvas(&image);
        canvas.Font.Color = clBtnText;
        PaintButton(false, canvas, QRect(0, 0, 60, 24), -1, -1, nullptr, false, 0, false, false, false, false,
                    bhmNormal, 1, &glyph, QString(), test.state, efRect, false, false, false, false, false, clBtnText,
                    clBtnFace, clBtnFace);
        keep(image, QStringLiteral("dense-screen-%1").arg(QLatin1String(test.name)));
        // What is not the button's face inside its edges is the picture.
        const QRgb face = image.pixel(10, 24);
        QRect drawn;
        // Leaves out six device pixels on every side to keep the button's edges out of the
        // measured area.
        for (int y = 6; y < 42; ++y)
            for (int x = 6; x < 114; ++x)
                if (image.pixel(x, y) != face)
                    drawn |= QRect(x, y, 1, 1);
        ASSERT_FALSE(drawn.isEmpty());
        if (test.exact) {
            EXPECT_EQ(drawn, test.expected);
            // The picture starts at 44, so column 46 is glyph column 2, the outer frame pixel.
            // Column 48 is glyph column 4, the first red one, and 73 is glyph column 29, the last
            // of the frame. A picture scaled or shifted by a pixel would miss one of these.
            EXPECT_EQ(image.pixel(46, 24), qRgb(0, 160, 0)) << "the frame's left side at its own pixel";
            EXPECT_EQ(image.pixel(48, 24), qRgb(220, 0, 0));
            EXPECT_EQ(image.pixel(73, 24), qRgb(0, 160, 0)) << "the frame's right side at its own pixel";
        } else {
            EXPECT_TRUE(test.expected.contains(drawn))
                << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
        }
    }
}
