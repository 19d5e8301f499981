// The designer's commands on the selection as a whole, on the template file
// and on the report's own settings: cut, copy, paste and delete (also for the
// inspector's cells), undo and redo, clear all, rebuilding in a style,
// preview, open, save, find, and the context menu's property editors.

#include "app/designer/Rep.h"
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

// Runs a step of the main window's; the activation side follows also when
// the step raises.
template <typename F>
void bracketed(const TDesignerMainServices &main, F &&step)
{
    if (main.Deactivate)
        main.Deactivate();
    try {
        step();
    } catch (...) {
        if (main.Activate)
            main.Activate();
        throw;
    }
    if (main.Activate)
        main.Activate();
}

// A load's messages as one text of at most 200 characters.
QString loadingErrorText(const QStringList &errors)
{
    QString text = GetLngText(36, QStringLiteral("An error occurred while loading template.")) + QLatin1Char('\n')
                   + GetLngText(22, QStringLiteral("Message:")) + QStringLiteral("\n\n")
                   + errors.join(QLatin1Char('\n'));
    if (text.size() > 200)
        text = text.left(197) + QStringLiteral("...");
    return text;
}

} // namespace repCommands

void TRepFrm::CreateEditCommands()
{
    using namespace repCommands;
    const auto bind = [this](const char *name, auto handler) {
        QAction *action = Command(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, handler] { CallHandler([&] { handler(); }); });
        return action;
    };
    // The Edit menu's items: the inspector's cells go first while it has
    // the focus.
    bind("NCut1", [this] { DelBtnClick(0, true); });
    bind("NCopy1", [this] { DelBtnClick(1, true); });
    bind("NPaste1", [this] { NPasteClick(true); });
    bind("NDelete1", [this] { DelBtnClick(3, false); });
    bind("NUndo", [this] { UndoBtnClick(); });
    bind("NRedo", [this] { RedoBtnClick(); });
    bind("NClearAll", [this] { NClearAllClick(); })->setEnabled(true);
    const char *schemes[] = {"NModern", "NClassic", "NElegant", "NShadowed", "NRounded", "NGrayed"};
    for (int tag = 0; tag < 6; ++tag)
        bind(schemes[tag], [this, tag] { NModernClick(tag); })->setEnabled(true);
    bind("NRecreateReport", [this] { RecreateBtnClick(); })->setEnabled(true);
    if (QMenu *recreate = findChild<QMenu *>(QStringLiteral("NRecreateReportMenu")))
        recreate->menuAction()->setEnabled(true);
    bind("NPreview", [this] { ViewBtnClick(); })->setEnabled(true);
    bind("NLoad1", [this] { LoadBtnClick(); })->setEnabled(true);
    bind("NSave1", [this] { SaveBtnClick(); });
    bind("NSaveAs", [this] { NSaveAsClick(); })->setEnabled(true);
    bind("NFind", [this] { FindBtnClick(); })->setEnabled(true);
    bind("NFindNext", [this] { NFindNextClick(); })->setEnabled(true);

    // The tool buttons of cut, copy, paste and delete act on the surface
    // only and have their own states.
    if (TwzToolBar *standard = ToolBar(QStringLiteral("Panel1"))) {
        const std::pair<const char *, const char *> buttons[] = {{"CutBtn", "NCut1"},
                                                                 {"CopyBtn", "NCopy1"},
                                                                 {"PasteBtn", "NPaste1"},
                                                                 {"DelBtn", "NDelete1"}};
        for (const auto &[button, command] : buttons) {
            auto *action = standard->findChild<QAction *>(QString::fromLatin1(button));
            QAction *menuItem = Command(QString::fromLatin1(command));
            if (!action || !menuItem)
                continue;
            disconnect(menuItem, nullptr, action, nullptr);
            disconnect(action, &QAction::triggered, menuItem, &QAction::trigger);
            const QString name = QString::fromLatin1(button);
            connect(action, &QAction::triggered, this, [this, name] {
                CallHandler([&] {
                    if (name == QLatin1String("PasteBtn"))
                        NPasteClick(false);
                    else
                        DelBtnClick(name == QLatin1String("CutBtn")    ? 0
                                    : name == QLatin1String("CopyBtn") ? 1
                                                                       : 3,
                                    false);
                });
            });
        }
    }

    // Del and Shift+Del of the window, while the delete button can run.
    FDeleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    FCutKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete), this);
    for (QShortcut *key : {FDeleteKey, FCutKey}) {
        key->setContext(Qt::WindowShortcut);
        key->setEnabled(false);
    }
    connect(FDeleteKey, &QShortcut::activated, this, [this] { CallHandler([&] { DelBtnClick(3, false); }); });
    connect(FCutKey, &QShortcut::activated, this, [this] { CallHandler([&] { DelBtnClick(0, false); }); });

    if (QMenu *edit = findChild<QMenu *>(QStringLiteral("NEdit")))
        connect(edit, &QMenu::aboutToShow, this, [this] {
            HidePopupPanel();
            UpdateControlState();
        });
    FFocusConnection = connect(qApp, &QApplication::focusChanged, this, [this] {
        if (isVisible())
            UpdateControlState();
    });

    CreateTemplatePopup();
    UpdateControlState();
}

