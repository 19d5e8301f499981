#pragma once

// What the export engine needs of a data grid bound to an exporter. The data
// grid implements it; the engine never sees the widget itself.

#include "platform/data/Field.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace tabulix {

class TDBGridCellParams;
class TDataSet;

class IwzExportGrid {
public:
    virtual ~IwzExportGrid() = default;

    // The dataset of the grid's data source; null when it has none.
    virtual TDataSet *ExportDataSet() const = 0;

    // The grid's columns in display order.
    virtual int ExportColumnCount() const = 0;
    virtual bool ExportColumnVisible(int index) const = 0;
    virtual QString ExportColumnFieldName(int index) const = 0;
    // The field shown in the column; null when the column has none.
    virtual TField *ExportColumnField(int index) const = 0;
    virtual QString ExportColumnTitleCaption(int index) const = 0;
    // Width in pixels.
    virtual int ExportColumnWidth(int index) const = 0;
    // Whether the grid shows its title row.
    virtual bool ExportTitlesVisible() const = 0;
    // Moves the dataset to each selected row still there, in the grid's
    // order, and calls visit there until it answers false; false when no row
    // is selected.
    virtual bool ExportVisitSelectedRows(const std::function<bool()> &visit) = 0;

    // The look of the grid that styled exports take over.
    virtual TFont ExportColumnFont(int index) const = 0;
    // The column's own colour; clNone when it takes the grid's.
    virtual TColor ExportColumnColor(int index) const = 0;
    virtual TAlignment ExportColumnAlignment(int index) const = 0;
    virtual TColor ExportGridColor() const = 0;
    // The grid's own font, and the title row's: its colour, the grid's
    // title font and each column title's font and alignment.
    virtual TFont ExportGridFont() const = 0;
    virtual TColor ExportFixedColor() const = 0;
    virtual TFont ExportTitleFont() const = 0;
    virtual TFont ExportColumnTitleFont(int index) const = 0;
    virtual TAlignment ExportColumnTitleAlignment(int index) const = 0;
    // Whether the grid draws its cells flat.
    virtual bool ExportFlat() const = 0;
    // The grid's cell-parameter step for the current record's cell of the
    // column, as a column-level request (row and column -1): the grid and its
    // handler may change text, colours, font and state.
    virtual void ExportCellParams(int index, TDBGridCellParams &params) = 0;
    // The picture the grid shows for the cell whose parameters the step
    // gave; null when it shows none. Standard marks the grid's own icons
    // (blob, memo, picture, OLE, true, false, RTF).
    virtual QImage ExportCellGraphic(int index, TDBGridCellParams &params, bool &standard) = 0;

    // What the grid printer reads besides: each column title's colour, the
    // row height factor (0 one line of text, 1 two), whether Boolean cells
    // show check marks, whether string texts lose their trailing blanks, and
    // the grid's view kept around a walk over the records.
    virtual TColor ExportColumnTitleColor(int index) const = 0;
    virtual int ExportRowHeightFactor() const = 0;
    virtual bool ExportDrawBool() const = 0;
    virtual bool ExportTrimTrailingSpaces() const = 0;
    virtual void ExportSaveBookmark() = 0;
    virtual void ExportRestoreBookmark() = 0;
};

} // namespace tabulix
