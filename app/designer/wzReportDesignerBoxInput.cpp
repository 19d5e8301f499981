// Selection, and moving and resizing bands and objects with the mouse and the
// keyboard.

#include "app/designer/wzReportDesignerBox.h"

#include "app/designer/SurfaceHint.h"
#include "app/designer/wzDesignerTransaction.h"

#include "wzcommon/controls/wzHints.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QCursor>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace tabulix {

using designer::isColumnBandIndex;
using designer::TransactionScope;

namespace {

// All 13 band indexes from the top of the page to the bottom; the index order differs from the
// order on the page, for instance bands 9 and 10 stand above band 4.
constexpr std::array<int, 13> kDisplayOrder = {0, 1, 2, 3, 9, 10, 4, 12, 11, 5, 6, 7, 8};

// An empty rectangle means no limit, which is the state outside a drag. QRect's right and bottom
// are inclusive, so a rectangle from 0 with width 100 turns x = 120 into 99.
QPoint clampTo(QPoint p, const QRect &r)
{
    if (r.isEmpty())
        return p;
    return QPoint(qBound(r.left(), p.x(), r.right()), qBound(r.top(), p.y(), r.bottom()));
}

// The modifiers of the input event being handled; none outside one, so that
// the host's own selection calls never see a stale Shift.
class ModifierScope {
public:
    // The destructor sets no modifiers instead of restoring the former ones, so a scope nested in
    // another would end the outer one's state too early.
    ModifierScope(Qt::KeyboardModifiers &state, Qt::KeyboardModifiers now) : m_state(state) { m_state = now; }
    ~ModifierScope() { m_state = Qt::NoModifier; }
    ModifierScope(const ModifierScope &) = delete;
    ModifierScope &operator=(const ModifierScope &) = delete;

private:
    Qt::KeyboardModifiers &m_state;
};

} // namespace

// --- selection --------------------------------------------------------------

bool TwzReportDesignerBox::IsObjectSelected(const TWZPrintable *Obj) const
{
    return FSelectedObjects.contains(Obj);
}

// Null is ignored, so callers can pass the result of a qobject_cast without a test of their own.
void TwzReportDesignerBox::AddObjectToSelection(TWZPrintable *Obj)
{
    if (!Obj)
        return;
    FSelectedObjects.append(Obj);
}

void TwzReportDesignerBox::RemoveObjectFromSelection(const TWZPrintable *Obj)
{
    FSelectedObjects.purge();
    FSelectedObjects.remove(Obj);
}

void TwzReportDesignerBox::DeSelectAll()
{
    FSelectedObjects.clear();
}

// Derives kind and indexes from the object. A band gives its index and no component index, an
// object in a band gives both, an object on the page gives a component index only, and null leaves
// both at -1.
void TwzReportDesignerBox::SetSelectionKind(TWZPrintable *Obj)
{
    FSelectType = SelectTypeOf(Obj);
    FBandIndex = -1;
    FCompIndex = -1;
    if (auto *band = qobject_cast<TWZBand *>(Obj)) {
        FBandIndex = band->Index();
    } else if (Obj) {
        if (auto *band = qobject_cast<TWZBand *>(Obj->Owner()))
            FBandIndex = band->Index();
        FCompIndex = Obj->ComponentIndex();
    }
}

// Makes an object the current one, either alone or added to the selection, and tells the host
// before and after. With Shift, an object that is already one of several is taken out instead.
void TwzReportDesignerBox::SelectReportObject(TWZPrintable *Obj, bool AddToSelection)
{
    PurgeSelection();
    const bool shift = FShiftState.testFlag(Qt::ShiftModifier);
    // A plain press on the current object keeps the selection, even one of several objects, so
    // that they can be dragged together. The host is not called.
    if (!FSelectedObjects.isEmpty() && Obj == SelectedObject() && !AddToSelection && !shift)
        return;
    if (BeforeChangeSelection)
        BeforeChangeSelection(this);
    if (AddToSelection || shift || IsObjectSelected(Obj)) {
        // The size test keeps Shift from taking out the last object; a selection of one falls
        // through and stays selected.
        if (shift && FSelectedObjects.size() > 1 && IsObjectSelected(Obj)) {
            // The marks are redrawn once with the old selection and again after the rectangle has
            // been computed anew, unless scrolling took place.
            RedrawArea(darSelection);
            RemoveObjectFromSelection(Obj);
            UpdateSelectRect();
            if (!ScrollInView())
                RedrawArea(darSelection);
            // The kind and the indexes must describe an object that is still selected, so the
            // first of the remaining ones takes over.
            TWZPrintable *first = SelectedObjects().value(0);
            SetSelectionKind(first);
            if (OnSelectObject)
                OnSelectObject(this, first, false, false, false, false, false, false, false);
            return;
        }
    } else if (!FSelectedObjects.isEmpty()) {
        RedrawArea(darSelection);
        FSelectedObjects.clear();
    }
    SetSelectionKind(Obj);
    FSelecting = true;
    // An object added to a selection widens its rectangle, and only its
    // marks and those of the object that was current change: no other
    // selected object is measured or drawn again.
    TWZPrintable *previous = !FSelectedObjects.isEmpty() && !IsObjectSelected(Obj) && FSelectRect.isValid()
                                 ? SelectedObject()
                                 : nullptr;
    AddObjectToSelection(Obj);
    const QRect added = ItemRect(Obj);
    // From here on a non-null previous means that the cheap way was taken. Otherwise it is set to
    // null, the rectangle is computed from the whole selection and all marks are redrawn.
    if (previous && added.isValid()) {
        FSelectRect = FSelectRect.united(added);
    } else {
        previous = nullptr;
        UpdateSelectRect();
    }
    // ScrollInView is tried only for an object out of view, and when it has scrolled, the marks
    // are not redrawn separately.
    if (!(SelectedObjectNotInView() && ScrollInView())) {
        if (previous) {
            RedrawObject(previous);
            RedrawObject(Obj);
        } else {
            RedrawArea(darSelection);
        }
    }
    if (OnSelectObject)
        OnSelectObject(this, Obj, false, false, false, false, false, false, false);
}

