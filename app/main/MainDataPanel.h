#pragma once

// The data-source panel above the main window's SQL editor: the report's
// database chosen from the registered list or through the open-data-source
// dialog (or the wizard's while the wizard shows), what it is (an SQL query,
// a table, an XML description), the table name, the query parameters, and
// the buttons that open the data and hand it to the sibling program. The
// window gives it the report, the SQL editor, the registered databases and
// the steps of its own that follow a changed data source.

#include "app/main/DesignTab.h"
#include "app/main/WindowTools.h"

#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QObject;
class QRadioButton;
class QWidget;
class QsciLexer;

namespace tabulix {

class MainDataSheet;
class TConnectionAttrs;
class TDBConnectionInfoList;
class TSQLEdit;
class TWZCombobox;
class TWZReport;
class TwzPanel;
class TwzParamList;
class TwzReportDataOptions;
class TwzSoftButton;
struct TMainSettings;
struct TOpenDataSourceContext;

// What the panel needs of the window: the report, the design tab and the
// SQL editor and the sheets below the panel.
class IDataPanelWindow {
public:
    virtual TWZReport *Report() const = 0;
    virtual TDesignTab DesignTab() const = 0;
    // The SQL editor and its SQL highlighting (made after the panel); a
    // text put into the editor as the user's own.
    virtual TSQLEdit *SqlEditor() const = 0;
    virtual QsciLexer *SqlEditorLexer() const = 0;
    virtual void LoadSqlEditorText(const QString &Text) = 0;
    // The data sheet is the one shown; either sheet shown.
    virtual bool DataSheetShown() const = 0;
    virtual void ShowDataSheet(bool Data) = 0;
    // The report was changed here: Save is offered.
    virtual void OfferSave() = 0;
    // The query parameters dialog on a copy of the report's parameters;
    // true on OK with the edited list in Params.
    virtual bool ShowSQLParamsDialog(const QString &SQLText, TwzParamList &Params) = 0;
    // The report's data handed to the sibling program.
    virtual void OpenInGridwise() = 0;

protected:
    ~IDataPanelWindow() = default;
};

// Where the panel's databases and tables come from: the registered
// databases, the open-data-source dialog and the new-report wizard.
class IDataPanelSources {
public:
    // The tables of a registered database; an error leaves Error set.
    virtual QStringList GetTableListByDBIndex(int Index, QString &Error) = 0;
    // Offers a schema for a text table without one; false when cancelled.
    virtual bool CheckCreateNewSchema(const TConnectionAttrs &Attrs, const QString &TblName, bool IsWizard) = 0;
    // What the open-data-source dialog needs of the window.
    virtual TOpenDataSourceContext OpenDataSourceContext() = 0;
    // The table names of completion are read again.
    virtual void TableNamesChanged() = 0;
    // The wizard shows: a chosen database goes to its panel.
    virtual bool WizardShowing() const = 0;
    virtual TWZCombobox *WizardDSCombo() const = 0;
    virtual void WizardSelectDB(const TConnectionAttrs &Attrs, const QString &Text, bool HasText) = 0;
    virtual void WizardUpdateDatabases() = 0;
    // The user typed this SQL in the window's editor.
    virtual void SqlTyped(const QString &Sql) = 0;

protected:
    ~IDataPanelSources() = default;
};

class MainDataPanel {
public:
    // The panel's controls, named as the window names them.
    struct TControls {
        TwzPanel *DSPanel = nullptr;
        QLabel *DatabaseLabel = nullptr;
        QLabel *DatasetLabel = nullptr;
        TWZCombobox *DSCombo = nullptr;
        TwzSoftButton *DSComboBtn = nullptr;
        TwzSoftButton *OpenDSBtn = nullptr;
        TwzSoftButton *OpenDSGRWBtn = nullptr;
        QLabel *LblInterface = nullptr;
        QLabel *LblDriver = nullptr;
        QLabel *LblUserName = nullptr;
        QRadioButton *RBtnQuery = nullptr;
        QRadioButton *RBtnTable = nullptr;
        QRadioButton *RBtnXml = nullptr;
        // The caption before the parameters or the table name.
        QLabel *Label1 = nullptr;
        QLineEdit *ParamEdit = nullptr;
        TwzSoftButton *ParamEditBtn = nullptr;
        TWZCombobox *CmbTableName = nullptr;
    };

