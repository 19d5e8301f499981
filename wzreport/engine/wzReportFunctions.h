#pragma once

// The functions a report adds to the expression language: their names,
// the group level an expression object evaluates at, how values of fields,
// query results and query parameters become function values, and the
// property values internal_property reads.

#include "platform/data/FieldType.h"
#include "wzcommon/expressions/wzCalculator.h"

#include <QString>

#include <functional>

namespace tabulix {

class TComponent;
class TPersistent;
class TStrings;

// Every report function, comma-terminated, without the variable functions.
const QString &ReportFunctionNames();
// The functions that read the data source (and query_res): a pass "2"
// defers them to the second pass.
const QString &ReportDatasetFunctionNames();
// The running totals: row counts and the ten aggregates.
const QString &ReportStatisticsFunctionNames();
// The ten aggregates alone.
const QString &ReportAggregateFunctionNames();

// The calculator's external functions of a report with these variables
// (name=value lines): the report functions, then "VARIABLES_" + name for
// each variable.
QString ReportExternalFunctions(const TStrings &Variables);

// "VARIABLES.Name" becomes the function name "VARIABLES_Name" for every
// name of Variables (name=value lines, matched ignoring case); blanks
// around the dot go. Text that cannot be read to its end stays as it is.
QString RewriteVariableReferences(const QString &Text, const TStrings &Variables);

// An expression object evaluates at the group level its CalcType gives
// (0 report, -1 page, 1 to 3 groups); false for other components.
bool ExpressionObjectGroupLevel(const TComponent *Component, int &Level);
// The "@GroupLevel" virtual parameter of that level.
TFunctionParam GroupLevelParam(int Level);

// A value read from a field, a query result or a query parameter.
struct TReportValueSource {
    TFieldType DataType = ftUnknown;
    bool IsNull = false;
    std::function<QString()> Text;
    // Day numbers for dates and times.
    std::function<double()> Number;
    std::function<bool()> Boolean;
};

enum TReportValueKind { rvkNumeric, rvkBoolean, rvkDate, rvkTime, rvkDateTime, rvkOther };
TReportValueKind ReportValueKind(TFieldType DataType);

// The function value of a field by its type: numbers as their text,
// booleans as "True" or "False" (empty when null), dates and times as day
// numbers in text, everything else as its text. Texts are written with the
// process's current format settings.
TFunctionValue MapReportValue(const TReportValueSource &Source);

// The value of dataset_nvl for a null field of that type: the replacement
// as a number, a boolean or a date of the current format, or as it stands.
// Raises EConvertError for a replacement that does not fit the type;
// ErrMsg gets the type-mismatch text for a non-boolean replacement of a
// boolean field.
TFunctionValue NullReplacementValue(TFieldType DataType, const TFunctionParam &Replacement,
                                    const QString &FunctionName, QString &ErrMsg);

// The value of a published property as text: integers in decimal,
// enumerations by name ("True"/"False" for booleans), floats as float
// text, strings as they are, string lists as their text; empty for other
// kinds and unknown names.
QString PublishedPropertyText(const TPersistent *Object, const QString &PropertyName);

} // namespace tabulix
