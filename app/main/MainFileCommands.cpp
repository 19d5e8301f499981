#include "app/main/MainFileCommands.h"

#include "app/dialogs/EnterFrm.h"
#include "app/dialogs/ImportFields.h"
#include "app/main/BusyStatus.h"
#include "app/main/MainCommands.h"
#include "app/main/MainEditors.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/TopMostPause.h"
#include "app/services/myutils.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDialogs.h"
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
#include <QSaveFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryFile>

#include <cstdio>

namespace tabulix {

namespace {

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

QString unableToCreate(const QString &FileName)
{
    return GetLngText(176, QStringLiteral("Unable to create file '%s'.")).replace(QLatin1String("%s"), FileName);
}

} // namespace

MainFileCommands::MainFileCommands(TMainSettings &settings, MainCommands &commands, MainEditors &editors,
                                   IReportFileWindow &window, ISaveChecks &checks, THost host)
    : m_settings(settings), m_editors(editors), m_window(window), m_checks(checks), m_host(host)
{
    using C = MainCommands::TCommand;
    commands.Bind(C::NSave, [this] { SaveRepBtnClick(); });
    commands.Bind(C::NSaveAs, [this] { NSaveAsClick(); });
    commands.Bind(C::NRename, [this] { NRenameClick(); });
    commands.Bind(C::NDuplicate, [this] { NDuplicateClick(); });
    commands.Bind(C::NEmail, [this] { NEmailClick(); });
    commands.Bind(C::NClearPsw, [this] { NClearPswClick(); });
    commands.Command(C::NClearPsw)->setEnabled(true);
    ReportWriter = [](TwzReportRepository &Repository, const TwzReportDescr &Descr, const QString &FileName,
                      TWZReport &R) { return Repository.SaveReport(Descr, FileName, R); };
}

MainFileCommands::~MainFileCommands() = default;

// --- saving -------------------------------------------------------------------------

void MainFileCommands::SaveRepBtnClick()
{
    m_window.HideToolbarOverflow();
    if (!m_window.AllowEditing())
        return;
    SaveReport(QString(), true);
}

bool MainFileCommands::SaveReport(const QString &FileName, bool HoldCaret)
{
    TWZReport *report = m_window.Report();
    TwzReportRepository *repo = m_window.ShownRepository();
    TwzReportDescr *descr = m_window.SelectedDescr();
    if (!report || !repo || !descr)
        return false;

    TwzSynEdit *memo = m_editors.GetActiveMemo();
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
        m_editors.SetErrLine(std::max(Line, 0), Memo);
    };

