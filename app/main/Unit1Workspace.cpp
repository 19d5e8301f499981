// Switching between the repositories of the workspace, whose reports fill
// the report list; the workspace itself is kept by MainWorkspace.
#include "app/main/MainBackForward.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"

#include "app/dialogs/ReposDirFrm.h"
#include "app/main/MainWorkspace.h"
#include "app/main/ReportList.h"
#include "app/services/AppStartup.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBClass.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>

namespace tabulix {

namespace {

} // namespace

// Makes another repository current and rebuilds the report list from it. A switch starts from a
// name or from a folder; if that is already the current repository, the list is only refreshed.
// Otherwise the old report is saved and cleared away, the item index of the repository list is
// changed, and the caption, list and back and forward buttons follow from the new index. That
// index is the shared state, with -1 meaning no repository, and the old report has to be dealt
// with before it changes. Requests about the workspace file are passed on to the workspace object.
TwzReportRepository *TForm1::CurrentRepository() const
{
    const int index = m_repositories->ItemIndex();
    return index >= 0 && index < m_repositories->Count() ? m_repositories->GetItem(index) : nullptr;
}

QString TForm1::WorkspaceFileName() const
{
    return m_workspace->FileName();
}

QString TForm1::PreviousWorkspaceFileName(bool &IsOld) const
{
    return m_workspace->PreviousFileName(IsOld);
}

void TForm1::SetDialogFoldersToExamples()
{
    m_workspace->SetDialogFoldersToExamples();
}

void TForm1::CheckMDBExampleRepository()
{
    m_workspace->CheckExampleRepository();
}

void TForm1::LoadWorkspace()
{
    m_workspace->Load();
}

bool TForm1::LoadWorkspaceFile(const QString &FileName, bool IsOld, bool FromDbHistory)
{
    return m_workspace->LoadFile(FileName, IsOld, FromDbHistory);
}

bool TForm1::SaveWorkspace(const QString &FileName)
{
    return m_workspace->Save(FileName);
}

bool TForm1::RepositoryWithoutDatabase(int &ReposIndex) const
{
    return m_workspace->RepositoryWithoutDatabase(ReposIndex);
}

// FolderOrFile and Alias carry the current values in and the user's answer out. The dialog expects
// the opposite flag, true for a file, so FolderMode is negated.
TChangeReportFolderOrFileType TForm1::ShowReposDirDialog(const QString &RepositoryName, bool FolderMode,
                                                         QString &FolderOrFile, QString &Alias)
{
    // The namespace must be written out, since the bare name would find this method instead of the
    // function.
    return tabulix::ShowReposDirDialog(this, RepositoryName, !FolderMode, FolderOrFile, Alias, m_databases.get(),
                                       OpenDlg, DirDlg);
}

// Checks that a repository's folder or database file still exists and asks the user when it does
// not. crftNone means there was nothing to ask, also for an index out of range. After crftDelete
// the repository is already gone from the list, so indexes the caller took earlier may no longer
// fit.
TChangeReportFolderOrFileType TForm1::CheckRepositoryFolderOrFile(int ReposIndex)
{
    if (ReposIndex < 0 || ReposIndex >= m_repositories->Count())
        return crftNone;
    TwzReportRepository *repo = m_repositories->GetItem(ReposIndex);
    const QString connection = repo->DBConnectionInfoName();
    const int infoIndex = m_databases->IndexOfName(connection);
    TDBConnectionInfo *info = infoIndex >= 0 ? m_databases->GetItem(infoIndex) : nullptr;
    bool folderMode = false;
    QString target;
    const TDbEngine engine = repo->DbInterface();
    if (engine == grwFileSystem) {
        target = repo->DirectoryName();
        if (QFileInfo(target).isDir())
            return crftNone;
        folderMode = true;
    } else if (engine == grwUnknown || !info) {
        return crftNone;
    } else {
        target = info->DBName();
        // Only a database kept in a file can be looked for on disk; other kinds pass without a
        // question.
        if (info->DBKind() != dntFile || QFileInfo::exists(target))
            return crftNone;
    }

    QString alias = connection;
    const TChangeReportFolderOrFileType answer = ShowReposDirDialog(repo->Name(), folderMode, target, alias);
    if (answer == crftChange && info) {
        // A repository finds its connection by name, so both must receive the new alias together.
        info->SetName(alias);
        info->ConnectionAttrs()->SetParamValue(cprDatabase, target);
        repo->SetDBConnectionInfoName(alias);
    } else if (answer == crftDelete) {
        m_repositories->Delete(ReposIndex);
        if (info)
            m_databases->Delete(m_databases->IndexOfName(connection));
    }
    return answer;
}

// Switches to the repository of that name, ignoring case. It returns false only when the user
// cancels the question about a missing folder or file; an unknown name returns true and, if a
// repository was current, leaves the window without one.
bool TForm1::SetRepository(const QString &Value)
{
    int i = -1;
    // Searching from the end takes the last entry when several share the name.
    for (int k = m_repositories->Count() - 1; k >= 0; --k)
        if (m_repositories->GetItem(k)->Name().compare(Value, Qt::CaseInsensitive) == 0) {
            i = k;
            break;
        }
    const int c = m_repositories->ItemIndex();
    // Also holds when the name is unknown and no repository is current, with -1 on both sides.
    if (i == c) {
        RefreshBtnClick(m_buttons.value(QStringLiteral("RefreshBtn")));
        return true;
    }
    switch (CheckRepositoryFolderOrFile(i)) {
    // The entry has been deleted, so the code goes on as for an unknown name. The index c may be
    // out of date now, but that path returns before using it.
    case crftDelete: i = -1; break;
    case crftCancel: return false;
    default: break;
    }
    if (i == -1) {
        Command(TCommand::NExplore)->setEnabled(false);
        ChangeRepository(Value, QString());
        return true;
    }
    // The repositories keep the order of the way back and forward.
    if (c >= 0 && i < c - 1)
        m_repositories->MoveItem(i, c - 1);
    else if (c >= 0 && i > c + 1)
        m_repositories->MoveItem(i, c + 1);
    // The move may have changed the position, so the entry is looked up again. With c = 5 and i =
    // 1 it was moved to 4, with c = 2 and i = 6 to 3; a direct neighbour of the current one stays
    // in place.
    const int chosen = m_repositories->IndexOfName(Value);
    ChangeRepository(Value, chosen >= 0 ? m_repositories->GetItem(chosen)->DBConnectionInfoName() : QString());
    const TwzReportRepository *now = CurrentRepository();
    Command(TCommand::NExplore)->setEnabled(now && now->IsFolder());
    return true;
}

void TForm1::SetDirectory(const QString &DirName, const QString &RepositoryName, const QString &DbName)
{
    const TwzReportRepository *current = CurrentRepository();
    // Without the test of current, an unknown folder and an empty selection would both give -1 and
    // pass for the same repository.
    if (current && m_repositories->IndexOfDirectory(DirName) == m_repositories->ItemIndex()) {
        RefreshBtnClick(m_buttons.value(QStringLiteral("RefreshBtn")));
        return;
    }
    ChangeDir(DirName, RepositoryName, DbName);
    Command(TCommand::NExplore)->setEnabled(true);
}

// Saves and clears the report of the repository being left. It must run while that one is still
// current, and the question about saving comes first, since the following steps empty the editors
// and drop the report.
void TForm1::PrepareRepositorySwitch()
{
    CheckReportToSave(false);
    m_dataSheet->Close();
    m_report.reset();
    {
        // Emptied for the next repository's report: no edit of the user's.
        ++m_editorsLoading;
        const auto cleared = qScopeGuard([this] { --m_editorsLoading; });
        for (TwzSynEdit *editor :
             {static_cast<TwzSynEdit *>(DescrMemo), static_cast<TwzSynEdit *>(DSMemo), ReportMemo}) {
            editor->clear();
            editor->setModified(false);
        }
        StatusPanels[3]->clear();
    }
    const MainDataPanel::TControls &panel = m_dataPanel->Controls();
    panel.DSCombo->setCurrentIndex(-1);
    // The box can hold typed text that matches no item, so the text is emptied as well as the
    // index.
    panel.DSCombo->setEditText(QString());
    panel.ParamEdit->clear();
    NewReport();
    Pages->setCurrentIndex(0);
}

// Brings the window in line with the new item index. Previous must be the index from before the
// switch; it is remembered only if the index really changed, so reopening the same repository does
// not overwrite the way back.
void TForm1::FinishRepositorySwitch(int Previous)
{
    if (m_repositories->ItemIndex() != Previous)
        FPrevReportRepositoryItemIndex = Previous;
    const TwzReportRepository *repo = CurrentRepository();
    // The stored name and folder are set before the caption and the list are updated. The folder
    // stays empty for a repository that is not a folder.
    m_repositoryName = repo ? repo->Name() : QString();
    m_repositoryFolder = repo && repo->IsFolder() ? repo->DirectoryName() : QString();
    UpdateCaption();
    RefreshRepository(true);
    UpdateBackForwardButtons();
}

void TForm1::ChangeDir(const QString &DirName, const QString &RepositoryName, const QString &DbName)
{
    PrepareRepositorySwitch();
    const int previous = m_repositories->ItemIndex();
    int index = -1;
    // Three empty arguments mean no repository: the index stays -1 and the list is emptied. A
    // known folder is reused, an unknown one is added.
    if (!DirName.isEmpty() || !RepositoryName.isEmpty() || !DbName.isEmpty()) {
        index = m_repositories->IndexOfDirectory(DirName);
        if (index < 0)
            index = m_repositories->AddDirectory(DirName, RepositoryName, DbName, false);
        else if (CheckRepositoryFolderOrFile(index) == crftDelete)
            index = -1;
    }
    m_repositories->SetItemIndex(index);
    if (!DirName.isEmpty())
        DirDlg->Directory = DirName;
    FinishRepositorySwitch(previous);
}

void TForm1::ChangeRepository(const QString &RepositoryName, const QString &DbName)
{
    Q_UNUSED(DbName);
    PrepareRepositorySwitch();
    // A label that is not found is skipped.
    for (const char *name : {"Label14", "Label15", "Label6", "Label17", "Label19", "Label21", "Label23"})
        if (auto *label = findChild<QLabel *>(QString::fromLatin1(name)))
            label->hide();
    const int previous = m_repositories->ItemIndex();
    // A name no longer in the list leaves no repository current, which is how SetRepository
    // finishes after a deletion.
    m_repositories->SetItemIndex(m_repositories->IndexOfName(RepositoryName));
    FinishRepositorySwitch(previous);
}

const TwzReportDescr *TForm1::RowDescr(int Row) const
{
    return m_reportList->RowDescr(Row);
}

int TForm1::SelectedRow() const
{
    return Grid->Row();
}

QString TForm1::GetRepFileName(int Row) const
{
    return m_reportList->FileName(Row);
}

// Reads the reports of the current repository again and restores selection and scroll position as
// far as possible. The selected report is loaded only after the grid is complete, and an empty
// repository gets cleared editors and disabled pages. The result is always true.
bool TForm1::RefreshRepository(bool Rescan)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const Qt::CursorShape cursor = ScreenCursor();
    BeginTaskbarProgress();
    const int topRow = Grid->TopRow();
    // The key is kept instead of the row number, because filling and sorting can put the report in
    // another row. A key in m_selectAfterRefresh takes precedence.
    QString selected = Grid->RowCount() > Grid->FixedRows() ? m_reportList->RowKey(Grid->Row()) : QString();
    if (!m_selectAfterRefresh.isEmpty())
        selected = m_selectAfterRefresh;
    m_refreshing = true;

