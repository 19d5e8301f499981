// The designer's commands on the selection as a whole and the surface's
// context menu.

#include "app/designer/RepEditCommands.h"

#include "app/designer/DesignerCommands.h"
#include "app/designer/DesignerViews.h"
#include "app/designer/RepFormatting.h"
#include "app/designer/RepInspector.h"
#include "app/designer/RepTemplateCommands.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzReport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QShortcut>
#include <QTreeWidget>

#include <algorithm>

namespace tabulix {

// Binds the designer's whole-selection commands to handlers, builds the surface's context menu and
// keeps the enabled state of both in step with focus, selection and clipboard. Edit menu items,
// tool buttons, context menu items and two window shortcuts end in the same few handlers; a flag
// tells these whether the inspector's grid may take the command instead of the surface.
// UpdateControlState is the shared state pass: it runs after construction, on focus changes, when
// a menu opens and after edits made here. The commands fetched by id rather than added here must
// already exist in the command table when this object is constructed.
TDesignerEditCommands::TDesignerEditCommands(QWidget &Window, TDesignerCommands &Commands,
                                             TwzReportDesignerBox &Surface, TTreeFrm &Tree,
                                             IDesignerInspector &Inspector, IDesignerViews &Views,
                                             TDesignerFormatting &Formatting,
                                             TDesignerTemplateCommands &TemplateCommands)
    : m_window(Window), m_commands(Commands), m_surface(Surface), m_tree(Tree), m_inspector(Inspector), m_views(Views),
      m_formatting(Formatting), m_templateCommands(TemplateCommands)
{
    // The order matters: the shortcuts and the context menu's own commands are created by the
    // first two calls, and the state pass then sets them all.
    BindEditMenu();
    CreateTemplatePopup();
    UpdateControlState();
}

// The focus signal comes from the application object, which outlives this one, and its handler
// uses the window and surface references, so it is cut before anything else goes.
TDesignerEditCommands::~TDesignerEditCommands()
{
    disconnect(m_focusConnection);
}

// May be null when the surface has no report; callers test it before relying on it.
TWZReport *TDesignerEditCommands::Report() const
{
    return m_surface.Report();
}

void TDesignerEditCommands::BindEditMenu()
{
    using C = TCommandId;
    // The Edit menu's items: the inspector's cells go first while it has
    // the focus.
    m_commands.Bind(C::NCut1, [this] { DelBtnClick(TEditAction::Cut, true); });
    m_commands.Bind(C::NCopy1, [this] { DelBtnClick(TEditAction::Copy, true); });
    m_commands.Bind(C::NPaste1, [this] { NPasteClick(true); });
    // Passes false even from the Edit menu: deleting has no counterpart for an inspector cell, so
    // it goes to the surface.
    m_commands.Bind(C::NDelete1, [this] { DelBtnClick(TEditAction::Delete, false); });
    m_commands.Bind(C::NUndo, [this] { UndoBtnClick(); });
    m_commands.Bind(C::NRedo, [this] { RedoBtnClick(); });
    m_commands.Bind(C::NClearAll, [this] { NClearAllClick(); });

    // The tool buttons of cut, copy, paste and delete act on the surface
    // only and have their own states.
    m_commands.Bind(C::CutBtn, [this] { DelBtnClick(TEditAction::Cut, false); });
    m_commands.Bind(C::CopyBtn, [this] { DelBtnClick(TEditAction::Copy, false); });
    m_commands.Bind(C::PasteBtn, [this] { NPasteClick(false); });
    m_commands.Bind(C::DelBtn, [this] { DelBtnClick(TEditAction::Delete, false); });

    // Del and Shift+Del of the window, while the delete button can run.
    m_deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), &m_window);
    m_cutKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete), &m_window);
    // Both keys start disabled and are switched with the delete button in UpdateControlState. A
    // disabled shortcut doesn't consume its key, so Del still reaches a focused cell editor or
    // text field as ordinary input.
    for (QShortcut *key : {m_deleteKey, m_cutKey}) {
        key->setContext(Qt::WindowShortcut);
        key->setEnabled(false);
    }
    // The shortcuts call the handler directly instead of going through the command table, so they
    // wrap the call in CallHandler themselves.
    connect(m_deleteKey, &QShortcut::activated, this,
            [this] { CallHandler([&] { DelBtnClick(TEditAction::Delete, false); }); });
    connect(m_cutKey, &QShortcut::activated, this,
            [this] { CallHandler([&] { DelBtnClick(TEditAction::Cut, false); }); });

    // Selection and clipboard can change without a focus change, so the items are brought up to
    // date just before the menu shows.
    connect(m_commands.Menu(TMenuId::NEdit), &QMenu::aboutToShow, this, [this] {
        m_formatting.HidePopupPanel();
        UpdateControlState();
    });
    // The signal covers focus moves in the whole application; while this window is hidden they are
    // ignored.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this] {
        if (m_window.isVisible())
            UpdateControlState();
    });
}

