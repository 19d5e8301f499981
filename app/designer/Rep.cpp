#include "app/designer/Rep.h"

#include "app/designer/RepTree.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/main/MainSettings.h"
#include "app/main/myutils.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QFontComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include <cmath>

namespace tabulix {

namespace {

// A small picture of a command: its glyph in a rounded frame. The glyphs
// are the window's own pictures.
QIcon GlyphIcon(const QString &glyph, QColor colour = QColor(0x20, 0x40, 0x80))
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(colour);
    painter.drawRect(0, 0, 15, 15);
    QFont font = painter.font();
    font.setPixelSize(glyph.size() > 1 ? 8 : 11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// The palette's buttons: object name, the surface's kind of a new object,
// kind name id and English text, glyph.
struct PaletteEntry {
    const char *name;
    int addType;
    int kindId;
    const char *kind;
    const char *glyph;
};
constexpr PaletteEntry paletteEntries[] = {
    {"LabelBtn", 0, 40424, "Label", "A"},
    {"DBTextBtn", 1, 40423, "Database text", "D"},
    {"ExpressionBtn", 2, 40422, "Expression", "fx"},
    {"ImageBtn", 3, 40425, "Image", "I"},
    {"DBImageBtn", 4, 40426, "Database image", "DI"},
    {"ShapeBtn", 5, 40427, "Shape", "S"},
    {"CheckBtn", 6, 40429, "Checkbox", "C"},
    {"DBCheckBtn", 7, 40430, "Database checkbox", "DC"},
    {"FileTextBtn", 14, 40437, "File text", "FT"},
    {"FileImageBtn", 15, 40438, "File image", "FI"},
    {"FileIconBtn", 16, 40439, "File icon", "Fi"},
};

// The help topic of each kind a new object may have.
const char *const addTypeTopics[] = {"report-object-label",          "report-object-database-text",
                                     "report-object-expression",     "report-object-image",
                                     "report-object-database-image", "report-object-shape",
                                     "report-object-checkbox",       "report-object-database-checkbox",
                                     "report-object-barcode",        "report-object-database-barcode",
                                     "report-object-chart",          "report-object-database-chart",
                                     "report-object-rich-text",      "report-object-database-rich-text",
                                     "report-object-file-text",      "report-object-file-image",
                                     "report-object-file-icon"};

// Tool buttons: name, hint id, English hint, glyph, the menu command they
// run (empty: their own command, disabled until its handler exists).
struct ButtonEntry {
    const char *name;
    int hintId;
    const char *hint;
    const char *glyph;
    const char *command;
};
constexpr ButtonEntry standardButtons[] = {
    {"LoadBtn", 40464, "Open", "O", "NLoad1"},
    {"SaveBtn", 40463, "Save", "S", "NSave1"},
    {"ViewBtn", 40461, "Report Preview", "P", "NPreview"},
    {"UndoBtn", 516, "Undo", "<", "NUndo"},
    {"RedoBtn", 517, "Redo", ">", "NRedo"},
    {"CutBtn", 40465, "Cut", "X", "NCut1"},
    {"CopyBtn", 40466, "Copy", "C", "NCopy1"},
    {"PasteBtn", 40467, "Paste", "V", "NPaste1"},
    {"DelBtn", 40468, "Delete Object", "D", "NDelete1"},
    {"RecreateBtn", 40462, "Recreate Report", "R", "NRecreateReport"},
    {"FindBtn", 40497, "Find", "F", "NFind"},
};
constexpr ButtonEntry formatButtons[] = {
    {"BoldBtn", 40479, "Bold", "B", nullptr},
    {"ItalicBtn", 40480, "Italic", "I", nullptr},
    {"UnderlineBtn", 40481, "Underline", "U", nullptr},
    {"LeftBtn", 40484, "Left", "L", nullptr},
    {"CenterBtn", 40483, "Center", "C", nullptr},
    {"RightBtn", 40482, "Right", "R", nullptr},
    {"TopBtn", 40487, "Top", "T", nullptr},
    {"VCenterBtn", 40486, "Center", "M", nullptr},
    {"BottomBtn", 40485, "Bottom", "B", nullptr},
};
constexpr ButtonEntry lineButtons[] = {
    {"LFrameBtn", 40490, "Line to the Left", "|.", nullptr}, {"RFrameBtn", 40491, "Line to the Right", ".|", nullptr},
    {"TFrameBtn", 40492, "Line Above", "^", nullptr},        {"BFrameBtn", 40493, "Line Below", "_", nullptr},
    {"FrameBtn", 40494, "All Frame Lines", "[]", nullptr},   {"NoFrameBtn", 40495, "No Frame", "::", nullptr},
    {"FColorBtn", 40478, "Font Color", "a", nullptr},        {"LColorBtn", 40488, "Frame Color", "/", nullptr},
    {"ColorBtn", 40489, "Fill Color", "#", nullptr},         {"LStyleBtn", 40496, "Line Style", "-", nullptr},
};
constexpr ButtonEntry alignButtons[] = {
    {"FrontBtn", 40469, "Bring to Front", "F", nullptr}, {"BackBtn", 40470, "Send to Back", "K", nullptr},
    {"TBtn", 40551, "Align tops", "T", nullptr},         {"BBtn", 40552, "Align bottoms", "B", nullptr},
    {"LBtn", 40553, "Align left edges", "L", nullptr},   {"RBtn", 40554, "Align right edges", "R", nullptr},
    {"HBtn", 40555, "Make same heights", "H", nullptr},  {"WBtn", 40556, "Make same widths", "W", nullptr},
};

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

    ReportDesignerBox = new TwzReportDesignerBox(this);
    ReportDesignerBox->setObjectName(QStringLiteral("ReportDesignerBox"));
    setCentralWidget(ReportDesignerBox);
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
    ApplySettingsToMenus();

    ReportDesignerBox->AfterAddingObject = [this](QObject *) {
        UnselectBtn->setChecked(true);
        UpdateTree();
        UpdateStatusPosition();
    };
    ReportDesignerBox->OnNeedUpdateTree = [this](QObject *) { UpdateTree(); };
    ReportDesignerBox->OnDeleteSelection = [this](QObject *) { UpdateTree(); };
    ReportDesignerBox->OnSelectObject = [this](QObject *, TWZPrintable *, bool, bool IsDataSource, bool IsPage, bool,
                                               bool, bool, bool) {
        if (IsDataSource || IsPage) {
            const QSignalBlocker blocker(TreeFrm->Tree());
            TreeFrm->Tree()->clearSelection();
            QTreeWidgetItem *node = IsPage ? TreeFrm->PageNode() : TreeFrm->Tree()->topLevelItem(0)->child(0);
            TreeFrm->Tree()->setCurrentItem(node);
        } else {
            UpdateSelection();
        }
        QMetaObject::invokeMethod(
            this, [this] { UpdateStatusPosition(); }, Qt::QueuedConnection);
    };
    if (report)
        report->OnUndoRedo = [this](QObject *, const QString &) { UpdateTree(); };
    ReportDesignerBox->OnMoveResizeActionEnd = [this](QObject *, bool) { UpdateStatusPosition(); };
    ReportDesignerBox->viewport()->installEventFilter(this);
    ReportDesignerBox->installEventFilter(this);
    setWindowTitle(GetLngText(40451, QStringLiteral("Report Builder")));
}

TRepFrm::~TRepFrm()
{
    if (FReport) {
        FReport->UnloadBuilder();
        FReport->OnUndoRedo = nullptr;
    }
}

void TRepFrm::CreateTree()
{
    TreeDock = new QDockWidget(GetLngText(40445, QStringLiteral("Object Tree")), this);
    TreeDock->setObjectName(QStringLiteral("TreeDock"));
    TreeFrm = new TTreeFrm(TreeDock);
    TreeFrm->SetReport(FReport);
    TreeFrm->Tree()->setToolTip(GetLngText(40446, QStringLiteral("Report objects")));
    TreeDock->setWidget(TreeFrm);
    addDockWidget(Qt::LeftDockWidgetArea, TreeDock);
    TreeDock->resize(207, TreeDock->height());

    QTreeWidgetItem *root = TreeFrm->Tree()->topLevelItem(0);
    root->setText(0, GetLngText(40401, QStringLiteral("Report")));
    root->child(0)->setText(0, GetLngText(40020, QStringLiteral("Data source")));
    TreeFrm->PageNode()->setText(0, sPage);
    TreeFrm->BandsNode()->setText(0, GetLngText(40403, QStringLiteral("Bands")));
    for (int i = 0; i < 13; ++i)
        TreeFrm->BandNode(i)->setText(0, ReportDesignerBox->BandNames.value(TTreeFrm::DisplayOrder[i]));

    QAction *tree = Command(QStringLiteral("NTree"));
    tree->setEnabled(true);
    TreeDock->setVisible(tree->isChecked());
    connect(tree, &QAction::triggered, TreeDock, &QWidget::setVisible);
    connect(TreeDock, &QDockWidget::visibilityChanged, this, [this, tree] {
        if (isVisible())
            tree->setChecked(TreeDock->isVisible());
    });
    connect(TreeFrm->Tree(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { TreeClicked(node); });
    connect(TreeFrm->Tree(), &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (node && !(QApplication::mouseButtons() & Qt::LeftButton))
            TreeClicked(node);
    });
    // Working in the tree ends placing a new object.
    TreeFrm->Tree()->installEventFilter(this);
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
}

void TRepFrm::UpdateTree()
{
    TreeFrm->UpdateTree();
    UpdateSelection();
}

QAction *TRepFrm::AddCommand(const char *name, int captionId, const char *caption, const QString &shortcut,
                             const QString &glyph)
{
    auto *action = new QAction(GetLngText(captionId, QString::fromLatin1(caption)), this);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    if (!glyph.isEmpty())
        action->setIcon(GlyphIcon(glyph));
    addAction(action);
    return action;
}

void TRepFrm::CreateCommands()
{
    // Commands whose work belongs to the template, editing, formatting and
    // arranging handlers stand disabled until those handlers exist.
    auto disabled = [](QAction *action) { action->setEnabled(false); };

    QAction *load = AddCommand("NLoad1", 40802, "&Open...", QStringLiteral("Ctrl+O"), QStringLiteral("O"));
    load->setVisible(false);
    disabled(AddCommand("NSave1", 40803, "&Save", QStringLiteral("Ctrl+S"), QStringLiteral("S")));
    AddCommand("NSaveAs", 40877, "Save As...")->setVisible(false);
    disabled(AddCommand("NReportSettings", 40804, "&Report Properties..."));
    disabled(AddCommand("NPageSettings", 40805, "Pa&ge Properties..."));
    disabled(AddCommand("NPreview", 40806, "&Preview", QStringLiteral("Ctrl+P"), QStringLiteral("P")));
    connect(AddCommand("NExit", 40807, "&Close Builder"), &QAction::triggered, this, &QWidget::close);
    disabled(AddCommand("NUndo", 516, "Undo", QStringLiteral("Ctrl+Z"), QStringLiteral("<")));
    disabled(AddCommand("NRedo", 517, "Redo", QStringLiteral("Shift+Ctrl+Z"), QStringLiteral(">")));
    disabled(AddCommand("NCut1", 40813, "Cu&t", QStringLiteral("Ctrl+X"), QStringLiteral("X")));
    disabled(AddCommand("NCopy1", 40814, "&Copy", QStringLiteral("Ctrl+C"), QStringLiteral("C")));
    disabled(AddCommand("NPaste1", 40815, "&Paste", QStringLiteral("Ctrl+V"), QStringLiteral("V")));
    disabled(AddCommand("NDelete1", 40816, "&Delete", QStringLiteral("Ctrl+Del"), QStringLiteral("D")));
    disabled(AddCommand("NClearAll", 40817, "Clear &All"));
    disabled(AddCommand("NRecreateReport", 40818, "&Rebuild Report in Other Style", {}, QStringLiteral("R")));
    const std::pair<int, const char *> schemes[] = {{40819, "&Modern"},   {40820, "&Classic"}, {40821, "&Elegant"},
                                                    {40874, "&Shadowed"}, {40875, "&Rounded"}, {40876, "&Grayed"}};
    const char *schemeNames[] = {"NModern", "NClassic", "NElegant", "NShadowed", "NRounded", "NGrayed"};
    for (int i = 0; i < 6; ++i)
        disabled(AddCommand(schemeNames[i], schemes[i].first, schemes[i].second));
    connect(AddCommand("NSelectAll", 726, "Select &All", QStringLiteral("Ctrl+A")), &QAction::triggered, this,
            [this] { ReportDesignerBox->SelectAll(); });
    disabled(AddCommand("NFind", 40864, "&Find...", QStringLiteral("Ctrl+F"), QStringLiteral("F")));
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
    QAction *tree = AddCommand("NTree", 40836, "Object Tree");
    tree->setCheckable(true);
    tree->setChecked(FSettings.RepToolbarTree);
    disabled(tree);
    QAction *insp = AddCommand("NInsp", 40837, "Object Inspector", QStringLiteral("F11"));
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
        connect(action, &QAction::triggered, this, [this, size] {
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
        connect(action, &QAction::triggered, this, [this, inverse] {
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
    recreate->menuAction()->setEnabled(false);
    add(recreate, {"NModern", "NClassic", "NElegant", "NShadowed", "NRounded", "NGrayed"});
    add(edit, {"", "NSelectAll", "", "NFind", "NFindNext"});
    QMenu *options = menu(nullptr, "NOptions", 40831, "&Options");
    QMenu *toolbars = menu(options, "NToolBars", 40832, "Toolbars");
    add(toolbars, {"NStandard", "NFormat", "NLines", "NPalette", "NAlignment", "", "NTree", "NInsp"});
    connect(toolbars, &QMenu::aboutToShow, this, [this] {
        for (const char *name : {"NStandard", "NFormat", "NLines", "NPalette", "NAlignment"}) {
            QAction *action = Command(QString::fromLatin1(name));
            action->setChecked(ToolBar(action->data().toString())->isVisible());
        }
    });
    QMenu *grid = menu(options, "NGrid", 40841, "&Grid");
    add(grid, {"NGridShow", "", "N4Units", "N8Units", "N12Units"});
    add(options, {"NBandLabels", "NHints"});
    QMenu *selection = menu(options, "NSelection", 40861, "&Selection Markers");
    add(selection, {"NBlack", "NInverse"});
    add(options, {"", "NCreating"});
    QMenu *help = menu(nullptr, "NHelp", 40871, "&Help");
    add(help, {"NHelpTopic"});
}

void TRepFrm::CreateToolBars()
{
    auto bar = [this](const char *name, int captionId, const char *caption, Qt::ToolBarArea area) {
        QString title = GetLngText(captionId, QString::fromLatin1(caption));
        title.remove(title.indexOf(QLatin1Char('&')), title.contains(QLatin1Char('&')) ? 1 : 0);
        auto *toolbar = new QToolBar(title, this);
        toolbar->setObjectName(QString::fromLatin1(name));
        toolbar->setIconSize(QSize(16, 16));
        addToolBar(area, toolbar);
        return toolbar;
    };
    auto buttons = [this](QToolBar *toolbar, const auto &entries) {
        for (const ButtonEntry &entry : entries) {
            QAction *command = entry.command ? Command(QString::fromLatin1(entry.command)) : nullptr;
            auto *button = new QAction(GlyphIcon(QString::fromLatin1(entry.glyph)),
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
            toolbar->addAction(button);
        }
    };
    QToolBar *standard = bar("Panel1", 40833, "Standard", Qt::TopToolBarArea);
    buttons(standard, standardButtons);
    if (QAction *find = standard->findChild<QAction *>(QStringLiteral("FindBtn")))
        find->setText(find->text() + QStringLiteral("  (CTRL+F)"));
    QToolBar *lines = bar("Panel3", 40835, "Lines and Filling", Qt::TopToolBarArea);
    buttons(lines, lineButtons);
    QToolBar *align = bar("AlignPanel", 40838, "Objects Alignment", Qt::TopToolBarArea);
    buttons(align, alignButtons);
    addToolBarBreak(Qt::TopToolBarArea);
    QToolBar *format = bar("Panel2", 40834, "Format", Qt::TopToolBarArea);
    auto *fontCombo = new QFontComboBox(format);
    fontCombo->setObjectName(QStringLiteral("FontCombo"));
    fontCombo->setToolTip(GetLngText(40453, QStringLiteral("Font")));
    fontCombo->setEnabled(false);
    format->addWidget(fontCombo);
    auto *sizeCombo = new QComboBox(format);
    sizeCombo->setObjectName(QStringLiteral("FSizeCombo"));
    sizeCombo->setToolTip(GetLngText(40454, QStringLiteral("Font size")));
    sizeCombo->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        sizeCombo->addItem(QString::number(size));
    sizeCombo->setEnabled(false);
    format->addWidget(sizeCombo);
    buttons(format, formatButtons);
    for (const char *name : {"BoldBtn", "ItalicBtn", "UnderlineBtn"})
        format->findChild<QAction *>(QString::fromLatin1(name))->setCheckable(true);

    for (const char *name : {"NStandard", "NFormat", "NLines", "NPalette", "NAlignment"}) {
        QAction *action = Command(QString::fromLatin1(name));
        const QString panel = action->data().toString();
        connect(action, &QAction::triggered, this,
                [this, panel](bool checked) { ToolBar(panel)->setVisible(checked); });
    }
}

void TRepFrm::CreatePalette()
{
    auto *palette = new QToolBar(GetLngText(40846, QStringLiteral("Object Palette")), this);
    palette->setObjectName(QStringLiteral("Panel4"));
    palette->setIconSize(QSize(16, 16));
    addToolBar(Qt::RightToolBarArea, palette);
    FPalette = new QButtonGroup(this);
    FPalette->setExclusive(true);

    UnselectBtn = new QToolButton(palette);
    UnselectBtn->setObjectName(QStringLiteral("UnselectBtn"));
    UnselectBtn->setIcon(GlyphIcon(QStringLiteral("\u2196")));
    UnselectBtn->setToolTip(GetLngText(40471, QStringLiteral("Remove Selection")));
    UnselectBtn->setCheckable(true);
    UnselectBtn->setChecked(true);
    UnselectBtn->setAutoRaise(true);
    FPalette->addButton(UnselectBtn, -1);
    palette->addWidget(UnselectBtn);
    connect(UnselectBtn, &QToolButton::clicked, this, &TRepFrm::UnselectBtnClick);

    const QString add = GetLngText(13, QStringLiteral("Add")) + QStringLiteral(":\n");
    for (const PaletteEntry &entry : paletteEntries) {
        auto *button = new QToolButton(palette);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setIcon(GlyphIcon(QString::fromLatin1(entry.glyph), QColor(0x60, 0x20, 0x20)));
        button->setToolTip(add + GetLngText(entry.kindId, QString::fromLatin1(entry.kind)));
        button->setCheckable(true);
        button->setAutoRaise(true);
        FPalette->addButton(button, entry.addType);
        palette->addWidget(button);
        const int addType = entry.addType;
        connect(button, &QToolButton::clicked, this, [this, addType] {
            ReportDesignerBox->SetAdding(true);
            ReportDesignerBox->SetAddType(addType);
        });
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
    const int addType = ReportDesignerBox->AddType();
    if (ReportDesignerBox->Adding() && addType >= 0 && addType < int(std::size(addTypeTopics)))
        ShowHelp(QString::fromLatin1(addTypeTopics[addType]));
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

QToolBar *TRepFrm::ToolBar(const QString &name) const
{
    return findChild<QToolBar *>(name, Qt::FindDirectChildrenOnly);
}

QToolButton *TRepFrm::PaletteButton(int addType) const
{
    return qobject_cast<QToolButton *>(FPalette->button(addType));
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

void TRepFrm::UpdatePageSize()
{
    if (!FReport)
        return;
    // The page at screen resolution: A4 unless the page options say more.
    PageW = int(std::lround(210.0 * ScreenPixelsPerInchX / 25.4));
    PageH = int(std::lround(297.0 * ScreenPixelsPerInchY / 25.4));
    if (FReport->PageOptions()->Landscape())
        std::swap(PageW, PageH);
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
    // Saving and undoing come with the template commands; until then their
    // commands stay disabled whatever the report's state.
    UpdateCaption();
    UpdateColState();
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
    if (!object || TwzReportDesignerBox::SelectTypeOf(object) <= 0) {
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
    if (TreeFrm && watched == TreeFrm->Tree() && event->type() == QEvent::FocusIn)
        UnselectBtnClick();
    if (TreeFrm && watched == TreeFrm->Tree() && event->type() == QEvent::Wheel)
        return false;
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
    if (FClosed || Loading)
        return;
    Loading = true;
    UpdateControls();
    UpdateColState();
    ReportDesignerBox->SelectReport();
    Loading = false;
    ReportDesignerBox->UpdateSelectRect();
    if (FReport)
        FReport->LoadBuilder();
    const int opened = FSettings.DesignerOpenCount++;
    if (opened == 0)
        ShowHelp(QStringLiteral("working-with-report-template"));
}

void TRepFrm::closeEvent(QCloseEvent *event)
{
    if (FReport)
        FReport->UnloadBuilder();
    ReportDesignerBox->DeSelectAll();
    FClosed = true;
    QMainWindow::closeEvent(event);
}

void TRepFrm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!FStatusPanels.isEmpty())
        FStatusPanels[spText]->setFixedWidth(qMax(1, width() / 3));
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