    m_reportList->Clear();
    // Font height plus 3 pixels, and one more for the horizontal line if it is drawn: a height of
    // 16 gives 19 or 20.
    Grid->SetDefaultRowHeight(QFontMetrics(Grid->font()).height() + 3 + (Grid->Options() & goHorzLine ? 1 : 0));
    Grid->AutoadjustColWidths(-1);

    TwzReportRepository *repo = CurrentRepository();
    bool loadSelected = false;
    if (repo) {
        TwzReportDescrs reports;
        // After a failed read the message is shown and the refresh goes on with an empty list, so
        // that the flag, cursor and buttons below are still brought up to date.
        try {
            reports = repo->GetReportList(Rescan);
        } catch (const Exception &e) {
            ShowErrorMessage(e.message());
        }
        SetGridTitles(repo);
        m_reportList->Fill(reports);
        if (Grid->SortItems().isEmpty()) {
            Grid->SortBy(QStringLiteral("0"));
            Grid->FocusCell(Grid->Col() >= 0 ? Grid->Col() : 1, 1, true);
        } else {
            Grid->Sort();
        }
        RefreshGrid();
        UpdateCountText(elapsed.elapsed());
        // SearchFile returns true only if it loaded the report itself. A row that was merely
        // focused, or not found, therefore still needs loading below.
        loadSelected = selected.isEmpty() || !SearchFile(selected);
        // Restored after the search, which moves the focus, and only if the list still reaches
        // that row.
        if (topRow < Grid->RowCount())
            Grid->SetTopRow(std::max(topRow, Grid->FixedRows()));
    } else {
        SetGridTitles(nullptr);
        UpdateCountText();
    }
    m_refreshing = false;

