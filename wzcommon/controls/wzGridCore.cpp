/*
 * Keeps a scrollable grid with optional fixed columns and rows, and handles its painting,
 * selection, in-place editing and input. The lengths of two size lists are the column and row
 * counts; cell positions are summed from them on demand, starting at m_leftCol and m_topRow, so
 * scrolling goes by whole cells. Keys, wheel and cell presses move the current cell through
 * FocusCell, which asks SelectCell, stores the editor's text, scrolls and repaints. Code that
 * changes sizes or counts has to call UpdateScrollBars afterwards. The last methods follow header
 * presses and draw separate sizing and move lines.
 */
#include "wzcommon/controls/wzGridCore.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace tabulix {

namespace {

// Moves an element of a list from one index to another.
template <class T>
void moveItem(QList<T> &list, int from, int to)
{
    if (from < 0 || to < 0 || from >= list.size() || to >= list.size() || from == to)
        return;
    list.move(from, to);
}

} // namespace

TCustomGrid::TCustomGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    m_colWidths = QList<int>(5, m_defaultColWidth);
    m_rowHeights = QList<int>(5, m_defaultRowHeight);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves with no button down would not arrive, and the cursor could not
    // change over a column border.
    viewport()->setMouseTracking(true);
    // Paint fills the whole viewport itself, so a background fill before it would be wasted work.
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    UpdateScrollBars();
}

TCustomGrid::~TCustomGrid() = default;

