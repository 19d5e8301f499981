#pragma once

// Where a table exporter puts the objects of one page. Objects may overlap
// on the page, while a sheet or table cell holds one thing: the plan keeps
// the page's grid cells, but no cell spans a column or row in which another
// value starts, an object without a value gives way to a value that starts
// in its cell, and a value whose cell is taken already moves to the next
// free cell of its row. So every value keeps a cell of its own.

#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>

namespace tabulix {

class TwzReportCellPosition;

struct TwzCellPlace {
    int Col = 0;
    int ColSpan = 1;
    int RowSpan = 1;
};

class TwzReportCellPlan {
public:
    using THoldsValue = std::function<bool(const TwzReportCellPosition &)>;

    // Plans the page's objects in the order they are handed over; bands and
    // objects on the page itself take no cell.
    void Build(const QList<TwzReportCellPosition *> &Positions, const THoldsValue &HoldsValue);
    void Clear();
    // The cell of a planned object; none for an object without a value
    // whose cell another object has.
    std::optional<TwzCellPlace> PlaceOf(const TwzReportCellPosition &Position) const;

private:
    static quint64 KeyOf(int Row, int Col);
    bool Free(int Row, int Col) const;
    void Take(int Row, const TwzCellPlace &Place);

    QSet<quint64> FTaken;
    // Values not yet planned, by the cell they start in.
    QHash<quint64, int> FPendingValues;
    QHash<const TwzReportCellPosition *, TwzCellPlace> FPlaces;
};

} // namespace tabulix
