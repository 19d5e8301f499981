/*
 * Holds a report's general settings and page settings, and sends edits through one shared path. A
 * typical setter compares the new value with the field, offers the change to the owning report as
 * an undo command, and stores it itself only when there is no report or the report does not take
 * the command. Margins are kept both in millimetres and in pixels, so the pixels-per-millimetre
 * factors must be set before a margin is. Variables live in a name=value list; a second list of
 * running values is matched to it by index and must be created before values can be set or read.
 */
#include "wzreport/engine/wzReportOptions.h"

#include "platform/classes/PropertyTable.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportHelpers.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace tabulix {

namespace {

int roundEven(double value)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

template <class T>
QVariant commandValue(const T &value)
{
    // Enums travel as plain int, so the command's QVariant carries no enum type of its own.
    if constexpr (std::is_enum_v<T>)
        return QVariant(int(value));
    else
        return QVariant::fromValue(value);
}

// The undoable-setter pattern shared by both option components.
template <class T, class Store>
bool changeOption(TWZReport *report, TComponent *sender, TwzPropertyCommandKind kind, const char *name,
                  const T &current, const T &value, Store store)
{
    // An equal value stops here, so setting the same value twice leaves no extra undo step.
    if (current == value)
        return false;
    // When ExecPropertyCommand returns true, store is skipped and the command itself has to bring
    // the new value in. Without a report, or on false, the value is written directly.
    if (!report || !report->ExecPropertyCommand(sender, kind, QString::fromLatin1(name), commandValue(value)))
        store();
    // True means a change was made by either route; callers use it to decide whether to notify the
    // report.
    return true;
}

QString trimLeft(const QString &text)
{
    // Only leading blanks go; trailing ones stay part of the name. A text of nothing but blanks
    // ends with i at its size and gives an empty string.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

const QString variablesPrefix = QStringLiteral("VARIABLES.");

// The name trimmed and upper-cased without "VARIABLES."; a "VAR" name when
// it is invalid or already in `variables`.
QString beautifyVarName(const QString &name, const TStrings &variables)
{
    // Upper-casing comes before the prefix test, so the prefix is found in any case: "
    // Variables.total " becomes "VARIABLES.TOTAL" and then "TOTAL".
    QString result = name.trimmed().toUpper();
    if (result.startsWith(variablesPrefix))
        result.remove(0, variablesPrefix.size());
    if (!IsValidNewVariableName(result, variables))
        result = MakeUniqueVariableName(QStringLiteral("VAR"), variables);
    return result;
}

} // namespace

// Shared with the report's legacy variables.
void BuildVariableList(const QStringList &lines, TStrings &out)
{
    // The list is emptied first because each name is checked against what has been added so far.
    // The lines "a=1" and "a=2" give "A=1" and then a unique VAR name with the value 2, so the
    // order of the lines decides which one keeps its name.
    out.Clear();
    for (const QString &line : lines) {
        // Only the first "=" separates, so "x=a=b" is the name x with the value "a=b".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        out.Add(beautifyVarName(name, out) + QLatin1Char('=') + value);
    }
}

QString BeautifyVariableName(const QString &name, const TStrings &variables)
{
    return beautifyVarName(name, variables);
}

// --- report options ---------------------------------------------------------

TwzReportReportOptions::TwzReportReportOptions(TWZReport *report)
    : FOwnReport(report)
{
    SetName(QStringLiteral("ReportOptions"));
    SetToDefaults();
}

TwzReportReportOptions::~TwzReportReportOptions() = default;

void TwzReportReportOptions::DefineProperties(TPropertyTable &table) const
{
    TComponent::DefineProperties(table);
    // A value equal to its default may be left out of the saved text, so these defaults must agree
    // with what SetToDefaults stores. Change both together, or a report loads with a different
    // value than it was saved with.
    table.SetDefault("FontCharset", 1)
        .SetDefault("EnableColumns", true)
        .SetDefault("BoolAsCheckboxes", false)
        .SetDefault("PrintIfBlank", false)
        .SetDefault("TrimTrailingSpaces", true)
        .SetDefault("SelectPrinter", false)
        .SetDefault("PrinterCopies", 1)
        .SetWords("Format", {QStringLiteral("rfText"), QStringLiteral("rfBinary")})
        .SetDefault("Format", QStringLiteral("rfText"))
        .SetWords("DuplexMode", {QStringLiteral("dpmNone"), QStringLiteral("dpmSimplex"), QStringLiteral("dpmHorz"),
                                 QStringLiteral("dpmVert")})
        .SetDefault("DuplexMode", QStringLiteral("dpmNone"))
        .SetDefault("ReportMajorVersion", 1)
        .SetDefault("ReportMinorVersion", 0)
        .SetDefault("ReportReleaseVersion", 0)
        .SetDefault("ReportBuildVersion", 0);
}

void TwzReportReportOptions::SetToDefaults()
{
    // The fields are written directly, which resets them without undo commands or a modified mark.
    // The engine version below is the exception.
    FFontName = QStringLiteral("Arial");
    FFontCharset = 1;
    FDocumentTitle = QStringLiteral("wzReport");
    FEnableColumns = true;
    FBoolAsCheckboxes = false;
    FPrintIfBlank = false;
    FTrimTrailingSpaces = true;
    FSelectPrinter = false;
    FDescription.clear();
    FPrinterName.clear();
    FPrinterCopies = 1;
    FAuthor.clear();
    FChangedBy.clear();
    {
        // The engine version goes through its setter so that its four numeric parts are parsed
        // along with the text. The lock is also built when FOwnReport is null, as it is for
        // options created without a report.
        TReportUpdateLock lock(FOwnReport);
        SetEngineVersion(CurrentEngineVersion);
    }
    FFormat = rfText;
    FPaperSourceName.clear();
    FDuplexMode = dpmNone;
    FGroupingExpression1.clear();
    FGroupingExpression2.clear();
    FGroupingExpression3.clear();
    FVariables.Clear();
    FReportMajorVersion = 1;
    FReportMinorVersion = 0;
    FReportReleaseVersion = 0;
    FReportBuildVersion = 0;
}

void TwzReportReportOptions::Assign(const TPersistent *source)
{
    // A null source or one of another class gives null here and is left to the base class.
    const auto *other = qobject_cast<const TwzReportReportOptions *>(source);
    if (!other) {
        TComponent::Assign(source);
        return;
    }
    // The setters below compare and notify one by one, so only values that differ become commands;
    // the lock spans the whole copy.
    TReportUpdateLock lock(FOwnReport);
    SetFontName(other->FFontName);
    SetFontCharset(other->FFontCharset);
    SetDocumentTitle(other->FDocumentTitle);
    SetEnableColumns(other->FEnableColumns);
    SetBoolAsCheckboxes(other->FBoolAsCheckboxes);
    SetPrintIfBlank(other->FPrintIfBlank);
    SetTrimTrailingSpaces(other->FTrimTrailingSpaces);
    SetSelectPrinter(other->FSelectPrinter);
    SetDescription(other->FDescription);
    SetPrinterName(other->FPrinterName);
    SetPrinterCopies(other->FPrinterCopies);
    SetAuthor(other->FAuthor);
    SetChangedBy(other->FChangedBy);
    // The engine version and its parts are copied as a set, past the setter, so they stay
    // consistent with each other and create no undo command.
    FEngineVersion = other->FEngineVersion;
    FEngineMajor = other->FEngineMajor;
    FEngineMinor = other->FEngineMinor;
    FEngineRelease = other->FEngineRelease;
    FEngineBuild = other->FEngineBuild;
    SetFormat(other->FFormat);
    SetPaperSourceName(other->FPaperSourceName);
    SetDuplexMode(other->FDuplexMode);
    SetGroupingExpression1(other->FGroupingExpression1);
    SetGroupingExpression2(other->FGroupingExpression2);
    SetGroupingExpression3(other->FGroupingExpression3);
    SetReportMajorVersion(other->FReportMajorVersion);
    SetReportMinorVersion(other->FReportMinorVersion);
    SetReportReleaseVersion(other->FReportReleaseVersion);
    SetReportBuildVersion(other->FReportBuildVersion);
    // The lines are taken over as they are, without renaming and without an undo command. The
    // running values are not copied.
    FVariables.Assign(other->FVariables);
}

template <class T, class Store>
void TwzReportReportOptions::Change(TwzPropertyCommandKind kind, const char *name, const T &current, const T &value,
                                    Store store)
{
    // The modified mark depends on a real change, so assigning an equal value leaves the report's
    // state alone.
    if (changeOption(FOwnReport, this, kind, name, current, value, store) && FOwnReport)
        FOwnReport->SetModified(true);
}

void TwzReportReportOptions::ChangeText(const char *name, QString &field, const QString &value)
{
    Change(pckString, name, field, value, [&] { field = value; });
}

void TwzReportReportOptions::ChangeFlag(const char *name, bool &field, bool value)
{
    // The command kind speaks of inverting, but the new value is passed along as well. The two
    // agree, because a flag that differs from its current value is its inverse.
    Change(pckInvertBoolean, name, field, value, [&] { field = value; });
}

void TwzReportReportOptions::ChangeInt(const char *name, int &field, int value)
{
    Change(pckInteger, name, field, value, [&] { field = value; });
}

void TwzReportReportOptions::SetFontName(const QString &value)
{
    // The font name and charset bypass ExecPropertyCommand but still mark the report modified when
    // they change.
    if (value == FFontName)
        return;
    FFontName = value;
    if (FOwnReport)
        FOwnReport->SetModified(true);
}

void TwzReportReportOptions::SetFontCharset(int value)
{
    if (value == FFontCharset)
        return;
    FFontCharset = value;
    if (FOwnReport)
        FOwnReport->SetModified(true);
}

void TwzReportReportOptions::SetDocumentTitle(const QString &value) { ChangeText("DocumentTitle", FDocumentTitle, value); }

void TwzReportReportOptions::SetEnableColumns(bool value)
{
    // Calls changeOption directly instead of Change, because the follow-up here is the columns
    // event and not SetModified. The event fires after the change has been made, whether by
    // command or by direct store, and only if a handler is set.
    if (changeOption(FOwnReport, this, pckInvertBoolean, "EnableColumns", FEnableColumns, value,
                     [&] { FEnableColumns = value; })
        && FOwnReport && FOwnReport->OnUpdateColumnsState)
        FOwnReport->OnUpdateColumnsState(FOwnReport);
}

void TwzReportReportOptions::SetBoolAsCheckboxes(bool value) { ChangeFlag("BoolAsCheckboxes", FBoolAsCheckboxes, value); }
void TwzReportReportOptions::SetPrintIfBlank(bool value) { ChangeFlag("PrintIfBlank", FPrintIfBlank, value); }
void TwzReportReportOptions::SetTrimTrailingSpaces(bool value)
{
    ChangeFlag("TrimTrailingSpaces", FTrimTrailingSpaces, value);
}
void TwzReportReportOptions::SetSelectPrinter(bool value) { ChangeFlag("SelectPrinter", FSelectPrinter, value); }
void TwzReportReportOptions::SetDescription(const QString &value) { ChangeText("Description", FDescription, value); }
void TwzReportReportOptions::SetPrinterName(const QString &value) { ChangeText("PrinterName", FPrinterName, value); }
void TwzReportReportOptions::SetPrinterCopies(int value) { ChangeInt("PrinterCopies", FPrinterCopies, value); }
void TwzReportReportOptions::SetAuthor(const QString &value) { ChangeText("Author", FAuthor, value); }
void TwzReportReportOptions::SetChangedBy(const QString &value) { ChangeText("ChangedBy", FChangedBy, value); }

void TwzReportReportOptions::SetEngineVersion(const QString &value)
{
    // The text and its parts change together, so an equal text means the parts are already right.
    if (value == FEngineVersion)
        return;
    ChangeText("EngineVersion", FEngineVersion, value);
    // Parsed from the argument and not from the field, so the parts follow the new text whichever
    // route stored it.
    ParseVersionNumber(value, FEngineMajor, FEngineMinor, FEngineRelease, FEngineBuild);
}

void TwzReportReportOptions::SetFormat(TwzReportFormat value)
{
    Change(pckReportFormat, "Format", FFormat, value, [&] { FFormat = value; });
}

void TwzReportReportOptions::SetPaperSourceName(const QString &value)
{
    ChangeText("PaperSourceName", FPaperSourceName, value);
}

void TwzReportReportOptions::SetDuplexMode(TDuplexMode value)
{
    Change(pckDuplexMode, "DuplexMode", FDuplexMode, value, [&] { FDuplexMode = value; });
}

void TwzReportReportOptions::SetGroupingExpression1(const QString &value)
{
    ChangeText("GroupingExpression1", FGroupingExpression1, value);
}
void TwzReportReportOptions::SetGroupingExpression2(const QString &value)
{
    ChangeText("GroupingExpression2", FGroupingExpression2, value);
}
void TwzReportReportOptions::SetGroupingExpression3(const QString &value)
{
    ChangeText("GroupingExpression3", FGroupingExpression3, value);
}

void TwzReportReportOptions::SetVariables(const QStringList &value)
{
    // The comparison is on whole lines as passed in, so "a=1" counts as a change against a stored
    // "A=1". Names are normalised only in the direct store; a command receives the lines
    // unaltered.
    const QStringList current = FVariables.ToStringList();
    Change(pckStringList, "Variables", current, value, [&] { BuildVariableList(value, FVariables); });
}

QString TwzReportReportOptions::ReportVersion() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(FReportMajorVersion)
        .arg(FReportMinorVersion)
        .arg(FReportReleaseVersion)
        .arg(FReportBuildVersion);
}

