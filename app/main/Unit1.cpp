/*
 * Builds the main window and routes its events to the objects that do the work. The constructor
 * makes the connection and repository lists first, then the helpers that take references to them,
 * then menus, list, pages and status bar, and last reads the settings and the workspace. Work that
 * needs a visible window waits for the first show, which queues the command line or the opening of
 * a repository. Input arrives through the event filter and the event overrides and runs inside
 * Guarded. Settings is the shared state: it is filled from the store at start, used by the helpers
 * and written back by the destructor.
 */
#include "app/main/Unit1.h"
#include "app/dialogs/EditorProp.h"
#include "app/dialogs/EnterFrm.h"
#include "app/dialogs/GetFile.h"
#include "app/dialogs/OpenFrm.h"
#include "app/dialogs/Options.h"

#include "app/designer/Rep.h"
#include "app/main/MainBackForward.h"
#include "app/main/MainCompletion.h"
#include "app/main/MainConnections.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataQuestions.h"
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
#include "app/main/MainWorkspace.h"
#include "app/main/ReportChecks.h"
#include "app/main/ReportList.h"
#include "app/main/Splash.h"
#include "app/main/ToolbarOverflow.h"
#include "app/main/cmdline/MainWindowCommandLine.h"
#include "app/main/editors/ComponentTextLexer.h"
#include "app/main/help/HelpCommands.h"
#include "app/main/help/UpdateCheck.h"
#include "app/services/AppStartup.h"
#include "app/services/CommandLine.h"
#include "app/services/FrameOnMonitor.h"
#include "app/services/myutils.h"
#include "platform/data/DataSet.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Printer.h"
#include "platform/os/Shell.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzAlign.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDBGrid.h"
#include "wzcommon/controls/wzDBGridEx.h"
#include "wzcommon/controls/wzDBNavigator.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportRepository.h"

// QScintilla's headers use the bare keyword.
#include <Qsci/qsciprinter.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPageSize>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tabulix {

namespace {

// Limits for the row heights RefreshGrid measures with multi-line descriptions on. A row measured
// at 70 pixels becomes 54, or stays 70 when full descriptions are shown, and nothing falls below
// 18.
constexpr int kMinRowHeight = 18;
constexpr int kMaxRowHeight = 54;
constexpr int kMaxFullRowHeight = 240;

QKeySequence keys(const char *text)
{
    return QKeySequence(QString::fromLatin1(text));
}

// The Firebird client library the data-access layer loads.
bool firebirdClientFound()
{
    // The versioned name comes first because a run-time installation on Linux often has just that
    // file; the plain name is the second try. Each library is unloaded at once, since the question
    // is whether it can be loaded, not its use.
    QLibrary library(QStringLiteral("fbclient"), 2);
    if (library.load()) {
        library.unload();
        return true;
    }
    QLibrary unversioned(QStringLiteral("fbclient"));
    const bool found = unversioned.load();
    if (found)
        unversioned.unload();
    return found;
}

} // namespace

QImage TForm1::StandardGlyph(int Icon) const
{
    // Icon is a QStyle::StandardPixmap value passed as a plain integer, drawn at 16 by 16 to suit
    // the small tool buttons.
    return style()->standardIcon(QStyle::StandardPixmap(Icon), nullptr, this).pixmap(16, 16).toImage();
}

namespace {
// Set by the first window constructed and cleared by that same window's destructor. A further
// window leaves it alone.
TForm1 *mainForm = nullptr;
} // namespace

TForm1 *Form1()
{
    return mainForm;
}

bool UpdateCheckDue(int startCount, bool notify, double prevDate, double today)
{
    // With notification on, starts 12, 16, 20 and so on qualify. Dropping the time of day makes a
    // day count once: with a previous date of 45000, a start at 45000.7 is not due, one at 45001.2
    // is.
    return notify && startCount > 10 && startCount % 4 == 0 && std::floor(today) > prevDate;
}

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    // Process-wide hooks belong to the first window alone. The destructor gives them back under
    // the same test, so a second window must not set them.
    if (!mainForm) {
        mainForm = this;
        SetMainWindowAnchor({this, [this] { return PreparingCommandLinePreview; }});
    }
    m_databases = std::make_unique<TDBConnectionInfoList>();
    m_repositories = std::make_unique<TwzReportRepositoryList>();
    // The repository list gets a bare pointer, so the connection list has to exist first and stay
    // alive as long as the repositories use it.
    m_repositories->SetConnectionInfoList(m_databases.get());
    OpenDlg = new TWZOpenDialog(this);
    OpenDlg->setObjectName(QStringLiteral("OpenDlg"));
    SaveDlg = new TWZSaveDialog(this);
    SaveDlg->setObjectName(QStringLiteral("SaveDlg"));
    if (mainForm == this)
        SetSharedFileDialogs({OpenDlg, SaveDlg});
    if (mainForm == this)
        SetValueDialog([](const QString &Title, const QString &Label, QString &Value, QWidget *Owner) {
            return tabulix::ShowEnterValueDialog(Title, Label, Value, Owner);
        });
    // No widget of the window exists yet. The helpers made here get the data objects, the dialogs
    // and narrow interfaces of the window, and their constructors must not count on the list, the
    // editors or the menu.
    m_wizard = std::make_unique<MainWizard>(static_cast<IWizardWindow &>(*this), this);
    m_workspace = std::make_unique<MainWorkspace>(*m_databases, *m_repositories, Settings, *OpenDlg, *SaveDlg);
    m_reportChecks = std::make_unique<ReportChecks>(Settings, static_cast<IReportQuestions &>(*this));
    m_dataQuestions = std::make_unique<MainDataQuestions>(this);
    m_connections = std::make_unique<MainConnections>(*m_databases, Settings, *m_dataQuestions,
                                                      static_cast<IConnectionQuestions &>(*this), this);
    m_dataSources = std::make_unique<MainDataSources>(*m_databases, CommandLineState(), *m_connections,
                                                      static_cast<IDataSourceQuestions &>(*this));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setMinimumSize(610, 300);
    resize(900, 600);

    // The state of a new window; the command line's state starts empty too.
    FPrevReportRepositoryItemIndex = -1;
    FNewRow = -1;
    FPreviewFormatted = false;
    ReadOnlyMode = false;
    ResetCommandLineState();

    // Every menu entry goes through this object, so it precedes BuildMenu. BuildMenu in turn
    // precedes BuildLeftSide, whose tool buttons look up the actions that the menu created.
    m_commands = new MainCommands(this);
    BuildMenu();
    BuildLeftSide();
    // Takes the value of the Grid pointer, so it has to follow BuildLeftSide, which creates the
    // list.
    m_find = std::make_unique<MainFind>(*m_commands, static_cast<IFindWindow &>(*this), this, Grid);
    BuildPages();
    BuildStatusBar();
    BuildEvents();
    m_help = std::make_unique<MainHelp>(Settings, *m_commands, static_cast<IHelpWindow &>(*this), this,
                                        Form1() == this);
    m_options = std::make_unique<MainOptions>(Settings, *m_commands, static_cast<IOptionsWindow &>(*this), this);
    // The Design page's editors all lead to the data-source topic, on Ctrl+F1.
    for (QWidget *editor :
         {static_cast<QWidget *>(DescrMemo), static_cast<QWidget *>(DSMemo), static_cast<QWidget *>(ReportMemo)}) {
        SetHelpContext(editor, 20);
        SetCtrlF1ContextHelp(editor);
    }
    m_backForward = std::make_unique<MainBackForward>(
        *m_repositories, *m_commands, static_cast<IRepositoryNavigation &>(*this),
        MainBackForward::THost{this, m_buttons.value(QStringLiteral("BackBtn")),
                               m_buttons.value(QStringLiteral("ForwardBtn"))});
    // Leaving the report list for another control of this window sends the
    // searches to the editors again; a dialog of its own does not.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Focus may sit on the list or on its viewport, so both count as the list. A null new
        // widget, as when the whole application loses the focus, changes nothing.
        if (old && (old == Grid || old == Grid->viewport()) && now && now != Grid && now != Grid->viewport()
            && now->window() == this)
            m_find->LeaveList();
    });
    BindFileCommands();
    m_lists = std::make_unique<MainLists>(Settings, *m_commands, static_cast<IListsWindow &>(*this),
                                          MainLists::THost{this, OpenDlg, SaveDlg});
    BindLanguageItems();

    // Only English and the languages with modules are offered.
    if (QAction *ukrainian = Command(TCommand::NUkrainian))
        ukrainian->setVisible(false);
    TAppEnvironment &env = AppEnvironment();
    // Replaced before ReadReg runs, because the settings reader is given this index.
    if (env.LanguageIndex == 1)
        env.LanguageIndex = 0;
    NEnglishClick(nullptr);

    SetSplashStatus(QStringLiteral("Checking system..."));
    AdoAvailable = true; // the connection-string translator is built in
    BdeAvailable = true; // so is the alias table over the file drivers
    IBClientAvailable = firebirdClientFound();

    SetSplashStatus(QStringLiteral("Checking ODBC data source..."));
    EnsureExampleDataSource(env.ExamplesFolder);

    StatusPanels[2]->setText(QStringLiteral("   1:   1"));

    SetSplashStatus(QStringLiteral("Reading settings..."));
    // Needs the menu commands, the editors and the left pane, since it pushes the values into
    // them. It must come before ApplyWindowPlacement, which works from the rectangle read here.
    ReadReg();
    ApplyWindowPlacement();
    Grid->SetColWidths(0, 32);
    ApplyFormStyle(this);

    SetSplashStatus(QStringLiteral("Loading repositories..."));
    LoadWorkspace();

    NewReport();

    UpdateStatus();
    KnownPreparedReportPasswords.clear();
    UpdateCaption();
    UpdateCommandStates();
    Grid->setFocus();
}

