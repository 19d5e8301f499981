// The main window's side of the report's data: its entry points into the
// connections, what the open-data-source dialog needs of the window, the
// table list of the data-source tab and the questions the data asks.
#include "app/dialogs/EnterFrm.h"
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"

#include "app/designer/editors/RepParams.h"
#include "app/dialogs/GridFrm.h"
#include "app/dialogs/LoginFrm.h"
#include "app/dialogs/OpenFrm.h"
#include "app/dialogs/ParamFrm.h"
#include "app/dialogs/TextFileSch.h"
#include "app/main/BusyStatus.h"
#include "app/main/MainConnections.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataQuestions.h"
#include "app/main/MainDataSources.h"
#include "app/main/MainLists.h"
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

// Takes the long callback signature but passes on just the description, database name, last error
// and save permission. The answer comes back through the four reference parameters, UserName,
// Password, SaveDBPassword and Cancelled.
void TForm1::GetConnectionParams(QObject *, QObject *, const QString &DBDescr, TDbEngine, TDBDrv, TDbKind,
                                 const QString &, const QString &DBName, const QString &LastErrorMessage, bool,
                                 bool AllowSaveDBPassword, QString &UserName, QString &Password, bool &SaveDBPassword,
                                 bool &Cancelled)
{
    m_connections->GetConnectionParams(DBDescr, DBName, LastErrorMessage, AllowSaveDBPassword, UserName, Password,
                                       SaveDBPassword, Cancelled);
}

// Goes through ShowLogin, so a login asked for by the data gets the same dialog and owner window
// as one the main window opens itself.
bool TForm1::AskLogin(TLoginValues &Values)
{
    return ShowLogin(Values);
}

bool TForm1::EditTextSchema(const QString &FileName, const TConnectionAttrs &Attrs)
{
    return ShowTextFileSchemaEditor(FileName, Attrs);
}

// Shares ApplySqlMacros with the window's own callers, so a macro gets the same dialect and the
// same question dialog whichever way it is reached.
bool TForm1::AskMacroValue(const QString &Name, QString &Value)
{
    return ApplySqlMacros(Name, Value);
}

bool TForm1::AskParamValue(TDBDrv Drv, TwzSQLParam &Param)
{
    return AskQueryParam(Drv, Param);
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
    // Carries the two things the macro code needs from the window as callbacks: the database
    // dialect and a way to ask the user. Both capture this, and sources lives just for the
    // duration of this call.
    TSqlMacroSources sources;
    // The system macros are literals of the dialect of the database chosen
    // in the wizard while it is open, else on the data-source tab.
    sources.Dialect = [this]() -> std::optional<TDBDrv> {
        // No value from the wizard lets the data-source tab supply the name. An empty text is
        // still a value, so it is looked up as it stands and the tab is not consulted.
        std::optional<QString> name = WizardDatabaseComboText();
        if (!name && DesignTab() == TDesignTab::DataSource)
            name = m_dataPanel->DatabaseName();
        // The name is trimmed before the lookup, so "Sales " finds "Sales". With no name at all
        // the index is -1 without a search.
        const int index = name ? m_databases->IndexOfName(name->trimmed()) : -1;
        // An unregistered name has no attributes to read a driver from; nullopt reports the
        // dialect as unknown instead of naming a wrong one.
        if (index < 0)
            return std::nullopt;
        return m_databases->GetItem(index)->ConnectionAttrs()->DBDriver();
    };
    sources.AskValue = [this](const QString &Title, const QString &Label, QString &Answer) {
        return ShowEnterValueDialog(Title, Label, Answer);
    };
    // The namespace must be spelled out: inside the class the plain name finds the two-argument
    // member, which hides the free function that takes the sources.
    return tabulix::ApplySqlMacros(Name, Value, sources);
}

bool TForm1::ShowEnterValueDialog(const QString &Caption, const QString &Label, QString &Value)
{
    return tabulix::ShowEnterValueDialog(Caption, Label, Value, this);
}

bool TForm1::ShowSQLParamsDialog(const QString &SQLText, TwzParamList &Params)
{
    return ShowRepParamsDialog(this, SQLText, Params);
}

// --- the open-data-source dialog and the tables ------------------------------------

TOpenDataSourceContext TForm1::OpenDataSourceContext()
{
    TOpenDataSourceContext context;
    // A borrowed pointer: the window keeps ownership of the list, so the context must not be used
    // after the window is gone. The same holds for the callbacks below, which capture this.
    context.Databases = m_databases.get();
    context.OpenDlg = OpenDlg;
    context.SaveDlg = SaveDlg;
    context.DirDlg = DirDlg;
    context.AdoAvailable = AdoAvailable;
    context.BdeAvailable = BdeAvailable;
    context.IBClientAvailable = IBClientAvailable;
    context.CheckConnect = [this](TConnectionAttrs &Attrs) { return CheckConnect(Attrs); };
    context.GetConnectionParams = LoginCallback();
    // The lists' context is fetched when the differences are shown, not when this structure is
    // filled, so the dialog gets the state of that moment.
    context.ShowConnectionDifferences = [this](const QString &Alias, const TConnectionAttrDiffs &Diffs) {
        return tabulix::ShowConnectionDifferences(this, Alias, Diffs, m_lists->Context());
    };
    return context;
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

// Opens the database that completion reads from and returns its connection object, or null when
// there is none to use. Attrs, DBIndex and DBName are in-out: after a successful connect they
// describe the registered entry, even if the final check still returns null.
QObject *TForm1::ConnectCompletionDatabase(TConnectionAttrs *&Attrs, int &DBIndex, QString &DBName)
{
    // A user name stored in the attributes wins; FindDBUserName is asked by connection name when
    // that is empty.
    QString user = Attrs->User_Name();
    if (user.isEmpty())
        user = m_dataQuestions->FindDBUserName(Attrs->Name());
    // Called with MostRecent and ShowStatus both false. On failure the caller's Attrs pointer is
    // unchanged, since it is passed on by value, but DBIndex and DBName go by reference and may
    // have been altered.
    if (!ConnectReportDatabase(user, Attrs->Password(), Attrs, DBIndex, DBName, false, false, coUserInput))
        return nullptr;
    TDBConnectionInfo *info = m_databases->GetItem(DBIndex);
    // Redirects the caller's pointer to the attributes of the list entry. From here on the caller
    // works with the registered database, not with the attributes it passed in.
    Attrs = info->ConnectionAttrs();
    QObject *connection = info->ConnectionObjects() ? info->ConnectionObjects()->Connection() : nullptr;
    // An entry may have no connection objects, or may hold a connection that is not open. Both
    // cases give null, so a non-null result was connected at the time of the check.
    return connection && IsDBConnectionConnected(m_databases.get(), DBIndex) ? connection : nullptr;
}

} // namespace tabulix
