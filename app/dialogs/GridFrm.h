#pragma once

// One window for four purposes: the list of registered databases, the list
// of registered repositories, the property sheet of one registered database
// (to view or to edit) and the comparison of an alias's registered
// parameters with newly given ones. The lists change the main window's
// collections in place.

#include "wzcommon/dataaccess/wzDBConnection.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace tabulix {

class TCellParams;
class TDBConnectionInfo;
class TDBConnectionInfoList;
class TWZButton;
class TWZDirDialog;
class TWZOpenDialog;
class TWZSaveDialog;
class TwzReportRepositoryList;
class TwzStringGrid;

enum TGridFrmInfoType {
    gfitDatabases,
    gfitRepositories,
    gfitRepositoryView,
    gfitRepositoryEdit,
    gfitDatabaseView,
    gfitDatabaseEdit,
    gfitDatabaseCompare,
    gfitNone
};

// What the window needs of the main window.
struct TGridFrmContext {
    TDBConnectionInfoList *Databases = nullptr;
    TwzReportRepositoryList *Repositories = nullptr;
    bool AdoAvailable = true;
    bool BdeAvailable = true;
    bool IBClientAvailable = true;
    // The current repository's name; empty when none is current.
    std::function<QString()> CurrentRepositoryName;
    // Leaves the current repository so that none is current.
    std::function<void()> LeaveCurrentRepository;
    // The current repository was renamed: the caption follows.
    std::function<void(const QString &NewName)> CurrentRepositoryRenamed;
    // The registered databases changed: the database box is refilled.
    std::function<void()> DatabasesChanged;
    // Whether the registered database of the index is connected.
    std::function<bool(int Index)> IsConnected;
    // Erases every stored database password.
    std::function<void()> ClearPasswords;
    // Tests a connection (reports its own failures).
    std::function<bool(TConnectionAttrs &Attrs)> CheckConnect;
    // Exports a text grid under a title.
    std::function<void(TwzStringGrid *Grid, const QString &Title)> ExportGrid;
    // The workspace: its file, writer, reader (current format, from this
    // window), the first repository whose database is gone, and the start-up
    // opening of the repositories.
    std::function<QString()> WorkspaceFileName;
    std::function<bool(const QString &FileName)> SaveWorkspace;
    std::function<bool(const QString &FileName)> LoadWorkspace;
    std::function<bool(int &ReposIndex)> RepositoryWithoutDatabase;
    std::function<void()> InitRepositories;
    // A preview window is open.
    std::function<bool()> PreviewOpen;
    // The keys held down now.
    std::function<Qt::KeyboardModifiers()> HeldModifiers;
    // The main window's shared file and folder dialogs.
    TWZOpenDialog *OpenDlg = nullptr;
    TWZSaveDialog *SaveDlg = nullptr;
    TWZDirDialog *DirDlg = nullptr;
    // The font of the column titles, "Name; Size; Styles; #RRGGBB".
    QString ColHdrsFont;
};

class TGridFrm : public QDialog {
    Q_OBJECT
public:
    explicit TGridFrm(QWidget *owner, TGridFrmContext context);
    ~TGridFrm() override;

    bool DbActiveConnect = false;
    TGridFrmInfoType InfoType = gfitNone;
    TConnectionAttrs *ConnectionAttrs = nullptr;

    // The lists: caption, columns, buttons and the workspace bar.
    void SetupList(TGridFrmInfoType Type);
    // The property sheet of the text's "key TAB value" lines.
    void SetupProperties(const QString &Text, bool Editable, const TConnectionAttrs &Attrs);
    // The comparison of the alias's registered parameters with new ones.
    void SetupComparison(const QString &Alias, const TConnectionAttrDiffs &Diffs);

    void UpdateDBInfo();
    void GetRowActions(int Row, bool &CanDelete, bool &CanClone, bool &CanRename, bool &CanEdit, bool &CanShowDetails);
    void UpdateActionButtons();
    // The property sheet of a registered database; true when an edit was
    // applied.
    bool ShowConnectionDetails(TDBConnectionInfo *Info, bool Editable);
    void ApplyPropertyGrid();

    void CopyBtnClick();
    void ExportBtnClick();
    void DelBtnClick();
    void RenameBtnClick(bool Clone);
    void InfoBtnClick(bool Edit);
    void HelpBtnClick();
    void ClearPswBtnClick();
    void CheckConnectBtnClick();
    void BtnWorkspaceExportClick();
    void BtnWorkspaceImportClick();
    void GridEditButtonClick();

    // The entry index of a list row ("#" less one); -1 for none.
    int EntryIndexOfRow(int Row) const;
    // Makes a row current with its second column selected.
    void SelectRow(int Row);

    TwzStringGrid *Grid = nullptr;
    QWidget *Panel1 = nullptr;
    QToolButton *CopyBtn = nullptr;
    QToolButton *ExportBtn = nullptr;
    QToolButton *DelBtn = nullptr;
    QToolButton *RenameBtn = nullptr;
    QToolButton *CloneBtn = nullptr;
    QToolButton *InfoBtn = nullptr;
    QToolButton *EditBtn = nullptr;
    QToolButton *HelpBtn = nullptr;
    TWZButton *ClearPswBtn = nullptr;
    TWZButton *CheckConnectBtn = nullptr;
    QLabel *Label2 = nullptr;
    QWidget *FilePanel = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QToolButton *BtnWorkspaceImport = nullptr;
    QToolButton *BtnWorkspaceExport = nullptr;
    QWidget *pnlButtons = nullptr;
    TWZButton *OKBtn = nullptr;
    TWZButton *CancelBtn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void LayoutControls();
    bool IsList() const { return InfoType == gfitDatabases || InfoType == gfitRepositories; }
    void GridGetCellParams(int ACol, int ARow, TCellParams &Params);
    void GridSelectCell(int ACol, int ARow, bool &CanSelect);
    void GridShowEditor(int ACol, int ARow, bool &CanShow);
    bool RowNameEmpty(int Row) const;
    void RemoveRepository(int Index);
    void FillDatabaseRow(int Row, int Index);
    void FillRepositoryRow(int Row, int Index);
    void FitDrawnColumns();
    // Widens the property sheet's first column to its captions as drawn.
    void FitCaptionColumn();
    void Guarded(const std::function<void()> &Handler);

    TGridFrmContext m_context;
    // Grid events of the sheet are ignored while it is filled.
    bool m_filling = false;
};

bool ShowDatabasesGrid(QWidget *Owner, const TGridFrmContext &Context);
bool ShowRepositoriesGrid(QWidget *Owner, const TGridFrmContext &Context);
// The property sheet; true when it was editable and the user applied
// changes, Attrs then holding the edited values.
bool ShowConnectionProperties(QWidget *Owner, const QString &Text, bool Editable, TConnectionAttrs &Attrs,
                              const TGridFrmContext &Context = {});
// The comparison; true when the user answers Yes.
bool ShowConnectionDifferences(QWidget *Owner, const QString &Alias, const TConnectionAttrDiffs &Diffs,
                               const TGridFrmContext &Context = {});

} // namespace tabulix