TForm1::~TForm1()
{
    // Taken off first, so that events of the application no longer enter eventFilter this way
    // while the objects it uses are dismantled.
    qApp->removeEventFilter(this);
    if (mainForm == this) {
        mainForm = nullptr;
        SetMainWindowAnchor({});
        SetSharedFileDialogs({});
        SetValueDialog({});
    }
    // closeEvent normally did this already and set m_closed. A window destroyed without being
    // closed still saves its workspace here, and neither path saves it twice.
    if (!m_closed)
        FormClose();
    ClosePreview();
    KnownPreparedReportPasswords.clear();
    CommandLineState().SQLParams.clear();
    m_dataSheet->Detach();
    m_report.reset();
    // Reads the pane width and the editor font from the widgets. They still exist in this body,
    // because Qt deletes the children later, in the base class destructor.
    WriteReg();
}

QAction *TForm1::AddCommand(QMenu *menu, TCommand command, const QString &text, const QKeySequence &shortcut,
                            const std::function<void()> &handler, bool enabled)
{
    // The menu may be null, for a command that lives on a tool button alone. The handler may be
    // empty and be supplied later through BindCommand.
    return m_commands->Add(menu, command, text, shortcut, handler, enabled);
}

void TForm1::BindCommand(TCommand command, const std::function<void()> &handler)
{
    m_commands->Bind(command, handler);
}

void TForm1::BuildMenu()
{
    // An entry with an empty handler reserves its place, text and shortcut; its work is bound
    // through m_commands once the object that does it exists. The actions must all be registered
    // here before BuildLeftSide and ReadReg ask for them by command.
    QMenuBar *bar = menuBar();
    NFile = bar->addMenu(QStringLiteral("Report"));
    NFile->setObjectName(QStringLiteral("NFile"));
    // Always offered: the editing guard inside tells why it refuses.
    AddCommand(
        NFile, TCommand::NNew, QStringLiteral("New..."), keys("Ctrl+N"), [this] { AddBtnClick(); }, true);
    NFile->addSeparator();
    AddCommand(
        NFile, TCommand::NNewGridwiseTool, QStringLiteral("Create New Report using Gridwise Pro..."), {},
        [this] { NNewGridwiseToolClick(); }, true);
    AddCommand(
        NFile, TCommand::NEditGridwiseTool, QStringLiteral("Edit in Gridwise Pro..."), {},
        [this] { NEditGridwiseToolClick(); }, false);
    NFile->addSeparator();
    AddCommand(NFile, TCommand::NSave, QStringLiteral("Save"), keys("Ctrl+S"), {}, false);
    AddCommand(NFile, TCommand::NSaveAs, QStringLiteral("Save As..."), {}, {}, false);
    AddCommand(
        NFile, TCommand::NDelete, QStringLiteral("Delete"), {}, [this] { DelBtnClick(); }, false);
    AddCommand(NFile, TCommand::NRename, QStringLiteral("Rename..."), {}, {}, false);
    AddCommand(NFile, TCommand::NDuplicate, QStringLiteral("Duplicate..."), {}, {}, false);
    // Hidden but still registered, so a lookup through Command() finds an action and not null.
    AddCommand(NFile, TCommand::NEmail, QStringLiteral("Email"), {}, {}, false)->setVisible(false);
    NFile->addSeparator();
    AddCommand(NFile, TCommand::NFindRep, QStringLiteral("Find in Repository..."), keys("Ctrl+Shift+F"), {}, false);
    AddCommand(NFile, TCommand::NFindRepNext, QStringLiteral("Search Again"), keys("Ctrl+F3"), {}, false);
    NFile->addSeparator();
    AddCommand(
        NFile, TCommand::NExit, QStringLiteral("Exit"), {}, [this] { NExitClick(); }, true);

    NRepository = bar->addMenu(QStringLiteral("Repository"));
    NRepository->setObjectName(QStringLiteral("NRepository"));
    AddCommand(
        NRepository, TCommand::NDir, QStringLiteral("Open / Register Report Repository..."), {},
        [this] { DirBtnClick(); }, true);
    AddCommand(NRepository, TCommand::NBack, QStringLiteral("Back"), {}, {}, false);
    AddCommand(NRepository, TCommand::NForward, QStringLiteral("Forward"), {}, {}, false);
    AddCommand(
        NRepository, TCommand::NRefresh, QStringLiteral("Refresh"), keys("F5"),
        [this] { RefreshBtnClick(Command(TCommand::NRefresh)); }, true);
    AddCommand(
        NRepository, TCommand::NExplore, QStringLiteral("Explore Repository Folder"), {}, [this] { NExploreClick(); },
        false);
    NRepository->addSeparator();
    AddCommand(NRepository, TCommand::NClearPsw, QStringLiteral("Clear Saved Database Passwords"), {}, {}, false);
    AddCommand(NRepository, TCommand::NRepositoryHistory, QStringLiteral("Registered Repositories..."), {}, {}, false);
    AddCommand(NRepository, TCommand::NDBHistory, QStringLiteral("Registered Databases..."), {}, {}, false);

    NView = bar->addMenu(QStringLiteral("View"));
    NView->setObjectName(QStringLiteral("NView"));
    AddCommand(NView, TCommand::NShowExt, QStringLiteral("Show File Extensions"), {}, {}, false);
    QAction *icons = AddCommand(NView, TCommand::NShowIcons, QStringLiteral("Show Icons"), {}, {}, true);
    AddCommand(NView, TCommand::NMultilineDescr, QStringLiteral("Multi-Line Descriptions"), {}, {}, false);
    AddCommand(NView, TCommand::NAutosize, QStringLiteral("Show Full Descriptions in Grid"), {}, {}, false);
    AddCommand(NView, TCommand::NInnerPreview, QStringLiteral("Integrated Preview"), {}, {}, false);
    // ReadReg sets the marks of these entries from the settings, and a mark shows only on an
    // action that is checkable.
    for (TCommand command : {TCommand::NShowExt, TCommand::NShowIcons, TCommand::NMultilineDescr, TCommand::NAutosize,
                             TCommand::NInnerPreview})
        Command(command)->setCheckable(true);
    Q_UNUSED(icons);

    NTools = bar->addMenu(QStringLiteral("Tools"));
    NTools->setObjectName(QStringLiteral("NTools"));
    AddCommand(NTools, TCommand::NPreview, QStringLiteral("Preview"), keys("Ctrl+P"), {}, false);

    NService = bar->addMenu(QStringLiteral("Options"));
    NService->setObjectName(QStringLiteral("NService"));
    AddCommand(NService, TCommand::NOptions, QStringLiteral("Environment Options..."), {}, {}, false);
    AddCommand(NService, TCommand::NEditorProp, QStringLiteral("Editor Options..."), {}, {}, false);
    AddCommand(NService, TCommand::NDisableEditing, QStringLiteral("Disable / Enable Report Editing"), {}, {}, false)
        ->setCheckable(true);
    AddCommand(NService, TCommand::NPrinter, QStringLiteral("&Printer Setup..."), {}, {}, false);
    NLanguage = NService->addMenu(QStringLiteral("Language"));
    NLanguage->setObjectName(QStringLiteral("NLanguage"));
    const struct {
        TCommand command;
        const char *text;
    } languages[] = {{TCommand::NEnglish, "English"},     {TCommand::NGerman, "German"},
                     {TCommand::NUkrainian, "Ukrainian"}, {TCommand::NPolish, "Polish"},
                     {TCommand::NFrench, "French"},       {TCommand::NSpanish, "Spanish"}};
    for (const auto &language : languages)
        AddCommand(NLanguage, language.command, QString::fromLatin1(language.text), {}, {}, false)->setCheckable(true);

    NHelp = bar->addMenu(QStringLiteral("Help"));
    NHelp->setObjectName(QStringLiteral("NHelp"));
    AddCommand(NHelp, TCommand::NHelpContents, QStringLiteral("Help Contents"), {}, {}, false);
    AddCommand(NHelp, TCommand::NTasks, QStringLiteral("Typical Tasks' Solutions"), {}, {}, false);
    AddCommand(NHelp, TCommand::NFAQ, QStringLiteral("Frequently Asked Questions (online)"), {}, {}, false);
    NHelp->addSeparator();
    AddCommand(NHelp, TCommand::NSoftwareUpdate, QStringLiteral("Software Update"), {}, {}, false)->setVisible(false);
    AddCommand(NHelp, TCommand::NUpdate, QStringLiteral("Check for Update..."), {}, {}, false);
    NHelp->addSeparator();
    AddCommand(NHelp, TCommand::NAbout, QStringLiteral("About..."), {}, {}, false);
}

