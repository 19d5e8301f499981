// The main window's lists of registered databases and repositories, and the
// export of a text grid that those lists (and other windows) use.

#include "app/dialogs/GridFrm.h"
#include "app/main/GridExport.h"
#include "app/main/Unit1.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QFileInfo>

namespace tabulix {

void TForm1::ExportStringGrid(TwzStringGrid *Grd, const QString &sTitle)
{
    if (!Grd)
        return;
    const QString filter = StringGridExportFilter();
    QString ext = Settings.LastExportGridExt;
    if (ext.isEmpty())
        ext = QStringLiteral(".xlsx");
    SaveDlg->Title.clear();
    SaveDlg->Filter = filter;
    SaveDlg->FilterIndex = qMax(1, FilterIndexOfExt(filter, ext));
    SaveDlg->DefaultExt = ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
    SaveDlg->FileName = QString(sTitle).remove(QLatin1Char('"'));
    SaveDlg->Options = ofHideReadOnly | ofEnableSizing | ofOverwritePrompt;
    if (!SaveDlg->Execute())
        return;
    const QString fileName = SaveDlg->FileName;
    const QFileInfo info(fileName);
    OpenDlg->InitialDir = info.absolutePath();
    SaveDlg->InitialDir = info.absolutePath();
    const QString suffix = info.suffix().toLower();
    Settings.LastExportGridExt = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    ExportStringGridToFile(Grd, sTitle, fileName);
}

TGridFrmContext TForm1::GridFrmContext()
{
    TGridFrmContext context;
    context.Databases = m_databases.get();
    context.Repositories = m_repositories.get();
    context.AdoAvailable = AdoAvailable;
    context.BdeAvailable = BdeAvailable;
    context.IBClientAvailable = IBClientAvailable;
    context.CurrentRepositoryName = [this] { return m_repositoryName; };
    context.LeaveCurrentRepository = [this] { ChangeDir(QString(), QString(), QString()); };
    context.CurrentRepositoryRenamed = [this](const QString &NewName) {
        m_repositoryName = NewName;
        UpdateCaption();
    };
    context.DatabasesChanged = [this] { UpdateMRUDBList(); };
    context.IsConnected = [this](int Index) { return IsDBConnectionConnected(m_databases.get(), Index); };
    context.ClearPasswords = [this] { NClearPswClick(); };
    context.CheckConnect = [this](TConnectionAttrs &Attrs) { return CheckConnect(Attrs); };
    context.ExportGrid = [this](TwzStringGrid *Grid, const QString &Title) { ExportStringGrid(Grid, Title); };
    context.WorkspaceFileName = [this] { return WorkspaceFileName(); };
    context.SaveWorkspace = [this](const QString &FileName) { return SaveWorkspace(FileName); };
    context.LoadWorkspace = [this](const QString &FileName) { return LoadWorkspaceFile(FileName, false, true); };
    context.RepositoryWithoutDatabase = [this](int &ReposIndex) { return RepositoryWithoutDatabase(ReposIndex); };
    context.InitRepositories = [this] { InitRepositories(); };
    context.PreviewOpen = [this] { return PreviewWindowExists(); };
    context.HeldModifiers = [this] { return HeldModifiers(); };
    context.OpenDlg = OpenDlg;
    context.SaveDlg = SaveDlg;
    context.DirDlg = DirDlg;
    context.ColHdrsFont = Settings.ColHdrsFont;
    return context;
}

void TForm1::NDBHistoryClick()
{
    ShowDatabasesGrid(this, GridFrmContext());
}

void TForm1::NRepositoryHistoryClick()
{
    ShowRepositoriesGrid(this, GridFrmContext());
}

void TForm1::BindListCommands()
{
    BindCommand(TCommand::NDBHistory, [this] { NDBHistoryClick(); });
    BindCommand(TCommand::NRepositoryHistory, [this] { NRepositoryHistoryClick(); });
    Command(TCommand::NDBHistory)->setEnabled(true);
    Command(TCommand::NRepositoryHistory)->setEnabled(true);
}

} // namespace tabulix
