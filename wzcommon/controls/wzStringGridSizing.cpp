// The string grid's column sizing, header presses, own feedback lines, mouse
// wheel and cell hints.

#include "wzcommon/controls/wzStringGrid.h"

#include "wzcommon/controls/wzHints.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace tabulix {

TwzStringGrid::~TwzStringGrid() = default;

// Switching it off leaves the column widths as they were last fitted.
void TwzStringGrid::SetAutoFit(bool on)
{
    if (on == m_autoFit)
        return;
    m_autoFit = on;
    if (on) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        AdjustColumnWidths(-1);
    }
}

// Fits the columns to the viewport's width. The first frozenCols columns keep their widths, and -1
// stands for the fixed columns; a grid of exactly two columns follows a rule of its own.
void TwzStringGrid::AdjustColumnWidths(int frozenCols)
{
    const int client = viewport()->width();
    if (client == 0)
        return;
    // Setting a width leads back to ColWidthsChanged, which would start another fit in the middle
    // of this one. The rollback restores the flag on every way out.
    const QScopedValueRollback<bool> guard(m_adjustingColumnWidthsEnabled, false);
    // The first column keeps its width within 24 and client - 24, and the second takes the rest.
    // With a client width of 300, a line width of 1 and a first column of 290, the widths become
    // 276 and 22.
    if (ColCount() == 2) {
        int v = ColWidths(0);
        if (v <= 23)
            v = 24;
        else if (client - 24 < v)
            v = std::max(client - 24, 24);
        if (ColWidths(0) != v)
            SetColWidths(0, v);
        const int rest = client - v - 2 * GridLineWidth();
        if (ColWidths(1) != rest)
            SetColWidths(1, rest);
        return;
    }
    const int frozen = frozenCols == -1 ? FixedCols() : frozenCols;
    const int line = (Options() & goVertLine) ? 1 : 0;
    int movable = 0, frozenWidth = 0, n = 0;
    for (int c = 0; c < ColCount(); ++c) {
        if (c < frozen) {
            frozenWidth += ColWidths(c) + line;
        } else {
            movable += ColWidths(c) + line;
            ++n;
        }
    }
    const int available = client - frozenWidth;
    if (n == 0 || movable == available)
        return;
    if (movable < available) {
        // Integer division leaves up to n - 1 pixels unused at the right: 47 spare pixels over 3
        // columns add 15 to each and leave 2.
        const int grow = (available - movable) / n;
        for (int c = std::max(0, frozen); c < ColCount(); ++c)
            SetColWidths(c, ColWidths(c) + grow);
    } else {
        const int excess = movable - available;
        // Rounded up so that the columns do fit: an excess of 10 over 3 columns takes 4 from each.
        // The minimum width comes first, though, so very narrow views can still be overrun.
        const int d = excess / n + (excess % n ? 1 : 0);
        for (int c = std::max(0, frozen); c < ColCount(); ++c)
            SetColWidths(c, std::max(ColWidths(c) - d, m_minColWidth));
    }
}

// The flag is false while AdjustColumnWidths is at work, which stops the recursion; the owner's
// handler is still told of the change.
void TwzStringGrid::ColWidthsChanged()
{
    TStringGrid::ColWidthsChanged();
    if (m_autoFit && m_adjustingColumnWidthsEnabled)
        AdjustColumnWidths(-1);
    if (OnColumnSizeChanged)
        CallHandler([this] { OnColumnSizeChanged(this); });
}

void TwzStringGrid::resizeEvent(QResizeEvent *event)
{
    TStringGrid::resizeEvent(event);
    if (m_autoFit)
        AdjustColumnWidths(-1);
}