void TForm1::BindButton(TwzSoftButton *button, const QString &name, const QString &hint, QAction *command)
{
    button->setObjectName(name);
    button->setFixedSize(25, 25);
    button->SetFlat(true);
    button->SetCaption(QString());
    button->setToolTip(hint);
    // The button mirrors its action: a click triggers it, and each change of the action copies the
    // enabled state. Without an action the button starts disabled and has no click handler, so a
    // caller passing null must supply both. The caption is emptied and the name registered in
    // m_buttons, by which other code finds the button.
    button->setEnabled(command && command->isEnabled());
    if (command) {
        button->OnClick = [command](QObject *) { command->trigger(); };
        connect(command, &QAction::changed, button, [button, command] { button->setEnabled(command->isEnabled()); });
    }
    m_buttons.insert(name, button);
}

void TForm1::BuildLeftSide()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);

    Panel3 = new TwzPanel(client);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->resize(320, 400);
    Panel3->SetAlign(alLeft);

    Panel4 = new TwzPanel(Panel3);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->resize(Panel3->width(), 29);
    Panel4->SetAlign(alTop);
    const struct {
        const char *name;
        TCommand command;
        const char *hint;
        bool popup;
    } buttons[] = {
        {"BackBtn", TCommand::NBack, "Back", true},
        {"ForwardBtn", TCommand::NForward, "Forward", true},
        {"DirBtn", TCommand::NDir, "Open / Register Report Repository...", false},
        {"RefreshBtn", TCommand::NRefresh, "Refresh (F5)", false},
        {"AddBtn", TCommand::NNew, "Create Report Template (Ctrl+N)", false},
        {"DelBtn", TCommand::NDelete, "Delete Report Template", false},
        {"SaveRepBtn", TCommand::NSave, "Save Report Template (Ctrl+S)", false},
        {"FindRepBtn", TCommand::NFindRep, "Find Report in Repository", false},
    };
    // BindButton fixes the width at 25, so it must run before the width is read here. Popup
    // buttons are followed by a gap of 6, plain ones by 1: Back stands at 2, Forward at 33, the
    // repository button at 64 and Refresh at 90.
    int x = 2;
    for (const auto &b : buttons) {
        TwzSoftButton *button = b.popup ? new TwzPopupButton(Panel4) : new TwzSoftButton(Panel4);
        BindButton(button, QString::fromLatin1(b.name), QString::fromLatin1(b.hint), Command(b.command));
        button->move(x, 2);
        x += button->width() + (b.popup ? 6 : 1);
    }
    // The glyphs come from the style's standard icons.
    const struct {
        const char *button;
        QStyle::StandardPixmap icon;
    } glyphs[] = {{"RefreshBtn", QStyle::SP_BrowserReload},
                  {"AddBtn", QStyle::SP_FileIcon},
                  {"DelBtn", QStyle::SP_TrashIcon},
                  {"SaveRepBtn", QStyle::SP_DialogSaveButton},
                  {"FindRepBtn", QStyle::SP_FileDialogContentsView},
                  {"DirBtn", QStyle::SP_DirOpenIcon},
                  {"BackBtn", QStyle::SP_ArrowBack},
                  {"ForwardBtn", QStyle::SP_ArrowForward}};
    // The names must match those of the table above. One that is not in m_buttons would give a
    // null pointer, which is used at once.
    for (const auto &g : glyphs)
        m_buttons.value(QString::fromLatin1(g.button))->SetGlyph(StandardGlyph(g.icon));

    Grid = new TwzStringGrid(Panel3);
    Grid->setObjectName(QStringLiteral("Grid"));
    m_reportList = std::make_unique<ReportList>(*Grid, *m_repositories, Settings);
    Grid->SetReadOnly(true);
    Grid->SetOptions(Grid->Options() | goRowSelect | goColSizing | goThumbTracking);
    Grid->SetCellHints(true);
    Grid->SetAutoSort(true);
    Grid->SetMinColWidth(68);
    Grid->SetExtraOptions(Grid->ExtraOptions() | egoColAutosizing);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->SetColCount(4);
    // One title row and one empty data row are what an empty list looks like. A valid row number
    // therefore does not mean that there is a report, and handlers such as DelBtnClick also look
    // at the row's text.
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(0);
    Grid->SetCells(1, 0, QStringLiteral("Name"));
    Grid->SetCells(2, 0, QStringLiteral("Type"));
    Grid->SetCells(3, 0, QStringLiteral("Description"));
    Grid->SetColWidths(0, 32);
    SetControlAlign(Grid, alClient);
    // Keys arrive at the list itself but mouse events at its viewport, so eventFilter has to watch
    // both.
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);

    Splitter1 = new TwzSplitter(client);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->SetMinSize(200);
    Splitter1->resize(4, 100);
    Splitter1->SetAlign(alLeft);

    Panel2 = new TwzPanel(client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->SetAlign(alClient);
}

