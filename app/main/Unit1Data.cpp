// The main window's side of the report's data: its entry points into the
// connections and the data sources, opening and closing the report's dataset
// into the data sheet, following a data source edited on the data-source
// tab, the table list of that tab and the questions the data asks.
#include "app/dialogs/EnterFrm.h"
#include "app/main/Unit1.h"

#include "app/dialogs/LoginFrm.h"
#include "app/dialogs/ParamFrm.h"
#include "app/dialogs/TextFileSch.h"
#include "app/main/BusyStatus.h"
#include "app/main/MainConnections.h"
#include "app/main/MainDataQuestions.h"
#include "app/main/MainDataSources.h"
#include "app/services/CommandLine.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDBGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabBar>

namespace tabulix {

// --- connections -------------------------------------------------------------------

bool TForm1::ConnectReportDatabase(const QString &UserName, const QString &Password, TConnectionAttrs *Attrs,
                                   int &DBIndex, QString &DBName, bool MostRecent, bool ShowStatus,
                                   TConnectionOrigin Origin)
{
    return m_connections->ConnectReportDatabase(UserName, Password, Attrs, DBIndex, DBName, MostRecent, ShowStatus,
                                                Origin);
}

TOnGetConnectionParamsEvent TForm1::LoginCallback()
{
    return m_connections->LoginCallback();
}

void TForm1::GetConnectionParams(QObject *, QObject *, const QString &DBDescr, TDbEngine, TDBDrv, TDbKind,
                                 const QString &, const QString &DBName, const QString &LastErrorMessage, bool,
                                 bool AllowSaveDBPassword, QString &UserName, QString &Password,
                                 bool &SaveDBPassword, bool &Cancelled)
{
    m_connections->GetConnectionParams(DBDescr, DBName, LastErrorMessage, AllowSaveDBPassword, UserName, Password,
                                       SaveDBPassword, Cancelled);
}

bool TForm1::ShowLogin(TLoginValues &Values)
{
    return ShowLoginDialog(Values, LoginOwnerWindow());
}

bool TForm1::DisconnectDatabaseObject(TDbEngine Engine, QObject *Connection)
{
    return MainDataSources::DisconnectDatabaseObject(Engine, Connection);
}

void TForm1::CloseRegisteredConnection(TDBConnectionInfoList *List, int Index)
{
    MainDataSources::CloseRegisteredConnection(List, Index);
}

bool TForm1::IsDBConnectionConnected(const TDBConnectionInfoList *List, int Index)
{
    return MainDataSources::IsDBConnectionConnected(List, Index);
}

bool TForm1::CheckConnect(TConnectionAttrs &Attrs)
{
    return m_connections->CheckConnect(Attrs);
}

// --- the report's dataset -------------------------------------------------------------

bool TForm1::CreateReportDataset(TwzReportDataOptions *Options, std::unique_ptr<TDataSet> &DataSet)
{
    return m_dataSources->CreateReportDataset(Options, DataSet);
}

QString TForm1::ApplyMacros(const QString &Sql, TDBDrv Drv)
{
    return m_dataSources->ApplyMacros(Sql, Drv);
}

bool TForm1::ApplyReportQueryParams(TDataSet *DataSet, const TwzParamList *Params, int DBIndex)
{
    return m_dataSources->ApplyReportQueryParams(DataSet, Params, DBIndex);
}

void TForm1::CheckSQLParam(QObject *, TDBDrv Drv, TDbEngine, TwzSQLParam &SQLParam, bool &Cancelled)
{
    m_dataSources->CheckSQLParam(Drv, SQLParam, Cancelled);
}

bool TForm1::AskQueryParam(TDBDrv Drv, TwzSQLParam &Param)
{
    return AskQueryParamValue(this, Drv, Param);
}

bool TForm1::ApplySqlMacros(const QString &Name, QString &Value)
{
    TSqlMacroSources sources;
    // The system macros are literals of the dialect of the database chosen
    // in the wizard while it is open, else on the data-source tab.
    sources.Dialect = [this]() -> std::optional<TDBDrv> {
        std::optional<QString> name = WizardDatabaseComboText();
        if (!name && DesignTab() == 1)
            name = DSCombo->Text();
        const int index = name ? m_databases->IndexOfName(name->trimmed()) : -1;
        if (index < 0)
            return std::nullopt;
        return m_databases->GetItem(index)->ConnectionAttrs()->DBDriver();
    };
    sources.AskValue = [this](const QString &Title, const QString &Label, QString &Answer) {
        return ShowEnterValueDialog(Title, Label, Answer);
    };
    return tabulix::ApplySqlMacros(Name, Value, sources);
}

bool TForm1::ShowEnterValueDialog(const QString &Caption, const QString &Label, QString &Value)
{
    return tabulix::ShowEnterValueDialog(Caption, Label, Value, this);
}

bool TForm1::OpenDS()
{
    TWZReport *report = Report();
    TwzReportDataOptions *options = report->DataOptions();
    const bool database = options->DataSourceType() == rdstDB;
    if (!options->IsDatasetActive() && database) {
        std::unique_ptr<TDataSet> dataset = std::move(m_ds);
        options->SetDataset(nullptr);
        if (!CreateReportDataset(options, dataset))
            return false;
        m_ds = std::move(dataset);
        m_ds->BeforeOpen = [this](TDataSet *DataSet) { DSBeforeOpen(DataSet); };
        m_ds->AfterOpen = [this](TDataSet *DataSet) { DSAfterOpen(DataSet); };
        m_ds->AfterClose = [this](TDataSet *DataSet) { DSAfterClose(DataSet); };
        if (m_ds->Active()) {
            DSAfterOpen(m_ds.get());
            return true;
        }
    }
    {
        TBusyStatus busy(StatusPanels.value(1), GetLngText(920, QStringLiteral("Opening dataset...")));
        if (database) {
            options->SetDataset(m_ds.get());
            options->ApplySortOrder();
            options->ApplyFilter();
            m_ds->Open();
        } else {
            options->ActivateDataset();
        }
    }
    if (database) {
        options->SetDataset(m_ds.get());
        DataSource->SetDataSet(m_ds.get());
        // The data sheet is offered for queries and tables, not for XML.
        if (DesignTab() == 1 && (RBtnQuery->isChecked() || RBtnTable->isChecked()))
            MemoPages->setCurrentWidget(TabData);
    }
    UpdateStatus();
    return true;
}

void TForm1::CloseDS()
{
    if (m_report) {
        TwzReportDataOptions *options = m_report->DataOptions();
        try {
            if (options->IsDatasetActive())
                options->DeactivateDataset();
        // Ignored: the data is being closed; a dataset that fails to let go
        // is detached and freed below all the same.
        } catch (const Exception &) {
        }
        options->SetDataset(nullptr);
    }
    DataSource->SetDataSet(nullptr);
    MainDataSources::CloseAndFree(m_ds);
    if (DesignTab() == 1 && MemoPages->currentWidget() == TabData)
        MemoPages->setCurrentWidget(TabText);
    UpdateStatus();
}

TDataSet *TForm1::DS() const
{
    return m_ds.get();
}

bool TForm1::TestReportDataSource(TwzReportDataOptions *Options, int &ErrCol, int &ErrLine)
{
    return m_dataSources->TestReportDataSource(Options, ErrCol, ErrLine);
}

void TForm1::ErrorPosition(const QString &Error, int &Line, int &Col)
{
    MainDataSources::ErrorPosition(Error, Line, Col);
}

// --- the data source edited in the window ------------------------------------------

void TForm1::DSChanged()
{
    TWZReport *report = Report();
    TwzReportDataOptions *data = report->DataOptions();
    TConnectionAttrs previous;
    previous.Assign(data->ConnectionAttrs());
    report->SetModified(true);
    Command(TCommand::NSave)->setEnabled(true);

    const int index = m_databases->IndexOfName(DSCombo->Text().trimmed());
    if (index >= 0)
        data->SetConnectionAttrs(m_databases->GetItem(index)->ConnectionAttrs());

    bool tableChanged = false;
    if (DesignTab() == 1) {
        if (RBtnTable->isChecked()) {
            const QString table = CmbTableName->Text().trimmed();
            if (table != data->DatasetText() || data->DatasetType() != rdstTable) {
                data->SetDatasetText(table);
                data->SetDatasetType(rdstTable);
                tableChanged = true;
            }
        } else {
            data->SetDatasetType(RBtnXml->isChecked() ? rdstXmlDescription : rdstQuery);
            data->SetDatasetText(DSMemo->text().trimmed());
        }
    }
    CloseDS();
    TConnectionAttrDiffs diffs;
    data->ConnectionAttrs()->GetDifferences(previous, true, false, true, false, false, diffs);
    if (!diffs.isEmpty())
        DBChanged();
    if (tableChanged)
        CheckCreateNewSchema(*data->ConnectionAttrs(), data->DatasetText(), false);
}

void TForm1::CmbTableNameDropDown(QObject *)
{
    if (CmbTableName->count() > 0)
        return;
    const int index = m_databases->IndexOfName(DSCombo->Text().trimmed());
    if (index < 0)
        return;
    const Qt::CursorShape cursor = ScreenCursor();
    SetScreenCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([cursor] { SetScreenCursor(cursor); });
    QString error;
    const QStringList tables = GetTableListByDBIndex(index, error);
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
        return;
    }
    const QSignalBlocker blocker(CmbTableName);
    const QString text = CmbTableName->Text();
    CmbTableName->addItems(tables);
    CmbTableName->setEditText(text);
}

