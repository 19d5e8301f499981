// The expression side of an exporter: its calculator, the dataset functions
// it answers, the running aggregates those read, and the type guess for
// totals expressions.

#include "wzcommon/dataexport/wzExport.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/data/Params.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/expressions/wzDBStats.h"
#include "wzcommon/expressions/wzExpressionType.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"


#include <cmath>

namespace tabulix {

namespace {

// Each list ends in a comma so that lists can be joined directly. This one must stay above
// kDatasetFunctionNames, which reads it during static initialization.
const QString kAggregateNames = QStringLiteral(
    "dataset_row_count,dataset_row_count_ex,dataset_min,dataset_max,dataset_sum,dataset_avg,dataset_count,"
    "dataset_min_ex,dataset_max_ex,dataset_sum_ex,dataset_avg_ex,dataset_count_ex,");

const QString kDatasetFunctionNames =
    QStringLiteral(
        "dataset_field_hex_val,dataset_field_val,dataset_param_val,dataset_field_is_null,dataset_field_exists,"
        "dataset_nvl,query_res,")
    + kAggregateNames;

bool inList(const QString &name, const QString &list)
{
    return NameInCommaList(name, list, false);
}

// A failed answer of a function; the message goes into the result.
struct CalcFailure {
    QString message;
};

// Never returns, so callers need no branch after it. GetFunctionValue catches the failure and
// hands its message to the evaluator.
[[noreturn]] void typeMismatch(const QString &function)
{
    throw CalcFailure{CalcErrMessage(ceTypeMismatchInFunction, function)};
}

// Only string parameters carry Pascal quotes: 'O''Brien' becomes O'Brien, while a number passes
// through unchanged.
QString unquoted(const TFunctionParam &p)
{
    return p.ParamType == fptString ? UnquotePascalString(p.ParamValue) : p.ParamValue;
}

QString numberText(double value)
{
    // The evaluator's own format settings are used, not the user's, because the evaluator has to
    // read this text back as a number.
    return FloatToStr(value, TWzCalculator().EvalFormatSettings());
}

bool isWholeNumber(const TFunctionParam &p, qint64 &value)
{
    if (p.ParamType != fptNumeric)
        return false;
    bool ok = false;
    const double d = p.ParamValue.trimmed().toDouble(&ok);
    // Accepts 2 and 2.0 but not 2.5. On false the value is left as the caller set it.
    if (!ok || std::floor(d) != d)
        return false;
    value = qint64(d);
    return true;
}

// The parameter type of a date, time or date-time field; fptUnknown for others.
TFunctionParamType dateParamType(TFieldType type)
{
    switch (type) {
    case ftDate: return fptDate;
    case ftTime: return fptTime;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp: return fptDateTime;
    default: return fptUnknown;
    }
}

// A value of the given type as the evaluator takes it.
void setTypedValue(TFieldType type, const QVariant &value, TFunctionValue &out)
{
    if (IsNumericFieldType(type)) {
        out.AType = fptNumeric;
        // Integers go through a 64-bit integer and not a double, which could not hold every value
        // beyond 2^53 exactly. A null variant gives 0 here, so callers clear the text when the
        // value is null.
        out.AValue = IsIntegerDataType(type) ? QString::number(value.toLongLong()) : numberText(value.toDouble());
        return;
    }
    if (type == ftBoolean) {
        out.AType = fptBoolean;
        // A null boolean gives an empty text and keeps its boolean type.
        out.AValue = value.isNull() ? QString() : (value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        return;
    }
    if (const TFunctionParamType dateType = dateParamType(type); dateType != fptUnknown) {
        out.AType = dateType;
        // Dates travel as their numeric day value, and only the type tells the evaluator that the
        // number is a date.
        out.AValue = numberText(value.toDouble());
        return;
    }
    out.AType = fptString;
    out.AValue = value.toString();
}

void setBoolean(bool value, TFunctionValue &out)
{
    out.AType = fptBoolean;
    out.AValue = value ? QStringLiteral("True") : QStringLiteral("False");
}

// The value dataset_field_val gives for a field.
void fieldValue(const TField &field, TFunctionValue &out)
{
    const TFieldType type = field.DataType();
    if (field.IsNull()) {
        // The call is made for the type alone. A null integer first comes back as the text 0,
        // which the next statement clears so that null is not mistaken for zero; booleans and
        // strings are already empty.
        setTypedValue(type, QVariant(), out);
        if (type != ftBoolean && out.AType != fptString)
            out.AValue.clear();
        return;
    }
    // The getter has to match the branch that setTypedValue takes, so that large integers do not
    // pass through a double.
    if (IsNumericFieldType(type))
        setTypedValue(type, IsIntegerDataType(type) ? QVariant(field.AsLargeInt()) : QVariant(field.AsFloat()), out);
    else if (type == ftBoolean)
        setTypedValue(type, field.AsBoolean(), out);
    else if (dateParamType(type) != fptUnknown)
        setTypedValue(type, double(field.AsDateTime()), out);
    else
        setTypedValue(type, field.AsString(), out);
}

// The replacement of dataset_nvl for a null field of the given type.
void replacementValue(const QString &function, TFieldType type, const TFunctionParam &replacement, TFunctionValue &out)
{
    const QString text = unquoted(replacement);
    // The settings are copied because the temporary calculator is gone after this statement.
    const FormatSettings dot = TWzCalculator().EvalFormatSettings();
    // The type of the field decides, not that of the replacement, so a quoted '12.5' is accepted
    // for a numeric field while 'abc' is a type mismatch.
    if (IsNumericFieldType(type)) {
        double number = 0;
        if (!TryStrToFloat(text.trimmed(), number, dot))
            typeMismatch(function);
        out.AType = fptNumeric;
        out.AValue = numberText(number);
        return;
    }
    if (type == ftBoolean) {
        const QString lower = text.trimmed().toLower();
        if (lower != QLatin1String("true") && lower != QLatin1String("false"))
            typeMismatch(function);
        out.AType = fptBoolean;
        out.AValue = text;
        return;
    }
    if (const TFunctionParamType dateType = dateParamType(type); dateType != fptUnknown) {
        TDateTime value = 0;
        bool ok = false;
        // A numeric or date-typed replacement already holds a day number such as 45000.5 and is
        // read with the evaluator's point. A string is read as a date or time text instead.
        if (replacement.ParamType == fptNumeric || replacement.ParamType == fptDate || replacement.ParamType == fptTime
            || replacement.ParamType == fptDateTime)
            ok = TryStrToFloat(text.trimmed(), value, dot);
        else if (dateType == fptDate)
            ok = TryStrToDate(text.trimmed(), value);
        else if (dateType == fptTime)
            ok = TryStrToTime(text.trimmed(), value);
        else
            ok = TryStrToDateTime(text.trimmed(), value);
        if (!ok)
            typeMismatch(function);
        out.AType = dateType;
        out.AValue = numberText(value);
        return;
    }
    out.AType = fptString;
    out.AValue = text;
}

} // namespace

// ---- calculator ----------------------------------------------------------------

QString TWZExport::ExternalFunctionNames() const
{
    return kDatasetFunctionNames + QStringLiteral("target_file_name,");
}

bool TWZExport::CreateCalculator()
{
    // True tells the caller that it made the calculator and has to free it. A nested caller gets
    // false and leaves the calculator to the outer one.
    if (FCalculator)
        return false;
    FCalculator = std::make_unique<TWzCalculator>();
    FCalculator->SetCalcType(ctWzExport);
    FCalculator->SetExternalFunctions(ExternalFunctionNames());
    // Names arrive in whatever case the user typed, which is why both handlers below lower them
    // before comparing.
    FCalculator->SetFunctionNamesCaseSensitive(false);
    FCalculator->SetGlobalFunctionName(QStringLiteral("vez_expr"));
    // Both callbacks hold a bare pointer to this exporter, which also owns the calculator that
    // stores them.
    FCalculator->SetOnGetFunctionParamCount(
        [this](TWzCalculator *, const QString &name, qint32 &count, TFunctionParamDefs &defs) {
            GetFunctionParamCount(name, count, defs);
        });
    FCalculator->SetOnGetFunctionValue([this](TWzCalculator *, const QString &name, const TFunctionParams &params,
                                              TFunctionValue &value, bool &cancel,
                                              QString &err) { GetFunctionValue(name, params, value, cancel, err); });
    return true;
}

void TWZExport::FreeCalculator()
{
    FCalculator.reset();
}

TExportEvalResult TWZExport::Evaluate(const QString &Expression)
{
    TExportEvalResult r;
    // A text with vez_expr anywhere in it, in any case, is parsed as embedded; any other text is
    // taken as one whole expression. The calculator has to exist before this call.
    const bool embedded = Expression.toLower().contains(QLatin1String("vez_expr"));
    const QString value = FCalculator->Parse(Expression, embedded, r.Cancelled, r.ResultType);
    // The evaluator reports failures in its result text.
    if (value.contains(QLatin1String("CalcErr-")) || value.contains(QLatin1String("Calculation error")))
        r.Error = value;
    else
        r.Value = value;
    return r;
}

namespace {

// Numeric and text places of the HTML template functions' parameters.
const QString &templateParamKinds(const QString &name)
{
    // One letter for each parameter, n for a number and s for a text. The parameter definitions
    // and CheckTemplateFunctionParams both read these strings, so a change here reaches both. Any
    // name other than vez_make_img_tag gets the loop pattern, so callers check the name first.
    static const QString image = QStringLiteral("nssssssnn");
    static const QString loop = QStringLiteral("nsnn");
    return name == QLatin1String("vez_make_img_tag") ? image : loop;
}

} // namespace

void TWZExport::GetFunctionParamCount(const QString &FunctionName, qint32 &FunctionParamCount,
                                      TFunctionParamDefs &FunctionParamDefs)
{
    const QString name = FunctionName.toLower();
    const TFunctionParamDef step{QStringLiteral("step"), fptNumeric, QStringLiteral("1")};
    const TFunctionParamDef level{QStringLiteral("level"), fptNumeric, QStringLiteral("0")};
    const TFunctionParamDef text{QStringLiteral("name"), fptString, QString()};
    // The definitions go by position. For dataset_row_count_ex the third place, declared with the
    // name definition, is the condition, and GetFunctionValue reads it as such; a row count has no
    // field. An unknown name leaves both outputs untouched.
    TFunctionParamDefs defs;
    if (name == QLatin1String("target_file_name"))
        defs = {{QStringLiteral("step"), fptString, QString()}};
    else if (name == QLatin1String("dataset_row_count"))
        defs = {step, level};
    else if (inList(name, QStringLiteral("dataset_param_val,query_res,dataset_field_hex_val,dataset_field_val,"
                                         "dataset_field_is_null,dataset_field_exists,")))
        defs = {step, text};
    else if (name == QLatin1String("dataset_nvl"))
        defs = {step, text, {QStringLiteral("replacement"), fptString, QString()}};
    else if (inList(name, QStringLiteral("dataset_row_count_ex,dataset_min,dataset_max,dataset_sum,dataset_avg,"
                                         "dataset_count,")))
        defs = {step, level, text};
    else if (inList(name, QStringLiteral("dataset_min_ex,dataset_max_ex,dataset_sum_ex,dataset_avg_ex,"
                                         "dataset_count_ex,")))
        defs = {step, level, text, {QStringLiteral("condition"), fptString, QString()}};
    else if (name == QLatin1String("vez_make_img_tag") || name == QLatin1String("vez_loop_start")) {
        const QString &kinds = templateParamKinds(name);
        // The nine letters of the image pattern become p1 to p9.
        for (qsizetype i = 0; i < kinds.size(); ++i)
            defs.append({QStringLiteral("p%1").arg(i + 1), kinds.at(i) == QLatin1Char('n') ? fptNumeric : fptString,
                         QString()});
    } else
        return;
    FunctionParamCount = qint32(defs.size());
    FunctionParamDefs = defs;
}

void TWZExport::GetFunctionValue(const QString &FunctionName, const TFunctionParams &FunctionParams,
                                 TFunctionValue &FunctionValue, bool &CancelCalcExpression, QString &ErrMsg)
{
    // The checks run in a fixed order: is the function one of ours, are its first parameters
    // usable, does it belong to this step, and only then is a value computed. Another step's call
    // sets the cancel flag, which is not an error. CalcFailure and Exception end up in ErrMsg
    // instead of passing into the evaluator.
    const QString name = FunctionName.toLower();
    const TFunctionParams &p = FunctionParams;
    try {
        const bool templateFunction = name == QLatin1String("vez_make_img_tag")
                                      || name == QLatin1String("vez_loop_start");
        if (!templateFunction && name != QLatin1String("target_file_name") && !inList(name, kDatasetFunctionNames))
            return; // the evaluator's own
        // Every function names the export step it belongs to first.
        if (p.isEmpty())
            typeMismatch(name);
        if (name == QLatin1String("target_file_name")) {
            // This step is compared as text, so 01 does not match 1. The other functions fall back
            // to a numeric comparison.
            if (unquoted(p[0]).trimmed() != FStepNo) {
                CancelCalcExpression = true;
                return;
            }
            FunctionValue.AType = fptString;
            FunctionValue.AValue = FExportFileName;
            return;
        }
        if (p[0].ParamType != fptNumeric)
            typeMismatch(name);
        // Wrong template parameters are reported even when the call belongs to another step, since
        // the step is compared only afterwards.
        if (templateFunction)
            CheckTemplateFunctionParams(name, p);
        bool sameStep = p[0].ParamValue.trimmed() == FStepNo;
        // Equal numbers in different spelling are the same step: 1.0 matches 1. A step that is not
        // numeric can match only as text.
        if (!sameStep) {
            bool ok1 = false, ok2 = false;
            const double a = p[0].ParamValue.trimmed().toDouble(&ok1);
            const double b = FStepNo.toDouble(&ok2);
            sameStep = ok1 && ok2 && a == b;
        }
        if (!sameStep) {
            CancelCalcExpression = true;
            return;
        }
        // A missing parameter is reported as a type mismatch instead of being read past the end of
        // the list. Once param(i) has returned, p[i] may be used directly.
        const auto param = [&](int i) -> const TFunctionParam & {
            if (i >= p.size())
                typeMismatch(name);
            return p[i];
        };

        if (templateFunction) {
            FunctionValue.AType = fptString;
            FunctionValue.AValue = TemplateFunctionText(name, p);
            return;
        }

        if (name == QLatin1String("query_res")) {
            if (param(1).ParamType != fptString)
                typeMismatch(name);
            // A blank statement, or no source dataset, leaves the function value as it was handed
            // in.
            const QString sql = unquoted(p[1]);
            if (FSrcDataset && !sql.trimmed().isEmpty())
                RunQueryRes(sql, FunctionValue);
            return;
        }

        const bool isAggregate = inList(name, kAggregateNames);
        qint64 groupLevel = 0;
        if (isAggregate) {
            // Group levels are whole numbers from 0 up: 1.5 is a type mismatch, while -1 gets its
            // own message.
            if (!isWholeNumber(param(1), groupLevel))
                typeMismatch(name);
            if (groupLevel < 0)
                throw CalcFailure{CalcErrMessage(ceInvalidGroupLevel, name)};
        }

        // The field, parameter or aggregate name.
        QString itemName;
        const bool isRowCount = name.startsWith(QLatin1String("dataset_row_count"));
        // These two take the name only as a string; a position would make no sense for a query
        // parameter or for a field that may not exist.
        if (name == QLatin1String("dataset_param_val") || name == QLatin1String("dataset_field_exists")) {
            if (param(1).ParamType != fptString)
                typeMismatch(name);
            itemName = unquoted(p[1]);
        } else if (isAggregate && !isRowCount) {
            if (param(2).ParamType != fptString)
                typeMismatch(name);
            itemName = unquoted(p[2]);
        } else if (!isAggregate) {
            // The remaining field functions take a name or a position. With 2, the source field
            // name of the second mapping is used; a position out of range leaves the name empty
            // and fails as a blank field name below.
            const TFunctionParam &n = param(1);
            if (n.ParamType == fptNumeric) {
                qint64 position = 0;
                if (!isWholeNumber(n, position))
                    typeMismatch(name);
                // A position counts the mappings from 1.
                if (position >= 1 && position <= FMappings->Count())
                    itemName = FMappings->GetItem(int(position - 1))->SrcFieldName();
            } else if (n.ParamType == fptString) {
                itemName = unquoted(n);
            } else {
                typeMismatch(name);
            }
        }
        QString condition;
        if (name.endsWith(QLatin1String("_ex"))) {
            // The condition is the last parameter: index 2 for a row count, which has no field
            // name, and index 3 for the others.
            const TFunctionParam &c = param(isRowCount ? 2 : 3);
            if (c.ParamType != fptString)
                typeMismatch(name);
            condition = unquoted(c);
        }
        if (!isRowCount && itemName.trimmed().isEmpty())
            throw CalcFailure{CalcErrMessage(ceBlankFieldName)};

        if (!isAggregate && name != QLatin1String("dataset_param_val")) {
            const bool open = FSrcDataset && FSrcDataset->Active();
            // Without an open dataset the two test functions answer false and the rest an empty
            // string, so the expression can still be evaluated.
            if (!open) {
                if (name == QLatin1String("dataset_field_is_null") || name == QLatin1String("dataset_field_exists"))
                    setBoolean(false, FunctionValue);
                else {
                    FunctionValue.AType = fptString;
                    FunctionValue.AValue.clear();
                }
                return;
            }
            const TField *field = FSrcDataset->FindField(itemName);
            // This has to be answered before the unknown-field failure below, because a missing
            // field is a normal answer here.
            if (name == QLatin1String("dataset_field_exists")) {
                setBoolean(FSrcDataset->FieldDefs().IndexOf(itemName) >= 0, FunctionValue);
                return;
            }
            if (!field)
                throw CalcFailure{CalcErrMessage(ceUnknownField, itemName)};
            if (name == QLatin1String("dataset_field_is_null")) {
                setBoolean(field->IsNull(), FunctionValue);
            } else if (name == QLatin1String("dataset_field_hex_val")) {
                FunctionValue.AType = fptString;
                FunctionValue.AValue = field->IsNull() ? QString() : BytesToHexLiteral(field->AsBytes());
            } else if (name == QLatin1String("dataset_nvl") && field->IsNull()) {
                // The replacement is looked at only when the field is null, so a missing or
                // unsuitable one goes unreported while the field has a value.
                replacementValue(name, field->DataType(), param(2), FunctionValue);
            } else {
                fieldValue(*field, FunctionValue);
            }
            return;
        }

        if (name == QLatin1String("dataset_param_val")) {
            const TDBDrv drv = qobject_cast<const TCustomSQLDataSet *>(FSrcDataset)
                                   ? static_cast<const TCustomSQLDataSet *>(FSrcDataset)->DBDrv()
                                   : ddUnknown;
            const auto *query = qobject_cast<const TSQLQuery *>(FSrcDataset);
            // Parameters can be read only from a query object whose SQL returns rows; other
            // datasets, file tables among them, fail here.
            if (!query || !SQLReturnsRows(GetDatasetSQLText(FSrcDataset), drv))
                throw CalcFailure{CalcErrMessage(ceNotParameterized)};
            const TParam *prm = query->Params().FindParam(itemName);
            if (!prm)
                throw CalcFailure{CalcErrMessage(ceUnknownField, itemName)};
            // As with a field, a null parameter keeps its type and loses the 0 that the conversion
            // would leave in its place.
            setTypedValue(prm->DataType(), prm->IsNull() ? QVariant() : prm->BoundValue(), FunctionValue);
            if (prm->IsNull() && FunctionValue.AType != fptString)
                FunctionValue.AValue.clear();
            return;
        }

        // What gets this far is an aggregate whose level, name and condition have been checked.
        AggregateValue(name, int(groupLevel), itemName, condition, FunctionValue);
    } catch (const CalcFailure &f) {
        ErrMsg = f.message;
    } catch (const Exception &e) {
        ErrMsg = e.message();
    }
}

void TWZExport::AggregateValue(const QString &name, int groupLevel, const QString &fieldName, const QString &condition,
                               TFunctionValue &out) const
{
    // The statistics have to be prepared before an expression with aggregates is evaluated; see
    // PrepareStats.
    if (!FStats)
        throw CalcFailure{CalcErrMessage(ceUnknownError)};
    const bool isRowCount = name.startsWith(QLatin1String("dataset_row_count"));
    const bool isEx = name.endsWith(QLatin1String("_ex"));
    const TWZDBStat *found = nullptr;
    // The first statistic that fits is taken. A plain function matches only one without a
    // condition, and an _ex function needs exactly the same condition text.
    for (int i = 0; i < FStats->Count() && !found; ++i) {
        const TWZDBStat *s = FStats->GetStat(i);
        if (s->GroupLevel() != groupLevel)
            continue;
        if (isEx ? s->Condition() != condition : !s->Condition().isEmpty())
            continue;
        // The field is ignored for row counts, so any statistic of that level and condition can
        // supply the number.
        if (!isRowCount && !SameMappingName(s->FieldName(), fieldName))
            continue;
        found = s;
    }
    // The function value is then left as the evaluator handed it in, and no error is raised.
    if (!found)
        return;
    out.AType = fptNumeric;
    if (!isRowCount && FSrcDataset) {
        if (const TField *field = FSrcDataset->FindField(fieldName)) {
            // The earliest date of a date field should come back as a date and not as a bare day
            // number.
            if (const TFunctionParamType t = dateParamType(field->DataType()); t != fptUnknown)
                out.AType = t;
        }
    }
    // Cutting the three characters of _ex turns dataset_min_ex into dataset_min, so one chain
    // serves both forms. The average is what remains at its end: a sum of 10 over 4 values gives
    // 2.5.
    const QString base = isEx ? name.left(name.size() - 3) : name;
    long double value = 0;
    if (isRowCount)
        value = found->DSRowCount();
    else if (base == QLatin1String("dataset_min"))
        value = found->DSMin();
    else if (base == QLatin1String("dataset_max"))
        value = found->DSMax();
    else if (base == QLatin1String("dataset_sum"))
        value = found->DSSum();
    else if (base == QLatin1String("dataset_count"))
        value = found->DSCount();
    else if (found->DSCount() != 0)
        value = found->DSSum() / found->DSCount();
    else
        return; // the average of no values is no value
    out.AValue = numberText(double(value));
}

void TWZExport::RunQueryRes(const QString &sql, TFunctionValue &out) const
{
    // File tables fail this cast and get a message that explains why, before any SQL is looked at.
    const auto *source = qobject_cast<const TCustomSQLDataSet *>(FSrcDataset);
    if (!source)
        throw CalcFailure{QStringLiteral("query_res needs a database source: file tables have no SQL engine.")};
    // The check comes before the query object is created, so a refused statement never reaches the
    // database.
    CheckReadOnlyQuery(sql, source->DBDrv());
    std::unique_ptr<TSQLQuery> query = CreateQueryForDataset(FSrcDataset);
    if (!query)
        throw CalcFailure{QStringLiteral("query_res needs a database source: file tables have no SQL engine.")};
    query->SetSQL(sql);
    // Read as every dataset reads (ReadOnlyStatements.h).
    query->Open();
    // Only the first field of the first row counts. A result without rows leaves the value as it
    // was.
    if (query->FieldCount() > 0 && !query->IsEmpty()) {
        query->First();
        fieldValue(*query->Fields(0), out);
    }
    query->Close();
}

void TWZExport::CheckReadOnlyQuery(const QString &sql, TDBDrv drv)
{
    const QString refused = QStringLiteral("query_res runs one statement that reads rows; this one is refused: %1")
                                .arg(sql.trimmed());
    // Only pieces with text are counted: "select 1;" is one statement despite the semicolon, while
    // "select 1; select 2" is two and is refused.
    int nonEmpty = 0;
    SplitSQLScript(
        sql, QStringLiteral(";"), drv,
        [&nonEmpty](TSQLStatement &&statement) {
            if (!statement.Text.trimmed().isEmpty())
                ++nonEmpty;
        },
        false, false);
    if (nonEmpty != 1 || GetSQLCommandType(sql, drv) != sqlDmlSelect)
        throw CalcFailure{refused};
    // A SELECT can still write: INTO a new table, or through a data-changing
    // common table expression.
    TSQLTokens tokens;
    SQLTokenize(sql, drv, stIdentifier, false, false, false, 0, 0, 0, tokens);
    for (const TSQLToken &token : tokens) {
        // Tokens are compared whole and in lower case, so a column called updated_at does not
        // match update.
        const QString word = token.TokenString.toLower();
        if (word == QLatin1String("into") || word == QLatin1String("insert") || word == QLatin1String("update")
            || word == QLatin1String("delete") || word == QLatin1String("merge") || word == QLatin1String("truncate")
            || word == QLatin1String("drop") || word == QLatin1String("alter") || word == QLatin1String("create"))
            throw CalcFailure{refused};
    }
}

void TWZExport::CheckTemplateFunctionParams(const QString &name, const TFunctionParams &p)
{
    const QString &kinds = templateParamKinds(name);
    // The count has to match exactly, nine for vez_make_img_tag and four for vez_loop_start.
    // TemplateFunctionText relies on it when it reads the parameters by index.
    if (p.size() != kinds.size())
        typeMismatch(name);
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const TFunctionParamType wanted = kinds.at(i) == QLatin1Char('n') ? fptNumeric : fptString;
        if (p[i].ParamType != wanted)
            typeMismatch(name);
    }
}

QString TWZExport::TemplateFunctionText(const QString &name, const TFunctionParams &p)
{
    // The result is not the final HTML but the parameters in their original order, joined by this
    // mark. An empty one still keeps its place, so whoever splits the text can go by position.
    const QString breakText = QStringLiteral("<wzExportParamBreak>");
    QStringList parts{p[0].ParamValue};
    if (name == QLatin1String("vez_make_img_tag")) {
        parts << unquoted(p[1]) << unquoted(p[2]).toLower().trimmed() << unquoted(p[3]).trimmed()
              << unquoted(p[4]).trimmed() << unquoted(p[5]).trimmed() << unquoted(p[6]) << p[7].ParamValue
              << p[8].ParamValue;
    } else {
        parts << unquoted(p[1]).toLower() << p[2].ParamValue << p[3].ParamValue;
    }
    return parts.join(breakText);
}

// ---- expressions of a mapping set ----------------------------------------------------

void TWZExport::InitializeFieldMappingExpressions(TFieldMappings &AMappings)
{
    // Settles the field type of source expressions that have none by evaluating each of them once.
    // A set without any expression returns before a calculator or statistics are created.
    bool hasAny = false;
    for (int i = 0; i < AMappings.Count() && !hasAny; ++i) {
        const TFieldMapping *m = AMappings.GetItem(i);
        hasAny = m->SrcIsExpression() || m->TrgFileIsExpression() || !m->TrgTotalsExpression().trimmed().isEmpty();
    }
    if (AMappings.Count() == 0 || !hasAny)
        return;
    const bool created = CreateCalculator();
    // Runs on every way out, the mapping error below included. The calculator is freed only if
    // this call made it, but the statistics are always dropped, since they served only this
    // evaluation.
    struct Cleanup {
        TWZExport *self;
        bool created;
        ~Cleanup()
        {
            if (created)
                self->FreeCalculator();
            self->FStats.reset();
        }
    } cleanup{this, created};

    // Aggregates can occur in source, target file and totals expressions, so all three are
    // searched, and the calls are gathered first so that the statistics are built in one go.
    TFunctionDescrs calls;
    for (int i = 0; i < AMappings.Count(); ++i) {
        const TFieldMapping *m = AMappings.GetItem(i);
        for (const QString &text :
             {m->SrcIsExpression() ? m->SrcFieldName() : QString(),
              m->TrgFileIsExpression() ? m->TrgFileName() : QString(), m->TrgTotalsExpression()}) {
            if (!text.trimmed().isEmpty())
                FCalculator->ListFunctionParams(text, kAggregateNames, QString(), QString(),
                                                text.toLower().contains(QLatin1String("vez_expr")), false, calls);
        }
    }
    // This has to come before the loop below: evaluating an aggregate without statistics fails in
    // AggregateValue.
    if (!calls.isEmpty())
        PrepareStats(calls);

    for (int i = 0; i < AMappings.Count(); ++i) {
        TFieldMapping *m = AMappings.GetItem(i);
        // A type that is already set is kept and its expression is not evaluated.
        if (!m->SrcIsExpression() || m->SrcFieldType() != ftUnknown)
            continue;
        const TExportEvalResult r = Evaluate(m->SrcFieldName());
        // A cancelled evaluation counts as invalid too, for example when a function names another
        // export step.
        if (!r.Error.isEmpty() || r.Cancelled || r.ResultType == vkNone)
            throw EMappingError(QStringLiteral("MapErr-00003: Invalid expression:\r\n%1.").arg(m->SrcFieldName()));
        switch (r.ResultType) {
        case vkInteger: m->SetSrcFieldType(ftInteger); break;
        case vkFloat: m->SetSrcFieldType(ftFloat); break;
        case vkDate: m->SetSrcFieldType(ftDate); break;
        case vkTime: m->SetSrcFieldType(ftTime); break;
        case vkDateTime: m->SetSrcFieldType(ftDateTime); break;
        case vkBoolean: m->SetSrcFieldType(ftBoolean); break;
        case vkWideString: m->SetSrcFieldType(ftWideString); break;
        // A null result tells nothing about the type, so it stays unknown and a later call tries
        // again.
        case vkDbNull: m->SetSrcFieldType(ftUnknown); break;
        default:
            // Other results become strings, with a size of 254 unless the mapping already has one.
            m->SetSrcFieldType(ftString);
            if (m->SrcFieldSize() == 0)
                m->SetSrcFieldSize(254);
        }
    }
}

// ---- running aggregates --------------------------------------------------------------

namespace {

bool isAggregateCall(const TFunctionDescr &call, bool &isRowCount, bool &isEx)
{
    const QString name = call.FunctionName.toLower();
    isRowCount = name == QLatin1String("dataset_row_count") || name == QLatin1String("dataset_row_count_ex");
    isEx = name.endsWith(QLatin1String("_ex"));
    const bool known = inList(name, kAggregateNames);
    if (!known)
        return false;
    // A row count takes step and level, the others a field name as well, and _ex adds a condition.
    // That makes 2 for dataset_row_count, 3 for dataset_sum and 4 for dataset_sum_ex. A call with
    // another count is passed over.
    const int wanted = (isRowCount ? 2 : 3) + (isEx ? 1 : 0);
    return call.FunctionParams.size() == wanted;
}

QString paramText(const TFunctionParam &p)
{
    return UnquotePascalString(p.ParamValue.trimmed());
}

} // namespace

void TWZExport::RegisterAggregateCalls(const TFunctionDescrs &Calls, int &ParentIndex, bool WalkConditions,
                                       QString &NextCondition, int &NextParent)
{
    // Registers a statistic for each aggregate call of this step and hands back one condition for
    // the caller to search next. Take dataset_sum_ex with the condition dataset_count(1, 0, 'Id')
    // > 2: the sum is registered first, then the walk finds the count inside the condition and
    // registers it with the sum as parent. The count has no condition of its own, so the walk
    // ends.
    int lastRowCountEx = -1;
    QString lastRowCountExCondition;
    QString lastOtherExCondition;
    for (const TFunctionDescr &call : Calls) {
        bool isRowCount = false, isEx = false;
        if (!isAggregateCall(call, isRowCount, isEx))
            continue;
        const TFunctionParams &p = call.FunctionParams;
        if (paramText(p[0]) != FStepNo)
            continue;
        const QString field = isRowCount ? QString() : paramText(p[2]);
        const QString condition = isEx ? paramText(p[isRowCount ? 2 : 3]) : QString();
        // CheckAddStat may change the parent index, so it gets a copy; the copy is taken over only
        // when there is a real parent. At the top level the index stays -1.
        int parent = ParentIndex;
        const int index = FStats->CheckAddStat(FSrcDataset, p[1].ParamValue.trimmed(), field, condition, parent);
        if (ParentIndex >= 0)
            ParentIndex = parent; // a registration inside its condition moved it
        if (!isEx)
            continue;
        if (isRowCount) {
            lastRowCountEx = index;
            lastRowCountExCondition = condition;
        } else {
            lastOtherExCondition = condition;
        }
        // Only the top-level call walks conditions. The nested calls made below pass false and
        // hand their condition back, so the depth is handled by the loop and not by deeper
        // recursion.
        if (!WalkConditions)
            continue;
        // The aggregates used inside the condition, level by level.
        QString walked = condition;
        int walkParent = index;
        while (!walked.isEmpty()) {
            TFunctionDescrs inner;
            // The condition is a bare expression, so it is wrapped in vez_expr( ) to be searched
            // in embedded mode, as a whole text with that function would be.
            FCalculator->ListFunctionParams(QStringLiteral("vez_expr(") + walked + QLatin1Char(')'), kAggregateNames,
                                            QString(), QString(), true, false, inner);
            if (inner.isEmpty())
                break;
            QString next;
            int nextParent = walkParent;
            // The nested call may move walkParent as it registers. The parent for the next level
            // comes back separately in nextParent.
            RegisterAggregateCalls(inner, walkParent, false, next, nextParent);
            walked = next;
            walkParent = nextParent;
        }
    }
    // One condition is handed back for each level: that of the last dataset_row_count_ex if there
    // is one, even when another _ex call comes after it, with that row count as the parent.
    // Otherwise it is that of the last other _ex call, and an empty text ends the caller's walk.
    if (lastRowCountEx >= 0) {
        NextCondition = lastRowCountExCondition;
        NextParent = lastRowCountEx;
    } else {
        NextCondition = lastOtherExCondition;
        NextParent = ParentIndex;
    }
}

void TWZExport::PrepareStats(const TFunctionDescrs &Calls)
{
    // Statistics from an earlier preparation are replaced as a whole.
    FStats = std::make_unique<TWZDBStats>();
    // The calculator is needed to list the calls inside conditions. If an outer caller already has
    // one, it is used and left in place; one made here is freed again, on an exception too.
    const bool created = CreateCalculator();
    QString next;
    // A parent of -1 means that the calls stand at the top level, outside any condition.
    int parent = -1;
    int nextParent = -1;
    try {
        RegisterAggregateCalls(Calls, parent, true, next, nextParent);
    } catch (...) {
        if (created)
            FreeCalculator();
        throw;
    }
    if (created)
        FreeCalculator();
}
// ---- type of a totals expression -------------------------------------------------------

TFieldType GuessExpressionType(const QString &Text)
{
    // The functions and constants an export expression may call.
    static const QString known =
        kDatasetFunctionNames
        + QStringLiteral(
            "max,min,ceil,power,int,abs,frac,sqrt,round,exp,ln,cos,sin,tan,atan,format_date_time,format_float,"
            "compare_date_time,add_date_time,date_time_diff,pos,substr_count,concat,unquote,file_created,"
            "file_last_modified,file_last_accessed,file_size,file_exists,dir_exists,file_version,extract_file_name,"
            "extract_file_ext,extract_file_dir,extract_file_path,extract_file_text,length,trim,trim_left,"
            "trim_right,remove_digits,digits_only,char,substr,string_replace,lpad,rpad,to_string,to_number,upper,"
            "lower,capitalize,pretty,rgb,parse,number_to_words,ordinal_number,quantitative_numeral,iif,date,time,"
            "date_time,emptystr,dbnull,");
    // The guess rests on the text and the known names alone. Nothing is evaluated, so neither a
    // calculator nor an open dataset is needed.
    return GuessExpressionFieldTypeByNames(Text, known);
}

} // namespace tabulix
