/*
 * Builds the report designer's window and keeps its views in step with the report. Changes to the
 * report arrive through FollowStep and changes of selection through the surface's OnSelectObject,
 * and from there reach the tree, the inspector and the status bar; a click in the tree goes to the
 * surface first. The first showing restores the placement and fills the views under the Loading
 * flag, and closing writes the placement back. Loading, FShown, FClosed, FResizing and
 * FHidingToolForms keep handlers from answering events that the window causes itself.
 */
#include "app/designer/Rep.h"

#include "app/designer/DesignerDocking.h"
#include "app/designer/DesignerModalSteps.h"
#include "app/designer/RepDockPanel.h"
#include "app/designer/RepEditCommands.h"
#include "app/designer/RepFormatting.h"
#include "app/designer/RepPopupPanel.h"
#include "app/designer/RepSurfaceEvents.h"
#include "app/designer/RepTemplateCommands.h"
#include "app/designer/RepTree.h"
#include "app/designer/editors/RepProp.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzDesignerTransaction.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/preview/repview.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/graphics/Printer.h"
#include "wzcommon/controls/wzAlign.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPageFile.h"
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
#include <QFontMetrics>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tabulix {

namespace {

// The values index FStatusPanels and follow the order of the widths in CreateStatusBar, so a new
// panel needs the same position in both.
enum StatusPanel { spText = 0, spPosition = 1, spColumns = 2, spModified = 3, spConnection = 4, spLast = 5 };

// The position panel's text: left and top in millimetres.
QString positionText(double left, double top)
{
    // Both numbers are right-aligned in seven characters with two decimals: 12.5 and 100 give "
    // 12.50: 100.00".
    return QString::asprintf("%7.2f:%7.2f", left, top);
}

// Whether a step changes the report's options (the page among them) or
// which objects there are, rather than only objects' properties.
bool changesOptions(const TwzReportStep &step)
{
    // A property change whose component is gone counts for nothing here; a living component that
    // is no TWZPrintable stands for the options.
    return std::any_of(step.Changes.cbegin(), step.Changes.cend(), [](const TwzUndoRedoChange &change) {
        return change.Kind == urcCreateDeleteObject
               || (change.Component && !qobject_cast<TWZPrintable *>(change.Component.data()));
    });
}

} // namespace