    const bool empty = !repo || repo->IsEmpty();
    // Before the selected report loads: a template it refuses leaves the
    // pages disabled.
    Pages->setEnabled(!empty);
    if (empty) {
        NewReport();
        for (TwzSynEdit *editor :
             {static_cast<TwzSynEdit *>(DescrMemo), static_cast<TwzSynEdit *>(DSMemo), ReportMemo}) {
            editor->clear();
            editor->setModified(false);
        }
        m_dataPanel->Controls().DSCombo->SetModified(false);
        if (DesignTab() != TDesignTab::Description)
            SetDesignTab(TDesignTab::Description);
    } else if (loadSelected) {
        // The editor shown is always the one of the tab shown.
        UpdateReportData(Grid->Row(), DesignTab(), false);
    }
    // These buttons can only be switched off here: with reports present, each keeps the state it
    // already has.
    for (const char *name : {"OpenDSBtn", "OpenDSGRWBtn"})
        if (QWidget *button = findChild<QWidget *>(QString::fromLatin1(name)))
            button->setEnabled(!empty && button->isEnabled());
    // Likewise only disabled here; for a list with reports this loop changes nothing.
    for (TCommand command :
         {TCommand::NDelete, TCommand::NRename, TCommand::NFindRep, TCommand::NFindRepNext, TCommand::NDuplicate,
          TCommand::NPreview, TCommand::NEmail, TCommand::NSaveAs, TCommand::NSave, TCommand::NEditGridwiseTool})
        if (empty)
            Command(command)->setEnabled(false);

