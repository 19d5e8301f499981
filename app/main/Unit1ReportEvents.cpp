// The handlers of the report component's events: the checks of ReportChecks
// with what they mean for the window (the design editors emptied after a
// failed load), and the command states that follow a change.
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"

#include "app/designer/Rep.h"
#include "app/designer/expression/ExprFrm.h"
#include "app/dialogs/PropReplace.h"
#include "app/dialogs/RepWarn.h"

#include "app/main/ReportChecks.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>

namespace tabulix {

// --- the report's events -----------------------------------------------------------

void TForm1::ReportBeforeLoad(QObject *, const QString &AVersion, bool &NeedAbort)
{
    // An accepted version leaves NeedAbort as it came in, so this handler can only raise the flag
    // and cannot cancel an abort already asked for.
    if (m_reportChecks->AcceptVersion(AVersion))
        return;
    NeedAbort = true;
    // CheckTemplateText sets m_checkingTemplate while it tries out text from ReportMemo. Clearing
    // the editors then would wipe the very text the user is being asked to correct, so they are
    // emptied only for a real load.
    if (!m_checkingTemplate)
        ClearDesignEditors();
}

void TForm1::ClearDesignEditors()
{
    // A counter rather than a flag, because UpdateReportData raises it too and may call this
    // method while it does. The guard takes back just this step, so the outer load still counts as
    // running.
    ++m_editorsLoading;
    const auto cleared = qScopeGuard([this] { --m_editorsLoading; });
    // The modified mark is dropped along with the text: an emptied ReportMemo still marked as
    // modified would make DesignPagesChanging check it as a template.
    for (TwzSynEdit *editor : {static_cast<TwzSynEdit *>(DescrMemo), static_cast<TwzSynEdit *>(DSMemo), ReportMemo}) {
        editor->clear();
        editor->setModified(false);
    }
    m_dataPanel->Clear();
    // The pages stay disabled until UpdateReportData runs for a row it can find, which enables
    // them again.
    Pages->setEnabled(false);
}

void TForm1::ReportBeforePreview(QObject *, const TWarningDescrs &WarningDescrs, bool &NeedAbort)
{
    if (!CheckReportWarnings(WarningDescrs))
        NeedAbort = true;
}

bool TForm1::CheckReportWarnings(const TWarningDescrs &WarningDescrs)
{
    return m_reportChecks->CheckWarnings(WarningDescrs);
}

TWarningDescrs &TForm1::ReportWarnings()
{
    return m_reportChecks->Warnings();
}

// With the integrated preview the owner is this window, even when a modal dialog is open.
QWidget *TForm1::QuestionOwner()
{
    // Over the separate preview while it runs, else over this window.
    return !Settings.IntegratedPreview && PreviewWindowExists() && QApplication::activeModalWidget()
               ? QApplication::activeModalWidget()
               : this;
}

bool TForm1::AskReportWarnings(const TWarningDescrs &Warnings, QWidget *Owner)
{
    return ShowReportWarningsDialog(Warnings, Owner);
}

bool TForm1::AskObsoleteFunctions(TPropertyChangeParams &Changes, bool &Ignore, QWidget *Owner)
{
    return ShowObsoleteFunctionsDialog(Changes, Ignore, Owner);
}

bool TForm1::ShowReportWarningsDialog(const TWarningDescrs &WarningDescrs, QWidget *Owner)
{
    return ShowReportWarnings(WarningDescrs, Owner);
}

void TForm1::ReportBeforeReplaceObsoleteFunctions(QObject *, TPropertyChangeParams &PropertyChangeParams,
                                                  bool &NeedAbort, bool &Ignore)
{
    // Ignore is handed through by reference, so the answer about it reaches the report by the same
    // route as the changes themselves.
    if (!m_reportChecks->CheckObsoleteFunctions(PropertyChangeParams, Ignore))
        NeedAbort = true;
}

bool TForm1::ShowObsoleteFunctionsDialog(TPropertyChangeParams &PropertyChangeParams, bool &Ignore, QWidget *Owner)
{
    // The qualifier is needed: inside the class the bare name finds this member, not the dialog
    // function of the namespace.
    return tabulix::ShowObsoleteFunctionsDialog(Report(), PropertyChangeParams, Ignore, Owner, ExpressionEditor());
}

TExpressionEditor TForm1::ExpressionEditor()
{
    // The returned function keeps a pointer to this window and must not be called after the window
    // is gone. Its Report parameter may be null; the data source then counts as a database.
    return [this](QWidget *Owner, TWZReport *Report, QString &Text, bool ReadOnly) {
        const TwzReportDataSourceType type = Report ? Report->DataOptions()->DataSourceType() : rdstDB;
        return ShowExpressionBuilder(Text, etyReport, QString(), Owner, ReadOnly, m_dataSheet->DataSet(), type, false,
                                     Report);
    };
}

void TForm1::ReportChange(QObject *)
{
    // m_designer is set only while ExecuteDesigner runs its modal window. It is told first, before
    // the early returns below that concern the main window's commands.
    if (m_designer)
        m_designer->UpdateReportState();
    const TwzReportRepository *repo = CurrentRepository();
    if (!repo || repo->IsEmpty())
        return;
    TWZReport *report = Report();
    const TwzReportDescr *descr = RowDescr(SelectedRow());
    // A static report cannot be edited, so a change event on it never leaves it modified, and the
    // command states below are left alone.
    if (descr && descr->IsStatic) {
        report->SetModified(false);
        return;
    }
    const bool modified = report->Modified();
    // With an unmodified report, a row with a file name gets Rename and the Gridwise edit, and a
    // row without one gets Duplicate. Once modified, all three are off and only Save is on.
    // hasFile is also false when no row is selected, which is why Duplicate tests descr as well.
    const bool hasFile = descr && !descr->FileName.isEmpty();
    Command(TCommand::NSave)->setEnabled(modified);
    Command(TCommand::NRename)->setEnabled(!modified && hasFile);
    Command(TCommand::NDuplicate)->setEnabled(!modified && descr && !hasFile);
    Command(TCommand::NEditGridwiseTool)->setEnabled(!modified && hasFile);
    Command(TCommand::NFindRep)->setEnabled(true);
    Command(TCommand::NFindRepNext)->setEnabled(true);

    // Undo and redo are left out, so stepping through the history does not bring on a further
    // edit. A name already in the report is kept; only a blank one is filled.
    if (modified && !report->Undoing() && !report->Redoing() && !Settings.ReportChangedBy.isEmpty()
        && report->ReportOptions()->ChangedBy().trimmed().isEmpty()) {
        // Not from inside the report's own change event.
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { ApplyReportChangedBy(); }); }, Qt::QueuedConnection);
    }
}

void TForm1::ApplyReportChangedBy()
{
    // This runs later from the event queue, so the report is fetched again here instead of being
    // carried over from the event that asked for it.
    if (TWZReport *report = Report())
        m_reportChecks->ApplyChangedBy(*report);
}

void TForm1::ReportUpdateColumnsState(QObject *)
{
    // The designer window shows the column state; the main window does not.
    if (m_designer)
        m_designer->UpdateColState();
}

} // namespace tabulix