// Common path for selecting the page, the report or the data source. These are no objects in the
// list, so the selection ends empty and the flags only travel on to OnSelectObject, which receives
// a null object.
void TwzReportDesignerBox::SelectNoObject(bool IsDataSource, bool IsPage, bool LeftMargin, bool RightMargin,
                                          bool TopMargin, bool BottomMargin)
{
    if (BeforeChangeSelection)
        BeforeChangeSelection(this);
    PurgeSelection();
    if (!FSelectedObjects.isEmpty()) {
        RedrawArea(darSelection);
        FSelectedObjects.clear();
        UpdateSelectRect();
    }
    FSelecting = false;
    // Reset along with the list, as the column gestures would otherwise take their band and
    // component from an earlier selection.
    FBandIndex = FCompIndex = -1;
    FSelectType = {};
    if (OnSelectObject)
        OnSelectObject(this, nullptr, false, IsDataSource, IsPage, LeftMargin, RightMargin, TopMargin, BottomMargin);
}

void TwzReportDesignerBox::SelectPage(bool LeftMargin, bool RightMargin, bool TopMargin, bool BottomMargin)
{
    SelectNoObject(false, true, LeftMargin, RightMargin, TopMargin, BottomMargin);
}

// The report itself is announced by a null object with every flag false.
void TwzReportDesignerBox::SelectReport()
{
    SelectNoObject(false, false, false, false, false, false);
}

void TwzReportDesignerBox::SelectDataSource()
{
    SelectNoObject(true, false, false, false, false, false);
}

void TwzReportDesignerBox::SelectAllBands()
{
    if (!FReport)
        return;
    if (BeforeChangeSelection)
        BeforeChangeSelection(this);
    RedrawArea(darSelection);
    FSelectedObjects.clear();
    FSelecting = false;
    // No single band is current here, so the indexes stay at -1 and the kind is set by hand
    // instead of through SetSelectionKind.
    FBandIndex = FCompIndex = -1;
    FSelectType = {TDesignKind::Band, false};
    for (TWZBand *band : FReport->Bands)
        FSelectedObjects.append(band);
    FSelecting = true;
    UpdateSelectRect();
    RedrawArea(darAll);
    if (OnSelectObject)
        OnSelectObject(this, FReport->Bands[0], false, false, false, false, false, false, false);
}

// Works by what is selected now. With nothing or one page object, it takes all bands, their
// objects and the page's objects; with one band or an object in it, that band and its contents. A
// selection of several objects stays as it is.
void TwzReportDesignerBox::SelectAll()
{
    if (!FReport)
        return;
    PurgeSelection();
    const QList<TWZPrintable *> selected = SelectedObjects();
    const bool pageObject = selected.size() == 1 && qobject_cast<TWZReport *>(selected.first()->Owner());
    if (selected.isEmpty() || pageObject) {
        // The first band goes through the full path, which sets the kind and notifies the host
        // once. The rest is then added silently.
        SelectReportObject(FReport->Bands[0], false);
        for (TWZBand *band : FReport->Bands) {
            AddObjectToSelection(band);
            for (int i = 0; i < band->ComponentCount(); ++i)
                AddObjectToSelection(qobject_cast<TWZPrintable *>(band->Components(i)));
        }
        for (int i = 0; i < FReport->ComponentCount(); ++i)
            AddObjectToSelection(qobject_cast<TWZPrintable *>(FReport->Components(i)));
    } else if (selected.size() == 1) {
        TWZBand *band = qobject_cast<TWZBand *>(selected.first());
        if (!band)
            band = qobject_cast<TWZBand *>(selected.first()->Owner());
        FSelectedObjects.clear();
        FSelectedObjects.append(band);
        for (int i = 0; i < band->ComponentCount(); ++i)
            AddObjectToSelection(qobject_cast<TWZPrintable *>(band->Components(i)));
        // Called last and with AddToSelection set, so that the list built above is kept while the
        // kind, the indexes and the host are brought up to date.
        SelectReportObject(band, true);
    }
    UpdateSelectRect();
    RedrawArea(darAll);
}

void TwzReportDesignerBox::ClearAll()
{
    // The selection is emptied before the report is cleared, so that the steps after it do not
    // work on objects of the old content.
    FSelectedObjects.clear();
    if (FReport)
        FReport->Clear();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    FAdding = false;
    UpdateSelectRect();
    SelectReport();
}

// ActionType is written only when the result is true. A running rubber band is not reported, so
// Escape leaves it alone.
bool TwzReportDesignerBox::InAction(TDesignerActionType &ActionType) const
{
    if (FAdding)
        ActionType = datAdding;
    else if (FResizing)
        ActionType = datResizing;
    else if (FColResizing)
        ActionType = datColResizing;
    else if (FMoving)
        ActionType = datMoving;
    else if (FColMoving)
        ActionType = datColMoving;
    else
        return false;
    return true;
}

void TwzReportDesignerBox::Cancel()
{
    // Placing is merely armed at this point: there is no grab, cursor or drag to undo.
    if (FAdding) {
        FAdding = false;
        return;
    }
    if (!(FResizing || FColResizing || FMoving || FColMoving))
        return;
    // A drag changes no object until the mouse button is released, so dropping the grab, the clip
    // and the flags is enough to abandon it. The later release then finds no flag set and applies
    // nothing.
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
    FClipRect = QRect();
    viewport()->unsetCursor();
    FSizeCursor = false;
    FResizing = FColResizing = FMoving = FColMoving = false;
    ClearSizingLines();
    RedrawArea(darAll);
}

// --- the mouse --------------------------------------------------------------

void TwzReportDesignerBox::ResetSteps(QPoint P)
{
    FDeltaX = FDeltaY = FPrevDeltaY = 0;
    FX = P.x();
    FY = P.y();
}

