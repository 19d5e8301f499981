// The designer's commands on the selection as a whole, on the template file
// and on the report's own settings: cut, copy, paste and delete (also for the
// inspector's cells), undo and redo, clear all, rebuilding in a style,
// preview, open, save, find, and the context menu's property editors.

#include "app/designer/Rep.h"

#include "app/designer/DesignerModalSteps.h"
#include "app/designer/RepFormatting.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/preview/FindDialog.h"
#include "app/services/MainSettings.h"
#include "app/services/ReportGenerator.h"
#include "app/services/myutils.h"
#include "platform/graphics/Printer.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace tabulix {

namespace repCommands {

// A load's messages as one text of at most 200 characters.
QString loadingErrorText(const QStringList &errors)
{
    // The heading and the label count towards the limit too. A text of 200 characters stays whole,
    // and one of 201 is cut to 197 plus three dots, which makes 200 again.
    QString text = GetLngText(36, QStringLiteral("An error occurred while loading template.")) + QLatin1Char('\n')
                   + GetLngText(22, QStringLiteral("Message:")) + QStringLiteral("\n\n")
                   + errors.join(QLatin1Char('\n'));
    if (text.size() > 200)
        text = text.left(197) + QStringLiteral("...");
    return text;
}

} // namespace repCommands

// Binds the edit commands, makes the window's two shortcuts, builds the context menu and only then
// sets the first enabled states. ReportDesignerBox and the Edit menu must exist by now, because
// the menu signal and the popup handler are hooked up here.
void TRepFrm::CreateEditCommands()
{
    using C = TCommandId;
    // The Edit menu's items: the inspector's cells go first while it has
    // the focus.
    BindCommand(C::NCut1, [this] { DelBtnClick(TEditAction::Cut, true); });
    BindCommand(C::NCopy1, [this] { DelBtnClick(TEditAction::Copy, true); });
    BindCommand(C::NPaste1, [this] { NPasteClick(true); });
    // Delete passes false because the inspector's cells have no delete of their own here.
    // UpdateControlState enables this item only while the surface or the tree has the focus.
    BindCommand(C::NDelete1, [this] { DelBtnClick(TEditAction::Delete, false); });
    BindCommand(C::NUndo, [this] { UndoBtnClick(); });
    BindCommand(C::NRedo, [this] { RedoBtnClick(); });
    BindCommand(C::NClearAll, [this] { NClearAllClick(); });
    const std::pair<C, TReportViewSchema> schemes[] = {{C::NModern, rvsModern},   {C::NClassic, rvsClassic},
                                                       {C::NElegant, rvsElegant}, {C::NShadowed, rvsShadowed},
                                                       {C::NRounded, rvsRounded}, {C::NGrayed, rvsGrayed}};
    for (const auto &entry : schemes) {
        // The handler keeps its own copy of the schema, since the table it comes from is gone when
        // this method returns.
        const TReportViewSchema schema = entry.second;
        BindCommand(entry.first, [this, schema] { NModernClick(schema); });
    }
    BindCommand(C::NRecreateReport, [this] { RecreateBtnClick(); });
    BindCommand(C::NPreview, [this] { ViewBtnClick(); });
    BindCommand(C::NLoad1, [this] { LoadBtnClick(); });
    BindCommand(C::NSave1, [this] { SaveBtnClick(); });
    BindCommand(C::NSaveAs, [this] { NSaveAsClick(); });
    BindCommand(C::NFind, [this] { FindBtnClick(); });
    BindCommand(C::NFindNext, [this] { NFindNextClick(); });

    // The tool buttons of cut, copy, paste and delete act on the surface
    // only and have their own states.
    BindCommand(C::CutBtn, [this] { DelBtnClick(TEditAction::Cut, false); });
    BindCommand(C::CopyBtn, [this] { DelBtnClick(TEditAction::Copy, false); });
    BindCommand(C::PasteBtn, [this] { NPasteClick(false); });
    BindCommand(C::DelBtn, [this] { DelBtnClick(TEditAction::Delete, false); });

    // Del and Shift+Del of the window, while the delete button can run.
    FDeleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    FCutKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete), this);
    for (QShortcut *key : {FDeleteKey, FCutKey}) {
        key->setContext(Qt::WindowShortcut);
        // Both keys start disabled and are switched by UpdateControlState. An enabled window
        // shortcut competes with the focused widget for the key, so Del pressed in an inspector
        // cell could otherwise delete the selected object.
        key->setEnabled(false);
    }
    connect(FDeleteKey, &QShortcut::activated, this,
            [this] { CallHandler([&] { DelBtnClick(TEditAction::Delete, false); }); });
    connect(FCutKey, &QShortcut::activated, this,
            [this] { CallHandler([&] { DelBtnClick(TEditAction::Cut, false); }); });

    // The clipboard may have changed without any move of the focus, so the states are worked out
    // again just before the menu is seen.
    connect(Menu(TMenuId::NEdit), &QMenu::aboutToShow, this, [this] {
        Formatting->HidePopupPanel();
        UpdateControlState();
    });
    // Most edit states depend on which widget has the focus. The signal comes for the whole
    // application, so moves are ignored while this window is not visible.
    FFocusConnection = connect(qApp, &QApplication::focusChanged, this, [this] {
        if (isVisible())
            UpdateControlState();
    });

    CreateTemplatePopup();
    // Comes last so that the popup's commands and the two shortcuts, created above, get their
    // first state as well.
    UpdateControlState();
}

