/*
 * Draws the report being designed in a scrolling view and works out where bands, objects,
 * selection marks and guide lines lie on screen. BandRectOnScreen stacks the visible bands in
 * display order, ItemRect builds on it, and painting, selection and guides share these viewport
 * coordinates. Changes ask for repaints through RedrawArea; paintEvent later renders the touched
 * area into an image with PaintTo and copies it to the viewport. FSelectRect and the deltas of a
 * running drag are stored state, so UpdateSelectRect has to run after the selection or the scroll
 * position changes and before the selection's areas are used.
 */
#include "app/designer/wzReportDesignerBox.h"

#include "app/designer/SurfaceHint.h"

#include "platform/graphics/Canvas.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace tabulix {

namespace {

// Bands in the order they stand on the page.
constexpr std::array<int, 13> kDisplayOrder = {0, 1, 2, 3, 9, 10, 4, 12, 11, 5, 6, 7, 8};

constexpr TColor kGridColor = 0x808080;
// Pen colour of the dotted outline around the printable area that the bands leave free.
constexpr TColor kOutlineColor = 0x800080;

QRect edges(int l, int t, int r, int b)
{
    return RectFromEdges(l, t, r, b);
}

// Sorts the edges, so that a rectangle dragged past its opposite edge comes out with a positive
// size.
QRect normalised(int l, int t, int r, int b)
{
    return edges(qMin(l, r), qMin(t, b), qMax(l, r), qMax(t, b));
}

// Widens a rectangle by 4 pixels on each side in a dimension under 8 pixels,
// so that the handles of a thin object are repainted too.
QRect widenThin(QRect r)
{
    if (r.width() < 8)
        r.adjust(-4, 0, 4, 0);
    if (r.height() < 8)
        r.adjust(0, -4, 0, 4);
    return r;
}

} // namespace

TwzReportPaintBox::TwzReportPaintBox(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    // Qt does not clear the widget before a paint with this attribute, so the paint code has to
    // cover every pixel of the region. It does, because PaintTo fills its whole image first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events arrive without a pressed button too.
    setMouseTracking(true);
}

TwzReportDesignerBox::TwzReportDesignerBox(QWidget *parent)
    : QAbstractScrollArea(parent), FPaintBox(new TwzReportPaintBox(this)), FHint(new TSurfaceHint(FPaintBox))
{
    // As the viewport, the paint box has its paint events handed to this class's paintEvent, which
    // is why the painter there opens on viewport() and not on this widget.
    setViewport(FPaintBox);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(8);
    verticalScrollBar()->setSingleStep(8);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    // Focus given to the paint box goes to the scroll area, whose focus handlers and hasFocus()
    // decide the colour of the handles.
    FPaintBox->setFocusProxy(this);
    // Minus one stands for no index, as it does for FBandIndex and FCompIndex.
    FMoveIndexes.fill(-1);
    FResizeIndexes.fill(-1);
}

TwzReportDesignerBox::~TwzReportDesignerBox()
{
    // The paint box is a child and still exists here; a grab left from a running drag is given
    // back before it is destroyed.
    if (QWidget::mouseGrabber() == FPaintBox)
        FPaintBox->releaseMouse();
}

// The selection is emptied before the pointer changes, because its objects belong to the report
// being left. UpdateSelectRect runs after the change, so it looks at the new report, or returns
// with an empty rectangle for null. Page size and scroll position are left as they are.
void TwzReportDesignerBox::SetReport(TWZReport *value)
{
    if (FReport == value)
        return;
    FSelectedObjects.clear();
    FSelecting = false;
    FBandIndex = FCompIndex = -1;
    FSelectType = {};
    FReport = value;
    UpdateSelectRect();
    RedrawArea(darAll);
}

bool TwzReportDesignerBox::CanUndo() const
{
    return FReport && FReport->CanUndo();
}
bool TwzReportDesignerBox::CanRedo() const
{
    return FReport && FReport->CanRedo();
}

void TwzReportDesignerBox::PurgeSelection()
{
    // An object freed elsewhere (a template loaded over the report, an
    // undone creation) leaves the selection before anything reads it.
    if (FSelectedObjects.purge()) {
        // With some objects still alive the selection mode and the indexes stay and only the
        // rectangle is worked out again. With none left the fields return to the state that
        // SetReport gives them.
        if (FSelectedObjects.isEmpty()) {
            FSelecting = false;
            FBandIndex = FCompIndex = -1;
            FSelectType = {};
        }
        UpdateSelectRect();
    }
}

// Keeps the order of selection and skips entries whose object has been destroyed, so the result
// can be shorter than the stored list.
QList<TWZPrintable *> TwzReportDesignerBox::SelectedObjects() const
{
    QList<TWZPrintable *> result;
    for (const QPointer<TWZPrintable> &p : FSelectedObjects) {
        if (p)
            result.append(p.data());
    }
    return result;
}