// The order of the steps matters: the docks and the surface are handed to the formatting, and the
// tree, formatting and modal steps in turn to the template and edit commands, as references that
// must already point to something.
TRepFrm::TRepFrm(TWZReport *report, TMainSettings &settings, QWidget *parent)
    : QMainWindow(parent), FReport(report), FSettings(settings)
{
    setObjectName(QStringLiteral("RepFrm"));
    // Closing only hides the window, since Execute still reads its members after the loop has
    // ended.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(549, 360);
    resize(603, 442);
    setAcceptDrops(true);
    ShowHelp = [](const QString &topic) { ShowHelpTopic(topic); };

    FCommands = new TDesignerCommands(this);
    FDocking = std::make_unique<TDesignerDocking>(*this, *FCommands, *this);
    ReportDesignerBox = new TwzReportDesignerBox(FDocking->ClientArea());
    ReportDesignerBox->setObjectName(QStringLiteral("ReportDesignerBox"));
    SetControlAlign(ReportDesignerBox, alClient);
    Inspector = std::make_unique<TInspectorOperations>();
    Inspector->Owner = this;
    SettingsFile = SettingsStoreFile(AppEnvironment().MajorVersion);
    // Held as a replaceable function; when none is set, UpdatePageSize takes the page from the
    // template's options.
    PrinterPageSize = &TRepFrm::DefaultPrinterPageSize;
    ShowError = [](const QString &text) { ShowErrorMessage(text); };
    ReportDesignerBox->SetScrollCoef(1);
    ReportDesignerBox->SetShowGrid(FSettings.ReportShowGrid);
    ReportDesignerBox->SetInvertSelectionPoints(FSettings.ReportInverse);
    ReportDesignerBox->SetGridSize(FSettings.ReportGridSize);
    ShowBandLabels = FSettings.ReportBandLabels;

    // The position in this list is the band index that TTreeFrm::DisplayOrder refers to when
    // CreateTree names the band nodes, so moving an entry would give nodes the wrong names.
    const std::pair<int, const char *> bandNames[] = {{40404, "Page header"},    {40405, "Report title"},
                                                      {40406, "Column header"},  {40407, "Group 1 header"},
                                                      {40408, "Data"},           {40409, "Group 1 totals"},
                                                      {40410, "Page totals"},    {40411, "Totals"},
                                                      {40412, "Page footer"},    {40413, "Group 2 header"},
                                                      {40414, "Group 3 header"}, {40415, "Group 2 totals"},
                                                      {40416, "Group 3 totals"}};
    for (const auto &[id, text] : bandNames)
        ReportDesignerBox->BandNames << GetLngText(id, QString::fromLatin1(text));
    // The surface names kinds in this order.
    for (TDesignKind kind :
         {TDesignKind::Page, TDesignKind::Band, TDesignKind::Label, TDesignKind::DBText, TDesignKind::Expression,
          TDesignKind::Image, TDesignKind::DBImage, TDesignKind::Shape, TDesignKind::FileText, TDesignKind::FileImage,
          TDesignKind::FileIcon, TDesignKind::CheckBox, TDesignKind::DBCheckBox})
        ReportDesignerBox->ObjectTypeNames << DesignKindCaption(kind);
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
    const TFontBoxes fontBoxes = CreateToolBars();
    CreatePalette();
    Formatting = new TDesignerFormatting(*this, *FCommands, *ReportDesignerBox, *FDocking, *this, *this, fontBoxes);
    CreateStatusBar();
    CreateKeys();
    CreateTree();
    CreateInspector();
    ApplySettingsToMenus();
    // The modal steps keep a reference to Main, so handlers put into it after construction still
    // take effect.
    ModalSteps = new TDesignerModalSteps(*this, Main);
    FTemplateCommands = std::make_unique<TDesignerTemplateCommands>(*this, *FCommands, *ReportDesignerBox, *TreeFrm,
                                                                    *this, *this, *Formatting, *ModalSteps, Main,
                                                                    FSettings);
    FEditCommands = std::make_unique<TDesignerEditCommands>(*this, *FCommands, *ReportDesignerBox, *TreeFrm, *this,
                                                            *this, *Formatting, *FTemplateCommands);

    SurfaceEvents = std::make_unique<TDesignerSurfaceEvents>(*this, *FCommands, *ReportDesignerBox, *this, *this);
    ReportDesignerBox->AfterAddingObject = [this](QObject *) {
        // Read before the arrow button is checked, so that the surface events receive the type
        // just placed, whatever the palette does to it next.
        const TDesignKind added = ReportDesignerBox->AddType();
        UnselectBtn->setChecked(true);
        UpdateStatusPosition();
        SurfaceEvents->AfterAddingObject(added);
    };
    ReportDesignerBox->OnDefaultAction = [this](QObject *, TWZPrintable *Obj, const QString &) {
        SurfaceEvents->DefaultAction(Obj);
    };
    // The tree already follows the deletion's step: the node after the
    // deleted one is selected.
    ReportDesignerBox->OnDeleteSelection = [this](QObject *, TWZPrintable *Next) {
        // Without a next object, or without a node for it, the tree's current node is left alone.
        if (QTreeWidgetItem *node = Next ? TreeFrm->GetNodeFromObject(Next) : nullptr)
            TreeClicked(node);
    };
    ReportDesignerBox->SetAcceptFiles(true);
    ReportDesignerBox->OnDropFiles = [this](QObject *, int, int, const QStringList &files) { DropFiles(files); };
    ReportDesignerBox->OnSelectObject = [this](QObject *, TWZPrintable *, bool, bool IsDataSource, bool IsPage,
                                               bool LeftMargin, bool RightMargin, bool TopMargin, bool BottomMargin) {
        if (IsDataSource || IsPage) {
            // Without the blocker, setting the current item would come back through
            // currentItemChanged and TreeClicked and select on the surface a second time.
            const QSignalBlocker blocker(TreeFrm->Tree());
            TreeFrm->Tree()->clearSelection();
            QTreeWidgetItem *node = IsPage ? TreeFrm->PageNode() : TreeFrm->Tree()->topLevelItem(0)->child(0);
            TreeFrm->Tree()->setCurrentItem(node);
            AbsIndex = TreeFrm->NodeIndex(node);
            // Tells a TreeClicked still running further up the call chain that the inspector has
            // been refreshed for the new AbsIndex.
            ++FInspectorUpdates;
            Inspector->UpdateInspector();
            if (IsPage)
                SurfaceEvents->PageSelected({LeftMargin, RightMargin, TopMargin, BottomMargin});
        } else {
            UpdateSelection();
        }
        // The destructor drops the edit commands first, so a selection change during teardown may
        // find none.
        if (FEditCommands)
            FEditCommands->UpdateControlState();
        // Queued, so that the position is read after the surface has finished with the current
        // event.
        QMetaObject::invokeMethod(
            this, [this] { UpdateStatusPosition(); }, Qt::QueuedConnection);
    };
    // Every view follows the report's steps, whichever command, key, drag
    // or dialog made them, and their undo and redo.
    if (report)
        connect(report, &TWZReport::StepTaken, this, &TRepFrm::FollowStep);
    ReportDesignerBox->OnMoveResizeActionEnd = [this](QObject *, bool NeedUpdateSelection) {
        UpdateStatusPosition();
        SurfaceEvents->MoveResizeActionEnd(NeedUpdateSelection);
    };
    // Back in the program the designer comes to the front with its floating
    // tool windows above it; elsewhere they stop standing over other programs.
    // While one of its dialogs runs, that stays in front.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (!isVisible())
            return;
        const bool active = state == Qt::ApplicationActive;
        if (active && ModalSteps->Running())
            return;
        if (active)
            raise();
        const std::initializer_list<TDesignerToolWindow *> toolWindows = {TreeFrm, InspFrm};
        for (TDesignerToolWindow *toolWindow : toolWindows) {
            // A docked window is part of the designer itself, and a hidden one is put on top by
            // its own showEvent when it next appears.
            if (toolWindow->Docked() || !toolWindow->isVisible())
                continue;
            if (active)
                SetWindowTopMost(toolWindow);
            else
                SetWindowNoTopMost(toolWindow);
        }
    });
    // The viewport is watched for mouse releases and the surface itself for the wheel; eventFilter
    // tells the two apart by the watched object.
    ReportDesignerBox->viewport()->installEventFilter(this);
    ReportDesignerBox->installEventFilter(this);
    setWindowTitle(GetLngText(40451, QStringLiteral("Report Builder")));
    ShowStartHints(AppEnvironment().StartCount);
}

