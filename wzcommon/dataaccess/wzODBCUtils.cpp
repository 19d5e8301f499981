/*
 * Keeps one ODBC environment for the whole process and runs the driver and data-source queries on
 * it. The environment is made on first need: the queries ask IsODBCEnvironmentReady, which loads
 * the driver manager and allocates the handle, and they give an empty result when that fails.
 * Changes to a data source go through the driver's own setup routine where there is one, else
 * through the installer's profile calls. Settings are read back either through those profile calls
 * or directly from the ini files; in both cases the user's definition comes before the system's.
 */
#include "wzcommon/dataaccess/wzODBCUtils.h"

#include "platform/data/AdoConnectionString.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzODBC.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace tabulix {

namespace {

// Names and paths in unixODBC's files are UTF-8 on this system; a narrower
// page would write paths the drivers cannot open.
QString fromOdbc(const unsigned char *bytes, int length)
{
    // The length is an upper limit, not the text's size: the text ends at the first zero byte or
    // at the limit, so callers pass the buffer's capacity and ignore the returned length.
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes),
                             qstrnlen(reinterpret_cast<const char *>(bytes), size_t(length)));
}

// Buffer sizes in bytes. The calls below announce one byte less than the buffer holds, and
// fromOdbc gets the same limit.
constexpr int kDsnBytes = 33;
constexpr int kDriverDescBytes = 257;
constexpr int kDsnDescBytes = 256;

// The destructor frees the handle at exit, provided the entry points are still bound. `tried` is
// set by the first attempt, successful or not, and keeps IsODBCEnvironmentReady from loading the
// library again on every query.
struct Environment {
    SQLHENV handle = SQL_NULL_HENV;
    bool tried = false;
    ~Environment()
    {
        if (handle != SQL_NULL_HENV && ODBC().SQLFreeHandle)
            ODBC().SQLFreeHandle(SQL_HANDLE_ENV, handle);
    }
};

Environment &env()
{
    (void)ODBC(); // the library state must outlive the environment freed at exit
    static Environment e;
    return e;
}

bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Ignoring case, the name must end the description or be followed by a space, quote, bracket or
// slash. "SQLite" matches "SQLite Unicode" but not "SQLite3", where a digit follows. What stands
// before the name is not checked.
bool driverMatches(const QString &description, const QString &name)
{
    const QString d = description.toLower();
    const QString n = name.toLower();
    const qsizetype pos = d.indexOf(n);
    if (n.isEmpty() || pos < 0)
        return false;
    if (d == n || d.endsWith(n))
        return true;
    // In range: had the first occurrence reached the end of the description, endsWith would have
    // returned above.
    const QChar next = d.at(pos + n.size());
    return QStringLiteral(" \"'()/[]").contains(next);
}

// The driver manager keeps the fetch position in the environment handle, which is shared, so
// `visit` must not start another walk over the drivers.
void forEachDriver(const std::function<void(const QString &)> &visit)
{
    if (!IsODBCEnvironmentReady())
        return;
    unsigned char desc[kDriverDescBytes];
    SQLSMALLINT descLen = 0;
    SQLSMALLINT attrLen = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        // Cleared on each round, so that a call which writes no description cannot pass on the
        // previous driver's name.
        desc[0] = 0;
        const SQLRETURN rc = ODBC().SQLDrivers(env().handle, direction, desc, kDriverDescBytes - 1, &descLen, nullptr,
                                               0, &attrLen);
        if (!succeeded(rc))
            break;
        visit(fromOdbc(desc, kDriverDescBytes - 1));
        direction = SQL_FETCH_NEXT;
    }
}

// Appends one key=value line per entry. A section that does not exist adds nothing, which is what
// GetODBCDataSourceSettings tests before it turns to the system scope.
void readSettings(TODBCConfigScope scope, const QString &dsn, TStrings &list)
{
    for (const QString &key : ReadODBCProfileKeys(scope, dsn))
        list.Add(key + QLatin1Char('=') + ReadODBCProfileString(scope, dsn, key));
}

} // namespace

