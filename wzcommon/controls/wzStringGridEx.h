#pragma once

// A string grid whose rows form groups that expand and collapse: a box with
// a plus or a minus in the first non-fixed column shows a group's state, and
// expanding inserts the group's child rows below it for the owner to fill.

#include "wzcommon/controls/wzStringGrid.h"

namespace tabulix {

struct TExpandableRow {
    qint32 ARow = 0;
    qint32 ChildCount = 0;
    bool IsExpanded = false;
};

enum TExpandableRowStatus { ersNone, ersExpanded, ersCollapsed };

using TRowExpandEvent = std::function<void(QObject *sender, int row, int incCount)>;
using TRowCollapseEvent = std::function<void(QObject *sender, int row, int decCount)>;

class TwzStringGridEx;

// The expandable rows of a grid, in the order they were declared.
class TExpandableRows {
public:
    explicit TExpandableRows(TwzStringGridEx *grid);
    ~TExpandableRows();
    TExpandableRows(const TExpandableRows &) = delete;
    TExpandableRows &operator=(const TExpandableRows &) = delete;

    int Count() const { return int(m_items.size()); }
    TExpandableRow Items(int index) const { return m_items.value(index); }
    void SetItems(int index, const TExpandableRow &item);
    void Clear();
    int Add(const TExpandableRow &item);
    // Raises EListError for an index outside the list.
    void Remove(int index);
    bool IsRowExpandable(int row, int &index) const;
    TExpandableRowStatus RowStatus(int row) const;
    // Declares a row expandable; an expanded one has its child rows already.
    void SetRowExpandable(int row, int childCount, bool expanded);
    void ExpandRow(int row);
    // Collapses the expanded groups inside the group first, innermost first;
    // the records of rows inside the removed block go with those rows.
    void CollapseRow(int row);
    void ExpandAll();
    void CollapseAll();

private:
    // The rows a group spans below its own: its children and the rows of
    // expanded groups among them.
    int Extent(int row) const;
    void Repaint();

    TwzStringGridEx *m_grid;
    QList<TExpandableRow> m_items;
};

class TwzStringGridEx : public TwzStringGrid {
    Q_OBJECT
public:
    explicit TwzStringGridEx(QWidget *parent = nullptr);
    ~TwzStringGridEx() override;

    TExpandableRows &ExpandableRows() { return *m_expandableRows; }
    TRowExpandEvent OnExpandRow;
    TRowCollapseEvent OnCollapseRow;

    // The box of an expandable row's cell: 9 x 9 pixels, 6 from its left.
    static QRect ExpandBoxRect(const QRect &cell);

protected:
    bool CanEditShow() override;
    void PrepareCellParams(TCanvas &canvas, int col, int row, QRect &rect, TGridDrawState &state) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The expandable row whose first non-fixed cell lies under a point, or -1.
    int ExpandableRowAt(QPoint pos) const;
    void Toggle(int row);

    std::unique_ptr<TExpandableRows> m_expandableRows;
};

} // namespace tabulix
