// The designer's commands on the report as a whole and on its template
// file.

#include "app/designer/RepTemplateCommands.h"

#include "app/designer/DesignerModalSteps.h"
#include "app/designer/Rep.h"
#include "app/designer/RepFormatting.h"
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

TDesignerTemplateCommands::TDesignerTemplateCommands(TRepFrm &Form, TMainSettings &Settings)
    : FForm(Form), FSettings(Settings)
{
    using C = TCommandId;
    const std::pair<C, TReportViewSchema> schemes[] = {{C::NModern, rvsModern},   {C::NClassic, rvsClassic},
                                                       {C::NElegant, rvsElegant}, {C::NShadowed, rvsShadowed},
                                                       {C::NRounded, rvsRounded}, {C::NGrayed, rvsGrayed}};
    for (const auto &entry : schemes) {
        const TReportViewSchema schema = entry.second;
        FForm.BindCommand(entry.first, [this, schema] { NModernClick(schema); });
    }
    FForm.BindCommand(C::NRecreateReport, [this] { RecreateBtnClick(); });
    FForm.BindCommand(C::NPreview, [this] { ViewBtnClick(); });
    FForm.BindCommand(C::NLoad1, [this] { LoadBtnClick(); });
    FForm.BindCommand(C::NSave1, [this] { SaveBtnClick(); });
    FForm.BindCommand(C::NSaveAs, [this] { NSaveAsClick(); });
    FForm.BindCommand(C::NFind, [this] { FindBtnClick(); });
    FForm.BindCommand(C::NFindNext, [this] { NFindNextClick(); });
}

TWZReport *TDesignerTemplateCommands::Report() const
{
    return FForm.ReportDesignerBox->Report();
}

void TDesignerTemplateCommands::NModernClick(TReportViewSchema Schema)
{
    const QString question = GetLngText(163,
                                        QStringLiteral("This action will clear the UNDO buffer and cannot be undone."))
                             + QLatin1Char('\n') + GetLngText(46, QStringLiteral("Do you wish to continue?"));
    if (!Report() || PromptMessage(question, QString(), MB_YESNO, MB_ICONEXCLAMATION) != IDYES)
        return;
    if (!Report()->IsEmpty()) {
        FForm.ReportDesignerBox->RecreateReportBySchema(Schema);
        FForm.UpdateTree();
        FForm.UpdateReportState();
        return;
    }
    TWZReport &report = *Report();
    report.BeginUpdate();
    try {
        FForm.ReportDesignerBox->DeSelectAll();
        report.Clear();
        report.ReportOptions()->SetFontCharset(CharsetFromIndex(FSettings.DefaultCharset));
        const auto visible = [&report](int band) { return report.Bands[band] && report.Bands[band]->Visible(); };
        GenerateReportObjects(false, nullptr, QString(), Schema, rnsNone, visible(1), false, true, visible(3),
                              visible(5), visible(6), true, report);
    } catch (...) {
        report.EndUpdate();
        FForm.ReportDesignerBox->RedrawArea(darAll);
        throw;
    }
    report.EndUpdate();
    // The new layout is the user's work to save: the generator leaves a
    // new report unmodified, a rebuilt one is not.
    report.SetModified(true);
    FForm.ReportDesignerBox->SelectReport();
    FForm.UpdateTree();
    FForm.ReportDesignerBox->RedrawArea(darAll);
    FForm.UpdateReportState();
}