TRepFrm::~TRepFrm()
{
    // The edit commands stop following the focus first.
    FEditCommands.reset();
    if (FReport) {
        // Cut before the builder is unloaded, so that no step reaches FollowStep while the
        // window's parts are going.
        disconnect(FReport, &TWZReport::StepTaken, this, nullptr);
        FReport->UnloadBuilder();
    }
}

void TRepFrm::CreateTree()
{
    TreeFrm = new TTreeFrm(this);
    TreeFrm->hide();
    TreeFrm->SetReport(FReport);
    TreeFrm->setWindowTitle(GetLngText(40445, QStringLiteral("Object Tree")));
    TreeFrm->Grip()->SetCaption(TreeFrm->windowTitle());
    // The last part after the bar is the text wanted: "|Report objects" gives "Report objects",
    // and a text without a bar is taken whole.
    TreeFrm->Tree()->setToolTip(GetLngText(40446, QStringLiteral("|Report objects")).section(QLatin1Char('|'), -1));
    FDocking->AddToolWindow(TreeFrm);

    QTreeWidgetItem *root = TreeFrm->Tree()->topLevelItem(0);
    root->setText(0, GetLngText(40401, QStringLiteral("Report")));
    root->child(0)->setText(0, GetLngText(40020, QStringLiteral("Data source")));
    TreeFrm->PageNode()->setText(0, DesignKindCaption(TDesignKind::Page));
    TreeFrm->BandsNode()->setText(0, GetLngText(40403, QStringLiteral("Bands")));
    // DisplayOrder turns a node's place in the tree into the index in BandNames; an index outside
    // that list would give an empty text.
    for (int i = 0; i < 13; ++i)
        TreeFrm->BandNode(i)->setText(0, ReportDesignerBox->BandNames.value(TTreeFrm::DisplayOrder[i]));

    QAction *tree = Command(TCommandId::NTree);
    tree->setEnabled(true);
    connect(tree, &QAction::triggered, this, [this](bool checked) {
        if (checked) {
            // A tree dragged to less than 20 pixels would hardly be seen when it comes back, so it
            // starts again at 140.
            if (TreeFrm->width() < 20)
                TreeFrm->resize(140, TreeFrm->height());
            ShowTreeFrm();
        } else {
            TreeFrm->close();
        }
    });
    connect(TreeFrm->Tree(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { TreeClicked(node); });

    // Follows the keyboard and changes made by code. With the left button down it stands back,
    // because itemClicked reports that change and the node would be handled twice.
    connect(TreeFrm->Tree(), &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (node && !(QApplication::mouseButtons() & Qt::LeftButton))
            TreeClicked(node);
    });
    TreeFrm->OnStateClick = [this](QTreeWidgetItem *node) { TreeStateClick(node); };
    TreeFrm->OnCommand = [this](TCommandId id) { RunToolWindowCommand(id); };
    TreeFrm->OnHelp = [this](const QString &topic) { ShowHelp(topic); };
    // Working in the tree ends placing a new object.
    TreeFrm->OnEnter = [this] {
        // A separate preview stays in view over the designer.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<TPreviewFrm *>(window) && window->isVisible())
                window->raise();
        UnselectBtnClick();
        Formatting->HidePopupPanel();
    };
    TreeFrm->OnShown = [this] {
        Command(TCommandId::NTree)->setChecked(true);
        FDocking->ToolWindowShown(TreeFrm);
    };
    // While HideToolForms closes the window the command keeps its check, which ShowToolForms later
    // reads to bring the window back.
    TreeFrm->OnClosed = [this] {
        if (!FHidingToolForms)
            Command(TCommandId::NTree)->setChecked(false);
        FDocking->ToolWindowClosed(TreeFrm);
    };
    TreeFrm->OnFloatAfterClose = [this](QPoint topLeft) { FDocking->FloatAfterClose(TreeFrm, topLeft); };
}

