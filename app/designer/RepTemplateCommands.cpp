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
    // The two headings count towards the limit. A text of exactly 200 characters stays whole; one
    // of 201 keeps its first 197 and gets three dots, which makes 200 again.
    if (text.size() > 200)
        text = text.left(197) + QStringLiteral("...");
    return text;
}

} // namespace templateCommands

// The arguments are kept as references and the bound commands capture this, so the services must
// outlive this object, and this object must exist whenever one of its commands runs.
TDesignerTemplateCommands::TDesignerTemplateCommands(QWidget &Window, TDesignerCommands &Commands,
                                                     TwzReportDesignerBox &Surface, TTreeFrm &Tree,
                                                     IDesignerInspector &Inspector, IDesignerViews &Views,
                                                     TDesignerFormatting &Formatting, TDesignerModalSteps &ModalSteps,
                                                     const TDesignerMainServices &Main, TMainSettings &Settings)
    : m_window(Window), m_commands(Commands), m_surface(Surface), m_tree(Tree), m_inspector(Inspector), m_views(Views),
      m_formatting(Formatting), m_modalSteps(ModalSteps), m_main(Main), m_settings(Settings)
{
    using C = TCommandId;
    const std::pair<C, TReportViewSchema> schemes[] = {{C::NModern, rvsModern},   {C::NClassic, rvsClassic},
                                                       {C::NElegant, rvsElegant}, {C::NShadowed, rvsShadowed},
                                                       {C::NRounded, rvsRounded}, {C::NGrayed, rvsGrayed}};
    for (const auto &entry : schemes) {
        // Each binding captures its own copy of the schema by value, as the table is gone by the
        // time a command runs.
        const TReportViewSchema schema = entry.second;
        m_commands.Bind(entry.first, [this, schema] { NModernClick(schema); });
    }
    m_commands.Bind(C::NRecreateReport, [this] { RecreateBtnClick(); });
    m_commands.Bind(C::NPreview, [this] { ViewBtnClick(); });
    m_commands.Bind(C::NLoad1, [this] { LoadBtnClick(); });
    m_commands.Bind(C::NSave1, [this] { SaveBtnClick(); });
    m_commands.Bind(C::NSaveAs, [this] { NSaveAsClick(); });
    m_commands.Bind(C::NFind, [this] { FindBtnClick(); });
    m_commands.Bind(C::NFindNext, [this] { NFindNextClick(); });
}

// Asks the surface at each call instead of keeping a pointer, so a changed report is picked up.
// The result can be null, which the commands test before they use it.
TWZReport *TDesignerTemplateCommands::Report() const
{
    return m_surface.Report();
}

// After a Yes, a report with content is rebuilt by the surface from what it holds, while an empty
// one is cleared and filled by the generator here. Both ways end by updating the tree and the
// report state.
void TDesignerTemplateCommands::NModernClick(TReportViewSchema Schema)
{
    const QString question = GetLngText(163,
                                        QStringLiteral("This action will clear the UNDO buffer and cannot be undone."))
                             + QLatin1Char('\n') + GetLngText(46, QStringLiteral("Do you wish to continue?"));
    // The report is tested first, so without one the question is not asked.
    if (!Report() || PromptMessage(question, QString(), MB_YESNO, MB_ICONEXCLAMATION) != IDYES)
        return;
    if (!Report()->IsEmpty()) {
        m_surface.RecreateReportBySchema(Schema);
        m_views.UpdateTree();
        m_views.UpdateReportState();
        return;
    }
    TWZReport &report = *Report();
    // From here each way out has to pass EndUpdate: the normal one below and the catch, which also
    // redraws before the exception goes on.
    report.BeginUpdate();
    try {
        // The selection is dropped before Clear, while the selected objects still exist.
        m_surface.DeSelectAll();
        report.Clear();
        report.ReportOptions()->SetFontCharset(CharsetFromIndex(m_settings.DefaultCharset));
        // A band that is missing counts as hidden. The calls are made as arguments of the
        // generator, so they read the bands as Clear left them and not as they were before.
        const auto visible = [&report](int band) { return report.Bands[band] && report.Bands[band]->Visible(); };
        GenerateReportObjects(false, nullptr, QString(), Schema, rnsNone, visible(1), false, true, visible(3),
                              visible(5), visible(6), true, report);
    } catch (...) {
        report.EndUpdate();
        m_surface.RedrawArea(darAll);
        throw;
    }
    report.EndUpdate();
    // The new layout is the user's work to save: the generator leaves a
    // new report unmodified, a rebuilt one is not.
    report.SetModified(true);
    m_surface.SelectReport();
    m_views.UpdateTree();
    m_surface.RedrawArea(darAll);
    m_views.UpdateReportState();
}