// Changes the count by resizing the width list; new columns get the default width. The editor is
// hidden without storing its text. The fixed count is cut so that at least one scrolling column
// remains: going from 5 columns with 3 fixed to 2 leaves 1 fixed and puts the current column at 1.
// SizeChanged comes after the clamping, so overrides see a valid state, and it receives the old
// counts.
void TCustomGrid::SetColCount(int count)
{
    count = std::max(0, count);
    if (count == ColCount())
        return;
    const int oldCols = ColCount(), oldRows = RowCount();
    HideEditor();
    m_colWidths.resize(count, m_defaultColWidth);
    m_fixedCols = std::min(m_fixedCols, std::max(0, count - 1));
    m_col = std::clamp(m_col, std::min(m_fixedCols, count - 1), std::max(0, count - 1));
    m_anchorCol = std::clamp(m_anchorCol, 0, std::max(0, count - 1));
    ClampTopLeft();
    SizeChanged(oldCols, oldRows);
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetRowCount(int count)
{
    count = std::max(0, count);
    if (count == RowCount())
        return;
    const int oldCols = ColCount(), oldRows = RowCount();
    HideEditor();
    m_rowHeights.resize(count, m_defaultRowHeight);
    m_fixedRows = std::min(m_fixedRows, std::max(0, count - 1));
    // The inner min keeps the lower bound from passing the upper one when the count is 0: the
    // range is then -1 to 0, while std::clamp needs its bounds in order.
    m_row = std::clamp(m_row, std::min(m_fixedRows, count - 1), std::max(0, count - 1));
    m_anchorRow = std::clamp(m_anchorRow, 0, std::max(0, count - 1));
    ClampTopLeft();
    SizeChanged(oldCols, oldRows);
    UpdateScrollBars();
    InvalidateGrid();
}

// The limit of one less than the column count leaves a column to scroll. The current cell and the
// anchor are pushed out of the fixed part, since FocusCell and Selection count on both lying to
// its right.
void TCustomGrid::SetFixedCols(int count)
{
    count = std::clamp(count, 0, std::max(0, ColCount() - 1));
    if (count == m_fixedCols)
        return;
    m_fixedCols = count;
    m_col = std::max(m_col, count);
    m_anchorCol = std::max(m_anchorCol, count);
    ClampTopLeft();
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetFixedRows(int count)
{
    count = std::clamp(count, 0, std::max(0, RowCount() - 1));
    if (count == m_fixedRows)
        return;
    m_fixedRows = count;
    m_row = std::max(m_row, count);
    m_anchorRow = std::max(m_anchorRow, count);
    ClampTopLeft();
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultColWidth(int width)
{
    m_defaultColWidth = std::max(0, width);
    // Overwrites the widths set one by one through SetColWidths as well.
    m_colWidths.fill(m_defaultColWidth);
    ColWidthsChanged();
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultRowHeight(int height)
{
    m_defaultRowHeight = std::max(0, height);
    m_rowHeights.fill(m_defaultRowHeight);
    RowHeightsChanged();
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= ColCount() || width == m_colWidths[col])
        return;
    // A negative width becomes 0, which leaves the column in place but with no room for its cell.
    m_colWidths[col] = std::max(0, width);
    ColWidthsChanged();
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetRowHeights(int row, int height)
{
    if (row < 0 || row >= RowCount() || height == m_rowHeights[row])
        return;
    m_rowHeights[row] = std::max(0, height);
    RowHeightsChanged();
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetGridLineWidth(int width)
{
    width = std::max(0, width);
    if (width == m_gridLineWidth)
        return;
    m_gridLineWidth = width;
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetOptions(TGridOptions options)
{
    if (options == m_options)
        return;
    m_options = options;
    // Row selection and editing exclude each other; CanEditShow refuses to open the editor in this
    // mode, so one already open has to go too.
    if (m_options & goRowSelect)
        HideEditor();
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    InvalidateGrid();
}

void TCustomGrid::SetFixedColor(TColor color)
{
    if (color == m_fixedColor)
        return;
    m_fixedColor = color;
    InvalidateGrid();
}

void TCustomGrid::SetFontColor(TColor color)
{
    if (color == m_fontColor)
        return;
    m_fontColor = color;
    InvalidateGrid();
}

void TCustomGrid::SetDrawingStyle(TGridDrawingStyle style)
{
    if (style == m_drawingStyle)
        return;
    m_drawingStyle = style;
    InvalidateGrid();
}

// The one place that turns the line options into pixels. A line switched off has width 0, so
// positions, hit tests and painting close the gap together.
int TCustomGrid::LineWidth(bool fixed, bool vertical) const
{
    const TGridOption option = fixed ? (vertical ? goFixedVertLine : goFixedHorzLine)
                                     : (vertical ? goVertLine : goHorzLine);
    return (m_options & option) ? m_gridLineWidth : 0;
}

// Includes the line after the last fixed column, so the result is also where the first scrolled
// column starts: two fixed columns of 64 with lines of 1 give 130.
int TCustomGrid::FixedWidth() const
{
    int x = 0;
    for (int c = 0; c < m_fixedCols && c < ColCount(); ++c)
        x += m_colWidths[c] + LineWidth(true, true);
    return x;
}

int TCustomGrid::FixedHeight() const
{
    int y = 0;
    for (int r = 0; r < m_fixedRows && r < RowCount(); ++r)
        y += m_rowHeights[r] + LineWidth(true, false);
    return y;
}

// Returns -1 for a column that does not exist or is scrolled off to the left, so callers test for
// a negative value before using the result. With a fixed width of 65 and m_leftCol at 3, column 3
// is at 65 and column 2 gives -1.
int TCustomGrid::ColumnLeft(int col) const
{
    if (col < 0 || col >= ColCount())
        return -1;
    if (col < m_fixedCols) {
        int x = 0;
        for (int c = 0; c < col; ++c)
            x += m_colWidths[c] + LineWidth(true, true);
        return x;
    }
    if (col < m_leftCol)
        return -1;
    // Past the viewport's edge the exact place does not matter: stopping
    // there keeps work on cells of long grids independent of their index.
    int x = FixedWidth();
    const int limit = viewport()->width();
    for (int c = m_leftCol; c < col && x <= limit; ++c)
        x += m_colWidths[c] + LineWidth(false, true);
    return x;
}

int TCustomGrid::RowTop(int row) const
{
    if (row < 0 || row >= RowCount())
        return -1;
    if (row < m_fixedRows) {
        int y = 0;
        for (int r = 0; r < row; ++r)
            y += m_rowHeights[r] + LineWidth(true, false);
        return y;
    }
    if (row < m_topRow)
        return -1;
    int y = FixedHeight();
    const int limit = viewport()->height();
    for (int r = m_topRow; r < row && y <= limit; ++r)
        y += m_rowHeights[r] + LineWidth(false, false);
    return y;
}

// Empty unless the cell's top left corner lies in the viewport. A cell cut off at the right or
// bottom keeps its full size, and the grid lines are not part of the rectangle.
QRect TCustomGrid::CellRect(int col, int row) const
{
    const int x = ColumnLeft(col), y = RowTop(row);
    if (x < 0 || y < 0 || x >= viewport()->width() || y >= viewport()->height())
        return QRect();
    return QRect(x, y, m_colWidths[col], m_rowHeights[row]);
}

// Finds column and row independently, so a point to the right of the last column can still have a
// valid row and an X of -1. A line counts as part of the cell to its left or above it. The fixed
// part is searched from index 0 and the rest from the first scrolled index, which is why
// scrolled-off cells are not found.
TGridCoord TCustomGrid::MouseCoord(int x, int y) const
{
    TGridCoord result{-1, -1};
    auto findCol = [&](int from, int to, int start, bool fixed) {
        int left = start;
        for (int c = from; c < to; ++c) {
            const int right = left + m_colWidths[c] + LineWidth(fixed, true);
            if (x >= left && x < right)
                return c;
            left = right;
            if (left > viewport()->width())
                break;
        }
        return -1;
    };
    auto findRow = [&](int from, int to, int start, bool fixed) {
        int top = start;
        for (int r = from; r < to; ++r) {
            const int bottom = top + m_rowHeights[r] + LineWidth(fixed, false);
            if (y >= top && y < bottom)
                return r;
            top = bottom;
            if (top > viewport()->height())
                break;
        }
        return -1;
    };
    result.X = x < FixedWidth() ? findCol(0, m_fixedCols, 0, true) : findCol(m_leftCol, ColCount(), FixedWidth(), false);
    result.Y = y < FixedHeight() ? findRow(0, m_fixedRows, 0, true) : findRow(m_topRow, RowCount(), FixedHeight(), false);
    return result;
}

// Counts the scrolled rows that fit completely, where the line under the last one may fall
// outside. With no fixed rows, rows of 24, lines of 1 and a height of 99, the fourth row ends at
// 100, equal to the limit of 99 + 1, and the result is 4.
int TCustomGrid::VisibleRowCount() const
{
    int y = FixedHeight(), count = 0;
    for (int r = m_topRow; r < RowCount(); ++r) {
        y += m_rowHeights[r] + LineWidth(false, false);
        if (y > viewport()->height() + LineWidth(false, false))
            break;
        ++count;
    }
    return count;
}

int TCustomGrid::VisibleColCount() const
{
    int x = FixedWidth(), count = 0;
    for (int c = m_leftCol; c < ColCount(); ++c) {
        x += m_colWidths[c] + LineWidth(false, true);
        if (x > viewport()->width() + LineWidth(false, true))
            break;
        ++count;
    }
    return count;
}

namespace {

// The first scrolled index from which the rest of the sizes fit the room.
int lastStart(const QList<int> &sizes, int fixedCount, int line, int room)
{
    // Adds sizes from the end backwards until the room is used up. Ten rows of 20 with lines of 1
    // in a room of 100 reach 84 after four rows and 105 after five, over the limit of 101, so the
    // last start is row 6.
    int used = 0;
    int start = int(sizes.size());
    for (int i = int(sizes.size()) - 1; i >= fixedCount; --i) {
        used += sizes[i] + line;
        if (used > room + line)
            break;
        start = i;
    }
    // If not even the last item fits, start is still the list's size and the min brings it back to
    // the last item; the max covers an empty list.
    return std::max(fixedCount, std::min(start, int(sizes.size()) - 1));
}

} // namespace

// Holds the first scrolled row and column between the end of the fixed part and the last start
// that still fills the view. When everything fits, this puts them back at the first scrolled cell.
void TCustomGrid::ClampTopLeft()
{
    const int maxTop = lastStart(m_rowHeights, m_fixedRows, LineWidth(false, false),
                                 viewport()->height() - FixedHeight());
    const int maxLeft = lastStart(m_colWidths, m_fixedCols, LineWidth(false, true),
                                  viewport()->width() - FixedWidth());
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, maxTop));
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, maxLeft));
}

void TCustomGrid::UpdateScrollBars()
{
    // Changing range or value makes Qt call scrollContentsBy; the flag stops half-updated bar
    // values from being written back into m_topRow and m_leftCol.
    m_updatingScrollBars = true;
    const int maxTop = lastStart(m_rowHeights, m_fixedRows, LineWidth(false, false),
                                 viewport()->height() - FixedHeight());
    const int maxLeft = lastStart(m_colWidths, m_fixedCols, LineWidth(false, true),
                                  viewport()->width() - FixedWidth());
    verticalScrollBar()->setRange(0, std::max(0, maxTop - m_fixedRows));
    verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
    // The bars count from the first scrolled cell, so the fixed count is taken off here and added
    // again in scrollContentsBy.
    verticalScrollBar()->setValue(m_topRow - m_fixedRows);
    horizontalScrollBar()->setRange(0, std::max(0, maxLeft - m_fixedCols));
    horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
    horizontalScrollBar()->setValue(m_leftCol - m_fixedCols);
    m_updatingScrollBars = false;
}

// Accepts values outside the range, as the page keys pass them, and lets ClampTopLeft correct
// them. TopLeftChanged follows only if the row really changed after clamping.
void TCustomGrid::SetTopRow(int row)
{
    const int old = m_topRow;
    m_topRow = row;
    ClampTopLeft();
    if (m_topRow == old)
        return;
    UpdateScrollBars();
    TopLeftChanged();
}

void TCustomGrid::SetLeftCol(int col)
{
    const int old = m_leftCol;
    m_leftCol = col;
    ClampTopLeft();
    if (m_leftCol == old)
        return;
    UpdateScrollBars();
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged()
{
    // The editor is a child of the viewport and does not scroll with the painted cells, so it is
    // moved after its cell; a cell scrolled out of view gives an empty rectangle.
    if (m_editor && m_editor->isVisible())
        m_editor->setGeometry(EditorRect());
    InvalidateGrid();
    if (OnTopLeftChanged)
        CallHandler([this] { OnTopLeftChanged(this); });
}

// Ignores the pixel distances and reads the bars as cell indexes. While the vertical bar agrees
// with m_topRow, SetTopRow returns before UpdateScrollBars could put a moved horizontal bar back
// to the old column.
void TCustomGrid::scrollContentsBy(int, int)
{
    if (m_updatingScrollBars)
        return;
    SetTopRow(m_fixedRows + verticalScrollBar()->value());
    SetLeftCol(m_fixedCols + horizontalScrollBar()->value());
}

void TCustomGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Clamping comes first, because a larger viewport holds more cells and the old top row may now
    // lie past the last start.
    ClampTopLeft();
    UpdateScrollBars();
}

// Scrolls as little as needed to show the cell, each direction on its own. Fixed cells are in view
// anyway, so their index causes no scrolling.
void TCustomGrid::MakeVisible(int col, int row)
{
    if (row >= m_fixedRows) {
        if (row < m_topRow) {
            SetTopRow(row);
        } else {
            // The first top row (not above the current one) that shows the
            // row's bottom: found walking up from the row, so that a jump
            // far down costs a screenful of rows and not all those between.
            const int line = LineWidth(false, false);
            const int limit = viewport()->height() + line;
            int top = row;
            int bottom = FixedHeight() + m_rowHeights[row] + line;
            while (top > m_topRow && bottom + m_rowHeights[top - 1] + line <= limit) {
                --top;
                bottom += m_rowHeights[top] + line;
            }
            // With a height of 100, rows of 24 and lines of 1, going from top row 0 to row 10
            // walks back to row 7, where the bottom is 100 against a limit of 101. A row already
            // in view walks back to m_topRow and nothing scrolls; a row taller than the view goes
            // to the top.
            SetTopRow(bottom > limit ? row : top);
        }
    }
    if (col >= m_fixedCols) {
        if (col < m_leftCol) {
            SetLeftCol(col);
        } else {
            const int line = LineWidth(false, true);
            const int limit = viewport()->width() + line;
            int left = col;
            int right = FixedWidth() + m_colWidths[col] + line;
            while (left > m_leftCol && right + m_colWidths[left - 1] + line <= limit) {
                --left;
                right += m_colWidths[left] + line;
            }
            SetLeftCol(right > limit ? col : left);
        }
    }
}

// Puts the anchor and the current cell in order, so the result has Left <= Right and Top <= Bottom
// whichever way the range was extended. Row selection widens it to the columns after the fixed
// ones.
TGridRect TCustomGrid::Selection() const
{
    TGridRect r{std::min(m_col, m_anchorCol), std::min(m_row, m_anchorRow), std::max(m_col, m_anchorCol),
                std::max(m_row, m_anchorRow)};
    if (m_options & goRowSelect) {
        r.Left = m_fixedCols;
        r.Right = ColCount() - 1;
    }
    return r;
}

// Left and Top become the anchor, Right and Bottom the current cell. Unlike FocusCell it does not
// clamp, ask SelectCell or scroll, so the caller has to pass cells that exist.
void TCustomGrid::SetSelection(const TGridRect &rect)
{
    const TGridRect old = Selection();
    m_anchorCol = rect.Left;
    m_anchorRow = rect.Top;
    m_col = rect.Right;
    m_row = rect.Bottom;
    if (!(old == Selection()))
        SelectionMoved(old);
    InvalidateGrid();
}

void TCustomGrid::SelectionMoved(const TGridRect &)
{
}

// Without a handler the answer is yes; a handler refuses the move by setting canSelect to false.
bool TCustomGrid::SelectCell(int col, int row)
{
    bool canSelect = true;
    if (OnSelectCell)
        CallHandler([&] { OnSelectCell(this, col, row, canSelect); });
    return canSelect;
}

// The common way to move the current cell. moveAnchor false keeps the anchor where it is and so
// extends the selection, provided goRangeSelect is on. The order matters: the veto comes before
// anything changes, and the editor's text is stored while m_col and m_row still name the old cell.
void TCustomGrid::FocusCell(int col, int row, bool moveAnchor)
{
    if (ColCount() == 0 || RowCount() == 0)
        return;
    // Callers may pass targets past the ends, such as a page beyond the last row. The bounds are
    // in order because the setters keep the fixed counts below the totals.
    col = std::clamp(col, m_fixedCols, ColCount() - 1);
    row = std::clamp(row, m_fixedRows, RowCount() - 1);
    if (col == m_col && row == m_row && (!moveAnchor || (m_anchorCol == col && m_anchorRow == row)))
        return;
    if (!SelectCell(col, row))
        return;
    commitEditor();
    // Read before HideEditor, so that an editor open on the old cell is opened again on the new
    // one.
    const bool editing = EditorMode();
    HideEditor();
    const TGridRect old = Selection();
    m_col = col;
    m_row = row;
    if (moveAnchor || !(m_options & goRangeSelect)) {
        m_anchorCol = col;
        m_anchorRow = row;
    }
    MakeVisible(col, row);
    if (!(old == Selection()))
        SelectionMoved(old);
    InvalidateGrid();
    if (editing || (m_options & goAlwaysShowEditor))
        ShowEditor();
}

// Moves the width, then lets ColumnMoved handle whatever else belongs to the column. Moving 1 to 3
// shifts the former columns 2 and 3 one place to the left. The editor goes first, since its cell
// may now show another column.
void TCustomGrid::MoveColumn(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= ColCount() || toIndex >= ColCount() || fromIndex == toIndex)
        return;
    HideEditor();
    moveItem(m_colWidths, fromIndex, toIndex);
    ColumnMoved(fromIndex, toIndex);
    InvalidateGrid();
}

void TCustomGrid::MoveRow(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= RowCount() || toIndex >= RowCount() || fromIndex == toIndex)
        return;
    HideEditor();
    moveItem(m_rowHeights, fromIndex, toIndex);
    RowMoved(fromIndex, toIndex);
    InvalidateGrid();
}

