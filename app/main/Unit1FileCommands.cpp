// The main window's commands that store the selected report: Save, Save As,
// Rename, Duplicate and Email, the question before a changed report is left,
// the backup copy and the stored database passwords. The editing lock is
// MainEditingLock.
#include "app/main/MainEditingLock.h"
#include "app/main/MainEditors.h"
#include "app/main/Unit1.h"

#include "app/dialogs/EnterFrm.h"
#include "app/dialogs/ImportFields.h"
#include "app/dialogs/Password.h"
#include "app/main/BusyStatus.h"
#include "app/main/ToolbarOverflow.h"
#include "app/main/editors/ComponentTextLexer.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/TopMostPause.h"
#include "app/services/myutils.h"
#include "platform/data/DataSet.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSettings>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryFile>

#include <cstdio>

namespace tabulix {

namespace fileCommands {

// Lines before the first one holding more than blanks.
int blankTopLines(const QString &text)
{
    int count = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            break;
        ++count;
    }
    return count;
}

// The attributes that decide whether a template's data source must be
// tested before it is saved, in the order they are compared.
bool sameConnection(const TConnectionAttrs &a, const TConnectionAttrs &b)
{
    for (TConnectionParameter p : {cprName, cprServer, cprPort, cprDatabase, cprUserName})
        if (a.GetParamValue(p) != b.GetParamValue(p))
            return false;
    return a.DBKind() == b.DBKind() && a.DBInterface() == b.DBInterface() && a.DBDriver() == b.DBDriver();
}

} // namespace fileCommands

void TForm1::BindFileCommands()
{
    BindCommand(TCommand::NSave, [this] { SaveRepBtnClick(); });
    BindCommand(TCommand::NSaveAs, [this] { NSaveAsClick(); });
    BindCommand(TCommand::NRename, [this] { NRenameClick(); });
    BindCommand(TCommand::NDuplicate, [this] { NDuplicateClick(); });
    BindCommand(TCommand::NEmail, [this] { NEmailClick(); });
    BindCommand(TCommand::NClearPsw, [this] { NClearPswClick(); });
    Command(TCommand::NClearPsw)->setEnabled(true);
    m_editingLock = std::make_unique<MainEditingLock>(
        Settings, *m_commands,
        MainEditingLock::THost{[this] { return ReadOnlyMode; },
                               [this](const std::function<bool(const QString &)> &Check, const QString &Explanation) {
                                   return AskEditingPassword(Check, Explanation);
                               },
                               [this](QString &Password) { return AskNewEditingPassword(Password); },
                               [this] { EditingLockChanged(); }});
    ReportWriter = [](TwzReportRepository &Repository, const TwzReportDescr &Descr, const QString &FileName,
                      TWZReport &R) { return Repository.SaveReport(Descr, FileName, R); };
}

// --- saving -------------------------------------------------------------------------

void TForm1::SaveRepBtnClick()
{
    if (m_toolbarOverflow)
        m_toolbarOverflow->Hide();
    if (!CheckEditingAllowed())
        return;
    SaveReport(QString(), true);
}

bool TForm1::TestChangedDataSource(TwzReportDataOptions *Options, int &ErrCol, int &ErrLine)
{
    return TestReportDataSource(Options, ErrCol, ErrLine);
}

Qt::KeyboardModifiers TForm1::HeldModifiers() const
{
    return QGuiApplication::queryKeyboardModifiers();
}

