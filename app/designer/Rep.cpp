#include "app/designer/Rep.h"

#include "app/designer/RepDockPanel.h"
#include "app/designer/RepPopupPanel.h"
#include "app/designer/RepTree.h"
#include "app/designer/editors/RepProp.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzDesignerTransaction.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/graphics/Printer.h"
#include "wzcommon/controls/wzAlign.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDock.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzPropertyCommands.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFontComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <tuple>

namespace tabulix {

namespace {

// The palette's buttons: object name, the kind of object it places, kind
// name id and English text.
struct PaletteEntry {
    const char *name;
    TDesignKind kind;
    int kindId;
    const char *kindName;
};
constexpr PaletteEntry paletteEntries[] = {
    {"LabelBtn", TDesignKind::Label, 40424, "Label"},
    {"DBTextBtn", TDesignKind::DBText, 40423, "Database text"},
    {"ExpressionBtn", TDesignKind::Expression, 40422, "Expression"},
    {"ImageBtn", TDesignKind::Image, 40425, "Image"},
    {"DBImageBtn", TDesignKind::DBImage, 40426, "Database image"},
    {"ShapeBtn", TDesignKind::Shape, 40427, "Shape"},
    {"CheckBtn", TDesignKind::CheckBox, 40429, "Checkbox"},
    {"DBCheckBtn", TDesignKind::DBCheckBox, 40430, "Database checkbox"},
    {"FileTextBtn", TDesignKind::FileText, 40437, "File text"},
    {"FileImageBtn", TDesignKind::FileImage, 40438, "File image"},
    {"FileIconBtn", TDesignKind::FileIcon, 40439, "File icon"},
};

// Tool buttons: name, hint id, English hint, picture (none: the formatting
// commands draw their own), the menu command they run (empty: their own
// command, disabled until its handler exists).
struct ButtonEntry {
    const char *name;
    int hintId;
    const char *hint;
    TDesignerGlyph glyph;
    const char *command;
};
constexpr ButtonEntry standardButtons[] = {
    {"LoadBtn", 40464, "Open", TDesignerGlyph::Open, "NLoad1"},
    {"SaveBtn", 40463, "Save", TDesignerGlyph::Save, "NSave1"},
    {"ViewBtn", 40461, "Report Preview", TDesignerGlyph::Preview, "NPreview"},
    {"UndoBtn", 516, "Undo", TDesignerGlyph::Undo, "NUndo"},
    {"RedoBtn", 517, "Redo", TDesignerGlyph::Redo, "NRedo"},
    {"CutBtn", 40465, "Cut", TDesignerGlyph::Cut, "NCut1"},
    {"CopyBtn", 40466, "Copy", TDesignerGlyph::Copy, "NCopy1"},
    {"PasteBtn", 40467, "Paste", TDesignerGlyph::Paste, "NPaste1"},
    {"DelBtn", 40468, "Delete Object", TDesignerGlyph::Delete, "NDelete1"},
    {"RecreateBtn", 40462, "Recreate Report", TDesignerGlyph::Rebuild, "NRecreateReport"},
    {"FindBtn", 40497, "Find", TDesignerGlyph::Find, "NFind"},
};
constexpr ButtonEntry formatButtons[] = {
    {"BoldBtn", 40479, "Bold", TDesignerGlyph::None, nullptr},
    {"ItalicBtn", 40480, "Italic", TDesignerGlyph::None, nullptr},
    {"UnderlineBtn", 40481, "Underline", TDesignerGlyph::None, nullptr},
    {"LeftBtn", 40484, "Left", TDesignerGlyph::None, nullptr},
    {"CenterBtn", 40483, "Center", TDesignerGlyph::None, nullptr},
    {"RightBtn", 40482, "Right", TDesignerGlyph::None, nullptr},
    {"TopBtn", 40487, "Top", TDesignerGlyph::None, nullptr},
    {"VCenterBtn", 40486, "Center", TDesignerGlyph::None, nullptr},
    {"BottomBtn", 40485, "Bottom", TDesignerGlyph::None, nullptr},
};
constexpr ButtonEntry lineButtons[] = {
    {"LFrameBtn", 40490, "Line to the Left", TDesignerGlyph::None, nullptr},
    {"RFrameBtn", 40491, "Line to the Right", TDesignerGlyph::None, nullptr},
    {"TFrameBtn", 40492, "Line Above", TDesignerGlyph::None, nullptr},
    {"BFrameBtn", 40493, "Line Below", TDesignerGlyph::None, nullptr},
    {"FrameBtn", 40494, "All Frame Lines", TDesignerGlyph::None, nullptr},
    {"NoFrameBtn", 40495, "No Frame", TDesignerGlyph::None, nullptr},
    {"FColorBtn", 40478, "Font Color", TDesignerGlyph::None, nullptr},
    {"LColorBtn", 40488, "Frame Color", TDesignerGlyph::None, nullptr},
    {"ColorBtn", 40489, "Fill Color", TDesignerGlyph::None, nullptr},
    {"LStyleBtn", 40496, "Line Style", TDesignerGlyph::None, nullptr},
};
constexpr ButtonEntry alignButtons[] = {
    {"FrontBtn", 40469, "Bring to Front", TDesignerGlyph::None, nullptr},
    {"BackBtn", 40470, "Send to Back", TDesignerGlyph::None, nullptr},
    {"TBtn", 40551, "Align tops", TDesignerGlyph::None, nullptr},
    {"BBtn", 40552, "Align bottoms", TDesignerGlyph::None, nullptr},
    {"LBtn", 40553, "Align left edges", TDesignerGlyph::None, nullptr},
    {"RBtn", 40554, "Align right edges", TDesignerGlyph::None, nullptr},
    {"HBtn", 40555, "Make same heights", TDesignerGlyph::None, nullptr},
    {"WBtn", 40556, "Make same widths", TDesignerGlyph::None, nullptr},
};

namespace repPlacement {

const QString kPlacement = QStringLiteral("Placement");
const char *const toolBarNames[] = {"Panel1", "Panel2", "Panel3", "Panel4", "AlignPanel"};
// Openings of the designer in this run.
int openings = 0;

} // namespace repPlacement

enum StatusPanel { spText = 0, spPosition = 1, spColumns = 2, spModified = 3, spConnection = 4, spLast = 5 };

} // namespace

TRepFrm::TRepFrm(TWZReport *report, TMainSettings &settings, QWidget *parent)
    : QMainWindow(parent), FReport(report), FSettings(settings)
{
    setObjectName(QStringLiteral("RepFrm"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(549, 360);
    resize(603, 442);
    setAcceptDrops(true);
    ShowHelp = [](const QString &topic) { ShowHelpTopic(topic); };

    sBand = GetLngText(40421, QStringLiteral("Band"));
    sExpression = GetLngText(40422, QStringLiteral("Expression"));
    sDBText = GetLngText(40423, QStringLiteral("Database text"));
    sLabel = GetLngText(40424, QStringLiteral("Label"));
    sImage = GetLngText(40425, QStringLiteral("Image"));
    sDBImage = GetLngText(40426, QStringLiteral("Database image"));
    sShape = GetLngText(40427, QStringLiteral("Shape"));
    sFileText = GetLngText(40437, QStringLiteral("File text"));
    sFileImage = GetLngText(40438, QStringLiteral("File image"));
    sFileIcon = GetLngText(40439, QStringLiteral("File icon"));
    sCheckBox = GetLngText(40429, QStringLiteral("Checkbox"));
    sDBCheckBox = GetLngText(40430, QStringLiteral("Database checkbox"));
    sNone = GetLngText(40428, QStringLiteral("(None)"));
    sPage = GetLngText(40402, QStringLiteral("Page"));

    // The client area: the four docks, the left panel of the tool windows
    // with its splitter, and the surface in what is left.
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(ClientArea);
    auto dock = [this](const char *name, TAlign align) {
        auto *d = new TwzDock(ClientArea);
        d->setObjectName(QString::fromLatin1(name));
        d->SetRowSize(31);
        d->SetAlign(align);
        return d;
    };
    Dock = dock("Dock", alTop);
    DockBottom = dock("DockBottom", alBottom);
    DockLeft = dock("DockLeft", alLeft);
    LeftDockPanel = new TRepDockPanel(ClientArea);
    LeftDockPanel->resize(0, LeftDockPanel->height());
    SetControlAlign(LeftDockPanel, alLeft);
    LeftDockPanel->hide();
    VSplitter = new TwzSplitter(ClientArea);
    VSplitter->setObjectName(QStringLiteral("VSplitter"));
    VSplitter->SetMinSize(126);
    VSplitter->SetAlign(alLeft);
    VSplitter->hide();
    DockRight = dock("DockRight", alRight);
    ReportDesignerBox = new TwzReportDesignerBox(ClientArea);
    ReportDesignerBox->setObjectName(QStringLiteral("ReportDesignerBox"));
    SetControlAlign(ReportDesignerBox, alClient);
    Inspector = std::make_unique<TInspectorOperations>();
    Inspector->Owner = this;
    SettingsFile = SettingsStoreFile(AppEnvironment().MajorVersion);
    PrinterPageSize = &TRepFrm::DefaultPrinterPageSize;
    ShowError = [](const QString &text) { ShowErrorMessage(text); };
    ReportDesignerBox->SetScrollCoef(1);
    ReportDesignerBox->SetShowGrid(FSettings.ReportShowGrid);
    ReportDesignerBox->SetInvertSelectionPoints(FSettings.ReportInverse);
    ReportDesignerBox->SetGridSize(FSettings.ReportGridSize);
    ShowBandLabels = FSettings.ReportBandLabels;

    const std::pair<int, const char *> bandNames[] = {{40404, "Page header"},    {40405, "Report title"},
                                                      {40406, "Column header"},  {40407, "Group 1 header"},
                                                      {40408, "Data"},           {40409, "Group 1 totals"},
                                                      {40410, "Page totals"},    {40411, "Totals"},
                                                      {40412, "Page footer"},    {40413, "Group 2 header"},
                                                      {40414, "Group 3 header"}, {40415, "Group 2 totals"},
                                                      {40416, "Group 3 totals"}};
    for (const auto &[id, text] : bandNames)
        ReportDesignerBox->BandNames << GetLngText(id, QString::fromLatin1(text));
    ReportDesignerBox->ObjectTypeNames = {sPage,  sBand,     sLabel,     sDBText,   sExpression, sImage,     sDBImage,
                                          sShape, sFileText, sFileImage, sFileIcon, sCheckBox,   sDBCheckBox};
    // ALT is the key of the column gestures, so the hints name it.
    ReportDesignerBox->SpecialHints = {
        GetLngText(40786, QStringLiteral("To rearrange fields move selected object holding ALT down")),
        GetLngText(40789, QStringLiteral("Click any object to select it.")),
        GetLngText(40790, QStringLiteral("Hold SHIFT down to select more than one object.")),
        GetLngText(40787, QStringLiteral("To resize all objects of the field at a time")) + QLatin1Char('\n')
            + GetLngText(40788, QStringLiteral("click the right resizing marker and drag it holding ALT down"))};
    ReportDesignerBox->SetReport(report);

    CreateCommands();
    CreateMenus();
    CreateToolBars();
    CreatePalette();
    CreateStatusBar();
    CreateKeys();
    CreateTree();
    CreateInspector();
    ApplySettingsToMenus();
    CreateEditCommands();

    ReportDesignerBox->AfterAddingObject = [this](QObject *) {
        UnselectBtn->setChecked(true);
        UpdateTree();
        UpdateStatusPosition();
    };
    ReportDesignerBox->OnNeedUpdateTree = [this](QObject *) { UpdateTree(); };
    ReportDesignerBox->OnDeleteSelection = [this](QObject *) {
        // The node after the deleted one is selected again by its name.
        QTreeWidget *tree = TreeFrm->Tree();
        QString next;
        if (QTreeWidgetItem *current = tree->currentItem()) {
            QTreeWidgetItem *after = tree->itemBelow(current);
            if (after && after->parent() == current->parent())
                next = after->text(0);
        }
        UpdateTree();
        if (QTreeWidgetItem *node = next.isEmpty() ? nullptr : TreeFrm->FindNodeByName(next))
            TreeClicked(node);
    };
    ReportDesignerBox->SetAcceptFiles(true);
    ReportDesignerBox->OnDropFiles = [this](QObject *, int, int, const QStringList &files) { DropFiles(files); };
    ReportDesignerBox->OnSelectObject = [this](QObject *, TWZPrintable *, bool, bool IsDataSource, bool IsPage, bool,
                                               bool, bool, bool) {
        if (IsDataSource || IsPage) {
            const QSignalBlocker blocker(TreeFrm->Tree());
            TreeFrm->Tree()->clearSelection();
            QTreeWidgetItem *node = IsPage ? TreeFrm->PageNode() : TreeFrm->Tree()->topLevelItem(0)->child(0);
            TreeFrm->Tree()->setCurrentItem(node);
            AbsIndex = int(TreeFrm->Nodes().indexOf(node));
            Inspector->UpdateInspector();
        } else {
            UpdateSelection();
        }
        UpdateControlState();
        QMetaObject::invokeMethod(
            this, [this] { UpdateStatusPosition(); }, Qt::QueuedConnection);
    };
    if (report)
        report->OnUndoRedoChanges = [this](QObject *Sender, const TwzUndoRedoChanges &Changes) {
            ReportUndoRedo(Sender, Changes);
        };
    ReportDesignerBox->OnMoveResizeActionEnd = [this](QObject *, bool) { UpdateStatusPosition(); };
    // Back in the program the designer comes to the front with its floating
    // tool windows above it; elsewhere they stop standing over other programs.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (!isVisible())
            return;
        const bool active = state == Qt::ApplicationActive;
        if (active)
            raise();
        if (!TreeFrm->Docked() && TreeFrm->isVisible()) {
            if (active)
                SetWindowTopMost(TreeFrm);
            else
                SetWindowNoTopMost(TreeFrm);
        }
    });
    ReportDesignerBox->viewport()->installEventFilter(this);
    ReportDesignerBox->installEventFilter(this);
    setWindowTitle(GetLngText(40451, QStringLiteral("Report Builder")));
}

TRepFrm::~TRepFrm()
{
    disconnect(FFocusConnection);
    if (FReport) {
        FReport->UnloadBuilder();
        FReport->OnUndoRedoChanges = nullptr;
    }
}

void TRepFrm::CreateTree()
{
    TreeFrm = new TTreeFrm(this);
    TreeFrm->hide();
    TreeFrm->SetReport(FReport);
    TreeFrm->setWindowTitle(GetLngText(40445, QStringLiteral("Object Tree")));
    TreeFrm->Grip()->SetCaption(TreeFrm->windowTitle());
    TreeFrm->Tree()->setToolTip(GetLngText(40446, QStringLiteral("|Report objects")).section(QLatin1Char('|'), -1));
    LeftDockPanel->AddDockable(TreeFrm);
    TreeFrm->Grip()->SetSite(LeftDockPanel);
    LeftDockPanel->OnDockOver = [this](QWidget *source, QPoint pos, QRect &rect) {
        return LeftDockPanelDockOver(source, pos, rect);
    };
    LeftDockPanel->OnDockDrop = [this](QWidget *source, QPoint pos) { LeftDockPanelDockDrop(source, pos); };
    LeftDockPanel->OnUnDock = [this](QWidget *client) { LeftDockPanelUnDock(client); };
    LeftDockPanel->OnFloat = [this](QWidget *client, QPoint topLeft) { FloatToolWindow(client, topLeft); };

    QTreeWidgetItem *root = TreeFrm->Tree()->topLevelItem(0);
    root->setText(0, GetLngText(40401, QStringLiteral("Report")));
    root->child(0)->setText(0, GetLngText(40020, QStringLiteral("Data source")));
    TreeFrm->PageNode()->setText(0, sPage);
    TreeFrm->BandsNode()->setText(0, GetLngText(40403, QStringLiteral("Bands")));
    for (int i = 0; i < 13; ++i)
        TreeFrm->BandNode(i)->setText(0, ReportDesignerBox->BandNames.value(TTreeFrm::DisplayOrder[i]));

    QAction *tree = Command(QStringLiteral("NTree"));
    tree->setEnabled(true);
    connect(tree, &QAction::triggered, this, [this](bool checked) {
        if (checked) {
            if (TreeFrm->width() < 20)
                TreeFrm->resize(140, TreeFrm->height());
            ShowTreeFrm();
        } else {
            TreeFrm->close();
        }
    });
    connect(TreeFrm->Tree(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { TreeClicked(node); });
    connect(TreeFrm->Tree(), &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (node && !(QApplication::mouseButtons() & Qt::LeftButton))
            TreeClicked(node);
    });
    TreeFrm->OnStateClick = [this](QTreeWidgetItem *node) { TreeStateClick(node); };
    TreeFrm->OnCommand = [this](const QString &name) {
        // Open has no visible item, yet its key works in the tool windows.
        if (name == QLatin1String("NLoad1")) {
            CallHandler([this] { LoadBtnClick(); });
            return;
        }
        QAction *action = Command(name);
        if (action && action->isEnabled())
            action->trigger();
    };
    TreeFrm->OnHelp = [this](const QString &topic) { ShowHelp(topic); };
    // Working in the tree ends placing a new object.
    TreeFrm->OnEnter = [this] { UnselectBtnClick(); };
    TreeFrm->OnShown = [this] {
        Command(QStringLiteral("NTree"))->setChecked(true);
        if (TreeFrm->Docked() && (LeftDockPanel->isHidden() || LeftDockPanel->width() == 0))
            ShowDockPanel(LeftDockPanel, true, nullptr);
    };
    TreeFrm->OnClosed = [this] {
        if (!FHidingToolForms)
            Command(QStringLiteral("NTree"))->setChecked(false);
        if (TreeFrm->Docked() && LeftDockPanel->VisibleDockClientCount() == 0)
            ShowDockPanel(LeftDockPanel, false, nullptr);
    };
    TreeFrm->OnFloatAfterClose = [this](QPoint topLeft) {
        LeftDockPanel->RemoveClient(TreeFrm);
        LeftDockPanelUnDock(TreeFrm);
        FloatToolWindow(TreeFrm, topLeft);
    };
}

void TRepFrm::TreeClicked(QTreeWidgetItem *node)
{
    if (!node || Loading)
        return;
    QTreeWidgetItem *root = TreeFrm->Tree()->topLevelItem(0);
    if (node == root)
        ReportDesignerBox->SelectReport();
    else if (node == root->child(0))
        ReportDesignerBox->SelectDataSource();
    else if (node == TreeFrm->PageNode())
        ReportDesignerBox->SelectPage(false, false, false, false);
    else if (node == TreeFrm->BandsNode())
        ReportDesignerBox->SelectAllBands();
    else if (TWZPrintable *object = GetObjectFromNode(node))
        ReportDesignerBox->SelectReportObject(object, QApplication::keyboardModifiers() & Qt::ShiftModifier);
    AbsIndex = int(TreeFrm->Nodes().indexOf(node));
    Inspector->UpdateInspector();
}

QTreeWidgetItem *TRepFrm::GetNodeFromObject(const TWZPrintable *Obj) const
{
    if (!Obj || !FReport)
        return nullptr;
    if (auto *band = qobject_cast<const TWZBand *>(Obj)) {
        for (int i = 0; i < 13; ++i)
            if (FReport->Bands[TTreeFrm::DisplayOrder[i]] == band)
                return TreeFrm->BandNode(i);
        return nullptr;
    }
    QTreeWidgetItem *parent = nullptr;
    if (Obj->Owner() == FReport)
        parent = TreeFrm->PageNode();
    for (int i = 0; i < 13 && !parent; ++i)
        if (FReport->Bands[TTreeFrm::DisplayOrder[i]] == Obj->Owner())
            parent = TreeFrm->BandNode(i);
    if (!parent)
        return nullptr;
    // Objects are listed in component order below their parent node.
    const TComponent *owner = Obj->Owner();
    int row = 0;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        auto *object = qobject_cast<TWZPrintable *>(owner->Components(i));
        if (!object || qobject_cast<TWZBand *>(object))
            continue;
        if (object == Obj)
            return parent->child(row);
        ++row;
    }
    return nullptr;
}

