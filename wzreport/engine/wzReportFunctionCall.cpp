// The values of the report functions: page and report values, variables,
// object properties, record and group numbers, data fields, query
// parameters, query results and running totals.

#include "wzreport/engine/wzReport.h"

#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/expressions/wzDBStats.h"
#include "wzreport/engine/wzReportFunctions.h"
#include "wzreport/engine/wzReportQuery.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>

namespace tabulix {

namespace {

// What a call needs to know of a dataset function's name: one look-up for a
// name instead of a walk through each list it may be in.
enum TDatasetFunctionKind : quint8 {
    // The values are separate bits, so a name can carry more than one: a dataset function that may
    // take a field position has 1 | 4 = 5.
    dfkDataset = 1,
    // Record and group numbers, record counts and running totals.
    dfkCounting = 2,
    // The field may be given by its position.
    dfkFieldByPosition = 4,
};

// Expects the name in lower case, because the hash look-up is case-sensitive.
quint8 DatasetFunctionKind(const QString &lowerName)
{
    // Built on the first call and kept for the rest of the run, so later calls cost one look-up.
    static const QHash<QString, quint8> kinds = [] {
        QHash<QString, quint8> table;
        const auto mark = [&table](const QString &list, quint8 kind) {
            // SkipEmptyParts matters because the lists end in a comma, which would otherwise enter
            // an empty name in the table.
            for (const QString &name : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
                table[name] |= kind;
        };
        mark(ReportDatasetFunctionNames(), dfkDataset);
        mark(QStringLiteral("dataset_row_number,dataset_group_number,dataset_row_count,dataset_row_count_ex,"),
             dfkCounting);
        mark(ReportAggregateFunctionNames(), dfkCounting);
        mark(QStringLiteral("dataset_field_val,dataset_field_hex_val,dataset_field_is_null,dataset_nvl,"),
             dfkFieldByPosition);
        return table;
    }();
    // A name in none of the lists gives 0. Run then treats it as a page, report or variable
    // function.
    return kinds.value(lowerName);
}

// One call of a report function: its checks, in the order the functions
// need them, and its value.
class ReportFunctionCall {
public:
    // The object keeps references to the caller's parameters and outputs, so it must not outlive
    // the callback that made it. DataOptions() is dereferenced here and has to exist.
    ReportFunctionCall(TWZReport &report, const QString &functionName, const TFunctionParams &params,
                       TFunctionValue &value, bool &cancel, QString &error)
        : m_report(report), m_data(*report.DataOptions()), m_written(functionName), m_name(functionName.toLower()),
          m_kind(DatasetFunctionKind(m_name)), m_params(params), m_value(value), m_cancel(cancel), m_error(error)
    {
    }

    void Run();

private:
    const TFunctionParam &param(int index) const
    {
        // A parameter that was not passed reads as this empty one, so the checks can ask for any
        // position from 0 up without testing the count first.
        static const TFunctionParam none;
        return index < m_params.size() ? m_params.at(index) : none;
    }
    // Records the error and nothing more: the caller has to return by itself, as the "return
    // fail(...)" lines do.
    void fail(TCalcErr code, const QString &arg = QString()) { m_error = CalcErrMessage(code, arg); }
    void typeMismatch() { fail(ceTypeMismatchInFunction, m_written); }
    void set(const QString &text, TFunctionParamType type)
    {
        m_value.AValue = text;
        m_value.AType = type;
    }
    // FloatToStr writes the number with the format settings that GetFunctionValue puts in force
    // around Run.
    void setNumber(double number) { set(FloatToStr(number), fptNumeric); }
    void setBoolean(bool flag) { set(flag ? QStringLiteral("True") : QStringLiteral("False"), fptBoolean); }

    bool reportValue();
    QString internalProperty() const;
    bool checkPass();
    bool readLevel(int &level);
    bool readFieldName(int index, bool positionAllowed, QString &field);
    bool readString(int index, QString &text);
    void fieldFunction(const QString &field);
    void paramValue(const QString &name);
    void runningTotal(int level);

    TWZReport &m_report;
    TwzReportDataOptions &m_data;
    // The name as written is kept for error messages and for the names of variables; comparisons
    // use the lower-case m_name.
    const QString m_written;
    const QString m_name;
    // Computed from m_name, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    const quint8 m_kind;
    const TFunctionParams &m_params;
    TFunctionValue &m_value;
    bool &m_cancel;
    QString &m_error;
};

void ReportFunctionCall::Run()
{
    // Starting from an empty value means that a path which returns without setting one, such as a
    // field of a closed dataset, does not hand back what the caller had in it.
    m_value = TFunctionValue();
    const bool dataset = m_kind & dfkDataset;
    // This comes before the parameter checks, so in the first of two passes a dataset call for
    // pass 2 is put off even if its other parameters are wrong; the error shows up in the final
    // pass. In a report with a single pass, "2" works like "1".
    if (m_report.DoublePass() && !m_report.FinalPass()
        && (m_name == QLatin1String("page_count") || (dataset && param(0).ParamValue == QLatin1String("2")))) {
        // Left open for the second pass.
        m_cancel = true;
        return;
    }
    if (!dataset) {
        if (!reportValue())
            m_error = CalcErrMessage(ceFunctionNotSupported, m_written);
        return;
    }
    // A refused pass has already set either the error or the cancel flag.
    if (!checkPass())
        return;

    if (m_kind & dfkCounting) {
        int level = 0;
        if (!readLevel(level))
            return;
        if (m_name == QLatin1String("dataset_row_number")) {
            // Level -1 counts within the page and 1 to 3 within that group. Level 0, and also 4
            // and above, give the record number of the whole report.
            setNumber(level == -1 ? m_report.PageRecNo()
                      : level >= 1 && level <= 3 ? m_report.GroupRecNo(level)
                                                 : m_report.RecNo());
        } else if (m_name == QLatin1String("dataset_group_number")) {
            // For level -1 the page number serves as the group number. Outside the levels 1 to 3
            // the whole report counts as a single group, number 1.
            setNumber(level == -1 ? m_report.CurrentPage()
                      : level >= 1 && level <= 3 ? m_report.GroupNumber(level)
                                                 : 1);
        } else {
            runningTotal(level);
        }
        return;
    }

    if (m_name == QLatin1String("query_res")) {
        QString sql;
        if (!readString(1, sql))
            return;
        // Without a dataset, or with a blank query text, the value stays empty and no error is
        // set.
        if (m_data.Dataset() && !sql.trimmed().isEmpty())
            m_value = ReportQueryResult(m_data.Dataset(), sql);
        return;
    }
    if (m_name == QLatin1String("dataset_param_val")) {
        QString name;
        if (!readString(1, name))
            return;
        if (name.isEmpty())
            return fail(ceBlankFieldName);
        paramValue(name);
        return;
    }

    QString field;
    // dataset_field_exists does not carry the position bit, so a number given to it is a type
    // mismatch and not a position.
    if (!readFieldName(1, (m_kind & dfkFieldByPosition) != 0, field))
        return;
    if (field.isEmpty())
        return fail(ceBlankFieldName);
    fieldFunction(field);
}

// --- page, report and variable values ---------------------------------------

bool ReportFunctionCall::reportValue()
{
    const TwzReportPageOptions &page = *m_report.PageOptions();
    const TwzReportReportOptions &options = *m_report.ReportOptions();
    // All these numbers are gathered before the name is compared, so the getters run for text
    // functions as well and should stay cheap and free of side effects.
    const std::pair<const char *, int> numbers[] = {
        {"page_count", m_report.PageCount()},
        {"page_number", m_report.CurrentPage()},
        {"page_height", page.PageH},
        {"page_width", page.PageW},
        {"page_left_margin", page.LeftMarginPix()},
        {"page_right_margin", page.RightMarginPix()},
        {"page_top_margin", page.TopMarginPix()},
        {"page_bottom_margin", page.BottomMarginPix()},
    };
    for (const auto &[name, number] : numbers) {
        if (m_name == QLatin1String(name)) {
            set(QString::number(number), fptNumeric);
            return true;
        }
    }
    // The chain tests exact names except for "variables_". There the variable's name is what
    // follows the ten characters of the prefix, taken from m_written to keep its case:
    // variables_Year asks for "Year".
    if (m_name == QLatin1String("report_description"))
        set(options.Description(), fptString);
    else if (m_name == QLatin1String("report_author"))
        set(options.Author(), fptString);
    else if (m_name == QLatin1String("report_changed_by"))
        set(options.ChangedBy(), fptString);
    else if (m_name == QLatin1String("report_file_name"))
        set(m_report.TemplateFileName(), fptString);
    else if (m_name == QLatin1String("report_dataset_name"))
        set(m_data.DatasetText(), fptString);
    else if (m_name == QLatin1String("report_database_name")) {
        // What the database name means depends on the source: a file path for text files, a folder
        // for the file system, and otherwise a name that is passed on unchanged.
        const QString database = m_data.ConnectionAttrs()->DBName();
        if (m_data.DataSourceType() == rdstTextFile)
            set(m_report.ResolveFilePath(database), fptString);
        else if (m_data.DataSourceType() == rdstFileSystem)
            set(m_report.ResolveFolderPath(database), fptString);
        else
            set(database, fptString);
    } else if (m_name.startsWith(QLatin1String("variables_")))
        set(options.GetVariableValue(m_written.mid(10)), fptUnknown);
    else if (m_name == QLatin1String("internal_property"))
        set(internalProperty(), fptString);
    else
        return false;
    return true;
}

QString ReportFunctionCall::internalProperty() const
{
    // The path can take several forms: "report.Author" and "page.PageW" name an option, "Author"
    // alone is taken as a report option, and "Label1.Text" asks the object Label1 for Text.
    const QString path = UnquotePascalString(param(0).ParamValue).trimmed();
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    // The two prefixes are tested before objects are searched, so an object called Report or Page
    // cannot be reached by this function. 7 and 5 are the lengths of the prefixes with their dot.
    if (path.startsWith(QLatin1String("report."), Qt::CaseInsensitive))
        return PublishedPropertyText(m_report.ReportOptions(), path.mid(7).trimmed());
    if (path.startsWith(QLatin1String("page."), Qt::CaseInsensitive))
        return PublishedPropertyText(m_report.PageOptions(), path.mid(5).trimmed());
    if (dot < 0)
        return PublishedPropertyText(m_report.ReportOptions(), path);
    // The first dot separates object and property, so "A.B.C" asks object A for "B.C". An unknown
    // object gives an empty text, not an error.
    const TWZPrintable *object = m_report.FindComponentByName(path.left(dot));
    return object ? PublishedPropertyText(object, path.mid(dot + 1).trimmed()) : QString();
}

// --- parameter checks -------------------------------------------------------

bool ReportFunctionCall::checkPass()
{
    const TFunctionParam &pass = param(0);
    // A parameter of the wrong type is an error, while a number other than 1 or 2 cancels the
    // evaluation without a message.
    if (pass.ParamType != fptNumeric) {
        typeMismatch();
        return false;
    }
    if (pass.ParamValue != QLatin1String("1") && pass.ParamValue != QLatin1String("2")) {
        m_cancel = true;
        return false;
    }
    return true;
}

bool ReportFunctionCall::readLevel(int &level)
{
    const TFunctionParam &p = param(1);
    // The level must be a whole number: "2" is accepted, "1.5" is a type mismatch.
    if (p.ParamType != fptNumeric || !TryStrToInt(p.ParamValue, level)) {
        typeMismatch();
        return false;
    }
    // -1 is the lowest level allowed and stands for the page. There is no upper limit here; the
    // callers decide what a level above 3 gives.
    if (level < -1) {
        fail(ceInvalidGroupLevel, m_written);
        return false;
    }
    return true;
}

bool ReportFunctionCall::readString(int index, QString &text)
{
    // Just a string will do: a number or a bare identifier is refused and not converted to text.
    if (param(index).ParamType != fptString) {
        typeMismatch();
        return false;
    }
    text = UnquotePascalString(param(index).ParamValue);
    return true;
}

// A string names the field; with positionAllowed a whole number is its
// position from 1; a bare identifier counts as the name of a field that
// exists (while the source is open, the only time that can be told).
bool ReportFunctionCall::readFieldName(int index, bool positionAllowed, QString &field)
{
    const TFunctionParam &p = param(index);
    switch (p.ParamType) {
    case fptString:
        field = UnquotePascalString(p.ParamValue);
        return true;
    case fptNumeric: {
        int position = 0;
        // With the fields Id, Name and Price, position 2 gives "Name". A number that is not whole,
        // such as 1.5, falls through to the type mismatch below.
        if (positionAllowed && TryStrToInt(p.ParamValue, position)) {
            TStringList fields;
            m_data.GetDatasetFieldList(fields);
            if (position >= 1 && position <= fields.Count()) {
                field = fields[position - 1];
                return true;
            }
            // While the source is closed the position cannot be checked, so the digits themselves
            // are handed back as the field; fieldFunction does not look the field up in that
            // state.
            if (!m_data.IsDatasetActive()) {
                field = p.ParamValue;
                return true;
            }
            fail(ceUnknownField, p.ParamValue);
            return false;
        }
        break;
    }
    case fptUnknown:
        // In an open source an identifier that names no field ends as a type mismatch, not as an
        // unknown field.
        if (!m_data.IsDatasetActive() || !m_data.DatasetFieldUnknown(p.ParamValue)) {
            field = p.ParamValue;
            return true;
        }
        break;
    default: break;
    }
    typeMismatch();
    return false;
}

// --- fields and parameters --------------------------------------------------

void ReportFunctionCall::fieldFunction(const QString &field)
{
    const bool exists = m_name == QLatin1String("dataset_field_exists");
    // With a closed source the two yes-or-no functions answer False, and the others return an
    // empty value without an error.
    if (!m_data.IsDatasetActive()) {
        if (exists || m_name == QLatin1String("dataset_field_is_null"))
            setBoolean(false);
        return;
    }
    const bool unknown = m_data.DatasetFieldUnknown(field);
    // Has to come before the check for an unknown field: here a missing field is the answer, for
    // the other functions it is an error.
    if (exists)
        return setBoolean(!unknown);
    if (unknown)
        return fail(ceUnknownField, field);

    const bool isNull = m_data.DatasetFieldIsNull(field);
    if (m_name == QLatin1String("dataset_field_is_null"))
        return setBoolean(isNull);
    if (m_name == QLatin1String("dataset_field_hex_val"))
        return set(isNull ? QString() : m_data.DatasetFieldHexStringVal(field), fptString);

    const TFieldType type = m_data.DatasetFieldDataType(field);
    // The replacement applies to null fields alone. A field with a value goes on to the lines
    // below, so dataset_nvl then returns the same as dataset_field_val.
    if (m_name == QLatin1String("dataset_nvl") && isNull) {
        m_value = NullReplacementValue(type, param(2), m_written, m_error);
        return;
    }
    // The three readings are passed as functions, so a reading is made when MapReportValue calls
    // for it. They capture locals by reference and must not be kept beyond this method.
    TReportValueSource source;
    source.DataType = type;
    source.IsNull = isNull;
    source.Text = [&] { return m_data.DatasetFieldStringVal(field); };
    source.Number = [&] { return m_data.DatasetFieldFloatVal(field); };
    source.Boolean = [&] { return m_data.DatasetFieldBooleanVal(field); };
    m_value = MapReportValue(source);
}

double dayNumberOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate: return QDateToDateTime(value.toDate());
    case QMetaType::QTime: return QTimeToDateTime(value.toTime());
    case QMetaType::QDateTime: return QDateTimeToDateTime(value.toDateTime());
    case QMetaType::QString: return StrToDateTime(value.toString());
    default: return value.toDouble();
    }
}

void ReportFunctionCall::paramValue(const QString &name)
{
    TDataSet *dataset = m_data.Dataset();
    // Without an open dataset the parameter reads as an empty string, whatever its name, and no
    // error is set.
    if (!dataset || !m_data.IsDatasetActive())
        return set(QString(), fptString);
    const auto *sql = qobject_cast<const TCustomSQLDataSet *>(dataset);
    auto *query = qobject_cast<TSQLQuery *>(dataset);
    // The test of query comes first because sql is dereferenced right after it; this relies on
    // TSQLQuery being a TCustomSQLDataSet. A statement that returns no rows is refused like a
    // dataset without parameters.
    if (!query || !SQLReturnsRows(GetDatasetSQLText(dataset), sql->DBDrv()))
        return fail(ceNotParameterized);
    const TParam *found = GetDatasetEngine(dataset) == grwADO ? FindADOParameter(dataset, name)
                                                                : query->ParamByName(name);
    // Thrown and not passed to fail, because the text is made here; GetFunctionValue catches it
    // and hands the message on as the error.
    if (!found)
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    const TParam &p = *found;
    TReportValueSource source;
    source.DataType = p.DataType();
    source.IsNull = p.IsNull();
    source.Text = [&] { return p.AsString(); };
    // The test for null keeps an unset parameter from being converted; it reads as 0.
    source.Number = [&] { return p.IsNull() ? 0.0 : dayNumberOf(p.BoundValue()); };
    source.Boolean = [&] { return p.BoundValue().toBool(); };
    m_value = MapReportValue(source);
}

// --- running totals ---------------------------------------------------------

void ReportFunctionCall::runningTotal(int level)
{
    const TWZDBStats *stats = m_report.DBStats();
    // The totals exist once SetupStatistics has run; a call before that is an error.
    if (!stats)
        return fail(ceUnknownError);

    const bool rowCount = m_name.startsWith(QLatin1String("dataset_row_count"));
    const bool ex = m_name.endsWith(QLatin1String("_ex"));
    QString field;
    QString condition;
    // A position is not accepted here, so the field has to be given by name.
    if (!rowCount && !readFieldName(2, false, field))
        return;
    if (!rowCount && field.isEmpty())
        return fail(ceBlankFieldName);
    // A row count has no field, which moves its condition from index 3 to index 2.
    if (ex && !readString(rowCount ? 2 : 3, condition))
        return;

    const TWZDBStat *match = nullptr;
    // The first entry that fits is taken. Level and condition must be equal, the condition down to
    // its case and spaces, while the field is compared without regard to case. A row count fits an
    // entry of any field.
    for (int i = 0; i < stats->Count() && !match; ++i) {
        const TWZDBStat *stat = stats->Stats(i);
        if (stat->GroupLevel() != level || stat->Condition() != condition)
            continue;
        if (rowCount || stat->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            match = stat;
    }
    // A total that was not registered gives an empty value, not an error.
    if (!match)
        return;

    TFunctionParamType type = fptNumeric;
    if (!rowCount) {
        switch (ReportValueKind(m_data.DatasetFieldDataType(field))) {
        case rvkDate: type = fptDate; break;
        case rvkTime: type = fptTime; break;
        case rvkDateTime: type = fptDateTime; break;
        default: break;
        }
    }
    // Drops the eight characters of "dataset_" and keeps the first word: "dataset_sum_ex" becomes
    // "sum_ex" and then "sum", so the plain and the _ex form share a branch.
    const QString kind = m_name.mid(8).section(QLatin1Char('_'), 0, 0);
    long double number = 0;
    if (rowCount)
        number = match->DSRowCount();
    else if (kind == QLatin1String("count"))
        number = match->DSCount();
    else if (kind == QLatin1String("min"))
        number = match->DSMin();
    else if (kind == QLatin1String("max"))
        number = match->DSMax();
    else if (kind == QLatin1String("sum"))
        number = match->DSSum();
    else {
        // An average over no values throws before the division; the message depends on whether the
        // sum is 0 as well. GetFunctionValue turns it into the error text.
        if (match->DSCount() == 0)
            throw EMathError(match->DSSum() == 0 ? QStringLiteral("Invalid floating point operation")
                                                  : QStringLiteral("Floating point division by zero"));
        // A sum of 30 over 4 values gives 7.5.
        number = match->DSSum() / match->DSCount();
    }
    set(FloatToStr(double(number)), type);
}

} // namespace

// The calculator reaches this through the callback set in EnsureCalculator. A failure is reported
// in ErrMsg: an Exception thrown further down is caught here and does not pass through the
// calculator. Types not derived from Exception are not caught.
void TWZReport::GetFunctionValue(TWzCalculator *Sender, const QString &FunctionName,
                                 const TFunctionParams &FunctionParams, TFunctionValue &FunctionValue,
                                 bool &CancelCalcExpression, QString &ErrMsg)
{
    try {
        // Values travel through an evaluation with "." as decimal separator.
        const FormatSettings &settings = Sender ? Sender->EvalFormatSettings() : DefaultFormatSettings();
        // A named object, so the settings hold until the block ends, also when Run throws. As an
        // unnamed temporary it would be gone before Run starts.
        ScopedFormatSettings evaluation(settings);
        ReportFunctionCall(*this, FunctionName, FunctionParams, FunctionValue, CancelCalcExpression, ErrMsg).Run();
    } catch (const Exception &e) {
        ErrMsg = e.message();
    }
}

} // namespace tabulix