// The current object is the one selected last that still exists, hence the search from the end;
// null when there is none.
TWZPrintable *TwzReportDesignerBox::SelectedObject() const
{
    for (qsizetype i = FSelectedObjects.size() - 1; i >= 0; --i) {
        if (FSelectedObjects.at(i))
            return FSelectedObjects.at(i).data();
    }
    return nullptr;
}

// --- properties -------------------------------------------------------------

void TwzReportDesignerBox::UpdateScrollRanges()
{
    // One scroll bar step stands for FScrollCoef pixels. A page 1000 pixels wide in a viewport of
    // 600 with a coefficient of 8 gives a range of 0 to 50, and OffsetX turns 50 back into 400
    // pixels. The lower limit of 1 keeps the divisions valid, and a page smaller than the viewport
    // gives the range 0 to 0.
    const int coef = qMax(1, FScrollCoef);
    horizontalScrollBar()->setRange(0, qMax(0, (FPageWidth - viewport()->width()) / coef));
    verticalScrollBar()->setRange(0, qMax(0, (FPageHeight - viewport()->height()) / coef));
    horizontalScrollBar()->setPageStep(qMax(1, viewport()->width() / coef));
    verticalScrollBar()->setPageStep(qMax(1, viewport()->height() / coef));
}

void TwzReportDesignerBox::SetPageWidth(int value)
{
    if (FPageWidth == value)
        return;
    FPageWidth = value;
    UpdateScrollRanges();
    // The range is set before the value, so the view starts at the left edge of the new page. When
    // the value was 0 already the bar reports no change, so the repaint below is still needed.
    horizontalScrollBar()->setValue(0);
    if (isVisible())
        RedrawArea(darAll);
}

void TwzReportDesignerBox::SetPageHeight(int value)
{
    if (FPageHeight == value)
        return;
    FPageHeight = value;
    UpdateScrollRanges();
    verticalScrollBar()->setValue(0);
    if (isVisible())
        RedrawArea(darAll);
}

void TwzReportDesignerBox::SetShowGrid(bool value)
{
    if (FShowGrid == value)
        return;
    FShowGrid = value;
    RedrawArea(darAll);
}

void TwzReportDesignerBox::SetInvertSelectionPoints(bool value)
{
    if (FInvertSelectionPoints == value)
        return;
    FInvertSelectionPoints = value;
    if (FSelecting)
        RedrawArea(darSelection);
}

void TwzReportDesignerBox::SetGridSize(int value)
{
    // PaintTo divides by the grid size and steps its loops by it, so 0 would fail in the division
    // and must not be stored.
    value = qMax(1, value);
    if (FGridSize == value)
        return;
    FGridSize = value;
    RedrawArea(darAll);
}

// --- geometry ---------------------------------------------------------------

int TwzReportDesignerBox::OffsetX() const
{
    // A hidden bar counts as offset 0, whatever value it still holds.
    return horizontalScrollBar()->isVisible() ? horizontalScrollBar()->value() * FScrollCoef : 0;
}

int TwzReportDesignerBox::OffsetY() const
{
    return verticalScrollBar()->isVisible() ? verticalScrollBar()->value() * FScrollCoef : 0;
}

QRect TwzReportDesignerBox::PaintBoxRect() const
{
    // The page's size cut to the viewport; the scroll offset plays no part in it.
    return QRect(0, 0, qMin(viewport()->width(), FPageWidth), qMin(viewport()->height(), FPageHeight));
}

// Adds up the heights of the bands standing above, starting at the top margin. A hidden band
// counts as height 0 but still gets a position: with a top margin of 40, band 0 at 30 pixels, band
// 1 hidden and no scrolling, bands 1 and 2 both start at 70. An unknown index or no report gives
// an empty rectangle.
QRect TwzReportDesignerBox::BandRectOnScreen(int bandIndex) const
{
    if (!FReport)
        return {};
    const TwzReportPageOptions &page = *FReport->PageOptions();
    const int left = page.LeftMarginPix() - OffsetX();
    int top = page.TopMarginPix() - OffsetY();
    for (int index : kDisplayOrder) {
        const TWZBand *band = FReport->Bands[index];
        const int height = band->Visible() ? band->HeightPix() : 0;
        if (index == bandIndex)
            return QRect(left, top, FReport->BandWidth(index), height);
        top += height;
    }
    return {};
}

// Three cases: a band has its stacked place, an object owned by a band is placed relative to that
// band's corner, and any other object relative to the page's corner without the margins. Objects
// in a band thus follow when a band above changes its height.
QRect TwzReportDesignerBox::ItemRect(const TWZPrintable *item) const
{
    if (!FReport || !item)
        return {};
    if (auto *band = qobject_cast<const TWZBand *>(item))
        return BandRectOnScreen(band->Index());
    if (auto *band = qobject_cast<const TWZBand *>(item->Owner())) {
        const QRect b = BandRectOnScreen(band->Index());
        return QRect(b.left() + item->LeftPix(), b.top() + item->TopPix(), item->WidthPix(), item->HeightPix());
    }
    return QRect(item->LeftPix() - OffsetX(), item->TopPix() - OffsetY(), item->WidthPix(), item->HeightPix());
}

