/*
 * Turns an ADO connection string into a live SQL connection or into a checked folder of text or
 * dBase files. Open translates the string into a TAdoTarget and then takes one of three routes: an
 * SQLite file, the ODBC driver manager, or a folder for which no SQL connection is made. The query
 * methods tell the routes apart afterwards by whether m_sql is set, and they raise while the
 * connection is closed. Close restores the empty state but keeps the string, so Open can follow
 * it.
 */
#include "platform/data/AdoConnection.h"

#include "platform/data/AdoConnectionString.h"
#include "platform/data/DbError.h"
#include "platform/data/SqlConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QSqlDriver>

#include <sql.h>
#include <sqlext.h>

namespace tabulix {

namespace {

using SQLGetInfoFn = SQLRETURN (*)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT *);

// One text answer of the driver behind an open Qt ODBC connection; empty
// when the driver manager or the driver does not answer.
QString odbcInfo(TSQLConnection *sql, SQLUSMALLINT what)
{
    // Looked up once per process; a failed lookup is kept too, so later calls then return empty at
    // once.
    static const auto getInfo = reinterpret_cast<SQLGetInfoFn>(
        QLibrary::resolve(QStringLiteral("odbc"), 2, "SQLGetInfo"));
    if (!getInfo || !sql)
        return {};
    // A QSQLITE connection made by the SQLite route in Open stops here, since its native handle is
    // no ODBC handle.
    if (sql->DriverName() != QLatin1String("QODBC"))
        return {};
    const QVariant handle = sql->Database().driver()->handle();
    // The variant's bytes are read as a raw SQLHDBC below, so the stored type must have exactly
    // that size.
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(SQLHDBC)))
        return {};
    const SQLHDBC hdbc = *static_cast<const SQLHDBC *>(handle.constData());
    if (!hdbc)
        return {};
    char buffer[512] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(getInfo(hdbc, what, buffer, sizeof(buffer) - 1, &length)))
        return {};
    // For a truncated answer the driver reports the full length: 600 is cut to 511 here, which
    // keeps the read inside the buffer.
    return QString::fromUtf8(buffer, qBound<int>(0, length, int(sizeof(buffer)) - 1));
}

} // namespace

TADOConnection::TADOConnection(QObject *owner) : QObject(owner)
{
}

// Defined here because the header only forward-declares TSQLConnection, and unique_ptr needs the
// complete type to delete it.
TADOConnection::~TADOConnection() = default;

void TADOConnection::SetConnectionString(const QString &value)
{
    // The target and the DBMS texts describe the old string, so they go before it is replaced; the
    // new one takes effect at the next Open.
    if (m_connected)
        Close();
    m_connectionString = value;
}

void TADOConnection::Open()
{
    if (m_connected)
        return;
    // Counted before anything can throw, so failed attempts count as well, while a call on an open
    // connection does not.
    ++m_attempts;
    if (m_connector) {
        m_connector(*this);
        m_connected = true;
        return;
    }
    TAdoTarget target = TranslateAdoConnectionString(m_connectionString);
    if (target.Kind == atkOdbc && m_odbcTextWriter)
        target.OdbcString = m_odbcTextWriter(target.OdbcString);
    // Asked after the text writer, so the route judges the text that would really be sent. An
    // empty answer leads on to the ODBC branch.
    const QString sqliteFile = target.Kind == atkOdbc && m_sqliteRoute ? m_sqliteRoute(target.OdbcString) : QString();
    if (!sqliteFile.isEmpty()) {
        auto sql = std::make_unique<TSQLConnection>();
        sql->SetDriverName(QStringLiteral("QSQLITE"));
        sql->SetDbEngine(grwADO);
        sql->SetDBDrv(ddSQLite);
        sql->DatabaseName = sqliteFile;
        // A document's file opens read-only and every dataset on it only reads.
        sql->SetFromDocument(SQLiteReadOnly);
        sql->Open();
        // Kind stays atkOdbc on this route; callers recognise SQLite by DbDrv and by the emptied
        // ODBC text.
        target.DbDrv = ddSQLite;
        target.OdbcString.clear();
        m_dbmsName = QStringLiteral("SQLite");
        m_dbmsVersion = sql->ServerVersion();
        m_sql = std::move(sql);
    } else if (target.Kind == atkOdbc) {
        auto sql = std::make_unique<TSQLConnection>();
        sql->SetDriverName(QStringLiteral("QODBC"));
        sql->SetDbEngine(grwADO);
        if (target.DbDrv != ddUnknown)
            sql->SetDBDrv(target.DbDrv);
        sql->DatabaseName = QtOdbcDatabaseName(target.OdbcString);
        // A driver that cannot reach its server gives up after the
        // connection time-out instead of hanging the window.
        sql->ConnectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(ConnectionTimeout);
        if (target.ReadOnly)
            sql->ConnectOptions += QStringLiteral(";SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY");
        sql->Open();
        m_dbmsName = odbcInfo(sql.get(), SQL_DBMS_NAME);
        m_dbmsVersion = odbcInfo(sql.get(), SQL_DBMS_VER);
        m_sql = std::move(sql);
    } else {
        if (!QFileInfo(target.Folder).isDir())
            throw EDatabaseError(QStringLiteral("The folder \"%1\" does not exist.").arg(target.Folder));
        m_dbmsName = target.Kind == atkTextFolder ? QStringLiteral("Text") : QStringLiteral("dBase");
        m_dbmsVersion.clear();
    }
    // Set only when every step has succeeded: an exception from a branch above destroys its local
    // connection and leaves this object closed.
    m_target = target;
    m_connected = true;
}