void TDesignerEditCommands::CreateTemplatePopup()
{
    using C = TCommandId;
    m_templatePopup = new QMenu(&m_window);
    m_templatePopup->setObjectName(QStringLiteral("TemplatePopup"));
    // Creates a command that belongs to this menu alone, appends it and binds its handler. It
    // returns the action so that a caller can adjust it further, as is done for NLoad.
    const auto item = [this](C command, int captionId, const char *caption, int hintId, const char *hint,
                             TDesignerGlyph glyph, const std::function<void()> &handler) {
        QAction *action = m_commands.Add(command, m_templatePopup, GetLngText(captionId, QString::fromLatin1(caption)),
                                         {}, glyph);
        action->setStatusTip(GetLngText(hintId, QString::fromLatin1(hint)));
        m_templatePopup->addAction(action);
        m_commands.Bind(command, handler);
        return action;
    };
    item(C::NCut, 40501, "Cu&t", 40502, "Cut selected object to clipboard", TDesignerGlyph::Cut,
         [this] { DelBtnClick(TEditAction::Cut, false); });
    item(C::NCopy, 40503, "&Copy", 40504, "Copy selected object to clipboard", TDesignerGlyph::Copy,
         [this] { DelBtnClick(TEditAction::Copy, false); });
    item(C::NPaste, 40505, "&Paste", 40506, "Paste object from clipboard", TDesignerGlyph::Paste,
         [this] { NPasteClick(false); });
    item(C::NDelete, 40507, "&Delete", 40508, "Delete object", TDesignerGlyph::Delete,
         [this] { DelBtnClick(TEditAction::Delete, false); });
    m_templatePopup->addSeparator();

    // Restacking and aligning are the Alignment toolbar's commands, with
    // its pictures.
    const auto arranging = [this](QMenu *menu, C command, C button) {
        // The action is an existing one that is shared, not copied, so its enabled state and
        // handler are the same wherever it appears. The icon is copied from the button once, here,
        // so the button's command must have its picture by now.
        QAction *action = m_commands.Command(command);
        action->setIcon(m_commands.Command(button)->icon());
        menu->addAction(action);
        return action;
    };
    arranging(m_templatePopup, C::NMovetoTop, C::FrontBtn)
        ->setStatusTip(GetLngText(40512, QStringLiteral("Bring object to front")));
    arranging(m_templatePopup, C::NMoveToBottom, C::BackBtn)
        ->setStatusTip(GetLngText(40514, QStringLiteral("Send object to back")));
    QMenu *align = m_templatePopup->addMenu(GetLngText(40526, QStringLiteral("Align selected objects by")));
    align->setObjectName(TDesignerCommands::MenuName(TMenuId::NAlign));
    align->menuAction()->setObjectName(TDesignerCommands::MenuName(TMenuId::NAlign));
    // Registers the submenu under its id, so that it can be looked up through the command table
    // like the window's other menus.
    m_commands.SetMenu(TMenuId::NAlign, align);
    const std::pair<C, C> aligns[] = {{C::NTops, C::TBtn},   {C::NBottoms, C::BBtn}, {C::NLefts, C::LBtn},
                                      {C::NRights, C::RBtn}, {C::NHeights, C::HBtn}, {C::NWidths, C::WBtn}};
    for (const auto &entry : aligns)
        arranging(align, entry.first, entry.second);
    m_templatePopup->addSeparator();

    item(C::NFont, 40509, "&Font...", 40510, "Change font", TDesignerGlyph::None,
         [this] { NPropertyClick(TObjectEditor::Font); });
    item(C::NProperty, 40521, "Text...", 40522, "Edit text", TDesignerGlyph::None,
         [this] { NPropertyClick(TObjectEditor::OwnProperty); });
    // Properties shows or hides the inspector and carries its check.
    QAction *inspector = m_commands.Command(C::NInsp);
    QAction *properties = m_commands.Command(C::NProperties);
    properties->setCheckable(true);
    properties->setChecked(inspector->isChecked());
    // The link runs one way, from the inspector's action to this one; the other direction goes
    // through NPropertiesClick.
    connect(inspector, &QAction::toggled, properties, &QAction::setChecked);
    m_commands.Bind(C::NProperties, [this] { NPropertiesClick(); });
    m_templatePopup->addAction(properties);
    m_templatePopup->addSeparator();
    item(C::NLoad, 40515, "&Open Template...", 40516, "Load template from file", TDesignerGlyph::Open, [this] {
        m_templateCommands.LoadBtnClick();
    })->setVisible(false);
    item(C::NSave, 40517, "&Save Template", 40518, "Save template to file", TDesignerGlyph::Save,
         [this] { m_templateCommands.SaveBtnClick(); });
    // The point arrives in viewport coordinates and is mapped to the screen. Captions and
    // visibility are set before the menu pops up, so it is laid out with the right items.
    m_surface.OnPopup = [this](QObject *, QPoint P) {
        TemplatePopupPopup();
        m_templatePopup->popup(m_surface.viewport()->mapToGlobal(P));
    };
}

