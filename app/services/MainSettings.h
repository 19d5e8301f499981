#pragma once

// The program's settings: the store they live in (one INI file per major
// version, its sections the key's subkeys, every value text) and the values
// the main window reads at start and writes at exit.

#include "wzcommon/foundation/wzTypes.h"
#include "wzreport/export/wzReportExportTypes.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QSettings;

namespace tabulix {

// The folder of the program's own files in the user's configuration folder.
QString ProgramConfigFolder();
// The settings file of a major version.
QString SettingsStoreFile(int majorVersion);

// One opened settings file. A file that cannot be read, or whose folder
// cannot be made, stays closed: reads give the defaults, writes do nothing.
class TRegistryKey {
public:
    explicit TRegistryKey(const QString &fileName);
    ~TRegistryKey();
    TRegistryKey(const TRegistryKey &) = delete;
    TRegistryKey &operator=(const TRegistryKey &) = delete;

    bool IsOpen() const { return m_settings != nullptr; }
    bool ValueExists(const QString &section, const QString &name) const;
    // The stored text, or the default when the value is missing.
    QString ReadString(const QString &section, const QString &name, const QString &defaultValue) const;
    // A missing or unreadable text gives the default.
    int ReadInteger(const QString &section, const QString &name, int defaultValue) const;
    bool ReadBool(const QString &section, const QString &name, bool defaultValue) const;
    // Day numbers are stored with a decimal point; the user's own decimal
    // separator is read too. Anything else reads as 0.
    double ReadDate(const QString &section, const QString &name) const;

    void WriteString(const QString &section, const QString &name, const QString &value);
    void WriteInteger(const QString &section, const QString &name, int value);
    void WriteBool(const QString &section, const QString &name, bool value);
    void WriteDate(const QString &section, const QString &name, double value);
    // Writes the changes out; false when the file could not be written.
    bool Flush();
    // The file itself, for what keeps its own groups in it (toolbar and
    // tool-window layouts); null when closed.
    QSettings *Store() const { return m_settings.get(); }

private:
    std::unique_ptr<QSettings> m_settings;
};

// The text a day number is stored as, and the day number of a stored text
// (0 for a text that is neither in the stored nor in the user's form).
QString DateValueToText(double value);
double DateValueFromText(const QString &text);

// The monitors as the settings and dialog placement see them. Tests replace
// the screens with their own.
struct TMonitorInfo {
    QRect Bounds;
    QRect WorkArea;
    bool Primary = false;
};
using TMonitorProvider = std::function<QList<TMonitorInfo>()>;
// Installs a provider; an empty one puts back the application's screens.
void SetMonitorProvider(TMonitorProvider provider);
QList<TMonitorInfo> Monitors();
// The index of the monitor a rectangle overlaps most, else the nearest
// one; -1 without monitors.
int MonitorFromRect(const QRect &rect);
int MonitorFromPoint(const QPoint &point);
int PrimaryMonitor();
// A window's rectangle made to fit the work area of the monitor it lies on
// most: no larger than that, and moved inside it. Unchanged without
// monitors.
QRect FittedToMonitor(QRect rect);

// The colours and styles of the code editors: indexes of the report
// engine's palette (-1: the editor's own colour) and style codes (1 bold,
// 2 italic, 4 strike-out, 8 underline).
struct TCodeEditorSettings {
    int DefaultFGColor = -1;
    int DefaultBGColor = -1;
    int ErrLineFGColor = 15;
    int ErrLineBGColor = 9;
    int StrFGColor = 12;
    int StrBGColor = -1;
    int CommentFGColor = 9;
    int CommentBGColor = -1;
    int NumFGColor = 12;
    int NumBGColor = -1;
    int IdentFGColor = -1;
    int IdentBGColor = -1;
    int KeyFGColor = 6;
    int KeyBGColor = -1;
    int TblFGColor = 3;
    int TblBGColor = -1;
    int StrStyle = 0;
    int NumStyle = 0;
    int CommentStyle = 2;
    int IdentStyle = 0;
    int KeyStyle = 1;
    int TblStyle = 1;
    QString FontName = QStringLiteral("Courier New");
    int FontSize = 10;

