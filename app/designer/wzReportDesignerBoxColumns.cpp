// Tabular reports: moving a column to another place and widening or
// narrowing it, in every column band at once.

#include "app/designer/wzReportDesignerBox.h"

#include "app/designer/wzDesignerTransaction.h"

#include "platform/graphics/Canvas.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzLegacyObjects.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QScrollBar>

#include <optional>

namespace tabulix {

using designer::isColumnBandIndex;
using designer::TComponentOrderCommand;
using designer::TransactionScope;

namespace {

// Column bands in band-index order.
constexpr std::array<int, 10> kColumnBands = {2, 3, 4, 5, 6, 7, 9, 10, 11, 12};
// Column bands as they stand on the page, and the other way round.
constexpr std::array<int, 10> kColumnBandsDown = {2, 3, 9, 10, 4, 12, 11, 5, 6, 7};
// The exact reverse of the list above, so a search through it meets the lowest visible band first.
constexpr std::array<int, 10> kColumnBandsUp = {7, 6, 5, 11, 12, 4, 10, 9, 3, 2};

// The kinds that follow a column change: texts and the database-bound
// pictures, check boxes and rich texts. Shapes and fixed pictures stay.
bool takesPart(const TComponent *obj)
{
    return qobject_cast<const TWZLabel *>(obj) || qobject_cast<const TWZDBImage *>(obj)
           || qobject_cast<const TWZDBCheckbox *>(obj) || qobject_cast<const TWZDBRichText *>(obj);
}

// Ctrl and Shift rule the gesture out, because MouseDown and SelectReportObject give them meanings
// of their own. Further modifiers are not looked at.
bool onlyAlt(Qt::KeyboardModifiers mods)
{
    return mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::ShiftModifier);
}

// Callers pass indexes unchecked: a null band, an index out of range and a component that is no
// TWZPrintable all give null. That makes -1 usable in the index arrays as the mark for a band
// without a member.
TWZPrintable *componentAt(const TWZBand *band, int index)
{
    if (!band || index < 0 || index >= band->ComponentCount())
        return nullptr;
    return qobject_cast<TWZPrintable *>(band->Components(index));
}


} // namespace

// A column is not stored anywhere; its part in a band is recognised by having the same left and
// width in pixels as the given object. An object at 100 with width 50 matches another at 100/50
// but not one at 101/50. The first match in component order wins, and -1 means the band has none.
int TwzReportDesignerBox::ColumnMember(int bandIndex, const TWZPrintable *like) const
{
    const TWZBand *band = FReport->Bands[bandIndex];
    for (int i = 0; i < band->ComponentCount(); ++i) {
        const TWZPrintable *obj = componentAt(band, i);
        if (obj && obj->LeftPix() == like->LeftPix() && obj->WidthPix() == like->WidthPix())
            return i;
    }
    return -1;
}

// Computes the drop marker, a bar 4 pixels wide that runs through the visible column bands, in
// viewport coordinates. Its place comes from the first band with a target in FResizeIndexes;
// without a report or a target the rectangle stays null and nothing is drawn.
void TwzReportDesignerBox::UpdateMoveRect()
{
    FMoveRect = QRect();
    if (!FReport)
        return;
    const TwzReportPageOptions &page = *FReport->PageOptions();
    auto height = [this](int index) {
        const TWZBand *band = FReport->Bands[index];
        return band->Visible() ? band->HeightPix() : 0;
    };
    const int top = page.TopMarginPix() + height(0) + height(1);
    int bottom = top;
    for (int index : kColumnBands)
        bottom += height(index);
    const TWZPrintable *dragged = componentAt(FBandIndex >= 0 ? FReport->Bands[FBandIndex] : nullptr, FCompIndex);
    for (int index : kColumnBands) {
        const TWZPrintable *target = componentAt(FReport->Bands[index], FResizeIndexes[index]);
        if (!target)
            continue;
        // A column dragged to the right lands behind its target, so the marker goes to the
        // target's right edge. With the dragged column at 10 and a target at 100 with width 50, it
        // stands at the left margin plus 150.
        int left = page.LeftMarginPix() + target->LeftPix();
        if (dragged && dragged->LeftPix() < target->LeftPix())
            left += target->WidthPix();
        FMoveRect = RectFromEdges(left, top, left + 4, bottom).translated(-OffsetX(), -OffsetY());
        return;
    }
}

// --- column resize ----------------------------------------------------------

