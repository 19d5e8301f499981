// What a report checks before formatting, and the rewriting of the old
// upper-case function names that templates of older engines call.

#include "platform/classes/PropertyTable.h"
#include "wzcommon/expressions/wzDBStats.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportFunctions.h"

#include <QFileInfo>

namespace tabulix {

namespace {

// The list is one string of comma-terminated names, the last one included, and
// ObsoleteFunctionCalls hands it over whole. RECORDCOUNT and GROUPRECORDNUMBER stand here without
// an entry in replacementOf, so calls of them are warned about but never rewritten. A name added
// here needs an entry there too if it is to be replaced.
const QString obsoleteFunctions = QStringLiteral(
    "DATASETNAME,DATABASENAME,FILENAME,PAGEHEIGHT,PAGEWIDTH,LEFTMARGIN,RIGHTMARGIN,TOPMARGIN,BOTTOMMARGIN,"
    "PAGENUMBER,RECORDNUMBER,PAGERECORDNUMBER,GROUP1RECORDNUMBER,GROUP2RECORDNUMBER,GROUP3RECORDNUMBER,"
    "RECORDCOUNT,GROUPRECORDNUMBER,REPORTDESCRIPTION,REPORTAUTHOR,PAGECOUNT,MIN,MAX,SUM,AVERAGE,COUNT,MINEX,"
    "MAXEX,SUMEX,AVERAGEEX,COUNTEX,FILESIZE,FIELDVAL,PARAMVAL,ISNULL,FIELDEXISTS,NVL,QUERYRES,NUMTOWORDS,STR,"
    "TRIMLEFT,TRIMRIGHT,ORDINALNUMBER,QUANTITATIVENUMERAL,FILECREATED,FILELASTMODIFIED,FILELASTACCESSED,"
    "EXTRACTFILENAME,EXTRACTFILEEXT,EXTRACTFILEDIR,EXTRACTFILEPATH,REPLACE,ADDDATETIME,COMPAREDATETIME,"
    "DATETIMEDIFF,FORMATDATETIME,SUBSTRCOUNT,");

// The current text of an old name; empty for the names that have no
// current equivalent of the same meaning, which stay as they are.
QString replacementOf(const QString &name)
{
    // The table is built on the first call and then kept. Keys match by exact case. The
    // RECORDNUMBER entries hold a whole call with its arguments, the other entries just a name,
    // and ReplaceObsoleteFunctions splices the two kinds differently.
    static const QHash<QString, QString> table = {
        {"FILESIZE", "file_size"},
        {"REPORTDESCRIPTION", "report_description"},
        {"REPORTAUTHOR", "report_author"},
        {"DATASETNAME", "report_dataset_name"},
        {"DATABASENAME", "report_database_name"},
        {"FILENAME", "report_file_name"},
        {"PAGEHEIGHT", "page_height"},
        {"PAGEWIDTH", "page_width"},
        {"LEFTMARGIN", "page_left_margin"},
        {"RIGHTMARGIN", "page_right_margin"},
        {"TOPMARGIN", "page_top_margin"},
        {"BOTTOMMARGIN", "page_bottom_margin"},
        {"PAGENUMBER", "page_number"},
        {"PAGECOUNT", "page_count"},
        {"SUM", "dataset_sum"},
        {"MIN", "dataset_min"},
        {"MAX", "dataset_max"},
        {"COUNT", "dataset_count"},
        {"AVERAGE", "dataset_avg"},
        {"SUMEX", "dataset_sum_ex"},
        {"MINEX", "dataset_min_ex"},
        {"MAXEX", "dataset_max_ex"},
        {"COUNTEX", "dataset_count_ex"},
        {"AVERAGEEX", "dataset_avg_ex"},
        {"RECORDNUMBER", "dataset_row_number(1, 0)"},
        {"PAGERECORDNUMBER", "dataset_row_number(1, -1)"},
        {"GROUP1RECORDNUMBER", "dataset_row_number(1, 1)"},
        {"GROUP2RECORDNUMBER", "dataset_row_number(1, 2)"},
        {"GROUP3RECORDNUMBER", "dataset_row_number(1, 3)"},
        {"STR", "to_string"},
        {"TRIMLEFT", "trim_left"},
        {"TRIMRIGHT", "trim_right"},
        {"ORDINALNUMBER", "ordinal_number"},
        {"QUANTITATIVENUMERAL", "quantitative_numeral"},
        {"FILECREATED", "file_created"},
        {"FILELASTMODIFIED", "file_last_modified"},
        {"FILELASTACCESSED", "file_last_accessed"},
        {"EXTRACTFILENAME", "extract_file_name"},
        {"EXTRACTFILEEXT", "extract_file_ext"},
        {"EXTRACTFILEDIR", "extract_file_dir"},
        {"EXTRACTFILEPATH", "extract_file_path"},
        {"REPLACE", "string_replace"},
        {"ADDDATETIME", "add_date_time"},
        {"COMPAREDATETIME", "compare_date_time"},
        {"DATETIMEDIFF", "date_time_diff"},
        {"FORMATDATETIME", "format_date_time"},
        {"SUBSTRCOUNT", "substr_count"},
        {"FIELDVAL", "dataset_field_val"},
        {"PARAMVAL", "dataset_param_val"},
        {"ISNULL", "dataset_field_is_null"},
        {"FIELDEXISTS", "dataset_field_exists"},
        {"NVL", "dataset_nvl"},
        {"QUERYRES", "query_res"},
        {"NUMTOWORDS", "number_to_words"},
    };
    // A missing key gives an empty string, which the caller takes as the sign to leave the call
    // alone.
    return table.value(name);
}

// True for the names whose replacement is already a complete call: RECORDNUMBER, PAGERECORDNUMBER
// and GROUP1RECORDNUMBER to GROUP3RECORDNUMBER. GROUPRECORDNUMBER shares the ending but has no
// replacement, so it is shut out.
bool isRowNumberName(const QString &name)
{
    return name.endsWith(QLatin1String("RECORDNUMBER")) && name != QLatin1String("GROUPRECORDNUMBER");
}

// These names gain one leading argument, "1, ", when they are rewritten.
bool isDatasetValueName(const QString &name)
{
    static const QStringList names = {"FIELDVAL", "PARAMVAL", "ISNULL", "FIELDEXISTS", "NVL", "QUERYRES"};
    return names.contains(name);
}

// These names gain two leading arguments, "1, " and the group level, when they are rewritten.
bool isAggregateName(const QString &name)
{
    static const QStringList names = {"SUM",   "MIN",   "MAX",   "COUNT",   "AVERAGE",
                                      "SUMEX", "MINEX", "MAXEX", "COUNTEX", "AVERAGEEX"};
    return names.contains(name);
}

// Makes a string literal for an expression, doubling the quotes inside: O'Neil becomes 'O''Neil'.
QString quotedString(const QString &value)
{
    QString inner = value;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// Lists the calls of the old names, which count only in upper case.
class TCaseSensitiveNames {
public:
    // Holds the calculator in case-sensitive mode for the lifetime of the object, so that an early
    // return or an exception cannot leave the mode on. The calculator is held by reference and has
    // to outlive this object.
    explicit TCaseSensitiveNames(TWzCalculator &calculator)
        : m_calculator(calculator)
    {
        m_calculator.SetFunctionNamesCaseSensitive(true);
    }
    // Sets the mode to false instead of restoring an earlier value, so an inner guard on the same
    // calculator would end the mode for an outer one as well.
    ~TCaseSensitiveNames() { m_calculator.SetFunctionNamesCaseSensitive(false); }
    // A copy would switch the mode off a second time, at its own end, so copying is ruled out.
    TCaseSensitiveNames(const TCaseSensitiveNames &) = delete;
    TCaseSensitiveNames &operator=(const TCaseSensitiveNames &) = delete;

private:
    TWzCalculator &m_calculator;
};

} // namespace

TFunctionDescrs TWZReport::ObsoleteFunctionCalls()
{
    // Must come first, as the next line dereferences FCalculator.
    EnsureCalculator();
    // Stays in force until the function returns, and so covers the listing below. Without it a
    // current function whose name differs from an old one just in case could be listed as
    // obsolete.
    TCaseSensitiveNames caseSensitive(*FCalculator);
    TFunctionDescrs calls;
    ListReportFunctions(obsoleteFunctions, true, calls, false);
    return calls;
}

// Fills the list afresh on each call; earlier contents are dropped even for a static report, which
// gets no warnings. Grouping is checked first, then the objects, then the calls of old functions,
// and the warnings keep that order.
void TWZReport::CollectWarnings(TWarningDescrs &WarningDescrs)
{
    WarningDescrs.clear();
    if (FStatic)
        return;
    const auto add = [&](int kind, const QString &component = QString()) {
        TWarningDescr warning;
        warning.WarningType = kind;
        warning.ComponentName = component;
        WarningDescrs.append(warning);
    };

    // Group bands of each level: header and totals.
    static const int groupBands[3][2] = {{3, 5}, {9, 11}, {10, 12}};
    const QString groupings[3] = {FReportOptions->GroupingExpression1().trimmed(),
                                  FReportOptions->GroupingExpression2().trimmed(),
                                  FReportOptions->GroupingExpression3().trimmed()};
    const auto bandsVisible = [&](int level) {
        return Bands[groupBands[level][0]]->Visible() || Bands[groupBands[level][1]]->Visible();
    };
    // A visible header or totals band needs a grouping expression at its level. The break keeps
    // this to one warning however many levels fail, and the warning names no component.
    for (int level = 0; level < 3; ++level) {
        if (bandsVisible(level) && groupings[level].isEmpty()) {
            add(1);
            break;
        }
    }
    // The reverse case: an expression whose level has no visible band and no statistics that use
    // it. Levels count from 0 here and from 1 in HasLevel, hence the + 1. Again one warning at
    // most.
    for (int level = 0; level < 3; ++level) {
        if (!groupings[level].isEmpty() && !bandsVisible(level) && !(FDBStats && FDBStats->HasLevel(level + 1))) {
            add(2);
            break;
        }
    }

    const TwzReportDataOptions &data = *FDataOptions;
    // The name is resolved before the test, so a relative one is not simply tried against the
    // current directory. A folder counts as present just where folderToo is set, which is the case
    // for file icons.
    const auto fileMissing = [&](const QString &name, bool folderToo) {
        const QFileInfo info(ResolveFilePath(name));
        return !(info.isFile() || (folderToo && info.isDir()));
    };
    // A name that starts with "=" is an expression whose value is not known before formatting, so
    // its file is not looked for. An empty name gives 14, a missing file 15.
    const auto checkFile = [&](TComponent *object, const QString &text, bool folderToo) {
        const QString name = text.trimmed();
        if (name.isEmpty())
            add(14, object->Name());
        else if (!name.startsWith(QLatin1Char('=')) && fileMissing(name, folderToo))
            add(15, object->Name());
    };
    // qobject_cast also accepts derived classes and the first branch that matches wins, so a class
    // that derives from another one tested here has to be tested before it.
    const auto check = [&](TComponent *object) {
        if (auto *box = qobject_cast<TWZDBCheckbox *>(object)) {
            // An unknown field matters only when both conditions are empty; with either one filled
            // in, the box is not reported.
            if (data.DatasetFieldUnknown(box->Source()) && box->ConditionTrue().isEmpty()
                && box->ConditionFalse().isEmpty())
                add(10, object->Name());
        } else if (auto *text = qobject_cast<TWZDBText *>(object)) {
            if (data.DatasetFieldUnknown(text->Text()))
                add(10, object->Name());
        } else if (auto *icon = qobject_cast<TWZFileIcon *>(object)) {
            checkFile(object, icon->Source(), true);
        } else if (auto *file = qobject_cast<TWZFileImage *>(object)) {
            checkFile(object, file->Source(), false);
        } else if (auto *image = qobject_cast<TWZImage *>(object)) {
            // The source type decides what Source means: for 0 an empty text is reported, for 1
            // the text is checked as a dataset field name. Other types are not checked.
            if (image->SourceType() == 0 && image->Source().isEmpty())
                add(11, object->Name());
            else if (image->SourceType() == 1 && data.DatasetFieldUnknown(image->Source()))
                add(10, object->Name());
        } else if (auto *expression = qobject_cast<TWZExpression *>(object)) {
            if (expression->Text().isEmpty())
                add(12, object->Name());
        } else if (auto *fileText = qobject_cast<TWZFileText *>(object)) {
            checkFile(object, fileText->Text(), false);
        } else if (auto *label = qobject_cast<TWZLabel *>(object)) {
            if (label->Text().isEmpty())
                add(13, object->Name());
        }
    };
    // Objects sit either in a band or directly in the report, so both sets are walked.
    for (TWZBand *band : Bands)
        for (int i = 0; i < band->ComponentCount(); ++i)
            check(band->Components(i));
    for (int i = 0; i < ComponentCount(); ++i)
        check(Components(i));

    // One warning per call, not per object, with the property, name and position needed to find
    // the call in its text.
    for (const TFunctionDescr &call : ObsoleteFunctionCalls()) {
        TWarningDescr warning;
        warning.WarningType = 16;
        warning.ComponentName = call.ComponentName;
        warning.PropertyName = call.PropertyName;
        warning.ProblemName = call.FunctionName;
        warning.ProblemPos = call.PositionInExpression;
        WarningDescrs.append(warning);
    }
}

// Translates the property name used in the function listing into the published property that holds
// the text. Image and icon "FileName" becomes "Source", and an expression object's "Expression"
// becomes "Text"; other names pass through unchanged.
QString TWZReport::ExpressionPropertyName(const TComponent *Object, const QString &ListedName)
{
    if ((qobject_cast<const TWZFileImage *>(Object) || qobject_cast<const TWZFileIcon *>(Object))
        && ListedName.compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Source");
    if (qobject_cast<const TWZExpression *>(Object)
        && ListedName.compare(QLatin1String("Expression"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Text");
    return ListedName;
}

// Rewrites the old calls in two stages: the new texts are first built in a list of changes, then
// the handler may stop them, and only after that are properties written. False means that the
// handler aborted; having nothing to replace counts as success.
bool TWZReport::ReplaceObsoleteFunctions()
{
    const TFunctionDescrs calls = ObsoleteFunctionCalls();
    if (calls.isEmpty())
        return true;

    // The text property a listed call sits in: a grouping expression of the
    // report options, or a published text property of an object.
    const auto propertyOf = [this](const QString &component, const QString &listed,
                                   TPersistent *&target) -> const TPropertyInfo * {
        QString name = listed;
        target = nullptr;
        if (component == QLatin1String("Report")) {
            target = FReportOptions.get();
        } else if (TComponent *object = FindReportObject(component)) {
            target = object;
            name = ExpressionPropertyName(object, listed);
        }
        if (!target)
            return nullptr;
        // Properties of other kinds are refused, because the text is read and written through
        // GetStrProp and SetStrProp.
        const TPropertyInfo *info = TPropertyTable::Of(target).Find(name);
        return info && info->kind == pkString ? info : nullptr;
    };

    TPropertyChangeParams changes;
    // Runs from the last call to the first. The positions refer to the original text, and a
    // replacement changes the length of what follows it, so within one property the later calls
    // have to be done before the earlier ones.
    for (qsizetype k = calls.size() - 1; k >= 0; --k) {
        const TFunctionDescr &call = calls.at(k);
        const QString replacement = replacementOf(call.FunctionName);
        if (replacement.isEmpty())
            continue;
        TPersistent *target = nullptr;
        const TPropertyInfo *info = propertyOf(call.ComponentName, call.PropertyName, target);
        if (!info)
            continue;
        // Calls in the same property share one entry, so that each rewriting builds on the result
        // of the one before.
        auto entry = std::find_if(changes.begin(), changes.end(), [&](const TPropertyChangeParam &c) {
            return c.ComponentName == call.ComponentName && c.PropertyName == call.PropertyName;
        });
        if (entry == changes.end()) {
            const QString current = GetStrProp(target, *info);
            changes.append(TPropertyChangeParam{call.ComponentName, call.PropertyName, current, current});
            // Appending may move the list's storage, so the iterator is taken anew.
            entry = changes.end() - 1;
        }
        QString text = entry->TargetValue;
        // Listed positions do not count the leading "=". In "=STR(X)" the name is at position 1,
        // and 1 - 1 + 1 gives index 1, the "S".
        const int shift = text.startsWith(QLatin1Char('=')) ? 1 : 0;

        TFunctionParams params = call.FunctionParams;
        QString leading;
        if (isDatasetValueName(call.FunctionName)) {
            leading = QStringLiteral("1, ");
            // Naming the single unnamed parameter is what gets it quoted further down.
            // FIELDVAL(Price) ends as dataset_field_val(1, 'Price') if the type of Price is listed
            // as unknown.
            if (params.size() == 1 && params[0].ParamName.isEmpty()) {
                params[0].ParamName = call.FunctionName == QLatin1String("QUERYRES")   ? QStringLiteral("SQLText")
                                      : call.FunctionName == QLatin1String("PARAMVAL") ? QStringLiteral("ParamName")
                                                                                        : QStringLiteral("FieldName");
            } else if (call.FunctionName == QLatin1String("NVL") && !params.isEmpty()
                       && params[0].ParamName.isEmpty()) {
                // The field of NVL(Field, Default) too, so that the call parses.
                params[0].ParamName = QStringLiteral("FieldName");
            }
        } else if (isAggregateName(call.FunctionName)) {
            TComponent *object = call.ComponentName == QLatin1String("Report") ? nullptr : FindReportObject(call.ComponentName);
            // The level of the expression object the call sits in; the
            // whole report elsewhere.
            int level = 0;
            // The level is set back to 0 on failure, so whatever the call left in it is not used.
            if (!ExpressionObjectGroupLevel(object, level))
                level = 0;
            // At level 2, SUM(Price) gets "1, 2, " in front, giving dataset_sum(1, 2, 'Price')
            // when Price is of unknown type.
            leading = QStringLiteral("1, %1, ").arg(level);
            if (params.size() > 0 && params[0].ParamName.isEmpty())
                params[0].ParamName = QStringLiteral("FieldName");
            if (params.size() > 1 && params[1].ParamName.isEmpty())
                params[1].ParamName = QStringLiteral("Condition");
        }

        // Turns the 1-based position in the expression into a 0-based index in the property text.
        const qsizetype nameAt = call.PositionInExpression - 1 + shift;
        if (isRowNumberName(call.FunctionName)) {
            // The replacement is a whole call: the old empty parentheses go.
            qsizetype end = nameAt + call.FunctionName.size();
            qsizetype i = end;
            while (i < text.size() && text.at(i).isSpace())
                ++i;
            // Parentheses are taken along only if nothing but blanks is between them:
            // "RECORDNUMBER( ) + 1" becomes "dataset_row_number(1, 0) + 1". Keeping them would
            // leave a second "()" behind the new call.
            if (i < text.size() && text.at(i) == QLatin1Char('(')) {
                qsizetype j = i + 1;
                while (j < text.size() && text.at(j).isSpace())
                    ++j;
                if (j < text.size() && text.at(j) == QLatin1Char(')'))
                    end = j + 1;
            }
            text.replace(nameAt, end - nameAt, replacement);
            entry->TargetValue = text;
            continue;
        }

        // Without a bracket there is no argument list to extend, and just the name is replaced
        // below.
        if (call.BracketPositionInExpression > 0) {
            const qsizetype bracket = call.BracketPositionInExpression + shift; // 1-based
            qsizetype from = bracket;                                          // 0-based: after "("
            for (const TFunctionParam &p : std::as_const(params)) {
                static const QStringList quotedNames = {"FieldName", "ParamName", "SQLText", "Condition"};
                // Only field, parameter, SQL and condition texts of unknown type are put in
                // quotes. Values that have a type stay as written.
                if (p.ParamType != fptUnknown || p.ParamValue.isEmpty() || !quotedNames.contains(p.ParamName))
                    continue;
                const qsizetype at = text.indexOf(p.ParamValue, from);
                if (at < 0)
                    continue;
                const QString quoted = quotedString(p.ParamValue);
                text.replace(at, p.ParamValue.size(), quoted);
                // The search goes on behind the quoted text, so a second parameter with the same
                // wording is not found inside the first.
                from = at + quoted.size();
            }
            // Goes right behind the "(". This has to precede the replacement of the name, whose
            // different length would shift the bracket. For functions without leading arguments
            // the text is empty and nothing is inserted.
            text.insert(bracket, leading);
        }
        text.replace(nameAt, call.FunctionName.size(), replacement);
        entry->TargetValue = text;
    }
    if (changes.isEmpty())
        return true;

    // Both flags leave the report untouched; they differ in the result, False for an abort and
    // True for ignoring the changes.
    if (OnBeforeReplaceObsoleteFunctions) {
        bool needAbort = false;
        bool ignore = false;
        OnBeforeReplaceObsoleteFunctions(this, changes, needAbort, ignore);
        if (needAbort)
            return false;
        if (ignore)
            return true;
    }
    // The changes hold names rather than pointers, so each property is looked up again before it
    // is written.
    for (const TPropertyChangeParam &change : std::as_const(changes)) {
        TPersistent *target = nullptr;
        if (const TPropertyInfo *info = propertyOf(change.ComponentName, change.PropertyName, target))
            SetStrProp(target, *info, change.TargetValue);
    }
    return true;
}

} // namespace tabulix