void TRepFrm::TreeClicked(QTreeWidgetItem *node)
{
    // While the views are being filled, changes of the current node are not the user's and must
    // not select anything.
    if (!node || Loading)
        return;
    // Selecting below may refresh the inspector through OnSelectObject. If the count goes from 7
    // to 8 and AbsIndex is then 5, a click on node 5 needs no second refresh; if the count stays
    // at 7, the comparison value is -1 and the refresh happens here.
    const quint64 inspectorShows = FInspectorUpdates;
    QTreeWidgetItem *root = TreeFrm->Tree()->topLevelItem(0);
    if (node == root)
        ReportDesignerBox->SelectReport();
    else if (node == root->child(0))
        ReportDesignerBox->SelectDataSource();
    else if (node == TreeFrm->PageNode())
        ReportDesignerBox->SelectPage(false, false, false, false);
    else if (node == TreeFrm->BandsNode())
        ReportDesignerBox->SelectAllBands();
    else if (TWZPrintable *object = TreeFrm->GetObjectFromNode(node))
        ReportDesignerBox->SelectReportObject(object, QApplication::keyboardModifiers() & Qt::ShiftModifier);
    // The inspector already shows the node when following the selection
    // came to it.
    const int shown = FInspectorUpdates != inspectorShows ? AbsIndex : -1;
    AbsIndex = TreeFrm->NodeIndex(node);
    if (AbsIndex != shown)
        Inspector->UpdateInspector();
}

void TRepFrm::UpdateSelection()
{
    // The tree follows the surface here, so its signals are blocked; otherwise the new current
    // node would be taken for a choice in the tree and sent back to the surface.
    QTreeWidget *tree = TreeFrm->Tree();
    const QSignalBlocker blocker(tree);
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    // The current node is the last selected object's that has one.
    QTreeWidgetItem *current = nullptr;
    // Goes from the last selected object towards the first and stops at the first one with a node.
    for (auto it = selected.crbegin(); it != selected.crend() && !current; ++it)
        current = TreeFrm->GetNodeFromObject(*it);
    // With nothing selected the report's own node is current. Selected objects that have no node
    // leave the current item as it was.
    if (!current && selected.isEmpty())
        current = tree->topLevelItem(0);
    const TwzReportDesignerBox *box = ReportDesignerBox;
    TreeFrm->SelectNodes([box](const TWZPrintable *object) { return box->IsObjectSelected(object); }, current);
    if (current) {
        // NoUpdate moves the current item without touching the selection that SelectNodes has just
        // made.
        tree->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        tree->scrollToItem(current);
    }
    AbsIndex = TreeFrm->NodeIndex(current);
    // Several objects are named by their count in the status bar.
    QString header;
    if (selected.size() > 1) {
        // Three selected labels read "Report objects (3)". Only a selection of kind Band with
        // exactly 12 objects and a current node takes that node's text instead.
        header = ReportDesignerBox->SelectType().Kind == TDesignKind::Band && selected.size() == 12 && current
                     ? current->text(0)
                     : GetLngText(40446, QStringLiteral("|Report objects")).section(QLatin1Char('|'), -1);
        header += QStringLiteral(" (") + QString::number(selected.size()) + QLatin1Char(')');
    }
    FStatusPanels[spText]->setText(header);
    // Counted before the inspector is updated, so that TreeClicked, when it caused this change,
    // can skip a second update.
    ++FInspectorUpdates;
    Inspector->UpdateInspector();
}

void TRepFrm::UpdateFormatControls()
{
    // Does nothing until the constructor has made the formatting.
    if (Formatting)
        Formatting->UpdateFormatControls();
}

void TRepFrm::ReportError(const QString &Text)
{
    if (ShowError)
        ShowError(Text);
}

TWZPrintable *TRepFrm::CurrentNodeObject() const
{
    return TreeFrm->GetObjectFromNode(TreeFrm->Tree()->currentItem());
}

void TRepFrm::UpdateTree()
{
    // The nodes are rebuilt first, because UpdateSelection looks up the selected objects among
    // them.
    TreeFrm->UpdateTree();
    Inspector->FillObjectList();
    UpdateSelection();
}

