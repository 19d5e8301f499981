#pragma once

// Run-time binding of the ODBC driver manager (unixODBC's libodbc) and of
// its installer library (libodbcinst). The driver manager is loaded once and
// stays loaded; the installer only when a data source is configured or its
// settings are read.

#include <QString>

#include <sql.h>
#include <sqlext.h>

namespace tabulix {

// The driver manager's entry points, bound by their plain export names.
struct TODBCEntryPoints {
    decltype(&::SQLAllocHandle) SQLAllocHandle = nullptr;
    decltype(&::SQLSetEnvAttr) SQLSetEnvAttr = nullptr;
    decltype(&::SQLFreeHandle) SQLFreeHandle = nullptr;
    decltype(&::SQLGetInfo) SQLGetInfo = nullptr;
    decltype(&::SQLProcedures) SQLProcedures = nullptr;
    decltype(&::SQLColumns) SQLColumns = nullptr;
    decltype(&::SQLSpecialColumns) SQLSpecialColumns = nullptr;
    decltype(&::SQLGetDiagRec) SQLGetDiagRec = nullptr;
    decltype(&::SQLConnect) SQLConnect = nullptr;
    decltype(&::SQLDisconnect) SQLDisconnect = nullptr;
    decltype(&::SQLDriverConnect) SQLDriverConnect = nullptr;
    decltype(&::SQLExecDirect) SQLExecDirect = nullptr;
    decltype(&::SQLPrepare) SQLPrepare = nullptr;
    decltype(&::SQLCloseCursor) SQLCloseCursor = nullptr;
    decltype(&::SQLExecute) SQLExecute = nullptr;
    decltype(&::SQLFetch) SQLFetch = nullptr;
    decltype(&::SQLNumResultCols) SQLNumResultCols = nullptr;
    decltype(&::SQLDescribeCol) SQLDescribeCol = nullptr;
    decltype(&::SQLFetchScroll) SQLFetchScroll = nullptr;
    decltype(&::SQLExtendedFetch) SQLExtendedFetch = nullptr;
    decltype(&::SQLGetData) SQLGetData = nullptr;
    decltype(&::SQLSetStmtAttr) SQLSetStmtAttr = nullptr;
    decltype(&::SQLGetStmtAttr) SQLGetStmtAttr = nullptr;
    decltype(&::SQLBulkOperations) SQLBulkOperations = nullptr;
    decltype(&::SQLPutData) SQLPutData = nullptr;
    decltype(&::SQLBindCol) SQLBindCol = nullptr;
    decltype(&::SQLSetPos) SQLSetPos = nullptr;
    decltype(&::SQLDataSources) SQLDataSources = nullptr;
    decltype(&::SQLDrivers) SQLDrivers = nullptr;
    decltype(&::SQLSetConnectAttr) SQLSetConnectAttr = nullptr;
    decltype(&::SQLGetCursorName) SQLGetCursorName = nullptr;
    decltype(&::SQLSetCursorName) SQLSetCursorName = nullptr;
    decltype(&::SQLRowCount) SQLRowCount = nullptr;
    decltype(&::SQLBindParameter) SQLBindParameter = nullptr;
    decltype(&::SQLFreeStmt) SQLFreeStmt = nullptr;
    decltype(&::SQLColAttribute) SQLColAttribute = nullptr;
    decltype(&::SQLEndTran) SQLEndTran = nullptr;
    decltype(&::SQLTables) SQLTables = nullptr;
    decltype(&::SQLPrimaryKeys) SQLPrimaryKeys = nullptr;
    decltype(&::SQLProcedureColumns) SQLProcedureColumns = nullptr;
};

// The bound entry points; all null until LoadODBCLibrary succeeded.
const TODBCEntryPoints &ODBC();

// Loads the driver manager once, records its version text and binds every
// entry point. Raises Exception with the loader's message when the library
// or an entry point is missing ("Error Getting adress for " + name).
void LoadODBCLibrary();
void UnloadODBCLibraries();
bool IsODBCLibraryLoaded();
// The driver manager's version, empty while it is not loaded.
QString ODBCDriverManagerVersion();

// The installer's SQLConfigDataSource; `attributes` is the installer's list
// of key=value pairs, each ended by a zero byte, the list by a second one.
int CallSQLConfigDataSource(void *hwnd, int request, const QByteArray &driver, const QByteArray &attributes);
int CallSQLInstallerError(int errorIndex, quint32 &errorCode, char *message, int bufferSize, int &messageLength);

// Which odbc.ini the installer reads and writes: the user's or the system's.
enum TODBCConfigScope { ocsUser, ocsSystem };

// The value names of one section of the scope's odbc.ini; empty when the
// section does not exist.
QStringList ReadODBCProfileKeys(TODBCConfigScope scope, const QString &section);
QString ReadODBCProfileString(TODBCConfigScope scope, const QString &section, const QString &key);

// For drivers that ship no setup routine (most on this system): write or
// remove the data source's section through the installer's profile calls.
// With `create` the section is made anew for the driver; otherwise it must
// exist and only the given values change. False when the installer refuses.
// Whether the driver's setup library (odbcinst.ini "Setup") offers ConfigDSN.
bool ODBCDriverHasSetup(const QString &driver);
// The library a registered driver is (odbcinst.ini "Driver"); empty for a
// name that is not registered.
QString ODBCDriverLibrary(const QString &driver);
bool WriteODBCDataSource(TODBCConfigScope scope, const QString &dsn, const QString &driver, bool create,
                         const QList<QPair<QString, QString>> &values);
bool RemoveODBCDataSource(TODBCConfigScope scope, const QString &dsn);

} // namespace tabulix