// Fits the menu to the selection each time it opens. With one label selected, NProperty reads
// "Text..."; with two labels, both NProperty and NFont are hidden, since each edits a single
// object.
void TDesignerEditCommands::TemplatePopupPopup()
{
    UpdateControlState();
    const QList<TWZPrintable *> selected = m_surface.SelectedObjects();
    const TDesignKind kind = m_surface.SelectType().Kind;
    QAction *property = m_commands.Command(TCommandId::NProperty);
    struct Face {
        TDesignKind kind;
        int captionId;
        const char *caption;
        int hintId;
        const char *hint;
    };
    // A kind without a row here has no editor of its own in the menu, and NProperty stays hidden
    // for it.
    const Face faces[] = {{TDesignKind::Image, 40519, "Picture...", 40520, "Edit picture"},
                          {TDesignKind::Label, 40521, "Text...", 40522, "Edit text"},
                          {TDesignKind::Expression, 40523, "Expression...", 40524, "Edit expression"}};
    property->setVisible(false);
    if (selected.size() == 1)
        for (const Face &face : faces)
            if (kind == face.kind) {
                property->setText(GetLngText(face.captionId, QString::fromLatin1(face.caption)));
                property->setStatusTip(GetLngText(face.hintId, QString::fromLatin1(face.hint)));
                property->setVisible(true);
            }
    m_commands.Command(TCommandId::NFont)->setVisible(selected.size() == 1 && IsTextKind(kind));
    // Depends on the clipboard alone, not on the focus as the Edit menu's and the tool button's
    // paste do.
    m_commands.Command(TCommandId::NPaste)->setEnabled(m_surface.ClipboardHasObject());
    m_commands.Command(TCommandId::NSave)->setEnabled(Report() && Report()->Modified());
}

// A click has already flipped this checkable item before the handler runs. If the inspector was
// shown, the item is now unchecked, and triggering NInsp unchecks that too. The final setChecked
// copies the real state back, which matters when the trigger leaves NInsp unchanged and no toggled
// signal arrives.
void TDesignerEditCommands::NPropertiesClick()
{
    QAction *inspector = m_commands.Command(TCommandId::NInsp);
    inspector->trigger();
    m_commands.Command(TCommandId::NProperties)->setChecked(inspector->isChecked());
}

