// The selected report: loading the report of a row of the list, the four
// design tabs (description, data source, text, builder), what is shown of a
// prepared report, and the Query / Table / XML choice of the data source.
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/MainEditors.h"
#include "app/main/MainFileCommands.h"
#include "app/main/MainFind.h"
#include "app/main/Unit1.h"

#include "app/designer/Rep.h"
#include "app/designer/RepTemplateCommands.h"
#include "app/main/ReportList.h"
#include "app/main/TemplateTextCheck.h"
#include "app/services/ReportLoadErrors.h"
#include "app/services/TopMostPause.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/wzDialectCaps.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportHelpers.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <optional>

namespace tabulix {

namespace {

const char *const staticReportLabels[] = {"Label3",  "Label14", "Label15", "Label16", "Label6",  "Label7", "Label17",
                                          "Label18", "Label19", "Label20", "Label21", "Label22", "Label23"};

// Lines before the first one holding more than blanks.
int LeadingEmptyLines(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int count = 0;
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            break;
        ++count;
    }
    return count;
}

// The error of a row whose report is gone: the file name for a folder, the
// key values for a database record.
QString ReportNotFoundText(const TwzReportRepository &Repository, const TwzReportDescr &Descr)
{
    if (Repository.IsFolder())
        return GetLngText(28, QStringLiteral("File does not exist:")) + QStringLiteral("\n\"") + Descr.FileName
               + QLatin1Char('"');
    return QStringLiteral("The report \"%1\" is no longer in the repository \"%2\".")
        .arg(Descr.KeyFieldValues, Repository.Name());
}

} // namespace

void TForm1::MarkRowUnreadable(int Row)
{
    m_reportList->MarkUnreadable(Row);
}

void TForm1::CloseStaticReport()
{
    for (const char *name : staticReportLabels)
        if (auto *label = findChild<QLabel *>(QString::fromLatin1(name)))
            label->hide();
}

QString TForm1::GetFullRepFileName(int Row) const
{
    const QString name = GetRepFileName(Row);
    const TwzReportRepository *repo = CurrentRepository();
    if (name.isEmpty() || !repo || !repo->IsFolder())
        return name;
    QString folder = repo->DirectoryName();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name;
}