QRect TwzReportDesignerBox::BandArea(int bandIndex) const
{
    const QRect b = BandRectOnScreen(bandIndex);
    // Reaches to the right margin, whereas BandRectOnScreen uses the width that the report gives
    // for the band.
    return RectFromEdges(FReport->PageOptions()->LeftMarginPix() - OffsetX(), b.top(), PrintableRight(), RectBottom(b));
}

int TwzReportDesignerBox::PrintableRight() const
{
    if (!FReport)
        return 0;
    const TwzReportPageOptions &page = *FReport->PageOptions();
    // The left margin cancels out, leaving page width less right margin less offset. For a page of
    // 800 with margins 40 and 30, scrolled by 100: 40 - 100 + 800 - 30 - 40 = 670.
    return page.LeftMarginPix() - OffsetX() + FPageWidth - page.RightMarginPix() - page.LeftMarginPix();
}

int TwzReportDesignerBox::PrintableBottom() const
{
    if (!FReport)
        return 0;
    const TwzReportPageOptions &page = *FReport->PageOptions();
    return page.TopMarginPix() - OffsetY() + FPageHeight - page.BottomMarginPix() - page.TopMarginPix();
}

void TwzReportDesignerBox::UpdateSelectRect()
{
    FSelectRect = QRect();
    if (!FReport)
        return;
    bool first = true;
    auto add = [&](const QRect &r) {
        // The first rectangle is taken over as it is instead of being united with the empty start
        // value, which keeps the position of an object without width or height.
        FSelectRect = first ? r : FSelectRect.united(r);
        first = false;
    };
    // Band-index order: each band, then its objects; then the page.
    for (TWZBand *band : FReport->Bands) {
        if (IsObjectSelected(band))
            add(ItemRect(band));
        for (int i = 0; i < band->ComponentCount(); ++i) {
            auto *obj = qobject_cast<TWZPrintable *>(band->Components(i));
            if (obj && IsObjectSelected(obj))
                add(ItemRect(obj));
        }
    }
    for (int i = 0; i < FReport->ComponentCount(); ++i) {
        auto *obj = qobject_cast<TWZPrintable *>(FReport->Components(i));
        if (obj && IsObjectSelected(obj))
            add(ItemRect(obj));
    }
    // QRect::united drops empty rectangles; a degenerate selection keeps
    // its place so that its handles can still be drawn.
    if (first)
        FSelectRect = QRect();
}

// Directions 2 to 6 move the bottom edge and the others the top; 4 to 7 move the left edge and the
// others the right. Each direction thus applies both deltas, so a resize in one dimension needs
// the other delta to be 0. Direction 5 with edges 10, 20, 50, 60 and deltas 45 and 5 moves the
// left edge to 55, past the right one, and sorting gives 50, 20, 55, 65.
QRect TwzReportDesignerBox::ResizedRect(const QRect &r) const
{
    int l = r.left(), t = r.top(), rr = RectRight(r), b = RectBottom(r);
    const int d = FResizeDirection;
    if (d >= 2 && d <= 6)
        b += FDeltaY;
    else
        t += FDeltaY;
    if (d >= 4 && d <= 7)
        l += FDeltaX;
    else
        rr += FDeltaX;
    return normalised(l, t, rr, b);
}

// Where the current object would land if the drag ended now: resized by the deltas during a
// resize, otherwise shifted by them. Outside a drag with deltas of 0 it is the object's present
// place.
QRect TwzReportDesignerBox::ProspectiveRect() const
{
    const QRect r = ItemRect(SelectedObject());
    if (FResizing)
        return ResizedRect(r);
    return r.translated(FDeltaX, FDeltaY);
}

