/*
 * Lists the tables and views of a database by name, with attribute objects that the list owns.
 * GetDBObjectList tries its sources in order: a catalogue query where the dialect and engine allow
 * one, then the files of a folder, then the engine's own table list. The statement builders all
 * return owner, name, type, status and id as the first five columns, because readCatalogue picks
 * them by position. A catalogue error is kept as text, and the engine route raises it if its own
 * list is empty too.
 */
#include "wzcommon/dialects/WZTblUtilsObjectList.h"

#include "platform/data/AdoConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IgnoreErrors.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzFileTables.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/dialects/wzUtils_MSSQL.h"
#include "wzcommon/dialects/wzUtils_Ora.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <memory>
#include <optional>

namespace tabulix {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Ends each line with CR LF, the last one included, so conditions appended as separate list items
// never run into the text before them.
QString lines(const QStringList &list)
{
    QString text;
    for (const QString &line : list)
        text += line + kCRLF;
    return text;
}

// The system flag takes the third place, where other dialects return a type, and objectTypeBits
// reads it as such. RDB$VIEW_BLR follows the five common columns and is looked up by name.
QString ibFamilySQL(bool includeSystem)
{
    QStringList l = {QStringLiteral("SELECT"),
                     QStringLiteral("  r.RDB$OWNER_NAME AS OWNER_NAME,"),
                     QStringLiteral("  r.RDB$RELATION_NAME AS TABLE_NAME,"),
                     QStringLiteral("  r.RDB$SYSTEM_FLAG,"),
                     QStringLiteral("  0 AS STATUS,"),
                     QStringLiteral("  NULL AS OBJECT_ID,"),
                     QStringLiteral("  r.RDB$VIEW_BLR"),
                     QStringLiteral("FROM RDB$RELATIONS r"),
                     QStringLiteral("WHERE r.RDB$OWNER_NAME LIKE ('%') AND r.RDB$RELATION_NAME LIKE ('%')")};
    // The NULL test is needed because in SQL a comparison of NULL with 1 is not true, so relations
    // without a flag would drop out of the list.
    if (!includeSystem)
        l << QStringLiteral("  AND (r.RDB$SYSTEM_FLAG <> 1 OR r.RDB$SYSTEM_FLAG IS NULL)");
    l << QStringLiteral("ORDER BY r.RDB$RELATION_NAME");
    return lines(l);
}

// The kinds r, v, f and p are ordinary tables, views, foreign tables and partitioned tables; other
// relations such as indexes and sequences stay out. Toast and temporary schemas are excluded even
// when system objects are wanted.
QString pgSQL(bool includeSystem)
{
    QStringList l = {QStringLiteral("SELECT"),
                     QStringLiteral("  nsp.nspname AS OWNER_NAME,"),
                     QStringLiteral("  c.relname as TABLE_NAME,"),
                     QStringLiteral("  c.relkind as TABLE_TYPE,"),
                     QStringLiteral("  0 AS STATUS,"),
                     QStringLiteral("  c.oid as OBJECT_ID,"),
                     QStringLiteral("  null AS CREATED"),
                     QStringLiteral("FROM pg_class c"),
                     QStringLiteral("join pg_namespace nsp on nsp.oid = c.relnamespace"),
                     QStringLiteral("WHERE c.relkind in ('r', 'v', 'f', 'p')"),
                     QStringLiteral("and nsp.nspname not like 'pg_toast%'"),
                     QStringLiteral("and nsp.nspname not like 'pg_temp%'")};
    if (!includeSystem)
        l << QStringLiteral("AND nsp.nspname not in ('information_schema', 'pg_catalog')");
    l << QStringLiteral("ORDER BY 1, 2");
    return lines(l);
}

// Written against the DBA_ views first and adjusted at the end by text replacement. With
// ownObjects the user's own objects form a separate part ahead of everyone else's.
QString oraSQL(bool includeSystem, bool ownObjects, bool userIsDBA)
{
    // The three values are joined into one key. No buffer pool, not partitioned and no index
    // organisation give xNOx, hence EXTERNAL TABLE; a table with buffer pool DEFAULT gives
    // DEFAULTNOx and is a plain TABLE.
    const QString decode = QStringLiteral(
        "  DECODE(nvl(t.buffer_pool, 'x') || UPPER(t.partitioned) || nvl(t.iot_type, 'x'), 'xNOx', "
        "'EXTERNAL TABLE', 'TABLE') AS TABLE_TYPE,");
    const QString notSys = includeSystem ? QString() : QStringLiteral(" AND t.OWNER != 'SYS'");
    QStringList all = {QStringLiteral("(SELECT"),
                       QStringLiteral("  t.OWNER AS OWNER_NAME,"),
                       QStringLiteral("  t.TABLE_NAME,"),
                       decode,
                       QStringLiteral("  t.STATUS,"),
                       QStringLiteral("  NULL AS OBJECT_ID,"),
                       QStringLiteral("  NULL AS CREATED"),
                       QStringLiteral("FROM SYS.DBA_ALL_TABLES t"),
                       QStringLiteral("WHERE t.OWNER LIKE ('%') AND t.TABLE_NAME LIKE ('%') <USER_CONDITION>")};
    // Each half of the UNION has its own WHERE clause, so the SYS condition has to be added to
    // both.
    if (!notSys.isEmpty())
        all << notSys;
    all << QStringLiteral("UNION ALL") << QStringLiteral("SELECT") << QStringLiteral("  t.OWNER,")
        << QStringLiteral("  t.OBJECT_NAME,") << QStringLiteral("  'VIEW',") << QStringLiteral("  t.STATUS,")
        << QStringLiteral("  NULL AS OBJECT_ID,") << QStringLiteral("  t.CREATED")
        << QStringLiteral("FROM SYS.DBA_OBJECTS t") << QStringLiteral("WHERE t.OBJECT_TYPE = 'VIEW'")
        << QStringLiteral("  AND t.OWNER LIKE ('%') AND t.OBJECT_NAME LIKE ('%')<USER_CONDITION>");
    if (!notSys.isEmpty())
        all << notSys;
    all << QStringLiteral(")");

    QStringList l;
    // Own objects get a blank as owner, which readCatalogue trims and replaces with the user name.
    // An empty string would not do the same in the sort, since Oracle treats it as NULL and puts
    // NULL last.
    if (ownObjects) {
        l << QStringLiteral("(SELECT") << QStringLiteral("  ' ' AS OWNER_NAME,") << QStringLiteral("  t.TABLE_NAME,")
          << decode << QStringLiteral("  t.STATUS,") << QStringLiteral("  NULL AS OBJECT_ID,")
          << QStringLiteral("  NULL AS CREATED") << QStringLiteral("FROM SYS.USER_ALL_TABLES t")
          << QStringLiteral("UNION ALL") << QStringLiteral("SELECT") << QStringLiteral("  ' ',")
          << QStringLiteral("  t.OBJECT_NAME,") << QStringLiteral("  'VIEW',") << QStringLiteral("  t.STATUS,")
          << QStringLiteral("  NULL AS OBJECT_ID,") << QStringLiteral("  t.CREATED")
          << QStringLiteral("FROM SYS.USER_OBJECTS t") << QStringLiteral("WHERE t.OBJECT_TYPE = 'VIEW'")
          << QStringLiteral(")") << QStringLiteral("UNION ALL");
    }
    l << all << QStringLiteral("ORDER BY 1, 2");
    QString text = lines(l);
    // The own objects already come from the USER_ views, so the general part leaves them out;
    // otherwise they would appear twice. Without that part the marker simply vanishes.
    text.replace(QLatin1String("<USER_CONDITION>"), ownObjects ? QStringLiteral("AND t.OWNER != USER") : QString());
    // A user who is not a DBA reads the ALL_ views instead: SYS.DBA_OBJECTS becomes
    // SYS.ALL_OBJECTS and SYS.DBA_ALL_TABLES becomes SYS.ALL_ALL_TABLES. The USER_ views do not
    // match the pattern and stay.
    if (!userIsDBA)
        text.replace(QLatin1String(" SYS.DBA_"), QLatin1String(" SYS.ALL_"));
    return text;
}

// ownerExpr and nameExpr are bare expressions put inside a CAST, while typeExpr is a complete
// select line that must bring its own alias and trailing comma.
QStringList mssqlColumns(const QString &ownerExpr, const QString &nameExpr, const QString &typeExpr)
{
    return {QStringLiteral("SELECT"),
            QStringLiteral("  CAST(%1 AS varchar(128)) AS OWNER_NAME,").arg(ownerExpr),
            QStringLiteral("  CAST(%1 AS varchar(128)) AS TABLE_NAME,").arg(nameExpr),
            typeExpr,
            QStringLiteral("  0 as STATUS,"),
            QStringLiteral("  NULL AS OBJECT_ID,"),
            QStringLiteral("  NULL AS CREATED")};
}

QString mssqlSQL(bool includeSystem, TDataSet *query)
{
    // Both letter cases are listed so that the filter also matches where the server compares text
    // case-sensitively. The S types are added only for system objects.
    const QString types = QStringLiteral("WHERE o.type IN (") + QStringLiteral("'U', 'u'")
                          + (includeSystem ? QStringLiteral(", 'S', 's'") : QString()) + QStringLiteral(", 'V', 'v'")
                          + QStringLiteral(")");
    const QStringList objectColumns = mssqlColumns(QStringLiteral("u.name"), QStringLiteral("o.name"),
                                                   QStringLiteral("  o.type AS TABLE_TYPE,"));
    QStringList l;
    // The server is asked for its version through query. Without a query this branch is passed
    // over and the sysobjects statement is used.
    if (query && MSSQLIs2005OrLater(query)) {
        l << objectColumns << QStringLiteral("FROM sys.objects o LEFT JOIN sys.schemas u ON o.schema_id = u.schema_id")
          << types;
        if (includeSystem)
            l << QStringLiteral("UNION") << objectColumns
              << QStringLiteral("FROM sys.system_views o LEFT JOIN sys.schemas u ON o.schema_id = u.schema_id");
        l << QStringLiteral("ORDER BY ") + QStringLiteral("1, 2");
    } else if (includeSystem || !query || !MSSQLHasInformationSchema(query)) {
        // Serves servers before 2005 when system objects are wanted or INFORMATION_SCHEMA is
        // missing, and also the case without a query. The owner comes from sysusers here, not from
        // sys.schemas.
        l << objectColumns << QStringLiteral("FROM sysobjects o LEFT JOIN sysusers u ON o.uid = u.uid") << types
          << QStringLiteral("ORDER BY 1, 2");
    } else {
        // This source returns the type as words, BASE TABLE or VIEW, not as a letter code, which
        // is why objectTypeBits accepts both V and VIEW.
        l << mssqlColumns(QStringLiteral("t.TABLE_SCHEMA"), QStringLiteral("t.TABLE_NAME"),
                          QStringLiteral("  t.TABLE_TYPE,"))
          << QStringLiteral("FROM INFORMATION_SCHEMA.TABLES t")
          << QStringLiteral("WHERE t.TABLE_TYPE IN (") + QStringLiteral("'BASE TABLE', 'VIEW'") + QStringLiteral(")")
          << QStringLiteral("ORDER BY 1, 2");
    }
    return lines(l);
}

QString mysqlSQL(bool includeSystem)
{
    QStringList l = {QStringLiteral("SELECT"),
                     QStringLiteral("  t.TABLE_SCHEMA AS OWNER_NAME,"),
                     QStringLiteral("  t.TABLE_NAME,"),
                     QStringLiteral("  t.TABLE_TYPE,"),
                     QStringLiteral("  0 AS STATUS,"),
                     QStringLiteral("  NULL AS OBJECT_ID,"),
                     QStringLiteral("  t.CREATE_TIME AS CREATED"),
                     QStringLiteral("FROM information_schema.TABLES t")};
    // The condition 1=1 is always true and only keeps the WHERE line in place when nothing is
    // filtered.
    l << (includeSystem
              ? QStringLiteral("WHERE 1=1")
              : QStringLiteral("WHERE t.TABLE_SCHEMA NOT IN ('sys','information_schema','performance_schema')"));
    l << QStringLiteral("ORDER BY t.TABLE_SCHEMA, t.TABLE_NAME");
    return lines(l);
}

// --- the connection behind the list ----------------------------------------------

QString connectionUserName(TDbEngine engine, QObject *connection, const QString &bdeDatabaseName)
{
    // These two engines hold the user name on the SQL connection itself; an object of another
    // class, or none, gives an empty name.
    if (engine == grwFireDAC || engine == grwIB) {
        if (auto *sql = qobject_cast<TSQLConnection *>(connection))
            return sql->UserName;
        return QString();
    }
    if (engine == grwBDE) {
        TBdeDatabase *db = TBdeDatabase::FindDatabase(bdeDatabaseName);
        // The parameters are consulted only on an open database, so a closed or unknown one is
        // listed without a user.
        if (!db || !db->Connected())
            return QString();
        for (const QString &param : db->Params) {
            // The key is compared without regard to case or surrounding blanks. The value is
            // everything after the first equals sign, so USER_NAME=a=b yields a=b.
            if (param.section(u'=', 0, 0).trimmed().compare(QLatin1String("USER_NAME"), Qt::CaseInsensitive) == 0)
                return param.section(u'=', 1);
        }
        return QString();
    }
    if (engine == grwADO) {
        auto *ado = qobject_cast<TADOConnection *>(connection);
        if (!ado)
            return QString();
        // The connection string is asked first. Only when it names no user is the provider's
        // property read, and an error there leaves the name empty.
        QString user = GetConnectionStringUserId(ado->ConnectionString());
        if (user.isEmpty()) {
            ignoreErrors("a connection that does not tell its user is listed without one",
                         [&] { user = ado->Properties(QStringLiteral("USER NAME")); });
        }
        return user;
    }
    return QString();
}

// The SQL connection a catalogue query of the engine runs on; null where the
// engine offers none (the file tables of the alias table and of ADO).
TSQLConnection *queryConnection(TDbEngine engine, QObject *connection)
{
    if (engine == grwADO) {
        auto *ado = qobject_cast<TADOConnection *>(connection);
        // A null result makes GetDBObjectList skip the catalogue query and go on to the folder or
        // the engine's own list.
        return ado ? ado->SqlConnection() : nullptr;
    }
    if (engine == grwFireDAC || engine == grwIB)
        return qobject_cast<TSQLConnection *>(connection);
    return nullptr;
}

struct CatalogueRow {
    QString owner, name, type, status, id;
    // True when RDB$VIEW_BLR holds a value, which marks the relation as a view; it stays false for
    // statements without that column.
    bool viewBlr = false;
};

// Combines bit 1 for a system object, 2 for a view and 4 for a foreign or external table; a plain
// user table is 0. A Firebird system view, with flag 1 and a view definition, therefore gives 3.
int objectTypeBits(TDBDrv drv, const CatalogueRow &row)
{
    switch (drv) {
    case ddIB:
    case ddFB: return (row.type == QLatin1String("1") ? 1 : 0) | (row.viewBlr ? 2 : 0);
    case ddPGSQL:
    case ddRedshift: {
        // The schema alone decides whether an object counts as system, since the relation kind
        // does not tell. Kinds r and p set no further bit.
        const bool system = row.owner.compare(QLatin1String("pg_catalog"), Qt::CaseInsensitive) == 0
                            || row.owner.compare(QLatin1String("information_schema"), Qt::CaseInsensitive) == 0
                            || row.owner.startsWith(QLatin1String("pg_temp"), Qt::CaseInsensitive);
        return (system ? 1 : 0) | (row.type == QLatin1String("v") ? 2 : 0) | (row.type == QLatin1String("f") ? 4 : 0);
    }
    case ddORA:
        return (row.owner == QLatin1String("SYS") ? 1 : 0) | (row.type == QLatin1String("VIEW") ? 2 : 0)
               | (row.type == QLatin1String("EXTERNAL TABLE") ? 4 : 0);
    case ddMSSQL: {
        // Upper-casing is needed because the statement also lets the lower-case type letters
        // through.
        const QString type = row.type.toUpper();
        return (type == QLatin1String("S") ? 1 : 0)
               | (type == QLatin1String("V") || type == QLatin1String("VIEW") ? 2 : 0);
    }
    case ddMYSQL:
        // The type is searched for words: SYSTEM VIEW gives 3, VIEW gives 2 and BASE TABLE gives
        // 0.
        return (row.type.contains(QLatin1String("SYSTEM")) ? 1 : 0)
               | (row.type.contains(QLatin1String("VIEW")) ? 2 : 0);
    default: return 0;
    }
}

// Builds the name as shown in the list, without adding quotes. For Oracle with user SCOTT and
// ownObjects set, SCOTT.EMP is listed as EMP and HR.JOBS stays HR.JOBS; PostgreSQL and MySQL names
// keep their schema whoever owns them.
QString listedName(TDBDrv drv, const CatalogueRow &row, bool ownObjects, const QString &userName)
{
    switch (drv) {
    case ddPGSQL:
    case ddRedshift:
    case ddMYSQL: return row.owner.isEmpty() ? row.name : row.owner + u'.' + row.name;
    case ddORA:
    case ddMSSQL:
        if (row.owner.isEmpty() || (ownObjects && row.owner.compare(userName, Qt::CaseInsensitive) == 0))
            return row.name;
        return row.owner + u'.' + row.name;
    default: return row.name;
    }
}

// The object must go straight into the list, whose deleter, set in GetDBObjectList, frees it.
TDBObjectAttrs *newAttrs()
{
    return new TDBObjectAttrs();
}

// Reads the catalogue; false when the query failed (rows read before the
// failure stay in the list).
bool readCatalogue(TStringList &list, TSQLConnection *connection, TDBDrv drv, bool includeSystem, bool withAttributes,
                   bool ownObjects, const QString &userName, QString &error)
{
    try {
        TSQLQuery query;
        query.SetConnection(connection);
        query.SetUniDirectional(true);
        // Building the statement may use this same query to ask about the server version or the
        // user's rights. That is why it is closed again before the final text is set.
        const QString sql = GetDBObjectListSQL(drv, includeSystem, ownObjects, &query);
        query.Close();
        query.SetSQL(sql);
        query.Open();
        // Fields are taken by position after opening, so the order of the first five columns in
        // every statement builder must not change.
        TField *const ownerField = query.Fields(0), *const nameField = query.Fields(1);
        TField *const typeField = query.Fields(2), *const statusField = query.Fields(3),
                      *const idField = query.Fields(4);
        // Looked up by name because only the InterBase and Firebird statement has this column;
        // elsewhere the pointer is null.
        TField *const viewBlr = query.FindField(QStringLiteral("RDB$VIEW_BLR"));
        // The rows come by owner: the rows of one owner share its name.
        QString lastOwner;
        while (!query.Eof()) {
            CatalogueRow row;
            row.owner = ownerField->AsString().trimmed();
            if (row.owner == lastOwner)
                row.owner = lastOwner;
            else
                lastOwner = row.owner;
            // Only trailing blanks are cut, such as the padding of fixed-length catalogue columns;
            // leading ones may belong to the name.
            row.name = TrimRightText(nameField->AsString());
            // The type, status and id are the attributes' alone.
            if (withAttributes) {
                row.type = typeField->AsString().trimmed();
                row.status = statusField->AsString();
                row.id = idField->AsString().trimmed();
                row.viewBlr = viewBlr && !viewBlr->IsNull();
            }
            // The blank owner of the USER_ part becomes the real user. listedName then finds owner
            // and user equal and leaves the prefix off, while the attributes still record the
            // owner.
            if (drv == ddORA && row.owner.isEmpty() && ownObjects)
                row.owner = userName;
            const QString name = listedName(drv, row, ownObjects, userName);
            if (withAttributes) {
                TDBObjectAttrs *attrs = newAttrs();
                attrs->ObjectType = objectTypeBits(drv, row);
                attrs->ObjectStatus = ObjectStatusLevel(row.status.trimmed().toUpper());
                attrs->ObjectStatusSpec = 0;
                // An empty id leaves ObjectID at its initial value; among these statements only
                // the PostgreSQL one selects a real id.
                if (!row.id.isEmpty())
                    attrs->ObjectID = row.id;
                // Rows without an owner are attributed to the connected user.
                attrs->ObjectOwner = row.owner.isEmpty() ? userName : row.owner;
                list.AddObject(name, attrs);
            } else {
                list.Add(name);
            }
            query.Next();
        }
        return true;
    } catch (const Exception &e) {
        // The failure is handed back as text so that the caller can still try the other sources
        // before raising it.
        error = e.message();
        return false;
    }
}

// The folder of the dBase, Paradox, text or XML tables an ODBC data source
// of an ADO connection string reads.
QString odbcFolder(const QString &connectionString)
{
    // Three readings of the connection string are tried in turn: a DSN entry, the whole string as
    // the name of a data source, and the Data Source entry. The last applies only to MSDASQL, the
    // OLE DB provider for ODBC, because with other providers that entry need not name an ODBC
    // source.
    const QString dsn = GetConnectionStringValue(connectionString, QStringLiteral("DSN="));
    if (!dsn.isEmpty())
        return GetODBCDataSourceDatabase(dsn);
    if (ODBCDataSourceExists(connectionString))
        return GetODBCDataSourceDatabase(connectionString);
    const QString provider = GetConnectionStringValue(connectionString, QStringLiteral("Provider="));
    if (provider.startsWith(QLatin1String("MSDASQL"), Qt::CaseInsensitive)) {
        const QString source = GetConnectionStringValue(connectionString, QStringLiteral("Data Source="));
        if (!source.isEmpty() && ODBCDataSourceExists(source))
            return GetODBCDataSourceDatabase(source);
    }
    return QString();
}

// No value means that the folder route does not apply and the engine's own list is used. An empty
// mask is still a value and leads to a folder listing.
std::optional<QString> folderMask(bool listFolderFiles, bool includeTextTables, TDBDrv drv, const QString &folder)
{
    // An explicit request for files skips the check that the folder exists. With text tables the
    // mask is *.db;*.dbf;*.txt;*.csv;*.sch.
    if (listFolderFiles)
        return QStringLiteral("*.db;*.dbf") + (includeTextTables ? QStringLiteral(";*.txt;*.csv;*.sch") : QString());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    switch (drv) {
    case ddDBASE: return QStringLiteral("*.dbf");
    case ddPDOX: return QStringLiteral("*.db");
    case ddTXT: return QStringLiteral("*.txt;*.csv;*.asc;*.tab");
    case ddXML: return QStringLiteral("*.xml");
    case ddDBASESimple: return QString();
    default: return std::nullopt;
    }
}

// Adds the matching files and returns the number of tables, which can be smaller than the number
// of entries. For ADO, a folder with orders.dbf, notes.txt and notes.sch gives three entries but a
// count of 2.
int listFolderFiles(TStringList &list, const QString &folder, const QString &mask, TDbEngine engine)
{
    TStringList files;
    // Without a folder nothing is searched and the count is 0.
    if (!folder.isEmpty())
        ListFolderItems(folder, folder, mask, true, false, false, false, false, false, fikFiles, &files, nullptr);
    int count = 0;
    for (qsizetype i = 0; i < files.Count(); ++i) {
        const QFileInfo info(files[i]);
        const QString ext = info.suffix().toLower();
        const bool tableExt = ext == QLatin1String("db") || ext == QLatin1String("dbf") || ext == QLatin1String("txt")
                              || ext == QLatin1String("csv");
        // Engines other than ADO get only the four table extensions, so schema files are dropped
        // for them even if the mask found them.
        if (engine != grwADO && !tableExt)
            continue;
        QString name = files[i];
        // ADO names such tables without the extension: for orders.dbf, 3 + 1 characters are cut
        // and orders remains. Text files keep theirs.
        if (engine == grwADO
            && (ext == QLatin1String("db") || ext == QLatin1String("dbf") || ext == QLatin1String("xml")))
            name.chop(ext.size() + 1);
        TDBObjectAttrs *attrs = newAttrs();
        // Keeps the extension with its dot, so the file type is still known after the name was
        // shortened.
        attrs->ObjectTypeStr = ext.isEmpty() ? QString() : u'.' + ext;
        list.AddObject(name, attrs);
        // A .sch file is listed beside the tables but does not count as one.
        if (ext != QLatin1String("sch"))
            ++count;
    }
    return count;
}

// The engine's own list of tables (and views where it gives them).
QStringList engineTableNames(TDbEngine engine, QObject *connection, bool includeSystem, TDBDrv drv,
                             const QString &folder, const QString &bdeDatabaseName)
{
    if (engine == grwFireDAC || engine == grwIB) {
        auto *sql = qobject_cast<TSQLConnection *>(connection);
        if (!sql)
            throw EDatabaseError(QStringLiteral("The connection offers no table list."));
        return sql->GetTableNames(engine == grwFireDAC, includeSystem);
    }
    if (engine == grwBDE) {
        // The passed object is preferred and the name is looked up only when it is not a database
        // of this class. A closed database is opened here and stays open afterwards.
        TBdeDatabase *db = qobject_cast<TBdeDatabase *>(connection);
        if (!db)
            db = TBdeDatabase::FindDatabase(bdeDatabaseName);
        if (!db)
            throw EDatabaseError(QStringLiteral("Unknown database: ") + bdeDatabaseName);
        if (!db->Connected())
            db->Open();
        TStringList names;
        // An alias has its own table list; a database that is just a folder is searched for the
        // four table file extensions.
        if (db->IsAlias())
            GetBdeTableNames(db->DatabaseName, names);
        else
            ListFolderItems(db->Folder(), db->Folder(), QStringLiteral("*.dbf;*.db;*.txt;*.csv"), true, false, false,
                            false, false, false, fikFiles, &names, nullptr);
        return names.ToStringList();
    }
    // Every engine not handled above ends up here with the ADO table list.
    TStringList names;
    auto *ado = qobject_cast<TADOConnection *>(connection);
    Q_UNUSED(drv);
    GetADOTableList(ado, QString(), folder, QString(), includeSystem, names);
    return names.ToStringList();
}

} // namespace

