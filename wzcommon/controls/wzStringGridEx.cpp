/*
 * Lets rows of a string grid open and close as groups. TExpandableRows keeps a record for each
 * group row with its row number, child count and state; expanding or collapsing inserts or deletes
 * grid rows and shifts the row numbers of the records below, so that records and grid stay in
 * step. TwzStringGridEx owns that list, prepares the box and the text offset in the first
 * non-fixed column, and turns a press on the box or a double click in the cell into Toggle. The
 * owner's expand and collapse handlers run last, when rows and records already agree.
 */
#include "wzcommon/controls/wzStringGridEx.h"

#include "platform/rtl/Exceptions.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace tabulix {

// --- TExpandableRows -----------------------------------------------------------

TExpandableRows::TExpandableRows(TwzStringGridEx *grid)
    : m_grid(grid)
{
}

TExpandableRows::~TExpandableRows()
{
    m_items.clear();
}

void TExpandableRows::Repaint()
{
    if (m_grid)
        m_grid->InvalidateGrid();
}

// Replaces the record only and inserts or deletes no grid rows. A bad index is ignored here, while
// Remove raises an error for it.
void TExpandableRows::SetItems(int index, const TExpandableRow &item)
{
    if (index < 0 || index >= Count())
        return;
    m_items[index] = item;
    Repaint();
}

void TExpandableRows::Clear()
{
    m_items.clear();
    Repaint();
}

// Does not look for an earlier record of the same row; SetRowExpandable does. With two records for
// a row, lookups find the first.
int TExpandableRows::Add(const TExpandableRow &item)
{
    m_items.append(item);
    Repaint();
    return Count() - 1;
}

void TExpandableRows::Remove(int index)
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds"));
    m_items.removeAt(index);
    Repaint();
}

// Writes index only when it returns true; otherwise the caller's value is left as it was.
bool TExpandableRows::IsRowExpandable(int row, int &index) const
{
    if (!m_grid)
        return false;
    for (int i = 0; i < Count(); ++i) {
        if (m_items[i].ARow == row) {
            index = i;
            return true;
        }
    }
    return false;
}

TExpandableRowStatus TExpandableRows::RowStatus(int row) const
{
    int index = -1;
    if (!IsRowExpandable(row, index))
        return ersNone;
    return m_items[index].IsExpanded ? ersExpanded : ersCollapsed;
}

// The first declaration of a row wins; a later one with another child count is ignored.
void TExpandableRows::SetRowExpandable(int row, int childCount, bool expanded)
{
    int index = -1;
    if (!m_grid || IsRowExpandable(row, index))
        return;
    Add(TExpandableRow{row, childCount, expanded});
}

// Walks the children, stepping over each one's own extent. With row 5 open with 3 children and row
// 7 open with 2, pos goes 6, 7, 10, 11, and the result is 11 - 5 - 1 = 5.
int TExpandableRows::Extent(int row) const
{
    int index = -1;
    if (!IsRowExpandable(row, index) || !m_items[index].IsExpanded)
        return 0;
    int pos = row + 1;
    for (int child = 0; child < m_items[index].ChildCount; ++child)
        pos += 1 + Extent(pos);
    return pos - row - 1;
}

void TExpandableRows::ExpandRow(int row)
{
    int index = -1;
    if (!m_grid || Count() == 0 || row < 0 || row >= m_grid->RowCount() || !IsRowExpandable(row, index))
        return;
    TExpandableRow &item = m_items[index];
    if (item.IsExpanded || item.ChildCount <= 0)
        return;
    const int count = item.ChildCount;
    for (int i = 1; i <= count; ++i)
        m_grid->InsertRow(row + i);
    item.IsExpanded = true;
    // Records below the group follow their rows down. Expanding row 4 with 3 children inserts rows
    // 5 to 7, so a record at row 6 moves to 9.
    for (TExpandableRow &other : m_items)
        if (other.ARow > row)
            other.ARow += count;
    Repaint();
    if (m_grid->OnExpandRow)
        CallHandler([&] { m_grid->OnExpandRow(m_grid, row, count); });
}