void TwzReportReportOptions::SetReportVersion(const QString &value)
{
    if (value == ReportVersion())
        return;
    int major, minor, release, build;
    ParseVersionNumber(value, major, minor, release, build);
    // While commands are recorded, each part that differs goes through its own setter and can be
    // undone on its own. Otherwise the four fields are written directly and the report is marked
    // once at the end.
    if (FOwnReport && FOwnReport->RecordsCommands()) {
        SetReportMajorVersion(major);
        SetReportMinorVersion(minor);
        SetReportReleaseVersion(release);
        SetReportBuildVersion(build);
    } else {
        FReportMajorVersion = major;
        FReportMinorVersion = minor;
        FReportReleaseVersion = release;
        FReportBuildVersion = build;
    }
    if (FOwnReport)
        FOwnReport->SetModified(true);
}

void TwzReportReportOptions::SetReportMajorVersion(int value) { ChangeInt("ReportMajorVersion", FReportMajorVersion, value); }
void TwzReportReportOptions::SetReportMinorVersion(int value) { ChangeInt("ReportMinorVersion", FReportMinorVersion, value); }
void TwzReportReportOptions::SetReportReleaseVersion(int value)
{
    ChangeInt("ReportReleaseVersion", FReportReleaseVersion, value);
}
void TwzReportReportOptions::SetReportBuildVersion(int value) { ChangeInt("ReportBuildVersion", FReportBuildVersion, value); }