TWZPrintable *TRepFrm::GetObjectFromNode(const QTreeWidgetItem *Node) const
{
    if (!Node || !FReport)
        return nullptr;
    const QTreeWidgetItem *parent = Node->parent();
    if (parent == TreeFrm->BandsNode())
        return FReport->Bands[TTreeFrm::DisplayOrder[parent->indexOfChild(const_cast<QTreeWidgetItem *>(Node))]];
    TComponent *owner = nullptr;
    if (parent == TreeFrm->PageNode())
        owner = FReport;
    else if (parent && parent->parent() == TreeFrm->BandsNode())
        owner = FReport->Bands[TTreeFrm::DisplayOrder[TreeFrm->BandsNode()->indexOfChild(
            const_cast<QTreeWidgetItem *>(parent))]];
    if (!owner)
        return nullptr;
    const int row = parent->indexOfChild(const_cast<QTreeWidgetItem *>(Node));
    int seen = 0;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        auto *object = qobject_cast<TWZPrintable *>(owner->Components(i));
        if (!object || qobject_cast<TWZBand *>(object))
            continue;
        if (seen++ == row)
            return object;
    }
    return nullptr;
}

void TRepFrm::UpdateSelection()
{
    QTreeWidget *tree = TreeFrm->Tree();
    const QSignalBlocker blocker(tree);
    tree->clearSelection();
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    QTreeWidgetItem *current = nullptr;
    for (TWZPrintable *object : selected)
        if (QTreeWidgetItem *node = GetNodeFromObject(object)) {
            node->setSelected(true);
            current = node;
        }
    if (!current && selected.isEmpty())
        current = tree->topLevelItem(0);
    if (current) {
        tree->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        current->setSelected(true);
        tree->scrollToItem(current);
    }
    AbsIndex = int(TreeFrm->Nodes().indexOf(current));
    // Several objects are named by their count in the status bar.
    QString header;
    if (selected.size() > 1) {
        header = ReportDesignerBox->SelectType().Kind == TDesignKind::Band && selected.size() == 12 && current
                     ? current->text(0)
                     : GetLngText(40446, QStringLiteral("|Report objects")).section(QLatin1Char('|'), -1);
        header += QStringLiteral(" (") + QString::number(selected.size()) + QLatin1Char(')');
    }
    FStatusPanels[spText]->setText(header);
    Inspector->UpdateInspector();
}