// Visits items from front to back: the page's objects, then for each visible band its objects from
// last to first and the band itself behind them. The visitor gets the part inside the page or
// band, which may be empty, and returns true to stop. Hidden bands are left out together with
// their objects.
void TwzReportDesignerBox::VisitVisibleItems(const VisibleItemVisitor &visit) const
{
    if (!FReport)
        return;
    // The page in viewport coordinates: scrolled 30 pixels to the right, its left is -30.
    const QRect page(-OffsetX(), -OffsetY(), FPageWidth, FPageHeight);
    for (int i = FReport->ComponentCount() - 1; i >= 0; --i) {
        auto *obj = qobject_cast<TWZPrintable *>(FReport->Components(i));
        if (obj && visit(obj, ItemRect(obj).intersected(page), false))
            return;
    }
    for (int index : kDisplayOrder) {
        TWZBand *band = FReport->Bands[index];
        if (!band->Visible())
            continue;
        const QRect area = BandArea(index);
        for (int i = band->ComponentCount() - 1; i >= 0; --i) {
            auto *obj = qobject_cast<TWZPrintable *>(band->Components(i));
            if (obj && visit(obj, ItemRect(obj).intersected(area), false))
                return;
        }
        if (visit(band, area, true))
            return;
    }
}

// The first hit wins, so a band is returned only where none of its objects covers the point.
TWZPrintable *TwzReportDesignerBox::ItemAt(QPoint P) const
{
    if (!PaintBoxRect().contains(P))
        return nullptr;
    TWZPrintable *hit = nullptr;
    VisitVisibleItems([&](TWZPrintable *item, const QRect &visible, bool) {
        if (visible.contains(P))
            hit = item;
        return hit != nullptr;
    });
    return hit;
}

// The clip limits the pointer, not the edges of the moved object. FMoving and the zeroed deltas
// are set before the redraws and the guide lines are asked for.
void TwzReportDesignerBox::StartMove(QPoint P, const QRect &clip)
{
    FClipRect = clip;
    viewport()->grabMouse();
    FMoving = true;
    ResetSteps(P);
    RedrawArea(darSelection);
    RedrawArea(darMoving);
    ShowSizingLines();
}

void TwzReportDesignerBox::mousePressEvent(QMouseEvent *event)
{
    const ModifierScope modifiers(FShiftState, event->modifiers());
    MouseDown(event->button(), event->modifiers(), event->position().toPoint(), false);
    event->accept();
}

// Qt delivers a double click in place of the second press, so it has to run through the same
// handling.
void TwzReportDesignerBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    const ModifierScope modifiers(FShiftState, event->modifiers());
    MouseDown(event->button(), event->modifiers(), event->position().toPoint(), true);
    event->accept();
}

// The cases are tried in a fixed order: a resize handle, a rubber band with Ctrl, placing a new
// object, and then the item under the pointer or the page. Each of the first three returns, so a
// later case can rely on the earlier ones not applying.
void TwzReportDesignerBox::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint P, bool DoubleClick)
{
    FHint->Hide();
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (!FReport || !PaintBoxRect().contains(P))
        return;
    PurgeSelection();
    const QRect pageRect(-OffsetX(), -OffsetY(), FPageWidth, FPageHeight);

    // A press on a handle starts a resize, or with Alt a column resize.
    if (FSizeCursor && FSelecting && !FAdding) {
        if (Button != Qt::LeftButton)
            return;
        ResetSteps(P);
        // Must follow ResetSteps: StartColumnResize puts its own values in FDeltaX and FY, which
        // ResetSteps would overwrite.
        if (StartColumnResize(P, Shift)) {
            viewport()->grabMouse();
            RedrawArea(darColResizing);
            return;
        }
        FResizing = true;
        // The starting point for automatic scrolling, which compares each pointer position with
        // the one before.
        FPrevX = P.x();
        FPrevY = P.y();
        TWZPrintable *current = SelectedObject();
        if (auto *band = qobject_cast<TWZBand *>(current)) {
            // From the band itself down to what the bands below it leave
            // of the printable area.
            int below = 0;
            bool after = false;
            for (int index : kDisplayOrder) {
                if (after && FReport->Bands[index]->Visible())
                    below += FReport->Bands[index]->HeightPix();
                if (index == band->Index())
                    after = true;
            }
            // With the printable area ending at 1000 and 300 pixels of visible bands below, the
            // pointer stops at 700. The upper limit is the band's own top, so its height cannot
            // become negative.
            const QRect b = ItemRect(band);
            FClipRect = RectFromEdges(b.left(), b.top(), RectRight(b), PrintableBottom() - below);
        } else if (current && qobject_cast<TWZBand *>(current->Owner())) {
            FClipRect = BandRectOnScreen(qobject_cast<TWZBand *>(current->Owner())->Index());
        } else {
            FClipRect = pageRect;
        }
        viewport()->grabMouse();
        RedrawArea(darMoving);
        return;
    }

    // Ctrl starts a rubber band, also over an object.
    if (Shift.testFlag(Qt::ControlModifier) && !FMouseSelecting) {
        if (!FSelectedObjects.isEmpty()) {
            RedrawArea(darSelection);
            FSelectedObjects.clear();
            FSelecting = false;
            UpdateSelectRect();
        }
        if (OnSelectObject)
            OnSelectObject(this, nullptr, false, false, false, false, false, false, false);
        FClipRect = pageRect;
        viewport()->grabMouse();
        FMouseSelecting = true;
        FMouseStart = P;
        FMouseRect = QRect(P, QSize(0, 0));
        return;
    }

    // The frontmost item at the point; null means the bare page.
    TWZPrintable *hit = ItemAt(P);
    // While placing is armed, a band's objects are passed over: the new
    // object goes on the band under them.
    if (FAdding && hit && qobject_cast<TWZBand *>(hit->Owner())) {
        hit = nullptr;
        VisitVisibleItems([&](TWZPrintable *item, const QRect &visible, bool isBand) {
            if (visible.contains(P) && (isBand || !qobject_cast<TWZBand *>(item->Owner())))
                hit = item;
            return hit != nullptr;
        });
    }
    const bool placing = FAdding && Button == Qt::LeftButton;
    auto *band = qobject_cast<TWZBand *>(hit);
    if (placing && band) {
        // The new object's place is relative to its band: with the band's corner at (40, 120), a
        // press at (100, 150) gives (60, 30).
        const QRect b = BandRectOnScreen(band->Index());
        PlaceNewObject(band, band->Index(), P - b.topLeft(), P, Button, Shift);
        return;
    }
    // Off the bands, or on a page object in front of them, the new object belongs to the report,
    // and its place is in page coordinates, so the scroll offset is added.
    if (placing) {
        PlaceNewObject(FReport, -1, P + QPoint(OffsetX(), OffsetY()), P, Button, Shift);
        return;
    }
    if (hit && !band) {
        // Selected before any drag starts, because the drag works on the current selection and the
        // column test needs exactly one selected object.
        SelectReportObject(hit, false);
        if (Button == Qt::LeftButton) {
            if (DoubleClick) {
                if (OnDefaultAction)
                    OnDefaultAction(this, hit, hit->Name());
            } else if (auto *owner = qobject_cast<TWZBand *>(hit->Owner())) {
                if (!StartColumnMove(hit, P, Shift))
                    StartMove(P, BandRectOnScreen(owner->Index()));
            } else {
                StartMove(P, pageRect);
            }
        }
    } else if (band) {
        SelectReportObject(band, false);
    } else {
        const TwzReportPageOptions &page = *FReport->PageOptions();
        // Margins are tested in page coordinates: with a page 800 wide and a right margin of 40,
        // an x above 760 counts as the right margin. A press in a corner sets two of the flags.
        const int x = P.x() + OffsetX(), y = P.y() + OffsetY();
        SelectPage(x<page.LeftMarginPix(), x> FPageWidth - page.RightMarginPix(),
                   y<page.TopMarginPix(), y> FPageHeight - page.BottomMarginPix());
        if (DoubleClick && OnDefaultAction)
            OnDefaultAction(this, nullptr, QStringLiteral("Page"));
    }
    // Comes after the selection, so that the menu opens for the item under the pointer.
    if (Button == Qt::RightButton && !DoubleClick && OnPopup)
        OnPopup(this, P);
}

