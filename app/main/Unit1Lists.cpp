// What the lists of registered databases and repositories need of the main
// window (MainLists.h).

#include "app/dialogs/GridFrm.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainFileCommands.h"
#include "app/main/Unit1.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzreport/engine/wzReportRepository.h"


namespace tabulix {

// Packs what the database and repository lists need of the main window into one context, so that
// they work through pointers and callbacks instead of the window's class. The callbacks capture
// the window and run against its state at the time of the call, so the context must not be used
// after the window is gone.
TGridFrmContext TForm1::ListsContext()
{
    TGridFrmContext context;
    // Plain pointers: the window keeps ownership of both lists.
    context.Databases = m_databases.get();
    context.Repositories = m_repositories.get();
    context.AdoAvailable = AdoAvailable;
    context.BdeAvailable = BdeAvailable;
    context.IBClientAvailable = IBClientAvailable;
    // The name is read at each call, so a rename made through the callback below is seen at once.
    context.CurrentRepositoryName = [this] { return m_repositoryName; };
    context.LeaveCurrentRepository = [this] { ChangeDir(QString(), QString(), QString()); };
    // Only the remembered name and the caption change here; the repository is not opened again.
    context.CurrentRepositoryRenamed = [this](const QString &NewName) {
        m_repositoryName = NewName;
        UpdateCaption();
    };
    context.DatabasesChanged = [this] { m_dataPanel->UpdateMRUDBList(); };
    context.IsConnected = [this](int Index) { return IsDBConnectionConnected(m_databases.get(), Index); };
    context.ClearPasswords = [this] { m_fileCommands->NClearPswClick(); };
    context.CheckConnect = [this](TConnectionAttrs &Attrs) { return CheckConnect(Attrs); };
    context.WorkspaceFileName = [this] { return WorkspaceFileName(); };
    context.SaveWorkspace = [this](const QString &FileName) { return SaveWorkspace(FileName); };
    context.LoadWorkspace = [this](const QString &FileName) { return LoadWorkspaceFile(FileName, false, true); };
    context.RepositoryWithoutDatabase = [this](int &ReposIndex) { return RepositoryWithoutDatabase(ReposIndex); };
    context.InitRepositories = [this] { InitRepositories(); };
    context.PreviewOpen = [this] { return PreviewWindowExists(); };
    context.HeldModifiers = [this] { return HeldModifiers(); };
    context.DirDlg = DirDlg;
    return context;
}

} // namespace tabulix
