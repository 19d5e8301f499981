/*
 * Runs one grid window in several roles: the list of registered databases, the list of report
 * repositories, a sheet of connection parameters to view or edit, and a comparison of two
 * parameter sets. The Show functions at the end create it through runGridFrm, call one Setup
 * function and run it; InfoType, set there, steers the grid handlers. List actions find their
 * entry through the number in the "#" column, change the lists in the context at once and refresh
 * the grid. Sheet edits go into the window's own ConnectionAttrs and reach the caller only on OK.
 */
#include "app/dialogs/GridFrm.h"

#include "app/dialogs/EnterFrm.h"
#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzReportParams.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabulix {

namespace gridfrm {

// The designed size; the lists open larger.
constexpr int kWidth = 560;
constexpr int kHeight = 300;
constexpr int kToolbarHeight = 30;
// Ten characters whatever the password's length, so the length does not show either.
const QString kMask = QStringLiteral("**********");
const QString kHelpTopic = QStringLiteral("service-functions");

// Columns of the two lists.
enum { colNo = 0, colConnected = 1 };
// The values continue after the two shared columns, so they run from 2 to 7 here and from 2 to 4
// below. They must follow the order of the column tables in SetupList, which places the titles by
// position.
enum { dbColAlias = 2, dbColInterface, dbColDriver, dbColDatabase, dbColUser, dbColPassword };
enum { rpColType = 2, rpColName, rpColAlias };

QString lng(int id, const char *english)
{
    return GetLngText(id, QString::fromUtf8(english));
}

// "&Help" without its accelerator.
QString noAmpersand(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The parent must not be null, since its style supplies the icon.
QToolButton *toolButton(QWidget *parent, const char *name, QStyle::StandardPixmap pixmap, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIcon(parent->style()->standardIcon(pixmap));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(26, 26);
    button->setToolTip(hint);
    return button;
}

// Interfaces without a flag in the context count as available. The result grays a row in the
// database list; it does not block an action.
bool interfaceAvailable(const TGridFrmContext &context, TDbEngine engine)
{
    switch (engine) {
    case grwADO: return context.AdoAvailable;
    case grwBDE: return context.BdeAvailable;
    case grwIB: return context.IBClientAvailable;
    default: return true;
    }
}

// Rows of the property sheet that take no editor and are drawn bold.
bool isFixedParameterRow(const QString &key)
{
    return key == QLatin1String("Name") || key == QLatin1String("DatabaseType")
           || key == QLatin1String("DatabaseEngine") || key == QLatin1String("DatabaseKind");
}

QImage connectedPicture()
{
    // The conversion comes first because the loop writes transparent pixels, which need an alpha
    // channel. Pure magenta (255, 0, 255) is the color that becomes transparent; a shade even one
    // step away stays visible.
    QImage image = ProgramBitmap(6001).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 255))
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

} // namespace gridfrm


// The context is held by value, but the lists and dialogs it points to stay the caller's and must
// outlive the window. ConnectionAttrs is created before the controls because the grid handlers
// wired in BuildControls dereference it.
TGridFrm::TGridFrm(QWidget *owner, TGridFrmContext context)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_context(std::move(context))
{
    setObjectName(QStringLiteral("GridFrm"));
    ConnectionAttrs = new TConnectionAttrs();
    ConnectionAttrs->OnTranslateConnectionAttrName = [](TConnectionParameter Param, QString &Name) {
        Name = TranslateConnectionAttrName(Param);
    };
    BuildControls();
    resize(gridfrm::kWidth, gridfrm::kHeight);
    setMinimumSize(520, 200);
}

TGridFrm::~TGridFrm()
{
    // It was created without a parent, so Qt does not free it with the child widgets.
    delete ConnectionAttrs;
}

