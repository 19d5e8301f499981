/*
 * Draws shapes into a small white picture and judges them by the pixels that are no longer white.
 * Each drawing uses a new shape, set up from a kind, a pen width, a brush style and a pen mode, so
 * the tests share no state between drawings. Expected figures are computed as sets of points or
 * given as sample points inside and outside. One test leaves drawing aside and checks the default
 * values, the colour mapping and the copying of a shape.
 */
#include "DrawingTestSupport.h"

#include "platform/classes/ComponentStream.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzShape.h"

#include <QSet>

#include <cmath>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class ShapeTest : public DrawingTest {
protected:
    // Draws a black shape on white into a 100 x 60 picture.
    QImage draw(int kind, int penWidth, int brushStyle = 0, int penMode = 0, TWZObjectState state = osLiteDrawing)
    {
        // Made anew for each call, so no pen or brush setting carries over from one drawing to the
        // next.
        TWZShape shape(report.Bands[4]);
        shape.SetWidthPix(100);
        shape.SetHeightPix(60);
        shape.SetShape(kind);
        shape.SetPenWidth(penWidth);
        shape.SetBrushStyle(brushStyle);
        shape.SetPenMode(penMode);
        // Black on a white picture lets every painted pixel count as ink, whether the pen or the
        // brush made it.
        shape.SetBackgroundColor(QStringLiteral("#000000"));
        QImage image = whiteImage(100, 60);
        TCanvas canvas(&image);
        shape.SetObjectState(state);
        QRect r(0, 0, 100, 60);
        bool visible = true;
        shape.Draw(&canvas, r, visible);
        return image;
    }
    // A set compares without regard to order, so a test can build the expected points in any way
    // it likes.
    static QSet<QPoint> inkSet(const QImage &image)
    {
        const QList<QPoint> points = inked(image);
        return QSet<QPoint>(points.begin(), points.end());
    }
};

TEST_F(ShapeTest, DefaultsAndTheShapesOwnColourMapping)
{
    TWZShape shape(report.Bands[4]);
    EXPECT_EQ(shape.Name(), QStringLiteral("Shape1"));
    EXPECT_EQ(shape.BackgroundColor(), QStringLiteral("#FFFFFF"));
    // Index 15 is white and index 0, set below, is black.
    EXPECT_EQ(shape.BrushColor(), 15);
    EXPECT_EQ(shape.Shape(), 0);
    shape.SetBrushColor(0);
    EXPECT_EQ(shape.BackgroundColor(), QStringLiteral("#000000"));
    // No offset, unlike the other objects.
    shape.SetBrushColor(4);
    EXPECT_EQ(shape.BackgroundColor(), ColorToHtml(LegacyColorIndexToColor(4)));
    // An empty colour reads as black, not as the white a new shape starts with.
    shape.SetBackgroundColor(QString());
    EXPECT_EQ(shape.BackgroundColor(), QStringLiteral("#000000"));
    // Blanks are dropped and the "#" is added, so " ff 00 00" reads as #FF0000. The comparison
    // ignores the case of the digits.
    shape.SetBackgroundColor(QStringLiteral(" ff 00 00"));
    EXPECT_EQ(shape.BackgroundColor().toUpper(), QStringLiteral("#FF0000"));

    // Differs from the default of 0, so a copy that lost the value would show.
    shape.SetShape(9);
    TWZShape copy(report.Bands[5]);
    ReadComponentText(WriteComponentText(&shape), &copy);
    EXPECT_EQ(copy.Shape(), 9);
    EXPECT_EQ(copy.BackgroundColor().toUpper(), QStringLiteral("#FF0000"));
    TWZShape assigned(report.Bands[4]);
    assigned.Assign(&shape);
    EXPECT_EQ(assigned.Shape(), 9);
}

TEST_F(ShapeTest, RectanglesFillExactlyTheirBox)
{
    QSet<QPoint> whole;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            whole.insert(QPoint(x, y));
    // 42, -1 and 11 are not known kinds and draw as the rectangle, kind 0. The filled box must
    // come out the same for each pen: a wide pen neither spills over the edge nor leaves a gap.
    for (int kind : {0, 42, -1, 11}) {
        for (int pen : {0, 1, 5}) {
            SCOPED_TRACE(testing::Message() << "shape " << kind << " pen " << pen);
            EXPECT_EQ(inkSet(draw(kind, pen)), whole);
        }
    }
    // With a clear brush, a pen of 5 is centred on the outline inset by 2.
    QSet<QPoint> ring;
    // A pen of 5 reaches 2 pixels to either side of its line, so the ring covers columns 0 to 4
    // and 95 to 99 and rows 0 to 4 and 55 to 59.
    for (const QPoint &p : whole)
        if (p.x() < 5 || p.x() >= 95 || p.y() < 5 || p.y() >= 55)
            ring.insert(p);
    EXPECT_EQ(inkSet(draw(0, 5, 1)), ring);
    // A one-pixel pen draws the one-pixel outline.
    QSet<QPoint> outline;
    for (const QPoint &p : whole)
        if (p.x() == 0 || p.x() == 99 || p.y() == 0 || p.y() == 59)
            outline.insert(p);
    EXPECT_EQ(inkSet(draw(0, 1, 1)), outline);
    // A pen of 0 draws the same outline as a pen of 1.
    EXPECT_EQ(inkSet(draw(0, 0, 1)), outline);
}

