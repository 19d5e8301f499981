/*
 * Opens database connections from a set of connection attributes, and opens tables and queries on
 * them. OpenDBConnection picks the engine from the attributes; the FireDAC, Firebird-client and
 * alias-table engines run through one TEngineOpener, the rest through OpenADOConnection. The
 * opener reads the description, looks for a registered entry, makes or reuses a connection object,
 * connects, asks for a login as long as that fails, and records the result in the list. That order
 * counts, because each step works on the description, index and credentials the step before has
 * left. Driver links and alias-table databases sit in two process-wide registries of guarded
 * pointers, which the opener consults. OpenDatasetOnConnection takes a connection object and
 * decides between a file table, an SQL table and a query.
 */
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"

#include "platform/classes/Component.h"
#include "platform/data/AdoConnection.h"
#include "platform/data/AdoConnectionString.h"
#include "platform/data/DbError.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/IgnoreErrors.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsSchema.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "wzcommon/dataaccess/wzConnectionOrigin.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dataaccess/wzFDUtils.h"
#include "wzcommon/dataaccess/wzFileTables.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <array>
#include <memory>

namespace tabulix {

// --- driver links -------------------------------------------------------------

namespace {

// Holds at most one driver link per kind, with the kind as the index. The slots are guarded
// pointers, so a link destroyed by its owner leaves a null slot, and a new link of that kind can
// then be made.
struct TLinkRegistry {
    std::array<QPointer<TFDPhysDriverLink>, FDDriverLinkKindCount> slots;
    ~TLinkRegistry()
    {
        // Links with an owner go with it; the rest are the registry's.
        for (auto &slot : slots) {
            if (slot && !slot->parent())
                delete slot.data();
        }
    }
};

// The registry is built on first use, so no code depends on the order in which static objects of
// different source files are initialised.
TLinkRegistry &linkRegistry()
{
    static TLinkRegistry registry;
    return registry;
}

} // namespace

TFDPhysDriverLink::TFDPhysDriverLink(TFDDriverLinkKind kind, QObject *owner) : QObject(owner), m_kind(kind)
{
}

TFDPhysDriverLink::~TFDPhysDriverLink() = default;

// Kinds without a Qt driver here, such as fdlOra or fdlMSSQL, give an empty name, and Available()
// reads that as not available. InterBase and Firebird share one Qt driver.
QString TFDPhysDriverLink::QtDriverName() const
{
    switch (m_kind) {
    case fdlPG: return QStringLiteral("QPSQL");
    case fdlMySQL: return QStringLiteral("QMYSQL");
    case fdlIB:
    case fdlFB: return QStringLiteral("QIBASE");
    case fdlSQLite: return QStringLiteral("QSQLITE");
    case fdlODBC: return QStringLiteral("QODBC");
    default: return QString();
    }
}

// The empty name is tested first, so a kind without a Qt driver is never looked up. For the others
// the answer depends on the driver plugins Qt finds at run time.
bool TFDPhysDriverLink::Available() const
{
    const QString name = QtDriverName();
    return !name.isEmpty() && QSqlDatabase::isDriverAvailable(name);
}

// Makes the driver link the description's DriverID calls for, unless one of that kind exists. Link
// is written only when a new link was made; in all other cases it keeps the caller's value. The
// caller must therefore set it to null beforehand to be able to tell a link of its own from one
// that was already there.
void CreateFDDriverLink(QObject *Owner, const TConnectionAttrs &ConnectionAttrs, TFDPhysDriverLink *&Link)
{
    const QString driverId = ConnectionAttrs.GetParamValue(cprDriverID);
    const QString vendorLib = ConnectionAttrs.GetParamValue(cprVendorLib);
    TFDDriverLinkKind kind;
    bool needsVendorLib = false;
    switch (GetDbDriverFromFDDriverID(driverId)) {
    // ODBC names a driver manager and not a dialect, so its id is recognised by its text once the
    // dialect lookup has given nothing. The comparison is case-sensitive. Any other unknown id
    // gets no link.
    case ddUnknown:
        if (driverId != QLatin1String("ODBC"))
            return;
        kind = fdlODBC;
        break;
    case ddIB: kind = fdlIB; break;
    case ddFB: kind = fdlFB; break;
    case ddPGSQL:
    case ddRedshift: kind = fdlPG; break;
    case ddMYSQL: kind = fdlMySQL; break;
    // Oracle is set up by a home folder and not by a library file. Without that folder there is
    // nothing to configure and no link is made.
    case ddORA:
        if (ConnectionAttrs.GetParamValue(cprVendorHomePath).isEmpty())
            return;
        kind = fdlOra;
        break;
    case ddMSSQL:
        kind = fdlMSSQL;
        needsVendorLib = true;
        break;
    case ddINFORMIX:
        kind = fdlInfx;
        needsVendorLib = true;
        break;
    case ddDB2:
        kind = fdlDB2;
        needsVendorLib = true;
        break;
    case ddSQLite:
        kind = fdlSQLite;
        needsVendorLib = true;
        break;
    case ddSQLAnywhere:
        kind = fdlASA;
        needsVendorLib = true;
        break;
    case ddAdvantageDB:
        kind = fdlADS;
        needsVendorLib = true;
        break;
    default: return;
    }
    // An existing link of this kind stays as it is, even when this description names another
    // library. Link is left alone, so a caller that cleans up after a failure does not free a link
    // that others use.
    auto &slot = linkRegistry().slots[kind];
    if (slot)
        return;
    if (needsVendorLib && vendorLib.isEmpty())
        return;
    // An Owner that is no TComponent gives the link no parent. Such a link lives until
    // FreeFDDriverLinks is called or the registry is destroyed, while one with a parent goes with
    // its parent.
    auto *link = new TFDPhysDriverLink(kind, dynamic_cast<TComponent *>(Owner));
    if (kind == fdlOra)
        link->VendorHome = ConnectionAttrs.GetParamValue(cprVendorHomePath);
    else if (kind != fdlODBC)
        link->VendorLib = vendorLib;
    slot = link;
    Link = link;
}

// With a link, deletes whatever the slot of that link's kind holds; with null, empties the whole
// registry, links with an owner included. Link must still be alive, since its kind is read from
// it. Each slot is cleared before the delete, so code that runs during the destruction finds no
// link there.
void FreeFDDriverLinks(TFDPhysDriverLink *Link)
{
    auto &slots = linkRegistry().slots;
    if (Link) {
        QPointer<TFDPhysDriverLink> held = slots[Link->Kind()];
        slots[Link->Kind()] = nullptr;
        delete held.data();
        return;
    }
    for (auto &slot : slots) {
        QPointer<TFDPhysDriverLink> held = slot;
        slot = nullptr;
        delete held.data();
    }
}

// Gives null when no link of the kind was made or when it has been destroyed since. The registry
// or the link's owner keeps ownership, so the caller must not delete the result.
TFDPhysDriverLink *FDDriverLink(TFDDriverLinkKind Kind)
{
    return linkRegistry().slots[Kind];
}

// --- the alias-table database ---------------------------------------------------

namespace {

// The alias-table databases that now exist, in order of creation. FindDatabase searches this list,
// which is how a second opening of the same name reaches the same object.
QList<QPointer<TBdeDatabase>> &bdeDatabases()
{
    static QList<QPointer<TBdeDatabase>> list;
    return list;
}

} // namespace

// The object enters the list at construction, when its DatabaseName is not yet set by the caller.
// FindDatabase can find it by name as soon as the name is assigned, whether it is open or not.
TBdeDatabase::TBdeDatabase(QObject *owner) : QObject(owner)
{
    bdeDatabases().append(this);
}

TBdeDatabase::~TBdeDatabase()
{
    // The guarded pointers to this object are still set here, because QObject clears them only in
    // its own destructor, which runs later. That is why the entry can be found by address. The
    // second call then drops entries that have become null.
    bdeDatabases().removeAll(this);
    bdeDatabases().removeAll(nullptr);
}

// Opening here means finding the folder that holds the tables; no server is contacted.
// DatabaseName is either an alias, whose path is looked up, or the folder itself. m_connected is
// set last, so after an exception the object still counts as closed and Open can be tried again.
// On an open database the call does nothing.
void TBdeDatabase::Open()
{
    if (m_connected)
        return;
    m_alias = IsBdeAlias(DatabaseName);
    if (m_alias) {
        // Only aliases of the STANDARD driver stand for a folder of table files. An alias of any
        // other driver is refused with a message that names the driver.
        const QString driver = GetDbAliasDriverName(DatabaseName);
        if (driver.compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) != 0)
            throw EDatabaseError(
                QStringLiteral("The alias %1 uses the driver %2, which is not available on this system.")
                    .arg(DatabaseName, driver));
        m_folder = GetBdeAliasPath(DatabaseName);
    } else {
        m_folder = DatabaseName;
    }
    if (!QFileInfo(m_folder).isDir())
        throw EDatabaseError(QStringLiteral("The folder \"%1\" does not exist.").arg(m_folder));
    m_connected = true;
}