// Gathers what the step's changes call for in flags and lists, then brings the views up to date
// afterwards, so that a step with a hundred changes rebuilds the tree here once at most.
void TRepFrm::FollowStep(const TwzReportStep &Step)
{
    // What the inspector read over the selection may have changed.
    Inspector->ForgetSelectionReading();
    bool structure = false;
    bool restacked = false;
    bool printer = false;
    QList<TWZPrintable *> renamed;
    for (const TwzUndoRedoChange &change : Step.Changes) {
        if (change.Kind == urcCreateDeleteObject) {
            structure = true;
            // Once set the flag stays set, since one restacking among the changes is enough to
            // require selecting by name below.
            restacked = restacked || change.Structure == TwzStructureChange::Restacked;
            continue;
        }
        auto *object = qobject_cast<TWZPrintable *>(change.Component.data());
        // Tested before objects are told from other components, because a change to a component
        // that is no TWZPrintable can ask for this as well.
        if (UndoReadBackOf(change.PropertyName).PageToPrinter)
            printer = true;
        if (!object)
            continue;
        if (change.Kind == urcChangeNameProperty) {
            renamed << object;
        } else if (change.PropertyName == QLatin1String("Visible")) {
            // State 2 marks a visible object and 1 a hidden one, the same reading that
            // TreeStateClick relies on. The node is corrected in place, without rebuilding the
            // tree.
            if (QTreeWidgetItem *node = TreeFrm->GetNodeFromObject(object))
                TTreeFrm::SetStateIndex(node, object->Visible() ? 2 : 1);
        }
    }
    // The printer takes the page options, and the page its size from it.
    if (printer) {
        // The options go to the printer before the metrics are read from it; the other way round
        // the page would keep its old measures.
        if (Main.ApplyPageOptionsToPrinter)
            Main.ApplyPageOptionsToPrinter();
        UpdatePageMetrics();
    }
    // A step taken back or done again may give any object or option its
    // old size; a done one changes the page through the options.
    if (printer || Step.Kind != TwzStepKind::Done || changesOptions(Step))
        UpdatePageSize();
    // Follows the page size, so that the selection frame and the redraw use the new measures.
    ReportDesignerBox->UpdateSelectRect();
    ReportDesignerBox->RedrawArea(darAll);
    update();
    // The tree shows names and the objects there are in their order,
    // whichever road made, deleted or restacked them.
    if (!renamed.isEmpty() || structure) {
        // Restacked objects are made anew: the tree, not yet rebuilt, still
        // names the ones that were selected.
        QStringList selectedNames;
        // The names have to be collected before UpdateTree, which replaces the nodes they are read
        // from.
        if (restacked)
            for (const QTreeWidgetItem *node : TreeFrm->Tree()->selectedItems())
                selectedNames << node->text(0);
        UpdateTree();
        for (const QString &name : std::as_const(selectedNames)) {
            // A name that no longer belongs to an object is passed over. The last argument is
            // false while nothing is selected and true afterwards, so that further objects join
            // the selection instead of replacing it.
            auto *object = qobject_cast<TWZPrintable *>(FReport->FindReportObject(name));
            if (object && !ReportDesignerBox->IsObjectSelected(object))
                ReportDesignerBox->SelectReportObject(object, !ReportDesignerBox->SelectedObjects().isEmpty());
        }
        // A renamed object is selected again under its name.
        for (TWZPrintable *object : std::as_const(renamed))
            if (ReportDesignerBox->IsObjectSelected(object)) {
                ReportDesignerBox->RemoveObjectFromSelection(object);
                ReportDesignerBox->SelectReportObject(object, !ReportDesignerBox->SelectedObjects().isEmpty());
            }
    }
    // The inspector follows after the tree is rebuilt and the selection restored, so that it reads
    // the objects that exist now.
    Inspector->FollowStep(Step);
    Formatting->UpdateFormatControls();
    UpdateStatusPosition();
    UpdateReportState();
}