void TRepFrm::UpdateTree()
{
    TreeFrm->UpdateTree();
    Inspector->FillObjectList();
    UpdateSelection();
}

QAction *TRepFrm::AddCommand(const char *name, int captionId, const char *caption, const QString &shortcut,
                             TDesignerGlyph glyph)
{
    auto *action = new QAction(GetLngText(captionId, QString::fromLatin1(caption)), this);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    if (glyph != TDesignerGlyph::None)
        action->setIcon(DesignerGlyph(glyph));
    addAction(action);
    return action;
}

void TRepFrm::CreateCommands()
{
    // Commands whose work belongs to the template, editing, formatting and
    // arranging handlers stand disabled until those handlers exist.
    auto disabled = [](QAction *action) { action->setEnabled(false); };

    QAction *load = AddCommand("NLoad1", 40802, "&Open...", QStringLiteral("Ctrl+O"), TDesignerGlyph::Open);
    load->setVisible(false);
    disabled(AddCommand("NSave1", 40803, "&Save", QStringLiteral("Ctrl+S"), TDesignerGlyph::Save));
    AddCommand("NSaveAs", 40877, "Save As...")->setVisible(false);
    // The report (tag 0) and page (tag 1) faces of the properties dialog.
    for (const auto &[name, id, caption, tag, glyph] :
         {std::tuple("NReportSettings", 40804, "&Report Properties...", 0, TDesignerGlyph::ReportProperties),
          std::tuple("NPageSettings", 40805, "Pa&ge Properties...", 1, TDesignerGlyph::PageProperties)}) {
        connect(AddCommand(name, id, caption, {}, glyph), &QAction::triggered, this, [this, tag = tag] {
            if (!FReport)
                return;
            try {
                NReportSettingsClick(*this, *FReport, tag);
            } catch (const std::exception &e) {
                ShowApplicationError(QString::fromUtf8(e.what()));
            }
        });
    }
    disabled(AddCommand("NPreview", 40806, "&Preview", QStringLiteral("Ctrl+P"), TDesignerGlyph::Preview));
    connect(AddCommand("NExit", 40807, "&Close Builder"), &QAction::triggered, this, &QWidget::close);
    disabled(AddCommand("NUndo", 516, "Undo", QStringLiteral("Ctrl+Z"), TDesignerGlyph::Undo));
    disabled(AddCommand("NRedo", 517, "Redo", QStringLiteral("Shift+Ctrl+Z"), TDesignerGlyph::Redo));
    disabled(AddCommand("NCut1", 40813, "Cu&t", QStringLiteral("Ctrl+X"), TDesignerGlyph::Cut));
    disabled(AddCommand("NCopy1", 40814, "&Copy", QStringLiteral("Ctrl+C"), TDesignerGlyph::Copy));
    disabled(AddCommand("NPaste1", 40815, "&Paste", QStringLiteral("Ctrl+V"), TDesignerGlyph::Paste));
    disabled(AddCommand("NDelete1", 40816, "&Delete", QStringLiteral("Ctrl+Del"), TDesignerGlyph::Delete));
    disabled(AddCommand("NClearAll", 40817, "Clear &All"));
    disabled(AddCommand("NRecreateReport", 40818, "&Rebuild Report in Other Style", {}, TDesignerGlyph::Rebuild));
    const std::pair<int, const char *> schemes[] = {{40819, "&Modern"},   {40820, "&Classic"}, {40821, "&Elegant"},
                                                    {40874, "&Shadowed"}, {40875, "&Rounded"}, {40876, "&Grayed"}};
    const char *schemeNames[] = {"NModern", "NClassic", "NElegant", "NShadowed", "NRounded", "NGrayed"};
    for (int i = 0; i < 6; ++i)
        disabled(AddCommand(schemeNames[i], schemes[i].first, schemes[i].second));
    connect(AddCommand("NSelectAll", 726, "Select &All", QStringLiteral("Ctrl+A")), &QAction::triggered, this,
            [this] { ReportDesignerBox->SelectAll(); });
    disabled(AddCommand("NFind", 40864, "&Find...", QStringLiteral("Ctrl+F"), TDesignerGlyph::Find));
    disabled(AddCommand("NFindNext", 40865, "Find &Next", QStringLiteral("F3")));

    const std::tuple<const char *, int, const char *, const char *> toolbars[] = {
        {"NStandard", 40833, "Standard", "Panel1"},
        {"NFormat", 40834, "Format", "Panel2"},
        {"NLines", 40835, "Lines and Filling", "Panel3"},
        {"NPalette", 40846, "Object Palette", "Panel4"},
        {"NAlignment", 40838, "Objects Alignment", "AlignPanel"}};
    for (const auto &[name, id, caption, panel] : toolbars) {
        QAction *action = AddCommand(name, id, caption);
        action->setCheckable(true);
        action->setData(QString::fromLatin1(panel));
    }
    // The tool windows come with the report tree and the inspector.
    QAction *tree = AddCommand("NTree", 40836, "Object Tree", {}, TDesignerGlyph::Tree);
    tree->setCheckable(true);
    tree->setChecked(FSettings.RepToolbarTree);
    disabled(tree);
    QAction *insp = AddCommand("NInsp", 40837, "Object Inspector", QStringLiteral("F11"), TDesignerGlyph::Inspector);
    insp->setCheckable(true);
    insp->setChecked(FSettings.RepToolbarInsp);
    disabled(insp);

    QAction *gridShow = AddCommand("NGridShow", 40842, "&Show");
    gridShow->setCheckable(true);
    connect(gridShow, &QAction::triggered, this, [this](bool checked) {
        FSettings.ReportShowGrid = checked;
        ReportDesignerBox->SetShowGrid(checked);
    });
    auto *units = new QActionGroup(this);
    const std::tuple<const char *, int, const char *, int> unitItems[] = {{"N4Units", 40843, "&4 Units", 4},
                                                                          {"N8Units", 40844, "&8 Units", 8},
                                                                          {"N12Units", 40845, "&12 Units", 12}};
    for (const auto &[name, id, caption, size] : unitItems) {
        QAction *action = AddCommand(name, id, caption);
        action->setCheckable(true);
        action->setActionGroup(units);
        connect(action, &QAction::triggered, this, [this, size = size] {
            FSettings.ReportGridSize = size;
            ReportDesignerBox->SetGridSize(size);
        });
    }
    QAction *bandLabels = AddCommand("NBandLabels", 40851, "&Band Labels");
    bandLabels->setCheckable(true);
    connect(bandLabels, &QAction::triggered, this, [this](bool checked) {
        FSettings.ReportBandLabels = checked;
        // The engine draws the captions from its own switch.
        ShowBandLabels = checked;
        ReportDesignerBox->RedrawArea(darAll);
    });
    QAction *hints = AddCommand("NHints", 40852, "Object &Hints");
    hints->setCheckable(true);
    connect(hints, &QAction::triggered, this, [this](bool checked) {
        FSettings.ReportHints = checked;
        setAttribute(Qt::WA_AlwaysShowToolTips, checked);
    });
    auto *markers = new QActionGroup(this);
    const std::tuple<const char *, int, const char *, bool> markerItems[] = {{"NBlack", 40862, "&Standard", false},
                                                                             {"NInverse", 40863,
                                                                              "&Inversion of Background", true}};
    for (const auto &[name, id, caption, inverse] : markerItems) {
        QAction *action = AddCommand(name, id, caption);
        action->setCheckable(true);
        action->setActionGroup(markers);
        connect(action, &QAction::triggered, this, [this, inverse = inverse] {
            FSettings.ReportInverse = inverse;
            ReportDesignerBox->SetInvertSelectionPoints(inverse);
        });
    }
    disabled(AddCommand("NCreating", 40853, "Report &Creating Options..."));
    connect(AddCommand("NHelpTopic", 40872, "&Help"), &QAction::triggered, this,
            [this] { ShowHelp(QStringLiteral("report-builder")); });
}