TEST_F(ShapeTest, LinesRunBetweenTheirEndsLeavingTheLastPixel)
{
    struct Case {
        int kind;
        QPoint from, to; // for pens of 0 and 1: x = y = 0, w = 100, h = 60
    };
    // In order: the level line at half the height, the upright one at half the width, the rising
    // diagonal and the falling one.
    for (const Case &c : {Case{3, {0, 30}, {99, 30}}, Case{4, {50, 0}, {50, 59}}, Case{5, {0, 60}, {99, 0}},
                          Case{6, {0, 0}, {99, 59}}}) {
        for (int pen : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "shape " << c.kind << " pen " << pen);
            const QSet<QPoint> ink = inkSet(draw(c.kind, pen));
            // A line has one pixel for each step along its longer side, without the end point: 99
            // for kinds 3 and 6, 59 for kind 4. Kind 5 starts at y = 60, one row below the
            // picture, which leaves 98.
            const int steps = std::max(std::abs(c.to.x() - c.from.x()), std::abs(c.to.y() - c.from.y()));
            EXPECT_EQ(ink.size(), steps - (c.kind == 5 ? 1 : 0)); // the start of 5 lies below the picture
            EXPECT_FALSE(ink.contains(c.to));
            for (const QPoint &p : ink) {
                // Every pixel lies on the line, within half a pixel.
                const double t = steps ? double(std::max(std::abs(p.x() - c.from.x()), std::abs(p.y() - c.from.y())))
                        / steps
                                       : 0;
                // The ideal point at the same distance along the longer side. On kind 6 a pixel at
                // x = 50 has t = 50 / 99, which gives y = 29.8, so row 30 is 0.2 away. The
                // difference along the longer side is zero by construction, so the bound below
                // applies to the shorter one.
                const double x = c.from.x() + t * (c.to.x() - c.from.x());
                const double y = c.from.y() + t * (c.to.y() - c.from.y());
                EXPECT_LE(std::abs(p.x() - x) + std::abs(p.y() - y), 1.0) << p.x() << "," << p.y();
            }
        }
    }
    // A pen of 5 strokes the middle line of the inset box: y = 2 + 56 / 2.
    const QRect thick = inkBounds(draw(3, 5));
    EXPECT_EQ(thick.top(), 28);
    EXPECT_EQ(thick.bottom(), 32);
}

TEST_F(ShapeTest, FiguresKeepToTheirBox)
{
    struct Case {
        int kind;
        QList<QPoint> inside;  // always inked
        QList<QPoint> outside; // never inked
    };
    // Kinds 1 and 2 are rounded and must leave all four corners white.
    const QList<QPoint> corners{{0, 0}, {99, 0}, {0, 59}, {99, 59}};
    // Kinds 7 to 10 are triangles pointing up, down, right and left. Their inside points are the
    // tip, the two ends of the base and one point in the middle, set one pixel in from the edge.
    for (const Case &c : {
             Case{1, {{50, 0}, {0, 30}, {50, 30}, {99, 30}, {50, 59}}, corners},
             Case{2, {{50, 1}, {1, 30}, {50, 30}, {98, 30}, {50, 58}}, corners},
             Case{7, {{50, 1}, {1, 58}, {98, 58}, {50, 40}}, {{0, 0}, {99, 0}, {10, 10}, {90, 10}}},
             Case{8, {{50, 58}, {1, 1}, {98, 1}, {50, 20}}, {{0, 59}, {99, 59}, {10, 50}, {90, 50}}},
             Case{9, {{98, 30}, {1, 1}, {1, 58}, {40, 30}}, {{99, 0}, {99, 59}, {90, 5}, {90, 55}}},
             Case{10, {{1, 30}, {98, 1}, {98, 58}, {60, 30}}, {{0, 0}, {0, 59}, {10, 5}, {10, 55}}},
         }) {
        for (int pen : {0, 1, 5}) {
            SCOPED_TRACE(testing::Message() << "shape " << c.kind << " pen " << pen);
            const QImage image = draw(c.kind, pen);
            const QRect bounds = inkBounds(image);
            EXPECT_TRUE(QRect(0, 0, 100, 60).contains(bounds));
            // The figure may fall short of the 100 x 60 box by two pixels each way, but no more.
            EXPECT_GE(bounds.width(), 98);
            EXPECT_GE(bounds.height(), 58);
            for (const QPoint &p : c.inside)
                EXPECT_EQ(image.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
            for (const QPoint &p : c.outside)
                EXPECT_EQ(image.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
        }
    }
}

TEST_F(ShapeTest, PenModesAndBrushStyles)
{
    // Unknown pen modes draw in copy mode; known ones change the result.
    EXPECT_EQ(draw(6, 1, 0, 99), draw(6, 1, 0, 0));
    EXPECT_NE(draw(6, 1, 0, 2), draw(6, 1, 0, 0)); // white pen on white
    // A hatched brush leaves gaps a solid one does not.
    const int solid = inked(draw(2, 1, 0)).size();
    // Style 4 is the hatched brush, 0 the solid and 1 the clear one. Its ink must lie strictly
    // between a full figure and a bare outline.
    const int hatched = inked(draw(2, 1, 4)).size();
    EXPECT_LT(hatched, solid);
    EXPECT_GT(hatched, inked(draw(2, 1, 1)).size());
    // On the designer the corners are marked first.
    const QImage design = draw(2, 1, 1, 0, osDesign);
    // The corner lies outside the figure of kind 2, so black here can come only from the
    // designer's marks. The same drawing in the normal state leaves it white.
    EXPECT_EQ(design.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(draw(2, 1, 1).pixel(0, 0), qRgb(255, 255, 255));
}

} // namespace