TStrings *TwzReportReportOptions::StringListProperty(const QString &Name)
{
    // Hands out the member itself, so writes through the pointer take effect at once, without an
    // undo command or a modified mark. The pointer is valid only as long as this object.
    return Name.compare(QLatin1String("Variables"), Qt::CaseInsensitive) == 0 ? &FVariables : nullptr;
}

QString TwzReportReportOptions::VarsCommaSeparated(bool WithPrefix, QChar PrefixSeparator) const
{
    QString result;
    // The comma follows each name, the last one too: A and B with the separator "." give
    // "VARIABLES.A,VARIABLES.B,". An empty list gives an empty string.
    for (qsizetype i = 0; i < FVariables.Count(); ++i) {
        if (WithPrefix)
            result += QStringLiteral("VARIABLES") + PrefixSeparator;
        result += FVariables.Names(i) + QLatin1Char(',');
    }
    return result;
}

QString TwzReportReportOptions::BeautifyVarName(const QString &Name) const
{
    // Meant for a new name: one that is already a variable counts as taken and comes back as a
    // unique VAR name, so this cannot serve to look up an existing variable.
    return beautifyVarName(Name, FVariables);
}

void TwzReportReportOptions::CreateVariableValues()
{
    // The list starts empty and has to be filled with one line per variable, in the order of
    // FVariables, before SetVariableValue can write to it by index. A second call replaces the
    // list, so pointers obtained earlier from VariableValues become invalid.
    FVariableValues = std::make_unique<TStringList>();
}