// The rectangles come from the fields as they are at the call. A mark that moves therefore needs
// one redraw before its deltas change, to wipe the old place, and one after.
QList<QRect> TwzReportDesignerBox::AreaRects(TDesignArea Area) const
{
    QList<QRect> rects;
    switch (Area) {
    case darAll: rects.append(viewport()->rect()); break;
    case darSelection: rects.append(widenThin(FSelectRect)); break;
    case darMoving: rects.append(widenThin(FSelectRect.translated(FDeltaX, FDeltaY))); break;
    // One pixel more on each side, because PaintTo draws the resize outline with a pen 2 pixels
    // wide.
    case darResizing: rects.append(ResizedRect(FSelectRect).adjusted(-1, -1, 1, 1)); break;
    case darColResizing: rects.append(QRect(FX + FDeltaX, 0, 1, viewport()->height())); break;
    case darBandResizing: {
        // The strip covers the band's bottom edge at the previous and the present delta, with two
        // grid steps around them. With the bottom at 200, deltas 4 and 10 and a grid of 8 it runs
        // from 188 to 226.
        const int bottom = RectBottom(FSelectRect);
        rects.append(widenThin(edges(FSelectRect.left(), bottom + qMin(FDeltaY, FPrevDeltaY) - 2 * FGridSize,
                                     RectRight(FSelectRect), bottom + qMax(FDeltaY, FPrevDeltaY) + 2 * FGridSize)));
        break;
    }
    case darColMoving: rects.append(FMoveRect); break;
    case darMouseSelection: {
        // Only the four sides of the selection frame are listed, so dragging a large frame does
        // not repaint everything inside it.
        const int l = FMouseRect.left(), t = FMouseRect.top(), r = RectRight(FMouseRect), b = RectBottom(FMouseRect);
        rects << edges(l, t - 1, l + 1, b + 1) << edges(r - 1, t - 1, r + 1, b + 1) << edges(l - 1, t, r + 1, t + 1)
              << edges(l - 1, b - 1, r + 1, b + 1);
        break;
    }
    case darSizingAndLocatingComparingMarkers:
        for (const QRect &line : SizingLines()) {
            if (line.width() > 0 || line.height() > 0)
                rects.append(edges(line.left(), line.top(), RectRight(line) + 1, RectBottom(line)));
        }
        break;
    }
    return rects;
}

void TwzReportDesignerBox::RedrawArea(TDesignArea Area)
{
    for (const QRect &r : AreaRects(Area)) {
        // update() only schedules the paint, and several calls are merged into one region;
        // paintEvent then draws with the state of that later moment.
        if (Area == darAll)
            viewport()->update();
        else if (r.isValid() || r.width() > 0 || r.height() > 0)
            viewport()->update(r.normalized());
    }
}

void TwzReportDesignerBox::RedrawObject(const TWZPrintable *Obj)
{
    // Widened like the selection, so the handles of a thin object are included. The place is the
    // present one; an object about to move needs a call before the move as well.
    const QRect r = widenThin(ItemRect(Obj));
    if (r.isValid() || r.width() > 0 || r.height() > 0)
        viewport()->update(r.normalized());
}

// The stored rectangles are in viewport coordinates and turn stale when the offset changes, so
// they are worked out again before the repaint.
void TwzReportDesignerBox::UpdateView()
{
    if (FColMoving)
        UpdateMoveRect();
    if (FSelecting)
        UpdateSelectRect();
    RedrawArea(darAll);
}

// Nothing is shifted on screen; the whole viewport is painted anew at the new offset.
void TwzReportDesignerBox::scrollContentsBy(int, int)
{
    UpdateView();
}

void TwzReportDesignerBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Range and page step depend on the viewport's size.
    UpdateScrollRanges();
}

// True as soon as one selected object lies wholly outside on some side; an object that is partly
// visible counts as in view.
bool TwzReportDesignerBox::SelectedObjectNotInView() const
{
    const QRect client = viewport()->rect();
    for (TWZPrintable *obj : SelectedObjects()) {
        const QRect r = ItemRect(obj);
        if (RectRight(r) < 0 || r.left() > client.width() || RectBottom(r) < 0 || r.top() > client.height())
            return true;
    }
    return false;
}

// Scrolls until the selection shows and tells whether a bar moved. It reads FSelectRect, which has
// to be up to date.
bool TwzReportDesignerBox::ScrollInView()
{
    bool changed = false;
    auto adjust = [&](QScrollBar *bar, int start, int end, int extent) {
        const int before = bar->value();
        // A selection starting beyond the far edge is brought in by its end. With start 900, end
        // 980, extent 600 and coefficient 8 the way is 380 / 8, rounded to 48, plus 1: 49 steps or
        // 392 pixels, which puts the end at 588. The extra step leaves a small gap at the edge,
        // and the limits keep the value in range.
        if (start > extent)
            bar->setValue(qMin(bar->maximum(), before + qRound(double(end - extent) / FScrollCoef) + 1));
        else if (start < 0)
            bar->setValue(qMax(0, before + qRound(double(start) / FScrollCoef) - 1));
        changed = changed || bar->value() != before;
    };
    // With the signals blocked, setting the two values does not reach scrollContentsBy, so the
    // view is updated once below instead of once for each bar.
    const QSignalBlocker hb(horizontalScrollBar());
    const QSignalBlocker vb(verticalScrollBar());
    adjust(horizontalScrollBar(), FSelectRect.left(), RectRight(FSelectRect), viewport()->width());
    adjust(verticalScrollBar(), FSelectRect.top(), RectBottom(FSelectRect), viewport()->height());
    if (changed)
        UpdateView();
    return changed;
}

// --- names ------------------------------------------------------------------

QString TwzReportDesignerBox::GetBandName(int Index) const
{
    return BandNames.value(Index);
}