// The comparison ignores case, and the first match in order of creation wins. The null test skips
// entries whose object has been destroyed.
TBdeDatabase *TBdeDatabase::FindDatabase(const QString &name)
{
    for (const auto &db : std::as_const(bdeDatabases())) {
        if (db && db->DatabaseName.compare(name, Qt::CaseInsensitive) == 0)
            return db;
    }
    return nullptr;
}

// --- opening ------------------------------------------------------------------

namespace {

// A null object and an object of an unrelated class both count as not connected, because
// qobject_cast gives null for them. Callers need no null test of their own.
bool isConnected(const QObject *obj)
{
    if (const auto *c = qobject_cast<const TSQLConnection *>(obj))
        return c->Connected();
    if (const auto *c = qobject_cast<const TADOConnection *>(obj))
        return c->Connected();
    if (const auto *c = qobject_cast<const TBdeDatabase *>(obj))
        return c->Connected();
    return false;
}

// Closes without deleting, so the object can be opened again. Null or an object of another class
// is passed over silently.
void closeConnection(QObject *obj)
{
    if (auto *c = qobject_cast<TSQLConnection *>(obj))
        c->Close();
    else if (auto *c = qobject_cast<TADOConnection *>(obj))
        c->Close();
    else if (auto *c = qobject_cast<TBdeDatabase *>(obj))
        c->Close();
}

// Gives the last suffix with its dot in lower case, so "Stock.FDB" becomes ".fdb" and
// "data.old.GDB" becomes ".gdb". A name without a suffix gives an empty string and not a lone dot,
// which keeps comparisons such as == ".db" simple.
QString lowerExt(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
}

// Removes the credential lines (any letter case) and adds the new ones.
void writeCredentials(QStringList &params, const QString &user, const QString &password, bool always)
{
    // The loop runs from the end so that removing a line does not shift the lines still to be
    // visited. Since old credentials are taken out first, calling this for each login attempt
    // leaves one pair of lines and not a growing list.
    for (qsizetype i = params.size() - 1; i >= 0; --i) {
        const QString key = params[i].section(QLatin1Char('='), 0, 0).trimmed();
        if (key.compare(QLatin1String("USER_NAME"), Qt::CaseInsensitive) == 0
            || key.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0)
            params.removeAt(i);
    }
    // With always set, empty values are written too: user "anna" and no password give
    // "USER_NAME=anna" and "PASSWORD=". Without it the second line is left out. FireDAC
    // descriptions use the first form, the other engines the second.
    if (always || !user.isEmpty())
        params.append(QStringLiteral("USER_NAME=") + user);
    if (always || !password.isEmpty())
        params.append(QStringLiteral("PASSWORD=") + password);
}

// Returns the text after the first "=" of the first line whose key matches, ignoring case.
// "Database=a=b" gives "a=b", because only the first sign separates. The value is not trimmed, so
// blanks in a password survive. A key that is not there and a key with an empty value both give an
// empty string.
QString paramValue(const QStringList &params, const QString &key)
{
    for (const QString &line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

// A value for the PostgreSQL client's option string: Qt turns ";" into the
// separator of that string, so it cannot stay, and quotes and backslashes
// are escaped inside the quoted value, so the name can set nothing else.
QString conninfoQuoted(QString value)
{
    value.remove(QLatin1Char(';'));
    // Control characters such as line breaks are dropped. The loop goes backwards because each
    // removal moves the characters behind it.
    for (qsizetype i = value.size() - 1; i >= 0; --i) {
        if (value[i].category() == QChar::Other_Control)
            value.remove(i, 1);
    }
    // Backslashes must be doubled before the quotes are escaped; in the other order the backslash
    // put before a quote would be doubled as well, and the quote would end the value. For example,
    // O'Hara\x becomes 'O\'Hara\\x'.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// An SQLite database given by a file name must exist; the in-memory
// database and URI forms are left to the driver.
void checkSQLiteFileExists(const QString &database)
{
    if (database.isEmpty() || database == QLatin1String(":memory:")
        || database.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return;
    // No login can help: refused without asking for one.
    if (!QFileInfo(database).isFile())
        throw EConnectionRefused(
            QStringLiteral("Database file \"%1\" does not exist.").arg(QDir::toNativeSeparators(database)));
}

// Sets up a Qt SQL connection from the parameter lines of a description.
void applyFDParams(TSQLConnection &c, const QStringList &params)
{
    const QString driverId = paramValue(params, QStringLiteral("DriverID"));
    const TDBDrv drv = GetDbDriverFromFDDriverID(driverId);
    QString qtDriver;
    if (driverId == QLatin1String("ODBC"))
        qtDriver = QStringLiteral("QODBC");
    else if (drv == ddSQLite)
        qtDriver = QStringLiteral("QSQLITE");
    else if (drv == ddPGSQL || drv == ddRedshift)
        qtDriver = QStringLiteral("QPSQL");
    else if (drv == ddMYSQL || drv == ddMariaDB)
        qtDriver = QStringLiteral("QMYSQL");
    else if (drv == ddFB || drv == ddIB)
        qtDriver = QStringLiteral("QIBASE");
    // The check stands before the connection is touched, so a description whose driver is not
    // installed leaves an existing connection object unchanged. A description without a DriverID
    // ends here too, with the dialect's display name in the message.
    if (qtDriver.isEmpty() || !QSqlDatabase::isDriverAvailable(qtDriver))
        throw EDatabaseError(QStringLiteral("The database driver \"%1\" is not available on this system.")
                                 .arg(driverId.isEmpty() ? DBDrvToDisplayName(drv) : driverId));
    if (c.DriverName() != qtDriver)
        c.SetDriverName(qtDriver);
    c.SetDbEngine(grwFireDAC);
    // When the id names no dialect, the connection keeps the one it has. The ODBC part below looks
    // at that value to decide whether the data source should supply it.
    if (drv != ddUnknown)
        c.SetDBDrv(drv);
    c.HostName = paramValue(params, QStringLiteral("Server"));
    // A port that is absent or not a number converts to 0, and 0 or less becomes -1, the value
    // with which Qt leaves the choice to the driver. "5433" stays 5433, "" and "abc" become -1.
    const int port = paramValue(params, QStringLiteral("Port")).toInt();
    c.Port = port > 0 ? port : -1;
    c.DatabaseName = paramValue(params, QStringLiteral("Database"));
    // For ODBC the data source name outranks the Database line, the same precedence fdOdbcText
    // uses, so that the text checked earlier and the one connected with mean the same target. The
    // dialect is derived from the data source's driver only while it is unknown, and it must be
    // settled before the parameter scanner below is chosen by it.
    if (qtDriver == QLatin1String("QODBC")) {
        const QString dsn = paramValue(params, QStringLiteral("DataSource"));
        if (!dsn.isEmpty())
            c.DatabaseName = dsn;
        if (c.DBDrv() == ddUnknown && !dsn.isEmpty())
            c.SetDBDrv(GetDbDriverFromProvider(GetODBCDataSourceDriver(dsn)));
    }
    // Parameters are found by the dialect's own tokenizer, as ApplySQLParams finds them.
    c.ParamScanner = SQLTokenizerParamScanner(c.DBDrv());
    c.UserName = paramValue(params, QStringLiteral("USER_NAME"));
    c.Password = paramValue(params, QStringLiteral("PASSWORD"));
    // Collects the options in Qt's form, parts joined with ";". Each one is tied to its driver,
    // because an option meant for one client library means nothing to another.
    QStringList options;
    const QString app = paramValue(params, QStringLiteral("ApplicationName"));
    if (qtDriver == QLatin1String("QPSQL") && !app.isEmpty())
        options << QStringLiteral("application_name=") + conninfoQuoted(app);
    // Compares a setting with one expected value, without regard to case or surrounding blanks. An
    // absent setting compares as empty and so counts as not chosen.
    const auto chosen = [&params](const char *key, const char *value) {
        return paramValue(params, QLatin1String(key)).trimmed().compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
    };
    if (qtDriver == QLatin1String("QSQLITE") && chosen("OpenMode", "ReadOnly"))
        options << QStringLiteral("QSQLITE_OPEN_READONLY");
    if (qtDriver == QLatin1String("QMYSQL") && chosen("Compress", "True"))
        options << QStringLiteral("CLIENT_COMPRESS");
    // A local Firebird connection opens the file without a server address.
    if (qtDriver == QLatin1String("QIBASE") && chosen("Protocol", "Local")) {
        // With the address cleared, the driver receives the bare file path. A Server line left in
        // the description would otherwise turn the local opening into a network one.
        c.HostName.clear();
        c.Port = -1;
    }
    c.ConnectOptions = options.join(QLatin1Char(';'));
}

// A document's connection to a place no registered database of the user's
// vouches for: the client library reads no password of the user's stores.
void barPasswordStores(TSQLConnection &c)
{
    // The options are appended to those applyFDParams has set, so this must run after it;
    // applyFDParams assigns ConnectOptions as a whole and would wipe them out. It also needs the
    // password already in place, since the options depend on whether there is one.
    const QString options = PasswordStoreOptions(c.DriverName(), !c.Password.isEmpty());
    if (!options.isEmpty())
        c.ConnectOptions = c.ConnectOptions.isEmpty() ? options : c.ConnectOptions + QLatin1Char(';') + options;
}

// The ODBC text a description's parameter lines give the driver manager.
QString fdOdbcText(const QStringList &params)
{
    // The data source name is preferred and the Database line is the fallback. The credentials are
    // read from the lines too, so writeCredentials has to run first if the text is to carry the
    // current login.
    const QString dsn = paramValue(params, QStringLiteral("DataSource"));
    return OdbcConnectText(dsn.isEmpty() ? paramValue(params, QStringLiteral("Database")) : dsn,
                           paramValue(params, QStringLiteral("USER_NAME")),
                           paramValue(params, QStringLiteral("PASSWORD")));
}

// An ODBC description that would load the SQLite ODBC driver opens its file
// through the program's own SQLite driver instead: its lines are rewritten
// to name that driver and the file. A document's text is checked first, so
// its refused keys are named.
void routeSQLiteOdbc(QStringList &params, TConnectionOrigin origin)
{
    if (paramValue(params, QStringLiteral("DriverID")) != QLatin1String("ODBC"))
        return;
    const QString text = fdOdbcText(params);
    if (origin == coDocument)
        CheckDocumentOdbcText(text, SystemOdbcRegistry());
    const QString file = SQLiteFileOfOdbcText(text, SystemOdbcRegistry());
    if (file.isEmpty())
        return;
    // Removes what described the ODBC target, credentials included, and keeps all other lines, so
    // a setting such as OpenMode=ReadOnly still applies to the file. A line is removed once and
    // the inner loop left at once, because the index no longer points at it.
    for (qsizetype i = params.size() - 1; i >= 0; --i) {
        const QString key = params[i].section(QLatin1Char('='), 0, 0).trimmed();
        for (const char *gone : {"DriverID", "Database", "DataSource", "Server", "Port", "USER_NAME", "PASSWORD"})
            if (key.compare(QLatin1String(gone), Qt::CaseInsensitive) == 0) {
                params.removeAt(i);
                break;
            }
    }
    // From here on the lines name SQLite. A later login attempt passes through this method again
    // and returns at the DriverID test, so the rewriting happens once.
    params << QStringLiteral("DriverID=SQLite") << QStringLiteral("Database=") + file;
}

// The character set a description names, refused before anything reaches
// the driver when it is no name of one.
QString characterSetOf(const QString &value)
{
    // An empty or blank value means that no set was asked for and is returned as empty, which
    // checkCharacterSet takes as nothing to check.
    const QString set = value.trimmed();
    if (!set.isEmpty() && !IsCharacterSetName(set))
        throw EDatabaseError(
            QStringLiteral("Invalid parameter. CharacterSet: \"%1\" is not the name of a character set.").arg(set));
    return set;
}

// Right after connecting: the texts travel in UTF-8 whatever set they are
// held in, but a set the server does not know ends the connection, naming
// it, as it would end a client that spoke it; it is never passed over.
void checkCharacterSet(TSQLConnection &c, const QString &set)
{
    if (set.isEmpty())
        return;
    const QString driver = c.DriverName();
    QString sql;
    // The number of placeholders in the statement. The Firebird statement asks two system tables
    // for the name and therefore needs it bound twice.
    int bound = 1;
    if (driver == QLatin1String("QIBASE")) {
        // Names and their aliases ("UTF-8", "WIN_1252").
        sql = QStringLiteral("select (select count(*) from rdb$character_sets where rdb$character_set_name = "
                             "upper(cast(? as varchar(63)))) + (select count(*) from rdb$types where "
                             "rdb$field_name = 'RDB$CHARACTER_SET_NAME' and rdb$type_name = "
                             "upper(cast(? as varchar(63)))) from rdb$database");
        bound = 2;
    } else if (driver == QLatin1String("QPSQL")) {
        // pg_char_to_encoding gives -1 for a name it does not know, so the result is turned into 1
        // or 0 to fit the common test for a value above zero.
        sql = QStringLiteral("select case when pg_char_to_encoding(?) >= 0 then 1 else 0 end");
    } else if (driver == QLatin1String("QMYSQL")) {
        // "utf8" is the older servers' name of utf8mb3, which the newer list
        // under that name alone.
        if (set.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0)
            return;
        sql = QStringLiteral("select count(*) from information_schema.character_sets where character_set_name = ?");
    } else {
        // With the other drivers the set is not checked at all and the connection stands.
        return;
    }
    QSqlQuery q(c.Database());
    bool known = q.prepare(sql);
    for (int i = 0; i < bound; ++i)
        q.addBindValue(set);
    // A statement that cannot be prepared, fails or gives no row counts as an unknown set, just
    // like a count of 0. For instance, a Firebird alias found only in rdb$types gives 0 + 1 = 1
    // and passes.
    known = known && q.exec() && q.next() && q.value(0).toLongLong() > 0;
    // The statement is ended before the connection may be closed below, so that no open cursor is
    // left on it.
    q.finish();
    if (!known) {
        c.Close();
        throw EDatabaseError(QStringLiteral("Character set \"%1\" is not known to the server.").arg(set));
    }
}

// Settings of the description that only a statement sets, run right after
// connecting.
void applyFDSessionSettings(TSQLConnection &c, const QStringList &params)
{
    // A document's connection runs no statement of the program's and writes
    // nothing for foreign keys to check.
    if (c.DriverName() != QLatin1String("QSQLITE") || c.FromDocument())
        return;
    const QString foreignKeys = paramValue(params, QStringLiteral("ForeignKeys")).trimmed();
    if (foreignKeys.compare(QLatin1String("On"), Qt::CaseInsensitive) == 0)
        c.ExecSQL(QStringLiteral("PRAGMA foreign_keys = ON"));
    else if (foreignKeys.compare(QLatin1String("Off"), Qt::CaseInsensitive) == 0)
        c.ExecSQL(QStringLiteral("PRAGMA foreign_keys = OFF"));
}

// The application's name for the server's session list: only Oracle has the
// statement, and the name goes in as a bound value. A failure there is a
// warning; the connection stands.
void setOracleModule(QObject *conn, const QString &appName)
{
    // An ADO object is judged by the SQL connection inside it. If it has none, as with a folder of
    // tables, the pointer is null and nothing happens.
    TSQLConnection *sql = qobject_cast<TSQLConnection *>(conn);
    if (auto *ado = qobject_cast<TADOConnection *>(conn))
        sql = ado->SqlConnection();
    if (!sql || sql->DBDrv() != ddORA)
        return;
    try {
        TParams params;
        params.CreateParam(QStringLiteral("module"), ftString)->SetAsString(appName);
        sql->ExecSQL(QStringLiteral("begin dbms_application_info.set_module(:module, ''); end;"), &params);
    } catch (const Exception &e) {
        qWarning("The application name could not be set: %s", e.what());
    }
}

// The FireDAC, Firebird-client and alias-table openers share their road;
// the engine decides the details.
class TEngineOpener {
public:
    // Takes the caller's variables by reference: the object pointer, user, password, index and
    // error text are changed in place while Run works, so the opener must not outlive the call.
    // Origin and SavedPassword are computed here, from the attributes as given, before
    // readDescription or findSaved writes anything into them.
    TEngineOpener(TDbEngine engine, QObject *obj, QObject *&dbObj, const TOnGetConnectionParamsEvent &onParams,
                  QObject *owner, TDBConnectionInfoList *list, TConnectionAttrs &attrs, TStrings *tempAliases,
                  bool moveToTop, bool needCreate, bool needRelog, QString &user, QString &password, int &index,
                  QString *dbNameOut, QString &errorMsg, TConnectionOrigin origin)
        : Engine(engine), Obj(obj), DBObj(dbObj), OnParams(onParams), Owner(owner), DBList(list), Given(attrs),
          TempAliases(tempAliases), MoveToTop(moveToTop), NeedCreate(needCreate), NeedRelog(needRelog), User(user),
          Password(password), Index(index), DBNameOut(dbNameOut), ErrorMsg(errorMsg),
          Origin(EffectiveOrigin(attrs, origin)), SavedPassword(SavedPasswordUse(attrs, list)), Desc(&attrs)
    {
    }

    bool Run();
    // After a refused connection string: nothing created here outlives the call.
    void Abort() { cleanUpFailure(); }

private:
    const TDbEngine Engine;
    QObject *Obj;
    // The caller's pointer. It may arrive null or set; findSaved can point it to a live connection
    // of an entry, and createConnection fills it when it is still null.
    QObject *&DBObj;
    const TOnGetConnectionParamsEvent &OnParams;
    QObject *Owner;
    TDBConnectionInfoList *DBList;
    TConnectionAttrs &Given;
    TStrings *TempAliases;
    const bool MoveToTop, NeedCreate, NeedRelog;
    QString &User;
    QString &Password;
    // The position of the matching entry in DBList, or -1 for none. It has to be updated whenever
    // an entry is moved, added or inserted, because entryAt and ownEntry go by it.
    int &Index;
    // Null for the engines that report no database name; only the alias-table engine passes a
    // target.
    QString *DBNameOut;
    QString &ErrorMsg;
    const TConnectionOrigin Origin;
    // The origin the ODBC connection string is checked with (OriginAfterLookup).
    TConnectionOrigin CheckOrigin = coUserInput;
    // What the description's own saved password may do; Withheld, while no
    // other password is at hand, stands for the first attempt.
    const TSavedPasswordUse SavedPassword;

    // The description in use: the given one, or a copy of the saved entry's.
    TConnectionAttrs *Desc;
    // Owns the copy Desc points to when a saved entry's attributes are used in place of the given
    // ones. It must live as long as Desc is used, which is why it is a member and not a local of
    // findSaved.
    std::unique_ptr<TConnectionAttrs> entryCopy;

    // dbText is what the engine connects to. For alias tables it ends up as the alias or folder,
    // and descr then keeps the text as it was before, for the login question.
    QString connName, dbText, server, charSet, descr;
    // The name a new entry is registered under when a document's description
    // borrows the name of a registered database that points elsewhere.
    QString registerName;
    TDBDrv drv = ddUnknown;
    TDbKind kind = dntUnknown;
    // Lines of the form key=value that connect reads. createConnection builds them once; connect
    // only replaces the credential lines in them on each attempt.
    QStringList params;
    // True only when the connection object was made by this opener. It decides whether a failure
    // deletes the object or merely closes it, so it must be set together with each new and reset
    // with each delete.
    bool createdHere = false;
    // The driver link made by this opener, or null when there was one already. Only a link
    // recorded here is freed after a failure.
    TFDPhysDriverLink *createdLink = nullptr;

    TDBConnectionInfo *entryAt() const
    {
        return DBList && Index >= 0 && Index < DBList->Count() ? DBList->GetItem(Index) : nullptr;
    }
    // The entry at Index, provided it belongs to the same engine. An entry of another engine may
    // describe the same database, but its user, password and connection object are not taken over.
    TDBConnectionInfo *ownEntry() const
    {
        TDBConnectionInfo *e = entryAt();
        return e && e->DBInterface() == Engine ? e : nullptr;
    }
    // The Firebird-client engine also uses TSQLConnection, so for FireDAC the class alone is not
    // enough and the connection's own engine is compared as well. Otherwise one engine could be
    // given the other's connection.
    QObject *liveOf(TDBConnectionInfo *e) const
    {
        QObject *c = e->ConnectionObjects()->Connection();
        if (!c)
            return nullptr;
        if (Engine == grwFireDAC) {
            auto *sql = qobject_cast<TSQLConnection *>(c);
            return sql && sql->DbEngine() == grwFireDAC ? c : nullptr;
        }
        return c;
    }

    bool readDescription();
    void findSaved(bool afterConnect);
    void createConnection();
    bool connect(QString &error);
    void cleanUpFailure();
    void registerConnection(const QString &rememberedUser, bool saveDBPassword, bool prompted);
    QString nameToRegister() const { return registerName.isEmpty() ? connName : registerName; }
};

// Turns the attributes into the fields the later steps use and fills gaps such as the dialect,
// kind and driver id. It returns false only for an alias-table target that cannot be found; at
// that point nothing has been created, so there is nothing to clean up.
bool TEngineOpener::readDescription()
{
    connName = Desc->Name();
    dbText = Desc->DBName();
    drv = Desc->DBDriver();
    kind = Desc->DBKind();
    server = Desc->AttrByParam(cprServer) ? Desc->GetParamValue(cprServer) : QString();
    // A user or password passed in by the caller outranks the one in the description. The entry's
    // and the saved password come later still, in createConnection.
    if (User.isEmpty())
        User = Desc->User_Name();
    if (Password.isEmpty())
        Password = Desc->Password();

    // This has to come before the extension and the file test below, since both work on dbText as
    // it stands after this call.
    ExtractDbKindPrefix(dbText, kind);
    const QString ext = lowerExt(dbText);
    const bool fileExists = QFileInfo(dbText).isFile();

    if (Engine == grwFireDAC) {
        if (Desc->AttrByParam(cprDriverID)) {
            if (Desc->GetParamValue(cprDriverID) == QLatin1String("ODBC") && Desc->AttrByParam(cprDataSource))
                drv = GetDbDriverFromProvider(GetODBCDataSourceDriver(Desc->GetParamValue(cprDataSource)));
        } else {
            QString id;
            // Without a DriverID the type is guessed from an existing file. "Stock.FDB" of unknown
            // type gives ddFB and the id "FB". The extension .db is not enough by itself, because
            // the alias tables use it too, so the file's content is checked for SQLite.
            if ((drv == ddBdeStd || drv == ddUnknown) && fileExists) {
                if (ext == QLatin1String(".mdb") || ext == QLatin1String(".accdb")) {
                    drv = ddACCESS;
                    id = QStringLiteral("MSAcc");
                } else if (ext == QLatin1String(".ib") || ext == QLatin1String(".gdb")) {
                    drv = ddIB;
                    id = QStringLiteral("IB");
                } else if (ext == QLatin1String(".fdb")) {
                    drv = ddFB;
                    id = QStringLiteral("FB");
                } else if (ext == QLatin1String(".db") && IsSQLiteDatabaseFile(dbText)) {
                    drv = ddSQLite;
                    id = QStringLiteral("SQLite");
                }
            } else if (drv == ddACCESS) {
                id = QStringLiteral("MSAcc");
            } else if (drv == ddIB) {
                id = QStringLiteral("IB");
            } else if (drv == ddFB) {
                id = QStringLiteral("FB");
            } else if (drv == ddSQLite) {
                id = QStringLiteral("SQLite");
            }
            // The id found is written into the description itself, because CreateFDDriverLink and
            // the parameter lines read it from there. If nothing was recognised, no DriverID is
            // added and applyFDParams will report that no driver is available.
            if (!id.isEmpty()) {
                Desc->SetParamValue(cprDriverID, id);
                Desc->SetParamValue(cprDbType, DBDrvToCode(drv));
                // A kind that was only derived from the old type follows
                // the type found; a tag in the database text still wins.
                if (DbKindFromName(Desc->GetParamValue(cprDbKind)) == dntUnknown) {
                    QString text = Desc->DBName();
                    TDbKind tagged = dntUnknown;
                    ExtractDbKindPrefix(text, tagged);
                    kind = tagged != dntUnknown ? tagged : Desc->DBKind();
                }
            }
        }
    }

    // Neither a folder nor a connection string means anything to these engines, so such a kind is
    // dropped and decided anew: an existing file makes it dntFile, anything else stays unknown.
    if (Engine == grwFireDAC || Engine == grwIB) {
        if (kind == dntFolder || kind == dntConString)
            kind = dntUnknown;
        if (kind == dntUnknown && fileExists)
            kind = dntFile;
    }

    if (Engine == grwIB) {
        charSet = Desc->GetParamValue(cprCharSet);
        // The server goes in front of the path, so "srv" and "/db/a.fdb" become "srv:/db/a.fdb".
        // If the text already starts with the server name, in any case, nothing is added. connect
        // relies on this form, as it leaves the host name empty.
        if (!server.isEmpty() && !dbText.toLower().startsWith(server.toLower()))
            dbText = server + QLatin1Char(':') + dbText;
        drv = lowerExt(dbText) == QLatin1String(".fdb") ? ddFB : ddIB;
    }

    if (Engine == grwBDE) {
        if (kind == dntConString)
            kind = dntUnknown;
        // A single table file stands for the folder it lies in: "/data/cust.dbf" becomes "/data"
        // with kind dntFolder. With an unknown kind the extension decides alone; with dntFile the
        // file must exist.
        if ((kind == dntUnknown || (kind == dntFile && fileExists))
            && (ext == QLatin1String(".txt") || ext == QLatin1String(".csv") || ext == QLatin1String(".dbf")
                || ext == QLatin1String(".db"))) {
            dbText = QFileInfo(dbText).absolutePath();
            kind = dntFolder;
            drv = ddBdeStd;
        }
        // The extension is taken again, because dbText may just have become a folder. Names that
        // are not database files are used as the alias or folder directly, while a database file
        // gets its alias through GetBdeAliasForFile and the list of temporary aliases.
        const QString curExt = lowerExt(dbText);
        QString alias;
        if (kind != dntFile && curExt != QLatin1String(".mdb") && curExt != QLatin1String(".gdb")
            && curExt != QLatin1String(".ib") && curExt != QLatin1String(".fdb")) {
            alias = dbText;
            kind = IsBdeAlias(alias) ? dntAlias : dntFolder;
        } else {
            GetBdeAliasForFile(dbText, TempAliases, alias);
            kind = dntFile;
        }
        if (DBNameOut)
            *DBNameOut = alias;
        // A target that is neither a known alias nor an existing folder ends the opening here,
        // before any login question, since no login could change that.
        if (!IsBdeAlias(alias) && !QFileInfo(alias).isDir()) {
            ErrorMsg = QStringLiteral("ConErr-00002: Unknown database:\r\n") + alias;
            return false;
        }
        if (drv == ddUnknown)
            drv = GetDbDriverFromBDEDriver(alias);
        // descr must take the old text before dbText is overwritten with the alias; the login
        // question shows it to the user.
        descr = dbText;
        dbText = alias;
    }
    return true;
}

// Looks for a registered entry, by name first and then by attributes, and takes over its live
// connection if there is one. Run calls it a second time, with afterConnect set, when a login has
// supplied a user name and no entry was known before. That second search may still set Index, but
// it leaves DBObj alone, because the new connection is already in place.
void TEngineOpener::findSaved(bool afterConnect)
{
    if (!DBList || DBList->Count() == 0)
        return;
    if (!afterConnect && Index < 0 && !connName.isEmpty())
        Index = DBList->IndexOfName(connName);
    if (Index >= 0 && Index < DBList->Count()
        && !MayUseSavedConnection(*DBList->GetItem(Index)->ConnectionAttrs(), *Desc, Origin)) {
        // A document's description that borrows a registered name but points
        // elsewhere gets nothing of that entry: no live connection, no user
        // name, no password; and it does not replace the entry.
        Index = -1;
        if (!connName.isEmpty() && DBList->IndexOfName(connName) >= 0)
            registerName = DBList->GetUniqueDescr(ddUnknown, connName);
    }
    if (Index < 0) {
        // Attributes that were modified are not matched against the list, so a description the
        // user has just changed does not silently end up on an old entry.
        if (!Desc->Modified()) {
            TDBConnectionInfo *found = nullptr;
            QObject *live = nullptr;
            int foundIndex = -1;
            // A document's name decides nothing: only the place it points at.
            TConnectionAttrs nameless;
            if (Origin == coDocument) {
                nameless.Assign(Desc);
                nameless.DeleteParam(cprName);
            }
            // The result is tested once more with MayUseSavedConnection, since a match by
            // attributes alone does not settle whether this origin may use the entry.
            DBList->FindByAttrs(Origin == coDocument ? nameless : *Desc, false, false, found, foundIndex, live);
            if (found && !MayUseSavedConnection(*found->ConnectionAttrs(), *Desc, Origin))
                found = nullptr;
            if (found) {
                Index = foundIndex;
                if (live && !afterConnect)
                    DBObj = live;
                if (Origin == coDocument) {
                    // Matched by the place alone: the document opens as the
                    // entry, and neither takes anything of the other, least
                    // of all its name.
                    entryCopy = std::make_unique<TConnectionAttrs>();
                    entryCopy->Assign(found->ConnectionAttrs());
                    Desc = entryCopy.get();
                } else {
                    // The temporary mark is removed before the merge so that it does not pass into
                    // the registered entry. Afterwards the description is a copy of the merged
                    // entry, so both say the same.
                    Desc->DeleteParam(cprTemporary);
                    found->ConnectionAttrs()->MergeFrom(*Desc);
                    Desc->Assign(found->ConnectionAttrs());
                }
            }
        }
        // Gives a nameless new description a name that no entry has yet. It is skipped when an
        // entry was found, whose name is then used, and after connecting, when the name has been
        // settled.
        if (!afterConnect && connName.isEmpty() && Index < 0) {
            // A document without a name keeps none; only its entry gets one.
            if (Origin == coDocument)
                registerName = DBList->GetUniqueDescr(ddUnknown, QString());
            else
                Desc->SetParamValue(cprName, DBList->GetUniqueDescr(ddUnknown, QString()));
        }
        return;
    }
    if (afterConnect)
        return;
    TDBConnectionInfo *entry = DBList->GetItem(Index);
    QObject *live = entry->DBInterface() == Engine ? liveOf(entry) : nullptr;
    if (live) {
        // The most recently used entry stands last in the list. After the move the index and the
        // entry pointer are both taken anew, since the old index now belongs to another entry.
        // With four entries, an entry at 1 moves to 3.
        if (MoveToTop && Index < DBList->Count() - 1) {
            DBList->MoveItem(Index, DBList->Count() - 1);
            Index = DBList->Count() - 1;
            entry = DBList->GetItem(Index);
            if (Engine == grwFireDAC) {
                entryCopy = std::make_unique<TConnectionAttrs>();
                entryCopy->Assign(entry->ConnectionAttrs());
                Desc = entryCopy.get();
            }
        }
        DBObj = live;
    }
    // A document adds nothing to a registered entry.
    if (Origin != coDocument)
        entry->ConnectionAttrs()->MergeFrom(*Desc);
    if (Engine == grwBDE)
        Desc->Assign(entry->ConnectionAttrs());
}

// Prepares the connection object, the parameter lines and the credentials without connecting. An
// object that findSaved or the caller supplied is kept; only a missing one is created, and
// createdHere records that.
void TEngineOpener::createConnection()
{
    if (Engine == grwFireDAC) {
        TFDPhysDriverLink *link = nullptr;
        CreateFDDriverLink(Obj, *Desc, link);
        createdLink = link;
        if (!DBObj) {
            DBObj = new TSQLConnection(Owner);
            createdHere = true;
        }
        // One parameter line per stored attribute, the placeholders of the
        // application name filled in.
        params.clear();
        // The lines are made in the order of the attributes, and paramValue later takes the first
        // that matches. Custom attributes are left out of them.
        for (int i = 0; i < Desc->Count(); ++i) {
            const TConnectionAttr *a = Desc->GetItem(i);
            if (a->IsCustom())
                continue;
            QString value = a->Value();
            if (a->Parameter() == cprApplication) {
                value.replace(QStringLiteral("%AppName%"), QCoreApplication::applicationName());
                value.replace(QStringLiteral("%AppVersion%"),
                              GetFileVersionString(QCoreApplication::applicationFilePath()));
            }
            params.append(ConnectionParameterToName(a->Parameter()) + QLatin1Char('=') + value);
        }
    } else if (Engine == grwIB) {
        if (!DBObj) {
            auto *c = new TSQLConnection(Owner);
            c->SetDriverName(QStringLiteral("QIBASE"));
            DBObj = c;
            createdHere = true;
        }
        params.clear();
        // Qt's driver reads and writes text as UTF-8, so the client character
        // set stays UTF8; the server converts from the database's own.
        if (!charSet.isEmpty())
            params.append(QStringLiteral("lc_ctype=UTF8"));
    } else {
        // A database object of the same name, ignoring case, is used again instead of making a
        // second one, and it takes the place of any object passed in. If it is open, it is closed
        // and its old parameters are dropped before the new ones come. As it was not created here,
        // a later failure closes it but does not delete it.
        TBdeDatabase *db = TBdeDatabase::FindDatabase(dbText);
        if (db) {
            if (db->Connected()) {
                db->Close();
                db->Params.clear();
            }
            DBObj = db;
        } else if (!DBObj) {
            db = new TBdeDatabase(Owner);
            db->DatabaseName = dbText;
            DBObj = db;
            createdHere = true;
        }
        params.clear();
        TDBConnectionInfo *entry = entryAt();
        // The alias's own user name is a default for when neither the caller, the description nor
        // an alias-table entry has one.
        if ((!entry || entry->DBInterface() != grwBDE) && User.isEmpty() && IsBdeAlias(dbText))
            User = ReadBdeAliasParam(QStringLiteral("USERNAME"), dbText);
    }
    // The user is settled before the password, because the password test compares against it. If
    // an entry belongs to "anna" and a document names "ben", User stays "ben" and the entry's
    // password is not used; if the document names nobody, User becomes "anna" and the password
    // goes with it.
    if (TDBConnectionInfo *entry = ownEntry()) {
        if (User.isEmpty())
            User = entry->User_Name();
        // The entry's password goes only with its own user: a document that
        // names another user on the same server does not get it.
        if (Password.isEmpty() && (Origin != coDocument || User == entry->User_Name()))
            Password = entry->TempPassword;
    }
    // The description's saved password comes last, after the caller's, the description's plain one
    // and the entry's. If this leaves the password empty too, Run checks whether one was withheld.
    if (Password.isEmpty())
        Password = SavedPassword.Password;
}

// Makes one attempt with the current user and password. An ordinary failure gives false and its
// text in error, so Run can ask again; EConnectionRefused passes through, as asking again cannot
// help there. It can be called repeatedly, since the FireDAC and Firebird branches set the
// connection's properties afresh each time.
bool TEngineOpener::connect(QString &error)
{
    writeCredentials(params, User, Password, Engine == grwFireDAC);
    // This runs after the credentials are written, since the ODBC text includes them. It stands
    // outside the try block, so whatever it throws leaves connect and does not lead to another
    // login question.
    if (Engine == grwFireDAC)
        routeSQLiteOdbc(params, CheckOrigin);
    try {
        if (Engine == grwFireDAC) {
            auto *c = qobject_cast<TSQLConnection *>(DBObj);
            if (!c)
                throw EDatabaseError(QStringLiteral("The connection object does not belong to this engine."));
            applyFDParams(*c, params);
            if (CheckOrigin == coDocument)
                barPasswordStores(*c);
            // A document's connection only reads: its SQLite file opens
            // read-only, and its datasets' statements only read.
            c->SetFromDocument(CheckOrigin == coDocument);
            const QString characterSet = characterSetOf(paramValue(params, QStringLiteral("CharacterSet")));
            // SQLite would create an empty file where the database is
            // missing; only the blank-database command makes one.
            if (c->DriverName() == QLatin1String("QSQLITE"))
                checkSQLiteFileExists(c->DatabaseName);
            // The driver manager receives the text as this program writes it,
            // credentials included; a document's is written anew.
            if (c->DriverName() == QLatin1String("QODBC")) {
                const QString text = OdbcConnectText(c->DatabaseName, c->UserName, c->Password);
                c->DatabaseName = QtOdbcDatabaseName(
                    CheckOrigin == coDocument ? DocumentOdbcConnectText(text, SystemOdbcRegistry()) : text);
                // The text now contains the credentials. Qt's ODBC driver appends the connection's
                // user and password to the text when they are set, so they are cleared to keep
                // them from appearing twice. A further attempt gets them back from the parameter
                // lines through applyFDParams.
                c->UserName.clear();
                c->Password.clear();
            }
            c->Open();
            checkCharacterSet(*c, characterSet);
            applyFDSessionSettings(*c, params);
        } else if (Engine == grwIB) {
            auto *c = qobject_cast<TSQLConnection *>(DBObj);
            if (!c)
                throw EDatabaseError(QStringLiteral("The connection object does not belong to this engine."));
            if (c->DriverName() != QLatin1String("QIBASE"))
                c->SetDriverName(QStringLiteral("QIBASE"));
            c->SetDbEngine(grwIB);
            c->SetDBDrv(drv);
            c->ParamScanner = SQLTokenizerParamScanner(drv);
            // The server is already part of dbText, as in "srv:/db/a.fdb", so the separate host
            // and port of a reused object are cleared; otherwise the address would be put in front
            // a second time.
            c->HostName.clear();
            c->Port = -1;
            c->DatabaseName = dbText;
            c->UserName = paramValue(params, QStringLiteral("USER_NAME"));
            c->Password = paramValue(params, QStringLiteral("PASSWORD"));
            c->SetFromDocument(CheckOrigin == coDocument);
            const QString characterSet = characterSetOf(charSet);
            c->Open();
            checkCharacterSet(*c, characterSet);
        } else {
            auto *db = qobject_cast<TBdeDatabase *>(DBObj);
            if (!db)
                throw EDatabaseError(QStringLiteral("The connection object does not belong to this engine."));
            db->Params = params;
            db->Open();
        }
        return true;
    } catch (const EConnectionRefused &) {
        // Caught before the general Exception handler, which would turn the refusal into an error
        // text and so into a new login question. runOpener handles it.
        throw;
    } catch (const Exception &e) {
        error = e.message();
        return false;
    }
}

// Deletes only what this opener made, the connection before the driver link. The marks are reset
// on the way, so a second call, for example by Abort, does nothing. A connection object that came
// from the caller or the list is left untouched.
void TEngineOpener::cleanUpFailure()
{
    if (createdHere) {
        delete DBObj;
        DBObj = nullptr;
        createdHere = false;
    }
    if (createdLink) {
        FreeFDDriverLinks(createdLink);
        createdLink = nullptr;
    }
}

// Writes the successful connection into the list: into the entry of this engine at Index if there
// is one, otherwise into a new entry. It must run after connecting, since it stores the live
// object and the password that worked. Without a list there is nothing to do.
void TEngineOpener::registerConnection(const QString &rememberedUser, bool saveDBPassword, bool prompted)
{
    if (!DBList)
        return;
    TConnectionAttrs copy;
    copy.Assign(Desc);
    copy.SetOrigin(CheckOrigin);
    if (!registerName.isEmpty())
        copy.SetParamValue(cprName, registerName);
    TDBConnectionInfo *entry = ownEntry();
    // Only a login that asked to save the password changes the one saved
    // earlier; a one-off login or none keeps it.
    QString savedPassword = entry ? entry->Password() : QString();
    // With MoveToTop the entry ends up last, whether added, moved or already there, so Index is
    // simply the last position. Without it an existing entry stays in place and a new one goes to
    // position 0, which shifts the other entries by one.
    if (MoveToTop) {
        if (entry) {
            // rememberedUser is the name before the login question. If a forced login changes
            // "anna" to "ben", anna's entry stays and ben gets a new one. Where no login was asked
            // for, Run passes User itself, so this branch is not taken.
            if (NeedRelog && User != rememberedUser) {
                // Another user's entry: it starts without a saved password.
                DBList->Add(nameToRegister(), User, Password, QString(), drv, kind, Engine);
                savedPassword.clear();
            } else if (Index < DBList->Count() - 1) {
                DBList->MoveItem(Index, DBList->Count() - 1);
            }
        } else {
            DBList->Add(nameToRegister(), QString(), Password, QString(), drv, kind, Engine);
        }
        Index = DBList->Count() - 1;
    } else if (!entry) {
        DBList->Insert(0, nameToRegister(), QString(), Password, QString(), drv, kind, Engine);
        Index = 0;
    }
    // The entry is fetched again because the branches above may have added, inserted or moved
    // entries; the pointer from before can be null or stand for another entry.
    entry = DBList->GetItem(Index);
    // A registered entry keeps its name whatever description it was
    // reached by.
    if (!entry->Name().isEmpty())
        copy.SetParamValue(cprName, entry->Name());
    entry->ConnectionObjects()->SetConnection(DBObj);
    entry->SetConnectionAttrs(copy);
    entry->TempPassword = Password;
    // A password is kept in the list only when the user asked for it.
    entry->SetPassword(prompted && saveDBPassword ? Password : savedPassword);
    if (Engine != grwBDE)
        entry->SetUser_Name(User);
    if (Engine == grwFireDAC) {
        if (auto *c = qobject_cast<TSQLConnection *>(DBObj)) {
            ignoreErrors("a server that does not tell its version is taken as version 0", [&] {
                // Keeps the major version only: "10.4.12" gives 10. A text that does not start
                // with a number gives 0.
                entry->ConnectionObjects()
                    ->DBServerVersion = c->ServerVersion().section(QLatin1Char('.'), 0, 0).toInt();
            });
        }
    }
}

// Drives the opening from the description to the registered entry and gives true only with a
// connected object in DBObj. False with a text in ErrorMsg is a failure; false with an empty text
// after a login question means that the user cancelled.
bool TEngineOpener::Run()
{
    if (!readDescription())
        return false;
    // The connection name read first is the one registered.
    const QString nameRead = connName;
    findSaved(false);
    // The origin for the checks is settled only after the lookup, because an entry found there can
    // change it. It must stand before the first connect, which uses it for the ODBC check and to
    // mark the connection as a document's.
    CheckOrigin = Origin;
    if (TDBConnectionInfo *entry = ownEntry())
        CheckOrigin = OriginAfterLookup(*entry->ConnectionAttrs(), *Desc, Origin);
    if (nameRead.isEmpty())
        connName = Desc->Name().isEmpty() ? registerName : Desc->Name();

    bool result = false;
    // A connection that is already open is enough, and no login is asked for. With NeedCreate
    // false the method goes no further than this: it only reports whether a live connection was
    // there, and creates and registers nothing.
    if ((DBObj && isConnected(DBObj)) || !NeedCreate) {
        result = DBObj && isConnected(DBObj);
    } else {
        createConnection();
        QString lastError;
        bool connected = false;
        // A saved password that may not go to this server is not replaced by
        // an attempt without one: the user is asked, or the opening fails
        // saying why.
        const bool withheld = Password.isEmpty() && !SavedPassword.Withheld.isEmpty();
        // A forced login skips the silent first attempt, so the question appears at once and with
        // an empty error text.
        if (!NeedRelog && !withheld)
            connected = connect(lastError);
        if (withheld)
            lastError = SavedPassword.Withheld;
        if (!connected) {
            // Taken before the question, which can change User through the reference;
            // registerConnection compares the two.
            const QString rememberedUser = User;
            if (!OnParams) {
                cleanUpFailure();
                ErrorMsg = lastError;
                return false;
            }
            bool save = false;
            bool cancelled = false;
            // Asks and tries in turns until a login works or the user cancels. The error text of
            // each failed attempt goes into the next question, and the user and password entered
            // last are offered again. The cancel flag is reset for each round, so a callback that
            // does not set it goes on to an attempt.
            while (!connected) {
                cancelled = false;
                OnParams(Obj, DBObj, Engine == grwBDE ? descr : connName, Engine, drv, kind,
                         Engine == grwBDE ? QString() : server, Engine == grwBDE ? descr : dbText, lastError, NeedRelog,
                         DBList != nullptr, User, Password, save, cancelled);
                if (cancelled)
                    break;
                connected = connect(lastError);
            }
            if (!connected) {
                closeConnection(DBObj);
                if (createdHere) {
                    cleanUpFailure();
                } else {
                    // A caller's object stays the caller's; it is only closed.
                    if (createdLink)
                        FreeFDDriverLinks(createdLink);
                    createdLink = nullptr;
                }
                // A cancelled login is no error, so the last failure text is not reported. The
                // false result with an empty text lets the caller stay silent.
                ErrorMsg.clear();
                return false;
            }
            // The user name may have become known only now, and it can be what tells one entry
            // from another. Finding the entry here updates it and avoids adding a second one. The
            // values below are written after the search, because it can point Desc to another set
            // of attributes or overwrite the current one.
            if (Engine != grwBDE && Index < 0 && !User.isEmpty())
                findSaved(true);
            Desc->SetParamValue(cprDbType, DBDrvToCode(drv));
            Desc->SetParamValue(cprDbKind, DbKindToName(kind));
            if (!User.isEmpty())
                Desc->SetParamValue(cprUserName, User);
            registerConnection(rememberedUser, save, true);
            result = true;
        } else {
            if (Engine != grwBDE && Index < 0 && !User.isEmpty())
                findSaved(true);
            Desc->SetParamValue(cprDbType, DBDrvToCode(drv));
            Desc->SetParamValue(cprDbKind, DbKindToName(kind));
            if (!User.isEmpty())
                Desc->SetParamValue(cprUserName, User);
            // Passing User as the remembered user and false for prompted keeps the entry's user
            // and saved password as they are.
            registerConnection(User, false, false);
            result = true;
        }
    }
    // Covers both new and reused connections. Created is set once, while it is still 0, and the
    // last access on each success. Nothing is recorded without a list or a valid index.
    if (result && DBList && Index >= 0 && Index < DBList->Count()) {
        TDBConnectionInfo *entry = DBList->GetItem(Index);
        if (entry->Created() == 0)
            entry->SetCreated(Now());
        entry->SetLastAccessed(Now());
    }
    return result;
}

// Runs one opener and turns a refusal into false and an error text, after removing what was
// created. Other exceptions pass through; when the call comes from OpenDBConnection, they are
// turned into an error text there.
bool runOpener(TDbEngine engine, QObject *Obj, QObject *&DBObj, const TOnGetConnectionParamsEvent &onParams,
               QObject *Owner, TDBConnectionInfoList *DBList, TConnectionAttrs &attrs, TStrings *tempAliases,
               bool moveToTop, bool needCreate, bool needRelog, QString &user, QString &password, int &index,
               QString *dbName, QString &ErrorMsg, TConnectionOrigin origin)
{
    TEngineOpener opener(engine, Obj, DBObj, onParams, Owner, DBList, attrs, tempAliases, moveToTop, needCreate,
                         needRelog, user, password, index, dbName, ErrorMsg, origin);
    try {
        return opener.Run();
    } catch (const EConnectionRefused &e) {
        // Refused before the driver manager saw the string: no retry, no login question.
        opener.Abort();
        ErrorMsg = e.message();
        return false;
    }
}

} // namespace

bool OpenFDConnection(QObject *Obj, QObject *&DBObj, const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent,
                      QObject *Owner, TDBConnectionInfoList *DBList, TConnectionAttrs &ConnectionAttrs,
                      bool MoveDBToTopInList, bool NeedCreate, bool NeedRelog, QString &DBUserName, QString &DBPassword,
                      int &DBInfoListIndex, QString &ErrorMsg, TConnectionOrigin Origin)
{
    // The two null arguments are the list of temporary aliases and the database name to report,
    // which only the alias-table engine uses.
    return runOpener(grwFireDAC, Obj, DBObj, OnGetConnectionParamsEvent, Owner, DBList, ConnectionAttrs, nullptr,
                     MoveDBToTopInList, NeedCreate, NeedRelog, DBUserName, DBPassword, DBInfoListIndex, nullptr,
                     ErrorMsg, Origin);
}

bool OpenIBConnection(QObject *Obj, QObject *&DBObj, const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent,
                      QObject *Owner, TDBConnectionInfoList *DBList, TConnectionAttrs &ConnectionAttrs,
                      bool MoveDBToTopInList, bool NeedCreate, bool NeedRelog, QString &DBUserName, QString &DBPassword,
                      int &DBInfoListIndex, QString &ErrorMsg, TConnectionOrigin Origin)
{
    return runOpener(grwIB, Obj, DBObj, OnGetConnectionParamsEvent, Owner, DBList, ConnectionAttrs, nullptr,
                     MoveDBToTopInList, NeedCreate, NeedRelog, DBUserName, DBPassword, DBInfoListIndex, nullptr,
                     ErrorMsg, Origin);
}

// Differs from the other two in its extra arguments: temporary aliases for database files go into
// BDETempAliasList, and DBName receives the alias or folder that was used, even when it turns out
// not to exist.
bool OpenBDEConnection(QObject *Obj, QObject *&DBObj, const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent,
                       QObject *Owner, TDBConnectionInfoList *DBList, TConnectionAttrs &ConnectionAttrs,
                       TStrings *BDETempAliasList, bool MoveDBToTopInList, bool NeedCreate, bool NeedRelog,
                       QString &DBUserName, QString &DBPassword, int &DBInfoListIndex, QString &DBName,
                       QString &ErrorMsg, TConnectionOrigin Origin)
{
    return runOpener(grwBDE, Obj, DBObj, OnGetConnectionParamsEvent, Owner, DBList, ConnectionAttrs, BDETempAliasList,
                     MoveDBToTopInList, NeedCreate, NeedRelog, DBUserName, DBPassword, DBInfoListIndex, &DBName,
                     ErrorMsg, Origin);
}

// The general entry point. Exceptions derived from Exception do not leave it but end up in
// ErrorMsg. With CheckOnly the connection is tried and closed again, and DBObj keeps the caller's
// value.
bool OpenDBConnection(QObject *Obj, QObject *&DBObj, bool CheckOnly,
                      const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent,
                      const TOnGetADODriverEvent &OnGetADODriverEvent,
                      const TOnGetADOConnectionStringEvent &OnGetADOConnectionStringEvent, QObject *Owner,
                      TDBConnectionInfoList *DBList, TConnectionAttrs &ConnectionAttrs, TStrings *BDETempAliasList,
                      bool MoveDBToTopInList, bool NeedCreate, bool NeedRelog, QString &DBUserName, QString &DBPassword,
                      int &DBInfoListIndex, QString &DBName, QString &ErrorMsg, TConnectionOrigin Origin)
{
    // The index is an output here: the value passed in is discarded, so an entry is looked up by
    // name and attributes and not by a position the caller remembers.
    DBInfoListIndex = -1;
    ErrorMsg.clear();
    const TDbEngine engine = ConnectionAttrs.DBInterface();
    // The openers work on a copy of the pointer. The caller's DBObj changes only after a success
    // that is not a mere check, so it never points to an object that was deleted after a failure.
    QObject *local = DBObj;
    bool result = false;
    try {
        switch (engine) {
        case grwFireDAC:
            result = OpenFDConnection(Obj, local, OnGetConnectionParamsEvent, Owner, DBList, ConnectionAttrs,
                                      MoveDBToTopInList, NeedCreate, NeedRelog, DBUserName, DBPassword, DBInfoListIndex,
                                      ErrorMsg, Origin);
            break;
        case grwIB:
            result = OpenIBConnection(Obj, local, OnGetConnectionParamsEvent, Owner, DBList, ConnectionAttrs,
                                      MoveDBToTopInList, NeedCreate, NeedRelog, DBUserName, DBPassword, DBInfoListIndex,
                                      ErrorMsg, Origin);
            break;
        case grwBDE:
            result = OpenBDEConnection(Obj, local, OnGetConnectionParamsEvent, Owner, DBList, ConnectionAttrs,
                                       BDETempAliasList, MoveDBToTopInList, NeedCreate, NeedRelog, DBUserName,
                                       DBPassword, DBInfoListIndex, DBName, ErrorMsg, Origin);
            break;
        // A folder needs no connection object. Its existence is the whole test, and DBObj and the
        // list remain as they were.
        case grwFileSystem:
            result = IsExistingFolder(ConnectionAttrs.DBName());
            if (!result)
                ErrorMsg = QStringLiteral("Folder does not exist.");
            return result;
        // Takes ADO and every engine without a case of its own, the unknown one included.
        default:
            result = OpenADOConnection(Obj, local, OnGetConnectionParamsEvent, OnGetADODriverEvent,
                                       OnGetADOConnectionStringEvent, Owner, DBList, ConnectionAttrs, MoveDBToTopInList,
                                       NeedCreate, NeedRelog, DBUserName, DBPassword, DBInfoListIndex, DBName, ErrorMsg,
                                       Origin);
            break;
        }
        if (result) {
            if (CheckOnly) {
                closeConnection(local);
            } else {
                DBObj = local;
                if (engine == grwBDE || engine == grwADO || engine == grwUnknown) {
                    QString appName;
                    // The entry's attributes are preferred to the given ones, since the entry is
                    // what the connection was registered under. The given ones serve when there is
                    // no list or no entry.
                    if (DBList && DBInfoListIndex >= 0 && DBInfoListIndex < DBList->Count())
                        appName = DBList->GetItem(DBInfoListIndex)->ConnectionAttrs()->GetParamValue(cprApplication);
                    else
                        appName = ConnectionAttrs.GetParamValue(cprApplication);
                    if (!appName.isEmpty())
                        setOracleModule(local, appName);
                }
            }
        }
        // A test connection made for this call goes again; a saved entry
        // must not keep a pointer to it.
        if (CheckOnly && !DBObj && local) {
            if (DBList) {
                for (int i = 0; i < DBList->Count(); ++i) {
                    TDbConnectionObjects *objs = DBList->GetItem(i)->ConnectionObjects();
                    if (objs->Connection() == local)
                        objs->SetConnection(nullptr);
                }
            }
            delete local;
        }
    } catch (const Exception &e) {
        ErrorMsg = e.message();
    }
    return result;
}

// --- datasets -------------------------------------------------------------------

std::unique_ptr<TDataSet> CreateFileTableOnConnection(QObject *Connection, TDbEngine Engine, TwzDatasetType DatasetType,
                                                      const QString &Text)
{
    // Null is no failure here: it means that the connection does not lead to file tables and that
    // the caller should go on with SQL. Real errors, such as a wrong connection object for the
    // alias-table engine, are thrown.
    auto *ado = qobject_cast<TADOConnection *>(Connection);
    if (Engine != grwBDE && !ado)
        return nullptr;
    auto *db = qobject_cast<TBdeDatabase *>(Connection);
    if (Engine == grwBDE && !db)
        throw EDatabaseError(QStringLiteral("The connection is not a database of the alias table."));
    if (ado) {
        // The connection is opened first because the test below depends on its SQL connection and
        // target folder, by which it tells a folder of tables from a database.
        if (!ado->Connected())
            ado->Open();
        // An ODBC target has its own SQL connection.
        if (ado->SqlConnection() || ado->Target().Folder.isEmpty())
            return nullptr;
    }
    // File tables have no SQL processor behind them, so a query is refused clearly instead of
    // being taken for a file name.
    if (DatasetType == rdstQuery)
        throw ENotSupported(QStringLiteral("SQL statements on dBase and text tables are not available on this "
                                           "system; open the table instead."));
    const QString table = Text.trimmed();
    if (ado)
        return CreateFolderTable(ado->Target().Folder, table);
    if (!db->Connected())
        db->Open();
    // An alias is passed on by name, while a plain folder is joined with the table: "/data" and
    // "cust.dbf" give "/data/cust.dbf". QDir leaves an absolute path in Text as it is.
    return db->IsAlias() ? CreateBdeTable(db->DatabaseName, table)
                         : CreateFileTable(QDir(db->Folder()).filePath(table));
}

// Opens Text as a table or query, on the given dataset or a new one. It returns true or throws. A
// new dataset is handed to the caller through DataSet only after it has opened, and then belongs
// to the caller; until then a unique_ptr holds it, so an exception frees it and leaves DataSet
// null.
bool OpenDatasetOnConnection(TDataSet *&DataSet, QObject *Connection, TDbEngine Engine, TDBDrv DBDrv,
                             TwzDatasetType DatasetType, const QString &Text, bool ReadOnly,
                             const std::function<void(TDataSet *)> &BeforeOpen)
{
    // The file tables are read-only anyway; SQL tables and queries refuse
    // edits when asked to.
    if (Engine == grwUnknown && DataSet) {
        const auto *sql = qobject_cast<const TCustomSQLDataSet *>(DataSet);
        Engine = sql ? sql->DbEngine() : grwUnknown;
    }
    // When the caller does not say what Text is, a given dataset decides by its class. Without one
    // the text decides: a statement that returns rows, such as a select or an insert with
    // returning, becomes a query, and anything else is taken as a table name.
    if (DatasetType == rdstUnknown) {
        if (DataSet) {
            DatasetType = qobject_cast<TSQLTable *>(DataSet)
                                  || (Engine == grwBDE && !qobject_cast<TSQLQuery *>(DataSet))
                              ? rdstTable
                              : rdstQuery;
        } else {
            const TSQLCommandType type = GetSQLCommandType(Text, DBDrv);
            const bool rows = type == sqlDmlSelect || type == sqlDmlInsertReturning || type == sqlDmlUpdateReturning
                              || type == sqlDmlMergeReturning || type == sqlDmlDeleteReturning;
            DatasetType = rows ? rdstQuery : rdstTable;
        }
    }
    // The dataset is closed before its connection, table name or SQL changes below. This also
    // happens when the opening then fails, so it does not go on showing the old rows.
    if (DataSet)
        DataSet->Close();

    if (std::unique_ptr<TDataSet> table = CreateFileTableOnConnection(Connection, Engine, DatasetType, Text)) {
        // File tables are made per file, so a given dataset cannot be reused.
        if (DataSet)
            throw EInvalidOperation(QStringLiteral("A table of the alias table is opened as a new dataset."));
        // The callback gets the dataset before it is opened, the last moment to attach handlers or
        // settings that must act on the opening itself. The table and query branches below keep
        // the same order.
        if (BeforeOpen)
            BeforeOpen(table.get());
        table->Open();
        DataSet = table.release();
        return true;
    }

    // An ADO object offers its inner SQL connection, which can be null; the test below catches
    // that along with connection objects of other classes.
    TSQLConnection *sql = qobject_cast<TSQLConnection *>(Connection);
    if (auto *ado = qobject_cast<TADOConnection *>(Connection))
        sql = ado->SqlConnection();
    if (!sql)
        throw EDatabaseError(QStringLiteral("The connection offers no SQL tables or queries."));

    // Stays empty when the caller's dataset is reused, which is how the end of the method knows
    // whether there is a new object to hand over.
    std::unique_ptr<TDataSet> created;
    if (DatasetType == rdstTable) {
        // A given dataset must have the class the type asks for; it is not replaced by a new one,
        // since the caller may have other objects tied to it. The query branch follows the same
        // rule.
        auto *table = qobject_cast<TSQLTable *>(DataSet);
        if (DataSet && !table)
            throw EInvalidOperation(QStringLiteral("The dataset is not a table."));
        if (!table) {
            created = std::make_unique<TSQLTable>();
            table = static_cast<TSQLTable *>(created.get());
        }
        table->SetConnection(sql);
        table->ReadOnly = ReadOnly;
        table->SetTableName(Text);
        if (BeforeOpen)
            BeforeOpen(table);
        table->Open();
    } else {
        auto *query = qobject_cast<TSQLQuery *>(DataSet);
        if (DataSet && !query)
            throw EInvalidOperation(QStringLiteral("The dataset is not a query."));
        if (!query) {
            created = std::make_unique<TSQLQuery>();
            query = static_cast<TSQLQuery *>(created.get());
        }
        query->SetConnection(sql);
        query->ReadOnly = ReadOnly;
        query->SetSQL(Text);
        if (BeforeOpen)
            BeforeOpen(query);
        query->Open();
    }
    if (created)
        DataSet = created.release();
    return true;
}

// Accepts 1 to 63 characters out of ASCII letters, digits, "_", "-" and ".". "WIN_1252" and
// "utf-8" pass, "latin 1" does not because of the blank. The upper limit fits the varchar(63) to
// which checkCharacterSet casts the name on Firebird.
bool IsCharacterSetName(const QString &Name)
{
    if (Name.isEmpty() || Name.size() > 63)
        return false;
    for (const QChar ch : Name) {
        // The ranges are compared by code and not with QChar's letter test, which would let
        // letters of other scripts through.
        const char16_t u = ch.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
              || u == '.'))
            return false;
    }
    return true;
}

} // namespace tabulix
