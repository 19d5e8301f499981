#pragma once

// The main window: the report list of the current repository on the left,
// the Design, Preview and Export pages on the right, the status bar below,
// and the program's menu of commands.

#include "app/dialogs/PropReplace.h"
#include "app/dialogs/ReposDirFrm.h"
#include "app/dialogs/wizard/AddWizard.h"
#include "app/main/DesignTab.h"
#include "app/main/MainBackForward.h"
#include "app/main/MainCommands.h"
#include "app/main/MainCompletion.h"
#include "app/main/MainConnections.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/MainDataSources.h"
#include "app/main/MainEditingLock.h"
#include "app/main/MainEditors.h"
#include "app/main/MainFileCommands.h"
#include "app/main/MainFind.h"
#include "app/main/MainHelp.h"
#include "app/main/MainLists.h"
#include "app/main/MainOptions.h"
#include "app/main/MainWizard.h"
#include "app/main/ReportChecks.h"
#include "app/main/Unit1Preview.h"
#include "app/services/MainSettings.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzConnectionOrigin.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/export/wzReportExportTypes.h"

#include <QMainWindow>
#include <QMap>
#include <QMargins>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTimer;
class QTemporaryFile;
class QKeyEvent;

namespace tabulix {

class TRepFrm;
class TDataSet;
class TwzReportDataOptions;
class TwzParamList;
struct TLoginValues;
class TDBConnectionInfoList;
struct TOpenDataSourceContext;
struct TGridFrmContext;
class TSQLEdit;
class TWZDirDialog;
class TWZOpenDialog;
class TWZSaveDialog;
class TwzReportDescrObj;
struct TwzReportDescr;
class TConnectionAttrs;
class TwzReportRepositoryList;
class TwzHintPropertyList;
class TwzReportRepository;
class TwzParamList;
class TWZReport;
class TwzPanel;
class TwzSoftButton;
class TwzSplitter;
class TwzStringGrid;
class TCellParams;
class TStrings;
class TwzSynEdit;
class TwzSQLLexer;
class TComponentTextLexer;
class TSQLCompletionProposal;
class MainWorkspace;
class MainConnections;
class MainDataSources;
class ReportChecks;
class ReportList;
class ToolbarOverflow;
class MainHelp;
class MainOptions;
class MainLists;
class MainWizard;
class MainFind;
class MainDataQuestions;
class MainFileCommands;
class MainBackForward;
class TFindDialog;
class TwzPopupMenu;

class TForm1;
// The program's main window while one exists.
TForm1 *Form1();

// Whether the periodic update check is due at this start.
bool UpdateCheckDue(int startCount, bool notify, double prevDate, double today);

class TForm1 : public QMainWindow,
               private IFindWindow,
               private IOptionsWindow,
               private IRepositoryNavigation,
               private IWizardWindow,
               private IListsWindow,
               private IHelpWindow,
               private IReportQuestions,
               private IConnectionQuestions,
               private IDataSourceQuestions,
               private IReportFileWindow,
               private ISaveChecks,
               private IEditingLockWindow,
               private ICompletionWindow,
               private IEditorsWindow,
               private IWindowTools,
               private IDataSheetWindow,
               private IDataPanelWindow,
               private IDataPanelSources {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The settings (shared with the other windows) and the command line's
    // read-only mode.
    TMainSettings &Settings = MainSettings();
    bool ReadOnlyMode = false;
    // A preview asked for on the command line is being prepared.
    bool PreparingCommandLinePreview = false;
    // The availability of the database interfaces the dialogs offer.
    bool AdoAvailable = false;
    bool BdeAvailable = false;
    bool IBClientAvailable = false;
    // Passwords of protected prepared reports accepted since the start.
    QStringList KnownPreparedReportPasswords;
    void AddStaticPassword(const QString &Password);

    // The one report component.
    TWZReport *Report() const override { return m_report.get(); }

    // The window's commands (MainCommands.h).
    using TCommand = MainCommands::TCommand;
    MainCommands &Commands() const { return *m_commands; }
    QAction *Command(TCommand command) const;
    QAction *Command(const QString &name) const;

    // Editing is allowed: "Can Edit" on and not read-only.
    bool EditingAllowed() const;

    // The report list's titles and columns for a repository (none: a folder).
    void SetGridTitles(const TwzReportRepository *Repository);
    int GetGridColCount(const TwzReportRepository *Repository) const;
    // Status-bar texts: the number of reports (with the reading time when
    // given) and whether the report's data is open.
    void UpdateCountText(qint64 Milliseconds = -1);
    void UpdateConnectionText();
    static constexpr int DatabaseHintPause = 6000;
    TwzHintPropertyList *DatabaseHint() const { return m_databaseHint; }

    void UpdateCaption();
    void RefreshGrid();
    // The name of the current repository; empty when none is current.
    QString RepositoryName() const { return m_repositoryName; }
    QString RepositoryFolder() const { return m_repositoryFolder; }

    // Commands of the report list.
    void AddBtnClick();
    void DelBtnClick();
    void RefreshBtnClick(QObject *sender);
    void PrintBtnClick();
    // Prints the text of the editor of the shown design tab.
    void PrintEditorText(QPrinter &printer);

    // Runs a handler of the window: a failure is shown in the message box
    // and the window carries on.
    void Guarded(const std::function<void()> &handler) override;

    // The registered databases and repositories.
    TDBConnectionInfoList *DBConnectionInfoList() const { return m_databases.get(); }
    TwzReportRepositoryList *ReportRepositoryList() const { return m_repositories.get(); }
    TwzReportRepository *CurrentRepository() const;

    // The workspace: registered databases and repositories kept between
    // runs in the settings folder.
    QString WorkspaceFileName() const;
    void LoadWorkspace();
    bool LoadWorkspaceFile(const QString &FileName, bool IsOld, bool FromDbHistory);
    bool SaveWorkspace(const QString &FileName);
    bool RepositoryWithoutDatabase(int &ReposIndex) const;

    // Switching repositories.
    bool SetRepository(const QString &Value);
    void SetDirectory(const QString &DirName, const QString &RepositoryName, const QString &DbName);
    void ChangeDir(const QString &DirName, const QString &RepositoryName, const QString &DbName);
    bool SearchFile(const QString &FileName);
    // The report file (a name in the folder) that the next reading of the
    // list selects and loads in place of the selected row; empty for none.
    void SelectAfterRefresh(const QString &FileName) { m_selectAfterRefresh = FileName; }
    // The file name (without folder) of a row of a folder repository, with
    // the extension of the report's kind unless extensions are shown; empty
    // for a database repository. The full name puts the folder before it.
    QString GetRepFileName(int Row) const;
    QString GetFullRepFileName(int Row) const;
    // The descriptor of a report-list row; null for none.
    const TwzReportDescr *RowDescr(int Row) const;
    // The report list's selected row.
    int SelectedRow() const;

    // Shows what the design tab chosen edits.
    void DesignPagesChange();
    // Loads a template text into a scratch report; on success the report
    // takes it. ErrLine is the failing line (-1 unknown).
    virtual bool CheckTemplateText(const QString &Text, int &ErrLine);
    // --- the code editors of the design tabs -----------------------------------
    MainEditors &Editors() const { return *m_editors; }
    // The hint of the token at the byte position of the SQL editor; empty
    // when it has none.
    QString DSMemoTokenHint(TSQLEdit *Sender, long Position) override;
    // --- completion in the SQL editors ----------------------------------------
    MainCompletion &Completion() const { return *m_completion; }

    // --- the report file commands ------------------------------------------------
    // Save, Save As, Rename, Duplicate, Email and the stored passwords.
    MainFileCommands &FileCommands() const { return *m_fileCommands; }
    // Offers a changed template for saving; false when the user cancelled.
    virtual bool CheckReportToSave(bool CanCancel);
    // Loads the report of a row when it is not the one loaded (or a reload
    // was asked for) and shows what the design tab edits.
    virtual void UpdateReportData(int Row, TDesignTab Tab, bool PageChange);

    void GridSelectionMove();
    void GridGetCellParams(int ACol, int ARow, TCellParams &Params);
    void GridDropFiles(int X, int Y, const QStringList &Files);

    void ReportChange(QObject *Sender);
    // The warnings of the last formatting, for the preview's warnings panel.
    TWarningDescrs &ReportWarnings();

    // Events of the window.
    void FormResize();
    void PagesChange();
    void NPreviewClick();
    // The panel of the tool buttons that do not fit.
    void LayoutToolbarOverflow();
    void HidePopupPanel();

    // The searches of the report list and the editors, and the way back and
    // forward through the repositories.
    MainFind &Find() const { return *m_find; }
    MainBackForward &BackForward() const { return *m_backForward; }
    // Formats the report into the preview, integrated in the Preview page or
    // as a separate window; the export type and file are handed to the
    // preview for after the formatting.
    virtual void RunPreview(TwzReportExportType ExpType = retNone, const QString &ExpFileName = QString());

    // A preview formatting or printing runs; clearing it stops the run.
    bool PreviewRunning = false;
    // The selected row's report that failed to load (its file, or its key
    // values in a database repository); empty while the report loaded.
    const QString &FailedReport() const { return m_failedReport; }

    // The preview window as RunPreview and ClosePreview drive it. One window
    // exists at a time, owned by this window, from CreatePreviewWindow to
    // FreePreviewWindow; it shows Report().
    struct TPreviewRequest {
        // Inside PreviewPanel (no border, filling the panel, scrolling), or a
        // separate modal window.
        bool Integrated = true;
        // The window's report-builder button is enabled (only for templates).
        bool BuilderEnabled = true;
        // Caption of the quick-print item and hint of the print button:
        // "Print", or "Print (<current printer>)" when printers exist.
        QString PrintCaption;
        // Where the formatted report is exported afterwards (retNone: not).
        TwzReportExportType ExpType = retNone;
        QString ExpFileName;
    };
    // Creates the window for the request; false when none could be made (the
    // reason has been shown).
    virtual bool CreatePreviewWindow(const TPreviewRequest &Request);
    // Integrated: shows the window in PreviewPanel, focuses it and formats the
    // report, with PreviewRunning set while it formats (clearing it, as Esc
    // and ClosePreview do, stops the formatting); true when the formatting
    // ran to its end, so that the preview stays; false when it failed or was
    // cancelled. Separate: shows the window modally (it formats when shown);
    // true when the user left it asking for the report builder.
    virtual bool ExecutePreviewWindow();
    // Hides and frees the window; nothing when none exists. Never throws.
    virtual void FreePreviewWindow();
    virtual bool PreviewWindowExists() const;
    // The preview window's host and the preview run.
    TMainPreview &MainPreview() { return m_mainPreview; }

private:
    TMainPreview m_mainPreview{*this};

public:
    // The panel of the tool buttons that do not fit, while open.
    TwzPanel *PopupPanel() const;
    // Icons of the export kinds, made when the window is first shown.
    QList<QImage> ExportTypeImages;

    // --- the report's data ---------------------------------------------------
    // The report's data opened into the data sheet and its grid, and the
    // dataset of a database source made from the registered connection.
    MainDataSheet &DataSheet() const { return *m_dataSheet; }
    MainDataSources &DataSources() const { return *m_dataSources; }
    // Connects the registered database of the index, or of the attributes
    // (registering them as the most recent with MostRecent); the index is
    // filled in. Origin: coDocument for a template's own description.
    // Failures raise the connection's error.
    bool ConnectReportDatabase(const QString &UserName, const QString &Password, TConnectionAttrs *Attrs, int &DBIndex,
                               QString &DBName, bool MostRecent, bool ShowStatus, TConnectionOrigin Origin);
    void GetConnectionParams(QObject *Sender, QObject *DBObj, const QString &DBDescr, TDbEngine DBE, TDBDrv Drv,
                             TDbKind Dnt, const QString &DBServer, const QString &DBName,
                             const QString &LastErrorMessage, bool NeedRelog, bool AllowSaveDBPassword,
                             QString &UserName, QString &Password, bool &SaveDBPassword, bool &Cancelled);
    // Commits what is pending and closes the connection. A commit the server
    // refuses is shown; unless the user discards the changes, the connection
    // stays open with them and the result is false.
    static bool DisconnectDatabaseObject(TDbEngine Engine, QObject *Connection);
    static void CloseRegisteredConnection(TDBConnectionInfoList *List, int Index);
    static bool IsDBConnectionConnected(const TDBConnectionInfoList *List, int Index);
    // Tests a connection, asking for login values; a failure is shown.
    bool CheckConnect(TConnectionAttrs &Attrs);
    // What the open-data-source dialog needs of the window.
    TOpenDataSourceContext OpenDataSourceContext() override;
    QStringList GetTableListByDBIndex(int Index, QString &Error) override;
    // Offers a schema for a text table without one; false when cancelled.
    bool CheckCreateNewSchema(const TConnectionAttrs &Attrs, const QString &TblName, bool IsWizard) override;

    // --- the data-source panel -------------------------------------------------
    // The report's database, dataset kind, table and query parameters.
    MainDataPanel &DataPanel() const { return *m_dataPanel; }
    // The user names remembered per database and the ADO questions.
    MainDataQuestions &DataQuestions() const { return *m_dataQuestions; }

    // The registered databases and repositories lists, and the grid export.
    MainLists &Lists() const { return *m_lists; }
    // The hand-off to the new-report wizard.
    MainWizard &Wizard() const { return *m_wizard; }
    // The editing lock and its password.
    MainEditingLock &EditingLock() const { return *m_editingLock; }

    void NNewGridwiseToolClick();
    void NEditGridwiseToolClick();
    void OpenDSGRWBtnClick();
    // The query file written for the sibling by the last hand-off; empty
    // when none is kept.
    QString GridwiseSQLFileName() const;

    // Questions of the data source: a query parameter, an SQL macro's value
    // (true when one was given), a value typed in.
    virtual bool AskQueryParam(TDBDrv Drv, TwzSQLParam &Param);
    virtual bool ApplySqlMacros(const QString &Name, QString &Value);
    virtual bool ShowEnterValueDialog(const QString &Caption, const QString &Label, QString &Value);
    // The password of a protected prepared report, checked by Check; false
    // when cancelled.
    virtual bool AskPreparedReportPassword(const std::function<bool(const QString &)> &Check, QString &Password);
    // A printer picked from the list; false when cancelled.
    virtual bool ShowPrinterPickList(const QString &Caption, const QString &Message, const QStringList &Printers,
                                     int &Index);

    // The printer of the report (or of the command line) made current,
    // asking for one that is not installed; with its copies, paper source
    // and duplex mode; with its paper size.
    // False when the printer of the report is missing and none was chosen.
    bool SelectPrinter();
    void ApplyPrinterOptions();
    bool ApplyPageOptions();

    // Steps the window's collaborators and dialogs call back into: closing
    // the preview before another report or database is taken, rebuilding
    // the report list, updating the status bar and choosing the repository
    // shown at start.
    // Closes the integrated or separate preview of the selected report.
    void ClosePreview();
    // Rebuilds the report list from the current repository.
    bool RefreshRepository(bool Rescan);
    // The status bar's data panels and the data grid follow whether the
    // report's data is open.
    void UpdateStatus() override;
    // Shows the last repository, the examples on a first start, or the
    // current folder when none is registered.
    void InitRepositories();
    // The Help menu and the update check.
    MainHelp &Help() const { return *m_help; }
    // The View menu's switches and the options dialogs.
    MainOptions &Options() const { return *m_options; }

    // The design tab shown (0 description, 1 data source, 2 text, 3 builder).
    TDesignTab DesignTab() const override;
    void SetDesignTab(TDesignTab tab);

    // Parts of the window.
    TwzStringGrid *Grid = nullptr;
    QTabWidget *Pages = nullptr;
    QWidget *DesignSheet = nullptr;
    QWidget *PreviewSheet = nullptr;
    QWidget *PreviewPanel = nullptr;
    QTabBar *DesignPages = nullptr;
    QLabel *Label3 = nullptr;
    QStackedWidget *MemoPages = nullptr;
    TwzSynEdit *DescrMemo = nullptr;
    TSQLEdit *DSMemo = nullptr;
    TwzSynEdit *ReportMemo = nullptr;
    TwzSoftButton *MoreBtn2 = nullptr;
    // What is shown of a prepared report.
    QList<QLabel *> StatusPanels;
    QMenu *NFile = nullptr;

    // State of the window.
    int FPrevReportRepositoryItemIndex = -1;
    bool FPreviewFormatted = false;

Q_SIGNALS:
    // After the window was shown, once.
    void AfterShow();

protected:
    // The test of a changed data source before saving, and the keyboard
    // modifiers held down now.
    virtual bool TestChangedDataSource(TwzReportDataOptions *Options, int &ErrCol, int &ErrLine);
    virtual Qt::KeyboardModifiers HeldModifiers() const;
    // The password dialogs of the editing lock: checking a password, and a
    // new one typed twice. False when cancelled.
    bool AskEditingPassword(const std::function<bool(const QString &)> &Check, const QString &Explanation) override;
    bool AskNewEditingPassword(QString &Password) override;
    // The report designer for the report, modally; true when it was left
    // with OK.
    virtual bool ExecuteDesigner();
    // The question for a missing repository folder or file, and the state of
    // the back and forward buttons.
    virtual TChangeReportFolderOrFileType ShowReposDirDialog(const QString &RepositoryName, bool FolderMode,
                                                             QString &FolderOrFile, QString &Alias);
    virtual void UpdateBackForwardButtons();
    // Dialogs of other windows, shown through these operations. The report
    // warnings: true to go on with the preview. The obsolete functions: true
    // when the proposals were applied or ignored (Ignore set), false when
    // cancelled. The key values of a report file imported into a database
    // repository, as "field=value" lines: false when cancelled.
    virtual bool ShowReportWarningsDialog(const TWarningDescrs &WarningDescrs, QWidget *Owner);
    virtual bool ShowObsoleteFunctionsDialog(TPropertyChangeParams &PropertyChangeParams, bool &Ignore, QWidget *Owner);
    // The expression builder on a text of the report, for the dialogs that
    // edit expressions; empty while the program has none.
    virtual TExpressionEditor ExpressionEditor();
    virtual bool ShowImportReportFields(TwzReportRepository *Repository, const QString &FileName,
                                        TStrings &FieldValues);
    virtual void ShowExportOptions();
    virtual void FreeExportOptions();
    // The Export page shown when another report is selected: its options
    // follow that report.
    void ExportPageFollowsReport();
    // The SQL parameters dialog on a copy of the report's parameters; true
    // on OK with the edited list in Params.
    bool ShowSQLParamsDialog(const QString &SQLText, TwzParamList &Params) override;
    // The login question and the schema editor of a text table.
    virtual bool ShowLogin(TLoginValues &Values);
    virtual bool ShowTextFileSchemaEditor(const QString &FileName, const TConnectionAttrs &Attrs);

    // The wizard's SQL editor and whether the wizard shows, as the editor
    // commands and the data-source steps see them.
    virtual TSQLEdit *WizardMemo() const;
    bool WizardShowing() const override;

    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // The searches' view of the window.
    TwzSynEdit *ShownEditor() const override;
    bool DesignerShowing() const override;
    void DesignerFindNext() override;
    // The way back and forward's view of the window.
    void LeaveRepository() override;
    bool OpenRepository(const QString &Name) override;
    // The options' view of the window.
    bool EnvironmentOptionsDialog() override;
    void EditorOptionsDialog(const std::function<void(const QFont &Font)> &Accepted) override;
    void RefreshList() override;
    void RereadList() override;
    void RepaintList() override;
    void ApplyEditorLook(const QFont *Font) override;
    void ApplyCompletion() override;
    // The wizard's, the registered lists' and the Help menu's view of the
    // window.
    TAddWizardContext WizardContext() override;
    TGridFrmContext ListsContext() override;
    void ShowUpdateStatus(const QString &Text) override;
    // The questions of the report's checks, its connections and its data.
    bool AskReportWarnings(const TWarningDescrs &Warnings, QWidget *Owner) override;
    bool AskObsoleteFunctions(TPropertyChangeParams &Changes, bool &Ignore, QWidget *Owner) override;
    QWidget *QuestionOwner() override;
    bool AskLogin(TLoginValues &Values) override;
    bool EditTextSchema(const QString &FileName, const TConnectionAttrs &Attrs) override;
    bool AskMacroValue(const QString &Name, QString &Value) override;
    bool AskParamValue(TDBDrv Drv, TwzSQLParam &Param) override;
    // The report file commands' view of the window (Unit1FileCommands.cpp);
    // the list is drawn and read again as for the options.
    TwzReportRepository *ShownRepository() override;
    TwzReportDescr *SelectedDescr() override;
    QString SelectedFileName() override;
    bool AllowEditing() override;
    void HideToolbarOverflow() override;
    void CloseData() override;
    void ReportChanged() override;
    void ReportColumnsChanged() override;
    void ShowSavedCopy(const QString &Folder, const QString &FileName) override;
    bool SelectFile(const QString &FileName) override;
    // What saving asks of the design tabs and the report's data.
    bool TemplateTextShown() override;
    bool TemplateTextValid(int &ErrLine) override;
    TwzSynEdit *TemplateEditor() override;
    TwzSynEdit *ShowTemplateEditor() override;
    TwzSynEdit *ShowDataSourceEditor(TwzReportDataOptions *Options) override;
    bool DataOpen() override;
    Qt::KeyboardModifiers KeysHeld() override;
    bool TestDataSource(TwzReportDataOptions *Options, int &ErrCol, int &ErrLine) override;
    void MarkEditorsSaved() override;
    // The editing lock's view of the window.
    bool CommandLineReadOnly() const override;
    // The view of the window that completion and the editors share: the
    // wizard's SQL editor while the wizard shows, and its database combo.
    TSQLEdit *ShownWizardMemo() const override;
    TWZCombobox *WizardDSCombo() const override;
    // The editors' view of the window.
    bool EditorsLoading() const override;
    void OpenEditorOptions() override;
    // The view of the window that the data sheet and the data-source panel
    // share: tool buttons with the window's name and look.
    void BindToolButton(TwzSoftButton *Button, const QString &Name) override;
    // The data sheet's view of the window.
    QLabel *OpeningStatusPanel() const override;
    void OfferDataSheet() override;
    void WithdrawDataSheet() override;
    void DataOpenChanged() override;
    // The data-source panel's view of the window.
    TSQLEdit *SqlEditor() const override;
    QsciLexer *SqlEditorLexer() const override;
    void LoadSqlEditorText(const QString &Text) override;
    bool DataSheetShown() const override;
    void ShowDataSheet(bool Data) override;
    void OfferSave() override;
    void OpenInGridwise() override;
    void TableNamesChanged() override;
    void WizardSelectDB(const TConnectionAttrs &Attrs, const QString &Text, bool HasText) override;
    void WizardUpdateDatabases() override;
    void SqlTyped(const QString &Sql) override;

    bool FindStaticPassword(const QString &Password) const;
    // The editing guard: true when editing is allowed, else the message.
    bool CheckEditingAllowed();
    static void ShowEditingDisabledMessage();
    // Reads the settings and applies them to the window; writes them back.
    void ReadReg();
    void WriteReg();
    // Gives the window the placement read.
    void ApplyWindowPlacement();
    // The placement to store: the frame's top-left corner and the inner
    // size of the window's normal state.
    QRect StoredPlacement() const;
    // Moves the window so that its whole frame lies in the work area of a
    // screen, in as far as it fits.
    void KeepFrameOnScreen();
    // The language items' handler; called without an item at start.
    void NEnglishClick(QAction *Sender);
    // Sets every caption and hint from the language module.
    void ApplyInterfaceTexts();
    // Puts a text into a status-bar panel without cutting it: the panels of
    // short texts grow to fit it; the hint panel, whose width follows the
    // window, shortens it with "..." and shows it whole as its tool tip.
    void SetStatusPanelText(int Index, const QString &Text);
    // Shows the attributes of the registered database of that name (the
    // text of a database combo); false when it names none.
    bool ShowDatabaseHint(const QString &name, const QPoint &GlobalPos);
    // Opens or registers a repository through the wizard.
    void DirBtnClick();
    void NExploreClick();
    void NExitClick();
    QString PreviousWorkspaceFileName(bool &IsOld) const;
    void ChangeRepository(const QString &RepositoryName, const QString &DbName);
    TChangeReportFolderOrFileType CheckRepositoryFolderOrFile(int ReposIndex);
    // The design tabs: whether the shown tab may be left.
    bool DesignPagesChanging();
    // Hides what is shown of a prepared report.
    void CloseStaticReport();
    // A change in one of the editors or in the table-name combo.
    void MemoChange(QObject *Sender) override;
    void MemoStatusChange(QObject *Sender, TSynStatusChanges Changes) override;
    // The report list's handlers: a row may be left only when the changed
    // report was dealt with; the new row's report is loaded; the cells'
    // look; files dropped on the list.
    void GridSelectCell(int ACol, int ARow, bool &CanSelect);
    void GridColumnSizeChanged();
    // The report list's icon of a template (1) or a prepared report (2).
    QImage ReportKindIcon(int Index);
    // The report's events.
    void ReportBeforeLoad(QObject *Sender, const QString &AVersion, bool &NeedAbort);
    void ReportBeforePreview(QObject *Sender, const TWarningDescrs &WarningDescrs, bool &NeedAbort);
    void ReportBeforeReplaceObsoleteFunctions(QObject *Sender, TPropertyChangeParams &PropertyChangeParams,
                                              bool &NeedAbort, bool &Ignore);
    void ReportUpdateColumnsState(QObject *Sender);
    // Stores the warnings of a formatting; with warnings to show, the
    // warnings dialog decides whether the preview goes on.
    bool CheckReportWarnings(const TWarningDescrs &WarningDescrs);
    void FormShow();
    // Whether the window may close: the preview closes and a changed
    // template is offered for saving (Cancel keeps the window open).
    bool FormCloseQuery();
    // Keys the window sees before its controls; true when one was used.
    bool FormKeyDown(QKeyEvent *event);
    // A double click on the connection panel opens or closes the data.
    void StatusBarDblClick();
    void MoreBtnClick(QObject *Sender);
    // The login question of a connection, and the callback that asks it.
    TOnGetConnectionParamsEvent LoginCallback();
    // --- the sibling database program -------------------------------------------
    // Its executable: the stored location when trusted, else the user's
    // answer to the file question; empty when none.
    QString GetGridwisePath();
    // Starts the sibling with the arguments; nothing without an executable.
    void RunGridwise(const QStringList &Parameters);
    void ProcessParams();
    // Registers the example database and the repository of the templates it holds.
    void CheckMDBExampleRepository();

    void BuildMenu();
    void BuildLeftSide();
    void BuildPages();
    void BuildDataSourcePanel(QWidget *Parent);
    void BuildStatusBar();
    void BindLanguageItems();
    void BuildEvents();
    QLabel *CreateConnectionPanel(QWidget *parent);
    void SetDialogFoldersToExamples();
    void PrepareRepositorySwitch();
    void FinishRepositorySwitch(int Previous);
    void CheckLanguageItem(int index);
    QAction *AddCommand(QMenu *menu, TCommand command, const QString &text, const QKeySequence &shortcut,
                        const std::function<void()> &handler, bool enabled);
    void BindCommand(TCommand command, const std::function<void()> &handler);
    QImage StandardGlyph(int Icon) const override;
    void BindButton(TwzSoftButton *button, const QString &name, const QString &hint, QAction *command);
    void HandleAfterShow();
    void FormClose();
    void GridKeyDown(QKeyEvent *event);
    void GridMouseUp(QMouseEvent *event);
    void GridDblClick(QMouseEvent *event);
    void UpdateCommandStates();
    // A new report component with the window's handlers of its events.
    void NewReport();
    // Empties the editors and combos of the design tabs and disables the
    // pages: no report stands behind them.
    void ClearDesignEditors();
    // The row's report could not be read: "???" in its descriptor and list.
    void MarkRowUnreadable(int Row);
    void ApplyReportChangedBy();

    // Parts of the window only its own code reaches.
    TWZOpenDialog *OpenDlg = nullptr;
    TWZSaveDialog *SaveDlg = nullptr;
    TwzPanel *Panel3 = nullptr;
    QWidget *ExportSheet = nullptr;
    QWidget *TabText = nullptr;
    TwzSQLLexer *SynSQL = nullptr;
    TComponentTextLexer *SynDFM = nullptr;
    TwzPanel *DesignToolPanel = nullptr;
    TwzSoftButton *PrintBtn = nullptr;
    QLabel *Label7 = nullptr;
    TWZDirDialog *DirDlg = nullptr;
    QMenu *NHelp = nullptr;
    int FNewRow = -1;
    QString FLastRepository;
    TwzPanel *Panel4 = nullptr;
    TwzSplitter *Splitter1 = nullptr;
    TwzPanel *Panel2 = nullptr;
    QStackedWidget *EditorStack = nullptr;
    QLabel *Label16 = nullptr;
    QLabel *Label18 = nullptr;
    QLabel *Label20 = nullptr;
    QLabel *Label22 = nullptr;
    QLabel *Label23 = nullptr;
    QLabel *lblChooseExportFormat = nullptr;
    QMenu *NRepository = nullptr;
    QMenu *NView = nullptr;
    QMenu *NTools = nullptr;
    QMenu *NService = nullptr;
    QMenu *NLanguage = nullptr;

    std::unique_ptr<TWZReport> m_report;
    // The designer window while it is open.
    QPointer<TRepFrm> m_designer;
    std::unique_ptr<TDBConnectionInfoList> m_databases;
    std::unique_ptr<TwzReportRepositoryList> m_repositories;
    std::unique_ptr<MainWorkspace> m_workspace;
    std::unique_ptr<MainConnections> m_connections;
    std::unique_ptr<MainDataSources> m_dataSources;
    std::unique_ptr<MainDataSheet> m_dataSheet;
    std::unique_ptr<MainDataPanel> m_dataPanel;
    std::unique_ptr<ReportList> m_reportList;
    std::unique_ptr<ReportChecks> m_reportChecks;
    std::unique_ptr<ToolbarOverflow> m_toolbarOverflow;
    std::unique_ptr<MainHelp> m_help;
    std::unique_ptr<MainOptions> m_options;
    std::unique_ptr<MainLists> m_lists;
    std::unique_ptr<MainWizard> m_wizard;
    std::unique_ptr<MainEditors> m_editors;
    std::unique_ptr<MainCompletion> m_completion;
    std::unique_ptr<MainEditingLock> m_editingLock;
    std::unique_ptr<MainFind> m_find;
    std::unique_ptr<MainFileCommands> m_fileCommands;
    std::unique_ptr<MainDataQuestions> m_dataQuestions;
    std::unique_ptr<MainBackForward> m_backForward;
    bool m_refreshing = false;
    QString m_selectAfterRefresh;
    bool m_reloadRequested = false;
    TDesignTab m_shownDesignTab = TDesignTab::Description;
    bool m_designTabsBusy = false;
    // Editors are being filled by the window itself, not edited.
    int m_editorsLoading = 0;
    void BuildEditors();
    // Connects the registered database for completion; its open connection
    // object, null when there is none.
    QObject *ConnectCompletionDatabase(TConnectionAttrs *&Attrs, int &DBIndex, QString &DBName) override;
    TwzHintPropertyList *m_databaseHint = nullptr;
    QTimer *m_databaseHintTimer = nullptr;
    MainCommands *m_commands = nullptr;
    QMap<QString, TwzSoftButton *> m_buttons;
    QString m_repositoryName;
    QString m_repositoryFolder;
    bool m_afterShowPosted = false;
    QString m_failedReport;
    // The frame's margins as last seen around the window in its normal state.
    QMargins m_frameMargins;
    bool m_frameChecked = false;
    void RememberFrameMargins();
    bool m_closed = false;
    // A template text is being checked in a scratch report.
    bool m_checkingTemplate = false;
    bool m_columnSizing = false;
    // The query file the sibling reads; kept until the next hand-off.
    std::unique_ptr<QTemporaryFile> m_gridwiseSQLFile;
    void BindFileCommands();
    // The design tabs follow the editing lock.
    void EditingLockChanged() override;
};

} // namespace tabulix