// Bands are tested first, then objects owned by the report itself; only objects in bands are named
// by their class.
QString TwzReportDesignerBox::ObjectStrType(const TComponent *Component) const
{
    if (!Component)
        return {};
    if (qobject_cast<const TWZBand *>(Component))
        return ObjectTypeNames.value(1);
    if (qobject_cast<const TWZReport *>(Component->Owner()))
        return ObjectTypeNames.value(0);
    QString name = QString::fromLatin1(Component->metaObject()->className());
    // Cuts the namespace and then three characters of prefix: "tabulix::TWZImage" becomes
    // "TWZImage" and then "Image", which finds entry 5. Without a colon lastIndexOf gives -1, so
    // the cut starts at 0 and keeps the whole name.
    name = name.mid(name.lastIndexOf(u':') + 1).mid(3);
    static const QList<std::pair<QString, int>> kinds = {
        {QStringLiteral("Checkbox"), 11}, {QStringLiteral("DBCheckbox"), 12}, {QStringLiteral("Label"), 2},
        {QStringLiteral("FileText"), 8},  {QStringLiteral("DBText"), 3},      {QStringLiteral("Expression"), 4},
        {QStringLiteral("Image"), 5},     {QStringLiteral("FileImage"), 9},   {QStringLiteral("FileIcon"), 10},
        {QStringLiteral("DBImage"), 6},   {QStringLiteral("Shape"), 7}};
    for (const auto &[kind, index] : kinds) {
        if (name == kind)
            return ObjectTypeNames.value(index);
    }
    // A class missing from the table shows its shortened class name.
    return name;
}

// Gives "band : type" for a band and "band->name : type" for an object in one. Everything else
// gets the first type name alone, without the object's own name.
QString TwzReportDesignerBox::GetObjectName(const TComponent *Component) const
{
    if (!FReport || !Component)
        return {};
    if (auto *band = qobject_cast<const TWZBand *>(Component))
        return GetBandName(band->Index()) + u" : " + ObjectTypeNames.value(1);
    if (auto *band = qobject_cast<const TWZBand *>(Component->Owner()))
        return GetBandName(band->Index()) + u"->" + Component->Name() + u" : " + ObjectStrType(Component);
    return ObjectTypeNames.value(0);
}

// --- painting ---------------------------------------------------------------

void TwzReportDesignerBox::paintEvent(QPaintEvent *event)
{
    // Has to come first: everything below reads the selection, and an object may have been
    // destroyed since the paint was scheduled.
    PurgeSelection();
    // The image starts with undefined pixels and takes the viewport's full size, so drawing uses
    // viewport coordinates without a shift.
    QImage image(viewport()->size(), QImage::Format_RGB32);
    QPainter painter(viewport());
    // A few separate places (an object added to the selection and the one
    // current before) are painted each by itself, not with all between.
    const QRegion &region = event->region();
    // Each pass fills the whole image and walks through the bands again, so a region of more than
    // four pieces is painted once over its bounding rectangle.
    if (region.rectCount() > 1 && region.rectCount() <= 4) {
        for (const QRect &r : region) {
            PaintTo(image, r);
            painter.drawImage(r, image, r);
        }
        return;
    }
    PaintTo(image, event->rect());
    painter.drawImage(event->rect(), image, event->rect());
}

