// The handlers of the report component's events: the version check before
// loading, the warnings check before a preview, obsolete functions, the
// command states that follow a change and the name of the user written into
// a changed report.
#include "app/main/Unit1.h"

#include "app/main/myutils.h"
#include "platform/graphics/Colors.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

namespace tabulix {

// --- the report's events -----------------------------------------------------------

void TForm1::ReportBeforeLoad(QObject *, const QString &AVersion, bool &NeedAbort)
{
    int major = 1, minor = 0, release = 0, build = 0;
    ParseVersionNumber(AVersion, major, minor, release, build);
    if (major < 1 || major > 90 || (major == 1 && (minor < 4 || release > 0))) {
        NeedAbort = true;
        if (!m_checkingTemplate)
            ClearDesignEditors();
        ShowErrorMessage(GetLngText(156, QStringLiteral("Unknown data format.")));
        return;
    }
    if (CompareVersions(AVersion, CurrentEngineVersion) > 0)
        PromptMessage(GetLngText(112, QStringLiteral("The report template was created in a newer Gridwise Pro / "
                                                     "Tabulix version. Some of report properties may be loaded "
                                                     "incorrectly.")),
                      QString(), MB_OK, MB_ICONEXCLAMATION);
}

void TForm1::ClearDesignEditors()
{
    for (TwzSynEdit *editor : {static_cast<TwzSynEdit *>(DescrMemo), static_cast<TwzSynEdit *>(DSMemo), ReportMemo}) {
        editor->clear();
        editor->setModified(false);
    }
    m_dsMemoMarked = false;
    for (TWZCombobox *combo : {CmbTableName, DSCombo}) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
        combo->SetModified(false);
    }
    ParamEdit->clear();
    Pages->setEnabled(false);
}

void TForm1::ReportBeforePreview(QObject *, const TWarningDescrs &WarningDescrs, bool &NeedAbort)
{
    if (!CheckReportWarnings(WarningDescrs))
        NeedAbort = true;
}

bool TForm1::CheckReportWarnings(const TWarningDescrs &WarningDescrs)
{
    ReportWarnings = WarningDescrs;
    if (WarningDescrs.isEmpty() || !Settings.ShowReportWarnings)
        return true;
    // Over the separate preview while it runs, else over this window.
    QWidget *owner = !Settings.IntegratedPreview && PreviewWindowExists() && QApplication::activeModalWidget()
                         ? QApplication::activeModalWidget()
                         : this;
    return ShowReportWarningsDialog(WarningDescrs, owner);
}

bool TForm1::ShowReportWarningsDialog(const TWarningDescrs &WarningDescrs, QWidget *)
{
    QStringList lines;
    for (const TWarningDescr &warning : WarningDescrs) {
        QString line = warning.ComponentName;
        if (!warning.PropertyName.isEmpty())
            line += QLatin1Char('.') + warning.PropertyName;
        if (!warning.ProblemName.isEmpty())
            line += QStringLiteral(": ") + warning.ProblemName;
        lines << line;
    }
    return PromptMessage(QStringLiteral("Report warnings") + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')),
                         QString(), MB_OKCANCEL, MB_ICONEXCLAMATION)
           == IDOK;
}

void TForm1::ReportBeforeReplaceObsoleteFunctions(QObject *, TPropertyChangeParams &PropertyChangeParams,
                                                  bool &NeedAbort, bool &Ignore)
{
    QWidget *owner = !Settings.IntegratedPreview && PreviewWindowExists() && QApplication::activeModalWidget()
                         ? QApplication::activeModalWidget()
                         : this;
    if (!ShowObsoleteFunctionsDialog(PropertyChangeParams, Ignore, owner))
        NeedAbort = true;
}

bool TForm1::ShowObsoleteFunctionsDialog(TPropertyChangeParams &PropertyChangeParams, bool &Ignore, QWidget *)
{
    QStringList lines;
    for (const TPropertyChangeParam &change : PropertyChangeParams)
        lines << change.ComponentName + QLatin1Char('.') + change.PropertyName + QStringLiteral(": ")
                     + change.SourceValue + QStringLiteral(" -> ") + change.TargetValue;
    // Yes applies the proposals, No keeps the texts as they are, Cancel stops.
    const int answer = PromptMessage(QStringLiteral("The report uses obsolete functions. Replace them as proposed?")
                                         + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')),
                                     QString(), MB_YESNOCANCEL, MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO)
        Ignore = true;
    return true;
}

void TForm1::ReportChange(QObject *)
{
    const TwzReportRepository *repo = CurrentRepository();
    if (!repo || repo->IsEmpty())
        return;
    TWZReport *report = Report();
    const TwzReportDescr *descr = RowDescr(SelectedRow());
    if (descr && descr->IsStatic) {
        report->SetModified(false);
        return;
    }
    const bool modified = report->Modified();
    const bool hasFile = descr && !descr->FileName.isEmpty();
    Command(TCommand::NSave)->setEnabled(modified);
    Command(TCommand::NRename)->setEnabled(!modified && hasFile);
    Command(TCommand::NDuplicate)->setEnabled(!modified && descr && !hasFile);
    Command(TCommand::NEditGridwiseTool)->setEnabled(!modified && hasFile);
    Command(TCommand::NFindRep)->setEnabled(true);
    Command(TCommand::NFindRepNext)->setEnabled(true);

    if (modified && !report->Undoing() && !report->Redoing() && !Settings.ReportChangedBy.isEmpty()
        && report->ReportOptions()->ChangedBy().trimmed().isEmpty()) {
        // Not from inside the report's own change event.
        QMetaObject::invokeMethod(this, [this] { Guarded([this] { ApplyReportChangedBy(); }); },
                                  Qt::QueuedConnection);
    }
}

void TForm1::ApplyReportChangedBy()
{
    TWZReport *report = Report();
    if (!report || Settings.ReportChangedBy.isEmpty() || !report->ReportOptions()->ChangedBy().trimmed().isEmpty())
        return;
    TWZChangeEvent handler = std::move(report->OnChange);
    report->OnChange = nullptr;
    try {
        report->ReportOptions()->SetChangedBy(Settings.ReportChangedBy);
    } catch (...) {
        report->OnChange = std::move(handler);
        throw;
    }
    report->OnChange = std::move(handler);
}

void TForm1::ReportUpdateColumnsState(QObject *)
{
    // The designer window shows the column state; the main window does not.
}

} // namespace tabulix