bool TwzReportDesignerBox::StartColumnResize(QPoint P, Qt::KeyboardModifiers Shift)
{
    const int handle = FResizeDirection;
    // Bands 0, 1 and 8 are not column bands. Handles 2 and 6 are the middle of the right and of
    // the left edge, the two places where a column's width can be pulled.
    if (FSelectType.Kind == TDesignKind::None || FSelectType.Kind == TDesignKind::Band || FSelectType.OnPage
        || FBandIndex < 2 || FBandIndex == 8 || (handle != 2 && handle != 6)
        || !FReport->ReportOptions()->EnableColumns() || !onlyAlt(Shift))
        return false;
    const TWZBand *band = FReport->Bands[FBandIndex];
    if (!componentAt(band, FCompIndex))
        return false;
    FColResizing = true;
    // During a column resize FY holds the line's previous x, not a y. The caller has already run
    // ResetSteps, which put the press point in FX.
    FY = P.x();
    // From the top of the first visible column band to the bottom of the
    // last one.
    int top = 0, bottom = 0;
    for (int index : kColumnBandsDown) {
        if (FReport->Bands[index]->Visible()) {
            top = BandRectOnScreen(index).top();
            break;
        }
    }
    for (int index : kColumnBandsUp) {
        if (FReport->Bands[index]->Visible()) {
            bottom = RectBottom(BandRectOnScreen(index));
            break;
        }
    }
    const QRect area = BandArea(FBandIndex);
    int left = area.left(), right = RectRight(area);
    // FDeltaX is the gap between pointer and edge: a press at 198 on an edge at 200 gives 2. The
    // right edge may go no further left than the object's own left. The left edge may go no
    // further right than its right edge, nor further left than the start of the component just
    // before it in component order.
    if (handle == 2) {
        FDeltaX = RectRight(FSelectRect) - P.x();
        left = FSelectRect.left();
    } else {
        FDeltaX = FSelectRect.left() - P.x();
        right = RectRight(FSelectRect);
        if (const TWZPrintable *before = componentAt(band, FCompIndex - 1))
            left += before->LeftPix();
    }
    // The line stands at the pointer plus FDeltaX and stays in the range.
    FClipRect = RectFromEdges(left, top, right, bottom).translated(-FDeltaX, 0);
    return true;
}

void TwzReportDesignerBox::TrackColumnResize(QPoint P)
{
    // Redrawn before and after FX changes, so that both the old and the new place of the line are
    // covered.
    RedrawArea(darColResizing);
    FY = FX;
    FX = P.x();
    RedrawArea(darColResizing);
}

// Turns the line's final place into a change of width, Q, and applies it to the column's member in
// every column band. With the right edge, the objects behind it shift along; with the left edge,
// the column in front grows or shrinks to fill the gap.
void TwzReportDesignerBox::EndColumnResize()
{
    RedrawArea(darColResizing);
    TWZPrintable *dragged = componentAt(FReport->Bands[FBandIndex], FCompIndex);
    if (!dragged)
        return;
    const bool rightEdge = FResizeDirection == 2;
    const int E = dragged->LeftPix() + (rightEdge ? dragged->WidthPix() : 0);
    // The new edge is where the line stands, so that a release without a
    // move changes nothing.
    const int newEdge = FX + FDeltaX + OffsetX() - FReport->PageOptions()->LeftMarginPix();
    // Example: margin 40, no scrolling, right edge at 200 in the band and so at 240 on screen. A
    // press at 238 gives FDeltaX 2; a release at 258 gives a new edge of 258 + 2 - 40 = 220 and Q
    // = 20.
    const int Q = newEdge - E;
    if (Q == 0) {
        RedrawArea(darAll);
        return;
    }
    // Looked up before anything changes, because ColumnMember compares with the dragged object's
    // old left and width.
    for (int index : kColumnBands)
        FResizeIndexes[index] = index == FBandIndex ? FCompIndex : ColumnMember(index, dragged);
    // Neighbouring columns share one pixel, so a column that shrinks to nothing must pull its
    // followers one pixel less. With left 100 and width 50 the follower starts at 149; Q = -50
    // then shifts it by -49, exactly to 100.
    const bool draggedVanishes = dragged->WidthPix() + Q <= 0;
    int commands = 0;
    {
        TransactionScope transaction(*FReport);
        for (int index : kColumnBands) {
            TWZBand *band = FReport->Bands[index];
            const int member = FResizeIndexes[index];
            if (rightEdge) {
                for (int i = 0; i < band->ComponentCount(); ++i) {
                    TWZPrintable *obj = componentAt(band, i);
                    if (!obj)
                        continue;
                    // The test is on an object's right edge, so what ends before E - 1 stays in
                    // place. In a band without a member the index is -1 and objects are only
                    // shifted.
                    if (i == member)
                        obj->SetWidthPix(obj->WidthPix() + Q);
                    else if (takesPart(obj) && obj->LeftPix() + obj->WidthPix() >= E - 1)
                        obj->SetLeftPix(obj->LeftPix() + (draggedVanishes ? Q + 1 : Q));
                }
            } else {
                for (int i = band->ComponentCount() - 1; i >= 0; --i) {
                    TWZPrintable *obj = componentAt(band, i);
                    if (!obj)
                        continue;
                    // The member keeps its right edge while its left moves to E + Q. The column in
                    // front is the one ending at E + 1, with the shared pixel: for E = 100 and Q =
                    // 10, one at 51 with width 50 becomes 60 wide and ends at 111, again one past
                    // the new edge.
                    if (i == member) {
                        obj->SetWidthPix(obj->WidthPix() - Q);
                        obj->SetLeftPix(E + Q);
                    } else if (takesPart(obj) && obj->LeftPix() + obj->WidthPix() == E + 1) {
                        obj->SetWidthPix(obj->WidthPix() + Q);
                    }
                }
            }
        }
        commands = transaction.Execute();
    }
    FireChange(commands);
    UpdateSelectRect();
    RedrawArea(darAll);
}