// Looks for a handle of the selection rectangle under the pointer and records its number and
// cursor for the next press. The numbers run clockwise from 1 at the top right: 2 right, 3 bottom
// right, 4 bottom, 5 bottom left, 6 left, 7 top left, 8 top.
void TwzReportDesignerBox::HoverTest(QPoint P)
{
    const int L = FSelectRect.left(), T = FSelectRect.top(), R = RectRight(FSelectRect), B = RectBottom(FSelectRect);
    const int MX = (L + R) / 2, MY = (T + B) / 2;
    struct Zone {
        int handle;
        QRect rect;
        Qt::CursorShape cursor;
    };
    // Each zone reaches 6 pixels into the rectangle and 2 out of it: a right edge at 200 gives 194
    // to 202. The first match wins, so on a small object the middle handles come before the
    // corners they overlap.
    const Zone zones[] = {
        {4, RectFromEdges(MX - 2, B - 6, MX + 2, B + 2), Qt::SizeVerCursor},
        {8, RectFromEdges(MX - 2, T - 2, MX + 2, T + 6), Qt::SizeVerCursor},
        {2, RectFromEdges(R - 6, MY - 2, R + 2, MY + 2), Qt::SizeHorCursor},
        {6, RectFromEdges(L - 2, MY - 2, L + 6, MY + 2), Qt::SizeHorCursor},
        {1, RectFromEdges(R - 6, T - 2, R + 2, T + 6), Qt::SizeBDiagCursor},
        {3, RectFromEdges(R - 6, B - 6, R + 2, B + 2), Qt::SizeFDiagCursor},
        {7, RectFromEdges(L - 2, T - 2, L + 6, T + 6), Qt::SizeFDiagCursor},
        {5, RectFromEdges(L - 2, B - 6, L + 6, B + 2), Qt::SizeBDiagCursor},
    };
    for (const Zone &zone : zones) {
        // A band can be resized at its lower edge only.
        if (FSelectType.Kind == TDesignKind::Band && zone.handle != 4)
            continue;
        if (zone.rect.contains(P)) {
            viewport()->setCursor(zone.cursor);
            FSizeCursor = true;
            FResizeDirection = zone.handle;
            return;
        }
    }
    viewport()->unsetCursor();
    FSizeCursor = false;
}

void TwzReportDesignerBox::mouseMoveEvent(QMouseEvent *event)
{
    const ModifierScope modifiers(FShiftState, event->modifiers());
    MouseMove(event->position().toPoint());
    event->accept();
}

