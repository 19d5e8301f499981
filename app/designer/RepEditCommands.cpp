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

TDesignerEditCommands::TDesignerEditCommands(QWidget &Window, TDesignerCommands &Commands,
                                             TwzReportDesignerBox &Surface, TTreeFrm &Tree,
                                             IDesignerInspector &Inspector, IDesignerViews &Views,
                                             TDesignerFormatting &Formatting,
                                             TDesignerTemplateCommands &TemplateCommands)
    : FWindow(Window), FCommands(Commands), FSurface(Surface), FTree(Tree), FInspector(Inspector), FViews(Views),
      FFormatting(Formatting), FTemplateCommands(TemplateCommands)
{
    BindEditMenu();
    CreateTemplatePopup();
    UpdateControlState();
}

TDesignerEditCommands::~TDesignerEditCommands()
{
    disconnect(FFocusConnection);
}

TWZReport *TDesignerEditCommands::Report() const
{
    return FSurface.Report();
}

void TDesignerEditCommands::BindEditMenu()
{
    using C = TCommandId;
    // The Edit menu's items: the inspector's cells go first while it has
    // the focus.
    FCommands.Bind(C::NCut1, [this] { DelBtnClick(TEditAction::Cut, true); });
    FCommands.Bind(C::NCopy1, [this] { DelBtnClick(TEditAction::Copy, true); });
    FCommands.Bind(C::NPaste1, [this] { NPasteClick(true); });
    FCommands.Bind(C::NDelete1, [this] { DelBtnClick(TEditAction::Delete, false); });
    FCommands.Bind(C::NUndo, [this] { UndoBtnClick(); });
    FCommands.Bind(C::NRedo, [this] { RedoBtnClick(); });
    FCommands.Bind(C::NClearAll, [this] { NClearAllClick(); });

    // The tool buttons of cut, copy, paste and delete act on the surface
    // only and have their own states.
    FCommands.Bind(C::CutBtn, [this] { DelBtnClick(TEditAction::Cut, false); });
    FCommands.Bind(C::CopyBtn, [this] { DelBtnClick(TEditAction::Copy, false); });
    FCommands.Bind(C::PasteBtn, [this] { NPasteClick(false); });
    FCommands.Bind(C::DelBtn, [this] { DelBtnClick(TEditAction::Delete, false); });

    // Del and Shift+Del of the window, while the delete button can run.
    FDeleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), &FWindow);
    FCutKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete), &FWindow);
    for (QShortcut *key : {FDeleteKey, FCutKey}) {
        key->setContext(Qt::WindowShortcut);
        key->setEnabled(false);
    }
    connect(FDeleteKey, &QShortcut::activated, this,
            [this] { CallHandler([&] { DelBtnClick(TEditAction::Delete, false); }); });
    connect(FCutKey, &QShortcut::activated, this,
            [this] { CallHandler([&] { DelBtnClick(TEditAction::Cut, false); }); });

    connect(FCommands.Menu(TMenuId::NEdit), &QMenu::aboutToShow, this, [this] {
        FFormatting.HidePopupPanel();
        UpdateControlState();
    });
    FFocusConnection = connect(qApp, &QApplication::focusChanged, this, [this] {
        if (FWindow.isVisible())
            UpdateControlState();
    });
}