// Counts a child of the grid, such as an open cell editor, as the grid itself. True implies that
// the inspector window exists, and callers dereference its grid on that basis.
bool TDesignerEditCommands::InspectorFocused() const
{
    const QWidget *focus = QApplication::focusWidget();
    const TInspFrm *insp = m_inspector.InspectorWindow();
    return insp && focus && (focus == insp->Grid || insp->Grid->isAncestorOf(focus));
}

bool TDesignerEditCommands::SurfaceOrTreeFocused() const
{
    // The inspector is ruled out first, so this and InspectorFocused are never both true.
    if (InspectorFocused())
        return false;
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    return focus == &m_surface || m_surface.isAncestorOf(focus) || focus == m_tree.Tree() || m_tree.isAncestorOf(focus);
}

// Derives the states from where the focus is. With the focus in the inspector on a cell that can
// be copied, NCopy1 is enabled through the grid while CopyBtn is disabled, because the tool button
// serves the surface only.
void TDesignerEditCommands::UpdateControlState()
{
    const bool inspector = InspectorFocused();
    const bool surface = SurfaceOrTreeFocused();
    const QList<TWZPrintable *> selected = m_surface.SelectedObjects();
    // Bands alone can't be cut, copied or deleted here, but a band selected together with a label
    // can. all_of is also true for an empty list, hence the separate isEmpty test below.
    const bool bandsOnly = std::all_of(selected.begin(), selected.end(),
                                       [](const TWZPrintable *o) { return qobject_cast<const TWZBand *>(o); });
    const bool editable = surface && Report() && !selected.isEmpty() && !bandsOnly;
    // Null without an inspector window; the inspector flag is tested before each use of the grid
    // below, and it is false in that case.
    TwzStringGrid *grid = m_inspector.InspectorWindow() ? m_inspector.InspectorWindow()->Grid : nullptr;
    const bool hasObjects = m_surface.ClipboardHasObject();

    using C = TCommandId;
    m_commands.Command(C::NDelete1)->setEnabled(editable);
    m_commands.Command(C::NCut1)->setEnabled(editable || (inspector && grid->CanCut()));
    m_commands.Command(C::NCopy1)->setEnabled(editable || (inspector && grid->CanCopy()));
    m_commands.Command(C::NPaste1)->setEnabled((surface && hasObjects) || (inspector && grid->CanPaste()));
    m_commands.Command(C::PasteBtn)->setEnabled(surface && hasObjects);
    for (C command : {C::CutBtn, C::CopyBtn, C::DelBtn, C::NMovetoTop, C::NMoveToBottom})
        m_commands.Command(command)->setEnabled(editable);
    // A focus change may run this before the context menu is built, when its commands don't exist
    // yet.
    if (m_templatePopup)
        for (C command : {C::NCut, C::NCopy, C::NDelete})
            m_commands.Command(command)->setEnabled(editable);
    if (m_deleteKey) {
        m_deleteKey->setEnabled(editable);
        m_cutKey->setEnabled(editable);
    }
}

// Looks at the clipboard only, so it can enable the button whatever has the focus; the next
// UpdateControlState adds the focus condition again.
void TDesignerEditCommands::EnablePasteButton()
{
    m_commands.Command(TCommandId::PasteBtn)->setEnabled(m_surface.ClipboardHasObject());
}

void TDesignerEditCommands::DelBtnClick(TEditAction Action, bool FromEditMenu)
{
    m_formatting.HidePopupPanel();
    // Delete is excluded, so it reaches the surface even if the flag is set.
    if (FromEditMenu && InspectorFocused() && Action != TEditAction::Delete) {
        TwzStringGrid *grid = m_inspector.InspectorWindow()->Grid;
        if (Action == TEditAction::Cut && grid->CanCut())
            grid->CutToClipboard();
        else if (Action == TEditAction::Copy && grid->CanCopy())
            grid->CopyToClipboard();
        // Returns even when the grid can't cut or copy, so a command meant for a cell never falls
        // through to the selected objects.
        return;
    }
    m_views.UnselectBtnClick();
    switch (Action) {
    case TEditAction::Cut: m_surface.CutSelection(); break;
    case TEditAction::Copy: m_surface.CopySelection(); break;
    case TEditAction::Delete: m_surface.DeleteSelection(); break;
    }
    // UpdateControlState recomputes NPaste1 and PasteBtn straight away; NPaste isn't part of that
    // pass and keeps this state until the context menu next opens.
    for (TCommandId paste : {TCommandId::NPaste1, TCommandId::NPaste, TCommandId::PasteBtn})
        m_commands.Command(paste)->setEnabled(true);
    UpdateControlState();
}