// --- column move ------------------------------------------------------------

bool TwzReportDesignerBox::StartColumnMove(TWZPrintable *Obj, QPoint P, Qt::KeyboardModifiers Shift)
{
    // On false MouseDown starts an ordinary move instead, so nothing may be changed before this
    // test has passed.
    auto *owner = qobject_cast<TWZBand *>(Obj->Owner());
    if (!owner || !IsColumnBandObject(Obj) || !FReport->ReportOptions()->EnableColumns() || FSelectedObjects.size() != 1
        || !onlyAlt(Shift))
        return false;
    // An empty clip rectangle leaves the pointer unlimited, so the column can be dragged past its
    // band and the view.
    FClipRect = QRect();
    viewport()->grabMouse();
    FColMoving = true;
    ResetSteps(P);
    viewport()->setCursor(Qt::DragMoveCursor);
    FMoveIndexes.fill(-1);
    for (int index : kColumnBands)
        FMoveIndexes[index] = ColumnMember(index, Obj);
    // FMoveIndexes keeps the source column and FResizeIndexes the current target. Starting them
    // equal means that a release without a move changes nothing.
    FResizeIndexes = FMoveIndexes;
    UpdateMoveRect();
    RedrawArea(darColMoving);
    return true;
}

// Finds for each band the column under the pointer and moves the marker when that set of targets
// changes.
void TwzReportDesignerBox::TrackColumnMove(QPoint P)
{
    int x = qMax(P.x(), BandArea(FBandIndex).left());
    std::array<int, 13> targets;
    // The right end of the examined columns: where no column is under the
    // pointer, the drop goes behind the last one.
    std::optional<int> rightmost;
    auto search = [&] {
        targets.fill(-1);
        bool found = false;
        for (int index : kColumnBandsDown) {
            const TWZBand *band = FReport->Bands[index];
            const QRect area = BandRectOnScreen(index);
            for (int i = band->ComponentCount() - 1; i >= 0; --i) {
                TWZPrintable *obj = componentAt(band, i);
                if (!obj || !(qobject_cast<TWZLabel *>(obj) || qobject_cast<TWZImage *>(obj)))
                    continue;
                const QRect r = ItemRect(obj).intersected(area);
                if (r.isEmpty())
                    continue;
                // Recorded before the hit test. The break below leaves it incomplete, but it is
                // used only when no band had a hit.
                rightmost = qMax(rightmost.value_or(RectRight(r)), RectRight(r));
                if (r.left() <= x && x < RectRight(r)) {
                    targets[index] = i;
                    found = true;
                    break;
                }
            }
        }
        return found;
    };
    // With the last column ending at 300 and the pointer at 350, the second search runs at 299 and
    // hits that column. A pointer in a gap between columns is treated the same way.
    if (!search() && rightmost) {
        x = *rightmost - 1;
        search();
    }
    if (targets == FResizeIndexes)
        return;
    const QRect old = FMoveRect;
    RedrawArea(darColMoving);
    FResizeIndexes = targets;
    UpdateMoveRect();
    QScrollBar *hb = horizontalScrollBar();
    // A marker outside the view scrolls by one unit per change of target. It is redrawn explicitly
    // only when no scrolling took place.
    if (FMoveRect.left() > viewport()->width() && hb->value() < hb->maximum())
        hb->setValue(hb->value() + 1);
    else if (FMoveRect.left() < 0 && hb->value() > 0)
        hb->setValue(hb->value() - 1);
    else if (FMoveRect != old)
        RedrawArea(darColMoving);
}