// Drives whatever gesture is running, and without one looks for a handle. The drags only change
// deltas and feedback here; the objects get their new values in MouseUp.
void TwzReportDesignerBox::MouseMove(QPoint P)
{
    FHint->PointerAt(P);
    if (!FReport)
        return;
    PurgeSelection();
    if (FMouseSelecting) {
        P = clampTo(P, FClipRect);
        RedrawArea(darMouseSelection);
        FMouseRect = QRect(FMouseStart, P).normalized();
        FMouseRect = RectFromEdges(qMin(FMouseStart.x(), P.x()), qMin(FMouseStart.y(), P.y()),
                                   qMax(FMouseStart.x(), P.x()), qMax(FMouseStart.y(), P.y()));
        RedrawArea(darMouseSelection);
        return;
    }
    if (FAdding)
        return;
    const bool acting = FResizing || FMoving || FColResizing || FColMoving;
    if (!acting && FSelectedObjects.isEmpty()) {
        viewport()->unsetCursor();
        FSizeCursor = false;
        return;
    }
    // Outside a drag the clip is empty and the pointer passes unchanged.
    P = clampTo(P, FClipRect);
    UpdateSelectRect();
    const int S = Step();
    // Integer division cuts towards zero, so with a step of 8 a pointer 19 pixels away gives 16,
    // and one at -19 gives -16. Step() must not be zero.
    const int dX = S * ((P.x() - FX) / S);
    const int dY = S * ((P.y() - FY) / S);
    if (FResizing && FSelectType.Kind != TDesignKind::Band) {
        // Handles 4 and 8 change only the height, 2 and 6 only the width. The other delta stays 0,
        // and EndResize counts on that.
        const bool xChanges = FResizeDirection != 4 && FResizeDirection != 8 && dX != FDeltaX;
        const bool yChanges = FResizeDirection != 2 && FResizeDirection != 6 && dY != FDeltaY;
        if (xChanges || yChanges) {
            // The guide lines are marked for redraw before they are cleared, and the outline is
            // redrawn at its old and its new place around the change of the deltas.
            RedrawArea(darSizingAndLocatingComparingMarkers);
            ClearSizingLines();
            RedrawArea(darResizing);
            FPrevDeltaY = FDeltaY;
            if (FResizeDirection != 4 && FResizeDirection != 8)
                FDeltaX = dX;
            if (FResizeDirection != 2 && FResizeDirection != 6)
                FDeltaY = dY;
            RedrawArea(darResizing);
            ShowSizingLines();
        }
    } else if (FResizing) {
        if (dY != FDeltaY) {
            RedrawArea(darBandResizing);
            FPrevDeltaY = FDeltaY;
            FDeltaY = dY;
            RedrawArea(darBandResizing);
        }
    } else if (FColResizing) {
        // The column gestures follow the pointer by single pixels and ignore the snapped deltas.
        if (P.x() != FX)
            TrackColumnResize(P);
    } else if (FColMoving) {
        TrackColumnMove(P);
    } else if (FMoving) {
        if (dX != FDeltaX || dY != FDeltaY) {
            RedrawArea(darSizingAndLocatingComparingMarkers);
            ClearSizingLines();
            RedrawArea(darMoving);
            FDeltaX = dX;
            FDeltaY = dY;
            RedrawArea(darMoving);
            ShowSizingLines();
        }
    } else if (!acting && FSelectedObjects.size() < 2) {
        HoverTest(P);
    }

    // Automatic scrolling: the page follows a drag that leaves the view.
    if (FSelectedObjects.size() == 1 && (FResizing || FMoving) && (P.x() != FPrevX || P.y() != FPrevY)) {
        const QRect R = ItemRect(SelectedObject());
        const int w = viewport()->width(), h = viewport()->height();
        QScrollBar *hb = horizontalScrollBar(), *vb = verticalScrollBar();
        const int oldH = hb->value(), oldV = vb->value();
        const QPoint raw = viewport()->mapFromGlobal(QCursor::pos());
        Q_UNUSED(raw);
        {
            // The bars' signals are held back, because the press point and the clip have to be
            // moved together with the page. UpdateView is then called explicitly.
            const QSignalBlocker bh(hb), bv(vb);
            // A resize scrolls when the pointer leaves the view, a move when the object's edge
            // would: with the left at 20, a press at 50 and the pointer at 25, the edge stands at
            // -5. The pointer must also be heading outwards, and the page scrolls by as much as it
            // moved.
            if (((FResizing && P.x() < 0) || (FMoving && P.x() + R.left() - FX < 0)) && hb->value() > 0
                && P.x() < FPrevX)
                hb->setValue(qMax(0, hb->value() + P.x() - FPrevX));
            else if (((FResizing && P.x() > w) || (FMoving && RectRight(R) + P.x() - FX > w))
                     && hb->value() < hb->maximum() && FPrevX >= 0 && P.x() > FPrevX)
                hb->setValue(qMin(hb->maximum(), hb->value() + P.x() - FPrevX));
            if (((FResizing && P.y() < 0) || (FMoving && P.y() + R.top() - FY < 0)) && vb->value() > 0
                && P.y() < FPrevY)
                vb->setValue(qMax(0, vb->value() + P.y() - FPrevY));
            else if (((FResizing && P.y() > h) || (FMoving && RectBottom(R) + P.y() - FY > h))
                     && vb->value() < vb->maximum() && FPrevY >= 0 && P.y() > FPrevY)
                vb->setValue(qMin(vb->maximum(), vb->value() + P.y() - FPrevY));
        }
        // The change of the bars in pixels. It is zero when a bar was already at its end, and then
        // just the pointer position is remembered.
        const int sx = (hb->value() - oldH) * FScrollCoef, sy = (vb->value() - oldV) * FScrollCoef;
        if (sx || sy) {
            UpdateView();
            // The clip and the press point belong to the page and move with it: after scrolling by
            // 10, a press point of 300 becomes 290. Without this the delta would jump by the
            // scrolled distance.
            FClipRect.translate(-sx, -sy);
            FX -= sx;
            FY -= sy;
            // The pointer stays over the same point of the page.
            QCursor::setPos(QCursor::pos() - QPoint(sx, sy));
            // The remembered position is the one after the cursor was moved, so that this move
            // does not count as pointer travel.
            const QPoint now = P - QPoint(sx, sy);
            FPrevX = now.x();
            FPrevY = now.y();
        } else {
            FPrevX = P.x();
            FPrevY = P.y();
        }
    }
}

void TwzReportDesignerBox::mouseReleaseEvent(QMouseEvent *event)
{
    const ModifierScope modifiers(FShiftState, event->modifiers());
    MouseUp();
    event->accept();
}

// False for null, for bands themselves and for objects placed directly on the page.
bool TwzReportDesignerBox::IsColumnBandObject(const TWZPrintable *Obj) const
{
    auto *band = Obj ? qobject_cast<TWZBand *>(Obj->Owner()) : nullptr;
    return band && isColumnBandIndex(band->Index());
}

// Called inside an open transaction, so that the option changes together with the objects that
// left their columns. Left alone when already off.
void TwzReportDesignerBox::SwitchColumnsOff()
{
    if (FReport->ReportOptions()->EnableColumns())
        FReport->ReportOptions()->SetEnableColumns(false);
}

// Takes the count returned by a transaction's Execute; with none, the host is not told of a
// change.
void TwzReportDesignerBox::FireChange(int commands)
{
    if (commands > 0 && FReport->OnChange)
        FReport->OnChange(FReport);
}

