#pragma once

// Schema files of text tables ("Schema.ini" beside the table, or a ".sch"
// file per table), the dialect behind a driver id or driver name, and the
// column type names a dialect offers.

#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

class TEncoding;
class TStrings;
class TwzColDefs;

// A separator that is empty or one blank means fixed-width columns; "#9"
// (or a tab) is the tab. `encoding` null means the ANSI page. Raises
// EInvalidOperation for a table name that cannot be a Schema.ini section
// ("]" or a line break) and EWriteError when the file cannot be written.
void WriteTextSchemaFile(const QString &textFileName, const QString &separator, const QString &quoteChar,
                         const QString &decimalSymbol, const QString &thousandSymbol, bool schemaIni,
                         bool headerLine, const TEncoding *encoding, const TwzColDefs &colDefs,
                         TStrings *widths);

TDBDrv GetDbDriverFromFDDriverID(const QString &driverId);
// A name (alias, driver name) and/or a file extension: "name|.ext" or one of
// them alone. Aliases come from the alias table.
TDBDrv GetDbDriverFromBDEDriver(const QString &nameOrExt);
void GetFieldTypeNames(TDbEngine engine, TDBDrv drv, TStrings &list);

} // namespace tabulix
