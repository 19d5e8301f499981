// The main window's side of the report's data: its entry points into the
// connections, following a data source edited on the data-source tab, the
// table list of that tab and the questions the data asks.
#include "app/dialogs/EnterFrm.h"
#include "app/main/MainDataSheet.h"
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

// --- the questions the data asks ---------------------------------------------------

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
    m_dataSheet->Close();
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
