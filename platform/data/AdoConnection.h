#pragma once

// The connection object of ADO descriptions: holds a connection string,
// translates it when opened (AdoTranslator.h) and answers the provider
// properties callers ask for ("DBMS Name", "DBMS Version", "Current Catalog",
// "USER NAME", "Data Source").

#include "platform/data/AdoTranslator.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace tabulix {

class TSQLConnection;

struct TAdoTableInfo {
    QString Schema;
    QString Name;
    QString Type; // "TABLE", "VIEW" or "SYSTEM TABLE"
};

class TADOConnection : public QObject {
    Q_OBJECT
public:
    explicit TADOConnection(QObject *owner = nullptr);
    ~TADOConnection() override;

    QString ConnectionString() const { return m_connectionString; }
    // Closes an open connection first.
    void SetConnectionString(const QString &value);
    // Kept for callers that switch it; no prompt is ever shown from here.
    bool LoginPrompt = false;
    // Seconds an ODBC driver may take to log in.
    int ConnectionTimeout = 15;

    // Raises EDatabaseError with the driver's or translator's message.
    void Open();
    void Close();
    bool Connected() const { return m_connected; }
    void SetConnected(bool value);

    // The provider the string names, "MSDASQL" for plain ODBC strings.
    QString Provider() const;
    // Raises EDatabaseError while closed or for a property not offered.
    QString Properties(const QString &name) const;
    const TAdoTarget &Target() const { return m_target; }
    // The SQL connection while an ODBC target is open (through the driver
    // manager, or an SQLite file through the program's own driver), else null.
    TSQLConnection *SqlConnection() const { return m_sql.get(); }

    QList<TAdoTableInfo> TableSchema() const;
    QStringList GetTableNames(bool systemTables) const;

    // Writes the ODBC text the driver manager receives from the translated
    // one (a document's, written anew by the program); raises to refuse the
    // opening. Without one the translated text goes as it stands.
    using TOdbcTextWriter = std::function<QString(const QString &)>;
    void SetOdbcTextWriter(TOdbcTextWriter writer) { m_odbcTextWriter = std::move(writer); }

    // The SQLite database an ODBC text (as written above) reaches through
    // the SQLite ODBC driver, opened through the program's own SQLite driver
    // instead; empty for any other driver. Raises to refuse the opening.
    using TSQLiteRoute = std::function<QString(const QString &)>;
    void SetSQLiteRoute(TSQLiteRoute route) { m_sqliteRoute = std::move(route); }
    // Whether an SQLite file reached that way was named by a document: it
    // opens read-only, attaches no other and its statements only read.
    bool SQLiteReadOnly = false;

    // Replaces the real connect (tests); raises to fail. The target stays
    // empty when a connector is set.
    using TConnector = std::function<void(TADOConnection &)>;
    void SetConnector(TConnector connector) { m_connector = std::move(connector); }
    int ConnectAttempts() const { return m_attempts; }

private:
    void checkOpen() const;
    QString m_connectionString;
    bool m_connected = false;
    TAdoTarget m_target;
    std::unique_ptr<TSQLConnection> m_sql;
    TConnector m_connector;
    TOdbcTextWriter m_odbcTextWriter;
    TSQLiteRoute m_sqliteRoute;
    int m_attempts = 0;
    QString m_dbmsName;
    QString m_dbmsVersion;
};

} // namespace tabulix
