// The designer window's command table: its main menu, the five toolbars,
// the object palette, the options that the user's settings keep and the
// window's own keys, all by the commands' ids.

#include "app/designer/DesignerDocking.h"
#include "app/designer/Rep.h"

#include "app/designer/DesignerCommands.h"
#include "app/designer/RepFormatting.h"
#include "app/designer/RepTree.h"
#include "app/designer/editors/RepProp.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzAlign.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDock.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>

namespace tabulix {

namespace repMenus {

using C = TCommandId;
using G = TDesignerGlyph;

// The window's commands: caption id and English caption, shortcut, picture.
struct CommandEntry {
    C command;
    int captionId;
    const char *caption;
    // An empty text gives an empty key sequence, so the command has no key.
    const char *shortcut = "";
    G glyph = G::None;
};
// Rows that stop after the caption have neither key nor picture. The functions below use the
// result of Command without a null check, so a command they name needs a row here or in one of the
// button tables.
const CommandEntry windowCommands[] = {
    {C::NLoad1, 40802, "&Open...", "Ctrl+O", G::Open},
    {C::NSave1, 40803, "&Save", "Ctrl+S", G::Save},
    {C::NSaveAs, 40877, "Save As..."},
    {C::NReportSettings, 40804, "&Report Properties...", "", G::ReportProperties},
    {C::NPageSettings, 40805, "Pa&ge Properties...", "", G::PageProperties},
    {C::NPreview, 40806, "&Preview", "Ctrl+P", G::Preview},
    {C::NExit, 40807, "&Close Builder"},
    {C::NUndo, 516, "Undo", "Ctrl+Z", G::Undo},
    {C::NRedo, 517, "Redo", "Shift+Ctrl+Z", G::Redo},
    {C::NCut1, 40813, "Cu&t", "Ctrl+X", G::Cut},
    {C::NCopy1, 40814, "&Copy", "Ctrl+C", G::Copy},
    {C::NPaste1, 40815, "&Paste", "Ctrl+V", G::Paste},
    {C::NDelete1, 40816, "&Delete", "Ctrl+Del", G::Delete},
    {C::NClearAll, 40817, "Clear &All"},
    {C::NRecreateReport, 40818, "&Rebuild Report in Other Style", "", G::Rebuild},
    {C::NModern, 40819, "&Modern"},
    {C::NClassic, 40820, "&Classic"},
    {C::NElegant, 40821, "&Elegant"},
    {C::NShadowed, 40874, "&Shadowed"},
    {C::NRounded, 40875, "&Rounded"},
    {C::NGrayed, 40876, "&Grayed"},
    {C::NSelectAll, 726, "Select &All", "Ctrl+A"},
    {C::NFind, 40864, "&Find...", "Ctrl+F", G::Find},
    {C::NFindNext, 40865, "Find &Next", "F3"},
    {C::NStandard, 40833, "Standard"},
    {C::NFormat, 40834, "Format"},
    {C::NLines, 40835, "Lines and Filling"},
    {C::NPalette, 40846, "Object Palette"},
    {C::NAlignment, 40838, "Objects Alignment"},
    {C::NTree, 40836, "Object Tree", "", G::Tree},
    {C::NInsp, 40837, "Object Inspector", "F11", G::Inspector},
    {C::NGridShow, 40842, "&Show"},
    {C::N4Units, 40843, "&4 Units"},
    {C::N8Units, 40844, "&8 Units"},
    {C::N12Units, 40845, "&12 Units"},
    {C::NBandLabels, 40851, "&Band Labels"},
    {C::NHints, 40852, "Object &Hints"},
    {C::NBlack, 40862, "&Standard"},
    {C::NInverse, 40863, "&Inversion of Background"},
    {C::NCreating, 40853, "Report &Creating Options..."},
    {C::NHelpTopic, 40872, "&Help"},
    {C::NMovetoTop, 40511, "Bring to Front"},
    {C::NMoveToBottom, 40513, "Send to Back"},
    {C::NTops, 40527, "top"},
    {C::NBottoms, 40528, "bottom"},
    {C::NLefts, 40529, "left edge"},
    {C::NRights, 40530, "right edge"},
    {C::NHeights, 40531, "height"},
    {C::NWidths, 40532, "width"},
    {C::NProperties, 40525, "Properties", "", G::Inspector},
};

// The toolbars, their Toolbars menu item and caption.
struct ToolBarEntry {
    TToolBarId toolBar;
    C item;
    int captionId;
    const char *caption;
};
// CreateToolBars picks rows by index: 0, 1, 2 and 4 are the standard, format, lines and alignment
// bars. Row 3, the palette, is built by CreatePalette. Reordering the table would give bars the
// wrong name and caption.
constexpr ToolBarEntry toolBars[] = {
    {TToolBarId::Panel1, C::NStandard, 40833, "Standard"},
    {TToolBarId::Panel2, C::NFormat, 40834, "Format"},
    {TToolBarId::Panel3, C::NLines, 40835, "Lines and Filling"},
    {TToolBarId::Panel4, C::NPalette, 40846, "Object Palette"},
    {TToolBarId::AlignPanel, C::NAlignment, 40838, "Objects Alignment"},
};

// Tool buttons: hint id and English hint, picture (none: the formatting
// commands draw their own), and the menu command they run, if any.
struct ButtonEntry {
    C button;
    int hintId;
    const char *hint;
    G glyph = G::None;
    // C::Count means that no menu command is linked. Such a button is an action of its own and
    // starts disabled.
    C runs = C::Count;
};
constexpr ButtonEntry standardButtons[] = {
    {C::LoadBtn, 40464, "Open", G::Open, C::NLoad1},
    {C::SaveBtn, 40463, "Save", G::Save, C::NSave1},
    {C::ViewBtn, 40461, "Report Preview", G::Preview, C::NPreview},
    {C::UndoBtn, 516, "Undo", G::Undo, C::NUndo},
    {C::RedoBtn, 517, "Redo", G::Redo, C::NRedo},
    // Cut, copy, paste and delete act on the surface only: they have their
    // own work and states.
    {C::CutBtn, 40465, "Cut", G::Cut},
    {C::CopyBtn, 40466, "Copy", G::Copy},
    {C::PasteBtn, 40467, "Paste", G::Paste},
    {C::DelBtn, 40468, "Delete Object", G::Delete},
    {C::RecreateBtn, 40462, "Recreate Report", G::Rebuild, C::NRecreateReport},
    {C::FindBtn, 40497, "Find", G::Find, C::NFind},
};
// None of these names a menu command, so they start disabled and stay so until their own actions
// are enabled. CreateKeys looks up three of them for the keyboard.
constexpr ButtonEntry formatButtons[] = {
    {C::BoldBtn, 40479, "Bold"}, {C::ItalicBtn, 40480, "Italic"},  {C::UnderlineBtn, 40481, "Underline"},
    {C::LeftBtn, 40484, "Left"}, {C::CenterBtn, 40483, "Center"},  {C::RightBtn, 40482, "Right"},
    {C::TopBtn, 40487, "Top"},   {C::VCenterBtn, 40486, "Center"}, {C::BottomBtn, 40485, "Bottom"},
};
constexpr ButtonEntry lineButtons[] = {
    {C::LFrameBtn, 40490, "Line to the Left"}, {C::RFrameBtn, 40491, "Line to the Right"},
    {C::TFrameBtn, 40492, "Line Above"},       {C::BFrameBtn, 40493, "Line Below"},
    {C::FrameBtn, 40494, "All Frame Lines"},   {C::NoFrameBtn, 40495, "No Frame"},
    {C::FColorBtn, 40478, "Font Color"},       {C::LColorBtn, 40488, "Frame Color"},
    {C::ColorBtn, 40489, "Fill Color"},        {C::LStyleBtn, 40496, "Line Style"},
};
// Separate actions from the menu commands with similar captions, such as NTops: enabling one of
// the pair does not enable the other.
constexpr ButtonEntry alignButtons[] = {
    {C::FrontBtn, 40469, "Bring to Front"}, {C::BackBtn, 40470, "Send to Back"},  {C::TBtn, 40551, "Align tops"},
    {C::BBtn, 40552, "Align bottoms"},      {C::LBtn, 40553, "Align left edges"}, {C::RBtn, 40554, "Align right edges"},
    {C::HBtn, 40555, "Make same heights"},  {C::WBtn, 40556, "Make same widths"},
};

// The palette's buttons: object name, the kind of object it places, kind
// name id and English text.
struct PaletteEntry {
    const char *name;
    TDesignKind kind;
    int kindId;
    const char *kindName;
};
// The kind's number becomes the button's id in the palette group, by which PaletteButton finds it,
// so a kind may appear only once.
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

// A separator between the items of a menu.
constexpr C separator = C::Count;

// Puts a control at the end of a toolbar, standing side by side with the
// ones before it.
void appendToBar(TwzToolBar *bar, QWidget *control, int width, int height)
{
    // The first control stands at 8. A button 24 wide then covers 8 to 31, so the next one starts
    // at 32; after a split button of 36 it would start at 44.
    int x = 8;
    for (QWidget *w : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != control && ControlAlign(w) == alLeft)
            x = qMax(x, w->geometry().right() + 1);
    control->setGeometry(x, 1, width, height);
    // Only left-aligned children count when the next position is worked out, so without this the
    // next control would be laid over this one.
    SetControlAlign(control, alLeft);
}

// The colour and line-style buttons are split buttons: their arrow opens
// the popup panel.
bool isSplitButton(C button)
{
    // The answer decides both the button class and its width in CreateToolBars: 36 for a split
    // button, 24 for a plain one.
    return button == C::FColorBtn || button == C::LColorBtn || button == C::ColorBtn || button == C::LStyleBtn;
}

} // namespace repMenus

// Creates the window's actions from the table, then sets their starting states and handlers. It
// has to run before the menus, toolbars, palette and settings are set up, as those fetch the
// actions by id and use them at once.
void TRepFrm::CreateCommands()
{
    using namespace repMenus;
    for (const CommandEntry &entry : windowCommands) {
        QAction *action = FCommands->Add(entry.command, this,
                                         GetLngText(entry.captionId, QString::fromLatin1(entry.caption)),
                                         QKeySequence(QString::fromLatin1(entry.shortcut)), entry.glyph);
        // Adding the action to the window lets its key work there even if no menu holds it.
        addAction(action);
    }
    // Open and Save As have no visible items; their keys and the tool
    // windows' keys reach them.
    Command(C::NLoad1)->setVisible(false);
    Command(C::NSaveAs)->setVisible(false);
    // Enabled by the report's and the focus's state.
    for (C command : {C::NSave1, C::NUndo, C::NRedo, C::NCut1, C::NCopy1, C::NPaste1, C::NDelete1})
        Command(command)->setEnabled(false);
    Command(C::NCreating)->setEnabled(false);

    // The report and page faces of the properties dialog.
    const std::pair<C, TPropertiesFace> faces[] = {{C::NReportSettings, TPropertiesFace::Report},
                                                   {C::NPageSettings, TPropertiesFace::Page}};
    for (const auto &entry : faces) {
        // Copied into a local for the handler, which runs long after the loop has ended.
        const TPropertiesFace face = entry.second;
        BindCommand(entry.first, [this, face] {
            // Tested at each click, as there may be no report at that moment.
            if (FReport)
                NReportSettingsClick(*this, *FReport, UserFormatSettings, Main, face);
        });
    }
    connect(Command(C::NExit), &QAction::triggered, this, &QWidget::close);
    BindCommand(C::NSelectAll, [this] { ReportDesignerBox->SelectAll(); });

    // Only made checkable here. The marks come from the toolbars themselves, through
    // ToolbarChecks, once the bars exist.
    for (const ToolBarEntry &entry : toolBars)
        Command(entry.item)->setCheckable(true);
    for (C command : {C::NTree, C::NInsp}) {
        Command(command)->setCheckable(true);
        // Unlike the toolbar items, these two take their first state straight from the settings.
        Command(command)->setChecked(command == C::NTree ? FSettings.RepToolbarTree : FSettings.RepToolbarInsp);
    }

    QAction *gridShow = Command(C::NGridShow);
    gridShow->setCheckable(true);
    // The option handlers listen to triggered, which a user's click sends but setChecked does not.
    // ApplySettingsToMenus can therefore set the marks without writing the settings back or
    // calling the surface again.
    connect(gridShow, &QAction::triggered, this, [this](bool checked) {
        FSettings.ReportShowGrid = checked;
        ReportDesignerBox->SetShowGrid(checked);
    });
    // An action group is exclusive by default, so checking one size clears the other two.
    auto *units = new QActionGroup(this);
    const std::pair<C, int> unitItems[] = {{C::N4Units, 4}, {C::N8Units, 8}, {C::N12Units, 12}};
    for (const auto &entry : unitItems) {
        QAction *action = Command(entry.first);
        action->setCheckable(true);
        action->setActionGroup(units);
        // Each handler keeps its own size, so choosing 12 Units stores 12 and passes 12 to the
        // surface.
        const int size = entry.second;
        connect(action, &QAction::triggered, this, [this, size] {
            FSettings.ReportGridSize = size;
            ReportDesignerBox->SetGridSize(size);
        });
    }
    QAction *bandLabels = Command(C::NBandLabels);
    bandLabels->setCheckable(true);
    connect(bandLabels, &QAction::triggered, this, [this](bool checked) {
        FSettings.ReportBandLabels = checked;
        // The engine draws the captions from its own switch.
        ShowBandLabels = checked;
        // Comes after the switch is set, or the surface would be drawn with the old state.
        ReportDesignerBox->RedrawArea(darAll);
    });
    QAction *hints = Command(C::NHints);
    hints->setCheckable(true);
    connect(hints, &QAction::triggered, this, [this](bool checked) {
        FSettings.ReportHints = checked;
        ReportDesignerBox->SetShowHint(checked);
    });
    // Standard and inverse markers are two faces of one yes/no setting, so the group keeps just
    // one of them checked.
    auto *markers = new QActionGroup(this);
    const std::pair<C, bool> markerItems[] = {{C::NBlack, false}, {C::NInverse, true}};
    for (const auto &entry : markerItems) {
        QAction *action = Command(entry.first);
        action->setCheckable(true);
        action->setActionGroup(markers);
        const bool inverse = entry.second;
        connect(action, &QAction::triggered, this, [this, inverse] {
            FSettings.ReportInverse = inverse;
            ReportDesignerBox->SetInvertSelectionPoints(inverse);
        });
    }
    BindCommand(C::NHelpTopic, [this] { ShowHelp(QStringLiteral("report-builder")); });
}

// Builds the menu bar out of the existing actions. Items appear in the order of the calls, which
// is why a menu holding a submenu is filled in several parts.
void TRepFrm::CreateMenus()
{
    using namespace repMenus;
    // Without a parent the menu goes on the menu bar, otherwise to the current end of its parent.
    // It is registered under its id, so that Menu finds it later.
    const auto menu = [this](QMenu *parent, TMenuId id, int captionId, const char *caption) {
        const QString text = GetLngText(captionId, QString::fromLatin1(caption));
        QMenu *m = parent ? parent->addMenu(text) : menuBar()->addMenu(text);
        m->setObjectName(FCommands->MenuName(id));
        FCommands->SetMenu(id, m);
        return m;
    };
    const auto add = [this](QMenu *m, std::initializer_list<C> items) {
        for (C item : items) {
            // The separator value is C::Count, which names no command, so it must be caught before
            // Command is asked for it.
            if (item == separator)
                m->addSeparator();
            else
                m->addAction(Command(item));
        }
    };
    QMenu *file = menu(nullptr, TMenuId::NFile, 40801, "&File");
    add(file, {C::NLoad1, C::NSave1, C::NSaveAs, separator, C::NReportSettings, C::NPageSettings, separator,
               C::NPreview, separator, C::NExit});
    QMenu *edit = menu(nullptr, TMenuId::NEdit, 40811, "&Edit");
    add(edit, {C::NUndo, C::NRedo, separator, C::NCut1, C::NCopy1, C::NPaste1, C::NDelete1, C::NClearAll, separator});
    // Created between the two parts of the Edit menu, so it lands after Clear All and before
    // Select All.
    QMenu *recreate = menu(edit, TMenuId::NRecreateReportMenu, 40818, "&Rebuild Report in Other Style");
    recreate->setIcon(DesignerGlyph(TDesignerGlyph::Rebuild));
    add(recreate, {C::NModern, C::NClassic, C::NElegant, C::NShadowed, C::NRounded, C::NGrayed});
    add(edit, {separator, C::NSelectAll, separator, C::NFind, C::NFindNext});
    QMenu *options = menu(nullptr, TMenuId::NOptions, 40831, "&Options");
    QMenu *toolbars = menu(options, TMenuId::NToolBars, 40832, "Toolbars");
    add(toolbars, {C::NStandard, C::NFormat, C::NLines, C::NPalette, C::NAlignment, separator, C::NTree, C::NInsp});
    // Toolbars can also be shown, hidden or closed without this menu, so the marks are brought up
    // to date each time it opens.
    connect(toolbars, &QMenu::aboutToShow, this, [this] { ToolbarChecks(); });
    QMenu *grid = menu(options, TMenuId::NGrid, 40841, "&Grid");
    add(grid, {C::NGridShow, separator, C::N4Units, C::N8Units, C::N12Units});
    add(options, {C::NBandLabels, C::NHints});
    QMenu *selection = menu(options, TMenuId::NSelection, 40861, "&Selection Markers");
    add(selection, {C::NBlack, C::NInverse});
    add(options, {separator, C::NCreating});
    QMenu *help = menu(nullptr, TMenuId::NHelp, 40871, "&Help");
    add(help, {C::NHelpTopic});
}

// Builds four of the five toolbars and docks them at the top; the palette is made by
// CreatePalette. Needs the commands from CreateCommands and the docking areas. Returns the font
// and size boxes, both still disabled, to the caller.
TFontBoxes TRepFrm::CreateToolBars()
{
    using namespace repMenus;
    const auto bar = [this](const ToolBarEntry &entry) {
        QString title = GetLngText(entry.captionId, QString::fromLatin1(entry.caption));
        // Captions are shared with menu items and may hold a mnemonic mark: "&Standard" becomes
        // "Standard". Without a mark, zero characters are removed and the text stays whole.
        title.remove(title.indexOf(QLatin1Char('&')), title.contains(QLatin1Char('&')) ? 1 : 0);
        auto *toolbar = new TwzToolBar(FDocking->ClientArea());
        toolbar->setObjectName(TDesignerCommands::Name(entry.toolBar));
        toolbar->SetCaption(title);
        toolbar->resize(100, 31);
        // The bar being closed is handed over, because it still counts as visible while its float
        // window closes.
        toolbar->OnCloseFloatWindow = [this](QObject *bar) { ToolbarChecks(qobject_cast<TwzToolBar *>(bar)); };
        FCommands->SetToolBar(entry.toolBar, toolbar);
        return toolbar;
    };
    // Each entry yields an action and a tool button showing it. The action carries the state and
    // the work, while the widget is registered separately for ToolButton.
    const auto buttons = [this](TwzToolBar *toolbar, const auto &entries) {
        for (const ButtonEntry &entry : entries) {
            // Added with an empty key sequence: the menu command already owns the key, and Qt
            // treats one key on two active actions as ambiguous, running neither.
            QAction *button = FCommands->Add(entry.button, toolbar,
                                             GetLngText(entry.hintId, QString::fromLatin1(entry.hint)), {},
                                             entry.glyph);
            if (entry.runs != C::Count) {
                // The button mirrors its menu command and runs it.
                QAction *command = Command(entry.runs);
                // The changed signal reports only later changes, so the current state is copied
                // once by hand. Open, for example, was hidden by CreateCommands and its button
                // starts hidden as well.
                button->setEnabled(command->isEnabled());
                button->setVisible(command->isVisible());
                // State flows from the command to the button only, so the two cannot set each
                // other off in a loop. With the button as context, the connection ends when the
                // button is destroyed.
                connect(command, &QAction::changed, button, [button, command] {
                    button->setEnabled(command->isEnabled());
                    button->setVisible(command->isVisible());
                });
                connect(button, &QAction::triggered, command, &QAction::trigger);
            } else {
                button->setEnabled(false);
            }
            const bool split = isSplitButton(entry.button);
            QToolButton *tool = split ? new TSplitToolButton(toolbar) : new QToolButton(toolbar);
            tool->setObjectName(button->objectName() + QStringLiteral("Button"));
            // The default action gives the button its text, picture and enabled state, and a click
            // on the button triggers the action.
            tool->setDefaultAction(button);
            tool->setAutoRaise(true);
            tool->setIconSize(QSize(16, 16));
            // A click leaves the keyboard focus where it was, for instance in the tree or on the
            // surface.
            tool->setFocusPolicy(Qt::NoFocus);
            appendToBar(toolbar, tool, split ? 36 : 24, 24);
            // A default action's visibility does not by itself hide a tool button placed directly
            // on a widget, so it is copied over.
            tool->setVisible(button->isVisible());
            FCommands->SetToolButton(entry.button, tool);
        }
    };
    TwzToolBar *standard = bar(toolBars[0]);
    buttons(standard, standardButtons);
    // The button's action has no key of its own, so the text names the one that belongs to the
    // menu command.
    Command(C::FindBtn)->setText(Command(C::FindBtn)->text() + QStringLiteral("  (CTRL+F)"));
    TwzToolBar *lines = bar(toolBars[2]);
    buttons(lines, lineButtons);
    TwzToolBar *align = bar(toolBars[4]);
    buttons(align, alignButtons);
    TwzToolBar *format = bar(toolBars[1]);
    auto *fontBox = new QFontComboBox(format);
    fontBox->setObjectName(QStringLiteral("FontCombo"));
    fontBox->setToolTip(GetLngText(40453, QStringLiteral("Font")));
    fontBox->setEnabled(false);
    // The boxes are placed before the style buttons, since appendToBar works from left to right:
    // the font box covers 8 to 157 and the size box starts at 158.
    appendToBar(format, fontBox, 150, 22);
    auto *sizeBox = new QComboBox(format);
    sizeBox->setObjectName(QStringLiteral("FSizeCombo"));
    sizeBox->setToolTip(GetLngText(40454, QStringLiteral("Font size")));
    // The list only offers common sizes; others can be typed.
    sizeBox->setEditable(true);
    for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        sizeBox->addItem(QString::number(size));
    sizeBox->setEnabled(false);
    appendToBar(format, sizeBox, 50, 22);
    buttons(format, formatButtons);

    // Standard, Lines and Filling and Alignment share the first row of the
    // top dock, Format has the second.
    int x = 0;
    for (TwzToolBar *toolbar : {standard, lines, align}) {
        // The bars were created 100 wide. They are adjusted to their controls first, because the
        // next bar's position is the sum of the widths before it: widths of 300 and 250 put the
        // third bar at 550.
        toolbar->AdjustBounds();
        toolbar->DockTo(FDocking->TopDock(), x, 0);
        x += toolbar->width();
    }
    format->AdjustBounds();
    // 31 is the height the bars are created with, so this one starts right below the first row.
    format->DockTo(FDocking->TopDock(), 0, 31);
    for (TwzToolBar *toolbar : {standard, lines, align, format})
        toolbar->AdjustBounds();
    FDocking->TopDock()->AdjustBounds();
    return {fontBox, sizeBox};
}

// Builds the palette, docks it on the right, and connects the Toolbars menu for all five bars. The
// palette's buttons form one exclusive group: either the arrow or one kind of object is chosen.
void TRepFrm::CreatePalette()
{
    using namespace repMenus;
    TwzToolBar *palette = new TwzToolBar(FDocking->ClientArea());
    palette->setObjectName(TDesignerCommands::Name(TToolBarId::Panel4));
    palette->SetCaption(GetLngText(40846, QStringLiteral("Object Palette")));
    palette->SetOrientation(doBoth);
    palette->resize(100, 31);
    palette->OnCloseFloatWindow = [this](QObject *bar) { ToolbarChecks(qobject_cast<TwzToolBar *>(bar)); };
    FCommands->SetToolBar(TToolBarId::Panel4, palette);
    FPalette = new QButtonGroup(this);
    // In an exclusive group a click on the checked button does not release it. The arrow button is
    // there to give the choice back.
    FPalette->setExclusive(true);

    UnselectBtn = new QToolButton(palette);
    UnselectBtn->setObjectName(QStringLiteral("UnselectBtn"));
    UnselectBtn->setIcon(DesignerGlyph(TDesignerGlyph::Arrow));
    UnselectBtn->setToolTip(GetLngText(40471, QStringLiteral("Remove Selection")));
    UnselectBtn->setCheckable(true);
    UnselectBtn->setChecked(true);
    UnselectBtn->setAutoRaise(true);
    UnselectBtn->setFocusPolicy(Qt::NoFocus);
    // For -1 Qt assigns a negative id of its own choosing, so the arrow is reached through
    // UnselectBtn rather than by id.
    FPalette->addButton(UnselectBtn, -1);
    appendToBar(palette, UnselectBtn, 24, 24);
    connect(UnselectBtn, &QToolButton::clicked, this, &TRepFrm::UnselectBtnClick);

    // The hint has two lines, such as "Add:" and below it "Label".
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
        // Clicking only prepares the surface: adding is switched on with this kind, and stays on
        // until UnselectBtnClick or the surface ends it.
        connect(button, &QToolButton::clicked, this, [this, kind] {
            ReportDesignerBox->SetAdding(true);
            ReportDesignerBox->SetAddType(kind);
        });
    }
    palette->AdjustBounds();
    palette->AddToDock(FDocking->RightDock());
    palette->AdjustBounds();
    FDocking->RightDock()->AdjustBounds();