void TRepFrm::CreateTemplatePopup()
{
    TemplatePopup = new QMenu(this);
    TemplatePopup->setObjectName(QStringLiteral("TemplatePopup"));
    const auto item = [this](const char *name, int captionId, const char *caption, int hintId, const char *hint) {
        auto *action = new QAction(GetLngText(captionId, QString::fromLatin1(caption)), TemplatePopup);
        action->setObjectName(QString::fromLatin1(name));
        action->setStatusTip(GetLngText(hintId, QString::fromLatin1(hint)));
        TemplatePopup->addAction(action);
        return action;
    };
    const auto run = [this](QAction *action, auto handler) {
        connect(action, &QAction::triggered, this, [this, handler] { CallHandler([&] { handler(); }); });
    };
    const auto pictured = [](QAction *action, TDesignerGlyph glyph) {
        action->setIcon(DesignerGlyph(glyph));
        return action;
    };
    run(pictured(item("NCut", 40501, "Cu&t", 40502, "Cut selected object to clipboard"), TDesignerGlyph::Cut),
        [this] { DelBtnClick(0, false); });
    run(pictured(item("NCopy", 40503, "&Copy", 40504, "Copy selected object to clipboard"), TDesignerGlyph::Copy),
        [this] { DelBtnClick(1, false); });
    run(pictured(item("NPaste", 40505, "&Paste", 40506, "Paste object from clipboard"), TDesignerGlyph::Paste),
        [this] { NPasteClick(false); });
    run(pictured(item("NDelete", 40507, "&Delete", 40508, "Delete object"), TDesignerGlyph::Delete),
        [this] { DelBtnClick(3, false); });
    TemplatePopup->addSeparator();

    // Restacking and aligning are the Alignment toolbar's commands, with
    // its pictures.
    const auto arranging = [this](QMenu *menu, const char *name, const char *button) {
        QAction *action = Command(QString::fromLatin1(name));
        if (QToolButton *tool = FormatButton(QString::fromLatin1(button)))
            action->setIcon(tool->defaultAction()->icon());
        menu->addAction(action);
        return action;
    };
    arranging(TemplatePopup, "NMovetoTop", "FrontBtn")
        ->setStatusTip(GetLngText(40512, QStringLiteral("Bring object to front")));
    arranging(TemplatePopup, "NMoveToBottom", "BackBtn")
        ->setStatusTip(GetLngText(40514, QStringLiteral("Send object to back")));
    QMenu *align = TemplatePopup->addMenu(GetLngText(40526, QStringLiteral("Align selected objects by")));
    align->setObjectName(QStringLiteral("NAlign"));
    align->menuAction()->setObjectName(QStringLiteral("NAlign"));
    const std::pair<const char *, const char *> aligns[] = {{"NTops", "TBtn"},    {"NBottoms", "BBtn"},
                                                            {"NLefts", "LBtn"},   {"NRights", "RBtn"},
                                                            {"NHeights", "HBtn"}, {"NWidths", "WBtn"}};
    for (const auto &[name, button] : aligns)
        arranging(align, name, button);
    TemplatePopup->addSeparator();

    run(item("NFont", 40509, "&Font...", 40510, "Change font"), [this] { NPropertyClick(0); });
    run(item("NProperty", 40521, "Text...", 40522, "Edit text"), [this] { NPropertyClick(1); });
    // Properties shows or hides the inspector and carries its check.
    QAction *inspector = Command(QStringLiteral("NInsp"));
    QAction *properties = AddCommand("NProperties", 40525, "Properties", {}, TDesignerGlyph::Inspector);
    properties->setCheckable(true);
    properties->setChecked(inspector->isChecked());
    connect(inspector, &QAction::toggled, properties, &QAction::setChecked);
    connect(properties, &QAction::triggered, this, [this] { CallHandler([this] { NPropertiesClick(); }); });
    TemplatePopup->addAction(properties);
    TemplatePopup->addSeparator();
    QAction *load = pictured(item("NLoad", 40515, "&Open Template...", 40516, "Load template from file"),
                             TDesignerGlyph::Open);
    load->setVisible(false);
    run(load, [this] { LoadBtnClick(); });
    run(pictured(item("NSave", 40517, "&Save Template", 40518, "Save template to file"), TDesignerGlyph::Save),
        [this] { SaveBtnClick(); });
    ReportDesignerBox->OnPopup = [this](QObject *, QPoint P) {
        TemplatePopupPopup();
        TemplatePopup->popup(ReportDesignerBox->viewport()->mapToGlobal(P));
    };
}