void TForm1::BuildPages()
{
    auto *layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(2, 2, 2, 2);
    Pages = new QTabWidget(Panel2);
    Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(Pages);

    // The three sheets are made without a parent; addTab hands them to the page control, which
    // then owns them.
    DesignSheet = new QWidget;
    DesignSheet->setObjectName(QStringLiteral("DesignSheet"));
    PreviewSheet = new QWidget;
    PreviewSheet->setObjectName(QStringLiteral("PreviewSheet"));
    ExportSheet = new QWidget;
    ExportSheet->setObjectName(QStringLiteral("ExportSheet"));
    Pages->addTab(DesignSheet, QStringLiteral("Design"));
    Pages->addTab(PreviewSheet, QStringLiteral("Preview"));
    Pages->addTab(ExportSheet, QStringLiteral("Export"));
    PreviewPanel = new QWidget(PreviewSheet);
    PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    (new QVBoxLayout(PreviewSheet))->addWidget(PreviewPanel);

    auto *design = new QVBoxLayout(DesignSheet);
    design->setContentsMargins(4, 4, 4, 4);
    design->setSpacing(0);
    DesignPages = new QTabBar(DesignSheet);
    DesignPages->setObjectName(QStringLiteral("DesignPages"));
    // The order has to match TDesignTab, because DesignTab and SetDesignTab convert between index
    // and enumerator by a plain cast.
    for (const char *caption : {"Description", "Data Source", "Edit as Text", "Report Builder"})
        DesignPages->addTab(QString::fromLatin1(caption));
    design->addWidget(DesignPages);
    Label3 = new QLabel(DesignSheet);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label3->hide();
    design->addWidget(Label3);

    // Holds two pages, the text page with its three editors and the data sheet. They do not
    // correspond one to one to the tabs above: the Data Source tab can show either.
    MemoPages = new QStackedWidget(DesignSheet);
    MemoPages->setObjectName(QStringLiteral("MemoPages"));
    design->addWidget(MemoPages, 1);

    TabText = new QWidget;
    TabText->setObjectName(QStringLiteral("TabText"));
    auto *text = new QVBoxLayout(TabText);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(0);
    DesignToolPanel = new TwzPanel(TabText);
    DesignToolPanel->setObjectName(QStringLiteral("DesignToolPanel"));
    DesignToolPanel->setFixedHeight(29);
    // The editors' tool buttons; those of the editor commands are enabled
    // once the commands are there.
    const struct {
        TCommand command;
        QStyle::StandardPixmap icon;
    } editorButtons[] = {
        {TCommand::OpenTextBtn, QStyle::SP_DialogOpenButton},
        {TCommand::SaveTextBtn, QStyle::SP_DialogSaveButton},
        {TCommand::PrintBtn, QStyle::SP_FileDialogDetailedView},
        {TCommand::CutBtn, QStyle::SP_DialogDiscardButton},
        {TCommand::CopyBtn, QStyle::SP_FileLinkIcon},
        {TCommand::PasteBtn, QStyle::SP_DialogApplyButton},
        {TCommand::UndoBtn, QStyle::SP_ArrowLeft},
        {TCommand::RedoBtn, QStyle::SP_ArrowRight},
        {TCommand::SearchBtn, QStyle::SP_FileDialogContentsView},
        {TCommand::ReplaceBtn, QStyle::SP_BrowserReload},
        {TCommand::CommentBtn, QStyle::SP_FileDialogInfoView},
    };
    int editorX = 2;
    for (const auto &b : editorButtons) {
        auto *button = new TwzSoftButton(DesignToolPanel);
        const QString name = MainCommands::Name(b.command);
        // Print is ready at once with its own handler. The others start disabled and empty, and
        // their buttons light up when the action is enabled later. The null menu keeps them out of
        // the menu bar.
        QAction *command = b.command == TCommand::PrintBtn ? AddCommand(
                               nullptr, b.command, QStringLiteral("Print"), {}, [this] { PrintBtnClick(); }, true)
                                                           : AddCommand(nullptr, b.command, QString(), {}, {}, false);
        BindButton(button, name, QString(), command);
        // The print commands share the program's printer picture.
        button->SetGlyph(b.command == TCommand::PrintBtn ? ControlImage(17) : StandardGlyph(b.icon));
        button->move(editorX, 2);
        editorX += button->width() + 1;
        if (name == QLatin1String("PrintBtn"))
            PrintBtn = button;
    }
    MoreBtn2 = new TwzSoftButton(DesignToolPanel);
    BindButton(MoreBtn2, QStringLiteral("MoreBtn2"), QString(), nullptr);
    // Set after BindButton, which empties the caption.
    MoreBtn2->SetCaption(QStringLiteral(">>"));
    MoreBtn2->move(editorX + 4, 2);
    // Stays hidden until the overflow layout finds a button that does not fit.
    MoreBtn2->hide();
    text->addWidget(DesignToolPanel);
    // The data-source panel stands above both sheets: a table is chosen on it
    // while only the data sheet is shown.
    m_dataSheet = std::make_unique<MainDataSheet>(*m_dataSources, static_cast<IWindowTools &>(*this),
                                                  static_cast<IDataSheetWindow &>(*this));
    // Takes the data sheet by reference, so the sheet object has to be there first.
    BuildDataSourcePanel(TabText);
    // The panel was built inside TabText; inserting it into this layout moves it to the Design
    // sheet, directly above MemoPages, so it stays in sight when the page below changes.
    design->insertWidget(design->indexOf(MemoPages), m_dataPanel->Controls().DSPanel);
    EditorStack = new QStackedWidget(TabText);
    DescrMemo = new TwzSynEdit;
    DescrMemo->setObjectName(QStringLiteral("DescrMemo"));
    DSMemo = new TSQLEdit;
    DSMemo->setObjectName(QStringLiteral("DSMemo"));
    SynSQL = new TwzSQLLexer(DSMemo);
    SynSQL->setObjectName(QStringLiteral("SynSQL"));
    DSMemo->setLexer(SynSQL);
    ReportMemo = new TwzSynEdit;
    ReportMemo->setObjectName(QStringLiteral("ReportMemo"));
    EditorStack->addWidget(DescrMemo);
    EditorStack->addWidget(DSMemo);
    EditorStack->addWidget(ReportMemo);
    // The three editors exist and are in their stack by now; the editor object made by this step
    // has to be ready before ReadReg, which calls it.
    BuildEditors();
    text->addWidget(EditorStack, 1);
    MemoPages->addWidget(TabText);

    MemoPages->addWidget(m_dataSheet->Build());

    // A tab bar asks nobody before it changes: a refused change puts the
    // previous tab back before anything follows it.
    connect(DesignPages, &QTabBar::currentChanged, this, [this](int index) {
        const auto tab = static_cast<TDesignTab>(index);
        // m_shownDesignTab is the last tab that was accepted, not the one the bar shows. A change
        // back to it, or one made while m_designTabsBusy is set, asks no question and has no
        // consequences.
        if (m_designTabsBusy || tab == m_shownDesignTab)
            return;
        bool allowed = true;
        Guarded([this, &allowed] { allowed = DesignPagesChanging(); });
        if (!allowed) {
            // Keeps every listener of the tab bar from seeing the move back, so for them the
            // refused change leaves no second one.
            const QSignalBlocker blocker(DesignPages);
            SetDesignTab(m_shownDesignTab);
            return;
        }
        // Recorded before the handler runs, so code called from it already compares against the
        // new tab.
        m_shownDesignTab = tab;
        Guarded([this] { DesignPagesChange(); });
    });
    // The tabs were added before the signal was connected, so nothing has yet matched the panel to
    // the first tab; this does it once by hand.
    m_dataPanel->Controls().DSPanel->setVisible(DesignTab() == TDesignTab::DataSource);

    // What is shown of a prepared report instead of the design tabs: each
    // caption with its value beside it.
    auto *info = new QGridLayout;
    info->setContentsMargins(8, 8, 8, 8);
    // A row without a value name spans both columns, and its field, if given, points to the
    // caption label itself. Label14 has neither and is reached by its object name below. The other
    // rows put the caption in column 0 and the value in column 1, and the field points to the
    // value. All labels start hidden.
    const struct {
        const char *caption;
        const char *value;
        QLabel **field;
    } infoRows[] = {
        {"Label14", nullptr, nullptr},    {"Label15", "Label16", &Label16}, {"Label6", "Label7", &Label7},
        {"Label17", "Label18", &Label18}, {"Label19", "Label20", &Label20}, {"Label21", "Label22", &Label22},
        {"Label23", nullptr, &Label23},
    };
    int infoRow = 0;
    for (const auto &r : infoRows) {
        auto *label = new QLabel(DesignSheet);
        label->setObjectName(QString::fromLatin1(r.caption));
        label->hide();
        if (!r.value) {
            if (r.field)
                *r.field = label;
            info->addWidget(label, infoRow++, 0, 1, 2);
            continue;
        }
        auto *value = new QLabel(DesignSheet);
        value->setObjectName(QString::fromLatin1(r.value));
        value->hide();
        *r.field = value;
        info->addWidget(label, infoRow, 0);
        info->addWidget(value, infoRow++, 1);
    }
    QFont boldCaption = Label23->font();
    boldCaption.setBold(true);
    if (auto *title = findChild<QLabel *>(QStringLiteral("Label14")))
        title->setFont(boldCaption);
    info->setColumnStretch(1, 1);
    // The seven entries take grid rows 0 to 6, so infoRow is 7 here; stretching that empty row
    // pushes the text to the top.
    info->setRowStretch(infoRow, 1);
    design->addLayout(info);

    auto *exportLayout = new QVBoxLayout(ExportSheet);
    auto *exportTop = new TwzPanel(ExportSheet);
    exportTop->setObjectName(QStringLiteral("pnlExportTop"));
    auto *exportTopLayout = new QHBoxLayout(exportTop);
    lblChooseExportFormat = new QLabel(exportTop);
    lblChooseExportFormat->setObjectName(QStringLiteral("lblChooseExportFormat"));
    exportTopLayout->addWidget(lblChooseExportFormat);
    exportLayout->addWidget(exportTop);
    exportLayout->addStretch(1);

    DirDlg = new TWZDirDialog(this);
    DirDlg->setObjectName(QStringLiteral("DirDlg"));
}