void TExpandableRows::CollapseRow(int row)
{
    int index = -1;
    if (!m_grid || Count() == 0 || row < 0 || row >= m_grid->RowCount() || !IsRowExpandable(row, index))
        return;
    if (!m_items[index].IsExpanded || m_items[index].ChildCount <= 0)
        return;
    // Expanded groups inside go first, from the bottom up, so that the block
    // below the group is its own children again.
    const int end = row + Extent(row);
    // Row numbers are gathered instead of list indexes, because each inner collapse removes
    // records. Working from the highest row up leaves the numbers still waiting unchanged.
    QList<int> inner;
    for (const TExpandableRow &other : m_items)
        if (other.IsExpanded && other.ARow > row && other.ARow <= end)
            inner << other.ARow;
    std::sort(inner.begin(), inner.end(), std::greater<int>());
    for (int innerRow : inner)
        CollapseRow(innerRow);

    // The inner collapses may have removed records ahead of this one, so its index is looked up
    // again.
    IsRowExpandable(row, index);
    const int count = m_items[index].ChildCount;
    // Each deletion pulls the next child up, so the row to delete is the same one every time.
    for (int i = 0; i < count; ++i)
        m_grid->DeleteRow(row + 1);
    // Records of deleted rows must go before the shift, or they could not be told from those of
    // rows moving up into their place. Collapsing row 4 with 3 children drops records 5 to 7 and
    // turns 9 into 6.
    m_items.removeIf([&](const TExpandableRow &other) { return other.ARow > row && other.ARow <= row + count; });
    for (TExpandableRow &other : m_items)
        if (other.ARow > row)
            other.ARow -= count;
    IsRowExpandable(row, index);
    m_items[index].IsExpanded = false;
    Repaint();
    if (m_grid->OnCollapseRow)
        CallHandler([&] { m_grid->OnCollapseRow(m_grid, row, count); });
}

// The count is taken once, so groups that a handler appends while others open are not expanded in
// this pass.
void TExpandableRows::ExpandAll()
{
    const int count = Count();
    for (int i = 0; i < count && i < Count(); ++i)
        ExpandRow(m_items[i].ARow);
}

void TExpandableRows::CollapseAll()
{
    const int count = Count();
    for (int i = 0; i < count && i < Count(); ++i)
        CollapseRow(m_items[i].ARow);
}

// --- TwzStringGridEx -----------------------------------------------------------

TwzStringGridEx::TwzStringGridEx(QWidget *parent)
    : TwzStringGrid(parent)
    , m_expandableRows(std::make_unique<TExpandableRows>(this))
{
}

TwzStringGridEx::~TwzStringGridEx() = default;

// The box starts at left + 21 / 2 - 4.5, which is left + 6, and is centred in height. Halves go to
// the even number in the default rounding mode: a cell at top 0 gives 6 for height 20 and 4 for
// height 18.
QRect TwzStringGridEx::ExpandBoxRect(const QRect &cell)
{
    const double left = (2.0 * cell.left() + 21) / 2 - 4.5;
    const double top = (2.0 * cell.top() + cell.height()) / 2 - 4.5;
    return QRect(int(std::nearbyint(left)), int(std::nearbyint(top)), 9, 9);
}

bool TwzStringGridEx::CanEditShow()
{
    const bool can = TwzStringGrid::CanEditShow();
    if (can && Col() == FixedCols() && m_expandableRows->Count() > 0) {
        // The group column is never edited in place.
        HideEditor();
        return false;
    }
    return can;
}

void TwzStringGridEx::PrepareCellParams(TCanvas &canvas, int col, int row, QRect &rect, TGridDrawState &state)
{
    TwzStringGrid::PrepareCellParams(canvas, col, row, rect, state);
    if (m_expandableRows->Count() == 0 || col != FixedCols() || row < FixedRows())
        return;
    TCellParams &p = CellParams();
    // Applies to every data row once the list has a record, so the text of plain rows lines up
    // with that of group rows.
    p.TextOffset = 21;
    const TExpandableRowStatus status = m_expandableRows->RowStatus(row);
    // A picture already set for the cell takes precedence over the box.
    if (status != ersNone && !p.Bitmap)
        p.Bitmap = LoadResourceBitmap(status == ersExpanded ? QStringLiteral("COLLAPSE") : QStringLiteral("EXPAND"));
}

int TwzStringGridEx::ExpandableRowAt(QPoint pos) const
{
    if (m_expandableRows->Count() == 0)
        return -1;
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    if (cell.X != FixedCols() || cell.Y < FixedRows() || m_expandableRows->RowStatus(cell.Y) == ersNone)
        return -1;
    return cell.Y;
}

// Making the group's own row current first keeps the current row out of the block that a collapse
// deletes. A group without children stays as it is.
void TwzStringGridEx::Toggle(int row)
{
    SetRow(row);
    if (m_expandableRows->RowStatus(row) == ersExpanded)
        m_expandableRows->CollapseRow(row);
    else
        m_expandableRows->ExpandRow(row);
}

void TwzStringGridEx::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int row = ExpandableRowAt(pos);
    // A press on the box ends here, so it does not start a selection or open an editor as a press
    // elsewhere in the cell may.
    if (row >= 0 && event->button() == Qt::LeftButton
        && ExpandBoxRect(CellRect(FixedCols(), row)).contains(pos)) {
        Toggle(row);
        return;
    }
    TwzStringGrid::mousePressEvent(event);
}

// Here the whole cell of a group row counts, not just its box.
void TwzStringGridEx::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = ExpandableRowAt(event->position().toPoint());
    if (row >= 0) {
        Toggle(row);
        return;
    }
    TwzStringGrid::mouseDoubleClickEvent(event);
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzStringGridEx.cpp"