// Layers from back to front: grid, bands with their objects, outline of the free area, page
// objects, selection marks, the surface beyond the page, and the feedback of a running drag. What
// comes later covers what came before, so the order matters.
void TwzReportDesignerBox::PaintTo(QImage &image, const QRect &area)
{
    TCanvas canvas(&image);
    canvas.Brush = TBrush{clWhite, bsSolid};
    // Filled before the clip is set, so the whole image is defined and not just the area.
    canvas.FillRect(image.rect());
    if (!FReport)
        return;
    canvas.SelectClipRect(area);
    canvas.Font.Name = QStringLiteral("Arial");
    const int offX = OffsetX(), offY = OffsetY();
    const int clientW = image.width(), clientH = image.height();

    // The grid is anchored at the page's corner, not at the margins.
    if (FShowGrid) {
        // The first grid column right of the scrolled edge, in page coordinates. With an offset of
        // 20 and a grid of 8 it is (2 + 1) * 8 = 24, drawn at x 4 of the viewport.
        const int firstX = offX == 0 ? 0 : (offX / FGridSize + 1) * FGridSize;
        const int firstY = offY == 0 ? 0 : (offY / FGridSize + 1) * FGridSize;
        const int maxX = qMin(FPageWidth, clientW), maxY = qMin(FPageHeight, clientH);
        for (int y = firstY; y - offY <= maxY; y += FGridSize) {
            // Dots are set one by one, so rows outside the area are skipped before the inner loop.
            if (y - offY < area.top() || y - offY > RectBottom(area))
                continue;
            for (int x = firstX; x - offX <= maxX; x += FGridSize)
                canvas.SetPixel(x - offX, y - offY, kGridColor);
        }
    }

    auto drawItem = [&](TWZPrintable *obj, const QRect &r) {
        if (r.width() < 1 || r.height() < 1 || !r.intersects(canvas.ClipBox()))
            return;
        obj->SetObjectState(osDesign);
        QRect out = r;
        bool visible = true;
        // Saving and restoring keeps pens, fonts and clips that an object sets from reaching the
        // next one.
        canvas.SaveDC();
        obj->Draw(&canvas, out, visible);
        canvas.RestoreDC();
    };

    // Stays -1 while no visible band has been met; the outline below depends on it.
    int bandsEnd = -1;
    for (int index : kDisplayOrder) {
        TWZBand *band = FReport->Bands[index];
        if (!band->Visible())
            continue;
        const QRect b = BandRectOnScreen(index);
        bandsEnd = RectBottom(b);
        if (b.intersects(area)) {
            band->SetObjectState(osDesign);
            QRect out = b;
            bool visible = true;
            canvas.SaveDC();
            band->Draw(&canvas, out, visible);
            canvas.RestoreDC();
        }
        canvas.SaveDC();
        // An object reaching out of its band is cut at the band's edge. The save and restore
        // around the loop limit this clip to the one band.
        canvas.IntersectClipRect(b);
        for (int i = 0; i < band->ComponentCount(); ++i) {
            if (auto *obj = qobject_cast<TWZPrintable *>(band->Components(i)))
                drawItem(obj, ItemRect(obj));
        }
        canvas.RestoreDC();
    }

    // The rest of the printable area below the last band.
    const TwzReportPageOptions &page = *FReport->PageOptions();
    const int left = page.LeftMarginPix() - offX, right = PrintableRight(), bottom = PrintableBottom();
    const int top = page.TopMarginPix() - offY;
    // With bands the outline is open at the top, since it continues from the last band's bottom
    // edge: down the right side, along the bottom and up the left. Without a visible band it
    // starts at the top margin and closes into a full rectangle.
    if (bandsEnd < bottom) {
        canvas.SaveDC();
        canvas.Pen = TPen{kOutlineColor, 1, psDot, pmCopy};
        QPolygon outline;
        if (bandsEnd < 0)
            outline << QPoint(left, top) << QPoint(right - 1, top);
        else
            outline << QPoint(right - 1, bandsEnd);
        outline << QPoint(right - 1, bottom - 1) << QPoint(left, bottom - 1)
                << QPoint(left, bandsEnd < 0 ? top : bandsEnd);
        canvas.Polyline(outline);
        canvas.RestoreDC();
    }

    // Objects on the page itself are not cut by any band and lie over the bands' contents.
    for (int i = 0; i < FReport->ComponentCount(); ++i) {
        if (auto *obj = qobject_cast<TWZPrintable *>(FReport->Components(i)))
            drawItem(obj, ItemRect(obj));
    }

    // Selection marks, in the order the items were drawn.
    const QList<TWZPrintable *> selected = SelectedObjects();
    if (!selected.isEmpty()) {
        TWZPrintable *current = SelectedObject();
        const bool single = selected.size() == 1;
        // A move that has not left its starting point yet keeps the handles; the outlines replace
        // them once a delta is set.
        const bool feedback = (FResizing || (FMoving && (FDeltaX || FDeltaY)));
        // A resize shows one outline for the whole selection. For a band just the bottom edge
        // follows the mouse, while for objects the edges given by ResizedRect do.
        if (FResizing) {
            canvas.SaveDC();
            canvas.Pen = TPen{clBlack, 2, psSolid, pmCopy};
            canvas.Brush.Style = bsClear;
            QRect r;
            if (FSelectType.Kind == TDesignKind::Band)
                r = edges(FSelectRect.left() + 1, FSelectRect.top() + 1, RectRight(FSelectRect),
                          RectBottom(FSelectRect) + FDeltaY);
            else {
                const QRect n = ResizedRect(FSelectRect);
                r = edges(n.left() + 1, n.top() + 1, RectRight(n), RectBottom(n));
            }
            canvas.Rectangle(r);
            canvas.RestoreDC();
        } else {
            auto marks = [&](TWZPrintable *obj) {
                const QRect r = ItemRect(obj);
                if (feedback) {
                    const QRect m = r.translated(FDeltaX, FDeltaY);
                    canvas.SaveDC();
                    canvas.Pen = TPen{clBlack, 2, psSolid, pmCopy};
                    canvas.Brush.Style = bsClear;
                    canvas.Rectangle(edges(m.left() + 1, m.top() + 1, RectRight(m), RectBottom(m)));
                    canvas.RestoreDC();
                } else if (widenThin(r).intersects(canvas.ClipBox())) {
                    DrawSelectionMarks(canvas, r, obj == current, single);
                }
            };
            for (int index : kDisplayOrder) {
                TWZBand *band = FReport->Bands[index];
                // Asked before the visibility test, so a selected band that is hidden still gets
                // its marks at its place of zero height, while its objects get none.
                if (IsObjectSelected(band))
                    marks(band);
                if (!band->Visible())
                    continue;
                for (int i = 0; i < band->ComponentCount(); ++i) {
                    auto *obj = qobject_cast<TWZPrintable *>(band->Components(i));
                    if (obj && IsObjectSelected(obj))
                        marks(obj);
                }
            }
            for (int i = 0; i < FReport->ComponentCount(); ++i) {
                auto *obj = qobject_cast<TWZPrintable *>(FReport->Components(i));
                if (obj && IsObjectSelected(obj))
                    marks(obj);
            }
        }
    }

    // Beyond the page's right and bottom edges.
    if (!(horizontalScrollBar()->isVisible() && verticalScrollBar()->isVisible())) {
        // Painted after the objects and marks, so it also covers whatever of them reaches past the
        // page's edge. A page of 500 in a viewport of 700 without scrolling leaves the columns
        // from 500 to 700 to fill.
        canvas.SaveDC();
        canvas.Brush = TBrush{clBtnFace, bsSolid};
        if (FPageWidth - offX < clientW)
            canvas.FillRect(edges(FPageWidth - offX, 0, clientW, clientH));
        if (FPageHeight - offY < clientH)
            canvas.FillRect(edges(0, FPageHeight - offY, clientW, clientH));
        canvas.RestoreDC();
    }

    if (FColMoving || FColResizing)
        DrawColumnFeedback(canvas);

    if (FMouseSelecting) {
        canvas.SaveDC();
        canvas.Pen = TPen{clBlack, 1, psDot, pmMergePenNot};
        // One less on the right and bottom puts the lines on the frame's last pixels, inside the
        // strips that AreaRects lists for it.
        const int l = FMouseRect.left(), t = FMouseRect.top(), r = RectRight(FMouseRect) - 1,
                  b = RectBottom(FMouseRect) - 1;
        canvas.Polyline(QPolygon({QPoint(l, t), QPoint(r, t), QPoint(r, b), QPoint(l, b), QPoint(l, t)}));
        canvas.RestoreDC();
    } else if (hasFocus() && FSelectType.Kind != TDesignKind::Band && SelectedObject() && (FMoving || FResizing)) {
        DrawSizingLines(canvas);
    }
}

