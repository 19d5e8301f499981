// The data grid as the export engine sees it: its columns, their look and
// the cell parameter step of the current record.

#include "wzcommon/controls/wzDBGrid.h"

namespace tabulix {

TDataSet *TWZDBGrid::ExportDataSet() const
{
    return DataSet();
}

int TWZDBGrid::ExportColumnCount() const
{
    // Hidden columns are counted too: the index runs over the column collection, so a caller that
    // wants just the shown ones has to ask ExportColumnVisible about each index.
    return ColumnCount();
}

bool TWZDBGrid::ExportColumnVisible(int index) const
{
    return Columns(index)->Visible();
}

QString TWZDBGrid::ExportColumnFieldName(int index) const
{
    return Columns(index)->FieldName();
}

TField *TWZDBGrid::ExportColumnField(int index) const
{
    // Can be null for a column without a field, so the result has to be tested before use, as the
    // grid's own input code does.
    return Columns(index)->Field();
}

QString TWZDBGrid::ExportColumnTitleCaption(int index) const
{
    return Columns(index)->Title().Caption();
}

int TWZDBGrid::ExportColumnWidth(int index) const
{
    return Columns(index)->Width();
}

bool TWZDBGrid::ExportTitlesVisible() const
{
    // The options are a bit mask; comparing with zero turns the tested bit into a plain bool.
    return (DBOptions() & dgTitles) != 0;
}

bool TWZDBGrid::ExportVisitSelectedRows(const std::function<bool()> &visit)
{
    return VisitSelectedRows(visit);
}

TFont TWZDBGrid::ExportColumnFont(int index) const
{
    return Columns(index)->Font();
}

TColor TWZDBGrid::ExportColumnColor(int index) const
{
    return Columns(index)->Color();
}

TAlignment TWZDBGrid::ExportColumnAlignment(int index) const
{
    return Columns(index)->Alignment();
}

TColor TWZDBGrid::ExportGridColor() const
{
    return Color();
}

void TWZDBGrid::ExportCellParams(int index, TDBGridCellParams &params)
{
    // The column alone says which value is meant: the two arguments after it are -1 instead of a
    // grid position. The result comes back through params, which belongs to the caller.
    GetCellParams(Columns(index), -1, -1, params);
}

TFont TWZDBGrid::ExportGridFont() const
{
    return Font();
}

TColor TWZDBGrid::ExportFixedColor() const
{
    return FixedColor();
}

TFont TWZDBGrid::ExportTitleFont() const
{
    return TitleFont();
}

TFont TWZDBGrid::ExportColumnTitleFont(int index) const
{
    return Columns(index)->Title().Font();
}

TAlignment TWZDBGrid::ExportColumnTitleAlignment(int index) const
{
    return Columns(index)->Title().Alignment();
}

TColor TWZDBGrid::ExportColumnTitleColor(int index) const
{
    return Columns(index)->Title().Color();
}

bool TWZDBGrid::ExportFlat() const
{
    return Flat();
}

QImage TWZDBGrid::ExportCellGraphic(int index, TDBGridCellParams &params, bool &standard)
{
    // One lookup gives both answers: the image is returned and standard tells whether it is a
    // standard one. standard is overwritten on each call, so its value on entry does not matter.
    const TCellGraphic graphic = CheckFieldGraphic(params, Columns(index)->Field());
    standard = graphic.IsStandardImage;
    return graphic.Image;
}

} // namespace tabulix
