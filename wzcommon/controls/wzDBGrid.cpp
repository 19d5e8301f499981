/*
 * Paints a database grid and keeps the settings that shape it: setters store a value and repaint
 * only the region it can affect. An open grid goes from Paint through the base class to DrawCell,
 * which fills the single shared cell-parameter object, lets GetCellParams and the owner's event
 * adjust it, and hands over to PaintCell for background, edges and content. A closed grid shows
 * only a watermark. Because the parameter object is reused from cell to cell, it must be refilled
 * before each use. Row heights derive from one base height and a zoom factor, which also decides
 * whether memos and bytes appear as text.
 */
#include "wzcommon/controls/wzDBGrid.h"

#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEvent>

namespace tabulix {

namespace {

const TColor pastedCellColor = TColor(0xFFDDFF); // RGB 255, 221, 255
// TColor keeps blue in the high byte and red in the low one, the reverse of the usual RGB
// notation: 0xFFDCC0 is red 0xC0 = 192, green 0xDC = 220, blue 0xFF = 255.
const TColor selectedCellColor = TColor(0xFFDCC0); // RGB 192, 220, 255
const TColor selectedColumnMark = TColor(0x66C0FF); // RGB 255, 192, 102

// The line under the application title in the watermark of a closed grid.
const char *const makerLine = "Tabulix database reports";

// VCL-style edges: right and bottom are one past the last pixel.
struct Edges {
    // QRect::right() and bottom() name the last pixel inside, so the edges are built from the
    // width and height instead. A rectangle at 10, 5 of 20 by 8 pixels gives right 30 and bottom
    // 13, where QRect itself reports 29 and 12.
    int left, top, right, bottom;
    explicit Edges(const QRect &r)
        : left(r.left())
        , top(r.top())
        , right(r.left() + r.width())
        , bottom(r.top() + r.height())
    {
    }
};

// Draws the two joined strokes a-b-c of an edge. Callers pass an end point one past the last pixel
// they want, following the GDI rule that LineTo leaves its end point out. With b equal to c it
// draws a single stroke. The pen stays changed afterwards.
void line(TCanvas &canvas, TColor color, QPoint a, QPoint b, QPoint c)
{
    canvas.Pen.Color = color;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.MoveTo(a.x(), a.y());
    canvas.LineTo(b.x(), b.y());
    canvas.LineTo(c.x(), c.y());
}

} // namespace

// --- text ------------------------------------------------------------------------

void DrawGridText(TCanvas &canvas, const QRect &rect, int dx, int dy, const QString &text, TAlignment alignment,
                  bool wordWrap)
{
    // Clip region, background mode and brush change below; the RestoreDC at the end must be
    // reached on both paths, or the clip would cut off the cells painted next.
    canvas.SaveDC();
    canvas.IntersectClipRect(rect);
    canvas.SetBkMode(TRANSPARENT);
    canvas.Brush.Style = bsClear;
    // A carriage return forces the rectangle path even without word wrap, because TextOut sets its
    // text on one line.
    if (!wordWrap && !text.contains(QLatin1Char('\r'))) {
        // Very long values are cut: measuring and drawing them whole would
        // stall the grid for nothing anybody can see.
        const QString shown = text.size() > 1000 ? text.left(998) + QStringLiteral("...") : text;
        // The maximum keeps the start of a text that is too wide inside the cell, so the clip cuts
        // its end, whatever the alignment. In a cell 100 wide at left 0, a right-aligned text of
        // 40 starts at 57; one of 150 starts at dx instead of at -53.
        int x = rect.left() + dx;
        if (alignment == taRightJustify)
            x = std::max(rect.left() + dx, rect.left() + rect.width() - canvas.TextWidth(shown) - 3);
        else if (alignment == taCenter)
            x = std::max(rect.left() + dx, rect.left() + rect.width() / 2 - canvas.TextWidth(shown) / 2);
        canvas.SetTextAlign(TA_LEFT | TA_TOP);
        canvas.TextOut(x, rect.top() + dy, shown);
    } else {
        // This QRect constructor takes the last pixel inside, not one past it. With dx 2 and a
        // cell 100 wide at left 0, right-aligned text ends at pixel 96, leaving the same three
        // free pixels as the single-line path. The other alignments may run to pixel 98.
        QRect area = alignment == taRightJustify
            ? QRect(QPoint(rect.left() + 1, rect.top() + dy),
                    QPoint(rect.left() + rect.width() - 1 - dx - 1, rect.top() + rect.height() - 2))
            : QRect(QPoint(rect.left() + dx, rect.top() + dy),
                    QPoint(rect.left() + rect.width() - 2, rect.top() + rect.height() - 2));
        // DT_NOPREFIX keeps an ampersand in the data as a character; without it, it would be taken
        // as an accelerator mark.
        unsigned flags = DT_EXPANDTABS | DT_NOPREFIX;
        flags |= alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
        if (wordWrap)
            flags |= DT_WORDBREAK;
        canvas.DrawText(text, area, flags);
    }
    canvas.RestoreDC();
}

void DrawGridCellText(TCanvas &canvas, const QString &text, const QRect &rect, TAlignment alignment,
                      TTextLayout layout, bool wordWrap)
{
    // The offset is measured with the height of one line, also for text that wraps. A cell 21 high
    // with a line of 15 gives 3 when centred and 6 at the bottom; the minimums keep the first line
    // inside a cell that is too low.
    int dy = 2;
    if (layout == tlCenter)
        dy = std::max(1, (rect.height() - canvas.TextHeight(QStringLiteral("W"))) / 2);
    else if (layout == tlBottom)
        dy = std::max(2, rect.height() - canvas.TextHeight(QStringLiteral("W")));
    DrawGridText(canvas, rect, 2, dy, text, alignment, wordWrap);
}

// --- grid ------------------------------------------------------------------------

TWZDBGrid::TWZDBGrid(QWidget *parent)
    : TDBGrid(parent)
    , m_cellParams(std::make_unique<TDBGridCellParams>())
{
    // The flat look: a thin sunken border.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // The cell parameters exist by now, so this call passes the guard in LayoutChanged and sets
    // the base row height that zooming and titles rely on.
    LayoutChanged();
    // Leaving the grid is the focus going from it, its editor or its date
    // picker to anything else.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Moves between the grid and its own editor or calendar have both sides owned and are
        // ignored. Focus going to no widget at all arrives as null, which is not owned, and so
        // counts as leaving.
        if (OwnsFocus(old) && !OwnsFocus(now))
            CallHandler([this] { LeaveGrid(); });
    });
}

