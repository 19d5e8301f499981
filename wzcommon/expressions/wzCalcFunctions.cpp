#include "wzcommon/expressions/wzCalcFunctions.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberFormat.h"

#include <QHash>

namespace tabulix {

const QString BuiltinFunctionsWithParams = QStringLiteral(
    "max,min,ceil,power,int,abs,frac,sqrt,round,exp,ln,cos,sin,tan,atan,format_date_time,"
    "format_float,compare_date_time,add_date_time,date_time_diff,pos,substr_count,concat,"
    "unquote,file_created,file_last_modified,file_last_accessed,file_size,file_exists,"
    "dir_exists,file_version,extract_file_name,extract_file_ext,extract_file_dir,"
    "extract_file_path,extract_file_text,length,trim,trim_left,trim_right,remove_digits,"
    "digits_only,char,substr,string_replace,lpad,rpad,to_string,to_number,upper,lower,"
    "capitalize,pretty,rgb,parse,number_to_words,ordinal_number,quantitative_numeral,iif,");

const QString BuiltinFunctionsWithoutParams =
    QStringLiteral("date,time,date_time,emptystr,dbnull,");

namespace {

void dayNumberResult(TWzCalculator &calc, TDateTime value, TFunctionParamType type,
                     TFunctionValue &result)
{
    result.AValue = FloatToStr(value, calc.EvalFormatSettings());
    result.AType = type;
}

void fnDate(TWzCalculator &calc, const TFunctionParams &, TFunctionValue &v, bool &, QString &)
{
    dayNumberResult(calc, Date(), fptDate, v);
}

void fnTime(TWzCalculator &calc, const TFunctionParams &, TFunctionValue &v, bool &, QString &)
{
    dayNumberResult(calc, Time(), fptTime, v);
}

void fnDateTime(TWzCalculator &calc, const TFunctionParams &, TFunctionValue &v, bool &,
                QString &)
{
    dayNumberResult(calc, Now(), fptDateTime, v);
}

void fnEmptyStr(TWzCalculator &, const TFunctionParams &, TFunctionValue &v, bool &, QString &)
{
    v.AValue = QString();
    v.AType = fptString;
}

void fnDbNull(TWzCalculator &, const TFunctionParams &, TFunctionValue &v, bool &, QString &)
{
    v.AValue = QString();
    v.AType = fptDbNull;
}

void fnIif(TWzCalculator &, const TFunctionParams &p, TFunctionValue &v, bool &, QString &err)
{
    if (p.size() != 3 || p[0].ParamType != fptBoolean) {
        err = CalcErrMessage(ceTypeMismatchInFunction, QStringLiteral("iif"));
        return;
    }
    const TFunctionParam &chosen =
        p[0].ParamValue.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? p[1] : p[2];
    v.AType = chosen.ParamType;
    v.AValue = chosen.ParamType == fptString ? UnquotePascalString(chosen.ParamValue)
                                             : chosen.ParamValue;
}

const QHash<QString, TBuiltinFunctionProc> &implementations()
{
    static const QHash<QString, TBuiltinFunctionProc> table = {
        {QStringLiteral("date"), fnDate},
        {QStringLiteral("time"), fnTime},
        {QStringLiteral("date_time"), fnDateTime},
        {QStringLiteral("emptystr"), fnEmptyStr},
        {QStringLiteral("dbnull"), fnDbNull},
        {QStringLiteral("iif"), fnIif},
    };
    return table;
}

struct DefRow {
    const char16_t *names; // comma-terminated
    const char *defaults[4];
    TFunctionParamType types[4];
};

// Parameter types and defaults that the expression builder prefills; the
// entries not named stay empty strings.
const DefRow defRows[] = {
    {u"max,min,power,", {"0", "0"}, {fptNumeric, fptNumeric}},
    {u"ceil,int,abs,frac,sqrt,round,exp,ln,cos,sin,tan,atan,char,to_string,", {"0"}, {fptNumeric}},
    {u"format_date_time,", {"date", "mm/dd/yyyy"}, {fptDate, fptString}},
    {u"format_float,", {"0", "0.00"}, {fptNumeric, fptString}},
    {u"compare_date_time,date_time_diff,", {"date", "date"}, {fptDate, fptDate}},
    {u"add_date_time,", {"date", "1"}, {fptDate, fptNumeric}},
    {u"substr,", {"", "1", "1"}, {fptString, fptNumeric, fptNumeric}},
    {u"lpad,rpad,", {"", "10", " "}, {fptString, fptNumeric, fptString}},
    {u"to_number,", {"0"}, {fptString}},
    {u"rgb,", {"0", "0", "0"}, {fptNumeric, fptNumeric, fptNumeric}},
    {u"parse,", {""}, {fptAnyType}},
    {u"number_to_words,", {"0", "en-US", ""}, {fptNumeric, fptString, fptString}},
    {u"ordinal_number,", {"0", "en-US", "A", "M"}, {fptNumeric, fptString, fptString, fptString}},
    {u"quantitative_numeral,",
     {"0", "uk-UA", "A", "M"},
     {fptNumeric, fptString, fptString, fptString}},
    {u"iif,", {"False", "1", "0"}, {fptBoolean, fptNumeric, fptNumeric}},
};

} // namespace

TBuiltinFunctionProc FindBuiltinFunction(QStringView LowerName)
{
    return implementations().value(LowerName.toString(), nullptr);
}

void SetBuiltinParamDefs(QStringView LowerName, TFunctionParamDefs &Defs)
{
    for (const DefRow &row : defRows) {
        if (!NameInCommaList(LowerName, QStringView(row.names), true))
            continue;
        for (qsizetype i = 0; i < Defs.size() && i < 4; ++i) {
            if (row.defaults[i] == nullptr)
                break;
            Defs[i].DefaultValue = QLatin1String(row.defaults[i]);
            Defs[i].ParamType = row.types[i];
        }
        return;
    }
}

} // namespace tabulix
