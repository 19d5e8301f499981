#pragma once

// The "Open Data Source" dialog: one place where a data source is described
// through one of the data-access interfaces (a database, a data file, a
// folder of tables, an alias or ODBC data source, a connection string or a
// folder of the file system), checked and returned as connection
// attributes, with candidate connection strings and blank database files at
// hand.

#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QAction;
class QGroupBox;
class QRadioButton;
class QSplitter;
class QStatusBar;
class QTabBar;
class QComboBox;

namespace tabulix {

class TWZButton;
class TWZCombobox;
class TWZDirDialog;
class TWZListBox;
class TWZOpenDialog;
class TWZSaveDialog;
class TwzButtonGroup;
class TwzPopupButton;
class TwzSoftButton;
class TwzStringGrid;

// What the dialog needs of the window that opens it. Everything left empty
// falls back to the program's own dialogs and services.
struct TOpenDataSourceContext {
    // The registered connections: alias names, proposals and the lists of
    // registered files, folders and connection strings.
    const TDBConnectionInfoList *Databases = nullptr;
    // The shared file and folder dialogs; the dialog makes its own without.
    TWZOpenDialog *OpenDlg = nullptr;
    TWZSaveDialog *SaveDlg = nullptr;
    TWZDirDialog *DirDlg = nullptr;
    // Which data-access interfaces this machine offers.
    bool AdoAvailable = true;
    bool BdeAvailable = true;
    bool IBClientAvailable = true;
    // Aliases the program made for itself while opening files; never offered.
    QStringList TemporaryBdeAliases;
    // The connection test of the main window (asks for a login, reports
    // its own failures); without it the dialog offers no Test.
    std::function<bool(TConnectionAttrs &Attrs)> CheckConnect;
    // The login question while a blank database is created.
    TOnGetConnectionParamsEvent GetConnectionParams;
    // The main window's question for an ADO connection string; false when
    // cancelled.
    std::function<bool(QString &ConnectionString)> GetUserADOConnectionString;
    // Shows how the attributes differ from the registered connection of the
    // alias; true when the user goes on.
    std::function<bool(const QString &Alias, const TConnectionAttrDiffs &Diffs)> ShowConnectionDifferences;
};

class TOpenFrm : public QDialog {
    Q_OBJECT
public:
    explicit TOpenFrm(QWidget *owner = nullptr, TOpenDataSourceContext context = {});
    ~TOpenFrm() override;

    // The design size; the window is never made smaller.
    int FMinWidth = 0;
    int FMinHeight = 0;
    bool FDSModified = false;
    bool NeedOpenDS = true;
    bool NeedRegisterDB = true;
    std::unique_ptr<TConnectionAttrs> aConnectionAttrs;

    // Fills the dialog as the caller asks (the steps before it runs modally).
    void Prepare(TDbKind SelectedDBKind, bool OpenDS, bool ViewOnly, const TConnectionAttrs &ConnectionAttrs,
                 const QString &DBName, quint8 Tab, const TDbEngines &DbEngines, quint8 Tabs, bool RegisterDB,
                 bool LockInterface);
    // What a confirmed dialog hands back; the interface and the kind are
    // remembered for the next time.
    void TakeResult(TConnectionAttrs &ConnectionAttrs, QString &DBName, quint8 &Tab) const;

    // The interface buttons, rebuilt for the interfaces offered.
    void SetInterfaces(const TDbEngines &Engines);
    const TDbEngines &Interfaces() const { return m_engines; }

    void ApplyConnectionAttrs(TDbKind SelectedDBKind, const TConnectionAttrs &ConnectionAttrs, const QString &DBName);
    void BuildConnectionAttrs();
    bool CheckConnectionAttrs(bool AllowEmptyName, QString &Message, QWidget *&FocusControl);
    TDbEngine SelectedDbEngine() const;
    void FillDataSourceList();
    void FillDriverList();
    void FillConParamsGrid(TDBDrv Driver, bool Reinitialize);
    // Fits the key column to its captions at the grid's width, the values
    // taking the rest.
    void FitConParamsColumns();
    void DetectDriver();
    void FillFileList();
    void FillFolderList();
    void FillConnectionStringList();
    void UpdateButtons();
    void UpdateConStrButtons();
    void UpdateAliasEnabled();
    // The status bar: what keeps the data source from being opened, or the
    // description of the interface when nothing does.
    void ShowCheckResult(const QString &Problem);
    // The check box of the choice shown, by its kind (File for none).
    TDbKind CheckedKind() const;
    // Whether the radio choices (ADO, the alias table) are shown.
    bool RadioPanelShown() const;

    // Handlers.
    void PagesChange();
    void ADOBtnClick(QObject *Sender);
    void DSBtnClick(QObject *Sender);
    void PathEditChange(QObject *Sender);
    void PathEditEnter(QObject *Sender);
    void DrvComboChange();
    void LstDBTypeChange();
    void CmbAliasChange();
    void OKBtnClick(QObject *Sender);
    void FileComboBtnClick();
    void FolderComboBtnClick();
    void ODBCDSBtnClick();
    void grdConParamsEditButtonClick();
    void DbTypeSplitterMoved();
    void AliasMakeConStrBtnClick(QObject *Sender);
    void ConStringComboBtnClick();
    void CreateDbBtnClick();
    void NAccessClick(int Tag);
    // Creates the file and puts it into the dialog; false (reported) when it
    // could not be made or a question was cancelled.
    bool CreateBlankDatabase(const QString &FileName, TDBDrv Driver, const QString &VendorLib);
    // Lays the data-source area out for the interface and the choice.
    void Relayout();

