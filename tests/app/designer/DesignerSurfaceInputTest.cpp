/*
 * Drives the report design surface with simulated mouse, keyboard, tooltip and drop events and
 * checks the report model, the selection and the painted areas afterwards. The fixture supplies
 * the surface, its report and a set of placed objects. Most tests select something, send a gesture
 * through the viewport, then compare pixel positions and the number of undo steps. Host behaviour
 * is observed by assigning the surface's callbacks before the gesture. Positions are read back
 * from the surface just before use, since a move or scroll changes where an object is hit.
 */
#include "DesignerSurfaceSupport.h"
#include "app/designer/SurfaceHint.h"

#include <QCursor>
#include <QHelpEvent>
#include <QMimeData>
#include <QScrollBar>

namespace tabulix::test {
namespace {

class SurfaceSelectionGui : public SurfaceTest {
protected:
    // The list's order matters to the tests, because it shows which object leads the selection and
    // which is current.
    QList<TWZPrintable *> selected() const { return box->SelectedObjects(); }
};
// Adds nothing to the fixture; a suite name of its own lets the editing tests be filtered as a
// group.
class SurfaceEditingGui : public SurfaceTest {};
class SurfaceKeyboardGui : public SurfaceTest {};

// Follows one selection through a chain of clicks, so the steps depend on each other and cannot be
// reordered.
TEST_F(SurfaceSelectionGui, ClicksKeepAddAndRemoveItems)
{
    // Three selected; a plain click on one keeps the three and makes it current.
    box->SelectReportObject(texts[0], false);
    // With true the object joins the selection; the false in the call before starts a new one.
    box->SelectReportObject(texts[1], true);
    box->SelectReportObject(texts[2], true);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, centre(texts[0]));
    EXPECT_EQ(selected().size(), 3);
    EXPECT_EQ(box->SelectedObject(), texts[0]);

    // Shift adds an unselected object...
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, centre(sums[0]));
    // The kind now comes from the expression just added, and the flag is false because more than
    // one object is selected.
    EXPECT_EQ(selected().size(), 4);
    EXPECT_EQ(box->SelectType(), (TSelectionKind{TDesignKind::Expression, false}));
    // ... and removes a selected one; the first remaining decides the kind.
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, centre(texts[1]));
    // The order records the earlier clicks. The plain click moved texts[0] behind the others,
    // giving 1, 2, 0; sums[0] was appended, and taking out texts[1] leaves texts[2] in front,
    // whose kind is reported.
    EXPECT_EQ(selected(), (QList<TWZPrintable *>{texts[2], texts[0], sums[0]}));
    EXPECT_EQ(box->SelectType(), (TSelectionKind{TDesignKind::DBText, false}));

    // Shift+click on the only selected object keeps it.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, centre(shape) + QPoint(0, 0));
    // Unlike the click on a selected member above, a plain click on an unselected object replaces
    // the whole selection.
    EXPECT_EQ(selected(), QList<TWZPrintable *>{shape});
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, centre(shape));
    EXPECT_EQ(selected(), QList<TWZPrintable *>{shape});
    // A single selected object turns the flag to true.
    EXPECT_EQ(box->SelectType(), (TSelectionKind{TDesignKind::Shape, true}));
}