// isAncestorOf does not look across window borders, so a calendar that is a window of its own has
// to be tested separately.
bool TWZDBGrid::OwnsFocus(const QWidget *widget) const
{
    return widget
        && (widget == this || isAncestorOf(widget)
            || (m_calendar && (widget == m_calendar || m_calendar->isAncestorOf(widget))));
}

// Qt would drop the focus connection by itself only in the QObject destructor, which is too late:
// the lambda would by then run on a grid whose own members are destroyed.
TWZDBGrid::~TWZDBGrid()
{
    // The widget base still moves the focus away once this part is gone.
    if (qApp)
        disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    ReleaseBookmark();
}

void TWZDBGrid::RepaintWhenActive()
{
    // Settings of the cells and the caption have no effect on a closed grid, as Paint then draws
    // only the watermark.
    if (DataLink().Active())
        InvalidateGrid();
}

void TWZDBGrid::RepaintWhenClosed()
{
    // The logo settings are the counterpart: they show only while the data link is inactive.
    if (!DataLink().Active())
        viewport()->update();
}

void TWZDBGrid::RepaintCorner()
{
    // Unlike update(), repaint() paints at once instead of waiting for the event loop.
    viewport()->repaint(QRect(0, 0, 12, DefaultRowHeight() + 1));
}

void TWZDBGrid::SetCaption(const QString &value)
{
    // The setters that compare first make assigning the current value free of repaints, and stop a
    // change handler that assigns the same value again from looping.
    if (value == m_caption)
        return;
    m_caption = value;
    RepaintWhenActive();
}

void TWZDBGrid::SetShowCaption(bool value)
{
    if (value == m_showCaption)
        return;
    m_showCaption = value;
    RepaintWhenActive();
}

void TWZDBGrid::SetLogoText(const QString &value)
{
    if (value == m_logoText)
        return;
    m_logoText = value;
    RepaintWhenClosed();
}

void TWZDBGrid::SetShowLogo(bool value)
{
    if (value == m_showLogo)
        return;
    m_showLogo = value;
    RepaintWhenClosed();
}

void TWZDBGrid::SetShowMemo(bool value)
{
    if (value == m_showMemo)
        return;
    m_showMemo = value;
    RepaintWhenActive();
}

void TWZDBGrid::SetShowBytes(bool value)
{
    if (value == m_showBytes)
        return;
    m_showBytes = value;
    RepaintWhenActive();
}

void TWZDBGrid::SetFlat(bool value)
{
    if (value == m_flat)
        return;
    m_flat = value;
    // The flat look has a thin sunken border, the other the full edge.
    setLineWidth(m_flat ? 1 : 2);
    // The repaint is requested and FlatChanged runs only after the new value and line width are in
    // place, so an override sees the finished state.
    viewport()->update();
    FlatChanged();
}

void TWZDBGrid::SetDrawBool(bool value)
{
    if (value == m_drawBool)
        return;
    m_drawBool = value;
    RepaintWhenActive();
}

void TWZDBGrid::SetDrawGraphic(bool value)
{
    if (value == m_drawGraphic)
        return;
    m_drawGraphic = value;
    RepaintWhenActive();
}

