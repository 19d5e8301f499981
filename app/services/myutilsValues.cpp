// Services of values: message texts, yes/no texts, month boundaries, colour
// names, value lists of report properties, unique file names, special
// folders and a few database checks.
#include "app/services/myutils.h"

#include "app/services/PropertyValueTexts.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/graphics/Printer.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzcommon/foundation/wzPrinterUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportHelpers.h"

#include <QFile>

namespace tabulix {

namespace {

std::function<TDateTime()> &todayProvider()
{
    // Empty until SetTodayProvider() is called; GetMonthBoundaryDate() then takes the date from
    // Date().
    static std::function<TDateTime()> provider;
    return provider;
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table directly. February 2024 gives 29,
    // February 2023 gives 28.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

void appendStrings(QStringList &list, const TStrings &strings)
{
    for (int i = 0; i < strings.Count(); ++i)
        list << strings.Strings(i);
}

// The texts of codes 0 to Count - 1, in code order.
void appendTexts(QStringList &list, int count, QString (*textOf)(int))
{
    // The position in the list equals the code, so textOf must accept every code below count.
    for (int code = 0; code < count; ++code)
        list << textOf(code);
}

// Property ids of the inspector whose lists are named here.
enum : int {
    // FillPropertyValueList() receives these as plain integers, so a changed value here must be
    // changed for its callers too.
    pidPrinter = 4,
    pidSortOrder = 9,
    pidReportFormat = 11,
    pidDuplexMode = 13,
    pidOrientation = 39,
    pidPaperSize = 41,
    pidFrame = 117,
    pidDatabaseField = 181,
    pidImageType = 186,
    pidHorzAlignment = 191,
    pidVertAlignment = 192,
    pidDisplayMask = 197,
    pidBrush = 223,
    pidPenMode = 226,
    pidPen = 227,
    pidShape = 229,
    pidFontCharset = 243,
    pidAggregationRange = 311,
};

void fillDatabaseFields(QStringList &list, int dataSourceType, const TReportFieldSource &source)
{
    TwzReportDataOptions *options = source.DataOptions;
    if (!options)
        return;
    // Other sources can name their fields without being opened, so nothing is asked. Their names
    // keep their case, while those of a database are put in capitals below.
    if (dataSourceType != rdstDB) {
        TStringList fields;
        options->GetDatasetFieldList(fields);
        appendStrings(list, fields);
        return;
    }
    // A lambda, so that the state is looked up afresh after OpenData, which may have created or
    // activated the dataset.
    auto dataset = [options] { return options->Dataset() && options->IsDatasetActive() ? options->Dataset() : nullptr; };
    // A refusal, a missing OpenData or a failed opening leaves the list as it was.
    if (!dataset()) {
        if (PromptMessage(GetLngText(175, QStringLiteral("In order to access database fields, you need to open the "
                                                          "data source. Do you wish to open it now?")),
                          QString(), MB_YESNO, MB_ICONEXCLAMATION) != IDYES)
            return;
        if (!source.OpenData || !source.OpenData())
            return;
    }
    // Asked again rather than assumed: a successful OpenData alone does not prove that an active
    // dataset is there.
    if (TDataSet *ds = dataset())
        for (int i = 0; i < ds->FieldCount(); ++i)
            list << ds->Fields(i)->FieldName().toUpper();
}

} // namespace

QString StripFireDACPrefixes(const QString &Text)
{
    QString result = Text;
    // The first occurrence of each prefix goes, in whatever case and wherever it stands; a second
    // one stays. "[FireDAC][Phys][ODBC] Error" becomes "[ODBC] Error".
    for (const QLatin1String prefix : {QLatin1String("[FireDac]"), QLatin1String("[Phys]"), QLatin1String("[Stan]")}) {
        const qsizetype at = result.indexOf(prefix, 0, Qt::CaseInsensitive);
        if (at >= 0)
            result.remove(at, prefix.size());
    }
    return result;
}

bool IsXMLFileConnection(const TDBConnectionInfo &Info)
{
    // All three must hold; an XML driver with a connection string of its own does not count.
    return Info.DBInterface() == grwADO && Info.DBDriver() == ddXML && Info.ConnectionString().isEmpty();
}

QString BoolToYesNoText(bool Value)
{
    return Value ? GetLngText(40082, QStringLiteral("Yes")) : GetLngText(40083, QStringLiteral("No"));
}

bool YesNoTextToBool(const QString &Text)
{
    // Must come before the prefix test below, since every text starts with the empty one and the
    // answer would be true.
    if (Text.isEmpty())
        return false;
    // Accepts the whole word in any case or its beginning with matching case. With "Yes" as the
    // text, "y", "ye" and "YES" are true, while "yE" and "yesterday" are false. Whatever is not
    // recognised as yes counts as no.
    const QString capital = Text.left(1).toUpper() + Text.mid(1);
    const QString yes = BoolToYesNoText(true);
    return capital.compare(yes, Qt::CaseInsensitive) == 0 || yes.startsWith(capital);
}

void SetTodayProvider(std::function<TDateTime()> today)
{
    // An empty function restores the use of Date().
    todayProvider() = std::move(today);
}

TDateTime GetMonthBoundaryDate(int Kind)
{
    const TDateTime today = todayProvider() ? todayProvider()() : Date();
    int year = 0, month = 0, day = 0;
    DecodeDate(today, year, month, day);
    // Kind 1 is the last day of this month, 2 and 3 are the first and last day of the previous
    // one, and anything else is the first day of this month.
    switch (Kind) {
    case 1:
        return EncodeDate(year, month, daysInMonth(year, month));
    case 2:
    case 3:
        // January steps back into December of the year before: from 15 January 2024, kind 3 gives
        // 31 December 2023. The year is settled before the days are counted, so from March 2024 it
        // gives 29 February.
        if (--month == 0) {
            month = 12;
            --year;
        }
        return EncodeDate(year, month, Kind == 2 ? 1 : daysInMonth(year, month));
    default:
        return EncodeDate(year, month, 1);
    }
}

QString PaletteColorName(int Index)
{
    // The order of the rows is the order of the indexes: Index 1 takes the first row and 15 the
    // last.
    static const struct {
        int id;
        const char *name;
    } names[] = {{40602, "Maroon"}, {40603, "Green"},   {40604, "Olive"}, {40605, "Navy"},  {40606, "Purple"},
                 {40607, "Teal"},   {40608, "Gray"},    {40609, "Silver"}, {40610, "Red"},  {40611, "Lime"},
                 {40612, "Yellow"}, {40613, "Blue"},    {40614, "Fuchsia"}, {40615, "Aqua"}, {40616, "White"}};
    if (Index >= 1 && Index <= 15)
        return GetLngText(names[Index - 1].id, QString::fromLatin1(names[Index - 1].name));
    // The pastel colours share one translated word and are numbered from 1, so 16 gives "Pastel 1"
    // and 23 gives "Pastel 8".
    if (Index >= 16 && Index <= 23)
        return GetLngText(40617, QStringLiteral("Pastel")) + u' ' + QString::number(Index - 15);
    // Index 0 and everything out of range end here.
    return GetLngText(40601, QStringLiteral("Black"));
}

QString ReportFormatName(int Index)
{
    // Every value other than rfBinary is named rfText.
    return Index == rfBinary ? QStringLiteral("rfBinary") : QStringLiteral("rfText");
}

void FillPropertyValueList(int PropertyId, QStringList &List, int SelectionType, int DataSourceType,
                           const TReportFieldSource &Fields)
{
    Q_UNUSED(SelectionType); // the lists are the same for every selection
    // Each branch appends to List and none clears it, so entries the caller left in it stay in
    // front.
    switch (PropertyId) {
    case pidPrinter:
        List << Printer().Printers();
        // The default printer comes after the real ones, so its position equals the number of
        // printers.
        List << GetLngText(40072, QStringLiteral("Default printer"));
        return;
    case pidSortOrder:
        // A database source adds nothing here.
        if (DataSourceType != rdstDB) {
            TStringList names;
            GetFileSystemFieldNames(names, TwzReportDataSourceType(DataSourceType));
            appendStrings(List, names);
        }
        return;
    case pidReportFormat:
        List << ReportFormatName(rfText) << ReportFormatName(rfBinary);
        return;
    case pidDuplexMode:
        List << QStringLiteral("dpmNone") << QStringLiteral("dpmSimplex") << QStringLiteral("dpmHorz")
             << QStringLiteral("dpmVert");
        return;
    case pidPaperSize:
        // Without a printer there is nobody to ask for paper sizes, and the list stays as it is.
        // Longer paper names are cut to 64 characters.
        if (!Printer().Printers().isEmpty()) {
            TPaperInfos papers;
            GetPrinterPaperInfos(papers, -1);
            for (const TPaperInfo &paper : papers)
                List << paper.name().left(64);
        }
        return;
    case pidDatabaseField:
        fillDatabaseFields(List, DataSourceType, Fields);
        return;
    case pidImageType: {
        TStringList names;
        FillImageTypeNames(names);
        appendStrings(List, names);
        return;
    }
    case pidDisplayMask:
        // The two empty entries stand between the masks for numbers, for dates and for times.
        List << QStringLiteral("0") << QStringLiteral("0.00") << QStringLiteral("#,##") << QStringLiteral("#,##0.00")
             << QStringLiteral("#,###,##0.00") << QStringLiteral("#,###,###0.000") << QStringLiteral("#,##0.00;;Zero")
             << QStringLiteral("0.000E+00") << QStringLiteral("#.###E-0") << QString() << QStringLiteral("dd.mm.yy")
             << QStringLiteral("dd/mm/yy") << QStringLiteral("mm/dd/yy") << QStringLiteral("dd.mm.yyyyy")
             << QStringLiteral("dd/mm/yyyyy") << QStringLiteral("mm/dd/yyyyy") << QStringLiteral("dddd, mmmm d, yyyy")
             << QString() << QStringLiteral("hh:mm AM/PM");
        return;
    case pidFontCharset:
        List << CharsetNames();
        return;
    case pidOrientation:
        List << OrientationToName(false) << OrientationToName(true);
        return;
    // Frames and pens share one list of line styles.
    case pidFrame:
    case pidPen:
        appendTexts(List, PenStyleCount, PenStyleToName);
        return;
    case pidHorzAlignment:
        appendTexts(List, HorzAlignmentCount, HorzAlignmentToName);
        return;
    case pidVertAlignment:
        appendTexts(List, VertAlignmentCount, VertAlignmentToName);
        return;
    case pidBrush:
        appendTexts(List, BrushStyleCount, BrushStyleToName);
        return;
    case pidPenMode:
        appendTexts(List, PenModeCount, PenModeToName);
        return;
    case pidShape:
        appendTexts(List, ShapeTypeCount, ShapeTypeToName);
        return;
    case pidAggregationRange:
        appendTexts(List, AggregationRangeCount, AggregationRangeToName);
        return;
    // Any id without a case of its own is treated as a yes/no property, so a new property with
    // other values needs a case above.
    default:
        List << BoolToYesNoText(true) << BoolToYesNoText(false);
        return;
    }
}

void UpdatePrinterPageMetrics()
{
    UpdatePageMetrics();
}

QString GetAliasParamValue(const QString &ParamName, const QString &AliasName)
{
    return ReadBdeAliasParam(ParamName, AliasName);
}

bool IsODBCBasedDriver(const QString &DriverName)
{
    // The alias table has no drivers of its own that could go through ODBC;
    // what remains is whether ODBC itself can be used.
    Q_UNUSED(DriverName);
    return IsODBCEnvironmentReady();
}

QString GetUniqueFileName(const QString &Folder, const QString &Base, const QString &Ext, bool AddExt,
                          bool AddFolder)
{
    // An empty folder means the root, not the current directory.
    QString folder = Folder.isEmpty() ? QStringLiteral("/") : Folder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    QString name = Base;
    // The number is put behind Base afresh each time: with Report.txt and Report1.txt present, the
    // result is Report2, not Report12. Ext is joined as it is and must bring its own dot. It takes
    // part in the test even when AddExt is false, so a name returned without it is unique only for
    // that extension. No file is created, so the name is not reserved.
    for (int i = 1; QFile::exists(folder + name + Ext); ++i)
        name = Base + QString::number(i);
    return (AddFolder ? folder : QString()) + name + (AddExt ? Ext : QString());
}

QString GetSpecialFolderPath(int FolderId)
{
    switch (FolderId) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return specialFolder(SpecialFolder::Desktop);
    case CSIDL_PERSONAL:
        return specialFolder(SpecialFolder::Documents);
    case CSIDL_APPDATA:
        return specialFolder(SpecialFolder::Config);
    case CSIDL_LOCAL_APPDATA:
        return specialFolder(SpecialFolder::LocalAppData);
    case CSIDL_PROFILE:
        return specialFolder(SpecialFolder::Home);
    // An id without a case gives an empty path, which callers have to expect.
    default:
        return QString();
    }
}

QString GetShellFolderPath(const QString &Name)
{
    static const struct {
        const char *name;
        int id;
    } names[] = {{"Local AppData", CSIDL_LOCAL_APPDATA},
                 {"AppData", CSIDL_APPDATA},
                 {"Personal", CSIDL_PERSONAL},
                 {"Desktop", CSIDL_DESKTOPDIRECTORY}};
    // Names are compared without regard to case and turned into ids, so both functions give the
    // same path for the same folder. An unknown name gives an empty string.
    for (const auto &n : names)
        if (Name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return GetSpecialFolderPath(n.id);
    return QString();
}

} // namespace tabulix