// A negative col means all non-fixed columns. Does nothing under auto-fit, where the viewport
// decides the widths.
void TwzStringGrid::AutoadjustColWidths(int col)
{
    if (m_autoFit || ColCount() == 0)
        return;
    const int first = col >= 0 ? col : FixedCols();
    const int last = col >= 0 ? col : ColCount() - 1;
    if (first >= ColCount())
        return;
    // Nothing is drawn on this one-pixel image; the canvas only needs a device to measure text
    // with.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    const int client = viewport()->width();
    // Measuring goes through PrepareCellParams, so the text and font are those prepared for
    // painting, not the raw cell contents. Each call overwrites m_cellParams.
    auto measure = [&](int c, int r) {
        QRect rect(0, 0, ColWidths(c), RowHeights(r));
        TGridDrawState state = 0;
        PrepareCellParams(canvas, c, r, rect, state);
        m_cellParams.Bitmap.reset();
        return canvas.TextWidth(m_cellParams.Text);
    };
    for (int c = first; c <= last; ++c) {
        int needed = 0;
        // Only the first header row is measured, with 12 pixels more for a sorted column.
        if (FixedRows() > 0)
            needed = measure(c, 0) + (GetSortDirection(c) != sdNone ? 12 : 0);
        // A data cell asks for at most client - 8, so one long text cannot push the column past
        // the view. With a client width of 500, a sorted header of 40 asks for 52 and a text of 90
        // for 98, and the column becomes 98 + 6 = 104.
        for (int r = FixedRows(); r < RowCount(); ++r)
            needed = std::max(needed, std::min(measure(c, r) + 8, client - 8));
        SetColWidths(c, std::min(needed + 6, ScreenWidthOf(this) - 10));
    }
}

// Simpler than AutoadjustColWidths: it covers fixed columns and rows too and measures the stored
// text in the grid's own font, without the cell handlers. No column gets narrower than 15.
void TwzStringGrid::AutoSizeCols()
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font = FontFromQFont(font(), FontColor());
    for (int c = 0; c < ColCount(); ++c) {
        int widest = 10;
        for (int r = 0; r < RowCount(); ++r)
            widest = std::max(widest, canvas.TextWidth(Cells(c, r)));
        SetColWidths(c, widest + 5);
    }
}

// --- sizing from data rows and the own feedback lines -----------------------

void TwzStringGrid::CalcSizingState(int x, int y, TGridState &state, int &index, int &sizingPos, int &sizingOfs)
{
    TGridCoord cell = MouseCoord(x, y);
    // A point just right of the last column lies in no cell; looking 3 pixels to the left lets
    // that column's border be caught as well.
    if (cell.X < 0 || cell.Y < 0)
        cell = MouseCoord(x - 3, y);
    const QRect rect = cell.X >= 0 && cell.Y >= 0 ? CellRect(cell.X, cell.Y) : QRect();
    // Data rows are handled here, and only within 3 pixels of a cell's side edge. Header rows and
    // the inside of cells are left to the base.
    if (cell.Y >= FixedRows() && !rect.isEmpty()) {
        const int right = rect.left() + rect.width();
        if (x > right - 3 || x < rect.left() + 3) {
            // These are the answers for the early returns below; a point near an edge never falls
            // through to the base.
            state = gsNormal;
            index = -1;
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // The fixed columns cannot be sized from a data row. In a right-to-left layout they
            // lie at the right, so the test is mirrored.
            const bool beyondFixed = rtl ? x < viewport()->width() - FixedWidth() : x > FixedWidth();
            if (!(Options() & goColSizing) || !beyondFixed)
                return;
            const int lineWidth = LineWidth(false, true);
            // The catching zone is at least 7 pixels wide, laid around the border. For a 1-pixel
            // line back is 3, so x may run from border - 3 to border + 4.
            const int range = std::max(lineWidth, 7);
            const int back = lineWidth <= 6 ? (7 - lineWidth) / 2 : 0;
            for (int c = 0; c < ColCount(); ++c) {
                const int left = ColumnLeft(c);
                if (left < 0)
                    continue;
                if (left > viewport()->width())
                    break;
                const int border = left + ColWidths(c) + LineWidth(c < FixedCols(), true);
                if (x >= border - back && x <= border - back + range) {
                    state = gsColSizing;
                    index = c;
                    sizingPos = border;
                    // The distance from pointer to border, handed on with the position so that a
                    // drag can allow for not having hit the border exactly.
                    sizingOfs = border - x;
                    return;
                }
            }
            return;
        }
    }
    TStringGrid::CalcSizingState(x, y, state, index, sizingPos, sizingOfs);
}

void TwzStringGrid::PaintOver(TCanvas &canvas)
{
    TStringGrid::PaintOver(canvas);
    if (!m_selfSizingAndMoving)
        return;
    // The sizing line ends below the last row.
    int bottom = FixedHeight();
    // Adding stops once the sum passes the viewport, so the cost depends on the visible rows and
    // not on the row count.
    for (int r = TopRow(); r < RowCount() && bottom <= viewport()->height(); ++r)
        bottom += RowHeights(r) + LineWidth(false, false);
    PaintOwnLines(canvas, std::min(bottom, viewport()->height()));
}

