// The registered databases as the main window connects them.
#include "app/main/MainConnections.h"

#include "app/dialogs/LoginFrm.h"
#include "app/main/BusyStatus.h"
#include "app/main/MainDataQuestions.h"
#include "app/services/CommandLine.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/data/AdoConnection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dataaccess/wzFileTables.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzcommon/dialects/WZTblUtilsObjectList.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace tabulix {

// The references and the bare owner pointer are stored as they come, and the callbacks built here
// point back to this object and to the questions object. All of them must therefore outlive this
// object and any connection attempt in progress. The settings are held by reference too, so
// AskCreateSchema is read at the time a table is checked.
MainConnections::MainConnections(TDBConnectionInfoList &databases, const TMainSettings &settings,
                                 MainDataQuestions &dataQuestions, IConnectionQuestions &questions, QObject *owner)
    : m_databases(databases), m_settings(settings), m_dataQuestions(dataQuestions), m_questions(questions),
      m_owner(owner)
{
}

TOnGetADODriverEvent MainConnections::ADODriverQuestion()
{
    // The callback binds a pointer to the questions object and makes no copy of it, so what the
    // user is asked goes to the same object that keeps the remembered user names.
    return std::bind_front(&MainDataQuestions::GetUserADODriver, &m_dataQuestions);
}

TOnGetADOConnectionStringEvent MainConnections::ADOConnectionStringQuestion()
{
    return std::bind_front(&MainDataQuestions::GetUserADOConnectionString, &m_dataQuestions);
}

// Checks and trims the database name, then lets OpenDBConnection do the work, which receives
// DBIndex and DBName as the caller's own variables. Failure has two forms: an exception when the
// open left an error text, and a plain false when it left none. Callers have to handle both, as
// GetTableListByDBIndex does.
bool MainConnections::ConnectReportDatabase(const QString &UserName, const QString &Password, TConnectionAttrs *Attrs,
                                            int &DBIndex, QString &DBName, bool MostRecent, bool ShowStatus,
                                            TConnectionOrigin Origin)
{
    const QString unknown = GetLngText(155, QStringLiteral("Unknown database: %s"));
    // A negative index is acceptable only with attributes that hold something; with neither there
    // is nothing to open, and the message is raised with an empty name in place of %s.
    if (DBIndex < 0 && (!Attrs || Attrs->Count() == 0))
        throw Exception(QString(unknown).replace(QLatin1String("%s"), QString()));
    // Every interface but FireDAC must bring a database name that is not blank. The trimmed name
    // is written back into the caller's attributes, so " Sales " becomes "Sales" there as well.
    if (Attrs && Attrs->DBInterface() != grwFireDAC) {
        const QString database = Attrs->DBName().trimmed();
        if (database.isEmpty())
            throw Exception(QString(unknown).replace(QLatin1String("%s"), QString()));
        Attrs->SetParamValue(cprDatabase, database);
    }
    // Built only when a status is wanted, and kept in the optional until the method ends, so it
    // spans the whole open and is also destroyed when an exception leaves the method.
    std::optional<TBusyStatus> busy;
    if (ShowStatus)
        busy.emplace(m_questions.OpeningStatusPanel(), DbEngineToName(Attrs ? Attrs->DBInterface() : grwUnknown)
                                                           + QStringLiteral(": ")
                                                           + GetLngText(903, QStringLiteral("Opening database...")));
    TConnectionAttrs fallback;
    // With attributes given, the reference is the caller's own object, so the reset of the
    // modified flag below reaches it. Without them a local copy of the registered entry is used
    // instead.
    TConnectionAttrs &attrs = Attrs ? *Attrs : fallback;
    if (!Attrs && DBIndex >= 0 && DBIndex < m_databases.Count())
        fallback.Assign(m_databases.GetItem(DBIndex)->ConnectionAttrs());
    attrs.SetModified(false);
    QObject *connection = nullptr;
    QString user = UserName, password = Password, error;
    const bool connected = OpenDBConnection(nullptr, connection, false, LoginCallback(), ADODriverQuestion(),
                                            ADOConnectionStringQuestion(), m_owner, &m_databases, attrs, nullptr,
                                            MostRecent, true, false, user, password, DBIndex, DBName, error, Origin);
    if (!connected && !error.isEmpty())
        throw Exception(error);
    return connected;
}