void TRepFrm::CreateMenus()
{
    auto menu = [this](QMenu *parent, const char *name, int id, const char *caption) {
        QMenu *m = parent ? parent->addMenu(GetLngText(id, QString::fromLatin1(caption)))
                          : menuBar()->addMenu(GetLngText(id, QString::fromLatin1(caption)));
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto add = [this](QMenu *m, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (!*name)
                m->addSeparator();
            else
                m->addAction(Command(QString::fromLatin1(name)));
        }
    };
    QMenu *file = menu(nullptr, "NFile", 40801, "&File");
    add(file, {"NLoad1", "NSave1", "NSaveAs", "", "NReportSettings", "NPageSettings", "", "NPreview", "", "NExit"});
    QMenu *edit = menu(nullptr, "NEdit", 40811, "&Edit");
    add(edit, {"NUndo", "NRedo", "", "NCut1", "NCopy1", "NPaste1", "NDelete1", "NClearAll", ""});
    QMenu *recreate = menu(edit, "NRecreateReportMenu", 40818, "&Rebuild Report in Other Style");
    recreate->setIcon(DesignerGlyph(TDesignerGlyph::Rebuild));
    recreate->menuAction()->setEnabled(false);
    add(recreate, {"NModern", "NClassic", "NElegant", "NShadowed", "NRounded", "NGrayed"});
    add(edit, {"", "NSelectAll", "", "NFind", "NFindNext"});
    QMenu *options = menu(nullptr, "NOptions", 40831, "&Options");
    QMenu *toolbars = menu(options, "NToolBars", 40832, "Toolbars");
    add(toolbars, {"NStandard", "NFormat", "NLines", "NPalette", "NAlignment", "", "NTree", "NInsp"});
    connect(toolbars, &QMenu::aboutToShow, this, [this] { ToolbarChecks(); });
    QMenu *grid = menu(options, "NGrid", 40841, "&Grid");
    add(grid, {"NGridShow", "", "N4Units", "N8Units", "N12Units"});
    add(options, {"NBandLabels", "NHints"});
    QMenu *selection = menu(options, "NSelection", 40861, "&Selection Markers");
    add(selection, {"NBlack", "NInverse"});
    add(options, {"", "NCreating"});
    QMenu *help = menu(nullptr, "NHelp", 40871, "&Help");
    add(help, {"NHelpTopic"});
}

namespace {

// Puts a control at the end of a toolbar, standing side by side with the
// ones before it.
void appendToBar(TwzToolBar *bar, QWidget *control, int width, int height)
{
    int x = 8;
    for (QWidget *w : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != control && ControlAlign(w) == alLeft)
            x = qMax(x, w->geometry().right() + 1);
    control->setGeometry(x, 1, width, height);
    SetControlAlign(control, alLeft);
}

// The colour and line-style buttons are split buttons: their arrow opens
// the popup panel.
bool isSplitButton(const QString &name)
{
    return name == QLatin1String("FColorBtn") || name == QLatin1String("LColorBtn") || name == QLatin1String("ColorBtn")
           || name == QLatin1String("LStyleBtn");
}

QToolButton *barButton(TwzToolBar *bar, QAction *action)
{
    const bool split = isSplitButton(action->objectName());
    QToolButton *button = split ? new TSplitToolButton(bar) : new QToolButton(bar);
    button->setObjectName(action->objectName() + QStringLiteral("Button"));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::NoFocus);
    appendToBar(bar, button, split ? 36 : 24, 24);
    return button;
}

} // namespace

void TRepFrm::CreateToolBars()
{
    auto bar = [this](const char *name, int captionId, const char *caption) {
        QString title = GetLngText(captionId, QString::fromLatin1(caption));
        title.remove(title.indexOf(QLatin1Char('&')), title.contains(QLatin1Char('&')) ? 1 : 0);
        auto *toolbar = new TwzToolBar(ClientArea);
        toolbar->setObjectName(QString::fromLatin1(name));
        toolbar->SetCaption(title);
        toolbar->resize(100, 31);
        toolbar->OnCloseFloatWindow = [this](QObject *bar) { ToolbarChecks(qobject_cast<TwzToolBar *>(bar)); };
        return toolbar;
    };
    auto buttons = [this](TwzToolBar *toolbar, const auto &entries) {
        for (const ButtonEntry &entry : entries) {
            QAction *command = entry.command ? Command(QString::fromLatin1(entry.command)) : nullptr;
            auto *button = new QAction(DesignerGlyph(entry.glyph),
                                       GetLngText(entry.hintId, QString::fromLatin1(entry.hint)), toolbar);
            button->setObjectName(QString::fromLatin1(entry.name));
            if (command) {
                button->setEnabled(command->isEnabled());
                button->setVisible(command->isVisible());
                connect(command, &QAction::changed, button, [button, command] {
                    button->setEnabled(command->isEnabled());
                    button->setVisible(command->isVisible());
                });
                connect(button, &QAction::triggered, command, &QAction::trigger);
            } else {
                button->setEnabled(false);
            }
            QToolButton *tool = barButton(toolbar, button);
            tool->setVisible(button->isVisible());
        }
    };
    TwzToolBar *standard = bar("Panel1", 40833, "Standard");
    buttons(standard, standardButtons);
    if (auto *find = standard->findChild<QAction *>(QStringLiteral("FindBtn")))
        find->setText(find->text() + QStringLiteral("  (CTRL+F)"));
    TwzToolBar *lines = bar("Panel3", 40835, "Lines and Filling");
    buttons(lines, lineButtons);
    TwzToolBar *align = bar("AlignPanel", 40838, "Objects Alignment");
    buttons(align, alignButtons);
    TwzToolBar *format = bar("Panel2", 40834, "Format");
    auto *fontCombo = new QFontComboBox(format);
    fontCombo->setObjectName(QStringLiteral("FontCombo"));
    fontCombo->setToolTip(GetLngText(40453, QStringLiteral("Font")));
    fontCombo->setEnabled(false);
    appendToBar(format, fontCombo, 150, 22);
    auto *sizeCombo = new QComboBox(format);
    sizeCombo->setObjectName(QStringLiteral("FSizeCombo"));
    sizeCombo->setToolTip(GetLngText(40454, QStringLiteral("Font size")));
    sizeCombo->setEditable(true);
    for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        sizeCombo->addItem(QString::number(size));
    sizeCombo->setEnabled(false);
    appendToBar(format, sizeCombo, 50, 22);
    buttons(format, formatButtons);
    for (const char *name : {"BoldBtn", "ItalicBtn", "UnderlineBtn"})
        format->findChild<QAction *>(QString::fromLatin1(name))->setCheckable(true);
    CreateFormatting();

    // Standard, Lines and Filling and Alignment share the first row of the
    // top dock, Format has the second.
    int x = 0;
    for (TwzToolBar *toolbar : {standard, lines, align}) {
        toolbar->AdjustBounds();
        toolbar->DockTo(Dock, x, 0);
        x += toolbar->width();
    }
    format->AdjustBounds();
    format->DockTo(Dock, 0, 31);
    for (TwzToolBar *toolbar : {standard, lines, align, format})
        toolbar->AdjustBounds();
    Dock->AdjustBounds();

    for (const char *name : {"NStandard", "NFormat", "NLines", "NPalette", "NAlignment"}) {
        QAction *action = Command(QString::fromLatin1(name));
        const QString panel = action->data().toString();
        connect(action, &QAction::triggered, this, [this, panel](bool checked) {
            TwzToolBar *toolbar = ToolBar(panel);
            auto *dock = qobject_cast<TwzDock *>(toolbar->parentWidget());
            // A docked toolbar comes back at the far edge of its dock.
            if (checked && !toolbar->IsFloat() && dock)
                toolbar->AddToDock(dock);
            toolbar->SetIsVisible(checked);
            if (dock)
                dock->AdjustBounds();
        });
    }
}