void TDesignerEditCommands::CreateTemplatePopup()
{
    using C = TCommandId;
    FTemplatePopup = new QMenu(&FWindow);
    FTemplatePopup->setObjectName(QStringLiteral("TemplatePopup"));
    const auto item = [this](C command, int captionId, const char *caption, int hintId, const char *hint,
                             TDesignerGlyph glyph, const std::function<void()> &handler) {
        QAction *action = FCommands.Add(command, FTemplatePopup, GetLngText(captionId, QString::fromLatin1(caption)),
                                        {}, glyph);
        action->setStatusTip(GetLngText(hintId, QString::fromLatin1(hint)));
        FTemplatePopup->addAction(action);
        FCommands.Bind(command, handler);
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
    FTemplatePopup->addSeparator();

    // Restacking and aligning are the Alignment toolbar's commands, with
    // its pictures.
    const auto arranging = [this](QMenu *menu, C command, C button) {
        QAction *action = FCommands.Command(command);
        action->setIcon(FCommands.Command(button)->icon());
        menu->addAction(action);
        return action;
    };
    arranging(FTemplatePopup, C::NMovetoTop, C::FrontBtn)
        ->setStatusTip(GetLngText(40512, QStringLiteral("Bring object to front")));
    arranging(FTemplatePopup, C::NMoveToBottom, C::BackBtn)
        ->setStatusTip(GetLngText(40514, QStringLiteral("Send object to back")));
    QMenu *align = FTemplatePopup->addMenu(GetLngText(40526, QStringLiteral("Align selected objects by")));
    align->setObjectName(TDesignerCommands::MenuName(TMenuId::NAlign));
    align->menuAction()->setObjectName(TDesignerCommands::MenuName(TMenuId::NAlign));
    FCommands.SetMenu(TMenuId::NAlign, align);
    const std::pair<C, C> aligns[] = {{C::NTops, C::TBtn},   {C::NBottoms, C::BBtn}, {C::NLefts, C::LBtn},
                                      {C::NRights, C::RBtn}, {C::NHeights, C::HBtn}, {C::NWidths, C::WBtn}};
    for (const auto &entry : aligns)
        arranging(align, entry.first, entry.second);
    FTemplatePopup->addSeparator();

    item(C::NFont, 40509, "&Font...", 40510, "Change font", TDesignerGlyph::None,
         [this] { NPropertyClick(TObjectEditor::Font); });
    item(C::NProperty, 40521, "Text...", 40522, "Edit text", TDesignerGlyph::None,
         [this] { NPropertyClick(TObjectEditor::OwnProperty); });
    // Properties shows or hides the inspector and carries its check.
    QAction *inspector = FCommands.Command(C::NInsp);
    QAction *properties = FCommands.Command(C::NProperties);
    properties->setCheckable(true);
    properties->setChecked(inspector->isChecked());
    connect(inspector, &QAction::toggled, properties, &QAction::setChecked);
    FCommands.Bind(C::NProperties, [this] { NPropertiesClick(); });
    FTemplatePopup->addAction(properties);
    FTemplatePopup->addSeparator();
    item(C::NLoad, 40515, "&Open Template...", 40516, "Load template from file", TDesignerGlyph::Open, [this] {
        FTemplateCommands.LoadBtnClick();
    })->setVisible(false);
    item(C::NSave, 40517, "&Save Template", 40518, "Save template to file", TDesignerGlyph::Save,
         [this] { FTemplateCommands.SaveBtnClick(); });
    FSurface.OnPopup = [this](QObject *, QPoint P) {
        TemplatePopupPopup();
        FTemplatePopup->popup(FSurface.viewport()->mapToGlobal(P));
    };
}

void TDesignerEditCommands::TemplatePopupPopup()
{
    UpdateControlState();
    const QList<TWZPrintable *> selected = FSurface.SelectedObjects();
    const TDesignKind kind = FSurface.SelectType().Kind;
    QAction *property = FCommands.Command(TCommandId::NProperty);
    struct Face {
        TDesignKind kind;
        int captionId;
        const char *caption;
        int hintId;
        const char *hint;
    };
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
    FCommands.Command(TCommandId::NFont)->setVisible(selected.size() == 1 && IsTextKind(kind));
    FCommands.Command(TCommandId::NPaste)->setEnabled(FSurface.ClipboardHasObject());
    FCommands.Command(TCommandId::NSave)->setEnabled(Report() && Report()->Modified());
}

void TDesignerEditCommands::NPropertiesClick()
{
    QAction *inspector = FCommands.Command(TCommandId::NInsp);
    inspector->trigger();
    FCommands.Command(TCommandId::NProperties)->setChecked(inspector->isChecked());
}

bool TDesignerEditCommands::InspectorFocused() const
{
    const QWidget *focus = QApplication::focusWidget();
    const TInspFrm *insp = FInspector.InspectorWindow();
    return insp && focus && (focus == insp->Grid || insp->Grid->isAncestorOf(focus));
}

bool TDesignerEditCommands::SurfaceOrTreeFocused() const
{
    if (InspectorFocused())
        return false;
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    return focus == &FSurface || FSurface.isAncestorOf(focus) || focus == FTree.Tree() || FTree.isAncestorOf(focus);
}

void TDesignerEditCommands::UpdateControlState()
{
    const bool inspector = InspectorFocused();
    const bool surface = SurfaceOrTreeFocused();
    const QList<TWZPrintable *> selected = FSurface.SelectedObjects();
    const bool bandsOnly = std::all_of(selected.begin(), selected.end(),
                                       [](const TWZPrintable *o) { return qobject_cast<const TWZBand *>(o); });
    const bool editable = surface && Report() && !selected.isEmpty() && !bandsOnly;
    TwzStringGrid *grid = FInspector.InspectorWindow() ? FInspector.InspectorWindow()->Grid : nullptr;
    const bool hasObjects = FSurface.ClipboardHasObject();

    using C = TCommandId;
    FCommands.Command(C::NDelete1)->setEnabled(editable);
    FCommands.Command(C::NCut1)->setEnabled(editable || (inspector && grid->CanCut()));
    FCommands.Command(C::NCopy1)->setEnabled(editable || (inspector && grid->CanCopy()));
    FCommands.Command(C::NPaste1)->setEnabled((surface && hasObjects) || (inspector && grid->CanPaste()));
    FCommands.Command(C::PasteBtn)->setEnabled(surface && hasObjects);
    for (C command : {C::CutBtn, C::CopyBtn, C::DelBtn, C::NMovetoTop, C::NMoveToBottom})
        FCommands.Command(command)->setEnabled(editable);
    if (FTemplatePopup)
        for (C command : {C::NCut, C::NCopy, C::NDelete})
            FCommands.Command(command)->setEnabled(editable);
    if (FDeleteKey) {
        FDeleteKey->setEnabled(editable);
        FCutKey->setEnabled(editable);
    }
}

void TDesignerEditCommands::EnablePasteButton()
{
    FCommands.Command(TCommandId::PasteBtn)->setEnabled(FSurface.ClipboardHasObject());
}

void TDesignerEditCommands::DelBtnClick(TEditAction Action, bool FromEditMenu)
{
    FFormatting.HidePopupPanel();
    if (FromEditMenu && InspectorFocused() && Action != TEditAction::Delete) {
        TwzStringGrid *grid = FInspector.InspectorWindow()->Grid;
        if (Action == TEditAction::Cut && grid->CanCut())
            grid->CutToClipboard();
        else if (Action == TEditAction::Copy && grid->CanCopy())
            grid->CopyToClipboard();
        return;
    }
    FViews.UnselectBtnClick();
    switch (Action) {
    case TEditAction::Cut: FSurface.CutSelection(); break;
    case TEditAction::Copy: FSurface.CopySelection(); break;
    case TEditAction::Delete: FSurface.DeleteSelection(); break;
    }
    for (TCommandId paste : {TCommandId::NPaste1, TCommandId::NPaste, TCommandId::PasteBtn})
        FCommands.Command(paste)->setEnabled(true);
    UpdateControlState();
}

void TDesignerEditCommands::NPasteClick(bool FromEditMenu)
{
    FFormatting.HidePopupPanel();
    if (FromEditMenu && InspectorFocused()) {
        TwzStringGrid *grid = FInspector.InspectorWindow()->Grid;
        if (grid->CanPaste())
            grid->PasteFromClipboard();
        return;
    }
    EnablePasteButton();
    if (FSurface.ClipboardHasObject()) {
        FSurface.Paste();
        UpdateControlState();
        return;
    }
    PromptMessage(GetLngText(77, QStringLiteral("There are no objects in clipboard.")), QString(), MB_OK, 0);
}

void TDesignerEditCommands::NSelectAllClick()
{
    FSurface.SelectAll();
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
    FFormatting.HidePopupPanel();
    if (Undo)
        FSurface.Undo();
    else
        FSurface.Redo();
    // The views followed the step; the tree takes the selection that is left.
    FViews.UpdateSelection();
    UpdateControlState();
}

void TDesignerEditCommands::NClearAllClick()
{
    const QString question = GetLngText(172, QStringLiteral("Do you wish to delete all objects?"))
                             + QStringLiteral("\n\n(")
                             + GetLngText(163, QStringLiteral(
                                                   "This action will clear the UNDO buffer and cannot be undone."))
                             + QLatin1Char(')');
    if (PromptMessage(question, QString(), MB_YESNO, MB_ICONEXCLAMATION) != IDYES)
        return;
    FSurface.ClearAll();
    FViews.UpdateControls();
    FViews.UpdateColState();
    FSurface.SelectReport();
    EnablePasteButton();
    FViews.UpdateReportState();
}

void TDesignerEditCommands::NPropertyClick(TObjectEditor Editor)
{
    TInspFrm *insp = FInspector.InspectorWindow();
    if (!insp)
        return;
    // The object's own editor: its picture, text or expression.
    TPropertyId id = TPropertyId::Font;
    if (Editor == TObjectEditor::OwnProperty) {
        switch (FSurface.SelectType().Kind) {
        case TDesignKind::Image: id = TPropertyId::Picture; break;
        case TDesignKind::Label: id = TPropertyId::Text; break;
        case TDesignKind::Expression: id = TPropertyId::Expression; break;
        default: id = TPropertyId::Variables; break;
        }
    }
    const int row = FInspector.InspectorRows().GetRow(id);
    if (row < 0)
        return;
    insp->Grid->SetRow(row);
    insp->GridEllipsisClick();
}

} // namespace tabulix