void TWZDBGrid::SetAutoDetectBlobs(bool value)
{
    if (value == m_autoDetectBlobs)
        return;
    m_autoDetectBlobs = value;
    RepaintWhenActive();
}

void TWZDBGrid::SetTrimTrailingSpaces(bool value)
{
    if (value == m_trimTrailingSpaces)
        return;
    m_trimTrailingSpaces = value;
    RepaintWhenActive();
}

void TWZDBGrid::SetSortMarkerColor(TColor value)
{
    if (value == m_sortMarkerColor)
        return;
    m_sortMarkerColor = value;
    InvalidateRow(0);
}

void TWZDBGrid::SetAutoSort(bool value)
{
    if (value == m_autoSort)
        return;
    m_autoSort = value;
    InvalidateRow(0);
}

void TWZDBGrid::SetEnableCornerButton(bool value)
{
    if (value == m_enableCornerButton)
        return;
    m_enableCornerButton = value;
    RepaintCorner();
}

void TWZDBGrid::SetCornerButtonStyle(TCornerButtonStyle value)
{
    if (value == m_cornerButtonStyle)
        return;
    m_cornerButtonStyle = value;
    RepaintCorner();
}

void TWZDBGrid::SetAlternateColor(TColor value)
{
    if (value == m_alternateColor)
        return;
    m_alternateColor = value;
    InvalidateGrid();
}

void TWZDBGrid::SetRowHeightFactor(int value)
{
    // One zoom step per call, from the base height up to eight times it.
    int factor = m_rowHeightFactor;
    // The value only gives the direction: asking for 5 at factor 0 yields 1. With a base height of
    // 20, growth stops at factor 7, where a row is 160 high, and shrinking stops at factor 0,
    // where it is 20. Starting from 0, the factor therefore stays between 0 and 7.
    if (value > factor && DataRowHeight() < 8 * m_initRowHeight)
        ++factor;
    else if (value < factor && DataRowHeight() > m_initRowHeight)
        --factor;
    if (factor == m_rowHeightFactor)
        return;
    m_rowHeightFactor = factor;
    LayoutChanged();
}

void TWZDBGrid::SetExtraOptions(TExtraGridOptions value)
{
    if (value == m_extraOptions)
        return;
    m_extraOptions = value;
    InvalidateGrid();
}

void TWZDBGrid::SetSortedFieldNames(const QString &value)
{
    // No comparison here: each assignment redraws the title row, even when the names are
    // unchanged.
    m_sortedFieldNames = value;
    InvalidateRow(0);
}

void TWZDBGrid::SetCellSelection(const TGridRect &value)
{
    if (value == m_cellSelection)
        return;
    m_cellSelection = value;
    InvalidateGrid();
    // Raised after the new selection is stored, so the handler reads the current one from the grid
    // and may set another.
    if (OnCellSelectionChanged)
        CallHandler([&] { OnCellSelectionChanged(this, m_cellSelection); });
}

void TWZDBGrid::SetPastedCells(const TGridRect &value)
{
    // A negative left edge means that no cells are marked, which is how GetCellParams tests it. No
    // event is raised for this range, unlike for the cell selection.
    m_pastedCells = value;
    InvalidateGrid();
}

void TWZDBGrid::ComputeInitRowHeight()
{
    const QFontMetrics metrics(font());
    // The larger of the two measures is taken so that neither the drawn letters nor the font's
    // nominal line is cut. With 14 and 16, a grid line of 1 and the padding of 3, the base height
    // is 20.
    m_initRowHeight = metrics.boundingRect(QStringLiteral("Wg")).height();
    m_initRowHeight = std::max(m_initRowHeight, metrics.height());
    if (DBOptions() & dgRowLines)
        m_initRowHeight += GridLineWidth();
    m_initRowHeight += 3;
}

int TWZDBGrid::DataRowHeight() const
{
    // Factor 0 is the plain height, so factor 2 with a base of 20 gives rows of 60.
    return (m_rowHeightFactor + 1) * m_initRowHeight;
}

void TWZDBGrid::LayoutChanged()
{
    if (!m_cellParams)
        return; // still being built
    // The base height depends on font, row lines and line width and must be renewed before the
    // base class lays out the rows. The default row height stays the unzoomed one; the factor
    // enters only through DataRowHeight.
    ComputeInitRowHeight();
    if (DefaultRowHeight() != m_initRowHeight)
        SetDefaultRowHeight(m_initRowHeight);
    TDBGrid::LayoutChanged();
    TDataSet *ds = DataSet();
    // Fixed columns are counted without the indicator, which is added here: 2 fixed columns and an
    // offset of 1 make 3. The strict comparison leaves at least one column that can scroll. The
    // call comes after the base layout, so that it works on the columns just laid out.
    if (m_fixedColumns > 0 && ds && DataLink().Active() && m_fixedColumns < ColumnCount())
        SetFixedCols(m_fixedColumns + IndicatorOffset());
}