void TForm1::BuildDataSourcePanel(QWidget *Parent)
{
    m_dataPanel = std::make_unique<MainDataPanel>(Settings, *m_databases, *m_dataSheet,
                                                  static_cast<IWindowTools &>(*this),
                                                  static_cast<IDataPanelWindow &>(*this),
                                                  static_cast<IDataPanelSources &>(*this), this);
    m_dataPanel->Build(Parent);
    // eventFilter shows the database hint for this combo, and it sees the tool-tip event because
    // of this filter.
    m_dataPanel->Controls().DSCombo->installEventFilter(this);
}

void TForm1::BindToolButton(TwzSoftButton *Button, const QString &Name)
{
    // Without an action the button comes out disabled and without a click handler, so the caller
    // has to set both.
    BindButton(Button, Name, QString(), nullptr);
}

QLabel *TForm1::OpeningStatusPanel() const
{
    // value() gives null for a missing index, so this can be called before BuildStatusBar has
    // filled the list.
    return StatusPanels.value(1);
}

// The data sheet is offered for queries and tables, not for XML.
void TForm1::OfferDataSheet()
{
    const MainDataPanel::TControls &panel = m_dataPanel->Controls();
    if (DesignTab() == TDesignTab::DataSource && (panel.RBtnQuery->isChecked() || panel.RBtnTable->isChecked()))
        MemoPages->setCurrentWidget(m_dataSheet->Sheet());
}

void TForm1::WithdrawDataSheet()
{
    // Acts just where the data sheet is in front on the Data Source tab; in other cases the
    // current page stays as it is.
    if (DesignTab() == TDesignTab::DataSource && MemoPages->currentWidget() == m_dataSheet->Sheet())
        MemoPages->setCurrentWidget(TabText);
}

void TForm1::DataOpenChanged()
{
    // Schedules repaints and changes no state. The designer is optional and may not exist yet.
    statusBar()->update();
    for (QLabel *panel : std::as_const(StatusPanels))
        panel->update();
    if (m_designer)
        m_designer->update();
}

TSQLEdit *TForm1::SqlEditor() const
{
    return DSMemo;
}

QsciLexer *TForm1::SqlEditorLexer() const
{
    return SynSQL;
}

void TForm1::LoadSqlEditorText(const QString &Text)
{
    m_editors->LoadMemoText(DSMemo, QString(), Text);
}

bool TForm1::DataSheetShown() const
{
    return MemoPages->currentWidget() == m_dataSheet->Sheet();
}

void TForm1::ShowDataSheet(bool Data)
{
    MemoPages->setCurrentWidget(Data ? m_dataSheet->Sheet() : TabText);
}

void TForm1::OfferSave()
{
    Command(TCommand::NSave)->setEnabled(true);
}

void TForm1::OpenInGridwise()
{
    OpenDSGRWBtnClick();
}

void TForm1::TableNamesChanged()
{
    m_completion->MarkTableNameCacheDirty();
}

void TForm1::WizardSelectDB(const TConnectionAttrs &Attrs, const QString &Text, bool HasText)
{
    m_wizard->SelectDB(Attrs, Text, HasText);
}

void TForm1::WizardUpdateDatabases()
{
    m_wizard->UpdateMRUDBList();
}

void TForm1::SqlTyped(const QString &Sql)
{
    m_dataSources->NoteTypedSql(Sql);
}

void TForm1::BuildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    int index = 0;
    // Other code addresses the panels by position: 0 takes the update text, 1 the hint under the
    // mouse, 2 starts with the text 1:1, and 4 reacts to a double click. The order and number of
    // the widths therefore cannot change freely. The test for 4 comes before the increment in the
    // object name.
    for (int width : {100, 150, 60, 100, 150}) {
        QLabel *panel = index == 4 ? CreateConnectionPanel(bar) : new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(index++));
        panel->setFixedWidth(width);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel);
        StatusPanels << panel;
    }
}

QAction *TForm1::Command(TCommand command) const
{
    return m_commands->Command(command);
}

QAction *TForm1::Command(const QString &name) const
{
    return m_commands->Command(name);
}

void TForm1::Guarded(const std::function<void()> &handler)
{
    // Gives back no value, so a caller that needs an answer captures a local by reference and
    // gives it a default first, as closeEvent does with canClose.
    CallHandler(handler);
}

bool TForm1::EnvironmentOptionsDialog()
{
    return ShowEnvironmentOptionsDialog(this);
}

void TForm1::EditorOptionsDialog(const std::function<void(const QFont &)> &Accepted)
{
    ShowEditorOptionsDialog(this, DSMemo, SynSQL,
                            [Accepted](TEditorPropFrm &dialog) { Accepted(dialog.SampleFont()); });
}

void TForm1::LeaveRepository()
{
    ClosePreview();
}

bool TForm1::OpenRepository(const QString &Name)
{
    // On failure the selection handler is not run, and the caller learns of it through the result.
    if (!SetRepository(Name))
        return false;
    GridSelectionMove();
    return true;
}

void TForm1::RefreshList()
{
    RefreshGrid();
}