// Builds the context menu from top to bottom in the order of its entries. New commands go through
// the first helper, while the second one reuses commands that exist already. At the end the menu
// is hooked to the surface's popup event.
void TRepFrm::CreateTemplatePopup()
{
    using C = TCommandId;
    TemplatePopup = new QMenu(this);
    TemplatePopup->setObjectName(QStringLiteral("TemplatePopup"));
    // Adds a command to the menu and binds its handler in one step. It returns the action so that
    // a caller can still change it, as is done to hide the open item.
    const auto item = [this](C command, int captionId, const char *caption, int hintId, const char *hint,
                             TDesignerGlyph glyph, const std::function<void()> &handler) {
        QAction *action = FCommands->Add(command, TemplatePopup, GetLngText(captionId, QString::fromLatin1(caption)),
                                         {}, glyph);
        action->setStatusTip(GetLngText(hintId, QString::fromLatin1(hint)));
        TemplatePopup->addAction(action);
        BindCommand(command, handler);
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
    TemplatePopup->addSeparator();

    // Restacking and aligning are the Alignment toolbar's commands, with
    // its pictures.
    const auto arranging = [this](QMenu *menu, C command, C button) {
        // Both commands must have been added before this runs. The icon is copied once, so a later
        // change of the button's picture does not reach the menu.
        QAction *action = Command(command);
        action->setIcon(Command(button)->icon());
        menu->addAction(action);
        return action;
    };
    arranging(TemplatePopup, C::NMovetoTop, C::FrontBtn)
        ->setStatusTip(GetLngText(40512, QStringLiteral("Bring object to front")));
    arranging(TemplatePopup, C::NMoveToBottom, C::BackBtn)
        ->setStatusTip(GetLngText(40514, QStringLiteral("Send object to back")));
    QMenu *align = TemplatePopup->addMenu(GetLngText(40526, QStringLiteral("Align selected objects by")));
    align->setObjectName(TDesignerCommands::MenuName(TMenuId::NAlign));
    // A submenu and the action that opens it are two separate objects, and both get the same name.
    align->menuAction()->setObjectName(TDesignerCommands::MenuName(TMenuId::NAlign));
    FCommands->SetMenu(TMenuId::NAlign, align);
    const std::pair<C, C> aligns[] = {{C::NTops, C::TBtn},   {C::NBottoms, C::BBtn}, {C::NLefts, C::LBtn},
                                      {C::NRights, C::RBtn}, {C::NHeights, C::HBtn}, {C::NWidths, C::WBtn}};
    for (const auto &entry : aligns)
        arranging(align, entry.first, entry.second);
    TemplatePopup->addSeparator();

    item(C::NFont, 40509, "&Font...", 40510, "Change font", TDesignerGlyph::None,
         [this] { NPropertyClick(TObjectEditor::Font); });
    // This caption is only a start value: TemplatePopupPopup replaces it to suit the kind of the
    // selected object, or hides the item.
    item(C::NProperty, 40521, "Text...", 40522, "Edit text", TDesignerGlyph::None,
         [this] { NPropertyClick(TObjectEditor::OwnProperty); });
    // Properties shows or hides the inspector and carries its check.
    QAction *inspector = Command(C::NInsp);
    QAction *properties = Command(C::NProperties);
    properties->setCheckable(true);
    properties->setChecked(inspector->isChecked());
    // Carries the check one way, from the inspector's command to this one. The other way goes
    // through NPropertiesClick.
    connect(inspector, &QAction::toggled, properties, &QAction::setChecked);
    BindCommand(C::NProperties, [this] { NPropertiesClick(); });
    TemplatePopup->addAction(properties);
    TemplatePopup->addSeparator();
    // The open item is created and bound like the others but stays hidden, and TemplatePopupPopup
    // does not show it either.
    item(C::NLoad, 40515, "&Open Template...", 40516, "Load template from file", TDesignerGlyph::Open, [this] {
        LoadBtnClick();
    })->setVisible(false);
    item(C::NSave, 40517, "&Save Template", 40518, "Save template to file", TDesignerGlyph::Save,
         [this] { SaveBtnClick(); });
    // The states are refreshed before the menu opens. P is taken as a point in the viewport, so it
    // is mapped to the screen, which is what popup expects.
    ReportDesignerBox->OnPopup = [this](QObject *, QPoint P) {
        TemplatePopupPopup();
        TemplatePopup->popup(ReportDesignerBox->viewport()->mapToGlobal(P));
    };
}

// Fits the context menu to the selection each time it opens. The general states come first, then
// the items whose caption or visibility depends on the selected object.
void TRepFrm::TemplatePopupPopup()
{
    UpdateControlState();
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    const TDesignKind kind = ReportDesignerBox->SelectType().Kind;
    QAction *property = Command(TCommandId::NProperty);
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
    // Hidden first and shown again only on a match, so an empty or multiple selection, or a kind
    // that is not in the table, leaves no editor item behind.
    property->setVisible(false);
    if (selected.size() == 1)
        for (const Face &face : faces)
            if (kind == face.kind) {
                property->setText(GetLngText(face.captionId, QString::fromLatin1(face.caption)));
                property->setStatusTip(GetLngText(face.hintId, QString::fromLatin1(face.hint)));
                property->setVisible(true);
            }
    Command(TCommandId::NFont)->setVisible(selected.size() == 1 && IsTextKind(kind));
    // Depends on the clipboard alone. UpdateControlState leaves this command out, so it is set
    // here at each opening.
    Command(TCommandId::NPaste)->setEnabled(ReportDesignerBox->ClipboardHasObject());
    Command(TCommandId::NSave)->setEnabled(FReport && FReport->Modified());
}

// Runs the inspector's own command instead of showing or hiding the window itself, so both
// commands share one path.
void TRepFrm::NPropertiesClick()
{
    QAction *inspector = Command(TCommandId::NInsp);
    inspector->trigger();
    // A click has already flipped this item's own check. Reading the inspector's state back keeps
    // the two equal even if the trigger changed nothing.
    Command(TCommandId::NProperties)->setChecked(inspector->isChecked());
}

// True for the grid itself and for a widget inside it, such as an editor opened in a cell. It is
// false while no inspector exists or no widget has the focus.
bool TRepFrm::InspectorFocused() const
{
    const QWidget *focus = QApplication::focusWidget();
    return InspFrm && focus && (focus == InspFrm->Grid || InspFrm->Grid->isAncestorOf(focus));
}

bool TRepFrm::SurfaceOrTreeFocused() const
{
    // Testing the inspector first keeps the two answers exclusive: this one and InspectorFocused
    // are never both true.
    if (InspectorFocused())
        return false;
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    return focus == ReportDesignerBox || ReportDesignerBox->isAncestorOf(focus)
           || (TreeFrm && (focus == TreeFrm->Tree() || TreeFrm->isAncestorOf(focus)));
}

// Works out the enabled states of the edit commands from the focus, the selection and the
// clipboard. It is called from many places, also before the popup and the shortcuts exist, so it
// tests for those parts.
void TRepFrm::UpdateControlState()
{
    if (!ReportDesignerBox)
        return;
    const bool inspector = InspectorFocused();
    const bool surface = SurfaceOrTreeFocused();
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    // For an empty selection this is true as well. A band selected together with a label gives
    // false, so such a mixed selection can be edited, while bands alone cannot.
    const bool bandsOnly = std::all_of(selected.begin(), selected.end(),
                                       [](const TWZPrintable *o) { return qobject_cast<const TWZBand *>(o); });
    const bool editable = surface && FReport && !selected.isEmpty() && !bandsOnly;
    TwzStringGrid *grid = InspFrm ? InspFrm->Grid : nullptr;
    const bool hasObjects = ReportDesignerBox->ClipboardHasObject();

    using C = TCommandId;
    Command(C::NDelete1)->setEnabled(editable);
    // The grid pointer may be null, but it is used only when the inspector has the focus, and that
    // implies the inspector exists. Keep this order of the tests.
    Command(C::NCut1)->setEnabled(editable || (inspector && grid->CanCut()));
    Command(C::NCopy1)->setEnabled(editable || (inspector && grid->CanCopy()));
    Command(C::NPaste1)->setEnabled((surface && hasObjects) || (inspector && grid->CanPaste()));
    Command(C::PasteBtn)->setEnabled(surface && hasObjects);
    for (C command : {C::CutBtn, C::CopyBtn, C::DelBtn, C::NMovetoTop, C::NMoveToBottom})
        Command(command)->setEnabled(editable);
    // These three commands are created with the popup, so they must not be looked up before it.
    if (TemplatePopup)
        for (C command : {C::NCut, C::NCopy, C::NDelete})
            Command(command)->setEnabled(editable);
    // Both shortcuts are created together, so one test covers the pair.
    if (FDeleteKey) {
        FDeleteKey->setEnabled(editable);
        FCutKey->setEnabled(editable);
    }
}

// Looks at the clipboard only and not at the focus, unlike UpdateControlState, which may change
// the button's state again.
void TRepFrm::EnablePasteButton()
{
    Command(TCommandId::PasteBtn)->setEnabled(ReportDesignerBox->ClipboardHasObject());
}

// The common path of cut, copy and delete for the menus, the tool buttons and the shortcuts. Only
// the Edit menu may send the action to the inspector's cells; the other callers pass false and act
// on the surface.
void TRepFrm::DelBtnClick(TEditAction Action, bool FromEditMenu)
{
    Formatting->HidePopupPanel();
    if (FromEditMenu && InspectorFocused() && Action != TEditAction::Delete) {
        TwzStringGrid *grid = InspFrm->Grid;
        if (Action == TEditAction::Cut && grid->CanCut())
            grid->CutToClipboard();
        else if (Action == TEditAction::Copy && grid->CanCopy())
            grid->CopyToClipboard();
        // Returns even when the grid could not do it, so a cut or copy meant for a cell does not
        // fall through to the selected objects.
        return;
    }
    UnselectBtnClick();
    switch (Action) {
    case TEditAction::Cut: ReportDesignerBox->CutSelection(); break;
    case TEditAction::Copy: ReportDesignerBox->CopySelection(); break;
    case TEditAction::Delete: ReportDesignerBox->DeleteSelection(); break;
    }
    UpdateStatusPosition();
    UpdateColState();
    // UpdateControlState below decides NPaste1 and PasteBtn again from the focus and the
    // clipboard. NPaste keeps this state until the context menu opens next.
    for (TCommandId paste : {TCommandId::NPaste1, TCommandId::NPaste, TCommandId::PasteBtn})
        Command(paste)->setEnabled(true);
    UpdateControlState();
}

// Pastes into the inspector's cell or onto the surface, by the same rule as DelBtnClick: the cell
// comes first only for the Edit menu.
void TRepFrm::NPasteClick(bool FromEditMenu)
{
    Formatting->HidePopupPanel();
    if (FromEditMenu && InspectorFocused()) {
        if (InspFrm->Grid->CanPaste())
            InspFrm->Grid->PasteFromClipboard();
        // With the focus in the inspector the surface is left alone, even if the grid cannot take
        // the clipboard's content.
        return;
    }
    EnablePasteButton();
    if (ReportDesignerBox->ClipboardHasObject()) {
        ReportDesignerBox->Paste();
        UpdateControlState();
        return;
    }
    // Reached when the clipboard holds no report object. The commands' states may be older than
    // the clipboard, so the click has to check again.
    PromptMessage(GetLngText(77, QStringLiteral("There are no objects in clipboard.")), QString(), MB_OK, 0);
}

void TRepFrm::NSelectAllClick()
{
    ReportDesignerBox->SelectAll();
}

void TRepFrm::UndoBtnClick()
{
    UndoRedo(true);
}

void TRepFrm::RedoBtnClick()
{
    UndoRedo(false);
}

// Both directions share the refresh that follows, so the selection, the toolbars, the inspector
// and the report's state are brought up to date in the same way.
void TRepFrm::UndoRedo(bool Undo)
{
    Formatting->HidePopupPanel();
    if (Undo)
        ReportDesignerBox->Undo();
    else
        ReportDesignerBox->Redo();
    // The rows and toolbars are refreshed whatever node is selected: after
    // an undo on the first object of a band they must match the report too.
    UpdateSelection();
    Formatting->UpdateFormatControls();
    UpdateControlState();
    Inspector->GetPropString(-1);
    UpdateReportState();
}

void TRepFrm::NClearAllClick()
{
    const QString question = GetLngText(172, QStringLiteral("Do you wish to delete all objects?"))
                             + QStringLiteral("\n\n(")
                             + GetLngText(163, QStringLiteral(
                                                   "This action will clear the UNDO buffer and cannot be undone."))
                             + QLatin1Char(')');
    // Any answer but Yes leaves the report as it was. The question names the loss of the undo
    // buffer because there is no way back after this step.
    if (PromptMessage(question, QString(), MB_YESNO, MB_ICONEXCLAMATION) != IDYES)
        return;
    ReportDesignerBox->ClearAll();
    UpdateControls();
    UpdateColState();
    // The objects are gone, so the selection moves to the report itself.
    ReportDesignerBox->SelectReport();
    EnablePasteButton();
    UpdateReportState();
}

// Applies a style in one of two ways. A report with content is rebuilt by the surface, while an
// empty one gets a newly generated layout.
void TRepFrm::NModernClick(TReportViewSchema Schema)
{
    const QString question = GetLngText(163,
                                        QStringLiteral("This action will clear the UNDO buffer and cannot be undone."))
                             + QLatin1Char('\n') + GetLngText(46, QStringLiteral("Do you wish to continue?"));
    // The report is tested first, so without one the question is not even asked.
    if (!FReport || PromptMessage(question, QString(), MB_YESNO, MB_ICONEXCLAMATION) != IDYES)
        return;
    if (!FReport->IsEmpty()) {
        ReportDesignerBox->RecreateReportBySchema(Schema);
        UpdateTree();
        UpdateReportState();
        return;
    }
    TWZReport &report = *FReport;
    // From here to EndUpdate the report is in an update block. Both the normal and the failing
    // path must close it exactly once.
    report.BeginUpdate();
    try {
        // The selection is dropped before Clear, so it does not go on holding objects that are
        // being removed.
        ReportDesignerBox->DeSelectAll();
        report.Clear();
        report.ReportOptions()->SetFontCharset(CharsetFromIndex(FSettings.DefaultCharset));
        // A band that does not exist counts as not visible, which spares the call below a null
        // test for each band.
        const auto visible = [&report](int band) { return report.Bands[band] && report.Bands[band]->Visible(); };
        GenerateReportObjects(false, nullptr, QString(), Schema, rnsNone, visible(1), false, true, visible(3),
                              visible(5), visible(6), true, report);
    } catch (...) {
        // The block is closed and the surface redrawn before the exception goes on, so the
        // designer can still be used after a failed generation.
        report.EndUpdate();
        ReportDesignerBox->RedrawArea(darAll);
        throw;
    }
    report.EndUpdate();
    // The new layout is the user's work to save: the generator leaves a
    // new report unmodified, a rebuilt one is not.
    report.SetModified(true);
    ReportDesignerBox->SelectReport();
    UpdateTree();
    ReportDesignerBox->RedrawArea(darAll);
    UpdateReportState();
}

// Opens the menu right below its button. For a button 24 pixels high the point (0, 24) is mapped
// to the screen, so the left edges line up.
void TRepFrm::RecreateBtnClick()
{
    QToolButton *button = ToolButton(TCommandId::RecreateBtn);
    Menu(TMenuId::NRecreateReportMenu)->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Ends open edits first, then previews in one of two ways: by closing the designer with a request
// left behind, or by running the preview over it.
void TRepFrm::ViewBtnClick()
{
    Formatting->HidePopupPanel();
    Inspector->EndInspectorEdit();
    UnselectBtnClick();
    update();
    if (FSettings.IntegratedPreview) {
        // Set before close, because closing runs its event handlers at once and they may need to
        // see the request.
        FPreviewRequested = true;
        close();
        return;
    }
    if (!FReport)
        return;
    ModalSteps->Run([this] {
        // A report without a database source is previewed directly. With one, the data set must
        // open and also be active; if a hook is not set or one of them says no, nothing is shown.
        if (FReport->DataOptions()->DataSourceType() != rdstDB) {
            if (Main.RunPreview)
                Main.RunPreview();
        } else if (Main.OpenDataSet && Main.OpenDataSet() && DataSetActive && DataSetActive()) {
            if (Main.RunPreview)
                Main.RunPreview();
        }
    });
}

// Asks for the file first and only then about unsaved changes, so a cancelled file choice raises
// no further question.
void TRepFrm::LoadBtnClick()
{
    Formatting->HidePopupPanel();
    Inspector->EndInspectorEdit();
    QString chosen;
    ModalSteps->Run([&] {
        const QString filter = GetLngText(243, QStringLiteral("Dynamic report templates (*.dtt)|*.dtt"))
                               + QLatin1Char('|') + GetLngText(204, QStringLiteral("All files (*.*)|*.*"));
        if (Main.ChooseTemplateFile)
            chosen = Main.ChooseTemplateFile(GetLngText(40077, QStringLiteral("Open Report Template")), filter);
        if (chosen.isEmpty())
            return;
        // A refusal here keeps the current report. If the hook is not set, loading goes on without
        // asking.
        if (Main.CheckReportToSave && !Main.CheckReportToSave(true))
            return;
        LoadTemplate(chosen);
    });
}

// Loads a template into the existing report and brings the views, the printer and the main
// window's list in line with it. A failing load still runs the closing steps before its exception
// is passed on.
void TRepFrm::LoadTemplate(const QString &FileName)
{
    if (!FReport)
        return;
    // Checked before anything is changed, so a missing file leaves the current report in place.
    if (!QFileInfo(FileName).isFile()) {
        UpdateControls();
        PromptMessage(GetLngText(28, QStringLiteral("File does not exist:")) + QStringLiteral("\n\"") + FileName
                          + QLatin1Char('"'),
                      QString(), MB_OK, MB_ICONSTOP);
        return;
    }
    const QString folder = QFileInfo(FileName).absolutePath();
    if (Main.SetDialogFolders)
        Main.SetDialogFolders(folder);
    // Stays set until the closing steps clear it. It and the wait cursor must be undone on each
    // way out, which is why those steps are shared.
    Loading = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto finish = [this, &FileName, folder] {
        ReportDesignerBox->SelectReport();
        Loading = false;
        UpdateColState();
        UpdateControls();
        ReportDesignerBox->RedrawArea(darAll);
        // The normal cursor is back before a message box can open.
        QApplication::restoreOverrideCursor();
        if (FReport && !FReport->LastLoadingErrros().isEmpty())
            PromptMessage(repCommands::loadingErrorText(FReport->LastLoadingErrros()), QString(), MB_OK, MB_ICONSTOP);
        // The content now stands for the file just read, so changes made to the report during
        // loading do not count as the user's.
        if (FReport)
            FReport->SetModified(false);
        if (Main.ShowTemplateFile)
            Main.ShowTemplateFile(FileName);
        // The list's selection may have read the file again: the views
        // follow the report as it now stands.
        ReportDesignerBox->SelectReport();
        UpdateControls();
        UpdateReportState();
        ReportDesignerBox->RedrawArea(darAll);
    };
    try {
        FReport->LoadFromFile(FileName);
        if (ApplyPageOptionsToPrinter)
            ApplyPageOptionsToPrinter();
        TPrinter &printer = Printer();
        // Without a device mode there are no printer settings to adapt, and the copies are left
        // alone.
        if (const TDeviceMode *mode = printer.DeviceMode()) {
            TDeviceMode changed = *mode;
            // The clamp keeps the count valid and within the range of a short: 0 becomes 1, 25
            // stays 25 and 12000 becomes 9999.
            changed.dmCopies = short(std::clamp(FReport->ReportOptions()->PrinterCopies(), 1, 9999));
            // The printer is set only when the copies really differ.
            if (!(changed == *mode))
                printer.SetDeviceMode(changed);
        }
    } catch (...) {
        // Runs before the exception goes on; otherwise the loading flag and the wait cursor would
        // stay on.
        finish();
        throw;
    }
    finish();
}

// Writes the report's engine version into the inspector again after a save, without rebuilding the
// other rows.
void TRepFrm::ShowEngineVersionRow()
{
    if (!InspFrm || !FReport)
        return;
    const int row = Inspector->GetRow(TPropertyId::EngineVersion);
    // A negative row means that the inspector does not list this property at present.
    if (row >= 0)
        InspFrm->Grid->SetCells(1, row, FReport->ReportOptions()->EngineVersion());
}

// The open cell edit is ended before the save hook runs. The version row and the report's state
// are refreshed afterwards, whether or not anything was saved.
void TRepFrm::SaveBtnClick()
{
    Formatting->HidePopupPanel();
    Inspector->EndInspectorEdit();
    ModalSteps->Run([this] {
        if (Main.SaveTemplate)
            Main.SaveTemplate();
    });
    ShowEngineVersionRow();
    UpdateReportState();
}

void TRepFrm::NSaveAsClick()
{
    Formatting->HidePopupPanel();
    Inspector->EndInspectorEdit();
    if (Main.SaveTemplateAs)
        Main.SaveTemplateAs();
    ShowEngineVersionRow();
    UpdateReportState();
}

// Shows the find dialog in place of the replace dialog. Nothing happens if the main window
// provides no find dialog.
void TRepFrm::FindBtnClick()
{
    if (Main.HideReplaceDialog)
        Main.HideReplaceDialog();
    TFindDialog *dialog = Main.FindDialog ? Main.FindDialog() : nullptr;
    if (!dialog)
        return;
    // The designer is modal: the dialog must belong to it to be reached.
    SharedFindDialog(this);
    dialog->SetDirectionEnabled(true);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// Repeats the search with the dialog's present text and options without showing it.
void TRepFrm::NFindNextClick()
{
    TFindDialog *dialog = Main.FindDialog ? Main.FindDialog() : nullptr;
    if (!dialog)
        return;
    FindText(dialog->FindText(), dialog->Down(), dialog->MatchCase(), dialog->WholeWord());
}

// Searches from the object of the tree's current node and selects what it finds, so moving the
// selection in the tree also moves the start of the next search.
void TRepFrm::FindText(const QString &Text, bool Down, bool MatchCase, bool WholeWord)
{
    if (Text.isEmpty() || !FReport)
        return;
    QTreeWidgetItem *current = TreeFrm->Tree()->currentItem();
    TComponent *start = GetObjectFromNode(current);
    QString property;
    TComponent *found = FReport->FindText(start, Text, {QStringLiteral("Text")}, Down, MatchCase, WholeWord, property);
    // The cast also fails for null, so the message below covers both no match and a match that is
    // not a printable object.
    if (auto *object = qobject_cast<TWZPrintable *>(found)) {
        ReportDesignerBox->SelectReportObject(object, false);
        return;
    }
    PromptMessage(GetLngText(108, QStringLiteral("String '%s' not found.")).replace(QStringLiteral("%s"), Text),
                  QString(), MB_OK, MB_ICONINFORMATION);
}

// Opens a property's editor through the inspector, as if its ellipsis button had been pressed. It
// therefore needs the inspector to exist and to list the property.
void TRepFrm::NPropertyClick(TObjectEditor Editor)
{
    if (!InspFrm)
        return;
    // The object's own editor: its picture, text or expression.
    TPropertyId id = TPropertyId::Font;
    if (Editor == TObjectEditor::OwnProperty) {
        switch (ReportDesignerBox->SelectType().Kind) {
        case TDesignKind::Image: id = TPropertyId::Picture; break;
        case TDesignKind::Label: id = TPropertyId::Text; break;
        case TDesignKind::Expression: id = TPropertyId::Expression; break;
        // Kinds without a picture, text or expression fall back to their variables.
        default: id = TPropertyId::Variables; break;
        }
    }
    const int row = Inspector->GetRow(id);
    if (row < 0)
        return;
    // The ellipsis click takes no row of its own, so the wanted row has to be made current first.
    InspFrm->Grid->SetRow(row);
    InspFrm->GridEllipsisClick();
}

} // namespace tabulix