void TADOConnection::Close()
{
    if (m_sql)
        m_sql->Close();
    m_sql.reset();
    m_target = TAdoTarget();
    m_dbmsName.clear();
    m_dbmsVersion.clear();
    m_connected = false;
}

void TADOConnection::SetConnected(bool value)
{
    if (value)
        Open();
    else
        Close();
}

QString TADOConnection::Provider() const
{
    const QList<TConnectionStringItem> items = ParseConnectionStringItems(m_connectionString);
    const TConnectionStringItem *item = FindConnectionStringItem(items, QStringLiteral("Provider"));
    // Only a missing key gives the default; a "Provider=" with nothing after it returns an empty
    // string.
    if (!item)
        return QStringLiteral("MSDASQL");
    return UnquoteConnectionStringValue(m_connectionString.mid(item->ValueStart, item->ValueEnd - item->ValueStart))
        .trimmed();
}

void TADOConnection::checkOpen() const
{
    if (!m_connected)
        throw EDatabaseError(QStringLiteral("The connection is not open."));
}

QString TADOConnection::Properties(const QString &name) const
{
    checkOpen();
    const QString n = name.trimmed().toUpper();
    // True for the SQLite route as well, where odbcInfo answers with an empty string.
    const bool odbc = m_sql != nullptr;
    if (n == QLatin1String("DBMS NAME"))
        return m_dbmsName;
    if (n == QLatin1String("DBMS VERSION"))
        return m_dbmsVersion;
    if (n == QLatin1String("CURRENT CATALOG"))
        return odbc ? odbcInfo(m_sql.get(), SQL_DATABASE_NAME) : m_target.Folder;
    if (n == QLatin1String("USER NAME"))
        return odbc ? odbcInfo(m_sql.get(), SQL_USER_NAME) : QString();
    if (n == QLatin1String("DATA SOURCE"))
        return odbc ? odbcInfo(m_sql.get(), SQL_DATA_SOURCE_NAME) : m_target.Folder;
    throw EDatabaseError(QStringLiteral("The property \"%1\" is not offered by this connection.").arg(name));
}

QList<TAdoTableInfo> TADOConnection::TableSchema() const
{
    checkOpen();
    QList<TAdoTableInfo> rows;
    if (m_sql) {
        const QSqlDatabase db = m_sql->Database();
        const std::pair<QSql::TableType, const char *> kinds[] = {{QSql::Tables, "TABLE"},
                                                                  {QSql::Views, "VIEW"},
                                                                  {QSql::SystemTables, "SYSTEM TABLE"}};
        for (const auto &[kind, type] : kinds)
            for (const QString &name : db.tables(kind))
                rows.append({QString(), name, QLatin1String(type)});
        return rows;
    }
    // After a connector has replaced the real connect the folder is empty, and QDir would take an
    // empty path for the current directory.
    if (m_target.Folder.isEmpty())
        return rows;
    QStringList masks;
    for (const QString &e : m_target.Extensions)
        masks.append(QStringLiteral("*.") + e);
    const QFileInfoList files = QDir(m_target.Folder).entryInfoList(masks, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // ORDERS.DBF is listed as "ORDERS", but orders.csv keeps its extension, so that it stays
    // distinct from orders.txt in the same folder.
    for (const QFileInfo &f : files)
        rows.append({QString(), m_target.Kind == atkDbaseFolder ? f.completeBaseName() : f.fileName(),
                     QStringLiteral("TABLE")});
    return rows;
}

QStringList TADOConnection::GetTableNames(bool systemTables) const
{
    if (m_sql)
        return m_sql->GetTableNames(true, systemTables);
    QStringList names;
    // Folder targets have no system tables, so the flag plays no part here; a closed connection
    // raises inside TableSchema.
    for (const TAdoTableInfo &row : TableSchema())
        names.append(row.Name);
    return names;
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_AdoConnection.cpp"
