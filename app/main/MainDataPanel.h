#pragma once

// The data-source panel above the main window's SQL editor: the report's
// database chosen from the registered list or through the open-data-source
// dialog (or the wizard's while the wizard shows), what it is (an SQL query,
// a table, an XML description), the table name, the query parameters, and
// the buttons that open the data and hand it to the sibling program. The
// window gives it the report, the SQL editor, the registered databases and
// the steps of its own that follow a changed data source.

#include "app/main/DesignTab.h"

#include <QImage>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QObject;
class QRadioButton;
class QWidget;
class QsciLexer;

namespace tabulix {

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

    struct THost {
        // The window the panel and its questions belong to.
        QWidget *Window = nullptr;
        std::function<TWZReport *()> Report;
        // Runs a handler; a failure is shown and the window carries on.
        std::function<void(const std::function<void()> &)> Guarded;
        // Gives a tool button of the window its name and look; a glyph of
        // the style's standard icons.
        std::function<void(TwzSoftButton *Button, const QString &Name)> BindButton;
        std::function<QImage(int Icon)> StandardGlyph;
        // The design tab shown.
        std::function<TDesignTab()> DesignTab;
        // The SQL editor and its SQL highlighting (made after the panel); a
        // text put into the editor as the user's own.
        std::function<TSQLEdit *()> DSMemo;
        std::function<QsciLexer *()> SqlLexer;
        std::function<void(const QString &Text)> LoadDatasetText;
        // The wizard shows: a chosen database goes to its panel.
        std::function<bool()> WizardShowing;
        std::function<TWZCombobox *()> WizardCombo;
        std::function<void(const TConnectionAttrs &Attrs, const QString &Text, bool HasText)> WizardSelectDB;
        std::function<void()> WizardUpdateDatabases;
        // The table names of completion are read again.
        std::function<void()> TableNamesChanged;
        // The report was changed here: Save is offered.
        std::function<void()> ReportChanged;
        // The query parameters dialog on a copy of the report's parameters;
        // true on OK with the edited list in Params.
        std::function<bool(const QString &SQLText, TwzParamList &Params)> EditParams;
        // The report's data closed; opened or closed by the panel's button;
        // handed to the sibling program.
        std::function<void()> CloseData;
        std::function<void()> ToggleData;
        std::function<void()> OpenInGridwise;
        // The data sheet is the one shown; either sheet shown.
        std::function<bool()> DataSheetShown;
        std::function<void(bool Data)> ShowSheet;
        // The tables of a registered database; an error leaves Error set.
        std::function<QStringList(int Index, QString &Error)> TableList;
        // Offers a schema for a text table without one; false when cancelled.
        std::function<bool(const TConnectionAttrs &Attrs, const QString &Table)> CheckSchema;
        // What the open-data-source dialog needs of the window.
        std::function<TOpenDataSourceContext()> OpenDataSourceContext;
    };

    MainDataPanel(TMainSettings &settings, TDBConnectionInfoList &databases, THost host);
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

    TMainSettings &m_settings;
    TDBConnectionInfoList &m_databases;
    THost m_host;
    TControls m_controls;
    QLabel *m_databaseCaption = nullptr;
    QLabel *m_kindCaption = nullptr;
    QsciLexer *m_xmlLexer = nullptr;
    bool m_dsMemoMarked = false;
    bool m_textSheetShown = true;
};

} // namespace tabulix
