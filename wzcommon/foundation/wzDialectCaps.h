#pragma once

// What a database product or file format can do: name folding, quoting and
// lengths, which DDL clauses a target takes, whether it needs a login or a
// closing COMMIT. Pure functions of the driver kind.

#include "wzcommon/foundation/wzTypes.h"

namespace tabulix {

class TStrings;

bool IsFileFormatDrv(TDBDrv d);
bool IsDatabaseDrv(TDBDrv d);
bool IsSQLDatabaseDrv(TDBDrv d);
bool IsReadOnlyDrv(TDBDrv d);
bool DrvNeedsLogin(TDBDrv d);
bool DrvHasSchemas(TDBDrv d);
// A WITH statement may be a query that returns rows.
bool DrvSupportsWithQueries(TDBDrv d);
bool DrvSupportsTableComments(TDBDrv d);
bool DrvSupportsColumnComments(TDBDrv d);
bool DrvSupportsColumnCharset(TDBDrv d);
bool DrvSupportsColumnCollation(TDBDrv d);
// majorVersion 0 means the server version is not known.
bool DrvSupportsComputedColumns(TDBDrv d, int majorVersion);
bool DrvSupportsStoredComputedColumns(TDBDrv d, int majorVersion);
bool DrvSupportsIdentityColumns(TDBDrv d, int majorVersion);
bool DrvSupportsNotNull(TDbEngine engine, TDBDrv d);
bool DrvSupportsPrimaryKey(TDBDrv d);
bool DrvSupportsIndexes(TDBDrv d);
bool DrvSupportsMerge(TDBDrv d);
bool DrvSupportsTruncate(TDBDrv d);
bool DrvNeedsCommit(TDBDrv d);
// 0 unquoted names fold to lower case, 1 to upper case, 2 kept as written.
int DrvIdentifierCase(TDBDrv d);
// Quoting style of names (1 double quotes, 3 backticks, 4 square brackets);
// notADO is false when the connection goes through ADO.
int DrvIdentifierQuoteStyle(TDBDrv d, bool notADO);
int DrvMaxTableNameLength(TDBDrv d);
// options may be null; its "DBFLevel" value "7" allows long dBase names.
int DrvMaxFieldNameLength(TDBDrv d, const TStrings *options);

} // namespace tabulix
