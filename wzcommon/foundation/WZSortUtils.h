#pragma once

// Sorting a matrix of texts in place by several typed columns.

#include "wzcommon/foundation/wzTypes.h"

namespace tabulix {

// Stable: rows whose keys all compare equal keep their order. A key column
// that is not descending must be ascending to move a row; sdNone sorts like
// sdDescending.
void SortStringMatrix(TStringMatrix &matrix, const TSortStyles &styles,
                      const TwzGridSortItems &sortItems);

// 1 when row1's cell in the column sorts after row2's, -1 before, 0 equal.
int CompareMatrixCells(const TStringMatrix &matrix, int col, int row1, TSortStyle style, int row2);

} // namespace tabulix