bool TForm1::SaveReport(const QString &FileName, bool HoldCaret)
{
    TWZReport *report = Report();
    TwzReportRepository *repo = CurrentRepository();
    auto *descr = const_cast<TwzReportDescr *>(RowDescr(SelectedRow()));
    if (!report || !repo || !descr)
        return false;

    TwzSynEdit *memo = m_editors->GetActiveMemo();
    int caretLine = 0;
    int caretIndex = 0;
    int topLine = 0;
    if (memo) {
        memo->getCursorPosition(&caretLine, &caretIndex);
        topLine = memo->firstVisibleLine();
    }
    const auto restoreCaret = [&] {
        if (memo) {
            memo->setCursorPosition(caretLine, caretIndex);
            memo->setFirstVisibleLine(topLine);
        }
    };
    // Puts the caret on the (1-based) error line of an editor and marks it.
    const auto showErrorLine = [&](TwzSynEdit *Memo, int Line, int Col) {
        if (Line >= 1) {
            int line = 0;
            int index = 0;
            Memo->getCursorPosition(&line, &index);
            if (line != Line - 1)
                Memo->setCursorPosition(Line - 1, std::max(Col - 1, 0));
        } else if (Memo == memo) {
            restoreCaret();
        }
        if (Memo->isVisible())
            Memo->setFocus();
        m_editors->SetErrLine(std::max(Line, 0), Memo);
    };

    if (DesignTab() == 2 && !DesignPages->isHidden() && EditingAllowed()) {
        int errLine = -1;
        if (!CheckTemplateText(ReportMemo->text().trimmed(), errLine)) {
            if (DesignTab() != 2)
                SetDesignTab(2);
            DSPanel->hide();
            DesignToolPanel->show();
            EditorStack->show();
            EditorStack->setCurrentIndex(2);
            ReportMemo->setLexer(SynDFM);
            const int line = errLine >= 1 ? errLine + fileCommands::blankTopLines(ReportMemo->text()) : 0;
            if (line < 1)
                restoreCaret();
            showErrorLine(ReportMemo, line, 1);
            return false;
        }
        ReportMemo->setModified(false);
        descr->Description = report->ReportOptions()->Description();
    }

    // A template whose data source changed is tested before it is stored.
    {
        TwzReportReportOptions storedReportOptions;
        TwzReportDataOptions storedDataOptions;
        bool stored = true;
        if (repo->IsFolder())
            stored = QFileInfo::exists(FileName.isEmpty() ? descr->FileName : FileName);
        if (stored)
            repo->GetReportOptions(*descr, &storedReportOptions, &storedDataOptions);
        TwzReportDataOptions *data = report->DataOptions();
        if (stored && !fileCommands::sameConnection(*storedDataOptions.ConnectionAttrs(), *data->ConnectionAttrs())) {
            const bool datasetOpen = DS() && DS()->Active();
            const Qt::KeyboardModifiers held = HeldModifiers();
            const bool forced = held.testFlag(Qt::ShiftModifier) && held.testFlag(Qt::ControlModifier);
            if (!datasetOpen && !forced) {
                if (PromptMessage(GetLngText(20421, QStringLiteral("In order to change the data source for report the "
                                                                   "source must be tested for opening."))
                                      + QLatin1Char('\n')
                                      + GetLngText(20422, QStringLiteral("Do you wish to test the data source?")),
                                  QString(), MB_YESNO, MB_ICONQUESTION)
                    != IDYES)
                    return false;
                int errCol = 1;
                int errLine = -1;
                if (TestChangedDataSource(data, errCol, errLine)) {
                    if (PromptMessage(GetLngText(20423, QStringLiteral("Tested successfully.")) + QLatin1Char('\n')
                                          + GetLngText(20424, QStringLiteral("Save changes in template?")),
                                      QString(), MB_YESNO, MB_ICONQUESTION)
                        != IDYES)
                        return true;
                } else {
                    if (DesignTab() != 1)
                        SetDesignTab(1);
                    DSPanel->show();
                    if (data->DatasetType() != rdstTable && DSMemo->text() != data->DatasetText()) {
                        ++m_editorsLoading;
                        DSMemo->setText(data->DatasetText());
                        --m_editorsLoading;
                    }
                    if (data->DataSourceType() == rdstDB && data->ConnectionAttrs()->DBDriver() != ddUnknown)
                        CheckAddAndSelectMruDb(*data->ConnectionAttrs());
                    const int dbIndex = m_databases->IndexOfName(DSCombo->Text().trimmed());
                    if (dbIndex >= 0)
                        UpdateDbInfoLabels(*m_databases->GetItem(dbIndex)->ConnectionAttrs(), LblInterface, LblDriver,
                                           LblUserName);
                    UpdateParams();
                    CheckDbControlsStatus();
                    DesignToolPanel->show();
                    EditorStack->show();
                    showErrorLine(DSMemo, errLine, errCol);
                    return false;
                }
            }
        }
    }

    report->BeginUpdate();
    {
        const auto unlock = qScopeGuard([report] { report->EndUpdate(); });
        SaveReportEx(report, FileName.isEmpty() ? descr->FileName : FileName);
        MarkReportSaved();
        descr->Description = report->ReportOptions()->Description();
        RefreshGrid();
    }
    ReportChange(report);
    if (HoldCaret)
        restoreCaret();
    return true;
}

void TForm1::MarkReportSaved()
{
    Report()->SetModified(false);
    for (TwzSynEdit *editor : {static_cast<TwzSynEdit *>(DescrMemo), static_cast<TwzSynEdit *>(DSMemo), ReportMemo})
        editor->setModified(false);
    m_dsMemoMarked = false;
    DSCombo->SetModified(false);
    CmbTableName->SetModified(false);
}