void TForm1::UpdateReportData(int Row, TDesignTab Tab, bool PageChange)
{
    ++m_editorsLoading;
    const auto loaded = qScopeGuard([this] { --m_editorsLoading; });
    TwzReportRepository *repo = CurrentRepository();
    const TwzReportDescr *rowDescr = RowDescr(Row);
    if (!repo || !rowDescr)
        return;
    TWZReport *report = Report();
    CloseStaticReport();
    TConnectionAttrs previousAttrs;
    previousAttrs.Assign(report->DataOptions()->ConnectionAttrs());
    Pages->setEnabled(true);
    const TwzReportDescr descr = *rowDescr;
    const bool isTemplate = !descr.IsStatic;

    if (Pages->currentWidget() == PreviewSheet) {
        ClosePreview();
        Pages->setCurrentWidget(DesignSheet);
        PagesChange();
    }

    const bool reload = m_reloadRequested;
    if (reload && report->Modified()
        && PromptMessage(GetLngText(132,
                                    QStringLiteral("The template was changed, but reloading has been requested. Do "
                                                   "you wish to reload the template and lose the changes?")),
                         QString(), MB_YESNO, MB_ICONEXCLAMATION)
               != IDYES)
        return;

    const QString reportName = descr.FileName.isEmpty() ? descr.KeyFieldValues : descr.FileName;
    // False when the report is no longer where the row says: its file or
    // record went away after the list was read.
    // A report that did not load whole, raising or with objects it could
    // not read, is said so once, with its name; what was read of it is
    // dropped: the report must not pass for this row's, nor keep the name
    // of the one before, and nothing of it is previewed or printed.
    auto fail = [&](const QStringList &errors) {
        {
            TReportUpdateLock lock(report);
            report->Clear();
            report->SetTemplateFileName(QString());
        }
        report->SetModified(false);
        report->LastLoadingErrros().clear();
        m_failedReport = reportName;
        MarkRowUnreadable(Row);
        ShowErrorMessage(ReportLoadingErrorText(reportName, descr.IsStatic, errors));
    };
    auto load = [&] {
        m_failedReport.clear();
        try {
            TReportUpdateLock lock(report);
            report->Clear();
            report->SetModified(false);
            if (!repo->LoadReport(descr, *report))
                return false;
        } catch (const Exception &e) {
            fail({e.message()});
            return true;
        }
        if (!report->LastLoadingErrros().isEmpty())
            fail(QStringList(report->LastLoadingErrros()));
        return true;
    };
    // The row whose report just failed is not read again on every tab
    // change; Refresh tries again.
    const bool stillFailed = !reload && !m_failedReport.isEmpty() && m_failedReport == reportName;
    // The cleared report must not pass for the row's report: the row is
    // marked unreadable, the editors emptied and the pages disabled.
    auto refuse = [&] {
        // Not the template of any file now: choosing a row loads again.
        report->SetTemplateFileName(QString());
        ShowErrorMessage(ReportNotFoundText(*repo, descr));
        MarkRowUnreadable(Row);
        ClearDesignEditors();
        UpdateStatus();
    };
    if (isTemplate) {
        const QString loadedName = report->TemplateFileName();
        const bool differentFile = QFileInfo(descr.FileName).absoluteFilePath()
                                       != QFileInfo(loadedName).absoluteFilePath()
                                   && !(descr.FileName.isEmpty() && loadedName.isEmpty());
        const bool differentRecord = descr.FileName.isEmpty() && loadedName.isEmpty()
                                     && descr.Description != report->ReportOptions()->Description();
        if ((differentFile || differentRecord || reload || report->Static()) && !stillFailed) {
            if (!load()) {
                refuse();
                return;
            }
            if (report->OnChange)
                report->OnChange(report);
            if (report->OnUpdateColumnsState)
                report->OnUpdateColumnsState(report);
        }
    } else {
        if (!stillFailed && !load()) {
            refuse();
            return;
        }
        TwzReportReportOptions *options = report->ReportOptions();
        QString description = options->Description();
        description.replace(QLatin1String("\r\n"), QLatin1String(" "));
        description.replace(QLatin1Char('\n'), QLatin1Char(' '));
        description.replace(QLatin1Char('\r'), QLatin1Char(' '));
        Label16->setText(description);
        Label7->setText(options->ReportVersion());
        Label18->setText(options->Author());
        Label20->setText(options->ChangedBy());
        Label22->setText(options->EngineVersion());
        const bool newer = CompareVersions(options->EngineVersion(), CurrentEngineVersion) > 0;
        QPalette palette = Label22->palette();
        palette.setColor(QPalette::WindowText,
                         newer ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText));
        Label22->setPalette(palette);
        for (const char *name : staticReportLabels)
            if (auto *label = findChild<QLabel *>(QString::fromLatin1(name)))
                label->setVisible(qstrcmp(name, "Label3") != 0 && (qstrcmp(name, "Label23") != 0 || newer));
    }

    if (!ReadOnlyMode)
        Label3->setText(isTemplate ? GetLngText(553, QStringLiteral("To enable report editing, choose Options | "
                                                                    "Disable / Enable Report Editing"))
                                   : GetLngText(554, QStringLiteral("Static reports cannot be edited")));
    // The editors belong to the tabs: without the tabs only the reason and
    // the information stand on the page.
    const bool tabsShown = isTemplate && Settings.CanEdit && !ReadOnlyMode;
    DesignPages->setVisible(tabsShown);
    MemoPages->setVisible(tabsShown);
    if (!tabsShown)
        m_dataPanel->Controls().DSPanel->hide();
    Label3->setVisible(!tabsShown);
    Command(TCommand::NEditGridwiseTool)->setEnabled(isTemplate && !report->Modified());
    for (TCommand command : {TCommand::NDelete, TCommand::NPreview, TCommand::NEmail, TCommand::NSaveAs})
        Command(command)->setEnabled(true);

    if (isTemplate) {
        TwzReportDataOptions *data = report->DataOptions();
        TConnectionAttrs *attrs = data->ConnectionAttrs();
        TConnectionAttrDiffs diffs;
        attrs->GetDifferences(previousAttrs, true, false, true, false, false, diffs);
        if (!diffs.isEmpty())
            m_dataPanel->DBChanged();
        // Only a database report names a database to register and select: a
        // report of files or of a list leaves the registered ones alone.
        if (data->DataSourceType() == rdstDB && attrs->DBDriver() != ddUnknown)
            m_dataPanel->CheckAddAndSelectMruDb(*attrs);
        else
            m_dataPanel->Controls().DSCombo->setCurrentIndex(-1);
        m_dataPanel->ShowDatabaseInfo(true);
        m_dataPanel->UpdateParams();
        m_dataPanel->CheckDbControlsStatus();

        QAction *comment = Command(TCommand::CommentBtn);
        if (Tab == TDesignTab::DataSource) {
            m_dataPanel->Controls().DSPanel->show();
            if (comment)
                comment->setEnabled(true);
            m_dataPanel->LoadDatasetKind(*data, PageChange);
        } else {
            m_dataPanel->Controls().DSPanel->hide();
            if (comment)
                comment->setEnabled(false);
        }

        if (Tab == TDesignTab::ReportBuilder) {
            DesignToolPanel->hide();
            EditorStack->hide();
            const bool allowed = EditingAllowed();
            if (!allowed) {
                ShowEditingDisabledMessage();
            } else if (ExecuteDesigner()) {
                if (data->DataSourceType() != rdstDB) {
                    RunPreview();
                } else if (m_dataSheet->Open()) {
                    RunPreview();
                }
            }
            const TDesignTab next = allowed ? TDesignTab::EditAsText : TDesignTab::Description;
            {
                const QSignalBlocker blocker(DesignPages);
                SetDesignTab(next);
                m_shownDesignTab = next;
            }
            if (Settings.IntegratedPreview && Pages->currentWidget() == PreviewSheet)
                PreviewPanel->setFocus();
            else
                UpdateReportData(Row, next, false);
            return;
        }

        DesignToolPanel->show();
        EditorStack->show();
        // The editors stand in the order of their tabs.
        EditorStack->setCurrentIndex(static_cast<int>(Tab));
        if (Tab == TDesignTab::Description) {
            DescrMemo->setText(report->ReportOptions()->Description());
        } else if (Tab == TDesignTab::DataSource || Tab == TDesignTab::EditAsText) {
            if (!EditingAllowed()) {
                ShowEditingDisabledMessage();
            } else if (Tab == TDesignTab::DataSource) {
                m_dataPanel->LoadDatasetText(*data);
            } else {
                QString text = report->GetAsText();
                const QString engine = report->ReportOptions()->EngineVersion();
                if (engine.startsWith(QLatin1String("1.")))
                    text = QStringLiteral("ReportVersion = ") + LegacyReportVersionFromEngineVersion(engine)
                           + QLatin1Char('\n') + text;
                ReportMemo->setText(text);
            }
        }
    }

    for (TwzSynEdit *editor : {static_cast<TwzSynEdit *>(DescrMemo), static_cast<TwzSynEdit *>(DSMemo), ReportMemo})
        editor->setModified(false);
    // The editors were filled and marked unmodified while loading, when
    // their signals go unheard: the status bar is told here.
    StatusPanels[3]->clear();
    m_dataPanel->MarkSaved();
    UpdateStatus();
}

