// The report's side of expression evaluation: its calculator, how an
// object's expression is prepared and evaluated, the parameter counts of the
// report functions, the list of the function calls of every expression, and
// the running aggregates those calls need.

#include "wzreport/engine/wzReport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/expressions/wzDBStats.h"
#include "wzreport/engine/wzReportFunctions.h"

namespace tabulix {

namespace {

// "CalcErr-" is looked for anywhere in the result, so a failed piece inside a longer text is found
// too. "Calculation error" counts at the start alone. Both tests are case-sensitive.
bool isCalculationError(const QString &result)
{
    return result.contains(QLatin1String("CalcErr-")) || result.startsWith(QLatin1String("Calculation error"));
}

// Both markers present: only the marked pieces are expressions.
bool hasMarkedPieces(const QString &text)
{
    // "Total: <<<1+2>>>" passes. "1+2" and "<<<1+2" do not, and are then parsed whole as one
    // expression.
    return text.contains(QLatin1String("<<<")) && text.contains(QLatin1String(">>>"));
}

// Picks out conditions that are plain constants: " TRUE " matches after trimming, "true or false"
// does not.
bool isTrueOrFalse(const QString &text)
{
    const QString t = text.trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

TFunctionParamDef paramDef(TFunctionParamType type, const QString &defaultValue = QString())
{
    TFunctionParamDef def;
    def.ParamType = type;
    def.DefaultValue = defaultValue;
    return def;
}

bool passSelected(const TFunctionDescr &call)
{
    // value(0) yields an empty entry when the call has no parameters, so such a call is turned
    // down instead of being read out of bounds. The comparison is by text: "1" and "2" pass, "0"
    // and "1.0" do not. ReportFunctionCall::checkPass accepts the same two texts at evaluation,
    // and the two tests have to agree.
    const QString pass = call.FunctionParams.value(0).ParamValue;
    return pass == QLatin1String("1") || pass == QLatin1String("2");
}

} // namespace

// --- formatting state -------------------------------------------------------

int TWZReport::GroupRecNo(int Level) const
{
    // Levels count from 1 and the array from 0, so level 3 is read from FGroupRecNo[2]. A level
    // outside 1 to 3 gives 0, not an error.
    return Level >= 1 && Level <= 3 ? FGroupRecNo[Level - 1] : 0;
}

void TWZReport::SetGroupRecNo(int Level, int value)
{
    // A level outside 1 to 3 is ignored without notice, which keeps the write inside the array.
    if (Level >= 1 && Level <= 3)
        FGroupRecNo[Level - 1] = value;
}

// Shifts the numbers of all levels together: a Delta of -1 turns 5, 2, 1 into 4, 1, 0.
void TWZReport::MoveGroupRecNos(int Delta)
{
    for (qint32 &number : FGroupRecNo)
        number += Delta;
}

int TWZReport::GroupNumber(int Level) const
{
    // Answers 0 for a level outside 1 to 3, which a caller cannot tell from a stored 0.
    return Level >= 1 && Level <= 3 ? FGroupNumber[Level - 1] : 0;
}

void TWZReport::SetGroupNumber(int Level, int value)
{
    if (Level >= 1 && Level <= 3)
        FGroupNumber[Level - 1] = value;
}

// --- evaluation -------------------------------------------------------------

bool TWZReport::EnsureCalculator()
{
    // The result tells whether this call built the calculator: true the first time, false when
    // there already is one. The methods below call this before they touch FCalculator and ignore
    // the result.
    if (FCalculator)
        return false;
    // The calculator is set up in a local and moved to FCalculator last. If a step in between
    // throws, the member stays empty and the next call starts afresh instead of using a
    // half-configured calculator.
    auto calculator = std::make_unique<TWzCalculator>();
    calculator->SetCalcType(ctWzReport);
    // The variable list is read at this moment. While FCalculator exists this method returns
    // early, so a variable added later does not reach the external functions through it.
    calculator->SetExternalFunctions(ReportExternalFunctions(FReportOptions->VariableList()));
    calculator->SetFunctionNamesCaseSensitive(false);
    calculator->SetGlobalFunctionName(QStringLiteral("vez_expr"));
    // Both callbacks capture this, so the calculator must not be used after the report is gone.
    // They lead back to GetFunctionParamCount, which tells what parameters a name takes, and to
    // GetFunctionValue, which works out its value.
    calculator->SetOnGetFunctionParamCount(
        [this](TWzCalculator *Sender, const QString &FunctionName, qint32 &FunctionParamCount,
               TFunctionParamDefs &FunctionParamDefs) {
            GetFunctionParamCount(Sender, FunctionName, FunctionParamCount, FunctionParamDefs);
        });
    calculator->SetOnGetFunctionValue([this](TWzCalculator *Sender, const QString &FunctionName,
                                             const TFunctionParams &FunctionParams, TFunctionValue &FunctionValue,
                                             bool &CancelCalcExpression, QString &ErrMsg) {
        GetFunctionValue(Sender, FunctionName, FunctionParams, FunctionValue, CancelCalcExpression, ErrMsg);
    });
    FCalculator = std::move(calculator);
    return true;
}

QString TWZReport::ExpressionValue(const QString &sExpression, TComponent *Component)
{
    // When FExpressions is set it takes over the whole evaluation: the rewriting, the group level
    // and the error check below do not run.
    if (FExpressions)
        return FExpressions->ExpressionValue(sExpression, Component);

    QString text = sExpression;
    // The rewriting finds the word in any case, as this does.
    if (text.contains(QLatin1String("VARIABLES"), Qt::CaseInsensitive))
        text = RewriteVariableReferences(text, FReportOptions->VariableList());
    EnsureCalculator();
    // The calculator is shared between evaluations, so parameters left by an earlier object have
    // to go first. Otherwise an object for which no group level is found would be evaluated with
    // the level of another one.
    TFunctionParams &virtualParams = FCalculator->VirtualFunctionParams();
    virtualParams.clear();
    int level = 0;
    if (ExpressionObjectGroupLevel(Component, level))
        virtualParams.append(GroupLevelParam(level));

    bool cancel = false;
    quint16 kind = vkNone;
    const QString result = FCalculator->Parse(text, hasMarkedPieces(text), cancel, kind);
    // Other texts than "CalcErr-..." (a division, a conversion, a failing
    // query) fail the same way: a failure must never print as a value.
    if (isCalculationError(result))
        RaiseReportError(Component ? PrefixErrorWithObjectName(result, Component, this) : result);
    return result;
}

long double TWZReport::ParseCondition(const QString &Condition, TComponent *Component)
{
    if (FExpressions)
        return FExpressions->ParseCondition(Condition, Component);

    // Calculation failures are dealt with inside ExpressionValue, so the text here is a value to
    // interpret. An empty value and "False" give 0, " TRUE " gives 1 and "2.5" gives 2.5.
    const QString value = ExpressionValue(Condition, Component).trimmed();
    if (value.isEmpty() || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    double number = 0;
    // A text that is neither a truth word nor a number, such as "abc", is reported as an error and
    // does not pass for false.
    if (!TryStrToFloat(value, number)) {
        const QString message = QStringLiteral("'%1' is not a valid floating point value").arg(value);
        RaiseReportError(Component ? PrefixErrorWithObjectName(message, Component, this) : message);
    }
    return number;
}

// Fills the outputs for the names it knows and leaves them as received for others. The order of
// the definitions must match the positions ReportFunctionCall reads: the pass at 0, then a level
// or a text at 1, a field or a condition at 2, and a condition at 3.
void TWZReport::GetFunctionParamCount(TWzCalculator *Sender, const QString &FunctionName,
                                      qint32 &FunctionParamCount, TFunctionParamDefs &FunctionParamDefs)
{
    Q_UNUSED(Sender);
    const QString name = FunctionName.toLower();
    const auto is = [&name](const char16_t *list) { return NameInCommaList(name, QStringView(list), true); };
    // The defaults stand for pass 1 and the whole report. dataset_row_count, for example, gets two
    // numeric definitions with the defaults "1" and "0".
    const TFunctionParamDef pass = paramDef(fptNumeric, QStringLiteral("1"));
    const TFunctionParamDef level = paramDef(fptNumeric, QStringLiteral("0"));
    const TFunctionParamDef text = paramDef(fptString);

    if (name == QLatin1String("internal_property")) {
        FunctionParamCount = 1;
        FunctionParamDefs = {text};
    } else if (is(u"dataset_row_count,dataset_row_number,dataset_group_number,")) {
        FunctionParamCount = 2;
        FunctionParamDefs = {pass, level};
    } else if (name == QLatin1String("page_count")
               || is(u"report_dataset_name,report_database_name,report_description,report_author,"
                     u"report_changed_by,report_file_name,page_number,page_height,page_width,page_left_margin,"
                     u"page_right_margin,page_top_margin,page_bottom_margin,")
               || name.startsWith(QLatin1String("variables_"))) {
        // Sets the count alone; FunctionParamDefs stays as it came in. The prefix test is needed
        // because the names after "variables_" come from the report's own variables and cannot be
        // listed here.
        FunctionParamCount = 0;
    } else if (is(u"dataset_field_val,dataset_field_hex_val,dataset_param_val,dataset_field_is_null,"
                  u"dataset_field_exists,query_res,")) {
        FunctionParamCount = 2;
        FunctionParamDefs = {pass, text};
    } else if (name == QLatin1String("dataset_nvl")) {
        FunctionParamCount = 3;
        FunctionParamDefs = {pass, text, text};
    } else if (is(u"dataset_row_count_ex,dataset_min,dataset_max,dataset_sum,dataset_avg,dataset_count,")) {
        // The last text differs in meaning: for dataset_row_count_ex it is the condition, for the
        // aggregates the field. runningTotal therefore reads a row count's condition from index 2.
        FunctionParamCount = 3;
        FunctionParamDefs = {pass, level, text};
    } else if (is(u"dataset_min_ex,dataset_max_ex,dataset_sum_ex,dataset_avg_ex,dataset_count_ex,")) {
        // The field comes before the condition, which is read from index 3.
        FunctionParamCount = 4;
        FunctionParamDefs = {pass, level, text, text};
    }
}

// --- the calls of every expression ------------------------------------------

bool TWZReport::ListReportFunctions(const QString &sFuncs, bool PartialParse, TFunctionDescrs &List,
                                   bool DeterministicParams)
{
    EnsureCalculator();
    TWzCalculator &calculator = *FCalculator;
    TFunctionParams &virtualParams = calculator.VirtualFunctionParams();
    virtualParams.clear();
    // List is appended to and not cleared, so its first size is kept: the result says whether this
    // call added entries, not whether List holds some.
    const qsizetype before = List.size();

    const auto list = [&](const QString &text, const QString &componentName, const QString &propertyName) {
        if (text.isEmpty())
            return;
        // Partial parsing needs both the caller's wish and the two markers in this text; otherwise
        // the whole text is one expression.
        calculator.ListFunctionParams(text, sFuncs, componentName, propertyName,
                                      PartialParse && hasMarkedPieces(text), DeterministicParams, List);
    };
    // A text that holds a file name or a link is an expression after "=".
    const auto listAfterEquals = [&](const QString &text, const QString &componentName,
                                     const QString &propertyName) {
        // "= variables_Logo" is listed as "variables_Logo", while "logo.png" has no equals sign
        // and is passed over, so that a plain file name is not parsed as an expression.
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith(QLatin1Char('=')))
            list(trimmed.mid(1).trimmed(), componentName, propertyName);
    };
    // Lists the texts of one object, marking the entries with the object's name and the property
    // they came from. Bands, their components and the report's own components all go through here.
    const auto listObject = [&](TComponent *object) {
        const QString name = object->Name();
        int level = 0;
        if (ExpressionObjectGroupLevel(object, level)) {
            // The level stays set for the object's other properties too, and is cleared at the end
            // of this lambda so that the next object does not inherit it.
            virtualParams = {GroupLevelParam(level)};
            list(object->property("Text").toString(), name, QStringLiteral("Expression"));
        }
        if (auto *printable = qobject_cast<TWZPrintable *>(object)) {
            list(printable->OnPrint(), name, QStringLiteral("OnPrint"));
            list(printable->HighlightCondition(), name, QStringLiteral("HighlightCondition"));
        }
        // The conditions are listed just for a checkbox with an empty Source. The constants true
        // and false hold no function call and are skipped.
        if (object->inherits("tabulix::TWZDBCheckbox") && object->property("Source").toString().isEmpty()) {
            for (const char *condition : {"ConditionTrue", "ConditionFalse"}) {
                const QString text = object->property(condition).toString();
                if (!isTrueOrFalse(text))
                    list(text, name, QString::fromLatin1(condition));
            }
        }
        if (auto *printable = qobject_cast<TWZPrintable *>(object))
            listAfterEquals(printable->HyperLink(), name, QStringLiteral("HyperLink"));
        if (object->inherits("tabulix::TWZFileText"))
            listAfterEquals(object->property("Text").toString(), name, QStringLiteral("Text"));
        // The text is read from the Source property but recorded as "FileName", so entries have to
        // be looked up under that name.
        if (object->inherits("tabulix::TWZFileImage") || object->inherits("tabulix::TWZFileIcon"))
            listAfterEquals(object->property("Source").toString(), name, QStringLiteral("FileName"));
        virtualParams.clear();
    };

    const QString groupings[] = {FReportOptions->GroupingExpression1(), FReportOptions->GroupingExpression2(),
                                 FReportOptions->GroupingExpression3()};
    // These expressions belong to no object. They are listed under "Report" and without a group
    // level, since virtualParams is still empty here.
    for (int i = 0; i < 3; ++i)
        list(groupings[i], QStringLiteral("Report"), QStringLiteral("GroupingExpression%1").arg(i + 1));
    for (TWZBand *band : Bands) {
        listObject(band);
        for (int i = 0; i < band->ComponentCount(); ++i)
            listObject(band->Components(i));
    }
    for (int i = 0; i < ComponentCount(); ++i)
        listObject(Components(i));
    return List.size() > before;
}

// --- running aggregates -----------------------------------------------------

void TWZReport::SetupStatistics(const TFunctionDescrs &Calls)
{
    EnsureCalculator();
    // Replaces an earlier collection, so pointers to its entries end here. The callback fetches a
    // field through FDataOptions when a statistic asks for it, not now.
    FDBStats = std::make_unique<TWZDBStats>(
        CollectionItemClass<TWZDBStat>(),
        [this](TWZDBStat *, const QString &FieldName, QString &FieldVal, bool &IsNull, TFieldType &DataType) {
            FDataOptions->DatasetFieldValues(FieldName, IsNull, FieldVal, DataType);
        });

    const QString &aggregates = ReportAggregateFunctionNames();
    const QString rowCounts = QStringLiteral("dataset_row_count,dataset_row_count_ex,");
    const auto isEx = [](const TFunctionDescr &call) {
        return call.FunctionName.endsWith(QLatin1String("_ex"), Qt::CaseInsensitive);
    };
    // at() needs the index to exist, so the number of parameters has to be checked beforehand.
    const auto unquoted = [](const TFunctionDescr &call, int index) {
        return UnquotePascalString(call.FunctionParams.at(index).ParamValue);
    };

    // Registers one call; returns the index of its aggregate, -1 when the
    // call has the wrong number of parameters. An _ex call's condition is
    // handed back.
    const auto registerCall = [&](const TFunctionDescr &call, int parent, QString &condition) {
        // For an aggregate the field at index 2 is read before the count is compared, so such a
        // call must arrive with at least three parameters. Both callers see to that.
        const bool aggregate = NameInCommaList(call.FunctionName, aggregates, false);
        // Pass and level make two parameters, and the field makes three for an aggregate. An _ex
        // call has one more: dataset_sum_ex needs four with its condition at index 3,
        // dataset_row_count_ex three with its condition at index 2.
        const int plainCount = aggregate ? 3 : 2;
        const int count = int(call.FunctionParams.size());
        const QString level = call.FunctionParams.value(1).ParamValue;
        const QString field = aggregate ? unquoted(call, 2) : QString();
        condition.clear();
        if (!isEx(call) && count == plainCount)
            return FDBStats->CheckAddStat(nullptr, level, field, QString(), parent);
        if (isEx(call) && count == plainCount + 1) {
            condition = unquoted(call, plainCount);
            return FDBStats->CheckAddStat(nullptr, level, field, condition, parent);
        }
        return -1;
    };

    // The aggregates a condition uses are filled before the one it belongs
    // to. At each level the last _ex call found leads the search on.
    const auto registerNested = [&](QString condition, int owner) {
        // A round handles one condition. For dataset_sum_ex with the condition "dataset_count(1,
        // 0, 'Id') > 5" the first round finds dataset_count; as that is no _ex call, no further
        // condition is left and the loop ends.
        while (!condition.isEmpty() && owner >= 0) {
            TFunctionDescrs found;
            // vez_expr is the global function name EnsureCalculator gave the calculator; the
            // wrapping presents the condition as one whole expression.
            FCalculator->ListFunctionParams(QStringLiteral("vez_expr(") + condition + QLatin1Char(')'),
                                            ReportStatisticsFunctionNames(), QString(), QString(), false, true,
                                            found);
            QString next;
            int nextOwner = -1;
            for (const TFunctionDescr &call : found) {
                const bool aggregate = NameInCommaList(call.FunctionName, aggregates, false);
                if (call.FunctionParams.size() < (aggregate ? 3 : 2) || !passSelected(call))
                    continue;
                int parent = owner;
                QString innerCondition;
                const int index = registerCall(call, parent, innerCondition);
                // The owner moved up when its new child took its place.
                owner = parent;
                if (index >= 0 && isEx(call)) {
                    next = innerCondition;
                    nextOwner = index;
                }
            }
            condition = next;
            owner = nextOwner;
        }
    };

    // minimum keeps calls that are too short away from registerCall: 3 for aggregates, 2 for row
    // counts.
    const auto registerTopLevel = [&](const QString &names, int minimum) {
        for (const TFunctionDescr &call : Calls) {
            if (!NameInCommaList(call.FunctionName, names, false) || call.FunctionParams.size() < minimum
                || !passSelected(call))
                continue;
            int parent = -1;
            QString condition;
            const int index = registerCall(call, parent, condition);
            if (index >= 0 && isEx(call))
                registerNested(condition, index);
        }
    };
    // Two sweeps over Calls, so aggregates are registered ahead of row counts wherever they stand
    // in the list. An aggregate's entry can also answer a row count of the same level and
    // condition, because runningTotal ignores the field for row counts.
    registerTopLevel(aggregates, 3);
    registerTopLevel(rowCounts, 2);
}

} // namespace tabulix