// Ends the running gesture: releases the mouse, clears the drag's feedback and lets the matching
// End method apply the result. A release without a gesture only resets the remembered positions.
void TwzReportDesignerBox::MouseUp()
{
    // -1 stands for no previous position; automatic scrolling to the right and downwards tests for
    // it.
    FPrevX = FPrevY = -1;
    if (FMouseSelecting) {
        EndMouseSelection();
    } else if (FResizing || FMoving || FColResizing || FColMoving) {
        if (QWidget::mouseGrabber() == viewport())
            viewport()->releaseMouse();
        FClipRect = QRect();
        if (FResizing || FMoving) {
            RedrawArea(darSizingAndLocatingComparingMarkers);
            ClearSizingLines();
        }
        viewport()->unsetCursor();
        FSizeCursor = false;
        // Saved because EndMove clears FMoving itself. The host then receives false for a free
        // move and true for the other three gestures.
        const bool moving = FMoving;
        if (FResizing)
            EndResize();
        else if (FMoving)
            EndMove();
        else if (FColResizing)
            EndColumnResize();
        else
            EndColumnMove();
        // The column End methods leave their flags set, so they are cleared here.
        FResizing = FColResizing = FMoving = FColMoving = false;
        if (OnMoveResizeActionEnd)
            OnMoveResizeActionEnd(this, !moving);
    }
    // Reset last, since the End methods compute their results from the deltas.
    FDeltaX = FDeltaY = 0;
}

// Applies a finished resize. A band gets a new height in whole millimetres; an object gets a new
// place and size according to the handle, mirrored when an edge was pulled past the opposite one.
void TwzReportDesignerBox::EndResize()
{
    const int S = Step();
    TWZPrintable *current = SelectedObject();
    // Less than one step in both directions is no resize, only the marks are renewed.
    if (!current || (FDeltaX / S == 0 && FDeltaY / S == 0)) {
        RedrawArea(darSelection);
        FResizing = false;
        RedrawArea(darAll);
        return;
    }
    auto *band = qobject_cast<TWZBand *>(current);
    int commands = 0;
    {
        TransactionScope transaction(*FReport);
        if (band) {
            // A page scale that is zero or negative cannot be divided by, so the general screen
            // value is used instead.
            float perMM = FReport->PageOptions()->ScreenPixelsPerMMY();
            if (perMM <= 0)
                perMM = ScreenPixelsPerMMY;
            // Rounded to whole millimetres: 30 pixels at 3.78 pixels per millimetre are 7.94 and
            // become 8.
            const int mm = int(std::lround(FDeltaY / double(perMM)));
            band->SetHeightMM(band->HeightMM() + float(mm));
        } else {
            // An object resized on its own no longer has the left and width of its column, which
            // is how ColumnMember recognises it, so columns go off.
            if (IsColumnBandObject(current)) {
                TransactionScope inner(*FReport);
                SwitchColumnsOff();
            }
            // Read before any setter runs, because the new left and top below are worked out from
            // the old size.
            const int W = current->WidthPix(), H = current->HeightPix(), dX = FDeltaX, dY = FDeltaY;
            const int d = FResizeDirection;
            int newW = 0, newH = 0;
            // Handles on the right add dX and those on the left subtract it; likewise dY at the
            // bottom and the top. Handles 2 and 4 can share a branch with 3 because their unused
            // delta is 0. A width of 50 with dX = -80 gives 30: the edge crossed over and the
            // object is mirrored.
            if (d >= 2 && d <= 4) {
                newW = std::abs(W + dX);
                newH = std::abs(H + dY);
            } else if (d == 5) {
                newW = std::abs(W - dX);
                newH = std::abs(H + dY);
            } else if (d >= 6) {
                newW = std::abs(W - dX);
                newH = std::abs(H - dY);
            } else {
                newW = std::abs(W + dX);
                newH = std::abs(H - dY);
            }
            const bool rightSide = d >= 1 && d <= 4;
            auto *label = qobject_cast<TWZLabel *>(current);
            const bool autoSized = label && label->AutoSize();
            int left = current->LeftPix();
            // An auto-sized label keeps its size, so the drag goes into its left instead: all of
            // it for Align() 1, half for 2. With 2 and dX = 20, the left moves by 10.
            if (autoSized && label->Align() == 1) {
                if (rightSide)
                    left += W + dX < 1 ? -W : dX;
                else if (W - dX < 0)
                    left += newW;
            } else if (autoSized && label->Align() == 2) {
                if (!rightSide)
                    left += dX / 2;
                else
                    left += W + dX < 1 ? -(W / 2 + newW / 2) : dX / 2;
            } else if (rightSide) {
                if (W + dX < 0)
                    left -= newW;
            } else {
                // Crossing from the left side puts the object behind its old right edge: left 100,
                // width 50 and dX = 80 give left 150 and width 30.
                left += W - dX < 0 ? W : dX;
            }
            int top = current->TopPix();
            // The same rule for the vertical direction; handles 1, 6, 7 and 8 move the top, and
            // for 6 the delta is 0.
            if (d >= 6 || d == 1)
                top += H - dY < 0 ? H : dY;
            else if (H + dY < 0)
                top -= newH;
            current->SetLeftPix(left);
            current->SetTopPix(top);
            if (!autoSized) {
                current->SetWidthPix(newW);
                current->SetHeightPix(newH);
            }
        }
        commands = transaction.Execute();
    }
    FireChange(commands);
    FResizing = false;
    // A new band height also shifts the bands below it, so everything is redrawn. For an object
    // its old and its new place are enough.
    if (band) {
        UpdateSelectRect();
        RedrawArea(darAll);
    } else {
        RedrawArea(darResizing);
        RedrawArea(darSelection);
        UpdateSelectRect();
        RedrawArea(darSelection);
    }
}

// Applies one common offset to the selected objects in a single transaction. A drag of less than
// one step changes nothing.
void TwzReportDesignerBox::EndMove()
{
    const int S = Step();
    FMoving = false;
    if (FDeltaX / S == 0 && FDeltaY / S == 0) {
        RedrawArea(darMoving);
        RedrawArea(darSelection);
        return;
    }
    int commands = 0;
    bool aligned = false;
    {
        TransactionScope transaction(*FReport);
        bool columnObject = false;
        for (TWZPrintable *obj : SelectedObjects()) {
            // Bands hold their place on the page by order, so those in a mixed selection are
            // passed over.
            if (qobject_cast<TWZBand *>(obj))
                continue;
            obj->SetLeftPix(obj->LeftPix() + FDeltaX);
            obj->SetTopPix(obj->TopPix() + FDeltaY);
            columnObject = columnObject || IsColumnBandObject(obj);
            aligned = aligned || (qobject_cast<TWZLabel *>(obj) && obj->AlignToParent());
        }
        // Done once after the loop, and inside the transaction, so that it belongs to the same
        // change as the move.
        if (columnObject)
            SwitchColumnsOff();
        commands = transaction.Execute();
    }
    FireChange(commands);
    RedrawArea(darMoving);
    RedrawArea(darSelection);
    UpdateSelectRect();
    RedrawArea(darSelection);
    if (aligned) {
        UpdateSelectRect();
        RedrawArea(darSelection);
    }
}