// Creates the controls for all roles at once and wires them a single time. What depends on the
// role starts hidden, and the Setup functions show what they need; the handlers test InfoType when
// they run, so nothing is rewired when the role is set.
void TGridFrm::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMinimumHeight(gridfrm::kToolbarHeight);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    const QString exportHint = gridfrm::lng(705, "Export");
    CopyBtn = gridfrm::toolButton(Panel1, "CopyBtn", QStyle::SP_FileDialogContentsView, gridfrm::lng(40466, "Copy"));
    CopyBtn->setIcon(QIcon(CopyGlyph()));
    ExportBtn = gridfrm::toolButton(Panel1, "ExportBtn", QStyle::SP_DialogSaveButton, exportHint);
    DelBtn = gridfrm::toolButton(Panel1, "DelBtn", QStyle::SP_TrashIcon, gridfrm::lng(533, "Remove / Unregister"));
    RenameBtn = gridfrm::toolButton(Panel1, "RenameBtn", QStyle::SP_FileDialogNewFolder, QString());
    CloneBtn = gridfrm::toolButton(Panel1, "CloneBtn", QStyle::SP_FileLinkIcon, QString());
    InfoBtn = gridfrm::toolButton(Panel1, "InfoBtn", QStyle::SP_FileDialogInfoView,
                                  gridfrm::lng(532, "Database Details"));
    EditBtn = gridfrm::toolButton(Panel1, "EditBtn", QStyle::SP_FileDialogDetailedView, gridfrm::lng(531, "Edit"));
    HelpBtn = gridfrm::toolButton(Panel1, "HelpBtn", QStyle::SP_DialogHelpButton,
                                  gridfrm::noAmpersand(gridfrm::lng(2, "&Help")));
    // The order of this list is the order of the buttons on the bar.
    for (QToolButton *b : {CopyBtn, ExportBtn, DelBtn, RenameBtn, CloneBtn, InfoBtn, EditBtn, HelpBtn})
        bar->addWidget(b);
    Label2 = new QLabel(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    bar->addWidget(Label2, 1);
    ClearPswBtn = new TWZButton(Panel1);
    ClearPswBtn->setObjectName(QStringLiteral("ClearPswBtn"));
    ClearPswBtn->setText(gridfrm::lng(20013, "Clear passwords"));
    bar->addWidget(ClearPswBtn);
    CheckConnectBtn = new TWZButton(Panel1);
    CheckConnectBtn->setObjectName(QStringLiteral("CheckConnectBtn"));
    CheckConnectBtn->setText(QStringLiteral("Test"));
    SetHint(CheckConnectBtn, gridfrm::lng(524, "Test the connection"));
    bar->addWidget(CheckConnectBtn);
    layout->addWidget(Panel1);

    FilePanel = new QWidget(this);
    FilePanel->setObjectName(QStringLiteral("FilePanel"));
    auto *fileBar = new QHBoxLayout(FilePanel);
    fileBar->setContentsMargins(4, 0, 4, 4);
    fileBar->setSpacing(2);
    Label1 = new QLabel(gridfrm::lng(20078, "File:"), FilePanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(FilePanel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    BtnWorkspaceImport = gridfrm::toolButton(FilePanel, "BtnWorkspaceImport", QStyle::SP_DialogOpenButton,
                                             gridfrm::lng(708, "Import"));
    BtnWorkspaceExport = gridfrm::toolButton(FilePanel, "BtnWorkspaceExport", QStyle::SP_DialogSaveButton, exportHint);
    const int side = Edit1->sizeHint().height();
    BtnWorkspaceImport->setFixedSize(side, side);
    BtnWorkspaceExport->setFixedSize(side, side);
    fileBar->addWidget(Label1);
    fileBar->addWidget(Edit1, 1);
    fileBar->addWidget(BtnWorkspaceImport);
    fileBar->addWidget(BtnWorkspaceExport);
    FilePanel->hide();
    layout->addWidget(FilePanel);

    Grid = new TwzStringGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetReadOnly(true);
    Grid->SetCellHints(true);
    Grid->SetFixedCols(0);
    // Editing starts switched off, so a list or a comparison never opens a cell; SetupProperties
    // adds goEditing again when the sheet is editable.
    Grid->SetOptions((Grid->Options() | goRangeSelect | goColSizing) & ~goEditing);
    layout->addWidget(Grid, 1);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addStretch(1);
    OKBtn = new TWZButton(pnlButtons);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setText(gridfrm::lng(529, "Apply Changes"));
    OKBtn->setMinimumWidth(100);
    CancelBtn = new TWZButton(pnlButtons);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setText(gridfrm::lng(1, "Cancel"));
    CancelBtn->setMinimumWidth(100);
    buttons->addWidget(OKBtn);
    buttons->addSpacing(12);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);
    pnlButtons->hide();
    layout->addWidget(pnlButtons);

    for (QWidget *w :
         {static_cast<QWidget *>(CopyBtn), static_cast<QWidget *>(ExportBtn), static_cast<QWidget *>(DelBtn),
          static_cast<QWidget *>(RenameBtn), static_cast<QWidget *>(CloneBtn), static_cast<QWidget *>(InfoBtn),
          static_cast<QWidget *>(EditBtn), static_cast<QWidget *>(HelpBtn), static_cast<QWidget *>(ClearPswBtn),
          static_cast<QWidget *>(CheckConnectBtn)})
        w->hide();

    // Each action runs inside Guarded because an exception must not travel out of a slot into Qt's
    // event loop.
    connect(CopyBtn, &QToolButton::clicked, this, [this] { Guarded([this] { CopyBtnClick(); }); });
    connect(ExportBtn, &QToolButton::clicked, this, [this] { Guarded([this] { ExportBtnClick(); }); });
    connect(DelBtn, &QToolButton::clicked, this, [this] { Guarded([this] { DelBtnClick(); }); });
    connect(RenameBtn, &QToolButton::clicked, this, [this] { Guarded([this] { RenameBtnClick(false); }); });
    connect(CloneBtn, &QToolButton::clicked, this, [this] { Guarded([this] { RenameBtnClick(true); }); });
    connect(InfoBtn, &QToolButton::clicked, this, [this] { Guarded([this] { InfoBtnClick(false); }); });
    connect(EditBtn, &QToolButton::clicked, this, [this] { Guarded([this] { InfoBtnClick(true); }); });
    connect(HelpBtn, &QToolButton::clicked, this, [this] { Guarded([this] { HelpBtnClick(); }); });
    connect(ClearPswBtn, &QPushButton::clicked, this, [this] { Guarded([this] { ClearPswBtnClick(); }); });
    connect(CheckConnectBtn, &QPushButton::clicked, this, [this] { Guarded([this] { CheckConnectBtnClick(); }); });
    connect(BtnWorkspaceExport, &QToolButton::clicked, this,
            [this] { Guarded([this] { BtnWorkspaceExportClick(); }); });
    connect(BtnWorkspaceImport, &QToolButton::clicked, this,
            [this] { Guarded([this] { BtnWorkspaceImportClick(); }); });
    // The two closing buttons do no work of their own. For an edited sheet,
    // ShowConnectionProperties copies the attributes out after exec has returned mrOk.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    Grid->OnGetCellParams = [this](QObject *, int col, int row, TCellParams &params) {
        GridGetCellParams(col, row, params);
    };
    // Numbers compared as text would put 10 before 2, so the "#" column asks for a numeric sort.
    Grid->OnGetColFormat = [this](QObject *, int col, TSortStyle &style, QString &, QString &) {
        if (IsList() && col == gridfrm::colNo)
            style = ssNumeric;
    };
    Grid->OnSelectCell = [this](QObject *, int col, int row, bool &canSelect) { GridSelectCell(col, row, canSelect); };
    Grid->OnSelectionMove = [this](QObject *) {
        if (IsList())
            UpdateActionButtons();
    };
    // This event and the next two all lead to ApplyPropertyGrid, so a change is taken over whether
    // it comes from typing, from a stored cell text or from leaving the cell. m_filling holds them
    // off while SetupProperties writes cells that ConnectionAttrs does not match yet.
    Grid->OnSelectionChange = [this](QObject *) {
        if (InfoType == gfitDatabaseEdit && !m_filling)
            ApplyPropertyGrid();
    };
    Grid->OnSetEditText = [this](QObject *, int, int, const QString &) {
        if (InfoType == gfitDatabaseEdit && !m_filling)
            ApplyPropertyGrid();
    };
    Grid->OnEditChange = [this](QObject *) {
        if (InfoType == gfitDatabaseEdit && !m_filling)
            ApplyPropertyGrid();
    };
    Grid->OnShowEditor = [this](QObject *, int col, int row, bool &canShow) { GridShowEditor(col, row, canShow); };
    Grid->OnEditButtonClick = [this](QObject *) { Guarded([this] { GridEditButtonClick(); }); };
    Grid->OnGetEditButtonStyle = [this](QObject *, int, int row, TInplaceButtonStyle &style) {
        if (InfoType == gfitDatabaseEdit)
            ConParamsGridGetEditButtonStyle(Grid, row, *ConnectionAttrs, style);
    };
    Grid->OnGetEditLimit = [this](QObject *, int &maxLength) {
        if (InfoType == gfitDatabaseEdit)
            ConParamsGridGetEditLimit(Grid, maxLength, *ConnectionAttrs);
    };
    // Asked for the viewing sheet too, unlike the other editor hooks around it, which answer for
    // the editable sheet alone.
    Grid->OnGetEditProtected = [this](QObject *, int col, int row, bool &masked) {
        if (InfoType == gfitDatabaseEdit || InfoType == gfitDatabaseView)
            ConParamsGridGetEditProtected(Grid, col, row, *ConnectionAttrs, masked);
    };
    Grid->OnGetEditReadOnly = [this](QObject *, int, int row, bool &readOnly) {
        if (InfoType == gfitDatabaseEdit)
            ConParamsGridGetEditReadOnly(Grid, row, *ConnectionAttrs, readOnly);
    };
    Grid->OnGetPicklist = [this](QObject *, int, int row, QStringList &pickList) {
        if (InfoType == gfitDatabaseEdit)
            ConParamsGridGetPicklist(Grid, row, *ConnectionAttrs, pickList, m_context.Databases);
    };
    // Key presses arrive at the grid and mouse events at its viewport, so eventFilter has to watch
    // both objects.
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);
}

// Shows the error and lets the window live on. Nothing is rolled back: steps an action finished
// before it threw keep their effect. Exceptions of types other than these two pass through.
void TGridFrm::Guarded(const std::function<void()> &Handler)
{
    try {
        Handler();
    } catch (const Exception &e) {
        ShowApplicationError(e.message());
    } catch (const std::exception &e) {
        ShowApplicationError(QString::fromUtf8(e.what()));
    }
}