    // The Toolbars menu's items show and hide their toolbars.
    for (const ToolBarEntry &entry : toolBars) {
        const TToolBarId id = entry.toolBar;
        // The toolbar is looked up by id when the item is used, so this loop does not depend on
        // the other bars having been created before it.
        connect(Command(entry.item), &QAction::triggered, this, [this, id](bool checked) {
            TwzToolBar *toolbar = ToolBar(id);
            // Null when the toolbar's parent is not a dock; the dock steps are then skipped and
            // only the visibility changes.
            auto *dock = qobject_cast<TwzDock *>(toolbar->parentWidget());
            // A docked toolbar comes back at the far edge of its dock.
            if (checked && !toolbar->IsFloat() && dock)
                toolbar->AddToDock(dock);
            // The dock is adjusted after this, so that it is measured with the toolbar already
            // shown or hidden.
            toolbar->SetIsVisible(checked);
            if (dock)
                dock->AdjustBounds();
        });
    }
}

// Sets the marks of the Toolbars menu from what is really showing. All five toolbars must exist,
// so it may run only after both CreateToolBars and CreatePalette.
void TRepFrm::ToolbarChecks(const TwzToolBar *closing)
{
    // A float window being closed is still showing.
    for (const repMenus::ToolBarEntry &entry : repMenus::toolBars) {
        const TwzToolBar *toolbar = ToolBar(entry.toolBar);
        // The items' handlers listen to triggered, so setting a mark here does not show or hide
        // the toolbar again.
        Command(entry.item)->setChecked(toolbar != closing && toolbar->IsVisible());
    }
}