void TCustomGrid::InvalidateCell(int col, int row)
{
    const QRect r = CellRect(col, row);
    // Grown by a pixel at the left and top and by the line width at the right and bottom, so that
    // lines and drawing at the cell's edge are renewed too.
    if (!r.isEmpty())
        viewport()->update(r.adjusted(-1, -1, m_gridLineWidth, m_gridLineWidth));
}

void TCustomGrid::InvalidateRow(int row)
{
    const int y = RowTop(row);
    if (y >= 0)
        viewport()->update(QRect(0, y - 1, viewport()->width(), m_rowHeights[row] + 2 + m_gridLineWidth));
}

void TCustomGrid::InvalidateCol(int col)
{
    const int x = ColumnLeft(col);
    if (x >= 0)
        viewport()->update(QRect(x - 1, 0, m_colWidths[col] + 2 + m_gridLineWidth, viewport()->height()));
}

void TCustomGrid::InvalidateGrid()
{
    viewport()->update();
}

// Painting.

bool TCustomGrid::viewportEvent(QEvent *event)
{
    // The viewport's paint event is handled here and reported as done, so painting goes through
    // paintViewport and Paint.
    if (event->type() == QEvent::Paint) {
        paintViewport(static_cast<QPaintEvent *>(event));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TCustomGrid::paintViewport(QPaintEvent *)
{
    TCanvas canvas(viewport());
    canvas.Font = FontFromQFont(font(), m_fontColor);
    Paint(canvas);
}

// Draws the lines at the right and bottom of a cell, just outside its rectangle. Each is
// lengthened by the other's width, so the corner where they meet is filled.
void TCustomGrid::paintLines(TCanvas &canvas, int col, int row, const QRect &cell)
{
    const bool fixed = col < m_fixedCols || row < m_fixedRows;
    const QColor line = ColorToQColor(fixed ? clBtnShadow : clSilver);
    const int vw = LineWidth(fixed, true), hw = LineWidth(fixed, false);
    if (vw > 0)
        canvas.painter().fillRect(QRect(cell.left() + cell.width(), cell.top(), vw, cell.height() + hw), line);
    if (hw > 0)
        canvas.painter().fillRect(QRect(cell.left(), cell.top() + cell.height(), cell.width() + vw, hw), line);
}

void TCustomGrid::Paint(TCanvas &canvas)
{
    const QRect area = viewport()->rect();
    canvas.painter().fillRect(area, ColorToQColor(m_color));
    const TGridRect selection = Selection();
    QList<int> rows, cols;
    for (int r = 0; r < m_fixedRows && r < RowCount(); ++r)
        rows << r;
    // Takes in a row that is partly visible at the bottom, which VisibleRowCount leaves out, and
    // stops at the first row below the viewport.
    for (int r = m_topRow; r < RowCount() && RowTop(r) < area.height(); ++r)
        rows << r;
    for (int c = 0; c < m_fixedCols && c < ColCount(); ++c)
        cols << c;
    for (int c = m_leftCol; c < ColCount() && ColumnLeft(c) < area.width(); ++c)
        cols << c;
    // Lines first: cells may draw over the lines around them.
    for (int r : rows)
        for (int c : cols)
            paintLines(canvas, c, r, QRect(ColumnLeft(c), RowTop(r), m_colWidths[c], m_rowHeights[r]));
    for (int r : rows) {
        for (int c : cols) {
            const QRect cell(ColumnLeft(c), RowTop(r), m_colWidths[c], m_rowHeights[r]);
            TGridDrawState state = 0;
            const bool fixed = c < m_fixedCols || r < m_fixedRows;
            // A fixed cell does not get the selected state, even if a selection set from outside
            // reaches over it.
            if (fixed)
                state |= gdFixed;
            else if (selection.contains(c, r))
                state |= gdSelected;
            if (!fixed && (m_options & goRowSelect) && r >= selection.Top && r <= selection.Bottom)
                state |= gdRowSelected;
            if (c == m_col && r == m_row && hasFocus())
                state |= gdFocused;
            // Pen, brush and font changes made while drawing a cell are undone at RestoreDC and do
            // not reach the next cell.
            canvas.SaveDC();
            if (m_defaultDrawing) {
                TColor back = m_color;
                if (fixed)
                    back = m_fixedColor;
                else if ((state & gdSelected)
                         && (!(state & gdFocused) || (m_options & (goDrawFocusSelected | goRowSelect))))
                    back = clHighlight;
                canvas.painter().fillRect(cell, ColorToQColor(back));
            }
            DrawCell(canvas, c, r, cell, state);
            // Drawn after DrawCell, so the cell's content does not cover it. The rectangle is one
            // pixel smaller because drawRect with a pen of 1 reaches one pixel past the given
            // width and height.
            if (m_defaultDrawing && (state & gdFocused) && !(m_options & goRowSelect)) {
                QPen pen(ColorToQColor(clWindowText), 1, Qt::DotLine);
                canvas.painter().setPen(pen);
                canvas.painter().setBrush(Qt::NoBrush);
                canvas.painter().drawRect(cell.adjusted(0, 0, -1, -1));
            }
            canvas.RestoreDC();
        }
    }
    PaintOver(canvas);
}

void TCustomGrid::DrawCell(TCanvas &canvas, int col, int row, QRect rect, TGridDrawState state)
{
    if (OnDrawCell)
        CallHandler([&] { OnDrawCell(this, canvas, col, row, rect, state); });
}

// Editing.

QString TCustomGrid::GetEditText(int, int)
{
    return QString();
}

void TCustomGrid::SetEditText(int col, int row, const QString &value)
{
    if (OnSetEditText)
        CallHandler([&] { OnSetEditText(this, col, row, value); });
}

// Needs editing switched on, no row selection, and a current cell that exists outside the fixed
// part. This also covers an empty grid.
bool TCustomGrid::CanEditShow()
{
    return (m_options & goEditing) && !(m_options & goRowSelect) && m_col >= m_fixedCols && m_row >= m_fixedRows
        && m_col < ColCount() && m_row < RowCount();
}

QLineEdit *TCustomGrid::CreateEditor()
{
    // As a child of the viewport it shares the coordinates of CellRect and is deleted along with
    // the viewport.
    auto *editor = new QLineEdit(viewport());
    editor->setFrame(false);
    return editor;
}

QRect TCustomGrid::EditorRect() const
{
    return CellRect(m_col, m_row);
}

// Compares with the text last loaded or stored. A hidden editor counts as unmodified, so
// commitEditor has to run before HideEditor or the typed text is dropped.
bool TCustomGrid::EditorModified() const
{
    return m_editor && m_editor->isVisible() && m_editor->text() != m_editorOriginal;
}

void TCustomGrid::ShowEditor()
{
    if (!CanEditShow())
        return;
    // Made on first use and then kept for later cells. The event filter lets the grid see Escape,
    // Enter and the row keys before the line edit does.
    if (!m_editor) {
        m_editor = CreateEditor();
        m_editor->installEventFilter(this);
    }
    m_editor->setGeometry(EditorRect());
    UpdateContents();
    m_editor->show();
    m_editor->setFocus();
}

void TCustomGrid::UpdateContents()
{
    // Remembering the loaded text is what lets EditorModified tell typing from loading, and Escape
    // restore the cell.
    m_editorOriginal = GetEditText(m_col, m_row);
    const int limit = GetEditLimit();
    // A limit of 0 or less stands for no limit of the grid's own; 32767 is also QLineEdit's
    // default.
    m_editor->setMaxLength(limit > 0 ? limit : 32767);
    m_editor->setText(m_editorOriginal);
    m_editor->selectAll();
}

// Takes the editor's present text as stored, so a following commitEditor does not write it a
// second time.
void TCustomGrid::EditorTextStored()
{
    if (m_editor)
        m_editorOriginal = m_editor->text();
}

void TCustomGrid::HideEditor()
{
    if (!m_editor || !m_editor->isVisible())
        return;
    // Asked before hiding, because a hidden widget loses the focus. Passing it back to the grid
    // keeps the keys working after an edit.
    const bool hadFocus = m_editor->hasFocus();
    m_editor->hide();
    if (hadFocus)
        setFocus();
}

void TCustomGrid::SetEditorMode(bool on)
{
    if (on)
        ShowEditor();
    else {
        commitEditor();
        HideEditor();
    }
}

bool TCustomGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            // Back to the cell's text.
            m_editor->setText(m_editorOriginal);
            HideEditor();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            commitEditor();
            HideEditor();
            return true;
        // Stores the text and lets the grid handle the key; FocusCell then reopens the editor on
        // the new cell. Left, Right, Home and End stay with the line edit for moving in the text.
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            commitEditor();
            keyPressEvent(key);
            return true;
        default:
            break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TCustomGrid::commitEditor()
{
    if (!EditorModified())
        return;
    const QString text = m_editor->text();
    // Updated before SetEditText calls the handler, so a commit started from within the handler
    // finds nothing modified and does not store twice.
    m_editorOriginal = text;
    SetEditText(m_col, m_row, text);
}

// Input.

int TCustomGrid::ColumnBorderAt(int x, int y) const
{
    // Borders can be gripped only in the fixed rows, so a grid without them offers no sizing with
    // the mouse.
    if (y >= FixedHeight() || !(m_options & goColSizing))
        return -1;
    for (int c = 0; c < ColCount(); ++c) {
        const int left = ColumnLeft(c);
        if (left < 0)
            continue;
        const int right = left + m_colWidths[c];
        // Two pixels to either side count: a column at 65 with a width of 64 has its border at 129
        // and answers from 127 to 131. Where borders lie close together, the column further left
        // wins.
        if (std::abs(x - right) <= 2)
            return c;
        if (left > x + 2)
            break;
    }
    return -1;
}

void TCustomGrid::CalcSizingState(int x, int y, TGridState &state, int &index, int &sizingPos, int &sizingOfs)
{
    state = gsNormal;
    index = ColumnBorderAt(x, y);
    if (index < 0)
        return;
    state = gsColSizing;
    sizingPos = ColumnLeft(index) + m_colWidths[index];
    // The distance from pointer to border, kept so a line can follow the border and not the
    // pointer: pressing at 127 for a border at 129 gives 2.
    sizingOfs = sizingPos - x;
}

void TCustomGrid::FixedCellClick(int col, int row)
{
    if (OnFixedCellClick)
        CallHandler([&] { OnFixedCellClick(this, col, row); });
}

void TCustomGrid::mousePressEvent(QMouseEvent *event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    TGridState sizing = gsNormal;
    int index = -1, sizingPos = 0, sizingOfs = 0;
    CalcSizingState(pos.x(), pos.y(), sizing, index, sizingPos, sizingOfs);
    // Tested before the cells, so that a press near a border in the header sizes the column and
    // does not count as a click on it.
    if (sizing == gsColSizing && index >= 0 && index < ColCount()) {
        commitEditor();
        HideEditor();
        m_gridState = gsColSizing;
        m_sizingCol = index;
        m_sizingStartX = pos.x();
        m_sizingStartWidth = m_colWidths[index];
        return;
    }
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    if (cell.X >= 0 && cell.Y >= 0 && cell.Y < m_fixedRows) {
        // A header press can start both a column move and a click; the release decides which it
        // was by whether the target column has changed.
        if ((m_options & goColMoving) && cell.X >= m_fixedCols) {
            commitEditor();
            HideEditor();
            m_gridState = gsColMoving;
            m_moveIndex = m_movePos = cell.X;
        }
        if ((m_options & goFixedRowClick) || (cell.X < m_fixedCols && (m_options & goFixedColClick)))
            m_fixedPress = cell;
        return;
    }
    if (cell.X >= 0 && cell.Y >= 0 && cell.X < m_fixedCols && (m_options & goFixedColClick)) {
        m_fixedPress = cell;
        return;
    }
    if (cell.X < m_fixedCols || cell.Y < m_fixedRows || cell.X < 0 || cell.Y < 0)
        return;
    // With Shift the anchor stays, and the selection stretches from it to the pressed cell.
    const bool extend = (event->modifiers() & Qt::ShiftModifier) && (m_options & goRangeSelect);
    FocusCell(cell.X, cell.Y, !extend);
    m_selecting = true;
    m_gridState = gsSelecting;
}

void TCustomGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_sizingCol >= 0) {
        // Worked out from the start of the drag and not step by step, so nothing drifts: a width
        // of 64 pressed at 130 and dragged to 150 becomes 84. ColWidthsChanged waits for the
        // release.
        const int width = std::max(0, m_sizingStartWidth + pos.x() - m_sizingStartX);
        if (width != m_colWidths[m_sizingCol]) {
            m_colWidths[m_sizingCol] = width;
            UpdateScrollBars();
            InvalidateGrid();
        }
        return;
    }
    if (m_gridState == gsColMoving) {
        const TGridCoord cell = MouseCoord(pos.x(), pos.y());
        // Outside the cells X is -1, so this test also keeps the last valid target when the
        // pointer leaves the columns.
        if (cell.X >= m_fixedCols && cell.X != m_movePos) {
            m_movePos = cell.X;
            InvalidateGrid();
        }
        return;
    }
    if (m_selecting && (event->buttons() & Qt::LeftButton) && (m_options & goRangeSelect)) {
        const TGridCoord cell = MouseCoord(pos.x(), pos.y());
        if (cell.X >= m_fixedCols && cell.Y >= m_fixedRows)
            FocusCell(cell.X, cell.Y, false);
        return;
    }
    TGridState sizing = gsNormal;
    int index = -1, sizingPos = 0, sizingOfs = 0;
    CalcSizingState(pos.x(), pos.y(), sizing, index, sizingPos, sizingOfs);
    viewport()->setCursor(sizing == gsColSizing ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TCustomGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The drag state is copied and cleared before handlers run, so code they call finds the grid
    // at rest.
    m_selecting = false;
    const TGridState state = m_gridState;
    m_gridState = gsNormal;
    const TGridCoord pressed = m_fixedPress;
    m_fixedPress = TGridCoord{-1, -1};
    if (m_sizingCol >= 0) {
        m_sizingCol = -1;
        ColWidthsChanged();
        UpdateScrollBars();
        InvalidateGrid();
        return;
    }
    if (state == gsColMoving) {
        const int from = m_moveIndex, to = m_movePos;
        m_moveIndex = m_movePos = -1;
        // A press released over its own column is no move and goes on to the click test below.
        if (from != to) {
            MoveColumn(from, to);
            return;
        }
        InvalidateGrid();
    }
    if (pressed.X >= 0 && event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        const bool clickable = (pressed.Y < m_fixedRows && (m_options & goFixedRowClick))
            || (pressed.X < m_fixedCols && (m_options & goFixedColClick));
        // A click counts only if the button comes up over the cell it went down on, so dragging
        // off the cell cancels it.
        if (clickable && MouseCoord(pos.x(), pos.y()) == pressed)
            FixedCellClick(pressed.X, pressed.Y);
    }
}

void TCustomGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    // The first press of the double click has already made the cell current, unless SelectCell
    // refused; fixed cells do not match.
    if (cell.X == m_col && cell.Y == m_row && (m_options & goEditing))
        ShowEditor();
}