// Turns a fresh window into one of the two lists. InfoType has to be set first, because the
// filling, the column fitting and the button states below all branch on it.
void TGridFrm::SetupList(TGridFrmInfoType Type)
{
    InfoType = Type;
    const bool databases = Type == gfitDatabases;
    // Without a primary screen a 1024 by 768 area is assumed. The list asks for 560 + 200 = 760
    // pixels of width and gets less on a narrower screen.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1024, 768);
    resize(qMin(gridfrm::kWidth + 200, screen.width()), gridfrm::kHeight + 100);
    setWindowTitle(databases ? gridfrm::lng(20012, "Registered Databases")
                             : gridfrm::lng(20020, "Registered Repositories"));
    RenameBtn->setToolTip(databases ? gridfrm::lng(530, "Rename Database") : gridfrm::lng(534, "Rename Repository"));
    CloneBtn->setToolTip(databases ? gridfrm::lng(535, "Clone Database") : gridfrm::lng(536, "Clone Repository"));
    for (QWidget *w :
         {static_cast<QWidget *>(CopyBtn), static_cast<QWidget *>(ExportBtn), static_cast<QWidget *>(DelBtn),
          static_cast<QWidget *>(RenameBtn), static_cast<QWidget *>(CloneBtn), static_cast<QWidget *>(InfoBtn),
          static_cast<QWidget *>(HelpBtn)})
        w->show();
    // Editing and clearing passwords concern databases alone. A repository still has the details
    // button, which shows the database it refers to.
    EditBtn->setVisible(databases);
    ClearPswBtn->setVisible(databases);
    CheckConnectBtn->hide();
    pnlButtons->hide();

    struct Column {
        int Id;
        const char *English;
        int Width;
    };
    // The position in a table is the column's index in the grid, so a new column needs a matching
    // enumerator at the same place. Id 0 marks the title that is not translated.
    const QList<Column> columns = databases ? QList<Column>{{0, "#", 26},
                                                            {165, "Connected", 30},
                                                            {4003, "Database alias", 180},
                                                            {4005, "Interface", 80},
                                                            {4004, "Driver", 60},
                                                            {4001, "Database", 100},
                                                            {4002, "User name", 60},
                                                            {4008, "Password", 60}}
                                            : QList<Column>{{0, "#", 26},
                                                            {165, "Connected", 30},
                                                            {547, "Data source type", 180},
                                                            {4020, "Repository name", 80},
                                                            {4003, "Database alias", 60}};
    Grid->SetColCount(int(columns.size()));
    // Row 0 carries the titles. One data row stays below it even for an empty list, and
    // UpdateDBInfo blanks it.
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    for (int c = 0; c < columns.size(); ++c) {
        Grid->SetCells(c, 0, columns[c].Id ? gridfrm::lng(columns[c].Id, columns[c].English) : QStringLiteral("#"));
        Grid->SetColWidths(c, columns[c].Width);
    }

    // The workspace file of the settings folder.
    FilePanel->show();
    Edit1->setText(m_context.WorkspaceFileName ? QDir::toNativeSeparators(m_context.WorkspaceFileName()) : QString());

    UpdateDBInfo();

    // The lists are asked directly, up to the first connected database, because painting also sets
    // DbActiveConnect but has not happened yet at this point. The loop is skipped for
    // repositories, where the flag keeps its earlier value.
    bool anyConnected = false;
    if (databases && m_context.Databases && m_context.IsConnected) {
        for (int i = 0; i < m_context.Databases->Count() && !anyConnected; ++i)
            anyConnected = m_context.IsConnected(i);
    }
    if (anyConnected)
        DbActiveConnect = true;
    const bool previewOpen = m_context.PreviewOpen && m_context.PreviewOpen();
    // Loading a workspace replaces what is registered, so importing is barred while a database is
    // connected or a preview is open. Without a callback to do the work, the button disappears
    // altogether.
    BtnWorkspaceImport->setEnabled(!previewOpen && !DbActiveConnect);
    BtnWorkspaceImport->setVisible(static_cast<bool>(m_context.LoadWorkspace));
    BtnWorkspaceExport->setVisible(static_cast<bool>(m_context.SaveWorkspace));
    SelectRow(1);
}

// Index must be valid and Databases present; UpdateDBInfo sees to both. The number written to the
// "#" column is Index + 1, and EntryIndexOfRow reads it back, so it has to stay the entry's
// position in the list.
void TGridFrm::FillDatabaseRow(int Row, int Index)
{
    const TDBConnectionInfo *info = m_context.Databases->GetItem(Index);
    const TConnectionAttrs *attrs = info->ConnectionAttrs();
    Grid->SetCells(gridfrm::colNo, Row, QString::number(Index + 1));
    Grid->SetCells(gridfrm::colConnected, Row, QString());
    Grid->SetCells(gridfrm::dbColAlias, Row, info->Name());
    Grid->SetCells(gridfrm::dbColInterface, Row, DbEngineToName(info->DBInterface()));
    const QString database = info->DBName();
    // The driver text is taken from the first source that has one: the connection's own driver
    // string, then a lookup that depends on the interface, then "STANDARD" when the database is an
    // existing folder.
    QString driver = info->DBDriverString();
    if (driver.isEmpty()) {
        switch (info->DBInterface()) {
        case grwFireDAC:
        case grwIB: driver = DBDrvToDisplayName(attrs->DBDriver()); break;
        case grwBDE:
            // Aliases are looked up through the BDE, so this is tried only when it is available
            // and the database really is given as an alias.
            if (m_context.BdeAvailable && info->DBKind() == dntAlias)
                driver = GetAliasParamValue(QStringLiteral("TYPE"), database);
            break;
        default: break;
        }
        if (driver.isEmpty() && !database.isEmpty() && QFileInfo(database).isDir())
            driver = QStringLiteral("STANDARD");
    }
    // An absent removable volume is not waited for.
    if (driver.isEmpty() && !database.isEmpty() && !IsDriveReady(database)) {
        // The cells are blanked explicitly because rows are reused, and the texts of the entry
        // shown here before would remain. Number, alias and interface are already written and stay
        // visible.
        for (int c : {gridfrm::dbColDriver, gridfrm::dbColDatabase, gridfrm::dbColUser, gridfrm::dbColPassword})
            Grid->SetCells(c, Row, QString());
        return;
    }
    Grid->SetCells(gridfrm::dbColDriver, Row, driver);
    Grid->SetCells(gridfrm::dbColDatabase, Row, database);
    Grid->SetCells(gridfrm::dbColUser, Row, info->User_Name());
    // The cell holds the mask, so that neither the clipboard nor an export
    // ever receives a stored password.
    Grid->SetCells(gridfrm::dbColPassword, Row, info->Password().isEmpty() ? QString() : gridfrm::kMask);
}

// Follows the same numbering rule as FillDatabaseRow. The last column holds the name of the
// database connection, which is the link DelBtnClick and InfoBtnClick follow between the two
// lists.
void TGridFrm::FillRepositoryRow(int Row, int Index)
{
    const TwzReportRepository *repo = m_context.Repositories->GetItem(Index);
    Grid->SetCells(gridfrm::colNo, Row, QString::number(Index + 1));
    Grid->SetCells(gridfrm::colConnected, Row, QString());
    Grid->SetCells(gridfrm::rpColType, Row,
                   repo->IsFolder() ? gridfrm::lng(544, "Folder") : gridfrm::lng(4001, "Database"));
    Grid->SetCells(gridfrm::rpColName, Row, repo->Name());
    Grid->SetCells(gridfrm::rpColAlias, Row, repo->DBConnectionInfoName());
}

// Rewrites all data rows from the list in the context. Actions that add, remove or replace entries
// call it afterwards, since the numbers in the "#" column are out of date from that moment on. It
// does not select a row; callers do that themselves.
void TGridFrm::UpdateDBInfo()
{
    if (!IsList())
        return;
    // A missing list counts as an empty one.
    const int count = InfoType == gfitDatabases ? (m_context.Databases ? m_context.Databases->Count() : 0)
                                                : (m_context.Repositories ? m_context.Repositories->Count() : 0);
    Grid->HideEditor();
    if (count == 0) {
        DelBtn->setEnabled(false);
        // The remaining row has an empty "#" cell, so EntryIndexOfRow gives -1 for it and all row
        // actions come out disabled.
        Grid->SetRowCount(2);
        Grid->ClearRows(1, 1);
        UpdateActionButtons();
        return;
    }
    Grid->SetRowCount(count + 1);
    // The newest entry on top.
    for (int row = 1; row <= count; ++row) {
        // With three entries, row 1 shows index 2, row 2 index 1 and row 3 index 0.
        const int index = count - row;
        if (InfoType == gfitDatabases)
            FillDatabaseRow(row, index);
        else
            FillRepositoryRow(row, index);
    }
    // A sort the user chose is applied again to the new rows. From then on a row's position says
    // nothing about its entry, which is why actions go through the "#" column and not through
    // count - row.
    Grid->SetAutoSort(true);
    if (!Grid->SortItems().isEmpty())
        Grid->Sort();
    // The plain sizing has to come first; FitDrawnColumns starts from its widths and only adds to
    // them.
    Grid->AutoSizeCols();
    FitDrawnColumns();
    UpdateActionButtons();
}

// Call it after AutoSizeCols. The columns measured here in bold must be the ones GridGetCellParams
// draws in bold.
void TGridFrm::FitDrawnColumns()
{
    // The bold columns and the pictures before the data source types need
    // more room than the plain texts the sizing measured.
    QFont bold = Grid->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const QList<int> boldColumns = {gridfrm::colNo,
                                    InfoType == gfitDatabases ? int(gridfrm::dbColAlias) : int(gridfrm::rpColName)};
    for (int col : boldColumns) {
        // Starting from the present width means a column can grow here but not shrink; the 8
        // pixels leave room around the text. Row 0 is measured too, so the title counts.
        int width = Grid->ColWidths(col);
        for (int row = 0; row < Grid->RowCount(); ++row)
            width = qMax(width, metrics.horizontalAdvance(Grid->Cells(col, row)) + 8);
        Grid->SetColWidths(col, width);
    }
    // This width is added and not compared, so a second call without AutoSizeCols in between would
    // widen the column again. The 4 pixels match the gap GridGetCellParams puts between picture
    // and text.
    if (InfoType == gfitRepositories)
        Grid->SetColWidths(gridfrm::rpColType, Grid->ColWidths(gridfrm::rpColType) + ControlImage(23).width() + 4);
    // The titles are drawn in the column-title font.
    if (!m_context.ColHdrsFont.isEmpty()) {
        TFont titleFont;
        FontFromText(m_context.ColHdrsFont, titleFont);
        // The font is converted at the grid's own resolution so that the measured widths fit what
        // is drawn on that screen.
        const QFontMetrics titles(titleFont.toQFont(Grid->logicalDpiY()));
        for (int col = 0; col < Grid->ColCount(); ++col)
            Grid->SetColWidths(col, qMax(Grid->ColWidths(col), titles.horizontalAdvance(Grid->Cells(col, 0)) + 8));
    }
}