// --- header presses ---------------------------------------------------------

void TwzStringGrid::CanPressFixedCell(int col, int row, bool &allow)
{
    if (OnCanPressFixedCell)
        CallHandler([&] { OnCanPressFixedCell(this, col, row, allow); });
}

// A press is tried in order as a press on a data cell, on a sizing border and on a header cell;
// whatever is left goes to the base.
void TwzStringGrid::mousePressEvent(QMouseEvent *event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (m_hintWindow)
        m_hintWindow->hide();
    const QPoint pos = event->position().toPoint();
    if (OnMouseDown)
        CallHandler([&] { OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y()); });
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    const bool left = event->button() == Qt::LeftButton;
    bool pressedTwice = false;
    // Columns of 13 pixels or less skip this step, as do read-only grids, and go straight to the
    // sizing test.
    if (left && cell.X >= FixedCols() && cell.Y >= FixedRows() && !m_readOnly && ColWidths(cell.X) > 13) {
        // The base comes first, so the cell is already current when CheckboxPress looks at it.
        TStringGrid::mousePressEvent(event);
        if (CheckboxPress(event, cell))
            return;
        pressedTwice = true;
    }
    TGridState sizing = gsNormal;
    int index = -1, sizingPos = 0, sizingOfs = 0;
    // Tested before the header press, so that a press on a border between two headers sizes the
    // column instead of clicking it.
    CalcSizingState(pos.x(), pos.y(), sizing, index, sizingPos, sizingOfs);
    if (sizing != gsNormal) {
        TStringGrid::mousePressEvent(event);
        // The own line is started only if the base really went into column sizing; it may have
        // judged the press differently.
        if (m_selfSizingAndMoving && GridState() == gsColSizing)
            StartOwnSizing(index, sizingPos, sizingOfs);
        return;
    }
    if (left && cell.X >= 0 && cell.Y >= 0 && cell.Y < FixedRows() && (Options() & goFixedRowClick)) {
        bool allow = true;
        CanPressFixedCell(cell.X, cell.Y, allow);
        if (allow) {
            // From here the grid follows the press itself and the base has not heard of it, which
            // is why mouseMoveEvent may have to hand it over later.
            StartFixedPress(cell, pos.x(), pos.y());
            return;
        }
        // A header that may not be pressed can still be dragged: the base gets the press and may
        // begin a column move.
        TStringGrid::mousePressEvent(event);
        if (m_selfSizingAndMoving && GridState() == gsColMoving)
            StartOwnMove(cell.X);
        return;
    }
    // A cell pressed above has been made current, and the grid may have
    // scrolled to show it whole: pressing again at the same point would
    // make the row below it current instead.
    if (!pressedTwice)
        TStringGrid::mousePressEvent(event);
    // The second pass over a cell that is current now opens its editor.
    if (pressedTwice && (Options() & goEditing) && cell.X == Col() && cell.Y == Row()
        && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        ShowEditor();
}

void TwzStringGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int x = pos.x(), y = pos.y();
    if (FixedPressFollowed()) {
        TrackFixedPress(x, y);
        const TGridCoord cell = MouseCoord(x, y);
        // A followed press may become a column drag only while the pointer stays in the row where
        // it began.
        const bool canDrag = (Options() & goColMoving) && cell.Y == FixedPressCell().Y;
        // The callback gives the base the press it never received, without which it would have no
        // move to carry on.
        if (FixedPressToColumnDrag(event, canDrag, m_selfSizingAndMoving,
                                   [this](QMouseEvent *press) { TStringGrid::mousePressEvent(press); }))
            return;
        // While the press is still followed, neither the base nor the cursor code below reacts to
        // the movement.
        if (FixedPressFollowed())
            return;
    }
    if (m_selfSizingAndMoving)
        FollowOwnLines(event);
    if (event->buttons() & Qt::LeftButton) {
        TStringGrid::mouseMoveEvent(event);
        return;
    }
    TGridState sizing = gsNormal;
    int index = -1, sizingPos = 0, sizingOfs = 0;
    // Looked up only when the grid is idle, so the cursor does not promise sizing during another
    // operation.
    if (GridState() == gsNormal)
        CalcSizingState(x, y, sizing, index, sizingPos, sizingOfs);
    viewport()->setCursor(sizing == gsColSizing ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TwzStringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (FixedPressFollowed() && FixedPressCell().X >= 0) {
        const TGridCoord pressed = FixedPressCell();
        const TGridCoord cell = MouseCoord(pos.x(), pos.y());
        // It counts as a click only when the button is released over the header cell that was
        // pressed, inside the viewport.
        const bool inside = cell == pressed && cell.Y < FixedRows() && viewport()->rect().contains(pos);
        // The press is ended before the click is reported, so a handler that looks at the grid
        // finds no press in progress.
        StopFixedPress();
        if (inside) {
            // The modifiers are held for the length of the click only, for code that
            // FixedCellClick reaches.
            m_clickModifiers = event->modifiers();
            FixedCellClick(pressed.X, pressed.Y);
            m_clickModifiers = Qt::NoModifier;
        }
    }
    // Read before the base handles the release, because that may end the state EndOwnLines has to
    // know about.
    const TGridState state = GridState();
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    if ((Options() & goFixedRowClick) && cell.Y >= 0 && cell.Y < FixedRows()) {
        // The grid clicks its header cells itself.
        const TGridOptions options = Options();
        // The destructor puts the options back at the end of this block, also when the release
        // leaves by an exception.
        struct Restore {
            TwzStringGrid *grid;
            TGridOptions options;
            ~Restore() { grid->SetOptions(options); }
        } restore{this, options};
        SetOptions(options & ~goFixedRowClick);
        TStringGrid::mouseReleaseEvent(event);
    } else {
        TStringGrid::mouseReleaseEvent(event);
    }
    if (m_selfSizingAndMoving)
        EndOwnLines(state);
}

void TwzStringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int x = pos.x(), y = pos.y();
    if (isEnabled() && FixedRows() > 0 && event->button() == Qt::LeftButton
        && (m_extraOptions & egoColAutosizing)) {
        TGridCoord cell = MouseCoord(x, y);
        // Just past the last header there is no cell, so the point 4 pixels to the left is tried
        // to reach that column's border.
        if ((cell.X < 0 || cell.Y < 0) && x > 4 && y > 0)
            cell = MouseCoord(x - 4, y);
        if (cell.X >= FixedCols() && cell.Y >= 0 && cell.Y < FixedRows()) {
            const QRect rect = CellRect(cell.X, cell.Y);
            int hit = -1;
            // For a cell at left 100 and 80 wide, x from 176 up means this column and x up to 104
            // the one before it. The first non-fixed column has only a fixed one before it, so its
            // left edge does not count.
            if (x >= rect.left() + rect.width() - 4)
                hit = cell.X;
            else if (x <= rect.left() + 4 && cell.X > FixedCols())
                hit = cell.X - 1;
            if (hit >= 0) {
                // With Ctrl held, all non-fixed columns are fitted at once.
                AutoadjustColWidths((event->modifiers() & Qt::ControlModifier) ? -1 : hit);
                return;
            }
        }
    }
    TStringGrid::mouseDoubleClickEvent(event);
}

void TwzStringGrid::wheelEvent(QWheelEvent *event)
{
    if (!isEnabled()) {
        // Ignoring the event lets Qt offer it to the parent widget, so a disabled grid does not
        // block scrolling around it.
        event->ignore();
        return;
    }
    if ((m_extraOptions & egoIntelliChangeRowHeights) && (event->modifiers() & Qt::ShiftModifier)) {
        // Some platforms turn a wheel with Shift into a sideways one.
        const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
        if (delta != 0)
            ChangeRowHeightFactor(delta < 0);
        // Accepted even when the delta is 0, so a wheel turn with Shift never scrolls the grid in
        // this mode.
        event->accept();
        return;
    }
    TStringGrid::wheelEvent(event);
}

// --- cell hints ---------------------------------------------------------------