    // Window is the window the panel and its questions belong to.
    MainDataPanel(TMainSettings &settings, TDBConnectionInfoList &databases, MainDataSheet &sheet, IWindowTools &tools,
                  IDataPanelWindow &window, IDataPanelSources &sources, QWidget *Window);
    ~MainDataPanel();

    // Builds the panel's controls into a panel of their own.
    TwzPanel *Build(QWidget *Parent);
    const TControls &Controls() const { return m_controls; }

    // Applies a chosen database to the panel, or to the wizard's while the
    // wizard shows.
    void SelectDB(const TConnectionAttrs &ConnectionAttrs);
    // Refills the database combo with the registered names, keeping its text
    // selected when it is still there.
    void UpdateMRUDBList();
    // Selects the database of the attributes in the database combo,
    // registering it when no registered database matches; its index.
    int CheckAddAndSelectMruDb(const TConnectionAttrs &Attrs);
    // The database chosen in the combo, and its index among the registered
    // ones (-1 for none).
    QString DatabaseName() const;
    int DatabaseIndex() const;
    // The interface, driver and user of the chosen database beside the
    // combo; cleared when none is chosen and ClearWithoutDatabase is set.
    void ShowDatabaseInfo(bool ClearWithoutDatabase);
    // The table name typed or chosen.
    QString TableName() const;
    // The report's query parameters as "NAME(Type);...".
    void UpdateParams();
    // The buttons follow the chosen database: no parameters and no sibling
    // program for a folder of files.
    void CheckDbControlsStatus();

    // The report takes the panel's database and dataset (on the
    // data-source tab); the data closes.
    void DSChanged();
    // The chosen database changed: its table list is forgotten.
    void DBChanged();
    // The Query / Table / XML choice: the controls and sheets that follow
    // it; with a sender (the user's click) the report takes the kind.
    void DatasetKindClick(QObject *Sender);
    // Shows the dataset kind of the report's data; the controls follow
    // unless only the design tab changed.
    void LoadDatasetKind(const TwzReportDataOptions &Data, bool PageChange);
    // Puts the report's dataset text into the table combo or the SQL
    // editor, the editor highlighting XML or SQL.
    void LoadDatasetText(const TwzReportDataOptions &Data);

    // The SQL editor's text differs from the report's dataset: edited, or
    // marked so by a change of the dataset kind (the editor itself can only
    // be marked unmodified).
    bool DSMemoModified() const;
    // The panel's database, table or dataset text was changed by the user.
    bool Modified() const;
    // The combos and the dataset text hold nothing unsaved.
    void MarkSaved();
    // No report stands behind the panel.
    void Clear();

    // The open-data-source dialog started on the registered database named
    // Current (empty or unknown: on the interface used last); true when the
    // user confirmed, with Attrs the result.
    bool OpenDataSourceOn(const QString &Current, QWidget *Owner, TConnectionAttrs &Attrs);

private:
    void DSComboChange();
    void DSComboBtnClick();
    void ParamEditBtnClick();
    void CmbTableNameDropDown();
    // The SQL editor highlights XML for a folder of files, else SQL.
    void UseXmlLexer(bool Xml);
    // Notes when the user empties the SQL editor (connected once).
    void WatchSqlEditor();

    TMainSettings &m_settings;
    TDBConnectionInfoList &m_databases;
    MainDataSheet &m_sheet;
    IWindowTools &m_tools;
    IDataPanelWindow &m_window;
    IDataPanelSources &m_sources;
    QWidget *m_owner;
    TControls m_controls;
    QLabel *m_databaseCaption = nullptr;
    QLabel *m_kindCaption = nullptr;
    QsciLexer *m_xmlLexer = nullptr;
    bool m_dsMemoMarked = false;
    bool m_textSheetShown = true;
    bool m_sqlEditorWatched = false;
    // The editor's statement is the user's own: the document put none there,
    // or the user emptied the editor since. Editing part of a document's
    // statement leaves the rest the document's.
    bool m_sqlEditorTextOwn = true;
};

} // namespace tabulix