// Measures the first column by asking GridGetCellParams for the text and font it would draw, so
// sizing and painting cannot drift apart. InfoType must already be set, because the answer depends
// on it. The one-pixel image merely gives the canvas something to measure on.
void TGridFrm::FitCaptionColumn()
{
    // The sizing measured the parameters' keys in the grid's font; the
    // column shows their names, those naming the connection's kind bold.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    int width = Grid->ColWidths(0);
    for (int row = Grid->FixedRows(); row < Grid->RowCount(); ++row) {
        TCellParams shown;
        shown.Text = Grid->Cells(0, row);
        shown.TextOffset = 2;
        shown.Font = FontFromQFont(Grid->font(), clWindowText);
        GridGetCellParams(0, row, shown);
        canvas.Font = shown.Font;
        // With the text offset of 2, a text of 100 pixels asks for 100 + 2 * 2 + 4 = 108. The
        // column never becomes narrower than it was.
        width = qMax(width, canvas.TextWidth(shown.Text) + 2 * shown.TextOffset + 4);
    }
    Grid->SetColWidths(0, width);
}

// Translates a grid row into an index of the underlying list, whatever the sort order: a row
// showing "5" gives 4. The title row, a row outside the grid and a blank row give -1. The index is
// not checked against the list, so callers compare it with Count before use.
int TGridFrm::EntryIndexOfRow(int Row) const
{
    if (Row < 1 || Row >= Grid->RowCount())
        return -1;
    bool ok = false;
    const int number = Grid->Cells(gridfrm::colNo, Row).toInt(&ok);
    return ok ? number - 1 : -1;
}

bool TGridFrm::RowNameEmpty(int Row) const
{
    const int col = InfoType == gfitDatabases ? int(gridfrm::dbColAlias) : int(gridfrm::rpColName);
    return Grid->Cells(col, Row).isEmpty();
}

// Decides what may be done with the entry in a row; all answers are false if the row has none. A
// connected database can be renamed and looked at but not removed, cloned or edited. Without an
// IsConnected callback a database counts as not connected. Repositories have no such restriction.
void TGridFrm::GetRowActions(int Row, bool &CanDelete, bool &CanClone, bool &CanRename, bool &CanEdit,
                             bool &CanShowDetails)
{
    CanDelete = CanClone = CanRename = CanEdit = CanShowDetails = false;
    const int index = EntryIndexOfRow(Row);
    if (InfoType == gfitDatabases) {
        if (!m_context.Databases || index < 0 || index >= m_context.Databases->Count())
            return;
        CanRename = CanShowDetails = true;
        const bool connected = m_context.IsConnected && m_context.IsConnected(index);
        CanDelete = CanClone = CanEdit = !connected;
    } else if (InfoType == gfitRepositories) {
        const bool exists = m_context.Repositories && index >= 0 && index < m_context.Repositories->Count();
        CanDelete = CanClone = CanRename = CanEdit = CanShowDetails = exists;
    }
}

void TGridFrm::UpdateActionButtons()
{
    bool canDelete = false, canClone = false, canRename = false, canEdit = false, canShow = false;
    GetRowActions(Grid->Row(), canDelete, canClone, canRename, canEdit, canShow);
    DelBtn->setEnabled(canDelete);
    CloneBtn->setEnabled(canClone);
    RenameBtn->setEnabled(canRename);
    EditBtn->setEnabled(canEdit);
    InfoBtn->setEnabled(canShow);
}

// Accepts any row number and moves it into the data rows: with three entries, 0 becomes 1 and 9
// becomes 3. The early return is needed because qBound requires its lower limit not to exceed the
// upper one.
void TGridFrm::SelectRow(int Row)
{
    if (Grid->RowCount() <= Grid->FixedRows())
        return;
    Row = qBound(Grid->FixedRows(), Row, Grid->RowCount() - 1);
    // Lists use column 1, since GridSelectCell refuses column 0 and would send the request
    // straight back here.
    const int col = IsList() ? 1 : Grid->FixedCols();
    if (col >= Grid->ColCount())
        return;
    Grid->FocusCell(col, Row, true);
    if (IsList())
        UpdateActionButtons();
}

void TGridFrm::GridSelectCell(int ACol, int ARow, bool &CanSelect)
{
    if (!IsList() || ACol != gridfrm::colNo)
        return;
    // The "#" column is not selectable: its row's second column is taken.
    CanSelect = false;
    // The move waits until the grid has finished handling the refused selection, as changing the
    // cell from inside its own handler would interfere with that. With this window as the timer's
    // context, nothing runs if the window is gone by then.
    if (Grid->ColCount() > 1 && ARow >= Grid->FixedRows())
        QTimer::singleShot(0, this, [this, ARow] { SelectRow(ARow); });
}

// Leaves CanShow as the grid proposed it unless there is a reason to refuse: a role other than the
// editable sheet, the caption column, a key ConnectionAttrs does not know, or one of the rows
// naming the connection's kind.
void TGridFrm::GridShowEditor(int ACol, int ARow, bool &CanShow)
{
    if (InfoType != gfitDatabaseEdit) {
        CanShow = false;
        return;
    }
    const QString key = Grid->Cells(0, ARow);
    if (ACol == 0 || ConnectionAttrs->IndexOfParameterName(key) < 0 || gridfrm::isFixedParameterRow(key))
        CanShow = false;
}

// Sets how a cell looks just before it is drawn; the cell's stored text is not touched.
// FitCaptionColumn calls it as well to measure, so it must work without a paint in progress.
void TGridFrm::GridGetCellParams(int ACol, int ARow, TCellParams &Params)
{
    Params.BackColor = clWindow;
    Params.Font.Color = clWindowText;
    if (ARow < Grid->FixedRows()) {
        if (!m_context.ColHdrsFont.isEmpty())
            FontFromText(m_context.ColHdrsFont, Params.Font);
        return;
    }
    // Every second data row gets a tinted background, but not in the two-column sheet, where a
    // background color tells which values can be edited. A selected row is left untinted.
    const bool selected = Params.State & gdSelected;
    if (Grid->ColCount() > 2 && ARow % 2 == 0 && !selected)
        Params.BackColor = clInfoBk;
    if (IsList()) {
        if (ACol == gridfrm::colNo)
            Params.Font.Style.set(fsBold, true);
        // Found through the "#" cell and not through the row number, which stops matching once the
        // list is sorted.
        const int index = EntryIndexOfRow(ARow);
        if (InfoType == gfitRepositories) {
            if (ACol == gridfrm::rpColName)
                Params.Font.Style.set(fsBold, true);
            if (ACol == gridfrm::rpColType && index >= 0 && m_context.Repositories
                && index < m_context.Repositories->Count()) {
                // Picture 38 stands for a repository in a folder and 23 for one in a database. The
                // text moves right by the picture's width plus 4, the room FitDrawnColumns
                // reserved.
                const QImage picture = ControlImage(m_context.Repositories->GetItem(index)->IsFolder() ? 38 : 23);
                Params.Bitmap = picture;
                Params.TextOffset = picture.width() + 4;
            }
            if (ACol == gridfrm::rpColAlias) {
                Params.Font.Color = selected ? clHighlightText : clBlue;
                Params.Font.Style.set(fsUnderline, true);
            }
            return;
        }
        if (ACol == gridfrm::dbColAlias)
            Params.Font.Style.set(fsBold, true);
        // The cell already holds the mask; this keeps a password from being drawn whatever text
        // the cell is given.
        if (ACol == gridfrm::dbColPassword && !Params.Text.isEmpty())
            Params.Text = gridfrm::kMask;
        if (!m_context.Databases || index < 0 || index >= m_context.Databases->Count())
            return;
        if (!gridfrm::interfaceAvailable(m_context, m_context.Databases->GetItem(index)->DBInterface()))
            Params.Font.Color = clGrayText;
        if (ACol == gridfrm::colConnected && m_context.IsConnected && m_context.IsConnected(index)) {
            // Painting a connected row also records the connection in DbActiveConnect, so the flag
            // can turn true after SetupList has read it.
            Params.Bitmap = gridfrm::connectedPicture();
            Params.TextOffset = -1;
            DbActiveConnect = true;
        }
        return;
    }
    // The property sheet and the comparison.
    ConParamsGridGetCellParams(Grid, ACol, ARow, *ConnectionAttrs, Params);
    // The key is read from the cell because the text in Params may by now be the parameter's
    // translated name, and the comparisons below need the key.
    const QString key = Grid->Cells(0, ARow);
    if (gridfrm::isFixedParameterRow(key))
        Params.Font.Style.set(fsBold, true);
    // This is the test GridShowEditor uses to refuse an editor, so a value with a button-colored
    // background is one that cannot be edited. If one of the two conditions changes, the other has
    // to follow.
    if (InfoType == gfitDatabaseEdit && ACol > 0
        && (gridfrm::isFixedParameterRow(key) || ConnectionAttrs->IndexOfParameterName(key) < 0))
        Params.BackColor = clBtnFace;
}