void InitODBCEnvironment()
{
    Environment &e = env();
    if (e.handle != SQL_NULL_HENV)
        return;
    // Set before loading, because LoadODBCLibrary may raise and a failed attempt must count too.
    e.tried = true;
    LoadODBCLibrary();
    SQLHENV handle = SQL_NULL_HENV;
    if (ODBC().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle) != SQL_SUCCESS)
        return;
    // The version has to be declared before connections can be allocated on the environment. The
    // number itself travels in the pointer argument.
    if (!succeeded(
            ODBC().SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        ODBC().SQLFreeHandle(SQL_HANDLE_ENV, handle);
        throw Exception(QStringLiteral("The ODBC driver manager refused ODBC version 3."));
    }
    // Stored only after the version was accepted, so other functions see either no handle or a
    // fully prepared one.
    e.handle = handle;
}

// `tried` stays set, so after this call IsODBCEnvironmentReady reports false until
// InitODBCEnvironment is called directly and allocates a new handle.
void FreeODBCEnvironment()
{
    Environment &e = env();
    if (e.handle != SQL_NULL_HENV && ODBC().SQLFreeHandle)
        ODBC().SQLFreeHandle(SQL_HANDLE_ENV, e.handle);
    e.handle = SQL_NULL_HENV;
}

bool IsODBCEnvironmentReady()
{
    Environment &e = env();
    if (e.handle == SQL_NULL_HENV && !e.tried) {
        try {
            InitODBCEnvironment();
        } catch (const Exception &) {
            // No driver manager: ODBC features stay off.
        }
    }
    return e.handle != SQL_NULL_HENV;
}

void *ODBCEnvironmentHandle()
{
    return IsODBCEnvironmentReady() ? env().handle : nullptr;
}

// Clears the list first, so without an environment the caller gets an empty list and not its old
// content.
void GetODBCDataSourceList(TStrings &list)
{
    list.Clear();
    if (!IsODBCEnvironmentReady())
        return;
    unsigned char name[kDsnBytes];
    SQLSMALLINT nameLen = 0;
    SQLSMALLINT descLen = 0;
    SQLRETURN rc = ODBC().SQLDataSources(env().handle, SQL_FETCH_FIRST, name, kDsnBytes - 1, &nameLen, nullptr, 0,
                                         &descLen);
    if (rc != SQL_SUCCESS)
        return;
    while (succeeded(rc)) {
        list.Add(fromOdbc(name, kDsnBytes - 1));
        rc = ODBC().SQLDataSources(env().handle, SQL_FETCH_NEXT, name, kDsnBytes - 1, &nameLen, nullptr, 0, &descLen);
    }
}

bool ODBCDataSourceExists(const QString &name)
{
    TStringList list;
    GetODBCDataSourceList(list);
    return list.IndexOf(name) >= 0;
}

void GetODBCDriverList(TStrings &list)
{
    forEachDriver([&list](const QString &d) { list.Add(d); });
}

// Walks the data sources until the name matches, ignoring case, and returns the description
// reported with it, which for a data source is its driver's name. Empty when the walk ends without
// a match.
QString GetODBCDataSourceDriver(const QString &name)
{
    if (!IsODBCEnvironmentReady())
        return {};
    unsigned char dsn[kDsnBytes];
    unsigned char desc[kDsnDescBytes];
    SQLSMALLINT nameLen = 0;
    SQLSMALLINT descLen = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        desc[0] = 0;
        const SQLRETURN rc = ODBC().SQLDataSources(env().handle, direction, dsn, kDsnBytes - 1, &nameLen, desc,
                                                   kDsnDescBytes - 1, &descLen);
        if (rc != SQL_SUCCESS)
            return {};
        if (fromOdbc(dsn, kDsnBytes - 1).compare(name, Qt::CaseInsensitive) == 0)
            return fromOdbc(desc, kDsnDescBytes - 1);
        direction = SQL_FETCH_NEXT;
    }
}

QString FindODBCDriverByName(const QString &name)
{
    TStringList all;
    GetODBCDriverList(all);
    // A full name wins over partial matches, so a caller that gives the registered name is not
    // moved to a longer one that sorts higher.
    const qsizetype exact = all.IndexOf(name);
    if (exact >= 0)
        return all[exact];
    TStringList matches;
    for (qsizetype i = 0; i < all.Count(); ++i)
        if (driverMatches(all[i], name))
            matches.Add(all[i]);
    if (matches.Count() == 0)
        return {};
    // Of several versions of a driver the one that sorts highest wins.
    matches.Sort();
    return matches[matches.Count() - 1];
}

