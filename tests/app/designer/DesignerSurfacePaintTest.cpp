/*
 * Drives the designer surface through its public calls and synthetic mouse and wheel events, then
 * compares what it reports and paints with numbers worked out from the page layout. The layout
 * tests ask for rectangles, names and selection codes, while the paint tests take an image of the
 * viewport and sample or count pixels at places derived from those same rectangles. Positions are
 * therefore viewport pixels, equal to page pixels until a test scrolls. Images are kept as
 * artefacts before they are checked, so a failing run still leaves a picture to look at.
 */
#include "DesignerSurfaceSupport.h"

#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace tabulix::test {
namespace {

// Red and blue are equal, so the value is the same in either channel order.
constexpr QRgb kPurple = 0x800080;

class SurfaceLayoutGui : public SurfaceTest {
protected:
    // One notch of the wheel over the viewport.
    void wheel(int delta)
    {
        // The position is in viewport coordinates, and the event also needs the matching global
        // one. A delta of 120 is one notch in Qt, negative towards the user. sendEvent delivers at
        // once, so the scroll bar can be read on the next line.
        const QPoint p(50, 50);
        QWheelEvent event(p, vp()->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(vp(), &event);
    }
};
class SurfacePaintGui : public SurfaceTest {};

TEST_F(SurfaceLayoutGui, BandsStackInDisplayOrderFromTheTopMarginAndHiddenBandsTakeNoRoom)
{
    // The margins are asserted, not just expected, because each rectangle below is built on them.
    // The band width is the page width less both margins: 794 - 76 = 718.
    const int margin = report->PageOptions()->TopMarginPix();
    ASSERT_EQ(margin, 38);
    ASSERT_EQ(report->PageOptions()->LeftMarginPix(), 38);
    // Display order: page header, column header, data, totals, page footer.
    int top = margin;
    // The expected top is the sum of the heights above it, so a wrong height or a hidden band
    // taking room shifts the bands that follow and fails for them too.
    for (int index : {bPageHeader, bColumnHeader, bData, bTotals, bPageFooter}) {
        const QRect r = box->BandRectOnScreen(index);
        EXPECT_EQ(r, QRect(38, top, 794 - 76, report->Bands[index]->HeightPix())) << index;
        top += report->Bands[index]->HeightPix();
    }
    // 20 mm at 96 dpi.
    EXPECT_EQ(report->Bands[bPageHeader]->HeightPix(), 76);
    // A hidden band sits where the next one starts, with no height.
    EXPECT_EQ(box->BandRectOnScreen(1).height(), 0);
    // With the column header gone the data band moves up to directly below the page header, at 38
    // + 76 = 114.
    report->Bands[bColumnHeader]->SetVisible(false);
    EXPECT_EQ(box->BandRectOnScreen(bData).top(), margin + 76);

    // Objects at their band's place, page-level objects at their page place.
    const QRect data = box->BandRectOnScreen(bData);
    // The band rectangle was read again after the column header was hidden, so the object is
    // expected at its new place. The shape below belongs to the page and stays at (300, 700)
    // whichever bands are visible.
    EXPECT_EQ(box->ItemRect(texts[1]), QRect(data.left() + 130, data.top() + 2, 100, 18));
    EXPECT_EQ(box->ItemRect(shape), QRect(300, 700, 150, 80));
    EXPECT_EQ(box->PrintableRight(), 794 - 38);
    EXPECT_EQ(box->PrintableBottom(), 1123 - 38);
}

TEST_F(SurfaceLayoutGui, ScrollingShiftsThePageAndTheWheelMovesFortyEightPixelsANotch)
{
    // The viewport must be smaller than the page or there is nothing to scroll. Processing events
    // lets the new size reach the scroll range before it is read, and the assertion on the maximum
    // makes sure one step is not cut short by the end of the range.
    resize(QSize(400, 300));
    QCoreApplication::processEvents();
    QScrollBar *v = box->verticalScrollBar();
    ASSERT_GT(v->maximum(), 100);
    wheel(-120);
    EXPECT_EQ(v->value(), 48);
    EXPECT_EQ(box->BandRectOnScreen(bPageHeader).top(), 38 - 48);
    EXPECT_EQ(box->ItemRect(shape).topLeft(), QPoint(300, 700 - 48));
    wheel(120);
    // From 48, one notch back already reaches 0, so the second one checks that the value stops
    // there and does not go negative.
    wheel(120);
    EXPECT_EQ(v->value(), 0);
    // Only 10 pixels are left of a 48-pixel step, so the value must stop at the maximum.
    v->setValue(v->maximum() - 10);
    wheel(-120);
    EXPECT_EQ(v->value(), v->maximum());
}

TEST_F(SurfaceLayoutGui, TheDisplayNamesAndKindCodesOfEveryKind)
{
    EXPECT_EQ(box->GetObjectName(texts[1]), QStringLiteral("Data->DBText2 : Database text"));
    EXPECT_EQ(box->GetObjectName(report->Bands[bData]), QStringLiteral("Data : Band"));
    EXPECT_EQ(box->GetObjectName(shape), QStringLiteral("Page"));
    using K = TDesignKind;
    // The second part of the kind is true for objects owned by the page, which also report band
    // -1. The component index counts within the owner, so the shape and the page label are 0 and 1
    // on the page just as objects are numbered inside a band.
    struct Case {
        TWZPrintable *obj;
        TSelectionKind type;
        int band, comp;
    };
    for (const Case &c :
         {Case{report->Bands[bData], {K::Band, false}, bData, -1}, Case{title, {K::Label, false}, bPageHeader, 0},
          Case{heads[2], {K::Label, false}, bColumnHeader, 2}, Case{texts[1], {K::DBText, false}, bData, 1},
          Case{sums[0], {K::Expression, false}, bTotals, 0}, Case{shape, {K::Shape, true}, -1, 0},
          Case{pageLabel, {K::Label, true}, -1, 1}}) {
        box->SelectReportObject(c.obj, false);
        EXPECT_EQ(box->SelectType(), c.type) << c.obj->Name().toStdString();
        EXPECT_EQ(box->BandIndex(), c.band) << c.obj->Name().toStdString();
        EXPECT_EQ(box->CompIndex(), c.comp) << c.obj->Name().toStdString();
    }
}

TEST_F(SurfacePaintGui, TheEmptyPrintableAreaIsOutlinedBelowTheLastBand)
{
    const QImage image = picture();
    keepArtefact(image, QStringLiteral("designer"), QStringLiteral("surface-page"));
    const int end = RectBottom(box->BandRectOnScreen(bPageFooter));
    // These are the last pixel column and row inside the printable area, 755 and 1084. Each strip
    // below is one pixel thick, so the line must lie exactly there, while the threshold of 100
    // leaves its length and pattern open.
    const int right = box->PrintableRight() - 1, bottom = box->PrintableBottom() - 1;
    EXPECT_GT(countPixels(image, QRect(right, end, 1, bottom - end), kPurple), 100);
    EXPECT_GT(countPixels(image, QRect(38, bottom, right - 38, 1), kPurple), 100);
    EXPECT_GT(countPixels(image, QRect(38, end, 1, bottom - end), kPurple), 100);
    // Nothing above the end of the bands, and no top edge.
    EXPECT_EQ(countPixels(image, QRect(0, 0, 794, end), kPurple), 0);

    // With no band visible the outline has to start at the top margin, so a top edge now appears
    // at y = 38 and the left edge runs from there.
    for (TWZBand *band : report->Bands)
        band->SetVisible(false);
    box->RedrawArea(darAll);
    const QImage empty = picture();
    keepArtefact(empty, QStringLiteral("designer"), QStringLiteral("surface-no-bands"));
    EXPECT_GT(countPixels(empty, QRect(38, 38, right - 38, 1), kPurple), 100);
    EXPECT_GT(countPixels(empty, QRect(38, 38, 1, bottom - 38), kPurple), 100);
}

TEST_F(SurfacePaintGui, TheAreaBeyondThePageIsButtonFace)
{
    const QImage image = picture();
    // The page is 794 by 1123 pixels: the first point lies to its right, the second below it, and
    // the third still in its right margin, which must stay white.
    EXPECT_EQ(pixelColor(image, 850, 100), ColorToRGB(clBtnFace));
    EXPECT_EQ(pixelColor(image, 100, 1150), ColorToRGB(clBtnFace));
    EXPECT_EQ(pixelColor(image, 790, 10), ColorToRGB(clWhite));
}

TEST_F(SurfacePaintGui, GridDotsStayOnPageMultiplesAfterScrolling)
{
    resize(QSize(400, 300));
    box->SetShowGrid(true);
    QCoreApplication::processEvents();
    // 5 is not a multiple of the grid step of 8, so a grid tied to the viewport would show. Page
    // point (8, 8) has to appear at viewport (3, 3). Dots counted from the viewport corner would
    // instead fall on page point (5, 5), which the second loop expects to be white.
    box->horizontalScrollBar()->setValue(5);
    box->verticalScrollBar()->setValue(5);
    const QImage image = picture();
    keepArtefact(image, QStringLiteral("designer"), QStringLiteral("surface-grid-scrolled"));
    const TColor grey = 0x808080;
    // Page points (8, 8), (16, 8), (8, 16) in the margin.
    for (QPoint page : {QPoint(8, 8), QPoint(16, 8), QPoint(8, 16), QPoint(24, 24)})
        EXPECT_EQ(pixelColor(image, page.x() - 5, page.y() - 5), grey) << page.x() << "," << page.y();
    for (QPoint page : {QPoint(9, 8), QPoint(12, 12), QPoint(8, 13), QPoint(5, 5)})
        EXPECT_EQ(pixelColor(image, page.x() - 5, page.y() - 5), ColorToRGB(clWhite)) << page.x() << "," << page.y();
}

TEST_F(SurfacePaintGui, AnObjectOfZeroWidthIsNotDrawn)
{
    // The rectangle is taken while the object still has its width, since it marks the area to
    // compare later.
    const QRect place = box->ItemRect(texts[0]);
    texts[0]->SetWidthPix(0);
    box->RedrawArea(darAll);
    const QImage zero = picture();
    // Hit testing has to agree with painting: a click at the old centre reaches the band behind
    // the object.
    EXPECT_EQ(box->ItemAt(place.center()), report->Bands[bData]);
    delete texts[0];
    // The fixture keeps this pointer, so it is cleared to avoid leaving it dangling after the
    // delete.
    texts[0] = nullptr;
    box->RedrawArea(darAll);
    const QImage without = picture();
    // Where the object stood the band looks as it does without it.
    const QRect area = place.adjusted(-2, -2, 2, 2);
    EXPECT_EQ(differingPixels(zero.copy(area), without.copy(area)), 0);
}

TEST_F(SurfacePaintGui, HandlesFollowFocusSelectionSizeAndInversion)
{
    // Taken before anything is selected, this image supplies the colours beneath the handles for
    // the comparisons further down.
    const QImage plain = picture();
    box->SelectReportObject(texts[1], false);
    const QRect r = box->ItemRect(texts[1]);
    // The points sampled below lie a pixel or two inside the corners and edge centres, where a
    // single selected object carries handles.
    const int L = r.left(), T = r.top(), R = RectRight(r), B = RectBottom(r), MY = (T + B) / 2;
    QImage image = picture();
    keepArtefact(image, QStringLiteral("designer"), QStringLiteral("surface-one-selected"));
    const TColor hl = ColorToRGB(clHighlight);
    for (QPoint p : {QPoint(L + 1, T + 1), QPoint(R - 2, B - 2), QPoint(L + 1, MY), QPoint((L + R) / 2, T + 1)})
        EXPECT_EQ(pixelColor(image, p.x(), p.y()), hl) << p.x() << "," << p.y();

    // Without the focus the handles are black.
    auto *other = new QWidget(window.get());
    // The widget needs a focus policy and must be visible to take the focus away from the surface.
    // It is a child of the window, which deletes it.
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    other->setFocus();
    QCoreApplication::processEvents();
    image = picture();
    keepArtefact(image, QStringLiteral("designer"), QStringLiteral("surface-one-selected-unfocused"));
    EXPECT_EQ(pixelColor(image, L + 1, T + 1), ColorToRGB(clBlack));
    // The focus must return first, because black handles also mean a surface without focus and
    // would prove nothing about the current object of a multiple selection.
    box->setFocus();

    // Two selected: corners only, black on the current one, grey on the other.
    box->SelectReportObject(texts[0], true);
    const QRect r0 = box->ItemRect(texts[0]);
    image = picture();
    keepArtefact(image, QStringLiteral("designer"), QStringLiteral("surface-two-selected"));
    EXPECT_EQ(pixelColor(image, r0.left() + 1, r0.top() + 1), ColorToRGB(clBlack));
    EXPECT_EQ(pixelColor(image, L + 1, T + 1), ColorToRGB(clGrayText));
    // The middle of the left edge looks as it did with nothing selected, so that handle has gone.
    EXPECT_EQ(pixelColor(image, L + 1, MY), pixelColor(plain, L + 1, MY));

    // Inverting handles show the inverse of what lies below.
    box->SelectReport();
    box->SelectReportObject(texts[1], false);
    // The mask limits the inverse to the 24 colour bits: white, 0xFFFFFF, becomes 0x000000.
    // Several pixels are tested because each must invert what lies beneath it, not one common
    // colour.
    box->SetInvertSelectionPoints(true);
    image = picture();
    keepArtefact(image, QStringLiteral("designer"), QStringLiteral("surface-inverted-handles"));
    for (QPoint p : {QPoint(L + 1, T + 1), QPoint(L + 2, T + 2), QPoint(R - 1, B - 1)})
        EXPECT_EQ(pixelColor(image, p.x(), p.y()), 0xFFFFFFu & ~pixelColor(plain, p.x(), p.y()))
            << p.x() << "," << p.y();
}

TEST_F(SurfacePaintGui, AMoveShowsAGuideLineAndRepaintsOnlyWhatChanged)
{
    // texts[1] left of 130 meets texts[0] at 10 after a 120-pixel drag.
    const QPoint start = centre(texts[1]);
    // Paints caused by the press are flushed here, before the recorder is installed, so they are
    // not counted as part of the move.
    press(start);
    QCoreApplication::processEvents();
    // What may be repainted: the outline, the handles and the guide lines
    // before and after the step.
    QRegion expected;
    // The rectangles follow the current state of the drag, so this runs once before the step and
    // once after it. Their union covers both erasing the old outline and lines and drawing the new
    // ones.
    auto allow = [&] {
        for (TDesignArea area : {darSelection, darMoving, darSizingAndLocatingComparingMarkers})
            for (const QRect &r : box->AreaRects(area))
                expected += r;
    };
    allow();
    PaintRecorder recorder;
    vp()->installEventFilter(&recorder);
    dragTo(start + QPoint(-120, 0));
    allow();
    QCoreApplication::processEvents();
    // The recorder goes before the picture is taken, so only paints from the drag step are judged.
    vp()->removeEventFilter(&recorder);
    const QImage moving = picture();
    keepArtefact(moving, QStringLiteral("designer"), QStringLiteral("surface-guide-line"));
    // The left edges of the column header's, the data band's and the
    // totals' first objects line up: one line from the highest top to the
    // lowest bottom.
    const QRect target = box->ItemRect(texts[0]);
    const QRect head = box->ItemRect(heads[0]), sum = box->ItemRect(sums[0]);
    const TColor hl = ColorToRGB(clHighlight);
    // One pixel above the object's left corner there is only band, so the highlight colour there
    // comes from the guide line and not from the object itself.
    const QPoint probe(target.left(), target.top() - 1);
    EXPECT_EQ(pixelColor(moving, probe.x(), probe.y()), hl);
    const std::array<QRect, 4> lines = box->SizingLines();
    EXPECT_EQ(lines[0].left(), target.left());
    EXPECT_EQ(lines[0].top(), head.top());
    EXPECT_EQ(RectBottom(lines[0]), RectBottom(sum));

    EXPECT_FALSE(recorder.painted.isEmpty());
    // What remains after the subtraction is repainting nobody asked for. The height limit that
    // follows is a separate guard: this check alone would still pass if the reported areas were
    // themselves far too large.
    const QRect outside = (recorder.painted - expected).boundingRect();
    EXPECT_TRUE(outside.isEmpty()) << outside.x() << "," << outside.y() << " " << outside.width() << "x"
                                   << outside.height();
    EXPECT_LT(recorder.painted.boundingRect().height(), 100);

    // Releasing removes the line and commits the move, 130 - 120 = 10.
    release(start + QPoint(-120, 0));
    const QImage after = picture();
    EXPECT_NE(pixelColor(after, probe.x(), probe.y()), hl);
    EXPECT_EQ(texts[1]->LeftPix(), 10);
}

TEST_F(SurfacePaintGui, InvalidatedRectanglesOfEveryArea)
{
    box->SelectReportObject(texts[1], false);
    // The rectangle is read before the drag. The button stays down until the end of the test, so
    // the areas are measured mid-drag: the selection still has the old place while the moving
    // outline is offset by (16, 8).
    const QRect s = box->SelectRect();
    const QPoint start = centre(texts[1]);
    press(start);
    dragTo(start + QPoint(16, 8));
    const int B = RectBottom(s);
    struct Case {
        TDesignArea area;
        QList<QRect> rects;
    };
    // No column is being moved and no selection rectangle drawn, yet those areas still return
    // entries: one null rectangle, and four tiny ones around the origin. The lists are compared
    // whole, so count and order matter as well.
    const Case cases[] = {
        {darAll, {vp()->rect()}},
        {darSelection, {s}},
        {darMoving, {s.translated(16, 8)}},
        {darColMoving, {QRect()}},
        {darMouseSelection,
         {RectFromEdges(0, -1, 1, 1), RectFromEdges(-1, -1, 1, 1), RectFromEdges(-1, 0, 1, 1),
          RectFromEdges(-1, -1, 1, 1)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(box->AreaRects(c.area), c.rects) << int(c.area);
    // value(0) gives a null rectangle for an empty list, so a missing entry fails the check
    // instead of reading out of bounds.
    EXPECT_EQ(box->AreaRects(darColResizing).value(0).width(), 1);
    const QRect band = box->AreaRects(darBandResizing).value(0);
    // The strip covers the bottom edge before and after the drag, offsets 0 and 8, with 16 pixels
    // to spare on both sides.
    EXPECT_EQ(band.top(), B + 0 - 16);
    EXPECT_EQ(RectBottom(band), B + 8 + 16);
    release(start + QPoint(16, 8));
}

} // namespace
} // namespace tabulix::test
