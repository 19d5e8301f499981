#pragma once

// The query that the report function query_res runs on the connection of
// the report's dataset. Its text may be built from data values, so it runs
// only as one statement that reads rows, held to reading as every dataset's
// statement is.

#include "wzcommon/expressions/wzCalculator.h"

#include <QString>

namespace tabulix {

class TDataSet;

// The first field of the first row the statement returns, as a function
// value (empty when it returns no row). Raises EDatabaseError for a text of
// several statements or a statement that writes, for a dataset without a
// database connection, and for what the server refuses.
TFunctionValue ReportQueryResult(const TDataSet *Dataset, const QString &SQL);

} // namespace tabulix