    QTabBar *Pages = nullptr;
    QWidget *TabArea = nullptr;
    TwzButtonGroup *GrpInterface = nullptr;
    QLabel *LblInterface = nullptr;
    QGroupBox *GrpDS = nullptr;
    QWidget *DSPages = nullptr;
    QSplitter *DbTypeSplitter = nullptr;
    QWidget *TabDBType = nullptr;
    QLabel *LblDBType = nullptr;
    TWZListBox *LstDBType = nullptr;
    QWidget *TabConParams = nullptr;
    QLabel *LblConParams = nullptr;
    TwzStringGrid *grdConParams = nullptr;
    QWidget *PnlConParams = nullptr;
    TwzSoftButton *CreateDbBtn = nullptr;
    QWidget *PnlDbParams = nullptr;
    QRadioButton *DSBtn = nullptr;
    TWZCombobox *PathEdit = nullptr;
    TwzSoftButton *ODBCDSBtn = nullptr;
    TwzSoftButton *AliasMakeConStrBtn = nullptr;
    QRadioButton *FileBtn = nullptr;
    TWZCombobox *FileCombo = nullptr;
    TwzSoftButton *FileComboBtn = nullptr;
    TwzPopupButton *CreateFileDBBtn = nullptr;
    QMenu *FileDbPopup = nullptr;
    QAction *NAccess = nullptr;
    QAction *NUDL = nullptr;
    QAction *NIB = nullptr;
    QAction *NFB = nullptr;
    TwzSoftButton *FileMakeConStrBtn = nullptr;
    QRadioButton *FolderBtn = nullptr;
    TWZCombobox *FolderCombo = nullptr;
    TwzSoftButton *FolderComboBtn = nullptr;
    TwzSoftButton *FolderMakeConStrBtn = nullptr;
    QRadioButton *ConStringBtn = nullptr;
    TWZCombobox *ConStringCombo = nullptr;
    TwzSoftButton *ConStringComboBtn = nullptr;
    QLabel *LblDriver = nullptr;
    QComboBox *DrvCombo = nullptr;
    QGroupBox *GrpDbAlias = nullptr;
    QLabel *LblAlias = nullptr;
    TWZCombobox *CmbAlias = nullptr;
    QLabel *LblFile = nullptr;
    TWZButton *OKBtn = nullptr;
    TWZButton *CheckConnectBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    TWZButton *HelpBtn = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    // The left margin of the radios; the stacking of the choices follows it.
    static constexpr int RadioMargin = 8;
    // The alias box was edited by the user.
    bool AliasModified() const;
    void SetAliasModified(bool on);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildControls();
    void ApplyTexts();
    void WireHandlers();
    // Runs a handler; a failure is shown and the dialog carries on.
    void Guard(const std::function<void()> &handler);
    void StackRadioChoices();
    void LayoutRadioPanel();
    QRadioButton *CheckedRadio() const;
    QWidget *BoxOf(QRadioButton *radio) const;
    void SetAliasText(const QString &text);
    QString AliasProposal(TDBDrv drv) const;
    void ProposeAlias(const QString &proposal);
    void GridEdited();
    QString GridValue(const QString &keyName) const;
    int GridRowOf(const QString &keyName) const;
    void SetDbTypeSelection(const QString &displayName);
    QString SelectedDbType() const;
    TDBDrv ConParamsDriver() const;
    TWZOpenDialog *OpenDialog();
    TWZSaveDialog *SaveDialog();
    TWZDirDialog *DirDialog();
    void NoteChosenFile(const QString &fileName);
    bool AskConnectionDifferences(const QString &alias, const TConnectionAttrDiffs &diffs);
    bool RunCheckConnect(TConnectionAttrs &attrs);
    QString ChooseVendorLibrary(const QString &typeName);
    QString SQLiteVendorLib();

    TOpenDataSourceContext m_context;
    TDbEngines m_engines;
    int m_engineIndex = -1;
    // The choice the driver box belongs to and follows in the tab order
    // (the file choice leaves it as it was).
    QRadioButton *m_driverAnchor = nullptr;
    bool m_filling = false;
    bool m_aliasFilling = false;
    bool m_shownOnce = false;
    bool m_fittingColumns = false;
    // The attributes as the dialog opened on them, and whether the user
    // chose or edited anything since (a choice may leave them as they were).
    QString m_openedOn;
    bool m_userActed = false;
    // The client library a registered connection brought into the grid.
    QString m_foreignVendorLib;
    QString AttrsSnapshot() const;
    std::unique_ptr<TWZOpenDialog> m_ownOpenDlg;
    std::unique_ptr<TWZSaveDialog> m_ownSaveDlg;
    std::unique_ptr<TWZDirDialog> m_ownDirDlg;
};

// Attributes of no interface get the one used last (ADO for the alias table
// where it is missing).
void PrepareOpenDataSourceAttrs(TConnectionAttrs &ConnectionAttrs, bool BdeAvailable);

// The dialog run modally. True when the user confirmed; then ConnectionAttrs
// receives a copy of the dialog's attributes, DBName the database text
// (database tab) or the trimmed file (file tabs) and Tab the active tab.
// Tabs: bit 0 Database, bit 1 Action File, bit 2 Report File. A handler of
// the prompt seam answers as "OpenDataSource" in the dialog's place (IDOK
// keeps everything as it came).
bool ShowOpenDataSource(QWidget *Owner, TDbKind SelectedDBKind, bool OpenDS, bool ViewOnly,
                        TConnectionAttrs &ConnectionAttrs, QString &DBName, quint8 &Tab, const TDbEngines &DbEngines,
                        quint8 Tabs, bool NeedRegisterDB, bool LockInterface,
                        const TOpenDataSourceContext &Context = {});

} // namespace tabulix