void TForm1::RereadList()
{
    RefreshRepository(false);
}

void TForm1::RepaintList()
{
    Grid->viewport()->update();
}

void TForm1::ApplyEditorLook(const QFont *Font)
{
    m_editors->ApplyEditorSettings(Font);
}

void TForm1::ApplyCompletion()
{
    // The wizard's editor is there just while it is shown, hence the null test. Field and table
    // names are completed only together with SQL completion: with SQLCompletion off and
    // FieldNamesCompletion on, the editor gets false for both. The stored choices stay as they
    // are, so switching SQL completion on again brings them back.
    for (TSQLEdit *memo : {DSMemo, ShownWizardMemo()}) {
        if (!memo)
            continue;
        memo->SetSQLCompletion(Settings.SQLCompletion);
        memo->SetFNamesCompletion(Settings.FieldNamesCompletion && Settings.SQLCompletion);
        memo->SetTNamesCompletion(Settings.TableNamesCompletion && Settings.SQLCompletion);
    }
}

void TForm1::ShowUpdateStatus(const QString &Text)
{
    // A downloaded text is shown as it stands, never as markup.
    StatusPanels[0]->setTextFormat(Qt::PlainText);
    StatusPanels[0]->setText(Text);
}

bool TForm1::EditingAllowed() const
{
    // Two independent locks: CanEdit is the user's switch in the settings, ReadOnlyMode a state of
    // this run. Enabling editing in the menu does not lift read-only mode.
    return Settings.CanEdit && !ReadOnlyMode;
}

void TForm1::ShowEditingDisabledMessage()
{
    PromptMessage(
        GetLngText(37, QStringLiteral("Report editing, creating or deleting is disabled.")) + QStringLiteral("\n\n")
            + GetLngText(553,
                         QStringLiteral("To enable report editing, choose Options | Disable / Enable Report Editing")),
        QString(), MB_OK, MB_ICONEXCLAMATION);
}

bool TForm1::CheckEditingAllowed()
{
    // For commands that change reports: the user is told the reason here, so a caller that gets
    // false just returns.
    if (EditingAllowed())
        return true;
    ShowEditingDisabledMessage();
    return false;
}

void TForm1::ReadReg()
{
    TRegistryKey key(SettingsStoreFile(AppEnvironment().MajorVersion));
    // If the store cannot be opened, the settings and the widgets keep their present values, and
    // just the editor look below is applied.
    if (key.IsOpen()) {
        // A maximized window reports the whole screen as its geometry, so the rectangle of its
        // normal state is taken instead.
        const QRect normal = isMaximized() ? normalGeometry() : geometry();
        ReadPlacement(key, normal, Settings);
        // Set before the read, so the present width stands unless the store replaces it.
        Settings.LeftPaneWidth = Panel3->width();
        ReadSettingsValues(key, AppEnvironment().LanguageIndex, Settings);

        Command(TCommand::NShowExt)->setChecked(Settings.ShowExtension);
        Command(TCommand::NShowIcons)->setChecked(Settings.ShowIcons);
        Command(TCommand::NMultilineDescr)->setChecked(Settings.MultilineDescr);
        // Full descriptions matter only in multi-line rows: RefreshGrid looks at FullDescription
        // just when MultilineDescr is on, and the mark shows that combined effect.
        Command(TCommand::NAutosize)->setChecked(Settings.FullDescription && Settings.MultilineDescr);
        // The entry stands for disabling, so its mark is the opposite of CanEdit. The design tabs
        // are hidden along with it.
        Command(TCommand::NDisableEditing)->setChecked(!Settings.CanEdit);
        DesignPages->setVisible(Settings.CanEdit);
        Command(TCommand::NInnerPreview)->setChecked(Settings.IntegratedPreview);
        SetOnlineHelp(Settings.OnlineHelp);
        DSMemo->SetSQLCompletion(Settings.SQLCompletion);
        DSMemo->SetFNamesCompletion(Settings.FieldNamesCompletion && Settings.SQLCompletion);
        DSMemo->SetTNamesCompletion(Settings.TableNamesCompletion && Settings.SQLCompletion);
        Panel3->resize(Settings.LeftPaneWidth, Panel3->height());
        Grid->SetColWidths(Grid->ColCount() - 1, Settings.DescriptionColWidth);
    }
    m_editors->ApplyEditorSettings();
}

// The stored placement is the frame's top-left corner and the size of the
// window inside its frame: a frame's size is only known once a window
// manager has framed the window, so it is neither stored nor restored, and
// what is restored is exactly what was stored.
void TForm1::ApplyWindowPlacement()
{
    // An invalid rectangle means that no placement is known, and the 900 by 600 of the constructor
    // remains.
    if (Settings.MainRect.isValid()) {
        // On the screen it opens on, also where that became smaller or its
        // scale larger since the rectangle was stored.
        const QRect placed = FittedToMonitor(Settings.MainRect);
        resize(placed.size());
        // A top-level window's position is that of its frame.
        move(placed.topLeft());
    }
    // Maximized after the normal rectangle was set, so that leaving the maximized state returns to
    // that rectangle.
    if (Settings.MainMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    KeepFrameOnMonitor(this);
}

QRect TForm1::StoredPlacement() const
{
    // In the normal state pos() is already the corner of the frame and size() the inner size, the
    // very pair that ApplyWindowPlacement passes to move and resize.
    if (!isMaximized() && !isMinimized() && !isFullScreen())
        return QRect(pos(), size());
    // The frame of the normal state lies around its inner rectangle as the
    // frame of the window does now, or as it did when last seen unmaximized.
    const QRect normal = normalGeometry();
    // With margins of 4 on the left and 30 on top, an inner rectangle at 104, 130 is stored with
    // the corner 100, 100. Without the subtraction a window closed while maximized would creep
    // right and down by the margins at each start.
    return QRect(normal.topLeft() - QPoint(m_frameMargins.left(), m_frameMargins.top()), normal.size());
}

void TForm1::KeepFrameOnScreen()
{
    // A maximized, minimized or full-screen window is placed by the window manager, and an
    // invisible one has no frame to measure yet.
    if (!isVisible() || windowState() != Qt::WindowNoState)
        return;
    const QRect frame = frameGeometry();
    // Null when the centre lies on no screen, for instance after a monitor was removed; then the
    // window's own screen is taken, and the primary one last.
    QScreen *target = QGuiApplication::screenAt(frame.center());
    if (!target)
        target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target)
        return;
    const QRect area = target->availableGeometry();
    if (area.contains(frame))
        return;
    // In as far as it fits; a frame larger than the screen keeps its title
    // bar and left edge on it.
    const int x = std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    // right() and bottom() are inclusive, hence the +1. On an area 1040 high starting at 0, a
    // frame 630 high at y 600 moves up to 410. The inner std::max keeps the upper limit from
    // falling below the lower one, which std::clamp does not allow; a frame that is too high thus
    // goes to the top.
    const int y = std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    if (QPoint(x, y) != frame.topLeft())
        move(x, y);
}

void TForm1::WriteReg()
{
    TRegistryKey key(SettingsStoreFile(AppEnvironment().MajorVersion));
    if (!key.IsOpen())
        return;
    // Gathers what lives in the widgets and in the window before writing. These fields are not
    // kept up to date elsewhere in step with every change, so the order is first collect, then
    // write.
    Settings.LastRepository = m_repositoryName;
    // The rectangle of the normal state is stored even for a maximized window; the maximized state
    // is a separate value, and a restart restores both.
    Settings.MainRect = StoredPlacement();
    Settings.MainMaximized = isMaximized();
    Settings.LeftPaneWidth = Panel3->width();
    // The SQL editor's highlighter holds the font the editors show.
    Settings.CodeEditor.FontName = SynSQL->font(QsciLexerSQL::Default).family();
    Settings.CodeEditor.FontSize = SynSQL->font(QsciLexerSQL::Default).pointSize();
    WriteSettingsValues(key, AppEnvironment().LanguageIndex, Settings);
    // A store that cannot be written leaves the previous settings in place.
    key.Flush();
}