void TRepFrm::CreateStatusBar()
{
    // One width per panel in the order of the StatusPanel values; the loop's bound of 6 goes with
    // them.
    const int widths[] = {200, 90, 26, 26, 26, 50};
    for (int i = 0; i < 6; ++i) {
        auto *panel = new QLabel(statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(i >= spColumns && i <= spConnection ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        // Tool tips and the double click on the connection panel are handled in this window's
        // eventFilter.
        panel->installEventFilter(this);
        // The last panel has the stretch and so takes up the space the others leave.
        statusBar()->addWidget(panel, i == spLast ? 1 : 0);
        FStatusPanels << panel;
    }
    // The position panel shows the widest position of four whole digits
    // in the font in use.
    FitStatusPanel(spPosition, positionText(9999.99, 9999.99));
}

// Widens a panel to its text but does not narrow it, so the panels beside it do not jump as the
// text changes.
void TRepFrm::FitStatusPanel(int panel, const QString &text)
{
    QLabel *label = FStatusPanels[panel];
    const QFontMetrics metrics = label->fontMetrics();
    // A framed label without an indent of its own indents by half an x.
    const int indent = label->indent() >= 0 ? label->indent()
                                            : (label->frameWidth() > 0 ? metrics.horizontalAdvance(u'x') / 2 : 0);
    const int frame = label->width() - label->contentsRect().width();
    // A text 90 wide with an indent of 4, no margin and a frame of 2 in total needs 90 + 4 + 0 + 2
    // + 2 = 98 pixels; a panel of 90 grows to 98, while one of 120 stays.
    const int needed = metrics.horizontalAdvance(text) + indent + 2 * label->margin() + frame + 2;
    if (label->width() < needed)
        label->setFixedWidth(needed);
}

QLabel *TRepFrm::StatusPanel(int index) const
{
    // An index outside the list gives null.
    return FStatusPanels.value(index);
}

void TRepFrm::UpdateCaption()
{
    if (!FReport || FReport->TemplateFileName().isEmpty())
        return;
    QString caption = windowTitle();
    // The earlier file name is cut off before the new one is added: "Report Builder - a.dtt *"
    // goes back to "Report Builder". Without this the names would pile up with each update.
    const qsizetype cut = caption.indexOf(QStringLiteral(" - "));
    if (cut >= 0)
        caption.truncate(cut);
    caption += QStringLiteral(" - ") + FReport->TemplateFileName();
    if (FReport->Modified())
        caption += QStringLiteral(" *");
    setWindowTitle(caption);
}

// Returns nothing when there is no printer or it has no page size; UpdatePageSize then works the
// page out from the template's options.
std::optional<QSize> TRepFrm::DefaultPrinterPageSize(bool landscape)
{
    TPrinter &printer = Printer();
    if (printer.Printers().isEmpty())
        return std::nullopt;
    if (const TDeviceMode *mode = printer.DeviceMode()) {
        const short orientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        // The device mode is set only when the orientation differs. The current mode is const, so
        // a copy carries the change.
        if (mode->dmOrientation != orientation) {
            TDeviceMode changed = *mode;
            changed.dmOrientation = orientation;
            printer.SetDeviceMode(changed);
        }
    }
    // Comes after the orientation is set, so that the size tested below is that of the page as it
    // was asked for.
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
    // A failing printer must not keep the designer from working: the error is shown and the page
    // size comes from the options, as if there were no printer.
    try {
        printerPage = PrinterPageSize ? PrinterPageSize(landscape) : std::nullopt;
    } catch (const std::exception &e) {
        // Without a printer the designer still opens, on the template's paper.
        printerPage.reset();
        if (ShowError)
            ShowError(GetLngText(23, QStringLiteral("Printer initialization error.")) + QLatin1Char('\n')
                      + GetLngText(22, QStringLiteral("Message:")) + QStringLiteral("\n\n")
                      + QString::fromUtf8(e.what()));
    }
    QSize page;
    if (printerPage) {
        page = *printerPage;
    } else {
        page = PageSizeWithoutPrinter(*FReport->PageOptions());
    }
    // The report and the surface receive the same size, so that what is drawn agrees with what the
    // report lays out.
    FReport->Sizing(page.width(), page.height());
    ReportDesignerBox->SetPageWidth(page.width());
    ReportDesignerBox->SetPageHeight(page.height());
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
    // Without a report the three commands are disabled.
    Command(TCommandId::NSave1)->setEnabled(FReport && FReport->Modified());
    Command(TCommandId::NUndo)->setEnabled(FReport && FReport->CanUndo());
    Command(TCommandId::NRedo)->setEnabled(FReport && FReport->CanRedo());
}

void TRepFrm::UpdateColState()
{
    for (int panel : {spColumns, spModified, spConnection})
        FStatusPanels[panel]->setPixmap(StatusBitmap(panel));
}

QPixmap TRepFrm::StatusBitmap(int panel) const
{
    // Starts fully transparent, so a panel with nothing to show, such as the modified mark of an
    // unmodified report, looks empty.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    switch (panel) {
    case spColumns: {
        const bool on = FReport && FReport->ReportOptions()->EnableColumns();
        const QColor colour = on ? QColor(0x00, 0x80, 0x00) : QColor(0x80, 0x80, 0x80);
        // Three bars, 4 pixels wide with a gap of one between them: they cover 1 to 4, 6 to 9 and
        // 11 to 14 of the 16.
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
        // A main window that has not set the handler counts as disconnected, here as in
        // StatusHint.
        const bool active = Main.DataSetActive && Main.DataSetActive();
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
    const QString position = positionText(object->LeftMM(), object->TopMM());
    // A position wider than the panel's widens it rather than being cut.
    FitStatusPanel(spPosition, position);
    FStatusPanels[spPosition]->setText(position);
}

QString TRepFrm::StatusHint(int panel) const
{
    // Stays empty for a panel with nothing to tell: an empty position, an unmodified report or a
    // panel not listed here. ShowStatusHint then hides the tool tip.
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
        hint = Main.DataSetActive && Main.DataSetActive() ? GetLngText(165, QStringLiteral("Connected"))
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
    // A watched object that is no label casts to null, which is not in the list, so the index is
    // -1 and the tests for the surface follow.
    const int panel = int(FStatusPanels.indexOf(qobject_cast<QLabel *>(watched)));
    if (panel >= 0) {
        if (event->type() == QEvent::ToolTip) {
            ShowStatusHint(panel, static_cast<QHelpEvent *>(event)->globalPos());
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick && panel == spConnection) {
            if (Main.ToggleDataSet)
                Main.ToggleDataSet();
            // The panel is drawn again whether or not a handler was set, so it shows the
            // connection's state after the toggle.
            UpdateColState();
            return true;
        }
        return false;
    }
    // The filter sees the release before the surface does; queued, the update reads the position
    // the drag has ended at.
    if (watched == ReportDesignerBox->viewport() && event->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(
            this, [this] { UpdateStatusPosition(); }, Qt::QueuedConnection);
    // Turning the wheel over the surface also gives it the focus. The event itself goes on and
    // still scrolls.
    if (watched == ReportDesignerBox && event->type() == QEvent::Wheel && !ReportDesignerBox->hasFocus())
        ReportDesignerBox->setFocus(Qt::MouseFocusReason);
    return QMainWindow::eventFilter(watched, event);
}

void TRepFrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Showing again, for instance after being minimised, does not load anything twice. After a
    // close FClosed stays set until Execute clears it.
    if (FClosed || Loading || FShown)
        return;
    FShown = true;
    // Restoring the bounds causes resize and state events; the flag makes resizeEvent and
    // changeEvent pass over them.
    FResizing = true;
    FDocking->ReadPlacement(SettingsFile);
    FResizing = false;
    // The restored size is a resize too: panel 0 takes its third of it.
    if (!FStatusPanels.isEmpty())
        FStatusPanels[spText]->setFixedWidth(qMax(1, width() / 3));
    ToolbarChecks();
    // Holds back TreeClicked and the ending of inspector edits while the views are filled. It also
    // serves as a signal: if it is off after the printer step, loading was given up.
    Loading = true;
    ShowToolForms();
    if (Main.ApplyPageOptionsToPrinter)
        Main.ApplyPageOptionsToPrinter();
    if (!Loading) {
        // The printer's choice was cancelled while loading: the window
        // closes again once it has shown.
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(QEvent::User + WM_CLOSE_DESIGNER)));
        return;
    }
    // The tree is filled and the page sized before the report is selected, so that the selection
    // finds its node.
    UpdateControls();
    UpdateColState();
    UpdateReportState();
    ReportDesignerBox->SelectReport();
    Loading = false;
    ReportDesignerBox->UpdateSelectRect();
    if (FReport)
        FReport->LoadBuilder();
    // The count before the increment: 0 stands for the first opening.
    const int opened = FSettings.DesignerOpenCount++;
    if (opened == 0) {
        // The first opening shows its topic without being asked: a desktop
        // that cannot show it has nothing to tell the user about.
        const TUnaskedHelp unasked;
        ShowHelp(QStringLiteral("working-with-report-template"));
    }
}

// Takes the event posted by showEvent, so that the window closes from the event loop and not from
// inside its own showing.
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
    // A window that was not shown has read no placement and must not overwrite the stored one.
    // Writing comes before the tool windows are closed, so that they are recorded as they stood.
    if (FShown)
        FDocking->WritePlacement(SettingsFile);
    HideToolForms();
    // Ends the edit while the objects it was typed for are still selected; after DeSelectAll there
    // would be nothing to receive the value.
    Inspector->EndInspectorEdit();
    ReportDesignerBox->DeSelectAll();
    // Ends the loop in Execute.
    FClosed = true;
    FShown = false;
    QMainWindow::closeEvent(event);
}