void TwzReportDesignerBox::DrawSelectionMarks(TCanvas &canvas, const QRect &R, bool current, bool single)
{
    TColor color = clBlack;
    // A single selection shows by its colour whether the designer has the focus. Among several
    // objects the colour sets the current one apart from the others instead, whatever the focus.
    if (single)
        color = hasFocus() ? clHighlight : clBlack;
    else
        color = current ? clBlack : clGrayText;
    canvas.SaveDC();
    canvas.Pen = TPen{color, 1, psSolid, FInvertSelectionPoints ? pmNot : pmCopy};
    canvas.Brush = TBrush{color, bsSolid};
    const int L = R.left(), T = R.top(), Rr = RectRight(R), B = RectBottom(R);
    // The handles lie inside the rectangle, 4 pixels square at each corner; in an object smaller
    // than that they reach over its edges, which widenThin allows for.
    canvas.Rectangle(L, T, L + 4, T + 4);
    canvas.Rectangle(L, B - 4, L + 4, B);
    canvas.Rectangle(Rr - 4, T, Rr, T + 4);
    canvas.Rectangle(Rr - 4, B - 4, Rr, B);
    if (single) {
        // Just a single selection has the four handles at the middle of its sides. With left 10
        // and right 50 the middle is 30 and the handle spans 28 to 32.
        const int MX = (L + Rr) / 2, MY = (T + B) / 2;
        canvas.Rectangle(L, MY - 2, L + 4, MY + 2);
        canvas.Rectangle(Rr - 4, MY - 2, Rr, MY + 2);
        canvas.Rectangle(MX - 2, T, MX + 2, T + 4);
        canvas.Rectangle(MX - 2, B - 4, MX + 2, B);
    }
    canvas.RestoreDC();
}

void TwzReportDesignerBox::DrawSizingLines(TCanvas &canvas)
{
    const QRect p = ProspectiveRect();
    // The stored lines may date from an earlier delta, so each is shown only while it still
    // touches the edge the object would have now. The right and bottom lines stand on the last
    // pixel inside: an edge of 120 has its line at 119. The order left, right, top, bottom has to
    // match that of SizingLines.
    const bool show[4] = {
        FLeftSizingLine.left() == p.left(),
        FRightSizingLine.left() + 1 == RectRight(p),
        FTopSizingLine.top() == p.top(),
        FBottomSizingLine.top() + 1 == RectBottom(p),
    };
    const std::array<QRect, 4> lines = SizingLines();
    canvas.SaveDC();
    canvas.Pen = TPen{clHighlight, 1, psSolid, pmCopy};
    for (int i = 0; i < 4; ++i) {
        const QRect &line = lines[i];
        // An unset line has left and top 0 and would match an object standing at 0, so its empty
        // size has to rule it out.
        if (!(line.width() > 0 || line.height() > 0) || !show[i])
            continue;
        canvas.MoveTo(line.left(), line.top());
        canvas.LineTo(i < 2 ? line.left() : RectRight(line), i < 2 ? RectBottom(line) : line.top());
    }
    canvas.RestoreDC();
}