void TRepFrm::CreatePalette()
{
    auto *palette = new TwzToolBar(ClientArea);
    palette->setObjectName(QStringLiteral("Panel4"));
    palette->SetCaption(GetLngText(40846, QStringLiteral("Object Palette")));
    palette->SetOrientation(doBoth);
    palette->resize(100, 31);
    palette->OnCloseFloatWindow = [this](QObject *bar) { ToolbarChecks(qobject_cast<TwzToolBar *>(bar)); };
    FPalette = new QButtonGroup(this);
    FPalette->setExclusive(true);

    UnselectBtn = new QToolButton(palette);
    UnselectBtn->setObjectName(QStringLiteral("UnselectBtn"));
    UnselectBtn->setIcon(DesignerGlyph(TDesignerGlyph::Arrow));
    UnselectBtn->setToolTip(GetLngText(40471, QStringLiteral("Remove Selection")));
    UnselectBtn->setCheckable(true);
    UnselectBtn->setChecked(true);
    UnselectBtn->setAutoRaise(true);
    UnselectBtn->setFocusPolicy(Qt::NoFocus);
    FPalette->addButton(UnselectBtn, -1);
    appendToBar(palette, UnselectBtn, 24, 24);
    connect(UnselectBtn, &QToolButton::clicked, this, &TRepFrm::UnselectBtnClick);

    const QString add = GetLngText(13, QStringLiteral("Add")) + QStringLiteral(":\n");
    for (const PaletteEntry &entry : paletteEntries) {
        auto *button = new QToolButton(palette);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setIcon(ObjectKindGlyph(entry.kind));
        button->setToolTip(add + GetLngText(entry.kindId, QString::fromLatin1(entry.kindName)));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        FPalette->addButton(button, int(entry.kind));
        appendToBar(palette, button, 24, 24);
        const TDesignKind kind = entry.kind;
        connect(button, &QToolButton::clicked, this, [this, kind] {
            ReportDesignerBox->SetAdding(true);
            ReportDesignerBox->SetAddType(kind);
        });
    }
    palette->AdjustBounds();
    palette->AddToDock(DockRight);
    palette->AdjustBounds();
    DockRight->AdjustBounds();
}

void TRepFrm::ToolbarChecks(const TwzToolBar *closing)
{
    // A float window being closed is still showing.
    for (const char *name : {"NStandard", "NFormat", "NLines", "NPalette", "NAlignment"}) {
        QAction *action = Command(QString::fromLatin1(name));
        const TwzToolBar *toolbar = ToolBar(action->data().toString());
        action->setChecked(toolbar != closing && toolbar->IsVisible());
    }
}

void TRepFrm::UnselectBtnClick()
{
    UnselectBtn->setChecked(true);
    ReportDesignerBox->SetAdding(false);
}