    Grid->SetAcceptFiles(repo != nullptr);
    SetHint(Grid, repo ? QStringLiteral("|") + GetLngText(159, QStringLiteral("You can drag files here")) : QString());
    EndTaskbarProgress(cursor);
    return true;
}

// Focuses the first row whose key or file name matches, ignoring case. The result does not tell
// whether a row was found: it is true only when the report was also loaded, which takes
// m_reloadRequested and a repository that is not empty.
bool TForm1::SearchFile(const QString &FileName)
{
    for (int row = 1; row < Grid->RowCount(); ++row) {
        if (m_reportList->RowKey(row).compare(FileName, Qt::CaseInsensitive) != 0
            && GetRepFileName(row).compare(FileName, Qt::CaseInsensitive) != 0)
            continue;
        // With no column focused the grid gives a negative one, which is raised to 0.
        Grid->FocusCell(std::max(Grid->Col(), 0), row, true);
        const TwzReportRepository *repo = CurrentRepository();
        if (m_reloadRequested && repo && !repo->IsEmpty()) {
            UpdateReportData(row, DesignTab(), false);
            return true;
        }
        return false;
    }
    return false;
}

void TForm1::UpdateBackForwardButtons()
{
    m_backForward->UpdateStatus();
}

} // namespace tabulix