QString MissingODBCDriver(const QString &odbcString)
{
    const QList<TConnectionStringItem> items = ParseConnectionStringItems(odbcString);
    const TConnectionStringItem *item = FindConnectionStringItem(items, QStringLiteral("Driver"));
    if (!item || !IsODBCEnvironmentReady())
        return {};
    const QString driver =
        UnquoteConnectionStringValue(odbcString.mid(item->ValueStart, item->ValueEnd - item->ValueStart)).trimmed();
    if (driver.isEmpty())
        return {};
    QString registered;
    // The comparison ignores case, but ODBCDriverLibrary below is asked with the spelling under
    // which the driver is registered.
    forEachDriver([&](const QString &d) {
        if (registered.isEmpty() && d.compare(driver, Qt::CaseInsensitive) == 0)
            registered = d;
    });
    if (!registered.isEmpty()) {
        // Only an absolute path can be checked on disk. A bare file name is left to the loader's
        // search path, so such a driver, or one without a library entry, counts as installed.
        const QString library = ODBCDriverLibrary(registered);
        return QFileInfo(library).isAbsolute() && !QFileInfo::exists(library) ? driver : QString();
    }
    // Not registered, but the string may give the library itself: an existing absolute path counts
    // as installed. Anything else, such as an unknown name Foo, is returned as missing.
    return QFileInfo(driver).isAbsolute() && QFileInfo::exists(driver) ? QString() : driver;
}

// Appends to the list; the result tells whether this call added a match, not whether the list
// holds anything.
bool FindODBCDriversByName(const QString &name, TStrings &list)
{
    bool added = false;
    forEachDriver([&](const QString &d) {
        if (driverMatches(d, name)) {
            list.Add(d);
            added = true;
        }
    });
    return added;
}

// For the name Sales and the line Server=db1 the text is DSN=Sales;Server=db1. Every part is added
// with its ";" and the last one is chopped, which also works with null attributes.
QString ODBCDataSourceAttributeText(const QString &dsn, const TStrings *attributes)
{
    QString text = QStringLiteral("DSN=") + dsn + QLatin1Char(';');
    if (attributes)
        for (qsizetype i = 0; i < attributes->Count(); ++i)
            text += (*attributes)[i] + QLatin1Char(';');
    text.chop(1);
    return text;
}

bool ConfigureODBCDataSource(const QString &dsn, int request, const QString &driver, bool quiet,
                             const TStrings *attributes)
{
    Q_UNUSED(quiet); // no driver shows a setup window here: every call is quiet
    if (request < ODBC_REQUEST_ADD_DSN || request > ODBC_REQUEST_REMOVE_SYS_DSN)
        return false;
    // Configure and remove requests may leave the driver out; it is then taken from the existing
    // data source. An add request has none to look up.
    QString drv = driver;
    if (drv.isEmpty() && request != ODBC_REQUEST_ADD_DSN && request != ODBC_REQUEST_ADD_SYS_DSN)
        drv = GetODBCDataSourceDriver(dsn);
    // The installer takes one zero-ended pair per attribute and a final zero;
    // building it from the lines keeps a ";" inside a value (a path, a
    // password) from splitting it.
    QByteArray pairs = "DSN=" + dsn.toUtf8();
    pairs.append('\0');
    QList<QPair<QString, QString>> values;
    if (attributes) {
        for (qsizetype i = 0; i < attributes->Count(); ++i) {
            const QString line = (*attributes)[i];
            // A zero byte inside a line would end its pair early and turn the rest into a pair of
            // its own.
            if (line.contains(QChar(0)))
                return false;
            pairs += line.toUtf8();
            pairs.append('\0');
            // The key is trimmed, the value kept as it is: "Server = db1" gives "Server" and "
            // db1". A line without "=" becomes a key with an empty value.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            values.append({line.left(eq).trimmed(), eq < 0 ? QString() : line.mid(eq + 1)});
        }
    }
    // For the name Sales and the line Server=db1 the list is DSN=Sales, zero, Server=db1, zero,
    // zero.
    pairs.append('\0');
    // A driver's own setup routine decides alone: when it refuses, the profile calls below are not
    // tried as a second way.
    if (ODBCDriverHasSetup(drv)) {
        if (CallSQLConfigDataSource(nullptr, request, drv.toUtf8(), pairs) == 1)
            return true;
        quint32 code = 0;
        int length = 0;
        char message[81] = {};
        CallSQLInstallerError(1, code, message, 80, length);
        return false;
    }
    // Drivers here rarely ship a setup routine: the data source is then
    // written through the installer's profile calls in the request's scope.
    const TODBCConfigScope scope = request <= ODBC_REQUEST_REMOVE_DSN ? ocsUser : ocsSystem;
    switch (request) {
    case ODBC_REQUEST_REMOVE_DSN:
    case ODBC_REQUEST_REMOVE_SYS_DSN: return RemoveODBCDataSource(scope, dsn);
    case ODBC_REQUEST_ADD_DSN:
    case ODBC_REQUEST_ADD_SYS_DSN: {
        // A new data source must name a registered driver, and the spelling from the driver list
        // is written, not the caller's.
        TStringList drivers;
        GetODBCDriverList(drivers);
        if (drv.isEmpty() || drivers.IndexOf(drv) < 0)
            return false;
        return WriteODBCDataSource(scope, dsn, drivers[drivers.IndexOf(drv)], true, values);
    }
    // Both configure requests land here; the range check at the top leaves no other code.
    default: return WriteODBCDataSource(scope, dsn, drv, false, values);
    }
}

