#include "wzcommon/dataaccess/WZTblUtilsDatabaseList.h"

#include "platform/data/AdoConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

#include <memory>

namespace tabulix {

namespace {

QString databaseListSQL(TDBDrv drv)
{
    switch (drv) {
    case ddPGSQL:
    case ddRedshift: return QStringLiteral("SELECT datname as \"database\" FROM pg_database");
    case ddMSSQL: return QStringLiteral("SELECT name as \"database\" FROM sys.databases");
    case ddMYSQL: return QStringLiteral("SHOW databases");
    default: return QString();
    }
}

void readFirstColumn(TDataSet *query, const QString &sql, TStrings &list)
{
    try {
        SetDatasetSQLText(sql, query);
        query->Open();
        while (!query->Eof()) {
            list.Add(query->Fields(0)->AsString());
            query->Next();
        }
        query->Close();
    } catch (const Exception &) {
        // Ignored: the list offers what was read before the failure; the user may still type a name.
        query->Close();
    }
}

TSQLConnection *sqlConnectionOf(QObject *connection)
{
    if (auto *ado = qobject_cast<TADOConnection *>(connection))
        return ado->SqlConnection();
    return qobject_cast<TSQLConnection *>(connection);
}

} // namespace

int GetDatabaseList(TStrings &List, TDBDrv Drv, TDataSet *Query,
                    const TOnGetConnectionParamsEvent &OnGetConnectionParams, TConnectionAttrs &ConnectionAttrs)
{
    List.Clear();
    const QString sql = databaseListSQL(Drv);
    if (sql.isEmpty())
        return 0;
    if (Query) {
        readFirstColumn(Query, sql, List);
        return int(List.Count());
    }

    QObject *connection = nullptr;
    QString user, password, name, error;
    int index = -1;
    bool opened = false;
    try {
        opened = OpenDBConnection(nullptr, connection, false, OnGetConnectionParams, {}, {}, nullptr, nullptr,
                                  ConnectionAttrs, nullptr, false, true, false, user, password, index, name, error,
                                  coUserInput);
    } catch (const Exception &) {
        // Ignored: a server that cannot be reached offers no databases; the user may still type a name.
        opened = false;
    }
    std::unique_ptr<QObject> owned(connection);
    if (!opened || !error.isEmpty() || !connection)
        return 0;
    // The alias table's file databases run no SQL; every other engine has
    // its SQL connection.
    TSQLConnection *sqlConnection = sqlConnectionOf(connection);
    if (!sqlConnection)
        return 0;
    TSQLQuery query;
    query.SetConnection(sqlConnection);
    query.SetUniDirectional(true);
    readFirstColumn(&query, sql, List);
    return int(List.Count());
}

} // namespace tabulix
