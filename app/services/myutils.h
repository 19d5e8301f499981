#pragma once

// Routines every window of the program shares: the message box and its seam,
// the translated-text lookup and the language modules, and the services of
// the windows: form styling, dialog placement, the stay-on-top band, the
// busy cursor, owner-drawn database and path items, value lists of report
// properties, yes/no texts, month boundaries, colour names, unique file
// names, special folders, database checks and the connection-parameter
// grids.

#include "platform/rtl/DateTime.h"
#include "wzcommon/controls/wzMenus.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;

namespace tabulix {

// Button sets, icons and results of the message box (the platform's usual
// numbers, so callers test the familiar values).
enum : int {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_ICONSTOP = 16,
    MB_ICONQUESTION = 32,
    MB_ICONEXCLAMATION = 48,
    MB_ICONINFORMATION = 64,
    // Added to a button set: the second button is the default one.
    MB_DEFBUTTON2 = 0x100,
    IDOK = 1,
    IDCANCEL = 2,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// The product name: the caption of messages that name none.
QString ProductName();

// Splits a message text into message and caption: "message|caption", unless
// the bar stands between blanks (" | "), in which case the whole text is the
// message and the caption is the product name.
void SplitPromptText(const QString &Text, QString &Message, QString &Caption);

// One question or note as the message box receives it.
struct TPromptRequest {
    // A dialog of the platform asked for instead of a message ("PrinterSetup");
    // empty for a message.
    QString Dialog;
    QString Message;
    QString Caption;
    QString HelpTopic;
    int Buttons = MB_OK;
    int Icon = 0;
    // The button Enter gives: 1 the first, 2 the second (No, or Cancel
    // beside OK).
    int DefaultButton = 1;
};

// A handler answers instead of the box (tests, unattended runs); nothing
// leaves the question to the box.
using TPromptHandler = std::function<std::optional<int>(const TPromptRequest &request)>;
TPromptHandler SetPromptHandler(TPromptHandler handler);

class TScopedPromptHandler {
public:
    explicit TScopedPromptHandler(TPromptHandler handler);
    ~TScopedPromptHandler();
    TScopedPromptHandler(const TScopedPromptHandler &) = delete;
    TScopedPromptHandler &operator=(const TScopedPromptHandler &) = delete;

private:
    TPromptHandler m_previous;
};

// The answer Esc would give for a button set: 1 for OK alone, 7 for Yes and
// No, 2 where there is a Cancel button.
int EscapeAnswer(int Buttons);

// Shows the message and waits for the answer (1 OK, 2 Cancel, 6 Yes, 7 No).
// MB_DEFBUTTON2 added to the buttons makes the second one the default.
int PromptMessage(const QString &Text, const QString &HelpTopic = QString(), int Buttons = MB_OK, int Icon = 0);
// "File %s already exists. Overwrite?" about the path, Yes and No with No
// as the default; true for Yes.
bool ConfirmFileOverwrite(const QString &Path);
// A failure's text with the stop icon and the OK button.
void ShowErrorMessage(const QString &Text);
// A help topic the user asked for ("" for the contents). With online help
// and no address to find the pages under, nothing is opened and the user is
// told so; returns whether the topic was handed on.
bool ShowHelpCommand(const QString &Topic);
// The application's error handler: the text trimmed and without driver
// prefixes, or "An unknown error occurred." for none.
void ShowApplicationError(const QString &Text);
// Runs a dialog of the platform through the seam: a handler answers in its
// place (IDOK or IDCANCEL), else Show runs it.
int ExecuteDialog(const QString &Dialog, const std::function<int()> &Show, const QString &Question = QString());

// Lets the questions of the layers below the windows (yes/no confirmations)
// and the failures of control event handlers reach the message box.
void InstallApplicationPromptSeams();

// --- language modules --------------------------------------------------------

// Language indexes: 0 English (built in), 1 Ukrainian, 2 German, 3 Polish,
// 4 French, 5 Spanish.
QString LanguageModuleFileName(int LanguageIndex);
// The folder holding the modules: "lang" beside the program unless set.
QString LanguageModuleFolder();
void SetLanguageModuleFolder(const QString &folder);
// The module file currently loaded; empty for English.
QString LoadedLanguageModule();

// Whether the program was started with command-line arguments; reports of
// missing or broken modules are only shown without them.
bool StartedWithArguments();
void SetStartedWithArguments(bool on);

// Text id of the module's text version.
constexpr int LngVersionTextId = 50000;
// Longest module text returned.
constexpr int LngMaxTextLength = 1023;

QString GetLngText(int id, const QString &EnglishText);
bool LoadLanguageModule(bool AtStartup, int &LanguageIndex);
// The loaded module's own text of an id; empty without a module or text.
QString LanguageModuleText(int id);
// A control's hint "short|long": the short part shows as its tool tip, the
// long part in the status bar.
void SetHint(QObject *control, const QString &hint);
// Forgets the loaded module (English again).
void UnloadLanguageModule();

// --- services of the windows ------------------------------------------------

class TCanvas;
class TCellParams;
class TConnectionAttrs;
class TwzStringGrid;
class TDBConnectionInfo;
class TDBConnectionInfoList;
class TwzOwnerDrawCombo;
class TwzReportDataOptions;

// Gives a window the program's look: plain push buttons become TWZButtons
// (name, place, caption, flags, tab order and click handlers kept), tool
// buttons and navigators follow the tool-button settings, string grids get
// the text row height (not on the main window) and the gradient look, data
// grids the column-title font of the settings, menus the program's menu look.
void ApplyFormStyle(QWidget *Form);
// Places a dialog over its owner (its parent window, else the main window)
// and on the owner's monitor.
void CenterFormOnOwner(QWidget *Form);
// The program's main window, over which dialogs without a parent are
// placed, set by the window while it exists. While a command-line preview is
// prepared the window is not yet where it will be shown, so dialogs centre on
// the place the settings keep for it.
struct TMainWindowAnchor {
    QWidget *Window = nullptr;
    std::function<bool()> PreparingCommandLinePreview;
};
void SetMainWindowAnchor(TMainWindowAnchor Anchor);
// Puts a window into, or takes it out of, the stay-on-top band; its place
// and size stay and it is not activated.
void SetWindowTopMost(QWidget *Window);
void SetWindowNoTopMost(QWidget *Window);

// The cursor of the whole program: the arrow (no busy cursor) or another
// shape shown over every window.
Qt::CursorShape ScreenCursor();
void SetScreenCursor(Qt::CursorShape Cursor);
// Long work: the hourglass; there is no task-bar progress here, so the
// progress itself is not shown. End restores the cursor given.
void BeginTaskbarProgress();
void SetTaskbarProgress(int Done, int Total);
void EndTaskbarProgress(Qt::CursorShape Cursor);

// Removes the first "[FireDac]", then "[Phys]", then "[Stan]", in any case.
QString StripFireDACPrefixes(const QString &Text);
// An ADO connection to an XML file kind without a connection string.
bool IsXMLFileConnection(const TDBConnectionInfo &Info);

// Owner-drawn items of the database combos (the registered database's icon
// and name) and of the path combos (an ODBC or a file picture and the text;
// the item's data "ODBC" chooses the first). Databases: the registered
// databases whose names the combo lists.
void DrawDatabaseComboItem(TwzOwnerDrawCombo *Combo, TCanvas &Canvas, int Index, const QRect &Rect,
                           TOwnerDrawState State, const TDBConnectionInfoList *Databases);
void DrawPathComboItem(TwzOwnerDrawCombo *Combo, TCanvas *Canvas, int Index, TOwnerDrawState State, const QRect &Rect);
// The program's own pictures: the control images 17 (a printer, the picture
// of the print commands), 23 (a database) and 38 (a folder of files), the
// bitmaps 6000 (ODBC) and 6003 (a file) with their transparent colours, and
// 6001 and 6002 (the data connection open and closed, on fuchsia).
QImage ControlImage(int Index);
QImage ProgramBitmap(int Id);

// The report whose database fields the field property lists, and how its
// data source is opened when the user agrees to open it (false: not opened).
struct TReportFieldSource {
    TwzReportDataOptions *DataOptions = nullptr;
    std::function<bool()> OpenData;
};
// Appends the pick list of a report property of the inspector to List.
void FillPropertyValueList(int PropertyId, QStringList &List, int SelectionType, int DataSourceType,
                           const TReportFieldSource &Fields = {});

QString BoolToYesNoText(bool Value);
bool YesNoTextToBool(const QString &Text);

// Kinds: 0 first and 1 last day of this month, 2 first and 3 last day of
// the previous month. Today comes from the clock unless a test sets it.
TDateTime GetMonthBoundaryDate(int Kind);
void SetTodayProvider(std::function<TDateTime()> today);

// "Black", "Maroon", ... "White" for 0 to 15, "Pastel n" for 16 to 23.
QString PaletteColorName(int Index);

// A parameter of an alias of the alias table; empty when absent.
QString GetAliasParamValue(const QString &ParamName, const QString &AliasName);
// Whether an alias driver goes through ODBC; without the alias engine of
// version 5, whether the ODBC environment is ready.
bool IsODBCBasedDriver(const QString &DriverName);

// The first of Base, Base1, Base2, ... naming no file in Folder (the root
// for an empty folder), with the folder and the extension on request.
QString GetUniqueFileName(const QString &Folder, const QString &Base, const QString &Ext, bool AddExt, bool AddFolder);

// Special folders by the shell's folder ids and by their names ("Local
// AppData", "AppData", "Personal", "Desktop"); empty for any other.
enum : int {
    CSIDL_DESKTOP = 0x0000,
    CSIDL_PERSONAL = 0x0005,
    CSIDL_DESKTOPDIRECTORY = 0x0010,
    CSIDL_APPDATA = 0x001a,
    CSIDL_LOCAL_APPDATA = 0x001c,
    CSIDL_MYDOCUMENTS = 0x0005,
    CSIDL_PROFILE = 0x0028,
};
QString GetSpecialFolderPath(int FolderId);
QString GetShellFolderPath(const QString &Name);

// The page metrics of the report engine, again for the printer now chosen.
void UpdatePrinterPageMetrics();

// "rfText" and "rfBinary".
QString ReportFormatName(int Index);

// --- connection-parameter grids ---------------------------------------------
// Column 0 holds an attribute's key name, column 1 its value. The pick
// lists offer the folders and files of the saved connections given.

// The display name of a connection parameter in the user's language; empty
// for one without.
QString TranslateConnectionAttrName(TConnectionParameter Param);
void ConParamsGridGetCellParams(TwzStringGrid *Grid, int Col, int Row, const TConnectionAttrs &Attrs,
                                TCellParams &Params);
void ConParamsGridGetEditButtonStyle(TwzStringGrid *Grid, int Row, const TConnectionAttrs &Attrs,
                                     TInplaceButtonStyle &Style);
void ConParamsGridGetEditLimit(TwzStringGrid *Grid, int &MaxLength, const TConnectionAttrs &Attrs);
void ConParamsGridGetEditReadOnly(TwzStringGrid *Grid, int Row, const TConnectionAttrs &Attrs, bool &ReadOnly);
void ConParamsGridGetEditProtected(TwzStringGrid *Grid, int Col, int Row, const TConnectionAttrs &Attrs, bool &Masked);
void ConParamsGridGetPicklist(TwzStringGrid *Grid, int Row, TConnectionAttrs &Attrs, QStringList &PickList,
                              const TDBConnectionInfoList *Databases = nullptr);
// The engine, driver and user of a database in brackets, with hints.
void UpdateDbInfoLabels(const TConnectionAttrs &ConnectionAttrs, QLabel *LabelInterface, QLabel *LabelDriver,
                        QLabel *LabelUserName);

} // namespace tabulix