    if (m_checks.TemplateTextShown()) {
        int errLine = -1;
        if (!m_checks.TemplateTextValid(errLine)) {
            TwzSynEdit *editor = m_checks.ShowTemplateEditor();
            const int line = errLine >= 1 ? errLine + blankTopLines(editor->text()) : 0;
            if (line < 1)
                restoreCaret();
            showErrorLine(editor, line, 1);
            return false;
        }
        m_checks.TemplateEditor()->setModified(false);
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
        if (stored && !sameConnection(*storedDataOptions.ConnectionAttrs(), *data->ConnectionAttrs())) {
            const Qt::KeyboardModifiers held = m_checks.KeysHeld();
            const bool forced = held.testFlag(Qt::ShiftModifier) && held.testFlag(Qt::ControlModifier);
            if (!m_checks.DataOpen() && !forced) {
                if (PromptMessage(GetLngText(20421, QStringLiteral("In order to change the data source for report the "
                                                                   "source must be tested for opening."))
                                      + QLatin1Char('\n')
                                      + GetLngText(20422, QStringLiteral("Do you wish to test the data source?")),
                                  QString(), MB_YESNO, MB_ICONQUESTION)
                    != IDYES)
                    return false;
                int errCol = 1;
                int errLine = -1;
                if (m_checks.TestDataSource(data, errCol, errLine)) {
                    if (PromptMessage(GetLngText(20423, QStringLiteral("Tested successfully.")) + QLatin1Char('\n')
                                          + GetLngText(20424, QStringLiteral("Save changes in template?")),
                                      QString(), MB_YESNO, MB_ICONQUESTION)
                        != IDYES)
                        return true;
                } else {
                    showErrorLine(m_checks.ShowDataSourceEditor(data), errLine, errCol);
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
        m_window.RefreshList();
    }
    m_window.ReportChanged();
    if (HoldCaret)
        restoreCaret();
    return true;
}

void MainFileCommands::MarkReportSaved()
{
    m_window.Report()->SetModified(false);
    m_checks.MarkEditorsSaved();
}

QString MainFileCommands::BackupFileName(const QString &FileName)
{
    const QFileInfo info(FileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() && !FileName.endsWith(QLatin1Char('.'))
                             ? FileName
                             : FileName.left(FileName.size() - suffix.size() - 1);
    return base + QString(QStringLiteral(".~") + suffix).left(6);
}

void MainFileCommands::SaveReportEx(TWZReport *R, const QString &FileName)
{
    TwzReportRepository *repo = m_window.ShownRepository();
    const TwzReportDescr *descr = m_window.SelectedDescr();
    if (!repo || !R)
        return;
    const TwzReportDescr none;
    const TwzReportDescr &target = descr ? *descr : none;
    // The backup is a copy of the template, written beside it and put in
    // place only once the new version has replaced the template in one
    // step: a save that fails leaves both files as they were.
    std::unique_ptr<QSaveFile> backup;
    QString backupName;
    if (m_settings.MakeBackup && !FileName.isEmpty() && QFileInfo(FileName).isFile()) {
        backupName = BackupFileName(FileName);
        QFile source(FileName);
        backup = std::make_unique<QSaveFile>(backupName);
        const bool copied = source.open(QIODevice::ReadOnly) && backup->open(QIODevice::WriteOnly)
                            && backup->write(source.readAll()) >= 0 && source.error() == QFile::NoError;
        if (!copied) {
            PromptMessage(unableToCreate(backupName), QString(), MB_OK, MB_ICONSTOP);
            return;
        }
    }
    if (!ReportWriter(*repo, target, FileName, *R))
        throw Exception(unableToCreate(FileName.isEmpty() ? target.KeyFieldValues : FileName));
    if (backup && !backup->commit())
        PromptMessage(unableToCreate(backupName), QString(), MB_OK, MB_ICONSTOP);
}

bool MainFileCommands::CheckReportToSave(bool CanCancel)
{
    TWZReport *report = m_window.Report();
    const TwzReportDescr *descr = m_window.SelectedDescr();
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
    const TwzReportRepository *repo = m_window.ShownRepository();
    if (!repo || !repo->IsFolder())
        return false;
    bool saved = false;
    CallHandler([&] { saved = SaveReport(descr->FileName, false); });
    return saved;
}

// --- save as, rename, duplicate, mail ------------------------------------------------

void MainFileCommands::NSaveAsClick()
{
    if (!m_window.AllowEditing())
        return;
    TWZReport *report = m_window.Report();
    if (!report)
        return;
    TWZSaveDialog *saveDlg = m_host.SaveDlg;
    saveDlg->Title = GetLngText(40076, QStringLiteral("Save Report Template"));
    saveDlg->Filter = GetLngText(243, QStringLiteral("Dynamic report templates (*.dtt)|*.dtt")) + QLatin1Char('|')
                      + GetLngText(204, QStringLiteral("All files (*.*)|*.*"));
    saveDlg->FilterIndex = 1;
    saveDlg->DefaultExt = QStringLiteral("dtt");
    saveDlg->Options = ofHideReadOnly | ofEnableSizing | ofOverwritePrompt;
    const QString proposed = report->TemplateFileName();
    saveDlg->FileName = proposed;
    if (!proposed.isEmpty())
        saveDlg->InitialDir = QFileInfo(proposed).absolutePath();
    bool chosen = false;
    {
        const TTopMostPause belowTheDialog;
        chosen = saveDlg->Execute();
    }
    if (!chosen || saveDlg->FileName.isEmpty())
        return;
    TBusyStatus busy(nullptr, QString());
    QString fileName = saveDlg->FileName;
    if (QFileInfo(fileName).suffix().isEmpty() && saveDlg->FilterIndex == 1)
        fileName += QStringLiteral(".dtt");
    const QString folder = QFileInfo(fileName).absolutePath();
    saveDlg->InitialDir = folder;
    m_host.OpenDlg->InitialDir = folder;
    SaveReportEx(report, fileName);
    // The report now stands under the new file: nothing is left to save.
    MarkReportSaved();
    m_window.ShowSavedCopy(QDir::toNativeSeparators(folder), QFileInfo(fileName).fileName());
    m_window.ReportChanged();
    m_window.ReportColumnsChanged();
}

void MainFileCommands::NRenameClick()
{
    if (!m_window.AllowEditing())
        return;
    const TwzReportDescr *descr = m_window.SelectedDescr();
    const TwzReportRepository *repo = m_window.ShownRepository();
    if (!descr || descr->FileName.isEmpty() || !repo || !repo->IsFolder())
        return;
    const QFileInfo old(descr->FileName);
    const QString oldName = old.completeBaseName();
    const QString newName = ShowRenameDialog(m_host.Window, GetLngText(20023, QStringLiteral("Old name:")),
                                             GetLngText(20024, QStringLiteral("New name:")),
                                             GetLngText(20022, QStringLiteral("Renaming file")), oldName, oldName)
                                .trimmed();
    if (newName.isEmpty())
        return;
    const QString extension = old.suffix().isEmpty() ? QString() : QLatin1Char('.') + old.suffix().toLower();
    const QString target = QDir(old.absolutePath()).filePath(newName + extension);
    if (target == old.absoluteFilePath())
        return;
    if (QFileInfo::exists(target) && !ConfirmFileOverwrite(target))
        return;
    m_window.CloseData();
    // rename(2) puts the file in the place of an existing one in one step. A
    // refusal shows in the list read again below.
    std::rename(QFile::encodeName(old.absoluteFilePath()).constData(), QFile::encodeName(target).constData());
    m_window.RereadList();
    m_window.SelectFile(QFileInfo(target).fileName());
}

void MainFileCommands::NDuplicateClick()
{
    TwzReportRepository *repo = m_window.ShownRepository();
    TWZReport *report = m_window.Report();
    if (!repo || repo->IsFolder() || !report)
        return;
    TStringList values;
    for (;;) {
        if (!tabulix::ShowImportReportFields(m_host.Window, irmDuplicate, values, QString(), repo))
            return;
        QString error;
        if (repo->AddReport(&values, QString(), QString(), report, error))
            break;
        if (!error.isEmpty())
            PromptMessage(error, QString(), MB_OK, MB_ICONSTOP);
    }
    m_window.RereadList();
}

void MainFileCommands::NEmailClick()
{
    TWZReport *report = m_window.Report();
    const TwzReportRepository *repo = m_window.ShownRepository();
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
    QString attachment = m_window.SelectedFileName();
    if (!repo->IsFolder()) {
        // A report kept in a table goes out as a template file of its own.
        m_mailFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/report-XXXXXX.dtt"));
        if (!m_mailFile->open())
            throw Exception(unableToCreate(m_mailFile->fileTemplate()));
        attachment = m_mailFile->fileName();
        m_mailFile->close();
        report->SaveToFile(attachment);
    }
    if (!handOffMail(QString(), QStringLiteral("\"Report\""), QString(), attachment))
        ShowErrorMessage(QStringLiteral("The mail program could not be started."));
}

void MainFileCommands::NClearPswClick()
{
    if (m_window.AllowEditing())
        ClearSavedDatabasePasswords();
}

void MainFileCommands::ClearSavedDatabasePasswords()
{
    {
        TRegistryKey key(SettingsStoreFile(AppEnvironment().MajorVersion));
        if (QSettings *store = key.Store()) {
            store->remove(QStringLiteral("Databases"));
            key.Flush();
        }
    }
    TDBConnectionInfoList *list = m_host.Databases;
    for (int i = 0; list && i < list->Count(); ++i)
        list->GetItem(i)->SetPassword(QString());
}

} // namespace tabulix