void TRepFrm::TemplatePopupPopup()
{
    UpdateControlState();
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    const TDesignKind kind = ReportDesignerBox->SelectType().Kind;
    auto *property = TemplatePopup->findChild<QAction *>(QStringLiteral("NProperty"));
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
    TemplatePopup->findChild<QAction *>(QStringLiteral("NFont"))->setVisible(selected.size() == 1 && IsTextKind(kind));
    TemplatePopup->findChild<QAction *>(QStringLiteral("NPaste"))->setEnabled(ReportDesignerBox->ClipboardHasObject());
    TemplatePopup->findChild<QAction *>(QStringLiteral("NSave"))->setEnabled(FReport && FReport->Modified());
}

void TRepFrm::NPropertiesClick()
{
    QAction *inspector = Command(QStringLiteral("NInsp"));
    inspector->trigger();
    Command(QStringLiteral("NProperties"))->setChecked(inspector->isChecked());
}

bool TRepFrm::InspectorFocused() const
{
    const QWidget *focus = QApplication::focusWidget();
    return InspFrm && focus && (focus == InspFrm->Grid || InspFrm->Grid->isAncestorOf(focus));
}

bool TRepFrm::SurfaceOrTreeFocused() const
{
    if (InspectorFocused())
        return false;
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    return focus == ReportDesignerBox || ReportDesignerBox->isAncestorOf(focus)
           || (TreeFrm && (focus == TreeFrm->Tree() || TreeFrm->isAncestorOf(focus)));
}

void TRepFrm::UpdateControlState()
{
    if (!ReportDesignerBox)
        return;
    const bool inspector = InspectorFocused();
    const bool surface = SurfaceOrTreeFocused();
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    const bool bandsOnly = std::all_of(selected.begin(), selected.end(),
                                       [](const TWZPrintable *o) { return qobject_cast<const TWZBand *>(o); });
    const bool editable = surface && FReport && !selected.isEmpty() && !bandsOnly;
    TwzStringGrid *grid = InspFrm ? InspFrm->Grid : nullptr;
    const bool hasObjects = ReportDesignerBox->ClipboardHasObject();

    Command(QStringLiteral("NDelete1"))->setEnabled(editable);
    Command(QStringLiteral("NCut1"))->setEnabled(editable || (inspector && grid->CanCut()));
    Command(QStringLiteral("NCopy1"))->setEnabled(editable || (inspector && grid->CanCopy()));
    Command(QStringLiteral("NPaste1"))->setEnabled((surface && hasObjects) || (inspector && grid->CanPaste()));
    if (TwzToolBar *standard = ToolBar(QStringLiteral("Panel1"))) {
        for (const char *name : {"CutBtn", "CopyBtn", "DelBtn"})
            if (auto *action = standard->findChild<QAction *>(QString::fromLatin1(name)))
                action->setEnabled(editable);
        if (auto *paste = standard->findChild<QAction *>(QStringLiteral("PasteBtn")))
            paste->setEnabled(surface && hasObjects);
    }
    if (TemplatePopup)
        for (const char *name : {"NCut", "NCopy", "NDelete"})
            TemplatePopup->findChild<QAction *>(QString::fromLatin1(name))->setEnabled(editable);
    for (const char *name : {"NMovetoTop", "NMoveToBottom"})
        if (QAction *action = Command(QString::fromLatin1(name)))
            action->setEnabled(editable);
    if (FDeleteKey) {
        FDeleteKey->setEnabled(editable);
        FCutKey->setEnabled(editable);
    }
}

void TRepFrm::EnablePasteButton()
{
    if (TwzToolBar *standard = ToolBar(QStringLiteral("Panel1")))
        if (auto *paste = standard->findChild<QAction *>(QStringLiteral("PasteBtn")))
            paste->setEnabled(ReportDesignerBox->ClipboardHasObject());
}