void TwzReportReportOptions::FreeVariableValues()
{
    FVariableValues.reset();
}

QString TwzReportReportOptions::GetVariableValue(const QString &Name) const
{
    if (!FVariableValues)
        return QString();
    QString name = trimLeft(Name);
    // The name is not upper-cased here, so the prefix is removed only when it is written in
    // capitals.
    if (name.startsWith(variablesPrefix))
        name.remove(0, variablesPrefix.size());
    return FVariableValues->Values(name);
}

void TwzReportReportOptions::SetVariableValue(const QString &Name, const QString &Value)
{
    if (!FVariableValues)
        return;
    QString name = trimLeft(Name).toUpper();
    if (name.startsWith(variablesPrefix))
        name.remove(0, variablesPrefix.size());
    // The "=" is part of the key so that TOTAL does not match a line starting with "TOTAL2=".
    const QString key = name + QLatin1Char('=');
    // The position comes from FVariables and the write goes to the running list. With "A=1" and
    // "B=2", setting "Variables.b" to 5 finds index 1 and makes the running line "B=5", while the
    // variable itself keeps "B=2". Both lists must therefore keep the same order.
    for (qsizetype i = 0; i < FVariables.Count(); ++i) {
        if (FVariables[i].startsWith(key)) {
            // Raises the list-index error when the running list is shorter.
            FVariableValues->SetStrings(i, key + Value);
            return;
        }
    }
}