TwzSynEdit *TForm1::ShownEditor() const
{
    return m_editors->GetActiveMemo();
}

bool TForm1::DesignerShowing() const
{
    return m_designer && m_designer->isVisible();
}

void TForm1::DesignerFindNext()
{
    if (m_designer)
        m_designer->TemplateCommands().NFindNextClick();
}

bool TForm1::DesignPagesChanging()
{
    if (m_shownDesignTab != TDesignTab::EditAsText || !ReportMemo->isModified())
        return true;
    int errLine = -1;
    if (CheckTemplateText(ReportMemo->text().trimmed(), errLine)) {
        Report()->SetModified(true);
        if (auto *descr = const_cast<TwzReportDescr *>(RowDescr(SelectedRow())))
            descr->Description = Report()->ReportOptions()->Description();
        ReportMemo->setModified(false);
        return true;
    }
    if (errLine > 0) {
        const int line = errLine + LeadingEmptyLines(ReportMemo->text());
        ReportMemo->setCursorPosition(line - 1, 0);
        ReportMemo->setFocus();
        m_editors->SetErrLine(line, ReportMemo);
    }
    return false;
}

void TForm1::DesignPagesChange()
{
    const TDesignTab tab = DesignTab();
    UpdateReportData(SelectedRow(), tab, true);
    m_dataPanel->DatasetKindClick(nullptr);
    if ((tab == TDesignTab::Description || tab == TDesignTab::EditAsText) && ReportMemo->isVisible()
        && ReportMemo->isEnabled())
        ReportMemo->setFocus();
}