void TRepFrm::UnselectBtnClick()
{
    // On a click the button is checked already, but Esc comes here too. Checking it releases the
    // kind's button through the exclusive group.
    UnselectBtn->setChecked(true);
    ReportDesignerBox->SetAdding(false);
}

// Needs the format toolbar to be built, because the actions of the style buttons are fetched here
// and kept by the handlers.
void TRepFrm::CreateKeys()
{
    const auto key = [this](const QString &sequence, const std::function<void()> &handler) {
        auto *shortcut = new QShortcut(QKeySequence(sequence), this);
        // The key works while this window is active, whichever of its widgets has the focus.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(QStringLiteral("Esc"), [this] {
        TDesignerActionType action;
        // Esc ends adding in two cases: a kind is chosen but no action is under way, or the action
        // under way is the adding itself. During another action, such as one started with the
        // mouse on existing objects, it does nothing here.
        if (!ReportDesignerBox->InAction(action) && ReportDesignerBox->Adding())
            UnselectBtnClick();
        else if (ReportDesignerBox->InAction(action) && action == datAdding)
            UnselectBtnClick();
    });
    key(QStringLiteral("F1"), [this] { HelpKey(); });
    // The style buttons' keys, while their buttons can run.
    const std::pair<const char *, TCommandId> styleKeys[] = {{"Ctrl+B", TCommandId::BoldBtn},
                                                             {"Ctrl+I", TCommandId::ItalicBtn},
                                                             {"Ctrl+U", TCommandId::UnderlineBtn}};
    for (const auto &entry : styleKeys) {
        QAction *action = Command(entry.second);
        // The action is asked at each key press, so the keys follow the buttons' current state.
        key(QString::fromLatin1(entry.first), [action] {
            if (action->isEnabled())
                action->trigger();
        });
    }
}