    bool operator==(const TCodeEditorSettings &) const = default;
};

// The colour of a palette index of the code editors; -1 gives the editor's
// own colour, an index outside the palette black.
QColor EditorPaletteColor(int index, const QColor &own);
// The font with the styles of a style code.
QFont StyledFont(QFont font, int styleCode);

// The values of the "Settings", "Placement" and "CodeEditor" sections.
struct TMainSettings {
    // Placement: the main window's normal rectangle (right and bottom
    // exclusive) and whether it was maximized. An empty rectangle keeps the
    // window where it is.
    QRect MainRect;
    bool MainMaximized = false;

    QString LastRepository = QStringLiteral("Tabulix Examples");
    QString VendorPathSQLite;
    QString ReportAuthor;
    QString ReportChangedBy;
    QString DttColor = QStringLiteral("#8FBC8F");
    QString SttColor = QStringLiteral("#87CEEB");
    QString ColHdrsFont = QStringLiteral("Tahoma; 8; Bold; #000080");
    QString LastAddWizardDBName;
    TDbEngine LastAddWizardDBEngine = grwADO;
    bool StretchPrinting = false;
    bool ShowExtension = true;
    bool ShowIcons = true;
    bool MultilineDescr = true;
    bool FullDescription = false;
    bool ShowReportWarnings = true;
    bool MakeBackup = true;
    bool CloseDatasetAfterFormatting = false;
    bool OnlineHelp = true;
    bool AskCreateSchema = true;
    bool NewVersionNotify = true;
    QString NewVersionNotifyPrevVersion;
    double NewVersionNotifyPrevDate = 0;
    double LastHelpFileObsoleteNoteDate = 0;
    bool ToolButtonsFlat = false;
    bool ToolButtonsTransparent = true;
    bool ToolButtonsShowHint = true;
    bool SQLCompletion = true;
    bool FieldNamesCompletion = true;
    bool TableNamesCompletion = true;
    QString LastDbEngine = QStringLiteral("ADO");
    QString LastDbKind = QStringLiteral("FILE");
    int LastADOFolderDriver = 0;
    QString LastExportGridExt = QStringLiteral(".xlsx");
    int DBHistoryCount = 60;
    int RepositoryCount = 40;
    int DefaultCharset = 1; // 15 when read with language 1 and nothing stored
    int ReportGridSize = 8;
    bool RepToolbarStandard = true;
    bool RepToolbarFormat = true;
    bool RepToolbarLines = true;
    bool RepToolbarPalette = true;
    bool RepToolbarInsp = true;
    bool RepToolbarTree = true;
    bool ReportHints = true;
    bool ReportShowGrid = false;
    bool ReportBandLabels = false;
    bool ReportInverse = false;
    bool ReportIncludeTemplateFile = false;
    bool ReportPageNumbering = true;
    bool CanEdit = true;
    bool IntegratedPreview = true;
    TwzReportExportType LastExportType = retStt;
    QString LastExportFolder;
    bool ExportOpenFile = true;
    bool ExportGrayScale = false;
    bool ExportSeparateFiles = false;
    bool ExportSeparatePages = false;
    int ExportHorzCellDiff = 2;
    int ExportVertCellDiff = 2;
    QChar ExportTextSeparator = QLatin1Char('\t');
    QString ExportLineSeparator = QStringLiteral("\r\n");
    QString ExportEncoding = QStringLiteral("UTF-8");
    int ExportPageStart = 1;
    int ExportPageEnd = 1;
    QString ExportTargetImageFormat = QStringLiteral("PNG");
    QString ExportLayout = QStringLiteral("DIVISIONS");
    bool ExportSuppressBlankRows = false;
    bool ExportSuppressBlankCols = false;
    int LeftPaneWidth = 0;       // 0: the panel's own width
    int DescriptionColWidth = 0; // read: two fifths of the panel's width
    int DesignerOpenCount = 0;

    TCodeEditorSettings CodeEditor;

    bool operator==(const TMainSettings &) const = default;
};

// The settings the windows share; the main window reads and writes them.
TMainSettings &MainSettings();

// Reads the "Settings" and "CodeEditor" sections (not the placement, the
// language or the start counter) with their limits and fallbacks. Values
// whose default depends on the window come from the settings passed in.
void ReadSettingsValues(const TRegistryKey &key, int languageIndex, TMainSettings &settings);
// Writes them, the language index and the placement; not the start counter.
void WriteSettingsValues(TRegistryKey &key, int languageIndex, const TMainSettings &settings);

// Reads the placement with the given normal rectangle as default; a
// rectangle that is not on the primary monitor becomes that monitor's work
// area.
void ReadPlacement(const TRegistryKey &key, const QRect &currentNormalRect, TMainSettings &settings);

} // namespace tabulix