TEST_F(SurfaceSelectionGui, RubberBandsSelectWhatTheyTouchOrTheBandAroundThem)
{
    // Ctrl+press on an object starts a rubber band, not a move.
    const QPoint from = box->ItemRect(texts[1]).topLeft() + QPoint(5, 5);
    // The press lies 5 pixels inside texts[1], where without Ctrl it would grab the object. The
    // unchanged left of 130 at the end proves that no move took place.
    press(from, Qt::ControlModifier);
    const QPoint to = box->ItemRect(shape).topLeft() + QPoint(5, 5);
    dragTo(to, Qt::ControlModifier);
    const QImage band = picture();
    keepArtefact(band, QStringLiteral("designer"), QStringLiteral("surface-rubber-band"));
    release(to, Qt::ControlModifier);
    const QList<TWZPrintable *> list = selected();
    // Only membership is checked, through a set, so the order in which the rubber band collects
    // objects is left open.
    const QSet<TWZPrintable *> got(list.begin(), list.end());
    // The band the band rubber crosses and the objects it touches on the way.
    EXPECT_TRUE(got.contains(texts[1]));
    EXPECT_TRUE(got.contains(texts[2]));
    EXPECT_TRUE(got.contains(shape));
    EXPECT_FALSE(got.contains(texts[0]));
    EXPECT_EQ(texts[1]->LeftPix(), 130);

    // Inside the data band, touching nothing: the band.
    const QRect data = box->BandRectOnScreen(bData);
    // The last text ends 350 pixels from the band's left edge, so a rectangle from 400 to 450
    // misses the texts and stays inside the band.
    const QPoint a(data.left() + 400, data.top() + 3), b(data.left() + 450, data.top() + 15);
    press(a, Qt::ControlModifier);
    dragTo(b, Qt::ControlModifier);
    release(b, Qt::ControlModifier);
    EXPECT_EQ(selected(), QList<TWZPrintable *>{report->Bands[bData]});
    EXPECT_EQ(box->SelectType().Kind, TDesignKind::Band);
}

TEST_F(SurfaceSelectionGui, MarginClicksSelectThePageWithTheirFlag)
{
    // The defaulted comparison lets one EXPECT_EQ check all five flags, so a wrongly set extra
    // flag fails as well as a missing one.
    struct Flags {
        bool page = false, left = false, right = false, top = false, bottom = false;
        bool operator==(const Flags &) const = default;
    } got;
    box->OnSelectObject = [&](QObject *, TWZPrintable *, bool, bool, bool page, bool l, bool r, bool t, bool b) {
        got = {page, l, r, t, b};
    };
    struct Case {
        QPoint p;
        Flags want;
    };
    // The first four points lie in the left, right, top and bottom margins. The last is on the
    // page itself, where the page flag stands alone.
    for (const Case &c : {Case{QPoint(10, 500), {true, true, false, false, false}},
                          Case{QPoint(780, 500), {true, false, true, false, false}},
                          Case{QPoint(400, 10), {true, false, false, true, false}},
                          Case{QPoint(400, 1110), {true, false, false, false, true}},
                          Case{QPoint(400, 600), {true, false, false, false, false}}}) {
        // Starting with a selected text makes the check for an empty selection meaningful in every
        // round. The flags are cleared after this call, so nothing the callback stored for the
        // text can pass as the result of the click.
        box->SelectReportObject(texts[0], false);
        got = {};
        QTest::mouseClick(vp(), Qt::LeftButton, {}, c.p);
        EXPECT_EQ(got, c.want) << c.p.x() << "," << c.p.y();
        EXPECT_TRUE(selected().isEmpty());
        EXPECT_EQ(box->SelectType().Kind, TDesignKind::None);
    }
}

TEST_F(SurfaceSelectionGui, DoubleClicksFireTheDefaultAction)
{
    QList<std::pair<TWZPrintable *, QString>> calls;
    // The callback gets the object and its name; for the empty page it gets a null object and the
    // name "Page", so a handler must test the pointer before using it.
    box->OnDefaultAction = [&](QObject *, TWZPrintable *obj, const QString &name) { calls.append({obj, name}); };
    doubleClick(vp(), centre(heads[1]));
    doubleClick(vp(), QPoint(400, 600));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].first, heads[1]);
    EXPECT_EQ(calls[0].second, QStringLiteral("Head2"));
    EXPECT_EQ(calls[1].first, nullptr);
    EXPECT_EQ(calls[1].second, QStringLiteral("Page"));
    // The presses inside a double click must not count as a drag.
    EXPECT_EQ(heads[1]->LeftPix(), 130);
}