// --- page options -----------------------------------------------------------

TwzReportPageOptions::TwzReportPageOptions(TWZReport *report)
    : FOwnReport(report)
{
    SetName(QStringLiteral("PageOptions"));
    SetToDefaults();
}

void TwzReportPageOptions::DefineProperties(TPropertyTable &table) const
{
    TComponent::DefineProperties(table);
    table.SetDefault("Landscape", false)
        .SetDefault("ClearMargins", true)
        .SetDefault("RecordsPerPage", 0)
        .SetDefault("ColumnCount", 1);
    // Margins are always written: loading starts from the 14 mm reset, so a
    // zero margin left out of the text would come back as 14 mm. No value
    // equals NaN.
    for (const char *margin : {"LeftMarginMM", "RightMarginMM", "TopMarginMM", "BottomMarginMM"})
        table.SetDefault(margin, std::numeric_limits<double>::quiet_NaN());
}

void TwzReportPageOptions::SetToDefaults()
{
    // Held to the end of the method because the margin setters at the bottom go through the
    // report, unlike the plain field writes before them.
    TReportUpdateLock lock(FOwnReport);
    FLandscape = false;
    FClearMargins = true;
    FRecordsPerPage = 0;
    FPaperSizeName.clear();
    FColumnCount = 1;
    // Before the engine has measured the screen, a 96 dpi screen and A4.
    FPixelsPerInchX = tabulix::ScreenPixelsPerInchX > 0 ? tabulix::ScreenPixelsPerInchX : 96;
    FPixelsPerInchY = tabulix::ScreenPixelsPerInchY > 0 ? tabulix::ScreenPixelsPerInchY : 96;
    // An inch is 25.4 mm, so 96 dpi gives about 3.78 pixels per millimetre. These factors must be
    // in place before the margin setters run, since ChangeMargin multiplies by them.
    FPixelsPerMMX = tabulix::ScreenPixelsPerMMX > 0 ? tabulix::ScreenPixelsPerMMX : float(FPixelsPerInchX / 25.4);
    FPixelsPerMMY = tabulix::ScreenPixelsPerMMY > 0 ? tabulix::ScreenPixelsPerMMY : float(FPixelsPerInchY / 25.4);
    // With the fallback factor, 210 x 297 mm comes to 793.7 x 1122.5 pixels, rounded to 794 x
    // 1123.
    WidthPix = DefaultPageWidthPix > 0 ? DefaultPageWidthPix : roundEven(210 * double(FPixelsPerMMX));
    HeightPix = DefaultPageHeightPix > 0 ? DefaultPageHeightPix : roundEven(297 * double(FPixelsPerMMY));
    PageW = WidthPix;
    PageH = HeightPix;
    // The setters fill the millimetre and pixel fields together; 14 mm at 96 dpi is about 52.9
    // pixels before rounding.
    SetLeftMarginMM(14);
    SetRightMarginMM(14);
    SetTopMarginMM(14);
    SetBottomMarginMM(14);
    SetColumnSpaceMM(0);
}

