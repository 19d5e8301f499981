/*
 * Runs the dialog that picks a data source: a database reached through one of several interfaces
 * or, on two further tabs, an action file or a report file. ShowOpenDataSource builds the form,
 * Prepare loads it from the caller's attributes and TakeResult copies the outcome back after a
 * confirmed run. In between, aConnectionAttrs is the shared state, which BuildConnectionAttrs
 * brings in line with the controls. A change of interface goes through ADOBtnClick, which shows
 * either the parameter grid or the panel of radio choices. FDSModified tells whether a registered
 * alias may still replace the settings, so code that loads a connection clears it at the end.
 */
#include "app/dialogs/OpenFrm.h"

#include "app/services/DialogKit.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzButtonGroup.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzListBox.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/WZTblUtilsSchema.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>

#include <algorithm>

namespace tabulix {

namespace openfrm {

constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 580;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kSmallButton = 24;
constexpr int kStatusHeight = 22;
constexpr int kInterfaceButtonWidth = 96;

// The tabs of the tab control, kept as the tabs' data.
enum TabKind { tkDatabase = 0, tkActionFile = 1, tkReportFile = 2 };

QString lng(int id, const char *english)
{
    return GetLngText(id, QString::fromUtf8(english));
}

// The texts mark the place of the value with %s, which QString::arg does not fill. The text is
// taken by value because replace works in place: "%s is not available" with "BDE" gives "BDE is
// not available", and a text without the mark comes back unchanged.
QString withArg(QString text, const QString &value)
{
    return text.replace(QLatin1String("%s"), value);
}

// The size is a start only for the buttons beside a box: StackRadioChoices keeps their width and
// gives them the height of the box.
TwzSoftButton *smallButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new TwzSoftButton(parent);
    button->setObjectName(QLatin1String(name));
    button->SetCaption(caption);
    button->resize(kSmallButton, 23);
    return button;
}

// An editable box takes typed text, the other kind just a choice from its list. NoInsert keeps
// Enter from adding the typed text to the list, which is filled by the Fill methods alone.
TWZCombobox *makeCombo(QWidget *parent, const char *name, bool editable)
{
    auto *combo = new TWZCombobox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->SetStyle(editable ? csDropDown : csDropDownList);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QRadioButton *makeRadio(QWidget *parent, const char *name)
{
    auto *radio = new QRadioButton(parent);
    radio->setObjectName(QLatin1String(name));
    return radio;
}

// The interfaces' hints, with the note of one this machine lacks.
QString interfaceHint(TDbEngine engine, const TOpenDataSourceContext &context)
{
    QString hint;
    QString missing;
    // FireDAC and the file system have no availability flag, so their hints never get the note
    // added below. An engine without a case of its own is described as ADO and is also checked
    // against AdoAvailable.
    switch (engine) {
    case grwFireDAC:
        hint = lng(20802, "Data source is a relational database, which will be connected via FD interface. This "
                          "interface allows to work with different database types.");
        break;
    case grwIB:
        hint = lng(20803, "Data source is a relational database, which will be connected via Interbase interface. "
                          "This interface allows to work with Interbase and Firebird databases.");
        if (!context.IBClientAvailable)
            missing = QStringLiteral("Interbase");
        break;
    case grwBDE:
        hint = lng(20804, "Data source is a relational database, which will be connected via BDE interface. This "
                          "interface allows to work with different database types.");
        if (!context.BdeAvailable)
            missing = QStringLiteral("BDE");
        break;
    case grwFileSystem: hint = lng(20805, "Data source is a folder from the computer file system."); break;
    default:
        hint = lng(20801, "Data source is a relational database, which will be connected via ADO interface. This "
                          "interface allows to work with different database types.");
        if (!context.AdoAvailable)
            missing = QStringLiteral("ADO");
        break;
    }
    if (!missing.isEmpty())
        hint += QLatin1Char('\n') + withArg(lng(127, "%s is not available"), missing);
    return hint;
}

// The names are keys as well as captions: SelectedDbType hands the chosen one to DBDrvFromCode,
// and SetDbTypeSelection looks a row up by the driver's display name. A name changed here must
// still be known to both sides, or the row no longer leads to its driver.
const QStringList &dbTypeNames()
{
    static const QStringList names = {QStringLiteral("Advantage Database Server"),
                                      QStringLiteral("DB2"),
                                      QStringLiteral("Firebird"),
                                      QStringLiteral("Informix"),
                                      QStringLiteral("Interbase"),
                                      QStringLiteral("Microsoft Access"),
                                      QStringLiteral("MySQL"),
                                      QStringLiteral("Oracle"),
                                      QStringLiteral("PostgreSQL"),
                                      QStringLiteral("SQL Anywhere"),
                                      QStringLiteral("SQL Server"),
                                      QStringLiteral("SQLite")};
    return names;
}

// Decides for which drivers the + button beside the parameter grid is shown. LstDBTypeChange and
// CmbAliasChange both ask here, so that a chosen type and a loaded connection agree.
bool isBlankFileDriver(TDBDrv drv)
{
    return drv == ddACCESS || drv == ddIB || drv == ddFB || drv == ddSQLite;
}

// DSBtnClick calls this for the four radio buttons at each choice; the early return spares those
// that keep their state a needless font change.
void setBold(QWidget *widget, bool bold)
{
    QFont font = widget->font();
    if (font.bold() == bold)
        return;
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace openfrm

// The steps build on each other: BuildControls creates what ApplyTexts and WireHandlers work on,
// and the lists are filled from the context after that. The interfaces are not known yet, as
// Prepare brings them with SetInterfaces. Until then SelectedDbEngine answers grwUnknown, and the
// data source list is filled from ODBC.
TOpenFrm::TOpenFrm(QWidget *owner, TOpenDataSourceContext context)
    : QDialog(VisibleOwner(owner), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_context(std::move(context))
{
    setModal(true);
    setObjectName(QStringLiteral("OpenFrm"));
    aConnectionAttrs = std::make_unique<TConnectionAttrs>();
    aConnectionAttrs->OnTranslateConnectionAttrName = [](TConnectionParameter param, QString &name) {
        name = TranslateConnectionAttrName(param);
    };

    resize(openfrm::kDesignWidth, openfrm::kDesignHeight);
    FMinWidth = openfrm::kDesignWidth;
    FMinHeight = openfrm::kDesignHeight;
    setMinimumSize(FMinWidth, FMinHeight);
    // A larger screen gives the lists more room.
    if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        int w = width(), h = height();
        // On an available area of 1920 by 1040 the height grows by (1040 - 580) / 3 = 153 to 733
        // and the width by (1920 - 640) / 4 = 320 to 960. The least gain of 100 in width still
        // fits, since it is given only where more than 100 pixels are spare.
        if (available.height() - h > 100)
            h += (available.height() - h) / 3;
        if (available.width() - w > 100)
            w += std::max(100, (available.width() - w) / 4);
        resize(w, h);
    }

    BuildControls();
    ApplyTexts();
    WireHandlers();

    // The registered names, newest first, each with its index in the list.
    if (m_context.Databases) {
        // The list keeps a number in the place of an object pointer. The cast below reads it back
        // as the index; the pointer itself must not be followed.
        TStringList names;
        m_context.Databases->GetAliasList(names, true);
        for (int i = 0; i < names.Count(); ++i)
            CmbAlias->addItem(names.Strings(i), int(reinterpret_cast<quintptr>(names.Objects(i))));
    }
    // A QComboBox makes the first item added to it the current one, so the choice is taken back
    // here and the box opens empty.
    CmbAlias->setCurrentIndex(-1);
    CmbAlias->setEditText(QString());
    NIB->setEnabled(m_context.IBClientAvailable);

    ApplyFormStyle(this);
    // The example data source for a first connection.
    FillDataSourceList();
    if ((!m_context.Databases || m_context.Databases->Count() == 0)) {
        // MatchFixedString compares the whole name without regard to case. Where no such source is
        // listed, the box stays without a choice.
        const int example = PathEdit->findText(QStringLiteral("tabulix"), Qt::MatchFixedString);
        if (example >= 0)
            PathEdit->setCurrentIndex(example);
    }
    FillConnectionStringList();
    Relayout();
}

TOpenFrm::~TOpenFrm() = default;

// Creates the controls, while most captions come from ApplyTexts and the positions from Relayout,
// so a new control usually needs an entry in each. The parents matter too: ADOBtnClick switches
// between DSPages and PnlDbParams as a whole, and PagesChange hides the groups with all they hold.
void TOpenFrm::BuildControls()
{
    Pages = new QTabBar(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setDrawBase(false);
    // Each tab carries its kind as data because Prepare may remove tabs, after which the index no
    // longer tells the kind. With the database tab gone, the tab at index 0 can be the action
    // file, whose kind is 1.
    for (int kind : {openfrm::tkDatabase, openfrm::tkActionFile, openfrm::tkReportFile})
        Pages->setTabData(Pages->addTab(QString()), kind);

    TabArea = new QWidget(this);
    TabArea->setObjectName(QStringLiteral("TabArea"));
    TabArea->setAutoFillBackground(true);

    GrpInterface = new TwzButtonGroup(TabArea);
    GrpInterface->setObjectName(QStringLiteral("GrpInterface"));
    GrpInterface->SetUseColumns(false);
    GrpInterface->SetLayout(bglRight);
    GrpInterface->SetButtonHeight(26);
    GrpInterface->SetButtonWidth(openfrm::kInterfaceButtonWidth);
    LblInterface = new QLabel(GrpInterface);
    LblInterface->setObjectName(QStringLiteral("LblInterface"));

    GrpDS = new QGroupBox(TabArea);
    GrpDS->setObjectName(QStringLiteral("GrpDS"));

    // The type list over the parameter grid (FireDAC, InterBase, file system).
    DSPages = new QWidget(GrpDS);
    DSPages->setObjectName(QStringLiteral("DSPages"));
    DbTypeSplitter = new QSplitter(Qt::Vertical, DSPages);
    DbTypeSplitter->setObjectName(QStringLiteral("DbTypeSplitter"));
    // Together with the minimum heights of 40 this keeps either half from being dragged down to
    // nothing.
    DbTypeSplitter->setChildrenCollapsible(false);
    TabDBType = new QWidget(DbTypeSplitter);
    TabDBType->setObjectName(QStringLiteral("TabDBType"));
    TabDBType->setMinimumHeight(40);
    LblDBType = new QLabel(TabDBType);
    LblDBType->setObjectName(QStringLiteral("LblDBType"));
    LstDBType = new TWZListBox(TabDBType);
    LstDBType->setObjectName(QStringLiteral("LstDBType"));
    // Two columns: each row of the grid holds two types.
    LstDBType->setFlow(QListView::LeftToRight);
    // Left to right alone would give a single row. Wrapping starts the next one, and the grid size
    // set in Relayout makes two items fit side by side.
    LstDBType->setWrapping(true);
    LstDBType->setResizeMode(QListView::Adjust);
    LstDBType->setUniformItemSizes(true);
    for (const QString &name : openfrm::dbTypeNames())
        LstDBType->addItem(name);
    TabConParams = new QWidget(DbTypeSplitter);
    TabConParams->setObjectName(QStringLiteral("TabConParams"));
    TabConParams->setMinimumHeight(40);
    LblConParams = new QLabel(TabConParams);
    LblConParams->setObjectName(QStringLiteral("LblConParams"));
    grdConParams = new TwzStringGrid(TabConParams);
    grdConParams->setObjectName(QStringLiteral("grdConParams"));
    grdConParams->SetColCount(2);
    // The grid has no heading: row 0 is already a parameter, with its key in column 0 and its
    // value in column 1.
    grdConParams->SetFixedCols(0);
    grdConParams->SetFixedRows(0);
    grdConParams->SetRowCount(0);
    grdConParams->SetOptions(grdConParams->Options() | goEditing | goColSizing);
    PnlConParams = new QWidget(TabConParams);
    PnlConParams->setObjectName(QStringLiteral("PnlConParams"));
    CreateDbBtn = openfrm::smallButton(PnlConParams, "CreateDbBtn", QStringLiteral("+"));
    CreateDbBtn->move(0, 0);
    DbTypeSplitter->addWidget(TabDBType);
    DbTypeSplitter->addWidget(TabConParams);

    // The four choices of ADO and the alias table.
    PnlDbParams = new QWidget(GrpDS);
    PnlDbParams->setObjectName(QStringLiteral("PnlDbParams"));
    // The four radio buttons share this parent, which is what makes them exclude each other in Qt.
    // One moved to another parent would no longer be switched off by the rest.
    DSBtn = openfrm::makeRadio(PnlDbParams, "DSBtn");
    // This box takes no typed text, so its value can be set just by finding the name in the list.
    // The other three choices accept text that is not listed.
    PathEdit = openfrm::makeCombo(PnlDbParams, "PathEdit", false);
    PathEdit->OnDrawItem = [this](QObject *, TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state) {
        DrawPathComboItem(PathEdit, &canvas, index, state, rect);
    };
    ODBCDSBtn = openfrm::smallButton(PnlDbParams, "ODBCDSBtn", QStringLiteral("..."));
    // No administrator program for the data sources exists here.
    ODBCDSBtn->hide();
    AliasMakeConStrBtn = openfrm::smallButton(PnlDbParams, "AliasMakeConStrBtn", QStringLiteral(">"));
    FileBtn = openfrm::makeRadio(PnlDbParams, "FileBtn");
    FileCombo = openfrm::makeCombo(PnlDbParams, "FileCombo", true);
    FileComboBtn = openfrm::smallButton(PnlDbParams, "FileComboBtn", QStringLiteral("..."));
    CreateFileDBBtn = new TwzPopupButton(PnlDbParams);
    CreateFileDBBtn->setObjectName(QStringLiteral("CreateFileDBBtn"));
    CreateFileDBBtn->SetCaption(QStringLiteral("+"));
    CreateFileDBBtn->resize(openfrm::kSmallButton + 14, 23);
    FileDbPopup = new QMenu(this);
    FileDbPopup->setObjectName(QStringLiteral("FileDbPopup"));
    NAccess = FileDbPopup->addAction(QString());
    NAccess->setObjectName(QStringLiteral("NAccess"));
    NUDL = FileDbPopup->addAction(QString());
    NUDL->setObjectName(QStringLiteral("NUDL"));
    NIB = FileDbPopup->addAction(QString());
    NIB->setObjectName(QStringLiteral("NIB"));
    NFB = FileDbPopup->addAction(QString());
    NFB->setObjectName(QStringLiteral("NFB"));
    CreateFileDBBtn->SetDropDownComponent(FileDbPopup);
    FileMakeConStrBtn = openfrm::smallButton(PnlDbParams, "FileMakeConStrBtn", QStringLiteral(">"));
    FolderBtn = openfrm::makeRadio(PnlDbParams, "FolderBtn");
    FolderCombo = openfrm::makeCombo(PnlDbParams, "FolderCombo", true);
    FolderComboBtn = openfrm::smallButton(PnlDbParams, "FolderComboBtn", QStringLiteral("..."));
    FolderMakeConStrBtn = openfrm::smallButton(PnlDbParams, "FolderMakeConStrBtn", QStringLiteral(">"));
    ConStringBtn = openfrm::makeRadio(PnlDbParams, "ConStringBtn");
    ConStringCombo = openfrm::makeCombo(PnlDbParams, "ConStringCombo", true);
    ConStringComboBtn = openfrm::smallButton(PnlDbParams, "ConStringComboBtn", QStringLiteral("..."));
    LblDriver = new QLabel(PnlDbParams);
    LblDriver->setObjectName(QStringLiteral("LblDriver"));
    DrvCombo = new QComboBox(PnlDbParams);
    DrvCombo->setObjectName(QStringLiteral("DrvCombo"));
    LblDriver->setBuddy(DrvCombo);
    DSBtn->setChecked(true);
    // The anchor decides after which box the driver list follows in the tab order. It starts on
    // the checked radio, and DSBtnClick moves it to later choices, except for the file.
    m_driverAnchor = DSBtn;

    GrpDbAlias = new QGroupBox(TabArea);
    GrpDbAlias->setObjectName(QStringLiteral("GrpDbAlias"));
    LblAlias = new QLabel(GrpDbAlias);
    LblAlias->setObjectName(QStringLiteral("LblAlias"));
    CmbAlias = openfrm::makeCombo(GrpDbAlias, "CmbAlias", true);
    CmbAlias->lineEdit()->setMaxLength(128);
    CmbAlias->OnDrawItem = [this](QObject *, TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state) {
        DrawDatabaseComboItem(CmbAlias, canvas, index, rect, state, m_context.Databases);
    };
    LblAlias->setBuddy(CmbAlias);

    LblFile = new QLabel(TabArea);
    LblFile->setObjectName(QStringLiteral("LblFile"));
    LblFile->hide();

    // The button carries mrNone so that a click does not close the dialog by itself: OKBtnClick
    // has the say. Cancel closes with its own result. The positions of 0 are replaced in Relayout.
    OKBtn = MakeDialogButton(this, QString(), mrNone, 0, 0);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CheckConnectBtn = MakeDialogButton(this, QString(), mrNone, 0, 0);
    CheckConnectBtn->setObjectName(QStringLiteral("CheckConnectBtn"));
    CancelBtn = MakeDialogButton(this, QString(), mrCancel, 0, 0);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);
    HelpBtn = MakeDialogButton(this, QString(), mrNone, 0, 0);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    // An editable combo box passes its focus and keys to an inner line edit, so the line edits are
    // watched as well as the boxes; eventFilter leads both back to the box. The grid's viewport is
    // watched for changes of its width.
    for (QWidget *box : std::initializer_list<QWidget *>{PathEdit, FileCombo, FolderCombo, ConStringCombo})
        box->installEventFilter(this);
    for (QWidget *box : std::initializer_list<QWidget *>{FileCombo, FolderCombo, ConStringCombo, CmbAlias})
        static_cast<QComboBox *>(box)->lineEdit()->installEventFilter(this);
    grdConParams->viewport()->installEventFilter(this);
}

void TOpenFrm::ApplyTexts()
{
    setWindowTitle(openfrm::lng(20812, "Open Data Source"));
    // The tabs are addressed by position here, so this has to run while all three exist, before
    // Prepare removes those not asked for.
    Pages->setTabText(0, openfrm::lng(4001, "Database"));
    Pages->setTabText(1, openfrm::lng(20902, "Action File"));
    Pages->setTabText(2, openfrm::lng(20903, "Report File"));
    LblInterface->setText(openfrm::lng(20009, "Interface:"));
    // Relayout and StackRadioChoices place the controls beside a label by the label's width, so
    // labels used that way are sized to their text as soon as it is set.
    LblInterface->adjustSize();
    LblDBType->setText(openfrm::lng(20816, "Select database type:"));
    LblConParams->setText(openfrm::lng(20815, "Specify connection parameters:"));
    SetHint(CreateDbBtn, openfrm::lng(20819, "Create a blank file database"));
    GrpDS->setTitle(openfrm::lng(4029, "Data source"));
    DSBtn->setText(openfrm::lng(20018, "Alias / ODBC data source:"));
    SetHint(ODBCDSBtn, openfrm::lng(20818, "ODBC Sources..."));
    FileBtn->setText(openfrm::lng(20078, "File:"));
    SetHint(FileComboBtn, openfrm::lng(20, "Browse"));
    SetHint(CreateFileDBBtn, openfrm::lng(20819, "Create a blank file database"));
    FolderBtn->setText(openfrm::lng(20075, "Folder:"));
    SetHint(FolderBtn, openfrm::lng(20074, "Select folder"));
    SetHint(FolderComboBtn, openfrm::lng(20, "Browse"));
    ConStringBtn->setText(openfrm::lng(20008, "Connection string:"));
    SetHint(ConStringComboBtn, openfrm::lng(20014, "Connection string builder"));
    for (TwzSoftButton *button : {AliasMakeConStrBtn, FileMakeConStrBtn, FolderMakeConStrBtn})
        SetHint(button, openfrm::lng(20811, "Convert to connection strings"));
    LblDriver->setText(openfrm::lng(20603, "Select a driver:"));
    LblDriver->adjustSize();
    GrpDbAlias->setTitle(QString());
    LblAlias->setText(openfrm::lng(20814, "Database alias:"));
    LblAlias->adjustSize();
    OKBtn->setText(openfrm::lng(18, "&Open"));
    CheckConnectBtn->setText(QStringLiteral("Test"));
    SetHint(CheckConnectBtn, openfrm::lng(524, "Test the connection"));
    CancelBtn->setText(openfrm::lng(1, "Cancel"));
    HelpBtn->setText(openfrm::lng(2, "&Help"));
    // The menu items are the descriptions of their file filters.
    const auto caption = [](int id, const char *english) {
        // A file filter is a description and its patterns with a bar between them. "Data link
        // files (*.udl)|*.udl" becomes the caption "Data link files (*.udl)".
        return openfrm::lng(id, english).section(QLatin1Char('|'), 0, 0);
    };
    NAccess->setText(caption(236, "Microsoft Access 95-97 databases (*.mdb)|*.mdb"));
    NUDL->setText(caption(242, "Data link files (*.udl)|*.udl"));
    NIB->setText(caption(209, "Interbase databases (*.gdb, *.ib)|*.gdb;*.ib"));
    NFB->setText(caption(255, "Firebird databases (*.fdb)|*.fdb"));
}

// Signals of plain Qt controls, other than the splitter's, and the actions of the event filter run
// through here. The OnClick and OnChange hooks of the wz controls call their methods directly.
void TOpenFrm::Guard(const std::function<void()> &handler)
{
    CallHandler(handler);
}

void TOpenFrm::WireHandlers()
{
    connect(Pages, &QTabBar::currentChanged, this, [this](int) { Guard([this] { PagesChange(); }); });
    GrpInterface->OnClick = [this](QObject *sender) {
        // This comes before the snapshot, which is to hold the state the switch of interface
        // leaves behind.
        ADOBtnClick(sender);
        // The page of another interface opens on what the dialog carried
        // over, not on a choice of the user's: like the dialog itself, it
        // names what is missing once the user acts on it.
        m_openedOn = AttrsSnapshot();
        m_userActed = false;
        ShowCheckResult(QString());
    };
    for (QRadioButton *radio : {DSBtn, FileBtn, FolderBtn, ConStringBtn})
        connect(radio, &QRadioButton::clicked, this, [this, radio] {
            // Qt emits clicked for the user's clicks and not for setChecked, so a connection
            // loaded by the program does not pass for the user's action. The flag goes up first,
            // so that what the handler refreshes already sees it.
            m_userActed = true;
            Guard([this, radio] { DSBtnClick(radio); });
        });
    for (TWZCombobox *box : {PathEdit, ConStringCombo, FolderCombo, FileCombo})
        box->OnChange = [this](QObject *sender) { PathEditChange(sender); };
    // The activated signal comes from the user's choice alone. When DetectDriver sets the index,
    // nothing runs here and m_userActed stays as it was.
    connect(DrvCombo, &QComboBox::activated, this, [this](int) {
        m_userActed = true;
        Guard([this] { DrvComboChange(); });
    });
    LstDBType->OnChange = [this](QObject *) {
        if (!m_filling)
            LstDBTypeChange();
    };
    CmbAlias->OnChange = [this](QObject *) { CmbAliasChange(); };
    OKBtn->OnClick = [this](QObject *sender) { OKBtnClick(sender); };
    // Both buttons share one handler, which can tell them apart by the sender it is given.
    CheckConnectBtn->OnClick = [this](QObject *sender) { OKBtnClick(sender); };
    HelpBtn->OnClick = [this](QObject *) {
        const int kind = Pages->tabData(Pages->currentIndex()).toInt();
        ShowHelpCommand(kind == openfrm::tkActionFile   ? QStringLiteral("action-file")
                        : kind == openfrm::tkReportFile ? QStringLiteral("report-file")
                                                        : QStringLiteral("report-data-sources"));
    };
    FileComboBtn->OnClick = [this](QObject *) { FileComboBtnClick(); };
    FolderComboBtn->OnClick = [this](QObject *) { FolderComboBtnClick(); };
    ODBCDSBtn->OnClick = [this](QObject *) { ODBCDSBtnClick(); };
    for (TwzSoftButton *button : {AliasMakeConStrBtn, FileMakeConStrBtn, FolderMakeConStrBtn})
        button->OnClick = [this](QObject *sender) { AliasMakeConStrBtnClick(sender); };
    ConStringComboBtn->OnClick = [this](QObject *) { ConStringComboBtnClick(); };
    CreateDbBtn->OnClick = [this](QObject *) { CreateDbBtnClick(); };
    // The position in this list is the tag NAccessClick receives: 0 for NAccess, 1 for NUDL, 2 for
    // NIB and 3 for NFB. Reordering the list would change what the menu items do.
    const QList<QAction *> items = {NAccess, NUDL, NIB, NFB};
    for (int tag = 0; tag < items.size(); ++tag)
        connect(items[tag], &QAction::triggered, this, [this, tag] { Guard([this, tag] { NAccessClick(tag); }); });
    connect(DbTypeSplitter, &QSplitter::splitterMoved, this, [this] { DbTypeSplitterMoved(); });

    // The grid hands every question to the shared parameter-grid rules,
    // after the attributes were brought in line with the controls.
    grdConParams->OnGetCellParams = [this](QObject *, int col, int row, TCellParams &params) {
        BuildConnectionAttrs();
        ConParamsGridGetCellParams(grdConParams, col, row, *aConnectionAttrs, params);
    };
    grdConParams->OnGetEditButtonStyle = [this](QObject *, int col, int row, TInplaceButtonStyle &style) {
        BuildConnectionAttrs();
        if (col == 1)
            ConParamsGridGetEditButtonStyle(grdConParams, row, *aConnectionAttrs, style);
    };
    grdConParams->OnGetEditLimit = [this](QObject *, int &maxLength) {
        BuildConnectionAttrs();
        ConParamsGridGetEditLimit(grdConParams, maxLength, *aConnectionAttrs);
    };
    grdConParams->OnGetEditProtected = [this](QObject *, int col, int row, bool &masked) {
        BuildConnectionAttrs();
        ConParamsGridGetEditProtected(grdConParams, col, row, *aConnectionAttrs, masked);
    };
    grdConParams->OnGetEditReadOnly = [this](QObject *, int col, int row, bool &readOnly) {
        BuildConnectionAttrs();
        // The first column holds the keys by which GridRowOf and the edit button find a parameter,
        // so it must not be edited.
        if (col == 0)
            readOnly = true;
        else
            ConParamsGridGetEditReadOnly(grdConParams, row, *aConnectionAttrs, readOnly);
    };
    grdConParams->OnGetPicklist = [this](QObject *, int, int row, QStringList &pickList) {
        BuildConnectionAttrs();
        ConParamsGridGetPicklist(grdConParams, row, *aConnectionAttrs, pickList, m_context.Databases);
    };
    grdConParams->OnShowEditor = [this](QObject *, int col, int row, bool &canShow) {
        // The type follows the list; its row is never edited.
        if (col != 1 || grdConParams->Cells(0, row) == QLatin1String("DatabaseType"))
            canShow = false;
    };
    grdConParams->OnEditButtonClick = [this](QObject *) { grdConParamsEditButtonClick(); };
    grdConParams->OnEditChange = [this](QObject *) { GridEdited(); };
    grdConParams->OnSetEditText = [this](QObject *, int, int, const QString &) { UpdateButtons(); };
    grdConParams->OnSelectCell = [this](QObject *, int, int, bool &) { UpdateButtons(); };
    grdConParams->OnSelectionChange = [this](QObject *) { UpdateButtons(); };
}

// Buttons are made in the order of the engines, so that the index of a button in the group is also
// the index in m_engines. SelectedDbEngine depends on that, and the two have to be replaced
// together.
void TOpenFrm::SetInterfaces(const TDbEngines &Engines)
{
    m_engines = Engines;
    QStringList captions;
    for (TDbEngine engine : Engines)
        captions << DbEngineToName(engine);
    GrpInterface->SetItems(captions);
    for (int i = 0; i < GrpInterface->ButtonCount(); ++i) {
        TwzSoftButton *button = GrpInterface->Buttons(i);
        button->setObjectName(QStringLiteral("InterfaceBtn") + captions[i]);
        const QString hint = openfrm::interfaceHint(Engines[i], m_context);
        button->setToolTip(hint);
        button->setStatusTip(hint);
    }
    Relayout();
}

// With no button pressed, or an index beyond the engines on offer, the answer is grwUnknown, so
// callers need no range check of their own.
TDbEngine TOpenFrm::SelectedDbEngine() const
{
    const int index = GrpInterface->ItemIndex();
    return index >= 0 && index < m_engines.size() ? m_engines[index] : grwUnknown;
}

// Names the engines that use the parameter grid and takes the rest as using the radio panel. An
// unknown engine therefore counts as the radio panel, just as it falls into the default branch of
// ADOBtnClick.
bool TOpenFrm::RadioPanelShown() const
{
    const TDbEngine engine = SelectedDbEngine();
    return engine != grwFireDAC && engine != grwIB && engine != grwFileSystem;
}

bool TOpenFrm::AliasModified() const
{
    return CmbAlias->Modified();
}

void TOpenFrm::SetAliasModified(bool on)
{
    CmbAlias->SetModified(on);
}

// When nothing is checked the file choice is assumed. CheckedKind and BoxOf end in the file as
// well, so the three agree on the same radio, kind and box.
QRadioButton *TOpenFrm::CheckedRadio() const
{
    for (QRadioButton *radio : {DSBtn, FileBtn, FolderBtn, ConStringBtn})
        if (radio->isChecked())
            return radio;
    return FileBtn;
}

TDbKind TOpenFrm::CheckedKind() const
{
    if (FolderBtn->isChecked())
        return dntFolder;
    if (DSBtn->isChecked())
        return dntAlias;
    if (ConStringBtn->isChecked())
        return dntConString;
    return dntFile;
}

QWidget *TOpenFrm::BoxOf(QRadioButton *radio) const
{
    if (radio == DSBtn)
        return PathEdit;
    if (radio == FolderBtn)
        return FolderCombo;
    if (radio == ConStringBtn)
        return ConStringCombo;
    return FileCombo;
}

// Sets the text without changing whether the alias counts as typed by the user. Were the box left
// marked as modified, ProposeAlias would take a proposal for the user's own text and stop
// replacing it.
void TOpenFrm::SetAliasText(const QString &text)
{
    const bool modified = CmbAlias->Modified();
    // The index goes first, because in an editable box it overwrites the text, and -1 clears it.
    // The search ignores case, so setting the text afterwards also keeps the spelling that was
    // handed in.
    CmbAlias->setCurrentIndex(CmbAlias->findText(text, Qt::MatchFixedString));
    CmbAlias->setEditText(text);
    CmbAlias->SetModified(modified);
}

// Sets the interface button and the one box and radio that belong to the kind, without refreshing
// the page. The callers, Prepare and CmbAliasChange, run ADOBtnClick next so that the matching
// controls are shown and filled.
void TOpenFrm::ApplyConnectionAttrs(TDbKind SelectedDBKind, const TConnectionAttrs &ConnectionAttrs,
                                    const QString &DBName)
{
    aConnectionAttrs->Assign(&ConnectionAttrs);
    // Engines are compared by name. An interface that is not on offer, or that has no name, leaves
    // the pressed button as it is.
    const QString engineName = DbEngineToName(ConnectionAttrs.DBInterface());
    for (int i = 0; i < m_engines.size(); ++i)
        if (!engineName.isEmpty() && DbEngineToName(m_engines[i]) == engineName)
            GrpInterface->SetItemIndex(i);
    if (DBName.isEmpty())
        return;
    switch (SelectedDBKind) {
    case dntFolder:
        FolderCombo->setEditText(DBName);
        FolderBtn->setChecked(true);
        break;
    case dntAlias:
        // A name missing from the list leaves the box without a choice, since it cannot hold free
        // text.
        PathEdit->setCurrentIndex(PathEdit->findText(DBName, Qt::MatchFixedString));
        DSBtn->setChecked(true);
        break;
    case dntConString:
        ConStringCombo->setEditText(DBName);
        // Connection strings can be chosen under ADO only. For another engine the text is kept in
        // the box but the radio stays as it was.
        if (SelectedDbEngine() == grwADO)
            ConStringBtn->setChecked(true);
        break;
    default:
        FileCombo->setEditText(DBName);
        FileBtn->setChecked(true);
        break;
    }
}

// Switches the dialog to the selected interface. Sender tells who asks: a button of the group
// stands for the user, CmbAlias for a registered connection being loaded, and null for Prepare.
// The alias is cleared only in the first case, so a name being loaded survives the switch.
void TOpenFrm::ADOBtnClick(QObject *Sender)
{
    OKBtn->setEnabled(false);
    for (TwzSoftButton *button : {AliasMakeConStrBtn, FileMakeConStrBtn, FolderMakeConStrBtn})
        button->setEnabled(false);
    ShowCheckResult(QString());
    // An alias the user did not type was proposed for the previous interface. It is emptied so
    // that the steps below can propose a new one.
    if (Sender && Sender != CmbAlias && !CmbAlias->Modified()) {
        SetAliasText(QString());
        PathEditChange(nullptr);
    }
    const TDbEngine engine = SelectedDbEngine();
    // ADO and BDE share the box PathEdit but list different names in it, so its content has to
    // follow the interface.
    if (engine == grwADO || engine == grwBDE)
        FillDataSourceList();
    switch (engine) {
    case grwFireDAC:
    case grwIB: {
        PnlDbParams->hide();
        DSPages->show();
        TabDBType->show();
        LstDBType->setEnabled(engine == grwFireDAC);
        if (engine == grwIB) {
            // This interface has a single type, so the list is locked on it. The flag holds back
            // the list's OnChange, so that LstDBTypeChange runs once, below, and not twice.
            m_filling = true;
            SetDbTypeSelection(QStringLiteral("Interbase"));
            m_filling = false;
        }
        LstDBTypeChange();
        break;
    }
    case grwFileSystem:
        PnlDbParams->hide();
        DSPages->show();
        TabDBType->hide();
        TabConParams->show();
        PnlConParams->hide();
        FillConParamsGrid(ddUnknown, true);
        Relayout();
        // Prepare comes through here before the window is shown; the focus is moved only once
        // there is a visible window.
        if (isVisible())
            grdConParams->setFocus();
        break;
    default: {
        DSPages->hide();
        PnlDbParams->show();
        const bool bde = engine == grwBDE;
        ConStringBtn->setEnabled(!bde);
        ConStringCombo->setEnabled(!bde);
        ConStringComboBtn->setEnabled(!bde);
        // A connection string chosen under another interface cannot stay chosen under BDE. The
        // radio has to change before DSBtnClick, which acts on whichever is checked.
        if (bde && ConStringBtn->isChecked())
            DSBtn->setChecked(true);
        DSBtnClick(nullptr);
        break;
    }
    }
    UpdateAliasEnabled();
    // A switch of interface counts as a change of the data source. Prepare and CmbAliasChange,
    // which also come through here, clear the flag again after loading.
    FDSModified = true;
    Relayout();
    UpdateButtons();
}

// Rebuilds the box from the BDE aliases or, for the other engines, from the ODBC data sources, and
// then looks the earlier choice up again. If that name is no longer listed the box ends without a
// choice.
void TOpenFrm::FillDataSourceList()
{
    const QString remembered = PathEdit->currentText();
    PathEdit->clear();
    struct Entry {
        QString name;
        bool odbc;
    };
    QList<Entry> entries;
    const TDbEngine engine = SelectedDbEngine();
    if (engine == grwBDE) {
        if (m_context.BdeAvailable) {
            TStringList aliases;
            GetBdeAliasNames(aliases);
            for (int i = 0; i < aliases.Count(); ++i) {
                const QString alias = aliases.Strings(i);
                // Temporary aliases are left out, whatever their case, as they are not a source
                // for the user to pick.
                if (m_context.TemporaryBdeAliases.contains(alias, Qt::CaseInsensitive))
                    continue;
                entries.append({alias, IsODBCBasedDriver(GetDbAliasDriverName(alias))});
            }
        }
    } else if (IsODBCEnvironmentReady()) {
        TStringList sources;
        GetODBCDataSourceList(sources);
        for (int i = 0; i < sources.Count(); ++i)
            entries.append({sources.Strings(i), true});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
    // The word ODBC goes with the item as its data and not as part of its text, so searches by
    // name still match.
    for (const Entry &entry : entries)
        PathEdit->addItem(entry.name, entry.odbc ? QStringLiteral("ODBC") : QString());
    PathEdit->setCurrentIndex(PathEdit->findText(remembered, Qt::MatchFixedString));
}

// The flag is put back to what it was and not simply cleared, because ADOBtnClick calls this with
// m_filling already set. An unknown name clears the selection.
void TOpenFrm::SetDbTypeSelection(const QString &displayName)
{
    const bool filling = m_filling;
    m_filling = true;
    const QList<QListWidgetItem *> found = LstDBType->findItems(displayName, Qt::MatchFixedString);
    LstDBType->setCurrentRow(found.isEmpty() ? -1 : LstDBType->row(found.first()));
    m_filling = filling;
}

QString TOpenFrm::SelectedDbType() const
{
    const QListWidgetItem *item = LstDBType->currentItem();
    return item && LstDBType->currentRow() >= 0 ? item->text() : QString();
}

// Starts the parameter grid anew for the chosen type, or hides it while no known type is chosen.
// It is called directly by ADOBtnClick and through OnChange when the user picks a row. The
// InterBase interface does not consult the list, since its driver is fixed.
void TOpenFrm::LstDBTypeChange()
{
    const TDbEngine engine = SelectedDbEngine();
    if (engine != grwFireDAC && engine != grwIB)
        return;
    const TDBDrv drv = engine == grwIB ? ddIB : DBDrvFromCode(SelectedDbType());
    if (drv != ddUnknown) {
        TabConParams->show();
        // Visibility is settled before the Relayout below, which keeps 28 pixels beside the grid
        // free for the button only while its panel shows.
        PnlConParams->setVisible(openfrm::isBlankFileDriver(drv));
        CreateDbBtn->setEnabled(openfrm::isBlankFileDriver(drv));
        FillConParamsGrid(drv, true);
        Relayout();
        if (isVisible())
            grdConParams->setFocus();
    } else {
        TabConParams->hide();
        Relayout();
    }
    if (QListWidgetItem *item = LstDBType->currentItem())
        LstDBType->scrollToItem(item);
    UpdateButtons();
}

// Without a list of registered databases an empty one takes its place, so a name is still made the
// same way.
QString TOpenFrm::AliasProposal(TDBDrv drv) const
{
    static const TDBConnectionInfoList none;
    const TDBConnectionInfoList *databases = m_context.Databases ? m_context.Databases : &none;
    return databases->GetUniqueDescr(drv, QString());
}

// Offers an alias without ever replacing one the user typed, and does nothing while a registered
// connection is being loaded. That second rule also breaks a circle: CmbAliasChange can load a
// connection, whose grid is filled by FillConParamsGrid, which proposes an alias again.
void TOpenFrm::ProposeAlias(const QString &proposal)
{
    if (m_aliasFilling || CmbAlias->Modified() || CmbAlias->currentText() == proposal)
        return;
    SetAliasText(proposal);
    CmbAliasChange();
}

// Turns the attributes into rows of key and value. With Reinitialize they are first set up anew
// for the interface and driver; without it they are shown as they stand, which is how a registered
// connection keeps its own values.
void TOpenFrm::FillConParamsGrid(TDBDrv Driver, bool Reinitialize)
{
    const TDbEngine engine = SelectedDbEngine();
    if (Reinitialize)
        aConnectionAttrs->Initialize(engine, Driver, dntUnknown);
    TStringList lines;
    aConnectionAttrs->ExportToList(lines, true);
    QString proposal;
    QList<QPair<QString, QString>> rows;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString line = lines.Strings(i);
        // The split is at the first equals sign, so a value may contain others: "Params=a=b" gives
        // the key Params and the value a=b. A line without one becomes a key with an empty value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        QString value = eq < 0 ? QString() : line.mid(eq + 1);
        // The name gets no row of its own: it is kept as the proposal for the alias box.
        if (key == QLatin1String("Name")) {
            proposal = value;
            continue;
        }
        if (key == QLatin1String("DatabaseType"))
            value = DBDrvToDisplayName(Driver);
        // A library named by a registered connection (a workspace or a
        // template may be someone else's) is shown, never used as the user's.
        if (key == QLatin1String("VendorLib"))
            m_foreignVendorLib = Reinitialize ? QString() : value;
        // An SQLite connection that names no library shows the one kept in the settings, provided
        // that file still exists. A library the connection does name is left in place.
        if (key == QLatin1String("VendorLib") && value.isEmpty() && Driver == ddSQLite
            && QFileInfo(MainSettings().VendorPathSQLite).isFile())
            value = MainSettings().VendorPathSQLite;
        rows.append({key, value});
    }
    // An open editor belongs to a row of the old content, so it is closed before the rows are
    // replaced.
    grdConParams->HideEditor();
    grdConParams->SetRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        grdConParams->SetCells(0, r, rows[r].first);
        grdConParams->SetCells(1, r, rows[r].second);
    }
    grdConParams->AutoSizeCols();
    FitConParamsColumns();
    // A connection without a name gets a unique one made for its driver.
    if (proposal.isEmpty())
        proposal = AliasProposal(Driver);
    ProposeAlias(proposal);
}

void TOpenFrm::FitConParamsColumns()
{
    // The key column shows each key's caption ("Synchronization mode" for
    // Synchronous), often wider than the key itself: it is fitted to what is
    // drawn at the grid's present width, again whenever that width changes
    // (the grid is often filled before the window shows or lays it out).
    if (m_fittingColumns || grdConParams->RowCount() == 0)
        return;
    // Changing the columns can change the width of the viewport, and that comes back here through
    // eventFilter. The guard ends such a round trip and resets the flag however the method is
    // left.
    const QScopedValueRollback<bool> guard(m_fittingColumns, true);
    grdConParams->AutoadjustColWidths(0);
    grdConParams->AdjustColumnWidths(-1);
}

// Acts on the radio that is checked and not on Sender, so code can check a radio and then call
// this with null. It marks the choice in bold, places the controls, moves the focus to the
// matching box and fills the list behind it.
void TOpenFrm::DSBtnClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    QRadioButton *chosen = CheckedRadio();
    for (QRadioButton *radio : {DSBtn, FileBtn, FolderBtn, ConStringBtn})
        openfrm::setBold(radio, radio == chosen);
    // The file choice does not become the anchor, so the driver list keeps its place in the tab
    // order after the last other choice.
    if (chosen != FileBtn)
        m_driverAnchor = chosen;
    StackRadioChoices();
    if (isVisible() && BoxOf(chosen)->isEnabled())
        BoxOf(chosen)->setFocus();
    if (chosen == FileBtn) {
        FillFileList();
        UpdateButtons();
    } else if (chosen == FolderBtn) {
        FillFolderList();
    } else if (chosen == ConStringBtn && ConStringCombo->count() == 0) {
        FillConnectionStringList();
    }
    // The drivers on offer differ between a folder and the other choices, so the list is rebuilt
    // first. PathEditChange then lets DetectDriver search it; the other way round it would search
    // the old list and its choice would be lost.
    if (chosen != FileBtn) {
        FillDriverList();
        PathEditChange(nullptr);
    }
    // A name already in the attributes is preferred to a newly made one.
    QString proposal = aConnectionAttrs->Name();
    if (proposal.isEmpty())
        proposal = AliasProposal(aConnectionAttrs->DBDriver());
    ProposeAlias(proposal);
    UpdateConStrButtons();
}

void TOpenFrm::FillDriverList()
{
    const TDbEngine engine = SelectedDbEngine();
    const bool folder = FolderBtn->isChecked();
    DrvCombo->clear();
    // The driver is stored as the item's data, by which DetectDriver finds the entry whatever its
    // caption or language.
    const auto add = [this](const QString &text, TDBDrv drv) { DrvCombo->addItem(text, int(drv)); };
    const auto addCommonTail = [&] {
        const struct {
            const char *text;
            TDBDrv drv;
        } tail[] = {{"Microsoft Access", ddACCESS},
                    {"Microsoft Excel", ddExcel},
                    {"HTML", ddHTML},
                    {"Interbase", ddIB},
                    {"Firebird", ddFB},
                    {"Oracle", ddORA},
                    {"DB2", ddDB2},
                    {"SQL Server", ddMSSQL},
                    {"Sybase", ddSYBASE},
                    {"MySQL", ddMYSQL},
                    {"PostgreSQL", ddPGSQL},
                    {"Amazon Redshift", ddRedshift},
                    {"Ingres", ddIngres},
                    {"SQLBase", ddSQLBase},
                    {"Pervasive SQL", ddPervasive},
                    {"Informix", ddINFORMIX},
                    {"Visual FoxPro", ddVFoxPro},
                    {"SQL Anywhere", ddSQLAnywhere},
                    {"Teradata", ddTeradata},
                    {"SQLite", ddSQLite}};
        for (const auto &entry : tail)
            add(QString::fromLatin1(entry.text), entry.drv);
        // The entry carries ddUnknown, so a source whose driver comes out as ddUnknown is shown as
        // this one under ADO and BDE.
        add(openfrm::lng(20088, "Other"), ddUnknown);
    };
    if (folder) {
        // The folder's driver follows the entry's position.
        if (engine == grwBDE) {
            if (m_context.BdeAvailable)
                DrvCombo->addItem(QStringLiteral("STANDARD"));
            DrvCombo->setCurrentIndex(DrvCombo->count() > 0 ? 0 : -1);
        } else {
            if (m_context.AdoAvailable)
                for (const char *text :
                     {"dBase (*.dbf)", "Text (*.txt, *.csv)", "Paradox (*.db)", "Lotus (*.wj2)", "Lotus (*.wk1)"})
                    DrvCombo->addItem(QString::fromLatin1(text));
            // The setting is a position and not a driver, so it is checked against the list: 3
            // picks "Lotus (*.wj2)", while 5, or an empty list without ADO, leaves nothing chosen.
            const int last = MainSettings().LastADOFolderDriver;
            DrvCombo->setCurrentIndex(engine == grwADO && last >= 0 && last < DrvCombo->count() ? last : -1);
        }
    } else if (engine == grwFireDAC) {
        const struct {
            const char *text;
            TDBDrv drv;
        } entries[] = {{"Microsoft Access", ddACCESS},
                       {"Interbase", ddIB},
                       {"Firebird", ddFB},
                       {"PostgreSQL", ddPGSQL},
                       {"Oracle", ddORA},
                       {"SQL Server", ddMSSQL},
                       {"MySQL", ddMYSQL},
                       {"Informix", ddINFORMIX},
                       {"DB2", ddDB2},
                       {"SQLite", ddSQLite},
                       {"SQL Anywhere", ddSQLAnywhere},
                       {"Advantage", ddAdvantageDB}};
        for (const auto &entry : entries)
            add(QString::fromLatin1(entry.text), entry.drv);
        // The box chose its first item by itself when it was added. Taking that back leaves the
        // driver open until it is detected or picked.
        DrvCombo->setCurrentIndex(-1);
    } else if (engine == grwIB) {
        add(QStringLiteral("Interbase"), ddIB);
        add(QStringLiteral("Firebird"), ddFB);
        DrvCombo->setCurrentIndex(-1);
    } else if (engine == grwBDE) {
        add(QStringLiteral("STANDARD (dBase, Paradox, ASCII)"), ddBdeStd);
        add(QStringLiteral("dBase"), ddDBASE);
        add(QStringLiteral("Text"), ddTXT);
        add(QStringLiteral("Paradox"), ddPDOX);
        addCommonTail();
        DrvCombo->setCurrentIndex(-1);
    } else {
        add(QStringLiteral("dBase"), ddDBASE);
        add(QStringLiteral("Text"), ddTXT);
        add(QStringLiteral("Paradox"), ddPDOX);
        add(QStringLiteral("Lotus"), ddLotus);
        if (engine == grwADO)
            addCommonTail();
        DrvCombo->setCurrentIndex(-1);
    }
    UpdateButtons();
}

// Finds out the driver behind the chosen alias or connection string and selects it in DrvCombo.
// Folders, files and the other interfaces are left alone, and so is the present selection when
// nothing was entered or the driver is not in the list.
void TOpenFrm::DetectDriver()
{
    const TDbEngine engine = SelectedDbEngine();
    if (engine != grwADO && engine != grwBDE)
        return;
    const auto selectDriver = [this](TDBDrv drv) {
        const int index = DrvCombo->findData(int(drv));
        if (index >= 0)
            DrvCombo->setCurrentIndex(index);
    };
    if (DSBtn->isChecked()) {
        const QString name = PathEdit->currentText().trimmed();
        if (name.isEmpty())
            return;
        if (engine == grwBDE) {
            const TDBDrv drv = GetDbDriverFromBDEDriver(name);
            // The first entry of the BDE list is the STANDARD one, so it is chosen by position.
            if (drv == ddBdeStd)
                DrvCombo->setCurrentIndex(DrvCombo->count() > 0 ? 0 : -1);
            else
                selectDriver(drv);
        } else {
            // An ODBC source is recognised in two steps: its name gives the description of its
            // driver, and that description gives the driver. A source without a description
            // changes nothing.
            const QString description = GetODBCDataSourceDriver(name);
            if (!description.isEmpty())
                selectDriver(GetDbDriverFromProvider(description));
        }
    } else if (ConStringBtn->isChecked()) {
        // There is no open connection to ask, so null is passed and the text of the string is all
        // there is to go by.
        const QString text = ConStringCombo->currentText().trimmed();
        if (!text.isEmpty())
            selectDriver(GetDbDriverFromADOConnection(nullptr, text));
    }
}

// Clearing a combo box also empties its edit field, so the text is saved and put back afterwards;
// the folder and connection string lists do the same. On the tabs for action and report files the
// list stays empty, as the registered files are databases.
void TOpenFrm::FillFileList()
{
    const QString text = FileCombo->currentText();
    FileCombo->clear();
    if (Pages->tabData(Pages->currentIndex()).toInt() == openfrm::tkDatabase && m_context.Databases) {
        TStringList files;
        m_context.Databases->GetFileList(SelectedDbEngine(), files);
        FileCombo->addItems(files.ToStringList());
    }
    FileCombo->setEditText(text);
}

void TOpenFrm::FillFolderList()
{
    const QString text = FolderCombo->currentText();
    FolderCombo->clear();
    if (m_context.Databases) {
        TStringList folders;
        m_context.Databases->GetFolderList(folders);
        FolderCombo->addItems(folders.ToStringList());
    }
    FolderCombo->setEditText(text);
}

void TOpenFrm::FillConnectionStringList()
{
    const QString text = ConStringCombo->currentText();
    ConStringCombo->clear();
    if (m_context.Databases) {
        QStringList strings;
        // The list is walked from its end and repeated strings are skipped, so a string used by
        // several connections appears once, at the place of the last of them.
        for (int i = m_context.Databases->Count() - 1; i >= 0; --i) {
            const TDBConnectionInfo *info = m_context.Databases->GetItem(i);
            if (info->DBInterface() == grwADO && info->DBKind() == dntConString && !info->DBName().isEmpty()
                && !strings.contains(info->DBName()))
                strings << info->DBName();
        }
        ConStringCombo->addItems(strings);
    }
    ConStringCombo->setEditText(text);
}

// Follows up a change of the data source, whether the user made it or the code did and called this
// with null. UpdateButtons comes after DetectDriver, so it sees the driver just selected. Setting
// FDSModified means that a registered name in the alias box no longer replaces what was entered.
void TOpenFrm::PathEditChange(QObject *Sender)
{
    Q_UNUSED(Sender);
    UpdateAliasEnabled();
    if (Pages->tabData(Pages->currentIndex()).toInt() == openfrm::tkDatabase) {
        UpdateConStrButtons();
        DetectDriver();
    }
    UpdateButtons();
    FDSModified = true;
}

void TOpenFrm::PathEditEnter(QObject *Sender)
{
    const QList<QPair<QWidget *, QRadioButton *>> pairs = {{PathEdit, DSBtn},
                                                           {FileCombo, FileBtn},
                                                           {FolderCombo, FolderBtn},
                                                           {ConStringCombo, ConStringBtn}};
    for (const auto &[box, radio] : pairs) {
        // A radio checked from code emits no clicked signal, so DSBtnClick is called here. The
        // test for one already checked matters as well: DSBtnClick moves the focus to the box,
        // which leads back here and has to end.
        if (box == Sender && !radio->isChecked() && radio->isEnabled()
            && Pages->tabData(Pages->currentIndex()).toInt() == openfrm::tkDatabase) {
            radio->setChecked(true);
            DSBtnClick(radio);
        }
    }
}

void TOpenFrm::DrvComboChange()
{
    UpdateButtons();
    FDSModified = true;
}

// Loads the connection when the alias is a registered name and the settings are untouched. In the
// other cases the text is just an alias to be used, and entered settings are not overwritten by a
// name that happens to be registered.
void TOpenFrm::CmbAliasChange()
{
    const QString name = CmbAlias->currentText().trimmed();
    const int index = m_context.Databases ? m_context.Databases->IndexOfName(name) : -1;
    if (FDSModified || index < 0 || name.isEmpty()) {
        UpdateButtons();
        FDSModified = true;
        return;
    }
    // A registered name: its connection is loaded.
    const TDBConnectionInfo *info = m_context.Databases->GetItem(index);
    TConnectionAttrs registered;
    registered.Assign(info->ConnectionAttrs());
    // The mark is removed from this copy; the entry in the list of databases keeps its own.
    registered.DeleteParam(cprTemporary);
    // While the flag is set ProposeAlias does nothing, so the steps below cannot replace the name
    // whose connection is being loaded.
    m_aliasFilling = true;
    ApplyConnectionAttrs(info->DBKind(), registered, info->DBName());
    ADOBtnClick(CmbAlias);
    const TDbEngine engine = SelectedDbEngine();
    if (engine == grwFireDAC || engine == grwIB) {
        SetDbTypeSelection(DBDrvToDisplayName(registered.DBDriver()));
        TabConParams->show();
        PnlConParams->setVisible(openfrm::isBlankFileDriver(registered.DBDriver()));
        // ADOBtnClick above has gone through LstDBTypeChange, which set the attributes up anew.
        // They are assigned again here, and the grid is filled without Reinitialize, or the
        // registered values would be lost.
        aConnectionAttrs->Assign(&registered);
        FillConParamsGrid(registered.DBDriver(), false);
        Relayout();
    } else {
        aConnectionAttrs->Assign(&registered);
        if (engine == grwFileSystem)
            FillConParamsGrid(ddUnknown, false);
    }
    m_aliasFilling = false;
    // The steps above set the flag although the user changed nothing. Clearing it lets the next
    // registered name picked in the box load its connection too.
    FDSModified = false;
    UpdateButtons();
}

// An SQL script chosen as the file takes no alias, so the box and its label are disabled. The
// suffix is compared without regard to case: "orders.SQL" disables them, "orders.mdb" does not.
void TOpenFrm::UpdateAliasEnabled()
{
    const bool sqlScript =
        RadioPanelShown() && FileBtn->isChecked()
        && QFileInfo(FileCombo->currentText().trimmed()).suffix().compare(QLatin1String("sql"), Qt::CaseInsensitive)
               == 0;
    CmbAlias->setEnabled(!sqlScript);
    LblAlias->setEnabled(!sqlScript);
}

// Switches between the database page and the two plain file pages. The file box and its browse
// button serve all of them: they move into the radio panel for a database and onto the tab area
// for a file, and their parent is what the layout later goes by.
void TOpenFrm::PagesChange()
{
    const int kind = Pages->tabData(Pages->currentIndex()).toInt();
    const bool database = kind == openfrm::tkDatabase;
    GrpInterface->setVisible(database);
    GrpDS->setVisible(database);
    // The alias box needs both the database tab and a caller who wants the database registered.
    GrpDbAlias->setVisible(database && NeedRegisterDB);
    LblFile->setVisible(!database);
    if (database) {
        FileCombo->setParent(PnlDbParams);
        FileComboBtn->setParent(PnlDbParams);
        // Qt hides a widget when its parent changes, so those moved have to be shown again.
        for (QWidget *w : std::initializer_list<QWidget *>{FileCombo, FileComboBtn, CreateFileDBBtn, FileMakeConStrBtn})
            w->show();
    } else {
        // The label takes the tab's own caption without its shortcut mark: "Action File" becomes
        // "Action File:".
        LblFile->setText(Pages->tabText(Pages->currentIndex()).remove(QLatin1Char('&')) + QLatin1Char(':'));
        LblFile->adjustSize();
        FileCombo->setParent(TabArea);
        FileComboBtn->setParent(TabArea);
        FileCombo->show();
        FileComboBtn->show();
    }
    Relayout();
    FillFileList();
    UpdateButtons();
}

void TOpenFrm::DbTypeSplitterMoved()
{
    grdConParams->AdjustColumnWidths(-1);
}

// --- layout -----------------------------------------------------------------

void TOpenFrm::StackRadioChoices()
{
    const int m = RadioMargin;
    const int panelWidth = PnlDbParams->width();
    const int boxLeft = m + 18;
    int y = m / 2;
    const int boxHeight = FileCombo->sizeHint().height();
    const int radioHeight = DSBtn->sizeHint().height();
    // Works from the right edge to the left and gives the box what remains; hidden buttons take no
    // room. In a panel 400 wide with a margin of 8, two buttons of 24 stand at 368 and 342, and
    // the box ends at 338.
    const auto placeButtons = [&](QWidget *box, std::initializer_list<QWidget *> buttons) {
        int right = panelWidth - m;
        for (auto it = std::rbegin(buttons); it != std::rend(buttons); ++it) {
            QWidget *button = *it;
            if (button->isHidden() && button != ODBCDSBtn)
                continue;
            if (button == ODBCDSBtn && button->isHidden())
                continue;
            right -= button->width();
            button->setGeometry(right, box->y(), button->width(), box->height());
            right -= 2;
        }
        box->resize(right - 2 - box->x(), box->height());
    };
    const struct {
        QRadioButton *radio;
        QWidget *box;
    } items[] = {{DSBtn, PathEdit}, {FileBtn, FileCombo}, {FolderBtn, FolderCombo}, {ConStringBtn, ConStringCombo}};
    // The driver box keeps one place below the four choices, whichever is
    // chosen: moving it under the chosen box would move the choices between,
    // and the box the user clicked would jump away from the pointer. It
    // follows the chosen box in the tab order.
    int lastBoxBottom = y;
    // Each radio has its box below it. With a margin of 8, radios 20 high and boxes 24 high, the
    // first radio is at 4, its box runs from 26 to 50 and the next radio is at 64.
    for (const auto &item : items) {
        item.radio->setGeometry(m, y, panelWidth - 2 * m, radioHeight);
        const int boxTop = y + radioHeight + m / 4;
        // On the file tabs the file box lies outside this panel and is placed by Relayout. Its
        // room here is still counted, so the choices below it do not shift.
        if (item.box->parentWidget() == PnlDbParams)
            item.box->setGeometry(boxLeft, boxTop, panelWidth - boxLeft - m, boxHeight);
        lastBoxBottom = boxTop + boxHeight;
        y = lastBoxBottom + 2 * m - m / 4;
    }
    const int driverTop = lastBoxBottom + m;
    const int driverLeft = boxLeft + LblDriver->width() + 8;
    DrvCombo->setGeometry(driverLeft, driverTop, panelWidth - driverLeft - m, boxHeight);
    LblDriver->move(boxLeft, driverTop + (boxHeight - LblDriver->height()) / 2);
    placeButtons(PathEdit, {AliasMakeConStrBtn, ODBCDSBtn});
    if (FileCombo->parentWidget() == PnlDbParams)
        placeButtons(FileCombo, {FileComboBtn, CreateFileDBBtn, FileMakeConStrBtn});
    placeButtons(FolderCombo, {FolderComboBtn, FolderMakeConStrBtn});
    placeButtons(ConStringCombo, {ConStringComboBtn});
    setTabOrder(BoxOf(m_driverAnchor), DrvCombo);
}

void TOpenFrm::Relayout()
{
    // The status bar is created last in BuildControls, so while it is null other controls may not
    // exist yet either.
    if (!StatusBar1)
        return;
    const int w = width(), h = height();
    StatusBar1->setGeometry(0, h - openfrm::kStatusHeight, w, openfrm::kStatusHeight);
    const int buttonTop = h - openfrm::kStatusHeight - 8 - openfrm::kButtonHeight;
    int x = w - 8;
    // The buttons are placed from the right edge, and a hidden one leaves no gap. In a window 640
    // wide Help is at 544, Cancel at 450, Test at 356 and Open at 262; without Test, Open moves to
    // 356.
    for (TWZButton *button : {HelpBtn, CancelBtn, CheckConnectBtn, OKBtn}) {
        if (button->isHidden())
            continue;
        x -= openfrm::kButtonWidth;
        button->setGeometry(x, buttonTop, openfrm::kButtonWidth, openfrm::kButtonHeight);
        x -= 6;
    }
    const int tabHeight = Pages->sizeHint().height();
    Pages->setGeometry(8, 6, w - 16, tabHeight);
    TabArea->setGeometry(8, 6 + tabHeight, w - 16, buttonTop - 8 - (6 + tabHeight));
    const int aw = TabArea->width(), ah = TabArea->height();

    // Interface buttons: to the right of the label, narrower when they do
    // not fit.
    GrpInterface->setGeometry(8, 6, aw - 16, 44);
    LblInterface->move(10, (GrpInterface->height() - LblInterface->height()) / 2);
    // The count is at least 1 so that the division below also works before SetInterfaces has made
    // the buttons. With room for 400 pixels and five buttons, 5 * 96 = 480 does not fit, and each
    // gets 400 / 5 = 80.
    const int count = std::max(1, GrpInterface->ButtonCount());
    const int room = GrpInterface->width() - LblInterface->width() - 2 * LblInterface->x();
    GrpInterface->SetButtonWidth(room < count * openfrm::kInterfaceButtonWidth ? room / count
                                                                               : openfrm::kInterfaceButtonWidth);
    GrpInterface->SetLayout(bglRight);

    const bool aliasShown = !GrpDbAlias->isHidden();
    const int aliasHeight = 50;
    GrpDbAlias->setGeometry(8, ah - 8 - aliasHeight, aw - 16, aliasHeight);
    const int aliasBoxLeft = 12 + LblAlias->width() + 8;
    // Without the administrator button the box reaches the convert buttons'
    // column.
    CmbAlias->setGeometry(aliasBoxLeft, 14, GrpDbAlias->width() - aliasBoxLeft - 12, CmbAlias->sizeHint().height());
    LblAlias->move(12, CmbAlias->y() + (CmbAlias->height() - LblAlias->height()) / 2);
    const int dsTop = GrpInterface->geometry().bottom() + 8;
    // Without the alias box the data source group reaches down to the bottom margin.
    const int dsBottom = aliasShown ? GrpDbAlias->y() - 8 : ah - 8;
    GrpDS->setGeometry(8, dsTop, aw - 16, dsBottom - dsTop);
    const QRect inner(8, 22, GrpDS->width() - 16, GrpDS->height() - 30);
    DSPages->setGeometry(inner);
    PnlDbParams->setGeometry(inner);
    DbTypeSplitter->setGeometry(0, 0, inner.width(), inner.height());
    // While one half is hidden the other takes the whole height, whatever sizes are given.
    // Otherwise the second half gets the odd pixel: 301 is divided into 150 and 151. The split is
    // set anew at each layout.
    if (TabDBType->isHidden() || TabConParams->isHidden())
        DbTypeSplitter->setSizes({inner.height(), inner.height()});
    else
        DbTypeSplitter->setSizes({inner.height() / 2, inner.height() - inner.height() / 2});

    // The type list in two columns.
    const int listTop = LblDBType->sizeHint().height() + 4;
    LblDBType->setGeometry(0, 0, TabDBType->width(), listTop - 4);
    // The list gets its size before the grid size is worked out, as that is taken from the
    // viewport. A viewport 424 wide gives columns of (424 - 24) / 2 = 200. A list without items
    // has no row height to offer, and 18 is used.
    LstDBType->setGeometry(0, listTop, TabDBType->width(), std::max(20, TabDBType->height() - listTop));
    // The layout keeps room for a scroll bar; the columns leave it.
    LstDBType->setGridSize(QSize(std::max(40, (LstDBType->viewport()->width() - 24) / 2),
                                 LstDBType->sizeHintForRow(0) > 0 ? LstDBType->sizeHintForRow(0) : 18));
    LblConParams->setGeometry(0, 0, TabConParams->width(), listTop - 4);
    const int createWidth = PnlConParams->isHidden() ? 0 : openfrm::kSmallButton + 4;
    grdConParams->setGeometry(0, listTop, TabConParams->width() - createWidth,
                              std::max(20, TabConParams->height() - listTop));
    PnlConParams->setGeometry(TabConParams->width() - openfrm::kSmallButton, listTop, openfrm::kSmallButton, 23);
    grdConParams->AdjustColumnWidths(-1);

    // This reads the width of PnlDbParams, so it has to follow the lines that size the panel.
    StackRadioChoices();

    if (FileCombo->parentWidget() == TabArea) {
        LblFile->move(16, 16);
        const int top = LblFile->y() + LblFile->height() + 6;
        FileComboBtn->setGeometry(aw - 16 - openfrm::kSmallButton, top, openfrm::kSmallButton,
                                  FileCombo->sizeHint().height());
        FileCombo->setGeometry(16, top, FileComboBtn->x() - 4 - 16, FileCombo->sizeHint().height());
    }
}

void TOpenFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Relayout();
}

void TOpenFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The layout passes over hidden controls, so it is done once more now that the children are
    // shown.
    Relayout();
    // Centering and the first focus happen once; a window shown again stays where the user left
    // it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        CenterFormOnOwner(this);
        if (RadioPanelShown() && BoxOf(CheckedRadio())->isEnabled())
            BoxOf(CheckedRadio())->setFocus();
    }
}

// Watches three things: the width of the grid, the focus entering a box of the radio panel, and
// Enter in the file and folder boxes. Events not used up here go on to QDialog.
bool TOpenFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdConParams->viewport()) {
        // Only a change of width calls for fitting the columns; a change in height alone leaves
        // them as they are.
        if (event->type() == QEvent::Resize
            && static_cast<QResizeEvent *>(event)->size().width()
                   != static_cast<QResizeEvent *>(event)->oldSize().width())
            FitConParamsColumns();
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        QObject *box = watched;
        // The focus arrives at the line edit inside an editable box, while PathEditEnter compares
        // with the box itself, which is the line edit's parent.
        if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && edit->parentWidget())
            box = edit->parentWidget();
        if (box != CmbAlias)
            Guard([this, box] { PathEditEnter(box); });
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        QObject *box = watched;
        if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && edit->parentWidget())
            box = edit->parentWidget();
        // The key is used up even when the Open button is disabled. Passed on, it would reach the
        // dialog, which answers Enter through its default button.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (box == FileCombo || box == FolderCombo)) {
            // Enter confirms only what may be confirmed.
            if (OKBtn->isEnabled() && OKBtn->isVisible())
                Guard([this] { OKBtnClick(OKBtn); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TOpenFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // While the list of data sources is open, Escape must not close the whole dialog.
        if (PathEdit->view() && PathEdit->view()->isVisible())
            return;
        reject();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        HelpBtn->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- browsing ---------------------------------------------------------------

TWZOpenDialog *TOpenFrm::OpenDialog()
{
    // A dialog given by the context is preferred, and the caller keeps its ownership. Otherwise
    // one is made on first use and kept as long as the form lives, so that its folder is
    // remembered between calls. SaveDialog and DirDialog follow the same rule.
    if (m_context.OpenDlg)
        return m_context.OpenDlg;
    if (!m_ownOpenDlg)
        m_ownOpenDlg = std::make_unique<TWZOpenDialog>();
    return m_ownOpenDlg.get();
}

TWZSaveDialog *TOpenFrm::SaveDialog()
{
    if (m_context.SaveDlg)
        return m_context.SaveDlg;
    if (!m_ownSaveDlg)
        m_ownSaveDlg = std::make_unique<TWZSaveDialog>();
    return m_ownSaveDlg.get();
}

TWZDirDialog *TOpenFrm::DirDialog()
{
    if (m_context.DirDlg)
        return m_context.DirDlg;
    if (!m_ownDirDlg)
        m_ownDirDlg = std::make_unique<TWZDirDialog>();
    return m_ownDirDlg.get();
}

void TOpenFrm::NoteChosenFile(const QString &fileName)
{
    // Both file dialogs start where the last file was chosen.
    const QString folder = QFileInfo(fileName).absolutePath();
    OpenDialog()->InitialDir = folder;
    SaveDialog()->InitialDir = folder;
}

void TOpenFrm::FileComboBtnClick()
{
    const int kind = Pages->tabData(Pages->currentIndex()).toInt();
    TWZOpenDialog *dialog = OpenDialog();
    // Each filter is a description and its patterns separated by a bar, and the filters are joined
    // by further bars into one string. Adding or moving an entry in the database list also shifts
    // what FilterIndex points at below.
    QStringList filters;
    if (kind == openfrm::tkActionFile) {
        dialog->Title = openfrm::lng(250, "Open action file");
        filters << openfrm::lng(207, "Text files (*.txt)|*.txt");
    } else if (kind == openfrm::tkReportFile) {
        dialog->Title = openfrm::lng(40077, "Open Report Template");
        filters << openfrm::lng(243, "Dynamic report templates (*.dtt)|*.dtt")
                << openfrm::lng(244, "Static reports (*.stt)|*.stt");
    } else {
        dialog->Title = openfrm::lng(211, "Open database");
        if (SelectedDbEngine() == grwIB)
            filters << openfrm::lng(209, "Interbase databases (*.gdb, *.ib)|*.gdb;*.ib")
                    << openfrm::lng(255, "Firebird databases (*.fdb)|*.fdb");
        else
            filters << openfrm::lng(208, "Paradox, dBase tables (*.db, *.dbf)|*.dbf;*.db")
                    << openfrm::lng(210, "Microsoft Access databases (*.mdb, *.accdb)|*.mdb;*.accdb")
                    << openfrm::lng(209, "Interbase databases (*.gdb, *.ib)|*.gdb;*.ib")
                    << openfrm::lng(255, "Firebird databases (*.fdb)|*.fdb")
                    << openfrm::lng(
                           231, "Microsoft Excel workbooks (*.xls, *.xlsx, *.xlsm, *.xlsb)|*.xls;*.xlsx;*.xlsm;*.xlsb")
                    << openfrm::lng(242, "Data link files (*.udl)|*.udl")
                    << openfrm::lng(230, "Comma-delimited values (*.csv)|*.csv")
                    << openfrm::lng(207, "Text files (*.txt)|*.txt")
                    << openfrm::lng(224, "HTML documents (*.html, *.htm)|*.html;*.htm");
    }
    filters << openfrm::lng(204, "All files (*.*)|*.*");
    dialog->Filter = filters.join(QLatin1Char('|'));
    // The index counts from 1. The database list therefore opens on Access, its second entry,
    // while the InterBase list and the other tabs open on their first.
    dialog->FilterIndex = kind == openfrm::tkDatabase ? (SelectedDbEngine() == grwIB ? 1 : 2) : 1;
    // The dialog object is used for several purposes and still holds the last file name.
    dialog->FileName.clear();
    if (!dialog->Execute())
        return;
    NoteChosenFile(dialog->FileName);
    FileCombo->setEditText(dialog->FileName);
    FileCombo->lineEdit()->selectAll();
    PathEditChange(FileCombo);
}

void TOpenFrm::FolderComboBtnClick()
{
    TWZDirDialog *dialog = DirDialog();
    dialog->Title = openfrm::lng(20075, "Folder:");
    const QString current = FolderCombo->currentText().trimmed();
    // Starts in the folder named in the box if it exists, else where the last file was chosen.
    dialog->Directory = QFileInfo(current).isDir() ? current : OpenDialog()->InitialDir;
    if (!dialog->Execute())
        return;
    FolderCombo->setEditText(dialog->Directory);
    FolderCombo->lineEdit()->selectAll();
    UpdateButtons();
    UpdateConStrButtons();
}

void TOpenFrm::ODBCDSBtnClick()
{
    // No administrator program exists here: the list is read again, which
    // picks up data sources added meanwhile by other means.
    const QString before = PathEdit->currentText();
    FillDataSourceList();
    if (PathEdit->currentText().isEmpty() && !before.isEmpty())
        PathEdit->setCurrentIndex(PathEdit->findText(before, Qt::MatchFixedString));
    UpdateButtons();
    UpdateConStrButtons();
}

QString TOpenFrm::ChooseVendorLibrary(const QString &typeName)
{
    TWZOpenDialog *dialog = OpenDialog();
    dialog->Title = openfrm::withArg(openfrm::lng(235, "Open %s vendor library"), typeName);
    // The star at the end also takes in names with a version number, such as "libname.so.5".
    dialog->Filter = QStringLiteral("Shared libraries (*.so*)|*.so*");
    dialog->FilterIndex = 1;
    dialog->FileName.clear();
    if (!dialog->Execute())
        return QString();
    NoteChosenFile(dialog->FileName);
    return dialog->FileName;
}

// Offers a chooser that suits the parameter of the current row: a folder, a vendor library or a
// database file. Each branch returns on cancel before the grid is touched, so the old value stays.
void TOpenFrm::grdConParamsEditButtonClick()
{
    BuildConnectionAttrs();
    const int row = grdConParams->Row();
    if (row < 0 || row >= grdConParams->RowCount())
        return;
    const TConnectionParameter parameter = ConnectionParameterFromName(grdConParams->Cells(0, row));
    const QString current = grdConParams->Cells(1, row).trimmed();
    QString chosen;
    // For the file system the database is itself a folder, so it is picked with the folder dialog,
    // like the vendor's home path.
    if ((parameter == cprDatabase && SelectedDbEngine() == grwFileSystem) || parameter == cprVendorHomePath) {
        TWZDirDialog *dialog = DirDialog();
        dialog->Title = openfrm::lng(20075, "Folder:");
        dialog->Directory = QFileInfo(current).isDir() ? current : OpenDialog()->InitialDir;
        if (!dialog->Execute())
            return;
        chosen = dialog->Directory;
    } else if (parameter == cprVendorLib) {
        chosen = ChooseVendorLibrary(aConnectionAttrs->DBDriverString());
        if (chosen.isEmpty())
            return;
        // A library the user picks here for SQLite is kept in the settings, from where
        // FillConParamsGrid offers it to connections that name none.
        if (aConnectionAttrs->DBDriver() == ddSQLite)
            MainSettings().VendorPathSQLite = chosen;
    } else {
        TWZOpenDialog *dialog = OpenDialog();
        dialog->Title = openfrm::lng(211, "Open database");
        QStringList filters;
        // Drivers without a case here get just the filter for all files, which is added after the
        // switch.
        switch (aConnectionAttrs->DBDriver()) {
        case ddACCESS: filters << openfrm::lng(210, "Microsoft Access databases (*.mdb, *.accdb)|*.mdb;*.accdb"); break;
        case ddIB:
            filters << openfrm::lng(209, "Interbase databases (*.gdb, *.ib)|*.gdb;*.ib");
            if (SelectedDbEngine() == grwIB)
                filters << openfrm::lng(255, "Firebird databases (*.fdb)|*.fdb");
            break;
        case ddFB: filters << openfrm::lng(255, "Firebird databases (*.fdb)|*.fdb"); break;
        default: break;
        }
        filters << openfrm::lng(204, "All files (*.*)|*.*");
        dialog->Filter = filters.join(QLatin1Char('|'));
        dialog->FilterIndex = 1;
        const QFileInfo info(current);
        dialog->FileName = current;
        // If the present value names no existing file, the dialog keeps the folder it was last
        // used in.
        if (info.exists())
            dialog->InitialDir = info.absolutePath();
        if (!dialog->Execute())
            return;
        chosen = dialog->FileName;
        NoteChosenFile(chosen);
    }
    // The editor is closed first, so that the old text it holds does not stand over the new value.
    grdConParams->HideEditor();
    grdConParams->SetCells(1, row, chosen);
    GridEdited();
}

void TOpenFrm::GridEdited()
{
    m_userActed = true;
    FDSModified = true;
    UpdateButtons();
}

int TOpenFrm::GridRowOf(const QString &keyName) const
{
    for (int r = 0; r < grdConParams->RowCount(); ++r)
        if (grdConParams->Cells(0, r).compare(keyName, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// A parameter without a row and one with an empty cell give the same empty result; GridRowOf tells
// them apart with -1.
QString TOpenFrm::GridValue(const QString &keyName) const
{
    const int row = GridRowOf(keyName);
    return row < 0 ? QString() : grdConParams->Cells(1, row).trimmed();
}

// --- running the dialog -------------------------------------------------------

void TOpenFrm::Prepare(TDbKind SelectedDBKind, bool OpenDS, bool ViewOnly, const TConnectionAttrs &ConnectionAttrs,
                       const QString &DBName, quint8 Tab, const TDbEngines &DbEngines, quint8 Tabs, bool RegisterDB,
                       bool LockInterface)
{
    // This comes first because ApplyConnectionAttrs looks the interface up among the engines set
    // here.
    SetInterfaces(DbEngines);
    // Viewing overrules opening. When nothing will be opened, the button says OK in place of Open.
    NeedOpenDS = OpenDS && !ViewOnly;
    if (!NeedOpenDS)
        OKBtn->setText(QStringLiteral("OK"));
    NeedRegisterDB = RegisterDB;
    GrpDbAlias->setVisible(NeedRegisterDB);
    if (LockInterface) {
        ODBCDSBtn->hide();
        GrpInterface->setEnabled(false);
    }
    // Tabs not asked for go, the last first.
    for (int kind : {openfrm::tkReportFile, openfrm::tkActionFile, openfrm::tkDatabase}) {
        // Tabs has one bit for each kind: 1 for the database, 2 for the action file and 4 for the
        // report file. A value of 5 keeps the database and the report file.
        if (Tabs & (1 << kind))
            continue;
        for (int i = 0; i < Pages->count(); ++i)
            if (Pages->tabData(i).toInt() == kind)
                Pages->removeTab(i);
    }
    bool databaseTab = false;
    for (int i = 0; i < Pages->count(); ++i)
        databaseTab = databaseTab || Pages->tabData(i).toInt() == openfrm::tkDatabase;
    // Testing needs both a database tab and a check function supplied by the context.
    if (!databaseTab || !m_context.CheckConnect)
        CheckConnectBtn->hide();
    // Tab uses the same numbers as the kinds. The tab is found by its data, since its index may
    // have changed when others were removed.
    if (Tab == 1 || Tab == 2) {
        for (int i = 0; i < Pages->count(); ++i)
            if (Pages->tabData(i).toInt() == Tab)
                Pages->setCurrentIndex(i);
    }
    // Called directly because the tab bar signals only a change, and the wanted tab may already be
    // the current one.
    PagesChange();

    SetAliasText(ConnectionAttrs.Name());
    ApplyConnectionAttrs(SelectedDBKind, ConnectionAttrs, DBName);
    // The null sender keeps the alias set above, which ADOBtnClick would clear for a click on an
    // interface button.
    ADOBtnClick(nullptr);
    // ADOBtnClick has just set the flag. Without clearing it, CmbAliasChange would not load the
    // connection when the alias is a registered one.
    FDSModified = false;
    if (CmbAlias->isEnabled())
        CmbAliasChange();
    FDSModified = false;
    // The alias the dialog opens with does not count as typed, so a later change of type or
    // interface may replace it with a new proposal.
    SetAliasModified(false);

    // What the dialog opened on is not reported as the user's error: the
    // status bar starts on the interface's description.
    BuildConnectionAttrs();
    m_openedOn = AttrsSnapshot();
    m_userActed = false;
    ShowCheckResult(QString());

    if (ViewOnly) {
        // This has to follow the loading above, which enables controls as it goes. The search goes
        // through all levels below TabArea; Cancel and Help lie outside it and stay usable.
        for (QWidget *child : TabArea->findChildren<QWidget *>())
            child->setEnabled(false);
        CheckConnectBtn->hide();
        OKBtn->setEnabled(false);
    }
    Relayout();
}

// Copies the attributes as they stand. It does not call BuildConnectionAttrs, so they must already
// match the controls when the dialog closes.
void TOpenFrm::TakeResult(TConnectionAttrs &ConnectionAttrs, QString &DBName, quint8 &Tab) const
{
    ConnectionAttrs.Assign(aConnectionAttrs.get());
    const int kind = Pages->tabData(Pages->currentIndex()).toInt();
    Tab = quint8(kind == openfrm::tkActionFile || kind == openfrm::tkReportFile ? kind : 0);
    if (kind == openfrm::tkDatabase) {
        DBName = aConnectionAttrs->DBName();
        // The interface is remembered for the next time: PrepareOpenDataSourceAttrs starts from it
        // when the caller names none.
        MainSettings().LastDbEngine = DbEngineToName(aConnectionAttrs->DBInterface());
        MainSettings().LastDbKind = DbKindToName(aConnectionAttrs->DBKind());
    } else {
        // On the file tabs the result is the path in the file box, as the radio choices do not
        // apply there.
        DBName = FileCombo->currentText().trimmed();
    }
}

// An interface set by the caller stands. Otherwise the last one used is taken, with ADO in place
// of a BDE that is not available.
void PrepareOpenDataSourceAttrs(TConnectionAttrs &ConnectionAttrs, bool BdeAvailable)
{
    if (ConnectionAttrs.DBInterface() != grwUnknown)
        return;
    TDbEngine engine = DbEngineFromName(MainSettings().LastDbEngine);
    if (engine == grwBDE && !BdeAvailable)
        engine = grwADO;
    ConnectionAttrs.SetParamValue(cprDbEngine, DbEngineToName(engine));
}

// Returns true when the user confirmed, with the choice in ConnectionAttrs, DBName and Tab. After
// a cancel DBName and Tab keep their values, while ConnectionAttrs may have gained the interface
// filled in by the first call below.
bool ShowOpenDataSource(QWidget *Owner, TDbKind SelectedDBKind, bool OpenDS, bool ViewOnly,
                        TConnectionAttrs &ConnectionAttrs, QString &DBName, quint8 &Tab, const TDbEngines &DbEngines,
                        quint8 Tabs, bool NeedRegisterDB, bool LockInterface, const TOpenDataSourceContext &Context)
{
    PrepareOpenDataSourceAttrs(ConnectionAttrs, Context.BdeAvailable);
    bool shown = false;
    bool confirmed = false;
    const int answer = ExecuteDialog(QStringLiteral("OpenDataSource"), [&] {
        shown = true;
        // The form can be deleted while exec runs its event loop, for instance along with its
        // owner. The QPointer then reads as null, and the test after exec keeps TakeResult from
        // being called on it.
        QPointer<TOpenFrm> form = new TOpenFrm(Owner, Context);
        TDialogDeleter guard(form);
        form->Prepare(SelectedDBKind, OpenDS, ViewOnly, ConnectionAttrs, DBName, Tab, DbEngines, Tabs, NeedRegisterDB,
                      LockInterface);
        const int result = form->exec();
        if (!form || result != mrOk)
            return int(IDCANCEL);
        form->TakeResult(ConnectionAttrs, DBName, Tab);
        confirmed = true;
        return int(IDOK);
    });
    // If the form never ran, the answer was given in its place, and IDOK alone counts as a
    // confirmation with the attributes as they were passed on. Once the form did run, only a
    // result actually taken from it counts.
    return shown ? confirmed : answer == IDOK;
}

} // namespace tabulix