TEST_F(SurfaceSelectionGui, AnObjectFreedElsewhereLeavesTheSelectionAtOnce)
{
    box->SelectReportObject(texts[0], false);
    box->SelectReportObject(texts[1], true);
    // The selection has to drop the object during its destruction. The picture taken below
    // repaints the surface and would otherwise reach a deleted object.
    delete texts[1];
    texts[1] = nullptr;
    EXPECT_EQ(selected(), QList<TWZPrintable *>{texts[0]});
    picture();
    box->SelectReport();
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(SurfaceSelectionGui, ClearAllEmptiesTheReportAndSelectsIt)
{
    box->SelectReportObject(texts[0], false);
    box->SelectReportObject(shape, true);
    int reportSelections = 0;
    box->OnSelectObject = [&](QObject *, TWZPrintable *obj, bool, bool source, bool page, bool, bool, bool, bool) {
        // The report itself is announced by a null object with both the source and page flags
        // false. The page flag is what tells it from a click on the page, which also has no
        // object.
        reportSelections += !obj && !source && !page;
    };
    // The report owns no components after this, so the fixture's object pointers are not used
    // again in this test. The final picture checks that an empty report can still be painted.
    box->ClearAll();
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(box->SelectType().Kind, TDesignKind::None);
    EXPECT_EQ(report->ComponentCount(), 0);
    EXPECT_EQ(reportSelections, 1);
    picture();
}

TEST_F(SurfaceEditingGui, DragsMoveInGridStepsOrPixelsWithF12)
{
    struct Case {
        int dx;
        bool f12;
        int moved;
        int steps;
    };
    // Distances are cut to whole 8-pixel steps toward zero: 13 gives 8, 7 gives 0 and -13 gives
    // -8, not -16. A drag that comes to 0 adds no undo step. With F12 held the 7 pixels count in
    // full.
    for (const Case &c : {Case{13, false, 8, 1}, Case{7, false, 0, 0}, Case{7, true, 7, 1}, Case{-13, false, -8, 1}}) {
        // The rounds build on each other, with the left edge going 10, 18, 18, 25, 17, so only
        // differences are compared. The steps count from the object's own place, not from
        // multiples of 8.
        const int left = heads[0]->LeftPix(), before = undoSteps();
        if (c.f12)
            QTest::keyPress(box, Qt::Key_F12);
        drag(centre(heads[0]), centre(heads[0]) + QPoint(c.dx, 0));
        if (c.f12)
            QTest::keyRelease(box, Qt::Key_F12);
        EXPECT_EQ(heads[0]->LeftPix() - left, c.moved) << c.dx << c.f12;
        EXPECT_EQ(undoSteps() - before, c.steps) << c.dx << c.f12;
    }
}

TEST_F(SurfaceEditingGui, ThreeObjectsMoveAsOneUndoStepAndEscLeavesThemBe)
{
    box->SelectReportObject(heads[0], false);
    box->SelectReportObject(heads[1], true);
    box->SelectReportObject(heads[2], true);
    // Esc during a move: nothing changes.
    press(centre(heads[2]));
    dragTo(centre(heads[2]) + QPoint(24, 0));
    // Esc comes while the button is still down, so the release that follows must find no move left
    // to carry out.
    QTest::keyClick(box, Qt::Key_Escape);
    release(centre(heads[2]) + QPoint(24, 0));
    EXPECT_EQ(heads[0]->LeftPix(), 10);
    EXPECT_EQ(heads[2]->LeftPix(), 250);
    EXPECT_EQ(undoSteps(), 0);

    // Pressing on a member of the selection moves the whole selection by the same 16 pixels,
    // whichever member is grabbed.
    drag(centre(heads[2]), centre(heads[2]) + QPoint(16, 0));
    EXPECT_EQ(heads[0]->LeftPix(), 26);
    EXPECT_EQ(heads[1]->LeftPix(), 146);
    EXPECT_EQ(heads[2]->LeftPix(), 266);
    // An assertion that stops the test, because the single Undo below proves something only if the
    // drag made exactly one step.
    ASSERT_EQ(undoSteps(), 1);
    report->Undo();
    EXPECT_EQ(heads[0]->LeftPix(), 10);
    EXPECT_EQ(heads[1]->LeftPix(), 130);
    EXPECT_EQ(heads[2]->LeftPix(), 250);
}

TEST_F(SurfaceEditingGui, MovingADataTextSwitchesColumnsOffInTheSameStep)
{
    // The title is outside the column bands, so moving it leaves column processing on. This is the
    // contrast for the text below.
    drag(centre(title), centre(title) + QPoint(16, 0));
    EXPECT_EQ(title->LeftPix(), 216);
    EXPECT_TRUE(report->ReportOptions()->EnableColumns());
    const int before = undoSteps();
    // Without Alt the text leaves its column alone. Moving it and switching the option off must
    // share one undo step, or a single Undo would bring back only one of the two.
    drag(centre(texts[1]), centre(texts[1]) + QPoint(16, 0));
    EXPECT_FALSE(report->ReportOptions()->EnableColumns());
    EXPECT_EQ(undoSteps(), before + 1);
    report->Undo();
    EXPECT_TRUE(report->ReportOptions()->EnableColumns());
    EXPECT_EQ(texts[1]->LeftPix(), 130);
}

TEST_F(SurfaceEditingGui, ADragStopsAtTheEdgeOfItsBand)
{
    const QRect data = box->BandRectOnScreen(bData);
    const QPoint start = centre(texts[1]);
    // Far below the band: the pointer is held at the band's last row.
    drag(start, QPoint(start.x(), data.bottom() + 200));
    // The rest of the division is lost to the grid. With 20 pixels left to the last row, for
    // example, the text moves 8 * (20 / 8) = 16 and its top goes from 2 to 18.
    const int maxDy = data.bottom() - start.y();
    EXPECT_EQ(texts[1]->TopPix(), 2 + 8 * (maxDy / 8));
}

TEST_F(SurfaceEditingGui, HandlesDraggedPastTheOppositeEdgeTurnTheBoxOver)
{
    // sums[1]: left 130, top 5, 100 x 18 in the totals band; grid 8.
    struct Case {
        // Handles are numbered clockwise from 1 at the top right to 8 at the top middle.
        int handle;
        QPoint drag;
        QRect want; // left, top, width, height after
    };
    // The dragged edge crosses the fixed one and the two swap roles. For handle 2 the right edge
    // goes from 230 to 110 while the left stays at 130, giving left 110 and width 20. For handle 8
    // the top goes from 5 to 25 past the bottom at 23, giving top 23 and height 2.
    const Case cases[] = {
        {2, QPoint(-120, 0), QRect(110, 5, 20, 18)},  // right past left
        {6, QPoint(120, 0), QRect(230, 5, 20, 18)},   // left past right
        {4, QPoint(0, -20), QRect(130, 3, 100, 2)},   // bottom past top
        {8, QPoint(0, 20), QRect(130, 23, 100, 2)},   // top past bottom
        {3, QPoint(-120, -20), QRect(110, 3, 20, 2)}, // bottom-right
        {7, QPoint(120, 20), QRect(230, 23, 20, 2)},  // top-left
        {1, QPoint(-120, 20), QRect(110, 23, 20, 2)}, // top-right
        {5, QPoint(120, -20), QRect(230, 3, 20, 2)},  // bottom-left
        {3, QPoint(16, 6), QRect(130, 5, 116, 24)},   // plain growth
    };
    for (const Case &c : cases) {
        // Each case starts from the same box, set directly on the object; the selection rectangle
        // is then refreshed so that the handles stand on this box before one is grabbed.
        sums[1]->SetLeftPix(130);
        sums[1]->SetTopPix(5);
        sums[1]->SetWidthPix(100);
        sums[1]->SetHeightPix(18);
        box->SelectReportObject(sums[1], false);
        box->UpdateSelectRect();
        const QRect r = box->ItemRect(sums[1]);
        const int L = r.left(), T = r.top(), R = RectRight(r), B = RectBottom(r), MX = (L + R) / 2, MY = (T + B) / 2;
        // Entry 0 is a filler so that the handle number is the index. The points lie one or two
        // pixels inside the edges, so that the press lands on the handle.
        const QPoint handles[] = {{},          {R - 2, T + 1}, {R - 2, MY}, {R - 2, B - 2}, {MX, B - 2}, {L + 1, B - 2},
                                  {L + 1, MY}, {L + 1, T + 1}, {MX, T + 1}};
        const QPoint h = handles[c.handle];
        // F12 has to stay down for the whole drag: distances such as 20 and 6 are no multiples of
        // the grid and would be cut.
        QTest::keyPress(box, Qt::Key_F12);
        dragHandle(h, h + c.drag);
        QTest::keyRelease(box, Qt::Key_F12);
        EXPECT_EQ(QRect(sums[1]->LeftPix(), sums[1]->TopPix(), sums[1]->WidthPix(), sums[1]->HeightPix()), c.want)
            << "handle " << c.handle;
    }
}

TEST_F(SurfaceEditingGui, AnAutoSizedRightAlignedLabelKeepsItsSize)
{
    title->SetAutoSize(true);
    title->SetAlign(1);
    box->SelectReportObject(title, false);
    const QRect r = box->ItemRect(title);
    const QPoint h(RectRight(r) - 2, (r.top() + RectBottom(r)) / 2);
    // Pulling the right handle shifts this label instead of widening it: the left goes from 200 to
    // 216 and the width stays 120.
    dragHandle(h, h + QPoint(16, 0));
    EXPECT_EQ(title->WidthPix(), 120);
    EXPECT_EQ(title->LeftPix(), 216);
}

TEST_F(SurfaceEditingGui, ABandBottomGrowsInWholeMillimetres)
{
    TWZBand *band = report->Bands[bColumnHeader];
    box->SelectReportObject(band, false);
    const QRect r = box->ItemRect(band);
    const QPoint h((r.left() + RectRight(r)) / 2, RectBottom(r) - 2);
    const float before = band->HeightMM();
    dragHandle(h, h + QPoint(0, 20));
    // The height is compared in millimetres because a fraction left over from the 20 dragged
    // pixels would not show in whole pixels.
    EXPECT_FLOAT_EQ(band->HeightMM(), before + 4);
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(SurfaceKeyboardGui, ArrowsMoveResizeAndWalk)
{
    box->SelectReportObject(texts[1], false);
    // Ctrl with an arrow moves by one pixel, Ctrl and Shift by a grid step of 8, here from 2 to
    // 10. Shift alone resizes by one pixel.
    QTest::keyClick(box, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(texts[1]->LeftPix(), 131);
    QTest::keyClick(box, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(texts[1]->TopPix(), 10);
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(texts[1]->WidthPix(), 101);
    QTest::keyClick(box, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(texts[1]->HeightPix(), 17);
    // Changes made by key switch column processing off just as a mouse drag does.
    EXPECT_FALSE(report->ReportOptions()->EnableColumns());

    // Bands never move; a label aligned to its container keeps its left.
    box->SelectReportObject(report->Bands[bData], false);
    // Both keys are sent before the check: a growth of exactly 1 means that Shift+Down resized the
    // band and Ctrl+Down left its height alone.
    const int bandHeight = report->Bands[bData]->HeightPix();
    QTest::keyClick(box, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(report->Bands[bData]->HeightPix(), bandHeight + 1);
    title->SetAlignToParent(true);
    box->SelectReportObject(title, false);
    const int titleLeft = title->LeftPix();
    QTest::keyClick(box, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(title->LeftPix(), titleLeft);

    // Down and Up walk the objects.
    box->SelectReportObject(texts[0], false);
    QTest::keyClick(box, Qt::Key_Down);
    // The walk follows the report's own object order, and Up undoes the step that Down made.
    EXPECT_EQ(box->SelectedObject(), report->FindNextObject(texts[0]));
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->SelectedObject(), texts[0]);
}

TEST_F(SurfaceKeyboardGui, PageKeysScrollAndEveryKeyStopsAfterTheHost)
{
    // The view must be smaller than the page or there is nothing to scroll. Processing events lets
    // the scroll bars take their new ranges before they are read.
    resize(QSize(400, 300));
    QCoreApplication::processEvents();
    QScrollBar *v = box->verticalScrollBar();
    QTest::keyClick(box, Qt::Key_PageDown);
    EXPECT_EQ(v->value(), v->pageStep());
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_EQ(v->value(), v->maximum());
    QTest::keyClick(box, Qt::Key_Home);
    EXPECT_EQ(v->value(), 0);

    QList<int> hostKeys;
    box->OnKeyDown = [&](QObject *, QKeyEvent *e) { hostKeys.append(e->key()); };
    int parentKeys = 0;
    // Counts key presses arriving at the window and passes them on. Qt hands a key that a widget
    // ignores to its parent, so a count of 0 means the surface accepted the key after its host
    // callback had run.
    struct Spy : QObject {
        int &n;
        explicit Spy(int &count) : n(count) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress)
                ++n;
            return false;
        }
    } spy(parentKeys);
    window->installEventFilter(&spy);
    QTest::keyClick(box, Qt::Key_Q);
    EXPECT_EQ(hostKeys, QList<int>{Qt::Key_Q});
    EXPECT_EQ(parentKeys, 0);
    window->removeEventFilter(&spy);
}

TEST_F(SurfaceEditingGui, HintsNameTheObjectAndTheMarginHintsAlternate)
{
    // Sends the tooltip event directly, so no hover delay is involved. An absent and a hidden hint
    // both give an empty string.
    auto hintText = [&](QPoint p) {
        QHelpEvent help(QEvent::ToolTip, p, vp()->mapToGlobal(p));
        QCoreApplication::sendEvent(vp(), &help);
        auto *hint = box->findChild<TwzHint *>();
        return hint && hint->isVisible() ? hint->HintText() : QString();
    };
    EXPECT_EQ(hintText(centre(texts[1])), QStringLiteral("Data->DBText2 : Database text"));
    EXPECT_EQ(box->Hint().Area(), box->ItemRect(texts[1]));
    box->SelectReportObject(texts[0], false);
    // The same point is asked twice on purpose: each request moves the alternation on, so an extra
    // call in between would swap the expected texts.
    EXPECT_EQ(hintText(QPoint(400, 10)), QStringLiteral("Columns are on"));
    EXPECT_EQ(hintText(QPoint(400, 10)), QStringLiteral("Hold CTRL to move a column"));
    // Nothing while a drag runs.
    press(centre(texts[0]));
    dragTo(centre(texts[0]) + QPoint(8, 0));
    // Asked over another object while the button is still down, where a hint would appear if the
    // drag did not suppress it.
    EXPECT_EQ(hintText(centre(texts[2])), QString());
    release(centre(texts[0]) + QPoint(8, 0));
}

} // namespace
} // namespace tabulix::test

namespace tabulix::test {
namespace {

class SurfaceScrollingGui : public SurfaceTest {
protected:
    // A small viewport that the page overflows, so a drag can reach an edge with something to
    // scroll to.
    QSize ViewSize() const override { return QSize(400, 300); }
    // A drag step with the pointer where a window system would have it.
    void dragWithPointer(QPoint p)
    {
        // The cursor is placed before the event so that the surface finds it at this point, and so
        // that the test can read later where the surface put it.
        QCursor::setPos(vp()->mapToGlobal(p));
        dragTo(p);
    }
};

TEST_F(SurfaceScrollingGui, ADragPastTheRightEdgeScrollsAndTakesThePointerAlong)
{
    QScrollBar *h = box->horizontalScrollBar();
    ASSERT_EQ(h->value(), 0);
    const QPoint start = centre(texts[1]);
    const int w = vp()->width();
    QCursor::setPos(vp()->mapToGlobal(start));
    press(start);
    // The object's right edge passes the viewport's edge at the first step;
    // the second step, further right, scrolls by the pointer's advance.
    const QPoint first(start.x() + w - RectRight(box->ItemRect(texts[1])) + 10, start.y());
    // This first point puts the object's right edge 10 pixels past the viewport's edge.
    dragWithPointer(first);
    EXPECT_EQ(h->value(), 0);
    dragWithPointer(first + QPoint(20, 0));
    EXPECT_EQ(h->value(), 20);
    // The pointer went back by the scrolled amount: the same page point.
    EXPECT_EQ(vp()->mapFromGlobal(QCursor::pos()), first);
    // The release uses the pulled-back position. With the view scrolled by 20 this is the same
    // page point as 20 pixels further right before the scroll.
    release(first);
    // Measured from the press in page coordinates: 20 pixels further.
    const int moved = first.x() + 20 - start.x();
    // The grid applies to the whole distance, scrolled part included: 142 pixels, for instance,
    // would move the object by 8 * 17 = 136.
    EXPECT_EQ(texts[1]->LeftPix(), 130 + 8 * (moved / 8));
}

TEST_F(SurfaceEditingGui, AResizeRepaintsOnlyItsOutlineHandlesAndGuideLines)
{
    box->SelectReportObject(sums[1], false);
    const QRect r = box->ItemRect(sums[1]);
    const QPoint handle(RectRight(r) - 2, RectBottom(r) - 2);
    hover(handle);
    press(handle);
    // Painting still due from the press is finished here, before the recorder listens, so that
    // only the drag step is measured.
    QCoreApplication::processEvents();
    QRegion allowed;
    auto allow = [&] {
        for (TDesignArea area : {darSelection, darResizing, darSizingAndLocatingComparingMarkers})
            for (const QRect &rect : box->AreaRects(area))
                allowed += rect;
    };
    // The permitted region is collected before and again after the step, because the old outline
    // must be erased as well as the new one drawn.
    allow();
    PaintRecorder recorder;
    vp()->installEventFilter(&recorder);
    dragTo(handle + QPoint(-16, 0));
    allow();
    // Repaints are queued, so they have to be delivered while the recorder is still installed. It
    // is removed before the picture is taken, which keeps that painting out of the record.
    QCoreApplication::processEvents();
    vp()->removeEventFilter(&recorder);
    keepArtefact(picture(), QStringLiteral("designer"), QStringLiteral("surface-resizing"));
    // The resize frame is the object's rectangle with the right edge pulled in.
    EXPECT_EQ(box->AreaRects(darResizing).value(0), r.adjusted(-1, -1, -16 + 1, 1));
    const QRect outside = (recorder.painted - allowed).boundingRect();
    // Without this check a step that painted nothing at all would pass the test below.
    EXPECT_FALSE(recorder.painted.isEmpty());
    EXPECT_TRUE(outside.isEmpty()) << outside.x() << "," << outside.y() << " " << outside.width() << "x"
                                   << outside.height();
    release(handle + QPoint(-16, 0));
    EXPECT_EQ(sums[1]->WidthPix(), 84);
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(SurfaceEditingGui, DroppedFilesReachTheHostWithTheDropPoint)
{
    QStringList got;
    QPoint at;
    box->OnDropFiles = [&](QObject *, int x, int y, const QStringList &files) {
        got = files;
        at = QPoint(x, y);
    };
    QMimeData data;
    // One local file and one web address: only the local path may arrive at the host.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a report.dtt")), QUrl(QStringLiteral("https://x.test/b"))});
    // An enter event goes before the drop, as in a real drag. The same sequence runs twice, first
    // with file drops off, when the callback must stay silent, and then with them on.
    auto drop = [&] {
        QDragEnterEvent enter(QPoint(120, 340), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp(), &enter);
        QDropEvent event(QPointF(120, 340), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp(), &event);
    };
    drop();
    EXPECT_TRUE(got.isEmpty());
    box->SetAcceptFiles(true);
    drop();
    EXPECT_EQ(got, QStringList{QStringLiteral("/tmp/a report.dtt")});
    EXPECT_EQ(at, QPoint(120, 340));
}

} // namespace
} // namespace tabulix::test