void TwzReportDesignerBox::EndColumnMove()
{
    RedrawArea(darColMoving);
    bool differs = false;
    for (int index : kColumnBands)
        differs = differs || FResizeIndexes[index] != FMoveIndexes[index];
    if (!differs) {
        FMoveRect = QRect();
        return;
    }
    // The two may come from different bands, as a band need not have a member of either column.
    // Only their left and width are used.
    const TWZPrintable *target = nullptr, *source = nullptr;
    for (int index : kColumnBands) {
        if (!target)
            target = componentAt(FReport->Bands[index], FResizeIndexes[index]);
        if (!source)
            source = componentAt(FReport->Bands[index], FMoveIndexes[index]);
    }
    if (!target || !source) {
        FMoveRect = QRect();
        return;
    }
    const int TL = target->LeftPix(), TW = target->WidthPix();
    const int SL = source->LeftPix(), SW = source->WidthPix();
    const bool right = SL < TL;
    TWZPrintable *lastSource = nullptr;
    int commands = 0;
    {
        TransactionScope transaction(*FReport);
        for (int index : kColumnBands) {
            TWZBand *band = FReport->Bands[index];
            TWZPrintable *moved = componentAt(band, FMoveIndexes[index]);
            int shifted = 0;
            for (int i = 0; i < band->ComponentCount(); ++i) {
                TWZPrintable *obj = componentAt(band, i);
                if (!obj || obj == moved || !takesPart(obj))
                    continue;
                const int L = obj->LeftPix();
                // Example with lefts 0, 49, 98 and widths 50: moving the first onto the third
                // gives SL = 0, TL = 98, SW = 50. The others go to 0 and 49, and the moved one to
                // 98 + 50 - 50 = 98. The step is SW - 1 because columns share a pixel.
                if (right && SL < L && L <= TL) {
                    obj->SetLeftPix(L - (SW - 1));
                    ++shifted;
                } else if (!right && TL <= L && L <= SL) {
                    obj->SetLeftPix(L + (SW - 1));
                    ++shifted;
                }
            }
            // A band without this column still had its other objects shifted above; there is just
            // nothing to place or reorder.
            if (!moved)
                continue;
            moved->SetLeftPix(right ? TL + TW - SW : TL);
            if (shifted > 0) {
                // The component order keeps following the columns.
                const int delta = right ? shifted : -shifted;
                transaction.Add(std::make_shared<TComponentOrderCommand>(*moved, moved->ComponentIndex() + delta));
                if (index == FBandIndex)
                    FCompIndex += delta;
            }
            lastSource = moved;
        }
        commands = transaction.Execute();
    }
    FireChange(commands);
    FMoveRect = QRect();
    RedrawArea(darSelection);
    // Emptied first, because SelectReportObject returns early when its object is already the
    // current one, and the indexes and the selection rectangle would then not be renewed.
    FSelectedObjects.clear();
    FSelecting = false;
    UpdateSelectRect();
    if (lastSource)
        SelectReportObject(lastSource, false);
    RedrawArea(darAll);
}

// --- feedback ---------------------------------------------------------------

void TwzReportDesignerBox::DrawColumnFeedback(TCanvas &canvas)
{
    canvas.SaveDC();
    canvas.Pen = TPen{clBlack, 1, psSolid, pmNot};
    canvas.Brush = TBrush{clBlack, bsSolid};
    if (FColMoving && FMoveRect.isValid()) {
        canvas.Rectangle(FMoveRect);
    } else if (FColResizing) {
        // The same sum that EndColumnResize starts from, so the edge ends up where the line was
        // drawn.
        const int x = FX + FDeltaX;
        // The viewport already ends above the horizontal scroll bar.
        const int bottom = viewport()->height() - 2;
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, bottom);
    }
    canvas.RestoreDC();
}

} // namespace tabulix