void TForm1::UpdateCaption()
{
    // A repository called Sales gives "Sales - " before the title; without one the title stands
    // alone, and the product name fills in for an empty title.
    const QString title = AppEnvironment().Title.isEmpty() ? ProductName() : AppEnvironment().Title;
    setWindowTitle(m_repositoryName.isEmpty() ? title : m_repositoryName + QStringLiteral(" - ") + title);
}

void TForm1::UpdateCommandStates()
{
    Command(TCommand::NExplore)->setEnabled(!m_repositoryFolder.isEmpty());
}

void TForm1::RefreshGrid()
{
    const int last = Grid->ColCount() - 1;
    if (last < 0)
        return;
    // Sizing the columns here is not the user's: the list's column-size
    // handler leaves it alone.
    const bool sizing = std::exchange(m_columnSizing, true);
    // Puts back the earlier value and not simply false, so a call made while the flag was already
    // set leaves it set for the outer one. The guard also covers an exception on the way.
    const auto restore = qScopeGuard([this, sizing] { m_columnSizing = sizing; });
    // The settings are to keep the width the description had before this fitting, not the fitted
    // one; it is written back at the end.
    const int remembered = Grid->ColWidths(last);
    Grid->AutoadjustColWidths(-1);
    m_reportList->FitColumns();
    // Read after FitColumns, since the wrapping below depends on the final width. Measuring the
    // rows earlier would give heights for a column of another width.
    const int descriptionWidth = Grid->ColWidths(last);
    const QFontMetrics metrics(Grid->font());
    for (int row = Grid->FixedRows(); row < Grid->RowCount(); ++row) {
        if (!Settings.MultilineDescr) {
            Grid->SetRowHeights(row, Grid->DefaultRowHeight());
            continue;
        }
        const QString description = Grid->Cells(last, row);
        // The text is wrapped at the column width less 4 pixels, but at least 1, in a rectangle so
        // high that it cuts nothing, and 4 pixels are added to the result. Text 39 pixels high
        // gives a row of 43. Text 65 high gives 69, which is cut to 54 unless full descriptions
        // are on.
        const int measured = metrics
                                 .boundingRect(QRect(0, 0, std::max(descriptionWidth - 4, 1), 1 << 20),
                                               Qt::TextWordWrap | Qt::TextExpandTabs, description)
                                 .height()
                             + 4;
        const int most = Settings.FullDescription ? kMaxFullRowHeight : kMaxRowHeight;
        Grid->SetRowHeights(row, std::clamp(measured, kMinRowHeight, most));
    }
    Settings.DescriptionColWidth = remembered;
}


void TForm1::DelBtnClick()
{
    if (!CheckEditingAllowed())
        return;
    ClosePreview();
    const int row = Grid->Row();
    // The title row and the empty row of an empty list hold nothing to delete.
    if (row < Grid->FixedRows() || Grid->Cells(1, row).isEmpty())
        return;
    // The question names the report as the list shows it.
    if (PromptMessage(GetLngText(134, QStringLiteral("Delete report?")) + QStringLiteral("\n\n") + Grid->Cells(1, row),
                      QString(), MB_YESNO, MB_ICONEXCLAMATION)
        != IDYES)
        return;
    // Closed only after the user agreed, so answering no leaves the open data alone, and before
    // the report is removed.
    m_dataSheet->Close();
    TwzReportRepository *repo = CurrentRepository();
    const TwzReportDescr *descr = RowDescr(row);
    if (!repo || !descr)
        return;
    // The row's descriptor goes with the list that is rebuilt below.
    const TwzReportDescr target = *descr;
    const bool deleted = repo->DeleteReport(target);
    // The list is read again whether or not the deletion worked, so it shows what the repository
    // really holds before a failure is reported.
    RefreshRepository(false);
    GridSelectionMove();
    if (!deleted) {
        // A report without a file name is named by its description.
        const QString name = target.FileName.isEmpty() ? target.Description : target.FileName;
        ShowErrorMessage(QStringLiteral("The report could not be deleted:\n\"%1\"").arg(name));
    }
}

void TForm1::RefreshBtnClick(QObject *sender)
{
    ClosePreview();
    // A sender means that the user asked. Then the data sheet is closed too, and m_reloadRequested
    // is set for the length of the refresh; a call with null refreshes the list without either.
    if (sender) {
        m_dataSheet->Close();
        m_reloadRequested = true;
    }
    RefreshRepository(true);
    m_reloadRequested = false;
}

void TForm1::NExploreClick()
{
    if (!m_repositoryFolder.isEmpty())
        openFileOrAddress(m_repositoryFolder);
}

void TForm1::NExitClick()
{
    // Goes through closeEvent, so unsaved work can still hold the window open.
    close();
}

void TForm1::PrintBtnClick()
{
    // The program's printer, as Printer Setup or a print dialog left it.
    TPrinter &current = Printer();
    // Tested before the print object is set up: an empty printer list or no chosen name ends the
    // command with a message raised as an exception.
    if (current.Printers().isEmpty() || current.PrinterName().isEmpty())
        throw Exception(GetLngText(78, QStringLiteral("There is no printer currently selected.")));
    QsciPrinter printer;
    printer.setPrinterName(current.PrinterName());
    // The paper size comes in tenths of a millimetre: 2100 by 2970 becomes 210 by 297 millimetres.
    // Without a current paper, QsciPrinter keeps its own page size, and the orientation below is
    // treated likewise when there is no device mode.
    if (const std::optional<TPrinterPaper> paper = current.CurrentPaper())
        printer.setPageSize(QPageSize(QSizeF(paper->size.width() / 10.0, paper->size.height() / 10.0),
                                      QPageSize::Millimeter, paper->name));
    if (const TDeviceMode *mode = current.DeviceMode())
        printer.setPageOrientation(mode->dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
    PrintEditorText(printer);
}

void TForm1::PrintEditorText(QPrinter &printer)
{
    // The description is the fallback, so it is also what gets printed from the Report Builder
    // tab, which has no case of its own.
    TwzSynEdit *editor = DescrMemo;
    switch (DesignTab()) {
    case TDesignTab::DataSource: editor = DSMemo; break;
    case TDesignTab::EditAsText: editor = ReportMemo; break;
    default: break;
    }
    printer.setDocName(AppEnvironment().Title.isEmpty() ? ProductName() : AppEnvironment().Title);
    // Just QsciPrinter can print a range of the editor. One that is passed in is used directly;
    // for any other printer a temporary one takes over its format, file, name and layout, and
    // prints in its place. A negative result means failure on both paths.
    if (auto *qsci = dynamic_cast<QsciPrinter *>(&printer)) {
        if (qsci->printRange(editor) < 0)
            throw Exception(QStringLiteral("The text could not be printed"));
        return;
    }
    QsciPrinter scintillaPrinter(QPrinter::HighResolution);
    scintillaPrinter.setOutputFormat(printer.outputFormat());
    scintillaPrinter.setOutputFileName(printer.outputFileName());
    scintillaPrinter.setPrinterName(printer.printerName());
    scintillaPrinter.setDocName(printer.docName());
    scintillaPrinter.setPageLayout(printer.pageLayout());
    if (scintillaPrinter.printRange(editor) < 0)
        throw Exception(QStringLiteral("The text could not be printed"));
}

TDesignTab TForm1::DesignTab() const
{
    return static_cast<TDesignTab>(DesignPages->currentIndex());
}

void TForm1::SetDesignTab(TDesignTab tab)
{
    DesignPages->setCurrentIndex(static_cast<int>(tab));
}


void TForm1::ProcessParams()
{
    TMainWindowCommandLineHost host(*this);
    ProcessCommandLine(QCoreApplication::arguments(), host);
}

void TForm1::InitRepositories()
{
    // Four cases. With nothing registered, the examples folder is opened if it exists, else the
    // current folder. With repositories registered, the last one used is opened, or the newest
    // entry if that name is no longer known.
    const QString examples = AppEnvironment().ExamplesFolder;
    if (m_repositories->Count() == 0 && !examples.isEmpty() && QFileInfo(examples).isDir()) {
        // The example database's repository is registered before the folder
        // is opened, so the folder is the newest entry: at the first start
        // nothing lies ahead for Forward, and Back leads to the database.
        CheckMDBExampleRepository();
        ChangeDir(examples, QStringLiteral("Tabulix Examples"), QStringLiteral("Tabulix Examples"));
        UpdateBackForwardButtons();
    } else if (m_repositories->Count() == 0) {
        ChangeDir(QDir::currentPath(), QString(), QString());
    } else if (m_repositories->IndexOfName(Settings.LastRepository) < 0) {
        // Count() is above zero in this branch, because both branches before it take the empty
        // list, so the last index is valid.
        SetRepository(m_repositories->GetItem(m_repositories->Count() - 1)->Name());
    } else {
        SetRepository(Settings.LastRepository);
    }
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    RememberFrameMargins();
    Guarded([this] { FormResize(); });
}

void TForm1::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    RememberFrameMargins();
}