void TDesignerTemplateCommands::RecreateBtnClick()
{
    QToolButton *button = FForm.ToolButton(TCommandId::RecreateBtn);
    FForm.Menu(TMenuId::NRecreateReportMenu)->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TDesignerTemplateCommands::ViewBtnClick()
{
    FForm.Formatting->HidePopupPanel();
    FForm.Inspector->EndInspectorEdit();
    FForm.UnselectBtnClick();
    FForm.update();
    if (FSettings.IntegratedPreview) {
        FPreviewRequested = true;
        FForm.close();
        return;
    }
    if (!Report())
        return;
    FForm.ModalSteps->Run([this] {
        if (Report()->DataOptions()->DataSourceType() != rdstDB) {
            if (FForm.Main.RunPreview)
                FForm.Main.RunPreview();
        } else if (FForm.Main.OpenDataSet && FForm.Main.OpenDataSet() && FForm.Main.DataSetActive
                   && FForm.Main.DataSetActive()) {
            if (FForm.Main.RunPreview)
                FForm.Main.RunPreview();
        }
    });
}

void TDesignerTemplateCommands::LoadBtnClick()
{
    FForm.Formatting->HidePopupPanel();
    FForm.Inspector->EndInspectorEdit();
    QString chosen;
    FForm.ModalSteps->Run([&] {
        const QString filter = GetLngText(243, QStringLiteral("Dynamic report templates (*.dtt)|*.dtt"))
                               + QLatin1Char('|') + GetLngText(204, QStringLiteral("All files (*.*)|*.*"));
        if (FForm.Main.ChooseTemplateFile)
            chosen = FForm.Main.ChooseTemplateFile(GetLngText(40077, QStringLiteral("Open Report Template")), filter);
        if (chosen.isEmpty())
            return;
        if (FForm.Main.CheckReportToSave && !FForm.Main.CheckReportToSave(true))
            return;
        LoadTemplate(chosen);
    });
}

void TDesignerTemplateCommands::LoadTemplate(const QString &FileName)
{
    if (!Report())
        return;
    if (!QFileInfo(FileName).isFile()) {
        FForm.UpdateControls();
        PromptMessage(GetLngText(28, QStringLiteral("File does not exist:")) + QStringLiteral("\n\"") + FileName
                          + QLatin1Char('"'),
                      QString(), MB_OK, MB_ICONSTOP);
        return;
    }
    const QString folder = QFileInfo(FileName).absolutePath();
    if (FForm.Main.SetDialogFolders)
        FForm.Main.SetDialogFolders(folder);
    FForm.Loading = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto finish = [this, &FileName, folder] {
        FForm.ReportDesignerBox->SelectReport();
        FForm.Loading = false;
        FForm.UpdateColState();
        FForm.UpdateControls();
        FForm.ReportDesignerBox->RedrawArea(darAll);
        QApplication::restoreOverrideCursor();
        if (Report() && !Report()->LastLoadingErrros().isEmpty())
            PromptMessage(templateCommands::loadingErrorText(Report()->LastLoadingErrros()), QString(), MB_OK,
                          MB_ICONSTOP);
        if (Report())
            Report()->SetModified(false);
        if (FForm.Main.ShowTemplateFile)
            FForm.Main.ShowTemplateFile(FileName);
        // The list's selection may have read the file again: the views
        // follow the report as it now stands.
        FForm.ReportDesignerBox->SelectReport();
        FForm.UpdateControls();
        FForm.UpdateReportState();
        FForm.ReportDesignerBox->RedrawArea(darAll);
    };
    try {
        Report()->LoadFromFile(FileName);
        if (FForm.Main.ApplyPageOptionsToPrinter)
            FForm.Main.ApplyPageOptionsToPrinter();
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
    if (!FForm.InspFrm || !Report())
        return;
    const int row = FForm.Inspector->GetRow(TPropertyId::EngineVersion);
    if (row >= 0)
        FForm.InspFrm->Grid->SetCells(1, row, Report()->ReportOptions()->EngineVersion());
}

void TDesignerTemplateCommands::SaveBtnClick()
{
    FForm.Formatting->HidePopupPanel();
    FForm.Inspector->EndInspectorEdit();
    FForm.ModalSteps->Run([this] {
        if (FForm.Main.SaveTemplate)
            FForm.Main.SaveTemplate();
    });
    ShowEngineVersionRow();
    FForm.UpdateReportState();
}

void TDesignerTemplateCommands::NSaveAsClick()
{
    FForm.Formatting->HidePopupPanel();
    FForm.Inspector->EndInspectorEdit();
    if (FForm.Main.SaveTemplateAs)
        FForm.Main.SaveTemplateAs();
    ShowEngineVersionRow();
    FForm.UpdateReportState();
}

void TDesignerTemplateCommands::FindBtnClick()
{
    if (FForm.Main.HideReplaceDialog)
        FForm.Main.HideReplaceDialog();
    TFindDialog *dialog = FForm.Main.FindDialog ? FForm.Main.FindDialog() : nullptr;
    if (!dialog)
        return;
    // The designer is modal: the dialog must belong to it to be reached.
    SharedFindDialog(&FForm);
    dialog->SetDirectionEnabled(true);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TDesignerTemplateCommands::NFindNextClick()
{
    TFindDialog *dialog = FForm.Main.FindDialog ? FForm.Main.FindDialog() : nullptr;
    if (!dialog)
        return;
    FindText(dialog->FindText(), dialog->Down(), dialog->MatchCase(), dialog->WholeWord());
}

void TDesignerTemplateCommands::FindText(const QString &Text, bool Down, bool MatchCase, bool WholeWord)
{
    if (Text.isEmpty() || !Report())
        return;
    QTreeWidgetItem *current = FForm.TreeFrm->Tree()->currentItem();
    TComponent *start = FForm.TreeFrm->GetObjectFromNode(current);
    QString property;
    TComponent *found = Report()->FindText(start, Text, {QStringLiteral("Text")}, Down, MatchCase, WholeWord, property);
    if (auto *object = qobject_cast<TWZPrintable *>(found)) {
        FForm.ReportDesignerBox->SelectReportObject(object, false);
        return;
    }
    PromptMessage(GetLngText(108, QStringLiteral("String '%s' not found.")).replace(QStringLiteral("%s"), Text),
                  QString(), MB_OK, MB_ICONINFORMATION);
}

} // namespace tabulix