QString TForm1::BackupFileName(const QString &FileName)
{
    const QFileInfo info(FileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() && !FileName.endsWith(QLatin1Char('.'))
                             ? FileName
                             : FileName.left(FileName.size() - suffix.size() - 1);
    return base + QString(QStringLiteral(".~") + suffix).left(6);
}

void TForm1::SaveReportEx(TWZReport *R, const QString &FileName)
{
    TwzReportRepository *repo = CurrentRepository();
    const TwzReportDescr *descr = RowDescr(SelectedRow());
    if (!repo || !R)
        return;
    const TwzReportDescr none;
    const TwzReportDescr &target = descr ? *descr : none;
    // The backup is a copy of the template, written beside it and put in
    // place only once the new version has replaced the template in one
    // step: a save that fails leaves both files as they were.
    std::unique_ptr<QSaveFile> backup;
    QString backupName;
    if (Settings.MakeBackup && !FileName.isEmpty() && QFileInfo(FileName).isFile()) {
        backupName = BackupFileName(FileName);
        QFile source(FileName);
        backup = std::make_unique<QSaveFile>(backupName);
        const bool copied = source.open(QIODevice::ReadOnly) && backup->open(QIODevice::WriteOnly)
                            && backup->write(source.readAll()) >= 0 && source.error() == QFile::NoError;
        if (!copied) {
            PromptMessage(
                GetLngText(176, QStringLiteral("Unable to create file '%s'.")).replace(QLatin1String("%s"), backupName),
                QString(), MB_OK, MB_ICONSTOP);
            return;
        }
    }
    if (!ReportWriter(*repo, target, FileName, *R))
        throw Exception(GetLngText(176, QStringLiteral("Unable to create file '%s'."))
                            .replace(QLatin1String("%s"), FileName.isEmpty() ? target.KeyFieldValues : FileName));
    if (backup && !backup->commit())
        PromptMessage(
            GetLngText(176, QStringLiteral("Unable to create file '%s'.")).replace(QLatin1String("%s"), backupName),
            QString(), MB_OK, MB_ICONSTOP);
}

bool TForm1::CheckReportToSave(bool CanCancel)
{
    TWZReport *report = Report();
    const TwzReportDescr *descr = RowDescr(SelectedRow());
    if (!report || !descr || descr->IsStatic)
        return true;
    if (!report->Modified())
        return true;
    const int answer = PromptMessage(
        GetLngText(120, QStringLiteral("Report template was changed. Do you wish to save it? Report description:"))
            + QStringLiteral("\n\n") + TruncateWithEllipsis(report->ReportOptions()->Description(), 63),
        QString(), CanCancel ? MB_YESNOCANCEL : MB_YESNO, MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer != IDYES)
        return true;
    const TwzReportRepository *repo = CurrentRepository();
    if (!repo || !repo->IsFolder())
        return false;
    bool saved = false;
    Guarded([&] { saved = SaveReport(descr->FileName, false); });
    return saved;
}

// --- save as, rename, duplicate, mail ------------------------------------------------

void TForm1::NSaveAsClick()
{
    if (!CheckEditingAllowed())
        return;
    TWZReport *report = Report();
    if (!report)
        return;
    SaveDlg->Title = GetLngText(40076, QStringLiteral("Save Report Template"));
    SaveDlg->Filter = GetLngText(243, QStringLiteral("Dynamic report templates (*.dtt)|*.dtt")) + QLatin1Char('|')
                      + GetLngText(204, QStringLiteral("All files (*.*)|*.*"));
    SaveDlg->FilterIndex = 1;
    SaveDlg->DefaultExt = QStringLiteral("dtt");
    SaveDlg->Options = ofHideReadOnly | ofEnableSizing | ofOverwritePrompt;
    const QString proposed = report->TemplateFileName();
    SaveDlg->FileName = proposed;
    if (!proposed.isEmpty())
        SaveDlg->InitialDir = QFileInfo(proposed).absolutePath();
    bool chosen = false;
    {
        const TTopMostPause belowTheDialog;
        chosen = SaveDlg->Execute();
    }
    if (!chosen || SaveDlg->FileName.isEmpty())
        return;
    TBusyStatus busy(nullptr, QString());
    QString fileName = SaveDlg->FileName;
    if (QFileInfo(fileName).suffix().isEmpty() && SaveDlg->FilterIndex == 1)
        fileName += QStringLiteral(".dtt");
    const QString folder = QFileInfo(fileName).absolutePath();
    SaveDlg->InitialDir = folder;
    OpenDlg->InitialDir = folder;
    SaveReportEx(report, fileName);
    // The report now stands under the new file: nothing is left to save.
    MarkReportSaved();
    SetDirectory(QDir::toNativeSeparators(folder), QString(), QString());
    SearchFile(QFileInfo(fileName).fileName());
    ReportChange(Report());
    ReportUpdateColumnsState(Report());
}

void TForm1::NRenameClick()
{
    if (!CheckEditingAllowed())
        return;
    const TwzReportDescr *descr = RowDescr(SelectedRow());
    const TwzReportRepository *repo = CurrentRepository();
    if (!descr || descr->FileName.isEmpty() || !repo || !repo->IsFolder())
        return;
    const QFileInfo old(descr->FileName);
    const QString oldName = old.completeBaseName();
    const QString newName = ShowRenameDialog(this, GetLngText(20023, QStringLiteral("Old name:")),
                                             GetLngText(20024, QStringLiteral("New name:")),
                                             GetLngText(20022, QStringLiteral("Renaming file")), oldName, oldName)
                                .trimmed();
    if (newName.isEmpty())
        return;
    const QString extension = old.suffix().isEmpty() ? QString() : QLatin1Char('.') + old.suffix().toLower();
    const QString target = QDir(old.absolutePath()).filePath(newName + extension);
    if (target == old.absoluteFilePath())
        return;
    if (QFileInfo::exists(target)
        && PromptMessage(GetLngText(24, QStringLiteral("File %s already exists. Overwrite?"))
                             .replace(QLatin1String("%s"), QDir::toNativeSeparators(target)),
                         QString(), MB_YESNO, MB_ICONEXCLAMATION)
               != IDYES)
        return;
    CloseDS();
    // rename(2) puts the file in the place of an existing one in one step. A
    // refusal shows in the list read again below.
    std::rename(QFile::encodeName(old.absoluteFilePath()).constData(), QFile::encodeName(target).constData());
    RefreshRepository(false);
    SearchFile(QFileInfo(target).fileName());
}

void TForm1::NDuplicateClick()
{
    TwzReportRepository *repo = CurrentRepository();
    TWZReport *report = Report();
    if (!repo || repo->IsFolder() || !report)
        return;
    TStringList values;
    for (;;) {
        if (!tabulix::ShowImportReportFields(this, irmDuplicate, values, QString(), repo))
            return;
        QString error;
        if (repo->AddReport(&values, QString(), QString(), report, error))
            break;
        if (!error.isEmpty())
            PromptMessage(error, QString(), MB_OK, MB_ICONSTOP);
    }
    RefreshRepository(false);
}

void TForm1::NEmailClick()
{
    TWZReport *report = Report();
    const TwzReportRepository *repo = CurrentRepository();
    if (!report || !repo)
        return;
    if (report->Modified()) {
        if (PromptMessage(GetLngText(173, QStringLiteral("You need to save template before continuing."))
                              + QLatin1Char('\n') + GetLngText(174, QStringLiteral("Save report template now?")),
                          QString(), MB_YESNO, MB_ICONEXCLAMATION)
            != IDYES)
            return;
        SaveRepBtnClick();
        if (report->Modified())
            return;
    }
    QString attachment = GetFullRepFileName(SelectedRow());
    if (!repo->IsFolder()) {
        // A report kept in a table goes out as a template file of its own.
        m_mailFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/report-XXXXXX.dtt"));
        if (!m_mailFile->open())
            throw Exception(GetLngText(176, QStringLiteral("Unable to create file '%s'."))
                                .replace(QLatin1String("%s"), m_mailFile->fileTemplate()));
        attachment = m_mailFile->fileName();
        m_mailFile->close();
        report->SaveToFile(attachment);
    }
    if (!handOffMail(QString(), QStringLiteral("\"Report\""), QString(), attachment))
        ShowErrorMessage(QStringLiteral("The mail program could not be started."));
}

bool TForm1::AskEditingPassword(const std::function<bool(const QString &)> &Check, const QString &Explanation)
{
    QString typed;
    return ShowPasswordDialog(Check, typed, Explanation, this);
}

bool TForm1::AskNewEditingPassword(QString &Password)
{
    return ShowNewPasswordDialog(Password, this);
}

void TForm1::EditingLockChanged()
{
    const TwzReportDescr *descr = RowDescr(SelectedRow());
    const bool prepared = descr && QFileInfo(descr->FileName).suffix().toLower() == QLatin1String("stt");
    const bool tabsShown = Settings.CanEdit && !prepared && !(descr && descr->IsStatic);
    DesignPages->setVisible(tabsShown);
    MemoPages->setVisible(tabsShown);
    if (!tabsShown)
        DSPanel->hide();
    Label3->setVisible(!tabsShown);
    // The editors of the tab shown again get the selected report's text.
    if (tabsShown && descr && DesignTab() <= 2)
        UpdateReportData(SelectedRow(), DesignTab(), true);
}

void TForm1::NClearPswClick()
{
    if (!CheckEditingAllowed())
        return;
    ClearSavedDatabasePasswords();
}

void TForm1::ClearSavedDatabasePasswords()
{
    {
        TRegistryKey key(SettingsStoreFile(AppEnvironment().MajorVersion));
        if (QSettings *store = key.Store()) {
            store->remove(QStringLiteral("Databases"));
            key.Flush();
        }
    }
    TDBConnectionInfoList *list = DBConnectionInfoList();
    for (int i = 0; list && i < list->Count(); ++i)
        list->GetItem(i)->SetPassword(QString());
}

} // namespace tabulix