// Chooses the help topic by context: the tree comes first if it has the focus, then the kind of
// object being added, then the general topic.
void TRepFrm::HelpKey()
{
    if (TreeFrm->Tree()->hasFocus()) {
        ShowHelp(QStringLiteral("report-objects"));
        return;
    }
    // A kind may still be stored when adding is off, so the topic is used only while adding. A
    // kind without a topic falls back to the general one.
    const QString topic = DesignKindHelpTopic(ReportDesignerBox->AddType());
    if (ReportDesignerBox->Adding() && !topic.isEmpty())
        ShowHelp(topic);
    else
        ShowHelp(QStringLiteral("report-builder"));
}

// Brings the menu marks in line with the loaded settings. Setting a mark does not run the handlers
// from CreateCommands, so the object hints are passed to the surface directly.
void TRepFrm::ApplySettingsToMenus()
{
    using C = TCommandId;
    Command(C::NBandLabels)->setChecked(FSettings.ReportBandLabels);
    Command(C::NHints)->setChecked(FSettings.ReportHints);
    ReportDesignerBox->SetShowHint(FSettings.ReportHints);
    Command(C::NGridShow)->setChecked(FSettings.ReportShowGrid);
    // Checking one item is enough, as its group clears the other.
    Command(FSettings.ReportInverse ? C::NInverse : C::NBlack)->setChecked(true);
    const int grid = FSettings.ReportGridSize;
    // Any stored size other than 4 or 12 marks 8 Units: a value of 10 shows as 8, while the
    // setting itself keeps 10.
    Command(grid == 4 ? C::N4Units : grid == 12 ? C::N12Units : C::N8Units)->setChecked(true);
}

QAction *TRepFrm::Command(TCommandId Id) const
{
    return FCommands->Command(Id);
}

void TRepFrm::BindCommand(TCommandId Id, const std::function<void()> &Handler)
{
    FCommands->Bind(Id, Handler);
}

QToolButton *TRepFrm::ToolButton(TCommandId Id) const
{
    return FCommands->ToolButton(Id);
}

QMenu *TRepFrm::Menu(TMenuId Id) const
{
    return FCommands->Menu(Id);
}

TwzToolBar *TRepFrm::ToolBar(TToolBarId Id) const
{
    return FCommands->ToolBar(Id);
}

// Null for a kind without a palette button: the group finds no such id, and the cast passes null
// through.
QToolButton *TRepFrm::PaletteButton(TDesignKind Kind) const
{
    return qobject_cast<QToolButton *>(FPalette->button(int(Kind)));
}

} // namespace tabulix