// Reduces the long parameter list of the data-access layer to what the login question uses. The
// lambda captures this object, so it must not be called after the object is gone.
TOnGetConnectionParamsEvent MainConnections::LoginCallback()
{
    return [this](QObject *, QObject *, const QString &descr, TDbEngine, TDBDrv, TDbKind, const QString &,
                  const QString &database, const QString &lastError, bool, bool allowSave, QString &userName,
                  QString &pass, bool &save, bool &cancelled) {
        GetConnectionParams(descr, database, lastError, allowSave, userName, pass, save, cancelled);
    };
}

void MainConnections::GetConnectionParams(const QString &DBDescr, const QString &DBName,
                                          const QString &LastErrorMessage, bool AllowSaveDBPassword, QString &UserName,
                                          QString &Password, bool &SaveDBPassword, bool &Cancelled)
{
    // The command-line preview logs in with the values given with it.
    if (QString user, password; TakeCommandLineLogin(user, password)) {
        UserName = user;
        Password = password;
        // A login from the command line is handed over without asking, and with saving switched
        // off whatever the caller had set.
        SaveDBPassword = false;
        Cancelled = false;
        return;
    }
    TLoginValues values;
    // The description is only what the dialog displays. The remembered user name is looked up and
    // stored under DBName, so both sides must go on using that same key.
    values.Database = DBDescr.isEmpty() ? DBName : DBDescr;
    values.LastError = LastErrorMessage;
    values.UserName = UserName;
    // The user who logged in to the database last is offered first.
    const QString remembered = m_dataQuestions.FindDBUserName(DBName);
    if (!remembered.isEmpty())
        values.UserName = remembered;
    values.SavePassword = AllowSaveDBPassword && SaveDBPassword;
    Cancelled = !m_questions.AskLogin(values);
    // After a cancel the user name, password and save flag keep the values the caller passed in;
    // only Cancelled has changed.
    if (Cancelled)
        return;
    UserName = values.UserName;
    // A blank name is not remembered, so it cannot replace the one stored from an earlier login.
    if (!UserName.isEmpty())
        m_dataQuestions.AddDBUserName(DBName, UserName);
    Password = values.Password;
    // Saving needs both the permission and the user's tick: with AllowSaveDBPassword false the
    // result is false even if the dialog returns SavePassword as true.
    SaveDBPassword = AllowSaveDBPassword && values.SavePassword;
}

bool MainConnections::CheckConnect(TConnectionAttrs &Attrs)
{
    QObject *connection = nullptr;
    QString user, password, name, error;
    int index = -1;
    // Unlike ConnectReportDatabase, this passes neither an owner nor the registered list, and the
    // index stays a local variable.
    const bool connected = OpenDBConnection(nullptr, connection, true, LoginCallback(), ADODriverQuestion(),
                                            ADOConnectionStringQuestion(), nullptr, nullptr, Attrs, nullptr, false,
                                            true, false, user, password, index, name, error, coUserInput);
    // The connection was opened without an owner, so it is released here after success and failure
    // alike; deleting a null pointer does nothing.
    delete connection;
    if (!connected && !error.isEmpty())
        ShowErrorMessage(error);
    return connected;
}

QStringList MainConnections::GetTableListByDBIndex(int Index, QString &Error)
{
    Error.clear();
    try {
        TConnectionAttrs *attrs = m_databases.GetItem(Index)->ConnectionAttrs();
        // A copy, because connecting may change the index; the entry is then looked up again with
        // the value that came back.
        int index = Index;
        QString dbName;
        if (!ConnectReportDatabase(attrs->User_Name(), attrs->Password(), attrs, index, dbName, false, true,
                                   coUserInput))
            return {};
        TDBConnectionInfo *info = m_databases.GetItem(index);
        QObject *connection = info->ConnectionObjects() ? info->ConnectionObjects()->Connection() : nullptr;
        // Stays empty unless the connection is a TBdeDatabase with a folder. The listing gets both
        // the folder and a flag saying whether there is one.
        QString folder;
        if (auto *bde = qobject_cast<TBdeDatabase *>(connection))
            folder = bde->Folder();
        TStringList list;
        QString user = attrs->User_Name();
        GetDBObjectList(list, false, false, true, true, attrs->DBInterface(), !folder.isEmpty(), attrs->DBDriver(),
                        folder, dbName, user, connection);
        return list.ToStringList();
    } catch (const Exception &e) {
        Error = e.message();
        return {};
    }
}