// Returns an empty text for a dialect without a catalogue statement. Query matters only to Oracle
// and SQL Server, which may run checks on it; without it Oracle reads the ALL_ views and SQL
// Server sysobjects. OwnObjectsUnqualified changes only the Oracle text.
QString GetDBObjectListSQL(TDBDrv Drv, bool IncludeSystem, bool OwnObjectsUnqualified, TDataSet *Query)
{
    switch (Drv) {
    case ddIB:
    case ddFB: return ibFamilySQL(IncludeSystem);
    case ddPGSQL:
    case ddRedshift: return pgSQL(IncludeSystem);
    case ddORA: return oraSQL(IncludeSystem, OwnObjectsUnqualified, Query && OraUserIsDBA(Query));
    case ddMSSQL: return mssqlSQL(IncludeSystem, Query);
    case ddMYSQL: return mysqlSQL(IncludeSystem);
    default: return QString();
    }
}

// Returns the number of tables found and fills UserName if it came in empty. The folder route is
// the one whose result may differ from List.Count().
int GetDBObjectList(TStringList &List, bool IncludeSystem, bool WithAttributes, bool IncludeTextTables,
                    bool OwnObjectsUnqualified, TDbEngine Engine, bool ListFolderFiles, TDBDrv Drv,
                    const QString &Folder, const QString &BDEDatabaseName, QString &UserName, QObject *Connection)
{
    // Clearing comes before the new deleter is set, so objects from earlier use are still released
    // by the deleter they were added under.
    List.Clear();
    List.SetObjectDeleter([](void *object) { delete static_cast<TDBObjectAttrs *>(object); });
    // Must be settled before the catalogue is read, because the user name decides which names lose
    // their owner prefix and fills in missing owners.
    if (UserName.isEmpty())
        UserName = connectionUserName(Engine, Connection, BDEDatabaseName);

    QString catalogueError;
    if ((Engine == grwADO || Engine == grwFireDAC || Engine == grwIB || Engine == grwBDE) && HasDialectUnit(Drv)) {
        if (TSQLConnection *sql = queryConnection(Engine, Connection))
            readCatalogue(List, sql, Drv, IncludeSystem, WithAttributes, OwnObjectsUnqualified, UserName,
                          catalogueError);
        // A single row is enough to end the search, even if the query failed part way. An empty
        // result and a failed query both go on to the sources below.
        if (List.Count() > 0)
            return int(List.Count());
    }

    QString folder = Folder;
    // The folder is derived from the connection string only for ADO with a file dialect, and never
    // replaces one the caller gave.
    if (Engine == grwADO && folder.isEmpty()
        && (Drv == ddDBASE || Drv == ddPDOX || Drv == ddTXT || Drv == ddXML || Drv == ddDBASESimple)) {
        if (auto *ado = qobject_cast<TADOConnection *>(Connection))
            folder = odbcFolder(ado->ConnectionString());
    }
    // Trailing separators are removed one by one, so /data// becomes /data; the size test keeps a
    // lone / as the root.
    while (folder.endsWith(u'\\') || (folder.size() > 1 && folder.endsWith(u'/')))
        folder.chop(1);
    // The test asks whether there is a mask at all, so the empty mask of ddDBASESimple also ends
    // here, and a folder without matches returns 0 without asking the engine.
    if (const std::optional<QString> mask = folderMask(ListFolderFiles, IncludeTextTables, Drv, folder))
        return listFolderFiles(List, folder, *mask, Engine);

    // A failure here is the connection's own: raised rather than reported as
    // an empty database. The drivers' own lists come back empty on a lost
    // connection, so an empty list after a failed catalogue query is that
    // failure.
    const QStringList names = engineTableNames(Engine, Connection, IncludeSystem, Drv, folder, BDEDatabaseName);
    if (names.isEmpty() && !catalogueError.isEmpty())
        throw EDatabaseError(catalogueError);
    // Entries of this route carry an attribute object with its initial contents, even when
    // WithAttributes is false.
    for (const QString &name : names)
        List.AddObject(name, newAttrs());
    return int(List.Count());
}

} // namespace tabulix