void TwzReportPageOptions::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TwzReportPageOptions *>(source);
    if (!other) {
        TComponent::Assign(source);
        return;
    }
    // Only the settings are copied. Margin pixels are worked out again with this object's own
    // factors, and the page sizes and resolution keep their values here.
    TReportUpdateLock lock(FOwnReport);
    SetLandscape(other->FLandscape);
    SetClearMargins(other->FClearMargins);
    SetRecordsPerPage(other->FRecordsPerPage);
    SetColumnCount(other->FColumnCount);
    SetPaperSizeName(other->FPaperSizeName);
    SetLeftMarginMM(other->FLeftMarginMM);
    SetRightMarginMM(other->FRightMarginMM);
    SetTopMarginMM(other->FTopMarginMM);
    SetBottomMarginMM(other->FBottomMarginMM);
    SetColumnSpaceMM(other->FColumnSpaceMM);
}

template <class T, class Store>
void TwzReportPageOptions::Change(TwzPropertyCommandKind kind, const char *name, const T &current, const T &value,
                                  Store store)
{
    if (changeOption(FOwnReport, this, kind, name, current, value, store) && FOwnReport)
        FOwnReport->SetModified(true);
}

void TwzReportPageOptions::ChangeFlag(const char *name, bool &field, bool value)
{
    Change(pckInvertBoolean, name, field, value, [&] { field = value; });
}

void TwzReportPageOptions::SetLandscape(bool value) { ChangeFlag("Landscape", FLandscape, value); }
void TwzReportPageOptions::SetClearMargins(bool value) { ChangeFlag("ClearMargins", FClearMargins, value); }

void TwzReportPageOptions::SetRecordsPerPage(int value)
{
    Change(pckInteger, "RecordsPerPage", FRecordsPerPage, value, [&] { FRecordsPerPage = value; });
}

void TwzReportPageOptions::SetPaperSizeName(const QString &value)
{
    Change(pckString, "PaperSizeName", FPaperSizeName, value, [&] { FPaperSizeName = value; });
}

