// The main window's workspace (registered databases and repositories kept
// between runs, older workspaces imported) and the switching between
// repositories whose reports fill the report list.
#include "app/main/Unit1.h"

#include "app/dialogs/ReposDirFrm.h"
#include "app/main/AppStartup.h"
#include "app/main/myutils.h"
#include "platform/os/PrivateFiles.h"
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
#include <QSaveFile>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QtEndian>

namespace tabulix {

namespace {

// Header and folder counts beyond this are not a workspace.
constexpr qint32 kMaxWorkspaceCount = 1000;

qint32 readInt32(QIODevice &file)
{
    char bytes[4];
    if (file.read(bytes, 4) != 4)
        throw Exception(QStringLiteral("The workspace file ends too early: %1").arg(file.errorString()));
    return qFromLittleEndian<qint32>(bytes);
}

QByteArray readBytes(QIODevice &file, qint32 count)
{
    if (count < 0 || count > file.size() - file.pos())
        throw Exception(QStringLiteral("The workspace file is damaged: an entry of %1 bytes does not fit.").arg(count));
    const QByteArray bytes = file.read(count);
    if (bytes.size() != count)
        throw Exception(QStringLiteral("The workspace file ends too early: %1").arg(file.errorString()));
    return bytes;
}

QString utf8Text(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

void writeInt32(QIODevice &file, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    file.write(bytes, 4);
}

void writeEntry(QIODevice &file, const QByteArray &bytes)
{
    writeInt32(file, qint32(bytes.size()));
    file.write(bytes);
}

void bindTranslation(TDBConnectionInfoList &databases)
{
    for (int i = 0; i < databases.Count(); ++i) {
        TConnectionAttrs *attrs = databases.GetItem(i)->ConnectionAttrs();
        attrs->OnTranslateConnectionAttrName = [](TConnectionParameter param, QString &name) {
            name = TForm1::TranslateConnectionAttrName(param);
        };
        attrs->TranslateConnectionAttrNames();
    }
}

} // namespace

TwzReportRepository *TForm1::CurrentRepository() const
{
    const int index = m_repositories->ItemIndex();
    return index >= 0 && index < m_repositories->Count() ? m_repositories->GetItem(index) : nullptr;
}

QString TForm1::WorkspaceFileName() const
{
    const QString folder = AppEnvironment().SettingsFolder;
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/tabulix.workspace");
}

QString TForm1::PreviousWorkspaceFileName(bool &IsOld) const
{
    const int previous = AppEnvironment().MajorVersion - 1;
    if (previous < 0)
        return QString();
    IsOld = previous < 6;
    return GetSettingsFolder(previous) + (IsOld ? QStringLiteral("/tabulix.dat") : QStringLiteral("/tabulix.workspace"));
}

void TForm1::SetDialogFoldersToExamples()
{
    OpenDlg->InitialDir = AppEnvironment().ExamplesFolder;
    SaveDlg->InitialDir = OpenDlg->InitialDir;
}

void TForm1::CheckMDBExampleRepository()
{
    // The example database is made by the build beside the example
    // templates; without it there is nothing to register.
    const QString database = AppEnvironment().ExamplesFolder + QStringLiteral("/tabulix.sqlite");
    if (!QFileInfo(database).isFile())
        return;
    const QString name = QStringLiteral("Tabulix Examples (SQLite)");
    if (!m_databases->AliasExists(name)) {
        TConnectionAttrs attrs;
        attrs.OnTranslateConnectionAttrName = [](TConnectionParameter param, QString &text) {
            text = TForm1::TranslateConnectionAttrName(param);
        };
        attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs.SetParamValue(cprName, name);
        attrs.SetParamValue(cprDatabase, database);
        if (!attrs.AttrByParam(cprReadOnly))
            attrs.Add(cprReadOnly, QString(), false, false, QStringLiteral("True"), QStringLiteral("True"),
                      QStringLiteral("False;True"), false, false);
        attrs.SetParamValue(cprDbKind, DbKindToName(dntFile));
        if (TConnectionAttr *kind = attrs.AttrByParam(cprDbKind))
            kind->SetIsCustom(true);
        attrs.TranslateConnectionAttrNames();
        attrs.SetModified(false);
        if (TDBConnectionInfo *entry = m_databases->Add(attrs))
            entry->SetName(name);
    }
    TwzReportRepository *repository =
        m_repositories->Add(QStringLiteral("Tabulix Examples - Reports Stored in Database"), name, rdstQuery,
                            QStringLiteral("select * from reports"), QStringLiteral("ReportContent"));
    if (repository)
        repository->SetKeyFieldNames(QStringLiteral("ID"));
}

void TForm1::LoadWorkspace()
{
    m_databases->SetMaxCount(Settings.DBHistoryCount);
    m_repositories->SetMaxCount(Settings.RepositoryCount);
    m_repositories->SetConnectionInfoList(m_databases.get());

    bool read = false;
    const QString current = WorkspaceFileName();
    if (!current.isEmpty() && QFileInfo(current).isFile()) {
        read = LoadWorkspaceFile(current, false, false);
    } else {
        bool isOld = false;
        const QString previous = PreviousWorkspaceFileName(isOld);
        if (!previous.isEmpty() && QFileInfo(previous).isFile() &&
            PromptMessage(GetLngText(133, QStringLiteral("A workspace from the previous version of the program is "
                                                         "found:\r\n\r\n%s\r\n\r\nDo you wish to import it?"))
                              .replace(QLatin1String("%s"), QDir::toNativeSeparators(previous)),
                          QString(), MB_YESNO, MB_ICONQUESTION) == IDYES)
            read = LoadWorkspaceFile(previous, isOld, false);
    }

    int index = -1;
    while (RepositoryWithoutDatabase(index))
        m_repositories->Delete(index);
    const QString examples = AppEnvironment().ExamplesFolder;
    if (m_repositories->Count() == 0 && !examples.isEmpty() && QFileInfo(examples).isDir()) {
        m_repositories->AddDirectory(examples, QStringLiteral("Tabulix Examples"), QStringLiteral("Tabulix Examples"),
                                     false);
        CheckMDBExampleRepository();
    }
    if (!read)
        SetDialogFoldersToExamples();
    m_databases->SetMaxCount(Settings.DBHistoryCount);
    m_repositories->SetMaxCount(Settings.RepositoryCount);
}

bool TForm1::LoadWorkspaceFile(const QString &FileName, bool IsOld, bool FromDbHistory)
{
    Q_UNUSED(FromDbHistory); // the registered-databases window reads the same way
    QFile file(FileName);
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot open the workspace file \"%1\": %2")
                                .arg(QDir::toNativeSeparators(FileName), file.errorString()));
        const qint32 headerLength = readInt32(file);
        if (headerLength < 0 || headerLength > kMaxWorkspaceCount) {
            SetDialogFoldersToExamples();
            return false;
        }
        readBytes(file, headerLength);
        const qint32 folders = readInt32(file);
        if (folders < 0 || folders > kMaxWorkspaceCount) {
            SetDialogFoldersToExamples();
            return false;
        }
        for (qint32 i = 0; i < folders; ++i) {
            const QString folder = utf8Text(readBytes(file, readInt32(file)));
            if (i == 0) {
                OpenDlg->InitialDir = folder;
                SaveDlg->InitialDir = folder;
            }
        }
        if (!file.atEnd()) {
            if (IsOld) {
                TwzDBInfoList legacy;
                legacy.SetMaxCount(Settings.DBHistoryCount);
                legacy.LoadFromStream(file);
                m_databases->Assign(&legacy);
            } else {
                TDBConnectionInfoList databases;
                databases.SetMaxCount(Settings.DBHistoryCount);
                databases.LoadFromStream(file);
                m_databases->Assign(&databases);
            }
            bindTranslation(*m_databases);
            if (IsOld) {
                QStringList lines = utf8Text(file.readAll()).split(u'\n');
                for (QString &line : lines)
                    if (line.endsWith(u'\r'))
                        line.chop(1);
                for (int i = int(lines.size()) - 1; i >= 0; --i)
                    if (lines[i].isEmpty() || !QFileInfo(lines[i]).isDir())
                        lines.removeAt(i);
                for (const QString &folder : lines) {
                    QString name = folder;
                    while (name.size() > 1 && (name.endsWith(u'/') || name.endsWith(u'\\')))
                        name.chop(1);
                    m_repositories->AddDirectory(folder, name, QString(), false);
                }
            } else {
                m_repositories->LoadFromStream(file);
                m_repositories->SetConnectionInfoList(m_databases.get());
            }
        }
        return true;
    } catch (const std::exception &e) {
        file.close();
        // What was read is written back at close; the file as it was stays
        // beside it.
        const QString backup = FileName + QStringLiteral(".bak");
        QFile::remove(backup);
        QFile::copy(FileName, backup);
        const auto *own = dynamic_cast<const Exception *>(&e);
        ShowErrorMessage(own ? own->message() : QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool TForm1::SaveWorkspace(const QString &FileName)
{
    // Written beside and renamed over the old file, so a failed write keeps
    // the previous workspace.
    // The workspace names databases and their users: it is readable by the
    // user alone, in a folder only the user enters.
    MakePrivateFolder(QFileInfo(FileName).absolutePath());
    QSaveFile file(FileName);
    QString error;
    try {
        if (file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            const QByteArray header = QByteArrayLiteral("TBX") + AppEnvironment().VersionText.toUtf8();
            writeInt32(file, qint32(header.size()));
            file.write(header);
            writeInt32(file, 1);
            writeEntry(file, OpenDlg->InitialDir.toUtf8());
            m_databases->SaveToStream(file);
            m_repositories->SaveToStream(file);
            if (file.commit())
                return true;
        }
        error = file.errorString();
    } catch (const Exception &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    file.cancelWriting();
    ShowErrorMessage(QStringLiteral("The workspace could not be saved to \"%1\": %2")
                         .arg(QDir::toNativeSeparators(FileName), error));
    return false;
}

bool TForm1::RepositoryWithoutDatabase(int &ReposIndex) const
{
    for (int i = 0; i < m_repositories->Count(); ++i) {
        const QString name = m_repositories->GetItem(i)->DBConnectionInfoName();
        if (!name.isEmpty() && !m_databases->AliasExists(name)) {
            ReposIndex = i;
            return true;
        }
    }
    return false;
}

TChangeReportFolderOrFileType TForm1::ShowReposDirDialog(const QString &RepositoryName, bool FolderMode,
                                                         QString &FolderOrFile, QString &Alias)
{
    return tabulix::ShowReposDirDialog(this, RepositoryName, !FolderMode, FolderOrFile, Alias, m_databases.get(),
                                       OpenDlg, DirDlg);
}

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
        if (info->DBKind() != dntFile || QFileInfo::exists(target))
            return crftNone;
    }

    QString alias = connection;
    const TChangeReportFolderOrFileType answer = ShowReposDirDialog(repo->Name(), folderMode, target, alias);
    if (answer == crftChange && info) {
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

bool TForm1::SetRepository(const QString &Value)
{
    int i = -1;
    for (int k = m_repositories->Count() - 1; k >= 0; --k)
        if (m_repositories->GetItem(k)->Name().compare(Value, Qt::CaseInsensitive) == 0) {
            i = k;
            break;
        }
    const int c = m_repositories->ItemIndex();
    if (i == c) {
        RefreshBtnClick(m_buttons.value(QStringLiteral("RefreshBtn")));
        return true;
    }
    switch (CheckRepositoryFolderOrFile(i)) {
    case crftDelete:
        i = -1;
        break;
    case crftCancel:
        return false;
    default:
        break;
    }
    if (i == -1) {
        Command(QStringLiteral("NExplore"))->setEnabled(false);
        ChangeRepository(Value, QString());
        return true;
    }
    // The repositories keep the order of the way back and forward.
    if (c >= 0 && i < c - 1)
        m_repositories->MoveItem(i, c - 1);
    else if (c >= 0 && i > c + 1)
        m_repositories->MoveItem(i, c + 1);
    const int chosen = m_repositories->IndexOfName(Value);
    ChangeRepository(Value, chosen >= 0 ? m_repositories->GetItem(chosen)->DBConnectionInfoName() : QString());
    const TwzReportRepository *now = CurrentRepository();
    Command(QStringLiteral("NExplore"))->setEnabled(now && now->IsFolder());
    return true;
}

void TForm1::SetDirectory(const QString &DirName, const QString &RepositoryName, const QString &DbName)
{
    const TwzReportRepository *current = CurrentRepository();
    if (current && m_repositories->IndexOfDirectory(DirName) == m_repositories->ItemIndex()) {
        RefreshBtnClick(m_buttons.value(QStringLiteral("RefreshBtn")));
        return;
    }
    ChangeDir(DirName, RepositoryName, DbName);
    Command(QStringLiteral("NExplore"))->setEnabled(true);
}

void TForm1::PrepareRepositorySwitch()
{
    CheckReportToSave(false);
    CloseDS();
    m_report.reset();
    DescrMemo->clear();
    DSMemo->clear();
    ReportMemo->clear();
    DSCombo->setCurrentIndex(-1);
    DSCombo->setEditText(QString());
    ParamEdit->clear();
    NewReport();
    Pages->setCurrentIndex(0);
}

void TForm1::FinishRepositorySwitch(int Previous)
{
    if (m_repositories->ItemIndex() != Previous)
        FPrevReportRepositoryItemIndex = Previous;
    const TwzReportRepository *repo = CurrentRepository();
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
    for (const char *name : {"Label14", "Label15", "Label6", "Label17", "Label19", "Label21", "Label23"})
        if (auto *label = findChild<QLabel *>(QString::fromLatin1(name)))
            label->hide();
    const int previous = m_repositories->ItemIndex();
    m_repositories->SetItemIndex(m_repositories->IndexOfName(RepositoryName));
    FinishRepositorySwitch(previous);
}

const TwzReportDescr *TForm1::RowDescr(int Row) const
{
    if (Row < Grid->FixedRows() || Row >= Grid->RowCount())
        return nullptr;
    const auto *descr = qobject_cast<TwzReportDescrObj *>(Grid->Objects(0, Row).value<QObject *>());
    return descr ? &descr->ReportDescr : nullptr;
}

int TForm1::SelectedRow() const
{
    return Grid->Row();
}

QString TForm1::GetRepFileName(int Row) const
{
    const TwzReportRepository *repo = CurrentRepository();
    const TwzReportDescr *descr = RowDescr(Row);
    if (!repo || !repo->IsFolder() || repo->IsEmpty() || !descr)
        return QString();
    // File names differ by case here: a report's own extension in any case
    // is kept, so that the name always finds the file.
    const QFileInfo file(descr->FileName);
    const QString suffix = file.suffix().toLower();
    if (suffix == QLatin1String("dtt") || suffix == QLatin1String("stt"))
        return file.fileName();
    return file.completeBaseName() + (descr->IsStatic ? QStringLiteral(".stt") : QStringLiteral(".dtt"));
}

namespace {

// What finds a row again after the list was read anew: the file name in a
// folder repository, the key values in a database one.
QString RowKey(const TForm1 &form, int Row)
{
    if (const TwzReportDescr *descr = form.RowDescr(Row))
        return descr->FileName.isEmpty() ? descr->KeyFieldValues : QFileInfo(descr->FileName).fileName();
    return QString();
}

} // namespace

bool TForm1::RefreshRepository(bool Rescan)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const Qt::CursorShape cursor = ScreenCursor();
    BeginTaskbarProgress();
    const int topRow = Grid->TopRow();
    const QString selected = Grid->RowCount() > Grid->FixedRows() ? RowKey(*this, Grid->Row()) : QString();
    m_refreshing = true;

    m_rowDescrs.clear();
    Grid->SetRowCount(Grid->FixedRows() + 1);
    Grid->ClearRows(Grid->FixedRows(), 1);
    for (int col = 0; col < Grid->ColCount(); ++col)
        Grid->SetObjects(col, Grid->FixedRows(), QVariant());
    Grid->SetDefaultRowHeight(QFontMetrics(Grid->font()).height() + 3 + (Grid->Options() & goHorzLine ? 1 : 0));
    Grid->AutoadjustColWidths(-1);

    TwzReportRepository *repo = CurrentRepository();
    bool loadSelected = false;
    if (repo) {
        TwzReportDescrs reports;
        try {
            reports = repo->GetReportList(Rescan);
        } catch (const Exception &e) {
            ShowErrorMessage(e.message());
        }
        SetGridTitles(repo);
        Grid->SetRowCount(std::max(2, int(reports.size()) + 1));
        Grid->ClearRows(1, 1);
        for (int k = 0; k < reports.size(); ++k) {
            const TwzReportDescr &report = reports[k];
            const int row = k + 1;
            int col = 1;
            if (!report.KeyFieldValues.isEmpty()) {
                for (const QString &value : SplitKeyFieldValues(report.KeyFieldValues))
                    Grid->SetCells(col++, row, value);
            } else {
                const QFileInfo file(report.FileName);
                Grid->SetCells(col++, row, Settings.ShowExtension ? file.fileName() : file.completeBaseName());
            }
            Grid->SetCells(Grid->ColCount() - 1, row, report.Description);
            Grid->SetCells(0, row, report.IsStatic ? QStringLiteral("stt") : QStringLiteral("dtt"));
            m_rowDescrs.push_back(std::unique_ptr<TwzReportDescrObj>(TwzReportDescrObj::ReportDescrToObj(report)));
            Grid->SetObjects(0, row, QVariant::fromValue<QObject *>(m_rowDescrs.back().get()));
        }
        if (Grid->SortItems().isEmpty()) {
            Grid->SortBy(QStringLiteral("0"));
            Grid->FocusCell(Grid->Col() >= 0 ? Grid->Col() : 1, 1, true);
        } else {
            Grid->Sort();
        }
        RefreshGrid();
        UpdateCountText(elapsed.elapsed());
        loadSelected = selected.isEmpty() || !SearchFile(selected);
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
        for (TwzSynEdit *editor : {static_cast<TwzSynEdit *>(DescrMemo), static_cast<TwzSynEdit *>(DSMemo), ReportMemo}) {
            editor->clear();
            editor->setModified(false);
        }
        DSCombo->SetModified(false);
        if (DesignTab() != 0)
            SetDesignTab(0);
    } else if (loadSelected) {
        UpdateReportData(Grid->Row(), 0, false);
    }
    for (const char *name : {"OpenDSBtn", "OpenDSGRWBtn"})
        if (QWidget *button = findChild<QWidget *>(QString::fromLatin1(name)))
            button->setEnabled(!empty && button->isEnabled());
    for (const char *name : {"NDelete", "NRename", "NFindRep", "NFindRepNext", "NDuplicate", "NPreview", "NEmail",
                             "NSaveAs", "NSave", "NEditGridwiseTool"})
        if (empty)
            Command(QString::fromLatin1(name))->setEnabled(false);

    Grid->SetAcceptFiles(repo != nullptr);
    SetHint(Grid, repo ? QStringLiteral("|") + GetLngText(159, QStringLiteral("You can drag files here")) : QString());
    EndTaskbarProgress(cursor);
    return true;
}

bool TForm1::SearchFile(const QString &FileName)
{
    for (int row = 1; row < Grid->RowCount(); ++row) {
        if (RowKey(*this, row).compare(FileName, Qt::CaseInsensitive) != 0
            && GetRepFileName(row).compare(FileName, Qt::CaseInsensitive) != 0)
            continue;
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

bool TForm1::CheckReportToSave(bool CanCancel)
{
    // Templates are not edited in this window yet, so none waits to be saved.
    Q_UNUSED(CanCancel);
    return true;
}

void TForm1::UpdateBackForwardButtons()
{
    // The way back and forward through the repositories comes with the
    // navigation commands.
}

} // namespace tabulix
