// The designer's commands on the report as a whole and on its template
// file.

#include "app/designer/RepTemplateCommands.h"

#include "app/designer/DesignerCommands.h"
#include "app/designer/DesignerMainServices.h"
#include "app/designer/DesignerModalSteps.h"
#include "app/designer/DesignerViews.h"
#include "app/designer/RepFormatting.h"
#include "app/designer/RepInspector.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/preview/FindDialog.h"
#include "app/services/MainSettings.h"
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
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace tabulix {

namespace templateCommands {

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

} // namespace templateCommands

TDesignerTemplateCommands::TDesignerTemplateCommands(QWidget &Window, TDesignerCommands &Commands,
                                                     TwzReportDesignerBox &Surface, TTreeFrm &Tree,
                                                     IDesignerInspector &Inspector, IDesignerViews &Views,
                                                     TDesignerFormatting &Formatting, TDesignerModalSteps &ModalSteps,
                                                     const TDesignerMainServices &Main, TMainSettings &Settings)
    : FWindow(Window), FCommands(Commands), FSurface(Surface), FTree(Tree), FInspector(Inspector), FViews(Views),
      FFormatting(Formatting), FModalSteps(ModalSteps), FMain(Main), FSettings(Settings)
{
    using C = TCommandId;
    const std::pair<C, TReportViewSchema> schemes[] = {{C::NModern, rvsModern},   {C::NClassic, rvsClassic},
                                                       {C::NElegant, rvsElegant}, {C::NShadowed, rvsShadowed},
                                                       {C::NRounded, rvsRounded}, {C::NGrayed, rvsGrayed}};
    for (const auto &entry : schemes) {
        const TReportViewSchema schema = entry.second;
        FCommands.Bind(entry.first, [this, schema] { NModernClick(schema); });
    }
    FCommands.Bind(C::NRecreateReport, [this] { RecreateBtnClick(); });
    FCommands.Bind(C::NPreview, [this] { ViewBtnClick(); });
    FCommands.Bind(C::NLoad1, [this] { LoadBtnClick(); });
    FCommands.Bind(C::NSave1, [this] { SaveBtnClick(); });
    FCommands.Bind(C::NSaveAs, [this] { NSaveAsClick(); });
    FCommands.Bind(C::NFind, [this] { FindBtnClick(); });
    FCommands.Bind(C::NFindNext, [this] { NFindNextClick(); });
}

TWZReport *TDesignerTemplateCommands::Report() const
{
    return FSurface.Report();
}

void TDesignerTemplateCommands::NModernClick(TReportViewSchema Schema)
{
    const QString question = GetLngText(163,
                                        QStringLiteral("This action will clear the UNDO buffer and cannot be undone."))
                             + QLatin1Char('\n') + GetLngText(46, QStringLiteral("Do you wish to continue?"));
    if (!Report() || PromptMessage(question, QString(), MB_YESNO, MB_ICONEXCLAMATION) != IDYES)
        return;
    if (!Report()->IsEmpty()) {
        FSurface.RecreateReportBySchema(Schema);
        FViews.UpdateTree();
        FViews.UpdateReportState();
        return;
    }
    TWZReport &report = *Report();
    report.BeginUpdate();
    try {
        FSurface.DeSelectAll();
        report.Clear();
        report.ReportOptions()->SetFontCharset(CharsetFromIndex(FSettings.DefaultCharset));
        const auto visible = [&report](int band) { return report.Bands[band] && report.Bands[band]->Visible(); };
        GenerateReportObjects(false, nullptr, QString(), Schema, rnsNone, visible(1), false, true, visible(3),
                              visible(5), visible(6), true, report);
    } catch (...) {
        report.EndUpdate();
        FSurface.RedrawArea(darAll);
        throw;
    }
    report.EndUpdate();
    // The new layout is the user's work to save: the generator leaves a
    // new report unmodified, a rebuilt one is not.
    report.SetModified(true);
    FSurface.SelectReport();
    FViews.UpdateTree();
    FSurface.RedrawArea(darAll);
    FViews.UpdateReportState();
}

void TDesignerTemplateCommands::RecreateBtnClick()
{
    QToolButton *button = FCommands.ToolButton(TCommandId::RecreateBtn);
    FCommands.Menu(TMenuId::NRecreateReportMenu)->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TDesignerTemplateCommands::ViewBtnClick()
{
    FFormatting.HidePopupPanel();
    FInspector.InspectorRows().EndInspectorEdit();
    FViews.UnselectBtnClick();
    FWindow.update();
    if (FSettings.IntegratedPreview) {
        FPreviewRequested = true;
        FWindow.close();
        return;
    }
    if (!Report())
        return;
    FModalSteps.Run([this] {
        if (Report()->DataOptions()->DataSourceType() != rdstDB) {
            if (FMain.RunPreview)
                FMain.RunPreview();
        } else if (FMain.OpenDataSet && FMain.OpenDataSet() && FMain.DataSetActive && FMain.DataSetActive()) {
            if (FMain.RunPreview)
                FMain.RunPreview();
        }
    });
}

void TDesignerTemplateCommands::LoadBtnClick()
{
    FFormatting.HidePopupPanel();
    FInspector.InspectorRows().EndInspectorEdit();
    QString chosen;
    FModalSteps.Run([&] {
        const QString filter = GetLngText(243, QStringLiteral("Dynamic report templates (*.dtt)|*.dtt"))
                               + QLatin1Char('|') + GetLngText(204, QStringLiteral("All files (*.*)|*.*"));
        if (FMain.ChooseTemplateFile)
            chosen = FMain.ChooseTemplateFile(GetLngText(40077, QStringLiteral("Open Report Template")), filter);
        if (chosen.isEmpty())
            return;
        if (FMain.CheckReportToSave && !FMain.CheckReportToSave(true))
            return;
        LoadTemplate(chosen);
    });
}

void TDesignerTemplateCommands::LoadTemplate(const QString &FileName)
{
    if (!Report())
        return;
    if (!QFileInfo(FileName).isFile()) {
        FViews.UpdateControls();
        PromptMessage(GetLngText(28, QStringLiteral("File does not exist:")) + QStringLiteral("\n\"") + FileName
                          + QLatin1Char('"'),
                      QString(), MB_OK, MB_ICONSTOP);
        return;
    }
    const QString folder = QFileInfo(FileName).absolutePath();
    if (FMain.SetDialogFolders)
        FMain.SetDialogFolders(folder);
    FViews.SetLoading(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto finish = [this, &FileName, folder] {
        FSurface.SelectReport();
        FViews.SetLoading(false);
        FViews.UpdateColState();
        FViews.UpdateControls();
        FSurface.RedrawArea(darAll);
        QApplication::restoreOverrideCursor();
        if (Report() && !Report()->LastLoadingErrros().isEmpty())
            PromptMessage(templateCommands::loadingErrorText(Report()->LastLoadingErrros()), QString(), MB_OK,
                          MB_ICONSTOP);
        if (Report())
            Report()->SetModified(false);
        if (FMain.ShowTemplateFile)
            FMain.ShowTemplateFile(FileName);
        // The list's selection may have read the file again: the views
        // follow the report as it now stands.
        FSurface.SelectReport();
        FViews.UpdateControls();
        FViews.UpdateReportState();
        FSurface.RedrawArea(darAll);
    };
    try {
        Report()->LoadFromFile(FileName);
        if (FMain.ApplyPageOptionsToPrinter)
            FMain.ApplyPageOptionsToPrinter();
        TPrinter &printer = Printer();
        if (const TDeviceMode *mode = printer.DeviceMode()) {
            TDeviceMode changed = *mode;
            changed.dmCopies = short(std::clamp(Report()->ReportOptions()->PrinterCopies(), 1, 9999));
            if (!(changed == *mode))
                printer.SetDeviceMode(changed);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TDesignerTemplateCommands::ShowEngineVersionRow()
{
    TInspFrm *insp = FInspector.InspectorWindow();
    if (!insp || !Report())
        return;
    const int row = FInspector.InspectorRows().GetRow(TPropertyId::EngineVersion);
    if (row >= 0)
        insp->Grid->SetCells(1, row, Report()->ReportOptions()->EngineVersion());
}

void TDesignerTemplateCommands::SaveBtnClick()
{
    FFormatting.HidePopupPanel();
    FInspector.InspectorRows().EndInspectorEdit();
    FModalSteps.Run([this] {
        if (FMain.SaveTemplate)
            FMain.SaveTemplate();
    });
    ShowEngineVersionRow();
    FViews.UpdateReportState();
}

void TDesignerTemplateCommands::NSaveAsClick()
{
    FFormatting.HidePopupPanel();
    FInspector.InspectorRows().EndInspectorEdit();
    if (FMain.SaveTemplateAs)
        FMain.SaveTemplateAs();
    ShowEngineVersionRow();
    FViews.UpdateReportState();
}

void TDesignerTemplateCommands::FindBtnClick()
{
    if (FMain.HideReplaceDialog)
        FMain.HideReplaceDialog();
    TFindDialog *dialog = FMain.FindDialog ? FMain.FindDialog() : nullptr;
    if (!dialog)
        return;
    // The designer is modal: the dialog must belong to it to be reached.
    SharedFindDialog(&FWindow);
    dialog->SetDirectionEnabled(true);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TDesignerTemplateCommands::NFindNextClick()
{
    TFindDialog *dialog = FMain.FindDialog ? FMain.FindDialog() : nullptr;
    if (!dialog)
        return;
    FindText(dialog->FindText(), dialog->Down(), dialog->MatchCase(), dialog->WholeWord());
}

void TDesignerTemplateCommands::FindText(const QString &Text, bool Down, bool MatchCase, bool WholeWord)
{
    if (Text.isEmpty() || !Report())
        return;
    QTreeWidgetItem *current = FTree.Tree()->currentItem();
    TComponent *start = FTree.GetObjectFromNode(current);
    QString property;
    TComponent *found = Report()->FindText(start, Text, {QStringLiteral("Text")}, Down, MatchCase, WholeWord, property);
    if (auto *object = qobject_cast<TWZPrintable *>(found)) {
        FSurface.SelectReportObject(object, false);
        return;
    }
    PromptMessage(GetLngText(108, QStringLiteral("String '%s' not found.")).replace(QStringLiteral("%s"), Text),
                  QString(), MB_OK, MB_ICONINFORMATION);
}

} // namespace tabulix
