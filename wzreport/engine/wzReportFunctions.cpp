/*
 * Supplies the report's additions to the expression language as free functions whose only shared
 * state is a few constant name lists. Before evaluation, the name lists tell the calculator which
 * functions exist, and RewriteVariableReferences turns dotted variable references into names from
 * the same scheme. During evaluation, ReportValueKind reduces a field type to a small set of
 * kinds. MapReportValue and NullReplacementValue both switch on that kind, so a field and its null
 * replacement come out with the same function value type. Values travel as text throughout: dates
 * as day numbers, booleans as "True" or "False".
 */
#include "wzreport/engine/wzReportFunctions.h"

#include "platform/classes/Component.h"
#include "platform/classes/PropertyTable.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/expressions/wzPascalParser.h"
#include "wzcommon/foundation/wzColDefs.h"

namespace tabulix {

const QString &ReportDatasetFunctionNames()
{
    // Each name ends with a comma, the last one included, so that lists can be joined by plain
    // concatenation. A list without its final comma would fuse two names at the seam.
    static const QString names = QStringLiteral(
        "dataset_row_number,dataset_group_number,dataset_field_val,dataset_field_hex_val,dataset_param_val,"
        "dataset_field_is_null,dataset_field_exists,dataset_nvl,query_res,dataset_row_count,dataset_row_count_ex,"
        "dataset_min,dataset_max,dataset_sum,dataset_avg,dataset_count,dataset_min_ex,dataset_max_ex,"
        "dataset_sum_ex,dataset_avg_ex,dataset_count_ex,");
    return names;
}

const QString &ReportFunctionNames()
{
    // Built on the dataset list, so a function added there appears here as well. The string is
    // made on the first call and shared by later ones.
    static const QString names = ReportDatasetFunctionNames()
        + QStringLiteral("internal_property,report_dataset_name,report_database_name,report_description,"
                         "report_author,report_changed_by,report_file_name,page_number,page_count,page_height,"
                         "page_width,page_left_margin,page_right_margin,page_top_margin,page_bottom_margin,");
    return names;
}

const QString &ReportStatisticsFunctionNames()
{
    // The aggregate names come from ReportAggregateFunctionNames, but ReportDatasetFunctionNames
    // spells them out again, so a new aggregate has to be entered in both places.
    static const QString names = QStringLiteral("dataset_row_count,dataset_row_count_ex,") + ReportAggregateFunctionNames();
    return names;
}

const QString &ReportAggregateFunctionNames()
{
    static const QString names =
        QStringLiteral("dataset_min,dataset_max,dataset_sum,dataset_avg,dataset_count,dataset_min_ex,"
                       "dataset_max_ex,dataset_sum_ex,dataset_avg_ex,dataset_count_ex,");
    return names;
}

QString ReportExternalFunctions(const TStrings &Variables)
{
    // This is a copy, so appending the variables leaves the shared constant list as it was. A
    // variable line "Total=5" adds "VARIABLES_Total,", the same spelling that
    // RewriteVariableReferences produces.
    QString names = ReportFunctionNames();
    for (qsizetype i = 0; i < Variables.Count(); ++i)
        names += QStringLiteral("VARIABLES_") + Variables.Names(i) + QLatin1Char(',');
    return names;
}

namespace {

bool isVariableName(const QString &name, const TStrings &variables)
{
    for (qsizetype i = 0; i < variables.Count(); ++i) {
        if (variables.Names(i).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// Works on tokens rather than raw text. With a variable Total, "VARIABLES . Total + 1" becomes
// "VARIABLES_Total + 1". A reference to a name that is not in Variables keeps its dot.
QString RewriteVariableReferences(const QString &Text, const TStrings &Variables)
{
    TPascalTokens tokens;
    if (!PascalTokenizeSource(Text, tokens))
        return Text;
    bool changed = false;
    // Writing the bound as i + 2 < size avoids an unsigned subtraction, which would wrap around
    // for fewer than three tokens.
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        TPascalToken &prefix = tokens[i];
        TPascalToken &dot = tokens[i + 1];
        TPascalToken &name = tokens[i + 2];
        if (prefix.TokenType != ptSymbol || prefix.TokenString.compare(QLatin1String("VARIABLES"), Qt::CaseInsensitive) != 0
            || dot.TokenString != QLatin1String(".") || name.TokenType != ptSymbol
            || !isVariableName(name.TokenString, Variables))
            continue;
        dot.TokenString = QStringLiteral("_");
        // The blanks before the dot and the name must go, or the three tokens would not join into
        // one identifier. Blanks before the prefix stay, which keeps the spacing from the
        // preceding text.
        dot.BlanksBeforeToken.clear();
        name.BlanksBeforeToken.clear();
        changed = true;
    }
    if (!changed)
        return Text;
    QString out;
    out.reserve(Text.size());
    for (const TPascalToken &t : tokens)
        out += t.BlanksBeforeToken + t.TokenString;
    return out;
}

// Maps CalcType 0 to level 0, 1 to -1, and 2, 3 and 4 to 1, 2 and 3. Level is left untouched when
// the result is false, so callers must check the result first.
bool ExpressionObjectGroupLevel(const TComponent *Component, int &Level)
{
    if (!Component || !Component->inherits("tabulix::TWZExpression"))
        return false;
    const int calcType = Component->property("CalcType").toInt();
    switch (calcType) {
    case 0: Level = 0; break;
    case 1: Level = -1; break;
    case 2:
    case 3:
    case 4: Level = calcType - 1; break;
    default: Level = calcType; break;
    }
    return true;
}

// The level travels as decimal text like other parameter values, so the page level -1 becomes
// "-1".
TFunctionParam GroupLevelParam(int Level)
{
    TFunctionParam param;
    param.ParamName = QStringLiteral("@GroupLevel");
    param.ParamType = fptNumeric;
    param.ParamValue = QString::number(Level);
    return param;
}

TReportValueKind ReportValueKind(TFieldType DataType)
{
    if (IsNumericFieldType(DataType))
        return rvkNumeric;
    switch (DataType) {
    case ftBoolean: return rvkBoolean;
    case ftDate: return rvkDate;
    case ftTime: return rvkTime;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp: return rvkDateTime;
    default: return rvkOther;
    }
}

namespace {

// Has no default label on purpose of the fall-through: rvkOther leaves the switch and ends as
// fptString.
TFunctionParamType paramTypeOf(TReportValueKind kind)
{
    switch (kind) {
    case rvkNumeric: return fptNumeric;
    case rvkBoolean: return fptBoolean;
    case rvkDate: return fptDate;
    case rvkTime: return fptTime;
    case rvkDateTime: return fptDateTime;
    case rvkOther: break;
    }
    return fptString;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// Calls just the one accessor that fits the kind, so a source has to fill in at least that one.
// IsNull is consulted for booleans alone; Number and Text are called for null values too, and the
// source decides what they return.
TFunctionValue MapReportValue(const TReportValueSource &Source)
{
    const TReportValueKind kind = ReportValueKind(Source.DataType);
    TFunctionValue value;
    value.AType = paramTypeOf(kind);
    switch (kind) {
    case rvkBoolean:
        if (!Source.IsNull)
            value.AValue = boolText(Source.Boolean());
        break;
    case rvkDate:
    case rvkTime:
    case rvkDateTime:
        value.AValue = FloatToStr(Source.Number());
        break;
    case rvkNumeric:
    case rvkOther:
        value.AValue = Source.Text();
        break;
    }
    return value;
}

// The result takes its type from the field, not from the replacement. ErrMsg is written only on a
// boolean mismatch, and AValue then stays unset, so callers should look at ErrMsg before using the
// value.
TFunctionValue NullReplacementValue(TFieldType DataType, const TFunctionParam &Replacement,
                                    const QString &FunctionName, QString &ErrMsg)
{
    const TReportValueKind kind = ReportValueKind(DataType);
    const QString text = UnquotePascalString(Replacement.ParamValue);
    TFunctionValue value;
    value.AType = paramTypeOf(kind);
    switch (kind) {
    case rvkNumeric:
        // Converting to a number and back rejects text that is not numeric and gives the result
        // the same form as other float texts.
        value.AValue = FloatToStr(StrToFloat(text));
        break;
    case rvkBoolean: {
        const QString lower = text.toLower();
        if (lower != QLatin1String("true") && lower != QLatin1String("false"))
            ErrMsg = CalcErrMessage(ceTypeMismatchInFunction, FunctionName);
        else
            value.AValue = boolText(lower == QLatin1String("true"));
        break;
    }
    case rvkDate:
    case rvkTime:
    case rvkDateTime:
        // A numeric replacement is already a day number: 45000 for a date field gives "45000".
        // Other replacements are parsed as date, time or both, according to the field's kind.
        if (Replacement.ParamType == fptNumeric)
            value.AValue = FloatToStr(StrToFloat(text));
        else if (kind == rvkDate)
            value.AValue = FloatToStr(StrToDate(text));
        else if (kind == rvkTime)
            value.AValue = FloatToStr(StrToTime(text));
        else
            value.AValue = FloatToStr(StrToDateTime(text));
        break;
    case rvkOther:
        value.AValue = text;
        break;
    }
    return value;
}

// Looks the property up by name in the object's property table and reads it with the getter for
// its kind. A null object, an unknown name and an unsupported kind all give an empty text, so
// callers cannot tell these from an empty value.
QString PublishedPropertyText(const TPersistent *Object, const QString &PropertyName)
{
    if (!Object)
        return QString();
    const TPropertyInfo *info = TPropertyTable::Of(Object).Find(PropertyName);
    if (!info || !info->meta.isValid())
        return QString();
    switch (info->kind) {
    case pkInt16:
    case pkInt32:
    case pkInt64: return QString::number(GetOrdinalProp(Object, *info));
    case pkBoolean: return boolText(GetOrdinalProp(Object, *info) != 0);
    case pkEnumeration: return info->WordOf(GetOrdinalProp(Object, *info));
    case pkSingle:
    case pkDouble:
    case pkExtended:
    case pkCurrency:
    case pkDate: return FloatToStr(GetFloatProp(Object, *info));
    case pkString: return GetStrProp(Object, *info);
    case pkStringList: {
        TStringList lines;
        lines.FromStringList(GetStringListProp(Object, *info));
        return lines.Text();
    }
    default: return QString();
    }
}

} // namespace tabulix
