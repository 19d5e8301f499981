#pragma once

// The columns of a table: read from the server's catalogue where the dialect
// has a reader, otherwise from the field definitions the data-access layer
// gives for the table.

#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

class TDataSet;
class TStrings;
class TwzColDefs;
struct TDBObjectScriptOptions;

// Fills ColDefs with the columns of the table (DBDrv set to Drv). DataSet is
// any dataset on the table's connection; it is left as it is. On the ADO
// route QuotedName receives the name the statement used. Catalogue errors
// leave the list to the field definitions; a failure to read those is raised
// (after one retry with the name in square brackets for file tables whose
// plain name the driver rejected in its FROM clause).
void GetDBObjectDDL(const QString &TableName, const QString &Schema, TDBDrv Drv, TDataSet *DataSet,
                    TwzColDefs &ColDefs, QString &QuotedName);

// The same, and when both Attributes and Options are given, the table's
// whole script from its dialect's object-script entry, with the column text
// just read and statements ending in Terminator (Attributes filled beside
// it). Without them, or for a dialect without object scripts, the result is
// empty. A failure of the script reaches the caller; the column definitions
// stay filled.
QString GetDBObjectDDL(const QString &TableName, const QString &Schema, const QString &Terminator, TDBDrv Drv,
                       TDataSet *DataSet, TwzColDefs &ColDefs, QString &QuotedName, TStrings *Attributes,
                       const TDBObjectScriptOptions *Options);

// The columns of the table behind a table dataset or a "SELECT * FROM"
// query, read from the server for the server dialects, with the data types
// of the dataset's own field definitions.
void GetDatasetTableColumnDefs(TDataSet *DataSet, TwzColDefs &ColDefs);

} // namespace tabulix