// --- guide lines ------------------------------------------------------------

void TwzReportDesignerBox::ClearSizingLines()
{
    FLeftSizingLine = FRightSizingLine = FTopSizingLine = FBottomSizingLine = QRect();
}

// Compares the rectangle P with every other object in a visible band or on the page and stores a
// line for each edge that lies exactly level. Earlier lines are not cleared here: they take part
// in the extents and make the result true, and ClearSizingLines is what empties them.
bool TwzReportDesignerBox::FindSizingLines(const TWZPrintable *Obj, const QRect &P)
{
    if (FSelectedObjects.isEmpty() || !FReport)
        return false;
    auto compare = [&](const QRect &O) {
        // A vertical line keeps equal left and right; its extent grows to
        // the highest top of the lines found before.
        if (O.left() == P.left()) {
            // The line spans both objects. With P from 200 to 240 and another from 100 to 140 it
            // runs from 100 to 240; a further match from 150 to 170 keeps the top of 100 found
            // before. The null test matters because the top of an unset line is 0 and would pass
            // for a found one.
            int top = qMin(O.top(), P.top());
            if (!FLeftSizingLine.isNull() && FLeftSizingLine.top() < top)
                top = qMax(0, FLeftSizingLine.top());
            FLeftSizingLine = edges(O.left(), top, O.left(), qMax(RectBottom(O), RectBottom(P)));
        }
        if (RectRight(O) == RectRight(P)) {
            int top = qMin(O.top(), P.top());
            if (!FRightSizingLine.isNull() && FRightSizingLine.top() < top)
                top = qMax(0, FRightSizingLine.top());
            FRightSizingLine = edges(RectRight(P) - 1, top, RectRight(P) - 1, qMax(RectBottom(O), RectBottom(P)));
        }
        if (O.top() == P.top()) {
            int left = qMin(O.left(), P.left());
            if (!FTopSizingLine.isNull() && FTopSizingLine.left() < left)
                left = qMax(0, FTopSizingLine.left());
            FTopSizingLine = edges(left, O.top(), qMax(RectRight(O), RectRight(P)), O.top());
        }
        if (RectBottom(O) == RectBottom(P)) {
            int left = qMin(O.left(), P.left());
            if (!FBottomSizingLine.isNull() && FBottomSizingLine.left() < left)
                left = qMax(0, FBottomSizingLine.left());
            FBottomSizingLine = edges(left, RectBottom(P) - 1, qMax(RectRight(O), RectRight(P)), RectBottom(P) - 1);
        }
    };
    for (int index : kDisplayOrder) {
        TWZBand *band = FReport->Bands[index];
        if (!band->Visible())
            continue;
        for (int i = 0; i < band->ComponentCount(); ++i) {
            auto *other = qobject_cast<TWZPrintable *>(band->Components(i));
            if (other && other != Obj)
                compare(ItemRect(other));
        }
    }
    // Objects on the page may stick out over its edge and are compared by the part inside: one
    // from 750 to 850 on an unscrolled page of 800 aligns at 800.
    const QRect pageRect(-OffsetX(), -OffsetY(), FPageWidth, FPageHeight);
    for (int i = FReport->ComponentCount() - 1; i >= 0; --i) {
        auto *other = qobject_cast<TWZPrintable *>(FReport->Components(i));
        if (other && other != Obj)
            compare(ItemRect(other).intersected(pageRect));
    }
    auto cutV = [this](QRect &line) {
        if (!line.isNull() && RectBottom(line) > FPageHeight)
            line = edges(line.left(), line.top(), RectRight(line), FPageHeight);
    };
    auto cutH = [this](QRect &line) {
        if (!line.isNull() && RectRight(line) > FPageWidth)
            line = edges(line.left(), line.top(), FPageWidth, RectBottom(line));
    };
    cutV(FLeftSizingLine);
    cutV(FRightSizingLine);
    cutH(FTopSizingLine);
    cutH(FBottomSizingLine);
    return !(FLeftSizingLine.isNull() && FRightSizingLine.isNull() && FTopSizingLine.isNull()
             && FBottomSizingLine.isNull());
}

void TwzReportDesignerBox::ShowSizingLines()
{
    TWZPrintable *current = SelectedObject();
    // The lines are sought for the place where the object would land, so they appear during the
    // drag and not after it. Bands get none.
    if (current && FSelectType.Kind != TDesignKind::Band && FindSizingLines(current, ProspectiveRect()))
        RedrawArea(darSizingAndLocatingComparingMarkers);
}

void TwzReportDesignerBox::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The colour of a single selection's handles depends on the focus, so they are repainted when
    // it comes, and likewise when it goes.
    if (FSelecting)
        RedrawArea(darSelection);
}

void TwzReportDesignerBox::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (FSelecting)
        RedrawArea(darSelection);
}

} // namespace tabulix