void TDesignerTemplateCommands::RecreateBtnClick()
{
    QToolButton *button = m_commands.ToolButton(TCommandId::RecreateBtn);
    // The point (0, height) of the button is its lower left corner, so the menu opens right below
    // it. popup returns at once and does not wait for a choice.
    m_commands.Menu(TMenuId::NRecreateReportMenu)->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TDesignerTemplateCommands::ViewBtnClick()
{
    m_formatting.HidePopupPanel();
    m_inspector.InspectorRows().EndInspectorEdit();
    m_views.UnselectBtnClick();
    m_window.update();
    if (m_settings.IntegratedPreview) {
        // Set before the close, so that code reacting to the closing window already reads
        // PreviewRequested() as true. Nothing else of the preview runs in this case.
        m_previewRequested = true;
        m_window.close();
        return;
    }
    if (!Report())
        return;
    m_modalSteps.Run([this] {
        // A report without a database source goes straight to the preview. With one, the data set
        // must first open and then report itself active; if either service is unset or answers
        // false, no preview starts.
        if (Report()->DataOptions()->DataSourceType() != rdstDB) {
            if (m_main.RunPreview)
                m_main.RunPreview();
        } else if (m_main.OpenDataSet && m_main.OpenDataSet() && m_main.DataSetActive && m_main.DataSetActive()) {
            if (m_main.RunPreview)
                m_main.RunPreview();
        }
    });
}

void TDesignerTemplateCommands::LoadBtnClick()
{
    m_formatting.HidePopupPanel();
    m_inspector.InspectorRows().EndInspectorEdit();
    QString chosen;
    m_modalSteps.Run([&] {
        const QString filter = GetLngText(243, QStringLiteral("Dynamic report templates (*.dtt)|*.dtt"))
                               + QLatin1Char('|') + GetLngText(204, QStringLiteral("All files (*.*)|*.*"));
        if (m_main.ChooseTemplateFile)
            chosen = m_main.ChooseTemplateFile(GetLngText(40077, QStringLiteral("Open Report Template")), filter);
        // A cancelled choice and an unset file chooser both leave the name empty and end the step
        // before the question about saving.
        if (chosen.isEmpty())
            return;
        // A false answer keeps the present report and drops the chosen file.
        if (m_main.CheckReportToSave && !m_main.CheckReportToSave(true))
            return;
        LoadTemplate(chosen);
    });
}

void TDesignerTemplateCommands::LoadTemplate(const QString &FileName)
{
    if (!Report())
        return;
    // Tested before the loading state and the wait cursor are set, so this early return has
    // nothing to restore. isFile() is also false for an existing folder, which gets the same
    // message.
    if (!QFileInfo(FileName).isFile()) {
        m_views.UpdateControls();
        PromptMessage(GetLngText(28, QStringLiteral("File does not exist:")) + QStringLiteral("\n\"") + FileName
                          + QLatin1Char('"'),
                      QString(), MB_OK, MB_ICONSTOP);
        return;
    }
    const QString folder = QFileInfo(FileName).absolutePath();
    if (m_main.SetDialogFolders)
        m_main.SetDialogFolders(folder);
    m_views.SetLoading(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Undoes the loading state on both ways out, after a completed load and before a caught
    // exception is rethrown. Qt keeps override cursors on a stack, so the single set above needs
    // exactly one restore here.
    const auto finish = [this, &FileName, folder] {
        m_surface.SelectReport();
        m_views.SetLoading(false);
        m_views.UpdateColState();
        m_views.UpdateControls();
        m_surface.RedrawArea(darAll);
        // The cursor goes back before the message box below, which would otherwise wait for its
        // answer under the wait cursor.
        QApplication::restoreOverrideCursor();
        if (Report() && !Report()->LastLoadingErrros().isEmpty())
            PromptMessage(templateCommands::loadingErrorText(Report()->LastLoadingErrros()), QString(), MB_OK,
                          MB_ICONSTOP);
        // Comes after the load and the page options, so changes made by those steps do not leave
        // the new report marked as modified.
        if (Report())
            Report()->SetModified(false);
        if (m_main.ShowTemplateFile)
            m_main.ShowTemplateFile(FileName);
        // The list's selection may have read the file again: the views
        // follow the report as it now stands.
        m_surface.SelectReport();
        m_views.UpdateControls();
        m_views.UpdateReportState();
        m_surface.RedrawArea(darAll);
    };
    try {
        Report()->LoadFromFile(FileName);
        if (m_main.ApplyPageOptionsToPrinter)
            m_main.ApplyPageOptionsToPrinter();
        TPrinter &printer = Printer();
        if (const TDeviceMode *mode = printer.DeviceMode()) {
            // The mode is read after the page options were applied, so the copy carries them along
            // and differs at most in the number of copies.
            TDeviceMode changed = *mode;
            // The clamp keeps the cast to short from overflowing as well as the count in range: 0
            // becomes 1, and 40000 becomes 9999.
            changed.dmCopies = short(std::clamp(Report()->ReportOptions()->PrinterCopies(), 1, 9999));
            // An unchanged count leaves the printer's mode alone.
            if (!(changed == *mode))
                printer.SetDeviceMode(changed);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Writes one cell directly instead of updating all rows. Both save commands call it, whether or
// not a file was written, and it does nothing when the row is not listed.
void TDesignerTemplateCommands::ShowEngineVersionRow()
{
    TInspFrm *insp = m_inspector.InspectorWindow();
    if (!insp || !Report())
        return;
    const int row = m_inspector.InspectorRows().GetRow(TPropertyId::EngineVersion);
    if (row >= 0)
        insp->Grid->SetCells(1, row, Report()->ReportOptions()->EngineVersion());
}

void TDesignerTemplateCommands::SaveBtnClick()
{
    m_formatting.HidePopupPanel();
    m_inspector.InspectorRows().EndInspectorEdit();
    m_modalSteps.Run([this] {
        if (m_main.SaveTemplate)
            m_main.SaveTemplate();
    });
    ShowEngineVersionRow();
    m_views.UpdateReportState();
}

void TDesignerTemplateCommands::NSaveAsClick()
{
    m_formatting.HidePopupPanel();
    m_inspector.InspectorRows().EndInspectorEdit();
    if (m_main.SaveTemplateAs)
        m_main.SaveTemplateAs();
    ShowEngineVersionRow();
    m_views.UpdateReportState();
}

void TDesignerTemplateCommands::FindBtnClick()
{
    // The replace dialog is hidden even if no find dialog can be shown afterwards.
    if (m_main.HideReplaceDialog)
        m_main.HideReplaceDialog();
    TFindDialog *dialog = m_main.FindDialog ? m_main.FindDialog() : nullptr;
    if (!dialog)
        return;
    // The designer is modal: the dialog must belong to it to be reached.
    SharedFindDialog(&m_window);
    dialog->SetDirectionEnabled(true);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TDesignerTemplateCommands::NFindNextClick()
{
    TFindDialog *dialog = m_main.FindDialog ? m_main.FindDialog() : nullptr;
    if (!dialog)
        return;
    // The text and options are read from the dialog at each call, so the search follows what it
    // holds now and not what was last searched for.
    FindText(dialog->FindText(), dialog->Down(), dialog->MatchCase(), dialog->WholeWord());
}

void TDesignerTemplateCommands::FindText(const QString &Text, bool Down, bool MatchCase, bool WholeWord)
{
    if (Text.isEmpty() || !Report())
        return;
    QTreeWidgetItem *current = m_tree.Tree()->currentItem();
    // The search starts at the tree's current node. The report, data source, page and bands nodes
    // stand for no object and give a null start, as does having no current node.
    TComponent *start = m_tree.GetObjectFromNode(current);
    QString property;
    TComponent *found = Report()->FindText(start, Text, {QStringLiteral("Text")}, Down, MatchCase, WholeWord, property);
    // The cast gives null when nothing was found and also when the find is not a TWZPrintable, so
    // both cases end in the message below.
    if (auto *object = qobject_cast<TWZPrintable *>(found)) {
        m_surface.SelectReportObject(object, false);
        return;
    }
    PromptMessage(GetLngText(108, QStringLiteral("String '%s' not found.")).replace(QStringLiteral("%s"), Text),
                  QString(), MB_OK, MB_ICONINFORMATION);
}

} // namespace tabulix