void TRepFrm::CreateStatusBar()
{
    const int widths[] = {200, 90, 26, 26, 26, 50};
    for (int i = 0; i < 6; ++i) {
        auto *panel = new QLabel(statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(i >= spColumns && i <= spConnection ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        panel->installEventFilter(this);
        statusBar()->addWidget(panel, i == spLast ? 1 : 0);
        FStatusPanels << panel;
    }
}

QLabel *TRepFrm::StatusPanel(int index) const
{
    return FStatusPanels.value(index);
}

void TRepFrm::CreateKeys()
{
    auto key = [this](const QString &sequence, auto handler) {
        auto *shortcut = new QShortcut(QKeySequence(sequence), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(QStringLiteral("Esc"), [this] {
        TDesignerActionType action;
        if (!ReportDesignerBox->InAction(action) && ReportDesignerBox->Adding())
            UnselectBtnClick();
        else if (ReportDesignerBox->InAction(action) && action == datAdding)
            UnselectBtnClick();
    });
    key(QStringLiteral("F1"), [this] { HelpKey(); });
    key(QStringLiteral("Ctrl+B"), [this] { ToggleFontStyle("BoldBtn"); });
    key(QStringLiteral("Ctrl+I"), [this] { ToggleFontStyle("ItalicBtn"); });
    key(QStringLiteral("Ctrl+U"), [this] { ToggleFontStyle("UnderlineBtn"); });
}

void TRepFrm::ToggleFontStyle(const char *button)
{
    QAction *action = ToolBar(QStringLiteral("Panel2"))->findChild<QAction *>(QString::fromLatin1(button));
    if (!action || !action->isEnabled())
        return;
    action->trigger();
}

void TRepFrm::HelpKey()
{
    if (TreeFrm->Tree()->hasFocus()) {
        ShowHelp(QStringLiteral("report-objects"));
        return;
    }
    const QString topic = DesignKindHelpTopic(ReportDesignerBox->AddType());
    if (ReportDesignerBox->Adding() && !topic.isEmpty())
        ShowHelp(topic);
    else
        ShowHelp(QStringLiteral("report-builder"));
}

void TRepFrm::ApplySettingsToMenus()
{
    Command(QStringLiteral("NBandLabels"))->setChecked(FSettings.ReportBandLabels);
    Command(QStringLiteral("NHints"))->setChecked(FSettings.ReportHints);
    setAttribute(Qt::WA_AlwaysShowToolTips, FSettings.ReportHints);
    Command(QStringLiteral("NGridShow"))->setChecked(FSettings.ReportShowGrid);
    Command(FSettings.ReportInverse ? QStringLiteral("NInverse") : QStringLiteral("NBlack"))->setChecked(true);
    const int grid = FSettings.ReportGridSize;
    Command(grid == 4    ? QStringLiteral("N4Units")
            : grid == 12 ? QStringLiteral("N12Units")
                         : QStringLiteral("N8Units"))
        ->setChecked(true);
}

QAction *TRepFrm::Command(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

TwzToolBar *TRepFrm::ToolBar(const QString &name) const
{
    // A floating toolbar lives in its float window, a child of this window.
    return findChild<TwzToolBar *>(name);
}

QToolButton *TRepFrm::PaletteButton(TDesignKind Kind) const
{
    return qobject_cast<QToolButton *>(FPalette->button(int(Kind)));
}

void TRepFrm::UpdateCaption()
{
    if (!FReport || FReport->TemplateFileName().isEmpty())
        return;
    QString caption = windowTitle();
    const qsizetype cut = caption.indexOf(QStringLiteral(" - "));
    if (cut >= 0)
        caption.truncate(cut);
    caption += QStringLiteral(" - ") + FReport->TemplateFileName();
    if (FReport->Modified())
        caption += QStringLiteral(" *");
    setWindowTitle(caption);
}

std::optional<QSize> TRepFrm::DefaultPrinterPageSize(bool landscape)
{
    TPrinter &printer = Printer();
    if (printer.Printers().isEmpty())
        return std::nullopt;
    if (const TDeviceMode *mode = printer.DeviceMode()) {
        const short orientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        if (mode->dmOrientation != orientation) {
            TDeviceMode changed = *mode;
            changed.dmOrientation = orientation;
            printer.SetDeviceMode(changed);
        }
    }
    UpdatePageMetrics();
    // A printer that reports no page size (no driver details) leaves the
    // page to the A4 default rather than to nothing.
    if (DefaultPageWidthPix <= 0 || DefaultPageHeightPix <= 0)
        return std::nullopt;
    return QSize(DefaultPageWidthPix, DefaultPageHeightPix);
}

void TRepFrm::UpdatePageSize()
{
    if (!FReport)
        return;
    const bool landscape = FReport->PageOptions()->Landscape();
    std::optional<QSize> printerPage;
    try {
        printerPage = PrinterPageSize ? PrinterPageSize(landscape) : std::nullopt;
    } catch (const std::exception &e) {
        // Without a printer the designer still opens, on an A4 page.
        printerPage.reset();
        if (ShowError)
            ShowError(GetLngText(23, QStringLiteral("Printer initialization error.")) + QLatin1Char('\n')
                      + GetLngText(22, QStringLiteral("Message:")) + QStringLiteral("\n\n")
                      + QString::fromUtf8(e.what()));
    }
    if (printerPage) {
        PageW = printerPage->width();
        PageH = printerPage->height();
    } else {
        PageW = int(std::lround(210.0 * ScreenPixelsPerInchX / 25.4));
        PageH = int(std::lround(297.0 * ScreenPixelsPerInchY / 25.4));
        if (landscape)
            std::swap(PageW, PageH);
    }
    FReport->Sizing(PageW, PageH);
    ReportDesignerBox->SetPageWidth(PageW);
    ReportDesignerBox->SetPageHeight(PageH);
}

void TRepFrm::UpdateControls()
{
    UpdateCaption();
    UpdateTree();
    UpdatePageSize();
}

void TRepFrm::UpdateReportState()
{
    UpdateCaption();
    UpdateColState();
    Command(QStringLiteral("NSave1"))->setEnabled(FReport && FReport->Modified());
    Command(QStringLiteral("NUndo"))->setEnabled(FReport && FReport->CanUndo());
    Command(QStringLiteral("NRedo"))->setEnabled(FReport && FReport->CanRedo());
}

void TRepFrm::UpdateColState()
{
    for (int panel : {spColumns, spModified, spConnection})
        FStatusPanels[panel]->setPixmap(StatusBitmap(panel));
}

QPixmap TRepFrm::StatusBitmap(int panel) const
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    switch (panel) {
    case spColumns: {
        const bool on = FReport && FReport->ReportOptions()->EnableColumns();
        const QColor colour = on ? QColor(0x00, 0x80, 0x00) : QColor(0x80, 0x80, 0x80);
        for (int x : {1, 6, 11})
            painter.fillRect(x, 2, 4, 12, colour);
        break;
    }
    case spModified:
        if (FReport && FReport->Modified()) {
            painter.setBrush(QColor(0xC0, 0x00, 0x00));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(2, 2, 12, 12);
        }
        break;
    case spConnection: {
        const bool active = DataSetActive && DataSetActive();
        painter.fillRect(2, 4, 12, 8, active ? QColor(0x00, 0xA0, 0x00) : QColor(0xA0, 0xA0, 0xA0));
        break;
    }
    default: break;
    }
    return pixmap;
}

void TRepFrm::UpdateStatusPosition()
{
    TWZPrintable *object = ReportDesignerBox->SelectedObject();
    // Bands and the report have no position of their own.
    const TDesignKind kind = DesignKindOf(object);
    if (kind == TDesignKind::None || kind == TDesignKind::Band) {
        FStatusPanels[spPosition]->clear();
        return;
    }
    FStatusPanels[spPosition]->setText(
        QString::asprintf("%7.2f:%7.2f", double(object->LeftMM()), double(object->TopMM())));
}

QString TRepFrm::StatusHint(int panel) const
{
    QString hint;
    switch (panel) {
    case spPosition:
        if (!FStatusPanels[spPosition]->text().isEmpty())
            hint = GetLngText(40447, QStringLiteral("Position in mm"));
        break;
    case spColumns:
        hint = FReport && FReport->ReportOptions()->EnableColumns()
                   ? GetLngText(40074, QStringLiteral("Column processing enabled"))
                   : GetLngText(40075, QStringLiteral("Column processing disabled"));
        break;
    case spModified:
        if (FReport && FReport->Modified())
            hint = GetLngText(164, QStringLiteral("Modified"));
        break;
    case spConnection:
        hint = DataSetActive && DataSetActive() ? GetLngText(165, QStringLiteral("Connected"))
                                                : GetLngText(166, QStringLiteral("Disconnected"));
        break;
    default: break;
    }
    return hint;
}

void TRepFrm::ShowStatusHint(int panel, QPoint globalPos)
{
    const QString hint = StatusHint(panel);
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, hint, FStatusPanels[panel]);
}

bool TRepFrm::eventFilter(QObject *watched, QEvent *event)
{
    const int panel = int(FStatusPanels.indexOf(qobject_cast<QLabel *>(watched)));
    if (panel >= 0) {
        if (event->type() == QEvent::ToolTip) {
            ShowStatusHint(panel, static_cast<QHelpEvent *>(event)->globalPos());
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick && panel == spConnection) {
            if (ToggleDataSet)
                ToggleDataSet();
            UpdateColState();
            return true;
        }
        return false;
    }
    if (watched == ReportDesignerBox->viewport() && event->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(
            this, [this] { UpdateStatusPosition(); }, Qt::QueuedConnection);
    if (watched == ReportDesignerBox && event->type() == QEvent::Wheel && !ReportDesignerBox->hasFocus())
        ReportDesignerBox->setFocus(Qt::MouseFocusReason);
    return QMainWindow::eventFilter(watched, event);
}

void TRepFrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (FClosed || Loading || FShown)
        return;
    FShown = true;
    ReadPlacement();
    ToolbarChecks();
    Loading = true;
    ShowToolForms();
    if (ApplyPageOptionsToPrinter)
        ApplyPageOptionsToPrinter();
    if (!Loading) {
        // The printer's choice was cancelled while loading: the window
        // closes again once it has shown.
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(QEvent::User + WM_CLOSE_DESIGNER)));
        return;
    }
    UpdateControls();
    UpdateColState();
    UpdateReportState();
    ReportDesignerBox->SelectReport();
    Loading = false;
    ReportDesignerBox->UpdateSelectRect();
    if (FReport)
        FReport->LoadBuilder();
    const int opened = FSettings.DesignerOpenCount++;
    if (opened == 0)
        ShowHelp(QStringLiteral("working-with-report-template"));
}

void TRepFrm::customEvent(QEvent *event)
{
    if (event->type() == QEvent::Type(QEvent::User + WM_CLOSE_DESIGNER)) {
        close();
        return;
    }
    QMainWindow::customEvent(event);
}

void TRepFrm::closeEvent(QCloseEvent *event)
{
    if (FReport)
        FReport->UnloadBuilder();
    if (FShown)
        WritePlacement();
    HideToolForms();
    Inspector->EndInspectorEdit();
    ReportDesignerBox->DeSelectAll();
    FClosed = true;
    FShown = false;
    QMainWindow::closeEvent(event);
}

void TRepFrm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (FResizing)
        return;
    if (!FStatusPanels.isEmpty())
        FStatusPanels[spText]->setFixedWidth(qMax(1, width() / 3));
}

void TRepFrm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !FShown || FResizing)
        return;
    // A minimised designer takes its tool windows with it.
    if (isMinimized())
        HideToolForms();
    else
        ShowToolForms();
}

void TRepFrm::ShowToolForms()
{
    if (!isVisible())
        return;
    if (TreeFrm->isHidden() && Command(QStringLiteral("NTree"))->isChecked())
        ShowTreeFrm();
    if (InspFrm->isHidden() && Command(QStringLiteral("NInsp"))->isChecked())
        ShowInspFrm();
}

void TRepFrm::ShowInspFrm()
{
    if (LeftDockPanel->IsDocked(InspFrm) && (LeftDockPanel->isHidden() || LeftDockPanel->width() == 0))
        ShowDockPanel(LeftDockPanel, true, InspFrm);
    else
        InspFrm->show();
}

void TRepFrm::CreateInspector()
{
    InspFrm = new TInspFrm(this);
    InspFrm->hide();
    LeftDockPanel->AddDockable(InspFrm);
    InspFrm->Grip()->SetSite(LeftDockPanel);
    InspFrm->OnHelp = [this](const QString &topic) { ShowHelp(topic); };
    QAction *insp = Command(QStringLiteral("NInsp"));
    insp->setEnabled(true);
    connect(insp, &QAction::triggered, this, [this](bool checked) {
        if (checked)
            ShowInspFrm();
        else
            InspFrm->close();
    });
    InspFrm->OnShown = [this] {
        Command(QStringLiteral("NInsp"))->setChecked(true);
        if (InspFrm->Docked() && (LeftDockPanel->isHidden() || LeftDockPanel->width() == 0))
            ShowDockPanel(LeftDockPanel, true, nullptr);
    };
    InspFrm->OnClosed = [this] {
        if (!FHidingToolForms)
            Command(QStringLiteral("NInsp"))->setChecked(false);
        // The panel stays while another docked window shows.
        if (InspFrm->Docked() && LeftDockPanel->VisibleDockClientCount() == 0)
            ShowDockPanel(LeftDockPanel, false, nullptr);
    };
    InspFrm->OnFloatAfterClose = [this](QPoint topLeft) {
        LeftDockPanel->RemoveClient(InspFrm);
        LeftDockPanelUnDock(InspFrm);
        FloatToolWindow(InspFrm, topLeft);
    };
    // "View as form" runs the report settings command while it can run.
    QAction *settingsCommand = Command(QStringLiteral("NReportSettings"));
    InspFrm->FormBtn->setEnabled(settingsCommand && settingsCommand->isEnabled());
    if (settingsCommand) {
        connect(settingsCommand, &QAction::changed, InspFrm,
                [this, settingsCommand] { InspFrm->FormBtn->setEnabled(settingsCommand->isEnabled()); });
        // The report node shows the report face, the data-source and page
        // nodes the page face.
        connect(InspFrm->FormBtn, &QPushButton::clicked, this, [this] {
            Command(AbsIndex == 0 ? QStringLiteral("NReportSettings") : QStringLiteral("NPageSettings"))->trigger();
        });
    }
    // A value typed and not confirmed goes to the objects it was typed for.
    ReportDesignerBox->BeforeChangeSelection = [this](QObject *) {
        if (!Loading)
            Inspector->EndInspectorEdit();
    };
}