void TCustomGrid::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch is 120, so 240 moves the current cell two rows up. The wheel moves the
    // cell, and the view follows through MakeVisible.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        FocusCell(m_col, m_row - steps, true);
    event->accept();
}

// Most keys just work out a target, which may lie outside the grid, and leave clamping, the veto
// and scrolling to FocusCell at the end.
void TCustomGrid::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool extend = shift && (m_options & goRangeSelect);
    const int page = std::max(1, VisibleRowCount());
    int col = m_col, row = m_row;
    switch (event->key()) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    // In row selection the column has no visible meaning, so Left and Right scroll the view by a
    // column instead.
    case Qt::Key_Left: (m_options & goRowSelect) ? void(SetLeftCol(m_leftCol - 1)) : void(--col); break;
    case Qt::Key_Right: (m_options & goRowSelect) ? void(SetLeftCol(m_leftCol + 1)) : void(++col); break;
    case Qt::Key_PageUp:
        // The view moves first and the cell then by the same number of rows, so the cell keeps its
        // place on the screen while the view is not at an end.
        SetTopRow(m_topRow - page);
        row -= page;
        break;
    case Qt::Key_PageDown:
        SetTopRow(m_topRow + page);
        row += page;
        break;
    case Qt::Key_Home:
        if (ctrl)
            row = m_fixedRows;
        col = m_fixedCols;
        break;
    case Qt::Key_End:
        if (ctrl)
            row = RowCount() - 1;
        col = ColCount() - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!(m_options & goTabs)) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        if (event->key() == Qt::Key_Backtab || shift) {
            // Wraps to the neighbouring row: in a grid of 5 columns, Tab from column 4 goes to the
            // first scrolled column one row down.
            if (--col < m_fixedCols) {
                col = ColCount() - 1;
                --row;
            }
        } else if (++col >= ColCount()) {
            col = m_fixedCols;
            ++row;
        }
        FocusCell(col, row, true);
        return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_options & goEditing) {
            ShowEditor();
            return;
        }
        break;
    default:
        if ((m_options & goEditing) && !event->text().isEmpty() && event->text()[0].isPrint() && !ctrl) {
            ShowEditor();
            // ShowEditor may have refused, hence the test. The typed character replaces the cell's
            // text, while m_editorOriginal still holds the old one, so the edit counts as modified
            // and Escape brings the old text back.
            if (EditorMode())
                m_editor->setText(event->text());
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    FocusCell(col, row, !extend);
}

void TCustomGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The focus mark depends on hasFocus, so the current cell has to be repainted when the focus
    // comes, and again when it goes.
    InvalidateCell(m_col, m_row);
}

void TCustomGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    InvalidateCell(m_col, m_row);
}

// Followed presses and the own lines.

void TCustomGrid::StartFixedPress(const TGridCoord &cell, int x, int y)
{
    m_press.cell = cell;
    m_press.followed = true;
    // Starts as not shown, so that TrackFixedPress sees a change and repaints the cell as pressed.
    m_press.shown = false;
    m_press.oldX = x;
    m_press.oldY = y;
    TrackFixedPress(x, y);
}

void TCustomGrid::TrackFixedPress(int x, int y)
{
    const TGridCoord cell = MouseCoord(x, y);
    // The cell looks pressed while the pointer is over it and pops up when the pointer leaves,
    // although the press is still followed.
    const bool shown = cell.Y >= 0 && cell.Y < m_fixedRows && cell == m_press.cell && viewport()->rect().contains(x, y);
    if (shown == m_press.shown)
        return;
    m_press.shown = shown;
    InvalidateCell(m_press.cell.X, m_press.cell.Y);
}

void TCustomGrid::StopFixedPress()
{
    if (!m_press.followed)
        return;
    m_press.shown = false;
    m_press.followed = false;
    const TGridCoord cell = m_press.cell;
    // Cleared before the repaint, which happens at once, so the cell is already drawn as released.
    m_press.cell = TGridCoord{-1, -1};
    InvalidateCell(cell.X, cell.Y);
    viewport()->repaint();
}

