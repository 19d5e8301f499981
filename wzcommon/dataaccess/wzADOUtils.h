#pragma once

// ADO connection strings, data-link files (".udl") and what is known about
// the OLE DB providers and ODBC drivers of this machine. There is no OLE DB
// registry here: the versions and ISAM formats of the Jet and ACE engines
// come from TAdoProviderRegistry, which is empty unless something fills it.

#include "wzcommon/foundation/wzTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace tabulix {

class TADOConnection;
class TStrings;

// What the provider keys of the machine hold. Versions are the key names as
// written there ("4.0", "16.0", "v4.0").
struct TAdoProviderRegistry {
    QString DataAccessVersion;                  // the data-access "Version" value
    QStringList JetVersions;                    // Jet version keys
    QHash<QString, QStringList> JetIsamFormats; // by Jet version
    QStringList AceVersions;                    // Office versions that carry the ACE engine
    QHash<QString, QStringList> AceIsamFormats; // by ACE version
    QStringList SqlCeVersions;                  // SQL Server Compact version keys
    QStringList OleDbProviders;                 // installed provider names, e.g. "VFPOLEDB"
};
const TAdoProviderRegistry &AdoProviderRegistry();
// Replaces the registry; returns the previous one (tests put it back).
TAdoProviderRegistry SetAdoProviderRegistry(const TAdoProviderRegistry &registry);

// Data links, versions and formats.
void WriteUdlFile(const QString &fileName, const QString &connectionString);
QString GetConnectionStringFromUdl(const QString &connectionString);
QString GetMdacVersion();
double GetMdacVersionNumber();
QString FormatVersionNumber(double version);
QString GetJetVersion();
QString GetAceVersion();
bool GetAceVersionList(TStrings &list);
bool GetSqlCeVersionList(TStrings &list);
void GetISAMFormatList(bool filter, bool jet, TStrings &list);
QString GetISAMFormatName(bool filter, const QString &baseName);
QString GetLatestISAMFormatName(bool filter, const QString &baseName);
bool GetISAMFormatNames(bool filter, const QString &baseName, TStrings &list);
QString FindODBCDriver(const QStringList &words);
bool FindODBCDrivers(const QStringList &words, TStrings &list);

// Keys and values. Keys are given with their "=" ("DBQ=").
QString GetConnectionStringValue(const QString &connectionString, const QString &key);
QString ExtractConnectionStringItem(const QString &connectionString, const QString &key);
QString ExtractUserId(const QString &connectionString);
QString GetConnectionStringUserId(const QString &connectionString);
QString ExtractPassword(const QString &connectionString);
QString GetConnectionStringPassword(const QString &connectionString);
QString GetConnectionStringDatabasePath(const QString &connectionString);
// Key without "="; removes every item of that key.
bool RemoveConnectionStringKey(const QString &key, QString &connectionString);
// Removes every password key ("PASSWORD", "PWD", "Jet OLEDB:Database
// Password"): what a stored or registered connection string keeps.
QString RemoveConnectionStringPasswords(const QString &connectionString);
void SetConnectionStringCredentials(const QString &connectionString, const QString &userName,
                                    const QString &password, QString &result, bool setPassword, bool setUser);
TDBDrv GetDbDriverFromProvider(const QString &text);
QString GetConnectionStringDriverName(const QString &connectionString);
QString GetConnectionDriverName(const QString &connectionString);

// Files, tables and schema.
void GetConnectionStringForFile(const QString &fileName, TStrings *alternatives, QString &driver,
                                QString &connectionString, QString &password, QString &userName);
void GetADOTableList(TADOConnection *connection, const QString &fileMask, const QString &folder,
                     const QString &sortKey, bool systemTables, TStrings &list);
bool ADOTableExists(TADOConnection *connection, const QString &tableName, const QString &secondName);
bool HasSchemaIniEntry(const QString &fileName);

// The dialect a connection or a provider, driver or connection text names.
TDBDrv GetDbDriverFromADOConnection(TADOConnection *connection, const QString &providerText);

} // namespace tabulix