void TwzReportDesignerBox::EndMouseSelection()
{
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
    FClipRect = QRect();
    FMouseSelecting = false;
    RedrawArea(darMouseSelection);
    bool collected = false;
    TWZPrintable *last = nullptr;
    // The earlier selection is dropped only when the first item is found, and just once. The last
    // item collected becomes the current one.
    auto collect = [&](TWZPrintable *obj) {
        if (!collected && !FSelectedObjects.isEmpty())
            FSelectedObjects.clear();
        collected = true;
        AddObjectToSelection(obj);
        last = obj;
    };
    // A band wholly around the rubber band is taken only when nothing else is.
    TWZPrintable *fallback = nullptr;
    // Returns false throughout, because every item has to be looked at. A band that the rubber
    // band merely crosses is collected like an object.
    VisitVisibleItems([&](TWZPrintable *item, const QRect &visible, bool isBand) {
        if (isBand && visible.contains(FMouseRect)) {
            if (!collected && !fallback)
                fallback = item;
        } else if (visible.intersects(FMouseRect)) {
            collect(item);
        }
        return false;
    });
    if (!collected && fallback)
        collect(fallback);
    // With Shift still held, SelectReportObject would take the last item out again, as it is
    // already one of several. The state is therefore cleared for the call and put back afterwards.
    const Qt::KeyboardModifiers saved = FShiftState;
    FShiftState = Qt::NoModifier;
    if (last)
        SelectReportObject(last, true);
    else
        SelectReport();
    FShiftState = saved;
    RedrawArea(darAll);
}

// --- the keyboard -----------------------------------------------------------

void TwzReportDesignerBox::keyPressEvent(QKeyEvent *event)
{
    const ModifierScope modifiers(FShiftState, event->modifiers());
    // The host sees the key first, but KeyDown runs whatever the handler does with the event.
    if (OnKeyDown)
        OnKeyDown(this, event);
    KeyDown(event);
    // Every key pressed here stays here.
    event->accept();
}

void TwzReportDesignerBox::ScrollBy(QScrollBar *bar, int delta)
{
    bar->setValue(qBound(0, bar->value() + delta, bar->maximum()));
}

// Ctrl turns the paging keys from the vertical to the horizontal bar. Arrow keys alone walk
// through the objects; with Ctrl or Shift they go to KeyMoveResize.
void TwzReportDesignerBox::KeyDown(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier), shift = mods.testFlag(Qt::ShiftModifier);
    QScrollBar *hb = horizontalScrollBar(), *vb = verticalScrollBar();
    switch (key) {
    case Qt::Key_F12: FF12Down = true; return;
    case Qt::Key_Escape: {
        TDesignerActionType action;
        if (InAction(action))
            Cancel();
        return;
    }
    case Qt::Key_PageUp: ScrollBy(ctrl ? hb : vb, -(ctrl ? hb : vb)->pageStep()); return;
    case Qt::Key_PageDown: ScrollBy(ctrl ? hb : vb, (ctrl ? hb : vb)->pageStep()); return;
    case Qt::Key_Home: (ctrl ? hb : vb)->setValue(0); return;
    case Qt::Key_End: (ctrl ? hb : vb)->setValue((ctrl ? hb : vb)->maximum()); return;
    case Qt::Key_Menu:
        if (OnPopup)
            OnPopup(this, FSelectRect.topLeft() + QPoint(4, 4));
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: break;
    default: return;
    }
    if (!FReport)
        return;
    PurgeSelection();
    if (!ctrl && !shift) {
        // Walking needs one definite starting point, so it does nothing with an empty or a
        // multiple selection.
        if (FSelectedObjects.size() != 1)
            return;
        TComponent *next = (key == Qt::Key_Down || key == Qt::Key_Right) ? FReport->FindNextObject(SelectedObject())
                                                                         : FReport->FindPrevObject(SelectedObject());
        // A null result casts to null, and the selection then stays where it is.
        if (auto *obj = qobject_cast<TWZPrintable *>(next))
            SelectReportObject(obj, false);
        return;
    }
    KeyMoveResize(key, mods);
}

// Ctrl moves the selected objects by one pixel, Ctrl with Shift by the grid size, and Shift alone
// changes their size by one pixel.
void TwzReportDesignerBox::KeyMoveResize(int key, Qt::KeyboardModifiers mods)
{
    if (FSelectType.Kind == TDesignKind::None)
        return;
    const bool ctrl = mods.testFlag(Qt::ControlModifier), shift = mods.testFlag(Qt::ShiftModifier);
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    const int sign = (key == Qt::Key_Left || key == Qt::Key_Up) ? -1 : 1;
    bool changed = false, columnObject = false, bandChanged = false;
    const QList<TWZPrintable *> items = SelectedObjects();
    RedrawArea(darSelection);
    // One key press is one undo step, however many objects it moves or
    // sizes, and columns an object leaves go off in the same step.
    int commands = 0;
    {
        TransactionScope transaction(*FReport);
        for (TWZPrintable *obj : items) {
            const bool isBand = qobject_cast<TWZBand *>(obj) != nullptr;
            if (ctrl) {
                // Bands stay; a label aligned to its container keeps its left.
                if (isBand || (horizontal && qobject_cast<TWZLabel *>(obj) && obj->AlignToParent()))
                    continue;
                // With a grid size of 8, Ctrl+Shift+Left gives -8 and Ctrl+Left gives -1.
                const int d = sign * (shift ? FGridSize : 1);
                if (horizontal)
                    obj->SetLeftPix(obj->LeftPix() + d);
                else
                    obj->SetTopPix(obj->TopPix() + d);
            } else {
                // A band's height can be changed by key, its width cannot.
                if (horizontal && isBand)
                    continue;
                if (horizontal)
                    obj->SetWidthPix(obj->WidthPix() + sign);
                else
                    obj->SetHeightPix(obj->HeightPix() + sign);
            }
            changed = true;
            bandChanged = bandChanged || isBand;
            columnObject = columnObject || IsColumnBandObject(obj);
        }
        if (columnObject)
            SwitchColumnsOff();
        commands = transaction.Execute();
    }
    FireChange(commands);
    // Every selected object was passed over, so there is no finished action to report and no guide
    // line to show.
    if (!changed)
        return;
    RedrawArea(darSizingAndLocatingComparingMarkers);
    ClearSizingLines();
    if (OnMoveResizeActionEnd)
        OnMoveResizeActionEnd(this, true);
    RedrawArea(bandChanged ? darAll : darSelection);
    UpdateSelectRect();
    RedrawArea(darSelection);
    // Guide lines at the new place, computed as for a drag.
    bool &flag = ctrl ? FMoving : FResizing;
    // The flag is raised just for this call and the deltas are zero, because the objects already
    // stand at their new place. Left set, it would make the next pointer move act as a drag. The
    // lines stay until Ctrl or Shift is released.
    flag = true;
    FDeltaX = FDeltaY = 0;
    ShowSizingLines();
    flag = false;
}

