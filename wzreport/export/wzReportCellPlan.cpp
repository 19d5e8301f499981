/*
 * Gives the objects of a page their cells in two passes. Build first counts, for each start cell,
 * the values still to be placed, then places the objects in order, checking that count and the
 * cells already taken. PlaceOf looks the result up by the position's address, so the positions
 * must stay where they are while the plan is in use.
 */
#include "wzreport/export/wzReportCellPlan.h"

#include "wzreport/engine/wzCellPositions.h"
#include "wzreport/engine/wzPageObjectKind.h"

#include <algorithm>

namespace tabulix {

quint64 TwzReportCellPlan::KeyOf(int Row, int Col)
{
    // The row fills the upper 32 bits and the column the lower ones. The step through quint32
    // keeps a sign from spreading into the row's half.
    return (quint64(quint32(Row)) << 32) | quint32(Col);
}

bool TwzReportCellPlan::Free(int Row, int Col) const
{
    const quint64 key = KeyOf(Row, Col);
    return !FTaken.contains(key) && FPendingValues.value(key) == 0;
}

void TwzReportCellPlan::Take(int Row, const TwzCellPlace &Place)
{
    for (int r = Row; r < Row + Place.RowSpan; ++r)
        for (int c = Place.Col; c < Place.Col + Place.ColSpan; ++c)
            FTaken.insert(KeyOf(r, c));
}

void TwzReportCellPlan::Clear()
{
    FTaken.clear();
    FPendingValues.clear();
    FPlaces.clear();
}

void TwzReportCellPlan::Build(const QList<TwzReportCellPosition *> &Positions, const THoldsValue &HoldsValue)
{
    Clear();
    QList<std::pair<TwzReportCellPosition *, bool>> cells;
    for (TwzReportCellPosition *p : Positions) {
        const TWZPageKindCode code = p->KindCode();
        if (code.isBand() || code.isPageLevel() || p->Row < 0 || p->Col < 0)
            continue;
        const bool value = HoldsValue(*p);
        cells.append({p, value});
        if (value)
            ++FPendingValues[KeyOf(p->Row, p->Col)];
    }
    for (const auto &[p, value] : cells) {
        const int row = p->Row;
        const quint64 start = KeyOf(row, p->Col);
        // The value's own entry goes first, so the checks below see only the other values waiting
        // for this cell.
        if (value)
            --FPendingValues[start];
        TwzCellPlace place;
        place.Col = p->Col;
        if (FTaken.contains(start) || (!value && FPendingValues.value(start) > 0)) {
            if (!value)
                continue;
            // Only taken cells are skipped, not those where a later value starts; that value then
            // moves on in its turn. Three values starting in column 5 of an empty row end up in 5,
            // 6 and 7.
            while (FTaken.contains(KeyOf(row, place.Col)))
                ++place.Col;
            Take(row, place);
            FPlaces.insert(p, place);
            continue;
        }
        // A value sharing its cell with values still to come leaves them the
        // cells beside it.
        const bool shared = value && FPendingValues.value(start) > 0;
        const int cols = shared ? 1 : std::max(p->ColSpan, 1);
        const int rows = shared ? 1 : std::max(p->RowSpan, 1);
        // The width grows first, and rows are then added only at that full width. An object three
        // columns wide and two rows high keeps its three columns but stays one row high if a value
        // starts below its middle cell.
        while (place.ColSpan < cols && Free(row, place.Col + place.ColSpan))
            ++place.ColSpan;
        while (place.RowSpan < rows) {
            const int below = row + place.RowSpan;
            bool free = true;
            for (int c = place.Col; c < place.Col + place.ColSpan && free; ++c)
                free = Free(below, c);
            if (!free)
                break;
            ++place.RowSpan;
        }
        Take(row, place);
        FPlaces.insert(p, place);
    }
}

std::optional<TwzCellPlace> TwzReportCellPlan::PlaceOf(const TwzReportCellPosition &Position) const
{
    const auto it = FPlaces.constFind(&Position);
    if (it == FPlaces.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace tabulix