bool TGridFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // While an in-place editor is open the key is passed on and deletes text there. A hidden
        // or disabled button switches its key off too, so the keyboard cannot remove a connected
        // database.
        if (key->key() == Qt::Key_Delete && IsList() && !DelBtn->isHidden() && DelBtn->isEnabled()
            && !Grid->EditorMode()) {
            Guarded([this] { DelBtnClick(); });
            return true;
        }
        // The sheet and the comparison leave the help button hidden, so F1 takes its usual way
        // there.
        if (key->key() == Qt::Key_F1 && !HelpBtn->isHidden()) {
            Guarded([this] { HelpBtnClick(); });
            return true;
        }
    }
    if (watched == Grid->viewport() && event->type() == QEvent::MouseButtonDblClick && IsList()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const TGridCoord cell = Grid->MouseCoord(mouse->position().toPoint().x(), mouse->position().toPoint().y());
        // Rename is allowed for any existing entry, connected or not, so its button tells here
        // whether the current row has an entry at all. The "#" column is left out, and the name
        // test skips the blank row of an empty list. InfoBtnClick then works on the current row.
        if (cell.Y >= Grid->FixedRows() && cell.X > gridfrm::colNo && RenameBtn->isEnabled() && !RowNameEmpty(cell.Y)) {
            Guarded([this] { InfoBtnClick(false); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TGridFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
}

void TGridFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first column may have received the focus before the window was visible; the row is kept
    // and the selection moves to column 1.
    if (IsList() && Grid->Col() == gridfrm::colNo)
        SelectRow(Grid->Row());
    // The sheet's values get the room the window leaves.
    if (InfoType == gfitDatabaseView || InfoType == gfitDatabaseEdit)
        Grid->AdjustColumnWidths(-1);
    Grid->setFocus();
}

void TGridFrm::CopyBtnClick()
{
    // Takes the whole grid from the title row on, not just the selected range.
    CopyGridRectToClipboard(*Grid, 0, 0, Grid->ColCount() - 1, Grid->RowCount() - 1, false, false);
}

void TGridFrm::ExportBtnClick()
{
    if (m_context.ExportGrid)
        m_context.ExportGrid(Grid, windowTitle());
}

// Removes one repository and first makes the program leave it if it is the current one.
// Repositories must be present and Index valid.
void TGridFrm::RemoveRepository(int Index)
{
    TwzReportRepository *repo = m_context.Repositories->GetItem(Index);
    // The name is copied before the callback runs, because leaving the repository can change the
    // list and with it both the pointer and the index. The position is looked up again by name,
    // and nothing is deleted if the name has gone.
    const QString name = repo->Name();
    // The main window leaves the repository before it goes.
    if (m_context.CurrentRepositoryName && m_context.LeaveCurrentRepository
        && m_context.CurrentRepositoryName().compare(name, Qt::CaseInsensitive) == 0 && !name.isEmpty())
        m_context.LeaveCurrentRepository();
    const int index = m_context.Repositories->IndexOfName(name);
    if (index >= 0)
        m_context.Repositories->Delete(index);
}

// Asks first and changes nothing before the answer is yes. Removing a database takes along the
// repositories that refer to it, and the question announces this when there are any.
void TGridFrm::DelBtnClick()
{
    const int row = Grid->Row();
    const int index = EntryIndexOfRow(row);
    if (index < 0)
        return;
    QString question;
    if (InfoType == gfitRepositories) {
        if (!m_context.Repositories || index >= m_context.Repositories->Count())
            return;
        question = gridfrm::lng(135, "Unregister %s?")
                       .replace(QLatin1String("%s"), m_context.Repositories->GetItem(index)->Name());
    } else {
        if (!m_context.Databases || index >= m_context.Databases->Count())
            return;
        const QString alias = m_context.Databases->GetItem(index)->Name();
        if (m_context.Repositories && m_context.Repositories->IndexOfDbName(alias) >= 0)
            question = gridfrm::lng(
                           111, "The database '%s' is used in report repository. Unregistering it will also unregister "
                                "all associated report repositories.")
                           .replace(QLatin1String("%s"), alias)
                       + QLatin1Char('\n') + gridfrm::lng(46, "Do you wish to continue?");
        else
            question = gridfrm::lng(135, "Unregister %s?").replace(QLatin1String("%s"), alias);
    }
    if (PromptMessage(question, QString(), MB_YESNO, MB_ICONEXCLAMATION) != IDYES)
        return;
    if (InfoType == gfitRepositories) {
        RemoveRepository(index);
    } else {
        // The name is kept as a copy because it still serves to find the entry after the
        // repositories have been removed.
        const QString alias = m_context.Databases->GetItem(index)->Name();
        if (m_context.Repositories) {
            // Each removal shifts the positions behind it, so the search starts again after every
            // step and ends when no repository names this database any more. The repositories go
            // first, while their database is still registered.
            for (int r = m_context.Repositories->IndexOfDbName(alias); r >= 0;
                 r = m_context.Repositories->IndexOfDbName(alias))
                RemoveRepository(r);
        }
        const int dbIndex = m_context.Databases->IndexOfName(alias);
        if (dbIndex >= 0)
            m_context.Databases->Delete(dbIndex);
        if (m_context.DatabasesChanged)
            m_context.DatabasesChanged();
    }
    UpdateDBInfo();
    // The selection stays at the same height. After removing the last of three entries from row 3,
    // two remain, RowCount is 3 and row 2 is selected.
    SelectRow(qMin(row, Grid->RowCount() - 1));
}

// Renaming and cloning share the checks and the question for a new name; they part once the name
// is settled. The names in use are collected from the list the window shows, so a database and a
// repository may bear the same name.
void TGridFrm::RenameBtnClick(bool Clone)
{
    const int index = EntryIndexOfRow(Grid->Row());
    if (index < 0)
        return;
    const bool databases = InfoType == gfitDatabases;
    TStringList names;
    QString oldName;
    if (databases) {
        if (!m_context.Databases || index >= m_context.Databases->Count())
            return;
        m_context.Databases->GetAliasList(names, false);
        oldName = m_context.Databases->GetItem(index)->Name();
    } else {
        if (!m_context.Repositories || index >= m_context.Repositories->Count())
            return;
        m_context.Repositories->GetNames(names, false);
        oldName = m_context.Repositories->GetItem(index)->Name();
    }
    QStringList prohibited;
    for (int i = 0; i < names.Count(); ++i)
        prohibited << names.Strings(i);
    const QString caption = Clone ? (databases ? gridfrm::lng(535, "Clone Database")
                                               : gridfrm::lng(536, "Clone Repository"))
                                  : (databases ? gridfrm::lng(530, "Rename Database")
                                               : gridfrm::lng(534, "Rename Repository"));
    QString newName;
    if (!ShowRenameDialogChecked(this, caption, gridfrm::lng(20023, "Old name:"), gridfrm::lng(20024, "New name:"),
                                 prohibited, gridfrm::lng(40, "An object named %s already exists."), 128, oldName,
                                 newName))
        return;
    // Trimming and cutting to 128 characters can turn an accepted name into an empty one or one
    // already in use, so both are tested again. With "Sales" registered, " SALES " is refused
    // because the comparison ignores case.
    newName = newName.trimmed().left(128);
    if (newName.isEmpty() || prohibited.contains(newName, Qt::CaseInsensitive))
        return;
    const int row = Grid->Row();
    if (databases) {
        if (!Clone) {
            // From here on oldName is the only record of the former name, and the loop below needs
            // it to find the repositories to update.
            m_context.Databases->GetItem(index)->SetName(newName);
            // Repositories follow their database's new name, so that they
            // still name a registered database.
            if (m_context.Repositories) {
                for (int r = 0; r < m_context.Repositories->Count(); ++r) {
                    TwzReportRepository *repo = m_context.Repositories->GetItem(r);
                    if (repo->DBConnectionInfoName().compare(oldName, Qt::CaseInsensitive) == 0)
                        repo->SetDBConnectionInfoName(newName);
                }
            }
            Grid->SetCells(gridfrm::dbColAlias, row, newName);
        } else {
            // The entry is copied before the list grows, so nothing depends on the source once Add
            // has run. SetName comes after Assign, otherwise the copied name would replace the new
            // one.
            TDBConnectionInfo copy;
            copy.Assign(m_context.Databases->GetItem(index));
            TDBConnectionInfo *added = m_context.Databases->Add();
            added->Assign(&copy);
            added->SetName(newName);
        }
        if (m_context.DatabasesChanged)
            m_context.DatabasesChanged();
    } else {
        TwzReportRepository *repo = m_context.Repositories->GetItem(index);
        if (!Clone) {
            // Has to be found out before SetName, because the comparison is with the old name and
            // the program may report the new one afterwards.
            const bool current = m_context.CurrentRepositoryName
                                 && m_context.CurrentRepositoryName().compare(oldName, Qt::CaseInsensitive) == 0;
            repo->SetName(newName);
            if (current && m_context.CurrentRepositoryRenamed)
                m_context.CurrentRepositoryRenamed(newName);
            Grid->SetCells(gridfrm::rpColName, row, newName);
        } else {
            // Everything is read before the list grows, which may drop its
            // oldest entry.
            const QString alias = repo->DBConnectionInfoName();
            const QString reportField = repo->ReportFieldName();
            const QString datasetText = repo->DatasetText();
            const TwzDatasetType datasetType = repo->DatasetType();
            const QString keyFields = repo->KeyFieldNames();
            TwzParamList params;
            params.Assign(repo->QueryParamList());
            TwzReportRepository *added = m_context.Repositories->Add(newName, alias, datasetType, datasetText,
                                                                     reportField);
            added->SetKeyFieldNames(keyFields);
            added->QueryParamList()->Assign(&params);
        }
    }
    // A clone adds an entry and needs a full refill, which puts the highest index into row 1
    // unless a sort is in force. A rename changes one cell, so fitting the columns and redrawing
    // is enough.
    if (Clone) {
        UpdateDBInfo();
        SelectRow(1);
    } else {
        Grid->AutoSizeCols();
        FitDrawnColumns();
        Grid->InvalidateGrid();
    }
}

// Shows the parameters of one connection and stores them back if they were edited and accepted.
// The result is true only in that case; a sheet opened for viewing always gives false, and so does
// a null Info.
bool TGridFrm::ShowConnectionDetails(TDBConnectionInfo *Info, bool Editable)
{
    if (!Info)
        return false;
    // Holding Ctrl while opening the viewing sheet adds parameters that are normally left out. The
    // context can supply the key state in place of the real keyboard.
    const bool ctrl = !Editable
                      && ((m_context.HeldModifiers ? m_context.HeldModifiers() : QGuiApplication::keyboardModifiers())
                          & Qt::ControlModifier);
    // Read-only parameters are listed in both forms. Blank ones join in for editing, since a
    // parameter without a row could not be given a value.
    TAttrListOptions options = aloIncludeReadOnly;
    if (Editable)
        options |= aloIncludeBlank;
    if (ctrl)
        options |= aloIncludeApp | aloIncludeDriverID;
    const QString text = Info->ConnectionAttrs()->GetAsList(QStringLiteral("\t"), options);
    // The sheet works on this copy, so Info keeps its attributes when the user cancels.
    TConnectionAttrs attrs;
    attrs.Assign(Info->ConnectionAttrs());
    if (!ShowConnectionProperties(this, text, Editable, attrs, m_context))
        return false;
    Info->SetConnectionAttrs(attrs);
    if (m_context.DatabasesChanged)
        m_context.DatabasesChanged();
    return true;
}

// Shows the details of the current row's entry. For a repository this is the database it names,
// always for viewing whatever Edit says; if that database is not registered, nothing opens.
void TGridFrm::InfoBtnClick(bool Edit)
{
    const int row = Grid->Row();
    const int index = EntryIndexOfRow(row);
    if (index < 0)
        return;
    if (InfoType == gfitRepositories) {
        if (!m_context.Repositories || !m_context.Databases || index >= m_context.Repositories->Count())
            return;
        const int db = m_context.Databases->IndexOfName(m_context.Repositories->GetItem(index)->DBConnectionInfoName());
        if (db >= 0)
            ShowConnectionDetails(m_context.Databases->GetItem(db), false);
        return;
    }
    if (!m_context.Databases || index >= m_context.Databases->Count())
        return;
    // True means the attributes were changed, so the rows are emptied and filled again. The
    // selection returns to the same row number, which can hold a different entry if a sort has
    // moved the edited one.
    if (ShowConnectionDetails(m_context.Databases->GetItem(index), Edit)) {
        Grid->SetRowCount(2);
        Grid->ClearRows(1, 1);
        UpdateDBInfo();
        SelectRow(row);
    }
}

void TGridFrm::HelpBtnClick()
{
    ShowHelpCommand(gridfrm::kHelpTopic);
}

void TGridFrm::ClearPswBtnClick()
{
    if (m_context.ClearPasswords)
        m_context.ClearPasswords();
    UpdateDBInfo();
}

// Tests the values as they stand in the sheet, since ApplyPropertyGrid keeps ConnectionAttrs in
// step with the cells; nothing has to be applied first. A false result shows no message here, and
// an exception is reported by Guarded.
void TGridFrm::CheckConnectBtnClick()
{
    if (m_context.CheckConnect && m_context.CheckConnect(*ConnectionAttrs))
        PromptMessage(gridfrm::lng(140, "Success!"), QString(), MB_OK, MB_ICONINFORMATION);
}

// Fills the sheet from lines of the form key, tab, value, and keeps a copy of Attrs for editing.
// Text and Attrs must describe the same connection: the cells come from the first, while the
// checks and the result use the second.
void TGridFrm::SetupProperties(const QString &Text, bool Editable, const TConnectionAttrs &Attrs)
{
    m_filling = true;
    setWindowTitle(gridfrm::lng(20019, "Database Properties"));
    CopyBtn->show();
    ExportBtn->show();
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->SetColCount(2);
    // The sheet starts with 16 rows, and lines beyond these are not shown. Surplus rows are cut
    // off further down.
    Grid->SetRowCount(16);
    Grid->ClearRect(0, 0, 1, 15, true);
    // The pair \r\n stands first in the pattern; otherwise it would count as two line ends and
    // leave a blank row after each line.
    QStringList lines = Text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (int row = 0; row < 16 && row < lines.size(); ++row) {
        const QString line = lines.at(row);
        // Only the first tab separates, so a value may contain tabs itself. A line without a tab
        // becomes a key with an empty value.
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        Grid->SetCells(0, row, tab < 0 ? line : line.left(tab));
        Grid->SetCells(1, row, tab < 0 ? QString() : line.mid(tab + 1));
    }
    // Drops blank rows from the end and keeps at least one. Nine lines leave nine rows; a blank
    // line between others stays where it is.
    int rows = 16;
    while (rows > 1 && Grid->Cells(0, rows - 1).isEmpty() && Grid->Cells(1, rows - 1).isEmpty())
        --rows;
    Grid->SetRowCount(rows);
    Grid->SetFixedCols(1);
    // Set before the columns are sized, because FitCaptionColumn asks GridGetCellParams, which
    // treats a sheet differently from a list.
    InfoType = Editable ? gfitDatabaseEdit : gfitDatabaseView;
    if (Editable) {
        pnlButtons->show();
        CheckConnectBtn->show();
        Grid->SetReadOnly(false);
        Grid->SetOptions(Grid->Options() | goEditing);
    }
    ConnectionAttrs->Assign(&Attrs);
    // Taking over the starting values must not count as a change, as ApplyPropertyGrid enables OK
    // only for modified attributes.
    ConnectionAttrs->SetModified(false);
    OKBtn->setEnabled(false);
    Grid->AutoadjustColWidths(0);
    Grid->AutoSizeCols();
    FitCaptionColumn();
    // Cleared before the first value gets the focus, so that events from here on are treated as
    // the user's.
    m_filling = false;
    if (Grid->ColCount() > 1)
        Grid->FocusCell(1, 0, true);
}

// Carries the whole sheet over into ConnectionAttrs and decides whether OK is available. It runs
// on each edit event and goes through all rows each time, so it does not matter which cell caused
// the call.
void TGridFrm::ApplyPropertyGrid()
{
    if (InfoType != gfitDatabaseEdit)
        return;
    const int current = Grid->Row();
    // For this interface the database type follows from the file's extension, but only while the
    // database row is the current one. "C:\data\SALES.FDB" gives Firebird, as case is ignored; any
    // other ending gives Interbase.
    if (ConnectionAttrs->DBInterface() == grwIB && Grid->Cells(0, current) == QLatin1String("Database")) {
        const QString type = Grid->Cells(1, current).trimmed().endsWith(QLatin1String(".fdb"), Qt::CaseInsensitive)
                                 ? QStringLiteral("Firebird")
                                 : QStringLiteral("Interbase");
        // Written before the loop below, so the new type reaches ConnectionAttrs in the same pass.
        // An unchanged type is not written again.
        for (int r = 0; r < Grid->RowCount(); ++r)
            if (Grid->Cells(0, r) == QLatin1String("DatabaseType") && Grid->Cells(1, r) != type)
                Grid->SetCells(1, r, type);
    }
    for (int r = 0; r < Grid->RowCount(); ++r) {
        TConnectionAttr *attr = ConnectionAttrs->AttrByName(Grid->Cells(0, r));
        if (!attr)
            continue;
        // Values are compared and stored without surrounding blanks, and an equal value is not set
        // again, so moving through the sheet leaves the attributes as they are.
        const QString value = Grid->Cells(1, r).trimmed();
        if (attr->Value() != value)
            attr->SetValue(value);
    }
    // OK needs both a change and a set of parameters that passes the check; an incomplete
    // connection cannot be applied.
    OKBtn->setEnabled(ConnectionAttrs->Modified() && ConnectionAttrs->Check().Result == chrOk);
}

// Lets the user pick the current row's value from a dialog. A file-system database and the vendor
// home path are folders; everything else is chosen as a file. Canceling leaves the cell as it was.
void TGridFrm::GridEditButtonClick()
{
    if (InfoType != gfitDatabaseEdit)
        return;
    const int row = Grid->Row();
    const QString key = Grid->Cells(0, row);
    const TConnectionParameter param = ConnectionParameterFromName(key);
    const QString current = Grid->Cells(1, row);
    QString chosen;
    if ((param == cprDatabase && ConnectionAttrs->DBInterface() == grwFileSystem) || param == cprVendorHomePath) {
        TWZDirDialog own;
        // The program's own dialog is preferred, and the local one stands in when the context has
        // none. The same pattern is used for the file dialogs.
        TWZDirDialog *dlg = m_context.DirDlg ? m_context.DirDlg : &own;
        dlg->Title = gridfrm::lng(20074, "Select folder");
        dlg->Directory = QFileInfo(current).isDir() ? current : QString();
        if (!dlg->Execute())
            return;
        chosen = dlg->Directory;
    } else {
        TWZOpenDialog own;
        TWZOpenDialog *dlg = m_context.OpenDlg ? m_context.OpenDlg : &own;
        const QString all = gridfrm::lng(204, "All files (*.*)|*.*");
        if (param == cprVendorLib) {
            dlg->Title.clear();
            dlg->Filter = all;
        } else {
            dlg->Title = gridfrm::lng(211, "Open database");
            const QString firebird = gridfrm::lng(255, "Firebird databases (*.fdb)|*.fdb");
            // The parts are joined with bars so that the most fitting type comes first and all
            // files last. For ddIB with the grwIB interface that makes three choices: Interbase,
            // Firebird, all files. FilterIndex 1 then selects the first.
            QString filter;
            switch (ConnectionAttrs->DBDriver()) {
            case ddACCESS: filter = gridfrm::lng(236, "Microsoft Access 95-97 databases (*.mdb)|*.mdb"); break;
            case ddIB:
                filter = gridfrm::lng(209, "Interbase databases (*.gdb, *.ib)|*.gdb;*.ib");
                if (ConnectionAttrs->DBInterface() == grwIB)
                    filter += QLatin1Char('|') + firebird;
                break;
            case ddFB: filter = firebird; break;
            default: break;
            }
            dlg->Filter = filter.isEmpty() ? all : filter + QLatin1Char('|') + all;
        }
        dlg->FilterIndex = 1;
        dlg->FileName = current;
        if (!dlg->Execute())
            return;
        chosen = dlg->FileName;
        // Remembered in both dialogs, so the next opening or saving elsewhere in the program
        // starts in this folder.
        const QString folder = QFileInfo(chosen).absolutePath();
        if (m_context.OpenDlg)
            m_context.OpenDlg->InitialDir = folder;
        if (m_context.SaveDlg)
            m_context.SaveDlg->InitialDir = folder;
    }
    // The editor is closed first, since it still holds the old text for this cell.
    // ApplyPropertyGrid is then called directly, without relying on an edit event from the grid.
    Grid->HideEditor();
    Grid->SetCells(1, row, chosen);
    ApplyPropertyGrid();
}

// Shows one row for each differing parameter below a title row and asks whether to use the
// existing database. The grid stays read-only, and ConnectionAttrs is not filled in this role.
void TGridFrm::SetupComparison(const QString &Alias, const TConnectionAttrDiffs &Diffs)
{
    setWindowTitle(gridfrm::lng(20019, "Database Properties"));
    InfoType = gfitDatabaseCompare;
    Grid->SetColCount(3);
    Grid->SetRowCount(int(Diffs.size()) + 1);
    Grid->SetFixedRows(1);
    Grid->SetCells(0, 0, gridfrm::lng(526, "Parameter"));
    Grid->SetCells(1, 0, gridfrm::lng(527, "New value"));
    Grid->SetCells(2, 0, gridfrm::lng(528, "Old value"));
    for (int i = 0; i < Diffs.size(); ++i) {
        Grid->SetCells(0, i + 1, ConnectionParameterToName(Diffs.at(i).Parameter));
        Grid->SetCells(1, i + 1, Diffs.at(i).Value1);
        Grid->SetCells(2, i + 1, Diffs.at(i).Value2);
    }
    Grid->SetColWidths(1, 150);
    Grid->SetColWidths(2, 150);
    Grid->SetFixedCols(1);
    CopyBtn->hide();
    ExportBtn->hide();
    // The bar grows to 2 * 30 + 12 = 72 pixels, because the question in Label2 wraps over several
    // lines.
    Panel1->setMinimumHeight(2 * gridfrm::kToolbarHeight + 12);
    Label2->setText(
        gridfrm::lng(71, "The database alias '%s' already exists and its connection parameters differ from those you "
                         "have just specified (see below).")
            .replace(QLatin1String("%s"), Alias)
        + QLatin1Char('\n')
        + gridfrm::lng(72, "Do you wish to use the existing database instead of registering a new one?"));
    pnlButtons->show();
    // The buttons get new captions but keep their results: Yes still closes with mrOk, which
    // ShowConnectionDifferences reads as consent.
    OKBtn->setText(gridfrm::lng(5, "&Yes"));
    OKBtn->setEnabled(true);
    CancelBtn->setText(gridfrm::lng(6, "&No"));
    Grid->AutoadjustColWidths(0);
}

void TGridFrm::BtnWorkspaceExportClick()
{
    if (!m_context.SaveWorkspace)
        return;
    TWZSaveDialog own;
    TWZSaveDialog *dlg = m_context.SaveDlg ? m_context.SaveDlg : &own;
    // The edit shows the path with the platform's separators, so it is turned back into Qt's form
    // before it is taken apart.
    const QFileInfo shown(QDir::fromNativeSeparators(Edit1->text()));
    dlg->Title.clear();
    dlg->Filter = gridfrm::lng(204, "All files (*.*)|*.*");
    dlg->FilterIndex = 1;
    dlg->InitialDir = shown.absolutePath();
    dlg->FileName = shown.fileName();
    // The dialog may be the program's shared one and carry settings from an earlier use, so each
    // property that matters here is set again. The import below clears the extension for the same
    // reason.
    dlg->DefaultExt = QStringLiteral("workspace");
    dlg->Options = ofHideReadOnly | ofEnableSizing | ofOverwritePrompt;
    if (!dlg->Execute())
        return;
    const QString fileName = dlg->FileName;
    m_context.SaveWorkspace(fileName);
    // Reached after the save has returned; if it throws, the new folder is not passed on to the
    // dialogs.
    const QString folder = QFileInfo(fileName).absolutePath();
    if (m_context.OpenDlg)
        m_context.OpenDlg->InitialDir = folder;
    if (m_context.SaveDlg)
        m_context.SaveDlg->InitialDir = folder;
}

void TGridFrm::BtnWorkspaceImportClick()
{
    if (!m_context.LoadWorkspace)
        return;
    TWZOpenDialog own;
    TWZOpenDialog *dlg = m_context.OpenDlg ? m_context.OpenDlg : &own;
    const QFileInfo shown(QDir::fromNativeSeparators(Edit1->text()));
    dlg->Title.clear();
    dlg->Filter = gridfrm::lng(204, "All files (*.*)|*.*");
    dlg->FilterIndex = 1;
    dlg->DefaultExt.clear();
    if (QDir(shown.absolutePath()).exists())
        dlg->InitialDir = shown.absolutePath();
    // The dialog insists on an existing file, so the shown name is proposed only if that file is
    // there.
    dlg->FileName = shown.isFile() ? shown.fileName() : QString();
    dlg->Options = ofHideReadOnly | ofEnableSizing | ofFileMustExist;
    if (!dlg->Execute())
        return;
    const QString fileName = dlg->FileName;
    // Noted before loading, so the folder is remembered even when the load fails.
    const QString folder = QFileInfo(fileName).absolutePath();
    if (m_context.OpenDlg)
        m_context.OpenDlg->InitialDir = folder;
    if (m_context.SaveDlg)
        m_context.SaveDlg->InitialDir = folder;
    if (!m_context.LoadWorkspace(fileName))
        return;
    // A successful load leaves the rows describing entries that may no longer exist, so the grid
    // is refilled before the repositories are worked on.
    UpdateDBInfo();
    int repos = -1;
    // Removes, one at a time, the repositories for which no database is registered. The callback
    // passes the position through repos and is asked again after each removal, because positions
    // shift. A position outside the list ends the loop.
    while (m_context.RepositoryWithoutDatabase && m_context.RepositoryWithoutDatabase(repos) && repos >= 0
           && repos < m_context.Repositories->Count())
        m_context.Repositories->Delete(repos);
    // After the load no repository is current: the selection is cleared and the old one left
    // before InitRepositories sets up the new state. The grid is filled once more afterwards,
    // because these steps can change the list.
    if (m_context.Repositories)
        m_context.Repositories->SetItemIndex(-1);
    if (m_context.LeaveCurrentRepository)
        m_context.LeaveCurrentRepository();
    if (m_context.InitRepositories)
        m_context.InitRepositories();
    UpdateDBInfo();
    SelectRow(1);
}

namespace gridfrm {

// Common frame for the Show functions. ExecuteDialog receives the name and the question and can
// answer by itself, in which case no window is created and run is not called. The window belongs
// to this call, so run must copy out what it needs before it returns.
int runGridFrm(const QString &dialogName, const QString &question, const std::function<int(TGridFrm &)> &run,
               QWidget *Owner, const TGridFrmContext &Context)
{
    return ExecuteDialog(
        dialogName,
        [&] {
            QPointer<TGridFrm> dialog = new TGridFrm(Owner, Context);
            TDialogDeleter guard(dialog);
            return run(*dialog);
        },
        question);
}

void showList(QWidget *Owner, const TGridFrmContext &Context, TGridFrmInfoType Type, const QString &DialogName)
{
    runGridFrm(
        DialogName, QString(),
        [Type](TGridFrm &frm) {
            // Centering follows the setup because SetupList changes the window's size.
            frm.SetupList(Type);
            CenterFormOnOwner(&frm);
            frm.exec();
            // There is nothing to confirm in a list: its actions have already taken effect,
            // however the window is closed.
            return int(IDOK);
        },
        Owner, Context);
}

} // namespace gridfrm

bool ShowDatabasesGrid(QWidget *Owner, const TGridFrmContext &Context)
{
    gridfrm::showList(Owner, Context, gfitDatabases, QStringLiteral("DatabasesGrid"));
    return true;
}

bool ShowRepositoriesGrid(QWidget *Owner, const TGridFrmContext &Context)
{
    gridfrm::showList(Owner, Context, gfitRepositories, QStringLiteral("RepositoriesGrid"));
    return true;
}

// Attrs changes only when an editable sheet was shown and closed with OK; in all other cases it is
// as the caller passed it. A viewing sheet always gives false.
bool ShowConnectionProperties(QWidget *Owner, const QString &Text, bool Editable, TConnectionAttrs &Attrs,
                              const TGridFrmContext &Context)
{
    TConnectionAttrs edited;
    bool shown = false;
    const int answer = gridfrm::runGridFrm(
        QStringLiteral("ConnectionProperties"), Text,
        [&](TGridFrm &frm) {
            frm.SetupProperties(Text, Editable, Attrs);
            CenterFormOnOwner(&frm);
            shown = true;
            const int result = frm.exec();
            if (result != mrOk || !Editable)
                return int(IDCANCEL);
            // Taken over while the window still exists, as its ConnectionAttrs is deleted together
            // with it.
            edited.Assign(frm.ConnectionAttrs);
            return int(IDOK);
        },
        Owner, Context);
    // Editable is tested again because an IDOK can also come from ExecuteDialog without the
    // function above having run.
    if (answer != IDOK || !Editable)
        return false;
    // Answered in the sheet's place, the attributes stay as they came.
    if (shown)
        Attrs.Assign(&edited);
    return true;
}

bool ShowConnectionDifferences(QWidget *Owner, const QString &Alias, const TConnectionAttrDiffs &Diffs,
                               const TGridFrmContext &Context)
{
    // The differences are also written out as text, one line each with parameter, new value and
    // old value separated by tabs. ExecuteDialog gets this as the question, with the alias on the
    // first line.
    QStringList lines;
    for (const TConnectionAttrDiff &diff : Diffs)
        lines << ConnectionParameterToName(diff.Parameter) + QLatin1Char('\t') + diff.Value1 + QLatin1Char('\t')
                     + diff.Value2;
    const int answer = gridfrm::runGridFrm(
        QStringLiteral("ConnectionDifferences"), Alias + QLatin1Char('\n') + lines.join(QLatin1Char('\n')),
        [&](TGridFrm &frm) {
            frm.SetupComparison(Alias, Diffs);
            CenterFormOnOwner(&frm);
            // Closing the window in any way other than the Yes button counts as No, so a new
            // database is then registered under the caller's control.
            return frm.exec() == mrOk ? int(IDYES) : int(IDNO);
        },
        Owner, Context);
    // The window itself gives IDYES or IDNO; IDOK is accepted as consent too, for an answer given
    // in its place.
    return answer == IDYES || answer == IDOK;
}

} // namespace tabulix