void TRepFrm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (FResizing)
        return;
    // A window 603 pixels wide gives the text panel 201; the lower bound of 1 keeps the width
    // positive.
    if (!FStatusPanels.isEmpty())
        FStatusPanels[spText]->setFixedWidth(qMax(1, width() / 3));
}

void TRepFrm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // State changes count only after the first showing and outside the restoring of the placement,
    // when the tool windows are managed by showEvent.
    if (event->type() != QEvent::WindowStateChange || !FShown || FResizing)
        return;
    // A minimised designer takes its tool windows with it.
    if (isMinimized())
        HideToolForms();
    else
        ShowToolForms();
}

void TRepFrm::ShowStartHints(int StartCount)
{
    // Every 25th start of the program the inspector shows what its groups
    // hold; the window's hint alternates between two reminders.
    if (StartCount > 0 && StartCount % 25 == 0) {
        // Start 25 opens the groups and, being odd, shows "Report template"; start 50 opens them
        // and shows the reminder about dragging files. A count of 0 opens nothing.
        for (bool TInspFrm::*expanded : {&TInspFrm::MarginsExpanded, &TInspFrm::FrameExpanded, &TInspFrm::FontExpanded,
                                         &TInspFrm::HiFontExpanded, &TInspFrm::BrushExpanded, &TInspFrm::PenExpanded})
            InspFrm->*expanded = true;
    }
    SetHint(this, QStringLiteral("|")
                      + (StartCount % 2 != 0 ? GetLngText(40452, QStringLiteral("Report template"))
                                             : GetLngText(159, QStringLiteral("You can drag files here"))));
}

void TRepFrm::ShowToolForms()
{
    if (!isVisible())
        return;
    // The command's check decides whether a window comes back, so one the user had closed before
    // stays closed.
    if (TreeFrm->isHidden() && Command(TCommandId::NTree)->isChecked())
        ShowTreeFrm();
    if (InspFrm->isHidden() && Command(TCommandId::NInsp)->isChecked())
        ShowInspFrm();
}