void TForm1::RememberFrameMargins()
{
    // Margins are taken in the normal state alone and otherwise left as last seen, because
    // StoredPlacement needs those of the normal frame even while the window is maximized.
    if (!isVisible() || windowState() != Qt::WindowNoState)
        return;
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    // An inner left edge at 104 in a frame starting at 100 gives a left margin of 4; the other
    // sides follow in the same way, each as a positive distance.
    m_frameMargins = QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                              frame.bottom() - inner.bottom());
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events also come when a hidden window returns. The frame is checked at the first one
    // alone, so a place the user chose later is not corrected.
    if (!m_frameChecked) {
        m_frameChecked = true;
        RememberFrameMargins();
        KeepFrameOnScreen();
    }
    Guarded([this] { FormShow(); });
    if (m_afterShowPosted)
        return;
    // Set before posting, so that a second show event cannot queue the start-up work again.
    m_afterShowPosted = true;
    // Queued, so the work starts from the event loop after this handler has returned, with the
    // window already shown. Guarded stands inside the queued call because the one above no longer
    // covers it.
    QMetaObject::invokeMethod(
        this, [this] { Guarded([this] { HandleAfterShow(); }); }, Qt::QueuedConnection);
}

void TForm1::HandleAfterShow()
{
    const TAppEnvironment &env = AppEnvironment();
    const bool arguments = StartedWithArguments();
    // No help page opens by itself, not even at the first start: help is
    // shown only when the user asks for it.
    if (arguments) {
        ProcessParams();
    } else {
        InitRepositories();
        m_help->CheckForUpdatesAtStart(arguments, env.StartCount);
    }
    // Sent last on both paths, so a listener finds the start-up work done.
    Q_EMIT AfterShow();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Starts as true, so just a query that answers false keeps the window open.
    bool canClose = true;
    Guarded([this, &canClose] { canClose = FormCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    // Runs before the base class handles the event, while the data sheet and the workspace are
    // still complete.
    Guarded([this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

void TForm1::FormClose()
{
    // Set first, so the destructor does not run this again. An empty workspace name below means
    // that nothing is saved.
    m_closed = true;
    m_dataSheet->Close();
    if (const QString file = WorkspaceFileName(); !file.isEmpty())
        SaveWorkspace(file);
}

bool TForm1::event(QEvent *event)
{
    // The long part of the hint under the mouse goes to the second panel.
    if (event->type() == QEvent::StatusTip) {
        SetStatusPanelText(1, static_cast<QStatusTipEvent *>(event)->tip());
        // Not passed on: QMainWindow would show the tip as a temporary message, which covers the
        // panels of the status bar.
        return true;
    }
    return QMainWindow::event(event);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Asked first, because a press that closes the overflow panel must not reach any other
    // handler. The null tests here and below are needed since events can arrive while the window
    // is still being built.
    if (m_toolbarOverflow && m_toolbarOverflow->Filter(watched, event))
        return true;
    if (m_editors && m_editors->EditorEventFilter(watched, event))
        return true;
    // An unused key travels from the focused widget up through its parents, and the filter may see
    // each stop. Taking it at the focused widget and at the window itself keeps the parents in
    // between from handling the same key again.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this
        && (watched == QApplication::focusWidget() || watched == this)) {
        bool used = false;
        Guarded([this, event, &used] { used = FormKeyDown(static_cast<QKeyEvent *>(event)); });
        if (used)
            return true;
    }
    // value() gives null until the panels exist, and null never equals a watched object.
    if (watched == StatusPanels.value(4) && event->type() == QEvent::MouseButtonDblClick) {
        Guarded([this] { StatusBarDblClick(); });
        return true;
    }
    // The database combos of the window and of the wizard hint the database.
    if (event->type() == QEvent::ToolTip
        && (watched == m_dataPanel->Controls().DSCombo
            || (WizardShowing() && watched == static_cast<QObject *>(m_wizard->DSCombo())))) {
        // The condition above admits just the two database combos, so the cast holds.
        auto *combo = static_cast<QComboBox *>(watched);
        bool shown = false;
        Guarded([this, event, combo, &shown] {
            shown = ShowDatabaseHint(combo->currentText(), static_cast<QHelpEvent *>(event)->globalPos());
        });
        // The event is used up only if a hint appeared; otherwise the usual tool tip gets its
        // turn.
        if (shown)
            return true;
    }
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Delete with a modifier goes on to the list. The plain key is used up even when deleting
        // is not possible at the moment.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            Guarded([this, key] { GridKeyDown(key); });
            return true;
        }
    } else if (watched == Grid->viewport()) {
        // The right button acts on release and goes no further, whereas the double click below is
        // also passed on to the list for its own handling.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            Guarded([this, mouse] { GridMouseUp(mouse); });
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            Guarded([this, mouse] { GridDblClick(mouse); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::GridKeyDown(QKeyEvent *)
{
    // The button follows the Delete command, so its state answers for the key as well.
    if (m_buttons.value(QStringLiteral("DelBtn"))->isEnabled())
        DelBtnClick();
}

void TForm1::GridMouseUp(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const TGridCoord cell = Grid->MouseCoord(pos.x(), pos.y());
    // The row under the mouse is selected before the menu opens, so the commands act on the report
    // that was clicked. Over the titles or beside the rows the selection stays, but the menu still
    // opens.
    if (cell.Y >= Grid->FixedRows() && cell.X >= 0)
        Grid->FocusCell(cell.X, cell.Y, true);
    NFile->popup(Grid->viewport()->mapToGlobal(pos));
}

void TForm1::GridDblClick(QMouseEvent *event)
{
    ClosePreview();
    const QPoint pos = event->position().toPoint();
    const TGridCoord cell = Grid->MouseCoord(pos.x(), pos.y());
    // The position tells only that a data row was hit, not the titles; the row used afterwards is
    // the list's current one.
    if (cell.Y < Grid->FixedRows() || !Pages->isEnabled())
        return;
    const int row = Grid->Row();
    // Joining the cells finds the empty row of an empty list, for which there is nothing to
    // preview.
    if (row < Grid->FixedRows() || Grid->Rows(row).join(QString()).trimmed().isEmpty())
        return;
    Pages->setCurrentWidget(PreviewSheet);
}

} // namespace tabulix