// Turns a followed header press into a column drag once the pointer has moved more than 3 pixels
// sideways within the same cell: from 200, a move to 203 does nothing and one to 204 starts it. An
// oldX of 0 means that no press is waiting. Returns true only if the column move began and the
// separate lines are in use.
bool TCustomGrid::FixedPressToColumnDrag(QMouseEvent *event, bool canDrag, bool ownLines,
                                         const std::function<void(QMouseEvent *)> &press)
{
    const QPoint pos = event->position().toPoint();
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    if (m_press.oldX == 0 || std::abs(pos.x() - m_press.oldX) <= 3 || cell != MouseCoord(m_press.oldX, m_press.oldY) ||
        m_gridState != gsNormal || !canDrag)
        return false;
    m_press.oldX = 0;
    StopFixedPress();
    if (pos.y() <= 0)
        return false;
    // A made-up left press at the present position, so that the drag starts through the given
    // press handler, which is expected to set gsColMoving.
    QMouseEvent drag(QEvent::MouseButtonPress, event->position(), event->globalPosition(), Qt::LeftButton,
                     Qt::LeftButton, event->modifiers());
    press(&drag);
    if (!ownLines || m_gridState != gsColMoving)
        return false;
    StartOwnMove(cell.X);
    return true;
}

void TCustomGrid::StartOwnSizing(int index, int sizingPos, int sizingOfs)
{
    m_own.sizingIndex = index;
    // Mirrored for right-to-left layouts: in a viewport 400 wide, 129 becomes 271.
    m_own.sizingPos = layoutDirection() == Qt::RightToLeft ? viewport()->width() - sizingPos : sizingPos;
    m_own.sizingOfs = sizingOfs;
    viewport()->repaint();
}