// Pass an empty list: it is not cleared, and the system's section is read only while the list has
// no lines. A user's section with any entries hides the system's section completely.
void GetODBCDataSourceSettings(const QString &dsn, TStrings &list)
{
    readSettings(ocsUser, dsn, list);
    if (list.Count() == 0)
        readSettings(ocsSystem, dsn, list);
}

namespace {

// The value of a key in a section of an odbc.ini file; nullopt when the
// file or the section or the key is missing. The file is read afresh: the
// installer's own cache may still hold an older text.
std::optional<QString> iniValue(const QString &file, const QString &section, const QString &key)
{
    QFile f(file);
    if (file.isEmpty() || !QFileInfo(file).isFile() || QFileInfo(file).size() > 1024 * 1024
        || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool inSection = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header without "]" gives false, so the lines under it belong to no section.
            inSection = close > 0 && line.mid(1, close - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        // The first "=" divides the line, so a value may contain more of them: "Opt=a=b" gives
        // "a=b". The first matching key wins.
        const qsizetype eq = line.indexOf(u'=');
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

} // namespace

// The fallback works key by key: a key missing from the user's section is still looked for in the
// system's file. A key that is present but empty in the user's file counts as found and hides the
// system's value.
QString ReadODBCDataSourceValue(const QString &dsn, const QString &key)
{
    const QByteArray userIni = qgetenv("ODBCINI");
    const QString user = !userIni.isEmpty() ? QFile::decodeName(userIni)
                                            : QDir::homePath() + QStringLiteral("/.odbc.ini");
    const QByteArray systemFolder = qgetenv("ODBCSYSINI");
    const QString system = (systemFolder.isEmpty() ? QStringLiteral("/etc") : QFile::decodeName(systemFolder))
                           + QStringLiteral("/odbc.ini");
    for (const QString &file : {user, system})
        if (const std::optional<QString> value = iniValue(file, dsn, key))
            return *value;
    return {};
}

// The outer loop runs over the keys, so their order here decides and not the order in the file:
// DBQ wins over Database even when it is listed later.
QString GetODBCDataSourceDatabase(const QString &dsn)
{
    TStringList settings;
    GetODBCDataSourceSettings(dsn, settings);
    // SQLite's driver names its file "Database".
    for (const char *key : {"DBQ=", "DefaultDir=", "Database="}) {
        const QString k = QLatin1String(key);
        for (qsizetype i = 0; i < settings.Count(); ++i)
            if (settings[i].startsWith(k))
                return settings[i].mid(k.size());
    }
    return {};
}

} // namespace tabulix