// Pastes into the focused cell or onto the surface, by the same routing as DelBtnClick. An
// inspector paste that can't be done ends silently, while a surface paste without an object shows
// a message.
void TDesignerEditCommands::NPasteClick(bool FromEditMenu)
{
    m_formatting.HidePopupPanel();
    if (FromEditMenu && InspectorFocused()) {
        TwzStringGrid *grid = m_inspector.InspectorWindow()->Grid;
        if (grid->CanPaste())
            grid->PasteFromClipboard();
        return;
    }
    // Brings the button in line with the clipboard first, so it is already disabled when the
    // message below appears.
    EnablePasteButton();
    if (m_surface.ClipboardHasObject()) {
        m_surface.Paste();
        UpdateControlState();
        return;
    }
    PromptMessage(GetLngText(77, QStringLiteral("There are no objects in clipboard.")), QString(), MB_OK, 0);
}

void TDesignerEditCommands::NSelectAllClick()
{
    m_surface.SelectAll();
}

void TDesignerEditCommands::UndoBtnClick()
{
    UndoRedo(true);
}

void TDesignerEditCommands::RedoBtnClick()
{
    UndoRedo(false);
}

void TDesignerEditCommands::UndoRedo(bool Undo)
{
    m_formatting.HidePopupPanel();
    if (Undo)
        m_surface.Undo();
    else
        m_surface.Redo();
    // The views follow the step the report announces, and the selection an
    // undone creation or deletion leaves: nothing to refresh here.
}

// Any answer but Yes leaves the report untouched. Unlike UndoRedo, this refreshes the views itself
// once the surface is cleared, then selects the report, as no object is left to select.
void TDesignerEditCommands::NClearAllClick()
{
    const QString question = GetLngText(172, QStringLiteral("Do you wish to delete all objects?"))
                             + QStringLiteral("\n\n(")
                             + GetLngText(163, QStringLiteral(
                                                   "This action will clear the UNDO buffer and cannot be undone."))
                             + QLatin1Char(')');
    if (PromptMessage(question, QString(), MB_YESNO, MB_ICONEXCLAMATION) != IDYES)
        return;
    m_surface.ClearAll();
    m_views.UpdateControls();
    m_views.UpdateColState();
    m_surface.SelectReport();
    EnablePasteButton();
    m_views.UpdateReportState();
}

// Opens an editor by way of the inspector: it finds the property's row, makes it current and
// presses its ellipsis button. Without an inspector window nothing happens.
void TDesignerEditCommands::NPropertyClick(TObjectEditor Editor)
{
    TInspFrm *insp = m_inspector.InspectorWindow();
    if (!insp)
        return;
    // The object's own editor: its picture, text or expression.
    TPropertyId id = TPropertyId::Font;
    if (Editor == TObjectEditor::OwnProperty) {
        switch (m_surface.SelectType().Kind) {
        case TDesignKind::Image: id = TPropertyId::Picture; break;
        case TDesignKind::Label: id = TPropertyId::Text; break;
        case TDesignKind::Expression: id = TPropertyId::Expression; break;
        // Reached for kinds other than the three above, for which the context menu hides
        // NProperty.
        default: id = TPropertyId::Variables; break;
        }
    }
    const int row = m_inspector.InspectorRows().GetRow(id);
    // A negative row means the inspector doesn't list this property at present, so there is
    // nothing to open.
    if (row < 0)
        return;
    // The ellipsis click takes no argument, so the current row is what tells it which property to
    // edit; it must be set first.
    insp->Grid->SetRow(row);
    insp->GridEllipsisClick();
}

} // namespace tabulix