void TRepFrm::ShowTreeFrm()
{
    // Docked in an empty panel, the tree brings the panel with it.
    if (LeftDockPanel->IsDocked(TreeFrm) && (LeftDockPanel->isHidden() || LeftDockPanel->width() == 0))
        ShowDockPanel(LeftDockPanel, true, TreeFrm);
    else
        TreeFrm->show();
}

void TRepFrm::HideToolForms()
{
    // The menu keeps the tool windows' checks: they come back with the window.
    FHidingToolForms = true;
    TreeFrm->close();
    InspFrm->close();
    FHidingToolForms = false;
}

void TRepFrm::ResetOpeningCount()
{
    repPlacement::openings = 0;
}

QRect TRepFrm::NormalBounds() const
{
    return isMaximized() || isMinimized() ? normalGeometry() : geometry();
}

void TRepFrm::ReadPlacement()
{
    using namespace repPlacement;
    TRegistryKey key(SettingsFile);
    const QRect current = NormalBounds();
    const int left = key.ReadInteger(kPlacement, QStringLiteral("RBuilderLeft"), current.x());
    const int top = key.ReadInteger(kPlacement, QStringLiteral("RBuilderTop"), current.y());
    const int right = key.ReadInteger(kPlacement, QStringLiteral("RBuilderRight"), current.x() + current.width());
    const int bottom = key.ReadInteger(kPlacement, QStringLiteral("RBuilderBottom"), current.y() + current.height());
    const bool maximized = key.ReadBool(kPlacement, QStringLiteral("RBuilderMaximized"), false);
    const qint64 w = qint64(right) - left;
    const qint64 h = qint64(bottom) - top;
    QRect bounds = w > 0 && h > 0 && w <= INT_MAX && h <= INT_MAX ? QRect(left, top, int(w), int(h)) : current;

    // Only the first opening of a run follows the main window to its monitor,
    // where the window's frame fills the work area.
    if (openings++ == 0) {
        const QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
        const int mine = MonitorFromRect(bounds);
        const int mainMonitor = main ? MonitorFromRect(main->geometry()) : mine;
        if (mine != mainMonitor || mine < 0) {
            const int target = mainMonitor >= 0 ? mainMonitor : PrimaryMonitor();
            if (target >= 0) {
                const QRect frame = frameGeometry();
                const QRect inner = geometry();
                bounds = Monitors().at(target).WorkArea.adjusted(inner.left() - frame.left(), inner.top() - frame.top(),
                                                                 inner.right() - frame.right(),
                                                                 inner.bottom() - frame.bottom());
            }
        }
    }

    // The inspector's data offset has no visible control, only its setting.
    InspFrm->OffsetCheck->setChecked(key.ReadBool(QStringLiteral("Settings"), QStringLiteral("Data Offset"), false));

    // The toolbars and the tool windows.
    QSettings *store = key.Store();
    if (store) {
        for (const char *name : toolBarNames)
            if (TwzToolBar *toolbar = ToolBar(QString::fromLatin1(name)))
                LoadToolBarLayout(toolbar, *store);
        for (TwzDock *dock : {Dock, DockLeft, DockBottom, DockRight})
            dock->AdjustBounds();
        bool visible = true;
        const QRect treeBounds = TreeFrm->geometry();
        LoadToolWindowLayout(TreeFrm, *store, visible);
        // A docked size means nothing to the floating window.
        if (TreeFrm->width() < TreeFrm->minimumWidth() || TreeFrm->height() < TreeFrm->minimumHeight())
            TreeFrm->setGeometry(treeBounds);
        Command(QStringLiteral("NTree"))->setChecked(visible);
        bool inspVisible = true;
        const QRect inspBounds = InspFrm->geometry();
        LoadToolWindowLayout(InspFrm, *store, inspVisible);
        if (InspFrm->width() < InspFrm->minimumWidth() || InspFrm->height() < InspFrm->minimumHeight())
            InspFrm->setGeometry(inspBounds);
        Command(QStringLiteral("NInsp"))->setChecked(inspVisible);
    }

    // The left panel's zones, then its width.
    bool loaded = false;
    int panelWidth = 0;
    const int size = key.ReadInteger(kPlacement, QStringLiteral("ReportLeftDockSize"), 0);
    if (size > 4) {
        const QByteArray hex = key.ReadString(kPlacement, QStringLiteral("ReportLeftDock"), QString()).toLatin1();
        const bool isHex = hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [](char c) {
                               return std::isxdigit(static_cast<unsigned char>(c));
                           });
        const QByteArray bytes = isHex ? QByteArray::fromHex(hex) : QByteArray();
        // A size that does not match the bytes, or zones that do not parse,
        // load nothing: the defaults below apply.
        if (bytes.size() == size && LeftDockPanel->LoadLayout(bytes.left(size - 4))) {
            loaded = true;
            panelWidth = qFromLittleEndian<qint32>(bytes.constData() + size - 4);
            const bool anyVisible = DockedToolWindowShown();
            if (panelWidth < VSplitter->MinSize() && !LeftDockPanel->DockClients().isEmpty() && anyVisible)
                panelWidth = VSplitter->MinSize();
            panelWidth = qMax(0, panelWidth);
        }
    }

    FResizing = true;
    if (!loaded) {
        const QRect screen = PrimaryMonitor() >= 0 ? Monitors().at(PrimaryMonitor()).Bounds : QRect(0, 0, 1024, 768);
        bounds = QRect(80, 60, screen.width() / 6 * 5, screen.height() / 6 * 5);
    }
    setGeometry(bounds);
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    FResizing = false;
    // The restored size is a resize too: panel 0 takes its third of it.
    if (!FStatusPanels.isEmpty())
        FStatusPanels[spText]->setFixedWidth(qMax(1, width() / 3));

    // A floating tree off this window's monitor comes onto it.
    const int monitor = MonitorFromRect(NormalBounds());
    if (monitor >= 0 && !TreeFrm->Docked() && MonitorFromRect(TreeFrm->geometry()) != monitor) {
        const QRect area = Monitors().at(monitor).Bounds;
        TreeFrm->setGeometry(area.left(), area.top(), area.width() / 4, area.height() / 3);
    }

    if (loaded) {
        // No tool window to show: the panel waits at no width until one is.
        SetLeftPanelWidth(DockedToolWindowShown() ? panelWidth : 0);
    } else if (LeftDockPanel->DockClients().isEmpty()) {
        // The tree docks at the top of the panel and the inspector below
        // it, the panel as wide as the inspector's smallest.
        LeftDockPanel->DockClient(TreeFrm, nullptr, TDockSide::Top);
        LeftDockPanel->DockClient(InspFrm, TreeFrm, TDockSide::Bottom);
        SetLeftPanelWidth(DockedToolWindowShown() ? InspFrm->minimumWidth() + 4 : 0);
    }
}

bool TRepFrm::DockedToolWindowShown() const
{
    return (Command(QStringLiteral("NTree"))->isChecked() && LeftDockPanel->IsDocked(TreeFrm))
           || (Command(QStringLiteral("NInsp"))->isChecked() && LeftDockPanel->IsDocked(InspFrm));
}

void TRepFrm::SetLeftPanelWidth(int width)
{
    LeftDockPanel->resize(width, LeftDockPanel->height());
    LeftDockPanel->setVisible(width > 0);
    VSplitter->setVisible(width > 0);
    AlignControls(ClientArea);
}