QStringList TForm1::GetTableListByDBIndex(int Index, QString &Error)
{
    return m_connections->GetTableListByDBIndex(Index, Error);
}

bool TForm1::CheckCreateNewSchema(const TConnectionAttrs &Attrs, const QString &TblName, bool IsWizard)
{
    return m_connections->CheckCreateNewSchema(Attrs, TblName, IsWizard);
}

bool TForm1::ShowTextFileSchemaEditor(const QString &FileName, const TConnectionAttrs &Attrs)
{
    return tabulix::ShowTextFileSchemaEditor(FileName, Attrs, this);
}

QObject *TForm1::ConnectCompletionDatabase(TConnectionAttrs *&Attrs, int &DBIndex, QString &DBName)
{
    QString user = Attrs->User_Name();
    if (user.isEmpty())
        user = m_dataQuestions->FindDBUserName(Attrs->Name());
    if (!ConnectReportDatabase(user, Attrs->Password(), Attrs, DBIndex, DBName, false, false, coUserInput))
        return nullptr;
    TDBConnectionInfo *info = m_databases->GetItem(DBIndex);
    Attrs = info->ConnectionAttrs();
    QObject *connection = info->ConnectionObjects() ? info->ConnectionObjects()->Connection() : nullptr;
    return connection && IsDBConnectionConnected(m_databases.get(), DBIndex) ? connection : nullptr;
}

} // namespace tabulix