void TwzReportPageOptions::SetColumnCount(int value)
{
    // Corrected before the comparison, so asking for 0 columns when there is already 1 changes
    // nothing and creates no command.
    if (value <= 0)
        value = 1;
    Change(pckInteger, "ColumnCount", FColumnCount, value, [&] { FColumnCount = value; });
}

void TwzReportPageOptions::ChangeMargin(const char *name, float &mm, int &pix, float value, bool horizontal)
{
    // Worked out before the comparison, because the test below needs the pixel value as well as
    // the millimetres.
    const int newPix = RoundToPagePixels(double(value) * (horizontal ? FPixelsPerMMX : FPixelsPerMMY),
                                         QString::fromLatin1(name), value);
    // Both values must match. After ApplyPixelsPerMM has stored pixels for another resolution,
    // setting the same millimetres again still gets through and brings the pixels back to the
    // screen's.
    if (mm == value && pix == newPix)
        return;
    // The same rule as in changeOption, written out here because two fields must be stored
    // together.
    if (!FOwnReport || !FOwnReport->ExecPropertyCommand(this, pckSingle, QString::fromLatin1(name), value)) {
        mm = value;
        pix = newPix;
    }
    if (FOwnReport)
        FOwnReport->SetModified(true);
}

void TwzReportPageOptions::SetLeftMarginMM(float value)
{
    ChangeMargin("LeftMarginMM", FLeftMarginMM, FLeftMarginPix, value, true);
}
void TwzReportPageOptions::SetRightMarginMM(float value)
{
    ChangeMargin("RightMarginMM", FRightMarginMM, FRightMarginPix, value, true);
}
void TwzReportPageOptions::SetTopMarginMM(float value)
{
    ChangeMargin("TopMarginMM", FTopMarginMM, FTopMarginPix, value, false);
}
void TwzReportPageOptions::SetBottomMarginMM(float value)
{
    ChangeMargin("BottomMarginMM", FBottomMarginMM, FBottomMarginPix, value, false);
}

void TwzReportPageOptions::SetColumnSpaceMM(float value)
{
    // Raised to 0 before ChangeMargin compares, so a negative value on a spacing of 0 is no
    // change. The horizontal factor applies because the spacing is a width.
    if (value < 0)
        value = 0;
    ChangeMargin("ColumnSpaceMM", FColumnSpaceMM, FColumnSpace, value, true);
}

void TwzReportPageOptions::ApplyPixelsPerMM(float x, float y)
{
    // Starts from the stored millimetres, not from the old pixels, so repeated calls do not add up
    // rounding errors. The millimetres and this object's own factors stay as they are, and no undo
    // command or modified mark results.
    const auto pixels = [](float mm, float factor, const char *name) {
        return RoundToPagePixels(double(mm) * factor, QString::fromLatin1(name), mm);
    };
    FLeftMarginPix = pixels(FLeftMarginMM, x, "LeftMarginMM");
    FRightMarginPix = pixels(FRightMarginMM, x, "RightMarginMM");
    FTopMarginPix = pixels(FTopMarginMM, y, "TopMarginMM");
    FBottomMarginPix = pixels(FBottomMarginMM, y, "BottomMarginMM");
    FColumnSpace = pixels(FColumnSpaceMM, x, "ColumnSpaceMM");
}

float TwzReportPageOptions::PixelsToMMHorz(int pixels) const
{
    // Reverses the factor used for horizontal margins, but not the rounding: 53 pixels at 96 dpi
    // come back as about 14.02 mm, not 14. SetLoadedScreenPixelsPerInch has no effect here, as it
    // changes only the per-inch values.
    return float(pixels / double(FPixelsPerMMX));
}

float TwzReportPageOptions::PixelsToMMVert(int pixels) const
{
    // Uses the vertical factor, which can differ from the horizontal one when the screen's two
    // resolutions differ.
    return float(pixels / double(FPixelsPerMMY));
}

} // namespace tabulix