void TRepFrm::WritePlacement()
{
    using namespace repPlacement;
    TRegistryKey key(SettingsFile);
    const QRect normal = NormalBounds();
    key.WriteInteger(kPlacement, QStringLiteral("RBuilderLeft"), normal.x());
    key.WriteInteger(kPlacement, QStringLiteral("RBuilderTop"), normal.y());
    key.WriteInteger(kPlacement, QStringLiteral("RBuilderRight"), normal.x() + normal.width());
    key.WriteInteger(kPlacement, QStringLiteral("RBuilderBottom"), normal.y() + normal.height());
    key.WriteBool(kPlacement, QStringLiteral("RBuilderMaximized"), isMaximized());
    key.WriteBool(QStringLiteral("Settings"), QStringLiteral("Data Offset"), InspFrm->OffsetCheck->isChecked());
    if (QSettings *store = key.Store()) {
        SaveToolWindowLayout(TreeFrm, *store);
        SaveToolWindowLayout(InspFrm, *store);
        for (const char *name : toolBarNames)
            if (TwzToolBar *toolbar = ToolBar(QString::fromLatin1(name))) {
                SaveToolBarLayout(toolbar, *store);
                if (toolbar->IsFloat())
                    toolbar->SetIsVisible(false);
            }
    }
    QByteArray bytes = LeftDockPanel->SaveLayout();
    const qint32 width = LeftDockPanel->isHidden() ? 0 : LeftDockPanel->width();
    char widthBytes[4];
    qToLittleEndian<qint32>(width, widthBytes);
    bytes.append(widthBytes, 4);
    key.WriteInteger(kPlacement, QStringLiteral("ReportLeftDockSize"), int(bytes.size()));
    key.WriteString(kPlacement, QStringLiteral("ReportLeftDock"), QString::fromLatin1(bytes.toHex().toUpper()));
    key.Flush();
}

bool TRepFrm::LeftDockPanelGetSiteInfo(QWidget *DockClient) const
{
    return LeftDockPanel->CanDock(DockClient);
}

bool TRepFrm::LeftDockPanelDockOver(QWidget *Source, QPoint GlobalPos, QRect &DockRect) const
{
    if (!LeftDockPanelGetSiteInfo(Source))
        return false;
    // The panel's place in the client area, also while it has no width.
    const int x = DockLeft->isHidden() ? 0 : DockLeft->geometry().right() + 1;
    const int y = Dock->isHidden() ? 0 : Dock->geometry().bottom() + 1;
    const int bottom = DockBottom->isHidden() ? ClientArea->height() : DockBottom->geometry().top();
    const int width = qMin(TreeFrm->width(), ClientArea->width() / 4);
    DockRect = QRect(ClientArea->mapToGlobal(QPoint(x, y)), QSize(width, qMax(0, bottom - y)));
    QRect hit = DockRect;
    if (!LeftDockPanel->isHidden())
        hit = hit.united(QRect(LeftDockPanel->mapToGlobal(QPoint(0, 0)), LeftDockPanel->size()));
    return hit.contains(GlobalPos);
}

void TRepFrm::LeftDockPanelDockDrop(QWidget *Source, QPoint GlobalPos)
{
    TDockSide side = TDockSide::Bottom;
    QWidget *target = LeftDockPanel->DropTarget(GlobalPos, Source, side);
    if (LeftDockPanel->IsDocked(Source) && !target)
        return;
    const QSize floatingSize = Source->size();
    LeftDockPanel->DockClient(Source, target, side);
    Source->resize(floatingSize);
    Source->show();
    if (LeftDockPanel->DockClients().size() == 1)
        ShowDockPanel(LeftDockPanel, true, nullptr);
    LeftDockPanel->ResetBounds();
}

void TRepFrm::LeftDockPanelUnDock(QWidget *)
{
    if (LeftDockPanel->DockClients().isEmpty())
        ShowDockPanel(LeftDockPanel, false, nullptr);
}

void TRepFrm::FloatToolWindow(QWidget *ToolWindow, QPoint TopLeft)
{
    const QSize size = ToolWindow->size();
    ToolWindow->setParent(this, Qt::Tool);
    ToolWindow->setGeometry(QRect(TopLeft, size.expandedTo(ToolWindow->minimumSize())));
    ToolWindow->show();
}

void TRepFrm::ShowDockPanel(QWidget *APanel, bool MakeVisible, QWidget *Client)
{
    if (APanel != LeftDockPanel)
        return;
    if (!MakeVisible && LeftDockPanel->VisibleDockClientCount() > 1)
        return;
    if (!MakeVisible) {
        SetLeftPanelWidth(0);
        return;
    }
    SetLeftPanelWidth(qMax(1, qMin(TreeFrm->width(), ClientArea->width() / 4)));
    if (Client)
        Client->show();
}

void TRepFrm::DropFiles(const QStringList &files)
{
    for (const QString &file : files) {
        if (!file.endsWith(QStringLiteral(".dtt"), Qt::CaseInsensitive))
            continue;
        activateWindow();
        // A dropped template replaces the report like Open: a modified
        // one is offered for saving first, and Cancel keeps it.
        CallHandler([&] {
            if (!Main.CheckReportToSave || Main.CheckReportToSave(true))
                LoadTemplate(file);
        });
        return;
    }
}

// --- undo and redo ----------------------------------------------------------

QList<const QObject *> TRepFrm::CurrentNodeComponents() const
{
    QTreeWidgetItem *current = TreeFrm->Tree()->currentItem();
    if (!current || !FReport)
        return {};
    if (current == TreeFrm->Tree()->topLevelItem(0))
        return {FReport, FReport->ReportOptions()};
    if (current == TreeFrm->Tree()->topLevelItem(0)->child(0))
        return {FReport->DataOptions()};
    if (current == TreeFrm->PageNode())
        return {FReport->PageOptions()};
    if (TWZPrintable *object = GetObjectFromNode(current))
        return {object};
    return {};
}

void TRepFrm::RefreshRowsFromUndoData(const TwzUndoRedoChange &Change, const QList<const QObject *> &Current,
                                      TUndoFollowUps &FollowUps)
{
    if (Change.Kind == urcCreateDeleteObject) {
        FollowUps |= TUndoFollowUp::PageSize | TUndoFollowUp::Redraw | TUndoFollowUp::Tree;
        return;
    }
    if (Change.Kind == urcChangeDatasetTypeProperty || Change.Kind == urcChangeDataSourceTypeProperty)
        return;
    const TUndoReadBack readBack = UndoReadBackOf(Change.PropertyName);
    if (!readBack.Known)
        return;
    FollowUps |= readBack.FollowUps;
    QObject *component = Change.Component.data();
    // The inspector shows the current node's object: only its rows read back.
    const bool selected = component && Current.contains(component);
    if (selected)
        for (TPropertyId id : readBack.Rows)
            Inspector->ReadRowBack(id);
    auto *printable = qobject_cast<TWZPrintable *>(component);
    if (readBack.FollowUps.testFlag(TUndoFollowUp::Visibility)) {
        if (QTreeWidgetItem *node = printable ? GetNodeFromObject(printable) : nullptr)
            TTreeFrm::SetStateIndex(node, printable->Visible() ? 2 : 1);
    } else if (readBack.FollowUps.testFlag(TUndoFollowUp::Rename)) {
        // The tree shows names: it follows at once, and the renamed object
        // is selected again under its name.
        UpdateTree();
        if (selected && printable && ReportDesignerBox->IsObjectSelected(printable)) {
            ReportDesignerBox->RemoveObjectFromSelection(printable);
            ReportDesignerBox->SelectReportObject(printable, !ReportDesignerBox->SelectedObjects().isEmpty());
        }
    }
}

void TRepFrm::ReportUndoRedo(QObject *, const TwzUndoRedoChanges &Changes)
{
    TUndoFollowUps followUps;
    const QList<const QObject *> current = CurrentNodeComponents();
    for (const TwzUndoRedoChange &change : Changes)
        RefreshRowsFromUndoData(change, current, followUps);
    if (followUps.testFlag(TUndoFollowUp::Printer)) {
        if (ApplyPageOptionsToPrinter)
            ApplyPageOptionsToPrinter();
        UpdatePageMetrics();
    }
    if (followUps.testFlag(TUndoFollowUp::PageSize)) {
        UpdatePageSize();
        update();
    }
    if (followUps.testFlag(TUndoFollowUp::Redraw))
        ReportDesignerBox->RedrawArea(darAll);
    if (followUps.testFlag(TUndoFollowUp::Tree))
        UpdateTree();
    // The toolbars follow every undo and redo, whatever node is selected
    // and whatever the step touched.
    UpdateFormatControls();
    UpdateReportState();
}

void TRepFrm::TreeStateClick(QTreeWidgetItem *node)
{
    TWZPrintable *object = GetObjectFromNode(node);
    if (!object)
        return;
    if (!ReportDesignerBox->IsObjectSelected(object))
        ReportDesignerBox->SelectReportObject(object, false);
    Inspector->ApplyPropertyValue(TPropertyId::Visible, BoolToYesNoText(TTreeFrm::StateIndex(node) == 1));
}

// --- inspector ------------------------------------------------------------------

TPropertyValues TRepFrm::Values() const
{
    return TPropertyValues(FReport, UserFormatSettings);
}

TDesignKind TRepFrm::CurrentNodeKind() const
{
    switch (AbsIndex) {
    case 1: return TDesignKind::DataSource;
    case 2: return TDesignKind::Page;
    default: return ShowsObjects() ? ReportDesignerBox->SelectType().Kind : TDesignKind::Report;
    }
}

void TRepFrm::PageOptionsChanged()
{
    if (ApplyPageOptionsToPrinter)
        ApplyPageOptionsToPrinter();
    UpdatePageMetrics();
    UpdatePageSize();
    update();
}

bool TRepFrm::Execute()
{
    setWindowModality(Qt::ApplicationModal);
    FClosed = false;
    show();
    QEventLoop loop;
    // The loop ends once the window is closed and hidden.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (!FClosed && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return FPreviewRequested;
}

} // namespace tabulix
