#pragma once

// Export of a text grid (the lists of registered databases and
// repositories, and the like) through the data export engine: the grid's
// texts are copied into a memory dataset typed after the columns' sort
// styles, a hidden data grid shows it, and the exporter of the chosen file's
// extension writes the file from that grid, so the output looks like the
// list on screen.

#include "platform/data/FieldType.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tabulix {

class TDataSet;
class TDataSource;
class TMemDataSet;
class TWZDBGrid;
class TWZExport;
class TwzStringGrid;

// The field type of a column's sort style (only its low seven bits count).
TFieldType SortStyleToFieldType(TSortStyle SortStyle);
// "+" and "yes" give "True"; "-", "no" and "0" give "False" (any case);
// any other text comes back unchanged.
QString TextToBooleanText(const QString &Text);
// The grid's column's sort style as its column-format handler gives it.
TSortStyle StringGridColumnSortStyle(TwzStringGrid *Grid, int Col);
// A memory dataset with one field per column and the grid's rows: the
// current row alone, or every data row (from row 0 without fixed rows). A
// text the field cannot take raises the dataset's conversion error.
std::unique_ptr<TMemDataSet> StringGridToClientDataSet(TwzStringGrid *Grid, bool CurrentRowOnly);
// Appends one grid row to such a dataset.
void AppendStringGridRow(TwzStringGrid *Grid, TDataSet &DataSet, int ARow);
// A hidden data grid with the text grid's parent, colour, font and row
// height showing the dataset through a new data source (handed back).
std::unique_ptr<TWZDBGrid> CreateGridForDataSet(TwzStringGrid *Grid, TDataSet *DataSet,
                                                std::unique_ptr<TDataSource> &DataSource);
// The exporter of a file extension (any case, with its dot), set up with
// the grid title; Headers: the column titles are written.
std::unique_ptr<TWZExport> CreateStringGridExporter(const QString &Extension, const QString &Title, bool Headers);
// The save dialog's filter list of the grid export.
QString StringGridExportFilter();
// Writes the grid into the file with the exporter of its extension; an
// export failure raises the exporter's message, and nothing is written when
// a cell cannot be converted. Returns the export's warnings: what the file
// holds otherwise than the grid shows it.
QStringList ExportStringGridToFile(TwzStringGrid *Grid, const QString &Title, const QString &FileName);

} // namespace tabulix
