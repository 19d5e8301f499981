#pragma once

// The program's one ODBC environment and the data-source operations on it.
// unixODBC reads its data sources from the user's odbc.ini ($ODBCINI or
// ~/.odbc.ini) and the system's ($ODBCSYSINI/odbc.ini, else /etc/odbc.ini).

#include <QString>

namespace tabulix {

class TStrings;

// Request codes of ConfigureODBCDataSource: the installer's own.
enum : int {
    ODBC_REQUEST_ADD_DSN = 1,
    ODBC_REQUEST_CONFIG_DSN = 2,
    ODBC_REQUEST_REMOVE_DSN = 3,
    ODBC_REQUEST_ADD_SYS_DSN = 4,
    ODBC_REQUEST_CONFIG_SYS_DSN = 5,
    ODBC_REQUEST_REMOVE_SYS_DSN = 6
};

// Allocates the shared environment (ODBC 3) on first call; loader failures
// raise. A driver manager that refuses the handle leaves it unset.
void InitODBCEnvironment();
void FreeODBCEnvironment();
// Tries InitODBCEnvironment once when there is no environment yet, so that a
// machine without a driver manager only loses the ODBC features.
bool IsODBCEnvironmentReady();
void *ODBCEnvironmentHandle();

void GetODBCDataSourceList(TStrings &list);
bool ODBCDataSourceExists(const QString &name);
// Appends; the list is not cleared.
void GetODBCDriverList(TStrings &list);
QString GetODBCDataSourceDriver(const QString &name);
QString FindODBCDriverByName(const QString &name);
bool FindODBCDriversByName(const QString &name, TStrings &list);
// The driver an ODBC connection string names ("Driver={...}") when this
// machine lacks it: neither registered with the driver manager (or its
// registered library is gone) nor a library given by its path. Empty when
// the string names no driver, when the driver is installed, or when there is
// no driver manager to ask.
QString MissingODBCDriver(const QString &odbcString);

// "DSN=" + dsn and the attribute lines joined by ";" (the readable form of
// what the installer receives).
QString ODBCDataSourceAttributeText(const QString &dsn, const TStrings *attributes);
bool ConfigureODBCDataSource(const QString &dsn, int request, const QString &driver, bool quiet,
                             const TStrings *attributes);
void GetODBCDataSourceSettings(const QString &dsn, TStrings &list);
// One value of a data source's definition, read from the files as the
// driver manager reads them at that moment: the user's odbc.ini, then the
// system's, names and keys in any letter case; empty when unset.
QString ReadODBCDataSourceValue(const QString &dsn, const QString &key);
QString GetODBCDataSourceDatabase(const QString &dsn);

} // namespace tabulix