bool TForm1::CheckTemplateText(const QString &Text, int &ErrLine)
{
    m_checkingTemplate = true;
    const auto done = qScopeGuard([this] { m_checkingTemplate = false; });
    const TTemplateTextCheck check = tabulix::CheckTemplateText(Text, [this](QObject *sender, const QString &version,
                                                                             bool &needAbort) {
        ReportBeforeLoad(sender, version, needAbort);
    });
    if (check.Loads()) {
        Report()->SetAsText(check.Text);
        return true;
    }
    ErrLine = check.ErrLine;
    if (check.Errors.isEmpty())
        return false;
    ShowErrorMessage(GetLngText(36, QStringLiteral("An error occurred while loading template.")) + QLatin1Char('\n')
                     + GetLngText(22, QStringLiteral("Message:")) + QStringLiteral("\n\n") + check.ShownErrors());
    return false;
}

bool TForm1::ExecuteDesigner()
{
    if (!m_report)
        return false;
    // While a dialog or the preview of the designer runs, the floating tool
    // windows stand below it.
    std::optional<TTopMostPause> belowTheDialog;
    TRepFrm designer(m_report.get(), Settings, this);
    auto active = [this] { return m_report && m_report->DataOptions()->IsDatasetActive(); };
    designer.Main.DataSetActive = active;
    designer.Main.ToggleDataSet = [this, active] {
        if (active())
            m_dataSheet->Close();
        else
            m_dataSheet->Open();
    };
    designer.Main.ApplyPageOptionsToPrinter = [this, &designer] {
        // Cancelling the choice of a missing printer while the designer
        // loads closes the designer again.
        if (!ApplyPageOptions() && designer.Loading)
            designer.Loading = false;
    };
    TDesignerMainServices &main = designer.Main;
    main.Deactivate = [&belowTheDialog] { belowTheDialog.emplace(); };
    main.Activate = [&belowTheDialog] { belowTheDialog.reset(); };
    main.CheckReportToSave = [this](bool CanCancel) { return CheckReportToSave(CanCancel); };
    main.SaveTemplate = [this] { m_fileCommands->SaveRepBtnClick(); };
    main.SaveTemplateAs = [this] { m_fileCommands->NSaveAsClick(); };
    main.RunPreview = [this] { RunPreview(); };
    main.OpenDataSet = [this] { return m_dataSheet->Open(); };
    main.ChooseTemplateFile = [this](const QString &Title, const QString &Filter) {
        OpenDlg->Title = Title;
        OpenDlg->Filter = Filter;
        OpenDlg->FilterIndex = 1;
        OpenDlg->FileName.clear();
        return OpenDlg->Execute() ? OpenDlg->FileName : QString();
    };
    main.SetDialogFolders = [this](const QString &Folder) {
        OpenDlg->InitialDir = Folder;
        SaveDlg->InitialDir = Folder;
    };
    main.ShowTemplateFile = [this](const QString &FileName) {
        // The list only moves its cursor to the file: a refresh or a reload
        // of the row (or another repository) would replace the report the
        // designer has just loaded.
        const QString folder = QFileInfo(FileName).absolutePath();
        if (m_repositories->ItemIndex() < 0 || m_repositories->IndexOfDirectory(folder) != m_repositories->ItemIndex())
            return;
        const QString name = QFileInfo(FileName).fileName();
        for (int row = Grid->FixedRows(); row < Grid->RowCount(); ++row) {
            if (GetRepFileName(row).compare(name, Qt::CaseInsensitive) != 0
                && m_reportList->RowKey(row).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const bool refreshing = m_refreshing;
            m_refreshing = true;
            Grid->FocusCell(std::max(Grid->Col(), 0), row, true);
            m_refreshing = refreshing;
            break;
        }
    };
    main.FindDialog = [this, &designer] {
        TFindDialog *dialog = m_find->FindDlg();
        // The designer is modal: the dialog stays its child to be reached.
        SharedFindDialog(&designer);
        return dialog;
    };
    main.HideReplaceDialog = [this] { m_find->HideReplaceDialog(); };
    m_designer = &designer;
    const bool preview = designer.Execute();
    m_designer = nullptr;
    return preview;
}

} // namespace tabulix