// Finds the file behind the table name and asks only when it exists without a schema. False comes
// solely from a cancelled question; every case that needs no question returns true, so the caller
// goes on.
bool MainConnections::CheckCreateNewSchema(const TConnectionAttrs &Attrs, const QString &TblName, bool IsWizard)
{
    const TDbEngine engine = Attrs.DBInterface();
    const TDBDrv drv = Attrs.DBDriver();
    if ((engine != grwADO && engine != grwBDE) || TblName.trimmed().isEmpty()
        || (drv != ddBdeStd && drv != ddASCII && drv != ddTXT && drv != ddCSV))
        return true;
    const QString lower = TblName.toLower();
    if (!lower.endsWith(QLatin1String(".txt")) && !lower.endsWith(QLatin1String(".csv")))
        return true;

    // The folder of the table.
    const QString database = Attrs.DBName();
    // Gives the folder of an ODBC data source, DefaultDir before DBQ, or an empty string when ODBC
    // is not ready or the source does not exist.
    auto odbcFolder = [](const QString &dsn) {
        if (!IsODBCEnvironmentReady() || !ODBCDataSourceExists(dsn))
            return QString();
        TStringList settings;
        GetODBCDataSourceSettings(dsn, settings);
        QString folder = settings.Values(QStringLiteral("DefaultDir"));
        if (folder.isEmpty())
            folder = settings.Values(QStringLiteral("DBQ"));
        return folder;
    };
    QString folder;
    if (engine == grwBDE) {
        folder = GetAliasParamValue(QStringLiteral("PATH"), database);
        if (folder.isEmpty())
            folder = odbcFolder(database);
    } else {
        folder = odbcFolder(database);
        const QString connection = Attrs.ConnectionString();
        if (folder.isEmpty() && !connection.isEmpty()) {
            try {
                folder = GetConnectionStringDatabasePath(connection);
                if (folder.isEmpty() && connection.contains(QLatin1String("DSN="), Qt::CaseInsensitive))
                    folder = odbcFolder(GetConnectionStringValue(connection, QStringLiteral("DSN")));
                // The first key with a value wins, since the later ones are read only while the
                // folder is still empty.
                for (const char *key : {"DefaultDir", "Data Source", "DATABASE"})
                    if (folder.isEmpty())
                        folder = GetConnectionStringValue(connection, QString::fromLatin1(key));
                folder.remove(QLatin1Char('"'));
                // Ignored: a connection string naming no folder leaves the
                // schema question without a folder to offer.
            } catch (const Exception &) {
            }
        }
    }
    if (folder.isEmpty())
        folder = database;
    // A database may name a file itself: "C:/data/orders.csv" gives the folder "C:/data".
    if (QFileInfo(folder).isFile())
        folder = QFileInfo(folder).absolutePath();

    const QString file = QDir(folder).filePath(TblName.trimmed());
    if (!QFileInfo(file).isFile())
        return true;
    // ADO text tables are described by an entry in schema.ini, BDE tables by a file of their own
    // beside the text: "orders.txt" is looked up as "orders.sch", and "a.b.txt" as "a.b.sch".
    const bool hasSchema = engine == grwADO
                               ? HasSchemaIniEntry(file)
                               : QFileInfo::exists(QFileInfo(file).path() + QLatin1Char('/')
                                                   + QFileInfo(file).completeBaseName() + QStringLiteral(".sch"));
    if (hasSchema || !m_settings.AskCreateSchema)
        return true;
    // The Cancel button is offered only in the wizard; the main window asks with Yes and No.
    const int answer = PromptMessage(
        GetLngText(184, QStringLiteral("The text table has no schema.")) + QLatin1Char(' ')
            + GetLngText(185, QStringLiteral("For the correct interpretation of the field structure, it "
                                             "is recommended to create the schema."))
            + QLatin1Char('\n') + GetLngText(186, QStringLiteral("Do you wish to create the schema now?")),
        QStringLiteral("creating-text-schema"), IsWizard ? MB_YESNOCANCEL : MB_YESNO, MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    // The editor's result is not used: the caller goes on even when the user left it without
    // making a schema.
    if (answer == IDYES)
        m_questions.EditTextSchema(file, Attrs);
    return true;
}

} // namespace tabulix