void TWZDBGrid::ColWidthsChanged()
{
    TDBGrid::ColWidthsChanged();
    // With the data closed, widths are reported only for customized columns.
    if (OnColResize && (DataLink().Active() || ColumnsState() == csCustomized))
        CallHandler([&] { OnColResize(this); });
}

// --- columns -----------------------------------------------------------------------

int TWZDBGrid::ColIndexByName(const QString &fieldName) const
{
    // Returns the position in Columns, not the grid column, which also counts the indicator. Case
    // is ignored and the first match wins.
    for (int i = 0; i < ColumnCount(); ++i)
        if (Columns(i)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TColumn *TWZDBGrid::ColumnAt(int gridCol) const
{
    // A closed grid has no column for any cell, so callers must expect null.
    if (!DataLink().Active())
        return nullptr;
    return Columns(ColumnIndexAt(gridCol));
}

int TWZDBGrid::GetVisibleColCount() const
{
    int count = 0;
    for (int i = 0; i < ColumnCount(); ++i)
        if (Columns(i)->Visible())
            ++count;
    return count;
}

void TWZDBGrid::UpdateCurrentRow()
{
    InvalidateRow(Row());
}

void TWZDBGrid::UpdateCurrentCell()
{
    InvalidateCell(Col(), Row());
}

bool TWZDBGrid::HasCustomTitles() const
{
    for (int i = 0; i < ColumnCount(); ++i) {
        const TColumn *column = Columns(i);
        // Columns without a field are skipped, since they have no field name that their caption
        // would stand for.
        if (column->Field() && column->Title().Caption() != column->FieldName())
            return true;
    }
    return false;
}

// --- cell parameters ---------------------------------------------------------------

void TWZDBGrid::GetCellParams(TColumn *column, int col, int row, TDBGridCellParams &params)
{
    // A call with -1 for both col and row asks for the parameters of a column as a whole. It must
    // get past the title and indicator test below, which those negative numbers would otherwise
    // meet.
    const bool columnLevel = col == -1 && row == -1;
    // The parameter object is shared, so the pressed bit is set or cleared explicitly here.
    if ((DBOptions() & dgTitles) && row == 0) {
        if (FixedPressShown(col, row))
            params.State |= gdPressed;
        else
            params.State &= ~gdPressed;
        params.SetImageIndex(-1);
    } else {
        params.SetImageIndex(column ? ImageIndexOf(column->Field()) : -1);
    }
    params.SetCell(col, row);

    // Pasted cells win over selected ones where the two ranges overlap. A highlighted cell is left
    // out of the selection colours because PaintCell fills it with the highlight colour, on which
    // the blue text would be hard to read.
    if (m_pastedCells.Left >= 0 && m_pastedCells.contains(col, row)) {
        params.SetBackColor(pastedCellColor);
        params.FontColor = clBlue;
    } else if (m_cellSelection.Left >= 0 && m_cellSelection.contains(col, row)
               && !HighlightCell(col, row, QString(), params.State)) {
        params.SetBackColor(selectedCellColor);
        params.FontColor = clBlue;
    }

    if (!(columnLevel && column)) {
        const bool titleCell = (DBOptions() & dgTitles) && row < TitleOffset();
        const bool indicatorCell = (DBOptions() & dgIndicator) && col < IndicatorOffset();
        if (titleCell || indicatorCell)
            return;
    }
    // Runs last, so the owner sees the colours and image chosen so far and can override them.
    // Title and indicator cells have already returned.
    if (OnGetCellParams)
        CallHandler([&] { OnGetCellParams(this, column, params); });
}

// Chooses the standard picture for a field: -1 for none, a negative or positive number by type
// otherwise. Only blob types, and booleans while m_drawBool is on, get one.
int TWZDBGrid::ImageIndexOf(const TField *field) const
{
    if (!field)
        return -1;
    const TFieldType type = field->DataType();
    const bool check = m_drawBool && type == ftBoolean;
    if (!check && !IsBlobFieldType(type))
        return -1;
    QString text;
    if (check) {
        try {
            text = field->AsString();
        } catch (const std::exception &) {
            // Ignored: a value that cannot be read is taken as empty.
            text.clear();
        }
    }
    // A null blob shows no picture. A null boolean does only if the field still yields some text,
    // as a field with its own text conversion may.
    if (field->IsNull() && (!check || text.isEmpty()))
        return -1;
    if (type == ftBoolean) {
        try {
            return field->AsBoolean() ? 6 : 7;
        } catch (const std::exception &) {
            // Ignored: a boolean that cannot be read draws as unchecked.
            return 7;
        }
    }
    // The condition is the exact counterpart of the memo branch in DrawDataContent: the picture
    // goes away precisely when the text is drawn. Change both together, or a memo cell shows
    // neither or the wrong one.
    if (IsGridMemoType(type))
        return (m_rowHeightFactor > 0 || m_showMemo) ? -1 : 1;
    if (type == ftFmtMemo)
        return 8;
    if (type == ftGraphic)
        return (m_drawGraphic || m_rowHeightFactor > 0) ? -2 : 2;
    if (type == ftParadoxOle || type == ftDBaseOle)
        return 3;
    return 0;
}

// --- painting ------------------------------------------------------------------------

void TWZDBGrid::Paint(TCanvas &canvas)
{
    if (DataLink().Active()) {
        TDBGrid::Paint(canvas);
        // After the cells, because the caption is written across them with a transparent
        // background; drawn earlier, it would be painted over.
        PaintCaption(canvas);
        return;
    }
    PaintWatermark(canvas);
}

void TWZDBGrid::PaintCaption(TCanvas &canvas)
{
    if (m_caption.isEmpty() || !m_showCaption)
        return;
    canvas.SaveDC();
    TFont f = Font();
    f.Style.include(fsBold);
    f.setSize(f.Size() * 4);
    f.Color = m_titleFont.Color;
    canvas.Font = f;
    canvas.SetBkMode(TRANSPARENT);
    canvas.Brush.Style = bsClear;
    QRect area = viewport()->rect();
    canvas.DrawText(m_caption, area, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    canvas.RestoreDC();
}

void TWZDBGrid::PaintWatermark(TCanvas &canvas)
{
    // A text of the owner is centred in the viewport at 1.2 times the font size, rounded (9
    // becomes 11). Without one, a title block is placed at the top left with fixed offsets that do
    // not depend on the size of the viewport.
    const QRect client = viewport()->rect();
    canvas.SaveDC();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(client);
    canvas.Font = Font();
    if (m_showLogo) {
        canvas.SetBkMode(TRANSPARENT);
        canvas.Brush.Style = bsClear;
        if (!m_logoText.isEmpty()) {
            TFont f = Font();
            f.Style.include(fsBold);
            f.setSize(int(std::lround(f.Size() * 1.2)));
            f.Color = clGrayText;
            canvas.Font = f;
            canvas.Pen.Color = clGrayText;
            QRect area = client;
            canvas.DrawText(m_logoText, area, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        } else {
            const QString maker = QString::fromLatin1(makerLine);
            QString title = QGuiApplication::applicationDisplayName();
            if (title.isEmpty())
                title = QCoreApplication::applicationName();
            // Measured while the canvas still has the normal font; once the doubled bold font is
            // set, the width would be too large.
            const int makerWidth = canvas.TextWidth(maker);
            TFont big = Font();
            big.Style.include(fsBold);
            big.setSize(big.Size() * 2);
            canvas.Font = big;
            const int titleWidth = canvas.TextWidth(title);
            const int titleHeight = canvas.TextHeight(title);
            canvas.Font.Color = clGrayText;
            canvas.Pen.Color = clGrayText;
            int left = 20, top = 10;
            // The block is as wide as the longer of the two lines. With widths 150 and 220 and a
            // title height of 30, right is 240 and bottom is 100, and the second line starts at
            // 42.
            const int right = 20 + std::max(makerWidth, titleWidth), bottom = 10 + 3 * titleHeight;
            QRect box(QPoint(left, top), QPoint(right - 1, bottom - 1));
            canvas.DrawText(title, box, DT_CENTER | DT_NOPREFIX);
            top += titleHeight + 2;
            TFont small = Font();
            small.Color = clGrayText;
            canvas.Font = small;
            box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
            canvas.DrawText(maker, box, DT_CENTER | DT_NOPREFIX);
            const int makerHeight = canvas.TextHeight(maker);
            const QImage icon = LoadResourceBitmap(QStringLiteral("MAINICON"));
            if (!icon.isNull())
                canvas.StretchDraw(QRect((left + right) / 2 - 16, top + 2 * makerHeight, 32, 32), icon);
        }
    }
    canvas.RestoreDC();
}

bool TWZDBGrid::IsCornerButton(int col, int row) const
{
    // The button exists only where there is an indicator column, as it occupies the cell that
    // column shares with row 0.
    return isEnabled() && m_enableCornerButton && m_cornerButtonStyle != cbsNone && IndicatorOffset() > 0
        && col == 0 && row == 0;
}

void TWZDBGrid::DrawRaisedInner(TCanvas &canvas, const QRect &rect, bool allSides)
{
    const Edges e(rect);
    if (allSides) {
        line(canvas, clBtnHighlight, {e.left, e.bottom - 1}, {e.left, e.top}, {e.right, e.top});
    }
    // The last point is one above the top so that the stroke still covers the top pixel. The
    // shadow is drawn after the highlight and therefore owns the corners both touch.
    line(canvas, clBtnShadow, {e.left, e.bottom - 1}, {e.right - 1, e.bottom - 1}, {e.right - 1, e.top - 1});
}

void TWZDBGrid::DrawIndicatorCell(TCanvas &canvas, int, int row, const QRect &rect, TGridDrawState state)
{
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = FixedColor();
    canvas.FillRect(rect);
    // The mark of the current record.
    if (DataLink().Active() && row == Row() && row >= TitleOffset()) {
        // The arrow is built around the middle of the cell: 9 pixels tall, 5 wide, pointing right
        // towards the record.
        const int cx = rect.left() + rect.width() / 2, cy = rect.top() + rect.height() / 2;
        QPolygon arrow;
        arrow << QPoint(cx - 2, cy - 4) << QPoint(cx + 2, cy) << QPoint(cx - 2, cy + 4);
        canvas.Brush.Color = clBlack;
        canvas.Pen.Color = clBlack;
        canvas.Polygon(arrow);
    }
    if ((DBOptions() & dgColLines) && (DBOptions() & dgRowLines) && !(state & gdPressed) && !m_flat) {
        DrawRaisedInner(canvas, rect, false);
        const Edges e(rect);
        line(canvas, clBlack, {e.left - 1, e.bottom}, {e.right, e.bottom}, {e.right, e.top - 1});
    }
}

void TWZDBGrid::DrawCell(TCanvas &canvas, int col, int row, QRect rect, TGridDrawState state)
{
    const bool corner = IsCornerButton(col, row);
    const bool fixed = state & gdFixed;
    // Stretches a title cell up to the edge of the viewport: setTop keeps the bottom and adds
    // height, while moveLeft shifts the cell by one pixel and keeps its width.
    if (fixed && row == 0 && rect.top() != 0) {
        rect.setTop(0);
        rect.moveLeft(rect.left() - 1);
    }
    // Indicator cells have no column or field and are finished here, before SaveDC. The corner
    // button goes on, since PaintCell draws its bitmap.
    if (fixed && col < IndicatorOffset() && !corner) {
        DrawIndicatorCell(canvas, col, row, rect, state);
        return;
    }

    const bool active = DataLink().Active();
    const int dataRow = row - TitleOffset();
    TColumn *column = active ? ColumnAt(col) : nullptr;
    if (column && !column->Showing())
        return;
    TField *field = column ? column->Field() : nullptr;
    TDBGridCellParams &p = *m_cellParams;

    canvas.SaveDC();
    if (row < TitleOffset() || !active) {
        const TFont f = row < TitleOffset() ? (column ? column->Title().Font() : m_titleFont) : Font();
        // Every value left by the cell painted before is overwritten, text and error message
        // included, or it would reappear in this one.
        p.State = state;
        p.FontName = f.Name;
        p.FontStyle = f.Style;
        p.FontSize = f.Size();
        p.FontColor = f.Color;
        p.SetBackColor(clBtnFace);
        p.Text.clear();
        p.Alignment = taLeftJustify;
        p.CellErrorMsg.clear();
        p.SpecialHighlight = false;
        GetCellParams(column, col, row, p);
        PaintCell(canvas, column, nullptr, col, row, rect, fixed || corner, false);
    } else if (field) {
        // Must live to the end of this branch: GetCellParams, PaintCell and the owner's handlers
        // read the field again and need the record of this row, not the current one.
        TActiveRecordScope scope(DataLink(), dataRow);
        QString text;
        QString error;
        try {
            // A null field is still shown if it yields text of its own.
            if (!(field->IsNull() && field->AsString().isEmpty())) {
                text = field->DisplayText();
                if (m_trimTrailingSpaces && IsStringFieldType(field->DataType())) {
                    // Only spaces at the end go, and only for string fields: "ab  " becomes "ab",
                    // while leading spaces and tabs stay.
                    qsizetype end = text.size();
                    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
                        --end;
                    text.truncate(end);
                }
            }
        } catch (const std::exception &e) {
            // A value that fails to read leaves the cell blank and its message in CellErrorMsg, so
            // one bad record does not stop the painting of the others.
            text.clear();
            const auto *own = dynamic_cast<const Exception *>(&e);
            error = own ? own->message() : QString::fromLocal8Bit(e.what());
        }
        TFont f = column->Font();
        TColor brush = column->Color();
        if (fixed) {
            brush = FixedColor();
            const TFont g = Font();
            // A column font equal to the grid's in all five properties counts as not customized,
            // and a fixed column then takes the title font. A single difference keeps the column's
            // own font.
            if (f.Style == g.Style && f.Name == g.Name && f.Size() == g.Size() && f.Charset == g.Charset
                && f.Color == g.Color)
                f = m_titleFont;
        }
        // Highlighting needs an enabled grid, so the grey text set for a disabled one never
        // replaces the highlight text colour.
        const bool highlighted = isEnabled() && DefaultDrawing() && !fixed && HighlightCell(col, row, text, state);
        if (highlighted) {
            brush = clHighlight;
            f.Color = clHighlightText;
        } else if (!fixed) {
            TDataSet *ds = DataSet();
            brush = ds && ds->IsEmpty() ? clInactiveBorder : column->Color();
        }
        if (!isEnabled())
            f.Color = clGrayText;
        p.FontName = f.Name;
        p.FontStyle = f.Style;
        p.FontSize = f.Size();
        p.FontColor = f.Color;
        // clNone means the column has no colour of its own; the grid's is used.
        p.SetBackColor(brush == clNone ? Color() : brush);
        p.CellErrorMsg = error;
        p.State = state;
        p.Text = text;
        p.Alignment = column->Alignment();
        p.SpecialHighlight = false;
        GetCellParams(column, col, row, p);
        PaintCell(canvas, column, field, col, row, rect, fixed, highlighted);
    }
    canvas.RestoreDC();
}

void TWZDBGrid::PaintCell(TCanvas &canvas, TColumn *column, TField *field, int col, int row, QRect rect,
                          bool fixed, bool highlighted)
{
    TDBGridCellParams &p = *m_cellParams;
    TGridDrawState state = p.State;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = p.BackColor();
    // Starts from the canvas font, so that properties the cell parameters do not carry are kept.
    // The parameters are read only now, after GetCellParams, so that the owner's changes count.
    TFont f = canvas.Font;
    f.Name = p.FontName;
    f.Style = p.FontStyle;
    f.setSize(p.FontSize);
    f.Color = p.FontColor;
    canvas.Font = f;

    // Frees one pixel on each side for the edges, which are drawn below on the rectangle grown
    // back by the same pixel.
    if (fixed && (DBOptions() & dgColLines) && (DBOptions() & dgRowLines))
        rect.adjust(1, 1, -1, -1);
    const bool titleCell = row < TitleOffset();
    if ((state & gdPressed) && titleCell) {
        // A title looks pressed only if a click on it could sort: allowed starts as false, so
        // without dgTitleClick the bit is dropped.
        bool allowed = false;
        if ((DBOptions() & dgTitles) && (DBOptions() & dgTitleClick))
            CanSortColumn(col, row, allowed);
        if (!allowed)
            state &= ~gdPressed;
    }
    const bool pressed = state & gdPressed;

    // Background.
    if (highlighted && !p.SpecialHighlight) {
        canvas.Brush.Color = clHighlight;
        canvas.FillRect(rect);
    } else if (fixed) {
        // Fixed cells follow the title colour, so a back colour in the cell parameters does not
        // reach their background.
        canvas.Brush.Color = column ? column->Title().Color() : FixedColor();
        canvas.FillRect(rect);
    } else {
        canvas.FillRect(rect);
    }

    const Edges e(rect);
    if (fixed && !m_flat) {
        const QRect grown = rect.adjusted(-1, -1, 1, 1);
        if (pressed)
            DrawRaisedInner(canvas, grown.adjusted(0, -1, 0, 0), true);
        else
            DrawRaisedInner(canvas, grown, false);
        line(canvas, clBlack, {e.left - 1, e.bottom + 1}, {e.right + 1, e.bottom + 1}, {e.right + 1, e.top - 2});
    }
    if (fixed && isEnabled() && (m_extraOptions & egoFixedRowShowSelected) && column
        && column == SelectedColumn()) {
        const int end = m_flat ? e.right + 1 : e.right;
        // Two strokes, one on the row above the cell's inner area and one on its first row, make a
        // mark two pixels thick. Passing the end point twice leaves the second stroke without
        // length.
        for (int y : {e.top - 1, e.top})
            line(canvas, selectedColumnMark, {e.left - 1, y}, {end, y}, {end, y});
    }

    if (IsCornerButton(col, row)) {
        const QImage bitmap = GetGridBitmap(m_cornerButtonStyle == cbsSingleRecordView ? dgbCornerSingle
                                                                                       : dgbCornerMulti);
        if (!bitmap.isNull()) {
            const int shift = pressed ? 1 : 0;
            const int x = (e.left + e.right) / 2 - bitmap.width() / 2 + shift;
            const int y = (e.top + e.bottom) / 2 - bitmap.height() / 2 + shift;
            PaintBitmapTransparent(canvas, x, y, clFuchsia, bitmap);
        }
        // The corner and the titles return early, so OnDrawColumnCell is raised for data cells
        // only.
        return;
    }

    if (titleCell) {
        DrawTitle(canvas, column, rect, pressed);
        return;
    }
    // With DefaultDrawing off, the background is already filled but the content is left to
    // OnDrawColumnCell. Otherwise the handler draws on top of the finished cell.
    if (field && DefaultDrawing())
        DrawDataContent(canvas, field, column, rect);
    if (field) {
        p.ReleaseBitmapHandle();
        if (OnDrawColumnCell)
            CallHandler([&] { OnDrawColumnCell(this, canvas, rect, col - IndicatorOffset(), column, state); });
    }
}

void TWZDBGrid::DrawTitle(TCanvas &canvas, TColumn *column, QRect rect, bool pressed)
{
    const TField *field = column ? column->Field() : nullptr;
    if (field && m_autoSort) {
        bool found = false, descending = false;
        int position = 0, length = 0;
        // The sort order known to the grid comes first, as it also tells the direction. The index
        // fields of the dataset are consulted only when the field is not in it.
        if (IsFieldSorted(field->FieldName(), position, length, descending)) {
            found = true;
        } else if (const TDataSet *ds = DataSet(); ds && !ds->IndexFieldNames().isEmpty()) {
            // A client-side index sorts ascending by its fields.
            const QStringList names = ds->IndexFieldNames().split(QLatin1Char(';'));
            for (const QString &name : names)
                if (name.trimmed().compare(field->FieldName(), Qt::CaseInsensitive) == 0)
                    found = true;
        }
        if (found) {
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const Edges e(rect);
            // With a right edge of 100 the marker starts from x = 88 and spans 87 to 95. The
            // caption then loses 12 pixels on that side, or 16 on the left in a right-to-left
            // layout, so that it stays clear of the marker.
            int x = rtl ? e.left + 4 : e.right - 12;
            int y = 2;
            if (pressed) {
                ++x;
                ++y;
            }
            QPolygon triangle;
            if (!descending)
                triangle << QPoint(x + 3, y + 2) << QPoint(x - 1, y + 6) << QPoint(x + 7, y + 6);
            else
                triangle << QPoint(x + 3, y + 6) << QPoint(x - 1, y + 2) << QPoint(x + 7, y + 2);
            canvas.SaveDC();
            canvas.Pen.Color = m_sortMarkerColor;
            canvas.Brush.Color = m_sortMarkerColor;
            canvas.Brush.Style = bsSolid;
            canvas.Polygon(triangle);
            canvas.RestoreDC();
            if (rtl)
                rect.setLeft(rect.left() + 16);
            else
                rect.setWidth(rect.width() - 12);
        }
    }
    const QString caption = column ? column->Title().Caption() : QString();
    if (caption.isEmpty())
        return;
    // Set before the caption is fitted, because FitTextWithEllipsis measures with the canvas.
    canvas.Font = column->Title().Font();
    if (pressed)
        rect.translate(1, 1);
    const TAlignment alignment = column->Title().Alignment();
    // A title row higher than the base height has room for several lines, so the caption wraps
    // from the top. At base height it is shortened to one line; the 2 taken off the width is the
    // left margin DrawGridCellText adds.
    if (RowHeights(0) > m_initRowHeight)
        DrawGridCellText(canvas, caption, rect, alignment, tlTop, true);
    else
        DrawGridCellText(canvas, FitTextWithEllipsis(caption, canvas, rect.width() - 2), rect, alignment, tlCenter,
                         false);
}

void TWZDBGrid::DrawDataContent(TCanvas &canvas, TField *field, TColumn *column, const QRect &rect)
{
    TDBGridCellParams &p = *m_cellParams;
    // The order decides: a picture comes before memo text, memo text before bytes, and the
    // prepared text is last. The picture is judged from the parameters, after the owner's handler
    // had its chance to change them.
    const TCellGraphic graphic = CheckFieldGraphic(p, field);
    if (!graphic.isEmpty()) {
        DrawCellGraphic(canvas, rect, graphic.IsStandardImage, field, column, graphic.Image);
        return;
    }
    const TFieldType type = field->DataType();
    const bool zoomed = m_rowHeightFactor > 0;
    // Memos and bytes are read from the field itself, so a Text set in OnGetCellParams does not
    // replace them here. They wrap only when the rows are zoomed; at base height they stay on one
    // line.
    if (IsGridMemoType(type) && (zoomed || m_showMemo)) {
        QString text;
        try {
            text = field->AsString();
        } catch (const std::exception &) {
            // Ignored: a memo that cannot be read leaves its cell blank; painting goes on.
            return;
        }
        DrawGridCellText(canvas, text, rect, p.Alignment, tlTop, m_rowHeightFactor != 0);
        return;
    }
    if ((type == ftBytes || type == ftVarBytes) && !field->IsNull() && (zoomed || m_showBytes)) {
        DrawGridCellText(canvas, BytesToHexLiteral(field->AsBytes()), rect, p.Alignment, tlTop,
                         m_rowHeightFactor != 0);
        return;
    }
    // This is the text prepared by DrawCell, or whatever OnGetCellParams put in its place. A null
    // field with such a text stays on one line even in zoomed rows.
    if (!p.Text.isEmpty())
        DrawGridCellText(canvas, p.Text, rect, p.Alignment, tlTop, m_rowHeightFactor != 0 && !field->IsNull());
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzDBGrid.cpp"
