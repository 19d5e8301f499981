/*
 * Gathers stateless helper functions around report expressions, names, data sources and texts. The
 * type guess joins constant name lists with the report's variables and passes them to the shared
 * expression code. The name makers try candidates against a list or a callback until one is free.
 * The fixed fields of file, text and list sources are answered per source type, and the legacy
 * variants first translate the old type and then use the same functions, so both template
 * generations get the same fields. The rest builds or takes apart short texts such as SQL, error
 * messages, property values and version numbers.
 */
#include "wzreport/engine/wzReportHelpers.h"

#include "platform/classes/Component.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/expressions/wzExpressionType.h"
#include "wzcommon/foundation/WZStrUtils.h"

namespace tabulix {

namespace {

// Holds the same names as ReportFunctionNames() in wzReportFunctions.cpp, but as a separate copy.
// A function added there must be added here too, or the type guess will not know it. The final
// comma lets the lists be concatenated.
const QString reportFunctionNames = QStringLiteral(
    "dataset_row_number,dataset_group_number,dataset_field_val,dataset_field_hex_val,dataset_param_val,"
    "dataset_field_is_null,dataset_field_exists,dataset_nvl,query_res,dataset_row_count,dataset_row_count_ex,"
    "dataset_min,dataset_max,dataset_sum,dataset_avg,dataset_count,dataset_min_ex,dataset_max_ex,dataset_sum_ex,"
    "dataset_avg_ex,dataset_count_ex,internal_property,report_dataset_name,report_database_name,"
    "report_description,report_author,report_changed_by,report_file_name,page_number,page_count,page_height,"
    "page_width,page_left_margin,page_right_margin,page_top_margin,page_bottom_margin,");

const QString builtInNames = QStringLiteral(
    "max,min,ceil,power,int,abs,frac,sqrt,round,exp,ln,cos,sin,tan,atan,format_date_time,format_float,"
    "compare_date_time,add_date_time,date_time_diff,pos,substr_count,concat,unquote,file_created,"
    "file_last_modified,file_last_accessed,file_size,file_exists,dir_exists,file_version,extract_file_name,"
    "extract_file_ext,extract_file_dir,extract_file_path,extract_file_text,length,trim,trim_left,trim_right,"
    "remove_digits,digits_only,char,substr,string_replace,lpad,rpad,to_string,to_number,upper,lower,"
    "capitalize,pretty,rgb,parse,number_to_words,ordinal_number,quantitative_numeral,iif,");

const QString constantNames = QStringLiteral("date,time,date_time,emptystr,dbnull,");

} // namespace

// Variables enter the list as "VARIABLES_" + name, the form used for the calculator's external
// functions. A null Variables simply adds nothing.
TFieldType GuessExpressionFieldType(const QString &Text, const TStrings *Variables)
{
    QString variables;
    if (Variables)
        for (qsizetype i = 0; i < Variables->Count(); ++i)
            variables += QStringLiteral("VARIABLES_") + Variables->Names(i) + QLatin1Char(',');
    return GuessExpressionFieldTypeByNames(Text, reportFunctionNames + variables + builtInNames + constantNames);
}

// Accepts a name with or without the "VARIABLES." prefix: " VARIABLES.Total1 " is checked as
// "TOTAL1". The first character must be an ASCII letter and the others letters or digits, so an
// underscore is refused. Only the verdict is returned; trimming the name and cutting the prefix
// before storing it is up to the caller.
bool IsValidNewVariableName(const QString &Name, const TStrings &Variables)
{
    QString name = Name.trimmed().toUpper();
    if (name.startsWith(QLatin1String("VARIABLES.")))
        name = name.mid(10);
    // The empty test must come first, because at(0) needs at least one character. A bare
    // "VARIABLES." ends here as well.
    if (name.isEmpty() || name.at(0) < u'A' || name.at(0) > u'Z')
        return false;
    for (QChar c : name)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return Variables.IndexOfName(name) < 0;
}

// Numbering starts at 1 and the lowest free number wins, so gaps are filled: with Var1 and Var3
// taken, the stem "Var" gives "Var2".
QString MakeUniqueVariableName(const QString &Stem, const TStrings &Variables)
{
    for (int n = 1;; ++n) {
        const QString name = Stem + QString::number(n);
        if (Variables.IndexOfName(name) < 0)
            return name;
    }
}

// Letters outside ASCII are dropped, not transliterated, so the result may be empty or start with
// a digit. MakeUniqueObjectName checks for both.
QString CleanIdentifier(const QString &Text)
{
    QString out;
    for (QChar c : Text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_')
            out += c;
    return out;
}

QString MakeUniqueObjectName(const TNameUsedFunc &NameUsed, int Mode, const QString &Stem, const QString &Text)
{
    const QString stem = CleanIdentifier(Stem);
    QString text;
    if (Mode == 1 || Mode == 2) {
        text = CleanIdentifier(Text);
        // The cleaned text is refused when it is too short, starts with a digit or underscore, or
        // lost more than half of its characters. "A - B - C" keeps 3 of 9, loses 0.67 and is
        // refused; "A.B." loses exactly 0.5 and is kept. The size test comes first: it guards
        // at(0) and also rules out a division by zero.
        const bool poor = text.size() < 2 || text.at(0).isDigit() || text.at(0) == u'_'
            || double(Text.size() - text.size()) / Text.size() > 0.5;
        if (poor)
            Mode = 0;
    }
    // Returns the first candidate that NameUsed does not report. The loop has no upper limit, so
    // NameUsed must answer false for some number.
    const auto firstFree = [&](const QString &base, bool bareFirst) {
        if (bareFirst && !NameUsed(base))
            return base;
        for (int n = 1;; ++n) {
            const QString name = base + QString::number(n);
            if (!NameUsed(name))
                return name;
        }
    };
    switch (Mode) {
    case 1:
        return firstFree(text, true);
    case 2:
        return firstFree(stem + QLatin1Char('_') + text, true);
    // Also reached when the text was refused above. The bare stem is never offered here: "Label"
    // gives "Label1" even if "Label" is free.
    default:
        return firstFree(stem, false);
    }
}

void GetFileSystemFieldNames(TStrings &List, TwzReportDataSourceType Type)
{
    // Cleared before the type is looked at, so a database source leaves the list empty rather than
    // with old entries.
    List.Clear();
    if (Type == rdstFileSystem) {
        for (const char *name : {"FileFolderMark", "FullPath", "ItemSize", "ItemLastModified", "ItemCreated",
                                 "ItemLastAccessed", "ItemName", "ItemType"})
            List.Add(QString::fromLatin1(name));
    } else if (Type == rdstTextFile || Type == rdstList) {
        List.Add(QStringLiteral("ListItem"));
    }
}

TFieldType FileSystemFieldDataType(const QString &Name, TwzReportDataSourceType Type)
{
    if (Type == rdstDB)
        return ftUnknown;
    // Text file and list sources have string fields whatever the name; names matter only for the
    // file system, where unlisted ones fall back to string.
    if (Type != rdstFileSystem)
        return ftString;
    const auto is = [&](const char *n) { return Name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("ItemCreated") || is("ItemLastAccessed") || is("ItemLastModified"))
        return ftDateTime;
    if (is("ItemSize") || is("FileFolderMark"))
        return ftInteger;
    return ftString;
}

// Gives -1 for database sources, whose fields are not fixed here. FileFolderMark is not among the
// short fields, so it gets 255 although its type is integer.
int FileSystemFieldSize(const QString &Name, TwzReportDataSourceType Type)
{
    if (Type == rdstDB)
        return -1;
    for (const char *n : {"ItemCreated", "ItemLastAccessed", "ItemLastModified", "ItemSize", "ItemType"})
        if (Name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return 20;
    return 255;
}

namespace {

TwzReportDataSourceType fromLegacy(TWZDataSourceType Type)
{
    switch (Type) {
    case dstFolderAndFile:
        return rdstFileSystem;
    case dstTextFile:
        return rdstTextFile;
    case dstList:
        return rdstList;
    // The four database kinds of old templates all become rdstDB; LegacyDataSourceTypeToDbEngine
    // keeps them apart.
    default:
        return rdstDB;
    }
}

} // namespace

void GetLegacyFileSystemFieldNames(TStrings &List, TWZDataSourceType Type)
{
    GetFileSystemFieldNames(List, fromLegacy(Type));
}

TFieldType LegacyFileSystemFieldDataType(const QString &Name, TWZDataSourceType Type)
{
    return FileSystemFieldDataType(Name, fromLegacy(Type));
}

int LegacyFileSystemFieldSize(const QString &Name, TWZDataSourceType Type)
{
    return FileSystemFieldSize(Name, fromLegacy(Type));
}

QString GetDefaultDatasetText(TwzReportDataSourceType Type)
{
    if (Type != rdstFileSystem)
        return QString();
    return QStringLiteral("<Dataset>\r\n"
                          "  <Source>FILES_AND_FOLDERS</Source>\r\n"
                          "  <Options>\r\n"
                          "    <FileMask>*.*</FileMask>\r\n"
                          "    <IncludeReadOnly>1</IncludeReadOnly>\r\n"
                          "    <IncludeHidden>0</IncludeHidden>\r\n"
                          "    <IncludeSystem>0</IncludeSystem>\r\n"
                          "    <IncludeSubFolders>0</IncludeSubFolders>\r\n"
                          "  </Options>\r\n"
                          "</Dataset>");
}

// For "select * from t order by a" and the sort order "b" the result is "select * from t", a line
// break and "order by b". The tail is appended with nothing in between, so its own leading blanks
// must be kept.
QString BuildSortedSQL(const QString &SQL, const QString &SortOrder)
{
    QString tail;
    QString body;
    SplitTrailingOrderBy(SQL, ddBdeStd, tail, body);
    QString result = body.trimmed();
    if (!SortOrder.trimmed().isEmpty())
        result += QStringLiteral("\r\norder by ") + SortOrder;
    if (!tail.trimmed().isEmpty())
        result += tail;
    return result;
}

// A name takes precedence, even for the report itself. The null test in the second condition keeps
// a null Component from matching a null Report; unnamed components other than the report get the
// bare message.
QString PrefixErrorWithObjectName(const QString &Message, const TComponent *Component, const TComponent *Report)
{
    if (Component && !Component->Name().isEmpty())
        return Component->Name() + QStringLiteral(":\r\n") + Message;
    if (Component && Component == Report)
        return QStringLiteral("Report.Grouping Expression:\r\n") + Message;
    return Message;
}

QString ExtractPropertyValue(const QString &Text, const QString &Name)
{
    if (Name.isEmpty())
        return QString();
    const qsizetype at = Text.indexOf(Name, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    QString rest = Text.mid(at + Name.size()).trimmed();
    if (!rest.startsWith(QLatin1Char('=')))
        return QString();
    rest.remove(0, 1);
    qsizetype start = 0;
    // Skips only blanks and tabs. Skipping line breaks too would take the next line as the value
    // of an empty assignment.
    while (start < rest.size() && (rest.at(start) == u' ' || rest.at(start) == u'\t'))
        ++start;
    rest = rest.mid(start);
    const qsizetype lineEnd = rest.indexOf(QLatin1Char('\n'));
    // Zero means that the value is empty, -1 that no line break follows; both give an empty
    // result.
    if (lineEnd < 1)
        return QString();
    return UnquoteSingle(rest.left(lineEnd).trimmed());
}

QString FormatDateTimeUkrainian(const QString &Mask, TDateTime Value)
{
    // Works on a local copy of the settings, so the month names do not leak into other formatting.
    // The genitive is the form used after a day number.
    FormatSettings settings = DefaultFormatSettings();
    settings.LongMonthNames = {QStringLiteral("січня"),    QStringLiteral("лютого"),  QStringLiteral("березня"),
                               QStringLiteral("квітня"),   QStringLiteral("травня"),  QStringLiteral("червня"),
                               QStringLiteral("липня"),    QStringLiteral("серпня"),  QStringLiteral("вересня"),
                               QStringLiteral("жовтня"),   QStringLiteral("листопада"), QStringLiteral("грудня")};
    QString mask = Mask;
    mask.remove(QStringLiteral("{uk-UA}"), Qt::CaseInsensitive);
    return FormatDateTime(mask, Value, settings);
}

QString LegacyReportVersionFromEngineVersion(const QString &Version)
{
    if (!Version.startsWith(QLatin1String("1.")))
        return Version;
    // Drops "1." and the next dot, then keeps two characters: "1.12.4" goes through "12.4" and
    // "124" to "12".
    QString s = Version.mid(2);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        s.remove(dot, 1);
    return s.left(2);
}

TDbEngine LegacyDataSourceTypeToDbEngine(TWZDataSourceType Type)
{
    switch (Type) {
    case dstADO:
        return grwADO;
    case dstFireDAC:
        return grwFireDAC;
    case dstInterbase:
        return grwIB;
    case dstBDE:
        return grwBDE;
    case dstFolderAndFile:
        return grwFileSystem;
    // Text file and list sources have no engine of their own and end up here, unlike the folder
    // source.
    default:
        return grwUnknown;
    }
}

} // namespace tabulix