void TRepFrm::DelBtnClick(int Tag, bool FromEditMenu)
{
    HidePopupPanel();
    if (FromEditMenu && InspectorFocused() && (Tag == 0 || Tag == 1)) {
        TwzStringGrid *grid = InspFrm->Grid;
        if (Tag == 0 && grid->CanCut())
            grid->CutToClipboard();
        else if (Tag == 1 && grid->CanCopy())
            grid->CopyToClipboard();
        return;
    }
    UnselectBtnClick();
    switch (Tag) {
    case 0: ReportDesignerBox->CutSelection(); break;
    case 1: ReportDesignerBox->CopySelection(); break;
    default: ReportDesignerBox->DeleteSelection(); break;
    }
    UpdateStatusPosition();
    UpdateColState();
    for (const char *name : {"NPaste1"})
        Command(QString::fromLatin1(name))->setEnabled(true);
    if (TemplatePopup)
        TemplatePopup->findChild<QAction *>(QStringLiteral("NPaste"))->setEnabled(true);
    if (TwzToolBar *standard = ToolBar(QStringLiteral("Panel1")))
        if (auto *paste = standard->findChild<QAction *>(QStringLiteral("PasteBtn")))
            paste->setEnabled(true);
    UpdateControlState();
}

void TRepFrm::NPasteClick(bool FromEditMenu)
{
    HidePopupPanel();
    if (FromEditMenu && InspectorFocused()) {
        if (InspFrm->Grid->CanPaste())
            InspFrm->Grid->PasteFromClipboard();
        return;
    }
    EnablePasteButton();
    if (ReportDesignerBox->ClipboardHasObject()) {
        ReportDesignerBox->Paste();
        UpdateControlState();
        return;
    }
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

void TRepFrm::UndoRedo(bool Undo)
{
    HidePopupPanel();
    if (Undo)
        ReportDesignerBox->Undo();
    else
        ReportDesignerBox->Redo();
    // The rows and toolbars are refreshed whatever node is selected: after
    // an undo on the first object of a band they must match the report too.
    UpdateSelection();
    UpdateFormatControls();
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
    if (PromptMessage(question, QString(), MB_YESNO, MB_ICONEXCLAMATION) != IDYES)
        return;
    ReportDesignerBox->ClearAll();
    UpdateControls();
    UpdateColState();
    ReportDesignerBox->SelectReport();
    EnablePasteButton();
    UpdateReportState();
}

void TRepFrm::NModernClick(int Schema)
{
    const QString question = GetLngText(163,
                                        QStringLiteral("This action will clear the UNDO buffer and cannot be undone."))
                             + QLatin1Char('\n') + GetLngText(46, QStringLiteral("Do you wish to continue?"));
    if (!FReport || PromptMessage(question, QString(), MB_YESNO, MB_ICONEXCLAMATION) != IDYES)
        return;
    if (!FReport->IsEmpty()) {
        ReportDesignerBox->RecreateReportBySchema(Schema);
        UpdateTree();
        UpdateReportState();
        return;
    }
    TWZReport &report = *FReport;
    report.BeginUpdate();
    try {
        ReportDesignerBox->DeSelectAll();
        report.Clear();
        report.ReportOptions()->SetFontCharset(CharsetFromIndex(FSettings.DefaultCharset));
        const auto visible = [&report](int band) { return report.Bands[band] && report.Bands[band]->Visible(); };
        GenerateReportObjects(false, nullptr, QString(), Schema, rnsNone, visible(1), false, true, visible(3),
                              visible(5), visible(6), true, report);
    } catch (...) {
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

void TRepFrm::RecreateBtnClick()
{
    QMenu *menu = findChild<QMenu *>(QStringLiteral("NRecreateReportMenu"));
    TwzToolBar *standard = ToolBar(QStringLiteral("Panel1"));
    auto *button = standard ? standard->findChild<QToolButton *>(QStringLiteral("RecreateBtnButton")) : nullptr;
    if (!menu)
        return;
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    menu->popup(at);
}

void TRepFrm::ViewBtnClick()
{
    HidePopupPanel();
    Inspector->EndInspectorEdit();
    UnselectBtnClick();
    update();
    if (FSettings.IntegratedPreview) {
        FPreviewRequested = true;
        close();
        return;
    }
    if (!FReport)
        return;
    repCommands::bracketed(Main, [this] {
        if (FReport->DataOptions()->DataSourceType() != rdstDB) {
            if (Main.RunPreview)
                Main.RunPreview();
        } else if (Main.OpenDataSet && Main.OpenDataSet() && DataSetActive && DataSetActive()) {
            if (Main.RunPreview)
                Main.RunPreview();
        }
    });
}

void TRepFrm::LoadBtnClick()
{
    HidePopupPanel();
    Inspector->EndInspectorEdit();
    QString chosen;
    repCommands::bracketed(Main, [&] {
        const QString filter = GetLngText(243, QStringLiteral("Dynamic report templates (*.dtt)|*.dtt"))
                               + QLatin1Char('|') + GetLngText(204, QStringLiteral("All files (*.*)|*.*"));
        if (Main.ChooseTemplateFile)
            chosen = Main.ChooseTemplateFile(GetLngText(40077, QStringLiteral("Open Report Template")), filter);
        if (chosen.isEmpty())
            return;
        if (Main.CheckReportToSave && !Main.CheckReportToSave(true))
            return;
        LoadTemplate(chosen);
    });
}

void TRepFrm::LoadTemplate(const QString &FileName)
{
    if (!FReport)
        return;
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
    Loading = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto finish = [this, &FileName, folder] {
        ReportDesignerBox->SelectReport();
        Loading = false;
        UpdateColState();
        UpdateControls();
        ReportDesignerBox->RedrawArea(darAll);
        QApplication::restoreOverrideCursor();
        if (FReport && !FReport->LastLoadingErrros().isEmpty())
            PromptMessage(repCommands::loadingErrorText(FReport->LastLoadingErrros()), QString(), MB_OK, MB_ICONSTOP);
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
        if (const TDeviceMode *mode = printer.DeviceMode()) {
            TDeviceMode changed = *mode;
            changed.dmCopies = short(std::clamp(FReport->ReportOptions()->PrinterCopies(), 1, 9999));
            if (!(changed == *mode))
                printer.SetDeviceMode(changed);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TRepFrm::ShowEngineVersionRow()
{
    if (!InspFrm || !FReport)
        return;
    const int row = Inspector->GetRow(TPropertyId::EngineVersion);
    if (row >= 0)
        InspFrm->Grid->SetCells(1, row, FReport->ReportOptions()->EngineVersion());
}

void TRepFrm::SaveBtnClick()
{
    HidePopupPanel();
    Inspector->EndInspectorEdit();
    repCommands::bracketed(Main, [this] {
        if (Main.SaveTemplate)
            Main.SaveTemplate();
    });
    ShowEngineVersionRow();
    UpdateReportState();
}

void TRepFrm::NSaveAsClick()
{
    HidePopupPanel();
    Inspector->EndInspectorEdit();
    if (Main.SaveTemplateAs)
        Main.SaveTemplateAs();
    ShowEngineVersionRow();
    UpdateReportState();
}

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

void TRepFrm::NFindNextClick()
{
    TFindDialog *dialog = Main.FindDialog ? Main.FindDialog() : nullptr;
    if (!dialog)
        return;
    FindText(dialog->FindText(), dialog->Down(), dialog->MatchCase(), dialog->WholeWord());
}

void TRepFrm::FindText(const QString &Text, bool Down, bool MatchCase, bool WholeWord)
{
    if (Text.isEmpty() || !FReport)
        return;
    QTreeWidgetItem *current = TreeFrm->Tree()->currentItem();
    TComponent *start = GetObjectFromNode(current);
    QString property;
    TComponent *found = FReport->FindText(start, Text, {QStringLiteral("Text")}, Down, MatchCase, WholeWord, property);
    if (auto *object = qobject_cast<TWZPrintable *>(found)) {
        ReportDesignerBox->SelectReportObject(object, false);
        return;
    }
    PromptMessage(GetLngText(108, QStringLiteral("String '%s' not found.")).replace(QStringLiteral("%s"), Text),
                  QString(), MB_OK, MB_ICONINFORMATION);
}

void TRepFrm::NPropertyClick(int Tag)
{
    if (!InspFrm)
        return;
    // The object's own editor: its picture, text or expression.
    TPropertyId id = TPropertyId::Font;
    if (Tag == 1) {
        switch (ReportDesignerBox->SelectType().Kind) {
        case TDesignKind::Image: id = TPropertyId::Picture; break;
        case TDesignKind::Label: id = TPropertyId::Text; break;
        case TDesignKind::Expression: id = TPropertyId::Expression; break;
        default: id = TPropertyId::Variables; break;
        }
    }
    const int row = Inspector->GetRow(id);
    if (row < 0)
        return;
    InspFrm->Grid->SetRow(row);
    InspFrm->GridEllipsisClick();
}

} // namespace tabulix
