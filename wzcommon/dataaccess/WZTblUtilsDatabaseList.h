#pragma once

// The databases a server holds (PostgreSQL and Redshift, SQL Server, MySQL).

#include "wzcommon/foundation/wzTypes.h"

namespace tabulix {

class TConnectionAttrs;
class TDataSet;
class TStrings;

// Fills List with the server's databases and returns their number; 0 and an
// empty list for any other dialect. Query, when given, is an open-able query
// on the server; otherwise a connection is opened from ConnectionAttrs
// (OnGetConnectionParams asks for what it lacks) and closed again. Errors
// give what was read so far.
int GetDatabaseList(TStrings &List, TDBDrv Drv, TDataSet *Query,
                    const TOnGetConnectionParamsEvent &OnGetConnectionParams, TConnectionAttrs &ConnectionAttrs);

} // namespace tabulix