void TCustomGrid::StartOwnMove(int col)
{
    m_own.moveIndex = m_own.movePos = col;
    viewport()->repaint();
}

void TCustomGrid::FollowOwnLines(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_gridState == gsColSizing && m_own.sizingIndex >= 0) {
        m_own.sizingPos = pos.x() + m_own.sizingOfs;
        viewport()->update();
    } else if (m_gridState == gsColMoving) {
        const TGridCoord cell = MouseCoord(pos.x(), pos.y());
        if (cell.X < m_fixedCols)
            return;
        // The button came up without a release seen here, so the line is taken away.
        if (!(event->buttons() & Qt::LeftButton)) {
            m_own.moveIndex = m_own.movePos = -1;
            viewport()->update();
        } else if (cell.X != m_own.movePos) {
            m_own.movePos = cell.X;
            // After the line was taken away there is no source column, and the one under the
            // pointer becomes the new start.
            if (m_own.moveIndex == -1)
                m_own.moveIndex = cell.X;
            viewport()->update();
        }
    }
}

// The state is handed in because mouseReleaseEvent has set m_gridState back to gsNormal by the
// time a release is finished.
void TCustomGrid::EndOwnLines(TGridState state)
{
    if (state != gsColSizing && state != gsRowSizing && state != gsColMoving && state != gsRowMoving)
        return;
    m_own.sizingIndex = -1;
    if (state == gsColMoving || state == gsRowMoving)
        m_own.moveIndex = m_own.movePos = -1;
    viewport()->repaint();
}

void TCustomGrid::PaintOwnLines(TCanvas &canvas, int bottom)
{
    if (m_gridState == gsColSizing && m_own.sizingIndex >= 0) {
        DrawXorLine(canvas, QPoint(m_own.sizingPos, 0), QPoint(m_own.sizingPos, bottom), 1);
    } else if (m_gridState == gsColMoving && m_own.moveIndex >= 0 && m_own.movePos >= 0) {
        const int left = ColumnLeft(m_own.movePos);
        if (left < 0)
            return;
        const int right = left + m_colWidths[m_own.movePos];
        // At the far edge of the target in the direction of the move.
        const bool toTheRight = m_own.moveIndex < m_own.movePos;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Moving column 2 to 4 marks the right edge of 4, where the column will end up; moving 4
        // to 2 marks the left edge of 2. Right-to-left layouts swap the edges.
        const int x = (toTheRight != rtl) ? right : left;
        DrawXorLine(canvas, QPoint(x, 0), QPoint(x, viewport()->height()), 5);
    }
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzGridCore.cpp"