void TRepFrm::ShowInspFrm()
{
    FDocking->ShowToolWindow(InspFrm);
}

void TRepFrm::CreateInspector()
{
    InspFrm = new TInspFrm(this, *this);
    InspFrm->hide();
    FDocking->AddToolWindow(InspFrm);
    InspFrm->OnHelp = [this](const QString &topic) { ShowHelp(topic); };
    QAction *insp = Command(TCommandId::NInsp);
    insp->setEnabled(true);
    connect(insp, &QAction::triggered, this, [this](bool checked) {
        if (checked)
            ShowInspFrm();
        else
            InspFrm->close();
    });
    InspFrm->OnShown = [this] {
        Command(TCommandId::NInsp)->setChecked(true);
        FDocking->ToolWindowShown(InspFrm);
    };
    // As for the tree, a close made by HideToolForms leaves the command checked, so that the
    // inspector returns with the designer.
    InspFrm->OnClosed = [this] {
        if (!FHidingToolForms)
            Command(TCommandId::NInsp)->setChecked(false);
        FDocking->ToolWindowClosed(InspFrm);
    };
    InspFrm->OnFloatAfterClose = [this](QPoint topLeft) { FDocking->FloatAfterClose(InspFrm, topLeft); };
    // "View as form" runs the report settings command for the report, data
    // source and page while it can run.
    Inspector->UpdateFormButton();
    // The action's changed signal also covers its enabling and disabling, so the button follows
    // the command without being told by those who switch it.
    connect(Command(TCommandId::NReportSettings), &QAction::changed, InspFrm,
            [this] { Inspector->UpdateFormButton(); });
    // The report node shows the report face, the data-source and page
    // nodes the page face.
    connect(InspFrm->FormBtn, &QPushButton::clicked, this,
            [this] { Command(AbsIndex == 0 ? TCommandId::NReportSettings : TCommandId::NPageSettings)->trigger(); });
    // A value typed and not confirmed goes to the objects it was typed for.
    ReportDesignerBox->BeforeChangeSelection = [this](QObject *) {
        if (!Loading)
            Inspector->EndInspectorEdit();
    };
}

void TRepFrm::ShowTreeFrm()
{
    FDocking->ShowToolWindow(TreeFrm);
}

void TRepFrm::HideToolForms()
{
    // The menu keeps the tool windows' checks: they come back with the window.
    FHidingToolForms = true;
    // close rather than hide, because OnClosed is raised by closing and lets the docking take the
    // panel away with the last docked window.
    TreeFrm->close();
    InspFrm->close();
    FHidingToolForms = false;
}

void TRepFrm::DropFiles(const QStringList &files)
{
    // Only the first .dtt file is taken, in upper or lower case: of "a.txt", "b.DTT" and "c.dtt"
    // the second is loaded and the third ignored.
    for (const QString &file : files) {
        if (!file.endsWith(QStringLiteral(".dtt"), Qt::CaseInsensitive))
            continue;
        activateWindow();
        // A dropped template replaces the report like Open: a modified
        // one is offered for saving first, and Cancel keeps it.
        CallHandler([&] {
            // Without a handler for the question the template is loaded straight away.
            if (!Main.CheckReportToSave || Main.CheckReportToSave(true))
                FTemplateCommands->LoadTemplate(file);
        });
        return;
    }
}

void TRepFrm::TreeStateClick(QTreeWidgetItem *node)
{
    TWZPrintable *object = TreeFrm->GetObjectFromNode(node);
    if (!object)
        return;
    // The value below is applied through the inspector, which works on the selection, so the
    // clicked object has to be in it first. An existing selection that contains the object is
    // kept.
    if (!ReportDesignerBox->IsObjectSelected(object))
        ReportDesignerBox->SelectReportObject(object, false);
    // State 1 is hidden, so a click on it asks for visible, and a click on state 2 asks for
    // hidden.
    Inspector->ApplyPropertyValue(TPropertyId::Visible, BoolToYesNoText(TTreeFrm::StateIndex(node) == 1));
}

void TRepFrm::RunToolWindowCommand(TCommandId Id)
{
    // Open has no visible item, yet its key works in the tool windows.
    if (Id == TCommandId::NLoad1) {
        CallHandler([this] { FTemplateCommands->LoadBtnClick(); });
        return;
    }
    QAction *action = Command(Id);
    // A key pressed in a tool window must not run a command that is disabled in the designer.
    if (action->isEnabled())
        action->trigger();
}

bool TRepFrm::Execute()
{
    setWindowModality(Qt::ApplicationModal);
    // Cleared before show, since showEvent does no loading while it is set and the loop below
    // would end at once.
    FClosed = false;
    show();
    QEventLoop loop;
    // The loop ends once the window is closed and hidden.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Waits for events without using the processor. Either closing or plain hiding ends the loop,
    // so the caller is not left waiting on a window that cannot be seen.
    while (!FClosed && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return FTemplateCommands->PreviewRequested();
}

} // namespace tabulix