void TwzReportDesignerBox::keyReleaseEvent(QKeyEvent *event)
{
    // Qt also sends releases while a held key repeats; those must not count as letting go.
    if (event->key() == Qt::Key_F12 && !event->isAutoRepeat())
        FF12Down = false;
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control) {
        // Takes away the guide lines that KeyMoveResize left standing.
        RedrawArea(darSizingAndLocatingComparingMarkers);
        ClearSizingLines();
        if (event->key() == Qt::Key_Shift)
            RedrawArea(darSelection);
    }
    event->accept();
}

void TwzReportDesignerBox::wheelEvent(QWheelEvent *event)
{
    QScrollBar *vb = verticalScrollBar();
    // Only the sign of the wheel's delta counts: each event scrolls six single steps, however
    // large it is.
    const int step = 6 * vb->singleStep();
    if (event->angleDelta().y() < 0)
        vb->setValue(qMin(vb->value() + step, vb->maximum()));
    else if (event->angleDelta().y() > 0)
        vb->setValue(qMax(vb->value() - step, 0));
    event->accept();
}

// --- dropped files ----------------------------------------------------------

void TwzReportDesignerBox::SetAcceptFiles(bool value)
{
    if (FAcceptFiles == value)
        return;
    FAcceptFiles = value;
    // In a scroll area the viewport receives the drag events and passes them to the handlers
    // below, so it needs the setting as well.
    viewport()->setAcceptDrops(value);
    setAcceptDrops(value);
}

void TwzReportDesignerBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends no further moves and no drop to a widget that does not accept the enter event.
    if (FAcceptFiles && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TwzReportDesignerBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (FAcceptFiles && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TwzReportDesignerBox::dropEvent(QDropEvent *event)
{
    if (!FAcceptFiles || !OnDropFiles)
        return;
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls()) {
        // Addresses that are not local files are left out, and the host is called only if a file
        // remains.
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    event->acceptProposedAction();
    if (!files.isEmpty()) {
        const QPoint p = event->position().toPoint();
        OnDropFiles(this, p.x(), p.y(), files);
    }
}

// --- hints ------------------------------------------------------------------

bool TwzReportDesignerBox::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        ToolTip(static_cast<QHelpEvent *>(event)->pos());
        // Reported as handled even if no hint was shown, which keeps Qt from looking for a tool
        // tip of its own.
        return true;
    }
    if (event->type() == QEvent::Leave)
        FHint->Hide();
    return QAbstractScrollArea::viewportEvent(event);
}

// Switching hints off also takes away one that is showing.
void TwzReportDesignerBox::SetShowHint(bool value)
{
    FShowHint = value;
    if (!value)
        FHint->Hide();
}

// Shows the name of the item under the pointer, or above the page's top margin a reminder of the
// column gestures. The result tells whether a hint was shown.
bool TwzReportDesignerBox::ToolTip(QPoint P)
{
    if (!FShowHint || FResizing || FColResizing || FMoving || FColMoving || FSizeCursor || !FReport) {
        FHint->Hide();
        return false;
    }
    TwzHint &window = FHint->Window();
    if (TWZPrintable *item = ItemAt(P)) {
        const QString text = GetObjectName(item);
        QRect r = window.CalcHintRect(400, text, QStringLiteral(" : "));
        // 20 pixels below the pointer, so that the hint does not cover the spot it describes.
        r.moveTopLeft(viewport()->mapToGlobal(P + QPoint(0, 20)));
        FHint->Show(r, text, ItemRect(item));
        return true;
    }
    const TWZPrintable *current = SelectedObject();
    const auto *band = current ? qobject_cast<const TWZBand *>(current->Owner()) : nullptr;
    const int topMargin = FReport->PageOptions()->TopMarginPix();
    // The reminder needs an unscrolled page, columns enabled and a selected object in a band other
    // than 0 and 1. A selected band does not qualify, as its owner is no band.
    if (OffsetY() == 0 && P.y() < topMargin && band && band->Index() != 0 && band->Index() != 1
        && FReport->ReportOptions()->EnableColumns()) {
        // The two texts take turns: an even count shows entry 3, an odd one entry 0.
        const QString text = SpecialHints.value(FSpecialHintCount % 2 == 0 ? 3 : 0);
        ++FSpecialHintCount;
        QRect r = window.CalcHintRect(400, text, QString());
        r.moveTopLeft(viewport()->mapToGlobal(QPoint(5, 5)));
        // The column gestures' reminder stays a while, as long as the
        // pointer stays above the page's top margin.
        constexpr int kMarginHintLifetimeMs = 6000;
        FHint->Show(r, text, QRect(0, 0, viewport()->width(), topMargin), kMarginHintLifetimeMs);
        return true;
    }
    FHint->Hide();
    return false;
}

} // namespace tabulix