bool TwzStringGrid::ShowCellHint(QPoint pos)
{
    // The widget's own tool tip is the starting text; the handler may replace it, and the cell's
    // text is used only if the hint is empty.
    QString hint = toolTip();
    if (!m_cellHints)
        return false;
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    // Header cells get no hint here, and protected ones must not, as the hint would show their
    // text in the clear.
    if (cell.X < 0 || cell.Y < FixedRows() || IsCellProtected(cell.X, cell.Y))
        return false;
    const QString text = Cells(cell.X, cell.Y);
    const QRect rect = CellRect(cell.X, cell.Y);
    if (rect.isEmpty())
        return false;
    TFont font = FontFromQFont(this->font(), FontColor());
    TCellNoteStyle note = cnsNone;
    // The handler is asked as for painting, but only the font and the note style are taken back; a
    // text it changes is not used for the hint.
    if (OnGetCellParams) {
        TCellParams &p = m_cellParams;
        p.NoteStyle = cnsNone;
        p.Text = text;
        p.Font = font;
        p.Rect = rect;
        CallHandler([&] { OnGetCellParams(this, cell.X, cell.Y, p); });
        p.Bitmap.reset();
        if (!text.isEmpty())
            font = p.Font;
        note = p.NoteStyle;
    }
    auto raise = [&](bool isNote, TCellNoteStyle style) {
        if (OnGetCellHint)
            CallHandler([&] { OnGetCellHint(this, cell.X, cell.Y, isNote, style, hint); });
    };
    const QFontMetrics metrics(font.toQFont(96));
    const int a = DefaultRowHeight() / 3 + 1;
    const int right = rect.left() + rect.width();
    bool noteHint = false;
    QString data;
    if (note != cnsNone) {
        // The note's zone is the top right corner of the cell. For a default row height of 24, a
        // is 9 and the zone reaches 17 pixels left from the right edge and 17 down from the top.
        const bool inZone = pos.x() >= right - 2 * a + 1 && pos.y() <= rect.top() + 2 * a - 1;
        raise(inZone, inZone ? note : cnsNone);
        // Without a text from the tool tip or the handler there is nothing to show for the note.
        noteHint = inZone && !hint.isEmpty();
    } else {
        raise(false, cnsNone);
        if (hint.isEmpty() && !text.isEmpty()) {
            const int width = metrics.horizontalAdvance(text);
            // In a two-column grid the first column's hint joins both cells, and it appears when
            // either text is wider than its column.
            if (ColCount() == 2 && cell.X == 0) {
                QString value = Cells(1, cell.Y);
                if (!value.isEmpty()
                    && (width > ColWidths(0) || metrics.horizontalAdvance(value) > ColWidths(1))) {
                    while (value.endsWith(QLatin1Char(' ')))
                        value.chop(1);
                    hint = text + QStringLiteral(" : ") + value;
                    // The separator is passed to CalcHintRect along with the joined text.
                    data = QStringLiteral(" : ");
                }
            } else if (RowHeights(cell.Y) <= DefaultRowHeight() && width > ColWidths(cell.X)) {
                // A cut-off text is shown in full, but only for rows no higher than the default.
                hint = text;
            }
        }
    }
    if (hint.isEmpty())
        return false;
    // Made at the first hint and used again for later ones, so the other methods test the pointer
    // before hiding it.
    if (!m_hintWindow)
        m_hintWindow = new TwzHint(this);
    QPoint at;
    if (noteHint) {
        data = QStringLiteral("CellNoteStyle:") + CellNoteStyleToText(note);
        // Placed below the note's zone so as not to cover it: with a at 9, the hint starts 26
        // pixels left of the right edge and 27 below the top.
        at = QPoint(right - 3 * a + 1, rect.top() + 3 * a);
    } else {
        // Over the cell's own text.
        at = QPoint(rect.left() + 2, rect.top() + 1);
    }
    QRect hintRect = m_hintWindow->CalcHintRect(ScreenWidthOf(this), hint, data);
    // Only the size of the calculated rectangle is kept; its corner is moved to the chosen point
    // in screen coordinates.
    hintRect.moveTopLeft(viewport()->mapToGlobal(at));
    m_hintWindow->ActivateHint(hintRect, hint);
    return true;
}

bool TwzStringGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        if (ShowCellHint(static_cast<QHelpEvent *>(event)->pos()))
            return true;
        // No hint belongs to the new position, so one left from another cell is taken away before
        // the base handles the event.
        if (m_hintWindow)
            m_hintWindow->hide();
    } else if (event->type() == QEvent::Leave && m_hintWindow) {
        m_hintWindow->hide();
    }
    return TStringGrid::viewportEvent(event);
}

} // namespace tabulix
